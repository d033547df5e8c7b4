#include "PreviewRenderer.h"
#include "GenericAppComponent.h"
#include "RenderThread.h"

#include "layers/LayerManager.h"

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
PreviewRenderer::PreviewRenderer (GenericAppComponent& o)  : owner (o)
{
}

PreviewRenderer::~PreviewRenderer()
{
    abandon();
}

bool PreviewRenderer::isRunning() noexcept
{
    return currentRenderThread != nullptr;
}

void PreviewRenderer::setDelayForTesting (int milliseconds) noexcept
{
    RenderThread::delayForTesting = milliseconds;
}

void PreviewRenderer::keep (const SxRect& area, bool showOverlay)
{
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
    auto* thread = new RenderThread (owner, area, ++renderSerial);
    thread->completionMessage = new RenderPreviewCompleteMessage (thread, thread->serial);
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

    thread->stopThread (-1);
    thread->completionMessage = nullptr;
    delete thread;
    ++completed;
}

void PreviewRenderer::finish()
{
    if (currentRenderThread == nullptr)
        return;

    currentRenderThread->waitForThreadToExit (-1);
    owner.previewRenderCompleted (currentRenderThread->serial);
}

bool PreviewRenderer::abandon()
{
    pending = false;

    if (currentRenderThread == nullptr || &currentRenderThread->owner != &owner)
        return false;

    currentRenderThread->stopThread (-1);
    delete std::exchange (currentRenderThread, nullptr);
    return true;
}
