/*
 * Tests put SxNamingDialog and SxTextEditSimpleDialog in a fake desktop window and toolkit host
 * and drive them with real key presses, mouse clicks and posted messages, then check a few small
 * controls. NamingDialogTest opens each dialog with open(), which keeps only a SafePointer, so a
 * test waits for the dialog to delete itself by waiting for that pointer to become null. settle()
 * pumps messages until the slide-in animation stops. Owner counts namingDialogFinished calls and
 * records the name and whether the dialog had already lost its children when it called back.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

namespace
{
    struct Owner  : SxNamingDialogCallback
    {
        void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override
        {
            ++calls;
            text = name;
            // Recorded at call time: the tests expect true, which shows the owner is called only
            // after the dialog has emptied itself.
            dialogWasEmpty = dialog->getNumChildComponents() == 0;
        }

        int calls = 0;
        juce::String text;
        bool dialogWasEmpty = false;
    };

    struct NamingDialogTest  : ::testing::Test
    {
        NamingDialogTest()
        {
            host.documentView = &view;
            window.addAndMakeVisible (view);
            // The view fills the lower half, y 200 to 400, of the 600 x 400 window.
            view.setBounds (0, 200, 600, 200);
            view.setWantsKeyboardFocus (true);
        }

        SxNamingDialog* open()
        {
            // The dialog is created with new and never deleted here; it goes away on its own,
            // which the SafePointer in dialog shows as null.
            auto* d = new SxNamingDialog ("presetNameDialog", &owner, "Name the preset");
            dialog = d;
            return d;
        }

        bool settle()
        {
            // This is false when the dialog is gone or when pumpMessagesUntil returns false.
            return pumpMessagesUntil ([this] { return dialog != nullptr && ! dialog->getAnimator().isAnimating(); });
        }

        juce::Point<int> centreOf (juce::Component* c) const
        {
            // This maps c's bounds into window coordinates so that MouseDriver clicks land on its
            // centre.
            return window.getLocalArea (c, c->getLocalBounds()).getCentre();
        }

        DesktopWindow window { 600, 400 };
        FakeToolkitHost host { &window };
        juce::Component view;
        Owner owner;
        juce::Component::SafePointer<SxNamingDialog> dialog;
        MouseDriver mouse { window };
    };
}

TEST_F (NamingDialogTest, SlidesInModalAndRestsJustBelowTheTop)
{
    auto* d = open();
    // 400 wide in a 600 wide window gives x = (600 - 400) / 2 = 100; y -151 puts the 150 pixel
    // tall dialog just above the top edge, ready to slide in.
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (100, -151, 400, 150));
    EXPECT_EQ (d->getComponentID(), "presetNameDialog");
    EXPECT_TRUE (d->isCurrentlyModal (false));
    EXPECT_TRUE (host.alertSoundEnabled);

    ASSERT_TRUE (settle());
    // Once settled, it rests with 25 pixels still above the window's top.
    EXPECT_EQ (d->getY(), -25);
    EXPECT_EQ (d->getOkButton()->getBounds(), juce::Rectangle<int> (205, 97, 71, 22));
    EXPECT_EQ (d->getCancelButton()->getBounds(), juce::Rectangle<int> (124, 97, 71, 22));

    // Escape dismisses without calling the owner.
    pressKey (window, juce::KeyPress::escapeKey);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return dialog == nullptr; }));
    EXPECT_EQ (owner.calls, 0);
}

TEST_F (NamingDialogTest, TypingAndPastingKeepTheCharacterSetAndTwentyCharacters)
{
    auto* d = open();
    ASSERT_TRUE (settle());
    ASSERT_TRUE (focusForTyping (*d->getEditor()));

    // The dot and the slash are dropped, while letters, underscore, hyphen and space are kept.
    typeText (window, "ab./cd_e-f g");
    EXPECT_EQ (d->getEditor()->getText(), "abcd_e-f g");

    d->getEditor()->clear();
    typeText (window, "abcdefghijklmnopqrstuvwxy");    // 25 characters
    // The text stops at 20 characters, so "u" to "y" are lost.
    EXPECT_EQ (d->getEditor()->getText(), "abcdefghijklmnopqrst");

    d->getEditor()->clear();
    juce::SystemClipboard::copyTextToClipboard ("my/preset.name with way too many letters");
    // Pasting is filtered first and cut second: removing "/" and "." gives "mypresetname with
    // way...", and its first 20 characters are "mypresetname with wa".
    d->getEditor()->paste();
    EXPECT_EQ (d->getEditor()->getText(), "mypresetname with wa");

    pressKey (window, juce::KeyPress::escapeKey);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return dialog == nullptr; }));
    EXPECT_EQ (owner.calls, 0);
}

TEST_F (NamingDialogTest, ReturnOnAnEmptyNameTellsTheOwnerOnceAfterTheSlideOut)
{
    auto* d = open();

    // A click while sliding in is ignored.
    mouse.click (centreOf (d->getOkButton()));
    // The click is pumped through so that it really reaches the dialog during the slide-in and is
    // ignored.
    pumpPendingMessages();
    ASSERT_TRUE (settle());
    EXPECT_EQ (d->getY(), -25);
    EXPECT_TRUE (d->isCurrentlyModal (false));

    pressKey (window, juce::KeyPress::returnKey);
    // Return on an empty name ends modality at once, but the owner is told only when the slide-out
    // has finished.
    EXPECT_FALSE (d->isCurrentlyModal (false));
    EXPECT_EQ (owner.calls, 0);    // only after the slide-out

    // A second press while sliding out changes nothing.
    pressKey (window, juce::KeyPress::returnKey);
    pressKey (window, juce::KeyPress::escapeKey);

    EXPECT_TRUE (pumpMessagesUntil ([this] { return dialog == nullptr; }));
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (owner.text, "");
    // The empty name is still handed over, once, after the dialog has removed its children.
    EXPECT_TRUE (owner.dialogWasEmpty);
}

TEST_F (NamingDialogTest, OkHandsTheTypedNameAndCancelNeverCallsTheOwner)
{
    auto* d = open();
    ASSERT_TRUE (settle());
    ASSERT_TRUE (focusForTyping (*d->getEditor()));
    typeText (window, "Warm Fade");
    mouse.click (centreOf (d->getOkButton()));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return dialog == nullptr; }));
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (owner.text, "Warm Fade");

    auto* second = open();
    ASSERT_TRUE (settle());
    // The typed text doesn't matter, because Cancel never reaches the owner.
    typeText (window, "ignored");
    mouse.click (centreOf (second->getCancelButton()));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return dialog == nullptr; }));
    EXPECT_EQ (owner.calls, 1);
    // No modal component may be left behind once both dialogs are gone.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (NamingDialogTest, APostedResultNeverReachesADialogDeletedMeanwhile)
{
    auto* d = open();
    ASSERT_TRUE (settle());
    // The message is made while d exists and is posted only after d has been deleted; delivering
    // it must neither reach the owner nor leave a modal component.
    auto* message = new SxNameDialogPassMessage (d, "late");
    delete d;
    message->post();
    pumpPendingMessages();
    EXPECT_EQ (owner.calls, 0);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

//==============================================================================
TEST (TextEditSimpleDialog, OkTellsTheOwnerAtOnceAndTheDialogGoes)
{
    DesktopWindow window { 600, 400 };
    FakeToolkitHost host { &window };

    struct TextOwner  : SxTextEditSimpleDialogCallback
    {
        void textEditDialogFinished (juce::String t, SxTextEditSimpleDialog*) override    { ++calls; text = t; }
        int calls = 0;
        juce::String text;
    } owner;

    juce::Component::SafePointer<SxTextEditSimpleDialog> d (new SxTextEditSimpleDialog ("textDialog", &owner, "Hello",
                                                                                         juce::Font (14.0f), true));
    // Height 200 gives y -201 and the dialog slides to y -25, just like the naming dialog.
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (100, -201, 400, 200));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return d->getY() == -25; }));

    // OK hands over the initial text "Hello" without any typing, and only after that does the
    // dialog delete itself.
    d->getOkButton()->triggerClick();
    pumpMessagesUntil ([&] { return owner.calls > 0; });
    EXPECT_EQ (owner.text, "Hello");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return d == nullptr; }));
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

//==============================================================================
TEST (SmallControls, NotifyBadgeCheckBoxAndPageDots)
{
    // These are the images the notify button, the checkbox and the page dots look up by name.
    registerTestImage ("butn_tool", 80, 60);
    registerTestImage ("butn_tool-down", 80, 60);
    registerTestImage ("Notify_Number_Circle", 32, 32);
    registerTestImage ("check_box_square_inactive", 62, 62, juce::Colours::grey);
    registerTestImage ("check_box_square_active", 62, 62, juce::Colours::cyan);
    registerTestImage ("swipe_dot_active", 20, 20, juce::Colours::white);
    registerTestImage ("swipe_dot_normal", 16, 16, juce::Colours::grey);

    SxNotifyButton notify ("shareButton", juce::Image(), "Share");
    EXPECT_EQ (notify.getWidth(), 40);

    struct Case { int set; const char* shown; bool visible; };
    // Counts above 9 show "9", and counts of zero or less show "0" with both badge and label
    // hidden.
    for (auto c : { Case { 12, "9", true }, Case { 3, "3", true }, Case { -3, "0", false }, Case { 0, "0", false } })
    {
        notify.setCount (c.set);
        EXPECT_EQ (notify.getCountLabel()->getText(), c.shown) << c.set;
        EXPECT_EQ (notify.getBadge()->isVisible(), c.visible) << c.set;
        EXPECT_EQ (notify.getCountLabel()->isVisible(), c.visible) << c.set;
    }

    DesktopWindow window { 300, 200 };
    FakeToolkitHost host { &window };
    MouseDriver mouse { window };

    struct Counter  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override    { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    } owner;

    SxCheckbox box ("grainCheckbox", "Grain", &owner);
    window.addAndMakeVisible (box);
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (0, 0, 190, 31));
    // A click on the caption toggles the box just as a click on the box does, and each toggle
    // reports the box once to the owner.
    mouse.click ({ 100, 15 });    // on the caption: the button covers it
    EXPECT_TRUE (box.isChecked());
    mouse.click ({ 10, 15 });
    EXPECT_FALSE (box.isChecked());
    EXPECT_EQ (owner.senders, juce::Array<juce::Component*> (&box, &box));

    SxCircleTabsComponent dots (4);
    dots.setSize (200, 40);
    dots.buildDots();
    ASSERT_EQ (dots.getDots().size(), 4);
    // The dot holder is 60 x 11 and centred on the 200 x 40 area's middle at (100, 20).
    EXPECT_EQ (dots.getHolder()->getBounds(), juce::Rectangle<int> (100 - 30, 20 - 5, 60, 11));
    EXPECT_EQ (dots.getDots()[1]->getBounds(), juce::Rectangle<int> (15, 0, 10, 10));
    dots.setSelectedIndex (2);
    // The selected dot takes the 20 pixel active image and the others take the 16 pixel normal
    // one.
    EXPECT_EQ (dots.getDots()[2]->getImage().getWidth(), 20);
    EXPECT_EQ (dots.getDots()[0]->getImage().getWidth(), 16);
    // Indices outside 0 to 3 are ignored, so dot 2 stays selected.
    dots.setSelectedIndex (7);     // out of range: unchanged
    dots.setSelectedIndex (-1);
    EXPECT_EQ (dots.getDots()[2]->getImage().getWidth(), 20);
    // setCount rebuilds the row with the new number of dots.
    dots.setCount (2);
    EXPECT_EQ (dots.getDots().size(), 2);

    // Registered images are shared, so they are cleared before the next test.
    SxUiImages::clearRegisteredImages();
}
