/*
 * Keeps a document's layers as a vector of raw pointers, base first, and renders them by passing
 * each shown layer's image to the next through one RenderParams that travels up the stack.
 * Insertion, removal and selection find layers through indexOf, so a layer counts only at its
 * top-level position, and sub-layers are reached through their parents. Most ways in set the
 * layer's layerManager to this manager, and every deletion goes through disposeLayer, which spares
 * registered prototypes. Invalidation marks the dependent layers above a change before a render is
 * requested from the callback.
 */
#include "LayerManager.h"

#include "LayerRegistry.h"

#include <algorithm>

LayerManager::LayerManager() = default;

LayerManager::~LayerManager()
{
    // The stack is emptied before any layer is disposed, so anything that reaches layers while a
    // layer is torn down finds it empty rather than holding pointers already deleted.
    auto toDispose = std::exchange (layers, {});

    for (auto* layer : toDispose)
        disposeLayer (layer);
}

// Linear search by pointer identity over top-level layers only; a sub-layer or null gives -1.
int LayerManager::indexOf (const Layer* layer) const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == layer)
            return (int) i;

    return -1;
}

void LayerManager::disposeLayer (Layer* layer)
{
    if (layer == nullptr)
        return;

    // The kept effect styles outlive every stack: forget this manager, never delete them.
    if (isRegisteredLayerPrototype (layer))
    {
        // Cleared only when it points here, so a prototype already taken up by another manager
        // keeps that link.
        if (layer->layerManager == this)
            layer->layerManager = nullptr;

        return;
    }

    delete layer;
}

//==============================================================================
void LayerManager::resetAllLayers()
{
    for (auto* layer : layers)
        layer->resetSettings();
}

void LayerManager::randomizeAllLayers()
{
    for (auto* layer : layers)
        layer->randomize();
}

void LayerManager::randomizeLoadedPresets()
{
    for (auto* layer : layers)
        layer->randomizeLoadedPreset();
}

void LayerManager::beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* layer : layers)
        layer->beginFullSizeRender (previewImage, fullSizeImage);
}

void LayerManager::endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* layer : layers)
        layer->endFullSizeRender (previewImage, fullSizeImage);
}

void LayerManager::insertAboveSelected (Layer* layer)
{
    if (layer == nullptr)
        return;

    layer->layerManager = this;
    auto* sel = getSelectedLayer();

    // A selected sub-layer is not itself in layers, so its parent's position is used; with nothing
    // selected, indexOf(null) gives -1 and the layer is appended.
    if (sel != nullptr && sel->parentLayer != nullptr)
        sel = sel->parentLayer;

    const int k = indexOf (sel);

    if (k < 0)
        layers.push_back (layer);
    else
        layers.insert (layers.begin() + k + 1, layer);
}

size_t LayerManager::findLayer (Layer* layer) const
{
    // A null layer reads 0, the same as the base's position; an absent one reads the size, one
    // past the last index.
    if (layer == nullptr)
        return 0;

    const int k = indexOf (layer);
    return k < 0 ? layers.size() : (size_t) k;
}

void LayerManager::selectLayer (Layer* layer, bool deselectOthers)
{
    // With deselectOthers false only the target changes, so several layers can stay selected; the
    // target may be a sub-layer, matched while walking each parent's subLayers.
    const auto apply = [layer, deselectOthers] (Layer* l)
    {
        if (l == layer)
            l->setSelected (true);
        else if (deselectOthers)
            l->setSelected (false);
    };

    for (auto* l : layers)
    {
        apply (l);

        for (auto* sub : l->subLayers)
            apply (sub);
    }

    // The callback hears of every call, even when the layer was not found and nothing changed.
    if (callback != nullptr)
        callback->layerSelectionChanged();
}

void LayerManager::deselectLayer (Layer* layer, bool allOthers)
{
    if (! allOthers)
    {
        if (layer != nullptr)
            layer->setSelected (false);

        return;
    }

    // Only top-level layers are cleared here; selected sub-layers stay selected.
    for (auto* l : layers)
        if (l != layer)
            l->setSelected (false);
}

