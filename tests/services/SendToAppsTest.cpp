/*
 * Exercises the send-to-apps helpers and controller: combining a colour picture and a mask into a
 * transparent icon, loading an application's PNG icon from beside it, choosing a free output file
 * name, and the controller's whole send path. FakeSendHost stands in for the main component; it
 * counts renders and paired overlay and modal calls, records the thread that wrote the image and
 * collects error reports. The controller test builds a folder of shell-script applications and
 * waits for the controller's search. It then sends by numeric id and checks the errors, the
 * written file and the arguments the started script logged.
 */
#include <gtest/gtest.h>

#include "common/MessagePumps.h"
#include "common/UniqueTempFolder.h"
#include "core/images/SxImage.h"
#include "services/SxProShareSendToAppController.h"
#include "toolkit/ToolkitTestSupport.h"

#include <sys/stat.h>

namespace
{
    // Makes a picture of one solid colour, so any pixel can be sampled as representative.
    juce::Image filled (juce::Image::PixelFormat format, int w, int h, juce::Colour colour)
    {
        juce::Image image (format, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    juce::File writePng (const juce::File& file, const juce::Image& image)
    {
        // Deleting first matters because juce::FileOutputStream appends to an existing file, which
        // would leave stale bytes after the new PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        png.writeImageToStream (image, out);
        return file;
    }

    // Writes a shell script and gives it mode 0755, so it can be run as an application; the parent
    // folder is created first so nested paths work.
    juce::File writeProgram (const juce::File& file, const juce::String& script)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (script, false, false, "\n");
        ::chmod (file.getFullPathName().toRawUTF8(), 0755);
        return file;
    }

    /** The main component's side of a send, with its answers set by the test. */
    struct FakeSendHost  : SxSendToAppHost
    {
        juce::File getCurrentPhotographFile() override      { return photograph; }

        // Returns a new 64 by 48 image, or null when renderWorks is false; the image comes back to
        // writeImageForSend, which adopts it.
        SxImageRgbaBytes* renderFullSizeForSend() override
        {
            ++renders;

            if (! renderWorks)
                return nullptr;

            auto* image = new SxImageRgbaBytes (64, 48);
            image->fill (0xff336699u);
            return image;
        }

        juce::String writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) override
        {
            // Adopting releases the rendered image when this call ends; the thread is recorded
            // because juce::Thread::getCurrentThread gives null outside a juce::Thread.
            auto image = SxRetained<SxImageRgbaBytes>::adopt (result);
            writtenFrom = juce::Thread::getCurrentThread();
            const auto framework = image->toJuceImageInPlace();
            writePng (file, framework);
            // An empty string means the write worked; any other text is returned as the failure.
            return file.existsAsFile() ? juce::String() : juce::String ("the disk is full");
        }

        // overlays rises on show and falls on hide, so zero after a send means each shown overlay
        // was hidden again.
        void showSendOverlay (const juce::String& text) override  { overlayText = text; overlays++; }
        void hideSendOverlay() override                     { overlays--; }
        // modal counts entered minus exited overlay components, so zero means none were left in a
        // modal state.
        void enterSendOverlay (juce::Component* c) override { c->enterModalState (false, nullptr, false); ++modal; }
        void exitSendOverlay (juce::Component* c) override  { c->exitModalState (0); --modal; }
        void reportSendError (const juce::String& title, const juce::String& message) override
        {
            errors.add (title + ": " + message);
        }

        juce::File photograph;
        bool renderWorks = true;
        int renders = 0, overlays = 0, modal = 0;
        juce::String overlayText;
        juce::Thread* writtenFrom = nullptr;
        juce::StringArray errors;
    };
}

//==============================================================================
TEST (SendToApps, TheMaskMakesWhiteTransparentAndLeavesBlackOpaque)
{
    const auto colour = filled (juce::Image::ARGB, 4, 1, juce::Colour (200, 100, 50));

    // Expected alpha is 255 minus the mask level: 255 − 128 = 127 for grey and 255 − 64 = 191 for
    // the dark blue.
    const struct { juce::Colour mask; int alpha; } cases[] = {
        { juce::Colours::black, 255 },
        { juce::Colours::white, 0 },
        { juce::Colour (128, 128, 128), 127 },
        { juce::Colour (0, 0, 64), 191 },      // brightness is the strongest channel
    };

    for (auto& c : cases)
    {
        const auto result = SxSendToApps::iconToImage ({ colour, filled (juce::Image::RGB, 4, 1, c.mask) });
        ASSERT_TRUE (result.isValid());
        // A tolerance of one absorbs rounding in the brightness-to-alpha step.
        EXPECT_NEAR (result.getPixelAt (1, 0).getAlpha(), c.alpha, 1) << c.mask.toString();

        if (c.alpha > 0)
        {
            // Stored premultiplied: the colour comes back within rounding.
            const auto p = result.getPixelAt (1, 0);
            EXPECT_NEAR (p.getRed(), 200, 3);
            EXPECT_NEAR (p.getGreen(), 100, 3);
            EXPECT_NEAR (p.getBlue(), 50, 3);
        }
    }

    // Without either picture there is no icon; a smaller mask leaves the rest opaque.
    EXPECT_FALSE (SxSendToApps::iconToImage ({ colour, {} }).isValid());
    EXPECT_FALSE (SxSendToApps::iconToImage ({ {}, filled (juce::Image::RGB, 4, 1, juce::Colours::white) }).isValid());
    const auto partial = SxSendToApps::iconToImage ({ colour, filled (juce::Image::RGB, 2, 1, juce::Colours::white) });
    // The two-pixel white mask clears pixel 1; pixel 3 lies beyond the mask and stays opaque.
    EXPECT_EQ (partial.getPixelAt (1, 0).getAlpha(), 0);
    EXPECT_EQ (partial.getPixelAt (3, 0).getAlpha(), 255);
}

