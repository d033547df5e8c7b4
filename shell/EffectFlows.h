#pragma once

#include "EffectPanelRows.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class DocumentSession;
class GenericAppComponent;
class Layer;
class PresetManager;

/** A group of effect styles offered together. */
struct GenericAppEffectGroup
{
    std::vector<Layer*> effects;    /**< prototypes, owned by the application */
    juce::String name;
    juce::Image icon;
};

//==============================================================================
/**
    The main component's effect styles and their browser: the effect groups and the
    current one, the style browser (its building, enabling and choices), the effect
    panel's rows with the active style's pages, and making a style the active layer
    (chosen, at random, or added).

    The main component owns one, keeps the operations the browser and the other parts call
    and forwards here; in layer mode GenericAppLayerMode takes over adding styles.
    Message thread only.
*/
class GenericAppEffects
{
public:
    using EffectGroup = GenericAppEffectGroup;

    GenericAppEffects (DocumentSession& s, GenericAppComponent& o) noexcept  : session (s), owner (o) {}

    void addGroup (const juce::String& name, const juce::Image& icon);

    /** The first effect makes a group named after the application. */
    void addEffect (Layer* prototype);
    const EffectGroup* getCurrentGroup() const;
    std::vector<Layer*> getCurrentGroupEffects() const;
    juce::String getCurrentGroupName() const;
    juce::Image getCurrentGroupIcon() const;

    /** Every effect of every group, in order. */
    std::vector<Layer*> getAllEffects() const;
    std::vector<juce::Image> getGroupIcons() const;
    std::vector<juce::String> getGroupNames() const;
    void selectGroup (int groupIndex, int effectIndex, bool render);
    void selectGroupByName (const juce::String& groupName, int effectIndex, bool render);

    /** The style browser into the bottom slot; its enabling. */
    void buildStyleBrowser();
    void enableStyleBrowser (bool on);

    /** The panel's title strip, title, tab strip and tab host (single-effect mode). */
    void buildPanelRows();

    /** The layer's pages, the title, the browser's tab and the tool bar. */
    void showControls (Layer* layer);

    /** Makes effect index of the current group the effect layer (single-effect mode). */
    void selectEffect (int index, bool render);

    /** The first style, then a render. */
    void selectFirstEffect();

    /** The browser chose a style: made active with an undo snapshot. */
    void effectChosen (int effectIndex);

    /** New random settings of the active style; a random style with random settings. */
    void randomizeEffect();
    void randomizeStyle();
    int getRandomEffectIndex() const;

    /** A layer added to the stack (layer mode) or made the effect layer. */
    Layer* addLayer (Layer* layer, bool render);

    std::vector<EffectGroup> groups;
    int currentIndex = 0;
    PresetManager* browser = nullptr;           ///< the style browser, a child of the component
    EffectPanelRows rows;                       ///< the effect panel's rows and the layer on them

private:
    DocumentSession& session;
    GenericAppComponent& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppEffects)
};
