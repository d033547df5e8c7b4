/*
 * Implements the layers' LayerControls with panel widgets. It builds the tab pages of a layer,
 * puts the effect style's "Adjust" page into the first page, and refreshes pages and registered
 * controls after the layer's editor has refreshed the values the rows read. It deletes pages
 * together with their children, and hands tools and editors on to their own code. Construction
 * registers the instance, so the most recently made one is the one the layers use.
 */
#include "LayerPanelControls.h"

#include "EffectStyleAdjustPage.h"
#include "LayerEditors.h"

#include "layers/styles/EffectStyle.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxTool.h"

LayerPanelControls::LayerPanelControls()
{
    setInstance (this);
}

LayerPanelControls::~LayerPanelControls()
{
    // The registration is cleared only if it still points here, so destroying an older instance
    // after a newer one registered leaves the newer one in place.
    if (getInstance() == this)
        setInstance (nullptr);
}

void LayerPanelControls::createTabComponents (Layer& layer)
{
    // jmax keeps at least one page, so a layer that reports zero tabs still gets a page for its
    // rows.
    const int n = juce::jmax (1, layer.getNumTabs());

    for (int i = 0; i < n; ++i)
    {
        auto* page = new SxMainTabComponent (false, layer.hasScrollableTabs());
        page->setName (juce::String (i));
        layer.tabComponents.push_back (page);
        page->setBounds (0, 0, 256, 1000);
        // Only the first page starts visible.
        page->setVisible (i == 0);
    }
}

void LayerPanelControls::buildAdjustPage (EffectStyle& style)
{
    // The Adjust page goes into the first page; with no pages yet (createTabComponents not run)
    // nothing is built.
    if (! style.tabComponents.empty())
        EffectStyleAdjustPage::build (style, *style.tabComponents.front());
}

void LayerPanelControls::updateControls (Layer& layer)
{
    // The rows read values the editor holds for them: filled from the layer first.
    if (auto* editor = LayerWidgetEditor::of (layer))
        editor->showLayerValues();

    for (auto* page : layer.tabComponents)
        page->update();

    for (auto* control : layer.registeredControls)
        control->update();
}

void LayerPanelControls::selectContentNames (EffectStyle& style)
{
    EffectStyleAdjustPage::selectContentNames (style);
}

void LayerPanelControls::deleteTabComponents (Layer& layer)
{
    for (auto* page : layer.tabComponents)
    {
        // A juce component does not delete its children when it is deleted, so the page's rows are
        // deleted here first.
        page->deleteAllChildren();
        delete page;
    }

    layer.tabComponents.clear();
    // The registered controls lived on the deleted pages, so their pointers are dropped as well.
    layer.registeredControls.clear();
}

bool LayerPanelControls::isToolSelected (const SxTool& tool)
{
    return tool.isSelected();
}

void LayerPanelControls::deleteTool (SxTool* tool)
{
    delete tool;
}

LayerEditor* LayerPanelControls::createEditor (Layer& layer)
{
    return createLayerWidgetEditor (layer);
}
