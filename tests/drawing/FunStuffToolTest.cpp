/*
 * Drives SxFunStuffPlacementTool with simulated mouse input on a test view and checks how it
 * moves, scales, locks, clones, deletes and resets items. ItemOwner hands the tool its item list
 * and records every change report, deletion, selection and reset. FunScene wires the tool, the
 * owner, a fake host and the registered button pictures together for each test. Button positions
 * come from the tool itself, and painted pictures are recognised by their colour at those
 * positions. Items are updated after any change to centre or size, so that their corners follow.
 */
#include "PlacementTestSupport.h"

#include "drawing/placement/SxFunItem.h"
#include "drawing/placement/SxFunStuffPlacementTool.h"

using namespace placementtest;

namespace
{
    /** An item that counts the clicks handed to it. */
    struct CountingItem  : SxFunItem
    {
        // Clones are made through createInstance, so returning a CountingItem keeps a clone's
        // type, as the clone test checks with dynamic_cast.
        SxFunItem* createInstance() const override    { return new CountingItem(); }
        void itemClicked() override                   { ++clicks; }
        int clicks = 0;
    };

    // One itemChanged call: the item, its placement before the change, and whether this was the
    // gesture's final report.
    struct ItemReport
    {
        SxFunItem* item;
        SxPlacement before;
        bool isFinal;
    };

    /** The items' owner: owns them (clones included) and records what it hears. */
    struct ItemOwner  : SxFunStuffPlacementToolCallback
    {
        // Frees every item in the list, including clones the tool pushed into it. deleteItem only
        // records, so deleted items are freed here as well.
        ~ItemOwner()
        {
            for (auto* item : items)
                delete item;
        }

        CountingItem* add (SxPoint centre, SxPoint size)
        {
            auto* item = new CountingItem();
            item->centre = centre;
            item->size = size;
            // Updated after setting centre and size, before the tool sees the item.
            item->update();
            items.push_back (item);
            return item;
        }

        void itemChanged (SxFunStuffPlacementTool*, SxFunItem* item, const SxPlacement& before, const SxRect&, bool isFinal) override
        {
            reports.push_back ({ item, before, isFinal });
        }

        std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool*) override   { return items; }
        void deleteItem (SxFunItem* item) override                               { deleted.push_back (item); }
        void itemSelected (SxFunStuffPlacementTool*, SxFunItem* item) override   { selections.push_back (item); }
        void resetItem (SxFunItem* item) override                                { resets.push_back (item); }

        std::vector<SxFunItem*> items;
        std::vector<ItemReport> reports;
        std::vector<SxFunItem*> deleted, selections, resets;
    };

    struct FunScene
    {
        // mouse is built from view, so view must be declared before mouse. The pictures are
        // registered before the tool is used.
        FunScene() : view (400, 300, { 400.0f, 300.0f }), tool ("funStuffTool", {}, {}, {}), mouse (view)
        {
            registerButtonPictures();
            host.view = &view;
            tool.itemCallback = &owner;
            view.use (tool);
        }

        ~FunScene()
        {
            // The tool is deselected before the registered pictures are cleared.
            view.selectTool (nullptr);
            SxUiImages::clearRegisteredImages();
        }

        SxPoint button (SxFunItem* item, int which)
        {
            // Position of button which for the item, in view coordinates, at the tool's standard
            // buttonDistance.
            return tool.getItemButtonPosition (item, &view, SxFunStuffPlacementTool::buttonDistance, which);
        }

        juce::Colour paintedAt (const juce::Image& image, SxPoint p)
        {
            // Rounds the point to the nearest pixel before reading it.
            return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
        }

        FakeHost host;
        ItemOwner owner;
        TestView view;
        SxFunStuffPlacementTool tool;
        PeerMouse mouse;
    };

    // The colours by which the painted button pictures are told apart.
    const juce::Colour red (255, 0, 0), green (0, 255, 0), magenta (255, 0, 255);
}

