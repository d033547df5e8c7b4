/*
 * Holds the registered LayerControls and layer-row maker in atomics; the setters replace them and
 * getInstance and makeLayerItem read whichever is current.
 */
#include "LayerControls.h"

#include <atomic>

namespace
{
    std::atomic<LayerControls*> registeredControls { nullptr };
    std::atomic<LayerControls::LayerItemMaker> registeredItemMaker { nullptr };
}

void LayerControls::setInstance (LayerControls* controls) noexcept   { registeredControls = controls; }
LayerControls* LayerControls::getInstance() noexcept                  { return registeredControls.load(); }

void LayerControls::setLayerItemMaker (LayerItemMaker maker) noexcept { registeredItemMaker = maker; }

LayerItem* LayerControls::makeLayerItem (Layer& layer)
{
    // Loads once, so the null check and the call use the same maker.
    auto maker = registeredItemMaker.load();
    return maker != nullptr ? maker (layer) : nullptr;
}
