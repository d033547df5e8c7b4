#pragma once

#include "core/geometry/SxGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxToolDocument;

//==============================================================================
/**
    What placed items and the placement tools ask of the application's main component:
    the size of the working photograph, region renders, undo snapshots, its busy state,
    its height and its document view.

    The main component implements it and registers itself; tests register a fake. With
    nothing registered the answers are those of a window without a photograph: renders
    go to the layer host, no undo, not busy, no view, and the clock is the system's.

    Message thread only.
*/
class SxPlacementHost
{
public:
    virtual ~SxPlacementHost() = default;

    /** (width, height) of the working source image; (0, 0) without one. */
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
    The image-to-view mapping of a document view that offers one beside SxToolDocument.
    A view without it is taken as showing the image at its zoom from the view's origin.

    Never deleted through this interface.
*/
class SxImageViewMapping
{
public:
    virtual SxPoint mapImageToView (const SxPoint& imagePoint) const = 0;
    virtual SxPoint mapViewToImage (const SxPoint& viewPoint) const = 0;

protected:
    ~SxImageViewMapping() = default;
};

//==============================================================================
/**
    The mapping of a view that shows the image scaled by a zoom factor and shifted by an
    offset: view = image x zoom + offset.
*/
class SxZoomOffsetMapping  : public SxImageViewMapping
{
public:
    SxPoint mapImageToView (const SxPoint& p) const override
    {
        auto r = p;
        r.x = p.x * viewZoom + viewOffset.x;
        r.y = p.y * viewZoom + viewOffset.y;
        return r;
    }

    SxPoint mapViewToImage (const SxPoint& p) const override
    {
        auto r = p;
        r.x = (p.x - viewOffset.x) / viewZoom;
        r.y = (p.y - viewOffset.y) / viewZoom;
        return r;
    }

    float viewZoom = 1.0f;          ///< view pixels per image pixel, above 0
    SxPoint viewOffset;             ///< where the image's origin lies in the view
};

//==============================================================================
/**
    Coordinates of a document view as the placement tools use them: image points to
    view pixels and back, the whole image as a rectangle and the image scale of
    default item sizes. Every function accepts a null view and then answers as for
    zoom 1 without offset and without an image.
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
