#include "LayerPanelTestSupport.h"

namespace
{
    /** Clears every render flag, so what a release marks can be seen. */
    void markAllRendered (LayerManager& manager)
    {
        for (auto* l : manager.getLayers())
            l->renderNeeded = false;
    }

    /** Presses a row at a point, waits until the drag is armed (or not), then moves
        the pointer by dy in steps and releases. */
    void dragRow (PanelScene& scene, LayerItem* row, juce::Point<int> at, int dy, bool waitForArm)
    {
        MouseDriver mouse (*scene.window);
        const auto start = scene.pointIn (row, at);
        mouse.move (start, 1000);
        mouse.down (start);

        if (waitForArm)
            pumpMessagesUntil ([&scene] { return scene.panel->dragArmed; }, 5000);

        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            mouse.drag (start + juce::Point<int> (0, dy * i / steps));

        mouse.up (start + juce::Point<int> (0, dy));
        pumpPendingMessages();
    }
}

TEST (LayerPanelDrag, DropIndexFollowsSlotCentres)
{
    PanelScene scene ({ "A", "B", "C" });
    auto* row = scene.panel->rows[0];
    const struct { int centre; int index; } cases[] = { { 70, 1 }, { 21, 2 }, { 105, 0 }, { 42, 2 }, { 84, 1 }, { -50, 2 } };

    for (auto& c : cases)
    {
        row->setPositioner (nullptr);
        row->setTopLeftPosition (0, c.centre - row->getHeight() / 2);
        EXPECT_EQ (scene.panel->getDropIndex (row), c.index) << "centre " << c.centre;
    }
}

TEST (LayerPanelDrag, RowDraggedToSlotOneRendersFromStackIndexTwo)
{
    PanelScene scene ({ "A", "B", "C" });
    auto* rowA = scene.panel->rows[0];      // at y 84, centre 104
    markAllRendered (scene.manager);
    const int snapshots = scene.host.undoSnapshots;

    // From the grip; the centre ends at 104 - 34 = 70.
    dragRow (scene, rowA, { 120, 5 }, -34, false);

    EXPECT_EQ (scene.rowNamesTopFirst(), juce::StringArray ({ "C", "A", "B" }));
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "B", "A", "C" }));
    EXPECT_FALSE (rowA->layer->isSelected());        // a drag selects nothing
    EXPECT_EQ (scene.panel->lowestChangedIndex, 0);
    EXPECT_EQ (scene.panel->dragShadow, nullptr);

    // Timer 1000 renders after 160 ms with one snapshot.
    EXPECT_TRUE (scene.panel->isTimerRunning (LayerController::dragRenderTimer));
    pumpMessagesUntil ([&scene] { return ! scene.panel->isTimerRunning (LayerController::dragRenderTimer); }, 5000);
    EXPECT_EQ (scene.host.undoSnapshots, snapshots + 1);
    scene.settle();
    EXPECT_EQ (scene.panel->rows[1]->getY(), 42);
}

TEST (LayerPanelDrag, LowestChangeOneInvalidatesFromStackIndexTwo)
{
    PanelScene scene ({ "A", "B", "C" });
    auto* rowC = scene.panel->rows[2];      // top row, centre 21
    markAllRendered (scene.manager);
    const int renders = scene.host.renderRequests;

    // The middle grip of every row works: the pressed row is measured, not the list.
    dragRow (scene, rowC, { 100, 6 }, 49, false);     // centre 70
    EXPECT_EQ (scene.rowNamesTopFirst(), juce::StringArray ({ "B", "C", "A" }));
    EXPECT_EQ (scene.panel->lowestChangedIndex, 1);
    pumpMessagesUntil ([&scene] { return ! scene.panel->isTimerRunning (LayerController::dragRenderTimer); }, 5000);

    const auto layers = scene.manager.getLayers();
    EXPECT_FALSE (layers[1]->needsRender());
    EXPECT_TRUE (layers[2]->needsRender());
    EXPECT_TRUE (layers[3]->needsRender());
    EXPECT_EQ (scene.host.renderRequests, renders + 1);
}

TEST (LayerPanelDrag, BlockOfSelectedRowsMovesAsOne)
{
    PanelScene scene ({ "E", "D", "C", "B", "A" });   // top first: A, B, C, D, E
    scene.panel->selectLayer (scene.layerNamed ("B"), false);
    scene.panel->selectLayer (scene.layerNamed ("D"), true);

    auto* rowD = scene.panel->getItemForLayer (scene.layerNamed ("D"));
    rowD->setPositioner (nullptr);
    rowD->setTopLeftPosition (0, 5);
    scene.panel->reorderSelectedRows ({}, rowD);
    EXPECT_EQ (scene.rowNamesTopFirst(), juce::StringArray ({ "B", "D", "A", "C", "E" }));
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "E", "C", "A", "D", "B" }));
}

