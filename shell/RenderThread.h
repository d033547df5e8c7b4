#pragma once

#include "core/geometry/SxGeometry.h"
#include "toolkit/base/SxActivityWindow.h"

#include <juce_events/juce_events.h>
#include <atomic>

class GenericAppComponent;
class LayerManager;
class RenderThread;

//==============================================================================
/**
    Posted by a finished preview render; on the message thread it hands the result
    to the main component (GenericAppComponent::getInstance), which shows it and
    deletes the thread. The serial tells a stale message (its render was already
    finished by an open that could not wait) from the current one.
*/
class RenderPreviewCompleteMessage  : public juce::CallbackMessage
{
public:
    RenderPreviewCompleteMessage (RenderThread* t, int s) noexcept : thread (t), serial (s) {}

    void messageCallback() override;

    RenderThread* thread;
    int serial;
};

//==============================================================================
/**
    One preview render of the layer stack within an area of the working image. At
    most one exists at a time; the main component makes, starts, stops and deletes it
    on the message thread. The layer stack is read without a lock: the modal overlay
    keeps the interface from changing it meanwhile.
*/
class RenderThread  : public juce::Thread
{
public:
    RenderThread (GenericAppComponent& owner, const SxRect& area, int serial);

    void run() override;

    GenericAppComponent& owner;
    juce::ReferenceCountedObjectPtr<RenderPreviewCompleteMessage> completionMessage;
    SxRect area;
    const int serial;

    /** Test hook: milliseconds every render sleeps before it starts. */
    static std::atomic<int> delayForTesting;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderThread)
};

//==============================================================================
/**
    The full-size render for saving, on the activity window's worker: the stack over
    the full-size photograph into a result the main component owns, then the layers
    back at the preview size and, when asked, the preview rendered again.
*/
class RenderHiResActivityThread  : public ThreadedActivityWindow
{
public:
    RenderHiResActivityThread (LayerManager& manager, GenericAppComponent& owner,
                               bool rerenderPreview, const juce::String& message, int stopTimeoutMs);

    using ThreadedActivityWindow::startActivityThread;

    void run() override;

    /** The worker's body; also run directly where no window exists (batch mode). */
    static void renderFullSize (LayerManager& manager, GenericAppComponent& owner, bool rerenderPreview);

    LayerManager& layerManager;
    GenericAppComponent& owner;
    bool rerenderPreview;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderHiResActivityThread)
};
