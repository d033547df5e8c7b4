#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "RenderThread.h"

#include "core/images/SxImage.h"
#include "core/util/SxUtilities.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "toolkit/base/SxActivityWindow.h"

#include <utility>

namespace
{
    /** The one preview render (null when none runs); written on the message thread only. */
    RenderThread* currentRenderThread = nullptr;
    int renderSerial = 0;

    /** The smallest rectangle holding both (inclusive edges); an empty one gives the other. */
    SxRect unionOf (const SxRect& a, const SxRect& b)
    {
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;

        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top),
                 juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }
}

std::atomic<int> RenderThread::delayForTesting { 0 };

//==============================================================================
RenderThread::RenderThread (GenericAppComponent& o, const SxRect& a, int s)
    : juce::Thread ("Rendering..."), owner (o), area (a), serial (s)
{
}

void RenderThread::run()
{
    if (const int delay = delayForTesting.load(); delay > 0)
        juce::Thread::sleep (delay);

    if (auto* manager = owner.getLayerManager())
        manager->render (&area, false, false);

    if (completionMessage != nullptr)
        completionMessage->post();
}

void RenderPreviewCompleteMessage::messageCallback()
{
    if (auto* component = GenericAppComponent::getInstance())
        component->previewRenderCompleted (serial);
}

//==============================================================================
RenderHiResActivityThread::RenderHiResActivityThread (LayerManager& manager, GenericAppComponent& o,
                                                      bool rerender, const juce::String& message, int stopTimeoutMs)
    : ThreadedActivityWindow (message, stopTimeoutMs), layerManager (manager), owner (o), rerenderPreview (rerender)
{
}

void RenderHiResActivityThread::run()
{
    renderFullSize (layerManager, owner, rerenderPreview);
}

void RenderHiResActivityThread::renderFullSize (LayerManager&, GenericAppComponent& owner, bool rerenderPreview)
{
    owner.session.runFullSizeRender (rerenderPreview);
}

//==============================================================================
void GenericAppComponent::setRenderDelayForTesting (int milliseconds) noexcept
{
    RenderThread::delayForTesting = milliseconds;
}

bool GenericAppComponent::isRenderRunning() const noexcept
{
    return currentRenderThread != nullptr;
}

StaticImageLayer* GenericAppComponent::getBaseLayer() const
{
    return session.getBaseLayer();
}

void GenericAppComponent::requestRender (bool showOverlay, const SxRect* area)
{
    startTimingB();
    holdPresetForRender();

    if (workingImage == nullptr || layerManager == nullptr)
        return;

    const SxRect whole (0.0f, 0.0f, (float) (workingImage->width - 1), (float) (workingImage->height - 1));
    SxRect renderArea = area != nullptr ? *area : whole;
    renderArea.clipTo (whole);

    if (suppressPreview)
        return;

    if (currentRenderThread != nullptr)
    {
        // Dropping it would leave the view behind the controls: keep one request
        // covering everything asked for meanwhile, started when this render is shown.
        pendingArea = renderPending ? unionOf (pendingArea, renderArea) : renderArea;
        pendingShowOverlay = renderPending ? (pendingShowOverlay || showOverlay) : showOverlay;
        renderPending = true;
        return;
    }

    renderBusy = true;
    repaintDocument();

    const bool show = shouldShowRenderOverlay() && showOverlay;
    showActivityOverlay ("Rendering...", true, show);

    if (activityOverlay != nullptr && ! activityOverlay->isCurrentlyModal (false))
        enterModalOverlay (activityOverlay.get(), true);

    layerManager->fullSize = false;
    startRenderThread (renderArea);
}

void GenericAppComponent::startRenderThread (const SxRect& area)
{
    auto* thread = new RenderThread (*this, area, ++renderSerial);
    thread->completionMessage = new RenderPreviewCompleteMessage (thread, thread->serial);
    currentRenderThread = thread;

    // The worker renders from a copy of the settings taken here, on the message thread.
    if (layerManager != nullptr)
        layerManager->captureRenderSettings();

    thread->startThread();
}

void GenericAppComponent::previewRenderCompleted (int serial)
{
    auto* thread = currentRenderThread;

    if (thread == nullptr || thread->serial != serial)
        return;     // finished already by finishRunningRender

    applyRenderResult();
    exitModalOverlay (activityOverlay.get());
    hideActivityOverlay();
    renderBusy = false;

    thread->stopThread (-1);
    thread->completionMessage = nullptr;
    delete thread;
    currentRenderThread = nullptr;
    ++completedRenders;

    renderFinished();
    startPendingRender();
}

void GenericAppComponent::finishRunningRender()
{
    if (currentRenderThread == nullptr)
        return;

    currentRenderThread->waitForThreadToExit (-1);
    previewRenderCompleted (currentRenderThread->serial);
}

void GenericAppComponent::abandonRunningRender()
{
    renderPending = false;

    if (currentRenderThread == nullptr || &currentRenderThread->owner != this)
        return;

    // Its completion message finds no current render and does nothing.
    currentRenderThread->stopThread (-1);
    delete std::exchange (currentRenderThread, nullptr);
    renderBusy = false;
}

void GenericAppComponent::startPendingRender()
{
    if (! renderPending)
        return;

    renderPending = false;
    const auto area = pendingArea;
    pendingArea = {};

    // The time counts from this request, as for any other.
    requestRender (pendingShowOverlay, &area);
}

void GenericAppComponent::parametersChanged (bool showOverlay, const SxRect* area)
{
    auto* user = getUserSettings();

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
    if (currentRenderThread != nullptr || layerManager == nullptr || workingImage == nullptr)
        return;

    layerManager->fullSize = false;
    const SxRect whole (0.0f, 0.0f, (float) (workingImage->width - 1), (float) (workingImage->height - 1));
    SxRect clipped = area;
    clipped.clipTo (whole);
    auto* result = layerManager->render (&clipped, flag, false);
    auto* view = getDocument();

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
    juce::ignoreUnused (flag);

    auto* base = getBaseLayer();

    if (layerManager == nullptr || base == nullptr || fullSizeImage == nullptr || workingImage == nullptr)
        return nullptr;

    finishRunningRender();
    renderBusy = true;

    // The layers overwrite or replace their outputs during the render, and the view
    // paints (the activity window runs the message loop) from the picture it was given
    // last: it shows a copy held here until the next rendered picture replaces it.
    auto* view = batchMode ? nullptr : getDocument();

    if (view != nullptr)
    {
        view->setSuspendToolPaint (true);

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
    const bool rerender = rerendersPreviewAfterFullSizeRender() || isLayerMode();

    // Batch mode has no window to hold the activity overlay: the render runs here.
    if (batchMode || documentView == nullptr || ! documentView->isShowing())
    {
        RenderHiResActivityThread::renderFullSize (*layerManager, *this, rerender);
    }
    else
    {
        RenderHiResActivityThread worker (*layerManager, *this, rerender, "Rendering...", 10000);
        worker.setStatusMessage ("Saving...");
        worker.runThread (5);
    }

    auto* result = session.endFullSizeRender (rerender);

    if (view != nullptr)
        view->setSuspendToolPaint (false);

    if (rerender)
        showRenderedImage (previewResult);

    renderBusy = false;
    renderFinished();

    return result;
}
