#pragma once

#include "core/storage/SxPropertySet.h"

#include <juce_data_structures/juce_data_structures.h>
#include <vector>

class Layer;
class LayerManager;

//==============================================================================
/**
    The document's short linear history of settings snapshots, so the user can step
    back and forth. It holds up to five snapshots (slot 0 the oldest); a change after
    five slides the window and the oldest is lost. Snapshots hold settings text only,
    never pixels: undoing re-applies a snapshot to the effect layer and renders again.

    The main component owns one, resets it for every new document, pushes the first
    snapshot right after, and pushes again after every finished change; its undo and
    redo buttons walk the history. The static helpers below are the steps around the
    history that the main component takes (the snapshot of the effect layer, the
    effect a snapshot names, and the fresh-project settings).

    Message thread only.
*/
class SxUndo
{
public:
    /** How many snapshots the history keeps. */
    static constexpr int capacity = 5;

    /** Five empty snapshots, current and last -1. */
    SxUndo();
    virtual ~SxUndo();

    /** Stores a copy of the set after the current snapshot; snapshots above it can no
        longer be reached by redo. At capacity the oldest snapshot is dropped. */
    void push (SxPropertySet set);

    /** Steps back and answers a copy of that snapshot; at the oldest one it stays and
        answers an empty set. */
    SxPropertySet undo();

    /** Steps forward and answers a copy of that snapshot; at the newest one it stays
        and answers an empty set. */
    SxPropertySet redo();

    /** Five empty snapshots, current and last -1 (a new document). */
    void reset();

    /** The index of the snapshot the document shows now; -1 when empty. */
    int getCurrent() const noexcept                     { return current; }

    /** The index of the newest snapshot redo may reach; -1 when empty. */
    int getLast() const noexcept                        { return last; }

    bool canUndo() const noexcept                       { return current > 0; }
    bool canRedo() const noexcept                       { return current < last; }

    /** The snapshot in a slot (0 .. capacity - 1); an empty set for any other index. */
    SxPropertySet getSnapshot (int index) const;

    //==============================================================================
    /** The snapshot of a single-effect document: every key the effect layer saves and
        "currentEffectName" = its effect name; an empty set without a layer. */
    static SxPropertySet makeEffectSnapshot (Layer* effectLayer);

    /** The snapshot of a layer-mode document: the whole stack and, when exactly one
        top-level layer is selected, "ActiveUndoLayer" = its index. */
    static SxPropertySet makeLayerSnapshot (LayerManager& manager);

    /** The index among the effects of the first whose effect name equals the
        snapshot's "currentEffectName"; 0 when none does. */
    static int findEffectIndex (const std::vector<Layer*>& effects, const SxPropertySet& snapshot);

    /** A photograph was opened: "freshProject" = true, "freshProjectUndoCount" emptied. */
    static void noteDocumentOpened (juce::PropertiesFile& settings);

    /** A snapshot was pushed: "freshProjectUndoCount" counts it, and from the second
        snapshot on "freshProject" is emptied so that it reads false. */
    static void noteSnapshotTaken (juce::PropertiesFile& settings);

    /** Leaves the key present with an empty value, which reads as 0 and false whatever
        default the reader passes. */
    static void emptySetting (juce::PropertiesFile& settings, const juce::String& key);

private:
    std::vector<SxPropertySet> snapshots;
    int current = -1, last = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxUndo)
};
