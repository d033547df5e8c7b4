/*
 * Tests ThreadedActivityWindow, which shows a modal box over the host's document view while a
 * worker thread runs, along with the ActivityIndicator spinner and the mapping of thread
 * priorities. Worker takes its work as a function, so each test states what the thread does and
 * when it stops. The fixture puts a view and a click-counting button into a 600×400 window and
 * points the fake host at the view, which is where the box is placed.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxActivityWindow.h"

#include <atomic>

namespace
{
    /** A worker whose work is given as a function. */
    struct Worker  : ThreadedActivityWindow
    {
        Worker (std::function<void (Worker&)> w, int stopTimeoutMs = 1000)
            : ThreadedActivityWindow ("Saving...", stopTimeoutMs), work (std::move (w)) {}

        // A negative timeout waits for the thread without limit, so work is never destroyed while
        // it still runs.
        ~Worker() override    { stopThread (-1); }

        void run() override    { work (*this); }

        std::function<void (Worker&)> work;
    };

    struct ActivityTest  : ::testing::Test
    {
        ActivityTest()
        {
            // The box's 236×169 size is half of this image's 472×338.
            registerTestImage ("activity-window2", 472, 338);
            window.addAndMakeVisible (view);
            view.setBounds (0, 0, 600, 400);
            host.documentView = &view;
            window.addAndMakeVisible (button);
            button.setBounds (10, 10, 60, 30);
            button.onClick = [this] { ++buttonClicks; };
            // The view lets clicks through, so only the modal box can keep a click from reaching
            // the button.
            view.setInterceptsMouseClicks (false, false);
        }

        ~ActivityTest() override    { SxUiImages::clearRegisteredImages(); }

        DesktopWindow window { 600, 400 };
        FakeToolkitHost host { &window };
        juce::Component view;
        juce::TextButton button;
        int buttonClicks = 0;
        MouseDriver mouse { window };
    };
}

TEST_F (ActivityTest, QuickWorkReturnsTrueAndTheBoxIsGone)
{
    Worker w ([] (Worker&) {});
    auto* box = w.getContainer();
    // 182 = (600 − 236) / 2 and 116 is (400 − 169) / 2 = 115.5 rounded up: the box is centred in
    // the view.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (182, 116, 236, 169));
    EXPECT_EQ (box->getParentComponent(), &view);
    EXPECT_EQ (host.activityOverlaysHidden, 1);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_EQ (box->getMessage(), "Saving...");

    // Returns true once the work has finished; afterwards the box is gone and the controls are
    // enabled again.
    EXPECT_TRUE (w.runThread (5));
    EXPECT_FALSE (box->isVisible());
    EXPECT_FALSE (box->isCurrentlyModal (false));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE (host.controlsEnabled);
}

TEST_F (ActivityTest, StatusFromTheWorkerShowsTheLatestTextAndTheWindowIsBlocked)
{
    std::atomic<bool> shown { false };

    Worker w ([&] (Worker& self)
    {
        self.setStatusMessageFromThread ("Rendering...");
        self.setStatusMessageFromThread ("Writing file...");

        // Waits up to 2000 × 5 ms = 10 s for the timer to see the last message, so the box stays
        // up long enough to be watched.
        for (int i = 0; i < 2000 && ! shown; ++i)
            juce::Thread::sleep (5);
    });

    // Runs inside the nested loop: clicks on the main window, then watches the title.
    juce::MessageManager::callAsync ([&]
    {
        // (40, 25) is inside the button, yet the count stays 0 because the modal box blocks the
        // click.
        mouse.click ({ 40, 25 });
    });

    struct Watch  : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override    { tick(); }
    } watch;

    juce::StringArray seen;
    watch.tick = [&]
    {
        seen.addIfNotAlreadyThere (w.getContainer()->getMessage());

        if (w.getContainer()->getMessage() == "Writing file...")
            shown = true;
    };
    watch.startTimer (5);

    EXPECT_TRUE (w.runThread (5));
    watch.stopTimer();
    EXPECT_TRUE (shown);
    EXPECT_EQ (buttonClicks, 0);
    EXPECT_EQ (w.getContainer()->getMessage(), "Writing file...");
}

TEST_F (ActivityTest, LoopEndedFromOutsideWaitsForALateWorkerWithoutKillingIt)
{
    std::atomic<bool> finished { false };

    Worker w ([&] (Worker& self)
    {
        while (! self.threadShouldExit())
            juce::Thread::sleep (2);

        // Outlasts the 50 ms stop timeout, so runThread must keep waiting rather than kill the
        // thread.
        juce::Thread::sleep (2000);    // ignores the stop for a while
        finished = true;
    }, 50);

    // Ends the box's loop from outside while the worker is still running.
    juce::MessageManager::callAsync ([&] { host.exitModalOverlay (w.getContainer()); });

    EXPECT_FALSE (w.runThread (5));
    EXPECT_TRUE (finished);
    EXPECT_FALSE (w.isThreadRunning());
}

TEST (ActivityIndicator, TurnsSixteenStepsPerTurnAndStandsStillWhenAsked)
{
    juce::Component parent;
    parent.setSize (300, 300);
    ActivityIndicator spinner;
    parent.addAndMakeVisible (spinner);
    spinner.setBounds (65, 15, 100, 100);

    for (int i = 0; i < 5; ++i)
        spinner.timerCallback();

    // The fifth tick showed step 4: a quarter turn about the spinner's centre.
    const auto p = juce::Point<float> (115.0f, 15.0f).transformedBy (spinner.getTransform());
    EXPECT_NEAR (p.x, 165.0f, 1.0e-3f);
    EXPECT_NEAR (p.y, 65.0f, 1.0e-3f);
    EXPECT_EQ (spinner.getStep(), 5);

    // 5 + 11 = 16 steps, so the count wraps back to 0.
    for (int i = 0; i < 11; ++i)
        spinner.timerCallback();
    EXPECT_EQ (spinner.getStep(), 0);

    spinner.setStill (true);
    const auto before = spinner.getTransform();
    // While still, a tick changes neither the transform nor the step.
    spinner.timerCallback();
    EXPECT_TRUE (spinner.getTransform() == before);
    EXPECT_EQ (spinner.getStep(), 0);

    EXPECT_EQ (ActivityIndicator::getTurningImage().getWidth(), 130);
    EXPECT_EQ (ActivityIndicator::getStillImage().getHeight(), 130);
}

TEST (ActivityWindow, PrioritiesMapOntoTheFrameworkLevels)
{
    using P = juce::Thread::Priority;
    struct Case { int priority; P expected; };

    for (auto c : { Case { 0, P::background }, Case { 3, P::low }, Case { 5, P::normal },
                    Case { 7, P::high }, Case { 10, P::highest } })
        EXPECT_EQ (ThreadedActivityWindow::priorityFor (c.priority), c.expected) << c.priority;
}
