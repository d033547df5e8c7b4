/*
 * Makes one object of each of three effect styles in a fixed order, registers each as a layer-type
 * prototype, and hands ownership of all of them back to the caller.
 */
#include "EffectStyles.h"

#include "LayerRegistry.h"
#include "styles/EffectStyle.h"

std::vector<std::unique_ptr<Layer>> createEffectStyles()
{
    std::vector<std::unique_ptr<Layer>> styles;
    // In registration order.
    styles.push_back (std::make_unique<Patinelle>());
    styles.push_back (std::make_unique<Antique>());
    styles.push_back (std::make_unique<Faded>());
    return styles;
}

std::vector<std::unique_ptr<Layer>> registerEffectStyles()
{
    auto styles = createEffectStyles();

    for (auto& style : styles)
        registerLayerType (style.get());

    return styles;
}
