#pragma once

#include <juce_events/juce_events.h>

// The tests of the libraries without widgets use the message pumps too; the wait for a
// paint is there only where the widget modules are.
#if JUCE_MODULE_AVAILABLE_juce_gui_basics
 #include <juce_gui_basics/juce_gui_basics.h>
#endif

#include <atomic>
#include <functional>
#include <memory>

/*
    Waits on the message thread for something to have happened, rather than for a fixed
    time: a fixed pump is too long on a quiet machine and too short under a sanitizer on
    a loaded one. Each wait is bounded only so that a failure ends.
*/

/** Dispatches messages (timers, async calls) until done() holds or maxMs passed;
    returns done(). The default limit is generous because it only bounds a failure:
    a sanitizer build on a loaded machine has taken 27 s for one preview render. */
inline bool pumpMessagesUntil (const std::function<bool()>& done, int maxMs = 120000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return done();
}

/** Dispatches whatever is pending now. */
inline void pumpPendingMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** Dispatches until every message posted before this call (async calls, triggered async
    updates, a worker's completion message) has been handled: the queue is first in,
    first out, so a marker posted now runs after all of them. Also what a check that
    something does NOT happen waits for, when that something would be a posted message. */
inline bool pumpPostedMessages (int maxMs = 120000)
{
    auto ran = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([ran] { ran->store (true); });
    return pumpMessagesUntil ([&ran] { return ran->load(); }, maxMs);
}

/** Dispatches until a timer of intervalMs, started now, has fired, and what it left
    posted has been handled. Any timer started before this call with an interval no
    longer than that has fired by then (the timer thread fires timers in the order they
    fall due), so this is what a check waits for that a timer running now did something,
    or, once its owner is gone, that it did nothing. */
inline bool pumpPastTimer (int intervalMs, int maxMs = 120000)
{
    struct Probe  : juce::Timer
    {
        void timerCallback() override   { stopTimer(); fired = true; }
        bool fired = false;
    };

    Probe probe;
    probe.startTimer (intervalMs + 10);    // ties between timers due together go either way
    const bool fired = pumpMessagesUntil ([&probe] { return probe.fired; }, maxMs);
    return fired && pumpPostedMessages (maxMs);
}

#if JUCE_MODULE_AVAILABLE_juce_gui_basics
/** Repaints the whole of a window and dispatches until that paint has happened: what a
    test waits for before it relies on something a paint sets (image buttons hit-test
    against where they last drew their image). A probe added on top is painted in the
    same pass as everything under it. */
inline bool pumpUntilPainted (juce::Component& window, int maxMs = 120000)
{
    struct Probe  : juce::Component
    {
        void paint (juce::Graphics&) override   { painted = true; }
        bool painted = false;
    };

    Probe probe;
    probe.setInterceptsMouseClicks (false, false);
    probe.setBounds (0, 0, 1, 1);
    window.addAndMakeVisible (probe);
    window.repaint();
    const bool painted = pumpMessagesUntil ([&probe] { return probe.painted; }, maxMs);
    window.removeChildComponent (&probe);
    return painted;
}
#endif
