/*
 * Handles the effect side of GenericAppComponent: building and showing the effect panel rows,
 * switching effect groups, adding layers and creating the preset browser strip. Much of it depends
 * on isLayerMode(). In layer mode a chosen effect is cloned and stacked as a new layer. Otherwise
 * it becomes the single effect layer. When a preset manager exists, it is kept in step with group
 * and effect selection.
 */
#include "GenericAppComponent.h"

#include "GenericAppDocument.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "presets/PresetManager.h"

//==============================================================================
void GenericAppComponent::buildEffectPanelRows()
{
    // Rows are only prebuilt outside layer mode.
    if (effectPanel != nullptr && ! isLayerMode())
        effectPanelRows.build (*effectPanel);
}

void GenericAppComponent::showEffectControls (Layer* layer)
{
    if (layer == nullptr)
        return;

    // The willShowControls and didShowControls hooks bracket the whole panel and toolbar setup.
    layer->willShowControls();
    // In layer mode the title gets a prefix, so an effect named Blur is shown as "ADJUST : Blur".
    effectPanelRows.show (*layer, isLayerMode() ? "ADJUST : " + layer->getEffectName() : layer->getEffectName(),
                          effectPanel);

    if (presetManager != nullptr)
        presetManager->selectEffectByName (layer->getEffectName());

    // The toolbar is offset by the top bar's height, or by 0 when there is no top bar.
    EffectPanelRows::showToolBar (*this, *layer, topBar != nullptr ? topBar->getHeight() : 0);
    layer->didShowControls();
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
    // Reselecting the current group returns early, so effectIndex and render are ignored in that
    // case.
    if (groupIndex == currentGroupIndex || effectGroups.empty())
        return;

    // Out-of-range indices are clamped; with 3 groups, 7 becomes 2 and -1 becomes 0.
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

    // The first case-insensitive match wins; if no name matches, found stays 0 and the first group
    // is selected.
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
    // Preview work restarts through the timer after a 500 ms delay; the three parameters are
    // unused.
    startTimer (presetPreviewTimer, 500);
}

//==============================================================================
Layer* GenericAppComponent::addLayer (Layer* layer, bool render)
{
    if (layer == nullptr || layerManager == nullptr)
        return nullptr;

    Layer* added = layer;

    // In layer mode the passed layer serves as a template: a fresh randomized instance is wired
    // up, stacked and returned in its place.
    if (isLayerMode())
    {
        added = layer->createInstance();
        added->randomize();
        added->layerManager = layerManager.get();
        added->layerCallback = this;
        layerManager->addLayer (added);
        // A new instance needs the current working image, since the template's image is not
        // carried over.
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
    // Rendering is invalidated starting at the added layer, and the render flag is passed on.
    layerManager->invalidateFrom (added, render);
    return added;
}

//==============================================================================
bool GenericAppComponent::hasDocumentImage()
{
    // A GenericAppDocument's image takes precedence over workingImage.
    if (auto* document = dynamic_cast<GenericAppDocument*> (documentView))
        return document->getDocumentImage() != nullptr;

    return workingImage != nullptr;
}

std::vector<Layer*> GenericAppComponent::getCurrentGroupEffects()
{
    const auto* group = getCurrentEffectGroup();
    // This returns a copy of the group's effect list, or an empty list when there is no current
    // group.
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

    // The taller 170-pixel strip is used only with at least two groups and when the host is not 2,
    // 9 or 10; otherwise it is 140.
    const bool groupStrip = effectGroups.size() >= 2 && ! isHost (2) && ! isHost (9) && ! isHost (10);
    const juce::String width (usesFullHeightEffectPanel() ? "parent.width - 256" : "parent.width");
    browser->setBounds ("0, parent.height, left + " + width + ", top + " + juce::String (groupStrip ? 170 : 140));

    // The same browser object is stored as both presetManager and styleBrowser.
    presetManager = browser;
    styleBrowser = browser;
    browser->buildUI();

    // The title and tab are only set when there is more than one group to choose from.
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

void GenericAppComponent::releaseEffectControls()
{
    effectPanelRows.release();
}
