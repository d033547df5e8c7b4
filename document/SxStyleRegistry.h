#pragma once

#include <vector>

class Layer;

/** Ostrelle's effect styles (Patinelle, Antique and Faded, in registration order), made
    and registered once per process on first use: the layer-type registry, the window,
    the batch and every stack refer to them until the process ends. */
const std::vector<Layer*>& getOstrelleEffectStyles();
