/*
 * Runs the new-project wizard, its image-size button and the draw-on-canvas dialog with no user
 * present, either as commands that print results or as registered snapshots. The wizard paths
 * first write k=v pairs into a ToolPanelHost's settings. They then build the wizard inside a
 * SnapshotHost with generated tip pictures and captions, and either simulate a file drop, press
 * its done button, or step to a chosen tip. The ResultOwner callback collects what the wizard
 * hands back. The canvas paths read pen events from a JSON file and replay them onto the dialog's
 * canvas. They then report strokes, dabs and changed mask pixels, or save a picture of the dialog.
 */
#include "SxToolSnapshot.h"
#include "core/storage/SxJson.h"

#include "panels/SxDrawOnCanvas.h"
#include "panels/SxNewProjectWizard.h"
#include "SxToolPanelHost.h"
#include "toolkit/controls/SxThreeImageButton.h"

/*
    The framework's panels: the new-project wizard's result and snapshots, the size
    button, and the draw-on-canvas dialog replaying recorded pen events.
*/
namespace sxtool
{
    namespace
    {
        /** Parses "k=v" pairs into the settings; false naming the first bad one. */
        bool applySettings (const juce::StringArray& pairs, juce::PropertiesFile& settings, juce::String& error)
        {
            // Pairs are applied in order, so a failure leaves the earlier pairs already written. A
            // repeated key keeps the last value.
            for (auto& pair : pairs)
            {
                // Only the key is trimmed, and the value is everything after the first '='. For
                // example, " a =b=c" sets key "a" to "b=c", and "k=" sets "k" to an empty value.
                const auto key = pair.upToFirstOccurrenceOf ("=", false, false).trim();

                // "=v" fails here because its key is empty.
                if (! pair.contains ("=") || key.isEmpty())
                    return (error = "settings are key=value: '" + pair + "'"), false;

                settings.setValue (key, pair.fromFirstOccurrenceOf ("=", false, false));
            }

            return true;
        }

        /** Generated tip pictures: a soft gradient with the tip's number. */
        std::vector<juce::Image> makeTipImages (int count)
        {
            std::vector<juce::Image> images;

            for (int i = 0; i < count; ++i)
            {
                // The image is created cleared to transparent before the gradient fills it.
                juce::Image image (juce::Image::ARGB, 800, 600, true);
                juce::Graphics g (image);
                // Each tip shifts the hue by 0.08, so three tips use hues 0.52, 0.60 and 0.68,
                // each going from a lighter top-left to a darker bottom-right.
                const auto hue = 0.52f + 0.08f * (float) i;
                g.setGradientFill (juce::ColourGradient (juce::Colour::fromHSV (hue, 0.35f, 0.55f, 1.0f), 0, 0,
                                                         juce::Colour::fromHSV (hue, 0.5f, 0.25f, 1.0f), 800, 600, false));
                g.fillAll();
                g.setColour (juce::Colours::white.withAlpha (0.85f));
                g.setFont (juce::Font (120.0f, juce::Font::bold));
                g.drawText ("Tip " + juce::String (i + 1), image.getBounds(), juce::Justification::centred);
                images.push_back (image);
            }

            return images;
        }

        std::vector<juce::String> makeTipCaptions (int count)
        {
            std::vector<juce::String> captions;

            for (int i = 0; i < count; ++i)
                captions.push_back ("Tip " + juce::String (i + 1) + ": start from a blank canvas, a colour or a paper, "
                                    "then add your photographs.");

            return captions;
        }

        // Takes ownership of the settings passed to newProjectChosen, so a second choice deletes
        // the first. It records whether the wizard reported closing, and ignores open-project
        // requests.
        struct ResultOwner  : SxNewProjectWizardCallback
        {
            void newProjectChosen (SxNewProjectSettings* s) override    { result.reset (s); }
            void newProjectWizardClosed (SxNewProjectWizard*) override  { closed = true; }
            void openProjectRequested (SxNewProjectWizard*) override    {}

            std::unique_ptr<SxNewProjectSettings> result;
            bool closed = false;
        };

