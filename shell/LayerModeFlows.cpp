/*
 * Drives the layer mode of the main component. build puts a LayerController in the upper half of
 * the effect panel, the adjustment-page tab host below it and the splitter between them. The later
 * flows (a new document, choosing a style, an undo snapshot, the add-layer popover) change the
 * session's stack through its layer manager. The host supplies the window, the delegates, the
 * settings and the render calls; the effects object supplies the style groups and the page host.
 * Before layers go, letGoOfShownResult points the view back at the working image, and
 * buildLayerPanel clears the tabs before any layer deletes its pages.
 */
#include "LayerModeFlows.h"
#include "EffectFlows.h"
#include "document/DocumentSession.h"
#include "document/SessionLayerStackEditor.h"

#include "layerpanel/LayerController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

GenericAppLayerMode::GenericAppLayerMode (DocumentSession& s, GenericAppEffects& e, Host& o)  : session (s), effects (e), owner (o)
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

    // This runs at most once: a second call finds layerPanel set and returns. Outside layer mode,
    // or without an effect panel, nothing is built.
    if (! owner.isLayerMode() || panel == nullptr || layerPanel != nullptr)
        return;

    layerPanel = new LayerController();
    layerPanel->delegate = &owner.getLayerPanelDelegate();
    layerPanel->layerManager = session.layerManager.get();
    layerPanel->setComponentID ("layerContainer");
    panel->addAndMakeVisible (layerPanel);
    // The upper half less 4 px, which leaves an 8-px gap at parent.height/2 - 4 for the bar the
    // splitter adds.
    layerPanel->setBounds (juce::String ("0, 0, parent.width, parent.height/2 - 4"));
    placeAdjustmentPages();
    layerPanel->update();

    // The adjustment pages' host is there from the start, so the splitter has its
    // lower part before the first layer shows its pages.
    effects.rows.createTabController (panel);

    // The splitter is built only when there is a page host; without one the two parts keep their
    // expression bounds.
    if (auto* area = effects.rows.tabController)
    {
        splitter.build (owner.getLayerModeWindow(), *panel, *layerPanel, *area, owner.getUserSettings());
        panel->addComponentListener (&owner.getEffectPanelListener());
        // Null settings, so this first layout stores no sizes; windowResized is the one caller
        // here that passes the user settings.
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
    // Only a real resize of the component with this ID lays the parts out again; moves and other
    // components are ignored.
    if (wasResized && owner.isLayerMode() && c.getComponentID() == "effectControlComponent")
        splitter.layout (nullptr);
}

void GenericAppLayerMode::letGoOfShownResult()
{
    // The view shows the top layer's output, which the layers are about to drop.
    if (session.previewResult != nullptr)
    {
        // The result is cleared before the working image is shown, so the view no longer holds a
        // layer's output.
        session.previewResult = nullptr;
        owner.showRenderedImage (session.workingImage.get());
    }
}

void GenericAppLayerMode::placeAdjustmentPages()
{
    // Once the splitter is there, it places the pages where the bar says.
    if (splitter.isBuilt())
    {
        // layout drops the expression positioners, so setting the expression bounds below would
        // put one back and undo the bar's placement.
        splitter.layout (nullptr);
        return;
    }

    if (owner.isLayerMode() && effects.rows.tabController != nullptr)
        effects.rows.tabController->setBounds (juce::String ("0, parent.height/2 + 4, left + parent.width, parent.height"));
}

//==============================================================================
void GenericAppLayerMode::newProject (bool fresh)
{
    // With no photograph or no stack, there is nothing to reset.
    if (session.fullSizeImage == nullptr || session.layerManager == nullptr)
        return;

    // A new document in layer mode starts from the photograph alone: the layers above
    // the base go (their pages first), and the first style makes the first layer.
    owner.finishRunningRender();
    letGoOfShownResult();
    buildLayerPanel (nullptr);
    session.layerManager->removeLayers (false, true);
    owner.startNewDocument (fresh);

    // The panel is refreshed after the host's new document, so it shows the stack as the host left
    // it.
    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }
}

