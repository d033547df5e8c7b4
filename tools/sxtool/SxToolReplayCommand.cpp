/*
 * Replays recorded events through one registered drawing tool and reports what happened. It parses
 * the key/value arguments, creates the tool through SxToolRegistry and reads the event script. It
 * then gives an SxToolTestView either the loaded image or a blank one sized from the script, and
 * runs the replay inside `timed`. The lines the replay emits are printed as key/value pairs,
 * followed by the tool name, event count and zoom. After that it can write the tool's mask as PGM
 * (with its sum and non-zero pixel count) and a PNG of the tool's painted image or of the view
 * itself. `--list` on its own prints the registered tools instead.
 */
#include "SxToolCommon.h"
#include "SxToolPgm.h"

#include "drawing/tools/SxToolRegistry.h"
#include "drawing/tools/SxToolReplay.h"
#include "drawing/tools/SxToolTestView.h"
#include "toolkit/base/SxUiImages.h"
#include "core/images/SxRetained.h"

// `sxtool tool-replay`: drives one registered drawing tool through a test document view
// with recorded events and prints what the tool told its owner.
namespace sxtool
{
    namespace
    {
        constexpr const char* replayUsage =
            "usage: tool-replay --tool NAME --events EVENTS.json [--image IN.png] [--zoom Z] --out OUT.png|--mask OUT.pgm";
    }

    static SxToolCommand toolReplay ("tool-replay",
        "tool-replay --tool NAME --events EVENTS.json [--image IN.png] [--zoom Z] --out OUT.png|--mask OUT.pgm | tool-replay --list",
        [] (const Args& a)
    {
        // `--list` counts only as the sole argument; with anything else it reaches the pair loop
        // as a key without a match and fails with the usage.
        if (a.size() == 1 && a[0] == "--list")
        {
            for (const auto& name : SxToolRegistry::getNames())
                print ("tool", name + " - " + SxToolRegistry::getDescription (name));

            return 0;
        }

        juce::String toolName, eventsPath, imagePath, outPath, maskPath;
        // Zero means "not given": only a value that passed the range check overrides the script's
        // own zoom below.
        float zoom = 0.0f;

        for (size_t i = 0; i < a.size(); ++i)
        {
            const auto& key = a[i];

            // Every key must be followed by a value, so a trailing key fails with the usage
            // instead of reading past the end.
            if (i + 1 >= a.size())
                return fail (replayUsage);

            const auto& value = a[++i];

            if (key == "--tool")          toolName = value;
            else if (key == "--events")   eventsPath = value;
            else if (key == "--image")    imagePath = value;
            else if (key == "--out")      outPath = value;
            else if (key == "--mask")     maskPath = value;
            else if (key == "--zoom")
            {
                // The range test is negated as a whole, so a NaN also fails, since every
                // comparison with NaN is false; "--zoom 0" fails as well.
                if (! parseFloat (value, zoom) || ! (zoom >= 0.01f && zoom <= 64.0f))
                    return fail ("--zoom must be 0.01..64");
            }
            else
                return fail (replayUsage);
        }

        // Either output is enough; when both are given, both are written.
        if (toolName.isEmpty() || eventsPath.isEmpty() || (outPath.isEmpty() && maskPath.isEmpty()))
            return fail (replayUsage);

        SxUiImages::useResourceStore();
        auto rig = SxToolRegistry::create (toolName);

        if (rig == nullptr)
            return fail ("unknown tool '" + toolName + "' (known: " + SxToolRegistry::getNames().joinIntoString (", ") + ")");

        // Resolved against the current directory, so a relative events path works from wherever
        // the command runs.
        const auto eventsFile = juce::File::getCurrentWorkingDirectory().getChildFile (eventsPath);

        SxToolReplayScript script;
        const auto error = readToolReplayScript (eventsFile, script);

        // An empty error string is the only sign of success.
        if (error.isNotEmpty())
            return fail ("'" + eventsPath + "': " + error);

        if (zoom > 0.0f)
            script.zoom = zoom;

        SxToolTestView view;

        if (imagePath.isNotEmpty())
        {
            auto input = loadImage (imagePath);

            if (input == nullptr)
                return fail ("cannot read '" + imagePath + "'");

            view.setImage (*input);
        }
        else
        {
            // Without an input image, the view gets a blank canvas of the script's own size filled
            // with one fixed pixel value.
            view.setBlankImage (script.imageWidth, script.imageHeight, SxPixel { 255, 128, 128, 128 });
        }

        juce::StringArray lines;
        // The callback only appends, so nothing is printed while the replay runs.
        timed ([&] { runToolReplay (*rig, view, script, [&lines] (const juce::String& line) { lines.add (line); }); });

        for (const auto& line : lines)
        {
            // Each collected line is split at its first ": " into the printed key and value.
            const int colon = line.indexOf (": ");
            print (line.substring (0, colon), line.substring (colon + 2));
        }

        print ("tool", toolName);
        print ("events", juce::String ((int) script.events.size()));
        print ("zoom", juce::String (script.zoom));

        if (maskPath.isNotEmpty())
        {
            auto* mask = rig->getResultMask();

            if (mask == nullptr)
                return fail ("the tool '" + toolName + "' paints no mask");

            if (! writePgm (*mask, maskPath))
                return fail ("cannot write '" + maskPath + "'");

            juce::int64 sum = 0;
            int touched = 0;

            // The size is multiplied in size_t so a large mask's pixel count cannot overflow int;
            // a 3x2 mask holding 0,255,0,0,10,0 gives mask-sum 265 and mask-pixels 2.
            for (size_t i = 0; i < (size_t) mask->width * (size_t) mask->height; ++i)
            {
                sum += mask->data[i];
                touched += mask->data[i] != 0 ? 1 : 0;
            }

            print ("mask-sum", juce::String (sum));
            print ("mask-pixels", juce::String (touched));
        }

        if (outPath.isNotEmpty())
        {
            // The owner's painted picture when the tool paints one, else the view as shown.
            if (auto* painted = rig->getResultImage())
            {
                if (! saveImage (*painted, outPath))
                    return fail ("cannot write '" + outPath + "'");
            }
            else
            {
                // A full-bounds snapshot of the view at scale 1, adopted into a retained handle so
                // it is released when this block ends.
                const auto shown = SxRetained<SxImageRgbaBytes>::adopt (
                    new SxImageRgbaBytes (view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f)));

                if (! saveImage (*shown, outPath))
                    return fail ("cannot write '" + outPath + "'");
            }
        }

        return 0;
    });
}
