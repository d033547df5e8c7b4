/*
 * Renders an effect style as two halves of one image. prepareHalfRender loads the style's overlay,
 * border and grain once for the full height and keeps the grain and settings. Each half's render
 * then cuts its own rows of that grain and runs the shared pipeline over its rows. A single lock
 * shared by every instance keeps the two pipelines from running at the same time.
 */
#include "StyleHalfRenderLayer.h"

namespace
{
    /** One pipeline at a time (see the class comment). */
    juce::CriticalSection& pipelineLock()
    {
        // A function-local static, so it is built on first use and is the one lock for every layer
        // in the process.
        static juce::CriticalSection lock;
        return lock;
    }
}

StyleHalfRenderLayer::StyleHalfRenderLayer (std::unique_ptr<EffectStyle> s, float overlap)
    : overlapRows (overlap), style (std::move (s))
{
    jassert (style != nullptr);
    // Only the settings part of the style is copied, so renderHalf has settings even when
    // prepareHalfRender returns early.
    settings = *style;
}

StyleHalfRenderLayer::~StyleHalfRenderLayer() = default;

Layer* StyleHalfRenderLayer::createInstance() const
{
    // A clone that is not an EffectStyle becomes null, and then no layer is made.
    std::unique_ptr<EffectStyle> fresh (dynamic_cast<EffectStyle*> (style->createInstance()));
    return fresh != nullptr ? new StyleHalfRenderLayer (std::move (fresh), overlapRows) : nullptr;
}

void StyleHalfRenderLayer::render (RenderParams& params)
{
    renderLayerInTwoHalves (this, params);
}

void StyleHalfRenderLayer::prepareHalfRender (RenderParams& params)
{
    copyInputToHalfRenderImage (*this, params);
    // Cleared before the checks, so an output with no pixels leaves neither a previous render's
    // grain nor its height behind.
    grain.reset();
    fullHeight = 0;

    if (outputImage == nullptr || outputImage->isNull())
        return;

    fullHeight = outputImage->height;

    // The style loads its pictures and sizes its grain for the whole image.
    style->outputImage = outputImage;
    style->loadResources();
    style->outputImage.reset();

    grain = style->grainImage;
    settings = *style;
}

void StyleHalfRenderLayer::renderTopHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView)
{
    if (params != nullptr && halfCopy != nullptr && halfView != nullptr)
        renderHalf (*params, 0, *halfCopy, *halfView);
}

void StyleHalfRenderLayer::renderBottomHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView)
{
    if (params != nullptr && halfCopy != nullptr && halfView != nullptr)
        renderHalf (*params, fullHeight - halfCopy->height, *halfCopy, *halfView);
}

void StyleHalfRenderLayer::renderHalf (const RenderParams& params, int firstRow, SxImageRgbaBytes& halfCopy,
                                       const SxImageRgbaBytes& halfView)
{
    // This half's rows of the grain, so the grain continues across the seam.
    SxRetained<SxImageAlphaByte> halfGrain;

    // Grain is cut only when it matches the half's width and holds all of its rows; otherwise the
    // half renders with no grain source.
    if (grain != nullptr && grain->width == halfCopy.width && firstRow >= 0 && firstRow + halfCopy.height <= grain->height)
    {
        halfGrain = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (halfCopy.width, halfCopy.height));

        if (halfGrain != nullptr)
            halfGrain->copyRect (*grain, SxRect (0.0f, (float) firstRow, (float) (halfCopy.width - 1),
                                                 (float) (firstRow + halfCopy.height - 1)), 0, 0);
    }

    EffectStyleSources sources;
    sources.overlay = style->overlayImage.get();
    sources.border = style->borderImage.get();
    sources.grain = halfGrain.get();

    // Only the pipeline is held under the lock; the grain is cut before it is taken.
    const juce::ScopedLock lock (pipelineLock());
    renderEffectStyle (style->getStyleKind(), settings, sources, halfView, halfCopy, params.scale);
}