//==============================================================================
TEST (FunStuffTool, TopEdgeButtonsSit34PixelsApartAndNeedA110PixelEdge)
{
    FunScene s;
    auto* item = s.owner.add ({ 200.0f, 150.0f }, { 200.0f, 100.0f });
    item->showLockButton = item->showCloneButton = true;
    s.tool.selectItem (item);

    // A 200 x 100 item at (200,150) has its top edge at y = 100. Delete, button 0, sits at the
    // middle, with lock, button 1, 34 px left and clone, button 2, 34 px right.
    const auto b0 = s.button (item, 0), b1 = s.button (item, 1), b2 = s.button (item, 2);
    EXPECT_FLOAT_EQ (b0.x, 200.0f);
    EXPECT_FLOAT_EQ (b0.y, 100.0f);
    EXPECT_FLOAT_EQ (b0.x - b1.x, 34.0f);
    EXPECT_FLOAT_EQ (b2.x - b0.x, 34.0f);
    EXPECT_FLOAT_EQ (b1.y, 100.0f);

    auto painted = s.view.paintTool();
    EXPECT_EQ (s.paintedAt (painted, b0), red);
    EXPECT_EQ (s.paintedAt (painted, b1), magenta);     // unlocked: the unlock picture
    EXPECT_EQ (s.paintedAt (painted, b2), green);

    // Two buttons sit half the distance either side of the middle.
    item->showLockButton = false;
    // With two buttons, each sits half of 34 from 200, which gives 183 and 217.
    EXPECT_FLOAT_EQ (s.button (item, 0).x, 183.0f);
    EXPECT_FLOAT_EQ (s.button (item, 2).x, 217.0f);

    // A top edge of 109 view pixels leaves room for the delete button only.
    item->showLockButton = true;
    item->size = { 109.0f, 100.0f };
    item->update();
    // At 109 px only the delete button is painted.
    EXPECT_FALSE (s.tool.isLargeEnoughForButtons (item, &s.view));
    painted = s.view.paintTool();
    EXPECT_EQ (s.paintedAt (painted, s.button (item, 0)), red);
    // Neither the unlock nor the clone colour may appear anywhere in rows 80..119.
    for (const auto colour : { magenta, green })
        for (int x = 0; x < 400; ++x)
            for (int y = 80; y < 120; ++y)
                ASSERT_NE (painted.getPixelAt (x, y), colour) << x << ", " << y;

    // 110 is the first width that passes.
    item->size = { 110.0f, 100.0f };
    EXPECT_TRUE (s.tool.isLargeEnoughForButtons (item, &s.view));
}

TEST (FunStuffTool, ALockedItemNeverMovesButCanBeDeleted)
{
    FunScene s;
    auto* item = s.owner.add ({ 200.0f, 150.0f }, { 160.0f, 100.0f });
    item->isCurrentlyLocked = true;
    s.tool.selectItem (item);

    s.mouse.dragFromTo ({ 210.0f, 160.0f }, { 260.0f, 200.0f });     // the body
    s.mouse.dragFromTo ({ 120.0f, 100.0f }, { 60.0f, 60.0f });       // corner 0
    // Corner 0 of a 160 x 100 item at (200,150) is (120,100). Neither it nor the body moves a
    // locked item, no report is made and the item stays selected.
    EXPECT_FLOAT_EQ (item->centre.x, 200.0f);
    EXPECT_FLOAT_EQ (item->centre.y, 150.0f);
    EXPECT_FLOAT_EQ (item->size.x, 160.0f);
    EXPECT_DOUBLE_EQ (item->orientation, 0.0);
    EXPECT_TRUE (s.owner.reports.empty());
    EXPECT_TRUE (item->isSelected);

    // Delete still works on a locked item and hands it to deleteItem.
    s.mouse.click (s.button (item, 0));
    ASSERT_EQ (s.owner.deleted.size(), 1u);
    EXPECT_EQ (s.owner.deleted[0], item);
}

