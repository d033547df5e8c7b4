#pragma once

#include "layers/Layer.h"
#include "toolkit/base/SxTabLayer.h"

//==============================================================================
/**
    The active effect layer as the effect panel's tab host sees it: the page it
    remembers and its tools. The main component points it at each layer it shows.
*/
class EffectTabLayer  : public SxTabLayer
{
public:
    /** The layer whose pages are shown (not owned); null shows page 0 and no tools. */
    Layer* layer = nullptr;

    int getSelectedTabIndex() const override                { return layer != nullptr ? layer->getSelectedTabIndex() : 0; }
    void setSelectedTabIndex (int index) override           { if (layer != nullptr) layer->selectedTabIndex = index; }
    std::vector<SxTool*> getToolList() const override       { return layer != nullptr ? layer->tools : std::vector<SxTool*>(); }
    SxTool* getCurrentTool() const override                 { return layer != nullptr ? layer->getCurrentTool() : nullptr; }
};
