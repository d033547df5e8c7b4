#pragma once

#include <juce_core/juce_core.h>

class Layer;
class LayerCallback;
class LayerManager;
class SxPropertySet;

/**
    The sub-layer entries of a saved layer, shared by the stack's saved form (index =
    the layer's index) and by Layer::copySettingsFrom (index empty):
    "SubLayerCount" + index, and per sub-layer j "SubLayerClassName" + index + "Sub" + j
    and the XML text of its settings under "SubLayerEffectDictionary" + index + "Sub" + j.
*/

/** Writes the entries of every sub-layer of the layer. */
void writeSubLayerEntries (SxPropertySet& set, const juce::String& index, const Layer& layer);

/** Appends to parent a new sub-layer for every stored entry whose class is registered
    and whose settings are present (others are skipped). Each gets the manager, the host
    and parent, loads its settings, is unselected and marked for rendering. The stored
    count is bounded by what the set can hold. */
void readSubLayerEntries (const SxPropertySet& set, const juce::String& index, Layer& parent,
                          LayerManager* manager, LayerCallback* host);

/** A count read from a set: never negative, never more than the set's number of pairs. */
int readBoundedCount (const SxPropertySet& set, const juce::String& key);
