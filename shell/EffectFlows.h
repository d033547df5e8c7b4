#pragma once

#include "EffectPanelRows.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class DocumentSession;
class Layer;
class LayerCallback;
class PresetManager;
class PresetManagerCallback;
class SxImageRgbaBytes;
class SxTool;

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

    /** What the effects need of the window they are shown in. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual juce::String getApplicationName() const = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual bool isHost (int kind) const = 0;
        virtual bool isLayerMode() const = 0;
        virtual bool usesFullHeightEffectPanel() const = 0;

        /** The window: the style browser is its child, the tool bar is placed in it. */
        virtual juce::Component& getEffectsWindow() = 0;
        virtual juce::Component* getEffectPanel() const noexcept = 0;
        virtual juce::Component* getTopBar() const noexcept = 0;

        /** Whom the styles and the style browser report to. */
        virtual LayerCallback& getStyleCallback() = 0;
        virtual PresetManagerCallback& getBrowserCallback() = 0;

        virtual void selectEffect (int index, bool render) = 0;
        virtual void showRenderedImage (SxImageRgbaBytes* image) = 0;
        virtual void toolSelected (SxTool* tool) = 0;
        virtual void requestRender() = 0;
        virtual void saveUndoState() = 0;
        virtual void stopPresetPreviewThread() = 0;
        virtual void startTimedStep (int timerId, int delayMs) = 0;
        virtual void loadRandomPreset() = 0;
    };

    GenericAppEffects (DocumentSession& s, Host& o) noexcept  : session (s), owner (o) {}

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
    Host& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppEffects)
};
