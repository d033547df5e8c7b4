#pragma once

#include <atomic>
#include <thread>

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"

#include <juce_core/juce_core.h>

class GenericAppComponent;
class LayerManager;
class SxImageRgbaBytes;

//==============================================================================
/**
    The preview renders of one main component: one worker (RenderThread) at a time in
    the whole process over the layer stack within an area of the working image, the
    request that came while one ran (areas united) kept for when it has been shown,
    and the hand-over of a finished worker on the message thread.

    It also runs the component's render operations (the requests behind the overlay,
    the region renders, the full-size render for saving), so the rules of one-at-a-time
    and of kept requests live in one place; the component keeps the operations and its
    hooks (overlay, showing a result) and forwards. Everything runs on the message
    thread except the worker's render.
*/
class PreviewRenderer
{
public:
    explicit PreviewRenderer (GenericAppComponent& owner);

    /** Abandons a render of this owner's that still runs. */
    ~PreviewRenderer();

    /** Whether a preview render of any owner runs now. */
    static bool isRunning() noexcept;

    /** Keeps a request made while a render runs: one request covering every area asked
        for meanwhile, with the overlay when any of them asked for it. */
    void keep (const SxRect& area, bool showOverlay);

    /** Takes the kept request, if there is one. */
    bool takeKept (SxRect& area, bool& showOverlay);

    /** Starts a worker over the area: the stack's render settings are captured here,
        on the message thread, and the worker renders from that copy. */
    void start (const SxRect& area, LayerManager* manager);

    /** Whether the running worker is the one with that serial (a stale completion
        message names one that finish already handed over). */
    bool isCurrent (int serial) const noexcept;

    /** Stops (it has finished) and deletes the running worker; counts the render. */
    void release();

    /** Waits for the running worker and hands it over at once
        (GenericAppComponent::previewRenderCompleted). */
    void finish();

    /** Forgets the kept request and drops this owner's running worker without handing
        it over; its completion message then finds nothing to do. True when a worker
        was dropped. */
    bool abandon();

    //==============================================================================
    // The owner's render operations (the component forwards them here).

    /** Renders the area (null: the whole working image) on a worker behind the
        "Rendering..." overlay; while one runs the request is kept. Dropped in batch mode. */
    void request (bool showOverlay, const SxRect* area);

    /** The completion message's work on the message thread: shows the result, ends the
        overlay and starts a kept request. */
    void handOver (int serial);

    /** Renders the area on the calling thread and updates the view (nothing while a
        worker runs). */
    void renderRegion (const SxRect& area, bool flag);

    /** The finished render becomes the preview result and is shown. */
    void applyResult();

    /** Hands an image to the view (null clears it); the copy held during a full-size
        render goes. */
    void show (SxImageRgbaBytes* image);

    /** Renders the stack over the full-size photograph behind the activity window (or
        directly without a shown view); the caller owns the result. Null when nothing
        is open or the render made nothing. */
    SxImageRgbaBytes* renderFullResolution();

    /** The same render in two halves, so it runs while the save chooser is open: begin
        starts it on a worker (false when nothing is open); end waits for it, behind the
        busy box with the message when the view shows, and gives the result as
        renderFullResolution does. */
    bool beginFullResolution();
    SxImageRgbaBytes* endFullResolution (const juce::String& busyMessage);

    /** How many renders were handed over. */
    int getCompletedCount() const noexcept                 { return completed; }

    /** Test hook: every worker sleeps this long first (0: none). */
    static void setDelayForTesting (int milliseconds) noexcept;

private:
    GenericAppComponent& owner;
    bool pending = false, pendingShowOverlay = true;
    SxRect pendingArea;
    int completed = 0;
    SxRetained<SxImageRgbaBytes> viewCopyDuringRender;  ///< what the view shows while a full-size render replaces the layers' outputs
    std::thread fullSizeWorker;                          ///< the render begun for a save
    std::atomic<bool> fullSizeDone { true };
    bool fullSizeRerender = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewRenderer)
};
