/*
 * Implements the snapshot command, which builds one named UI component off screen and saves it as
 * a PNG. A Kind table pairs each name with its valued options, its flags and a render function;
 * built-in kinds come first, then those returned by registeredSnapshots. The command installs the
 * default typeface and resource art, parses the arguments between NAME and the final OUT.png,
 * registers art from any --images folders, calls the kind's render, then clears the registered
 * images. Each render sizes its component, saves it through saveSnapshot and prints geometry lines
 * only when the save succeeded.
 */
#include "SxToolSnapshot.h"
#include "core/storage/SxFileRead.h"

#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxDefaultTypeface.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

namespace sxtool
{
    namespace
    {
        using Options = SnapshotOptions;

        /** Splits the arguments between NAME and OUT.png; false (with a message) on an
            option the name does not know or one missing its value. */
        bool parseOptions (const Args& a, const juce::StringArray& valued, const juce::StringArray& flags,
                           Options& out, juce::String& error)
        {
            // a[0] is the kind name and the last argument is OUT.png, so only the arguments
            // between them are scanned. "panel --width 100 --height 50 out.png" scans "--width 100
            // --height 50".
            for (size_t i = 1; i + 1 < a.size(); ++i)
            {
                const auto& arg = a[i];

                if (flags.contains (arg))
                {
                    out.flags.add (arg);
                }
                else if (valued.contains (arg) || arg == "--images")
                {
                    // A value may not be the last argument, because that one is the output file;
                    // "panel --width out.png" fails here.
                    if (i + 2 >= a.size())
                        return (error = "option " + arg + " needs a value"), false;

                    // Values are collected into lists, so repeated options such as --images or
                    // --after add up rather than replace one another.
                    out.values[arg].add (a[++i]);
                }
                else
                {
                    return (error = "unknown option '" + arg + "' for " + a[0]), false;
                }
            }

            return true;
        }

        /** Each DIR/NAME.png becomes image NAME; false naming the first bad file. */
        bool loadImageFolder (const juce::String& folder, juce::String& error)
        {
            // The folder is resolved against the current working directory.
            const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (folder));

            if (! dir.isDirectory())
                return (error = "no image folder '" + folder + "'"), false;

            for (auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.png"))
            {
                juce::MemoryBlock data;

                // Each file is read with a 64 MiB limit and decoded as a test before it is
                // registered. The first failure stops the scan.
                if (! SxFileRead::readWhole (f, 64 * 1024 * 1024, data).ok()
                     || ! juce::ImageFileFormat::loadFrom (data.getData(), data.getSize()).isValid())
                    return (error = "cannot decode image '" + f.getFullPathName() + "'"), false;

                // The raw bytes are registered under the file name without its extension, so
                // shadow.png becomes image "shadow".
                SxUiImages::registerImage (f.getFileNameWithoutExtension(), std::move (data));
            }

            return true;
        }

        /** Stand-in art for the busy box's background when the embedded art is not
            there: its size decides the box's size. */
        void ensureActivityBackground()
        {
            // The fallback is drawn only when the resource store has no such image.
            if (SxUiImages::get ("activity-window2").isValid())
                return;

            juce::Image image (juce::Image::ARGB, 472, 338, true);
            juce::Graphics g (image);
            const auto area = image.getBounds().toFloat().reduced (6.0f);
            g.setColour (juce::Colours::black.withAlpha (0.35f));
            // A translucent black copy drawn 4 pixels lower acts as a drop shadow under the grey
            // gradient body.
            g.fillRoundedRectangle (area.translated (0.0f, 4.0f), 28.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (62, 62, 62), 0.0f, area.getY(),
                                                     juce::Colour (40, 40, 40), 0.0f, area.getBottom(), false));
            g.fillRoundedRectangle (area, 28.0f);
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawRoundedRectangle (area.reduced (1.0f), 27.0f, 2.0f);
            SxUiImages::registerImage ("activity-window2", image);
        }

        // Every built-in render saves through this wrapper.
        int save (juce::Component& c, const juce::String& path)    { return saveSnapshot (c, path); }

