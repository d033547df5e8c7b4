/*
 * Window-level and direct tests of the crop feature. The fixture starts the main component in a
 * 1024 x 700 virtual desktop window and drives it through the peer with mouse clicks and key
 * presses: it opens a photograph, opens the crop panel, picks a shape or frame, then applies,
 * saves, reopens or dismisses it. Its helpers keep the order the tests need: wait for rendering to
 * finish after opening, read the panel back after the crop click, and wait for the panel to close
 * and the re-render to end after Apply. Cropped results are checked against the unedited pixels
 * with a sampled RMS difference over a smooth gradient image. Other tests cover a missing, damaged
 * or unwritable swap file, and exercise the crop editor's drags and shapes and
 * GenericAppCrop::pixelArea directly, without a window.
 */
#include "StartedWindow.h"
#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "core/storage/SxWriteErrors.h"
#include "shell/CropController.h"
#include "shell/CropFlow.h"
#include "shell/OstrelleAppComponent.h"
#include "document/DocumentSession.h"
#include "document/SxDocumentFiles.h"
#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace
{
    /** A photograph of smooth gradients (no edges), so a crop a pixel off still
        matches closely while one in the wrong place does not. */
    juce::File writeGradientPhotograph (const juce::File& file, int w, int h)
    {
        // Not cleared on creation, which is harmless because the loop below sets every pixel.
        juce::Image image (juce::Image::RGB, w, h, false);

        // Red rises with x and green with y, from 0 to just under 255, while blue swings between
        // 28 and 228 along the diagonals; for example, red at x = 2000 of 4000 is 2000 * 255 /
        // 4000 = 127.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / w), (juce::uint8) (y * 255 / h),
                                                      (juce::uint8) (128 + 100 * std::sin ((float) (x + y) / 300.0f))));

        // Deleted first, because a juce::FileOutputStream on an existing file writes at its end
        // rather than replacing it.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }

    /** Root-mean-square difference of the colour channels of b and the area of a
        starting at (ax, ay) over b's size. */
    double rmse (const SxImageRgbaBytes& a, int ax, int ay, const SxImageRgbaBytes& b)
    {
        // The caller must keep the area from (ax, ay) over b's size inside a, since every sampled
        // pixel of b is paired with one of a.
        double sum = 0;
        juce::int64 n = 0;

        // Every third pixel in each direction is sampled, so a 2400 x 2400 crop compares 800 x 800
        // pixels, and n counts three channels for each.
        for (int y = 0; y < b.height; y += 3)
            for (int x = 0; x < b.width; x += 3)
            {
                const auto p = a.getPixel (ax + x, ay + y), q = b.getPixel (x, y);
                const int d[3] = { p.r - q.r, p.g - q.g, p.b - q.b };

                for (int v : d)
                    sum += v * v;

                n += 3;
            }

        // Averaged over every sampled channel; a result under 2.0 means the images differ on
        // average by about two levels out of 255.
        return std::sqrt (sum / (double) n);
    }

    // Returns saveTarget whatever file is proposed, so saveImage writes there with no dialog; the
    // test sets saveTarget before it saves.
    struct SavingComponent  : OstrelleAppComponent
    {
        juce::File chooseSaveFile (const juce::File&) override    { return saveTarget; }
        juce::File saveTarget;
    };

    /** The main component in a 1024 x 700 window on the virtual desktop, started up. */
    struct CropWindowTest  : ::testing::Test
    {
        // Waits, for up to 60000, until no render is running and the controls are enabled again,
        // so that the image and buttons are settled before the test reads them.
        void open (const juce::File& file)
        {
            ASSERT_TRUE (component.getDocuments().open (file, false));
            ASSERT_TRUE (pumpMessagesUntil ([this] { return ! component.isRenderRunning() && component.areControlsEnabled(); }, 60000));
        }

        juce::Point<int> centreOf (juce::Component& c)
        {
            // The mouse driver works in window coordinates, so the component's own bounds are
            // mapped into the window before their centre is taken.
            return window.getLocalArea (&c, c.getLocalBounds()).getCentre();
        }

        /** The crop button clicked through the peer; the panel, or null. */
        CropController* clickCrop()
        {
            // Pumping after the click lets any queued work from opening the panel run before the
            // panel is read back; null means the crop was refused.
            mouse.click (centreOf (*component.cropButton));
            pumpPendingMessages();
            return component.getCrop().getPanel();
        }

        void clickApply()
        {
            // The panel must already be open. The wait covers both the panel closing and the
            // render that puts the cropped image in place.
            auto* panel = component.getCrop().getPanel();
            mouse.click (centreOf (*panel->getApplyButton()));
            pumpMessagesUntil ([this] { return component.getCrop().getPanel() == nullptr
                                                 && ! component.isRenderRunning() && component.areControlsEnabled(); }, 60000);
        }

        bool panelGone()
        {
            // True only when the panel has closed and nothing is left modal, within 3000.
            return pumpMessagesUntil ([this] { return component.getCrop().getPanel() == nullptr
                                                        && juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000);
        }

        // Members are built in this order: the temporary home before the window, the window before
        // the started component, and the mouse last, bound to the same window.
        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        StartedWindow<SavingComponent> started { window };
        SavingComponent& component = *started;
        MouseDriver mouse { window };
    };

    void expectRelative (const SxRect& r, SxRect expected, float tolerance)
    {
        // Each edge is compared separately, so a failure names the edge that is off.
        EXPECT_NEAR (r.left, expected.left, tolerance);
        EXPECT_NEAR (r.top, expected.top, tolerance);
        EXPECT_NEAR (r.right, expected.right, tolerance);
        EXPECT_NEAR (r.bottom, expected.bottom, tolerance);
    }
}

