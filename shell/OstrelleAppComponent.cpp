#include "OstrelleAppComponent.h"

#include "layers/EffectStyles.h"

const std::vector<Layer*>& OstrelleAppComponent::getEffectStyles()
{
    // Patinelle, Antique and Faded, in registration order.
    static std::vector<std::unique_ptr<Layer>> styles = registerEffectStyles();
    static std::vector<Layer*> pointers = [] {
        std::vector<Layer*> p;
        for (auto& s : styles)
            p.push_back (s.get());
        return p;
    }();

    return pointers;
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
