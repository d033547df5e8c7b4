/*
 * Tests the aspect-ratio crop panel. CropScene builds a 1200 × 800 main window with an anchor
 * button and opens a CropWithAspectController over a generated gradient picture. A reference
 * image's aspect sets the crop, and CropOwner records what the panel hands back on apply. The
 * tests check the starting crop for a given aspect, drag limits in the crop editor, and keeping an
 * initial crop. They also check that applying, dismissing, pressing escape or giving no picture
 * leaves the panel deleted with no modal component left. The scene's destructor dismisses a panel
 * still open, waits for the SafePointer to clear, then releases any image the owner kept.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/CropWithAspectController.h"
#include "toolkit/OverlayTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    struct CropOwner  : CropWithAspectCallback
    {
        // Counts calls and records the cropped size; with keep set it stores the pointer and
        // returns true, and the test then expects a reference count of 1 on that image.
        bool cropApplied (CropWithAspectController*, SxImageRgbaBytes* image) override
        {
            ++calls;
            size = { image->width, image->height };

            if (keep)
            {
                kept = image;
                return true;
            }

            return false;
        }

        int calls = 0;
        bool keep = false;
        SxImageRgbaBytes* kept = nullptr;
        juce::Point<int> size;
    };

    /** A main window the panel opens over, with its anchor button. */
    struct CropScene
    {
        CropScene()
        {
            main.setSize (1200, 800);
            main.addAndMakeVisible (anchor);
            anchor.setBounds (20, 5, 40, 24);
            host.mainWindow = &main;
        }

        ~CropScene()
        {
            // A panel still open is dismissed, so it and its bubble go.
            if (safe != nullptr && safe->getCallOut() != nullptr)
                safe->getCallOut()->mouseUpWhenModal();

            // The panel goes only after messages are pumped, so the destructor waits up to 5000 ms
            // for the SafePointer to clear.
            pumpMessagesUntil ([this] { return safe == nullptr; }, 5000);

            // The kept image is released only after the panel is gone.
            if (owner.kept != nullptr)
                owner.kept->release();

            pumpPendingMessages();
        }

        // Makes a w × h picture and an aw × ah reference whose aspect sets the crop; returns
        // nullptr when openCropPanel fails.
        CropWithAspectController* open (int w, int h, int aw, int ah, const SxRect* initial = nullptr)
        {
            reference = std::make_unique<SxImageRgbaBytes> (aw, ah);
            // The source is allocated here and handed to the panel; this code never deletes it.
            auto* source = new SxImageRgbaBytes (w, h);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    source->setPixel (0xff000000u | (uint32_t) ((x * 255 / w) << 8) | (uint32_t) ((y * 255 / h) << 16) | 255u, x, y);

            auto* panel = new CropWithAspectController (&owner);
            // Set before opening, so a panel that deletes itself during openCropPanel shows up as
            // null.
            safe = panel;
            return panel->openCropPanel (source, initial, reference.get(), &anchor) ? panel : nullptr;
        }

        FakePanelHost panelHost;
        juce::Component main, anchor;
        FakeToolkitHost host { &main };
        CropOwner owner;
        std::unique_ptr<SxImageRgbaBytes> reference;
        juce::Component::SafePointer<CropWithAspectController> safe;
    };
}

