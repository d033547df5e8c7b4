/*
 * Registers sxtool commands that validate positional text arguments, load images, run one filter
 * routine inside `timed`, and write the result with `finishColour` or `finishGrey`. Entries
 * declared as `SxToolFilter` are invoked as "filter NAME IN OUT ...", so `a[0]` holds the filter
 * name, `a[1]` the input path, `a[2]` the output path, and parameters start at `a[3]`. Plain
 * `SxToolCommand` entries get their own arguments from `a[0]`. Many colour filters go through
 * `inPlaceColour`, which receives the whole argument list and a lambda that edits the loaded RGBA
 * image; others allocate a separate result of the input's size. A few commands print numbers
 * instead of writing an image, and each returns `fail`'s value on bad input.
 */
#include "SxToolFilterArgs.h"

#include "filters/SxColourSelection.h"
#include "filters/SxColourSpaces.h"
#include "filters/SxCompositing.h"
#include "filters/SxNoiseTextures.h"
#include "filters/SxPhotocopy.h"
#include "filters/SxPixelBlends.h"
#include "filters/SxRandomTone.h"
#include "filters/SxEdgeMasks.h"
#include "filters/SxHueSaturation.h"
#include "filters/SxMedianFilter.h"
#include "filters/SxPalettes.h"

/*  Subcommands of the noise, photocopy, tone, compositing, selection, palette, median
    and edge-mask filters. */
namespace sxtool
{
    namespace
    {
        // Expects "X,Y" as exactly two comma-separated floats. For example, "10,20.5" gives x 10
        // and y 20.5, while "1,2,3" fails on the part count.
        bool parsePoint (const juce::String& text, SxPoint& p)
        {
            auto parts = juce::StringArray::fromTokens (text, ",", {});
            return parts.size() == 2 && parseFloat (parts[0], p.x) && parseFloat (parts[1], p.y);
        }

        //==============================================================================
        const SxToolFilter colourGrain ("colourgrain", "filter colourgrain IN OUT SIZE SCALE SEED AMOUNT", [] (const Args& a)
        {
            float size, scale, amount;
            int seed;

            // `floats` and `ints` read consecutive arguments starting at the given index. So SIZE
            // and SCALE are `a[3]` and `a[4]`, SEED is `a[5]` and AMOUNT is `a[6]`, making seven
            // arguments counting the filter name.
            if (a.size() != 7 || ! floats (a, 3, { &size, &scale }) || ! ints (a, 5, { &seed }) || ! floats (a, 6, { &amount }))
                return fail ("usage: filter colourgrain IN OUT SIZE SCALE SEED AMOUNT");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { applyColourGrain (image, size, scale, seed, amount); });
        });

        const SxToolCommand noiseGenerate ("noise-generate", "noise-generate W H SIZE SCALE OCTAVES PERSISTENCE SEED OUT", [] (const Args& a)
        {
            int w, h, octaves, seed;
            float size, scale, persistence;

            // As a plain command its indices start at zero: W and H are `a[0]` and `a[1]`, SIZE
            // and SCALE `a[2]` and `a[3]`, OCTAVES `a[4]`, PERSISTENCE `a[5]`, SEED `a[6]` and OUT
            // `a[7]`.
            if (a.size() != 8 || ! ints (a, 0, { &w, &h }) || ! floats (a, 2, { &size, &scale }) || ! ints (a, 4, { &octaves })
                 || ! floats (a, 5, { &persistence }) || ! ints (a, 6, { &seed }))
                return fail ("usage: noise-generate W H SIZE SCALE OCTAVES PERSISTENCE SEED OUT");

            // The size is checked before the single-channel image is allocated.
            if (! validSize (w, h))
                return fail ("image size out of range");

            SxImageAlphaByte image (w, h);
            timed ([&] { generateNoiseAlpha (image, size, scale, octaves, persistence, seed); });
            return finishGrey (image, a[7]);
        });

