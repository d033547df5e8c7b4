/*
 * Checks that a layer's controls come up as a single visible, selected tab page named "0" with
 * bounds (0, 0, 256, 1000), that updates reach rows added to it, and that deleting the controls
 * empties the page list. It also covers the layer's tool list and the host it shares: which tool
 * is current as tools are added and removed, and the default tool, which comes from the host.
 */
#include <gtest/gtest.h>

#include "layers/LayerTestSupport.h"
#include "presets/LayerPanelControls.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxTool.h"

TEST (LayerPanelControls, TabPagesAndTools)
{
    LayerPanelControls controls;
    FakeLayerHost host;
    FakeLayer layer;
    layer.createControls();
    ASSERT_EQ (layer.tabComponents.size(), 1u);
    EXPECT_EQ (layer.tabComponents[0]->getName(), "0");
    EXPECT_TRUE (layer.tabComponents[0]->isVisible());
    EXPECT_EQ (layer.tabComponents[0]->getBounds(), juce::Rectangle<int> (0, 0, 256, 1000));
    EXPECT_EQ (layer.getSelectedTabIndex(), 0);

    // update reaches the rows that show bound values.
    struct Row : juce::Component, SxUpdateComponent { void update() override { ++updates; } int updates = 0; };
    auto* row = new Row();
    layer.tabComponents[0]->addItem (row);
    layer.updateControls();
    // One updateControls call must reach the added row exactly once through the tab page.
    EXPECT_EQ (row->updates, 1);
    layer.deleteControls();
    EXPECT_TRUE (layer.tabComponents.empty());

    auto* a = new SxTool ("a");
    auto* b = new SxTool ("b");
    layer.addTool (a);
    layer.addTool (b);
    EXPECT_EQ (layer.getCurrentTool(), a);
    // Removing the current tool a makes the next remaining tool, b, current; removing b leaves no
    // current tool.
    layer.removeTool (a);
    EXPECT_EQ (layer.getCurrentTool(), b);
    layer.removeTool (b);
    EXPECT_EQ (layer.getCurrentTool(), nullptr);
    EXPECT_FALSE (layer.hasTools());

    // Deleting a tool that is the main component's current one clears it there first.
    layer.addTool (a);
    layer.addTool (b);
    // The host's current pointer is set to b, so deleteTools has to reset it to null.
    host.current = b;
    layer.deleteTools();
    EXPECT_EQ (host.current, nullptr);
    EXPECT_EQ (layer.getCurrentTool(), nullptr);

    // pan lives on the stack for the rest of the test; getDefaultTool must hand back the host's
    // pointer itself.
    SxTool pan ("pan");
    host.panTool = &pan;
    EXPECT_EQ (layer.getDefaultTool(), &pan);
}