Layer* LayerManager::getSelectedLayer() const
{
    // Each layer is checked before its sub-layers, bottom up, so a selected base wins over any
    // selected sub-layer above it.
    for (auto* l : layers)
    {
        if (l->isSelected())
            return l;

        for (auto* sub : l->subLayers)
            if (sub->isSelected())
                return sub;
    }

    return nullptr;
}

int LayerManager::getSelectedLayerIndex() const
{
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i]->isSelected())
            return (int) i;

    // 0 is also the base's index, so no selection and a selected base read alike; sub-layers are
    // not looked at.
    return 0;
}

std::vector<Layer*> LayerManager::getSelectedLayers() const
{
    std::vector<Layer*> result;

    for (auto* l : layers)
        if (l->isSelected())
            result.push_back (l);

    return result;
}

Layer* LayerManager::getPinnedLayer() const
{
    // Starts at 1: the base is never taken as pinned.
    for (size_t i = 1; i < layers.size(); ++i)
        if (layers[i]->isPinnedAboveBase())
            return layers[i];

    return nullptr;
}

void LayerManager::movePinnedLayerDown()
{
    // Already in place: nothing moves.
    if (layers.size() > 1 && layers[1]->isPinnedAboveBase())
        return;

    if (auto* pinned = getPinnedLayer())
    {
        // Taken out and put back at index 1, which shifts the layers that were between them up by
        // one.
        detachLayer (pinned);
        layers.insert (layers.begin() + 1, pinned);
    }
}

bool LayerManager::hasVisibleLayerAbove (Layer* layer)
{
    if (layer == nullptr)
        return false;

    // The layer is tied to this manager even when the answer is false; a sub-layer is measured
    // from its parent's position.
    layer->layerManager = this;
    auto* reference = layer->parentLayer != nullptr ? layer->parentLayer : layer;
    const int k = indexOf (reference);

    // Absent or already on top: nothing lies above.
    if (k < 0 || k == (int) layers.size() - 1)
        return false;

    for (size_t i = (size_t) k + 1; i < layers.size(); ++i)
        if (layers[i]->isVisible())
            return true;

    return false;
}

void LayerManager::setAllNeedRender()
{
    for (auto* l : layers)
        l->setNeedsRender (true);
}

void LayerManager::invalidateFrom (Layer* layer, bool shouldRequestRender)
{
    // An absent or null layer gives k = size, so the loop marks nothing and only the layer itself,
    // if non-null, is marked.
    const int found = indexOf (layer);
    const int k = found < 0 ? (int) layers.size() : found;

    // Walks top down to k. Example: with [base, A dependent, B not], invalidateFrom(base) marks
    // base and A and leaves B as it was.
    for (int i = (int) layers.size() - 1; i >= k; --i)
        if (layers[(size_t) i]->dependsOnLayersBelow || layers[(size_t) i] == layer)
            layers[(size_t) i]->setNeedsRender (true);

    if (layer != nullptr)
        layer->setNeedsRender (true);

    if (shouldRequestRender)
        requestRender (nullptr);
}

bool LayerManager::invalidateAbove (Layer* layer, bool shouldRequestRender)
{
    const int found = indexOf (layer);
    const int k = found < 0 ? (int) layers.size() : found;
    bool result = false;

    // Starts one above the layer; a layer that already needs a render makes the result true
    // without being touched. Example: with [base, A dependent, B not], invalidateAbove(base) marks
    // A and returns true.
    for (int i = (int) layers.size() - 1; i >= k + 1; --i)
    {
        auto* l = layers[(size_t) i];

        if (l->dependsOnLayersBelow)
        {
            l->setNeedsRender (true);
            result = true;
        }
        else if (l->needsRender())
        {
            result = true;
        }
    }

    if (shouldRequestRender)
        requestRender (nullptr);

    return result;
}

void LayerManager::requestRender (const SxRect* area)
{
    if (callback != nullptr)
        callback->requestRender (true, area);
}

