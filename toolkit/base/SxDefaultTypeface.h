#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>

/**
    The interface's sans-serif typeface, so that text widths are the same in the
    application, the tests and the developer tool's snapshots on every machine.

    Header-only so that the shared test main can use it without linking the toolkit.
*/
namespace SxDefaultTypeface
{
    /** The typeface the scripts install (fonts-dejavu-core). */
    inline const char* getName() noexcept     { return "DejaVu Sans"; }

    /** Makes the typeface the default sans-serif one of a look-and-feel. */
    inline void applyTo (juce::LookAndFeel& lookAndFeel)
    {
        lookAndFeel.setDefaultSansSerifTypefaceName (getName());
    }

    /** Makes it the default of the framework's default look-and-feel, which resolves
        every font's typeface. When the typeface is missing, says so once on stderr
        and leaves the framework's choice. Message thread, after the framework started. */
    inline bool install()
    {
        static const bool available = [] {
            const bool found = juce::Font::findAllTypefaceNames().contains (getName());

            if (! found)
                std::cerr << "DejaVu Sans is not installed (fonts-dejavu-core): text widths may differ" << std::endl;

            return found;
        }();

        if (available)
            applyTo (juce::LookAndFeel::getDefaultLookAndFeel());

        return available;
    }
}
