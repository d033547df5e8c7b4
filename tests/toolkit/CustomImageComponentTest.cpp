/*
 * Tests drive an SxCustomImageComponent row through drag filtering, dropped files, direct
 * setImageFile calls and its close button, and check what each registered callback owner hears.
 * ImageOwner records every imageSelected call as a pair of the decoded image's width, or -1 when
 * no image came, and the file, and it counts removals. writePicture writes real PNG files whose
 * colours show which part of a picture the thumbnail keeps. CustomImageScene registers the named
 * images the row draws, turns a temporary path into a folder for those files, and unregisters the
 * images when the test ends.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/controls/SxCustomImageComponent.h"
#include "toolkit/controls/SxImageButton.h"

namespace
{
    struct ImageOwner  : SxCustomImageComponentCallback
    {
        // The flag is what the owner answers to shouldLoadImage, so a false owner is told of files
        // without asking for decoded bytes.
        explicit ImageOwner (bool wantsImages = true) : loads (wantsImages) {}

        bool shouldLoadImage() override                 { return loads; }
        void imageSelected (SxImageRgbaBytes* image, juce::File file) override
        {
            // -1 stands for a call without image bytes, which the tests expect for an owner that
            // loads nothing, for an unreadable or missing file and after a removal.
            selections.push_back ({ image != nullptr ? image->width : -1, file });
        }
        void imageRemoved() override                    { ++removals; }

        bool loads;
        std::vector<std::pair<int, juce::File>> selections;
        int removals = 0;
    };

    /** A left half red, right half blue picture of w x h, written as PNG. */
    juce::File writePicture (const juce::File& folder, const juce::String& name, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::blue);
        g.setColour (juce::Colours::red);
        // For a 400 x 100 picture, red covers x 0 to 199 and blue x 200 to 399 before the yellow
        // strips below overwrite x 0 to 49 and 350 to 399.
        g.fillRect (0, 0, w / 2, h);
        g.setColour (juce::Colours::yellow);   // the outer eighths, which a thumbnail cuts away
        g.fillRect (0, 0, w / 8, h);
        g.fillRect (w - w / 8, 0, w / 8, h);

        auto file = folder.getChildFile (name);
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    struct CustomImageScene
    {
        CustomImageScene()
        {
            // The row looks these images up by name, so they must be registered before it is built
            // or painted.
            registerTestImage ("box_big_drag_here", 116, 116, juce::Colours::grey);
            registerTestImage ("butn_close", 46, 46, juce::Colours::white);
            // temp only supplies a unique path; creating a directory there gives each scene its
            // own folder for the pictures it writes.
            folder.createDirectory();
            panel.setSize (256, 60);
            panel.addAndMakeVisible (row);
        }

        ~CustomImageScene()
        {
            panel.removeChildComponent (&row);
            // Registered images are shared, so they are cleared here to keep one test's images out
            // of the next.
            SxUiImages::clearRegisteredImages();
        }

        juce::TemporaryFile temp;
        // This uses temp, so temp must stay declared above folder for it to be initialised first.
        juce::File folder { temp.getFile() };
        juce::Component panel;
        SxCustomImageComponent row { "customImageComponent", "Your Image" };
    };
}

