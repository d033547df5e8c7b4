/*
 * Registers image-filter commands: blend, grain, grain-generate and hsl. blend looks up a mode by
 * name in a fixed table and writes the result to a new image the size of the base. grain applies a
 * grey texture that must cover the image, and grain-generate writes such a texture. hsl converts
 * one RGB triple. Each command validates its arguments, times only the filter call through timed,
 * saves the result and prints the dimensions or values.
 */
#include "SxToolCommon.h"

#include "filters/SxBlendModes.h"
#include "filters/SxCompositing.h"
#include "filters/SxGrain.h"
#include "filters/SxToneCurves.h"

namespace sxtool
{
    namespace
    {
        using BlendFn = void (*) (SxImageRgbaBytes&, const SxImageRgbaBytes&, const SxImageRgbaBytes&);

        // Pairs a command-line name with a filter. The lambdas capture nothing, so they convert to
        // plain function pointers, and hardlight and burn pass an extra 1.0f.
        struct BlendMode { const char* name; BlendFn fn; };

        // Table order sets the order shown by modeNames. If a name appeared twice, the lookup
        // below would keep the later match.
        const BlendMode blendModes[] = {
            { "softlight", [] (auto& d, auto& b, auto& l) { softLightBlend (d, b, l); } },
            { "multiply",  [] (auto& d, auto& b, auto& l) { multiplyBlend (d, b, l); } },
            { "overlay",   [] (auto& d, auto& b, auto& l) { overlayBlend (d, b, l); } },
            { "screen",    [] (auto& d, auto& b, auto& l) { screenBlend (d, b, l); } },
            { "hardlight", [] (auto& d, auto& b, auto& l) { hardLightBlend (d, b, l, 1.0f); } },
            { "dodge",     [] (auto& d, auto& b, auto& l) { dodgeBlend (d, b, l); } },
            { "burn",      [] (auto& d, auto& b, auto& l) { burnBlend (d, b, l, 1.0f); } },
            { "darken",    [] (auto& d, auto& b, auto& l) { darkenBlend (d, b, l); } },
            { "linearburn", [] (auto& d, auto& b, auto& l) { linearBurnBlend (d, b, l); } },
            { "softburn",  [] (auto& d, auto& b, auto& l) { softBurnBlend (d, b, l); } },
            { "reflect",   [] (auto& d, auto& b, auto& l) { reflectBlend (d, b, l); } },
            { "dodgeburn", [] (auto& d, auto& b, auto& l) { dodgeBurnBlend (d, b, l); } },
            { "alphamix",  [] (auto& d, auto& b, auto& l) { alphaMixBlend (d, b, l); } },
            { "softlight3", [] (auto& d, auto& b, auto& l) { softLightThrice (d, b, l); } },
        };

        // Joins the names into a list such as "softlight, multiply, overlay, ..." for the error
        // messages.
        juce::String modeNames()
        {
            juce::StringArray names;
            for (const auto& m : blendModes)
                names.add (m.name);
            return names.joinIntoString (", ");
        }
    }

    static SxToolCommand blend ("blend", "blend MODE BASE.png LAYER.png OUT.png", [] (const Args& a)
    {
        if (a.size() != 4)
            return fail ("usage: blend MODE BASE.png LAYER.png OUT.png (modes: " + modeNames() + ")");

        const BlendMode* mode = nullptr;
        // The comparison is exact and case-sensitive, so "Multiply" is reported as unknown.
        for (const auto& m : blendModes)
            if (a[0] == m.name)
                mode = &m;

        if (mode == nullptr)
            return fail ("unknown blend mode '" + a[0] + "' (modes: " + modeNames() + ")");

        auto base = loadImage (a[1]);
        if (base == nullptr)
            return fail ("cannot read image '" + a[1] + "'");

        auto layer = loadImage (a[2]);
        if (layer == nullptr)
            return fail ("cannot read image '" + a[2] + "'");

        // The destination takes the base image's width and height.
        std::unique_ptr<SxImageRgbaBytes> dest (SxImageRgbaBytes::create (base->width, base->height));
        if (dest == nullptr)
            return fail ("cannot make the destination image");

        timed ([&] { mode->fn (*dest, *base, *layer); });

        if (! saveImage (*dest, a[3]))
            return fail ("cannot write '" + a[3] + "'");

        print ("width", juce::String (dest->width));
        print ("height", juce::String (dest->height));
        return 0;
    });

