// The save-and-share list and sending to the maker's other applications, from
// outside: the call-out's snapshot, what the application search finds in a folder,
// and the free name a sent image gets.

#include "SxToolSnapshot.h"

#include "platform/SxApplicationSearch.h"
#include "services/SxProShareController.h"
#include "services/SxProShareSendToAppController.h"
#include "shell/GenericAppComponentLayers.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "presets/PresetSegmentController.h"

namespace sxtool
{
    namespace
    {
        /** The application's own executable: the search never offers it. */
        juce::File applicationExecutable()
        {
            // The path is resolved beside the running executable, so it depends on where the tool
            // itself was started from.
            return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle");
        }

        // A share-dialog callback that ignores every choice and close request, since a snapshot
        // has nobody to pick an item.
        struct NoChoice  : SxProShareDialogCallback
        {
            void shareItemChosen (int) override {}
            void closeShareDialog() override {}
        };

        juce::String sizeText (const juce::Image& image)
        {
            // Used for icons in the printed lines: width x height, or "none" when the image is
            // invalid.
            return image.isValid() ? juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) : juce::String ("none");
        }

        // Builds the save-and-share call-out over a grey window with a top bar, prints the list's
        // size, its items and the call-out's bounds, then saves the window to out and returns the
        // save's result.
        int snapshotShareCallOut (const SnapshotOptions& o, const juce::String& out)
        {
            SxUiImages::useResourceStore();
            std::unique_ptr<SxProShareSendToAppController> apps;
            const auto folder = o.get ("--apps");

            // Without --apps, apps stays null and the list is filled with no send-to entries.
            if (folder.isNotEmpty())
            {
                apps = std::make_unique<SxProShareSendToAppController> (nullptr,
                                                                        juce::File::getCurrentWorkingDirectory().getChildFile (folder),
                                                                        applicationExecutable());

                // The command fails here rather than photograph a list built from a search that
                // has not ended.
                if (! apps->waitForSearch (10000))
                    return fail ("the application search did not end");
            }

            SnapshotHost host;
            NoChoice owner;
            SxProShareController list (&owner);
            // The list starts tall so it can lay out every item before its height is cut to its
            // content.
            list.setBounds (0, 0, 280, 1640);

            // A top bar with the save button the call-out points at.
            SxColorComponent ground;
            ground.setColor (colourToPacked (juce::Colour (52, 52, 52)));
            auto* bar = new SxColorComponent();
            bar->setColor (colourToPacked (juce::Colour (65, 65, 65)));
            ground.addAndMakeVisible (bar);
            juce::Component button;
            // The button is never added to a parent; only its bounds matter, as the anchor the
            // call-out points at.
            button.setBounds (82, 1, 50, 30);

            GenericAppComponentLayers::fillShareList (list, &button, false, apps.get());
            // The height follows the content but stops at 450: content ending at 600 gives a 280 x
            // 450 list.
            list.setSize (280, juce::jmin (450, list.getContentBottom()));

            host.main.setBounds (0, 0, 420, list.getHeight() + 110);
            host.main.addAndMakeVisible (ground);
            ground.setBounds (host.main.getLocalBounds());
            bar->setBounds (0, 0, host.main.getWidth(), 33);

            {
                // Scoped so the call-out box is destroyed before the function returns.
                SxCallOutBox box (&list, button.getBounds(), &host.main, false);

                print ("content", juce::String (list.getWidth()) + "x" + juce::String (list.getHeight()));
                print ("items", juce::String ((int) list.getItems().size()));

                for (auto* item : list.getItems())
                    print ("item" + juce::String (item->id), item->name + " (icon " + sizeText (item->icon) + ")");

                print ("callout", rectText (box.getBounds()));
                const int result = saveSnapshot (host.main, out);
                // host is destroyed after box and ground, so both are detached first and host.main
                // keeps no pointer to them once they are gone.
                host.main.removeChildComponent (&box);
                host.main.removeChildComponent (&ground);
                return result;
            }
        }

        // Registers the snapshot under "share-callout", taking the --apps option.
        SxToolSnapshot shareCallOutSnapshot ("share-callout", { "--apps" }, {}, snapshotShareCallOut);

        //==============================================================================
        SxToolCommand sendToApps ("send-to-apps", "send-to-apps DIR  (the applications the send-to search offers "
                                  "from DIR, and why every other entry was left out)", [] (const Args& a)
        {
            if (a.size() != 1)
                return fail ("usage: send-to-apps DIR");

            // A relative DIR is taken from the working directory.
            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

            if (! folder.isDirectory())
                return fail ("'" + a[0] + "' is not a folder");

            // Every scanned entry comes back either offered or with the reason it was left out.
            const auto entries = SxApplicationSearch::scan (folder, applicationExecutable());
            // Offered and skipped entries are numbered separately, giving app0, app1 and skipped0,
            // skipped1 in the printed keys.
            int offered = 0, skipped = 0;

            print ("folder", folder.getFullPathName());

            for (auto& e : entries)
            {
                if (e.offered)
                {
                    // The printed icon size shows whether the associated icon could be turned into
                    // an image, and "none" if not.
                    const auto icon = SxSendToApps::iconToImage (SxSendToApps::getAssociatedIcon (e.file));
                    print ("app" + juce::String (offered), e.file.getFileNameWithoutExtension() + " (" + e.file.getFullPathName()
                                                           + ", icon " + sizeText (icon) + ")");
                    ++offered;
                }
                else
                {
                    print ("skipped" + juce::String (skipped), e.file.getFileName() + ": " + e.reason);
                    ++skipped;
                }
            }

            print ("apps", juce::String (offered));
            print ("skipped", juce::String (skipped));
            return 0;
        });

        SxToolCommand sendName ("send-name", "send-name DIR STEM  (the file a photograph named STEM is sent as: "
                                "STEM.png, else the first free STEM(n).png)", [] (const Args& a)
        {
            if (a.size() != 2)
                return fail ("usage: send-name DIR STEM");

            const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);

            if (! folder.isDirectory())
                return fail ("'" + a[0] + "' is not a folder");

            // A stem holding '/' would name a path below DIR instead of a single file in it.
            if (a[1].containsChar ('/'))
                return fail ("a photograph's name holds no '/'");

            const auto file = SxSendToApps::chooseFreeFile (folder, a[1]);
            print ("name", file.getFileName());
            print ("path", file.getFullPathName());
            return 0;
        });
    }
}
