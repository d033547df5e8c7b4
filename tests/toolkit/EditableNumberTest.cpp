/*
 * Tests an editable integer field, and a labelled slider row that uses one as its number box, by
 * driving both through a real desktop window with simulated clicks, key presses and drags.
 * NumberScene and ProScene each build a window, attach the control under test, and record what
 * reaches the edit callback or a slider listener. Each test opens the field with a click, types,
 * and then ends the edit with Return, Escape or a focus change. It then checks what was reported
 * and how often, what the display shows, and whether the field and its highlight are hidden again.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "OverlayTestSupport.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/EditableNumber.h"

namespace
{
    // Keeps every callback's text and value in arrival order, so tests can check both how many
    // times each callback fired and the exact pair it passed.
    struct NumberOwner  : EditableNumberCallback
    {
        void editableNumberReturnKeyPressed (juce::String text, int value) override
        {
            returns.push_back ({ text, value });
        }

        void editableNumberFocusLost (juce::String text, int value) override
        {
            focusLosses.push_back ({ text, value });
        }

        std::vector<std::pair<juce::String, int>> returns, focusLosses;
    };

    // Counts sliderValueChanged calls, which shows that a Return commit or the steps of a drag
    // reach a listener added with addListener either not at all or only once.
    struct SliderWatcher  : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override    { ++changes; }
        int changes = 0;
    };

    /** A number in a desktop window at (10, 10), 36 x 18, with a second focusable
        component to take the focus away. */
    struct NumberScene
    {
        // window is declared before mouse, so it is fully built when the driver is constructed
        // from it.
        NumberScene() : window (200, 100), mouse (window)
        {
            number = std::make_unique<EditableNumber> ("+0", &owner);
            window.addAndMakeVisible (*number);
            number->setBounds (10, 10, 36, 18);
            // Without keyboard focus enabled, grabKeyboardFocus on other could not pull focus out
            // of the field, and the focus-loss path could not be tested.
            other.setWantsKeyboardFocus (true);
            window.addAndMakeVisible (other);
            other.setBounds (100, 50, 40, 20);
        }

        // Both children are detached while the window is still alive; members are destroyed in
        // reverse order, so other and number would otherwise go first while still parented.
        ~NumberScene()
        {
            window.removeChildComponent (number.get());
            window.removeChildComponent (&other);
        }

        /** Clicks the number and types into its field through the peer. */
        void edit (const juce::String& typed)
        {
            // (20, 15) lies inside the number's bounds, which run from (10, 10) to (46, 28).
            mouse.click ({ 20, 15 });
            ASSERT_TRUE (number->isEditing());
            ASSERT_TRUE (number->getEditor()->isVisible());
            ASSERT_TRUE (focusForTyping (*number->getEditor()));
            pressKey (window, juce::KeyPress::backspaceKey);   // the field opens with its text selected
            typeText (window, typed);
        }

        // Pumping delivers any messages posted by the commit before the caller's assertions run.
        void pressReturn()      { pressKey (window, juce::KeyPress::returnKey); pumpPendingMessages(); }

        DesktopWindow window;
        MouseDriver mouse;
        NumberOwner owner;
        std::unique_ptr<EditableNumber> number;
        juce::Component other;
    };
}

