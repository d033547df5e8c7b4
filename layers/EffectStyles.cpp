#include "EffectStyles.h"

#include "LayerRegistry.h"

std::vector<std::unique_ptr<Layer>> createEffectStyles()
{
    std::vector<std::unique_ptr<Layer>> styles;
    // Each effect style adds itself here, in registration order (Patinelle, Antique, Faded).
    return styles;
}

std::vector<std::unique_ptr<Layer>> registerEffectStyles()
{
    auto styles = createEffectStyles();

    for (auto& style : styles)
        registerLayerType (style.get());

    return styles;
}
