#pragma once

#include <juce_graphics/juce_graphics.h>

namespace juce { class Component; class KeyPress; }
class GenericImageList;

//==============================================================================
/**
    The widget side of one layer: what the controls of its panel, its tools and the
    document view reach instead of the layer itself. It listens to the panel's
    buttons, sliders, combo boxes, segment rows and lists (a button, slider or combo
    box change reaches Layer::controlChanged with the control, a list's choice
    Layer::imageListSelectionChanged), runs the layer's timers (a timer stops when it
    fires), and holds what a panel keeps of the layer's widgets.

    The layer owns its editor and makes it on first use through the registered
    LayerControls (LayerControls::createEditor); with none registered a layer has no
    editor, and its widget operations (paintOverlay, keyPressed, ...) answer their
    defaults. The implementations live above the layers (presets/LayerEditors.h).
    Message thread only.
*/
class LayerEditor
{
public:
    virtual ~LayerEditor() = default;

    /** Paints over the document view (see Layer::paintOverlay); nothing by default. */
    virtual void paintOverlay (juce::Graphics& g, juce::Component* documentView,
                               juce::Rectangle<float> imageArea, juce::Rectangle<int> viewArea)
    {
        juce::ignoreUnused (g, documentView, imageArea, viewArea);
    }

    /** Keys offered to the layer (see Layer::keyPressed); none taken by default. */
    virtual bool keyPressed (const juce::KeyPress& key)  { juce::ignoreUnused (key); return false; }
    virtual bool keyStateChanged (bool isKeyDown)        { juce::ignoreUnused (isKeyDown); return false; }

    /** A list of the panel reports a chosen position: the effect styles' overlay and
        border lists choose their content (EffectStyle::chooseOverlay, chooseBorder);
        any other list changes nothing. */
    virtual void contentListChosen (GenericImageList* list, int index)   { juce::ignoreUnused (list, index); }

    /** The panel's pages were deleted: forget every pointer into them. */
    virtual void pagesDeleted() {}
};
