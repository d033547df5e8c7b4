/*
 * Registers the crop and crop-shape commands and the crop and preferences snapshots. crop reads a
 * photograph, cuts out a rectangle given as fractions of its size and writes it with the input's
 * resolution and properties. crop-shape builds a CropController for a blank image of a given size,
 * applies a shape and prints the resulting frame. The snapshots drive an OffscreenWindow through
 * the crop panel or the preferences sheet and save an image of it.
 */
#include "SxToolMainWindow.h"

#include "shell/CropController.h"
#include "shell/CropFlow.h"
#include "document/SxDocumentFiles.h"
#include "shell/SxPreferenceComponent.h"
#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxCallOutBox.h"

namespace sxtool
{
    namespace
    {
        // Three decimal places, e.g. 0.12345 prints as "0.123".
        juce::String fraction (float v)     { return juce::String (v, 3); }

        void printRelative (const SxRect& r)
        {
            print ("left", fraction (r.left));
            print ("top", fraction (r.top));
            print ("right", fraction (r.right));
            print ("bottom", fraction (r.bottom));
        }

        /** "custom", "square" or a shape number 0..6. */
        bool parseShape (const juce::String& text, int& shape)
        {
            if (text.equalsIgnoreCase ("custom"))   { shape = 0; return true; }
            if (text.equalsIgnoreCase ("square"))   { shape = 1; return true; }
            // "custom" and "square" map to shapes 0 and 1, ignoring case. Any other text must be
            // an integer from 0 up to, but not including, CropInsideComponent::numShapes.
            return parseInt (text, shape) && shape >= 0 && shape < CropInsideComponent::numShapes;
        }

        /** "L,T,R,B" as fractions. */
        bool parseRelative (const juce::String& text, SxRect& r)
        {
            juce::StringArray parts;
            // Exactly four comma-separated parts are required, e.g. "0.1,0.2,0.9,0.8". Fields are
            // filled in order, so a parse failure can leave earlier ones already set.
            parts.addTokens (text, ",", {});
            return parts.size() == 4 && parseFloat (parts[0], r.left) && parseFloat (parts[1], r.top)
                     && parseFloat (parts[2], r.right) && parseFloat (parts[3], r.bottom);
        }
    }

