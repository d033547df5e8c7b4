#include "GenericAppComponent.h"

#include "GenericAppDocument.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "presets/PresetManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

//==============================================================================
void GenericAppComponent::buildEffectPanelRows()
{
    if (effectPanel == nullptr || isLayerMode())
        return;

    auto* titleStrip = new SxColorComponent();
    titleStrip->setColor (colourToPacked (juce::Colour (77, 77, 77)));
    effectPanel->addAndMakeVisible (titleStrip);
    titleStrip->setBounds (juce::String ("0,0,parent.width, 30"));

    auto* title = new SxLabel ({}, {});
    title->setFont (juce::Font (13.0f, juce::Font::plain));
    title->setJustificationType (juce::Justification::centred);
    title->setColour (juce::Label::textColourId, juce::Colours::white);
    titleStrip->addAndMakeVisible (title);
    title->setBounds (juce::String ("0,5, parent.width, top + 23"));
    effectTitleLabel = title;

    auto* strip = new SxTabSegmentController();
    titleStrip->addAndMakeVisible (strip);
    strip->setBounds (juce::String ("40, 0, parent.width, parent.height"));
    effectTabStrip = strip;

    createEffectTabController();
}

void GenericAppComponent::createEffectTabController()
{
    if (effectTabController != nullptr || effectPanel == nullptr)
        return;

    auto* controller = new SxMainTabController();
    effectPanel->addAndMakeVisible (controller);
    effectPanel->setComponentID ("effectControlComponent");
    // Below the panel's 30-pixel title, down to the panel's own bottom: a host as tall
    // as the panel would reach 30 pixels past it, the page's scroller would believe its
    // last rows visible and neither show its bar nor take the wheel for them.
    controller->setBounds (juce::String ("0, 30, left + parent.width, parent.height"));
    controller->strip = effectTabStrip;

    if (effectTabStrip != nullptr)
        effectTabStrip->owner = controller;

    controller->layer = &effectTabLayer;
    effectTabController = controller;
}

void GenericAppComponent::showEffectControls (Layer* layer)
{
    if (layer == nullptr)
        return;

    layer->willShowControls();
    createEffectTabController();

    effectTabLayer.layer = layer;

    if (effectTabController != nullptr)
    {
        effectTabController->layer = &effectTabLayer;
        effectTabController->clearTabs();
    }

    if (effectTitleLabel != nullptr)
        effectTitleLabel->setText (isLayerMode() ? "ADJUST : " + layer->getEffectName() : layer->getEffectName(),
                                   juce::dontSendNotification);

    layer->createControls();

    if (effectTabController != nullptr)
    {
        for (auto* page : layer->getTabComponents())
            effectTabController->addTab (page);

        effectTabController->layoutTabStrip();
        effectTabController->selectTab (layer->getSelectedTabIndex(), false);
    }

    if (presetManager != nullptr)
        presetManager->selectEffectByName (layer->getEffectName());

    showLayerToolBar (layer);
    layer->didShowControls();
}

void GenericAppComponent::showLayerToolBar (Layer* layer)
{
    auto* bar = findChildWithID ("subToolBarComp");
    auto* inside = findChildWithID ("subToolInsideControlComponent");

    if (inside != nullptr)
        inside->deleteAllChildren();

    auto* toolBar = layer->createToolBar();

    if (bar == nullptr || inside == nullptr)
    {
        delete toolBar;
        return;
    }

    const auto topBarHeight = juce::String (topBar != nullptr ? topBar->getHeight() : 0);

    if (toolBar != nullptr)
    {
        bar->setBounds (juce::String ("0, ") + topBarHeight + ", effectControlComponent.left, top+30");
        inside->addAndMakeVisible (toolBar);
        const int w = toolBar->getWidth();
        toolBar->setBounds (juce::String ("((parent.width / 2) - ") + juce::String (w / 2) + "), 0, left + "
                             + juce::String (w) + ", top+parent.height");
        bar->setVisible (true);
        inside->setVisible (true);
    }
    else
    {
        bar->setBounds (juce::String ("0, topBar.bottom - 30, effectControlComponent.left, top+30"));
        bar->setVisible (false);
        inside->setVisible (false);
    }
}

//==============================================================================
std::vector<juce::Image> GenericAppComponent::getEffectGroupIcons()
{
    std::vector<juce::Image> icons;

    for (auto& group : effectGroups)
        icons.push_back (group.icon);

    return icons;
}

std::vector<juce::String> GenericAppComponent::getEffectGroupNames()
{
    std::vector<juce::String> names;

    for (auto& group : effectGroups)
        names.push_back (group.name);

    return names;
}

