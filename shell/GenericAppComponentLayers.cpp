#include "GenericAppComponentLayers.h"

#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

GenericAppComponentLayers::GenericAppComponentLayers()
{
    registerAsInstance();
    LayerPanelHost::setInstance (this);
}

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    if (LayerPanelHost::getInstance() == this)
        LayerPanelHost::setInstance (nullptr);

    if (effectPanel != nullptr)
        effectPanel->removeComponentListener (this);

    // The rows point at the stack's layers: the panel goes before the stack does.
    delete layerPanel;
    layerPanel = nullptr;

    // The call-out is a child of the window, which may outlive this component.
    releaseShareCallOut();
}

void GenericAppComponentLayers::initialiseComplete()
{
    // The message loop runs now; the framework's part follows 100 ms later. The search
    // for the maker's other applications starts at once, on its own thread.
    startTimer (initialiseCompleteTimer, initialiseCompleteDelayMs);

    if (sendToAppController == nullptr)
        sendToAppController = std::make_unique<SxProShareSendToAppController> (
            this, getSendToSearchFolder(), juce::File::getSpecialLocation (juce::File::currentExecutableFile));

    createShareController();
}

void GenericAppComponentLayers::timerCallback (int timerId)
{
    switch (timerId)
    {
        case initialiseCompleteTimer:
            stopTimer (timerId);
            GenericAppComponent::initialiseComplete();
            break;

        case saveImageTimer:
            stopTimer (timerId);
            saveImage();
            break;

        case saveProjectTimer:
            stopTimer (timerId);
            saveProjectWithChooser();
            break;

        case layerProjectSaveTimer:
            stopTimer (timerId);
            break;

        default:
            GenericAppComponent::timerCallback (timerId);
            break;
    }
}

//==============================================================================
void GenericAppComponentLayers::buildUI()
{
    GenericAppComponent::buildUI();

    if (! isLayerMode() || effectPanel == nullptr || layerPanel != nullptr)
        return;

    layerPanel = new LayerController();
    layerPanel->delegate = this;
    layerPanel->layerManager = layerManager.get();
    layerPanel->setComponentID ("layerContainer");
    effectPanel->addAndMakeVisible (layerPanel);
    layerPanel->setBounds (juce::String ("0, 0, parent.width, parent.height/2 - 4"));
    placeAdjustmentPages();
    layerPanel->update();

    // The adjustment pages' host is there from the start, so the splitter has its
    // lower part before the first layer shows its pages.
    effectPanelRows.createTabController (effectPanel);

    if (auto* area = effectPanelRows.tabController)
    {
        splitter.build (*this, *effectPanel, *layerPanel, *area, getUserSettings());
        effectPanel->addComponentListener (this);
        splitter.layout (nullptr);
    }
}

void GenericAppComponentLayers::resized()
{
    GenericAppComponent::resized();

    if (isLayerMode())
        splitter.layout (getUserSettings());
}

void GenericAppComponentLayers::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (wasResized && isLayerMode() && c.getComponentID() == "effectControlComponent")
        splitter.layout (nullptr);
}

void GenericAppComponentLayers::letGoOfShownResult()
{
    // The view shows the top layer's output, which the layers are about to drop.
    if (previewResult != nullptr)
    {
        previewResult = nullptr;
        showRenderedImage (workingImage.get());
    }
}

void GenericAppComponentLayers::placeAdjustmentPages()
{
    // Once the splitter is there, it places the pages where the bar says.
    if (splitter.isBuilt())
    {
        splitter.layout (nullptr);
        return;
    }

    if (isLayerMode() && effectPanelRows.tabController != nullptr)
        effectPanelRows.tabController->setBounds (juce::String ("0, parent.height/2 + 4, left + parent.width, parent.height"));
}

void GenericAppComponentLayers::newProject (bool fresh)
{
    if (! isLayerMode())
    {
        GenericAppComponent::newProject (fresh);
        return;
    }

    if (fullSizeImage == nullptr || layerManager == nullptr)
        return;

    // A new document in layer mode starts from the photograph alone: the layers above
    // the base go (their pages first), and the first style makes the first layer.
    finishRunningRender();
    letGoOfShownResult();
    buildLayerPanel (nullptr);
    layerManager->removeLayers (false, true);
    GenericAppComponent::newProject (fresh);

    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }
}

