#pragma once

#include <juce_graphics/juce_graphics.h>

namespace presets
{
    /** The picture under every preview: a country scene drawn here from fixed numbers
        (sky, clouds, hills, a farmhouse among trees, a figure on the path, grass and
        fence detail, a fine film grain), so that it reads as a photograph once a style
        has aged it. Opaque, size x size; the same pixels on every run. */
    juce::Image drawPresetScene (int size);
}
