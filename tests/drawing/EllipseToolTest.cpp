/*
 * Drives SxEllipseTool through a test view and checks what it does to an owner's ellipse list. The
 * owner hands the tool its vector and counts ellipsesChanged calls, which the tests read as
 * reported changes. Each test starts from one selected ellipse centred at (200,150) with radii 80
 * and 50. Its right handle therefore sits at (280,150) and its top handle at (200,100).
 */
#include "ShapeToolTestSupport.h"

#include "drawing/tools/SxEllipseTool.h"

#include <cmath>

namespace
{
    // The tool edits this vector in place through getEllipses, and changes counts each report.
    struct EllipseOwner  : SxEllipseToolCallback
    {
        std::vector<SxEllipse>& getEllipses() override  { return ellipses; }
        void ellipsesChanged() override                 { ++changes; }

        std::vector<SxEllipse> ellipses;
        int changes = 0;
    };

    SxEllipse ellipseAt (float x, float y, float rx, float ry, bool selected)
    {
        SxEllipse e;
        e.centre = SxPoint (x, y);
        e.radius = SxPoint (rx, ry);
        e.marked = selected;
        // prepare runs after all fields are set, before the ellipse is used.
        e.prepare();
        return e;
    }

    struct EllipseToolTest  : ::testing::Test
    {
        EllipseToolTest()
        {
            owner.ellipses.push_back (ellipseAt (200.0f, 150.0f, 80.0f, 50.0f, true));
            tool.callback = &owner;
            // The callback is set before the view selects the tool.
            view.select (tool);
        }

        SxEllipse& ellipse()        { return owner.ellipses[0]; }

        EllipseOwner owner;
        SxEllipseTool tool { "ellipseTool", {}, {}, {} };
        shapetest::ShapeView view;
    };
}

TEST_F (EllipseToolTest, AFullListRefusesTheFifthEllipseSilently)
{
    // The list holds at most four. Each of these three adds reports one change and selects the
    // newest ellipse.
    for (int i = 0; i < 3; ++i)
        tool.addEllipse (ellipseAt (50.0f + 40.0f * (float) i, 60.0f, 30.0f, 30.0f, false));

    ASSERT_EQ (owner.ellipses.size(), 4u);
    EXPECT_EQ (owner.changes, 3);
    EXPECT_EQ (SxEllipseTool::findSelected (owner.ellipses), &owner.ellipses[3]);
    EXPECT_FALSE (owner.ellipses[0].marked);

    tool.addEllipse (ellipseAt (300.0f, 200.0f, 30.0f, 30.0f, false));
    EXPECT_EQ (owner.ellipses.size(), 4u);
    EXPECT_EQ (owner.changes, 3);
    EXPECT_TRUE (owner.ellipses[3].marked);
    // The fifth add is dropped without a report, so the fourth, centred at 50 + 40 * 2 = 130,
    // stays selected.
    EXPECT_EQ (owner.ellipses[3].centre.x, 130.0f);
}

TEST_F (EllipseToolTest, RemovingKeepsTheLastEllipseUnlessAllowed)
{
    // With one ellipse left, removal without permission does nothing and reports nothing.
    tool.removeSelectedEllipse (false);
    EXPECT_EQ (owner.ellipses.size(), 1u);
    EXPECT_EQ (owner.changes, 0);

    tool.addEllipse (ellipseAt (50.0f, 60.0f, 30.0f, 30.0f, false));
    // Removing the added, selected ellipse leaves the first one selected again.
    tool.removeSelectedEllipse (false);
    ASSERT_EQ (owner.ellipses.size(), 1u);
    EXPECT_EQ (owner.ellipses[0].centre.x, 200.0f);
    EXPECT_TRUE (owner.ellipses[0].marked);

    tool.removeSelectedEllipse (true);
    EXPECT_TRUE (owner.ellipses.empty());
    // One add and two removals give three changes.
    EXPECT_EQ (owner.changes, 3);
}