//==============================================================================
TEST_F (CropWindowTest, SquareCropAppliesSavesAndReopensOnTheWholeOriginal)
{
    // 4000 x 3000, so the centred 80 % square works out to whole pixels.
    const auto original = writeGradientPhotograph (home.temp.getFolder().getChildFile ("big.png"), 4000, 3000);
    open (original);
    // Copied before any crop, to serve as the reference for the pixels.
    SxImageRgbaBytes unedited (*component.getFullSizeImage());

    auto* panel = clickCrop();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), CropController::sideFor (1024, 700));
    EXPECT_EQ (panel->getSourceImage()->width, 4000);
    // While the panel is open, the main controls stay disabled.
    EXPECT_FALSE (component.areControlsEnabled());
    int shape = -1;
    // A first crop covers the whole photograph, in relative coordinates from 0 to 1.
    expectRelative (panel->getCropRect (shape), { 0, 0, 1, 1 }, 1.0e-6f);

    // "Square" through the peer: a centred square of 80 % of the height.
    mouse.click (centreOf (*panel->getShapeSegments()->getButtons()[1]));
    pumpPendingMessages();
    // 80 % of the 3000 px height is 2400 px, centred: left = (4000 − 2400) / 2 = 800 → 0.2, right
    // 3200 → 0.8, top 300 → 0.1, bottom 2700 → 0.9.
    expectRelative (panel->getCropRect (shape), { 0.2f, 0.1f, 0.8f, 0.9f }, 0.003f);
    EXPECT_EQ (shape, 1);

    clickApply();
    auto* cropped = component.getFullSizeImage();
    ASSERT_NE (cropped, nullptr);
    EXPECT_NEAR (cropped->width, 2400, 2);
    EXPECT_NEAR (cropped->height, 2400, 2);
    // The crop's top-left corner in the original is at (800, 300), which is where it is compared.
    EXPECT_LT (rmse (unedited, 800, 300, *cropped), 2.0);
    EXPECT_TRUE (component.areControlsEnabled());
    // Applying a crop adds nothing to the undo history, yet the document counts as changed.
    EXPECT_FALSE (component.getUndoHistory().canUndo());
    EXPECT_TRUE (component.getDocuments().hasUnsavedChanges()) << "a crop alone is an unsaved edit";

    component.saveTarget = home.temp.getFolder().getChildFile ("saved.png");
    component.saveImage();
    EXPECT_FALSE (component.getDocuments().hasUnsavedChanges());
    SxDocumentFiles::Photograph saved;
    juce::String error;
    // Reads the written file back, so the saved photograph, and not just the in-memory one, has
    // the cropped size.
    ASSERT_TRUE (SxDocumentFiles::readPhotograph (component.saveTarget, saved, error)) << error;
    EXPECT_NEAR (saved.image->width, 2400, 2);
    EXPECT_NEAR (saved.image->height, 2400, 2);

    // Reopened: the whole original again, with the applied rectangle and shape.
    panel = clickCrop();
    ASSERT_NE (panel, nullptr);
    // Reopening starts from the whole 4000 x 3000 original, not the cropped 2400 square, with the
    // applied rectangle and shape restored.
    EXPECT_EQ (panel->getSourceImage()->width, 4000);
    EXPECT_EQ (panel->getSourceImage()->height, 3000);
    expectRelative (panel->getCropRect (shape), component.getCrop().getRememberedRect(), 0.003f);
    EXPECT_EQ (shape, 1);
    EXPECT_EQ (panel->getShapeSegments()->getSelectedSegment(), 1);

    // The crop undone: the whole rectangle gives the whole photograph back.
    panel->setCropRect ({ 0, 0, 1, 1 }, 0);
    clickApply();
    ASSERT_NE (component.getFullSizeImage(), nullptr);
    EXPECT_EQ (component.getFullSizeImage()->width, 4000);
    EXPECT_EQ (component.getFullSizeImage()->height, 3000);
    EXPECT_EQ (rmse (unedited, 0, 0, *component.getFullSizeImage()), 0.0);
}

