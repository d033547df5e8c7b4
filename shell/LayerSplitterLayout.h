#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The bar between the layer panel and the adjustment area of the layer mode: a
    horizontal resizer bar over the splitter's layout manager (item 1). Dragging it
    lays the three items out again through the owner's resized.
*/
class GenericAppComponentStretchableLayoutResizerBar  : public juce::StretchableLayoutResizerBar
{
public:
    GenericAppComponentStretchableLayoutResizerBar (juce::StretchableLayoutManager* layout, juce::Component& owner);

    /** The gradient picture stretched over the bar, the grip dot in its middle. */
    void paint (juce::Graphics&) override;

    /** Calls the owner's resized, which lays the items out and remembers the sizes. */
    void hasBeenMoved() override;

    /** The pictures' names. */
    static constexpr const char* gradientName = "tab_breaker_bar_gradient";
    static constexpr const char* dotName = "tab_breaker_bar_dot";

private:
    juce::Component& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentStretchableLayoutResizerBar)
};

//==============================================================================
/**
    The layer mode's split of the effect panel: the layer panel above, an 8-px resizer
    bar, the adjustment area below. The two parts keep a quarter to four fifths of the
    panel's height each; their sizes are remembered in the settings
    ("layerSplitterBarSize", "controlSplitterBarSize", negative values being
    proportions of the panel's height).
*/
class GenericAppLayerSplitter
{
public:
    GenericAppLayerSplitter() = default;

    /** Sets the layout up from the settings (null: the defaults) and adds the bar to
        the effect panel between the two parts; owner is told of the bar's moves. */
    void build (juce::Component& owner, juce::Component& effectPanel, juce::Component& layerPanel,
                juce::Component& effectArea, juce::PropertiesFile* settings);

    /** Lays the three items out over the effect panel (their layout expressions
        dropped); with settings, stores the two parts' sizes as proportions (not saved
        yet: the store's timer saves them). Nothing before build. */
    void layout (juce::PropertiesFile* settings);

    bool isBuilt() const noexcept                           { return bar != nullptr; }
    GenericAppComponentStretchableLayoutResizerBar* getBar() const noexcept  { return bar.getComponent(); }
    juce::StretchableLayoutManager& getLayoutManager() noexcept             { return manager; }

    static constexpr double defaultLayerSize = -0.25, defaultControlSize = -0.75;

private:
    juce::StretchableLayoutManager manager;
    juce::Component::SafePointer<GenericAppComponentStretchableLayoutResizerBar> bar;
    juce::Component::SafePointer<juce::Component> panel, layers, area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppLayerSplitter)
};
