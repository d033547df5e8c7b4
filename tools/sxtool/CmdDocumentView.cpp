/*
 * Renders the document view to a PNG at a chosen size, image, zoom and background, and runs
 * scripted push, undo and redo words against SxUndo. The snapshot builds the image first, then a
 * throwaway settings object that carries any --background colour, then a grey backdrop holding the
 * view. The view gets the settings before the image and the zoom. The zoom and the on-screen image
 * bounds are printed before the picture is saved. The undo command prints each undo or redo
 * answer, then the final current and last positions.
 */
#include "SxToolSnapshot.h"

#include "shell/DocumentView.h"
#include "document/SxUndo.h"

namespace sxtool
{
    namespace
    {
        /** The stand-in photograph: a colour ramp with a transparent band and a
            half-transparent band, so the background shows through. */
        SxImageRgbaBytes* makeSampleImage()
        {
            // Red climbs from 60 at x 0 to 239 at x 319, and green climbs from 90 at y 0 to 209 at
            // y 239, while blue stays at 170. Columns 200..259 are fully transparent, and columns
            // from 260 on have alpha 128.
            auto* image = SxImageRgbaBytes::create (320, 240);

            for (int y = 0; y < image->height; ++y)
            {
                for (int x = 0; x < image->width; ++x)
                {
                    const auto r = (uint8_t) (60 + x * 180 / image->width);
                    const auto g = (uint8_t) (90 + y * 120 / image->height);
                    uint8_t a = 255;

                    if (x >= 200 && x < 260)
                        a = 0;
                    else if (x >= 260)
                        a = 128;

                    image->setPixel (sxPackColour (a, r, g, 170), x, y);
                }
            }

            return image;
        }

        /** The main component's plain grey behind the view, as in the window. */
        struct Backdrop  : juce::Component
        {
            void paint (juce::Graphics& g) override     { g.fillAll (juce::Colour (120, 120, 120)); }
        };

