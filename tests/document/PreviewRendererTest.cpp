#include "DocumentTestSupport.h"
#include "common/MessagePumps.h"
#include "common/UniqueTempFolder.h"

#include "core/images/SxImage.h"
#include "document/DocumentSession.h"
#include "document/PreviewRenderer.h"
#include "layers/LayerManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The preview renders of a session with no window: a listener stands in for the one
// that shows them and records what it is told.

namespace
{
    struct RecordingListener  : PreviewRenderer::Listener
    {
        void previewRenderRequested() override                  { calls.push_back ("requested"); }
        void previewRenderStarted (bool show) override          { calls.push_back (show ? "started shown" : "started hidden"); }
        void previewRendered (SxImageRgbaBytes* image) override { calls.push_back ("rendered"); shown = image; }

        void previewRegionRendered (SxImageRgbaBytes* image, const SxRect&, bool newImage) override
        {
            calls.push_back (newImage ? "region new" : "region");
            shown = image;
        }

        void fullSizeRenderStarted() override                   { calls.push_back ("full started"); }

        void waitForFullSizeRender (const std::function<bool()>&, const juce::String& message) override
        {
            calls.push_back ("wait " + message);
        }

        void fullSizeRenderEnded (bool again, SxImageRgbaBytes* image) override
        {
            calls.push_back (again ? "full ended again" : "full ended");
            if (again)
                shown = image;
        }

        int count (const juce::String& call) const              { return (int) std::count (calls.begin(), calls.end(), call); }

        std::vector<juce::String> calls;
        SxImageRgbaBytes* shown = nullptr;
    };

    /** A session over a generated photograph with the base layer alone in its stack. */
    struct OpenSession
    {
        OpenSession()
        {
            const auto photo = document_test::writePhotograph (temp.getFolder().getChildFile ("in.jpg"), 120, 80);
            juce::String reason;
            EXPECT_TRUE (session.open (photo, reason)) << reason;
            session.createLayerManager (nullptr, true);
            EXPECT_NE (session.makeWorkingImage ({ 0, 0, 60, 60 }, false), nullptr);
            session.startDocument ({}, nullptr, true);
        }

        UniqueTempFolder temp { "previewrenderer" };
        DocumentSession session;
    };
}

// A request renders on a worker; its completion reaches the listener on the message
// thread in one call with the session's preview result. Requests made while it runs
// are kept as one and started once it has been shown.
TEST (PreviewRenderer, AWorkerRendersAndHandsTheResultOverOnceWithKeptRequestsUnited)
{
    OpenSession open;
    RecordingListener listener;
    PreviewRenderer renderer (open.session, listener);

    renderer.request (true, nullptr);
    ASSERT_TRUE (PreviewRenderer::isRunning());

    // Until the completion message has been handled the render counts as running, so
    // these are kept, whatever the worker has done meanwhile.
    const SxRect left (0.0f, 0.0f, 10.0f, 10.0f), right (30.0f, 5.0f, 40.0f, 20.0f);
    renderer.request (false, &left);
    renderer.request (false, &right);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return renderer.getCompletedCount() == 2 && ! PreviewRenderer::isRunning(); }));

    const std::vector<juce::String> expected { "requested", "started shown", "requested", "requested",
                                               "rendered", "requested", "started hidden", "rendered" };
    EXPECT_EQ (listener.calls, expected);
    ASSERT_NE (listener.shown, nullptr);
    EXPECT_EQ (listener.shown, open.session.previewResult);
    EXPECT_EQ (listener.shown->width, open.session.workingImage->width);

    // A region on the calling thread: the same picture, so only the region is told.
    renderer.renderRegion (left, false);
    EXPECT_EQ (listener.calls.back(), "region");
    EXPECT_EQ (listener.shown, open.session.previewResult);
}

// Without a photograph nothing starts (the request is still told, so what waits for a
// render holds back); a renderer gone before its worker's completion message is
// never called by it.
TEST (PreviewRenderer, NothingStartsWithoutAPictureAndAGoneRendererIsNotCalled)
{
    {
        DocumentSession empty;
        RecordingListener listener;
        PreviewRenderer renderer (empty, listener);
        renderer.request (true, nullptr);
        EXPECT_FALSE (PreviewRenderer::isRunning());
        EXPECT_EQ (listener.calls, std::vector<juce::String> { "requested" });
        EXPECT_FALSE (renderer.beginFullResolution (true));
    }

    OpenSession open;
    auto listener = std::make_unique<RecordingListener>();
    auto renderer = std::make_unique<PreviewRenderer> (open.session, *listener);
    renderer->request (true, nullptr);
    ASSERT_TRUE (PreviewRenderer::isRunning());

    // The worker may already have posted its message: it must find nobody.
    renderer.reset();
    EXPECT_FALSE (PreviewRenderer::isRunning());
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (listener->count ("rendered"), 0);
}

// The full-size render for a save: a running preview is handed over first, the
// listener is asked to wait (or not) and told when it ended; the result is the
// photograph's size and the preview is rendered again when asked.
TEST (PreviewRenderer, FullSizeRenderHandsOverTheRunningPreviewAndEndsAtThePreviewSize)
{
    OpenSession open;
    RecordingListener listener;
    PreviewRenderer renderer (open.session, listener);

    renderer.request (true, nullptr);
    ASSERT_TRUE (renderer.beginFullResolution (true));
    EXPECT_FALSE (PreviewRenderer::isRunning());
    EXPECT_FALSE (renderer.beginFullResolution (true));    // one at a time

    auto* result = renderer.endFullResolution ("Saving...");
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->width, 120);
    EXPECT_EQ (result->height, 80);
    result->release();

    ASSERT_GE (listener.calls.size(), 5u);
    EXPECT_EQ (listener.calls[2], "rendered");              // the preview, before the full size starts
    EXPECT_EQ (listener.calls[3], "full started");
    EXPECT_EQ (listener.calls.back(), "full ended again");
    EXPECT_EQ (listener.shown, open.session.previewResult);
    EXPECT_EQ (listener.shown->width, open.session.workingImage->width);

    // Nothing begun: nothing to end.
    EXPECT_EQ (renderer.endFullResolution ("Saving..."), nullptr);
}
