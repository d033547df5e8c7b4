#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

#include "toolkit/base/SxToolkitHost.h"
#include "common/MessagePumps.h"

/** Keeps X errors from ending the test process, as the framework does for an
    application. Called by DesktopWindow. */
void tolerateXErrors();

//==============================================================================
/** A top-level window on the (virtual) desktop whose peer receives the test's mouse
    events, so they take the framework's whole path: hit test, modal checks, mouse
    listeners. */
struct DesktopWindow  : juce::Component
{
    explicit DesktopWindow (int width = 400, int height = 300)
    {
        tolerateXErrors();
        setBounds (0, 0, width, height);
        setVisible (true);
        addToDesktop (0);
    }

    ~DesktopWindow() override
    {
        removeFromDesktop();
    }

    juce::ComponentPeer& peer()                   { return *getPeer(); }
};

/** Sends mouse events through a window's peer with increasing event times. */
struct MouseDriver
{
    explicit MouseDriver (DesktopWindow& w) : window (w)
    {
        // Far apart from any earlier gesture, so no press counts as a double-click.
        nextTime() += 10000;
    }

    /** The time of the next event, shared by every driver of the process because the
        framework's mouse source is shared too. */
    static juce::int64& nextTime()
    {
        static juce::int64 time = juce::Time::currentTimeMillis();
        return time;
    }

    void send (juce::Point<int> p, bool buttonDown, int afterMs)
    {
        nextTime() += afterMs;
        const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                     : juce::ModifierKeys();
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, nextTime());
    }

    void move (juce::Point<int> p, int afterMs = 10)   { send (p, false, afterMs); }
    void down (juce::Point<int> p, int afterMs = 10)   { send (p, true, afterMs); }
    void drag (juce::Point<int> p, int afterMs = 10)   { send (p, true, afterMs); }
    void up   (juce::Point<int> p, int afterMs = 10)   { send (p, false, afterMs); }

    /** A press and release at one point, well apart from the previous click. */
    void click (juce::Point<int> p)
    {
        move (p, 1000);
        down (p);
        up (p);
    }

    DesktopWindow& window;
};

//==============================================================================
/** The main component's modal overlay as the application will provide it, without
    the controls it disables. Registers itself while it exists. */
struct FakeToolkitHost  : SxToolkitHost
{
    explicit FakeToolkitHost (juce::Component* main = nullptr) : mainComponent (main)
    {
        SxToolkitHost::setInstance (this);
    }

    ~FakeToolkitHost() override
    {
        SxToolkitHost::setInstance (nullptr);
    }

    juce::Component* getMainComponent() override      { return mainComponent; }

    void enterModalOverlay (juce::Component* component, bool alertSound) override
    {
        alertSoundEnabled = alertSound;
        component->enterModalState (false, nullptr, false);
        controlsEnabled = false;
    }

    void exitModalOverlay (juce::Component* component) override
    {
        if (component != nullptr)
            component->exitModalState (1);

        const bool anotherRemains = juce::Component::getNumCurrentlyModalComponents() > 0;
        alertSoundEnabled = ! anotherRemains;
        controlsEnabled = ! anotherRemains;
    }

    bool isAlertSoundEnabled() const override          { return alertSoundEnabled; }

    juce::Component* getDocumentView() override        { return documentView; }
    juce::Component* getMainWindow() override          { return mainWindow; }
    bool isQuitPending() const override                { return quitPending; }
    void hideActivityOverlay() override                { ++activityOverlaysHidden; }
    void controlChanged (juce::Component* sender) override   { controlsChanged.add (sender); }

    juce::Component* mainComponent = nullptr;
    juce::Component* documentView = nullptr;
    juce::Component* mainWindow = nullptr;
    bool quitPending = false;
    int activityOverlaysHidden = 0;
    juce::Array<juce::Component*> controlsChanged;
    bool alertSoundEnabled = true;
    bool controlsEnabled = true;
};
