#pragma once

#include "SxComponent.h"

class SxImageComponent;

//==============================================================================
/**
    The busy spinner: an image turned by 22.5 degrees every 50 ms about its centre,
    or a still image.

    It carries its two 130 x 130 pictures itself (drawn once per process).
*/
class ActivityIndicator  : public juce::Component,
                           public juce::Timer
{
public:
    ActivityIndicator();
    ~ActivityIndicator() override;

    /** Step 0, then a step every 50 ms. */
    void start();
    /** Stops turning; the last rotation stays. */
    void stop();
    void setStill (bool still);

    /** Turns the spinner to the given step (0..15, 22.5 degrees each). */
    void showStep (int step);
    int getStep() const noexcept        { return step; }

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    /** The two pictures. */
    static juce::Image getTurningImage();
    static juce::Image getStillImage();

private:
    juce::Image turningImage, stillImage;
    int step = 0;
    bool still = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityIndicator)
};

//==============================================================================
/** The busy box: background image, status title and spinner. */
class SxActivityContainer  : public SxComponent
{
public:
    SxActivityContainer();

    /** Sets the status title (with change notification). */
    void setMessage (juce::String text);
    juce::String getMessage() const;

    void startSpinner();
    void stopSpinner();
    void setSpinnerImage (bool still);
    void showSpinner();
    void hideSpinner();

    ActivityIndicator* getSpinner() const noexcept      { return spinner; }
    juce::Label* getTitleLabel() const noexcept         { return titleLabel; }

private:
    juce::Label* titleLabel = nullptr;
    ActivityIndicator* spinner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxActivityContainer)
};

//==============================================================================
/**
    Runs a long operation (rendering for a save, saving a preset or project) on a
    worker thread while the busy box shows and the message thread sits in a nested
    modal loop, so the user waits but the screen stays alive.

    Subclasses implement run() and may report progress with
    setStatusMessageFromThread; the worker must not touch components. The creator
    calls runThread and deletes the window after it returned.

    A worker is never killed: a stop asks it to exit and waits for it, however long it
    takes (a killed worker would leave half-written files and held locks); the stop
    time-out only decides when a warning is printed.
*/
class ThreadedActivityWindow  : public juce::Thread,
                                public juce::Timer
{
public:
    /** Shows the busy box (modal) in the document view with the message. */
    ThreadedActivityWindow (juce::String message, int stopTimeoutMs);

    /** Stops the worker (waiting for it) and deletes the busy box. */
    ~ThreadedActivityWindow() override;

    /** The work; runs on the worker thread. */
    void run() override = 0;

    /** Starts the worker with a priority from 0 to 10 (5 is normal). */
    virtual bool startActivityThread (int priority);
    /** Starts the worker with the default priority. */
    virtual bool startActivityThread();

    /** Starts the worker and runs the nested loop until the work ended. True only when
        the worker ran and ended by itself before any stop request. */
    bool runThread (int priority = 5);

    /** Message thread: shows the text at once. */
    void setStatusMessage (juce::String message);
    /** Worker: the next timer tick shows the text. */
    void setStatusMessageFromThread (juce::String message);

    void timerCallback() override;

    SxActivityContainer* getContainer() const noexcept     { return container; }

    /** The framework priority for a 0..10 priority. */
    static juce::Thread::Priority priorityFor (int priority) noexcept;

private:
    /** Asks the worker to exit and waits until it did. */
    void stopWorker();
    void leaveOverlay();

    SxActivityContainer* container = nullptr;
    juce::String message;
    juce::CriticalSection lock;
    int stopTimeoutMs;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThreadedActivityWindow)
};