TEST (FunStuffTool, ACloneLandsThirtyPixelsOffSelectedWithOneUndoSnapshot)
{
    FunScene s;
    auto* item = s.owner.add ({ 200.0f, 150.0f }, { 160.0f, 100.0f });
    item->showCloneButton = true;
    s.tool.selectItem (item);
    // Earlier selections are cleared, so only the one that the clone causes is counted.
    s.owner.selections.clear();

    s.mouse.click (s.button (item, 2));

    ASSERT_EQ (s.owner.items.size(), 2u);
    auto* clone = s.owner.items.back();
    EXPECT_NE (clone, item);
    EXPECT_NE (dynamic_cast<CountingItem*> (clone), nullptr);
    // The clone sits (30,30) from the original, takes the selection, is reported once as final,
    // and the host records exactly one undo snapshot.
    EXPECT_FLOAT_EQ (clone->centre.x, 230.0f);
    EXPECT_FLOAT_EQ (clone->centre.y, 180.0f);
    EXPECT_FLOAT_EQ (clone->size.x, 160.0f);
    EXPECT_TRUE (clone->isSelected);
    EXPECT_FALSE (item->isSelected);
    EXPECT_EQ (s.host.undoSnapshots, 1);
    ASSERT_EQ (s.owner.selections.size(), 1u);
    EXPECT_EQ (s.owner.selections[0], clone);
    ASSERT_EQ (s.owner.reports.size(), 1u);
    EXPECT_TRUE (s.owner.reports[0].isFinal);
    EXPECT_EQ (s.owner.reports[0].item, clone);
}

TEST (FunStuffTool, LockAndResetButtonsActOnlyOnAClick)
{
    FunScene s;
    auto* item = s.owner.add ({ 200.0f, 150.0f }, { 200.0f, 100.0f });
    item->showLockButton = item->showResetButton = true;
    s.tool.selectItem (item);

    // Each click on button 1 flips the lock.
    s.mouse.click (s.button (item, 1));
    EXPECT_TRUE (item->isCurrentlyLocked);
    // While locked, the lock picture is painted at button 1.
    EXPECT_EQ (s.paintedAt (s.view.paintTool(), s.button (item, 1)), juce::Colour (255, 255, 0));   // the lock picture
    s.mouse.click (s.button (item, 1));
    EXPECT_FALSE (item->isCurrentlyLocked);

    // A press on the lock that ends as a drag does nothing.
    const auto lock = s.button (item, 1);
    // Both the lock flag and the centre are checked, so a drag starting on a button must neither
    // toggle it nor fall through to moving the body.
    s.mouse.dragFromTo (lock, { lock.x + 40.0f, lock.y + 30.0f });
    EXPECT_FALSE (item->isCurrentlyLocked);
    EXPECT_FLOAT_EQ (item->centre.x, 200.0f);

    // Button 4 hands the item to resetItem.
    s.mouse.click (s.button (item, 4));
    ASSERT_EQ (s.owner.resets.size(), 1u);
    EXPECT_EQ (s.owner.resets[0], item);
}

TEST (FunStuffTool, MovesReportAtTheReleaseAndClicksGoToTheItem)
{
    FunScene s;
    auto* item = s.owner.add ({ 200.0f, 150.0f }, { 160.0f, 100.0f });
    s.tool.selectItem (item);

    // Grabbing at (220,170) and releasing at (250,190) moves the centre by (30,20). The last
    // report is final and carries the placement from before the drag.
    s.mouse.dragFromTo ({ 220.0f, 170.0f }, { 250.0f, 190.0f });
    EXPECT_FLOAT_EQ (item->centre.x, 230.0f);
    EXPECT_FLOAT_EQ (item->centre.y, 170.0f);
    ASSERT_FALSE (s.owner.reports.empty());
    EXPECT_TRUE (s.owner.reports.back().isFinal);
    EXPECT_FLOAT_EQ (s.owner.reports.back().before.centre.x, 200.0f);
    EXPECT_EQ (item->clicks, 0);

    const auto reports = s.owner.reports.size();
    // A press and release without movement counts as a click on the item and adds no report.
    s.mouse.click ({ 250.0f, 190.0f });
    EXPECT_EQ (item->clicks, 1);
    EXPECT_EQ (s.owner.reports.size(), reports);

    // A corner scales and turns about the centre.
    item->update();
    // Updated first, so the corners reflect the moved centre.
    const auto corner = item->corners[3];
    s.mouse.dragFromTo (corner, { corner.x + 40.0f, corner.y + 25.0f });
    EXPECT_GT (item->size.x, 160.0f);
    EXPECT_FLOAT_EQ (item->centre.x, 230.0f);
}

