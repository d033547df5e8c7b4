#pragma once

#include "core/geometry/SxGeometry.h"

#include <juce_events/juce_events.h>
#include <atomic>

class PreviewRenderer;
class RenderThread;

//==============================================================================
/**
    Posted by a finished preview render; on the message thread it hands the render over
    to the renderer that started it (PreviewRenderer::handOver), which takes the result
    and deletes the thread. A renderer gone meanwhile is not called. The serial tells a
    stale message (its render was already finished by an open that could not wait) from
    the current one.
*/
class RenderPreviewCompleteMessage  : public juce::CallbackMessage
{
public:
    RenderPreviewCompleteMessage (RenderThread* t, PreviewRenderer& r, int s) noexcept;

    void messageCallback() override;

    RenderThread* thread;
    juce::WeakReference<PreviewRenderer> renderer;
    int serial;
};

//==============================================================================
/**
    One preview render of the layer stack within an area of the working image. At
    most one exists at a time; its renderer makes, starts, stops and deletes it on the
    message thread. The layer stack is read without a lock: the window blocks the
    interface meanwhile (PreviewRenderer::Listener::previewRenderStarted).
*/
class RenderThread  : public juce::Thread
{
public:
    RenderThread (PreviewRenderer& owner, const SxRect& area, int serial);

    void run() override;

    PreviewRenderer& owner;
    juce::ReferenceCountedObjectPtr<RenderPreviewCompleteMessage> completionMessage;
    SxRect area;
    const int serial;

    /** Test hook: milliseconds every render sleeps before it starts. */
    static std::atomic<int> delayForTesting;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderThread)
};
