#pragma once

#include "Layer.h"

#include <memory>
#include <vector>

/**
    The application's effect styles, made once and kept for the whole run: they are
    the layer-type registry's prototypes and the objects the user switches between.
*/

/** New objects of every effect style, in registration order. */
std::vector<std::unique_ptr<Layer>> createEffectStyles();

/** Creates the effect styles and registers each with registerLayerType, in order.
    The caller keeps the returned objects alive for as long as anything may create
    layers by class name or hold one of them in a stack. */
std::vector<std::unique_ptr<Layer>> registerEffectStyles();
