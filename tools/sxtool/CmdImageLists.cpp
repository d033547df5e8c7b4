/*
 * Provides two text commands and one snapshot command that drive GenericImageList off screen and
 * print its layout. imagelist-layout fills a list with generated single-colour PNG thumbnails and
 * reports item size, spacing, positions and frame. imagelist-select loads a group from the content
 * archive, optionally with a store file whose folder is served through a temporary SxAppHost, and
 * prints the index and frame for each name it selects. image-list-panel opens the list's slide
 * panel, forces it to its resting state and saves that panel as an image. Every command checks its
 * arguments before it builds a list, and each list is configured, sized and rebuilt before any
 * selection call.
 */
#include "SxToolSnapshot.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxAppHost.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/controls/GenericImageList.h"

namespace sxtool
{
    namespace
    {
        /** Splits "--key value" pairs and bare flags; the rest are positional. */
        struct ParsedArgs
        {
            std::map<juce::String, juce::String> values;
            juce::StringArray flags, positional;
        };

        // Walks the arguments once. A name in valued takes the next word as its value, and a
        // repeated key keeps the last one. A name in flags is recorded, any other "--" word fails,
        // and everything else becomes positional in order. For example, "--count 5 x --inset"
        // gives values {--count: 5}, flags {--inset} and positional {x}.
        bool parseArgs (const Args& a, const juce::StringArray& valued, const juce::StringArray& flags,
                        ParsedArgs& out, juce::String& error)
        {
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (valued.contains (a[i]))
                {
                    // A valued option given as the last word has no value, so it fails instead of
                    // reading past the end.
                    if (i + 1 >= a.size())
                        return (error = a[i] + " needs a value", false);

                    // The pre-increment consumes the value, so it is not examined again as an
                    // option or a positional.
                    out.values[a[i]] = a[++i];
                }
                else if (flags.contains (a[i]))
                {
                    out.flags.add (a[i]);
                }
                else if (a[i].startsWith ("--"))
                {
                    return (error = "unknown option " + a[i], false);
                }
                else
                {
                    out.positional.add (a[i]);
                }
            }

            return true;
        }

        /** Points the archive at --archive, or at the one beside sxtool. */
        juce::String useArchive (const juce::String& path)
        {
            if (path.isNotEmpty())
                return openContentArchive (path);

            // With no path, the archive file is set to an empty File and the index is reread; the
            // empty return reports success.
            setContentArchiveFile ({});
            readContentArchiveIndex();
            return {};
        }

        /** The data folder of the store named on the command line: the folder of its file. */
        struct StoreFolderHost  : SxAppHost
        {
            // Installs itself as the SxAppHost instance for its lifetime, so lookups of the
            // application data folder get the store's folder; the destructor clears the instance
            // again.
            explicit StoreFolderHost (juce::File f) : folder (std::move (f))   { SxAppHost::setInstance (this); }
            ~StoreFolderHost() override                                         { SxAppHost::setInstance (nullptr); }

            juce::String getApplicationName() const override     { return "Ostrelle"; }
            juce::File getApplicationDataFolder() const override  { return folder; }

            juce::File folder;
        };

        // Makes a 64 x 64 PNG filled with one colour whose hue cycles every 12 indices; index 3
        // and index 15 both get hue 0.25.
        juce::MemoryBlock generatedThumbnail (int index)
        {
            juce::Image image (juce::Image::ARGB, 64, 64, true);
            image.clear (image.getBounds(), juce::Colour::fromHSV ((float) (index % 12) / 12.0f, 0.5f, 0.8f, 1.0f));
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            return out.getMemoryBlock();
        }

        void printPoint (const juce::String& key, juce::Point<int> p)
        {
            print (key, juce::String (p.x) + " " + juce::String (p.y));
        }

