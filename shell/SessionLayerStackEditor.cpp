/*
 * Wraps LayerStackEditor's stack edits for the session: each edit first calls the optional
 * beforeEdit hook (with true only for a removal), then defers to the base. recordStep pushes an
 * undo snapshot only for the session's own stack once a working image exists, and undo and redo
 * load the snapshot the history hands back, point every layer at the working image and mark all of
 * them to render.
 */
#include "SessionLayerStackEditor.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"

SessionLayerStackEditor::SessionLayerStackEditor (DocumentSession& s)
    : session (s)
{
}

SessionLayerStackEditor::~SessionLayerStackEditor()
{
    // Cleared only when this is the registered instance, so an editor registered later stays.
    if (LayerStackEditor::getInstance() == this)
        LayerStackEditor::setInstance (nullptr);
}

void SessionLayerStackEditor::removeLayer (LayerManager& stack, Layer* layer)
{
    // Removing nothing is a no-op, without calling the hook.
    if (layer == nullptr)
        return;

    if (beforeEdit != nullptr)
        beforeEdit (true);

    LayerStackEditor::removeLayer (stack, layer);
}

void SessionLayerStackEditor::insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected)
{
    if (beforeEdit != nullptr)
        beforeEdit (false);

    LayerStackEditor::insertLayer (stack, layer, aboveSelected);
}

Layer* SessionLayerStackEditor::duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex)
{
    if (beforeEdit != nullptr)
        beforeEdit (false);

    return LayerStackEditor::duplicateLayer (stack, original, stackIndex);
}

void SessionLayerStackEditor::moveLayers (LayerManager& stack, const std::vector<Layer*>& order)
{
    if (beforeEdit != nullptr)
        beforeEdit (false);

    LayerStackEditor::moveLayers (stack, order);
}

Layer* SessionLayerStackEditor::keepPinnedLayerLowest (LayerManager& stack)
{
    if (beforeEdit != nullptr)
        beforeEdit (false);

    return LayerStackEditor::keepPinnedLayerLowest (stack);
}

void SessionLayerStackEditor::recordStep (LayerManager& stack)
{
    // Edits to another stack, or before a working image exists, record no step.
    if (session.workingImage == nullptr || session.layerManager.get() != &stack)
        return;

    session.pushUndoSnapshot (true);

    if (onStepRecorded != nullptr)
        onStepRecorded();
}

bool SessionLayerStackEditor::undo (LayerCallback* host)
{
    // False without a stack or when the snapshot handed back is empty.
    return session.layerManager != nullptr && loadSnapshot (session, session.undoHistory.undo(), host);
}

bool SessionLayerStackEditor::redo (LayerCallback* host)
{
    return session.layerManager != nullptr && loadSnapshot (session, session.undoHistory.redo(), host);
}

bool SessionLayerStackEditor::loadSnapshot (DocumentSession& session, SxPropertySet snapshot, LayerCallback* host)
{
    auto* stack = session.layerManager.get();

    if (stack == nullptr || snapshot.getAllProperties().size() == 0)
        return false;

    // Snapshots keep each layer's settings as XML text (so a document's state compares
    // as one text); read as child sets, every layer would come back with none.
    stack->loadState (snapshot, host, false, false);

    // Layers rebuilt from the snapshot get the current working image as their source.
    for (auto* layer : stack->getLayers())
        layer->sourceImageChanged (session.workingImage.get(), false);

    // Every layer is marked to render; the caller starts the render.
    stack->setAllNeedRender();
    return true;
}
