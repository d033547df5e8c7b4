/*
 * Tests SxComboBox and its labelled row. Listeners hear about a selection change only when it is
 * real and not the first one, whether it comes from code or from the popup menu. The box has its
 * dark colours and its own look-and-feel, and in font mode the look draws each item in the
 * typeface it names. The row places the box after its caption and passes only real changes, with
 * the box as sender, to its owner. findPopupWindow finds an open popup by scanning the desktop for
 * a showing component named "menu".
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxComboBox.h"

namespace
{
    struct BoxListener  : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox* box) override   { changed.add (box); }
        juce::Array<juce::ComboBox*> changed;
    };

    struct RowOwner  : SxComboBoxCallback
    {
        void comboBoxChanged (juce::Component* sender) override   { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    };

    void fill (SxComboBox& box)
    {
        box.addItem ("Serif", 1);
        box.addItem ("Sans", 2);
        box.addItem ("Mono", 3);
    }

    /** The popup menu window on the desktop, or null. */
    juce::Component* findPopupWindow()
    {
        // Returns the first showing desktop component whose name is "menu".
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i))
                if (c->isShowing() && c->getName() == "menu")
                    return c;

        return nullptr;
    }
}

TEST (SxComboBox, TellsListenersOnlyOfRealChangesAfterTheFirstSelection)
{
    struct Step { int id; juce::NotificationType notification; int listenersTold; const char* shown; int selected; };
    // Each step gives the id to select, how to notify, the total number of listener calls expected
    // so far, and the text and id expected afterwards.
    const Step steps[] = {
        { 2, juce::sendNotificationSync, 0, "Sans", 2 },    // first selection: a set-up
        { 2, juce::sendNotificationSync, 0, "Sans", 2 },    // the same again
        { 3, juce::sendNotificationSync, 1, "Mono", 3 },
        { 3, juce::sendNotificationSync, 1, "Mono", 3 },
        { 1, juce::dontSendNotification, 1, "Serif", 1 },
        { 9, juce::sendNotificationSync, 2, "", 0 },        // no such item: nothing shown or selected
    };

    SxComboBox box ("fontBox", 0, false);
    fill (box);
    BoxListener listener;
    box.addListener (&listener);

    for (const auto& s : steps)
    {
        box.setSelectedItemId (s.id, s.notification);
        // Flushes posted messages so that a call delivered later would still be counted at this
        // step.
        pumpPendingMessages();
        EXPECT_EQ (listener.changed.size(), s.listenersTold) << s.id;
        EXPECT_EQ (box.getText(), s.shown);
        EXPECT_EQ (box.getSelectedId(), s.selected);
        // The shown label keeps a 17 px font through every selection change.
        EXPECT_EQ (box.getShownLabel()->getFont().getHeight(), 17.0f);
    }

    box.removeListener (&listener);
}

TEST (SxComboBox, TakesTheDarkColoursAndItsOwnLook)
{
    SxComboBox box ("fontBox", 0, true);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), juce::Colour (65, 65, 65));
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);
    EXPECT_EQ (&box.getLookAndFeel(), &box.getLook());
    EXPECT_TRUE (box.getLook().fontMode);
    EXPECT_EQ (box.getLook().findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (119, 119, 119));
}

TEST (SxComboBoxLookAndFeel, FontModeDrawsItemsInTheTypefaceTheyName)
{
    SxComboBoxLookAndFeel look;
    const auto installed = juce::Font::findAllTypefaceNames();
    ASSERT_FALSE (installed.isEmpty());

    // In font mode the item font is 15 px in the named typeface; otherwise it is the 13 px popup
    // font.
    EXPECT_EQ (look.getItemFont (installed[0]).getHeight(), 13.0f);   // font mode off: the popup font
    look.fontMode = true;
    EXPECT_EQ (look.getItemFont (installed[0]).getTypefaceName(), installed[0]);
    EXPECT_EQ (look.getItemFont (installed[0]).getHeight(), 15.0f);

    // A name that matches no installed typeface falls back to the default sans-serif font.
    const auto fallback = look.getItemFont ("No Such Typeface 123");
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // Drawing an unknown name in font mode must work like any other item.
    juce::Image image (juce::Image::ARGB, 200, 24, true);
    juce::Graphics g (image);
    // There is no assertion: the test passes as long as drawing this item completes.
    look.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, "No Such Typeface 123", {},
                            nullptr, nullptr);
}

