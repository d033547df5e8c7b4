#pragma once

#include <juce_graphics/juce_graphics.h>

/** An image of one colour: stand-in art for the controls' tests. */
inline juce::Image solidImage (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}