        int snapshotDocumentView (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;

            // Width and height default to 640 and 480; if either fails parseSide, the command
            // stops with the range message.
            if (! parseSide (o.get ("--width", "640"), w) || ! parseSide (o.get ("--height", "480"), h))
                return fail ("document-view needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            std::vector<int> background;

            // This is checked only when --background was given: it must hold four integers, each
            // 0..255, or the command fails.
            if (o.values.count ("--background") != 0
                 && (! parseIntList (o.get ("--background"), 4, background)
                      || std::any_of (background.begin(), background.end(), [] (int v) { return v < 0 || v > 255; })))
                return fail ("--background must be R,G,B,A with each 0..255");

            SxRetained<SxImageRgbaBytes> image;

            // With --empty no image is made, so the view stays imageless and no zoom is applied;
            // otherwise --image is loaded, with the generated sample as the fallback.
            if (! o.has ("--empty"))
            {
                if (o.values.count ("--image") != 0)
                {
                    auto loaded = loadImage (o.get ("--image"));

                    if (loaded == nullptr)
                        return fail ("cannot read image '" + o.get ("--image") + "'");

                    // Ownership of the loaded image moves into the retained pointer through
                    // release and adopt.
                    image = SxRetained<SxImageRgbaBytes>::adopt (loaded.release());
                }
                else
                {
                    image = SxRetained<SxImageRgbaBytes>::adopt (makeSampleImage());
                }
            }

            // The background colour lives in the settings; this file is never written.
            const auto settingsFile = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                          .getChildFile ("sxtool-document-view.plist");
            // settings is declared before view, so it outlives the view that is given its address.
            juce::PropertiesFile settings (settingsFile, juce::PropertiesFile::Options());

            // Without --background no colour keys are written, and the settings stay as opened.
            if (! background.empty())
            {
                settings.setValue ("backgroundColor.red", background[0]);
                settings.setValue ("backgroundColor.green", background[1]);
                settings.setValue ("backgroundColor.blue", background[2]);
                settings.setValue ("backgroundColor.alpha", background[3]);
            }

            SnapshotHost host;
            Backdrop backdrop;
            backdrop.setSize (w, h);
            GenericAppDocument view;
            view.setUserSettings (&settings);
            view.setSize (w, h);
            backdrop.addAndMakeVisible (view);

            if (image != nullptr)
            {
                view.setDocumentImage (image.get());

                const auto zoomText = o.get ("--zoom", "fit");
                float z = 0.0f;

                // Only "fit" or a number in (0, 64] is accepted, so 0, negatives, 65 or unparsable
                // text fail; the check runs only when there is an image.
                if (zoomText == "fit")
                    view.zoomToFit (false);
                else if (parseFloat (zoomText, z) && z > 0.0f && z <= 64.0f)
                {
                    // Centred at 1, then zoomed about the view centre: centred at z.
                    view.zoomToActualSize();
                    view.setZoom (z, false);
                }
                else
                    return fail ("--zoom must be fit or a number in (0, 64]");
            }

            // Each edge is truncated to int for printing, so 12.7 prints as 12.
            const auto b = view.getImageViewBounds();
            print ("zoom", juce::String (view.getZoom()));
            print ("imageViewBounds", juce::String ((int) b.left) + " " + juce::String ((int) b.top) + " "
                                        + juce::String ((int) b.right) + " " + juce::String ((int) b.bottom));

            // --no-backdrop captures the view alone; otherwise the backdrop is captured with the
            // view on its grey.
            const int rc = o.has ("--no-backdrop") ? saveSnapshot (view, out) : saveSnapshot (backdrop, out);
            // The flag is cleared after the snapshot so that the PropertiesFile destructor, which
            // saves pending changes, leaves the temp file unwritten.
            settings.setNeedsToBeSaved (false);
            // The view lets go of the image before the locals holding it are destroyed.
            view.setDocumentImage (nullptr);
            return rc;
        }

        static SxToolSnapshot documentViewSnapshot ("document-view", { "--width", "--height", "--image", "--zoom", "--background" },
                                                    { "--empty", "--no-backdrop" }, snapshotDocumentView);
    }

    static SxToolCommand undoScript ("undo-script", "undo-script \"push push undo redo ...\"", [] (const Args& a)
    {
        if (a.empty())
            return fail ("usage: undo-script OPS (words push, undo, redo)");

        juce::StringArray words;

        // Every argument is split on spaces and commas, so the arguments "push,push" and "undo"
        // give the words push, push, undo; empty pieces are dropped next.
        for (auto& arg : a)
            words.addTokens (arg, " ,", {});

        words.removeEmptyStrings();

        SxUndo undo;
        int pushed = 0, empty = 0;
        juce::StringArray answers;

        for (auto& word : words)
        {
            if (word == "push")
            {
                SxPropertySet set;
                // Each push stores the number of earlier pushes as "state", so the first pushed
                // set holds 0 and the second holds 1.
                set.setIntValue ("state", pushed++);
                undo.push (set);
                continue;
            }

            // Any word other than push, undo or redo ends the run through fail, and the answers
            // gathered so far are never printed.
            if (word != "undo" && word != "redo")
                return fail ("unknown operation '" + word + "': use push, undo or redo");

            auto answer = word == "undo" ? undo.undo() : undo.redo();

            // An answer with no properties counts as empty and prints as "-"; otherwise its stored
            // state number is printed.
            if (answer.getAllProperties().size() == 0)
            {
                ++empty;
                answers.add ("-");
            }
            else
            {
                answers.add (answer.getValue ("state", {}));
            }
        }

        print ("current", juce::String (undo.getCurrent()));
        print ("last", juce::String (undo.getLast()));
        print ("empty", juce::String (empty));
        print ("answers", answers.joinIntoString (" "));
        return 0;
    });
}
