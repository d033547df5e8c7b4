#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    What the category browser (PresetManagerCategory) needs of the main component
    beyond PresetBrowserHost: the projects answer and extension, the activity overlay,
    and writing and opening projects.

    The main component implements it and registers itself when it builds a category
    browser; tests and the developer tool register their own. With nothing registered
    the browser has no "Projects" category and saves or opens nothing.

    Every call runs on the message thread.
*/
class PresetCategoryHost
{
public:
    virtual ~PresetCategoryHost() = default;

    /** Whether the category browser offers the "Projects" category. */
    virtual bool hasProjects() const = 0;

    /** The project file extension without the dot ("vzp"). */
    virtual juce::String getProjectExtension() const = 0;

    /** Shows the activity overlay with the message and a spinner over the document view. */
    virtual void showActivityOverlay (const juce::String& message) = 0;
    virtual void hideActivityOverlay() = 0;

    /** Writes the document as a project; empty on success, otherwise the reason. */
    virtual juce::String writeProject (const juce::File& target) = 0;

    /** Opens a project (the host removes the activity overlay). */
    virtual void openProject (const juce::File& file) = 0;

    /** The "Replace Project?" question: true for OK. By default a modal OK/Cancel box. */
    virtual bool confirmReplaceProject (const juce::String& name);

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (PresetCategoryHost* host) noexcept;

    /** The registered host, or null. */
    static PresetCategoryHost* getInstance() noexcept;

    /** Whether a host is registered and answers yes to projects. */
    static bool projects();
};
