/*
 * Registers two snapshot commands that draw labelled image-list rows from the content archive into
 * an image file and print where each list face sits. Each command checks its options first. It
 * then points the content reader at the archive and switches the UI images to the resource store
 * before it builds any component inside a SnapshotHost. Each row goes into a fixed-size Holder
 * panel, gets its selection, has its face printed and is saved with saveSnapshot. The row is then
 * detached from its parent before the locals are destroyed.
 */
#include "SxToolSnapshot.h"

#include "core/resources/SxContentArchive.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxLabelImageList.h"

namespace sxtool
{
    namespace
    {
        /** Points the content reader at --archive (default: the archive beside the tool);
            false with a message when that file is missing. */
        bool useArchive (const SnapshotOptions& o, juce::String& error)
        {
            // When --archive is empty, the archive file setting is left as it is, so the check
            // below tests whatever file is already set.
            const auto path = o.get ("--archive");

            // A relative path is resolved against the current working directory, so "--archive
            // data/a" names a file under the directory the tool was started from.
            if (path.isNotEmpty())
                setContentArchiveFile (juce::File::getCurrentWorkingDirectory().getChildFile (path));

            if (! getContentArchiveFile().existsAsFile())
            {
                error = "no content archive at '" + getContentArchiveFile().getFullPathName() + "'";
                return false;
            }

            // This is reached only once an archive file exists, so UI images switch to the
            // resource store only when there is a store to read.
            SxUiImages::useResourceStore();
            return true;
        }

        // Formats a point as "x y"; for example, (120, 0) gives "120 0".
        juce::String pointText (juce::Point<int> p)
        {
            return juce::String (p.x) + " " + juce::String (p.y);
        }

        /** A plain component of a fixed size: the panel a row sits in. */
        struct Holder  : juce::Component
        {
            Holder (int w, int h)       { setSize (w, h); }
        };

        // Renders one SxLabelImageList row of the given width with the chosen group and caption,
        // and prints the image list's bounds and selected index.
        int snapshotLabelImageList (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0;
            juce::String error;

            // --width and --group are both required, with the width range given in the message;
            // --caption may be empty.
            if (! parseSide (o.get ("--width"), w) || o.get ("--group").isEmpty())
                return fail ("label-image-list needs --group G --width W (1..8192) [--archive FILE]");

            if (! useArchive (o, error))
                return fail (error);

            SnapshotHost host;
            // The main component is at least 512 wide, so --width 200 still gives a 512 x 600
            // host.
            host.main.setSize (juce::jmax (w, 512), 600);
            Holder panel (w, 60);
            SxLabelImageList row ("overlayImageList", o.get ("--caption"), o.get ("--group"), o.get ("--caption"),
                                  false, false, {}, true, true);
            panel.addAndMakeVisible (row);
            auto* list = row.getImageList();
            list->noSelectionForm = o.has ("--no-selection-form");

            // --select is tested for presence, not content, so an empty --select value still calls
            // setSelectedItemName.
            if (o.values.count ("--select") > 0)
                row.setSelectedItemName (o.get ("--select"));

            // Both lines are printed after the selection, so they show the layout the snapshot
            // captures.
            print ("face", rectText (list->getBounds()));
            print ("selected", juce::String (list->getSelectedIndex()));
            const int rc = saveSnapshot (panel, out);
            // The row is detached before the function returns, so panel no longer lists it as a
            // child while the locals are destroyed.
            panel.removeChildComponent (&row);
            return rc;
        }

        // Renders several image lists side by side, one 60 x 60 cell per GROUP:NAME pair, and
        // prints each face's top-left in sheet coordinates.
        int snapshotImageListFaces (const SnapshotOptions& o, const juce::String& out)
        {
            const auto pairs = juce::StringArray::fromTokens (o.get ("--lists"), ",", {});
            juce::String error;

            // Between 1 and 100 pairs are accepted, so the sheet is at most 6000 pixels wide.
            if (pairs.isEmpty() || pairs.size() > 100)
                return fail ("image-list-faces needs --lists G1:N1,G2:N2,... (1..100 pairs) [--archive FILE]");

            // A pair needs a colon and a non-empty group; the name may be empty, so "icons:" is
            // accepted.
            for (auto& p : pairs)
                if (! p.containsChar (':') || p.upToFirstOccurrenceOf (":", false, false).isEmpty())
                    return fail ("'" + p + "' is not GROUP:NAME");

            if (! useArchive (o, error))
                return fail (error);

            SnapshotHost host;
            host.main.setSize (512, 600);
            // The sheet is 60 pixels wide per pair; three pairs give a 180 x 60 sheet.
            Holder sheet (60 * pairs.size(), 60);
            std::vector<std::unique_ptr<Holder>> cells;
            std::vector<std::unique_ptr<SxLabelImageList>> rows;

            // Each row builds its panel, then selects its name, one after the other in one
            // process: a later group must not show an earlier group's images.
            for (int i = 0; i < pairs.size(); ++i)
            {
                // The split is at the first colon only, so "g:a:b" gives group "g" and name "a:b".
                const auto group = pairs[i].upToFirstOccurrenceOf (":", false, false);
                const auto name = pairs[i].fromFirstOccurrenceOf (":", false, false);

                cells.push_back (std::make_unique<Holder> (60, 60));
                sheet.addAndMakeVisible (*cells.back());
                cells.back()->setTopLeftPosition (60 * i, 0);

                rows.push_back (std::make_unique<SxLabelImageList> ("list" + juce::String (i), juce::String(), group,
                                                                    group, false, false, juce::String(), true, true));
                cells.back()->addAndMakeVisible (*rows.back());
                rows.back()->setSelectedItemName (name);

                // Maps the face bounds from the row's space into the sheet's, so the print matches
                // pixels in the saved image; a face at (5, 10) in the second cell, with the row at
                // its cell's origin, prints "65 10".
                const auto face = sheet.getLocalArea (rows.back().get(), rows.back()->getImageList()->getBounds());
                print ("face" + juce::String (i), pointText (face.getPosition()));
            }

            const int rc = saveSnapshot (sheet, out);

            // Each row is detached from its cell before the rows are destroyed.
            for (size_t i = 0; i < rows.size(); ++i)
                cells[i]->removeChildComponent (rows[i].get());

            rows.clear();
            return rc;
        }

        // Registered at static initialisation; the first list names options that take a value, the
        // second names bare flags.
        SxToolSnapshot labelImageListSnapshot ("label-image-list",
                                               { "--archive", "--group", "--caption", "--width", "--select" },
                                               { "--no-selection-form" }, snapshotLabelImageList);
        SxToolSnapshot imageListFacesSnapshot ("image-list-faces", { "--archive", "--lists" }, {},
                                               snapshotImageListFaces);
    }
}