        //==============================================================================
        int snapshotPanel (const Options& o, const juce::String& out)
        {
            int w = 0, h = 0;

            // parseSide bounds each side to 1..maxSnapshotSide.
            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("panel needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            SxPanelComponent panel (o.has ("--no-title"), o.has ("--bottom-margin"));
            panel.setSize (w, h);
            // Without --title the panel is titled "Adjustments".
            panel.setTitle (o.get ("--title", "Adjustments"));
            // The panel is built after its size and title are set.
            panel.buildPanel();
            return save (panel, out);
        }

        int snapshotRounded (const Options& o, const juce::String& out)
        {
            int w = 0, h = 0;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("rounded needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            SxRoundedComponent rounded ("rounded", 0.0f, o.has ("--top-strip"), o.has ("--top-corners"),
                                        o.has ("--shadow"), o.has ("--bottom-bar"));
            rounded.setSize (w, h);
            return save (rounded, out);
        }

        int snapshotImageButton (const Options& o, const juce::String& out)
        {
            int w = 0, h = 0;
            const auto mode = o.get ("--mode");

            // All three options are required, and --mode must be fill or fit.
            if ((mode != "fill" && mode != "fit") || ! parseSize (o.get ("--size"), w, h) || o.get ("--image").isEmpty())
                return fail ("image-button needs --mode fill|fit --size WxH --image FILE");

            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (o.get ("--image")));
            const auto image = juce::ImageFileFormat::loadFrom (file);

            if (! image.isValid())
                return fail ("cannot decode image '" + o.get ("--image") + "'");

            std::unique_ptr<SxImageButton> button;
            juce::Rectangle<int> placed;

            // fill uses the scale-to-fill button and fit uses the checkbox button. The image area
            // is asked for after setSize, and it is printed once the save succeeds.
            if (mode == "fill")
            {
                auto* fill = new SxScaleToFillImageButton ("imageButton", nullptr, false);
                button.reset (fill);
                fill->setSize (w, h);
                placed = fill->getImageArea (image.getWidth(), image.getHeight());
            }
            else
            {
                auto* fit = new SxCheckboxImageButton ("imageButton");
                button.reset (fit);
                fit->setSize (w, h);
                placed = fit->getImageArea (image.getWidth(), image.getHeight());
            }

            const auto none = juce::Colours::transparentBlack;
            // The same image is used for all three states, with no overlay colour.
            button->setImages (false, true, true, image, 1.0f, none, image, 1.0f, none, image, 1.0f, none);
            const int rc = save (*button, out);

            if (rc == 0)
                print ("image", rectText (placed));

            return rc;
        }

        int snapshotNamingDialog (const Options& o, const juce::String& out)
        {
            SnapshotHost host;
            host.main.setSize (600, 400);
            // The dialog is created with new and held through a SafePointer, then deleted
            // explicitly once the snapshot has been saved.
            juce::Component::SafePointer<SxNamingDialog> dialog (new SxNamingDialog ("namingDialog", nullptr,
                                                                                     o.get ("--prompt", "Name your preset")));
            dialog->getAnimator().cancelAllAnimations (true);    // at rest
            const int rc = save (*dialog, out);

            if (rc == 0)
                print ("dialog", rectText (dialog->getBounds()));

            delete dialog.getComponent();
            return rc;
        }

        int snapshotCallout (const Options& o, const juce::String& out)
        {
            int pw = 0, ph = 0, cw = 0, ch = 0;
            std::vector<int> t;
            float alpha = 1.0f;

            // X and Y of the target may be negative, but its width and height may not.
            if (! parseSize (o.get ("--parent"), pw, ph) || ! parseSize (o.get ("--content"), cw, ch)
                 || ! parseIntList (o.get ("--target"), 4, t) || t[2] < 0 || t[3] < 0)
                return fail ("callout needs --parent WxH --content WxH --target X,Y,W,H");

            // --alpha is optional and must lie in 0..1; without it the background is fully opaque.
            if (o.values.count ("--alpha") > 0 && (! parseFloat (o.get ("--alpha"), alpha) || alpha < 0.0f || alpha > 1.0f))
                return fail ("--alpha must be a number from 0 to 1");

            juce::Component parent, content;
            parent.setSize (pw, ph);
            content.setSize (cw, ch);
            const juce::Rectangle<int> target (t[0], t[1], t[2], t[3]);

            // The snapshot is taken of parent, the component passed to the box, while the printed
            // bounds are the box's own.
            std::unique_ptr<SxCallOutBox> box (o.has ("--horizontal")
                                                   ? new SxHorizontalCallOutBox (&content, target, &parent, false)
                                                   : new SxCallOutBox (&content, target, &parent, false));
            box->backgroundAlpha = alpha;
            const int rc = save (parent, out);

            if (rc == 0)
                print ("box", rectText (box->getBounds()));

            return rc;
        }