TEST_F (CropWindowTest, EscapeAndAClickOutsideCloseWithoutCropping)
{
    open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 400, 300));
    auto* before = component.getFullSizeImage();
    // The completed render count, taken here, shows at the end that neither way of closing started
    // a render.
    const int renders = component.getCompletedRenderCount();

    for (int pass = 0; pass < 2; ++pass)
    {
        auto* panel = clickCrop();
        ASSERT_NE (panel, nullptr);
        // A shape change gives the panel an edit that closing must discard.
        panel->getEditor()->setShape (1);

        if (pass == 0)
        {
            // Escape reaches the panel only if it holds keyboard focus.
            ASSERT_TRUE (panel->hasKeyboardFocus (false));
            window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        }
        else
        {
            // The point (20, 650) lies outside the panel, near the bottom-left of the window.
            mouse.click ({ 20, 650 });
        }

        ASSERT_TRUE (panelGone()) << "pass " << pass;
        EXPECT_EQ (component.getFullSizeImage(), before);
        EXPECT_EQ (component.getFullSizeImage()->width, 400);
        EXPECT_TRUE (component.areControlsEnabled());
        // Closing without applying leaves nothing remembered, and the image pointer stays the same
        // one.
        EXPECT_TRUE (component.getCrop().getRememberedRect().isEmpty());
    }

    EXPECT_EQ (component.getCompletedRenderCount(), renders);
}

TEST_F (CropWindowTest, WithoutTheSwapFileTheUserIsToldAndTheDocumentStays)
{
    open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 400, 300));
    auto* before = component.getFullSizeImage();

    for (int damage = 0; damage < 2; ++damage)
    {
        const auto swap = SxImageRgbaBytes::getDataFile (DocumentSession::uneditedSwapFileName);
        // Pass 0 deletes the swap file and pass 1 replaces it with a single byte; either way the
        // crop must refuse, return no panel and leave the document untouched.
        damage == 0 ? (void) swap.deleteFile() : (void) swap.replaceWithText ("\x10");

        EXPECT_EQ (clickCrop(), nullptr);
        EXPECT_TRUE (component.getDocuments().getLastError().contains ("could not be read back")) << component.getDocuments().getLastError();
        EXPECT_EQ (component.getFullSizeImage(), before);
        EXPECT_EQ (before->width, 400);
        EXPECT_EQ (before->height, 300);
        EXPECT_TRUE (component.areControlsEnabled());

        // The one modal thing is the alert telling the user; it goes with a click on OK.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Cannot Crop");
        alert->exitModalState (0);      // deleted by the modal manager, as it was shown
        EXPECT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000));
    }
}