        constexpr int wizardWidth = 870, wizardHeight = 560;

        // Pads to eight upper-case digits, so 0xff336699 prints as "0xFF336699" and 0x00ff00 as
        // "0x0000FF00".
        juce::String hexColour (juce::uint32 packed)
        {
            return "0x" + juce::String::toHexString ((juce::int64) packed).paddedLeft ('0', 8).toUpperCase();
        }

        void printPanelResult (const SxNewProjectSettings& s)
        {
            print ("width", juce::String (s.width));
            print ("height", juce::String (s.height));
            print ("mode", juce::String (s.backgroundMode));
            print ("colour", hexColour (s.backgroundColour));
            print ("paper", s.textureName);
            print ("file", s.customImageFile.getFullPathName());
        }

        //==============================================================================
        /** A list of {"type": "down"|"drag"|"up", "x": X, "y": Y} objects. */
        bool readCanvasEvents (const juce::String& path, juce::Array<juce::var>& events, juce::String& error)
        {
            // A relative path resolves against the working directory, and an absolute one is used
            // as given.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            // Event files are a few kilobytes.
            juce::var parsed;

            // The parser's failure message is carried into the error, prefixed with the path.
            if (const auto status = SxJson::parseFile (file, parsed, 16 * 1024 * 1024); status.failed())
                return (error = "cannot read events '" + path + "': " + status.getErrorMessage()), false;

            if (! parsed.isArray())
                return (error = "events must be a JSON array: '" + path + "'"), false;

            // Events are appended as they pass, so on failure the array holds the accepted prefix.
            // events.size() is therefore the zero-based index of the failing event.
            for (auto& e : *parsed.getArray())
            {
                const auto type = e.getProperty ("type", {}).toString();

                // The type match is case-sensitive, so "Down" is rejected.
                if (type != "down" && type != "drag" && type != "up")
                    return (error = "event type must be down, drag or up"), false;

                // Positions are component pixels: finite and within a million of the origin.
                double coordinate = 0;

                // x and y are each optional, and replay reads a missing one as 0. The parsed
                // coordinate is only checked against ±1e6 and then discarded, so the stored event
                // keeps its original var.
                for (const auto* axis : { "x", "y" })
                    if (e.hasProperty (axis) && ! SxJson::toNumber (e.getProperty (axis, {}), -1.0e6, 1.0e6, coordinate))
                        return (error = "event " + juce::String (events.size()) + ": \"" + axis + "\" must be a number within -1e6..1e6"), false;

                events.add (e);
            }

            return true;
        }

        // Any type other than "down" and "drag" lifts the pen. readCanvasEvents has already
        // limited types to the three names, so that means "up".
        void replayEvents (SxDrawOnCanvasComponent& canvas, const juce::Array<juce::var>& events)
        {
            for (auto& e : events)
            {
                const auto type = e.getProperty ("type", {}).toString();
                const auto x = (float) (double) e.getProperty ("x", 0.0);
                const auto y = (float) (double) e.getProperty ("y", 0.0);

                if (type == "down")
                    canvas.penDown (x, y);
                else if (type == "drag")
                    canvas.penMoveTo (x, y);
                else
                    canvas.penUp();
            }
        }

        // Keeps only the most recent strokes the dialog reported, and counts how many reports
        // arrived.
        struct StrokeOwner  : SxDrawOnCanvasComponentCallback
        {
            void canvasStrokesChanged (juce::Component*, SxCanvasStrokes s) override   { strokes = std::move (s); ++reports; }

            SxCanvasStrokes strokes;
            int reports = 0;
        };

        // Writes a binary PGM: the header "P5", then width and height, then a maximum value of
        // 255, then one byte per pixel. For a 4×2 mask that is "P5\n4 2\n255\n" followed by 8
        // bytes. Rows are copied one at a time through getLinePointer. Returns false if the file
        // cannot be replaced.
        bool writePgm (const SxImageAlphaByte& mask, const juce::String& path)
        {
            juce::MemoryOutputStream out;
            out << "P5\n" << mask.width << " " << mask.height << "\n255\n";

            for (int y = 0; y < mask.height; ++y)
                out.write (mask.getLinePointer (y), (size_t) mask.width);

            return juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (out.getData(), out.getDataSize());
        }
    }

