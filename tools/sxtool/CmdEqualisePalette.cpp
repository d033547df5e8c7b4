/*
 * Turns the equalisation, the posterizer and the palette reduction into command-line subcommands.
 * Each loads an image, changes it in place inside a timed call, prints what it found and writes
 * the image out through finish. equalise and fourier-coef drive the Fourier series functions.
 * posterize reports which channel values remain, and reduce-palette prints the palette it built
 * along with a count of the distinct colours left in the image.
 */
#include "SxToolCommon.h"

#include "algorithms/equalise/SxFourierEqualise.h"
#include "algorithms/palette/SxLevelPosterizer.h"
#include "algorithms/palette/SxPaletteReduction.h"

#include <set>

/*  Subcommands of the Fourier-series equalisation, the level posterizer and the palette
    reduction. */
namespace sxtool
{
    namespace
    {
        // Counts distinct RGB triples. Alpha is packed as 0 for every pixel, so pixels that differ
        // only in alpha count once.
        int distinctColours (const SxImageRgbaBytes& image)
        {
            std::set<uint32_t> colours;

            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                {
                    const auto p = image.getPixel (x, y);
                    colours.insert (sxPackColour (0, p.r, p.g, p.b));
                }

            return (int) colours.size();
        }

        // Shared last step: writes the image and returns 0, or returns what fail gives when the
        // write does not succeed.
        int finish (const SxImageRgbaBytes& image, const juce::String& path)
        {
            if (! saveImage (image, path))
                return fail ("cannot write '" + path + "'");

            return 0;
        }
    }

    static SxToolCommand equalise ("equalise",
        "equalise IN OUT [WINDOW SHAPE PRECISION SMOOTHING AMOUNT] [--verbose] [--diagnostic 1..4]"
        "   (defaults 0.5 1 3 0 0.45)",
        [] (const Args& a)
    {
        const char* usage = "usage: equalise IN OUT [WINDOW SHAPE PRECISION SMOOTHING AMOUNT] [--verbose] [--diagnostic 1..4]";

        if (a.size() < 2)
            return fail (usage);

        // Defaults for the five optional numbers, in the order WINDOW SHAPE PRECISION SMOOTHING
        // AMOUNT; given counts how many of them the arguments have overwritten.
        float values[5] = { 0.5f, 1.0f, 3.0f, 0.0f, 0.45f };
        int given = 0, diagnostic = 0;
        bool verbose = false;

        // Flags and numbers may be mixed in any order after IN OUT. A trailing --diagnostic with
        // no value falls through to parseFloat, fails and prints the usage. The given < 5 test
        // keeps a sixth number from writing past values.
        for (size_t i = 2; i < a.size(); ++i)
        {
            if (a[i] == "--verbose")
                verbose = true;
            else if (a[i] == "--diagnostic" && i + 1 < a.size())
            {
                if (! parseInt (a[++i], diagnostic) || diagnostic < 1 || diagnostic > 4)
                    return fail (usage);
            }
            else if (given < 5 && parseFloat (a[i], values[given]))
                ++given;
            else
                return fail (usage);
        }

        // The numbers are all or nothing: 'equalise a.png b.png 0.5 1' sets given to 2 and is
        // rejected.
        if (given != 0 && given != 5)
            return fail (usage);

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        // The loaded image is passed as both source and destination, so the run changes it in
        // place and finish saves that same image.
        auto context = createFourierHeContext (*image, *image);
        fourierHeDeriveParameters (*context, values[0], values[1], values[2], values[3], values[4]);
        context->settings.verbose = verbose;
        context->settings.diagnosticMode = diagnostic;
        context->report = [] (const juce::String& text)
        {
            // The report's texts end in their own line breaks; each becomes one message line.
            for (auto& line : juce::StringArray::fromLines (text.trimEnd()))
                print ("message", line);
        };

        bool written = false;
        // The run's result decides only the printed changed flag; the image is written either way.
        timed ([&] { written = fourierHeRun (*context); });
        print ("terms", juce::String (context->settings.termCount));
        print ("active-terms", juce::String (context->settings.activeTerms));
        print ("window", juce::String (context->settings.windowWidth));
        print ("changed", written ? "true" : "false");
        return finish (*image, a[1]);
    });

    static SxToolCommand fourierCoef ("fourier-coef", "fourier-coef K [ALPHA]   (power-law series coefficient, ALPHA 0 = square wave)",
        [] (const Args& a)
    {
        int k = 0;
        float alpha = 0.0f;

        if (a.empty() || a.size() > 2 || ! parseInt (a[0], k) || (a.size() == 2 && ! parseFloat (a[1], alpha)))
            return fail ("usage: fourier-coef K [ALPHA]");

        // The setup with ALPHA has to come before the coefficient call. The coefficient prints
        // with 15 decimal places.
        powerSeriesSetup (alpha);
        print ("k", juce::String (k));
        print ("coefficient", juce::String (powerSeriesCoefficient (k), 15));
        return 0;
    });

    static SxToolCommand posterize ("posterize", "posterize IN OUT LEVELS [--dither]", [] (const Args& a)
    {
        int levels = 0;

        // LEVELS must be 1..256. A fourth argument is accepted only when it is exactly --dither,
        // and its presence is what turns dithering on.
        if (a.size() < 3 || a.size() > 4 || ! parseInt (a[2], levels) || levels < 1 || levels > 256
             || (a.size() == 4 && a[3] != "--dither"))
            return fail ("usage: posterize IN OUT LEVELS [--dither]");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        timed ([&] { posterizeLevels (*image, levels, a.size() == 4); });

        // After posterizing, the R, G and B values of every pixel go into one ordered set, so
        // levels prints each distinct channel value once, in ascending order.
        std::set<int> values;

        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
            {
                const auto p = image->getPixel (x, y);
                values.insert (p.r);
                values.insert (p.g);
                values.insert (p.b);
            }

        juce::StringArray list;

        for (int v : values)
            list.add (juce::String (v));

        print ("levels", list.joinIntoString (","));
        return finish (*image, a[1]);
    });

    static SxToolCommand reduce ("reduce-palette", "reduce-palette IN OUT COLOURS [--dither]", [] (const Args& a)
    {
        int colours = 0;

        if (a.size() < 3 || a.size() > 4 || ! parseInt (a[2], colours) || (a.size() == 4 && a[3] != "--dither"))
            return fail ("usage: reduce-palette IN OUT COLOURS [--dither]");

        // The range is checked apart from the parse so that the message can name it.
        if (colours < 2 || colours > 256)
            return fail ("COLOURS must be 2..256");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        std::vector<uint32_t> palette;
        timed ([&] { palette = reducePalette (*image, colours, a.size() == 4, nullptr); });

        // An empty palette is treated as the reduction having failed.
        if (palette.empty())
            return fail ("the palette reduction failed");

        juce::StringArray entries;

        // Each palette word is unpacked with SxPixel::fromWord and printed as R,G,B, with entries
        // separated by spaces; distinct then counts the colours actually present in the reduced
        // image.
        for (auto c : palette)
        {
            const auto p = SxPixel::fromWord (c);
            entries.add (juce::String (p.r) + "," + juce::String (p.g) + "," + juce::String (p.b));
        }

        print ("colours", juce::String ((int) palette.size()));
        print ("palette", entries.joinIntoString (" "));
        print ("distinct", juce::String (distinctColours (*image)));
        return finish (*image, a[1]);
    });
}
