/*
 * Keeps the effect styles as groups of prototype layers with one current group, and makes a chosen
 * prototype the active style of the session's layer stack. Selection goes out through the owner's
 * selectEffect, which the owner forwards back to selectEffect here. Selecting a style deletes the
 * previous style's controls, clears any preview result, makes every prototype release its images,
 * deselects the tool and hands the layer to the session's chooseStyle. The style browser is built
 * once as a child of the effects window and reached through the browser pointer.
 */
#include "EffectFlows.h"
#include "WindowTimers.h"
#include "document/DocumentSession.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "presets/PresetManager.h"

//==============================================================================
void GenericAppEffects::addGroup (const juce::String& name, const juce::Image& icon)
{
    // The new group becomes current, so the addEffect calls that follow fill it.
    groups.push_back ({ {}, name, icon });
    currentIndex = (int) groups.size() - 1;
}

// Appends to the current group; with no group yet, one named after the application is made first.
void GenericAppEffects::addEffect (Layer* prototype)
{
    // The application's own icon, once the generated interface art carries it.
    if (groups.empty())
        addGroup (owner.getApplicationName(), juce::Image());

    groups[(size_t) currentIndex].effects.push_back (prototype);
}

const GenericAppEffects::EffectGroup* GenericAppEffects::getCurrentGroup() const
{
    // Any out-of-range index makes the group getters return an empty vector, string or image.
    if (currentIndex < 0 || currentIndex >= (int) groups.size())
        return nullptr;

    return &groups[(size_t) currentIndex];
}

std::vector<Layer*> GenericAppEffects::getCurrentGroupEffects() const
{
    const auto* group = getCurrentGroup();
    return group != nullptr ? group->effects : std::vector<Layer*>();
}

juce::String GenericAppEffects::getCurrentGroupName() const
{
    const auto* group = getCurrentGroup();
    return group != nullptr ? group->name : juce::String();
}

juce::Image GenericAppEffects::getCurrentGroupIcon() const
{
    const auto* group = getCurrentGroup();
    return group != nullptr ? group->icon : juce::Image();
}

std::vector<Layer*> GenericAppEffects::getAllEffects() const
{
    std::vector<Layer*> styles;

    // Effects come out group by group, each group's effects in the order they were added.
    for (auto& group : groups)
        styles.insert (styles.end(), group.effects.begin(), group.effects.end());

    return styles;
}

std::vector<juce::Image> GenericAppEffects::getGroupIcons() const
{
    std::vector<juce::Image> icons;

    for (auto& group : groups)
        icons.push_back (group.icon);

    return icons;
}

std::vector<juce::String> GenericAppEffects::getGroupNames() const
{
    std::vector<juce::String> names;

    for (auto& group : groups)
        names.push_back (group.name);

    return names;
}

void GenericAppEffects::selectGroup (int groupIndex, int effectIndex, bool render)
{
    // The equality test runs before clamping: re-selecting the current group does nothing, even
    // with another effectIndex. An index past the end is clamped, so 5 with three groups selects
    // group 2.
    if (groupIndex == currentIndex || groups.empty())
        return;

    currentIndex = juce::jlimit (0, (int) groups.size() - 1, groupIndex);

    // The clamped index is what is stored.
    if (auto* user = owner.getUserSettings())
        user->setValue ("LastCategory", currentIndex);

    if (browser != nullptr)
    {
        browser->setTitle (groups[(size_t) currentIndex].name);
        browser->updateLayout();
    }

    owner.selectEffect (effectIndex, render);
}

void GenericAppEffects::selectGroupByName (const juce::String& groupName, int effectIndex, bool render)
{
    // A name that matches no group falls back to group 0; the match ignores case and the first
    // match wins.
    int found = 0;

    for (size_t i = 0; i < groups.size(); ++i)
    {
        if (groups[i].name.equalsIgnoreCase (groupName))
        {
            found = (int) i;
            break;
        }
    }

    selectGroup (found, effectIndex, render);
}

//==============================================================================
void GenericAppEffects::buildStyleBrowser()
{
    auto* made = new PresetManager();
    owner.getEffectsWindow().addAndMakeVisible (made);
    made->host = &owner.getBrowserCallback();
    made->setComponentID ("presetControlComponent");

    // The group strip is shown only with two or more groups and for host kinds other than 2, 9 and
    // 10; it raises the browser from 140 to 170 pixels.
    const bool groupStrip = groups.size() >= 2 && ! owner.isHost (2) && ! owner.isHost (9) && ! owner.isHost (10);
    const juce::String width (owner.usesFullHeightEffectPanel() ? "parent.width - 256" : "parent.width");
    // The browser's top edge is the parent's bottom edge; its width is the parent's, less 256 with
    // the full-height effect panel.
    made->setBounds ("0, parent.height, left + " + width + ", top + " + juce::String (groupStrip ? 170 : 140));

    browser = made;
    made->buildUI();

    // The title and group tab are set only when there is more than one group to tell apart.
    if (groups.size() > 1)
    {
        made->setTitle (getCurrentGroupName());
        made->selectEffectGroupTab (currentIndex);
    }
}

void GenericAppEffects::enableStyleBrowser (bool on)
{
    if (browser != nullptr)
        browser->setEnabled (on);
}

void GenericAppEffects::buildPanelRows()
{
    // Rows are built only in single-effect mode and only when the panel exists.
    if (owner.getEffectPanel() != nullptr && ! owner.isLayerMode())
        rows.build (*owner.getEffectPanel());
}

