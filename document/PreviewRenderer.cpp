/*
 * Runs the session's preview renders on one RenderThread at a time, tracked by a pointer shared by
 * every renderer in the process. A worker renders the layer stack within an area, then posts a
 * completion message whose serial handOver checks on the message thread before taking the result
 * and deleting the worker. A request that arrives while a worker runs is merged into one kept
 * request, which is started after the hand-over. Region renders run on the calling thread. The
 * full-size render runs on a separate std::thread between beginFullResolution and
 * endFullResolution, using the session's begin, run and end steps.
 */
#include "document/PreviewRenderer.h"
#include "document/DocumentSession.h"
#include "document/RenderThread.h"

#include "core/util/SxUtilities.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"

#include <utility>

namespace
{
    /** The one preview render (null when none runs); written on the message thread only. */
    RenderThread* currentRenderThread = nullptr;
    // Incremented for each started worker, so each completion message names its own render and a
    // stale one fails isCurrent.
    int renderSerial = 0;

    /** The smallest rectangle holding both (inclusive edges); an empty one gives the other. */
    SxRect unionOf (const SxRect& a, const SxRect& b)
    {
        // An empty rectangle adds nothing, so the other comes back unchanged.
        if (a.isEmpty()) return b;
        if (b.isEmpty()) return a;

        // For example, (0,0,10,10) with (5,20,30,25) gives (0,0,30,25).
        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top),
                 juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }
}

std::atomic<int> RenderThread::delayForTesting { 0 };

//==============================================================================
RenderThread::RenderThread (PreviewRenderer& o, const SxRect& a, int s)
    : juce::Thread ("Rendering..."), owner (o), area (a), serial (s)
{
}

// The message was attached before startThread, so a worker that renders to the end always has one
// to post.
void RenderThread::run()
{
    if (const int delay = delayForTesting.load(); delay > 0)
        juce::Thread::sleep (delay);

    // Without a stack nothing is rendered, but the completion message is still posted so the
    // hand-over happens.
    if (auto* manager = owner.getLayerManager())
        manager->render (&area, false, false);

    if (completionMessage != nullptr)
        completionMessage->post();
}

RenderPreviewCompleteMessage::RenderPreviewCompleteMessage (RenderThread* t, PreviewRenderer& r, int s) noexcept
    : thread (t), renderer (&r), serial (s)
{
}

// The weak reference is null once the renderer is destroyed, so a late message does nothing;
// handOver then rejects a stale serial.
void RenderPreviewCompleteMessage::messageCallback()
{
    if (auto* r = renderer.get())
        r->handOver (serial);
}

//==============================================================================
PreviewRenderer::PreviewRenderer (DocumentSession& s, Listener& l)  : session (s), listener (l)
{
}

// The full-size lambda captures this, so it must be joined before the renderer goes.
PreviewRenderer::~PreviewRenderer()
{
    abandon();

    if (fullSizeWorker.joinable())
        fullSizeWorker.join();
}

LayerManager* PreviewRenderer::getLayerManager() const noexcept
{
    return session.layerManager.get();
}

bool PreviewRenderer::isRunning() noexcept
{
    // The pointer is shared, so a worker belonging to another renderer also counts as running.
    return currentRenderThread != nullptr;
}

void PreviewRenderer::setDelayForTesting (int milliseconds) noexcept
{
    RenderThread::delayForTesting = milliseconds;
}

void PreviewRenderer::keep (const SxRect& area, bool showOverlay)
{
    // The first kept request is taken as is; later ones are united with it. For example,
    // (0,0,10,10) then (5,5,20,20) keeps (0,0,20,20).
    pendingArea = pending ? unionOf (pendingArea, area) : area;
    // The overlay is shown if any merged request asked for it.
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
    // The serial is pre-incremented, so the first worker has serial 1.
    auto* thread = new RenderThread (*this, area, ++renderSerial);
    thread->completionMessage = new RenderPreviewCompleteMessage (thread, *this, thread->serial);
    currentRenderThread = thread;

    // Captured before the thread starts, so the worker reads a copy taken on the message thread.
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
    // The pointer is cleared first, so isCurrent fails for this serial from here on.
    auto* thread = std::exchange (currentRenderThread, nullptr);

    if (thread == nullptr)
        return;

    thread->stopThread (-1);
    thread->completionMessage = nullptr;
    delete thread;
    ++completed;
}

void PreviewRenderer::finish()
{
    if (currentRenderThread == nullptr)
        return;

    // This waits with no timeout; the hand-over then clears the pointer, so the message the worker
    // posts later finds nothing to do.
    currentRenderThread->waitForThreadToExit (-1);
    handOver (currentRenderThread->serial);
}

