/*
 * Tests SegmentController, a row of segment buttons built from queued texts and tooltips, and
 * SxScrollingSegmentController, which puts its segments in a scroller between two arrow buttons.
 * Each test queues segments and calls buildSegments to create the button row, then checks
 * geometry, labels, selection and the callback. Changing a text rebuilds the row, while a plain
 * resize does not. The drawing test registers a differently coloured picture for every segment
 * piece in a small set and a phone set, then reads a component snapshot to see which piece was
 * drawn where.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SegmentController.h"

namespace
{
    struct Recorder  : SegmentControllerCallback
    {
        // Records each notification's index and controller in call order.
        void segmentChanged (int index, juce::Component* controller) override
        {
            indexes.add (index);
            senders.add (controller);
        }

        juce::Array<int> indexes;
        juce::Array<juce::Component*> senders;
    };

    /** Each piece gets a colour of its own, so snapshots show which piece sits where. */
    juce::Colour pieceColour (int n)    { return juce::Colour ((juce::uint8) (20 + n * 9), (juce::uint8) (200 - n * 7), 90); }

    // Fourteen suffixes; registerPieces and colourOf walk this list in the same order, so position
    // n gives a piece its colour.
    const char* const pieceSuffixes[] = { "L_left", "L_right", "L_left-active", "L_right-active",
                                          "C_left", "C_right", "C_left_active", "C_right_active",
                                          "R_left", "R_right", "R_left_active", "R_right_active",
                                          "center", "center_active" };

    void registerPieces()
    {
        int n = 0;

        for (auto* suffix : pieceSuffixes)
        {
            // Small pieces are 44 high and phone pieces 54, both 12 wide; phone colours start 14
            // further along, so no two pictures share a colour.
            registerTestImage (juce::String ("seg_small_") + suffix, 12, 44, pieceColour (n));
            registerTestImage (juce::String ("seg_phone_") + suffix, 12, 54, pieceColour (n + 14));
            ++n;
        }
    }

    // Maps a suffix back to the colour registerPieces gave it; an unknown suffix gives a default
    // colour.
    juce::Colour colourOf (bool phone, const char* suffix)
    {
        int n = 0;

        for (auto* s : pieceSuffixes)
        {
            if (juce::String (s) == suffix)
                return pieceColour (phone ? n + 14 : n);
            ++n;
        }

        return {};
    }

    /** The centre of a segment button in window coordinates. */
    juce::Point<int> centreOf (juce::Component& button, DesktopWindow& window)
    {
        // The button's centre in window coordinates, for MouseDriver clicks.
        return window.getLocalPoint (&button, button.getLocalBounds().getCentre());
    }
}

TEST (SegmentController, LaysSegmentsOutOverTheWidth)
{
    struct Case { bool fill; int count; int width; std::vector<int> xs, widths; };
    // Without fill, three segments in 300 px are 96 wide, the last stretched to the right edge
    // (192 + 108 = 300), and a single segment is 290. With fill the segments share the width
    // equally, and any remainder, as at 301, goes to the last one.
    const Case cases[] = {
        { false, 3, 300, { 0, 96, 192 }, { 96, 96, 108 } },
        { true, 3, 300, { 0, 100, 200 }, { 100, 100, 100 } },
        { false, 1, 300, { 0 }, { 290 } },
        { true, 1, 300, { 0 }, { 300 } },
        { true, 3, 301, { 0, 100, 200 }, { 100, 100, 101 } },
    };

    for (auto& c : cases)
    {
        SegmentController controller (c.fill);
        controller.setSize (c.width, 30);
        // Empty text, so each label shows its 1-based position.
        controller.addSegments ({}, c.count);
        controller.buildSegments();

        const auto& buttons = controller.getButtons();
        ASSERT_EQ (buttons.size(), c.xs.size());

        for (size_t i = 0; i < buttons.size(); ++i)
        {
            EXPECT_EQ (buttons[i]->getX(), c.xs[i]) << c.fill << " " << i;
            EXPECT_EQ (buttons[i]->getWidth(), c.widths[i]) << c.fill << " " << i;
            EXPECT_EQ (buttons[i]->getName(), juce::String ((int) i));

            auto* label = buttons[i]->getChildComponent (0);
            ASSERT_NE (label, nullptr);
            EXPECT_EQ (label->getName(), "SxSegmentButtonsLabel");
            EXPECT_EQ (dynamic_cast<juce::Label*> (label)->getText(), juce::String ((int) i + 1));
        }

        // The first button is a left piece and, when there is more than one, the last is a right
        // piece.
        EXPECT_NE (dynamic_cast<SxSegmentLeftButton*> (buttons.front()), nullptr);

        if (c.count > 1)
        {
            EXPECT_NE (dynamic_cast<SxSegmentRightButton*> (buttons.back()), nullptr);
        }

        // Building selects the first segment.
        EXPECT_EQ (controller.getSelectedSegment(), 0);

        // A resize keeps the row: the owner rebuilds.
        controller.setSize (c.width + 50, 30);
        EXPECT_EQ (buttons.back()->getRight(), c.xs.back() + c.widths.back());
    }
}