TEST_F (CropWindowTest, WhenTheSwapFileCannotBeWrittenTheCropWorksFromMemoryAndTheAlertKeepsThePathWhole)
{
    // Clears pending messages, then resets the count of unattended write failures, so that nothing
    // from before affects the alert; it is reset again at the end.
    pumpPendingMessages();
    SxWriteErrors::resetUnattendedFailuresForTests();
    const auto photo = writeGradientPhotograph (home.temp.getFolder().getChildFile ("photo.png"), 400, 300);
    const auto swap = SxImageRgbaBytes::getDataFile (DocumentSession::uneditedSwapFileName);

    // Every write into the settings folder finds the disk full while the photograph opens.
    ::setenv ("OSTRELLE_TEST_FULL_DISK", swap.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    open (photo);
    ::unsetenv ("OSTRELLE_TEST_FULL_DISK");
    EXPECT_FALSE (swap.exists());

    // The user hears of it once, the file and its folder named whole: every name of the
    // path stays on one line of the alert.
    SxAlertComponent* alert = nullptr;
    SxAlertPaintComponent* message = nullptr;
    // Searches the component's children for the alert named writeFailedAlert and for its paint
    // child, keeping the last match found.
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        for (auto* child : component.getChildren())
            if (auto* a = dynamic_cast<SxAlertComponent*> (child); a != nullptr && a->getName() == "writeFailedAlert")
                for (auto* part : a->getChildren())
                    if (auto* paint = dynamic_cast<SxAlertPaintComponent*> (part))
                        std::tie (alert, message) = std::make_pair (a, paint);

        return message != nullptr;
    }, 10000));

    EXPECT_TRUE (message->text.contains (swap.getFullPathName().quoted())) << message->text;
    EXPECT_TRUE (message->text.contains ("the disk is full")) << message->text;
    // Laid out at the message's own size, to get the lines as they are drawn.
    const auto lines = SxAlertPaintComponent::layOut (message->text, (float) message->getWidth(), (float) message->getHeight()).lines;

    // The path is split on "/", and each non-empty name must appear whole on one of the lines.
    for (auto& name : juce::StringArray::fromTokens (swap.getFullPathName(), "/", {}))
        if (name.isNotEmpty())
        {
            EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&name] (const juce::String& l) { return l.contains (name); }))
                << name << " is broken across lines: " << lines.joinIntoString ("|");
        }

    juce::Component::SafePointer<SxAlertComponent> safeAlert (alert);
    // Waits for the alert to settle at y −25, or to vanish; it must still exist so that its Done
    // button can be clicked.
    pumpMessagesUntil ([&] { return safeAlert == nullptr || safeAlert->getY() == -25; }, 10000);
    ASSERT_NE (safeAlert, nullptr);
    safeAlert->getDoneButton()->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return safeAlert == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr
                                                   && component.areControlsEnabled(); }, 10000));

    // The crop works from the unedited photograph kept in memory, twice over (every crop
    // starts from it again).
    std::unique_ptr<SxImageRgbaBytes> original (component.getFullSizeImage()->createCopy());

    // Each rectangle is half the width and half the height: 200 x 150 of 400 x 300, taken from
    // (100, 75) and then from (200, 0) of the same original.
    for (const SxRect r : { SxRect (0.25f, 0.25f, 0.75f, 0.75f), SxRect (0.5f, 0.0f, 1.0f, 0.5f) })
    {
        auto* panel = clickCrop();
        ASSERT_NE (panel, nullptr) << component.getDocuments().getLastError();
        EXPECT_EQ (panel->getSourceImage()->width, 400);
        panel->setCropRect (r, 0);
        clickApply();

        auto* cropped = component.getFullSizeImage();
        ASSERT_NE (cropped, nullptr);
        EXPECT_NEAR (cropped->width, 200, 2);
        EXPECT_NEAR (cropped->height, 150, 2);
        EXPECT_LT (rmse (*original, (int) (r.left * 400), (int) (r.top * 300), *cropped), 2.0);
    }

    // No swap file is written by cropping from memory either.
    EXPECT_FALSE (swap.exists());
    SxWriteErrors::resetUnattendedFailuresForTests();
}

