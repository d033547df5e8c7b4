/*
 * Wraps each LayerStackEditor edit for one DocumentSession: the beforeEdit hook is told whether
 * the edit removes something, and then the base class performs it. recordStep pushes a layer-mode
 * undo snapshot only for the session's own stack and then calls onStepRecorded. Undo and redo load
 * the history's snapshot into the stack, give every layer the working image as its source again,
 * and mark all layers for a render.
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
    // The global instance is cleared only when it is this editor, so another editor's registration
    // is left alone.
    if (LayerStackEditor::getInstance() == this)
        LayerStackEditor::setInstance (nullptr);
}

void SessionLayerStackEditor::aboutToEdit (bool removing)
{
    if (beforeEdit != nullptr)
        beforeEdit (removing);
}

void SessionLayerStackEditor::removeLayer (LayerManager& stack, Layer* layer)
{
    // A null layer returns before the hook, so beforeEdit never hears of a removal that does not
    // happen.
    if (layer == nullptr)
        return;

    aboutToEdit (true);
    LayerStackEditor::removeLayer (stack, layer);
}

void SessionLayerStackEditor::insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected)
{
    aboutToEdit (false);
    LayerStackEditor::insertLayer (stack, layer, aboveSelected);
}

Layer* SessionLayerStackEditor::duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex)
{
    aboutToEdit (false);
    return LayerStackEditor::duplicateLayer (stack, original, stackIndex);
}

void SessionLayerStackEditor::moveLayers (LayerManager& stack, const std::vector<Layer*>& order)
{
    aboutToEdit (false);
    LayerStackEditor::moveLayers (stack, order);
}

Layer* SessionLayerStackEditor::keepPinnedLayerLowest (LayerManager& stack)
{
    aboutToEdit (false);
    return LayerStackEditor::keepPinnedLayerLowest (stack);
}

void SessionLayerStackEditor::insertSubLayer (Layer& owner, Layer* subLayer, int index)
{
    aboutToEdit (false);
    LayerStackEditor::insertSubLayer (owner, subLayer, index);
}

void SessionLayerStackEditor::removeSubLayer (Layer& owner, Layer* subLayer)
{
    if (subLayer == nullptr)
        return;

    aboutToEdit (true);
    LayerStackEditor::removeSubLayer (owner, subLayer);
}

void SessionLayerStackEditor::moveSubLayer (Layer& owner, Layer* subLayer, Layer* before)
{
    aboutToEdit (false);
    LayerStackEditor::moveSubLayer (owner, subLayer, before);
}

void SessionLayerStackEditor::recordStep (LayerManager& stack)
{
    // Steps on another stack, or made before a working image exists, leave the history alone.
    if (session.workingImage == nullptr || session.layerManager.get() != &stack)
        return;

    session.pushUndoSnapshot (true);

    if (onStepRecorded != nullptr)
        onStepRecorded();
}

bool SessionLayerStackEditor::undo (LayerCallback* host)
{
    // Because of the short circuit, the history moves only when a stack exists.
    return session.layerManager != nullptr && loadSnapshot (session, session.undoHistory.undo(), host);
}

bool SessionLayerStackEditor::redo (LayerCallback* host)
{
    return session.layerManager != nullptr && loadSnapshot (session, session.undoHistory.redo(), host);
}

bool SessionLayerStackEditor::loadSnapshot (DocumentSession& session, SxPropertySet snapshot, LayerCallback* host)
{
    auto* stack = session.layerManager.get();

    // An empty snapshot leaves the stack untouched and returns false.
    if (stack == nullptr || snapshot.getAllProperties().size() == 0)
        return false;

    // Snapshots keep each layer's settings as XML text (so a document's state compares
    // as one text); read as child sets, every layer would come back with none.
    stack->loadState (snapshot, host, false, false);

    // The loaded layers are given the working image as their source again.
    for (auto* layer : stack->getLayers())
        layer->sourceImageChanged (session.workingImage.get(), false);

    // Every layer is marked, so the next preview renders the whole loaded state.
    stack->setAllNeedRender();
    return true;
}
