#include "LayerStackEditor.h"

#include "Layer.h"
#include "LayerManager.h"

#include <atomic>

namespace
{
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
    auto* copy = original.createInstance();

    if (copy != nullptr)
    {
        copy->copySettingsFrom (original);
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

    for (auto* layer : order)
        stack.addLayer (layer);
}

Layer* LayerStackEditor::keepPinnedLayerLowest (LayerManager& stack)
{
    auto* pinned = stack.getPinnedLayer();

    if (pinned == nullptr || pinned == stack.getEffectLayer())
        return nullptr;

    stack.movePinnedLayerDown();
    return pinned;
}
