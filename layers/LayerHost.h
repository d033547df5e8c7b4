#pragma once

#include "core/geometry/SxGeometry.h"

class SxTool;

//==============================================================================
/**
    What layers and the layer stack need to ask of the application's main component:
    its pan tool and current tool, synchronous region renders and a few product
    answers.

    The main component implements this and registers itself at construction; tests
    register a fake. With nothing registered the static helpers answer as this
    application does (no tool bar, at most 10 layers, spinner after undo) and the
    tool and render requests do nothing, so tools and tests work without a window.

    Every call runs on the message thread.
*/
class LayerHost
{
public:
    virtual ~LayerHost() = default;

    /** The main component's pan tool (a layer's default tool); may be null. */
    virtual SxTool* getPanTool() = 0;

    /** The main component's current tool; may be null. */
    virtual SxTool* getCurrentTool() = 0;

    /** Forgets the tool wherever the main component and the document view hold it as
        their current tool (the tool is about to be deleted). */
    virtual void clearCurrentTool (SxTool* tool) = 0;

    /** Renders the area synchronously when no render thread runs and updates that
        region of the document view. */
    virtual void renderRegion (const SxRect& area, bool flag) = 0;

    /** Whether the window has a tool-bar panel. */
    virtual bool hasToolBarPanel() const = 0;

    /** The most layers a stack may hold above its base; negative for no limit. */
    virtual int getMaximumLayerCount() const = 0;

    /** Whether a render after an undo shows the busy spinner. */
    virtual bool showsSpinnerAfterUndo() const = 0;

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (LayerHost* host) noexcept;

    /** The registered host, or null. */
    static LayerHost* getInstance() noexcept;

    /** The registered host's answers, or this application's when none is registered. */
    static SxTool* panTool();
    static SxTool* currentTool();
    static void forgetCurrentTool (SxTool* tool);
    static void requestRegionRender (const SxRect& area, bool flag);
    static bool toolBarPanel();
    static int maximumLayerCount();
    static bool spinnerAfterUndo();

    /** This application's answers. */
    static constexpr int defaultMaximumLayerCount = 10;
};
