/*
 * Builds a tool strip. It lays out the host's tools as a row of buttons, followed by the tools of
 * the selected layer when exactly one layer is selected. A divider and an options container come
 * after the row. The strip listens to each shown tool, so selecting one swaps the option panel in
 * the container. The current tool survives a rebuild while it is still shown; otherwise it comes
 * from the layer, the host's pan tool or the first layer tool. Tools and panels are only detached,
 * never deleted here.
 */
#include "SxToolTabController.h"
#include "SxTabLayer.h"
#include "SxToolkitHost.h"
#include "SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    // A null tool is never counted as present.
    bool isAmong (const std::vector<SxTool*>& tools, const SxTool* tool)
    {
        return tool != nullptr && std::find (tools.begin(), tools.end(), tool) != tools.end();
    }

    // Empty when no host is registered, so the strip then has no main tools.
    std::vector<SxTool*> mainTools()
    {
        auto* host = SxToolkitHost::getInstance();
        return host != nullptr ? host->getTools() : std::vector<SxTool*>();
    }
}

SxToolTabController::SxToolTabController (SxLayerSelection* manager)
    : SxComponent ({}), layerManager (manager)
{
}

SxToolTabController::~SxToolTabController()
{
    // The tools and option panels belong to others: out before the base deletes children.
    detachTools();
}

void SxToolTabController::detachTools()
{
    // Entries are safe pointers: a tool deleted elsewhere reads as null and is skipped.
    for (auto& tool : shownTools)
    {
        if (tool != nullptr)
        {
            tool->removeToolCallback (this);
            removeChildComponent (tool.getComponent());
        }
    }

    shownTools.clear();

    // Panels belong to their tools, so they are only taken out of the container.
    if (optionsContainer != nullptr)
        optionsContainer->removeAllChildren();
}

std::vector<SxTool*> SxToolTabController::selectedLayerTools() const
{
    // With no manager, or with none or several layers selected, there are no layer tools.
    if (layerManager != nullptr && layerManager->getNumSelectedLayers() == 1)
        if (auto* layer = layerManager->getSelectedTabLayer())
            return layer->getToolList();

    return {};
}

void SxToolTabController::buildToolButtons (bool includeLayerTools, bool showOptions)
{
    detachTools();
    // This also removes the blocking component, which is why it is added again just below.
    removeAllChildren();

    // What the previous build made and nobody else holds.
    delete divider;
    divider = nullptr;
    delete optionsContainer;
    optionsContainer = nullptr;

    if (blockingComponent != nullptr)
        addAndMakeVisible (blockingComponent, -1);

    const auto tools = mainTools();
    SxTabLayer* layer = (layerManager != nullptr && layerManager->getNumSelectedLayers() == 1)
                            ? layerManager->getSelectedTabLayer() : nullptr;
    const auto layerTools = selectedLayerTools();

    if (tools.empty() && layerTools.empty())
        return;

    // Every tool of the selected layer counts, the last one included.
    if (! isAmong (tools, currentTool.getComponent()) && ! isAmong (layerTools, currentTool.getComponent()))
        currentTool = nullptr;

    // The layer's own current tool wins unless the strip's current tool is still selected.
    if (layer != nullptr && layer->getCurrentTool() != nullptr
         && (currentTool == nullptr || ! currentTool->isSelected()))
        currentTool = layer->getCurrentTool();

    // Fallback order: the host's pan tool, then the first tool of the selected layer.
    if (currentTool == nullptr)
    {
        if (auto* host = SxToolkitHost::getInstance())
            currentTool = host->getPanTool();

        if (currentTool == nullptr && layer != nullptr && ! layerTools.empty())
            currentTool = layerTools.front();
    }

    // Each button takes 39 pixels of the row: 24 wide plus a gap of 15. With three tools x ends at
    // 117, so the divider sits at 120 and the options container starts at 140.
    int x = 0;

    const auto addTools = [this, &x] (const std::vector<SxTool*>& list)
    {
        for (auto* tool : list)
        {
            if (tool == nullptr)
                continue;

            tool->addToolCallback (this);
            shownTools.add (tool);
            addAndMakeVisible (tool, -1);
            tool->setBounds (juce::String::formatted ("%d, 3, left + 24, top + 24", x));
            x += 39;
        }
    };

    addTools (tools);

    if (includeLayerTools && layer != nullptr)
        addTools (layerTools);

    auto* line = new SxImageComponent ({});
    line->setImage (SxUiImages::get ("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (line);
    line->setBounds (juce::String::formatted ("%d, 3, left + 2, top + 23", x + 3));
    divider = line;

    optionsContainer = new SxComponent ("toolInsideUIComponent");
    addChildComponent (optionsContainer, -1);
    optionsContainer->setBounds (juce::String::formatted ("%d, 0, left + parent.width, top + 24 + 3", x + 23));
    optionsContainer->setVisible (showOptions);

    // Keeps an existing blocker above the buttons, divider and container added after it.
    if (blockingComponent != nullptr)
        blockingComponent->toFront (false);

    if (auto* tool = currentTool.getComponent())
    {
        // The host makes the tool current before its panel is put into the fresh container.
        if (auto* host = SxToolkitHost::getInstance())
            host->toolSelected (tool);

        if (auto* panel = tool->getOptionPanel())
            optionsContainer->addAndMakeVisible (panel, -1);
    }
}

// Runs on every setSelected of a shown tool, so a deselection also empties the container.
void SxToolTabController::toolSelectionChanged (SxTool* tool, bool selected)
{
    if (optionsContainer != nullptr)
        optionsContainer->removeAllChildren();

    if (! selected || tool == nullptr)
        return;

    // Layer tools are not stored as current here; only tools of the main component are.
    if (isAmong (mainTools(), tool))
        currentTool = tool;

    if (optionsContainer != nullptr)
        if (auto* panel = tool->getOptionPanel())
            optionsContainer->addAndMakeVisible (panel, -1);
}

void SxToolTabController::setEnabled (bool shouldBeEnabled)
{
    // Each call drops the previous blocker, so at most one covers the strip.
    delete blockingComponent;
    blockingComponent = nullptr;

    if (! shouldBeEnabled)
    {
        blockingComponent = new SxComponent ("blockingComponent");
        addAndMakeVisible (blockingComponent, -1);
        blockingComponent->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    }

    SxComponent::setEnabled (shouldBeEnabled);
}
