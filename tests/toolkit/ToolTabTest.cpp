/*
 * Tests SxToolTabController: where it lays out tool buttons, the divider and the options
 * container, which tool becomes current, and the blocking cover shown while it is disabled. Host
 * supplies the global tools and the pan tool, and records each toolSelected call. Selection
 * exposes at most one selected Layer, whose tools are added only when the tab is asked to include
 * them. Each Tool owns an empty component as its option panel, so a test can see where that panel
 * gets reparented. Host registers itself as the toolkit instance for as long as it exists, so it
 * is created before each tab.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxTabLayer.h"
#include "toolkit/base/SxToolTabController.h"

namespace
{
    struct Tool  : SxTool
    {
        // The panel is a member, so it lives exactly as long as the tool and survives every tab
        // built over it.
        explicit Tool (const juce::String& name) : SxTool (name)    { setOptionPanel (&options); }
        juce::Component options;
    };

    struct Layer  : SxTabLayer
    {
        int getSelectedTabIndex() const override            { return 0; }
        void setSelectedTabIndex (int) override             {}
        std::vector<SxTool*> getToolList() const override    { return tools; }
        SxTool* getCurrentTool() const override              { return current; }

        std::vector<SxTool*> tools;
        SxTool* current = nullptr;
    };

    struct Selection  : SxLayerSelection
    {
        // Reports one selected layer when one is set, otherwise none.
        int getNumSelectedLayers() const override            { return layer != nullptr ? 1 : 0; }
        SxTabLayer* getSelectedTabLayer() const override     { return layer; }
        SxTabLayer* layer = nullptr;
    };

    struct Host  : FakeToolkitHost
    {
        std::vector<SxTool*> getTools() override             { return tools; }
        SxTool* getPanTool() override                        { return pan; }
        void toolSelected (SxTool* tool) override            { selected.add (tool); }

        std::vector<SxTool*> tools;
        SxTool* pan = nullptr;
        juce::Array<SxTool*> selected;
    };
}

TEST (ToolTab, LaysOutToolsDividerAndOptions)
{
    Host host;
    Tool pan ("pan"), brush ("brush"), layerTool ("layer tool");
    host.tools = { &pan };
    host.pan = &pan;
    Layer layer;
    layer.tools = { &layerTool };
    Selection selection;

    struct Case { bool layerSelected; bool includeLayerTools; std::vector<int> toolXs; int divider, options; };
    // Each case is layer selected, include layer tools, tool xs, divider x, options x. The pan
    // button is 24 px wide, the next tool starts 15 px after it at 39, the divider comes 18 px
    // after the last tool (24 + 18 = 42, 63 + 18 = 81), and the options start 20 px after the
    // divider.
    const Case cases[] = { { false, true, { 0 }, 42, 62 }, { true, true, { 0, 39 }, 81, 101 }, { true, false, { 0 }, 42, 62 } };

    for (auto& c : cases)
    {
        selection.layer = c.layerSelected ? &layer : nullptr;
        // A fresh tab is built and destroyed in every round, which leaves the tools behind to be
        // reused.
        SxToolTabController tab (&selection);
        tab.setSize (400, 30);
        tab.buildToolButtons (c.includeLayerTools, true);

        // The 24 px button is centred in the 30 px tall tab: (30 - 24) / 2 = 3.
        EXPECT_EQ (pan.getBounds(), juce::Rectangle<int> (0, 3, 24, 24));

        if (c.toolXs.size() > 1)
        {
            EXPECT_EQ (layerTool.getX(), c.toolXs[1]);
        }

        EXPECT_EQ (tab.getDivider()->getX(), c.divider);
        EXPECT_EQ (tab.getOptionsContainer()->getX(), c.options);
        EXPECT_EQ (tab.getCurrentTool(), &pan);
        EXPECT_EQ (pan.options.getParentComponent(), tab.getOptionsContainer());
        // Building picks the pan tool as current and reports it to the host.
        EXPECT_EQ (host.selected.getLast(), &pan);
    }

    // The tool tab went each time; the tools and their panels stayed.
    EXPECT_EQ (pan.getParentComponent(), nullptr);
    EXPECT_EQ (pan.options.getParentComponent(), nullptr);
    pan.setSelected (true);    // no callback left to a deleted tool tab
}

TEST (ToolTab, SelectionChangesSwapTheOptions)
{
    Host host;
    Tool pan ("pan"), brush ("brush"), layerTool ("layer tool");
    host.tools = { &pan, &brush };
    Layer layer;
    layer.tools = { &layerTool };
    Selection selection;
    selection.layer = &layer;

    SxToolTabController tab (&selection);
    tab.setSize (400, 30);
    // With the second argument false, the options container starts hidden.
    tab.buildToolButtons (true, false);
    EXPECT_FALSE (tab.getOptionsContainer()->isVisible());
    EXPECT_EQ (tab.getCurrentTool(), &layerTool);    // no pan tool: the layer's first

    brush.setSelected (true);
    EXPECT_EQ (tab.getCurrentTool(), &brush);
    EXPECT_EQ (brush.options.getParentComponent(), tab.getOptionsContainer());

    // Deselecting empties the options container but keeps brush as the current tool.
    brush.setSelected (false);
    EXPECT_EQ (tab.getOptionsContainer()->getNumChildComponents(), 0);
    EXPECT_EQ (tab.getCurrentTool(), &brush);

    // A layer's tool shows its options but does not become current.
    layerTool.setSelected (true);
    EXPECT_EQ (layerTool.options.getParentComponent(), tab.getOptionsContainer());
    EXPECT_EQ (tab.getCurrentTool(), &brush);
}

TEST (ToolTab, DisablingCoversItOnceAndNoToolsLeaveItEmpty)
{
    Host host;
    Selection selection;
    SxToolTabController tab (&selection);
    tab.setSize (300, 30);

    // With no host tools and no selected layer, building adds no children at all.
    tab.buildToolButtons (true, true);
    EXPECT_EQ (tab.getNumChildComponents(), 0);

    tab.setEnabled (false);
    // Disabling a second time must not add a second cover.
    tab.setEnabled (false);
    int blockers = 0;

    for (auto* child : tab.getChildren())
        blockers += child->getName() == "blockingComponent" ? 1 : 0;

    EXPECT_EQ (blockers, 1);
    // The cover fills the whole tab.
    EXPECT_EQ (tab.getBlockingComponent()->getBounds(), tab.getLocalBounds());
    EXPECT_FALSE (tab.isEnabled());

    tab.setEnabled (true);
    // Re-enabling deletes the cover, leaving the tab empty again.
    EXPECT_EQ (tab.getBlockingComponent(), nullptr);
    EXPECT_EQ (tab.getNumChildComponents(), 0);
    EXPECT_TRUE (tab.isEnabled());
}