    //==============================================================================
    static SxToolCommand newProject ("new-project", "new-project [--settings k=v...] [--drop PATH,PATH...]",
                                     [] (const Args& a)
    {
        // --settings takes every following argument until the next one starting with "--", and
        // repeating it appends more pairs. --drop takes one comma-separated argument, and each
        // entry becomes a full path from the working directory. Anything else, including a --drop
        // with no value, ends in the usage message.
        juce::StringArray pairs, drop;

        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i] == "--settings")
            {
                while (i + 1 < a.size() && ! a[i + 1].startsWith ("--"))
                    pairs.add (a[++i]);
            }
            else if (a[i] == "--drop" && i + 1 < a.size())
            {
                for (auto& p : juce::StringArray::fromTokens (a[++i], ",", {}))
                    drop.add (juce::File::getCurrentWorkingDirectory().getChildFile (p).getFullPathName());
            }
            else
            {
                return fail ("usage: new-project [--settings k=v...] [--drop PATH,PATH...]");
            }
        }

        SnapshotHost host;
        ToolPanelHost panelHost;
        juce::String error;

        // The settings are written before the wizard is constructed and built.
        if (! applySettings (pairs, panelHost.settings, error))
            return fail (error);

        ResultOwner owner;
        // The wizard is heap-allocated and parented to host.main, with three generated tips.
        auto* wizard = new SxNewProjectWizard (&owner, makeTipImages (3), "https://example.com/new-project", makeTipCaptions (3));
        host.main.setSize (wizardWidth, wizardHeight);
        host.main.addAndMakeVisible (wizard);
        wizard->setSize (wizardWidth, wizardHeight);
        wizard->buildWizard();

        // With files, the tool prints whether the wizard accepts the drag, then drops them at (0,
        // 0) either way. Without files, it presses the done button through controlChanged.
        if (! drop.isEmpty())
        {
            print ("drop-accepted", wizard->isInterestedInFileDrag (drop) ? "yes" : "no");
            wizard->filesDropped (drop, 0, 0);
        }
        else
        {
            wizard->controlChanged (wizard->getDoneButton());
        }

        // "none" means newProjectChosen was never called, so owner.result is still null.
        if (owner.result == nullptr)
        {
            print ("result", "none");
            delete wizard;
            return 0;
        }

        printPanelResult (*owner.result);
        // Reports whether newProjectWizardClosed was called during the drop or the done press.
        print ("closed", owner.closed ? "yes" : "no");
        return 0;
    });

    static SxToolCommand canvasReplay ("canvas-replay", "canvas-replay EVENTS.json MASK_W MASK_H OUT.pgm [--cancel]",
                                       [] (const Args& a)
    {
        // Exactly four arguments are accepted, or five when the fifth is "--cancel". Any other
        // fifth argument fails.
        const bool cancel = a.size() == 5 && a[4] == "--cancel";
        int w = 0, h = 0;

        // Short-circuiting skips parseSide whenever the count is wrong, so a[1] and a[2] are only
        // read when they exist.
        if ((a.size() != 4 && ! cancel) || ! parseSide (a[1], w) || ! parseSide (a[2], h))
            return fail ("usage: canvas-replay EVENTS.json MASK_W MASK_H OUT.pgm [--cancel] (sides 1.."
                         + juce::String (maxSnapshotSide) + ")");

        juce::Array<juce::var> events;
        juce::String error;

        if (! readCanvasEvents (a[0], events, error))
            return fail (error);

        SnapshotHost host;
        host.main.setSize (1000, 600);
        SxImageAlphaByte mask (w, h);
        // Every mask pixel starts at 255. The copy in before lets the comparison below find
        // exactly the pixels the dialog changed.
        std::fill (mask.getLinePointer (0), mask.getLinePointer (0) + (size_t) w * (size_t) h, (uint8_t) 255);
        const SxImageAlphaByte before (mask);

        StrokeOwner owner;
        SxDrawCanvasDialogComponent dialog ("drawCanvasDialog", &owner);
        dialog.buildDialog (0, {}, &mask, "Draw");
        auto* canvas = dialog.getCanvas();

        if (canvas == nullptr)
            return fail ("the dialog did not open");

        int dabs = 0;
        // The dab count is read inside the timed block, straight after the replay.
        timed ([&] { replayEvents (*canvas, events); dabs = canvas->getDabsStamped(); });

        size_t points = 0;

        // Points are summed over every stroke on the canvas.
        for (auto& s : canvas->getStrokes())
            points += s.size();

        print ("strokes", juce::String ((int) canvas->getStrokes().size()));
        print ("points", juce::String ((int) points));
        print ("dabs", juce::String (dabs));

        // The dialog is closed with cancel or apply only after the stroke counts are printed. The
        // mask comparison then shows what that choice left in the mask.
        if (cancel)
            dialog.controlChanged (dialog.getCancelButton());
        else
            dialog.controlChanged (dialog.getApplyButton());

        // Where the mask changed: the drawing's extent in mask pixels.
        int changed = 0, left = w, top = h, right = -1, bottom = -1;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (mask.getLinePointer (y)[x] != before.getLinePointer (y)[x])
                {
                    ++changed;
                    left = juce::jmin (left, x); right = juce::jmax (right, x);
                    top = juce::jmin (top, y); bottom = juce::jmax (bottom, y);
                }

        print ("changed", juce::String (changed));
        print ("extent", changed > 0 ? juce::String (left) + " " + juce::String (top) + " " + juce::String (right) + " "
                                         + juce::String (bottom)
                                     : juce::String ("none"));
        // This is 0 if the dialog never called canvasStrokesChanged.
        print ("owner-strokes", juce::String ((int) owner.strokes.size()));

        // The PGM is written after all counts are printed, so a write failure still leaves them in
        // the output.
        if (! writePgm (mask, a[3]))
            return fail ("cannot write '" + a[3] + "'");

        return 0;
    });

    //==============================================================================
    namespace
    {
        int snapshotNewProject (const SnapshotOptions& o, const juce::String& out)
        {
            int tips = 3;

            // --tips is checked only when given, and defaults to 3.
            if (o.get ("--tips").isNotEmpty() && (! parseInt (o.get ("--tips"), tips) || tips < 1 || tips > 20))
                return fail ("--tips is 1..20");

            if (o.get ("--archive").isNotEmpty())
                if (const auto error = openContentArchive (o.get ("--archive")); error.isNotEmpty())
                    return fail (error);

            SnapshotHost host;
            ToolPanelHost panelHost;
            juce::String error;
            const auto found = o.values.find ("--settings");

            // --settings arrives as a list of values, which applySettings checks as k=v pairs.
            if (found != o.values.end() && ! applySettings (found->second, panelHost.settings, error))
                return fail (error);

            // A fixed tip, so the snapshot is the same every time.
            ResultOwner owner;
            // No link is passed here, unlike the new-project command.
            auto* wizard = new SxNewProjectWizard (&owner, makeTipImages (tips), {}, makeTipCaptions (tips));
            host.main.setSize (wizardWidth, wizardHeight);
            host.main.addAndMakeVisible (wizard);
            wizard->setSize (wizardWidth, wizardHeight);
            wizard->buildWizard();

            // Presses right at most min(--tip, tips - 1) times. For example, --tip 5 with 3 tips
            // presses twice.
            for (int i = 0; i < (int) o.get ("--tip", "0").getIntValue() && i < tips - 1; ++i)
                wizard->controlChanged (wizard->getRightButton());

            // Steps back left while the wizard's index is past the requested tip.
            while (wizard->getTipIndex() > o.get ("--tip", "0").getIntValue())
                wizard->controlChanged (wizard->getLeftButton());

            // Passing true moves animated components to their final positions, so the snapshot
            // does not catch them mid-transition.
            wizard->getAnimator().cancelAllAnimations (true);
            const auto result = saveSnapshot (*wizard, out);
            delete wizard;
            return result;
        }

        int snapshotSizeButton (const SnapshotOptions& o, const juce::String& out)
        {
            // The button defaults to the label "Square" and a 55×55 size, with no listener.
            SxNewProjectImageSizeButton button (o.get ("--text", "Square"), nullptr);
            int w = 55, h = 55;

            if (o.get ("--size").isNotEmpty() && ! parseSize (o.get ("--size"), w, h))
                return fail ("--size is WxH");

            button.setSize (w, h);
            button.setSelected (o.has ("--selected"), false);

            // --hover clears any selection set by --selected before pressing.
            if (o.has ("--hover"))
            {
                // A press over the unselected button shows the hover fill.
                button.setSelected (false, false);
                // A synthetic press at (5, 5), with the button as both the event and the
                // originating component, is delivered straight to mouseDown.
                const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &button, &button,
                                          juce::Time(), { 5.0f, 5.0f }, juce::Time(), 1, false);
                button.mouseDown (e);
            }

            return saveSnapshot (button, out);
        }

        int snapshotDrawCanvas (const SnapshotOptions& o, const juce::String& out)
        {
            SnapshotHost host;
            host.main.setSize (900, 500);
            // The mask matches the canvas's reference size and starts fully at 255, as in
            // canvas-replay.
            SxImageAlphaByte mask (SxDrawOnCanvasComponent::referenceWidth, SxDrawOnCanvasComponent::referenceHeight);
            std::fill (mask.getLinePointer (0), mask.getLinePointer (0) + (size_t) mask.width * (size_t) mask.height,
                       (uint8_t) 255);

            StrokeOwner owner;
            SxDrawCanvasDialogComponent dialog ("drawCanvasDialog", &owner);
            dialog.buildDialog (0, {}, &mask, o.get ("--caption", "Sign Here"));
            auto* canvas = dialog.getCanvas();
            juce::Array<juce::var> events;
            juce::String error;

            // Events from --events replace the built-in drawing entirely.
            if (o.get ("--events").isNotEmpty())
            {
                if (! readCanvasEvents (o.get ("--events"), events, error))
                    return fail (error);

                replayEvents (*canvas, events);
            }
            else
            {
                // A signature-like loop drawn across the canvas.
                canvas->penDown (80.0f, 160.0f);

                // x runs from 82.25 to 620 across 240 moves, while y follows a damped sine that
                // drifts down. At t = 1, sin(12) ≈ -0.537 gives y ≈ 140 + 16.1 + 20 ≈ 176.1.
                for (int i = 1; i <= 240; ++i)
                {
                    const float t = (float) i / 240.0f;
                    canvas->penMoveTo (80.0f + 540.0f * t,
                                       140.0f - 60.0f * std::sin (t * 12.0f) * (1.0f - 0.5f * t) + 20.0f * t);
                }

                canvas->penUp();
            }

            // The canvas image is refreshed before capture, so the snapshot includes the replayed
            // strokes.
            canvas->refreshImage();
            auto* box = dialog.getContainer();
            // Only the dialog's container is captured, not the whole host.
            const auto result = box != nullptr ? saveSnapshot (*box, out) : fail ("the dialog did not open");
            // The dialog is cancelled after the picture is taken.
            dialog.controlChanged (dialog.getCancelButton());
            return result;
        }
    }

    // Each registration names the snapshot, its value options, its flag options and the function
    // that renders it.
    static SxToolSnapshot newProjectSnapshot ("new-project", { "--settings", "--tips", "--tip", "--archive" }, {}, snapshotNewProject);
    static SxToolSnapshot sizeButtonSnapshot ("new-project-size-button", { "--text", "--size" }, { "--hover", "--selected" },
                                              snapshotSizeButton);
    static SxToolSnapshot drawCanvasSnapshot ("draw-canvas", { "--caption", "--events" }, {}, snapshotDrawCanvas);
}
