/*
 * Marks the sub-layer stale and, when its parent has a manager, invalidates from that parent.
 */
#include "SubLayer.h"

#include "LayerManager.h"

void SubLayer::subLayerChanged()
{
    setNeedsRender (true);

    if (parentLayer != nullptr && parentLayer->layerManager != nullptr)
        parentLayer->layerManager->invalidateFrom (parentLayer, true);
}