TEST (SegmentController, TextsTooltipsAndRebuilds)
{
    SegmentController controller (true);
    controller.setSize (200, 20);
    controller.defaultTooltip = "Pick one";
    controller.addSegments ("Normal", 1);
    controller.addSegments ("Strong", 1);
    controller.addSegments ({}, 1);
    // The tooltip goes to the first segment only; the segments without one fall back to
    // defaultTooltip.
    controller.addSegmentTooltip ("First");
    controller.buildSegments();

    ASSERT_EQ (controller.getButtons().size(), 3u);
    EXPECT_EQ (controller.getButtons()[0]->getTooltip(), "First");
    EXPECT_EQ (controller.getButtons()[2]->getTooltip(), "Pick one");
    EXPECT_EQ (dynamic_cast<juce::Label*> (controller.getButtons()[2]->getChildComponent (0))->getText(), "3");

    controller.setSelectedSegment (1);
    // Changing a text rebuilds the row, which resets the selection from 1 to 0.
    controller.setSegmentText (1, "Soft");
    ASSERT_EQ (controller.getButtons().size(), 3u);
    EXPECT_EQ (dynamic_cast<juce::Label*> (controller.getButtons()[1]->getChildComponent (0))->getText(), "Soft");
    EXPECT_EQ (controller.getSelectedSegment(), 0);
    EXPECT_EQ (controller.getNumChildComponents(), 1);    // the old row went

    // An index past the end is ignored, and the row is not rebuilt.
    controller.setSegmentText (9, "Out of range");
    EXPECT_EQ (controller.getButtons().size(), 3u);

    controller.clearSegments();
    EXPECT_TRUE (controller.getButtons().empty());
    // Clearing drops the buttons and the selection; -1 means none.
    EXPECT_EQ (controller.getSelectedSegment(), -1);

    // No segments: an empty row, nothing selected, no division by the count.
    controller.buildSegments();
    EXPECT_TRUE (controller.getButtons().empty());
    EXPECT_EQ (controller.getSelectedSegment(), -1);
    // With no segments, a selection request leaves the value at -1.
    controller.setSelectedSegment (0);
    EXPECT_EQ (controller.getSelectedSegment(), -1);
}

TEST (SegmentController, SelectingClampsOnlyInThePlainController)
{
    SegmentController plain (false);
    plain.setSize (300, 30);
    plain.addSegments ({}, 3);
    plain.buildSegments();

    SxScrollingSegmentController scrolling (false);
    scrolling.setSize (300, 30);
    for (auto* name : { "a", "b", "c" })
        scrolling.addSegment (name);
    scrolling.buildSegments();

    struct Step { int index; int plainAfter; int scrollingAfter; };
    // Each step sets both controllers. The plain one moves an index past the end to the last
    // segment (7 and 3 both give 2) but does not apply -1. The scrolling one keeps its selection
    // for any index outside 0 to 2.
    const Step steps[] = { { 1, 1, 1 }, { 7, 2, 1 }, { -1, 2, 1 }, { 0, 0, 0 }, { 3, 2, 0 } };

    for (auto& s : steps)
    {
        plain.setSelectedSegment (s.index);
        scrolling.setSelectedSegment (s.index);
        EXPECT_EQ (plain.getSelectedSegment(), s.plainAfter) << s.index;
        EXPECT_EQ (scrolling.getSelectedSegment(), s.scrollingAfter) << s.index;
    }
}

