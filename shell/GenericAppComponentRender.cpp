/*
 * Drives the component's rendering: preview renders of the working image on the PreviewRenderer
 * worker, direct region renders, and full-resolution renders through the session. A preview
 * request that arrives while one is running is kept and restarted from previewRenderCompleted.
 * renderBusy and the activity overlay bracket each render, and renderFinished logs the timing and
 * applies a preset that waited for the render. A full-size render shows a copy of the current
 * picture while it runs. It runs on a RenderHiResActivityThread when the view is showing, and on
 * the calling thread otherwise.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "PreviewRenderer.h"
#include "RenderThread.h"

#include "core/images/SxImage.h"
#include "core/util/SxUtilities.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "toolkit/base/SxActivityWindow.h"

//==============================================================================
RenderHiResActivityThread::RenderHiResActivityThread (LayerManager& manager, GenericAppComponent& o,
                                                      bool rerender, const juce::String& message, int stopTimeoutMs)
    : ThreadedActivityWindow (message, stopTimeoutMs), layerManager (manager), owner (o), rerenderPreview (rerender)
{
}

// Runs on the activity window's thread; the work is the static renderFullSize, which
// renderFullResolution also calls directly.
void RenderHiResActivityThread::run()
{
    renderFullSize (layerManager, owner, rerenderPreview);
}

// The manager argument goes unused: the session does the whole render.
void RenderHiResActivityThread::renderFullSize (LayerManager&, GenericAppComponent& owner, bool rerenderPreview)
{
    owner.session.runFullSizeRender (rerenderPreview);
}

//==============================================================================
void GenericAppComponent::setRenderDelayForTesting (int milliseconds) noexcept
{
    PreviewRenderer::setDelayForTesting (milliseconds);
}

bool GenericAppComponent::isRenderRunning() const noexcept
{
    return PreviewRenderer::isRunning();
}

StaticImageLayer* GenericAppComponent::getBaseLayer() const
{
    return session.getBaseLayer();
}

void GenericAppComponent::requestRender (bool showOverlay, const SxRect* area)
{
    // Timing starts and the preset is held even when the request returns early below.
    startTimingB();
    holdPresetForRender();

    if (workingImage == nullptr || layerManager == nullptr)
        return;

    // Inclusive pixel bounds: for a 1200x800 working image the whole is (0, 0, 1199, 799), and any
    // requested area is clipped to it.
    const SxRect whole (0.0f, 0.0f, (float) (workingImage->width - 1), (float) (workingImage->height - 1));
    SxRect renderArea = area != nullptr ? *area : whole;
    renderArea.clipTo (whole);

    // Checked after the clip but before any overlay or render; runCommandLineRender sets it.
    if (suppressPreview)
        return;

    if (PreviewRenderer::isRunning())
    {
        // Dropping it would leave the view behind the controls: it is started when
        // this render has been shown.
        previewRenderer.keep (renderArea, showOverlay);
        return;
    }

    renderBusy = true;
    repaintDocument();

    // The overlay appears only when both the component and the caller want it.
    const bool show = shouldShowRenderOverlay() && showOverlay;
    showActivityOverlay ("Rendering...", true, show);

    // The overlay is entered as modal only once, even across repeated requests.
    if (activityOverlay != nullptr && ! activityOverlay->isCurrentlyModal (false))
        enterModalOverlay (activityOverlay.get(), true);

    layerManager->fullSize = false;
    previewRenderer.start (renderArea, layerManager.get());
}

void GenericAppComponent::previewRenderCompleted (int serial)
{
    if (! previewRenderer.isCurrent (serial))
        return;     // finished already by finishRunningRender

    applyRenderResult();
    exitModalOverlay (activityOverlay.get());
    hideActivityOverlay();
    renderBusy = false;
    previewRenderer.release();
    renderFinished();

    // The time of a kept request counts from now, as for any other.
    SxRect area;
    bool showOverlay = true;

    // A kept request goes through requestRender again, so it is clipped, timed and gated like a
    // new one.
    if (previewRenderer.takeKept (area, showOverlay))
        requestRender (showOverlay, &area);
}

void GenericAppComponent::finishRunningRender()
{
    previewRenderer.finish();
}

void GenericAppComponent::parametersChanged (bool showOverlay, const SxRect* area)
{
    auto* user = getUserSettings();

    // With manual redraw on, supported and the tool strip in use, parameter changes do not render
    // at all.
    if (user != nullptr && user->getBoolValue ("manualRedraw", false) && supportsManualRender() && usesToolStrip())
        return;

    requestRender (showOverlay, area);
}

float GenericAppComponent::getRenderScale()
{
    return session.getRenderScale();
}

void GenericAppComponent::applyRenderResult()
{
    if (layerManager == nullptr)
        return;

    showRenderedImage (session.renderPreview());
}

void GenericAppComponent::renderRegion (const SxRect& area, bool flag)
{
    // Runs synchronously on the calling thread and is skipped while a preview worker is running.
    if (PreviewRenderer::isRunning() || layerManager == nullptr || workingImage == nullptr)
        return;

    layerManager->fullSize = false;
    const SxRect whole (0.0f, 0.0f, (float) (workingImage->width - 1), (float) (workingImage->height - 1));
    SxRect clipped = area;
    clipped.clipTo (whole);
    auto* result = layerManager->render (&clipped, flag, false);
    auto* view = getDocument();

    // When the render returned a different picture, or the view shows another one, the whole
    // picture is replaced; otherwise only the clipped area is redrawn.
    if (result != previewResult || view == nullptr || view->getDocumentImage() != result)
    {
        previewResult = result;
        showRenderedImage (previewResult);
    }
    else
    {
        view->updateImageRegion (clipped);
    }
}

void GenericAppComponent::renderFinished()
{
    logTimingB ("Render Complete");
    applyPresetWaitingForRender();
}

SxImageRgbaBytes* GenericAppComponent::renderFullResolution (bool flag)
{
    // flag has no effect on this render.
    juce::ignoreUnused (flag);

    auto* base = getBaseLayer();

    if (layerManager == nullptr || base == nullptr || fullSizeImage == nullptr || workingImage == nullptr)
        return nullptr;

    // A running preview is finished first, since the full-size render uses the same layers.
    finishRunningRender();
    renderBusy = true;

    // The layers overwrite or replace their outputs during the render, and the view
    // paints (the activity window runs the message loop) from the picture it was given
    // last: it shows a copy held here until the next rendered picture replaces it.
    auto* view = getDocument();

    if (view != nullptr)
    {
        view->setSuspendToolPaint (true);

        // A copy is made only when the shown picture is not already the held copy, so back-to-back
        // full renders do not copy the copy.
        if (auto* shown = view->getDocumentImage(); shown != nullptr && shown != viewCopyDuringRender.get())
        {
            auto copy = SxRetained<SxImageRgbaBytes>::adopt (shown->createCopy());

            if (copy != nullptr)
            {
                view->setDocumentImage (copy.get());
                viewCopyDuringRender = std::move (copy);
            }
        }
    }

    repaintDocument();

    session.beginFullSizeRender();
    // Layer mode always renders the preview again afterwards.
    const bool rerender = rerendersPreviewAfterFullSizeRender() || isLayerMode();

    // Without a window to hold the activity overlay the render runs here.
    if (documentView == nullptr || ! documentView->isShowing())
    {
        RenderHiResActivityThread::renderFullSize (*layerManager, *this, rerender);
    }
    else
    {
        // The thread is given 10000 ms to stop; the status text is changed to "Saving..." after
        // construction.
        RenderHiResActivityThread worker (*layerManager, *this, rerender, "Rendering...", 10000);
        worker.setStatusMessage ("Saving...");
        worker.runThread (5);
    }

    // The picture goes back to the caller; saveImage releases it when the save is cancelled.
    auto* result = session.endFullSizeRender (rerender);

    if (view != nullptr)
        view->setSuspendToolPaint (false);

    // Showing the preview again replaces the copy held for the view.
    if (rerender)
        showRenderedImage (previewResult);

    renderBusy = false;
    renderFinished();

    return result;
}