TEST_F (CropWindowTest, ANewPhotographForgetsTheRememberedCrop)
{
    const auto first = document_test::writePhotograph (home.temp.getFolder().getChildFile ("a.jpg"), 400, 300);
    open (first);

    auto* panel = clickCrop();
    ASSERT_NE (panel, nullptr);
    panel->setCropRect ({ 0.25f, 0.25f, 0.75f, 0.75f }, 0);
    clickApply();
    // An applied crop is remembered for the photograph that is open.
    EXPECT_FALSE (component.getCrop().getRememberedRect().isEmpty());
    EXPECT_NEAR (component.getFullSizeImage()->width, 200, 2);

    open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("b.jpg"), 300, 200));
    // Opening another photograph clears the remembered rectangle, so the panel starts whole, with
    // shape 0.
    EXPECT_TRUE (component.getCrop().getRememberedRect().isEmpty());
    panel = clickCrop();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getSourceImage()->width, 300);
    int shape = -1;
    expectRelative (panel->getCropRect (shape), { 0, 0, 1, 1 }, 1.0e-6f);
    EXPECT_EQ (shape, 0);
    window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (panelGone());
}

//==============================================================================
TEST (CropEditor, DragsKeepTheFrameOnThePhotographAndItsShape)
{
    // The editor is tested without a window, using a panel built at 466 x 466 over an 800 x 600
    // image.
    SxUiImages::useResourceStore();
    SxImageRgbaBytes photo (800, 600);
    CropController panel (&photo, nullptr);
    panel.setSize (466, 466);
    panel.buildUI();
    auto& editor = *panel.getEditor();
    const auto area = editor.getPlacement();
    ASSERT_FALSE (area.isEmpty());
    // The frame starts equal to the placement of the photograph in the editor.
    EXPECT_EQ (editor.getFrame(), area);

    // A corner stops 20 px from the opposite edges.
    editor.pressAt ({ area.left + 2.0f, area.top + 2.0f });
    ASSERT_EQ (editor.getDragMode(), 1);
    editor.dragTo ({ area.right - 5.0f, area.bottom - 5.0f });
    EXPECT_FLOAT_EQ (editor.getFrame().left, area.right - 20.0f);
    EXPECT_FLOAT_EQ (editor.getFrame().top, area.bottom - 20.0f);

    // Moving never leaves the photograph.
    panel.setCropRect ({ 0.2f, 0.2f, 0.6f, 0.6f }, 0);
    const auto frame = editor.getFrame();
    editor.pressAt ({ (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2 });
    // A press in the middle of the frame gives drag mode 5. A drag far off the area pins the frame
    // to the left and bottom of the placement and keeps its width.
    ASSERT_EQ (editor.getDragMode(), 5);
    editor.dragTo ({ -4000.0f, 9000.0f });
    EXPECT_FLOAT_EQ (editor.getFrame().left, area.left);
    EXPECT_FLOAT_EQ (editor.getFrame().bottom, area.bottom);
    EXPECT_FLOAT_EQ (editor.getFrame().right - editor.getFrame().left, frame.right - frame.left);

    // Square: a corner drag keeps the smaller of the two dragged sides on both.
    panel.setCropRect ({ 0, 0, 1, 1 }, 0);
    panel.getEditor()->setShape (1);
    const auto square = editor.getFrame();
    EXPECT_NEAR (square.right - square.left, square.bottom - square.top, 1.0f);
    // A press on the bottom-right corner gives drag mode 4. Dragging to 150 wide and 90 tall
    // leaves a 90 x 90 square, the smaller side of the two.
    editor.pressAt ({ square.right, square.bottom });
    ASSERT_EQ (editor.getDragMode(), 4);
    editor.dragTo ({ square.left + 150.0f, square.top + 90.0f });
    EXPECT_FLOAT_EQ (editor.getFrame().right - editor.getFrame().left, 90.0f);
    EXPECT_FLOAT_EQ (editor.getFrame().bottom - editor.getFrame().top, 90.0f);

    // A press outside the frame does nothing.
    editor.pressAt ({ 1.0f, 1.0f });
    // A press at (1, 1) lies outside the frame, so the drag mode is 0.
    EXPECT_EQ (editor.getDragMode(), 0);
}

TEST (CropEditor, ShapeChangesGiveCentredFramesOfEightyPercent)
{
    SxUiImages::useResourceStore();
    // The third case gives shape 3 on a square photograph a frame 0.8 wide and 0.8 / 1.5 ≈ 0.533
    // tall, that is 800 x 533 px, centred vertically.
    const struct { int w, h, shape; SxRect expected; } cases[] = {
        { 4000, 3000, 1, { 0.2f, 0.1f, 0.8f, 0.9f } },      // landscape to square: 80 % of the height
        { 3000, 4000, 1, { 0.1f, 0.2f, 0.9f, 0.8f } },      // portrait to square: 80 % of the width
        { 1000, 1000, 3, { 0.1f, 0.5f - 0.4f / 1.5f, 0.9f, 0.5f + 0.4f / 1.5f } },
        { 4000, 3000, 0, { 0.0f, 0.0f, 1.0f, 1.0f } },      // custom changes nothing
    };

    for (auto& c : cases)
    {
        SxImageRgbaBytes photo (c.w, c.h);
        CropController panel (&photo, nullptr);
        panel.setSize (512, 512);
        panel.buildUI();
        panel.getEditor()->setShape (c.shape);
        int shape = -1;
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h) + " shape " + juce::String (c.shape));
        expectRelative (panel.getCropRect (shape), c.expected, 0.003f);
        EXPECT_EQ (shape, c.shape);
    }
}

