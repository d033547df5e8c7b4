#pragma once

class Layer;
class LayerEditor;
class LayerItem;
class EffectStyle;
class SxTool;

//==============================================================================
/**
    The widget side of the layers: makes, refreshes and deletes a layer's tab pages
    and the rows on them, and deletes and asks the tools a layer owns.

    The layers hold their pages, rows and tools only as pointers, so the render paths
    (batch, tools, thumbnails) run without the widget toolkit. The panel code above the
    layers implements this and is registered by whoever shows layer panels (the main
    component, the tools, the tests). With nothing registered a layer makes no pages,
    and a layer can hold no widget it would have to delete.

    Every call runs on the message thread.
*/
class LayerControls
{
public:
    virtual ~LayerControls() = default;

    /** Makes max (getNumTabs(), 1) pages for the layer, named "0", "1", ... at
        (0, 0, 256, 1000), only the first visible, and appends them to its tabComponents. */
    virtual void createTabComponents (Layer& layer) = 0;

    /** Stacks the style's "Adjust" rows on its first page, bound to its settings. */
    virtual void buildAdjustPage (EffectStyle& style) = 0;

    /** Reloads every page and every registered control of the layer from its settings. */
    virtual void updateControls (Layer& layer) = 0;

    /** The style's overlay and border lists select the style's current names. */
    virtual void selectContentNames (EffectStyle& style) = 0;

    /** Deletes the layer's pages with their children and empties tabComponents and
        registeredControls. */
    virtual void deleteTabComponents (Layer& layer) = 0;

    /** Whether the tool is the selected one. */
    virtual bool isToolSelected (const SxTool& tool) = 0;

    /** Deletes a tool the layer owned. */
    virtual void deleteTool (SxTool* tool) = 0;

    /** A new editor for the layer (the layer owns it; Layer::getEditor asks once). */
    virtual LayerEditor* createEditor (Layer& layer) = 0;

    //==============================================================================
    /** Registers the controls (null unregisters). Not owned. */
    static void setInstance (LayerControls* controls) noexcept;

    /** The registered controls, or null. */
    static LayerControls* getInstance() noexcept;

    //==============================================================================
    /** Makes the layer-panel row of a layer. The layer panel registers its maker when
        a panel is built; the layers themselves know no row. */
    using LayerItemMaker = LayerItem* (*) (Layer& layer);

    /** Registers the row maker (null unregisters). */
    static void setLayerItemMaker (LayerItemMaker maker) noexcept;

    /** A new row for the layer from the registered maker (the caller owns it), or null
        while none is registered. */
    static LayerItem* makeLayerItem (Layer& layer);
};
