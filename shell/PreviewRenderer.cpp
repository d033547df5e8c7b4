/*
 * Runs preview renders on a juce::Thread and full-size renders on a std::thread, while the message
 * thread keeps the view and the overlays in step. request starts one RenderThread at a time. A
 * request made while it runs is merged into a single kept request. When the worker's posted
 * message comes back with a matching serial, handOver shows the result, releases the thread and
 * then issues the kept request. The running thread and the serial counter are file-wide, not per
 * renderer. Full-size rendering is split into begin and end so that other work can run on the
 * message thread between them.
 */
#include "PreviewRenderer.h"
#include "GenericAppComponent.h"
#include "RenderThread.h"

#include "DocumentView.h"

#include "core/util/SxUtilities.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "toolkit/base/SxActivityWindow.h"

#include <utility>

namespace
{
    /** The one preview render (null when none runs); written on the message thread only. */
    RenderThread* currentRenderThread = nullptr;
    // Grows by one for each started render; a completion whose serial no longer matches the
    // running thread is ignored.
    int renderSerial = 0;

    /** The smallest rectangle holding both (inclusive edges); an empty one gives the other. */
    SxRect unionOf (const SxRect& a, const SxRect& b)
    {
        // Example: {0,0,10,10} and {5,5,20,8} give {0,0,20,10}.
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;

        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top),
                 juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }
}

// A positive value makes every preview worker sleep that many milliseconds before it renders.
std::atomic<int> RenderThread::delayForTesting { 0 };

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

// The manager argument is unused; the session does the render.
void RenderHiResActivityThread::renderFullSize (LayerManager&, GenericAppComponent& owner, bool rerenderPreview)
{
    owner.session.runFullSizeRender (rerenderPreview);
}

//==============================================================================
RenderThread::RenderThread (GenericAppComponent& o, const SxRect& a, int s)
    : juce::Thread ("Rendering..."), owner (o), area (a), serial (s)
{
}

void RenderThread::run()
{
    if (const int delay = delayForTesting.load(); delay > 0)
        juce::Thread::sleep (delay);

    // Only the requested area is rendered; the result is picked up on the message thread.
    if (auto* manager = owner.getLayerManager())
        manager->render (&area, false, false);

    // Posted only after the render returns, so a handOver never finds the render half done.
    if (completionMessage != nullptr)
        completionMessage->post();
}

void RenderPreviewCompleteMessage::messageCallback()
{
    // The component is looked up when the message is delivered, not held by the message.
    if (auto* component = GenericAppComponent::getInstance())
        component->previewRenderCompleted (serial);
}

//==============================================================================
PreviewRenderer::PreviewRenderer (GenericAppComponent& o)  : owner (o)
{
}

PreviewRenderer::~PreviewRenderer()
{
    // The preview worker is stopped and the full-size worker joined, so neither outlives the
    // object it uses.
    abandon();

    if (fullSizeWorker.joinable())
        fullSizeWorker.join();
}

bool PreviewRenderer::isRunning() noexcept
{
    // The pointer is file-wide, so this answers for any renderer, not only this one.
    return currentRenderThread != nullptr;
}

void PreviewRenderer::setDelayForTesting (int milliseconds) noexcept
{
    RenderThread::delayForTesting = milliseconds;
}

void PreviewRenderer::keep (const SxRect& area, bool showOverlay)
{
    // Requests made during a render merge. Areas {0,0,99,99} and then {50,50,199,149} are kept as
    // {0,0,199,149}, and the overlay is shown if any of them asked for it.
    pendingArea = pending ? unionOf (pendingArea, area) : area;
    pendingShowOverlay = pending ? (pendingShowOverlay || showOverlay) : showOverlay;
    pending = true;
}

bool PreviewRenderer::takeKept (SxRect& area, bool& showOverlay)
{
    if (! pending)
        return false;

    pending = false;
    area = std::exchange (pendingArea, {});
    showOverlay = pendingShowOverlay;
    return true;
}

void PreviewRenderer::start (const SxRect& area, LayerManager* manager)
{
    // The serial is fixed before the worker starts and is passed on to its completion message.
    auto* thread = new RenderThread (owner, area, ++renderSerial);
    thread->completionMessage = new RenderPreviewCompleteMessage (thread, thread->serial);
    // Set before startThread so that isRunning is already true when the worker can finish.
    currentRenderThread = thread;

    if (manager != nullptr)
        manager->captureRenderSettings();

    thread->startThread();
}