void GenericAppComponent::selectEffectGroup (int groupIndex, int effectIndex, bool render)
{
    if (groupIndex == currentGroupIndex || effectGroups.empty())
        return;

    currentGroupIndex = juce::jlimit (0, (int) effectGroups.size() - 1, groupIndex);

    if (auto* user = getUserSettings())
        user->setValue ("LastCategory", currentGroupIndex);

    if (presetManager != nullptr)
    {
        presetManager->setTitle (effectGroups[(size_t) currentGroupIndex].name);
        presetManager->updateLayout();
    }

    selectEffect (effectIndex, render);
}

void GenericAppComponent::selectEffectGroupByName (const juce::String& groupName, int effectIndex, bool render)
{
    int found = 0;

    for (size_t i = 0; i < effectGroups.size(); ++i)
    {
        if (effectGroups[i].name.equalsIgnoreCase (groupName))
        {
            found = (int) i;
            break;
        }
    }

    selectEffectGroup (found, effectIndex, render);
}

void GenericAppComponent::presetFolderChanged (int, int, bool)
{
    stopPresetPreviewWorker();
    startTimer (presetPreviewTimer, 500);
}

//==============================================================================
Layer* GenericAppComponent::addLayer (Layer* layer, bool render)
{
    if (layer == nullptr || layerManager == nullptr)
        return nullptr;

    Layer* added = layer;

    if (isLayerMode())
    {
        added = layer->createInstance();
        added->randomize();
        added->layerManager = layerManager.get();
        added->layerCallback = this;
        layerManager->addLayer (added);
        added->sourceImageChanged (workingImage.get(), false);
    }
    else
    {
        layer->layerManager = layerManager.get();
        layer->layerCallback = this;
        layerManager->setEffectLayer (layer, false);
        layerManager->selectLayer (layer, true);
    }

    added->setNeedsRender (true);
    layerManager->invalidateFrom (added, render);
    return added;
}

//==============================================================================
bool GenericAppComponent::hasDocumentImage()
{
    if (auto* document = dynamic_cast<GenericAppDocument*> (documentView))
        return document->getDocumentImage() != nullptr;

    return workingImage != nullptr;
}

std::vector<Layer*> GenericAppComponent::getCurrentGroupEffects()
{
    const auto* group = getCurrentEffectGroup();
    return group != nullptr ? group->effects : std::vector<Layer*>();
}

Layer* GenericAppComponent::getEffectLayer()
{
    return layerManager != nullptr ? layerManager->getEffectLayer() : nullptr;
}

//==============================================================================
void GenericAppComponent::buildStyleBrowser()
{
    auto* browser = new PresetManager();
    addAndMakeVisible (browser);
    browser->host = this;
    browser->setComponentID ("presetControlComponent");

    const bool groupStrip = effectGroups.size() >= 2 && ! isHost (2) && ! isHost (9) && ! isHost (10);
    const juce::String width (usesFullHeightEffectPanel() ? "parent.width - 256" : "parent.width");
    browser->setBounds ("0, parent.height, left + " + width + ", top + " + juce::String (groupStrip ? 170 : 140));

    presetManager = browser;
    styleBrowser = browser;
    browser->addComponentListener (this);
    browser->buildUI();

    if (effectGroups.size() > 1)
    {
        browser->setTitle (getCurrentEffectGroupName());
        browser->selectEffectGroupTab (currentGroupIndex);
    }
}

void GenericAppComponent::enableStyleBrowser (bool on)
{
    if (presetManager != nullptr)
        presetManager->setEnabled (on);
    else if (styleBrowser != nullptr)
        styleBrowser->setEnabled (on);
}

int GenericAppComponent::styleBrowserTop() const
{
    if (styleBrowser == nullptr)
        return getHeight();

    if (presetManager == nullptr)
        return isStyleBrowserOpen() ? getHeight() - styleBrowserHeight : getHeight();

    return juce::jmin (getHeight(), styleBrowser->getY());
}

void GenericAppComponent::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The effect panel and the document view end where the sliding browser begins.
    if (&component != styleBrowser)
        return;

    if (effectPanel != nullptr)
        placeEffectPanel (isEffectPanelOpen());

    if (documentView != nullptr && topBar != nullptr)
        documentView->setSize (documentView->getWidth(), juce::jmax (0, styleBrowserTop() - topBarHeight));
}

void GenericAppComponent::releaseEffectControls()
{
    if (presetManager != nullptr)
        presetManager->removeComponentListener (this);

    if (effectTabController != nullptr)
        effectTabController->clearTabs();

    // The pages belong to the style. The application's registered styles outlive
    // every component, so their pages go with the panel; a style a product component
    // owned itself may already be gone and is left alone.
    if (auto* layer = effectTabLayer.layer; layer != nullptr && isRegisteredLayerPrototype (layer))
        layer->deleteControls();

    effectTabLayer.layer = nullptr;
}
