/*
 * Keeps the registered host in an atomic pointer and gives static access to it. sourceImage and
 * takeUndoSnapshot go from the host to its layer callback to the image or undo save, giving null
 * or doing nothing wherever a link is missing.
 */
#include "LayerPanelHost.h"

#include "layers/LayerCallbacks.h"

#include <atomic>

namespace
{
    std::atomic<LayerPanelHost*> registeredPanelHost { nullptr };
}

void LayerPanelHost::setInstance (LayerPanelHost* host) noexcept  { registeredPanelHost = host; }
LayerPanelHost* LayerPanelHost::getInstance() noexcept            { return registeredPanelHost.load(); }

SxImageRgbaBytes* LayerPanelHost::sourceImage()
{
    auto* host = getInstance();
    auto* callback = host != nullptr ? host->getLayerCallback() : nullptr;
    return callback != nullptr ? callback->getSourceImage() : nullptr;
}

void LayerPanelHost::takeUndoSnapshot()
{
    auto* host = getInstance();

    if (auto* callback = host != nullptr ? host->getLayerCallback() : nullptr)
        callback->saveUndoState();
}