        int snapshotActivity (const Options& o, const juce::String& out)
        {
            int step = 0;

            // --step is optional and defaults to 0.
            if (o.values.count ("--step") > 0 && ! parseInt (o.get ("--step"), step))
                return fail ("--step must be a whole number");

            ensureActivityBackground();
            SxActivityContainer box;
            box.setMessage (o.get ("--message", "Saving..."));
            box.setSpinnerImage (o.has ("--still"));

            if (! o.has ("--still"))
                box.getSpinner()->showStep (((step % 16) + 16) % 16);

            return save (box, out);
        }

        /** "I:PX" with I an item index. */
        bool parseIndexed (const juce::String& text, int count, int& index, int& pixels)
        {
            // colon > 0 requires a non-empty index before the colon; with three items, "2:-8"
            // gives index 2 and pixels -8.
            const auto colon = text.indexOfChar (':');
            return colon > 0 && parseInt (text.substring (0, colon), index) && index >= 0 && index < count
                && parseInt (text.substring (colon + 1), pixels) && std::abs (pixels) <= maxSnapshotSide;
        }

        int snapshotLayout (const Options& o, const juce::String& out)
        {
            int w = 0, spacing = 10, margin = 10;
            const auto heightTexts = juce::StringArray::fromTokens (o.get ("--items"), ",", {});

            // Between 1 and 256 comma-separated item heights are allowed.
            if (! parseSide (o.get ("--width"), w) || heightTexts.isEmpty() || heightTexts.size() > 256)
                return fail ("layout needs --width W --items H1,H2,.. (1 to 256 items)");

            // Spacing and margin default to 10 and may be negative, up to maxSnapshotSide in size.
            if ((o.values.count ("--spacing") > 0 && (! parseInt (o.get ("--spacing"), spacing) || std::abs (spacing) > maxSnapshotSide))
                 || (o.values.count ("--margin") > 0 && (! parseInt (o.get ("--margin"), margin) || std::abs (margin) > maxSnapshotSide)))
                return fail ("--spacing and --margin must be whole numbers");

            std::vector<int> heights;

            for (auto& text : heightTexts)
            {
                int h = 0;

                if (! parseInt (text, h) || h < 0 || h > maxSnapshotSide)
                    return fail ("item heights must be whole numbers from 0 to " + juce::String (maxSnapshotSide));

                heights.push_back (h);
            }

            SxLayoutComponent layout (o.has ("--full-width"), true);
            // The height starts at 1 and is reset to the laid-out content height once the items
            // are stacked.
            layout.setSize (w, 1);
            layout.createLayout (spacing, margin);

            juce::Array<juce::Component*> items;
            // Item colours cycle through these four tones by index.
            const juce::Colour tones[] = { { 78, 191, 208 }, { 96, 96, 96 }, { 61, 176, 192 }, { 120, 120, 120 } };

            for (size_t i = 0; i < heights.size(); ++i)
            {
                auto* item = new ColorComponent();
                item->colour = tones[i % 4];
                item->setSize (w, heights[i]);
                items.add (item);
                layout.addItem (item, false);
            }

            // All --after values are applied first, then all --before values.
            for (auto* key : { "--after", "--before" })
            {
                const auto found = o.values.find (key);

                if (found == o.values.end())
                    continue;

                for (auto& text : found->second)
                {
                    int index = 0, pixels = 0;

                    if (! parseIndexed (text, items.size(), index, pixels))
                        return fail (juce::String (key) + " takes I:PX with I an item index");

                    if (juce::String (key) == "--after")
                        layout.setSpacingAfter (items[index], pixels);
                    else
                        layout.setSpacingBefore (items[index], pixels);
                }
            }

            if (const auto found = o.values.find ("--alpha0"); found != o.values.end())
            {
                for (auto& text : found->second)
                {
                    int index = 0;

                    if (! parseInt (text, index) || index < 0 || index >= items.size())
                        return fail ("--alpha0 takes an item index");

                    // An item given in --alpha0 is made fully transparent but keeps its place in
                    // the layout.
                    items[index]->setAlpha (0.0f);
                }
            }

            // Items never stacked would not be owned by anything.
            layout.layoutItems();
            auto* controller = layout.getController();
            const int insideHeight = layout.getInsideComponent()->getHeight();
            // The inside height is clamped to 1..maxSnapshotSide, so an empty stack of zero height
            // still gives a 1-pixel-high image.
            layout.setSize (w, juce::jlimit (1, maxSnapshotSide, insideHeight));

            const int rc = save (layout, out);

            if (rc != 0)
                return rc;

            // Each item's bounds are printed only after a successful save.
            for (int i = 0; i < items.size(); ++i)
                print ("item" + juce::String (i), rectText (items[i]->getBounds()));

            print ("total", juce::String (controller->totalHeight));
            print ("inside", juce::String (insideHeight));
            return 0;
        }

