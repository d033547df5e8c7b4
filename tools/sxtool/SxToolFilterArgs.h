#pragma once

#include "SxToolCommon.h"

/**
    Argument parsing and output shared by the filter subcommands: numbers taken in turn,
    the image written and its size printed, in-place colour operations timed.
*/
namespace sxtool
{
    /** Parses every argument from `first` on in turn; false at the first that is not a number. */
    inline bool floats (const Args& a, size_t first, std::initializer_list<float*> out)
    {
        size_t i = first;

        for (auto* f : out)
            if (i >= a.size() || ! parseFloat (a[i++], *f))
                return false;

        return true;
    }

    inline bool ints (const Args& a, size_t first, std::initializer_list<int*> out)
    {
        size_t i = first;

        for (auto* v : out)
            if (i >= a.size() || ! parseInt (a[i++], *v))
                return false;

        return true;
    }

    /** Writes the image and prints its width and height. */
    inline int finishColour (const SxImageRgbaBytes& image, const juce::String& path)
    {
        if (! saveImage (image, path))
            return fail ("cannot write '" + path + "'");

        print ("width", juce::String (image.width));
        print ("height", juce::String (image.height));
        return 0;
    }

    inline int finishGrey (const SxImageAlphaByte& image, const juce::String& path)
    {
        if (! saveGreyImage (image, path))
            return fail ("cannot write '" + path + "'");

        print ("width", juce::String (image.width));
        print ("height", juce::String (image.height));
        return 0;
    }

    /** Loads IN (a[1]), times the in-place operation on it and writes OUT (a[2]). */
    template <typename Operation>
    int inPlaceColour (const Args& a, Operation&& operation)
    {
        auto image = loadImage (a[1]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[1] + "'");

        timed ([&] { operation (*image); });
        return finishColour (*image, a[2]);
    }

    inline bool validSize (int w, int h)
    {
        return w > 0 && h > 0 && sxIsValidImageSize (w, h);
    }
}