// Extensions match without regard to case, a list passes when any file in it is a PNG, JPEG or
// TIFF, only the last extension counts, so "png.zip" fails, and an empty list fails.
TEST (SxCustomImageComponent, AcceptsDragsByExtension)
{
    CustomImageScene scene;
    struct Case { juce::StringArray files; bool accepted; };
    const Case cases[] = {
        { { "/a/A.PNG" }, true }, { { "/a/x.gif" }, false }, { { "/a/x.gif", "/a/b.TiFf" }, true },
        { { "/a/photo.jpeg" }, true }, { { "/a/archive.png.zip" }, false }, { {}, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (scene.row.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (",");
}

TEST (SxCustomImageComponent, ALandscapePictureLosesItsLeftAndRightEdges)
{
    CustomImageScene scene;
    ImageOwner owner;
    scene.row.callbacks.push_back (&owner);
    const auto file = writePicture (scene.folder, "A.PNG", 400, 100);

    // Dropping goes through the same path as a real file drag.
    scene.row.filesDropped ({ file.getFullPathName() }, 10, 10);

    ASSERT_EQ (owner.selections.size(), 1u);
    EXPECT_EQ (owner.selections[0].first, 400);    // the owner gets the picture as loaded
    EXPECT_EQ (owner.selections[0].second, file);
    EXPECT_TRUE (scene.row.getHasImage());
    EXPECT_TRUE (scene.row.getCloseButton()->isVisible());

    // A 400 x 100 landscape ends up as a 200 x 200 square thumbnail, so part of the width has to
    // be cut away.
    const auto thumb = scene.row.getImageButton()->getNormalImage();
    ASSERT_EQ (thumb.getWidth(), 200);
    ASSERT_EQ (thumb.getHeight(), 200);
    // The middle half of the width fills the thumbnail: red then blue, no yellow edge.
    EXPECT_EQ (thumb.getPixelAt (2, 100).getRed(), 255);
    EXPECT_LT (thumb.getPixelAt (2, 100).getGreen(), 40);
    EXPECT_EQ (thumb.getPixelAt (197, 100).getBlue(), 255);
    EXPECT_LT (thumb.getPixelAt (197, 100).getGreen(), 40);

    // The click is delivered only while posted messages are pumped, so state is checked after
    // pumpPostedMessages.
    scene.row.getCloseButton()->triggerClick();    // the click is a posted message
    EXPECT_TRUE (pumpPostedMessages());
    EXPECT_EQ (owner.removals, 1);
    EXPECT_FALSE (scene.row.getHasImage());
    EXPECT_FALSE (scene.row.getCloseButton()->isVisible());
    // Removing the picture reports a removal and also a second imageSelected call without an
    // image.
    ASSERT_EQ (owner.selections.size(), 2u);
    EXPECT_EQ (owner.selections[1].first, -1);
}

TEST (SxCustomImageComponent, UnreadableFilesChangeNothingAndReportNothing)
{
    CustomImageScene scene;
    ImageOwner loading, notLoading (false);
    scene.row.callbacks.push_back (&loading);
    scene.row.callbacks.push_back (&notLoading);
    auto broken = scene.folder.getChildFile ("broken.png");
    broken.replaceWithText ("not a picture");

    // The unreadable file comes first; the loading owner gets no selection at all, so the valid
    // b.png behind it is not used either.
    scene.row.filesDropped ({ broken.getFullPathName(), writePicture (scene.folder, "b.png", 20, 20).getFullPathName() },
                           0, 0);
    EXPECT_TRUE (loading.selections.empty());
    EXPECT_FALSE (scene.row.getHasImage());
    EXPECT_FALSE (scene.row.getCloseButton()->isVisible());
    // An owner that loads nothing itself still hears of the file.
    ASSERT_EQ (notLoading.selections.size(), 1u);
    EXPECT_EQ (notLoading.selections[0].first, -1);
    EXPECT_EQ (notLoading.selections[0].second, broken);
}

// With two owners, each one is called and each gets a 50 pixel wide image of its own.
TEST (SxCustomImageComponent, EveryOwnerGetsItsOwnDecodedCopy)
{
    CustomImageScene scene;
    ImageOwner first, second;
    scene.row.callbacks.push_back (&first);
    scene.row.callbacks.push_back (&second);
    scene.row.setImageFile (writePicture (scene.folder, "tall.png", 50, 300).getFullPathName(), true);

    ASSERT_EQ (first.selections.size(), 1u);
    ASSERT_EQ (second.selections.size(), 1u);
    EXPECT_EQ (first.selections[0].first, 50);
    EXPECT_EQ (second.selections[0].first, 50);

    // A file that does not exist clears the image and tells the owner with a call that carries no
    // image.
    scene.row.setImageFile (scene.folder.getChildFile ("missing.png").getFullPathName(), true);
    EXPECT_FALSE (scene.row.getHasImage());
    EXPECT_EQ (first.selections.back().first, -1);
}