// The cases show that the shown text and the reported value differ. "250" is kept as typed but
// reported as 100, the range maximum. "12345" is cut to "1234", so the field holds four
// characters, and 1234 is then held to 100. "1a2b" keeps only its digits, "12". A leading "+" is
// accepted, so "+7" gives 7.
TEST (EditableNumber, ReturnCommitsTheTypedNumberHeldToTheRangeOnce)
{
    struct Case { int minimum, maximum; const char* typed; const char* shown; int value; };
    const Case cases[] = {
        { 0, 100, "250", "250", 100 },
        { 0, 100, "", "", 0 },
        { -100, 100, "-40", "-40", -40 },
        { 10, 20, "", "", 10 },          // empty is 0, held to the range
        { -100, 100, "12345", "1234", 100 },
        { -100, 100, "1a2b", "12", 12 },
        { -100, 100, "+7", "+7", 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        NumberScene scene;
        scene.number->setRange (c.minimum, c.maximum);
        scene.edit (c.typed);
        EXPECT_EQ (scene.number->getEditor()->getText(), c.shown);
        scene.pressReturn();

        ASSERT_EQ (scene.owner.returns.size(), 1u);
        EXPECT_EQ (scene.owner.returns[0].first, c.shown);
        EXPECT_EQ (scene.owner.returns[0].second, c.value);
        EXPECT_TRUE (scene.owner.focusLosses.empty());   // hiding the field reports nothing more
        EXPECT_EQ (scene.number->getDisplay()->getText(), c.shown);
        EXPECT_FALSE (scene.number->getEditor()->isVisible());
        EXPECT_FALSE (scene.number->getEditHighlight()->isVisible());
    }
}

// Escape neither ends the edit nor reports anything. Only the later move of focus to other
// commits, through editableNumberFocusLost with the value 42, and never through the Return
// callback.
TEST (EditableNumber, LeavingTheFieldCommitsOnceAndEscapeDoesNot)
{
    NumberScene scene;
    scene.edit ("42");
    pressKey (scene.window, juce::KeyPress::escapeKey);
    pumpPendingMessages();
    EXPECT_TRUE (scene.number->isEditing());
    EXPECT_TRUE (scene.owner.returns.empty() && scene.owner.focusLosses.empty());

    scene.other.grabKeyboardFocus();
    pumpPendingMessages();
    ASSERT_EQ (scene.owner.focusLosses.size(), 1u);
    EXPECT_EQ (scene.owner.focusLosses[0].second, 42);
    EXPECT_TRUE (scene.owner.returns.empty());
    EXPECT_FALSE (scene.number->isEditing());
}

// Clicking inside a NonEditableNumber's bounds leaves it out of edit mode with its editor hidden,
// even though it takes the same text and owner as the editable one.
TEST (EditableNumber, NonEditableNeverOpensItsField)
{
    DesktopWindow window (200, 100);
    MouseDriver mouse (window);
    NumberOwner owner;
    NonEditableNumber number ("+0", &owner);
    window.addAndMakeVisible (number);
    number.setBounds (10, 10, 36, 18);
    mouse.click ({ 20, 15 });
    EXPECT_FALSE (number.isEditing());
    EXPECT_FALSE (number.getEditor()->isVisible());
    window.removeChildComponent (&number);
}

//==============================================================================
namespace
{
    // The row reads and writes bound through setValuePointer. The thumb image is registered before
    // the row is built and cleared only after the row is gone.
    struct ProScene
    {
        ProScene() : window (256, 100), mouse (window)
        {
            SxUiImages::registerImage (SxSliderLookAndFeel::thumbImageName, solidImage (38, 38, { 255, 0, 255 }));
            row = std::make_unique<SxLabelSliderPro> ("brushHardness", nullptr, "Hardness");
            window.addAndMakeVisible (*row);
            row->setValuePointer (&bound);
            row->addListener (&watcher);
        }

        ~ProScene()
        {
            window.removeChildComponent (row.get());
            // The row is destroyed before the registered images are cleared, so it never outlives
            // the thumb image it was built with.
            row.reset();
            SxUiImages::clearRegisteredImages();
        }

        void commit (const juce::String& typed)
        {
            auto* number = row->getNumberBox();
            // The box's screen position is turned into window coordinates, and the click lands 10
            // px right and 8 px down inside it.
            mouse.click (number->getScreenPosition() - window.getScreenPosition() + juce::Point<int> (10, 8));
            ASSERT_TRUE (number->isEditing());
            ASSERT_TRUE (focusForTyping (*number->getEditor()));
            // Selecting everything makes the typed text replace the current number instead of
            // adding to it.
            number->getEditor()->selectAll();
            typeText (window, typed);
            pressKey (window, juce::KeyPress::returnKey);
            pumpPendingMessages();
        }

        DesktopWindow window;
        MouseDriver mouse;
        SliderWatcher watcher;
        std::unique_ptr<SxLabelSliderPro> row;
        float bound = 0.0f;
    };
}

// In a 256-wide row the caption takes the first 80 px. The slider runs from x 80 to 41 px short of
// the right edge. The 36 x 18 number box sits 37 px from the right edge. With the bound value at 0
// the box reads "+0".
TEST (SxLabelSliderPro, LaysOutCaptionSliderAndNumber)
{
    ProScene scene;
    EXPECT_EQ (scene.row->getCaption()->getBounds(), juce::Rectangle<int> (0, 0, 80, 23));
    EXPECT_EQ (scene.row->getSlider()->getBounds(), juce::Rectangle<int> (80, -4, 256 - 41 - 80, 34));
    EXPECT_EQ (scene.row->getNumberBox()->getBounds(), juce::Rectangle<int> (256 - 37, 2, 36, 18));
    EXPECT_FALSE (scene.row->getNumberBox()->getBackground()->isVisible());
    EXPECT_EQ (scene.row->getNumberBox()->getDisplay()->getText(), "+0");
}

TEST (SxLabelSliderPro, ShowsPercentAndCommitsTypedNumbers)
{
    struct Case { double low, high, value; const char* shown; const char* typed; float committed; };
    const Case cases[] = {
        { 0.0, 1.0, 0.456, "46", "20", 0.2f },
        { 0.0, 0.5, 0.25, "25", "30", 0.3f },     // fractional bounds: numbers 0..50
        { 0.0, 0.5, 0.25, "25", "90", 0.5f },
        { -1.0, 1.0, -0.25, "-25", "-50", -0.5f },
        { 0.0, 255.0, 100.0, "100", "300", 255.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + ".." + juce::String (c.high) + " " + c.typed);
        ProScene scene;
        scene.row->setRange (c.low, c.high, 0.01);
        // The 0.01 step passed to setRange does not become the slider's interval, which stays 0.
        EXPECT_EQ (scene.row->getSlider()->getInterval(), 0.0);
        scene.bound = (float) c.value;
        scene.row->update();
        EXPECT_EQ (scene.row->getNumberBox()->getDisplay()->getText(), c.shown);

        scene.commit (c.typed);
        pumpPendingMessages();
        EXPECT_NEAR (scene.row->getSlider()->getValue(), c.committed, 1.0e-6);
        EXPECT_NEAR (scene.bound, c.committed, 1.0e-6f);
        EXPECT_EQ (scene.watcher.changes, 0);   // Return alone does not tell the owner's listener
    }
}

// During a drag the number box follows each step, so its text differs between x + 60 and x + 100,
// yet the watcher sees no change. Releasing the mouse gives exactly one notification, and the box
// then shows the slider value times 100, rounded.
TEST (SxLabelSliderPro, DraggingShowsEveryStepButTellsTheListenerOnceAtTheEnd)
{
    ProScene scene;
    auto* slider = scene.row->getSlider();
    const auto origin = slider->getScreenPosition() - scene.window.getScreenPosition();
    // Dragging along the slider's vertical middle keeps every mouse position on the track.
    const int y = origin.y + slider->getHeight() / 2;

    scene.mouse.move ({ origin.x + 20, y }, 1000);
    scene.mouse.down ({ origin.x + 20, y });
    scene.mouse.drag ({ origin.x + 60, y });
    pumpPendingMessages();
    const auto midway = scene.row->getNumberBox()->getDisplay()->getText();
    scene.mouse.drag ({ origin.x + 100, y });
    pumpPendingMessages();
    EXPECT_NE (scene.row->getNumberBox()->getDisplay()->getText(), midway);
    EXPECT_EQ (scene.watcher.changes, 0);

    scene.mouse.up ({ origin.x + 100, y });
    pumpPendingMessages();
    EXPECT_EQ (scene.watcher.changes, 1);
    EXPECT_EQ (scene.row->getNumberBox()->getDisplay()->getText(),
               juce::String (juce::roundToInt (slider->getValue() * 100.0)));
}