    static SxToolCommand cropCommand ("crop", "crop IN OUT L T R B", [] (const Args& a)
    {
        SxRect r;

        // Exactly six arguments; the four fractions go into left, top, right and bottom.
        if (a.size() != 6 || ! parseFloat (a[2], r.left) || ! parseFloat (a[3], r.top)
             || ! parseFloat (a[4], r.right) || ! parseFloat (a[5], r.bottom))
            return fail ("usage: crop IN OUT L T R B (a rectangle in fractions 0..1 of the photograph)");

        SxDocumentFiles::Photograph photo;
        juce::String error;
        const juce::File in (juce::File::getCurrentWorkingDirectory().getChildFile (a[0]));
        const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (a[1]));

        if (! SxDocumentFiles::readPhotograph (in, photo, error))
            return fail (SxDocumentFiles::openErrorMessage (in, error));

        // The output format is checked before cropping, so an unsupported extension fails without
        // doing the work.
        if (SxDocumentFiles::formatForPath (out.getFullPathName()) == SxDocumentFiles::Format::none)
            return fail ("the output must end in .jpg, .jpeg, .png, .tif or .tiff");

        // The pixel area for the same fractions is used only for the printed x, y, width and
        // height.
        const auto area = GenericAppCrop::pixelArea (photo.image->width, photo.image->height, r);
        SxImageRgbaBytes* cropped = nullptr;
        timed ([&] { cropped = GenericAppCrop::cropImage (*photo.image, r); });

        if (cropped == nullptr)
            return fail ("not enough memory for the crop");

        // Takes ownership of the cropped image; the handle then moves into writeImage.
        auto result = SxRetained<SxImageRgbaBytes>::adopt (cropped);
        // Resolution and properties of the input carry over; an empty string means the write
        // succeeded.
        const auto written = SxDocumentFiles::writeImage (std::move (result), out, photo.resolutionX, photo.resolutionY,
                                                          photo.properties);

        if (written.isNotEmpty())
            return fail (written);

        print ("x", juce::String (area.getX()));
        print ("y", juce::String (area.getY()));
        print ("width", juce::String (area.getWidth()));
        print ("height", juce::String (area.getHeight()));
        print ("written", out.getFullPathName());
        return 0;
    });

    static SxToolCommand cropShapeCommand ("crop-shape", "crop-shape W H SHAPE [--side N]", [] (const Args& a)
    {
        // The panel side defaults to what CropController picks for 1024 by 768, and --side can
        // override it.
        int w = 0, h = 0, shape = 0, side = CropController::sideFor (1024, 768);

        // Accepts three arguments, or five when the last two are "--side" and a number. Sizes run
        // 1..12000 and the side 120..4096, e.g. "crop-shape 4000 3000 square --side 600".
        if ((a.size() != 3 && a.size() != 5) || ! parseInt (a[0], w) || ! parseInt (a[1], h) || w < 1 || h < 1
             || w > 12000 || h > 12000 || ! parseShape (a[2], shape)
             || (a.size() == 5 && (a[3] != "--side" || ! parseInt (a[4], side) || side < 120 || side > 4096)))
            return fail ("usage: crop-shape W H SHAPE [--side N] (sides 1..12000, SHAPE custom, square or 0..6, "
                         "panel side 120..4096)");

        // The editor only needs the photograph's size to place it.
        SxImageRgbaBytes photo (w, h);

        // Sizes within the accepted range can still fail to be held, and this check stops before
        // the panel uses the image.
        if (photo.isNull())
            return fail ("a photograph of that size cannot be held");

        CropController panel (&photo, nullptr);
        panel.setSize (side, side);
        panel.buildUI();
        // The shape is set after buildUI, once the editor exists.
        panel.getEditor()->setShape (shape);

        int chosen = 0;
        // getCropRect reports through chosen the shape the panel ended up with, and that value is
        // printed rather than the requested one.
        const auto r = panel.getCropRect (chosen);
        const auto area = GenericAppCrop::pixelArea (w, h, r);
        print ("shape", juce::String (chosen));
        print ("ratio", juce::String (panel.getEditor()->getShapeRatio(), 4));
        printRelative (r);
        print ("pixels", rectText (area));
        // The placement's edges are rebuilt as a rectangle and rounded to whole pixels for
        // printing.
        print ("placement", rectText (juce::Rectangle<float>::leftTopRightBottom (
                                panel.getEditor()->getPlacement().left, panel.getEditor()->getPlacement().top,
                                panel.getEditor()->getPlacement().right, panel.getEditor()->getPlacement().bottom).toNearestInt()));
        return 0;
    });

    namespace
    {
        int snapshotCrop (const SnapshotOptions& o, const juce::String& out)
        {
            int shape = 0;
            SxRect rect (0, 0, 1, 1);

            // Without --shape the text "custom" is parsed, giving shape 0. The rect defaults to
            // the whole photograph but is applied only when --rect is given.
            if (! parseShape (o.get ("--shape", "custom"), shape))
                return fail ("--shape must be custom, square or 0..6");

            if (o.values.count ("--rect") != 0 && ! parseRelative (o.get ("--rect"), rect))
                return fail ("--rect must be L,T,R,B");

            OffscreenWindow window (1024, 663);
            auto& c = *window.component;
            // --image resolves against the working directory; without it, the window writes and
            // opens its sample photograph.
            const juce::File photo = o.values.count ("--image") != 0 ? juce::File::getCurrentWorkingDirectory().getChildFile (o.get ("--image"))
                                                                       : window.writeSamplePhotograph();

            if (! window.open (photo))
                return fail ("cannot open '" + photo.getFullPathName() + "'");

            // Panels are enabled before the crop opens; a null panel afterwards is reported with
            // the documents' last error.
            window.setPanels (true);
            auto& crop = c.getCrop();
            crop.open();

            if (crop.getPanel() == nullptr)
                return fail ("the crop panel did not open: " + c.getDocuments().getLastError());

            // A shape alone gives its centred frame; with --rect the frame is the one given.
            if (o.values.count ("--rect") != 0)
            {
                crop.getPanel()->setCropRect (rect, shape);
            }
            else if (shape != 0)
            {
                // Both the segment control and the editor receive the shape, so the selected
                // segment matches the drawn frame.
                crop.getPanel()->getShapeSegments()->setSelectedSegment (shape);
                crop.getPanel()->getEditor()->setShape (shape);
            }

            // The frame and the panel bounds are read after settle(300), just before the snapshot
            // is saved.
            window.settle (300);
            int chosen = 0;
            printRelative (crop.getPanel()->getCropRect (chosen));
            // Panel bounds are converted into the main component's coordinates.
            print ("panel", rectText (c.getLocalArea (crop.getPanel(), crop.getPanel()->getLocalBounds())));
            return saveSnapshot (c, out);
        }

        int snapshotPreferences (const SnapshotOptions& o, const juce::String& out)
        {
            OffscreenWindow window (1024, 663);
            auto& c = *window.component;
            auto* user = c.getUserSettings();

            if (user == nullptr)
                return fail ("no settings");

            // Settings are changed before the photograph opens and the sheet is shown.
            if (o.values.count ("--location") != 0)
            {
                const auto where = o.get ("--location");

                if (where != "image" && where != "saved")
                    return fail ("--location must be image or saved");

                // "image" stores true and "saved" stores false; any other value has already
                // failed.
                user->setValue ("useImageLocation", where == "image");
            }

            if (o.has ("--no-tooltips"))
                user->setValue ("showToolTips", false);

            if (o.values.count ("--background") != 0)
            {
                uint32_t packed = 0;

                if (! parsePackedColour (o.get ("--background"), 4, packed))
                    return fail ("--background must be R,G,B,A (0..255 each)");

                // The packed value is split by byte: bits 8–15 give red, 16–23 green, 24–31 blue,
                // and the low byte alpha. For example, 0x4080C0FF gives red 192, green 128, blue
                // 64 and alpha 255.
                const auto colour = juce::Colour ((juce::uint8) (packed >> 8), (juce::uint8) (packed >> 16),
                                                  (juce::uint8) (packed >> 24), (juce::uint8) packed);
                user->setValue ("backgroundColor.red", colour.getRed());
                user->setValue ("backgroundColor.green", colour.getGreen());
                user->setValue ("backgroundColor.blue", colour.getBlue());
                user->setValue ("backgroundColor.alpha", colour.getAlpha());
            }

            if (! window.open (window.writeSamplePhotograph()))
                return fail ("cannot open the sample photograph");

            window.setPanels (true);
            c.showPreferences();
            window.settle (600);

            // The sheet's bounds are printed only when a preferences dialog exists.
            if (auto* sheet = c.getPreferencesDialog())
                print ("sheet", rectText (sheet->getBounds()));

            return saveSnapshot (c, out);
        }

        // These register the crop snapshot with three valued options, and the preferences snapshot
        // with two valued options and one flag.
        static SxToolSnapshot cropSnapshot ("crop", { "--shape", "--rect", "--image" }, {}, snapshotCrop);
        static SxToolSnapshot preferencesSnapshot ("preferences", { "--location", "--background" }, { "--no-tooltips" },
                                                   snapshotPreferences);
    }
}