        const SxToolCommand noiseFill ("noise-fill", "noise-fill W H SEED FREQUENCY SCALE OCTAVES FACTOR OUT", [] (const Args& a)
        {
            int w, h, seed;
            // OCTAVES is parsed as a float here, unlike the integer OCTAVES of `noise-generate`.
            float frequency, scale, octaves, factor;

            // W, H and SEED come from `a[0]` to `a[2]`, and the four floats from `a[3]` to `a[6]`,
            // so OUT is `a[7]`.
            if (a.size() != 8 || ! ints (a, 0, { &w, &h, &seed }) || ! floats (a, 3, { &frequency, &scale, &octaves, &factor }))
                return fail ("usage: noise-fill W H SEED FREQUENCY SCALE OCTAVES FACTOR OUT");

            if (! validSize (w, h))
                return fail ("image size out of range");

            SxImageAlphaByte image (w, h);
            timed ([&] { fillValueNoise (image, seed, frequency, scale, octaves, factor); });
            return finishGrey (image, a[7]);
        });

        //==============================================================================
        const SxToolFilter photocopyFilter ("photocopy", "filter photocopy IN OUT MASKRADIUS SHARPNESS WHITE", [] (const Args& a)
        {
            float radius, sharpness, white;

            if (a.size() != 6 || ! floats (a, 3, { &radius, &sharpness, &white }))
                return fail ("usage: filter photocopy IN OUT MASKRADIUS SHARPNESS WHITE");

            // The same image is passed as both source and destination, so the result replaces the
            // loaded pixels.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { photocopy (image, image, radius, sharpness, white); });
        });

        const SxToolFilter photocopyAlphaFilter ("photocopy-alpha", "filter photocopy-alpha IN OUT MASKRADIUS SHARPNESS WHITE", [] (const Args& a)
        {
            float radius, sharpness, white;

            if (a.size() != 6 || ! floats (a, 3, { &radius, &sharpness, &white }))
                return fail ("usage: filter photocopy-alpha IN OUT MASKRADIUS SHARPNESS WHITE");

            // The input is loaded as greyscale, and the output goes to a separate image of the
            // same size.
            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageAlphaByte result (grey->width, grey->height);
            timed ([&] { photocopyAlpha (*grey, result, radius, sharpness, white); });
            return finishGrey (result, a[2]);
        });

        //==============================================================================
        const SxToolFilter toneCurves ("tonecurves", "filter tonecurves IN OUT SEED RS,GS,BS", [] (const Args& a)
        {
            int seed;
            // `a[4]` is split only when there are exactly five arguments, so it is never read out
            // of range.
            auto parts = a.size() == 5 ? juce::StringArray::fromTokens (a[4], ",", {}) : juce::StringArray();
            float s[3];

            // The checks short-circuit, so `parts[0]` to `parts[2]` are parsed only once `parts`
            // holds three items. For example, "0.5,1,0.2" supplies the red, green and blue values.
            if (a.size() != 5 || ! ints (a, 3, { &seed }) || parts.size() != 3
                 || ! parseFloat (parts[0], s[0]) || ! parseFloat (parts[1], s[1]) || ! parseFloat (parts[2], s[2]))
                return fail ("usage: filter tonecurves IN OUT SEED RS,GS,BS");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageRgbaBytes result (image->width, image->height);
            // The new image is passed first and the loaded one second; only `result` is written
            // out.
            timed ([&] { applyRandomToneCurves (result, *image, seed, s[0], s[1], s[2]); });
            return finishColour (result, a[2]);
        });