TEST (SendToApps, APngIconKeepsItsTransparencyThroughTheMaskAndHugeOnesAreRefused)
{
    UniqueTempFolder temp ("icons");
    // Pixel (0,0) stays fully transparent, (1,1) is opaque green and (2,2) is green at half alpha,
    // covering all three alpha cases.
    juce::Image picture (juce::Image::ARGB, 8, 8, true);
    picture.setPixelAt (1, 1, juce::Colour (10, 200, 30));
    picture.setPixelAt (2, 2, juce::Colour (10, 200, 30).withAlpha ((juce::uint8) 128));

    // The icon is found by putting .png after the program's name in the same folder.
    const auto app = writeProgram (temp.getFolder().getChildFile ("Viewer"), "#!/bin/sh\n");
    writePng (temp.getFolder().getChildFile ("Viewer.png"), picture);

    const auto icon = SxSendToApps::getAssociatedIcon (app);
    ASSERT_TRUE (icon.colour.isValid() && icon.mask.isValid());
    EXPECT_EQ (icon.colour.getPixelAt (0, 0).getAlpha(), 255);     // the colour picture is opaque
    EXPECT_EQ (icon.mask.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (icon.mask.getPixelAt (1, 1), juce::Colours::black);

    const auto image = SxSendToApps::iconToImage (icon);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (10, 200, 30));
    // Half alpha survives the trip into a mask and back, within one step.
    EXPECT_NEAR (image.getPixelAt (2, 2).getAlpha(), 128, 1);

    // An application with no picture, or one whose header announces a giant.
    const auto bare = writeProgram (temp.getFolder().getChildFile ("Bare.sh"), "#!/bin/sh\n");
    EXPECT_FALSE (SxSendToApps::getAssociatedIcon (bare).colour.isValid());

    const auto giant = writeProgram (temp.getFolder().getChildFile ("Giant"), "#!/bin/sh\n");
    juce::MemoryBlock header;
    // Only a PNG signature and a header chunk are written, with no pixel data, so a refusal can
    // rest on the header alone.
    const juce::uint8 bytes[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                  0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0 };
    temp.getFolder().getChildFile ("Giant.png").replaceWithData (bytes, sizeof (bytes));
    EXPECT_FALSE (SxSendToApps::getAssociatedIcon (giant).colour.isValid());
}

// Numbers count up from 1 and the first unused name wins, so a gap at (1) is filled before (3); a
// file with another extension does not take the name.
TEST (SendToApps, TheSavedNameIsTheFirstFreeOneWithTheNumberInParentheses)
{
    UniqueTempFolder temp ("names");
    const auto folder = temp.getFolder();

    // The stem is used as given, quotes and semicolons included, and an empty stem falls back to
    // image.
    const struct { std::vector<const char*> existing; const char* stem; const char* expected; } cases[] = {
        { {}, "Portrait", "Portrait.png" },
        { { "Portrait.png" }, "Portrait", "Portrait(1).png" },
        { { "Portrait.png", "Portrait(1).png" }, "Portrait", "Portrait(2).png" },
        { { "Portrait.png", "Portrait(2).png" }, "Portrait", "Portrait(1).png" },
        { { "Portrait.jpg" }, "Portrait", "Portrait.png" },
        { {}, "a b\" ; touch pwn ; \"", "a b\" ; touch pwn ; \".png" },
        { {}, "", "image.png" },
    };

    for (auto& c : cases)
    {
        // The folder is emptied before each case so files from earlier cases cannot take names.
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            f.deleteFile();

        for (auto* name : c.existing)
            folder.getChildFile (name).create();

        EXPECT_EQ (SxSendToApps::chooseFreeFile (folder, c.stem).getFileName(), c.expected) << c.stem;
    }
}

