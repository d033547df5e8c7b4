/*
 * Keeps the history as a fixed vector of capacity slots with two indices: current is the snapshot
 * shown, and last is the newest one redo may reach. push writes after current and cuts off redo;
 * at capacity it drops slot 0 and shifts the rest down. undo and redo move current and answer a
 * copy, or an empty set at either end. The static helpers build snapshots and keep the
 * fresh-project counters in the settings.
 */
#include "document/SxUndo.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"

SxUndo::SxUndo()
{
    reset();
}

SxUndo::~SxUndo() = default;

void SxUndo::reset()
{
    snapshots.assign ((size_t) capacity, SxPropertySet());
    current = last = -1;
}

void SxUndo::push (SxPropertySet set)
{
    // With current 1 and last 3, a push writes slot 2 and sets last to 2, so slot 3 can no longer
    // be reached.
    ++current;

    if (current >= capacity)
    {
        // The window slides: the oldest state is lost, the newest takes the top slot.
        current = capacity - 1;
        // erase shifts slots 1 to 4 down to 0 to 3, and push_back refills slot 4, so the vector
        // keeps five slots.
        snapshots.erase (snapshots.begin());
        snapshots.push_back (set);
    }

    last = current;
    snapshots[(size_t) current] = set;
}

SxPropertySet SxUndo::undo()
{
    // An empty history stays empty, so that its first snapshot still lands in slot 0.
    if (last < 0)
        return {};

    // After a single push current is 0: it drops to -1, is put back to 0, and an empty set is
    // answered.
    --current;

    if (current < 0)
    {
        current = 0;
        return {};
    }

    return snapshots[(size_t) current];
}

SxPropertySet SxUndo::redo()
{
    // With current 2 and last 2, current goes to 3, exceeds last, drops back to 2, and an empty
    // set is answered.
    current = juce::jmin (current + 1, capacity - 1);

    if (current > last)
    {
        current = last;
        return {};
    }

    return snapshots[(size_t) current];
}

SxPropertySet SxUndo::getSnapshot (int index) const
{
    if (index < 0 || index >= (int) snapshots.size())
        return {};

    return snapshots[(size_t) index];
}

//==============================================================================
SxPropertySet SxUndo::makeEffectSnapshot (Layer* effectLayer)
{
    SxPropertySet set;

    if (effectLayer != nullptr)
    {
        effectLayer->saveSettings (set, false);
        set.setStringValue ("currentEffectName", effectLayer->getEffectName());
    }

    return set;
}

SxPropertySet SxUndo::makeLayerSnapshot (LayerManager& manager)
{
    SxPropertySet set;
    manager.saveState (set, false);

    // Only for a single selection; with none or several selected, no layer index is stored.
    if (manager.getSelectedLayers().size() == 1)
        set.setIntValue ("ActiveUndoLayer", manager.getSelectedLayerIndex());

    return set;
}

int SxUndo::findEffectIndex (const std::vector<Layer*>& effects, const SxPropertySet& snapshot)
{
    const auto name = snapshot.getValue ("currentEffectName", {});

    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i] != nullptr && effects[i]->getEffectName() == name)
            return (int) i;

    // Also 0 when the snapshot names no effect, so the first effect is chosen.
    return 0;
}

void SxUndo::emptySetting (juce::PropertiesFile& settings, const juce::String& key)
{
    settings.setValue (key, static_cast<const juce::XmlElement*> (nullptr));
}

void SxUndo::noteDocumentOpened (juce::PropertiesFile& settings)
{
    settings.setValue ("freshProject", true);
    emptySetting (settings, "freshProjectUndoCount");
}

void SxUndo::noteSnapshotTaken (juce::PropertiesFile& settings)
{
    const int taken = settings.getIntValue ("freshProjectUndoCount", 0);
    settings.setValue ("freshProjectUndoCount", taken + 1);

    // taken is the count before this snapshot: the first one after opening leaves freshProject
    // set, and the second (taken 1) empties it.
    if (taken > 0)
        emptySetting (settings, "freshProject");
}
