#include "HalfImageRender.h"

#include <cmath>

namespace
{
    /** How long the caller waits for each half before it asks the thread to stop. */
    constexpr int halfWaitMs = 5000000;

    /** Waits for a half; one that outlives the wait is asked to stop and waited for
        until it has, since its object must not go while it still runs. */
    void waitForHalf (juce::Thread* thread)
    {
        if (thread == nullptr)
            return;

        if (! thread->waitForThreadToExit (halfWaitMs))
        {
            thread->signalThreadShouldExit();
            thread->waitForThreadToExit (-1);
        }
    }

    /** A W x rows image over rows of the target, sharing its pixels. */
    SxRetained<SxImageRgbaBytes> viewOfRows (const SxImageRgbaBytes& target, int firstRow, int rows)
    {
        auto* first = reinterpret_cast<uint32_t*> (target.getLinePointer (firstRow));
        return SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (target.width, rows, first));
    }

    /** A new W x rows image holding a copy of rows of the target. */
    SxRetained<SxImageRgbaBytes> copyOfRows (const SxImageRgbaBytes& target, int firstRow, int rows)
    {
        auto copy = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (target.width, rows));

        if (copy != nullptr)
            copy->copyRect (target, SxRect (0.0f, (float) firstRow, (float) (target.width - 1), (float) (firstRow + rows - 1)),
                            0.0f, 0.0f);

        return copy;
    }
}

//==============================================================================
HalfImageSplit HalfImageSplit::forHeight (int height, float overlap, float scale) noexcept
{
    HalfImageSplit s;

    if (height <= 0)
        return s;

    s.half = height / 2;

    // An overlap past the half would start the bottom copy above row 0 and run the top
    // copy past the last row: both copies would read outside the image.
    const double rows = (double) overlap * (double) scale;
    s.overlap = std::isfinite (rows) ? (int) juce::jlimit (0.0, (double) s.half, std::trunc (rows)) : 0;

    s.topRows = s.half + s.overlap;
    s.bottomStart = s.half - s.overlap;
    s.bottomRows = height - s.bottomStart;
    return s;
}

//==============================================================================
HalfRenderThread::HalfRenderThread (const juce::String& threadName, SxImageRgbaBytes* copy, SxImageRgbaBytes* view,
                                    RenderParams* p, HalfRenderLayer* l)
    : juce::Thread (threadName), layer (l), halfCopy (copy), halfView (view), params (p)
{
}

TopHalfThread::TopHalfThread (SxImageRgbaBytes* copy, SxImageRgbaBytes* view, RenderParams* p, HalfRenderLayer* l)
    : HalfRenderThread ("DualCoreEffectTopThread", copy, view, p, l)
{
}

void TopHalfThread::run()       { layer->renderTopHalf (params, halfCopy, halfView); }

BottomHalfThread::BottomHalfThread (SxImageRgbaBytes* copy, SxImageRgbaBytes* view, RenderParams* p, HalfRenderLayer* l)
    : HalfRenderThread ("DualCoreEffectBottomThread", copy, view, p, l)
{
}

void BottomHalfThread::run()    { layer->renderBottomHalf (params, halfCopy, halfView); }

//==============================================================================
bool renderLayerInTwoHalves (Layer* layer, RenderParams& params)
{
    auto* halves = dynamic_cast<HalfRenderLayer*> (layer);

    if (halves == nullptr)
        return false;

    halves->Layer::render (params);
    halves->prepareHalfRender (params);

    auto* target = halves->getHalfRenderImage();

    if (target == nullptr || target->isNull())
        return false;

    const int w = target->width;
    const auto split = HalfImageSplit::forHeight (target->height, halves->getHalfOverlap(), params.scale);

    // An image of one row has no top half: only the bottom thread has work.
    SxRetained<SxImageRgbaBytes> topCopy, topView, bottomCopy, bottomView;
    std::unique_ptr<TopHalfThread> top;
    std::unique_ptr<BottomHalfThread> bottom;

    if (split.topRows > 0)
    {
        topCopy = copyOfRows (*target, 0, split.topRows);
        topView = viewOfRows (*target, 0, split.topRows);

        if (topCopy == nullptr)
            return false;

        top = std::make_unique<TopHalfThread> (topCopy.get(), topView.get(), &params, halves);
    }

    bottomCopy = copyOfRows (*target, split.bottomStart, split.bottomRows);
    bottomView = viewOfRows (*target, split.bottomStart, split.bottomRows);

    if (bottomCopy == nullptr)
        return false;

    bottom = std::make_unique<BottomHalfThread> (bottomCopy.get(), bottomView.get(), &params, halves);

    if (top != nullptr)
        top->startThread();

    bottom->startThread();

    waitForHalf (top.get());
    waitForHalf (bottom.get());
    top.reset();
    bottom.reset();

    // The overlap rows of each copy were context for the other side of the seam only.
    if (topCopy != nullptr)
        target->copyRect (*topCopy, SxRect (0.0f, 0.0f, (float) (w - 1), (float) (split.half - 1)), 0.0f, 0.0f);

    target->copyRect (*bottomCopy, SxRect (0.0f, (float) split.overlap, (float) (w - 1), (float) (split.bottomRows - 1)),
                      0.0f, (float) split.half);
    return true;
}

SxImageRgbaBytes* getHalfRenderOutput (Layer& layer)
{
    return layer.outputImage.get();
}

void copyInputToHalfRenderImage (HalfRenderLayer& layer, const RenderParams& params)
{
    auto* image = layer.getHalfRenderImage();

    if (image != nullptr && params.inputImage != nullptr)
        image->copyFrom (*params.inputImage);
}