TEST (FunStuffTool, WithoutCornerScalingCornersResizeAndTheRotationHandleTurns)
{
    FunScene s;
    s.tool.cornersRotateAndScale = false;
    auto* item = s.owner.add ({ 200.0f, 120.0f }, { 120.0f, 80.0f });
    s.tool.selectItem (item);

    // Corner 3 dragged out: the opposite corner stays, nothing turns.
    s.mouse.dragFromTo ({ 260.0f, 160.0f }, { 280.0f, 180.0f });
    // Corner 3 of the 120 x 80 item at (200,120) is (260,160). Moving it by (20,20) gives 140 x
    // 100 with (140,80) fixed, so the centre moves to (210,130).
    EXPECT_FLOAT_EQ (item->size.x, 140.0f);
    EXPECT_FLOAT_EQ (item->size.y, 100.0f);
    EXPECT_FLOAT_EQ (item->centre.x, 210.0f);
    EXPECT_DOUBLE_EQ (item->orientation, 0.0);

    // The rotation handle lies 25 px below the bottom edge's middle; dragged sideways it
    // turns the item and leaves its size.
    const SxPoint handle (210.0f, 130.0f + 50.0f + 25.0f);
    // The handle lies 75 px below the centre (210,130). Moving it 60 px left gives atan2(-60, 75),
    // about -0.675 rad.
    s.mouse.dragFromTo (handle, { handle.x - 60.0f, handle.y }, 6);
    EXPECT_FLOAT_EQ (item->size.x, 140.0f);
    EXPECT_NEAR (item->orientation, std::atan2 (-60.0, 75.0), 1.0e-3);
    ASSERT_FALSE (s.owner.reports.empty());
    EXPECT_TRUE (s.owner.reports.back().isFinal);
}

TEST (FunStuffTool, AnUnlockedItemWinsOverALockedOneUnderTheMouse)
{
    FunScene s;
    auto* below = s.owner.add ({ 150.0f, 150.0f }, { 120.0f, 120.0f });
    auto* lockedAbove = s.owner.add ({ 180.0f, 150.0f }, { 120.0f, 120.0f });
    lockedAbove->isCurrentlyLocked = true;

    // below spans x 90..210 and lockedAbove 120..240. At x = 170 both lie under the mouse, and the
    // unlocked one is hovered.
    s.mouse.move ({ 170.0f, 150.0f });
    EXPECT_EQ (s.tool.hoveredItem, below);

    s.mouse.click ({ 170.0f, 150.0f });
    EXPECT_TRUE (below->isSelected);
    EXPECT_FALSE (lockedAbove->isSelected);

    // Only the locked one lies here.
    s.mouse.click ({ 230.0f, 150.0f });
    // At x = 230 only the locked item lies under the mouse, so it takes the selection from below.
    EXPECT_TRUE (lockedAbove->isSelected);
    EXPECT_FALSE (below->isSelected);
}

TEST (FunStuffTool, WithoutAnOwnerNothingIsPaintedOrPicked)
{
    TestView view (300, 200, { 300.0f, 200.0f });
    SxFunStuffPlacementTool tool ("funStuffTool", {}, {}, {});
    // bringToFrontOnSelect starts false.
    EXPECT_FALSE (tool.bringToFrontOnSelect);
    view.use (tool);
    PeerMouse mouse (view);
    // No itemCallback is set. The test only requires that dragging, painting and selection changes
    // return.
    mouse.dragFromTo ({ 10.0f, 10.0f }, { 40.0f, 30.0f });
    view.paintTool();
    tool.setSelected (true);
    tool.setSelected (false);
    view.selectTool (nullptr);
}
