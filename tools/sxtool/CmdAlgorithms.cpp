/*
 * Each subcommand is a static object that binds a name and a usage line to a lambda. A filter sees
 * its own name as a[0], IN as a[1], OUT as a[2] and its parameters from a[3] on; colour-convert
 * sees SPACE as a[0]. Every handler checks the exact word count and parses its parameters before
 * touching any file, then hands off to a shared runner. greyToGrey and colourToColour load the
 * input, time the algorithm into a new image of the input's size and write it; inPlaceColour gets
 * a lambda that changes one colour image; maskedCommand loads three images and checks their sizes.
 */
#include "SxToolFilterArgs.h"

#include "algorithms/colour/SxColourSpaceConversions.h"
#include "algorithms/masks/SxAutoLevels.h"
#include "algorithms/masks/SxMaskedBlends.h"
#include "algorithms/masks/SxOutlineMasks.h"
#include "algorithms/masks/SxSketchEffects.h"
#include "algorithms/masks/SxThinning.h"

#include <map>

/*  Subcommands of the further algorithms: colour spaces, levels, edge and outline masks,
    thinning, sketches and masked composites. */
namespace sxtool
{
    namespace
    {
        using Triple = void (*) (float*, float*, float*, float, float, float);

        // One colour space: the names of its three outputs and a conversion in each direction.
        struct Space
        {
            const char* letters;   // output names, comma separated
            // Both functions take three output pointers first and the three input values after
            // them.
            Triple forward, back;
        };

        // The table is built once, on first use; its keys are lower case, matching the lowercased
        // lookup in colour-convert.
        const std::map<juce::String, Space>& spaces()
        {
            static const std::map<juce::String, Space> table {
                { "yuv", { "y,u,v", rgbToYuv, yuvToRgb } },
                { "ycbcr", { "y,cb,cr", rgbToYcbcr, ycbcrToRgb } },
                { "jpeg-ycbcr", { "y,cb,cr", rgbToJpegYcbcr, jpegYcbcrToRgb } },
                { "ypbpr", { "y,pb,pr", rgbToYpbpr, ypbprToRgb } },
                { "ydbdr", { "y,db,dr", rgbToYdbdr, ydbdrToRgb } },
                { "yiq", { "y,i,q", rgbToYiq, yiqToRgb } },
                { "hsv", { "h,s,v", rgbToHsv, hsvToRgb } },
                { "hsl", { "h,s,l", rgbToHsl, hslToRgb } },
                { "hsi", { "h,s,i", rgbToHsi, hsiToRgb } },
                { "xyz", { "x,y,z", rgbToXyz, xyzToRgb } },
                { "lab", { "l,a,b", rgbToLab, labToRgb } },
                { "luv", { "l,u,v", rgbToLuv, luvToRgb } },
                { "lch", { "l,c,h", rgbToLch, lchToRgb } },
                { "cat02lms", { "l,m,s", rgbToCat02lms, cat02lmsToRgb } },
            };

            return table;
        }

        // The space names in the map's key order, joined with '|', for usage and error messages.
        juce::String spaceNames()
        {
            juce::StringArray names;

            for (const auto& s : spaces())
                names.add (s.first);

            return names.joinIntoString ("|");
        }

        const SxToolCommand colourConvert ("colour-convert", "colour-convert SPACE R G B (0..1)", [] (const Args& a)
        {
            float r, g, b;

            // Expects exactly SPACE R G B: four words, with the last three parsed as floats
            // starting from a[1].
            if (a.size() != 4 || ! floats (a, 1, { &r, &g, &b }))
                return fail ("usage: colour-convert " + spaceNames() + " R G B (0..1)");

            // The lookup is lowercased, so "LAB" finds "lab".
            auto it = spaces().find (a[0].toLowerCase());

            if (it == spaces().end())
                return fail ("unknown space '" + a[0] + "' (" + spaceNames() + ")");

            float o[3], back[3];
            // Converts forward, then feeds the result straight back, so the "back" line shows how
            // closely the pair returns the input.
            it->second.forward (&o[0], &o[1], &o[2], r, g, b);
            it->second.back (&back[0], &back[1], &back[2], o[0], o[1], o[2]);

            // The letters name the printed lines, so "l,a,b" splits into l, a and b.
            const auto letters = juce::StringArray::fromTokens (it->second.letters, ",", {});
            print ("space", it->first);

            for (int i = 0; i < 3; ++i)
                print (letters[i], juce::String (o[i], 6));

            print ("back", juce::String (back[0], 6) + "," + juce::String (back[1], 6) + "," + juce::String (back[2], 6));
            return 0;
        });

