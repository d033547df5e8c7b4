/*
 * Registers command-line subcommands that parse numbers from their arguments, load images as grey
 * or colour, run one region, texture, halftone or oil-paint routine inside timed, and then write
 * or print the result. Commands declared as SxToolCommand read their own arguments from a[0].
 * Those declared as SxToolFilter find IN at a[1] and OUT at a[2], so their numeric parameters
 * start at a[3]. Each handler checks the argument count and number parsing before loading any
 * image, and returns fail with a usage line on bad input. Grey filters go through inPlaceGrey,
 * while colour filters hand inPlaceColour the same argument list and an operation on
 * SxImageRgbaBytes.
 */
#include "SxToolFilterArgs.h"

#include "filters/SxHalftone.h"
#include "filters/SxOilPaint.h"
#include "filters/SxRegions.h"
#include "filters/SxTextureEffects.h"

/*  Subcommands of the region, texture, halftone and oil-paint filters. */
namespace sxtool
{
    namespace
    {
        /** Loads IN (a[1]) as grey, times the in-place operation and writes OUT (a[2]) as grey. */
        template <typename Operation>
        int inPlaceGrey (const Args& a, Operation&& operation)
        {
            // The operation edits the one decoded image, so callers whose routine takes a source
            // and a destination pass this same object as both; nothing is written when loading
            // fails.
            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // Only the operation runs inside timed; loading and writing stay outside it.
            timed ([&] { operation (*grey); });
            return finishGrey (*grey, a[2]);
        }

        /** Points the content reader at the optional archive argument. */
        bool useArchive (const Args& a, size_t index, juce::String& error)
        {
            // When the argument is absent nothing is opened, and the result rests on the error
            // string the caller passed in, which is empty in every caller here.
            if (a.size() > index)
                error = openContentArchive (a[index]);

            return error.isEmpty();
        }

        // Casts each edge to int, truncating toward zero, and joins them as left,top,right,bottom;
        // e.g. {3.7, 0, 10.2, 5} gives "3,0,10,5".
        juce::String rectText (const SxRect& r)
        {
            return juce::String ((int) r.left) + "," + juce::String ((int) r.top) + ","
                 + juce::String ((int) r.right) + "," + juce::String ((int) r.bottom);
        }

        //==============================================================================
        const SxToolCommand maskPolyfill ("mask-polyfill", "mask-polyfill W H VALUE X1,Y1 X2,Y2 ... OUT", [] (const Args& a)
        {
            // At least W, H, VALUE, one point and OUT are needed, hence the minimum of five
            // arguments; VALUE is parsed as a float and passed straight to fillPolygonAlpha.
            int w, h;
            float value;
            std::vector<SxPoint> points;

            if (a.size() < 5 || ! ints (a, 0, { &w, &h }) || ! floats (a, 2, { &value }) || ! validSize (w, h))
                return fail ("usage: mask-polyfill W H VALUE X1,Y1 X2,Y2 ... OUT");

            // Every argument between VALUE and the last one is a point, and the i + 1 < size bound
            // leaves a.back() as OUT; with six arguments, a[3] and a[4] are points and a[5] is
            // OUT.
            for (size_t i = 3; i + 1 < a.size(); ++i)
            {
                SxPoint p;

                if (! parsePoint (a[i], p))
                    return fail ("bad point '" + a[i] + "'");

                points.push_back (p);
            }

            // The mask is only created at W x H after validSize has accepted that size.
            SxImageAlphaByte mask (w, h);
            timed ([&] { fillPolygonAlpha (mask, points, value); });
            print ("points", juce::String ((int) points.size()));
            return finishGrey (mask, a.back());
        });

