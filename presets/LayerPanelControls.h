#pragma once

#include "layers/LayerControls.h"

#include <juce_core/juce_core.h>

//==============================================================================
/**
    The widgets of the layers' panels: a layer's tab pages, the effect styles' "Adjust"
    page (EffectStyleAdjustPage) and the tools a layer owns.

    It registers itself as the layers' LayerControls when made (the last one made is
    the registered one) and unregisters when it goes while still registered; so the
    main component, the tools and the tests hold one for as long as they show layer
    panels.
*/
class LayerPanelControls  : public LayerControls
{
public:
    LayerPanelControls();
    ~LayerPanelControls() override;

    void createTabComponents (Layer& layer) override;
    void buildAdjustPage (EffectStyle& style) override;
    void updateControls (Layer& layer) override;
    void selectContentNames (EffectStyle& style) override;
    void deleteTabComponents (Layer& layer) override;
    bool isToolSelected (const SxTool& tool) override;
    void deleteTool (SxTool* tool) override;

    /** An EffectStyleEditor for an effect style, else a LayerWidgetEditor. */
    LayerEditor* createEditor (Layer& layer) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerPanelControls)
};