        const SxToolFilter brightContrast ("brightcontrast", "filter brightcontrast IN OUT BRIGHTNESS CONTRAST", [] (const Args& a)
        {
            float brightness, contrast;

            if (a.size() != 5 || ! floats (a, 3, { &brightness, &contrast }))
                return fail ("usage: filter brightcontrast IN OUT BRIGHTNESS CONTRAST");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { brightnessContrastDirect (image, brightness, contrast); });
        });

        //==============================================================================
        const SxToolCommand softGlow ("softglow", "softglow IN BLURRED OUT MIX R,G,B,A AMOUNT", [] (const Args& a)
        {
            float mix, amount;
            uint32_t colour = 0;

            // As a plain command, IN is `a[0]`, BLURRED `a[1]`, OUT `a[2]`, MIX `a[3]`, the
            // four-part colour `a[4]` and AMOUNT `a[5]`.
            if (a.size() != 6 || ! floats (a, 3, { &mix }) || ! parsePackedColour (a[4], 4, colour) || ! floats (a, 5, { &amount }))
                return fail ("usage: softglow IN BLURRED OUT MIX R,G,B,A AMOUNT (colour parts 0..255)");

            auto image = loadImage (a[0]);
            auto blurred = loadImage (a[1]);

            // The message names the first path that failed to load.
            if (image == nullptr || blurred == nullptr)
                return fail ("cannot read image '" + (image == nullptr ? a[0] : a[1]) + "'");

            // Both images must have identical dimensions before they are combined.
            if (image->width != blurred->width || image->height != blurred->height)
                return fail ("the images differ in size");

            // The combination is written into `*image`, which is then saved to OUT.
            timed ([&] { softGlowCombine (*image, *blurred, mix, colour, amount); });
            return finishColour (*image, a[2]);
        });

        const SxToolFilter glow ("glow", "filter glow IN OUT R,G,B,A BAND RADIUS OPACITY", [] (const Args& a)
        {
            uint32_t colour = 0;
            float band, radius, opacity;

            // The four-part colour is `a[3]`, followed by BAND, RADIUS and OPACITY at `a[4]` to
            // `a[6]`.
            if (a.size() != 7 || ! parsePackedColour (a[3], 4, colour) || ! floats (a, 4, { &band, &radius, &opacity }))
                return fail ("usage: filter glow IN OUT R,G,B,A BAND RADIUS OPACITY (colour parts 0..255)");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { glowByBrightness (image, colour, band, radius, opacity); });
        });

        const SxToolFilter hueShift ("hueshift", "filter hueshift IN OUT AMOUNT", [] (const Args& a)
        {
            float amount;

            if (a.size() != 4 || ! floats (a, 3, { &amount }))
                return fail ("usage: filter hueshift IN OUT AMOUNT");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // `shiftHue` reads `*image` and writes `copy`, and only `copy` is saved.
            SxImageRgbaBytes copy (image->width, image->height);
            timed ([&] { shiftHue (*image, copy, amount); });
            return finishColour (copy, a[2]);
        });

        const SxToolFilter drawAt ("drawat", "filter drawat IN OUT SRC W H X,Y", [] (const Args& a)
        {
            int w, h;
            SxPoint position;

            // SRC is `a[3]`, the placed W and H are `a[4]` and `a[5]`, and the position "X,Y" is
            // `a[6]`.
            if (a.size() != 7 || ! ints (a, 4, { &w, &h }) || ! parsePoint (a[6], position))
                return fail ("usage: filter drawat IN OUT SRC W H X,Y");

            if (! validSize (w, h))
                return fail ("placed size out of range");

            // The source is loaded before `inPlaceColour`, so an unreadable SRC fails before IN is
            // touched.
            auto source = loadImage (a[3]);

            if (source == nullptr)
                return fail ("cannot read image '" + a[3] + "'");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { drawImageAt (image, *source, w, h, position); });
        });

        const SxToolFilter fade ("fade", "filter fade IN OUT FRACTION", [] (const Args& a)
        {
            float fraction;

            if (a.size() != 4 || ! floats (a, 3, { &fraction }))
                return fail ("usage: filter fade IN OUT FRACTION");

            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // `fadeAlpha` changes the greyscale image in place, and that same image is saved.
            timed ([&] { fadeAlpha (*grey, fraction); });
            return finishGrey (*grey, a[2]);
        });

        //==============================================================================
        const char* selectUsage = "select colour IN OUT R,G,B TOLERANCE VALUE | select hue IN OUT DEGREES TOLERANCE VALUE"
                                  " | select lab IN OUT R,G,B[/R,G,B...] DISTANCE | select flood IN OUT X,Y RT,GT,BT,AT";

        // Accepts only integers 0 to 255. On failure, `out` is left unchanged.
        bool parseByte (const juce::String& text, uint8_t& out)
        {
            int v = 0;

            if (! parseInt (text, v) || v < 0 || v > 255)
                return false;

            out = (uint8_t) v;
            return true;
        }

        const SxToolCommand select ("select", selectUsage, [] (const Args& a)
        {
            // `a[0]` is the kind, `a[1]` IN and `a[2]` OUT, so any valid form needs at least three
            // arguments.
            if (a.size() < 3)
                return fail (juce::String ("usage: ") + selectUsage);

            const auto& kind = a[0];
            // Each branch validates its parameters and stores a closure that captures them by
            // value. The image is then loaded, timed and masked once for every kind.
            std::function<void (const SxImageRgbaBytes&, SxImageAlphaByte&)> operation;

            // A known kind with the wrong argument count falls through to the final `else` and
            // reports the general usage.
            if (kind == "colour" && a.size() == 6)
            {
                uint32_t colour;
                int tolerance;
                uint8_t value;

                // The three-part colour is `a[3]`, TOLERANCE `a[4]` and the byte VALUE `a[5]`.
                if (! parsePackedColour (a[3], 3, colour) || ! ints (a, 4, { &tolerance }) || ! parseByte (a[5], value))
                    return fail ("usage: select colour IN OUT R,G,B TOLERANCE VALUE (parts and value 0..255)");

                operation = [=] (const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByColourDistance (i, m, colour, tolerance, value); };
            }
            else if (kind == "hue" && a.size() == 6)
            {
                int degrees, tolerance;
                uint8_t value;

                // DEGREES and TOLERANCE are `a[3]` and `a[4]`, and VALUE is `a[5]`.
                if (! ints (a, 3, { &degrees, &tolerance }) || ! parseByte (a[5], value))
                    return fail ("usage: select hue IN OUT DEGREES TOLERANCE VALUE");

                operation = [=] (const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByHue (i, m, degrees, tolerance, value); };
            }
            else if (kind == "lab" && a.size() == 5)
            {
                std::vector<uint32_t> colours;
                float distance;

                // `a[3]` is split on "/" and each piece must be an R,G,B triple. For example,
                // "255,0,0/0,0,255" gives two reference colours.
                for (auto& part : juce::StringArray::fromTokens (a[3], "/", {}))
                {
                    uint32_t c;

                    if (! parsePackedColour (part, 3, c))
                        return fail ("usage: select lab IN OUT R,G,B[/R,G,B...] DISTANCE (parts 0..255)");

                    colours.push_back (c);
                }

                // An empty colour list is rejected before the DISTANCE at `a[4]` is used.
                if (colours.empty() || ! floats (a, 4, { &distance }))
                    return fail ("usage: select lab IN OUT R,G,B[/R,G,B...] DISTANCE");

                operation = [=] (const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByLabDistance (i, m, colours, distance); };
            }
            else if (kind == "flood" && a.size() == 5)
            {
                SxPoint seed;
                std::vector<int> t;

                if (! parsePoint (a[3], seed) || ! parseIntList (a[4], 4, t))
                    return fail ("usage: select flood IN OUT X,Y RT,GT,BT,AT");

                // The elements of `t` are read only after `parseIntList` accepted `a[4]`, and the
                // closure holds its own copy of the vector.
                operation = [=] (const SxImageRgbaBytes& i, SxImageAlphaByte& m) { softFloodSelect (i, m, seed, t[0], t[1], t[2], t[3]); };
            }
            else
            {
                return fail (juce::String ("usage: ") + selectUsage);
            }

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The mask is allocated at the loaded image's size, after the kind and image are both
            // valid.
            SxImageAlphaByte mask (image->width, image->height);
            timed ([&] { operation (*image, mask); });
            return finishGrey (mask, a[2]);
        });

        //==============================================================================
        const SxToolCommand coverageBlend ("coverage-blend", "coverage-blend R,G,B,A R,G,B,A COVERAGE", [] (const Args& a)
        {
            uint32_t pixel, colour;
            float coverage;

            // The pixel is `a[0]`, the colour `a[1]` and the coverage `a[2]`. No image is
            // involved; the blended pixel is printed instead.
            if (a.size() != 3 || ! parsePackedColour (a[0], 4, pixel) || ! parsePackedColour (a[1], 4, colour) || ! floats (a, 2, { &coverage }))
                return fail ("usage: coverage-blend R,G,B,A R,G,B,A COVERAGE (parts 0..255)");

            auto p = SxPixel::fromWord (pixel);
            // `p` is modified in place, and its four channels are printed as comma-separated
            // integers.
            pixelBlendOverWithCoverage (p, colour, coverage);
            print ("pixel", juce::String (p.r) + "," + juce::String (p.g) + "," + juce::String (p.b) + "," + juce::String (p.a));
            return 0;
        });

        const SxToolCommand lab ("lab", "lab R,G,B", [] (const Args& a)
        {
            uint32_t colour;

            if (a.size() != 1 || ! parsePackedColour (a[0], 3, colour))
                return fail ("usage: lab R,G,B (parts 0..255)");

            const auto p = SxPixel::fromWord (colour);
            float x, y, z, l, aa, b;
            // Channels are scaled to 0..1 before the XYZ conversion. For example, 255,128,0
            // becomes 1.0, about 0.502, and 0.0.
            rgbToXyz (&x, &y, &z, (float) p.r / 255.0f, (float) p.g / 255.0f, (float) p.b / 255.0f);
            xyzToLab (&l, &aa, &b, x, y, z);
            // Each Lab component is printed with four decimal places.
            print ("lab", juce::String (l, 4) + "," + juce::String (aa, 4) + "," + juce::String (b, 4));
            return 0;
        });
        //==============================================================================
        /** "R,G,B/R,G,B/..." as opaque colours; false on any bad part or an empty list. */
        bool parseColourList (const juce::String& text, std::vector<uint32_t>& colours)
        {
            // The vector is cleared first. After a failure it still holds the colours parsed
            // before the bad part.
            colours.clear();

            for (auto& part : juce::StringArray::fromTokens (text, "/", {}))
            {
                uint32_t c;

                if (! parsePackedColour (part, 3, c))
                    return false;

                colours.push_back (c);
            }

            return ! colours.empty();
        }

        const SxToolFilter palette ("palette", "filter palette|palette-threaded IN OUT COLOURS SORT(0|1)", [] (const Args& a)
        {
            std::vector<uint32_t> colours;
            int sort = 0;

            // SORT must be exactly 0 or 1. The usage text repeats `a[0]`, so it matches whichever
            // registered name was used.
            if (a.size() != 5 || ! parseColourList (a[3], colours) || ! ints (a, 4, { &sort }) || (sort != 0 && sort != 1))
                return fail ("usage: filter " + a[0] + " IN OUT R,G,B/R,G,B/... SORT(0|1)");

            // One handler serves both names; `a[0]` alone decides the threaded path.
            const bool threaded = a[0] == "palette-threaded";
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                if (threaded)
                    replaceWithPaletteThreaded (image, colours, sort == 1);
                else
                    replaceWithPalette (image, colours, sort == 1);
            });
        });

        // Forwards to the "palette" entry with the arguments unchanged. `a[0]` still reads
        // "palette-threaded", which selects `replaceWithPaletteThreaded`.
        const SxToolFilter paletteThreaded ("palette-threaded", "filter palette-threaded IN OUT COLOURS SORT(0|1)",
                                            [] (const Args& a) { return (*findFilter ("palette")) (a); });

        const SxToolFilter palettePath ("palettepath", "filter palettepath IN OUT COLOURS", [] (const Args& a)
        {
            std::vector<uint32_t> colours;

            if (a.size() != 4 || ! parseColourList (a[3], colours))
                return fail ("usage: filter palettepath IN OUT R,G,B/R,G,B/...");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { mapToPalettePath (image, colours); });
        });

        const SxToolFilter hues ("hues", "filter hues IN OUT H1,H2,...", [] (const Args& a)
        {
            std::vector<int> list;

            // The list is parsed only when there are four arguments. Otherwise it stays empty and
            // the usage error below is returned.
            if (a.size() == 4)
                for (auto& part : juce::StringArray::fromTokens (a[3], ",", {}))
                {
                    int h;

                    if (! parseInt (part, h))
                        return fail ("usage: filter hues IN OUT H1,H2,...");

                    list.push_back (h);
                }

            if (list.empty())
                return fail ("usage: filter hues IN OUT H1,H2,...");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { replaceHues (list, image); });
        });

        int gradientMapCommand (const Args& a)
        {
            std::vector<uint32_t> colours;

            // Needs at least five colours. For example, a four-colour list fails here even though
            // each part parses.
            if (a.size() != 4 || ! parseColourList (a[3], colours) || colours.size() < 5)
                return fail ("usage: filter " + a[0] + " IN OUT R,G,B/... (at least five colours)");

            // `a[0]` chooses the routine. The two calls take the image and the colours in opposite
            // argument order.
            const bool sharp = a[0] == "gradientmap-sharp";
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                if (sharp)
                    gradientMapSharpened (image, colours);
                else
                    gradientMap (colours, image);
            });
        }

        const SxToolFilter gradient ("gradientmap", "filter gradientmap|gradientmap-sharp IN OUT COLOURS", gradientMapCommand);
        const SxToolFilter gradientSharp ("gradientmap-sharp", "filter gradientmap-sharp IN OUT COLOURS", gradientMapCommand);

        const SxToolFilter posterizeFilter ("posterize", "filter posterize IN OUT LEVELS", [] (const Args& a)
        {
            int levels;

            // LEVELS is limited to 2..256 before `posterize` runs.
            if (a.size() != 4 || ! ints (a, 3, { &levels }) || levels < 2 || levels > 256)
                return fail ("usage: filter posterize IN OUT LEVELS (2..256)");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { posterize (image, levels); });
        });

        const SxToolCommand uniqueColours ("unique-colours", "unique-colours IN", [] (const Args& a)
        {
            if (a.size() != 1)
                return fail ("usage: unique-colours IN");

            auto image = loadImage (a[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            size_t count = 0;
            // Only the number of collected colours is kept and printed, cast to `int64` for
            // `juce::String`.
            timed ([&] { count = collectUniqueColours (*image).size(); });
            print ("count", juce::String ((juce::int64) count));
            return 0;
        });

        const SxToolCommand colourGrid ("colour-grid", "colour-grid W H COLOURS OUT", [] (const Args& a)
        {
            int w, h;
            std::vector<uint32_t> colours;

            // As a plain command, W and H are `a[0]` and `a[1]`, the colour list `a[2]` and OUT
            // `a[3]`.
            if (a.size() != 4 || ! ints (a, 0, { &w, &h }) || ! parseColourList (a[2], colours))
                return fail ("usage: colour-grid W H R,G,B/R,G,B/... OUT");

            if (! validSize (w, h))
                return fail ("image size out of range");

            SxImageRgbaBytes image (w, h);
            timed ([&] { drawColourGrid (image, colours); });
            return finishColour (image, a[3]);
        });

        //==============================================================================
        int medianCommand (const Args& a)
        {
            int radius;

            // Shared by the four median entries; RADIUS is the integer at `a[3]`.
            if (a.size() != 4 || ! ints (a, 3, { &radius }))
                return fail ("usage: filter " + a[0] + " IN OUT RADIUS");

            // `median-alpha` works on a greyscale load in place and returns early, bypassing
            // `inPlaceColour`.
            if (a[0] == "median-alpha")
            {
                auto grey = loadGreyImage (a[1]);

                if (grey == nullptr)
                    return fail ("cannot read image '" + a[1] + "'");

                timed ([&] { medianFilterAlpha (*grey, *grey, radius); });
                return finishGrey (*grey, a[2]);
            }

            const auto name = a[0];
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image)
            {
                // "median-threaded" and "median-hist" pick their own routines; any other name,
                // here "median", falls to `medianFilterRgba`. `median-hist` receives the radius
                // converted to float.
                if (name == "median-threaded")
                    medianFilterRgbaThreaded (image, radius);
                else if (name == "median-hist")
                    medianFilterHistogram (image, image, (float) radius);
                else
                    medianFilterRgba (image, image, radius);
            });
        }

        // All four names register the same handler, which dispatches on `a[0]`.
        const SxToolFilter median ("median", "filter median|median-threaded|median-alpha|median-hist IN OUT RADIUS", medianCommand);
        const SxToolFilter medianThreaded ("median-threaded", "filter median-threaded IN OUT RADIUS", medianCommand);
        const SxToolFilter medianAlpha ("median-alpha", "filter median-alpha IN OUT RADIUS", medianCommand);
        const SxToolFilter medianHist ("median-hist", "filter median-hist IN OUT RADIUS", medianCommand);

        const SxToolFilter dog ("dog", "filter dog IN OUT RADIUS", [] (const Args& a)
        {
            float radius;

            if (a.size() != 4 || ! floats (a, 3, { &radius }))
                return fail ("usage: filter dog IN OUT RADIUS");

            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The difference-of-Gaussians output goes to a separate greyscale image of the input's
            // size.
            SxImageAlphaByte result (grey->width, grey->height);
            timed ([&] { differenceOfGaussiansAlpha (*grey, result, radius); });
            return finishGrey (result, a[2]);
        });

        const SxToolCommand bumpMap ("bumpmap-init", "bumpmap-init AZIMUTH ELEVATION DEPTH", [] (const Args& a)
        {
            float azimuth, elevation, depth;

            // As a plain command, AZIMUTH, ELEVATION and DEPTH are `a[0]` to `a[2]`. The computed
            // parameters are printed rather than an image being written.
            if (a.size() != 3 || ! floats (a, 0, { &azimuth, &elevation, &depth }))
                return fail ("usage: bumpmap-init AZIMUTH ELEVATION DEPTH");

            BumpMapParameters p;
            bumpMapInit (p, azimuth, elevation, depth);
            print ("lx", juce::String (p.lx));
            print ("ly", juce::String (p.ly));
            print ("nz2", juce::String (p.nz2));
            print ("nzlz", juce::String (p.nzlz));
            print ("background", juce::String (p.background));
            // Only the compensation value is printed with six decimal places.
            print ("compensation", juce::String (p.compensation, 6));
            return 0;
        });
        //==============================================================================
        const SxToolFilter hueSat ("huesat", "filter huesat IN OUT BAND HUE LIGHTNESS SATURATION OVERLAP", [] (const Args& a)
        {
            int band;
            float hue, lightness, saturation, overlap;

            // BAND must be 0..6. HUE, LIGHTNESS, SATURATION and OVERLAP follow at `a[4]` to
            // `a[7]`, making eight arguments in all.
            if (a.size() != 8 || ! ints (a, 3, { &band }) || band < 0 || band > 6
                 || ! floats (a, 4, { &hue, &lightness, &saturation, &overlap }))
                return fail ("usage: filter huesat IN OUT BAND(0..6, 0 master) HUE LIGHTNESS SATURATION OVERLAP");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // Only the chosen band's hue, lightness and saturation are set, plus the shared
            // overlap. Every other band keeps the values `HueSaturation` is constructed with.
            auto record = std::make_unique<HueSaturation>();
            record->hue[band] = hue;
            record->lightness[band] = lightness;
            record->saturation[band] = saturation;
            record->overlap = overlap;
            SxImageRgbaBytes result (image->width, image->height);
            // `hueSaturationImage` reads `*image` and writes the separate `result`, which is what
            // gets saved.
            timed ([&] { hueSaturationImage (*record, *image, result); });
            return finishColour (result, a[2]);
        });

        const SxToolFilter saturationFilter ("saturation", "filter saturation IN OUT AMOUNT", [] (const Args& a)
        {
            float amount;

            if (a.size() != 4 || ! floats (a, 3, { &amount }))
                return fail ("usage: filter saturation IN OUT AMOUNT");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageRgbaBytes result (image->width, image->height);
            // `adjustSaturation` reads the loaded image and writes a separate result of the same
            // size.
            timed ([&] { adjustSaturation (*image, result, amount); });
            return finishColour (result, a[2]);
        });
    }
}