    static SxToolCommand grain ("grain", "grain IN.png GRAIN.png OUT.png SIZE SCALE SEED AMOUNT", [] (const Args& a)
    {
        float size = 0, scale = 0, amount = 0;
        int seed = 0;

        // All seven arguments are required. SIZE, SCALE and AMOUNT parse as floats and SEED as an
        // integer.
        if (a.size() != 7 || ! parseFloat (a[3], size) || ! parseFloat (a[4], scale)
             || ! parseInt (a[5], seed) || ! parseFloat (a[6], amount))
            return fail ("usage: grain IN.png GRAIN.png OUT.png SIZE SCALE SEED AMOUNT");

        auto image = loadImage (a[0]);
        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        auto grainImage = loadGreyImage (a[1]);
        if (grainImage == nullptr)
            return fail ("cannot read grain image '" + a[1] + "'");

        // The grain image must be at least as large as the image in both directions. A 1024 x 768
        // grain is rejected for a 1280 x 720 image because 1024 < 1280.
        if (grainImage->width < image->width || grainImage->height < image->height)
            return fail ("grain image " + juce::String (grainImage->width) + " x " + juce::String (grainImage->height)
                         + " does not cover the " + juce::String (image->width) + " x " + juce::String (image->height) + " image");

        // The grain is applied to the loaded image in place, and that modified image is what gets
        // saved.
        timed ([&] { applyGrain (*image, grainImage.get(), size, scale, seed, amount); });

        if (! saveImage (*image, a[2]))
            return fail ("cannot write '" + a[2] + "'");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        return 0;
    });

    static SxToolCommand grainGenerate ("grain-generate", "grain-generate W H SEED OUT.png", [] (const Args& a)
    {
        int w = 0, h = 0, seed = 0;

        if (a.size() != 4 || ! parseInt (a[0], w) || ! parseInt (a[1], h) || ! parseInt (a[2], seed))
            return fail ("usage: grain-generate W H SEED OUT.png");

        // A null result from create is reported as a failure for the requested size.
        std::unique_ptr<SxImageAlphaByte> grainImage (SxImageAlphaByte::create (w, h));
        if (grainImage == nullptr)
            return fail ("cannot make a " + a[0] + " x " + a[1] + " image");

        // The effect styles' grain size at render scale 1.
        timed ([&] { generateGrain (*grainImage, 6.0f, 1.0f, seed, SxPoint (0.0f, 0.0f)); });

        if (! saveGreyImage (*grainImage, a[3]))
            return fail ("cannot write '" + a[3] + "'");

        print ("width", juce::String (w));
        print ("height", juce::String (h));
        return 0;
    });

    static SxToolCommand hsl ("hsl", "hsl R,G,B", [] (const Args& a)
    {
        std::vector<int> rgb;

        // Exactly three comma-separated integers are required.
        if (a.size() != 1 || ! parseIntList (a[0], 3, rgb))
            return fail ("usage: hsl R,G,B (each 0..255)");

        // The range is checked before the uint8_t casts, so a value such as 300 is rejected
        // instead of being truncated.
        for (int v : rgb)
            if (v < 0 || v > 255)
                return fail ("channel values must lie in 0..255");

        SxPixel p { 255, (uint8_t) rgb[0], (uint8_t) rgb[1], (uint8_t) rgb[2] };
        // The conversion works in place. The results are read back from the r, g and b fields.
        timed ([&] { pixelRgbToHsl (p); });
        print ("hsl", juce::String (p.r) + "," + juce::String (p.g) + "," + juce::String (p.b));
        return 0;
    });
}