void GenericAppLayerMode::selectEffect (int index, bool render)
{
    auto* manager = session.layerManager.get();
    const auto* group = effects.getCurrentGroup();

    // The index must fall within the current group: with 3 styles, only 0 to 2 get past this
    // check.
    if (manager == nullptr || session.getBaseLayer() == nullptr || group == nullptr
        || index < 0 || index >= (int) group->effects.size())
        return;

    // The previously selected layer drops its pages; the new layer's pages take their place.
    if (auto* selected = manager->getSelectedLayer())
        selected->deleteControls();

    letGoOfShownResult();

    // Every style of every group lets go of its images, after the view has stopped showing any of
    // them.
    for (auto& g : effects.groups)
        for (auto* effect : g.effects)
            effect->releaseImages();

    owner.toolSelected (nullptr);

    auto* layer = createLayer (group->effects[(size_t) index]);
    manager->addLayer (layer);
    manager->selectLayer (layer, true);
    layer->setNeedsRender (true);
    manager->invalidateFrom (layer, render);

    // The layer is already in the stack; only when the host answers isHost (0) are its pages shown
    // and the panel refreshed.
    if (! owner.isHost (0))
        return;

    effects.showControls (layer);
    placeAdjustmentPages();

    if (layerPanel != nullptr)
        layerPanel->update();
}

void GenericAppLayerMode::applySnapshot (SxPropertySet snapshot)
{
    auto* manager = session.layerManager.get();

    // An empty snapshot or a missing stack applies nothing.
    if (snapshot.getAllProperties().size() == 0 || manager == nullptr)
        return;

    owner.finishRunningRender();
    letGoOfShownResult();
    buildLayerPanel (nullptr);
    SessionLayerStackEditor::loadSnapshot (session, snapshot, owner.getLayerCallback());

    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }

    // The front layer is the base and gets no pages; any other selected layer has its pages shown
    // again after the load.
    if (auto* selected = manager->getSelectedLayer(); selected != nullptr && selected != manager->getLayers().front())
        buildLayerPanel (selected);

    owner.requestRender();
}

//==============================================================================
Layer* GenericAppLayerMode::createLayer (Layer* prototype)
{
    if (prototype == nullptr)
        return nullptr;

    // The new layer is randomised, tied to the session's stack and the host's callback, and given
    // the working image as its source.
    auto* layer = prototype->createInstance();
    layer->randomize();
    layer->layerManager = session.layerManager.get();
    layer->layerCallback = owner.getLayerCallback();
    layer->sourceImageChanged (session.workingImage.get(), false);
    layer->setNeedsRender (true);
    return layer;
}

void GenericAppLayerMode::buildLayerPanel (Layer* layer)
{
    auto& rows = effects.rows;

    // The tab host lets go of the pages before their layers delete them.
    if (rows.tabController != nullptr)
        rows.tabController->clearTabs();

    rows.tabLayer.layer = nullptr;

    if (session.layerManager != nullptr)
    {
        const auto layers = session.layerManager->getLayers();

        // The loop starts at 1, so the base layer at index 0 keeps its controls; sub-layers drop
        // theirs too.
        for (size_t i = 1; i < layers.size(); ++i)
        {
            layers[i]->deleteControls();

            for (auto* sub : layers[i]->subLayers)
                sub->deleteControls();
        }
    }

    if (layer == nullptr)
        return;

    effects.showControls (layer);
    placeAdjustmentPages();
}

void GenericAppLayerMode::addLayerItems (SxPopoverComboBox* box)
{
    if (box == nullptr || effects.groups.empty())
        return;

    // The popover lists the first group's styles, which addLayerFromGroup indexes, so an item's
    // index is its style's index.
    for (auto* effect : effects.groups.front().effects)
        box->addItem (effect->getEffectName());
}

void GenericAppLayerMode::addLayerFromGroup (int index)
{
    if (effects.groups.empty() || layerPanel == nullptr)
        return;

    const auto& styles = effects.groups.front().effects;

    if (index < 0 || index >= (int) styles.size())
        return;

    auto* layer = createLayer (styles[(size_t) index]);
    layerPanel->addLayer (layer, -1);
    layer->layerChanged (nullptr);

    // Keyboard focus goes back to the document view only when that view is on screen.
    if (auto* view = owner.getDocumentView(); view != nullptr && view->isShowing())
        view->grabKeyboardFocus();
}

bool GenericAppLayerMode::selectAll()
{
    // Returning false leaves ctrl+A to the caller when there is no panel.
    if (! owner.isLayerMode() || layerPanel == nullptr)
        return false;

    layerPanel->selectAllLayers();
    return true;
}
