/*
 * Builds panel controls in isolation, pushes option values into them and saves PNG snapshots, and
 * it also drives a few controls through simulated input for text-only checks. Each snapshot parses
 * its options first and returns 1 before any component exists if one is bad. It then creates a
 * SnapshotHost, places the control in a fixed-height RowHolder, hands it pointers to local values
 * and colours, calls update, prints bounds of the parts and paints it over dark grey. The commands
 * at the end share the mouse-event, typing and popover helpers with the snapshots.
 */
#include "SxToolSnapshot.h"

#include "core/resources/SxContentArchive.h"
#include "core/util/SxAppHost.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/CategoryImageList.h"
#include "toolkit/controls/EditableNumber.h"
#include "toolkit/controls/SxBrushSizeSlider.h"
#include "toolkit/controls/SxColorChipSliderRows.h"
#include "toolkit/controls/SxColorHistoryPickers.h"
#include "toolkit/controls/SxColorPaletteList.h"
#include "toolkit/controls/SxColorPalettes.h"
#include "toolkit/controls/SxColourSelectorBase.h"
#include "toolkit/controls/SxComboBox.h"
#include "toolkit/controls/SxSliderLookAndFeel.h"
#include "toolkit/controls/SxCustomImageComponent.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxPopoverComboBox.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxImageListSliderRows.h"
#include "toolkit/controls/SxOffsetControl.h"
#include "toolkit/controls/SxTiledButtons.h"

#include <cmath>
#include <limits>

/*
    Snapshots and checks of the controls the panels of the drawing tools and wizards
    are built of: colour-chip and image-list slider rows, editable numbers, the brush
    preview, combo boxes, the direction pad, tiled buttons and category thumbnails.
*/
namespace sxtool
{
    namespace
    {
        /** "R,G,B" or "R,G,B,A" (each 0..255) as a packed colour. */
        bool parseRowColour (const juce::String& text, uint32_t& out)
        {
            std::vector<int> v;

            // The four-value form is tried first. "10,20,30" fails that form, passes as three
            // values, and gets alpha 255 below. Values outside 0..255 are rejected afterwards, so
            // "300,0,0" returns false and leaves out as it was.
            if (! parseIntList (text, 4, v) && ! parseIntList (text, 3, v))
                return false;

            if (v.size() == 3)
                v.push_back (255);

            for (int x : v)
                if (x < 0 || x > 255)
                    return false;

            out = packedFromColour (juce::Colour ((juce::uint8) v[0], (juce::uint8) v[1], (juce::uint8) v[2],
                                                  (juce::uint8) v[3]));
            return true;
        }

        /** An optional colour option; false with a message when it is malformed. */
        bool optionalColour (const SnapshotOptions& o, const char* key, uint32_t& out)
        {
            const auto text = o.get (key);
            // Empty text keeps the default already in out and succeeds. Malformed text prints its
            // message through fail, and the comparison with zero makes the result false whenever
            // fail returns nonzero.
            return text.isEmpty() || parseRowColour (text, out) || fail (juce::String (key) + " needs R,G,B[,A] (each 0..255)") == 0;
        }

        /** An optional float option within lo..hi. */
        bool optionalFloat (const SnapshotOptions& o, const char* key, float lo, float hi, float& out)
        {
            const auto text = o.get (key);

            if (text.isEmpty())
                return true;

            // Only a value that parses and lies within lo..hi is accepted; every caller returns 1
            // as soon as this is false, so out is not used after a failure.
            if (parseFloat (text, out) && out >= lo && out <= hi)
                return true;

            fail (juce::String (key) + " needs a number in " + juce::String (lo) + ".." + juce::String (hi));
            return false;
        }

        bool rowWidth (const SnapshotOptions& o, int& w, const char* what)
        {
            // --width defaults to 256 when absent; any value that parseSide rejects gives the
            // message naming the accepted range.
            if (parseSide (o.get ("--width", "256"), w))
                return true;

            fail (juce::String (what) + ": --width needs 1..8192");
            return false;
        }

        /** A plain component of a fixed size that lets go of its children unharmed. */
        struct RowHolder  : juce::Component
        {
            // The holder is sized at construction; the snapshots use it as the row's parent, with
            // a fixed height per control.
            RowHolder (int w, int h)   { setSize (w, h); }
            // Any children still attached are detached without being deleted; they are locals or
            // owned by unique pointers in each snapshot.
            ~RowHolder() override      { removeAllChildren(); }
        };

        /** Writes the row as its panel shows it: on the panel's dark grey. */
        int saveRow (juce::Component& row, const juce::String& out)
        {
            // jmax keeps the image at least 1x1, so a row with zero width or height still gives a
            // valid image.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, row.getWidth()), juce::jmax (1, row.getHeight()), true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (48, 48, 48));
                // Painting runs in its own scope, so the Graphics is destroyed and the pixels are
                // final before the image is saved.
                row.paintEntireComponent (g, true);
            }
            return saveSnapshotImage (image, out);
        }

