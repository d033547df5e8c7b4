#pragma once

#include "layers/LayerControls.h"
#include "presets/LayerEditors.h"
#include "toolkit/base/SxTool.h"

//==============================================================================
/**
    Layer controls for hosts of addons that have no window of their own (the developer
    tool, tests): the tools a layer lets go of are deleted, everything else does
    nothing. Registers itself while it exists.
*/
class SxAddonToolControls  : public LayerControls
{
public:
    SxAddonToolControls()            { LayerControls::setInstance (this); }
    ~SxAddonToolControls() override  { LayerControls::setInstance (nullptr); }

    void createTabComponents (Layer&) override {}
    void buildAdjustPage (EffectStyle&) override {}
    void updateControls (Layer&) override {}
    void selectContentNames (EffectStyle&) override {}
    void deleteTabComponents (Layer&) override {}
    bool isToolSelected (const SxTool& tool) override   { return tool.isSelected(); }
    void deleteTool (SxTool* tool) override             { delete tool; }
    LayerEditor* createEditor (Layer& layer) override    { return createLayerWidgetEditor (layer); }
};

//==============================================================================
/** What a window does when a tool is chosen, for hosts without one: the tool before
    is deselected, the new one (null: none) selected and remembered as current. */
inline void selectToolAsWindowDoes (SxTool*& current, SxTool* tool)
{
    if (current != nullptr && current != tool)
        current->setSelected (false);

    if (tool != nullptr)
        tool->setSelected (true);

    current = tool;
}