        const SxToolCommand regions ("regions", "regions IN THRESHOLD SEPARATE(0|1)", [] (const Args& a)
        {
            // THRESHOLD must fit the uint8_t cast below, hence 0..255; SEPARATE is accepted only
            // as 0 or 1 and becomes a bool.
            int threshold, separate;

            if (a.size() != 3 || ! ints (a, 1, { &threshold, &separate }) || threshold < 0 || threshold > 255
                || (separate != 0 && separate != 1))
                return fail ("usage: regions IN THRESHOLD(0..255) SEPARATE(0|1)");

            auto mask = loadGreyImage (a[0]);

            if (mask == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            std::vector<SxRect> rects;
            std::vector<SxPoint> seeds;
            // The two nullptr arguments pass no value for those parameters of findRegions; rects
            // and seeds are filled by the call.
            timed ([&] { findRegions (*mask, nullptr, rects, seeds, (uint8_t) threshold, separate == 1, nullptr); });
            print ("count", juce::String ((int) rects.size()));

            // Each region prints as left,top,right,bottom, followed by a seed point when seeds has
            // an entry at the same index; e.g. rect 2,3,40,50 with seed 5,7 prints "2,3,40,50
            // 5,7".
            for (size_t i = 0; i < rects.size(); ++i)
                print ("region", rectText (rects[i])
                                    + (i < seeds.size() ? " " + juce::String ((int) seeds[i].x) + "," + juce::String ((int) seeds[i].y)
                                                        : juce::String()));

            return 0;
        });

        const SxToolCommand simplifyRegions ("simplify-regions", "simplify-regions IN OUT MAX", [] (const Args& a)
        {
            // MAX is passed on without a range check; whatever simplifyMaskRegions returns is
            // printed, and the mask is written in either case.
            int maxRegions;

            if (a.size() != 3 || ! ints (a, 2, { &maxRegions }))
                return fail ("usage: simplify-regions IN OUT MAX");

            auto mask = loadGreyImage (a[0]);

            if (mask == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            bool result = false;
            timed ([&] { result = simplifyMaskRegions (*mask, maxRegions); });
            print ("result", result ? "true" : "false");
            return finishGrey (*mask, a[1]);
        });

        //==============================================================================
        const SxToolFilter oilCanvas ("oilcanvas", "filter oilcanvas IN OUT AMOUNT [ARCHIVE]", [] (const Args& a)
        {
            // Four or five arguments are accepted; the optional a[4] names the content archive,
            // which is opened before IN is loaded, so a bad archive fails first.
            float amount;
            juce::String error;

            if (a.size() < 4 || a.size() > 5 || ! floats (a, 3, { &amount }))
                return fail ("usage: filter oilcanvas IN OUT AMOUNT [ARCHIVE]");

            if (! useArchive (a, 4, error))
                return fail (error);

            // The image is both source and destination of oilCanvasEffect.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { oilCanvasEffect (image, image, amount); });
        });

        const SxToolFilter fibers ("fibers", "filter fibers IN OUT GROUP CONTRAST [ARCHIVE]", [] (const Args& a)
        {
            // GROUP (a[3]) reaches fiberTexture as unparsed text; CONTRAST is a[4] and the
            // optional archive a[5].
            float contrast;
            juce::String error;

            if (a.size() < 5 || a.size() > 6 || ! floats (a, 4, { &contrast }))
                return fail ("usage: filter fibers IN OUT GROUP CONTRAST [ARCHIVE]");

            if (! useArchive (a, 5, error))
                return fail (error);

            return inPlaceGrey (a, [&] (SxImageAlphaByte& mask) { fiberTexture (mask, a[3], contrast); });
        });

        const SxToolFilter displace ("displace", "filter displace IN OUT TEXTURE SCALE STRENGTH", [] (const Args& a)
        {
            // TEXTURE is loaded as grey before inPlaceColour runs, so an unreadable texture fails
            // before IN is touched.
            float scale, strength;

            if (a.size() != 6 || ! floats (a, 4, { &scale, &strength }))
                return fail ("usage: filter displace IN OUT TEXTURE SCALE STRENGTH");

            auto texture = loadGreyImage (a[3]);

            if (texture == nullptr)
                return fail ("cannot read image '" + a[3] + "'");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { displaceByTexture (image, image, *texture, scale, strength); });
        });

        const SxToolFilter jitter ("jitter", "filter jitter IN OUT DISTANCE SEED", [] (const Args& a)
        {
            float distance;
            int seed;

            // DISTANCE is parsed as a float from a[3] and SEED as an int from a[4].
            if (a.size() != 5 || ! floats (a, 3, { &distance }) || ! ints (a, 4, { &seed }))
                return fail ("usage: filter jitter IN OUT DISTANCE SEED");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { jitterPixels (image, image, distance, seed); });
        });

        const SxToolFilter erode ("erode", "filter erode IN OUT SCALE SEED STRENGTH", [] (const Args& a)
        {
            int scale, seed;
            float strength;

            // SCALE and SEED are integers at a[3] and a[4]; STRENGTH is a float at a[5].
            if (a.size() != 6 || ! ints (a, 3, { &scale, &seed }) || ! floats (a, 5, { &strength }))
                return fail ("usage: filter erode IN OUT SCALE SEED STRENGTH");

            return inPlaceGrey (a, [&] (SxImageAlphaByte& mask) { erodeEdgesWithNoise (mask, mask, scale, seed, strength); });
        });

        const SxToolFilter pencil ("pencil", "filter pencil IN OUT RADIUS CONTRAST", [] (const Args& a)
        {
            float radius, contrast;

            if (a.size() != 5 || ! floats (a, 3, { &radius, &contrast }))
                return fail ("usage: filter pencil IN OUT RADIUS CONTRAST");

            // The two fixed 0.0f values fill the options between radius and contrast, which this
            // command does not expose.
            return inPlaceGrey (a, [&] (SxImageAlphaByte& mask) { pencilSketchAlphaWithOptions (mask, mask, radius, 0.0f, 0.0f, contrast); });
        });

        const SxToolCommand gridPoints ("grid-points", "grid-points W H SPACING SEED", [] (const Args& a)
        {
            int w, h, spacing, seed;

            // W, H, SPACING and SEED are taken unchecked; only the number of generated points is
            // kept and printed, cast to int64 for juce::String.
            if (a.size() != 4 || ! ints (a, 0, { &w, &h, &spacing, &seed }))
                return fail ("usage: grid-points W H SPACING SEED");

            size_t count = 0;
            timed ([&] { count = jitteredGridPoints (w, h, spacing, seed).size(); });
            print ("count", juce::String ((juce::int64) count));
            return 0;
        });

