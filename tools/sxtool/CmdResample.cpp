/*
 * Implements image geometry and compositing commands: resampling to a new size, in-place resizing,
 * rotating and flipping, layering one image over another, and flattening onto a solid colour. Each
 * command checks its argument count and parses its numbers before loading anything, runs the image
 * operation inside timed, then saves the result and prints its width and height. parseSizeAndType
 * is shared by the three sizing commands and relies on the caller having confirmed five arguments.
 * resampleWhole carries both colour and grey resampling through the same steps by taking the image
 * type and the load and save functions as parameters.
 */
#include "SxToolCommon.h"

namespace sxtool
{
    namespace
    {
        /** Parses "W H TYPE" at a[2], a[3], a[4]; a size must be one an image can hold. */
        bool parseSizeAndType (const Args& a, int& w, int& h, int& type, juce::String& error)
        {
            // Reads a[2], a[3] and a[4] without a bounds check, so callers confirm five arguments
            // first.
            if (! parseInt (a[2], w) || ! parseInt (a[3], h) || ! parseInt (a[4], type))
            {
                error = "W, H and TYPE must be integers";
                return false;
            }

            // sxIsValidImageSize rejects the size before any allocation is tried; the message
            // quotes the raw argument text.
            if (! sxIsValidImageSize (w, h))
            {
                error = "cannot make a " + a[2] + " x " + a[3] + " image: sizes must be positive and at most "
                        + juce::String (sxMaxImagePixels) + " pixels in all";
                return false;
            }

            return true;
        }

        // Spans from the first pixel to the last, edges inclusive: a 640 x 480 image gives {0, 0,
        // 639, 479}.
        SxRect wholeOf (int w, int h)    { return { 0.0f, 0.0f, (float) (w - 1), (float) (h - 1) }; }

        int printAndSave (const SxImageRgbaBytes& image, const juce::String& path)
        {
            // Width and height are printed only after a successful save.
            if (! saveImage (image, path))
                return fail ("cannot write '" + path + "'");

            print ("width", juce::String (image.width));
            print ("height", juce::String (image.height));
            return 0;
        }
    }

    namespace
    {
        /** copyResampled of the whole decoded image into a new W x H image of the same kind. */
        template <typename Image, typename Load, typename Save>
        int resampleWhole (const Args& a, const char* usage, Load&& load, Save&& save)
        {
            int w = 0, h = 0, type = 0;
            juce::String error;

            if (a.size() != 5)
                return fail (juce::String ("usage: ") + usage);

            if (! parseSizeAndType (a, w, h, type, error))
                return fail (error);

            auto source = load (a[0]);

            if (source == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            Image result (w, h);

            // isNull after construction marks a failed allocation, caught before copyResampled
            // writes into it.
            if (result.isNull())
                return fail ("out of memory for a " + a[2] + " x " + a[3] + " image");

            // Maps the whole source rectangle onto the whole destination, so the result's
            // proportions follow W and H, not the source.
            timed ([&] { result.copyResampled (*source, wholeOf (source->width, source->height), wholeOf (w, h), type); });

            if (! save (result, a[1]))
                return fail ("cannot write '" + a[1] + "'");

            print ("width", juce::String (result.width));
            print ("height", juce::String (result.height));
            return 0;
        }
    }

    static SxToolCommand resample ("resample", "resample IN.png OUT.png W H TYPE", [] (const Args& a)
    {
        return resampleWhole<SxImageRgbaBytes> (a, "resample IN.png OUT.png W H TYPE", loadImage, saveImage);
    });

    static SxToolCommand resampleAlpha ("resample-alpha", "resample-alpha IN.png OUT.png W H TYPE", [] (const Args& a)
    {
        return resampleWhole<SxImageAlphaByte> (a, "resample-alpha IN.png OUT.png W H TYPE", loadGreyImage, saveGreyImage);
    });

    static SxToolCommand resizeCommand ("resize", "resize IN.png OUT.png W H TYPE", [] (const Args& a)
    {
        int w = 0, h = 0, type = 0;
        juce::String error;

        if (a.size() != 5)
            return fail ("usage: resize IN.png OUT.png W H TYPE");

        if (! parseSizeAndType (a, w, h, type, error))
            return fail (error);

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        bool resized = false;
        // resize works on the loaded image itself, and a false return is reported as out of
        // memory.
        timed ([&] { resized = image->resize (w, h, type); });

        if (! resized)
            return fail ("out of memory for a " + a[2] + " x " + a[3] + " image");

        return printAndSave (*image, a[1]);
    });

    static SxToolCommand transform ("transform", "transform IN.png OUT.png cw|ccw|180|flipx|flipy", [] (const Args& a)
    {
        const juce::StringArray kinds { "cw", "ccw", "180", "flipx", "flipy" };

        if (a.size() != 3 || ! kinds.contains (a[2]))
            return fail ("usage: transform IN.png OUT.png cw|ccw|180|flipx|flipy");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        // The three rotations return a new image that turned takes ownership of; the flips change
        // image in place and leave turned null.
        std::unique_ptr<SxImageRgbaBytes> turned;

        timed ([&]
        {
            if (a[2] == "cw")          turned.reset (image->createRotatedClockwise());
            else if (a[2] == "ccw")    turned.reset (image->createRotatedAntiClockwise());
            else if (a[2] == "180")    turned.reset (image->createRotated180());
            else                       image->flip (a[2] == "flipx");
        });

        if (turned != nullptr && turned->isNull())
            return fail ("out of memory for the turned image");

        // Saves whichever image now holds the result.
        return printAndSave (turned != nullptr ? *turned : *image, a[1]);
    });

    static SxToolCommand over ("over", "over BASE.png LAYER.png OUT.png [OPACITY]", [] (const Args& a)
    {
        float opacity = 1.0f;

        // OPACITY is parsed only when a fourth argument is present; otherwise it stays 1.
        if ((a.size() != 3 && a.size() != 4) || (a.size() == 4 && ! parseFloat (a[3], opacity)))
            return fail ("usage: over BASE.png LAYER.png OUT.png [OPACITY] (opacity 0..1)");

        if (opacity < 0.0f || opacity > 1.0f)
            return fail ("OPACITY must lie between 0 and 1");

        auto base = loadImage (a[0]);

        if (base == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        auto layer = loadImage (a[1]);

        if (layer == nullptr)
            return fail ("cannot read image '" + a[1] + "'");

        timed ([&]
        {
            // Only an explicit OPACITY selects blendOverWithOpacity; with three arguments the
            // plain blendOver is used.
            if (a.size() == 4)
                base->blendOverWithOpacity (*layer, opacity);
            else
                base->blendOver (*layer);
        });

        return printAndSave (*base, a[2]);
    });

    static SxToolCommand flatten ("flatten", "flatten IN.png OUT.png R,G,B", [] (const Args& a)
    {
        std::vector<int> rgb;

        if (a.size() != 3 || ! parseIntList (a[2], 3, rgb))
            return fail ("usage: flatten IN.png OUT.png R,G,B (each 0..255)");

        // Checking the range before the uint8_t casts below keeps a value such as 300 from
        // wrapping.
        for (int v : rgb)
            if (v < 0 || v > 255)
                return fail ("colour components must lie between 0 and 255");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        timed ([&] { image->flattenOntoColour (sxPackColour (255, (uint8_t) rgb[0], (uint8_t) rgb[1], (uint8_t) rgb[2])); });
        return printAndSave (*image, a[1]);
    });
}
