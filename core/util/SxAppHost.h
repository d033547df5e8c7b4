#pragma once

#include <juce_core/juce_core.h>

/**
    What the lower libraries need to know of the running application: its name, the
    base name of its content archive and its data folder.

    The main component implements this and registers itself at construction; tests
    register a fake. With nothing registered the answers fall back to the framework
    application's name (or "Ostrelle"), so tools and tests work without a window.
*/
class SxAppHost
{
public:
    virtual ~SxAppHost() = default;

    /** The application's name; data files live in a folder of this name. */
    virtual juce::String getApplicationName() const = 0;

    /** Base name of the content archive beside the executable (name + ".bin"). */
    virtual juce::String getContentName() const                { return getApplicationName(); }

    /** The application's folder under the user application-data folder. */
    virtual juce::File getApplicationDataFolder() const
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                 .getChildFile (juce::File::createLegalFileName (getApplicationName()));
    }

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (SxAppHost* host) noexcept;

    /** The registered host, or null. */
    static SxAppHost* getInstance() noexcept;

    /** The registered host's answers, or the fallbacks. */
    static juce::String applicationName();
    static juce::String contentName();
    static juce::File applicationDataFolder();
};
