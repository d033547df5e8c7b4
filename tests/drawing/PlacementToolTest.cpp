/*
 * Tests the placement tool and its centre-resize variant by sending real mouse and key events
 * through a desktop window's peer, then checking how the placements changed and what a recording
 * owner heard. Each test builds a Scene that wires a fake host, a recording owner, a test view and
 * the tool together before selecting the tool. The owner holds the placements and records every
 * report, selection, close request and delete key. Timed behaviour, such as the single report
 * after a run of arrow presses, is checked by pumping messages until the owner has heard a final
 * report. The last tests run the registered placement tools by name through the script harness,
 * and chain constraints onto a tool.
 */
#include "PlacementTestSupport.h"

#include "drawing/placement/SxCenterResizePlacementTool.h"

using namespace placementtest;

namespace
{
    /** A view of 400 x 300 at zoom 1 with one owner, one tool of the given kind and the
        placement tool's events coming through the peer. */
    template <typename ToolType>
    struct Scene
    {
        // Members are built in declaration order, so the host registers itself as the placement
        // host before the view and tool exist, and it is destroyed last. The view and the image
        // are both 400 x 300, so image points can be passed straight to the mouse. The mouse's
        // constructor moves the shared event clock on by 10000 ms, so its events come well after
        // those of any earlier scene.
        Scene() : view (400, 300, { 400.0f, 300.0f }), tool ("placementTool", {}, {}, {}), mouse (view)
        {
            // The host hands out this view as the document view, and the tool gets an owner only
            // through callback; a later test runs the tool with neither.
            host.view = &view;
            tool.callback = &owner;
            // The tool is selected last, when the host, view and callback are already in place.
            view.use (tool);
        }

        // Members are destroyed in reverse order, so the tool goes before the view; deselecting it
        // here means the view no longer refers to it by then.
        ~Scene()
        {
            view.selectTool (nullptr);
        }

        FakeHost host;
        PlacementOwner owner;
        TestView view;
        ToolType tool;
        PeerMouse mouse;
    };

    // PeerKeys first tries for up to two seconds to give the view keyboard focus. Presses then go
    // through the peer if the view has focus, and straight to the view's key handler if not. Every
    // press must count as handled, and one release follows the whole run.
    template <typename ToolType>
    void nudgeRightTimes (Scene<ToolType>& s, int presses)
    {
        PeerKeys keys (s.view);
        for (int i = 0; i < presses; ++i)
            EXPECT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::rightKey)));
        keys.release();
    }
}

//==============================================================================
TEST (PlacementTool, TwentyFiveRightPressesMoveFortyFivePixelsAndReportOnceAfterTheDelay)
{
    // Each case pairs a tool kind with the delay its nudge timer must use: 1000 ms for the plain
    // tool and 1500 ms for the centre-resize tool.
    struct Case { bool centreResize; int delayMs; };

    for (const auto c : { Case { false, 1000 }, Case { true, 1500 } })
    {
        SCOPED_TRACE (c.centreResize ? "centre-resize tool" : "placement tool");
        // Only one of the two scenes is built per case, and it lives until the end of the
        // iteration. The raw pointers let the checks below treat both kinds alike through the
        // SxPlacementTool base.
        std::unique_ptr<Scene<SxPlacementTool>> plain;
        std::unique_ptr<Scene<SxCenterResizePlacementTool>> centre;
        PlacementOwner* owner = nullptr;
        SxPlacementTool* tool = nullptr;
        SxPlacement* p = nullptr;

        if (c.centreResize)
        {
            centre = std::make_unique<Scene<SxCenterResizePlacementTool>>();
            p = centre->owner.add ({ 100.0f, 100.0f }, { 50.0f, 50.0f }, true);
            // Only the centre-resize case sets editedPlacement; the plain case relies on the
            // placement having been added as selected.
            centre->tool.editedPlacement = p;
            nudgeRightTimes (*centre, 25);
            owner = &centre->owner;
            tool = &centre->tool;
        }
        else
        {
            plain = std::make_unique<Scene<SxPlacementTool>>();
            p = plain->owner.add ({ 100.0f, 100.0f }, { 50.0f, 50.0f }, true);
            nudgeRightTimes (*plain, 25);
            owner = &plain->owner;
            tool = &plain->tool;
        }

        // Twenty steps of one pixel, then five of five.
        EXPECT_FLOAT_EQ (p->centre.x, 145.0f);
        EXPECT_FLOAT_EQ (p->centre.y, 100.0f);
        // While presses keep coming the tool only arms its nudge timer, so no final report may
        // exist yet.
        EXPECT_EQ (owner->finalReports(), 0);
        ASSERT_TRUE (tool->isTimerRunning (SxPlacementTool::nudgeTimerId));
        EXPECT_EQ (tool->getTimerInterval (SxPlacementTool::nudgeTimerId), c.delayMs);

        // Waits up to ten seconds for the timer to fire. The 300 ms that follow pump with a
        // condition that never holds, so a second final report would have time to arrive before
        // the count is checked as exactly one.
        ASSERT_TRUE (pumpMessagesUntil ([owner] { return owner->finalReports() > 0; }, 10000));
        pumpMessagesUntil ([] { return false; }, 300);

        ASSERT_EQ (owner->finalReports(), 1);
        const auto& last = owner->reports.back();
        EXPECT_TRUE (last.isFinal);
        // The single report spans the whole run: before is the position ahead of the first press
        // (100) and after is the last one (145).
        EXPECT_FLOAT_EQ (last.before.centre.x, 100.0f);
        EXPECT_FLOAT_EQ (last.after.centre.x, 145.0f);
        EXPECT_FALSE (tool->nudging);
    }
}