void GenericAppComponentLayers::selectEffect (int index, bool render)
{
    if (! isLayerMode())
    {
        GenericAppComponent::selectEffect (index, render);
        return;
    }

    const auto* group = getCurrentEffectGroup();

    if (layerManager == nullptr || getBaseLayer() == nullptr || group == nullptr
        || index < 0 || index >= (int) group->effects.size())
        return;

    if (auto* selected = layerManager->getSelectedLayer())
        selected->deleteControls();

    letGoOfShownResult();

    for (auto& g : getEffectGroups())
        for (auto* effect : g.effects)
            effect->releaseImages();

    toolSelected (nullptr);

    auto* layer = createLayer (group->effects[(size_t) index]);
    layerManager->addLayer (layer);
    layerManager->selectLayer (layer, true);
    layer->setNeedsRender (true);
    layerManager->invalidateFrom (layer, render);

    if (hostType != 0)
        return;

    showEffectControls (layer);
    placeAdjustmentPages();

    if (layerPanel != nullptr)
        layerPanel->update();
}

void GenericAppComponentLayers::undo()
{
    if (! isLayerMode())
        GenericAppComponent::undo();
    else if (workingImage != nullptr)
        applyLayerSnapshot (undoHistory.undo());
}

void GenericAppComponentLayers::redo()
{
    if (! isLayerMode())
        GenericAppComponent::redo();
    else if (workingImage != nullptr)
        applyLayerSnapshot (undoHistory.redo());
}

void GenericAppComponentLayers::applyLayerSnapshot (SxPropertySet snapshot)
{
    if (snapshot.getAllProperties().size() == 0 || layerManager == nullptr)
        return;

    finishRunningRender();
    letGoOfShownResult();
    buildLayerPanel (nullptr);
    layerManager->loadState (snapshot, this, true, false);

    for (auto* layer : layerManager->getLayers())
        layer->sourceImageChanged (workingImage.get(), false);

    layerManager->setAllNeedRender();

    if (layerPanel != nullptr)
    {
        layerPanel->update();
        layerPanel->scrollToSelected();
    }

    if (auto* selected = layerManager->getSelectedLayer(); selected != nullptr && selected != layerManager->getLayers().front())
        buildLayerPanel (selected);

    requestRender();
}

//==============================================================================
Layer* GenericAppComponentLayers::createLayer (Layer* prototype)
{
    if (prototype == nullptr)
        return nullptr;

    auto* layer = prototype->createInstance();
    layer->randomize();
    layer->layerManager = layerManager.get();
    layer->layerCallback = this;
    layer->sourceImageChanged (workingImage.get(), false);
    layer->setNeedsRender (true);
    return layer;
}

void GenericAppComponentLayers::buildLayerPanel (Layer* layer)
{
    // The tab host lets go of the pages before their layers delete them.
    if (effectPanelRows.tabController != nullptr)
        effectPanelRows.tabController->clearTabs();

    effectPanelRows.tabLayer.layer = nullptr;

    if (layerManager != nullptr)
    {
        const auto layers = layerManager->getLayers();

        for (size_t i = 1; i < layers.size(); ++i)
        {
            layers[i]->deleteControls();

            for (auto* sub : layers[i]->subLayers)
                sub->deleteControls();
        }
    }

    if (layer == nullptr)
        return;

    showEffectControls (layer);
    placeAdjustmentPages();
}

void GenericAppComponentLayers::addLayerItems (SxPopoverComboBox* box)
{
    if (box == nullptr || getEffectGroups().empty())
        return;

    for (auto* effect : getEffectGroups().front().effects)
        box->addItem (effect->getEffectName());
}

void GenericAppComponentLayers::addLayerFromGroup (SxPopoverComboBox*, int index)
{
    if (getEffectGroups().empty() || layerPanel == nullptr)
        return;

    const auto& effects = getEffectGroups().front().effects;

    if (index < 0 || index >= (int) effects.size())
        return;

    auto* layer = createLayer (effects[(size_t) index]);
    layerPanel->addLayer (layer, -1);
    layer->layerChanged (nullptr);

    if (documentView != nullptr && documentView->isShowing())
        documentView->grabKeyboardFocus();
}

