/*
 * Registers two drawing subcommands that each render a single-channel mask, save it as a grey PNG
 * and print facts about the result. vignette fills an SxEllipse from its arguments and renders it
 * into the mask. polyfill parses vertex arguments into an SxPointList and scan-fills that polygon
 * with 255. Both reject bad arguments with the usage text before allocating, and time only the
 * drawing step.
 */
#include "SxToolCommon.h"

#include "core/geometry/SxEllipse.h"
#include "core/geometry/SxPointList.h"
#include "core/util/SxRandom.h"

namespace sxtool
{
    namespace
    {
        // Counts the mask bytes that are not zero, reading row by row through getLinePointer; the
        // sum is kept in 64 bits and narrowed to int on return.
        int countNonZero (const SxImageAlphaByte& mask)
        {
            int64_t count = 0;

            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    count += mask.getLinePointer (y)[x] != 0;

            return (int) count;
        }
    }

    static SxToolCommand vignette ("vignette", "vignette W H CX CY RX RY ANGLE INNER INVERT(0|1) SEED OUT.png   (ANGLE in radians)",
                                   [] (const Args& a)
    {
        const char* usage = "usage: vignette W H CX CY RX RY ANGLE INNER INVERT(0|1) SEED OUT.png";
        int w = 0, h = 0, invert = 0, seed = 0;
        float cx, cy, rx, ry, angle, inner;

        // Exactly eleven arguments are needed, and INVERT must be 0 or 1 because the render call
        // turns it into a bool by comparing it with 1.
        if (a.size() != 11 || ! parseInt (a[0], w) || ! parseInt (a[1], h)
             || ! parseFloat (a[2], cx) || ! parseFloat (a[3], cy) || ! parseFloat (a[4], rx) || ! parseFloat (a[5], ry)
             || ! parseFloat (a[6], angle) || ! parseFloat (a[7], inner) || ! parseInt (a[8], invert) || ! parseInt (a[9], seed)
             || (invert != 0 && invert != 1))
            return fail (usage);

        std::unique_ptr<SxImageAlphaByte> mask (SxImageAlphaByte::create (w, h));

        // A null mask from create is reported as a size problem that names the limit
        // sxMaxImagePixels.
        if (mask == nullptr)
            return fail ("cannot make a " + a[0] + " x " + a[1] + " mask: sizes must be positive and at most "
                         + juce::String (sxMaxImagePixels) + " pixels in all");

        SxEllipse ellipse;
        ellipse.centre = { cx, cy };
        ellipse.radius = { rx, ry };
        ellipse.orientation = angle;
        ellipse.innerRatio = inner;

        // The shared random source is seeded just before rendering, so runs with the same SEED
        // start from the same random state.
        seedRandomFloat (seed);
        timed ([&] { ellipse.renderMask (*mask, invert == 1, false); });

        if (! saveGreyImage (*mask, a[10]))
            return fail ("cannot write '" + a[10] + "'");

        print ("width", juce::String (mask->width));
        print ("height", juce::String (mask->height));
        // The centre is clamped into the image before sampling, so getValue stays in bounds. With
        // w 200 and cx 250, the x read is 199; cx -5 reads column 0. Fractions are truncated.
        print ("centre", juce::String (mask->getValue ((int) juce::jlimit (0.0f, (float) (w - 1), cx),
                                                            (int) juce::jlimit (0.0f, (float) (h - 1), cy))));
        return 0;
    });

    static SxToolCommand polyfill ("polyfill", "polyfill W H X1,Y1 X2,Y2 ... OUT.png", [] (const Args& a)
    {
        const char* usage = "usage: polyfill W H X1,Y1 X2,Y2 ... OUT.png";
        int w = 0, h = 0;

        if (a.size() < 4 || ! parseInt (a[0], w) || ! parseInt (a[1], h))
            return fail (usage);

        SxPointList polygon;

        // Every argument between W H and the last one is a point, and the last one is the output
        // path. With six arguments, a[2] to a[4] are points and a[5] is OUT; the size check of 4
        // means at least one point is needed.
        for (size_t i = 2; i + 1 < a.size(); ++i)
        {
            SxPoint p;

            if (! parsePoint (a[i], p))
                return fail ("not a point '" + a[i] + "' (expected X,Y); " + usage);

            polygon.push_back (p);
        }

        std::unique_ptr<SxImageAlphaByte> mask (SxImageAlphaByte::create (w, h));

        if (mask == nullptr)
            return fail ("cannot make a " + a[0] + " x " + a[1] + " mask: sizes must be positive and at most "
                         + juce::String (sxMaxImagePixels) + " pixels in all");

        const auto given = (int) polygon.size();
        timed ([&] { scanFillPolygon (polygon, *mask, 255); });

        if (! saveGreyImage (*mask, a.back()))
            return fail ("cannot write '" + a.back() + "'");

        print ("width", juce::String (mask->width));
        print ("height", juce::String (mask->height));
        print ("points", juce::String (given));
        print ("filled", juce::String (countNonZero (*mask)));
        return 0;
    });
}
