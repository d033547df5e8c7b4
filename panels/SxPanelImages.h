#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The pictures of the panels, embedded in a table of their own. They are looked up
    through the toolkit's picture registry, so tests and the developer tool can swap
    single pictures; a name the registry does not know is taken from the panels' table.

    Message thread only.
*/
namespace SxPanelImages
{
    /** The picture, or a null image when neither the registry nor the table has it. */
    juce::Image get (const juce::String& name);
}