        //==============================================================================
        int imageListLayout (const Args& a)
        {
            // Builds a list from generated thumbnails with the given scroller width, column count
            // and item count, optionally selects an index, then prints the resulting geometry.
            ParsedArgs p;
            juce::String error;
            // select starts at -1, so no selection is made unless --select is given.
            int width = 0, columns = 0, count = 0, select = -1;

            if (! parseArgs (a, { "--scroller-width", "--columns", "--count", "--select" }, { "--inset" }, p, error))
                return fail (error);

            // Each value is range-checked right after it is parsed: width 1..maxSnapshotSide,
            // columns 0..100 and count 0..1000; --select is parsed only when it is present.
            if (! parseInt (p.values["--scroller-width"], width) || width < 1 || width > maxSnapshotSide
                 || ! parseInt (p.values["--columns"], columns) || columns < 0 || columns > 100
                 || ! parseInt (p.values["--count"], count) || count < 0 || count > 1000
                 || (p.values.count ("--select") != 0 && ! parseInt (p.values["--select"], select)))
                return fail ("usage: imagelist-layout --scroller-width W(1..8192) --columns C(0..100) --count N(0..1000) [--inset] [--select I]");

            // data and sizes are parallel arrays of pointers and lengths, taken in a second pass
            // once blobs holds every thumbnail.
            std::vector<juce::MemoryBlock> blobs;
            std::vector<const char*> data;
            std::vector<int> sizes;

            for (int i = 0; i < count; ++i)
                blobs.push_back (generatedThumbnail (i));

            for (auto& b : blobs)
            {
                data.push_back (static_cast<const char*> (b.getData()));
                sizes.push_back ((int) b.getSize());
            }

            // Columns, inset and source are all set before setSize and rebuild().
            GenericImageList list (false, false, {}, false);
            list.columns = columns;
            list.setInsetItems (p.flags.contains ("--inset"));
            list.setEmbeddedSource (data.data(), sizes.data(), count, {});
            list.setSize (width, 400);
            list.rebuild();

            // The second test also selects a negative index when --select was given explicitly,
            // for example --select -1.
            if (select >= 0 || p.values.count ("--select") != 0)
                list.selectItem (select);

            print ("itemSize", juce::String (list.itemSize));
            print ("spacing", juce::String (list.getSpacing()));
            // The badge is 30% of the item size, truncated: itemSize 80 prints 24.
            print ("badge", juce::String ((int) ((float) list.itemSize * 0.3f)));

            for (size_t i = 0; i < list.getItemButtons().size(); ++i)
                printPoint ("item" + juce::String ((int) i), list.getItemButtons()[i]->getPosition());

            // The frame, inside and view lines appear only when those objects exist, so the number
            // of output lines varies.
            if (auto* frame = list.getSelectionFrame())
                print ("frame", juce::String (frame->getX()) + " " + juce::String (frame->getY()) + " " + juce::String (frame->getWidth()));

            if (auto* inside = list.getScroller()->getViewedComponent())
                print ("inside", juce::String (inside->getWidth()) + " " + juce::String (inside->getHeight()));

            if (p.values.count ("--select") != 0)
                printPoint ("view", list.getSavedScrollPosition());

            return 0;
        }

        // Loads an archive group, optionally with a store, into a 3-column list 256 wide. For each
        // positional NAME in order, it selects that name and prints the index and frame position.
        int imageListSelect (const Args& a)
        {
            ParsedArgs p;
            juce::String error;

            if (! parseArgs (a, { "--archive", "--group", "--store" }, { "--no-selection-form" }, p, error))
                return fail (error);

            if (p.values.count ("--group") == 0 || p.positional.isEmpty())
                return fail ("usage: imagelist-select [--archive FILE] --group G [--store DB] [--no-selection-form] NAME...");

            // The archive is chosen before the list is built, so the group is read from that
            // archive.
            if (const auto problem = useArchive (p.values["--archive"]); problem.isNotEmpty())
                return fail (problem);

            std::unique_ptr<StoreFolderHost> storeHost;
            juce::String storeName;

            if (p.values.count ("--store") != 0)
            {
                // The store path is relative to the working directory. Its folder becomes the data
                // folder and its file name becomes the store name, so "db/photos.db" gives folder
                // db and name photos.db.
                const auto db = juce::File::getCurrentWorkingDirectory().getChildFile (p.values["--store"]);

                if (! db.existsAsFile())
                    return fail ("no store '" + p.values["--store"] + "'");

                // storeHost is declared before list, so it is destroyed after the list and stays
                // installed for the list's whole life.
                storeHost = std::make_unique<StoreFolderHost> (db.getParentDirectory());
                storeName = db.getFileName();
            }

            GenericImageList list (false, false, {}, false);
            list.columns = 3;
            list.noSelectionForm = p.flags.contains ("--no-selection-form");
            list.setImageSource (p.values["--group"], storeName);
            list.setSize (256, 400);
            list.rebuild();
            print ("count", juce::String (list.count));

            // Names are applied one after another to the same list, so each index and frame line
            // shows the state after that name.
            for (auto& name : p.positional)
            {
                list.selectItemByName (name);
                print ("index", juce::String (list.getSelectedIndex()));

                if (auto* frame = list.getSelectionFrame())
                    printPoint ("frame", frame->getPosition());
            }

            return 0;
        }