        //==============================================================================
        /** Loads IN (a[1]) as grey, times the operation from it into a new mask, writes OUT. */
        template <typename Operation>
        int greyToGrey (const Args& a, Operation&& operation)
        {
            // a[1] is IN, since a[0] holds the filter's own name.
            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            SxImageAlphaByte result (grey->width, grey->height);
            // Only the operation is timed, not the load or the write.
            timed ([&] { operation (*grey, result); });
            return finishGrey (result, a[2]);
        }

        template <typename Operation>
        int colourToColour (const Args& a, Operation&& operation)
        {
            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The result has the input's size, and the operation fills it.
            SxImageRgbaBytes result (image->width, image->height);
            timed ([&] { operation (*image, result); });
            return finishColour (result, a[2]);
        }

        const SxToolFilter labBytes ("lab-bytes", "filter lab-bytes IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter lab-bytes IN OUT");

            return colourToColour (a, [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { imageRgbToLabBytes (in, out); });
        });

        const SxToolFilter labRoundTrip ("lab-roundtrip", "filter lab-roundtrip IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter lab-roundtrip IN OUT");

            return colourToColour (a, [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out)
            {
                // A float Lab image of the same size holds the intermediate values; the back
                // conversion takes its destination as its first argument.
                SxImageRgbaFloat lab (in.width, in.height);
                imageRgbToLabFloat (in, lab);
                imageLabFloatToRgb (out, lab);
            });
        });

        //==============================================================================
        const SxToolFilter levels ("levels", "filter levels IN OUT BLACK WHITE GAMMA AMOUNT", [] (const Args& a)
        {
            int black, white;
            float gamma, amount;

            // Example: "filter levels in.png out.png 10 240 1.2 0.8" has 7 words; BLACK and WHITE
            // come from a[3] and a[4] as ints, and GAMMA and AMOUNT from a[5] and a[6] as floats.
            if (a.size() != 7 || ! ints (a, 3, { &black, &white }) || ! floats (a, 5, { &gamma, &amount }))
                return fail ("usage: filter levels IN OUT BLACK WHITE GAMMA AMOUNT");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { levelsRgba (image, black, white, gamma, amount, nullptr); });
        });

        const SxToolFilter autoLevels ("autolevels", "filter autolevels IN OUT AMOUNT", [] (const Args& a)
        {
            float amount;

            if (a.size() != 4 || ! floats (a, 3, { &amount }))
                return fail ("usage: filter autolevels IN OUT AMOUNT");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { autoLevelsRgba (image, amount, nullptr); });
        });

        //==============================================================================
        const SxToolFilter sobel ("sobel", "filter sobel IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter sobel IN OUT");

            // Source and destination are the same image, so the edges replace the loaded pixels.
            return inPlaceColour (a, [] (SxImageRgbaBytes& image) { sobelEdgesRgba (image, image); });
        });

        const SxToolFilter sobelAlpha ("sobel-alpha", "filter sobel-alpha IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter sobel-alpha IN OUT");

            return greyToGrey (a, [] (const SxImageAlphaByte& in, SxImageAlphaByte& out) { sobelEdgesAlpha (in, out); });
        });

        const SxToolFilter scaledEdges ("scaled-edges", "filter scaled-edges IN OUT STRENGTH SIZE", [] (const Args& a)
        {
            float strength, size;

            if (a.size() != 5 || ! floats (a, 3, { &strength, &size }))
                return fail ("usage: filter scaled-edges IN OUT STRENGTH SIZE");

            return greyToGrey (a, [&] (const SxImageAlphaByte& in, SxImageAlphaByte& out) { scaledEdgesAlpha (in, out, strength, size); });
        });

        const SxToolFilter outline ("outline", "filter outline IN OUT STRENGTH DETAIL DARKFILL SCALE", [] (const Args& a)
        {
            float strength, detail, darkFill, scale;

            if (a.size() != 7 || ! floats (a, 3, { &strength, &detail, &darkFill, &scale }))
                return fail ("usage: filter outline IN OUT STRENGTH DETAIL DARKFILL SCALE");

            return greyToGrey (a, [&] (const SxImageAlphaByte& in, SxImageAlphaByte& out)
            {
                // outlineEdgesAlpha takes a writable source, so it gets a copy and the loaded
                // input stays unchanged.
                SxImageAlphaByte work (in);
                outlineEdgesAlpha (work, out, strength, detail, darkFill, true, scale);
            });
        });

        const SxToolFilter outlineScaled ("outline-scaled", "filter outline-scaled IN OUT STRENGTH SIMPLICITY SIZE", [] (const Args& a)
        {
            float strength, simplicity, size;

            if (a.size() != 6 || ! floats (a, 3, { &strength, &simplicity, &size }))
                return fail ("usage: filter outline-scaled IN OUT STRENGTH SIMPLICITY SIZE");

            return greyToGrey (a, [&] (const SxImageAlphaByte& in, SxImageAlphaByte& out)
            {
                // IN is copied into the result first, because the scaled outline works in place on
                // one image.
                out.copyFrom (in);
                outlineEdgesAlphaScaled (out, strength, simplicity, size);
            });
        });

        const SxToolFilter photocopyPreset ("photocopy-preset", "filter photocopy-preset IN OUT MASKRADIUS", [] (const Args& a)
        {
            float radius;

            if (a.size() != 4 || ! floats (a, 3, { &radius }))
                return fail ("usage: filter photocopy-preset IN OUT MASKRADIUS");

            return greyToGrey (a, [&] (const SxImageAlphaByte& in, SxImageAlphaByte& out) { photocopyPresetAlpha (in, out, radius); });
        });

        const SxToolFilter adaptive ("adaptive-threshold", "filter adaptive-threshold IN OUT RADIUS LEVEL", [] (const Args& a)
        {
            float radius, level;

            if (a.size() != 5 || ! floats (a, 3, { &radius, &level }))
                return fail ("usage: filter adaptive-threshold IN OUT RADIUS LEVEL");

            // The colour variant takes RGBA in and gives RGBA out; the -alpha variant below works
            // on the grey image instead.
            return colourToColour (a, [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { adaptiveThresholdRgba (in, out, radius, level); });
        });

        const SxToolFilter adaptiveAlpha ("adaptive-threshold-alpha", "filter adaptive-threshold-alpha IN OUT RADIUS LEVEL", [] (const Args& a)
        {
            float radius, level;

            if (a.size() != 5 || ! floats (a, 3, { &radius, &level }))
                return fail ("usage: filter adaptive-threshold-alpha IN OUT RADIUS LEVEL");

            return greyToGrey (a, [&] (const SxImageAlphaByte& in, SxImageAlphaByte& out) { adaptiveThresholdAlpha (in, out, radius, level); });
        });

        //==============================================================================
        const SxToolFilter thin ("thin", "filter thin IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter thin IN OUT");

            return greyToGrey (a, [] (const SxImageAlphaByte& in, SxImageAlphaByte& out)
            {
                // The same pattern: the in-place algorithm runs on the copy held in the result.
                out.copyFrom (in);
                thinBinaryMask (out);
            });
        });

        const SxToolFilter susan ("susan", "filter susan IN OUT", [] (const Args& a)
        {
            if (a.size() != 3)
                return fail ("usage: filter susan IN OUT");

            return greyToGrey (a, [] (const SxImageAlphaByte& in, SxImageAlphaByte& out)
            {
                out.copyFrom (in);
                susanEdgesAlpha (out);
            });
        });

        //==============================================================================
        const SxToolFilter sketchColourFilter ("sketch-colour", "filter sketch-colour IN OUT SHADE LIGHT SATURATION", [] (const Args& a)
        {
            float shade, light, saturation;

            if (a.size() != 6 || ! floats (a, 3, { &shade, &light, &saturation }))
                return fail ("usage: filter sketch-colour IN OUT SHADE LIGHT SATURATION");

            // Each sketch filter passes one image as both source and destination, so it runs in
            // place on the loaded picture.
            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchColour (image, image, shade, light, saturation); });
        });

        const SxToolFilter sketchLevelled ("sketch-levelled", "filter sketch-levelled IN OUT SHADE LIGHT SATURATION", [] (const Args& a)
        {
            float shade, light, saturation;

            if (a.size() != 6 || ! floats (a, 3, { &shade, &light, &saturation }))
                return fail ("usage: filter sketch-levelled IN OUT SHADE LIGHT SATURATION");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchColourLevelled (image, image, shade, light, saturation); });
        });

        const SxToolFilter sketchToned ("sketch-toned", "filter sketch-toned IN OUT SHADE LIGHT SATURATION", [] (const Args& a)
        {
            float shade, light, saturation;

            if (a.size() != 6 || ! floats (a, 3, { &shade, &light, &saturation }))
                return fail ("usage: filter sketch-toned IN OUT SHADE LIGHT SATURATION");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchColourToned (image, image, shade, light, saturation); });
        });

        const SxToolFilter sketchLight ("sketch-light", "filter sketch-light IN OUT SATURATION", [] (const Args& a)
        {
            float saturation;

            if (a.size() != 4 || ! floats (a, 3, { &saturation }))
                return fail ("usage: filter sketch-light IN OUT SATURATION");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchColourLight (image, image, saturation); });
        });

        const SxToolFilter sketchOverlayFilter ("sketch-overlay", "filter sketch-overlay IN OUT AMOUNT", [] (const Args& a)
        {
            float amount;

            if (a.size() != 4 || ! floats (a, 3, { &amount }))
                return fail ("usage: filter sketch-overlay IN OUT AMOUNT");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchOverlay (image, image, amount); });
        });

        const SxToolFilter sketchDesaturatedFilter ("sketch-desaturated", "filter sketch-desaturated IN OUT SHADE LIGHT SHARPEN COLOURKEEP",
                                                     [] (const Args& a)
        {
            float shade, light, sharpen, keep;

            if (a.size() != 7 || ! floats (a, 3, { &shade, &light, &sharpen, &keep }))
                return fail ("usage: filter sketch-desaturated IN OUT SHADE LIGHT SHARPEN COLOURKEEP");

            return inPlaceColour (a, [&] (SxImageRgbaBytes& image) { sketchDesaturated (image, image, shade, light, sharpen, keep); });
        });

        // Shared by tone-band and tone-band-upper; upper picks the other mask function, and a[0]
        // puts the right name into the usage line.
        int toneBandCommand (const Args& a, bool upper)
        {
            int low, high, feather;

            // Example: "filter tone-band in.png out.png 50 200 10" reads LOW 50, HIGH 200 and
            // FEATHER 10 as ints from a[3] to a[5].
            if (a.size() != 6 || ! ints (a, 3, { &low, &high, &feather }))
                return fail ("usage: filter " + a[0] + " IN OUT LOW HIGH FEATHER");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // The input is colour, but the output is a one-channel mask of the same size.
            SxImageAlphaByte mask (image->width, image->height);
            timed ([&] { upper ? toneBandMaskUpper (*image, mask, low, high, feather) : toneBandMask (*image, mask, low, high, feather); });
            return finishGrey (mask, a[2]);
        }

        const SxToolFilter toneBand ("tone-band", "filter tone-band IN OUT LOW HIGH FEATHER",
                                     [] (const Args& a) { return toneBandCommand (a, false); });
        const SxToolFilter toneBandUpper ("tone-band-upper", "filter tone-band-upper IN OUT LOW HIGH FEATHER",
                                          [] (const Args& a) { return toneBandCommand (a, true); });

        //==============================================================================
        /** IN OUT LAYER MASK [OPACITY]: the layer composited onto IN through the mask. */
        using MaskedComposite = void (*) (SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&,
                                          const SxImageAlphaByte&, float);

        int maskedCommand (const Args& a, MaskedComposite composite)
        {
            // OPACITY defaults to 1 when it is left out.
            float opacity = 1.0f;

            // Example: "filter multiply-mask base.png out.png layer.png mask.png 0.5" has six
            // words, so a[5] must parse, and the opacity becomes 0.5.
            if ((a.size() != 5 && a.size() != 6) || (a.size() == 6 && ! floats (a, 5, { &opacity })))
                return fail ("usage: filter " + a[0] + " IN OUT LAYER MASK [OPACITY]");

            auto base = loadImage (a[1]);
            auto layer = loadImage (a[3]);
            auto mask = loadGreyImage (a[4]);

            if (base == nullptr || layer == nullptr || mask == nullptr)
                return fail ("cannot read the base, layer or mask image");

            // Each image must match the base exactly; nothing is resampled here.
            if (layer->width != base->width || layer->height != base->height
                || mask->width != base->width || mask->height != base->height)
                return fail ("the layer and the mask must have the base's size");

            // The output starts as a copy of the base, and the composite writes into it while
            // reading the unchanged base.
            SxImageRgbaBytes out (*base);
            timed ([&] { composite (out, *base, *layer, *mask, opacity); });
            return finishColour (out, a[2]);
        }

        struct MaskedEntry
        {
            // Each entry builds its own filter named by its table row, with a usage line made from
            // that name, and captures the composite so that maskedCommand receives it.
            MaskedEntry (const char* name, MaskedComposite composite)
                : filter (name, (juce::String ("filter ") + name + " IN OUT LAYER MASK [OPACITY]").toRawUTF8(),
                          [composite] (const Args& a) { return maskedCommand (a, composite); })
            {}

            SxToolFilter filter;
        };

        // Each captureless generic lambda converts to MaskedComposite. light-contrast ignores the
        // mask, though MASK must still load and match the size. dodge-burn-mask,
        // dodge-burn-lightness-mask, burn-grey-mask, dodge-grey-mask and overlay-luminance-mask
        // ignore OPACITY even when it is given.
        const MaskedEntry maskedEntries[] = {
            { "light-contrast", [] (auto& d, auto& b, auto& l, auto&, float o) { lightContrastBlend (d, b, l, o); } },
            { "dodge-burn-mask", [] (auto& d, auto& b, auto& l, auto& m, float) { dodgeBurnThroughMask (d, b, l, m); } },
            { "dodge-burn-grey-mask", [] (auto& d, auto& b, auto& l, auto& m, float o) { dodgeBurnGreyThroughMask (d, b, l, m, o); } },
            { "dodge-burn-lightness-mask", [] (auto& d, auto& b, auto& l, auto& m, float) { dodgeBurnLightnessThroughMask (d, b, l, m); } },
            { "burn-grey-mask", [] (auto& d, auto& b, auto& l, auto& m, float) { burnGreyThroughMask (d, b, l, m); } },
            { "dodge-grey-mask", [] (auto& d, auto& b, auto& l, auto& m, float) { dodgeGreyThroughMask (d, b, l, m); } },
            { "overlay-luminance-mask", [] (auto& d, auto& b, auto& l, auto& m, float) { overlayLuminanceThroughMask (d, b, l, m); } },
            { "multiply-mask", [] (auto& d, auto& b, auto& l, auto& m, float o) { multiplyThroughMask (d, b, l, m, o); } },
            { "multiply-squared-mask", [] (auto& d, auto& b, auto& l, auto& m, float o) { multiplySquaredThroughMask (d, b, l, m, o); } },
        };
    }
}