TEST (PlacementTool, ACornerDragCannotShrinkBelowThreeHandleRadii)
{
    // Three handle radii of 15 view pixels, in whole image pixels: 45 at zoom 1, 21 at zoom 2.
    struct Case { float zoom; SxPoint offset; float smallest; };

    for (const auto c : { Case { 1.0f, { 0.0f, 0.0f }, 45.0f }, Case { 2.0f, { -150.0f, -100.0f }, 21.0f } })
    {
        SCOPED_TRACE (c.zoom);
        Scene<SxPlacementTool> s;
        // The mouse takes view points, so image points are converted with imageToView for either
        // zoom.
        s.view.setZoomAndOffset (c.zoom, c.offset);
        auto* p = s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);

        // Corner 0 dragged nearly onto the centre.
        const auto corner = s.view.imageToView ({ 150.0f, 100.0f });
        const auto centre = s.view.imageToView ({ 199.0f, 149.0f });
        // Corner 0 at 150,100 and the target 199,149 both lie on the diagonal through the centre
        // 200,150. The drag should therefore scale the placement evenly without turning it, and
        // the 24 steps bring it close to the centre gradually.
        s.mouse.dragFromTo (corner, centre, 24);

        // The size must be at least the limit and less than one handle radius above it, so the
        // drag shows that it really reached the limit.
        EXPECT_GE (p->size.x, c.smallest - 0.01f);
        EXPECT_LT (p->size.x, c.smallest + 15.0f);
        EXPECT_FLOAT_EQ (p->size.x, p->size.y);
        EXPECT_NEAR (p->orientation, 0.0, 1.0e-3);
        ASSERT_FALSE (s.owner.reports.empty());
        EXPECT_TRUE (s.owner.reports.back().isFinal);
    }
}

TEST (PlacementTool, ShiftCornerTurnsOnlyInThePlacementToolAndScalesOnlyInTheCentreResizeTool)
{
    // From the centre 200,150, the corner lies hypot (50, 50) ≈ 70.7 away in direction -50,-50,
    // and the target lies 90 away in direction -90,0. The drag is therefore 45 degrees of turn and
    // a scale of 90 / 70.7 ≈ 1.27.
    const SxPoint from (150.0f, 100.0f), to (110.0f, 150.0f);   // farther from the centre and turned

    {
        Scene<SxPlacementTool> s;
        auto* p = s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);
        // With Shift the plain tool only turns the placement, so its width stays at 100.
        s.mouse.dragFromTo (from, to, 8, shiftKey);
        EXPECT_FLOAT_EQ (p->size.x, 100.0f);
        EXPECT_GT (std::abs (p->orientation), 0.1);
    }

    {
        Scene<SxCenterResizePlacementTool> s;
        auto* p = s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);
        s.mouse.dragFromTo (from, to, 8, shiftKey);
        // With Shift the centre-resize tool only scales: 100 * 90 / 70.7 ≈ 127.3, with no turn.
        EXPECT_NEAR (p->size.x, 100.0f * 90.0f / std::hypot (50.0f, 50.0f), 0.5f);
        EXPECT_DOUBLE_EQ (p->orientation, 0.0);
    }

    {
        // Without Shift the placement tool scales and turns.
        Scene<SxPlacementTool> s;
        auto* p = s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);
        s.mouse.dragFromTo (from, to, 8);
        // Without Shift both happen: the width becomes about 127 and the placement turns by about
        // 45 degrees.
        EXPECT_GT (p->size.x, 120.0f);
        EXPECT_GT (std::abs (p->orientation), 0.1);
    }
}