        // One snapshot kind: its command name, the options that take a value, the bare flags, and
        // the function that renders it to a path.
        struct Kind
        {
            const char* name;
            juce::StringArray valued, flags;
            std::function<int (const Options&, const juce::String&)> render;
        };

        /** Every snapshot the command takes: the built-in ones, then those other source
            files register. */
        std::vector<Kind> snapshotKinds()
        {
            std::vector<Kind> all {
                { "panel", { "--width", "--height", "--title" }, { "--no-title", "--bottom-margin" }, snapshotPanel },
                { "rounded", { "--width", "--height" }, { "--shadow", "--top-strip", "--top-corners", "--bottom-bar" }, snapshotRounded },
                { "image-button", { "--mode", "--size", "--image" }, {}, snapshotImageButton },
                { "naming-dialog", { "--prompt" }, {}, snapshotNamingDialog },
                { "callout", { "--parent", "--content", "--target", "--alpha" }, { "--horizontal" }, snapshotCallout },
                { "activity", { "--message", "--step" }, { "--still" }, snapshotActivity },
                { "layout", { "--width", "--items", "--spacing", "--margin", "--after", "--before", "--alpha0" }, { "--full-width" }, snapshotLayout },
            };

            for (auto& r : registeredSnapshots())
                all.push_back ({ r.name.toRawUTF8(), r.valued, r.flags, r.render });

            return all;
        }

        // Builds the usage text from the kind table, so registered kinds appear in it too.
        juce::String snapshotUsage()
        {
            juce::StringArray names;

            for (auto& kind : snapshotKinds())
                names.add (kind.name);

            return "snapshot NAME [options] OUT.png   NAME: " + names.joinIntoString (" | ");
        }
    }

    static SxToolCommand snapshot ("snapshot", snapshotUsage, [] (const Args& a)
    {
        // At least NAME and OUT.png are needed.
        if (a.size() < 2)
            return fail ("usage: " + snapshotUsage());

        const auto all = snapshotKinds();

        // The same text widths and, unless --images replaces some, the same art as in
        // the application.
        SxDefaultTypeface::install();
        SxUiImages::useResourceStore();

        for (auto& kind : all)
        {
            if (a[0] != kind.name)
                continue;

            Options options;
            juce::String error;

            if (! parseOptions (a, kind.valued, kind.flags, options, error))
                return fail (error);

            if (const auto found = options.values.find ("--images"); found != options.values.end())
                for (auto& folder : found->second)
                    if (! loadImageFolder (folder, error))
                        return fail (error);

            // The output path is always the last argument. A trailing option such as --still is
            // rejected rather than taken as a file name.
            const auto& outPath = a.back();

            if (outPath.startsWith ("--"))
                return fail ("the last argument must be the output PNG file");

            const int rc = kind.render (options, outPath);
            // Registered images are cleared after every render, whatever its result.
            SxUiImages::clearRegisteredImages();
            return rc;
        }

        // Reached only when no kind, built-in or registered, has the given name.
        return fail ("unknown snapshot '" + a[0] + "'");
    });
}
