/*
 * Derives the start-up content size from the displays' total width; for example 5120 px gives w0
 * 1536 and a size of 1536×998.
 */
#include "SxWindowSizeRule.h"

namespace SxWindowSizeRule
{
    juce::Point<int> contentSize (int totalDisplayWidth)
    {
        const int w0 = (int) ((double) totalDisplayWidth * 0.3);
        const int width = juce::jlimit (minimumWidth, maximumWidth, w0);
        const int height = juce::jmax (minimumHeight, (int) ((double) w0 * 0.65));
        return { width, height };
    }

    int totalDisplayWidth()
    {
        return juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getWidth();
    }
}
