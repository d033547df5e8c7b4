/*
 * Registers command-line filters for displacement warp, soft glow, tone curve with tint,
 * colourise, fibres, tapered segments and three kinds of drop shadow. Each one is an SxToolFilter
 * built from a name, a usage line and a lambda over the argument list. Every lambda first checks
 * the argument count and parses its numbers, colours and points by position, and fails with its
 * usage line before any image is read. Filters that change one image in place hand the work to
 * inPlaceColour. The others load the image themselves, load a grey mask through maskFor where
 * needed, run the algorithm inside timed and write the result through finishColour.
 */
#include "SxToolFilterArgs.h"

#include "algorithms/lighting/SxDropShadows.h"
#include "algorithms/lighting/SxFibreStrokes.h"
#include "algorithms/tone/SxGlowToneColourise.h"
#include "algorithms/warp/SxDisplacementWarp.h"

/*  Subcommands of the further algorithms: displacement warp, glow, tone curve, colourise,
    fibres and drop shadows. */
namespace sxtool
{
    namespace
    {
        /** "R,G,B,A", every part 0..255, packed. */
        bool colourArgument (const juce::String& text, uint32_t& colour)
        {
            // The 4 asks for exactly four comma-separated parts, so "255,128,0" with three parts
            // is refused and the caller prints its usage line.
            return parsePackedColour (text, 4, colour);
        }

        /** Loads a mask and checks it against the image's size. */
        std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> maskFor (const juce::String& path, const SxImageRgbaBytes* image,
                                                                              juce::String& error)
        {
            // A mask of the wrong size is still returned, with error set. Callers must therefore
            // test error rather than the pointer. When the mask cannot be read, error is always
            // set, so a caller that stops on a non-empty error never dereferences a null mask.
            // Passing a null image skips the size comparison.
            auto mask = loadGreyImage (path);

            if (mask == nullptr)
                error = "cannot read mask '" + path + "'";
            else if (image != nullptr && (mask->width != image->width || mask->height != image->height))
                error = "the mask must have the image's size";

            return mask;
        }

        //==============================================================================
        const SxToolFilter warp ("warp", "filter warp IN OUT MODE(0..5) BRUSHSIZE STRENGTH X1,Y1 [X2,Y2 ...]", [] (const Args& a)
        {
            int mode;
            float brushSize, strength;

            // a[1] and a[2] are IN and OUT, a[3] is MODE and a[4..5] are brush size and strength.
            // A minimum of seven entries therefore guarantees at least one point at a[6]. A MODE
            // of 6 or -1 fails here.
            if (a.size() < 7 || ! ints (a, 3, { &mode }) || ! floats (a, 4, { &brushSize, &strength }) || mode < 0 || mode > 5)
                return fail ("usage: filter warp IN OUT MODE(0..5) BRUSHSIZE STRENGTH X1,Y1 [X2,Y2 ...]");

            // Strength is not stored in the stroke. The stroke only builds the field, and strength
            // is applied when the image is warped through that field.
            SxWarpStroke stroke;
            stroke.mode = mode;
            stroke.brushSize = brushSize;

            // Every remaining argument is a point in order, so "10,10 50,20 90,10" gives a
            // three-point stroke. One bad point rejects the whole command before the image is
            // loaded.
            for (size_t i = 6; i < a.size(); ++i)
            {
                SxPoint p;

                if (! parsePoint (a[i], p))
                    return fail ("bad point '" + a[i] + "'");

                stroke.points.push_back (p);
            }

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The field has one extent per image pixel dimension and starts from whatever
            // SxDisplacementField's constructor gives. The stroke is then applied to it.
            SxDisplacementField field (image->width, image->height);
            // The output starts as a copy and is filled by sampling the untouched *image. Reading
            // and writing the same buffer would let moved pixels be moved again.
            SxImageRgbaBytes out (*image);
            timed ([&]
            {
                applyWarpStroke (field, stroke);
                warpByDisplacement (out, *image, field, strength, nullptr);
            });

            // The largest absolute value across every field cell is printed to three decimals. It
            // shows how far the stroke pushed, independent of the strength used for sampling.
            float largest = 0.0f;

            for (float v : field.cells)
                largest = std::max (largest, std::abs (v));

            print ("largest-displacement", juce::String (largest, 3));
            return finishColour (out, a[2]);
        });

