#pragma once

#include "core/geometry/SxGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxToolDocument;

//==============================================================================
/**
    What placed items and the placement tools ask of the application's main component:
    the size of the working photograph, region renders, undo snapshots, its busy state,
    its height and its document view.

    The main component may implement it and register itself; tests register a fake.
    With nothing registered the answers come from the hosts the application already
    registers: the toolkit host's document view (and through it the working image) and
    main component, the layer host's region render, the layer panel host's undo
    snapshot; never busy, and the system's clock.

    Message thread only.
*/
class SxPlacementHost
{
public:
    virtual ~SxPlacementHost() = default;

    /** (width, height) of the working source image; (0, 0) without one. Without a host
        the document view's working image answers. */
    virtual SxPoint getSourceImageSize() = 0;

    /** Re-renders the area of the working image and updates the view there. */
    virtual void renderRegion (const SxRect& area, bool interactive) = 0;

    /** Takes an undo snapshot of the document. */
    virtual void saveUndoState() = 0;

    /** Whether a preview render is running. */
    virtual bool isRendering()                              { return false; }

    /** The main component's height in pixels. */
    virtual int getMainComponentHeight()                    { return 0; }

    /** The document view the items are shown in; null without one. */
    virtual SxToolDocument* getDocumentView()               { return nullptr; }

    /** Today's date and time as the user's clock shows it. */
    virtual juce::Time getCurrentTime()                     { return juce::Time::getCurrentTime(); }

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (SxPlacementHost* host) noexcept;
    static SxPlacementHost* getInstance() noexcept;

    /** The registered host's answers, or the defaults above without one. */
    static SxPoint sourceImageSize();
    static void requestRender (const SxRect& area, bool interactive);
    static void takeUndoSnapshot();
    static bool rendering();
    static int mainComponentHeight();
    static SxToolDocument* documentView();
    static juce::Time now();
};

//==============================================================================
/**
    Coordinates of a document view as the placement tools use them: image points to
    view pixels and back, the whole image as a rectangle and the image scale of
    default item sizes. Every function accepts a null view and then answers as for
    zoom 1 without offset and without an image (and a zoom of 0 counts as 1).
*/
namespace SxPlacementView
{
    SxPoint imageToView (const SxToolDocument* view, const SxPoint& imagePoint);
    SxPoint viewToImage (const SxToolDocument* view, const SxPoint& viewPoint);
    SxRect imageRectToView (const SxToolDocument* view, const SxRect& imageRect);
    float getZoom (const SxToolDocument* view);

    /** (0, 0, width - 1, height - 1) of the shown image; empty without one. */
    SxRect getImageBounds (const SxToolDocument* view);

    /** max (width, height) / 1024 of the shown image; 0 without one. */
    float getImageScale (const SxToolDocument* view);
}