bool PreviewRenderer::abandon()
{
    pending = false;

    // Only a worker this renderer started is dropped; another renderer's worker keeps running. The
    // kept request is forgotten either way.
    if (currentRenderThread == nullptr || &currentRenderThread->owner != this)
        return false;

    currentRenderThread->stopThread (-1);
    delete std::exchange (currentRenderThread, nullptr);
    return true;
}

//==============================================================================
void PreviewRenderer::request (bool showOverlay, const SxRect* area)
{
    startTimingB();
    // The listener is told before the checks, so it hears of requests that render nothing.
    listener.previewRenderRequested();

    auto* working = session.workingImage.get();
    auto* manager = session.layerManager.get();

    if (working == nullptr || manager == nullptr)
        return;

    // The edges are inclusive: an 800×600 working image gives (0,0,799,599).
    const SxRect whole (0.0f, 0.0f, (float) (working->width - 1), (float) (working->height - 1));
    SxRect renderArea = area != nullptr ? *area : whole;
    renderArea.clipTo (whole);

    if (isRunning())
    {
        // Dropping it would leave the view behind the controls: it is started when
        // this render has been shown.
        keep (renderArea, showOverlay);
        return;
    }

    listener.previewRenderStarted (showOverlay);
    // Switches the stack to the working-size source before the worker reads it.
    manager->fullSize = false;
    start (renderArea, manager);
}

void PreviewRenderer::handOver (int serial)
{
    if (! isCurrent (serial))
        return;     // finished already by finish()

    // The worker has rendered the stack; rendering it here again only composites what
    // it left (the layers that still need a render are none).
    auto* image = session.renderPreview();
    // Release runs after renderPreview, so isCurrent stays true while the result is composited.
    release();
    listener.previewRendered (image);

    // The time of a kept request counts from now, as for any other.
    SxRect area;
    // This default is overwritten only when a kept request exists.
    bool showOverlay = true;

    if (takeKept (area, showOverlay))
        request (showOverlay, &area);
}

void PreviewRenderer::renderRegion (const SxRect& area, bool flag)
{
    auto* working = session.workingImage.get();
    auto* manager = session.layerManager.get();

    // The stack is not rendered here while a worker may be reading it.
    if (isRunning() || manager == nullptr || working == nullptr)
        return;

    manager->fullSize = false;
    const SxRect whole (0.0f, 0.0f, (float) (working->width - 1), (float) (working->height - 1));
    SxRect clipped = area;
    clipped.clipTo (whole);
    auto* result = manager->render (&clipped, flag, false);
    // The pointers are compared: a different result object means the listener must show it whole.
    const bool newImage = result != session.previewResult;
    session.previewResult = result;
    listener.previewRegionRendered (result, clipped, newImage);
}

SxImageRgbaBytes* PreviewRenderer::renderFullResolution (bool rerenderPreview)
{
    if (! beginFullResolution (rerenderPreview))
        return nullptr;

    return endFullResolution ("Saving...");
}

bool PreviewRenderer::beginFullResolution (bool rerenderPreview)
{
    // Only one full-size worker may exist; a joinable thread means a previous begin has not been
    // ended.
    if (session.layerManager == nullptr || session.getBaseLayer() == nullptr || session.fullSizeImage == nullptr
         || session.workingImage == nullptr || fullSizeWorker.joinable())
        return false;

    // Finishing the preview first stops a preview worker from reading the stack once it switches
    // to the full-size source.
    finish();
    listener.fullSizeRenderStarted();

    session.beginFullSizeRender();
    fullSizeRerender = rerenderPreview;
    fullSizeDone = false;

    // The window is blocked behind the chooser or the busy indication meanwhile, so
    // nothing changes the stack while the worker reads it.
    fullSizeWorker = std::thread ([this, rerender = fullSizeRerender]
    {
        session.runFullSizeRender (rerender);
        // Atomic, because endFullResolution's wait predicate polls it from the message thread.
        fullSizeDone = true;
    });

    return true;
}

SxImageRgbaBytes* PreviewRenderer::endFullResolution (const juce::String& busyMessage)
{
    // If beginFullResolution was never called or failed, this gives null.
    if (! fullSizeWorker.joinable())
        return nullptr;

    // The listener may return at once, in which case join blocks until the worker is done.
    if (! fullSizeDone.load())
        listener.waitForFullSizeRender ([this] { return fullSizeDone.load(); }, busyMessage);

    fullSizeWorker.join();
    const bool rerender = fullSizeRerender;
    // This puts the working image back; the caller owns the returned result.
    auto* result = session.endFullSizeRender (rerender);
    listener.fullSizeRenderEnded (rerender, session.previewResult);
    return result;
}
