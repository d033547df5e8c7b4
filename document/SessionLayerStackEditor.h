#pragma once

#include "DocumentSession.h"
#include "layers/LayerStackEditor.h"

#include <functional>

class LayerCallback;

//==============================================================================
/**
    The layer panel's stack edits made on a document session: each user action the
    panel closes becomes one snapshot of the session's stack in the session's undo
    history, and undo and redo load those snapshots back into the stack.

    The layer-mode main component owns one over its session and registers it; tests
    make one over a session of their own. The stack edited is the one the panel
    holds, which in the window is the session's.

    Message thread only.
*/
class SessionLayerStackEditor  : public LayerStackEditor
{
public:
    explicit SessionLayerStackEditor (DocumentSession& session);

    /** Unregisters it when it is the registered editor. */
    ~SessionLayerStackEditor() override;

    /** The edits, each after beforeEdit. */
    void removeLayer (LayerManager& stack, Layer* layer) override;
    void insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected) override;
    Layer* duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex) override;
    void moveLayers (LayerManager& stack, const std::vector<Layer*>& order) override;
    Layer* keepPinnedLayerLowest (LayerManager& stack) override;
    void insertSubLayer (Layer& owner, Layer* subLayer, int index) override;
    void removeSubLayer (Layer& owner, Layer* subLayer) override;
    void moveSubLayer (Layer& owner, Layer* subLayer, Layer* before) override;

    /** Told before each edit changes the stack, so that no render is reading it then;
        removing is true when a layer or sub-layer is about to be deleted, whose output
        a view may still show (the window finishes its render and lets go of the shown
        result). */
    std::function<void (bool removing)> beforeEdit;

    /** Pushes a snapshot of the session's stack onto its history, then tells
        onStepRecorded. Nothing while no photograph is open (no working image), or when
        the stack is not the session's. */
    void recordStep (LayerManager& stack) override;

    /** Told after each recorded step (the window notes it in the user's settings). */
    std::function<void()> onStepRecorded;

    /** Steps the history back (or forward) and loads that snapshot into the session's
        stack (see loadSnapshot). False, with nothing changed, at the end of the
        history or without a stack. */
    bool undo (LayerCallback* host);
    bool redo (LayerCallback* host);

    /** Loads a layer-mode undo snapshot into the session's stack in the form it was
        written (each layer's settings as XML text), with host as the layers' callback;
        every layer gets the session's working image as its source and is marked for
        rendering. Nothing is rendered here. False for an empty snapshot or without a
        stack. */
    static bool loadSnapshot (DocumentSession& session, SxPropertySet snapshot, LayerCallback* host);

private:
    DocumentSession& session;

    void aboutToEdit (bool removing);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SessionLayerStackEditor)
};
