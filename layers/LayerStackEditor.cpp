/*
 * Default bodies of the layer panel's edits, each a short sequence of calls on the stack or on the
 * owning layer, plus one process-wide editor pointer that setInstance replaces and getInstance
 * reads. Edits given a null layer pointer return without effect.
 */
#include "LayerStackEditor.h"

#include "Layer.h"
#include "LayerManager.h"

#include <atomic>

namespace
{
    // Atomic so that reading and replacing the pointer do not race; the editor is not owned.
    std::atomic<LayerStackEditor*> registeredEditor { nullptr };
}

void LayerStackEditor::setInstance (LayerStackEditor* editor) noexcept  { registeredEditor = editor; }
LayerStackEditor* LayerStackEditor::getInstance() noexcept              { return registeredEditor.load(); }

//==============================================================================
void LayerStackEditor::removeLayer (LayerManager& stack, Layer* layer)
{
    if (layer == nullptr)
        return;

    // Its pages hold pointers into it: they go before it does.
    layer->deleteControls();
    stack.removeLayer (layer);
}

void LayerStackEditor::insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected)
{
    if (layer == nullptr)
        return;

    if (aboveSelected)
        stack.insertAboveSelected (layer);
    else
        stack.addLayer (layer);
}

Layer* LayerStackEditor::makeCopy (const Layer& original)
{
    // A fresh object of the original's class; when the class makes none, null goes back to the
    // caller as it is.
    auto* copy = original.createInstance();

    if (copy != nullptr)
    {
        copy->copySettingsFrom (original);
        // For example, a display name of "Glow" gives "Glow copy".
        copy->name = copy->getDisplayName() + " copy";
    }

    return copy;
}

Layer* LayerStackEditor::duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex)
{
    auto* copy = makeCopy (original);

    if (copy != nullptr)
        stack.insertLayerAfter (copy, stackIndex - 1);

    return copy;
}

void LayerStackEditor::moveLayers (LayerManager& stack, const std::vector<Layer*>& order)
{
    stack.removeLayers (false, false);

    // Re-added in sequence, so the first entry of order ends lowest.
    for (auto* layer : order)
        stack.addLayer (layer);
}

void LayerStackEditor::insertSubLayer (Layer& owner, Layer* subLayer, int index)
{
    if (subLayer == nullptr)
        return;

    if (index != -1)
        owner.insertSubLayer (subLayer, index);
    else
        owner.addSubLayer (subLayer);

    // Set after insertion, so the sub-layer shares its owner's parent link, callback and manager.
    subLayer->parentLayer = &owner;
    subLayer->layerCallback = owner.layerCallback;
    subLayer->layerManager = owner.layerManager;
}

void LayerStackEditor::removeSubLayer (Layer& owner, Layer* subLayer)
{
    if (subLayer == nullptr)
        return;

    // The layer hands the sub-layer back; nobody else holds it, so it goes here.
    owner.removeSubLayer (subLayer);
    delete subLayer;
}

void LayerStackEditor::moveSubLayer (Layer& owner, Layer* subLayer, Layer* before)
{
    // A sub-layer cannot be placed before itself: after its removal, the anchor would no longer be
    // among the sub-layers.
    if (subLayer == nullptr || subLayer == before)
        return;

    owner.removeSubLayer (subLayer);

    if (before != nullptr)
        owner.insertSubLayerBefore (subLayer, before);
    else
        owner.addSubLayer (subLayer);
}

Layer* LayerStackEditor::keepPinnedLayerLowest (LayerManager& stack)
{
    auto* pinned = stack.getPinnedLayer();

    // Null answers that nothing moved: there is no pinned layer, or it is the effect layer.
    if (pinned == nullptr || pinned == stack.getEffectLayer())
        return nullptr;

    stack.movePinnedLayerDown();
    return pinned;
}