bool PreviewRenderer::isCurrent (int serial) const noexcept
{
    return currentRenderThread != nullptr && currentRenderThread->serial == serial;
}

void PreviewRenderer::release()
{
    auto* thread = std::exchange (currentRenderThread, nullptr);

    if (thread == nullptr)
        return;

    // Waits for the worker to end before deleting it. completed counts only renders released here;
    // abandon does not add to it.
    thread->stopThread (-1);
    thread->completionMessage = nullptr;
    delete thread;
    ++completed;
}

void PreviewRenderer::finish()
{
    if (currentRenderThread == nullptr)
        return;

    // Blocks until the worker ends, then reports the completion at once instead of waiting for the
    // posted message.
    currentRenderThread->waitForThreadToExit (-1);
    owner.previewRenderCompleted (currentRenderThread->serial);
}

bool PreviewRenderer::abandon()
{
    pending = false;

    // A thread started for another component is left alone. Kept requests are dropped in either
    // case.
    if (currentRenderThread == nullptr || &currentRenderThread->owner != &owner)
        return false;

    currentRenderThread->stopThread (-1);
    delete std::exchange (currentRenderThread, nullptr);
    return true;
}

//==============================================================================
void PreviewRenderer::request (bool showOverlay, const SxRect* area)
{
    auto& c = owner;
    startTimingB();
    // Any scheduled preset apply is held first, so it runs after this render has been shown.
    c.presets.holdForRender();

    auto* working = c.session.workingImage.get();

    if (working == nullptr || c.session.layerManager == nullptr)
        return;

    // Edges are inclusive: a 1920 by 1080 photograph gives (0, 0, 1919, 1079), and any requested
    // area is clipped to it.
    const SxRect whole (0.0f, 0.0f, (float) (working->width - 1), (float) (working->height - 1));
    SxRect renderArea = area != nullptr ? *area : whole;
    renderArea.clipTo (whole);

    // A suppressed preview still holds the pending preset apply above.
    if (c.suppressPreview)
        return;

    if (isRunning())
    {
        // Dropping it would leave the view behind the controls: it is started when
        // this render has been shown.
        keep (renderArea, showOverlay);
        return;
    }

    // renderBusy is set before the overlay, so preset choices made from here on see a render as
    // busy.
    c.renderBusy = true;
    c.repaintDocument();

    const bool showIt = c.shouldShowRenderOverlay() && showOverlay;
    c.showActivityOverlay ("Rendering...", true, showIt);

    // The overlay is entered as modal only when it is not modal already.
    if (auto* overlay = c.getActivityOverlay(); overlay != nullptr && ! overlay->isCurrentlyModal (false))
        c.enterModalOverlay (overlay, true);

    // Preview renders always use the reduced size.
    c.session.layerManager->fullSize = false;
    start (renderArea, c.session.layerManager.get());
}

void PreviewRenderer::handOver (int serial)
{
    auto& c = owner;

    if (! isCurrent (serial))
        return;     // finished already by finish()

    // The result is shown before the modal overlay is left and the busy flag is cleared, and the
    // thread is released after that.
    c.applyRenderResult();
    c.exitModalOverlay (c.getActivityOverlay());
    c.hideActivityOverlay();
    c.renderBusy = false;
    release();
    c.renderFinished();

    // The time of a kept request counts from now, as for any other.
    SxRect area;
    bool showOverlay = true;

    // The kept request goes through requestRender, so it passes the same checks as a fresh one.
    if (takeKept (area, showOverlay))
        c.requestRender (showOverlay, &area);
}

void PreviewRenderer::applyResult()
{
    if (owner.session.layerManager != nullptr)
        owner.showRenderedImage (owner.session.renderPreview());
}

void PreviewRenderer::show (SxImageRgbaBytes* image)
{
    if (auto* view = owner.getDocument())
        view->setDocumentImage (image);

    // A new picture replaces the copy held through a full-size render, so the copy is freed here.
    viewCopyDuringRender.reset();
}

