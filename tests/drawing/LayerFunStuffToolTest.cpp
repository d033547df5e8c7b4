/*
 * Checks the layer-backed placement tool, where every decorative item lives in its own layer and
 * selecting items also selects layers. LayerScene builds a layer manager with a plain base layer
 * and three ItemLayers, puts a LayerController panel in its own desktop window, and wires the tool
 * to the manager, the panel and the view. The tool reads each layer's items through the ItemLayer
 * callback interface. ItemLayer records the reports the tool sends back, and PanelHost counts undo
 * snapshots. The tests drive the view with peer mouse and key helpers and then inspect layer
 * selection, item centres and those counters.
 */
#include "PlacementTestSupport.h"

#include "drawing/placement/SxFunItem.h"
#include "drawing/placement/SxLayerFunStuffPlacementTool.h"
#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

using namespace placementtest;

namespace
{
    /** A layer holding one decorative item, answering the fun-stuff owner interface. */
    struct ItemLayer  : Layer, SxFunStuffPlacementToolCallback
    {
        // Owns its single item: it is heap-allocated, given its centre and size, updated, kept in
        // items and deleted by the destructor, so item() returns this item.
        ItemLayer (const juce::String& layerName, SxPoint centre, SxPoint size)
        {
            name = layerName;
            auto* item = new SxFunItem();
            item->centre = centre;
            item->size = size;
            item->update();
            items.push_back (item);
        }

        ~ItemLayer() override
        {
            for (auto* item : items)
                delete item;
        }

        // Copies made through createInstance get an empty name and a 10 by 10 item at the origin.
        Layer* createInstance() const override          { return new ItemLayer ({}, {}, { 10.0f, 10.0f }); }
        juce::String getEffectName() const override     { return "Item"; }

        // Each report appends the placement from before the change, so befores.back() holds the
        // state before the latest step; finals counts only the reports flagged as final.
        void itemChanged (SxFunStuffPlacementTool*, SxFunItem*, const SxPlacement& before, const SxRect&, bool isFinal) override
        {
            befores.push_back (before);
            finals += isFinal ? 1 : 0;
        }

        std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool*) override   { return items; }
        // Does nothing here, so the delete test can only pass if whole layers leave the manager.
        void deleteItem (SxFunItem*) override {}
        void resetItem (SxFunItem*) override                                    { ++resets; }

        SxFunItem* item() const                         { return items.front(); }

        std::vector<SxFunItem*> items;
        std::vector<SxPlacement> befores;
        int finals = 0, resets = 0;
    };

    /** The main component's side for the panel: a photograph and undo snapshots. */
    struct PanelHost  : LayerPanelHost, LayerCallback, LayerManagerCallback
    {
        // Registers itself as the panel host for as long as it exists, and clears the registration
        // when destroyed.
        PanelHost()                                         { LayerPanelHost::setInstance (this); }
        ~PanelHost() override                               { LayerPanelHost::setInstance (nullptr); }

        LayerCallback* getLayerCallback() override          { return this; }
        void resetLayers() override {}
        void saveLayersAsDefaults() override {}
        bool usesStartupLayerSettings() const override      { return false; }
        void suppressNextRenderOverlay() override {}
        SxImageRgbaBytes* getSourceImage() override         { return &photo; }
        // Counts calls so tests can check that a gesture saved undo state, and how many times.
        void saveUndoState() override                       { ++undoSnapshots; }

        SxImageRgbaBytes photo { 400, 300 };
        int undoSnapshots = 0;
    };

    /** A layer panel over a stack of item layers, the tool following its selection. */
    struct LayerScene
    {
        LayerScene() : view (400, 300, { 400.0f, 300.0f }), tool ("layerFunStuffTool", {}, {}, {}), mouse (view)
        {
            host.view = &view;
            manager.callback = &panelHost;
            // The base layer comes first, so the item layers sit at indices 1 to 3 and the manager
            // starts with four layers.
            manager.addLayer (new Layer());    // the base
            // The item extents are A x 60 to 180, y 80 to 160; B x 220 to 340, y 140 to 220; C x
            // 270 to 330, y 40 to 80. The tests choose their clicks and rubber band against these.
            a = new ItemLayer ("A", { 120.0f, 120.0f }, { 120.0f, 80.0f });
            b = new ItemLayer ("B", { 280.0f, 180.0f }, { 120.0f, 80.0f });
            c = new ItemLayer ("C", { 300.0f, 60.0f }, { 60.0f, 40.0f });
            for (auto* l : { a, b, c })
                manager.addLayer (l);
            // Every layer, the base included, reports to panelHost.
            for (auto* l : manager.getLayers())
                l->layerCallback = &panelHost;

            panelWindow.setBounds (500, 0, 256, 400);
            panelWindow.setVisible (true);
            panelWindow.addToDesktop (0);
            panel.layerManager = &manager;
            panelWindow.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 256, 400);
            panel.update();

            // The tool gets both the manager and the panel, and it listens to the panel, so a
            // layer selected there reaches the tool.
            tool.layerManager = &manager;
            tool.layerController = &panel;
            panel.addLayerChangedListener (&tool);
            view.use (tool);
            tool.selectItems (nullptr, false);
        }

        // Tear-down undoes the wiring in reverse: the listener is removed and the view drops the
        // tool before the layers are removed from the manager.
        ~LayerScene()
        {
            panel.removeLayerChangedListener (&tool);
            view.selectTool (nullptr);
            panelWindow.removeChildComponent (&panel);
            panelWindow.removeFromDesktop();
            manager.removeLayers (true, true);
        }

        int layerCount() const          { return (int) manager.getLayers().size(); }

        FakeHost host;
        PanelHost panelHost;
        LayerManager manager;
        juce::Component panelWindow;
        LayerController panel;
        TestView view;
        SxLayerFunStuffPlacementTool tool;
        PeerMouse mouse;
        ItemLayer* a = nullptr;
        ItemLayer* b = nullptr;
        ItemLayer* c = nullptr;
    };
}