TEST (AspectCrop, ThreeByTwoOnASquarePictureSpansTheWidthCentred)
{
    CropScene scene;
    auto* panel = scene.open (1000, 1000, 3, 2);
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 533);
    EXPECT_EQ (panel->getHeight(), 533);
    EXPECT_LE (panel->getPreviewImage().getWidth(), 800);
    EXPECT_NE (panel->getCallOut(), nullptr);

    // 3:2 on a 1000-pixel square spans the full width, with a height of 1000 × 2/3 ≈ 667 centred
    // at 500.
    SxRect r;
    panel->getCropRectInImagePixels (r);
    EXPECT_EQ (r.left, 0.0f);
    EXPECT_GE (r.right, 999.0f);
    const float height = r.bottom - r.top + 1.0f;
    EXPECT_NEAR (height, 667.0f, 4.0f);
    EXPECT_NEAR ((r.top + r.bottom) / 2.0f, 500.0f, 3.0f);

    panel->controlChanged (panel->getApplyButton());
    EXPECT_EQ (scene.owner.calls, 1);
    EXPECT_EQ (scene.owner.size.x, 1000);
    // Depending on rounding, the applied height is 666 or 667.
    EXPECT_TRUE (scene.owner.size.y == 666 || scene.owner.size.y == 667) << scene.owner.size.y;
    pumpPendingMessages();
    EXPECT_EQ (scene.safe, nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (AspectCrop, CornersStopTwentyPixelsShortAndMovesStayOnThePicture)
{
    CropScene scene;
    auto* panel = scene.open (800, 600, 1, 1);
    ASSERT_NE (panel, nullptr);
    auto& editor = *panel->getCropEditor();
    const auto area = editor.getImageArea();
    const auto crop = editor.getCropRect();
    EXPECT_NEAR (crop.right - crop.left, crop.bottom - crop.top, 1.0f);

    // Moving far left stops flush with the picture's left edge.
    const juce::Point<float> inside ((crop.left + crop.right) / 2.0f, (crop.top + crop.bottom) / 2.0f);
    editor.pressAt (inside);
    // Drag mode 5 is a press inside the rectangle, 1 the top-left corner and 0 nothing grabbed.
    EXPECT_EQ (editor.getDragMode(), 5);
    editor.dragTo ({ inside.x - 5000.0f, inside.y });
    EXPECT_EQ (editor.getCropRect().left, area.left);
    EXPECT_FLOAT_EQ (editor.getCropRect().right - editor.getCropRect().left, crop.right - crop.left);
    const auto moved = editor.getCropRect();

    // Top-left towards the bottom-right corner: stops 20 px short, then squared.
    editor.pressAt ({ moved.left + 3.0f, moved.top + 3.0f });
    EXPECT_EQ (editor.getDragMode(), 1);
    editor.dragTo ({ moved.right - 10.0f, moved.bottom - 10.0f });
    EXPECT_EQ (editor.getCropRect().right, moved.right);
    EXPECT_EQ (editor.getCropRect().bottom, moved.bottom);
    // The right and bottom stay put while the width and height settle at the 20-unit minimum.
    EXPECT_FLOAT_EQ (editor.getCropRect().right - editor.getCropRect().left, 20.0f);
    EXPECT_FLOAT_EQ (editor.getCropRect().bottom - editor.getCropRect().top, 20.0f);

    // Outside the rectangle and its corners nothing is grabbed.
    editor.pressAt ({ area.right - 2.0f, area.bottom - 2.0f });
    EXPECT_EQ (editor.getDragMode(), 0);
    const auto before = editor.getCropRect();
    editor.dragTo ({ area.left, area.top });
    EXPECT_EQ (editor.getCropRect(), before);
}

TEST (AspectCrop, AWideReferenceOnAWidePictureStaysInsideIt)
{
    CropScene scene;
    auto* panel = scene.open (1600, 400, 3, 2);
    ASSERT_NE (panel, nullptr);
    const auto crop = panel->getCropEditor()->getCropRect();
    const auto area = panel->getCropEditor()->getImageArea();
    EXPECT_GE (crop.top, area.top);
    EXPECT_LE (crop.bottom, area.bottom);
    // A 4:1 picture limits the crop by its height, which must stay inside the image area while
    // keeping 3/2 = 1.5 within 0.02.
    EXPECT_NEAR ((crop.right - crop.left) / (crop.bottom - crop.top), 1.5f, 0.02f);
}

TEST (AspectCrop, TheInitialCropIsKeptAndApplyingOwnedCropsHandsThemOver)
{
    CropScene scene;
    scene.owner.keep = true;
    const SxRect initial (100, 100, 500, 300);
    auto* panel = scene.open (1000, 1000, 2, 1, &initial);
    ASSERT_NE (panel, nullptr);

    SxRect r;
    panel->getCropRectInImagePixels (r);
    EXPECT_NEAR (r.left, 100.0f, 3.0f);
    EXPECT_NEAR (r.right, 500.0f, 3.0f);

    panel->controlChanged (panel->getApplyButton());
    ASSERT_NE (scene.owner.kept, nullptr);
    EXPECT_EQ (scene.owner.kept->getReferenceCount(), 1);
    // The initial rectangle spans 100 to 500 inclusive, so 401 pixels wide.
    EXPECT_NEAR (scene.owner.size.x, 401, 4);
}

TEST (AspectCrop, DismissingOrEscapeDropsThePictureAndTellsNobody)
{
    for (bool escape : { false, true })
    {
        CropScene scene;
        auto* panel = scene.open (300, 200, 1, 1);
        ASSERT_NE (panel, nullptr);

        if (escape)
            panel->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            panel->getCallOut()->mouseUpWhenModal();

        // Right after dismissing or escape, the panel already holds no source picture.
        EXPECT_EQ (panel->getSourceImage(), nullptr);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.safe == nullptr; }, 5000));
        EXPECT_EQ (scene.owner.calls, 0);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }
}

TEST (AspectCrop, WithoutAPictureThePanelIsGone)
{
    CropScene scene;
    auto* panel = new CropWithAspectController (&scene.owner);
    juce::Component::SafePointer<CropWithAspectController> safe (panel);
    // With no picture, openCropPanel returns false and the panel deletes itself at once, so the
    // SafePointer is cleared without any message pumping.
    EXPECT_FALSE (panel->openCropPanel (nullptr, nullptr, nullptr, &scene.anchor));
    EXPECT_EQ (safe, nullptr);
}
