#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "platform/SxAlertSound.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxLookAndFeels.h"
#include "toolkit/controls/SxImageButton.h"

namespace
{
    struct Owner  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override
        {
            senders.add (sender);
            times.add (juce::Time::getMillisecondCounter());
        }

        juce::Array<juce::Component*> senders;
        juce::Array<juce::uint32> times;
    };

    void registerAlertImages()
    {
        registerTestImage ("butn_blu-dialog-r", 194, 62, juce::Colour (40, 120, 200));
        registerTestImage ("butn_blu-dialog-r-down", 194, 62, juce::Colour (30, 90, 160));
        registerTestImage ("butn_blk-dialog-r", 194, 62, juce::Colour (20, 20, 20));
        registerTestImage ("activity-window2", 472, 338, juce::Colour (50, 50, 50));
    }

    juce::Point<int> centreIn (DesktopWindow& window, juce::Component& c)
    {
        return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    /** Waits until the alert has slid in and rests with its layout expression. */
    bool waitForRest (juce::Component* alert)
    {
        juce::Component::SafePointer<juce::Component> safe (alert);
        const bool rests = pumpMessagesUntil ([safe] { return safe != nullptr && safe->getPositioner() != nullptr && safe->getY() == -25; }, 3000);
        // Resting (the positioner set) ends the slide; what it left posted runs first.
        return pumpPostedMessages() && rests;
    }
}

TEST (Alerts, RestCentredAtTheTopAlsoAfterAResize)
{
    registerAlertImages();
    DesktopWindow window (1000, 500);
    FakeToolkitHost host (&window);

    auto* alert = new SxAlertComponent ("problem", "Title", "Something went wrong.", nullptr);
    juce::Component::SafePointer<juce::Component> safe (alert);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, -201, 600, 200));
    EXPECT_FALSE (host.controlsEnabled);
    ASSERT_TRUE (waitForRest (alert));
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, -25, 600, 200));
    EXPECT_EQ (alert->getName(), "problem");

    window.setSize (700, 500);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (50, -25, 600, 200));

    host.exitModalOverlay (alert);
    delete safe.getComponent();
}

TEST (Alerts, OkTellsTheOwnerOnceThenTheAlertGoes)
{
    registerAlertImages();
    DesktopWindow window (800, 400);
    FakeToolkitHost host (&window);
    MouseDriver mouse (window);
    Owner owner;

    auto* alert = new SxAlertComponent ("problem", "Title", "Message", &owner);
    juce::Component::SafePointer<juce::Component> safe (alert);
    ASSERT_TRUE (waitForRest (alert));

    auto* done = alert->getDoneButton();
    EXPECT_EQ (done->getBounds(), juce::Rectangle<int> (251, 149, 97, 31));
    const auto at = centreIn (window, *done);
    mouse.click (at);
    const auto clickedAt = juce::Time::getMillisecondCounter();
    mouse.click (at);    // during the slide: ignored

    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() > 0; }, 3000));
    EXPECT_EQ (owner.senders, juce::Array<juce::Component*> ({ alert }));
    // Told after the 250 ms slide, not at once; the framework's timer thread can fire a
    // fresh timer a few milliseconds early, so the bound leaves it room.
    EXPECT_GE (owner.times[0] - clickedAt, 200u);
    EXPECT_TRUE (host.controlsEnabled);

    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe == nullptr; }, 3000));
    EXPECT_TRUE (pumpPostedMessages());    // gone with its timers: only a posted call could still tell
    EXPECT_EQ (owner.senders.size(), 1);
}

TEST (Alerts, TwoAlertsKeepTheControlsDisabledUntilBothLeft)
{
    registerAlertImages();
    DesktopWindow window (800, 400);
    FakeToolkitHost host (&window);
    MouseDriver mouse (window);
    Owner owner;

    auto* first = new SxAlertComponent ("first", "One", "First", &owner);
    auto* second = new SxAlertComponent ("second", "Two", "Second", &owner);
    juce::Component::SafePointer<juce::Component> firstAlive (first), secondAlive (second);
    ASSERT_TRUE (waitForRest (first));
    ASSERT_TRUE (waitForRest (second));
    EXPECT_EQ (first->getBounds(), second->getBounds());

    // The second lies on top: its OK first.
    mouse.click (centreIn (window, *second->getDoneButton()));
    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() == 1; }, 3000));
    EXPECT_FALSE (host.controlsEnabled);

    mouse.click (centreIn (window, *first->getDoneButton()));
    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() == 2; }, 3000));
    EXPECT_TRUE (host.controlsEnabled);
    EXPECT_EQ (owner.senders[0]->getName(), "second");

    // Both delete themselves once slid out; the test ends only after that.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return firstAlive == nullptr && secondAlive == nullptr; }, 3000));
}

TEST (Alerts, PluginAlertButtonsAndFadeMessage)
{
    registerAlertImages();
    DesktopWindow window (800, 400);
    FakeToolkitHost host (&window);

    {
        auto* alert = new SxPluginAlertComponent ("quit", "Quit?", "Apply the changes first?", nullptr);
        juce::Component::SafePointer<juce::Component> safe (alert);
        EXPECT_EQ (alert->getApplyButton()->getX(), 473);
        EXPECT_EQ (alert->getQuitButton()->getX(), 366);
        EXPECT_EQ (alert->getCancelButton()->getX(), 194);
        EXPECT_EQ (alert->getApplyButton()->getY(), 135);
        host.exitModalOverlay (alert);
        delete safe.getComponent();
    }

    // Fade time 0: full alpha at once, 1500 ms shown, then gone.
    auto* message = new SxAlertFadeMessage ("fade", "Saved", nullptr, 0, nullptr);
    juce::Component::SafePointer<juce::Component> safe (message);
    EXPECT_EQ (message->getBounds(), window.getLocalBounds());
    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe != nullptr && safe->getAlpha() == 1.0f && safe->isVisible(); }, 1000));
    const auto shownAt = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe == nullptr; }, 4000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, 1400u);
}

TEST (Alerts, ClickOutsideAModalOverlayBeepsOnlyWhileAllowed)
{
    DesktopWindow window (400, 300);
    FakeToolkitHost host (&window);
    MouseDriver mouse (window);
    SxMainLookAndFeel look;
    window.setLookAndFeel (&look);

    SxComponent overlay ("overlay");
    window.addAndMakeVisible (overlay);
    overlay.setBounds (0, 0, 100, 100);
    host.enterModalOverlay (&overlay, false);

    const int before = SxAlertSound::getPlayCount();
    mouse.click ({ 300, 200 });
    EXPECT_EQ (SxAlertSound::getPlayCount(), before);

    host.alertSoundEnabled = true;
    mouse.click ({ 300, 200 });
    EXPECT_EQ (SxAlertSound::getPlayCount(), before + 1);

    host.exitModalOverlay (&overlay);
    window.removeChildComponent (&overlay);
    window.setLookAndFeel (nullptr);
}