TEST (PlacementTool, PressAndReleaseWithoutMovingReportsOnlyInTheCentreResizeTool)
{
    {
        Scene<SxPlacementTool> s;
        s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);
        const auto rendersBefore = s.host.renders.size();
        // The point 230,170 lies inside the placement, which spans 150 to 250 and 100 to 200, and
        // the click makes no move between press and release.
        s.mouse.click ({ 230.0f, 170.0f });
        EXPECT_TRUE (s.owner.reports.empty());
        EXPECT_GT (s.host.renders.size(), rendersBefore);   // its bounds are rendered all the same
    }

    {
        Scene<SxCenterResizePlacementTool> s;
        auto* p = s.owner.add ({ 200.0f, 150.0f }, { 100.0f, 100.0f }, true);
        s.mouse.click ({ 230.0f, 170.0f });
        ASSERT_EQ (s.owner.reports.size(), 1u);
        EXPECT_TRUE (s.owner.reports[0].isFinal);
        EXPECT_EQ (s.owner.reports[0].placement, p);
        ASSERT_FALSE (s.host.renders.empty());
        // The last render must be the rectangle 0,0 to 399,299, which matches the last pixel
        // indices of the 400 x 300 image.
        EXPECT_EQ (s.host.renders.back(), SxRect (0.0f, 0.0f, 399.0f, 299.0f));
    }
}

TEST (PlacementTool, APressOnAnUnselectedPlacementSelectsItWithoutMovingIt)
{
    Scene<SxPlacementTool> s;
    auto* a = s.owner.add ({ 100.0f, 100.0f }, { 80.0f, 80.0f }, true);
    auto* b = s.owner.add ({ 300.0f, 200.0f }, { 80.0f, 80.0f }, false);

    // The press at 310,210 falls inside b, which spans 260 to 340 and 160 to 240. This first drag
    // only selects b, so its centre stays at 300.
    s.mouse.dragFromTo ({ 310.0f, 210.0f }, { 340.0f, 240.0f });
    EXPECT_TRUE (b->isSelected);
    EXPECT_FALSE (a->isSelected);
    EXPECT_FLOAT_EQ (b->centre.x, 300.0f);
    ASSERT_FALSE (s.owner.selections.empty());
    EXPECT_EQ (s.owner.selections.back(), b);

    // The second press drags it.
    s.mouse.dragFromTo ({ 310.0f, 210.0f }, { 340.0f, 240.0f });
    // Once b is selected, the same drag moves it by 30,30.
    EXPECT_FLOAT_EQ (b->centre.x, 330.0f);
    EXPECT_FLOAT_EQ (b->centre.y, 230.0f);
}

TEST (PlacementTool, CentreResizeKeepsTheCentreInsideTheImage)
{
    Scene<SxCenterResizePlacementTool> s;
    auto* p = s.owner.add ({ 380.0f, 150.0f }, { 40.0f, 40.0f }, true);
    // The drag heads for x = 420, past the 400-pixel image width; the tool must stop the centre at
    // the edge.
    s.mouse.dragFromTo ({ 380.0f, 150.0f }, { 420.0f, 150.0f }, 4);
    EXPECT_LE (p->centre.x, 400.0f);
}