        //==============================================================================
        const SxToolFilter softGlowFilter ("soft-glow", "filter soft-glow IN OUT R,G,B,A TINTAMOUNT RADIUS GLOW BRIGHTNESS", [] (const Args& a)
        {
            uint32_t colour;
            float amount, radius, glow, brightness;

            // Exactly eight entries: the colour at a[3] and four floats from a[4] to a[7].
            if (a.size() != 8 || ! colourArgument (a[3], colour) || ! floats (a, 4, { &amount, &radius, &glow, &brightness }))
                return fail ("usage: filter soft-glow IN OUT R,G,B,A TINTAMOUNT RADIUS GLOW BRIGHTNESS");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { softGlow (image, colour, amount, radius, glow, brightness); });
        });

        const SxToolFilter toneCurve ("tonecurve-tint", "filter tonecurve-tint IN OUT BRIGHTNESS CONTRAST R,G,B,A STRENGTH HUESHIFT",
                                      [] (const Args& a)
        {
            uint32_t colour;
            float brightness, contrast, strength, hue;

            if (a.size() != 8 || ! floats (a, 3, { &brightness, &contrast }) || ! colourArgument (a[5], colour)
                || ! floats (a, 6, { &strength, &hue }))
                return fail ("usage: filter tonecurve-tint IN OUT BRIGHTNESS CONTRAST R,G,B,A STRENGTH HUESHIFT");

            // The same image is passed as both source and destination, so the tone curve is
            // applied in place.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { toneCurveTint (image, image, brightness, contrast, colour, strength, hue); });
        });

        const SxToolFilter colourise ("colourise", "filter colourise IN OUT MASK R,G,B,A", [] (const Args& a)
        {
            uint32_t colour;

            // The mask path is a[3] and the colour is a[4]. Only the colour is parsed here; the
            // mask is read after the image so its size can be compared.
            if (a.size() != 5 || ! colourArgument (a[4], colour))
                return fail ("usage: filter colourise IN OUT MASK R,G,B,A");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            juce::String error;
            auto mask = maskFor (a[3], image.get(), error);

            if (error.isNotEmpty())
                return fail (error);

            timed ([&] { colouriseThroughMask (*image, *mask, colour); });
            return finishColour (*image, a[2]);
        });

        //==============================================================================
        const SxToolFilter fibres ("fibres", "filter fibres IN OUT MASK DENSITY LENGTH R,G,B,A RADIUS SCALE [SOURCECOLOUR(0|1)]",
                                   [] (const Args& a)
        {
            uint32_t colour;
            float density, length, radius, scale;
            int fromSource = 0;

            // Nine entries without SOURCECOLOUR, or ten with it. Any non-zero integer at a[9]
            // turns it on, and it stays 0 when omitted.
            if ((a.size() != 9 && a.size() != 10) || ! floats (a, 4, { &density, &length }) || ! colourArgument (a[6], colour)
                || ! floats (a, 7, { &radius, &scale }) || (a.size() == 10 && ! ints (a, 9, { &fromSource })))
                return fail ("usage: filter fibres IN OUT MASK DENSITY LENGTH R,G,B,A RADIUS SCALE [SOURCECOLOUR(0|1)]");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            juce::String error;
            auto mask = maskFor (a[3], image.get(), error);

            if (error.isNotEmpty())
                return fail (error);

            // A copy of the input is kept as the source. Fibres then sample the unchanged pixels
            // while strokes are drawn onto *image.
            SxImageRgbaBytes source (*image);
            timed ([&] { scatterFibres (*image, &source, *mask, density, length, fromSource != 0, colour, radius, scale); });
            return finishColour (*image, a[2]);
        });