        //==============================================================================
        int snapshotImageListPanel (const SnapshotOptions& o, const juce::String& out)
        {
            // height defaults to 600 and sets the effect panel's height; the main component adds
            // panelTop above it.
            int height = 600;

            if (o.values.count ("--height") != 0 && ! parseSide (o.get ("--height"), height))
                return fail ("--height must be 1..8192");

            if (o.get ("--group").isEmpty())
                return fail ("image-list-panel needs --group");

            if (const auto problem = useArchive (o.get ("--archive")); problem.isNotEmpty())
                return fail (problem);

            SnapshotHost host;
            host.main.setSize (800, height + GenericImageList::panelTop);

            // A plain component with this ID sits at the right edge of the 800-wide main
            // component, at x 544 and 256 wide, and acts as the list's parent.
            juce::Component effectPanel;
            effectPanel.setComponentID ("effectControlComponent");
            host.main.addAndMakeVisible (effectPanel);
            effectPanel.setBounds (800 - 256, GenericImageList::panelTop, 256, height);

            GenericImageList list (false, false, {}, false);
            list.hasFace = true;
            list.columns = 3;
            list.title = o.get ("--title");
            list.setImageSource (o.get ("--group"), {});
            effectPanel.addAndMakeVisible (list);
            // The list's own bounds are 50 x 50 at (190, 10) inside the effect panel.
            list.setBounds (190, 10, 50, 50);
            list.rebuild();

            if (o.values.count ("--select") != 0)
                list.selectItemByName (o.get ("--select"));

            // Opened and at rest: the slide finished and the resting bounds applied.
            list.clickButton();
            list.getAnimator().cancelAllAnimations (true);
            list.timerCallback (GenericImageList::openedTimerId);
            list.stopTimer (GenericImageList::closedTimerId);

            auto* panel = list.getSlidePanel();

            // Fails instead of saving when no slide panel was created.
            if (panel == nullptr)
                return fail ("the panel was not built");

            print ("itemSize", juce::String (list.itemSize));

            for (size_t i = 0; i < list.getItemButtons().size(); ++i)
            {
                auto* b = list.getItemButtons()[i];
                // Each button position is mapped from its own parent into the panel's space, so it
                // matches pixels in the saved image.
                printPoint ("item" + juce::String ((int) i), panel->getLocalPoint (b->getParentComponent(), b->getPosition()));
            }

            // Only the slide panel is captured, at scale 1, with its children included.
            const int result = saveSnapshotImage (panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f), out);

            // Timers the list may still run are stopped before the list is destroyed at the end of
            // the scope.
            for (int id : { (int) GenericImageList::openedTimerId, (int) GenericImageList::exitOverlayTimerId })
                list.stopTimer (id);

            return result;
        }
    }

    // Registered at static initialisation; the second string is the usage line.
    static SxToolCommand imageListLayoutCommand ("imagelist-layout",
        "imagelist-layout --scroller-width W --columns C --count N [--inset] [--select I]", imageListLayout);

    static SxToolCommand imageListSelectCommand ("imagelist-select",
        "imagelist-select [--archive FILE] --group G [--store DB] [--no-selection-form] NAME...", imageListSelect);

    static SxToolSnapshot imageListPanelSnapshot ("image-list-panel", { "--archive", "--group", "--title", "--height", "--select" },
                                                  {}, snapshotImageListPanel);
}
