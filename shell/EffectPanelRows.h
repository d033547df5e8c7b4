#pragma once

#include "EffectTabLayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Layer;
class SxLabel;
class SxMainTabController;
class SxTabSegmentController;

//==============================================================================
/**
    What the effect panel shows of the active layer: a title strip with the layer's
    name and the tab strip, the tab host below it with the layer's pages, and the
    layer's tool bar over the document.

    The main component owns one and hands it its panel; the pages stay the layer's
    (made and deleted through the layer's controls), the rows are the panel's children.
    Everything runs on the message thread.
*/
class EffectPanelRows
{
public:
    EffectPanelRows() = default;

    /** Builds the title strip (title and tab strip) and the tab host into the panel. */
    void build (juce::Component& panel);

    /** Makes the tab host in the panel when there is none yet. */
    void createTabController (juce::Component* panel);

    /** Shows the layer: asks it to make its pages, puts them on the tab host and selects
        the layer's page; the title reads title. The caller frames this with the layer's
        willShowControls and didShowControls. */
    void show (Layer& layer, const juce::String& title, juce::Component* panel);

    /** Puts the layer's tool bar (or none) into the main component's tool-bar row
        ("subToolBarComp" holding "subToolInsideControlComponent"), below a top bar of
        that height. */
    static void showToolBar (juce::Component& mainComponent, Layer& layer, int topBarHeight);

    /** Takes the shown layer's pages off the tab host; a registered style's pages go
        with the panel (see the source). */
    void release();

    SxLabel* titleLabel = nullptr;                  ///< children of the panel
    SxTabSegmentController* tabStrip = nullptr;
    SxMainTabController* tabController = nullptr;
    EffectTabLayer tabLayer;                        ///< the shown layer as the tab host sees it

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectPanelRows)
};