        const SxToolFilter tapered ("tapered-segment", "filter tapered-segment IN OUT X1,Y1 R1 O1 X2,Y2 R2 O2 MINRADIUS R,G,B,A",
                                    [] (const Args& a)
        {
            SxPoint p1, p2;
            float r1, o1, r2, o2, minimum;
            uint32_t colour;

            // Eleven entries: two endpoints, each followed by its R and O values at a[4..5] and
            // a[7..8]. MINRADIUS is at a[9] and the colour is last.
            if (a.size() != 11 || ! parsePoint (a[3], p1) || ! floats (a, 4, { &r1, &o1 }) || ! parsePoint (a[6], p2)
                || ! floats (a, 7, { &r2, &o2, &minimum }) || ! colourArgument (a[10], colour))
                return fail ("usage: filter tapered-segment IN OUT X1,Y1 R1 O1 X2,Y2 R2 O2 MINRADIUS R,G,B,A");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                drawTaperedSegment (image, colour, p1.x, p1.y, r1, o1, p2.x, p2.y, r2, o2, minimum);
            });
        });

        //==============================================================================
        const SxToolFilter dropShadow ("dropshadow", "filter dropshadow IN OUT MASK R,G,B,A RADIUS DX DY", [] (const Args& a)
        {
            uint32_t colour;
            float radius, dx, dy;

            // MASK is a[3] and is read after the image. The colour is a[4], and radius with the
            // DX,DY offset fill a[5..7].
            if (a.size() != 8 || ! colourArgument (a[4], colour) || ! floats (a, 5, { &radius, &dx, &dy }))
                return fail ("usage: filter dropshadow IN OUT MASK R,G,B,A RADIUS DX DY");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            juce::String error;
            auto mask = maskFor (a[3], image.get(), error);

            if (error.isNotEmpty())
                return fail (error);

            timed ([&] { dropShadowFromMask (*image, *mask, colour, radius, dx, dy); });
            return finishColour (*image, a[2]);
        });

        const SxToolFilter dropShadowBehind ("dropshadow-behind", "filter dropshadow-behind IN OUT R,G,B,A RADIUS DX DY", [] (const Args& a)
        {
            uint32_t colour;
            float radius, dx, dy;

            if (a.size() != 7 || ! colourArgument (a[3], colour) || ! floats (a, 4, { &radius, &dx, &dy }))
                return fail ("usage: filter dropshadow-behind IN OUT R,G,B,A RADIUS DX DY");

            // No mask is taken here: the shadow comes from the image itself.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { dropShadowBehindImage (image, colour, radius, dx, dy); });
        });

        const SxToolFilter dropShadowAt ("dropshadow-at", "filter dropshadow-at IN OUT MASK R,G,B,A RADIUS OX OY PX,PY", [] (const Args& a)
        {
            uint32_t colour;
            float radius, ox, oy;
            SxPoint position;

            // Nine entries. The shadow's placement point PX,PY is last, after the radius and the
            // OX,OY offset.
            if (a.size() != 9 || ! colourArgument (a[4], colour) || ! floats (a, 5, { &radius, &ox, &oy }) || ! parsePoint (a[8], position))
                return fail ("usage: filter dropshadow-at IN OUT MASK R,G,B,A RADIUS OX OY PX,PY");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            juce::String error;
            // The null image skips the size check, so unlike dropshadow the mask may differ in
            // size from the image.
            auto mask = maskFor (a[3], nullptr, error);

            if (error.isNotEmpty())
                return fail (error);

            timed ([&] { dropShadowFromMaskAt (*image, *mask, colour, radius, ox, oy, position); });
            return finishColour (*image, a[2]);
        });
    }
}
