#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Layer;
class LayerManager;

//==============================================================================
/**
    The edits of a document's layer stack that the layer panel offers: removing,
    inserting, duplicating and reordering layers and the sub-layers inside them. The panel asks for them here instead
    of changing the stack itself, and closes each user action with recordStep, so the
    document that owns the stack records the action as one step of its undo history.

    The edits themselves are the stack's own operations (the bodies below); whoever
    owns the document overrides recordStep, and may override an edit to do more around
    it. The window registers one over its document session; tests register a fake.
    With none registered the panel uses its own, which takes the step through the
    panel's host.

    Message thread only.
*/
class LayerStackEditor
{
public:
    virtual ~LayerStackEditor() = default;

    /** Takes the layer out of the stack and deletes it (its controls first); the layers
        that depended on it are marked for rendering. Nothing for null. */
    virtual void removeLayer (LayerManager& stack, Layer* layer);

    /** Puts a new layer (the stack takes it over) into the stack: with aboveSelected
        directly above the selected layer (on top when none is selected), else on top. */
    virtual void insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected);

    /** A new layer of the original's class with its settings and the name of the
        original's display name followed by " copy", put into the stack at stackIndex
        (an index beyond the stack puts it on top). Answers the copy, owned by the stack. */
    virtual Layer* duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex);

    /** A new layer of the original's class with its settings, named as duplicateLayer
        names it, not yet in any stack (the caller owns it); null when the class makes none. */
    static Layer* makeCopy (const Layer& original);

    /** The layers above the base become these, in this order from the lowest (every one
        already in the stack; none is deleted). */
    virtual void moveLayers (LayerManager& stack, const std::vector<Layer*>& order);

    /** After a reorder: a pinned layer that is not at stack index 1 goes back there.
        Answers the layer that moved, or null when none had to. */
    virtual Layer* keepPinnedLayerLowest (LayerManager& stack);

    /** Gives the layer a new sub-layer (taken over; it joins the layer's stack and
        callback): index -1 last, else after the sub-layer at index (an index outside
        them: last). */
    virtual void insertSubLayer (Layer& owner, Layer* subLayer, int index);

    /** Takes the sub-layer out of its layer and deletes it. */
    virtual void removeSubLayer (Layer& owner, Layer* subLayer);

    /** Moves one of the layer's sub-layers before another of them (null: last). */
    virtual void moveSubLayer (Layer& owner, Layer* subLayer, Layer* before);

    /** The edits since the last step, and whatever else the panel changed with them
        (selection, visibility), become one step of the document's undo history. */
    virtual void recordStep (LayerManager& stack) = 0;

    //==============================================================================
    /** Registers the editor the panels use (null unregisters). Not owned. */
    static void setInstance (LayerStackEditor* editor) noexcept;

    /** The registered editor, or null. */
    static LayerStackEditor* getInstance() noexcept;
};
