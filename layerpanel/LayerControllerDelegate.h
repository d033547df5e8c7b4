#pragma once

#include <juce_core/juce_core.h>

class Layer;
class SxPopoverComboBox;

//==============================================================================
/**
    The layer panel's host: makes layers of the styles it offers, shows the adjustment
    panel of the selected layer and asks for the name of a layer preset. The main
    component implements it in layer mode. Every operation has a harmless default.
*/
class LayerControllerDelegate
{
public:
    virtual ~LayerControllerDelegate() = default;

    /** Reserved for products; answers 0 and nothing of the panel asks it. */
    virtual int getLayerPanelFlags()                                        { return 0; }

    /** A new layer of the prototype's class, ready for the stack (the caller owns it);
        null by default. */
    virtual Layer* createLayer (Layer* prototype)                           { juce::ignoreUnused (prototype); return nullptr; }

    /** Shows the adjustment panel of the layer, or none for null. */
    virtual void buildLayerPanel (Layer* layer)                             { juce::ignoreUnused (layer); }

    /** Adds one item per layer style that can be added. */
    virtual void addLayerItems (SxPopoverComboBox* box)                     { juce::ignoreUnused (box); }

    /** Makes the layer of the style at index (of the items addLayerItems added) and
        adds it to the panel above the selection. */
    virtual void addLayerFromGroup (SxPopoverComboBox* box, int index)      { juce::ignoreUnused (box, index); }

    /** Asks for a name under which the selected layers are saved as a layer preset. */
    virtual void showSaveLayerPresetDialog() {}
};

//==============================================================================
/**
    Told when the layer panel's selection changed.
*/
class LayerChangedDelegate
{
public:
    virtual ~LayerChangedDelegate() = default;

    /** layer is the row's layer the user acted on, or null after rows were removed. */
    virtual void selectedLayerChanged (Layer* layer)                        { juce::ignoreUnused (layer); }
};