        //==============================================================================
        const SxToolFilter halftoneFilter ("halftone", "filter halftone IN OUT CELL OVERSAMPLE TYPE SPOT", [] (const Args& a)
        {
            float cell;
            int oversample, type, spot;

            // CELL is a float; OVERSAMPLE, TYPE and SPOT are integers read as a group starting at
            // a[4].
            if (a.size() != 7 || ! floats (a, 3, { &cell }) || ! ints (a, 4, { &oversample, &type, &spot }))
                return fail ("usage: filter halftone IN OUT CELL OVERSAMPLE TYPE SPOT");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { halftone (image, image, cell, oversample, type, spot); });
        });

        const SxToolFilter thresholdMask ("threshold-mask", "filter threshold-mask IN OUT MASK", [] (const Args& a)
        {
            if (a.size() != 4)
                return fail ("usage: filter threshold-mask IN OUT MASK");

            // MASK (a[3]) is loaded before IN (a[1]); both must decode before the size check
            // below.
            auto mask = loadGreyImage (a[3]);

            if (mask == nullptr)
                return fail ("cannot read image '" + a[3] + "'");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // thresholdByMask only runs on an image and mask of equal width and height; e.g. a
            // 640x480 mask with a 640x481 image is refused.
            if (mask->width != image->width || mask->height != image->height)
                return fail ("the mask must have the image's size");

            timed ([&] { thresholdByMask (*image, *image, *mask); });
            return finishColour (*image, a[2]);
        });

        const SxToolCommand spotThreshold ("spot-threshold", "spot-threshold SPOT M", [] (const Args& a)
        {
            // SPOT and M go unchecked to makeSpotThreshold, whose empty result marks a pair it has
            // no matrix for.
            int spot, m;

            if (a.size() != 2 || ! ints (a, 0, { &spot, &m }))
                return fail ("usage: spot-threshold SPOT M");

            std::vector<uint8_t> matrix;
            timed ([&] { matrix = makeSpotThreshold (spot, m); });

            // The message reports the accepted ranges from numHalftoneSpots and maxHalftoneCell.
            if (matrix.empty())
                return fail ("no matrix for spot " + a[0] + " and size " + a[1]
                             + " (spot 0.." + juce::String (numHalftoneSpots - 1) + ", size 2.." + juce::String (maxHalftoneCell) + ")");

            // getHalftoneSpot is only reached once makeSpotThreshold has accepted this spot.
            print ("spot", getHalftoneSpot (spot).name);

            // The loops read M * M entries row by row from index y * m + x; with M = 3, the second
            // printed row holds entries 3, 4 and 5.
            for (int y = 0; y < m; ++y)
            {
                juce::StringArray row;

                for (int x = 0; x < m; ++x)
                    row.add (juce::String (matrix[(size_t) (y * m + x)]));

                print ("matrix", row.joinIntoString (" "));
            }

            return 0;
        });

        //==============================================================================
        const SxToolFilter oilifyFilter ("oilify", "filter oilify IN OUT SIZE", [] (const Args& a)
        {
            float size;

            if (a.size() != 4 || ! floats (a, 3, { &size }))
                return fail ("usage: filter oilify IN OUT SIZE");

            // oilify takes a single image and works on it in place.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { oilify (image, size); });
        });

        const SxToolFilter oilifyBrush ("oilify-brush", "filter oilify-brush IN OUT SIZE BRUSH", [] (const Args& a)
        {
            float size;

            if (a.size() != 5 || ! floats (a, 3, { &size }))
                return fail ("usage: filter oilify-brush IN OUT SIZE BRUSH");

            // BRUSH (a[4]) is loaded as grey before inPlaceColour loads IN.
            auto brush = loadGreyImage (a[4]);

            if (brush == nullptr)
                return fail ("cannot read image '" + a[4] + "'");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { oilifyWithMaskThreaded (image, *brush, size); });
        });

        const SxToolFilter scatter ("scatter", "filter scatter IN OUT DISTANCE SEED", [] (const Args& a)
        {
            float distance;
            int seed;

            if (a.size() != 5 || ! floats (a, 3, { &distance }) || ! ints (a, 4, { &seed }))
                return fail ("usage: filter scatter IN OUT DISTANCE SEED");

            // scatter works on colour; spread below takes the same DISTANCE and SEED arguments but
            // works on grey.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { scatterColour (image, distance, seed); });
        });

        const SxToolFilter spread ("spread", "filter spread IN OUT DISTANCE SEED", [] (const Args& a)
        {
            float distance;
            int seed;

            if (a.size() != 5 || ! floats (a, 3, { &distance }) || ! ints (a, 4, { &seed }))
                return fail ("usage: filter spread IN OUT DISTANCE SEED");

            return inPlaceGrey (a, [&] (SxImageAlphaByte& mask) { spreadAlpha (mask, distance, seed); });
        });
    }
}
