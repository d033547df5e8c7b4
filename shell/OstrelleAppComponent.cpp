/*
 * Registers each of the product's effect styles on the component and opens the info page the
 * product answers name.
 */
#include "OstrelleAppComponent.h"

#include "document/SxStyleRegistry.h"

const std::vector<Layer*>& OstrelleAppComponent::getEffectStyles()
{
    return getOstrelleEffectStyles();
}

void OstrelleAppComponent::registerEffects()
{
    for (auto* style : getEffectStyles())
        addEffect (style);
}

void OstrelleAppComponent::openInfoPage()
{
    openURL (getInfoPageURL());
}