//==============================================================================
TEST (LayerFunStuffTool, SelectingAnItemSelectsItsLayer)
{
    LayerScene s;
    // The point 100,130 lies inside A's box only.
    s.mouse.click ({ 100.0f, 130.0f });
    EXPECT_TRUE (s.a->isSelected());
    EXPECT_FALSE (s.b->isSelected());
    ASSERT_EQ (s.tool.getSelectedItems().size(), 1u);
    EXPECT_EQ (s.tool.getSelectedItems()[0], s.a->item());

    // A control-click on another adds its layer; on a selected one removes it.
    s.mouse.click ({ 260.0f, 190.0f }, ctrlKey);
    // The point 260,190 falls inside B's box (220 to 340, 140 to 220) and outside A's.
    EXPECT_TRUE (s.a->isSelected() && s.b->isSelected());
    s.mouse.click ({ 260.0f, 190.0f }, ctrlKey);
    EXPECT_TRUE (s.a->isSelected());
    EXPECT_FALSE (s.b->isSelected());
}

TEST (LayerFunStuffTool, ShiftLocksAMoveToTheAxisItFirstTookTenPixelsAlong)
{
    LayerScene s;
    s.tool.selectItems (s.a->item(), false);
    auto* item = s.a->item();

    // Away from the delete and reset buttons, inside the item.
    const SxPoint press (90.0f, 140.0f);
    s.mouse.move (press);
    // Shift is held from the press onward, so the first axis the move takes ten pixels along is
    // the one it stays on.
    s.mouse.down (press, shiftKey);
    s.mouse.drag ({ 95.0f, 140.0f }, shiftKey);
    s.mouse.drag ({ 105.0f, 140.0f }, shiftKey);     // 15 px right
    s.mouse.drag ({ 105.0f, 144.0f }, shiftKey);
    s.mouse.drag ({ 105.0f, 148.0f }, shiftKey);     // then 8 px down
    s.mouse.up ({ 105.0f, 148.0f }, shiftKey);

    // The pointer goes 15 px right before any vertical motion, so the move locks to x: 120 + 15 =
    // 135, and the later 8 px down is dropped, leaving y at 120.
    EXPECT_FLOAT_EQ (item->centre.x, 135.0f);
    EXPECT_FLOAT_EQ (item->centre.y, 120.0f);
    EXPECT_EQ (s.a->finals, 1);
    ASSERT_FALSE (s.a->befores.empty());
    // The last report's before-placement still holds 120, the centre at the press.
    EXPECT_FLOAT_EQ (s.a->befores.back().centre.x, 120.0f);
    EXPECT_GE (s.panelHost.undoSnapshots, 1);
}