void LayerManager::setPendingRenderParams (const RenderParams& params)
{
    // A copy is kept, so the caller's params may go out of scope; a second call before render
    // replaces the first.
    pendingParams = std::make_unique<RenderParams> (params);
}

void LayerManager::captureRenderSettings()
{
    for (auto* l : layers)
    {
        l->captureRenderSettings();

        for (auto* sub : l->subLayers)
            sub->captureRenderSettings();
    }
}

SxImageRgbaBytes* LayerManager::render (const SxRect* area, bool regionFlag, bool detachResult)
{
    RenderParams params;
    // The defaults come from the callback's scale (1 without a callback) and the manager's
    // fullSize flag. Pending params replace all of them, scale and fullSize included, and are used
    // once.
    params.scale = callback != nullptr ? callback->getRenderScale() : 1.0f;
    params.fullSize = fullSize;
    params.regionFlag = regionFlag;

    if (pendingParams != nullptr)
    {
        params = *pendingParams;
        pendingParams.reset();
    }

    const int n = (int) layers.size();

    if (n == 0)
        return nullptr;

    if (area != nullptr)
    {
        params.dirtyArea = *area;
    }
    else
    {
        // With no area the base is rendered first only to learn the image size; the main loop
        // below asks it for its image again.
        auto* baseImage = layers[0]->getRenderedImage (params);

        // A base layer without a photograph yields nothing to render over.
        if (baseImage == nullptr)
            return nullptr;

        // Bounds include the last pixel: an 800x600 base gives 0,0 to 799,599, which clipTo
        // against itself leaves as it is.
        const SxRect whole (0.0f, 0.0f, (float) (baseImage->width - 1), (float) (baseImage->height - 1));
        params.dirtyArea = whole;
        params.dirtyArea.clipTo (whole);
    }

    bool secondPass = false;

    // Any layer above the base that has a second pass, visible or not, turns on the second loop.
    for (int i = 1; i < n; ++i)
        secondPass = secondPass || layers[(size_t) i]->hasSecondPass();

    int lastRendered = -1;

    for (int i = 0; i < n; ++i)
    {
        auto* layer = layers[(size_t) i];
        layer->renderParams = params;
        const bool shows = layer->isVisible() || layer->isAlwaysVisible();

        // The base always renders, even when hidden, and a base without an image ends the whole
        // render; each image becomes the input of the next shown layer.
        if (i == 0 || shows)
        {
            auto* out = layer->getRenderedImage (params);

            if (i == 0 && out == nullptr)
                return nullptr;

            // A layer that could not make an image is passed over like a hidden one.
            if (out != nullptr)
            {
                params.inputImage = out;

                if (i == 0)
                    params.baseImage = out;

                lastRendered = i;
            }
        }

        // At full size, from index 2 up, once a shown layer holds an output the output of the
        // layer below is deleted unless that layer has a second pass, so the stack does not hold
        // every full-size output at once. With two layers nothing is freed.
        if (fullSize && n > 2 && i > 1 && shows)
        {
            auto* below = layers[(size_t) i - 1];

            if (below->outputImage != nullptr && layer->outputImage != nullptr && ! below->hasSecondPass())
                below->deleteOutputImage();
        }
    }

    if (secondPass)
    {
        // Runs bottom up over the shown layers that have a second pass, chaining through
        // params.inputImage, which starts as the first pass's final image; a null result keeps the
        // previous input.
        for (int i = 1; i < n; ++i)
        {
            auto* layer = layers[(size_t) i];

            if (! (layer->isVisible() || layer->isAlwaysVisible()) || ! layer->hasSecondPass())
                continue;

            if (auto* img = layer->renderSecondPass (params))
                params.inputImage = img;

            // The same full-size pruning for secondary images, here without a second-pass
            // exception.
            if (fullSize && n > 2 && i > 1)
            {
                auto* below = layers[(size_t) i - 1];

                if (below->secondaryImage != nullptr && layer->secondaryImage != nullptr)
                    below->deleteSecondaryImage();
            }
        }
    }

    auto* result = params.inputImage;

    // Without detachResult the caller gets a pointer that a layer still owns.
    if (! detachResult || result == nullptr)
        return result;

    // The top output is handed over only when no second pass ran and a layer above the base
    // rendered; otherwise, a base-only stack included, the caller gets a copy and the layer keeps
    // its image.
    if (! secondPass && lastRendered > 0)
    {
        // The top layer hands its own image over and renders again next time.
        auto* top = layers[(size_t) lastRendered];

        if (top->outputImage.get() == result)
            return top->outputImage.release();
    }

    return result->createCopy();
}