// Of the three files only Viewer is offered; the text file and the program in a subfolder are both
// passed over.
TEST (SendToApps, TheControllerOffersTheSearchAndSendsOnlyWhatItFound)
{
    UniqueTempFolder temp ("send");
    const auto apps = temp.getFolder().getChildFile ("Applications");
    const auto log = temp.getFolder().getChildFile ("args.log");
    // The script writes its argument count and first argument to a temporary file, then renames
    // it, so the log appears complete once the test sees it.
    writeProgram (apps.getChildFile ("Viewer"), "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + log.getFullPathName() + ".tmp\"\n"
                                                "mv \"" + log.getFullPathName() + ".tmp\" \"" + log.getFullPathName() + "\"\n");
    writePng (apps.getChildFile ("Viewer.png"), filled (juce::Image::ARGB, 16, 16, juce::Colours::orange));
    apps.getChildFile ("readme.txt").replaceWithText ("x");
    writeProgram (apps.getChildFile ("Tools").getChildFile ("Nested"), "#!/bin/sh\n");

    FakeToolkitHost toolkit;
    FakeSendHost host;
    host.photograph = temp.getFolder().getChildFile ("Portrait.jpg");

    // waitForSearch waits up to 10 seconds for the search of the applications folder to end before
    // the results are read.
    SxProShareSendToAppController controller (&host, apps, {});
    ASSERT_TRUE (controller.waitForSearch (10000));
    controller.setOutputFolder (temp.getFolder().getChildFile ("Pictures").getChildFile ("Quorvant"));

    const auto found = controller.getFound();
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].getFileName(), "Viewer");
    EXPECT_EQ (controller.getAppIcon (found[0]).getWidth(), 16);
    EXPECT_FALSE (controller.getAppIcon (apps.getChildFile ("viewer")).isValid());   // exact path only

    // Numbers that name no application do nothing at all.
    for (int id : { 99, 101, 150, 200 })
        controller.sendToApp (id);

    EXPECT_EQ (host.renders, 0);

    // A render that gives nothing is said, and nothing is written or started.
    host.renderWorks = false;
    controller.sendToApp (100);
    ASSERT_EQ (host.errors.size(), 1);
    EXPECT_TRUE (host.errors[0].startsWith ("Cannot Send Image")) << host.errors[0];
    // The render fails before the output folder is made, so the folder is still missing.
    EXPECT_FALSE (controller.getOutputFolder().exists());

    // A good send: written on the worker, overlays gone, then the application started.
    host.renderWorks = true;
    controller.getOutputFolder().createDirectory();
    // The stem comes from the photograph Portrait.jpg; an existing Portrait.png pushes the saved
    // name to Portrait(1).png.
    controller.getOutputFolder().getChildFile ("Portrait.png").create();
    controller.sendToApp (100);
    EXPECT_EQ (host.errors.size(), 1);
    EXPECT_EQ (host.overlays, 0);
    EXPECT_EQ (host.modal, 0);
    EXPECT_EQ (host.overlayText, "Saving...");
    // Not null means writeImageForSend ran on a juce::Thread, not on the test's own thread.
    EXPECT_NE (host.writtenFrom, nullptr);
    const auto sent = controller.getOutputFolder().getChildFile ("Portrait(1).png");
    EXPECT_EQ (controller.getLastSentFile(), sent);
    // The started script writes its log at its own pace, so messages are pumped until the log
    // appears.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.existsAsFile(); }, 10000));

    juce::StringArray lines;
    lines.addLines (log.loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    // The script got exactly one argument: the full path of the saved file.
    EXPECT_EQ (lines[1], sent.getFullPathName());

    // An output folder that cannot be made: said, nothing started.
    log.deleteFile();
    const auto blocker = temp.getFolder().getChildFile ("blocker");
    blocker.replaceWithText ("a file, not a folder");
    // A regular file named blocker sits where a folder is needed, so the output folder cannot be
    // created.
    controller.setOutputFolder (blocker.getChildFile ("Quorvant"));
    controller.sendToApp (100);
    ASSERT_EQ (host.errors.size(), 2);
    EXPECT_TRUE (host.errors[1].contains ("could not be saved")) << host.errors[1];
    // modal back at zero shows the overlay component was released on this failure too.
    EXPECT_EQ (host.modal, 0);

    // The application went after the search: the saved file is kept and the failure said.
    controller.setOutputFolder (temp.getFolder().getChildFile ("Out"));
    apps.getChildFile ("Viewer").deleteFile();
    controller.sendToApp (100);
    ASSERT_EQ (host.errors.size(), 3);
    EXPECT_TRUE (host.errors[2].contains ("could not be started")) << host.errors[2];
    // Out/Portrait.png was free, so it has no number added.
    EXPECT_TRUE (temp.getFolder().getChildFile ("Out").getChildFile ("Portrait.png").existsAsFile());
    // The wait gives any wrongly started script time to write its log before the log's absence is
    // checked.
    juce::Thread::sleep (200);
    EXPECT_FALSE (log.existsAsFile());
}
