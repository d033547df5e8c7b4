/*
 * Implements the filter subcommand, which dispatches on the filter name in a[0]. Blurs and unsharp
 * masks go through runColour into a separate result image, tint changes the loaded image in place,
 * and boxblur-alpha works on a grey image. Any other name is looked up with findFilter. The error
 * for an unknown name lists both the built-in usages and the registered ones.
 */
#include "SxToolCommon.h"
#include "filters/SxBlur.h"
#include "filters/SxTint.h"
#include "filters/SxUnsharpMask.h"

namespace sxtool
{
    namespace
    {
        // Shared by the command's help text and by the error for an unknown or missing filter.
        const char* filterUsage =
            "filter boxblur|fastblur|fastblursmooth IN OUT RADIUS | filter unsharp|gaussunsharp IN OUT RADIUS AMOUNT"
            " | filter tint IN OUT R,G,B,A AMOUNT | filter boxblur-alpha IN OUT RADIUS";

        /** Loads IN, runs the operation on a fresh destination of its size, writes OUT. */
        template <typename Operation>
        int runColour (const Args& a, Operation&& operation)
        {
            // a[0] holds the filter name, so IN and OUT are a[1] and a[2].
            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageRgbaBytes result (image->width, image->height);

            // The result is allocated at the input's size; a null result stops the command before
            // the operation runs.
            if (result.isNull())
                return fail ("cannot make the result image");

            timed ([&] { operation (*image, result); });

            if (! saveImage (result, a[2]))
                return fail ("cannot write '" + a[2] + "'");

            print ("width", juce::String (result.width));
            print ("height", juce::String (result.height));
            return 0;
        }

        int filterCommand (const Args& a)
        {
            if (a.empty())
                return fail (juce::String ("usage: ") + filterUsage);

            const auto& name = a[0];
            float radius = 0.0f, amount = 0.0f;

            if (name == "boxblur" || name == "fastblur" || name == "fastblursmooth")
            {
                if (a.size() != 4 || ! parseFloat (a[3], radius))
                    return fail ("usage: filter " + name + " IN OUT RADIUS");

                // The chosen function is held in one variable, so the three blurs must share one
                // signature.
                auto blur = name == "boxblur" ? boxBlur : (name == "fastblur" ? fastBlur : fastBlurSmooth);
                return runColour (a, [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { blur (in, out, radius); });
            }

            if (name == "unsharp" || name == "gaussunsharp")
            {
                if (a.size() != 5 || ! parseFloat (a[3], radius) || ! parseFloat (a[4], amount))
                    return fail ("usage: filter " + name + " IN OUT RADIUS AMOUNT");

                // The sharpen functions take the destination first, unlike the blurs, and the
                // float inputs are widened to double.
                auto sharpen = name == "unsharp" ? fastUnsharpMask : unsharpMask;
                return runColour (a, [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out)
                                  { sharpen (out, in, (double) radius, (double) amount); });
            }

            if (name == "tint")
            {
                std::vector<int> c;

                // The colour must parse as a list of four integers. Each one is range-checked
                // before the narrowing to uint8_t, so a value such as 300 is rejected rather than
                // wrapped.
                if (a.size() != 5 || ! parseIntList (a[3], 4, c) || ! parseFloat (a[4], amount))
                    return fail ("usage: filter tint IN OUT R,G,B,A AMOUNT");

                for (int v : c)
                    if (v < 0 || v > 255)
                        return fail ("colour components must be 0..255");

                // The packing order is alpha, red, green, blue, so the A that comes last in
                // R,G,B,A goes first.
                const uint32_t colour = sxPackColour ((uint8_t) c[3], (uint8_t) c[0], (uint8_t) c[1], (uint8_t) c[2]);
                auto image = loadImage (a[1]);

                if (image == nullptr)
                    return fail ("cannot read image '" + a[1] + "'");

                timed ([&] { tintByLuminance (*image, colour, amount, nullptr); });

                if (! saveImage (*image, a[2]))
                    return fail ("cannot write '" + a[2] + "'");

                print ("width", juce::String (image->width));
                print ("height", juce::String (image->height));
                return 0;
            }

            if (name == "boxblur-alpha")
            {
                if (a.size() != 4 || ! parseFloat (a[3], radius))
                    return fail ("usage: filter boxblur-alpha IN OUT RADIUS");

                auto grey = loadGreyImage (a[1]);

                if (grey == nullptr)
                    return fail ("cannot read image '" + a[1] + "'");

                SxImageAlphaByte result (grey->width, grey->height);

                if (result.isNull())
                    return fail ("cannot make the result image");

                timed ([&] { boxBlurAlpha (*grey, result, radius); });

                if (! saveGreyImage (result, a[2]))
                    return fail ("cannot write '" + a[2] + "'");

                print ("width", juce::String (result.width));
                print ("height", juce::String (result.height));
                return 0;
            }

            // Registered filters are consulted only after every built-in name, so a built-in name
            // always wins. The registered handler receives the whole argument list, name included.
            if (auto* registered = findFilter (name))
                return (*registered) (a);

            return fail ("unknown filter '" + name + "'; " + filterUsage + " | " + registeredFilterUsages());
        }
    }

    static SxToolCommand filter ("filter", filterUsage, filterCommand);
}