//==============================================================================
void LayerManager::addLayer (Layer* layer)
{
    if (layer == nullptr)
        return;

    layer->layerManager = this;
    layers.push_back (layer);
}

void LayerManager::insertLayerAfter (Layer* layer, int index)
{
    if (layer == nullptr)
        return;

    layer->layerManager = this;

    // A negative or out-of-range index appends; index 0 places the layer right above the base.
    if (index < 0 || index >= (int) layers.size())
        layers.push_back (layer);
    else
        layers.insert (layers.begin() + index + 1, layer);
}

void LayerManager::replaceLayer (Layer* newLayer, Layer* oldLayer)
{
    if (newLayer == nullptr)
        return;

    newLayer->layerManager = this;
    // The new layer enters only where oldLayer is found; oldLayer then goes through removeLayer,
    // which deletes it unless it is a prototype.
    insertLayerBefore (newLayer, oldLayer);
    removeLayer (oldLayer);
}

void LayerManager::setEffectLayer (Layer* layer, bool deleteOld)
{
    // With exactly two layers the new one lands at index 1; with more, it goes on top and index 1
    // then holds the former index 2.
    if (layers.size() > 1)
    {
        auto* old = layers[1];

        if (deleteOld)
            removeLayer (old);
        else
            detachLayer (old);
    }

    if (layer == nullptr)
        return;

    layer->layerManager = this;
    layers.push_back (layer);
    layer->setNeedsRender (true);
}

void LayerManager::insertLayerBefore (Layer* layer, Layer* reference)
{
    if (layer == nullptr)
        return;

    layer->layerManager = this;
    const int k = indexOf (reference);

    if (k >= 0)
        layers.insert (layers.begin() + k, layer);
}

void LayerManager::removeLayer (Layer* layer)
{
    const int found = indexOf (layer);
    // For an absent layer k is 0, so every dependent layer in the stack gets marked.
    const int k = found < 0 ? 0 : found;

    if (found >= 0)
    {
        // Invalidated while still in place, so the marks start at its own position before it is
        // erased and disposed.
        invalidateFrom (layer, false);
        layers.erase (layers.begin() + found);
        disposeLayer (layer);
    }

    // The layers above have slid down into its old position, so the walk from k covers them.
    for (int i = (int) layers.size() - 1; i >= k; --i)
        if (layers[(size_t) i]->dependsOnLayersBelow)
            layers[(size_t) i]->setNeedsRender (true);
}

void LayerManager::detachLayer (Layer* layer)
{
    const int k = indexOf (layer);

    if (k >= 0)
        layers.erase (layers.begin() + k);
}

void LayerManager::removeLayers (bool all, bool deleteThem)
{
    if (all)
    {
        // With deleteThem each layer goes through removeLayer and invalidates the rest as it goes;
        // without it the pointers are only dropped and the caller keeps ownership.
        while (! layers.empty())
        {
            if (deleteThem)
                removeLayer (layers.front());
            else
                layers.erase (layers.begin());
        }

        return;
    }

    // Pops from the top and stops at the base, which stays.
    while (layers.size() > 1)
    {
        auto* top = layers.back();
        layers.pop_back();

        if (deleteThem)
            disposeLayer (top);
    }
}

Layer* LayerManager::getEffectLayer() const
{
    return layers.size() >= 2 ? layers[1] : nullptr;
}