TEST (CropEditor, PixelAreasStayInsideThePhotograph)
{
    // 0.2 to 0.8 of 4000 gives x 800 and width 2400, and 0.1 to 0.9 of 3000 gives y 300 and height
    // 2400. Edges outside 0 to 1 are held to the photograph. An inverted rectangle, or one at (1,
    // 1), still yields one pixel inside.
    const struct { SxRect r; juce::Rectangle<int> expected; } cases[] = {
        { { 0, 0, 1, 1 },                  { 0, 0, 4000, 3000 } },
        { { 0.2f, 0.1f, 0.8f, 0.9f },      { 800, 300, 2400, 2400 } },
        { { -0.5f, -1, 2, 3 },             { 0, 0, 4000, 3000 } },        // held inside
        { { 0.5f, 0.5f, 0.2f, 0.2f },      { 2000, 1500, 1, 1 } },        // inverted: one pixel
        { { 1, 1, 1, 1 },                  { 3999, 2999, 1, 1 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (GenericAppCrop::pixelArea (4000, 3000, c.r), c.expected);

    // A photograph with zero width gives an empty area.
    EXPECT_TRUE (GenericAppCrop::pixelArea (0, 10, { 0, 0, 1, 1 }).isEmpty());
}

TEST_F (CropWindowTest, ACornerDraggedThroughThePeerCutsThatMuchOff)
{
    open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 400, 300));
    auto* panel = clickCrop();
    ASSERT_NE (panel, nullptr);
    auto& editor = *panel->getEditor();
    const auto area = editor.getPlacement();
    // The editor's width in whole pixels, rounded down: a width of 399.6 gives (int) 400.6 − 1 =
    // 399.
    const float extent = (float) ((int) (area.right - area.left + 1.0f) - 1);

    // The bottom-right handle, 100 editor pixels to the left and 50 up.
    const auto corner = window.getLocalPoint (&editor, juce::Point<float> (area.right, area.bottom)).roundToInt();
    mouse.move (corner, 1000);
    mouse.down (corner);
    mouse.drag (corner.translated (-50, -25));
    mouse.drag (corner.translated (-100, -50));
    mouse.up (corner.translated (-100, -50));
    EXPECT_EQ (editor.getDragMode(), 4);
    int shape = -1;
    const auto r = panel->getCropRect (shape);
    // Moving 100 editor pixels left takes 100 / extent of the width off the right edge, while the
    // left edge stays at 0.
    EXPECT_NEAR (r.right, 1.0f - 100.0f / extent, 0.01f);
    EXPECT_FLOAT_EQ (r.left, 0.0f);

    clickApply();
    ASSERT_NE (component.getFullSizeImage(), nullptr);
    EXPECT_NEAR (component.getFullSizeImage()->width, 400.0f * (1.0f - 100.0f / extent), 2.0f);
    // The custom shape lets the 50 px upward drag cut the height as well.
    EXPECT_LT (component.getFullSizeImage()->height, 300);
}