        /** A mouse event at a point of the component, as the mouse would send it. */
        juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> p)
        {
            // Position and mouse-down position are both p, the left button is held, pressure is
            // 1.0, the click count is 1, and c is both the event component and the originator.
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, &c, &c, now, p, now, 1, false);
        }

        //==============================================================================
        int snapshotTwoChipRow (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            float value = 0.5f;
            // These colours are the defaults that --colour and --colour2 replace.
            uint32_t c1 = packedFromColour (juce::Colour (200, 60, 40)), c2 = packedFromColour (juce::Colour (40, 90, 200));

            if (! rowWidth (o, w, "chip-slider-row") || ! optionalFloat (o, "--value", 0.0f, 1.0f, value)
                 || ! optionalColour (o, "--colour", c1) || ! optionalColour (o, "--colour2", c2))
                return 1;

            SnapshotHost host;
            RowHolder panel (w, 44);
            // The colour pointers are given at construction and the value pointer after; update
            // runs last so the row shows all three.
            SxTwoColorChipSelectionSlider row ("gradientSlider", nullptr, o.get ("--caption", "Gradient"), &c1, &c2, false);
            panel.addAndMakeVisible (row);
            row.setValuePointer (&value);
            row.update();
            print ("slider", rectText (row.getSlider()->getBounds()));
            print ("chip", rectText (row.mColorPicker->getBounds()));
            print ("chip2", rectText (row.mSecondColorPicker->getBounds()));
            return saveRow (row, out);
        }

        int snapshotDualChipRow (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            float value = 0.3f, value2 = 0.7f;
            uint32_t colour = packedFromColour (juce::Colour (220, 180, 90));

            if (! rowWidth (o, w, "dual-chip-slider-row") || ! optionalFloat (o, "--value", 0.0f, 1.0f, value)
                 || ! optionalFloat (o, "--value2", 0.0f, 1.0f, value2) || ! optionalColour (o, "--colour", colour))
                return 1;

            SnapshotHost host;
            RowHolder panel (w, 44);
            SxColorChipDualSelectionSlider row ("tintSlider", nullptr, o.get ("--caption", "Tint"),
                                                o.get ("--caption2", "Amount"), &colour, false);
            panel.addAndMakeVisible (row);
            row.setValuePointer (&value);
            row.setSecondValuePointer (&value2);
            row.update();
            print ("slider", rectText (row.getSlider()->getBounds()));
            print ("slider2", rectText (row.getSecondSlider()->getBounds()));
            print ("chip", rectText (row.mColorPicker->getBounds()));
            return saveRow (row, out);
        }

        int snapshotRoundChipRow (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            // Angle -1 and distance 0.6 are the defaults; the options accept an angle of -7..7 and
            // a distance of 0..1.
            float value = 0.5f, angle = -1.0f, distance = 0.6f;
            uint32_t c1 = packedFromColour (juce::Colour (20, 20, 20)), c2 = packedFromColour (juce::Colour (250, 220, 120));

            if (! rowWidth (o, w, "round-chip-slider-row") || ! optionalFloat (o, "--value", 0.0f, 1.0f, value)
                 || ! optionalFloat (o, "--angle", -7.0f, 7.0f, angle)
                 || ! optionalFloat (o, "--distance", 0.0f, 1.0f, distance)
                 || ! optionalColour (o, "--colour", c1) || ! optionalColour (o, "--colour2", c2))
                return 1;

            SnapshotHost host;
            RowHolder panel (w, 54);
            std::unique_ptr<SxSlider> row;
            SxOffsetControl* pad = nullptr;

            // --dual picks the two-colour row, otherwise the single-colour row is used. In both
            // cases pad points at the row's own offset control, which then receives the angle and
            // distance pointers.
            if (o.has ("--dual"))
            {
                auto* dual = new SxLabelSliderDualColorPickerRoundSlider ("glowSlider", nullptr, o.get ("--caption", "Glow"),
                                                                          &c1, &c2, false);
                row.reset (dual);
                pad = dual->getOffsetControl();
            }
            else
            {
                auto* single = new SxLabelSliderColorPickerRoundSlider ("shadowSlider", nullptr,
                                                                        o.get ("--caption", "Shadow"), &c1, false);
                row.reset (single);
                pad = single->getOffsetControl();
            }

            panel.addAndMakeVisible (*row);
            row->setValuePointer (&value);
            pad->setAnglePointer (&angle);
            pad->setDistancePointer (&distance);
            row->update();
            print ("slider", rectText (row->getSlider()->getBounds()));
            print ("pad", rectText (pad->getBounds()));
            print ("degrees", SxOffsetControl::degreesText (pad->getAngle()));
            const int rc = saveRow (*row, out);
            // The panel lets go of the row explicitly before the locals unwind, in reverse order.
            panel.removeAllChildren();
            return rc;
        }

        /** Points the content reader at --archive (default: the archive beside the tool). */
        bool openRowArchive (const SnapshotOptions& o)
        {
            // A relative --archive path is resolved against the working directory. Without the
            // option, the archive file already set is checked; if it does not exist, the function
            // prints a message and returns false.
            if (o.get ("--archive").isNotEmpty())
                setContentArchiveFile (juce::File::getCurrentWorkingDirectory().getChildFile (o.get ("--archive")));

            if (getContentArchiveFile().existsAsFile())
                return true;

            fail ("no content archive at '" + getContentArchiveFile().getFullPathName() + "'");
            return false;
        }

        /** The images of a content group as an embedded table: PNG bytes, names, sizes. */
        struct GroupTable
        {
            explicit GroupTable (const juce::String& group)
            {
                // Images that fail to load are skipped, so blocks and names stay index-aligned,
                // and count can be smaller than the number of names in the group.
                for (auto& name : getContentImageNames (group, false))
                {
                    const auto image = loadContentJuceImage (group, name);

                    if (! image.isValid())
                        continue;

                    juce::MemoryOutputStream stream;
                    // Each image is rescaled to width 130, keeping its aspect: 400x300 becomes
                    // 130x97, since 130*300/400 = 97.5 truncates. jmax guards against a zero
                    // width.
                    juce::PNGImageFormat().writeImageToStream (image.rescaled (130, 130 * image.getHeight() / juce::jmax (1, image.getWidth())), stream);
                    blocks.push_back (stream.getMemoryBlock());
                    names.add (name);
                }

                // The pointer arrays are filled in a second pass, once blocks and names are
                // complete. Entry i of data, sizes and namePointers all describe image i, pointing
                // into this table's own storage.
                for (size_t i = 0; i < blocks.size(); ++i)
                {
                    data.push_back (static_cast<const char*> (blocks[i].getData()));
                    sizes.push_back ((int) blocks[i].getSize());
                    namePointers.push_back (names[(int) i].toRawUTF8());
                }
            }

            int count() const       { return (int) blocks.size(); }

            std::vector<juce::MemoryBlock> blocks;
            juce::StringArray names;
            std::vector<const char*> data, namePointers;
            std::vector<int> sizes;
        };

        int snapshotImageListRow (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            float value = 0.4f, value2 = 0.6f;
            uint32_t colour = packedFromColour (juce::Colour (90, 150, 200));
            const auto kind = o.get ("--kind", "normal");
            const auto group = o.get ("--group");

            if (! rowWidth (o, w, "imagelist-slider-row") || ! optionalFloat (o, "--value", 0.0f, 1.0f, value))
                return 1;

            if (group.isEmpty())
                return fail ("imagelist-slider-row needs --group G [--kind normal|small|chip|multi|picker|two]");

            if (! openRowArchive (o))
                return 1;

            SnapshotHost host;
            // The main component is at least 512x600, so --width 300 still gives 512x600, while
            // 900 gives 900x600.
            host.main.setSize (juce::jmax (w, 512), 600);
            RowHolder panel (w, 60);
            const auto caption = o.get ("--caption", "Texture");
            std::unique_ptr<SxSlider> row;
            GroupTable table (group);
            GenericImageList* list = nullptr;

            // normal and small build the list from the group name. chip does too, with a colour
            // pointer added. multi and picker take the parallel arrays of the table. two adds a
            // second value pointer before the row is owned.
            if (kind == "normal" || kind == "small")
            {
                auto* r = new SxLabelImageListSlider ("textureList", nullptr, caption, group, caption, false, false, {},
                                                      true, true, kind == "small");
                row.reset (r);
                list = r->getImageList();
            }
            else if (kind == "chip")
            {
                auto* r = new SxColorChipImageListSlider ("textureList", nullptr, caption, &colour, group, caption, false);
                row.reset (r);
                list = r->getImageList();
            }
            else if (kind == "multi")
            {
                auto* r = new SxLabelMultiSelectionImageListSlider ("textureList", nullptr, caption, table.count(),
                                                                    table.data.data(), table.namePointers.data(),
                                                                    table.sizes.data(), caption, false, false, {},
                                                                    true, true);
                row.reset (r);
                list = r->getImageList();
            }
            else if (kind == "picker")
            {
                auto* r = new SxLabelImageListSliderWithColorPickerInImageList (
                    "textureList", nullptr, caption, "Colour", &colour, table.count(), table.data.data(),
                    table.namePointers.data(), table.sizes.data(), caption, false, false, {});
                row.reset (r);
                list = r->getImageList();
            }
            else if (kind == "two")
            {
                auto* r = new SxLabelImageListTwoSliders ("textureList", nullptr, caption, o.get ("--caption2", "Size"),
                                                          group, caption, false);
                r->setSecondValuePointer (&value2);
                row.reset (r);
                list = r->getImageList();
            }
            else
            {
                // An unknown kind fails here, after the table has been built but before any row is
                // attached.
                return fail ("--kind must be normal, small, chip, multi, picker or two");
            }

            panel.addAndMakeVisible (*row);
            row->setValuePointer (&value);
            row->update();

            // The first image is selected before any bounds are printed, whenever the row exposes
            // a list.
            if (list != nullptr)
            {
                list->selectItem (0);
                print ("list", rectText (list->getBounds()));
            }

            print ("row", rectText (row->getBounds()));
            print ("slider", rectText (row->getSlider()->getBounds()));
            const int rc = saveRow (*row, out);
            panel.removeAllChildren();
            return rc;
        }

        int snapshotDualImageListRow (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            float value = 0.4f;
            // --group2 defaults to --group, so both lists show the same group unless told
            // otherwise.
            const auto group = o.get ("--group"), group2 = o.get ("--group2", o.get ("--group"));

            if (! rowWidth (o, w, "dual-imagelist-slider-row") || ! optionalFloat (o, "--value", 0.0f, 1.0f, value))
                return 1;

            if (group.isEmpty())
                return fail ("dual-imagelist-slider-row needs --group G [--group2 G2]");

            if (! openRowArchive (o))
                return 1;

            SnapshotHost host;
            host.main.setSize (juce::jmax (w, 512), 600);
            RowHolder panel (w, 60);
            SxLabelDualImageListSlider row ("framesList", nullptr, o.get ("--caption", "Frames"), group, group, group2,
                                            group2, false);
            panel.addAndMakeVisible (row);
            row.setValuePointer (&value);
            row.update();
            row.getFirstList()->selectItem (0);
            // The second list selects index 1 when the group has two or more images and index 0
            // otherwise: 5 images give 1, 1 image gives 0, and an empty group also gives 0.
            row.getSecondList()->selectItem (juce::jmin (1, juce::jmax (0, (int) getContentImageNames (group2, false).size() - 1)));
            print ("list", rectText (row.getFirstList()->getBounds()));
            print ("list2", rectText (row.getSecondList()->getBounds()));
            return saveRow (row, out);
        }

        //==============================================================================
        int snapshotEditableNumber (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 36, h = 18;

            // The default size is 36x18; a given --size must parse as WxH or the command fails.
            if (o.get ("--size").isNotEmpty() && ! parseSize (o.get ("--size"), w, h))
                return fail ("editable-number: --size needs WxH");

            SnapshotHost host;
            EditableNumber number (o.get ("--text", "42"), nullptr);
            number.setSize (w, h);

            if (o.has ("--editing"))
            {
                // A mouse-up near the top-left corner stands in for the click that opens editing;
                // the printed answer shows whether it did.
                number.mouseUp (mouseEventAt (number, { 2.0f, 2.0f }));
                print ("editing", number.isEditing() ? "yes" : "no");
            }

            return saveRow (number, out);
        }

        int snapshotLabelSliderPro (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            float value = 0.456f, low = 0.0f, high = 1.0f;

            if (! rowWidth (o, w, "label-slider-pro") || ! optionalFloat (o, "--low", -10000.0f, 10000.0f, low)
                 || ! optionalFloat (o, "--high", -10000.0f, 10000.0f, high)
                 || ! optionalFloat (o, "--value", -10000.0f, 10000.0f, value))
                return 1;

            // For example, the defaults low 0, high 1 and value 0.456 pass, but --low 5 alone
            // fails because the default value lies below the low end.
            if (high <= low || value < low || value > high)
                return fail ("label-slider-pro needs --low < --high and --value between them");

            SnapshotHost host;
            RowHolder panel (w, 34);
            SxLabelSliderPro row ("opacitySlider", nullptr, o.get ("--caption", "Opacity"));
            panel.addAndMakeVisible (row);
            row.setRange (low, high, 0.0);
            row.setValuePointer (&value);
            row.update();

            // --hover sends a mouse move at (10, 10) before painting, so the snapshot shows the
            // hovered state.
            if (o.has ("--hover"))
                row.mouseMove (mouseEventAt (row, { 10.0f, 10.0f }));

            print ("number", row.getNumberBox()->getDisplay()->getText());
            // The number box's own minimum and maximum are printed next to its shown text, so they
            // can be checked against --low and --high.
            print ("number-range", juce::String (row.getNumberMinimum()) + " " + juce::String (row.getNumberMaximum()));
            return saveRow (row, out);
        }

        /** A stand-in for the document view that reports a fixed zoom. */
        struct ZoomedDocument  : SxColorPickerDocument
        {
            // The object registers itself as the document instance for its whole lifetime and
            // clears the registration on destruction, so it must be created before the slider and
            // outlive the painting.
            explicit ZoomedDocument (float z) : zoom (z)   { SxColorPickerDocument::setInstance (this); }
            ~ZoomedDocument() override                      { SxColorPickerDocument::setInstance (nullptr); }

            void setMouseInterceptor (GenericAppDocumentMouseInterceptCallback*) override {}
            // View points map to image points by dividing by the zoom: zoom 2 turns (100, 40) into
            // (50, 20).
            juce::Point<float> viewToImage (juce::Point<float> p) const override    { return p / zoom; }
            // No pixel data or rendered size is available, so every pixel reads as 0 and the size
            // query reports false.
            uint32_t getPixelAtViewPoint (juce::Point<float>) const override         { return 0; }
            bool getRenderedImageSize (int&, int&) const override                    { return false; }

            float zoom;
        };

        int snapshotBrushSize (const SnapshotOptions& o, const juce::String& out)
        {
            float value = 60.0f, zoom = 1.0f;

            if (! optionalFloat (o, "--value", 0.0f, 500.0f, value) || ! optionalFloat (o, "--zoom", 0.05f, 20.0f, zoom))
                return 1;

            SnapshotHost host;
            ZoomedDocument document (zoom);
            // The main component is 460x200, with the 256x34 panel placed at (0, 80) inside it;
            // the whole main component is painted below.
            host.main.setSize (460, 200);
            RowHolder panel (256, 34);
            host.main.addAndMakeVisible (panel);
            panel.setTopLeftPosition (0, 80);
            std::unique_ptr<SxSlider> slider;

            if (o.has ("--pro"))
            {
                auto* pro = new SxProBrushSizeSlider ("brushSize", nullptr, "Size");
                slider.reset (pro);
                panel.addAndMakeVisible (*slider);
                // The pro slider gets a range of 1..200 and the plain one 0..200, both in whole
                // steps; a --value above 200 lies outside either range.
                pro->setRange (1.0, 200.0, 1.0);
                // The notification is synchronous, so any reaction to the new value has happened
                // before the paint below.
                pro->setValue (value, juce::sendNotificationSync);
            }
            else
            {
                slider = std::make_unique<SxBrushSizeSlider> ("brushSize");
                panel.addAndMakeVisible (*slider);
                slider->setBounds (0, 0, 256, 34);
                slider->getSlider()->setRange (0.0, 200.0, 1.0);
                slider->getSlider()->setValue (value, juce::sendNotificationSync);
            }

            juce::Image image (juce::Image::ARGB, host.main.getWidth(), host.main.getHeight(), true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (48, 48, 48));
                host.main.paintEntireComponent (g, true);
            }

            // The preview counts as shown when the main component holds any child besides the
            // panel.
            print ("preview", host.main.getNumChildComponents() > 1 ? "shown" : "hidden");
            const int rc = saveSnapshotImage (image, out);
            // The slider is destroyed first, and then the remaining children of the main component
            // are detached.
            slider.reset();
            host.main.removeAllChildren();
            return rc;
        }

        //==============================================================================
        /** Paints a combo box and, when asked, its popup below it as its look draws it. */
        int saveComboWithPopup (juce::Component& shown, SxComboBox& box, bool open, const juce::String& out)
        {
            const int itemHeight = juce::jmax (18, box.getHeight());
            // Items are at least 18 pixels tall. For a 24-pixel box with 5 items, each item is 24
            // high, the popup is 5*24+2 = 122, and the image is 24+122+2 = 148 tall.
            const int popupHeight = open ? box.getNumItems() * itemHeight + 2 : 0;
            // This gives the box's area in the coordinates of shown; when shown is the box itself,
            // it is simply the box's local bounds.
            const auto boxInShown = shown.getLocalArea (&box, box.getLocalBounds());
            juce::Image image (juce::Image::ARGB, shown.getWidth(), shown.getHeight() + popupHeight + (open ? 2 : 0), true);
            juce::Graphics g (image);
            g.fillAll (juce::Colour (48, 48, 48));
            shown.paintEntireComponent (g, true);

            if (open)
            {
                auto& look = box.getLook();
                const int x = boxInShown.getX(), top = shown.getHeight() + 2, width = boxInShown.getWidth();
                juce::Graphics::ScopedSaveState state (g);
                // Drawing moves to the popup's top-left: the box's x, 2 pixels below the shown
                // component, clipped to the popup's size.
                g.setOrigin ({ x, top });
                g.reduceClipRegion (0, 0, width, popupHeight);
                look.drawPopupMenuBackground (g, width, popupHeight);

                // Each row is drawn 1 pixel down plus i item heights. A row is active when its
                // item is enabled and ticked when its id is the selected one. The first row is
                // drawn highlighted whenever the selection is not the first item.
                for (int i = 0; i < box.getNumItems(); ++i)
                    look.drawPopupMenuItem (g, { 0, 1 + i * itemHeight, width, itemHeight }, false,
                                            box.isItemEnabled (box.getItemId (i)), i == 0 && box.getSelectedItemIndex() != 0,
                                            box.getItemId (i) == box.getSelectedId(), false, box.getItemText (i), {},
                                            nullptr, nullptr);
            }

            return saveSnapshotImage (image, out);
        }

        juce::StringArray comboItems (const SnapshotOptions& o, bool fonts)
        {
            if (o.get ("--items").isNotEmpty())
                return juce::StringArray::fromTokens (o.get ("--items"), ",", {});

            if (fonts)
            {
                auto names = juce::Font::findAllTypefaceNames();
                // Only the first six typeface names are kept (removeRange clamps when there are
                // fewer), and one name that is not on the list is added after them.
                names.removeRange (6, names.size());
                names.add ("No Such Typeface");
                return names;
            }

            return { "Normal", "Multiply", "Screen", "Overlay", "Soft Light" };
        }

        int snapshotComboBox (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, selected = 1;

            if (! rowWidth (o, w, "combo-box") || (o.get ("--selected").isNotEmpty() && ! parseInt (o.get ("--selected"), selected)))
                return fail ("combo-box takes --width W --items A,B,... --selected ID [--fonts] [--open]");

            SnapshotHost host;
            const bool fonts = o.has ("--fonts");
            SxComboBox box ("fontBox", 0, fonts);
            box.setSize (w, 24);
            const auto items = comboItems (o, fonts);

            // Items get ids 1..n in order, so the default --selected 1 picks the first item.
            for (int i = 0; i < items.size(); ++i)
                box.addItem (items[i], i + 1);

            box.setSelectedItemId (selected, juce::dontSendNotification);
            print ("shown", box.getText());
            print ("items", juce::String (box.getNumItems()));
            // The box is both the component painted and the box whose popup is drawn.
            return saveComboWithPopup (box, box, o.has ("--open"), out);
        }

        int snapshotLabelComboBox (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, selected = 1;

            if (! rowWidth (o, w, "label-combo-box") || (o.get ("--selected").isNotEmpty() && ! parseInt (o.get ("--selected"), selected)))
                return fail ("label-combo-box takes --width W --caption C --items A,B,... --selected ID [--open]");

            SnapshotHost host;
            RowHolder panel (w, 24);
            SxLabelComboBox row ("blendMode", o.get ("--caption", "Blend Mode"), nullptr, 0);
            panel.addAndMakeVisible (row);
            const auto items = comboItems (o, false);

            for (int i = 0; i < items.size(); ++i)
                row.addItem (items[i], i + 1);

            row.setSelectedItemId (selected, juce::dontSendNotification);
            print ("box", rectText (row.getBox()->getBounds()));
            // The whole row, caption included, is painted, and the popup is placed under the box's
            // part of it.
            return saveComboWithPopup (row, *row.getBox(), o.has ("--open"), out);
        }

        //==============================================================================
        int snapshotOffsetControl (const SnapshotOptions& o, const juce::String& out)
        {
            int side = 54;
            float angle = -0.8f, distance = 0.7f;

            if ((o.get ("--size").isNotEmpty() && ! parseSide (o.get ("--size"), side))
                 || ! optionalFloat (o, "--angle", -7.0f, 7.0f, angle) || ! optionalFloat (o, "--distance", 0.0f, 1.0f, distance))
                return fail ("offset-control takes --size N --angle RADIANS --distance 0..1 [--angle-only]");

            SnapshotHost host;
            SxOffsetControl pad ("shadowOffset");
            pad.setSize (side, side);
            // --angle-only is set directly on the pad before the pointers and update.
            pad.angleOnly = o.has ("--angle-only");
            pad.setAnglePointer (&angle);
            pad.setDistancePointer (&distance);
            pad.update();
            print ("degrees", SxOffsetControl::degreesText (pad.getAngle()));
            return saveRow (pad, out);
        }

        int snapshotTiledButtons (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, count = 3;

            // --count is limited to 0..8, matching the eight captions below, so captions[i] stays
            // in range.
            if (! rowWidth (o, w, "tiled-buttons") || (o.get ("--count").isNotEmpty()
                                                       && (! parseInt (o.get ("--count"), count) || count < 0 || count > 8)))
                return fail ("tiled-buttons takes --width W --count 0..8 [--centred]");

            SnapshotHost host;
            RowHolder panel (w, 24);
            SxTiledButtons row (o.has ("--centred"));
            panel.addAndMakeVisible (row);
            row.setBounds (0, 0, w, 24);
            const char* captions[] = { "Paper", "Grain", "Tint", "Fade", "Edge", "Glow", "Dust", "Age" };
            // Both images come from SxUiImages by name; the normal image fills the first two image
            // slots of each button.
            const auto normal = SxUiImages::get ("segment-button"), down = SxUiImages::get ("segment-button-pressed");

            for (int i = 0; i < count; ++i)
                row.addButton (normal, normal, down, captions[i]);

            row.buildButtons();

            // The second button is forced down to show the pressed look, which needs at least two
            // buttons.
            if (count > 1)
                row.getButton (1)->setState (juce::Button::buttonDown);

            print ("buttons", juce::String (row.getNumButtons()));

            if (auto* container = row.getRowContainer())
                print ("row", rectText (container->getBounds()));

            // The panel, not the row, is saved, so the image covers the full width given.
            return saveRow (panel, out);
        }

        int snapshotCategoryButton (const SnapshotOptions& o, const juce::String& out)
        {
            int side = 54;

            if (o.get ("--size").isNotEmpty() && ! parseSide (o.get ("--size"), side))
                return fail ("category-button takes --group G --size N [--archive FILE]");

            // The archive is opened only when --group is given; without a group the button gets no
            // items, and the snapshot shows that empty state.
            if (o.get ("--group").isNotEmpty() && ! openRowArchive (o))
                return 1;

            SnapshotHost host;
            CategoryImageListButton item;
            item.setSize (side, side);

            // A single entry is passed, with the group name used for both parts of the pair.
            if (o.get ("--group").isNotEmpty())
                item.setItems ({ { o.get ("--group"), o.get ("--group") } });

            print ("built", item.getButton() != nullptr ? "yes" : "no");
            print ("thumbnail", item.getButton() != nullptr && item.getButton()->getNormalImage().isValid() ? "yes" : "no");
            return saveRow (item, out);
        }

        // Each registration pairs a snapshot name with the options that take values and the
        // options that are bare flags.
        SxToolSnapshot twoChipRowSnapshot ("chip-slider-row", { "--width", "--value", "--colour", "--colour2", "--caption" },
                                           {}, snapshotTwoChipRow);
        SxToolSnapshot dualChipRowSnapshot ("dual-chip-slider-row", { "--width", "--value", "--value2", "--colour",
                                                                      "--caption", "--caption2" }, {}, snapshotDualChipRow);
        SxToolSnapshot roundChipRowSnapshot ("round-chip-slider-row", { "--width", "--value", "--angle", "--distance",
                                                                        "--colour", "--colour2", "--caption" },
                                             { "--dual" }, snapshotRoundChipRow);
        SxToolSnapshot imageListRowSnapshot ("imagelist-slider-row", { "--width", "--group", "--archive", "--kind",
                                                                       "--caption", "--caption2", "--value" },
                                             {}, snapshotImageListRow);
        SxToolSnapshot dualImageListRowSnapshot ("dual-imagelist-slider-row", { "--width", "--group", "--group2",
                                                                                "--archive", "--caption", "--value" },
                                                 {}, snapshotDualImageListRow);
        SxToolSnapshot editableNumberSnapshot ("editable-number", { "--size", "--text" }, { "--editing" },
                                               snapshotEditableNumber);
        SxToolSnapshot labelSliderProSnapshot ("label-slider-pro", { "--width", "--value", "--low", "--high", "--caption" },
                                               { "--hover" }, snapshotLabelSliderPro);
        SxToolSnapshot brushSizeSnapshot ("brush-size", { "--value", "--zoom" }, { "--pro" }, snapshotBrushSize);
        SxToolSnapshot comboBoxSnapshot ("combo-box", { "--width", "--items", "--selected" }, { "--fonts", "--open" },
                                         snapshotComboBox);
        SxToolSnapshot labelComboBoxSnapshot ("label-combo-box", { "--width", "--caption", "--items", "--selected" },
                                              { "--open" }, snapshotLabelComboBox);
        SxToolSnapshot offsetControlSnapshot ("offset-control", { "--size", "--angle", "--distance" }, { "--angle-only" },
                                              snapshotOffsetControl);
        SxToolSnapshot tiledButtonsSnapshot ("tiled-buttons", { "--width", "--count" }, { "--centred" },
                                             snapshotTiledButtons);
        SxToolSnapshot categoryButtonSnapshot ("category-button", { "--group", "--size", "--archive" }, {},
                                               snapshotCategoryButton);

        //==============================================================================
        /** A popover of the given rows shown from an anchor in the scene; texts after
            "--disable" in the list are disabled (every row of that text). */
        struct PopoverScene
        {
            PopoverScene (int itemHeight, int maxHeight, int width, const juce::StringArray& texts,
                          const juce::StringArray& disabled)
                : box ("popoverLayout", width, maxHeight, 1)
            {
                // The scene is at least 400x400 and grows with the popover: width 150 and max
                // height 150 give 400x400, with the 40-wide anchor centred at x 180 and y 10.
                host.main.setSize (juce::jmax (400, width + 100), juce::jmax (400, maxHeight + 120));
                host.main.addAndMakeVisible (anchor);
                anchor.setBounds (host.main.getWidth() / 2 - 20, 10, 40, 24);
                box.setItemHeight (itemHeight);

                for (auto& t : texts)
                    box.addItem (t);

                for (auto& t : disabled)
                    box.setItemEnabled (t, false);

                // The popover opens only after all items and their enabled states are set.
                box.showPopover (&anchor);
            }

            ~PopoverScene()
            {
                // The anchor is detached in the destructor body, before the members are destroyed
                // in the order box, anchor, host.
                host.main.removeChildComponent (&anchor);
            }

            SnapshotHost host;
            juce::Component anchor;
            SxPopoverComboBox box;
        };

        /** Splits arguments into the row texts and the texts after each "--disable". */
        void splitPopoverTexts (const Args& a, size_t from, juce::StringArray& texts, juce::StringArray& disabled)
        {
            // From index 2 the arguments Cut --disable Cut Paste give the texts Cut and Paste and
            // the disabled text Cut. A trailing --disable with nothing after it is kept as a row
            // text.
            for (size_t i = from; i < a.size(); ++i)
            {
                if (a[i] == "--disable" && i + 1 < a.size())
                    disabled.add (a[++i]);
                else
                    texts.add (a[i]);
            }
        }

        int snapshotPopover (const SnapshotOptions& o, const juce::String& out)
        {
            int itemHeight = 32, maxHeight = 150, width = 150;

            if ((o.get ("--item-height").isNotEmpty() && ! parseSide (o.get ("--item-height"), itemHeight))
                 || (o.get ("--max-height").isNotEmpty() && ! parseSide (o.get ("--max-height"), maxHeight))
                 || ! parseSide (o.get ("--width", "150"), width))
                return fail ("popover takes --items A,B,... --width W --max-height H --item-height H --disable TEXT");

            const auto texts = juce::StringArray::fromTokens (o.get ("--items", "Duplicate,Merge Down,Delete"), ",", {});
            juce::StringArray disabled;

            // Every value given for --disable is taken, so repeating the option disables several
            // texts.
            if (const auto found = o.values.find ("--disable"); found != o.values.end())
                disabled = found->second;

            PopoverScene scene (itemHeight, maxHeight, width, texts, disabled);
            // The snapshot is sized to the call-out that holds the popover, not to the scene.
            auto* callOut = scene.box.getCallOut();
            print ("list-height", juce::String (scene.box.getListComponent()->getHeight()));
            print ("view-height", juce::String (scene.box.getScroller()->getHeight()));

            juce::Image image (juce::Image::ARGB, callOut->getWidth(), callOut->getHeight(), true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colour (48, 48, 48));
                callOut->paintEntireComponent (g, true);
            }

            return saveSnapshotImage (image, out);
        }

        SxToolSnapshot popoverSnapshot ("popover", { "--items", "--width", "--max-height", "--item-height", "--disable" },
                                        {}, snapshotPopover);

        int snapshotColourSelectorBase (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 240, h = 300;
            uint32_t colour = packedFromColour (juce::Colour (200, 120, 60));

            if ((o.get ("--size").isNotEmpty() && ! parseSize (o.get ("--size"), w, h)) || ! optionalColour (o, "--colour", colour))
                return fail ("colour-selector takes --size WxH --colour R,G,B[,A] [--alpha]");

            SnapshotHost host;
            SxSliderLookAndFeel look;
            // --alpha adds 1 to the flag set; the other flags and both 4s are passed as given.
            SxColourSelectorBase selector ((o.has ("--alpha") ? 1 : 0) | 2 | 4 | 8, 4, 4);
            selector.setLookAndFeel (&look);
            selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colour (48, 48, 48));
            selector.setColour (juce::ColourSelector::labelTextColourId, juce::Colour (250, 250, 250));
            selector.setSize (w, h);
            selector.setCurrentColour (colourFromPacked (colour), false);
            print ("colour-space", rectText (selector.getColourSpace()->getBounds()));
            print ("hue", rectText (selector.getHueStrip()->getBounds()));
            const int rc = saveSnapshot (selector, out);
            // The look is detached from the selector before either is destroyed.
            selector.setLookAndFeel (nullptr);
            return rc;
        }

        SxToolSnapshot colourSelectorSnapshot ("colour-selector", { "--size", "--colour" }, { "--alpha" },
                                               snapshotColourSelectorBase);

        /** A history of the given colours (or a warm ramp) that never touches the
            user's own history file. */
        std::vector<uint32_t> snapshotHistoryColours (const SnapshotOptions& o)
        {
            std::vector<uint32_t> colours;

            // Tokens are separated by spaces; a token that is not a valid colour is skipped
            // without a message.
            for (auto& token : juce::StringArray::fromTokens (o.get ("--colours"), " ", {}))
            {
                uint32_t c = 0;

                if (parseRowColour (token, c))
                    colours.push_back (c);
            }

            // With no valid colours, twelve hues are used, from 0 to 11/12 of the wheel, at
            // saturation 0.7 and brightness 0.9.
            if (colours.empty())
                for (int i = 0; i < 12; ++i)
                    colours.push_back (packedFromColour (juce::Colour::fromHSV ((float) i / 12.0f, 0.7f, 0.9f, 1.0f)));

            // The list is cut or padded with zeros to exactly the history capacity.
            colours.resize ((size_t) ColorHistoryAddon::capacity, 0);
            return colours;
        }

        /** A colour history kept in memory for a snapshot. */
        struct SnapshotHistory  : ColorHistoryAddon
        {
            explicit SnapshotHistory (const SnapshotOptions& o)
            {
                // setColors saves the history file: point the application folder elsewhere first.
                SxAppHost::setInstance (&appHost);
                setColors (snapshotHistoryColours (o));
            }

            // The app-host registration is undone, and the temporary folder is deleted with all
            // its contents.
            ~SnapshotHistory()      { SxAppHost::setInstance (nullptr); folder.deleteRecursively(); }

            struct TempAppHost  : SxAppHost
            {
                juce::String getApplicationName() const override     { return "Ostrelle"; }
                juce::File getApplicationDataFolder() const override { return dir; }
                juce::File dir;
            };

            // folder is declared before appHost, so it is already set when appHost's initializer
            // lambda reads it through this.
            juce::File folder { juce::File::createTempFile ("history") };
            TempAppHost appHost { [this] { TempAppHost h; h.dir = folder; return h; }() };
        };

        int snapshotHistoryPicker (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;

            if (! rowWidth (o, w, "history-picker"))
                return 1;

            SnapshotHost host;
            SnapshotHistory history (o);
            uint32_t colour = packedFromColour (juce::Colour (200, 120, 60));
            RowHolder panel (w, 200);
            // history and colour are declared before row, so both outlive the row that holds their
            // addresses.
            SxLabelColorPickerWithColorHistory row ("tint", o.get ("--caption", "Tint"), &history, &colour, false);
            panel.addAndMakeVisible (row);
            row.update();
            return saveRow (row, out);
        }

        int snapshotColourSelectorPro (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;

            if (! rowWidth (o, w, "colour-selector-pro"))
                return 1;

            SnapshotHost host;
            SnapshotHistory history (o);
            uint32_t colour = packedFromColour (juce::Colour (200, 120, 60));
            RowHolder panel (w, 298);
            SxColorSelectorPro pro ("selectorPro", &history, nullptr, &colour, 2 | 8, 4, 4);
            pro.getSelector()->setColour (juce::ColourSelector::backgroundColourId, juce::Colour (48, 48, 48));
            panel.addAndMakeVisible (pro);
            return saveRow (pro, out);
        }

        int snapshotPaletteList (const SnapshotOptions& o, const juce::String& out)
        {
            if (o.get ("--dir").isEmpty())
                return fail ("palette-list needs --dir DIR (a palette folder)");

            SnapshotHost host;
            host.main.setSize (600, 500);
            juce::Component column;
            // A column with this component ID sits in the main component at x 344 before
            // showPalettes runs.
            column.setComponentID ("effectControlComponent");
            host.main.addAndMakeVisible (column);
            column.setBounds (344, 0, 256, 500);
            juce::Component::SafePointer<SxColorPaletteList> list (new SxColorPaletteList());
            list->paletteFolder = juce::File::getCurrentWorkingDirectory().getChildFile (o.get ("--dir"));
            list->showPalettes (nullptr);
            list->setTopLeftPosition (0, 0);
            // The count of palette names and the count of preview buttons are printed separately,
            // so they can differ.
            print ("palettes", juce::String ((int) list->getNames().size()));
            print ("shown", juce::String ((int) list->getPreviewButtons().size()));
            const int rc = saveRow (*list, out);
            // Nothing in this function owns the list, so it is deleted through the SafePointer
            // before the column is detached.
            delete list.getComponent();
            host.main.removeChildComponent (&column);
            return rc;
        }

        SxToolSnapshot historyPickerSnapshot ("history-picker", { "--width", "--caption", "--colours" }, {},
                                              snapshotHistoryPicker);
        SxToolSnapshot colourSelectorProSnapshot ("colour-selector-pro", { "--width", "--colours" }, {},
                                                  snapshotColourSelectorPro);
        SxToolSnapshot paletteListSnapshot ("palette-list", { "--dir" }, {}, snapshotPaletteList);

        /** Keeps the first image it is given, as an owner of the custom image row. */
        struct FirstImageOwner  : SxCustomImageComponentCallback
        {
            void imageSelected (SxImageRgbaBytes* image, juce::File) override
            {
                // Only the first non-null image is recorded; once width is nonzero, later images
                // are ignored.
                if (image != nullptr && width == 0)
                {
                    width = image->width;
                    height = image->height;
                }
            }

            int width = 0, height = 0;
        };

        int snapshotCustomImage (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;

            if (! rowWidth (o, w, "custom-image"))
                return 1;

            SnapshotHost host;
            RowHolder panel (w, 60);
            SxCustomImageComponent row ("customImageComponent", o.get ("--caption", "Your Image"));
            panel.addAndMakeVisible (row);
            FirstImageOwner owner;
            row.callbacks.push_back (&owner);

            // --file is resolved against the working directory; without it, the row stays
            // imageless.
            if (o.get ("--file").isNotEmpty())
                row.loadFile (juce::File::getCurrentWorkingDirectory().getChildFile (o.get ("--file")), true);

            print ("image", row.getHasImage() ? "yes" : "no");
            return saveRow (row, out);
        }

        SxToolSnapshot customImageSnapshot ("custom-image", { "--width", "--file", "--caption" }, {}, snapshotCustomImage);

        //==============================================================================
        struct CommitRecorder  : EditableNumberCallback
        {
            void editableNumberReturnKeyPressed (juce::String, int v) override   { values.push_back (v); }
            std::vector<int> values;
        };

        /** Opens the field, types the text through the field's filter, presses Return. */
        juce::String typeAndCommit (EditableNumber& number, const juce::String& text)
        {
            // The mouse-up opens editing. selectAll followed by insertTextAtCaret then replaces
            // the field's contents with text, passed through whatever filter the editor applies.
            number.mouseUp (mouseEventAt (number, { 2.0f, 2.0f }));
            auto* editor = number.getEditor();
            editor->selectAll();
            editor->insertTextAtCaret (text);
            // The text is read back before Return, so the result shows what the filter let in, not
            // what was asked for.
            const auto typed = editor->getText();
            number.textEditorReturnKeyPressed (*editor);
            return typed;
        }
    }

    // Clicks the offset pad once at (X, Y) in its own coordinates and prints whatever it wrote
    // through its angle and distance pointers.
    static SxToolCommand offsetAt ("offset-at", "offset-at W H X Y [--angle-only]", [] (const Args& a)
    {
        int w = 0, h = 0;
        float x = 0.0f, y = 0.0f;

        if (a.size() < 4 || ! parseSide (a[0], w) || ! parseSide (a[1], h) || ! parseFloat (a[2], x) || ! parseFloat (a[3], y))
            return fail ("usage: offset-at W H X Y [--angle-only] (W, H 1..8192)");

        // The pad is built only after the UI images have been switched to the resource store.
        SxUiImages::useResourceStore();
        SxOffsetControl pad ("offsetAt");
        pad.setSize (w, h);
        pad.angleOnly = a.size() > 4 && a[4] == "--angle-only";
        float angle = 0.0f, distance = 0.0f;
        pad.setAnglePointer (&angle);
        pad.setDistancePointer (&distance);
        angle = std::numeric_limits<float>::quiet_NaN();   // tells a write from none

        const auto e = mouseEventAt (pad, { x, y });
        // The click is a mouse-down followed by a mouse-up at the same point.
        pad.mouseDown (e);
        pad.mouseUp (e);

        // The angle is written when it no longer holds NaN; distance and degrees are printed only
        // in that case too.
        const bool written = ! std::isnan (angle);
        print ("written", written ? "yes" : "no");
        print ("angle", written ? juce::String (angle, 4) : juce::String ("unchanged"));
        print ("distance", written ? juce::String (distance, 4) : juce::String ("unchanged"));
        print ("degrees", written ? SxOffsetControl::degreesText (angle) : juce::String ("unchanged"));
        return 0;
    });

    static SxToolCommand numberCommit ("number-commit", "number-commit MIN MAX TEXT [--pro LOW HIGH [--start V]]",
                                       [] (const Args& a)
    {
        int minimum = 0, maximum = 0;

        if (a.size() < 3 || ! parseInt (a[0], minimum) || ! parseInt (a[1], maximum))
            return fail ("usage: number-commit MIN MAX TEXT [--pro LOW HIGH [--start V]]");

        if (a.size() > 3 && a[3] == "--pro")
        {
            float low = 0.0f, high = 0.0f, start = 0.0f;

            // --pro needs LOW and HIGH with LOW < HIGH. --start is read only when an eighth
            // argument exists, and otherwise the row starts at LOW.
            if (a.size() < 6 || ! parseFloat (a[4], low) || ! parseFloat (a[5], high) || high <= low
                 || (a.size() > 7 && (a[6] != "--start" || ! parseFloat (a[7], start))))
                return fail ("--pro needs LOW HIGH (LOW < HIGH) and optionally --start V");

            SnapshotHost host;
            RowHolder panel (256, 34);
            SxLabelSliderPro row ("numberCommit", nullptr, "Value");
            panel.addAndMakeVisible (row);
            row.setRange (low, high, 0.0);
            // The start value is set without notification, before the number box's shown text is
            // printed.
            row.setValue (a.size() > 7 ? start : low, juce::dontSendNotification);
            print ("shown", row.getNumberBox()->getDisplay()->getText());
            print ("number-range", juce::String (row.getNumberMinimum()) + " " + juce::String (row.getNumberMaximum()));
            print ("text", typeAndCommit (*row.getNumberBox(), a[2]));
            print ("value", juce::String (row.getSlider()->getValue(), 4));
            print ("shown-after", row.getNumberBox()->getDisplay()->getText());
            return 0;
        }

        CommitRecorder owner;
        // A bare number field starting at "+0" commits through the recorder; MIN and MAX set its
        // range.
        EditableNumber number ("+0", &owner);
        number.setSize (36, 18);
        number.setRange (minimum, maximum);
        print ("text", typeAndCommit (number, a[2]));
        // The last committed value is printed (or "none"), and reports counts the Return callbacks
        // received.
        print ("value", owner.values.empty() ? juce::String ("none") : juce::String (owner.values.back()));
        print ("reports", juce::String ((int) owner.values.size()));
        return 0;
    });

    static SxToolCommand popoverLayout ("popover-layout", "popover-layout ITEMHEIGHT MAXHEIGHT TEXT... [--disable TEXT]...",
                                        [] (const Args& a)
    {
        int itemHeight = 0, maxHeight = 0;

        // Both heights must be integers within 0..maxSnapshotSide; the remaining arguments are row
        // texts and --disable pairs.
        if (a.size() < 2 || ! parseInt (a[0], itemHeight) || ! parseInt (a[1], maxHeight) || itemHeight < 0
             || itemHeight > maxSnapshotSide || maxHeight < 0 || maxHeight > maxSnapshotSide)
            return fail ("usage: popover-layout ITEMHEIGHT MAXHEIGHT TEXT... [--disable TEXT]... (heights 0..8192)");

        juce::StringArray texts, disabled;
        splitPopoverTexts (a, 2, texts, disabled);
        PopoverScene scene (itemHeight, maxHeight, 150, texts, disabled);
        auto& box = scene.box;
        juce::StringArray off;

        // The indices of the disabled item buttons are listed, so a text disabled twice shows as
        // every row holding it.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (! box.getItemButton (i)->isEnabled())
                off.add (juce::String (i));

        print ("list-height", juce::String (box.getListComponent()->getHeight()));
        print ("view-height", juce::String (box.getScroller()->getHeight()));
        // The vertical scroll bar's visibility shows whether the list overflows the view's height.
        print ("scroll-bar", box.getScroller()->getVerticalScrollBar().isVisible() ? "yes" : "no");
        print ("disabled", off.isEmpty() ? juce::String ("none") : off.joinIntoString (" "));
        return 0;
    });

    static SxToolCommand customImage ("custom-image", "custom-image FILE [--out PNG]", [] (const Args& a)
    {
        // Accepts either FILE alone or exactly FILE --out PNG; any other shape is a usage error.
        if (a.empty() || (a.size() > 1 && (a.size() != 3 || a[1] != "--out")))
            return fail ("usage: custom-image FILE [--out PNG]");

        SxUiImages::useResourceStore();
        SnapshotHost host;
        SxCustomImageComponent row ("customImageComponent", {});
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

        // A refused file is a valid answer, so it prints "refused" and still returns 0.
        if (! row.isInterestedInFileDrag ({ file.getFullPathName() }))
        {
            print ("file", "refused");
            return 0;
        }

        FirstImageOwner owner;
        row.callbacks.push_back (&owner);
        // The drop is made at (0, 0) with the same path the drag check accepted.
        row.filesDropped ({ file.getFullPathName() }, 0, 0);
        print ("file", "accepted");
        print ("loaded", row.getHasImage() ? "yes" : "no");

        if (! row.getHasImage())
            return 0;

        const auto thumbnail = row.getImageButton()->getNormalImage();
        print ("image", juce::String (owner.width) + "x" + juce::String (owner.height));
        print ("thumbnail", juce::String (thumbnail.getWidth()) + "x" + juce::String (thumbnail.getHeight()));
        // The thumbnail is saved only when --out was given; otherwise the printed lines are the
        // whole result.
        return a.size() == 3 ? saveSnapshotImage (thumbnail, a[2]) : 0;
    });
}