TEST (LayerFunStuffTool, DeleteRemovesTheLayersOfTheSelectedItems)
{
    LayerScene s;
    s.tool.selectItems (s.a->item(), false);
    s.tool.selectItems (s.c->item(), true);
    ASSERT_EQ (s.tool.getSelectedItems().size(), 2u);
    // Base plus A, B and C.
    ASSERT_EQ (s.layerCount(), 4);

    PeerKeys keys (s.view);
    // Delete reaches the tool through the view's key handling, and the test expects press to
    // return false for it.
    EXPECT_FALSE (keys.press (juce::KeyPress (juce::KeyPress::deleteKey)));

    ASSERT_EQ (s.layerCount(), 2);
    // A and C are gone, so B now follows the base at index 1.
    EXPECT_EQ (s.manager.getLayers()[1], s.b);
    EXPECT_EQ (s.tool.getAllItems().size(), 1u);
    s.view.paintTool();
}

TEST (LayerFunStuffTool, ARubberBandSelectsAndANudgeReportsOnceWithAnUndoSnapshot)
{
    LayerScene s;
    // The band covers x 200 to 395 and y 5 to 295, which fully contains B and C but not A, which
    // spans x 60 to 180.
    s.mouse.dragFromTo ({ 200.0f, 5.0f }, { 395.0f, 295.0f });
    EXPECT_FALSE (s.a->isSelected());
    EXPECT_TRUE (s.b->isSelected() && s.c->isSelected());

    const int undoBefore = s.panelHost.undoSnapshots;
    PeerKeys keys (s.view);
    // Each down-arrow press moves the selected items 1 px: B goes from 180 to 183 and C from 60 to
    // 63.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (keys.press (juce::KeyPress (juce::KeyPress::downKey)));
    keys.release();

    EXPECT_FLOAT_EQ (s.b->item()->centre.y, 183.0f);
    EXPECT_FLOAT_EQ (s.c->item()->centre.y, 63.0f);
    // The final report waits on the 1000 ms nudge timer instead of firing on every key.
    EXPECT_EQ (s.tool.getTimerInterval (SxPlacementTool::nudgeTimerId), 1000);

    // A press while the report waits is ignored.
    s.mouse.dragFromTo ({ 280.0f, 180.0f }, { 200.0f, 100.0f });
    // The drag starts on B's centre, yet B stays at 280 because presses are ignored while the
    // nudge report is pending.
    EXPECT_FLOAT_EQ (s.b->item()->centre.x, 280.0f);

    // Messages are pumped for up to 10000 ms so the timer can fire. Each layer then gets one final
    // report, the three presses share one undo snapshot, and the before-placement is the pre-nudge
    // 180.
    ASSERT_TRUE (pumpMessagesUntil ([&s] { return s.b->finals > 0; }, 10000));
    EXPECT_EQ (s.b->finals, 1);
    EXPECT_EQ (s.c->finals, 1);
    EXPECT_EQ (s.panelHost.undoSnapshots, undoBefore + 1);
    EXPECT_FLOAT_EQ (s.b->befores.back().centre.y, 180.0f);
}

TEST (LayerFunStuffTool, WorksBeforeItsLayerManagerIsSet)
{
    FakeHost host;
    TestView view (300, 200, { 300.0f, 200.0f });
    // The tool is built on its own, so its layerManager is still null.
    auto tool = std::make_unique<SxLayerFunStuffPlacementTool> ("layerFunStuffTool", juce::Image(), juce::Image(), juce::Image());
    view.use (*tool);

    EXPECT_EQ (tool->layerManager, nullptr);
    view.paintTool();
    tool->setSelected (true);
    tool->selectedLayerChanged (nullptr);

    PeerMouse mouse (view);
    mouse.dragFromTo ({ 10.0f, 10.0f }, { 60.0f, 40.0f });
    PeerKeys keys (view);
    keys.press (juce::KeyPress (juce::KeyPress::deleteKey));
    keys.press (juce::KeyPress (juce::KeyPress::leftKey));
    keys.release();
    view.paintTool();
    // Without a manager there are no items. Painting, selecting, dragging and key presses must all
    // run without one.
    EXPECT_TRUE (tool->getAllItems().empty());

    // The view releases the tool before the unique_ptr deletes it.
    view.selectTool (nullptr);
    tool.reset();
}