TEST_F (EllipseToolTest, AHandleDraggedNearTheCentreTurnsTheEllipseButKeepsItsRadii)
{
    // The right handle, in one step to 8,8 from the centre (11.3 px), with shift.
    view.drag ({ 280.0f, 150.0f }, { 208.0f, 158.0f }, 1, juce::ModifierKeys::shiftModifier);
    // An offset of (8,8) points at 45 degrees, so only the orientation changes, to pi/4, with one
    // change reported.
    EXPECT_EQ (ellipse().radius.x, 80.0f);
    EXPECT_EQ (ellipse().radius.y, 50.0f);
    EXPECT_NEAR (ellipse().orientation, juce::MathConstants<double>::pi / 4.0, 1e-6);
    EXPECT_EQ (owner.changes, 1);

    // Onto the centre itself, with shift: neither radius collapses.
    SxEllipse e = ellipseAt (200.0f, 150.0f, 80.0f, 50.0f, true);
    // Handle 0 dragged onto the centre gives a zero-length direction, yet both radii and a finite
    // orientation survive.
    SxEllipseTool::dragSideHandle (e, 0, 200.0f, 150.0f, 200.0f, 150.0f, SxPoint (200.0f, 150.0f), true);
    EXPECT_EQ (e.radius.x, 80.0f);
    EXPECT_EQ (e.radius.y, 50.0f);
    EXPECT_TRUE (std::isfinite (e.orientation));

    // Far enough, the dragged radius follows the pointer and shift keeps the ratio.
    SxEllipseTool::dragSideHandle (e, 1, 300.0f, 150.0f, 200.0f, 150.0f, SxPoint (300.0f, 150.0f), true);
    // Handle 1 at distance 100 sets radius x to 100, and shift scales y by the same 100/80, giving
    // 62.5.
    EXPECT_FLOAT_EQ (e.radius.x, 100.0f);
    EXPECT_FLOAT_EQ (e.radius.y, 62.5f);
    EXPECT_NEAR (e.orientation, 0.0, 1e-9);
}

TEST_F (EllipseToolTest, MovingAndDroppingInPlaceReportsNoChange)
{
    // Press, drag away and come back: the centre ends where it began and no change is reported.
    view.window.send ({ 200.0f, 150.0f }, false, 1.0f, 0, 1000);
    view.window.send ({ 200.0f, 150.0f }, true);
    view.window.send ({ 260.0f, 190.0f }, true);
    EXPECT_EQ (ellipse().centre.x, 260.0f);
    view.window.send ({ 200.0f, 150.0f }, true);
    view.window.send ({ 200.0f, 150.0f }, false);
    EXPECT_EQ (ellipse().centre.x, 200.0f);
    EXPECT_EQ (ellipse().centre.y, 150.0f);
    EXPECT_EQ (owner.changes, 0);

    // A press inside the ellipse but off its handles moves it too, by the grab offset.
    view.drag ({ 240.0f, 170.0f }, { 270.0f, 190.0f });
    // The drag of (30,20) moves the centre by that amount from (200,150).
    EXPECT_EQ (ellipse().centre.x, 230.0f);
    EXPECT_EQ (ellipse().centre.y, 170.0f);
    EXPECT_EQ (owner.changes, 1);
}

TEST_F (EllipseToolTest, NearestHandleWinsAndTheSideWinsATie)
{
    // 25 px from both the top handle and the centre.
    view.click ({ 200.0f, 125.0f });
    EXPECT_EQ (tool.getDragMode(), 0);
    // 20 px from the centre, 30 from the top handle.
    view.click ({ 200.0f, 130.0f });
    // Mode 5 is what a press nearer the centre than to any handle gives.
    EXPECT_EQ (tool.getDragMode(), 5);
    EXPECT_EQ (owner.changes, 0);
}

TEST_F (EllipseToolTest, ClicksOnEmptyAreaHideAndShowTheOutlinesAndPressesSelectOtherEllipses)
{
    owner.ellipses.push_back (ellipseAt (350.0f, 60.0f, 30.0f, 30.0f, false));

    // Each click on empty space toggles the outlines. Deselecting and reselecting the tool shows
    // them again, even after a click has hidden them.
    view.click ({ 20.0f, 280.0f });
    EXPECT_TRUE (tool.areOutlinesHidden());
    view.click ({ 20.0f, 280.0f });
    EXPECT_FALSE (tool.areOutlinesHidden());

    view.click ({ 20.0f, 280.0f });
    view.window.view.selectTool (nullptr);
    view.select (tool);
    EXPECT_FALSE (tool.areOutlinesHidden());

    // A press inside the other ellipse selects it; its drag moves nothing.
    view.drag ({ 350.0f, 60.0f }, { 300.0f, 100.0f });
    // Mode 12 follows a press inside an unselected ellipse: the selection moves to it, and the
    // drag leaves its centre and the change count alone.
    EXPECT_EQ (tool.getDragMode(), 12);
    EXPECT_TRUE (owner.ellipses[1].marked);
    EXPECT_FALSE (owner.ellipses[0].marked);
    EXPECT_EQ (owner.ellipses[1].centre.x, 350.0f);
    EXPECT_EQ (owner.changes, 0);
}
