/*
 * Tests the slide-in alert, the plugin alert, the fade message and the line layout of alert text
 * by driving them in a desktop window with a fake host and a mouse driver. Alerts are created with
 * new and position themselves in the window. A test waits until an alert rests, clicks its buttons
 * in window coordinates, then pumps messages until the owner callback has run and a SafePointer
 * shows the alert deleted itself. Timing checks read the millisecond counter around those waits.
 * The host's controlsEnabled, its modal overlay calls and alertSoundEnabled show the side effects
 * on the rest of the UI.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "platform/SxAlertSound.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxLookAndFeels.h"
#include "toolkit/controls/SxImageButton.h"

namespace
{
    // Records every sender passed to it together with the millisecond counter at that moment, so
    // tests can check both who was reported and when.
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

    // Registers solid images under the names the alert components look up; each test calls it
    // before constructing any alert.
    void registerAlertImages()
    {
        registerTestImage ("butn_blu-dialog-r", 194, 62, juce::Colour (40, 120, 200));
        registerTestImage ("butn_blu-dialog-r-down", 194, 62, juce::Colour (30, 90, 160));
        registerTestImage ("butn_blk-dialog-r", 194, 62, juce::Colour (20, 20, 20));
        registerTestImage ("activity-window2", 472, 338, juce::Colour (50, 50, 50));
    }

    // Maps the centre of c into the window's coordinates, which are the coordinates MouseDriver
    // clicks use.
    juce::Point<int> centreIn (DesktopWindow& window, juce::Component& c)
    {
        return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
    }

    /** Waits until the alert has slid in and rests with its layout expression. */
    bool waitForRest (juce::Component* alert)
    {
        // The SafePointer turns a deleted alert into a false condition instead of a dangling read;
        // the wait gives up after 3000 ms.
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
    // It is created with its bottom edge at y -1, fully above the window, and horizontally
    // centred: (1000 - 600) / 2 = 200.
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, -201, 600, 200));
    // While an alert is up the host's controls are disabled.
    EXPECT_FALSE (host.controlsEnabled);
    ASSERT_TRUE (waitForRest (alert));
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (200, -25, 600, 200));
    EXPECT_EQ (alert->getName(), "problem");

    // After the window narrows to 700 the positioner recentres it at (700 - 600) / 2 = 50 and
    // keeps y -25.
    window.setSize (700, 500);
    EXPECT_EQ (alert->getBounds(), juce::Rectangle<int> (50, -25, 600, 200));

    // The overlay is left before the delete; deleting through the SafePointer does nothing if the
    // alert is already gone, since deleting a null pointer is a no-op.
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
    // The done button is centred in the 600 wide alert: (600 - 97) / 2 = 251 after truncation, and
    // it ends 20 px above the alert's bottom (149 + 31 = 180).
    EXPECT_EQ (done->getBounds(), juce::Rectangle<int> (251, 149, 97, 31));
    const auto at = centreIn (window, *done);
    mouse.click (at);
    // Taken right after the first click, so the later gap measures the delay from that click to
    // the owner's call.
    const auto clickedAt = juce::Time::getMillisecondCounter();
    mouse.click (at);    // during the slide: ignored

    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() > 0; }, 3000));
    // Exactly one report, with the alert itself as sender, proves the second click did nothing.
    EXPECT_EQ (owner.senders, juce::Array<juce::Component*> ({ alert }));
    // Told after the 250 ms slide, not at once; the framework's timer thread can fire a
    // fresh timer a few milliseconds early, so the bound leaves it room.
    EXPECT_GE (owner.times[0] - clickedAt, 200u);
    // The controls are back by the time the owner hears of the close.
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
    // Both rest at the same place, so the one created later covers the earlier one and receives
    // the click.
    EXPECT_EQ (first->getBounds(), second->getBounds());

    // The second lies on top: its OK first.
    mouse.click (centreIn (window, *second->getDoneButton()));
    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() == 1; }, 3000));
    // One alert is still up, so the controls stay disabled; they return only when the remaining
    // alert leaves.
    EXPECT_FALSE (host.controlsEnabled);

    mouse.click (centreIn (window, *first->getDoneButton()));
    ASSERT_TRUE (pumpMessagesUntil ([&owner] { return owner.senders.size() == 2; }, 3000));
    EXPECT_TRUE (host.controlsEnabled);
    // Reports arrive in the order the alerts were dismissed, not the order they were created.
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
        // The three buttons share one row at y 135: apply rightmost, then quit, with cancel
        // further to the left.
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
    // The fade message covers the whole window instead of sliding in from above.
    EXPECT_EQ (message->getBounds(), window.getLocalBounds());
    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe != nullptr && safe->getAlpha() == 1.0f && safe->isVisible(); }, 1000));
    const auto shownAt = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe == nullptr; }, 4000));
    // The bound is 1400 rather than 1500 to leave room for a timer firing a little early, as with
    // the slide above.
    EXPECT_GE (juce::Time::getMillisecondCounter() - shownAt, 1400u);
}

