#include "LayerControls.h"

#include <atomic>

namespace
{
    std::atomic<LayerControls*> registeredControls { nullptr };
}

void LayerControls::setInstance (LayerControls* controls) noexcept   { registeredControls = controls; }
LayerControls* LayerControls::getInstance() noexcept                  { return registeredControls.load(); }