TEST (PlacementTool, GroupSelectionDeleteAndCloseReports)
{
    Scene<SxPlacementTool> s;
    // With the close button enabled, the selection frame gets a close button at button index 0,
    // which is clicked below.
    s.tool.enableCloseButton = true;
    auto* a = s.owner.add ({ 100.0f, 100.0f }, { 60.0f, 60.0f }, false);
    auto* b = s.owner.add ({ 250.0f, 150.0f }, { 60.0f, 60.0f }, false);

    PeerKeys keys (s.view);
    // Ctrl+A selects every placement, and the press is reported as not handled. The owner is told
    // of the selection with nullptr, meaning a group rather than one placement.
    EXPECT_FALSE (keys.press (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_TRUE (a->isSelected && b->isSelected);
    EXPECT_EQ (s.owner.selections.back(), nullptr);

    // The frame spans both; dragging inside it moves both.
    s.mouse.dragFromTo ({ 175.0f, 125.0f }, { 185.0f, 135.0f });
    // Both placements moved by the drag's 10,10: a from 100 to 110 in x, and b from 150 to 160 in
    // y.
    EXPECT_FLOAT_EQ (a->centre.x, 110.0f);
    EXPECT_FLOAT_EQ (b->centre.y, 160.0f);
    ASSERT_FALSE (s.owner.reports.empty());
    // The report names the tool's selection frame, not either placement.
    EXPECT_EQ (s.owner.reports.back().placement, &s.tool.selectionFrame);

    // The frame's close button asks with no placement.
    const auto close = s.tool.getButtonPosition (&s.tool.selectionFrame, 0);
    s.mouse.click (close);
    ASSERT_EQ (s.owner.closes.size(), 1u);
    EXPECT_EQ (s.owner.closes[0], nullptr);

    // The Delete key is passed on to the owner's deleteKeyPressed, and the press is reported as
    // not handled.
    EXPECT_FALSE (keys.press (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (s.owner.deleteKeys, 1);
}

TEST (PlacementTool, NothingHappensWithoutAnOwner)
{
    TestView view (300, 200, { 300.0f, 200.0f });
    SxPlacementTool tool ("placementTool", {}, {}, {});
    view.use (tool);
    PeerMouse mouse (view);
    // No callback and no FakeHost exist here; the test only requires the drag, the key press and
    // the painting below to complete.
    mouse.dragFromTo ({ 10.0f, 10.0f }, { 50.0f, 50.0f });
    // Even without an owner, the right arrow still counts as handled.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    view.paintTool();
}

TEST (PlacementTool, TheHarnessDrivesThePlacementToolsByName)
{
    // The script shows a 400 x 300 image and then presses at 170,140, drags to 190,160 and
    // releases there.
    const juce::String script = R"({ "image": [400, 300], "events": [
        { "type": "down", "x": 170, "y": 140 }, { "type": "drag", "x": 190, "y": 160 }, { "type": "up", "x": 190, "y": 160 } ] })";

    struct Case { const char* name; const char* finalLine; };
    const Case cases[] = {
        { "placement", "callback: placementChanged item 0 isFinal=true centre=170,140" },
        { "centre-resize-placement", "callback: placementChanged item 0 isFinal=true centre=170,140" },
        { "fun-stuff-placement", "callback: itemChanged item 0 isFinal=true centre=170,140" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rig = SxToolRegistry::create (c.name);
        ASSERT_NE (rig, nullptr);
        SxToolTestView view;
        const auto lines = tooltest::replay (*rig, view, script);
        // Each tool name must print exactly one line starting with the expected final report; the
        // fun-stuff tool reports through itemChanged rather than placementChanged. On failure, all
        // lines are joined into the message.
        EXPECT_EQ (tooltest::linesStartingWith (lines, c.finalLine).size(), 1) << lines.joinIntoString ("\n");
        // Deselects so the view no longer holds the rig's tool when both are destroyed at the end
        // of the iteration.
        view.selectTool (nullptr);
    }
}

TEST (PlacementTool, ConstraintsCorrectMovesAndTheFirstThatAnswersTrueEndsTheChain)
{
    // Keeps the centre at x <= 150 and stops the chain; the second must not be asked.
    struct LeftOf150  : SxPlacementConstraint
    {
        bool constrainMove (SxPlacement& p, const SxPlacement&) override
        {
            ++asked;
            // Clamps the centre and then calls update, as PlacementOwner::add does after building
            // a placement.
            p.centre.x = juce::jmin (p.centre.x, 150.0f);
            p.update();
            // Returning true ends the chain, so later constraints are not asked.
            return true;
        }
        int asked = 0;
    };

    struct Counting  : SxPlacementConstraint
    {
        bool constrainMove (SxPlacement&, const SxPlacement&) override   { ++asked; return false; }
        int asked = 0;
    };

    Scene<SxPlacementTool> s;
    auto* p = s.owner.add ({ 100.0f, 100.0f }, { 60.0f, 60.0f }, true);
    LeftOf150 first;
    Counting second;
    // addConstraint returns the constraint it was given and sets the constraint's tool to itself,
    // as checked just below.
    EXPECT_EQ (s.tool.addConstraint (&first), &first);
    s.tool.addConstraint (&second);
    EXPECT_EQ (first.tool, &s.tool);

    // The drag moves the centre by 100,20, which would put it at 200,120. The first constraint
    // pulls x back to 150 and leaves y at 120.
    s.mouse.dragFromTo ({ 110.0f, 110.0f }, { 210.0f, 130.0f }, 10);
    EXPECT_FLOAT_EQ (p->centre.x, 150.0f);
    EXPECT_FLOAT_EQ (p->centre.y, 120.0f);
    EXPECT_GT (first.asked, 0);
    // The first constraint answers true every time, so the second one is never asked.
    EXPECT_EQ (second.asked, 0);

    // Arrow keys ask the same chain.
    PeerKeys keys (s.view);
    // The press would move x to 151, and the same chain clamps it back to 150.
    keys.press (juce::KeyPress (juce::KeyPress::rightKey));
    keys.release();
    EXPECT_FLOAT_EQ (p->centre.x, 150.0f);
    // Stops the nudge timer so that no delayed nudge report is still pending when the test ends.
    s.tool.stopTimer (SxPlacementTool::nudgeTimerId);
}

TEST (PlacementTool, TheFramesEdgeHandleStretchesTheGroupAndShiftCornerTurnsIt)
{
    Scene<SxPlacementTool> s;
    s.tool.frameEdgeHandles = true;
    auto* a = s.owner.add ({ 100.0f, 100.0f }, { 40.0f, 40.0f }, true);
    auto* b = s.owner.add ({ 200.0f, 100.0f }, { 40.0f, 40.0f }, true);
    // Builds the frame around the two selected placements, which is then copied so its size before
    // the drag can be compared.
    s.tool.setSelected (true);     // the frame around the selection

    const auto frame = s.tool.selectionFrame;
    const auto right = frame.getHandlePosition (7);
    s.mouse.dragFromTo (right, { right.x + 100.0f, right.y }, 10);

    // The left edge stays; both placements widen and the right one moves out with it.
    EXPECT_NEAR (s.tool.selectionFrame.size.x, frame.size.x + 100.0f, 0.5f);
    // The left edge of a (100 - 20 = 80) stays where it was while its width grows.
    EXPECT_NEAR (a->centre.x - a->size.x * 0.5f, 80.0f, 0.5f);
    EXPECT_GT (a->size.x, 40.0f);
    EXPECT_GT (b->centre.x, 250.0f);
    EXPECT_FLOAT_EQ (a->size.y, 40.0f);
    ASSERT_FALSE (s.owner.reports.empty());
    EXPECT_EQ (s.owner.reports.back().placement, &s.tool.selectionFrame);
    EXPECT_TRUE (s.owner.reports.back().isFinal);

    // Shift on a frame corner turns the group without scaling it.
    const float widthBefore = a->size.x;
    // Calls update on the stretched frame before reading its corners.
    s.tool.selectionFrame.update();
    const auto corner = s.tool.selectionFrame.corners[3];
    s.mouse.dragFromTo (corner, { corner.x - 40.0f, corner.y + 40.0f }, 8, shiftKey);
    EXPECT_FLOAT_EQ (a->size.x, widthBefore);
    EXPECT_GT (std::abs (a->orientation), 0.1);
    // Both placements turn by the same angle, as one group.
    EXPECT_NEAR (a->orientation, b->orientation, 1.0e-5);
}