TEST (SegmentController, ClicksNotifyOncePerChange)
{
    registerPieces();
    DesktopWindow window (400, 100);
    MouseDriver mouse (window);
    Recorder recorder;

    SegmentController controller (false);
    window.addAndMakeVisible (controller);
    controller.setBounds (10, 10, 300, 30);
    controller.addSegments ({}, 3);
    controller.buildSegments();

    // Set directly by the owner; a controller without one just selects.
    auto& buttons = controller.getButtons();
    mouse.click (centreOf (*buttons[1], window));
    EXPECT_EQ (controller.getSelectedSegment(), 1);

    controller.callback = &recorder;
    mouse.click (centreOf (*buttons[2], window));
    mouse.click (centreOf (*buttons[2], window));    // the selected one: nothing
    // Only the change to 2 was reported, with the controller as sender.
    EXPECT_EQ (recorder.indexes, juce::Array<int> ({ 2 }));
    EXPECT_EQ (recorder.senders, juce::Array<juce::Component*> ({ &controller }));

    // Its own flag off: clicks change nothing, drawing stays.
    controller.setEnabled (false);
    EXPECT_TRUE (controller.isEnabled());
    mouse.click (centreOf (*buttons[0], window));
    // The click on segment 0 left the selection at 2 and sent nothing.
    EXPECT_EQ (controller.getSelectedSegment(), 2);
    EXPECT_EQ (recorder.indexes.size(), 1);

    controller.setEnabled (true);
    mouse.click (centreOf (*buttons[0], window));
    // Once re-enabled, a click on 0 is reported.
    EXPECT_EQ (recorder.indexes, juce::Array<int> ({ 2, 0 }));
}

TEST (SegmentController, ScrollingVariantNotifiesEveryClickAndArrowsOnlyScroll)
{
    registerPieces();
    for (auto* name : { "tool_arrowL", "tool_arrowL-hover", "tool_arrowL-down",
                        "tool_arrowR", "tool_arrowR-hover", "tool_arrowR-down" })
        registerTestImage (name, 60, 60);

    DesktopWindow window (400, 100);
    MouseDriver mouse (window);
    Recorder recorder;

    SxScrollingSegmentController controller (false);
    window.addAndMakeVisible (controller);
    controller.setBounds (0, 0, 200, 30);
    controller.segmentWidth = 60;
    for (auto* name : { "a", "b", "c", "d", "e" })
        controller.addSegment (name);
    controller.buildSegments();
    controller.callback = &recorder;

    // Disabled until the owner enables it.
    mouse.click (centreOf (*controller.getButtons()[1], window));
    EXPECT_TRUE (recorder.indexes.isEmpty());

    controller.setEnabled (true);
    mouse.click (centreOf (*controller.getButtons()[1], window));
    mouse.click (centreOf (*controller.getButtons()[1], window));    // again: notifies again
    // Unlike the plain controller, a repeat click on the selected segment notifies again.
    EXPECT_EQ (recorder.indexes, juce::Array<int> ({ 1, 1 }));

    // 300 px of segments in 140 px: only the right arrow shows at the start.
    auto* scroller = controller.getScroller();
    // Five 60-pixel segments make 300 px; the scroller gets the 200-pixel width less 30 px at each
    // side, so 140 px at x = 30.
    EXPECT_EQ (scroller->getBounds(), juce::Rectangle<int> (30, 0, 140, 30));
    EXPECT_TRUE (controller.getRightArrow()->isVisible());
    EXPECT_FALSE (controller.getLeftArrow()->isVisible());

    mouse.click (centreOf (*controller.getRightArrow(), window));
    // The right arrow scrolls by one segment width, 60 px, with the eased scroll; the left arrow
    // shows once the timer has stopped.
    EXPECT_TRUE (pumpMessagesUntil ([scroller] { return scroller->getViewPositionX() == 60; }, 3000));
    EXPECT_TRUE (pumpMessagesUntil ([scroller] { return ! scroller->isTimerRunning (SxScroller::easedScrollTimerId); }, 3000));
    EXPECT_TRUE (controller.getLeftArrow()->isVisible());

    mouse.click (centreOf (*controller.getLeftArrow(), window));
    // The left arrow scrolls back to 0 and hides again at the start.
    EXPECT_TRUE (pumpMessagesUntil ([scroller] { return scroller->getViewPositionX() == 0; }, 3000));
    EXPECT_FALSE (controller.getLeftArrow()->isVisible());

    // Arrows neither select nor notify.
    EXPECT_EQ (controller.getSelectedSegment(), 1);
    EXPECT_EQ (recorder.indexes.size(), 2);
}

