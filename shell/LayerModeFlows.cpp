#include "LayerModeFlows.h"
#include "GenericAppComponentLayers.h"

#include "layerpanel/LayerController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

GenericAppLayerMode::GenericAppLayerMode (DocumentSession& s, GenericAppComponentLayers& o)  : session (s), owner (o)
{
}

GenericAppLayerMode::~GenericAppLayerMode()
{
    delete layerPanel;
    layerPanel = nullptr;
}

//==============================================================================
void GenericAppLayerMode::build()
{
    auto* panel = owner.getEffectPanel();

    if (! owner.isLayerMode() || panel == nullptr || layerPanel != nullptr)
        return;

    layerPanel = new LayerController();
    layerPanel->delegate = &owner;
    layerPanel->layerManager = session.layerManager.get();
    layerPanel->setComponentID ("layerContainer");
    panel->addAndMakeVisible (layerPanel);
    layerPanel->setBounds (juce::String ("0, 0, parent.width, parent.height/2 - 4"));
    placeAdjustmentPages();
    layerPanel->update();

    // The adjustment pages' host is there from the start, so the splitter has its
    // lower part before the first layer shows its pages.
    owner.getEffects().rows.createTabController (panel);

    if (auto* area = owner.getEffects().rows.tabController)
    {
        splitter.build (owner, *panel, *layerPanel, *area, owner.getUserSettings());
        panel->addComponentListener (&owner);
        splitter.layout (nullptr);
    }
}

void GenericAppLayerMode::windowResized()
{
    if (owner.isLayerMode())
        splitter.layout (owner.getUserSettings());
}

void GenericAppLayerMode::effectPanelResized (juce::Component& c, bool wasResized)
{
    if (wasResized && owner.isLayerMode() && c.getComponentID() == "effectControlComponent")
        splitter.layout (nullptr);
}

void GenericAppLayerMode::letGoOfShownResult()
{
    // The view shows the top layer's output, which the layers are about to drop.
    if (session.previewResult != nullptr)
    {
        session.previewResult = nullptr;
        owner.showRenderedImage (session.workingImage.get());
    }
}

void GenericAppLayerMode::placeAdjustmentPages()
{
    // Once the splitter is there, it places the pages where the bar says.
    if (splitter.isBuilt())
    {
        splitter.layout (nullptr);
        return;
    }

    if (owner.isLayerMode() && owner.getEffects().rows.tabController != nullptr)
        owner.getEffects().rows.tabController->setBounds (juce::String ("0, parent.height/2 + 4, left + parent.width, parent.height"));
}

//==============================================================================
void GenericAppLayerMode::newProject (bool fresh)
{
    if (session.fullSizeImage == nullptr || session.layerManager == nullptr)
        return;

    // A new document in layer mode starts from the photograph alone: the layers above
    // the base go (their pages first), and the first style makes the first layer.
    owner.finishRunningRender();
    letGoOfShownResult();
    owner.buildLayerPanel (nullptr);
    session.layerManager->removeLayers (false, true);
    owner.GenericAppComponent::newProject (fresh);

    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }
}

void GenericAppLayerMode::selectEffect (int index, bool render)
{
    auto* manager = session.layerManager.get();
    const auto* group = owner.getCurrentEffectGroup();

    if (manager == nullptr || owner.getBaseLayer() == nullptr || group == nullptr
        || index < 0 || index >= (int) group->effects.size())
        return;

    if (auto* selected = manager->getSelectedLayer())
        selected->deleteControls();

    letGoOfShownResult();

    for (auto& g : owner.getEffectGroups())
        for (auto* effect : g.effects)
            effect->releaseImages();

    owner.toolSelected (nullptr);

    auto* layer = owner.createLayer (group->effects[(size_t) index]);
    manager->addLayer (layer);
    manager->selectLayer (layer, true);
    layer->setNeedsRender (true);
    manager->invalidateFrom (layer, render);

    if (! owner.isHost (0))
        return;

    owner.getEffects().showControls (layer);
    placeAdjustmentPages();

    if (layerPanel != nullptr)
        layerPanel->update();
}

void GenericAppLayerMode::applySnapshot (SxPropertySet snapshot)
{
    auto* manager = session.layerManager.get();

    if (snapshot.getAllProperties().size() == 0 || manager == nullptr)
        return;

    owner.finishRunningRender();
    letGoOfShownResult();
    owner.buildLayerPanel (nullptr);
    SessionLayerStackEditor::loadSnapshot (owner.getSession(), snapshot, &owner);

    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }

    if (auto* selected = manager->getSelectedLayer(); selected != nullptr && selected != manager->getLayers().front())
        owner.buildLayerPanel (selected);

    owner.requestRender();
}

//==============================================================================
Layer* GenericAppLayerMode::createLayer (Layer* prototype)
{
    if (prototype == nullptr)
        return nullptr;

    auto* layer = prototype->createInstance();
    layer->randomize();
    layer->layerManager = session.layerManager.get();
    layer->layerCallback = &owner;
    layer->sourceImageChanged (session.workingImage.get(), false);
    layer->setNeedsRender (true);
    return layer;
}

void GenericAppLayerMode::buildLayerPanel (Layer* layer)
{
    auto& rows = owner.getEffects().rows;

    // The tab host lets go of the pages before their layers delete them.
    if (rows.tabController != nullptr)
        rows.tabController->clearTabs();

    rows.tabLayer.layer = nullptr;

    if (session.layerManager != nullptr)
    {
        const auto layers = session.layerManager->getLayers();

        for (size_t i = 1; i < layers.size(); ++i)
        {
            layers[i]->deleteControls();

            for (auto* sub : layers[i]->subLayers)
                sub->deleteControls();
        }
    }

    if (layer == nullptr)
        return;

    owner.getEffects().showControls (layer);
    placeAdjustmentPages();
}

void GenericAppLayerMode::addLayerItems (SxPopoverComboBox* box)
{
    if (box == nullptr || owner.getEffectGroups().empty())
        return;

    for (auto* effect : owner.getEffectGroups().front().effects)
        box->addItem (effect->getEffectName());
}

void GenericAppLayerMode::addLayerFromGroup (int index)
{
    if (owner.getEffectGroups().empty() || layerPanel == nullptr)
        return;

    const auto& effects = owner.getEffectGroups().front().effects;

    if (index < 0 || index >= (int) effects.size())
        return;

    auto* layer = owner.createLayer (effects[(size_t) index]);
    layerPanel->addLayer (layer, -1);
    layer->layerChanged (nullptr);

    if (auto* view = owner.getDocumentView(); view != nullptr && view->isShowing())
        view->grabKeyboardFocus();
}

bool GenericAppLayerMode::selectAll()
{
    if (! owner.isLayerMode() || layerPanel == nullptr)
        return false;

    layerPanel->selectAllLayers();
    return true;
}
