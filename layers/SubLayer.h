#pragma once

#include "Layer.h"

//==============================================================================
/**
    A layer that lives inside another layer (its parentLayer) instead of in the stack:
    the layer panel shows it as a sub-row of its parent's row and offers the classes
    of the sub-layer registry (registerSubLayerType) to add.

    The parent owns its sub-layers (Layer::subLayers) and decides how they take part in
    its render; a sub-layer reports its own changes through subLayerChanged.
*/
class SubLayer  : public Layer
{
public:
    SubLayer() = default;
    ~SubLayer() override = default;

    SX_DECLARE_CLASS_NAME ("SubLayer")

    Layer* createInstance() const override          { return new SubLayer(); }
    juce::String getEffectName() const override     { return "Sub Layer"; }

    /** The sub-layer was added or its visibility changed: the parent's render is stale,
        so the parent and the dependent layers above it are marked and a render of the
        whole image is requested. Nothing while it has no parent in a stack. */
    virtual void subLayerChanged();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubLayer)
};
