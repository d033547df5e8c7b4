#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"

#include <juce_core/juce_core.h>

class DocumentSession;
class LayerManager;
class RenderThread;
class SxImageRgbaBytes;

//==============================================================================
/**
    The preview renders of one document session: one worker (RenderThread) at a time
    in the whole process over the layer stack within an area of the working image, the
    request that came while one ran (areas united) kept for when it has been shown, and
    the hand-over of a finished worker on the message thread. It also runs the region
    renders and the full-size render for saving, so the rules of one-at-a-time and of
    kept requests live in one place.

    It knows no window: whoever shows the renders (the main component) implements the
    Listener and is told when to show or end its busy indication and which picture to
    show. Everything runs on the message thread except the workers' renders.
*/
class PreviewRenderer
{
public:
    /** What the renderer tells the one who shows its renders (message thread only). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A preview render was asked for (also one kept for later, or one without a
            picture to render): whatever waits for the next render holds back. */
        virtual void previewRenderRequested() = 0;

        /** A preview render starts on a worker: the controls are blocked, with the busy
            indication shown when showIndicator is set, until previewRendered. */
        virtual void previewRenderStarted (bool showIndicator) = 0;

        /** The worker's render is finished and taken over as the preview result (image):
            it is shown and what previewRenderStarted began ends. */
        virtual void previewRendered (SxImageRgbaBytes* image) = 0;

        /** A region was rendered on the calling thread into image (the preview result);
            newImage: the result is another picture than the one before, which must be
            shown whole; otherwise only the region changed. */
        virtual void previewRegionRendered (SxImageRgbaBytes* image, const SxRect& region, bool newImage) = 0;

        /** A full-size render starts on a worker: the layers' outputs change meanwhile,
            so the view keeps a picture of its own. */
        virtual void fullSizeRenderStarted() = 0;

        /** The caller is about to wait for the full-size worker: where a busy indication
            can be shown, it runs until finished() holds (the message loop going on), with
            the message; otherwise it returns at once and the caller simply waits. */
        virtual void waitForFullSizeRender (const std::function<bool()>& finished, const juce::String& message) = 0;

        /** The full-size render ended; previewRendered: the preview was rendered again
            (image, the preview result) and is to be shown. */
        virtual void fullSizeRenderEnded (bool previewRendered, SxImageRgbaBytes* image) = 0;
    };

    PreviewRenderer (DocumentSession& session, Listener& listener);

    /** Abandons a render of this renderer's that still runs. */
    ~PreviewRenderer();

    /** Whether a preview render of any renderer runs now. */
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

    /** Waits for the running worker and hands it over at once. */
    void finish();

    /** Forgets the kept request and drops this renderer's running worker without handing
        it over; its completion message then finds nothing to do. True when a worker
        was dropped. */
    bool abandon();

    //==============================================================================
    /** Renders the area (null: the whole working image) on a worker; while one runs the
        request is kept. */
    void request (bool showOverlay, const SxRect* area);

    /** The completion message's work on the message thread: the result becomes the
        preview result and goes to the listener in one call, then a kept request starts. */
    void handOver (int serial);

    /** Renders the area on the calling thread and tells the listener (nothing while a
        worker runs). */
    void renderRegion (const SxRect& area, bool flag);

    /** Renders the stack over the full-size photograph (waiting behind the listener's busy
        indication); the caller owns the result. Null when nothing is open or the render
        made nothing. */
    SxImageRgbaBytes* renderFullResolution (bool rerenderPreview);

    /** The same render in two halves, so it runs while the save chooser is open: begin
        starts it on a worker (false when nothing is open); end waits for it, behind the
        listener's busy indication with the message, and gives the result as
        renderFullResolution does. rerenderPreview: the preview is rendered again after. */
    bool beginFullResolution (bool rerenderPreview);
    SxImageRgbaBytes* endFullResolution (const juce::String& busyMessage);

    /** How many renders were handed over. */
    int getCompletedCount() const noexcept                 { return completed; }

    /** The stack the workers render (the session's). */
    LayerManager* getLayerManager() const noexcept;

    /** Test hook: every worker sleeps this long first (0: none). */
    static void setDelayForTesting (int milliseconds) noexcept;

private:
    DocumentSession& session;
    Listener& listener;
    bool pending = false, pendingShowOverlay = true;
    SxRect pendingArea;
    int completed = 0;
    std::thread fullSizeWorker;                          ///< the render begun for a save
    std::atomic<bool> fullSizeDone { true };
    bool fullSizeRerender = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PreviewRenderer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewRenderer)
};