void GenericAppEffects::showControls (Layer* layer)
{
    if (layer == nullptr)
        return;

    layer->willShowControls();
    // In layer mode the title gets the "ADJUST : " prefix.
    rows.show (*layer, owner.isLayerMode() ? "ADJUST : " + layer->getEffectName() : layer->getEffectName(),
               owner.getEffectPanel());

    if (browser != nullptr)
        browser->selectEffectByName (layer->getEffectName());

    // The tool bar is placed below the top bar, or at 0 without one.
    EffectPanelRows::showToolBar (owner.getEffectsWindow(), *layer, owner.getTopBar() != nullptr ? owner.getTopBar()->getHeight() : 0);
    layer->didShowControls();
}

//==============================================================================
void GenericAppEffects::selectEffect (int index, bool render)
{
    auto& c = owner;
    auto* manager = session.layerManager.get();

    // Nothing is selected until a layer manager and a photograph's base layer exist.
    if (manager == nullptr || session.getBaseLayer() == nullptr)
        return;

    const auto* group = getCurrentGroup();

    if (group == nullptr || index < 0 || index >= (int) group->effects.size())
        return;

    auto* layer = group->effects[(size_t) index];
    auto* current = manager->getEffectLayer();

    // In single-effect mode choosing the active style again is a no-op; layer mode always goes on.
    if (! c.isLayerMode() && current == layer)
        return;

    if (current != nullptr)
        current->deleteControls();

    // The view may show the output that the effects are about to release.
    if (session.previewResult != nullptr)
    {
        session.previewResult = nullptr;
        c.showRenderedImage (session.workingImage.get());
    }

    // Every prototype of every group releases its images, not only those of the current group.
    for (auto& g : groups)
        for (auto* effect : g.effects)
            effect->releaseImages();

    c.toolSelected (nullptr);
    session.chooseStyle (*layer, &c.getStyleCallback(), render);

    // Controls are shown only for host kind 0.
    if (! c.isHost (0))
        return;

    showControls (layer);
}

void GenericAppEffects::selectFirstEffect()
{
    // Selects without rendering, then asks for a single render.
    owner.selectEffect (0, false);
    owner.requestRender();
}

void GenericAppEffects::effectChosen (int effectIndex)
{
    auto& c = owner;
    // The preview thread is stopped before anything is checked or changed.
    c.stopPresetPreviewThread();

    const auto* group = getCurrentGroup();
    auto* manager = session.layerManager.get();

    if (group == nullptr || manager == nullptr || effectIndex < 0 || effectIndex >= (int) group->effects.size())
        return;

    auto* chosen = group->effects[(size_t) effectIndex];

    // The active style again: no render, no snapshot.
    if (! c.isLayerMode() && manager->getEffectLayer() == chosen)
        return;

    c.selectEffect (effectIndex, true);

    // selectEffect refuses without a photograph's base layer; nothing changed then.
    if (! c.isLayerMode() && manager->getEffectLayer() != chosen)
        return;

    // The snapshot and the 2000 ms preview step follow only a real change of style.
    c.saveUndoState();
    c.startTimedStep (GenericAppTimers::presetPreviewTimer, 2000);
}

void GenericAppEffects::randomizeEffect()
{
    auto* manager = session.layerManager.get();

    if (manager == nullptr || owner.isLayerMode())
        return;

    if (auto* layer = manager->getEffectLayer())
    {
        layer->randomize();
        // The second argument is the render flag, as addLayer passes it.
        manager->invalidateFrom (layer, true);
        owner.saveUndoState();
    }
}

int GenericAppEffects::getRandomEffectIndex() const
{
    const auto* group = getCurrentGroup();

    if (group == nullptr || group->effects.empty())
        return 0;

    juce::Random random;    // seeded from the clock
    // The result lies from 0 to size minus 1: with 4 effects, 0 to 3.
    return random.nextInt ((int) group->effects.size());
}

void GenericAppEffects::randomizeStyle()
{
    auto& c = owner;

    if (c.isLayerMode())
    {
        // In layer mode a random preset is loaded instead of a random style.
        c.loadRandomPreset();
        return;
    }

    if (session.layerManager == nullptr)
        return;

    // If selectEffect refuses, the layers are still randomized, rendered and snapshotted.
    c.selectEffect (getRandomEffectIndex(), false);
    session.layerManager->randomizeAllLayers();
    session.layerManager->setAllNeedRender();
    c.requestRender();
    c.saveUndoState();
    c.startTimedStep (GenericAppTimers::presetPreviewTimer, 2000);
}

Layer* GenericAppEffects::addLayer (Layer* layer, bool render)
{
    auto* manager = session.layerManager.get();

    if (layer == nullptr || manager == nullptr)
        return nullptr;

    Layer* added = layer;

    if (owner.isLayerMode())
    {
        // Layer mode leaves the prototype untouched: a randomized new instance is added to the
        // stack and given the working image.
        added = layer->createInstance();
        added->randomize();
        added->layerManager = manager;
        added->layerCallback = &owner.getStyleCallback();
        manager->addLayer (added);
        added->sourceImageChanged (session.workingImage.get(), false);
    }
    else
    {
        // Single-effect mode makes the prototype itself the effect layer and selects it.
        layer->layerManager = manager;
        layer->layerCallback = &owner.getStyleCallback();
        manager->setEffectLayer (layer, false);
        manager->selectLayer (layer, true);
    }

    // Both paths mark the returned layer for rendering before invalidating from it.
    added->setNeedsRender (true);
    manager->invalidateFrom (added, render);
    return added;
}