TEST (SegmentController, CropStripSitsCentredWithoutArrows)
{
    for (int width : { 261, 400, 800 })
    {
        SxScrollingSegmentController controller (true);
        controller.setSize (width, 30);
        controller.segmentWidth = 100;
        controller.addSegment ("Custom");
        controller.addSegment ("Square");
        controller.buildSegments();

        EXPECT_FALSE (controller.getLeftArrow()->isVisible()) << width;
        EXPECT_FALSE (controller.getRightArrow()->isVisible()) << width;
        // With fill, two 100-pixel segments make a 200-pixel strip centred in the controller (x =
        // 100 at width 400), and neither arrow shows, even at 261.
        EXPECT_EQ (controller.getScroller()->getBounds(), juce::Rectangle<int> (width / 2 - 100, 0, 200, 30)) << width;
        EXPECT_EQ (controller.getScroller()->getComponentID(), "PresetScrollerComponent");

        // A second build replaces the first.
        controller.buildSegments();
        EXPECT_EQ (controller.getNumChildComponents(), 1) << width;
        EXPECT_EQ (controller.getButtons().size(), 2) << width;
    }
}

TEST (SegmentController, PiecesFollowHeightStateAndFrameworkEnablement)
{
    registerPieces();

    struct Case { int height; bool disabledParent; bool ownFlagOff; };
    // Heights 26 and 20 use the small pieces, 27 and 40 the phone pieces. Only the height-40 case
    // disables the parent; the height-20 case turns off the controller's own flag, which still
    // expects full opacity.
    const Case cases[] = { { 26, false, false }, { 27, false, false }, { 40, true, false }, { 20, false, true } };

    for (auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (300, c.height);
        SegmentController controller (true);
        parent.addAndMakeVisible (controller);
        controller.setBounds (0, 0, 300, c.height);
        controller.addSegments ({}, 3);
        controller.buildSegments();
        // Segment 2 is selected, so the right segment is drawn with the active pieces.
        controller.setSelectedSegment (2);

        if (c.disabledParent)
            parent.setEnabled (false);
        if (c.ownFlagOff)
            controller.setEnabled (false);

        const auto image = parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f);
        const bool phone = c.height >= 27;
        const int y = 1;    // above the caption
        // A disabled parent fades unselected pieces to alpha 102; otherwise every probe expects
        // full opacity.
        const juce::uint8 faded = c.disabledParent ? 102 : 255;

        struct Probe { int x; const char* suffix; juce::uint8 alpha; };
        // The 12-pixel pieces are drawn 6 px wide, so each 100-pixel segment has its left piece in
        // the first 6 columns, its right piece in the last 6 and the stretched centre piece
        // between them.
        const Probe probes[] = {
            { 0, "L_left", faded }, { 5, "L_left", faded }, { 6, "center", faded }, { 93, "center", faded },
            { 94, "L_right", faded }, { 99, "L_right", faded },
            { 100, "C_left", faded }, { 150, "center", faded }, { 199, "C_right", faded },
            // The selected right segment stays opaque even when faded.
            { 200, "R_left_active", 255 }, { 206, "center_active", 255 }, { 299, "R_right_active", 255 },
        };

        for (auto& p : probes)
        {
            const auto pixel = image.getPixelAt (p.x, y);
            // Halving the pieces resamples: their outermost columns may lose a level or two.
            EXPECT_NEAR (pixel.getAlpha(), p.alpha, 3) << c.height << " x " << p.x;

            // Only opaque probes are compared by colour, against the picture registered for that
            // height's set.
            if (p.alpha == 255)
            {
                const auto expected = colourOf (phone, p.suffix);
                EXPECT_NEAR (pixel.getRed(), expected.getRed(), 3) << c.height << " x " << p.x;
                EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), 3) << c.height << " x " << p.x;
            }
        }
    }
}