void PreviewRenderer::renderRegion (const SxRect& area, bool flag)
{
    auto& c = owner;
    auto* working = c.session.workingImage.get();

    // Skipped during a preview render, because this renders the stack on the calling thread.
    if (isRunning() || c.session.layerManager == nullptr || working == nullptr)
        return;

    c.session.layerManager->fullSize = false;
    const SxRect whole (0.0f, 0.0f, (float) (working->width - 1), (float) (working->height - 1));
    SxRect clipped = area;
    clipped.clipTo (whole);
    auto* result = c.session.layerManager->render (&clipped, flag, false);
    auto* view = c.getDocument();

    // The whole picture is swapped in when the render gave a different buffer or the view shows
    // another one; otherwise only the clipped region is repainted.
    if (result != c.session.previewResult || view == nullptr || view->getDocumentImage() != result)
    {
        c.session.previewResult = result;
        c.showRenderedImage (c.session.previewResult);
    }
    else
    {
        view->updateImageRegion (clipped);
    }
}

SxImageRgbaBytes* PreviewRenderer::renderFullResolution()
{
    if (! beginFullResolution())
        return nullptr;

    return endFullResolution ("Saving...");
}

namespace
{
    /** The busy box while the message thread waits for a render already running. */
    class FullSizeRenderWait  : public ThreadedActivityWindow
    {
    public:
        FullSizeRenderWait (const std::atomic<bool>& d, const juce::String& message)
            : ThreadedActivityWindow ("Rendering...", 10000), done (d)
        {
            setStatusMessage (message);
        }

        void run() override
        {
            // Polls every 5 ms until the worker marks itself done or the box asks this thread to
            // stop.
            while (! done.load() && ! threadShouldExit())
                juce::Thread::sleep (5);
        }

    private:
        const std::atomic<bool>& done;
    };
}

bool PreviewRenderer::beginFullResolution()
{
    auto& c = owner;

    // A full-size worker that has not been ended yet blocks a second start.
    if (c.session.layerManager == nullptr || c.getBaseLayer() == nullptr || c.session.fullSizeImage == nullptr || c.session.workingImage == nullptr
         || fullSizeWorker.joinable())
        return false;

    // A preview render still running is completed first, so the worker below does not render
    // alongside it.
    finish();
    c.renderBusy = true;

    // The layers overwrite or replace their outputs during the render, and the view
    // paints (the chooser and the busy box run the message loop) from the picture it
    // was given last: it shows a copy held here until the next rendered picture
    // replaces it.
    auto* view = c.getDocument();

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

    c.repaintDocument();

    c.session.beginFullSizeRender();
    // The choice is fixed now and copied into the worker, so the end step uses the same value.
    fullSizeRerender = c.rerendersPreviewAfterFullSizeRender() || c.isLayerMode();
    fullSizeDone = false;

    // The window is modal behind the chooser or the busy box meanwhile, so nothing
    // changes the stack while the worker reads it.
    fullSizeWorker = std::thread ([this, rerender = fullSizeRerender]
    {
        RenderHiResActivityThread::renderFullSize (*owner.session.layerManager, owner, rerender);
        fullSizeDone = true;
    });

    return true;
}

SxImageRgbaBytes* PreviewRenderer::endFullResolution (const juce::String& busyMessage)
{
    auto& c = owner;

    // Without a begun worker there is nothing to end.
    if (! fullSizeWorker.joinable())
        return nullptr;

    // Without a window to hold the busy box the caller simply waits.
    if (! fullSizeDone.load() && c.documentView != nullptr && c.documentView->isShowing())
    {
        FullSizeRenderWait wait (fullSizeDone, busyMessage);
        wait.runThread (5);
    }

    // join returns at once when the wait box saw the worker done; otherwise it blocks until the
    // worker finishes.
    fullSizeWorker.join();
    const bool rerender = fullSizeRerender;
    // The session's result is taken after the join, once the worker has stopped writing it.
    auto* result = c.session.endFullSizeRender (rerender);

    if (auto* view = c.getDocument())
        view->setSuspendToolPaint (false);

    if (rerender)
        c.showRenderedImage (c.session.previewResult);

    c.renderBusy = false;
    // renderBusy is cleared only after the picture is back in the view.
    c.renderFinished();
    return result;
}