TEST (SxComboBox, PopupChoiceGoesThroughTheSameRule)
{
    DesktopWindow window (300, 200);
    MouseDriver mouse (window);
    SxComboBox box ("fontBox", 0, false);
    fill (box);
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 150, 24);
    BoxListener listener;
    box.addListener (&listener);

    // The framework's popup needs a display around the box to place itself on.
    if (juce::Desktop::getInstance().getDisplays().getDisplayForPoint (box.getScreenBounds().getCentre()) == nullptr)
    {
        // The listener is destroyed before the box, so it is removed from the box before the skip
        // returns from the test.
        box.removeListener (&listener);
        window.removeChildComponent (&box);
        GTEST_SKIP() << "no display around the combo box";
    }

    auto chooseWithKeys = [&] (int downs)
    {
        // Window point (60, 20) lies inside the box, which spans x 10–160 and y 10–34.
        mouse.click ({ 60, 20 });
        // An ASSERT here only leaves the lambda, so the caller's checks still run after a timeout.
        ASSERT_TRUE (pumpMessagesUntil ([] { return findPopupWindow() != nullptr; }, 5000));
        auto* popup = findPopupWindow();

        for (int i = 0; i < downs; ++i)
            popup->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));

        popup->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
        // Waits until the popup has closed, then flushes the notifications it posted.
        pumpMessagesUntil ([] { return findPopupWindow() == nullptr; }, 5000);
        pumpPendingMessages();
    };

    // From no selection, one down key lands on the first item; as the first selection, it reaches
    // no listener.
    chooseWithKeys (1);   // nothing selected yet: the first item
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_TRUE (listener.changed.isEmpty());

    // One down from the ticked first item selects id 2, which is a real change and is reported
    // once.
    chooseWithKeys (1);   // from the ticked first item one down
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (listener.changed.size(), 1);

    box.removeListener (&listener);
    window.removeChildComponent (&box);
}

TEST (SxLabelComboBox, PlacesTheBoxAfterTheCaptionAndTellsItsOwner)
{
    juce::Component panel;
    panel.setSize (256, 40);
    RowOwner owner;
    SxLabelComboBox row ("blendMode", "Blend", &owner, 0);
    panel.addAndMakeVisible (row);

    // The row takes the panel's full width and is 20 px tall.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 256, 20));
    EXPECT_EQ (row.getCaption()->getBounds(), juce::Rectangle<int> (0, 1, 190, 23));
    // The box starts 5 px after the caption's text width and runs to the row's right edge.
    const int start = row.getCaption()->getTextWidth() + 5;
    EXPECT_EQ (row.getBox()->getBounds(), juce::Rectangle<int> (start, 0, 256 - start, 20));

    row.addItem ("Normal", 1);
    // An item with empty text or with id 0 is not added, which leaves 2 items.
    row.addItem ("", 2);
    row.addItem ("Multiply", 0);
    row.addItem ("Screen", 3);
    EXPECT_EQ (row.getBox()->getNumItems(), 2);

    // The first selection is a set-up and is not reported; only the change to 3 reaches the owner,
    // with the inner box as sender.
    row.setSelectedItemId (1, juce::sendNotificationSync);
    row.setSelectedItemId (3, juce::sendNotificationSync);
    EXPECT_EQ (row.getSelectedItemId(), 3);
    ASSERT_EQ (owner.senders.size(), 1);
    EXPECT_EQ (owner.senders[0], row.getBox());
    panel.removeChildComponent (&row);
}