TEST (LayerPanelDrag, BlockDragThroughThePeer)
{
    PanelScene scene ({ "E", "D", "C", "B", "A" });
    scene.panel->selectLayer (scene.layerNamed ("B"), false);
    scene.panel->selectLayer (scene.layerNamed ("D"), true);
    auto* rowD = scene.panel->getItemForLayer (scene.layerNamed ("D"));

    dragRow (scene, rowD, { 230, 30 }, -121, true);     // D from y 126 to 5
    EXPECT_EQ (scene.rowNamesTopFirst(), juce::StringArray ({ "B", "D", "A", "C", "E" }));
    EXPECT_TRUE (scene.layerNamed ("B")->isSelected());
    EXPECT_TRUE (scene.layerNamed ("D")->isSelected());
    scene.settle();
    EXPECT_EQ (scene.panel->rows[4]->getY(), 0);
    EXPECT_EQ (scene.panel->rows[3]->getY(), 42);
}

TEST (LayerPanelDrag, EarlyMoveScrollsAndSelectsNothing)
{
    juce::StringArray names;
    for (int i = 0; i < 12; ++i)
        names.add ("L" + juce::String (i));

    PanelScene scene (names, 200);
    ASSERT_GT (scene.panel->rowContainer->getHeight(), scene.panel->scroller->getHeight());
    auto* row = scene.panel->rows[11];
    const auto before = scene.stackNames();

    dragRow (scene, row, { 236, 30 }, 60, false);
    EXPECT_EQ (scene.stackNames(), before);
    EXPECT_FALSE (row->layer->isSelected());
    EXPECT_FALSE (scene.panel->isTimerRunning (LayerController::dragRenderTimer));

    // The same move after resting 400 ms drags the row.
    dragRow (scene, scene.panel->rows[11], { 236, 30 }, 60, true);
    EXPECT_NE (scene.stackNames(), before);
}

TEST (LayerPanelDrag, PinnedLayerStaysAtTheBottom)
{
    PanelScene scene ({ "Pinned", "A", "B" });
    auto* pinnedRow = scene.panel->rows[0];

    // A pinned row neither drags nor scrolls.
    dragRow (scene, pinnedRow, { 120, 5 }, -80, false);
    EXPECT_EQ (scene.panel->pressedRow, nullptr);
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Pinned", "A", "B" }));

    // A row dragged below it: the pinned layer goes back to stack index 1.
    markAllRendered (scene.manager);
    dragRow (scene, scene.panel->rows[2], { 120, 5 }, 84, false);
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Pinned", "B", "A" }));
    EXPECT_EQ (scene.panel->rows[0], pinnedRow);
    EXPECT_EQ (scene.panel->lowestChangedIndex, 1);
    pumpMessagesUntil ([&scene] { return ! scene.panel->isTimerRunning (LayerController::dragRenderTimer); }, 5000);
    EXPECT_FALSE (scene.manager.getLayers()[1]->needsRender());
    EXPECT_TRUE (scene.manager.getLayers()[2]->needsRender());
}

TEST (LayerPanelDrag, ReleaseWithoutDragChangesNothing)
{
    PanelScene scene ({ "A", "B" });
    MouseDriver mouse (*scene.window);
    const auto p = scene.pointIn (scene.panel->rows[0], { 120, 5 });
    mouse.move (p, 1000);
    mouse.down (p);
    mouse.up (p);
    pumpPendingMessages();

    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "A", "B" }));
    EXPECT_FALSE (scene.panel->isTimerRunning (LayerController::dragRenderTimer));
    EXPECT_EQ (scene.host.undoSnapshots, 0);
}

// A drag reorders the stack through the registered editor (the pinned layer put back
// by it too) and becomes one step once the release's render is asked for.
TEST (LayerPanelDrag, ADragIsOneStepOfTheRegisteredEditor)
{
    PanelScene scene ({ "Pinned", "A", "B" });
    RecordingStackEditor editor;

    dragRow (scene, scene.panel->rows[2], { 120, 5 }, 84, false);
    pumpMessagesUntil ([&scene] { return ! scene.panel->isTimerRunning (LayerController::dragRenderTimer); }, 5000);

    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Pinned", "B", "A" }));
    ASSERT_GE (editor.log.size(), 3);
    EXPECT_EQ (editor.log[editor.log.size() - 1], "step");
    EXPECT_EQ (editor.log[editor.log.size() - 2], "pinned Pinned");
    EXPECT_EQ (editor.log.indexOf ("step"), editor.log.size() - 1);

    for (int i = 0; i < editor.log.size() - 2; ++i)
        EXPECT_EQ (editor.log[i], "move");

    EXPECT_EQ (scene.host.undoSnapshots, 0);
}
