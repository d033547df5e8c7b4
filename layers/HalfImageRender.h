#pragma once

#include "Layer.h"

//==============================================================================
/**
    A layer that can render its image in two halves at once: the top rows on one
    thread and the bottom rows on another, each half carrying a few rows of the other
    side as context, then joined again (renderLayerInTwoHalves).

    A taking part layer says which image the halves are cut from and joined into
    (usually its output image), how many rows of context each side needs at scale 1,
    and what a half render does. prepareHalfRender runs on the calling thread before
    the split: whatever both halves read must be ready by then, because the two half
    renders run at the same time and may only write into their own half copy.
*/
class HalfRenderLayer  : public Layer
{
public:
    /** Renders rows 0 .. topRows - 1 into halfCopy (which holds those rows of the
        half-render image on entry); halfView shows the same rows of the half-render
        image itself and must only be read. Runs on TopHalfThread. */
    virtual void renderTopHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView) = 0;

    /** The same for the bottom rows; runs on BottomHalfThread. */
    virtual void renderBottomHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView) = 0;

    /** Rows of context each half takes from the other side of the seam, at scale 1. */
    virtual float getHalfOverlap() = 0;

    /** The image the halves are cut from and joined into; null renders nothing. */
    virtual SxImageRgbaBytes* getHalfRenderImage() = 0;

    /** Readies the layer on the calling thread before the split. */
    virtual void prepareHalfRender (RenderParams& params) = 0;
};

//==============================================================================
/** Where the two halves of an image of a given height lie. */
struct HalfImageSplit
{
    int half = 0;           ///< height / 2: the first row the bottom half delivers
    int overlap = 0;        ///< context rows on each side, clamped to 0 .. half
    int topRows = 0;        ///< half + overlap: rows 0 .. topRows - 1 go to the top thread
    int bottomStart = 0;    ///< half - overlap: the first row the bottom thread gets
    int bottomRows = 0;     ///< height - bottomStart

    /** The split of an image of that height for a layer overlap (rows at scale 1)
        times the render scale, truncated. An overlap that would reach past either
        edge is held to the half, a negative (or not finite) one to 0. */
    static HalfImageSplit forHeight (int height, float overlap, float scale) noexcept;
};

//==============================================================================
/** What the two half threads share: the half's images, the parameters and the layer
    (none owned). */
class HalfRenderThread  : public juce::Thread
{
public:
    HalfRenderLayer* layer;         ///< not owned
    SxImageRgbaBytes* halfCopy;     ///< not owned
    SxImageRgbaBytes* halfView;     ///< not owned
    RenderParams* params;           ///< not owned

protected:
    HalfRenderThread (const juce::String& threadName, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView,
                      RenderParams* params, HalfRenderLayer* layer);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalfRenderThread)
};

/** Runs a layer's renderTopHalf, as "DualCoreEffectTopThread". */
class TopHalfThread  : public HalfRenderThread
{
public:
    TopHalfThread (SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView, RenderParams* params, HalfRenderLayer* layer);
    void run() override;
};

/** Runs a layer's renderBottomHalf, as "DualCoreEffectBottomThread". */
class BottomHalfThread  : public HalfRenderThread
{
public:
    BottomHalfThread (SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView, RenderParams* params, HalfRenderLayer* layer);
    void run() override;
};

//==============================================================================
/** Renders the layer in two halves on two threads and joins them into its half-render
    image: Layer::render and prepareHalfRender on the calling thread, the split
    (HalfImageSplit), both threads started (top first) and waited for, then rows
    0 .. half - 1 taken from the top copy and the rest from the bottom copy.

    The calling thread blocks until both threads have ended; a thread object is never
    deleted while it runs. False, with nothing rendered, for a layer that does not take
    part or has no half-render image. */
bool renderLayerInTwoHalves (Layer* layer, RenderParams& params);

/** The layer's output image (null when it has none). */
SxImageRgbaBytes* getHalfRenderOutput (Layer& layer);

/** Copies the render's input image into the layer's half-render image (both must exist). */
void copyInputToHalfRenderImage (HalfRenderLayer& layer, const RenderParams& params);
