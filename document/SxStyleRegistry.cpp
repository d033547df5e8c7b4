/*
 * Makes the effect styles on first call and keeps them, with a raw-pointer list that stays valid
 * until the process ends.
 */
#include "document/SxStyleRegistry.h"

#include "layers/EffectStyles.h"

#include <memory>

const std::vector<Layer*>& getOstrelleEffectStyles()
{
    static std::vector<std::unique_ptr<Layer>> styles = registerEffectStyles();
    static std::vector<Layer*> pointers = [] {
        std::vector<Layer*> p;
        for (auto& s : styles)
            p.push_back (s.get());
        return p;
    }();

    return pointers;
}