TEST (Alerts, ClickOutsideAModalOverlayBeepsOnlyWhileAllowed)
{
    DesktopWindow window (400, 300);
    FakeToolkitHost host (&window);
    MouseDriver mouse (window);
    SxMainLookAndFeel look;
    window.setLookAndFeel (&look);

    // A plain component entered as a modal overlay; the clicks at (300, 200) lie outside its 100
    // by 100 bounds.
    SxComponent overlay ("overlay");
    window.addAndMakeVisible (overlay);
    overlay.setBounds (0, 0, 100, 100);
    host.enterModalOverlay (&overlay, false);

    const int before = SxAlertSound::getPlayCount();
    mouse.click ({ 300, 200 });
    // Before alertSoundEnabled is set, the outside click plays nothing.
    EXPECT_EQ (SxAlertSound::getPlayCount(), before);

    host.alertSoundEnabled = true;
    mouse.click ({ 300, 200 });
    EXPECT_EQ (SxAlertSound::getPlayCount(), before + 1);

    host.exitModalOverlay (&overlay);
    window.removeChildComponent (&overlay);
    // The look and feel is cleared here because look is declared after window and so is destroyed
    // before it.
    window.setLookAndFeel (nullptr);
}

namespace
{
    /** The lines hold the text in order, and each break falls at a space or right
        after a "/" (never inside a word or a name). */
    ::testing::AssertionResult breaksOnlyBetweenWordsOrAfterSlashes (const juce::String& text, const juce::StringArray& lines)
    {
        // pos walks through text, and the spaces at each break are skipped, so lines may leave
        // them out. Example: for text "a b/cd" with lines "a", "b/", "cd", pos is 1 after "a" and
        // a space follows; "b/" ends at 4, where 'c' follows a '/'; "cd" ends at 6, and nothing is
        // left over.
        int pos = 0;

        for (int i = 0; i < lines.size(); ++i)
        {
            while (pos < text.length() && text[pos] == ' ')
                ++pos;

            if (text.substring (pos, pos + lines[i].length()) != lines[i])
                return ::testing::AssertionFailure() << "line " << i << " \"" << lines[i] << "\" is not the text at " << pos;

            pos += lines[i].length();

            // The last line gets no break check; only the text after it is checked, below.
            if (i + 1 < lines.size() && pos < text.length() && text[pos] != ' ' && text[pos - 1] != '/')
                return ::testing::AssertionFailure() << "line " << i << " ends inside a word: \"" << lines[i] << "\"";
        }

        // Whatever the lines leave over may only be whitespace.
        if (text.substring (pos).trim().isNotEmpty())
            return ::testing::AssertionFailure() << "left out: \"" << text.substring (pos) << "\"";

        return ::testing::AssertionSuccess();
    }
}

TEST (Alerts, AMessageBreaksBetweenWordsAndAPathOnlyAfterItsSeparators)
{
    // The alert's message box: 600 wide less the icon's column and the margin, 90 high.
    const float width = 600.0f - 150.0f - 15.0f, height = 90.0f;
    const juce::String swapFile ("/tmp/ostrelle-tests-3f9a27c1/home-7b1d2e5a/.config/Ostrelle/origBeforeEdit.tmp");
    const juce::String longName ("/data/" + juce::String::repeatedString ("Ostrelle", 12) + "/kept.tmp");

    const juce::String cases[] = {
        "Something went wrong.",
        "The unedited photograph could not be kept for the crop in " + swapFile.quoted()
            + ": the disk is full (folder " + swapFile.upToLastOccurrenceOf ("/", false, false).quoted()
            + "). It is kept in memory instead, so the crop still works.",
        "The settings could not be saved: no permission to write there (folder \"/home/someone/.config/Ostrelle\").",
        "Cannot write " + longName.quoted() + ": the disk is full.",
    };

    for (auto& text : cases)
    {
        SCOPED_TRACE (text);
        const auto layout = SxAlertPaintComponent::layOut (text, width, height);
        EXPECT_TRUE (breaksOnlyBetweenWordsOrAfterSlashes (text, layout.lines)) << layout.lines.joinIntoString ("|");
        // Eight lines at most, and the lines must fit the 90 px height at the chosen font size.
        EXPECT_LE (layout.lines.size(), 8);
        EXPECT_GE (layout.font.getHeight(), 8.0f);
        EXPECT_LE ((float) layout.lines.size() * layout.font.getHeight(), height);

        // Only a piece with no separator to break after is wider than a line.
        for (auto& line : layout.lines)
            if (layout.font.getStringWidthFloat (line) > width)
            {
                EXPECT_FALSE (line.trim().containsChar (' ')) << line;
            }
    }

    // A short message stays on one line at 17, the largest size these checks expect.
    EXPECT_EQ (SxAlertPaintComponent::layOut (cases[0], width, height).lines, juce::StringArray (cases[0]));
    EXPECT_EQ (SxAlertPaintComponent::layOut (cases[0], width, height).font.getHeight(), 17.0f);

    // The name too long for any line stays whole on a line of its own.
    const auto longLayout = SxAlertPaintComponent::layOut (cases[3], width, height);
    // The break falls right after the long name's trailing "/", so the name and that separator
    // form one line.
    EXPECT_TRUE (longLayout.lines.contains (juce::String::repeatedString ("Ostrelle", 12) + "/"))
        << longLayout.lines.joinIntoString ("|");

    // More than the box holds even at the smallest size: eight lines at most, the last
    // one saying that text was left out.
    const auto flood = SxAlertPaintComponent::layOut (juce::String::repeatedString ("words and more words ", 80), width, height);
    EXPECT_LE (flood.lines.size(), 8);
    // At the smallest size, 11, eight lines fit: 8 x 11 = 88 <= 90, while nine would need 99.
    EXPECT_EQ (flood.font.getHeight(), 11.0f);
    EXPECT_TRUE (flood.lines[flood.lines.size() - 1].endsWith (juce::String::fromUTF8 ("\xe2\x80\xa6")));
}
