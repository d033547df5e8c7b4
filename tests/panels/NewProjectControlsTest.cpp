/*
 * Tests for two new-project controls driven by real mouse and key events in a desktop window. The
 * image size button lights on press, loses the light when dragged off, selects on a release inside
 * its edges inclusive, and then ignores the mouse. The text box opens an editor on click, keeps
 * only allowed characters up to four, and reports once through its callback when Return or a loss
 * of focus ends the edit. The Recorder collects each sender for these checks.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxNewProjectControls.h"
#include "toolkit/OverlayTestSupport.h"

namespace
{
    struct Recorder  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override    { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    };

    juce::Colour pixelAt (juce::Component& c, int x, int y)
    {
        // Snapshots the whole component at scale 1 and reads one pixel of what it painted.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }
}

TEST (NewProjectSizeButton, PressDragAndReleaseFollowTheEdgesInclusive)
{
    DesktopWindow window (200, 200);
    Recorder recorder;
    SxNewProjectImageSizeButton button ("Square", &recorder);
    window.addAndMakeVisible (button);
    // The button spans window x 20 to 75, so window x 75 is local x 55, the right edge itself.
    button.setBounds (20, 20, 55, 55);
    MouseDriver mouse (window);

    // Dragging out clears the hover fill; releasing outside selects nothing.
    mouse.move ({ 40, 40 }, 1000);
    mouse.down ({ 40, 40 });
    EXPECT_TRUE (button.isHovered());
    // Dragging well outside the button drops the hover state while the button is still held.
    mouse.drag ({ 120, 40 });
    EXPECT_FALSE (button.isHovered());
    // Released outside, the button stays unselected and sends no report.
    mouse.up ({ 120, 40 });
    EXPECT_FALSE (button.isSelected());
    EXPECT_TRUE (recorder.senders.isEmpty());

    // A release exactly on the right edge (x = width) still selects.
    mouse.move ({ 40, 40 }, 1000);
    mouse.down ({ 40, 40 });
    mouse.drag ({ 75, 40 });
    EXPECT_TRUE (button.isHovered());
    mouse.up ({ 75, 40 });
    EXPECT_TRUE (button.isSelected());
    // Selecting also clears the hover state.
    EXPECT_FALSE (button.isHovered());
    ASSERT_EQ (recorder.senders.size(), 1);
    EXPECT_EQ (recorder.senders[0], (juce::Component*) &button);

    // Selected, it ignores the mouse.
    mouse.click ({ 40, 40 });
    EXPECT_FALSE (button.isHovered());
    EXPECT_EQ (recorder.senders.size(), 1);
}

TEST (NewProjectSizeButton, PaintsHoverFillAndTheThreePixelAccentOutline)
{
    SxNewProjectImageSizeButton button ({}, nullptr);
    button.setSize (55, 55);

    // The 3 px stroke is centred on the edge: 1.5 px of it lies inside.
    EXPECT_EQ (pixelAt (button, 0, 27), juce::Colour (81, 196, 212));
    // Unselected and not pressed, the centre is left fully transparent.
    EXPECT_EQ (pixelAt (button, 27, 27).getAlpha(), 0);

    button.setSelected (true, true);
    EXPECT_EQ (pixelAt (button, 27, 27), juce::Colour (81, 196, 212));

    button.setSelected (false, true);
    DesktopWindow window (100, 100);
    window.addAndMakeVisible (button);
    button.setTopLeftPosition (10, 10);
    MouseDriver mouse (window);
    mouse.move ({ 30, 30 }, 1000);
    mouse.down ({ 30, 30 });
    // Pressing paints the grey hover fill in the centre while the edge keeps the accent outline.
    EXPECT_EQ (pixelAt (button, 27, 27), juce::Colour (80, 80, 80));
    EXPECT_EQ (pixelAt (button, 0, 27), juce::Colour (81, 196, 212));
    // Released far outside, so the press ends without a selection.
    mouse.up ({ 300, 300 });
}

TEST (NewProjectTextBox, KeepsFourAllowedCharactersAndReturnReportsOnce)
{
    DesktopWindow window (200, 100);
    Recorder recorder;
    SxNewProjectTextBoxItem box ("2000", &recorder);
    box.setName ("widthTextEditor");
    // buildItem must run before the editor exists.
    box.buildItem();
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 90, 20);
    EXPECT_EQ (box.getText(), "2000");
    EXPECT_FALSE (box.isEditing());

    MouseDriver mouse (window);
    mouse.click ({ 50, 20 });
    ASSERT_TRUE (box.isEditing());
    ASSERT_TRUE (focusForTyping (*box.getEditor()));
    pumpPendingMessages();    // the editor's own change notices of the value it was given

    // Select-all on focus: typing replaces the value.
    box.getEditor()->selectAll();
    // Letters are dropped and input stops at four characters, so the minus and the last two digits
    // after "12+3" are lost.
    typeText (window, "1a2+b3-45");
    pumpPendingMessages();    // the editor reports its changes asynchronously
    EXPECT_EQ (box.getEditor()->getText(), "12+3");
    EXPECT_EQ (box.getText(), "12+3");

    pressKey (window, juce::KeyPress::returnKey);
    pumpPendingMessages();
    EXPECT_FALSE (box.isEditing());
    ASSERT_EQ (recorder.senders.size(), 1);
    EXPECT_EQ (recorder.senders[0], (juce::Component*) &box);
    // Ending the edit also hides the backdrop shown during editing.
    EXPECT_FALSE (box.getBackdrop()->isVisible());
}

TEST (NewProjectTextBox, LeavingTheBoxReportsTheEdit)
{
    DesktopWindow window (200, 100);
    Recorder recorder;
    SxNewProjectTextBoxItem box ("10", &recorder);
    box.buildItem();
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 90, 20);

    box.startEditing();
    ASSERT_TRUE (focusForTyping (*box.getEditor()));
    box.getEditor()->setText ("77", true);
    // Losing focus ends the edit the same way Return does, keeping the new text and reporting
    // once.
    box.getEditor()->giveAwayKeyboardFocus();
    pumpPendingMessages();

    EXPECT_FALSE (box.isEditing());
    EXPECT_EQ (box.getText(), "77");
    EXPECT_EQ (recorder.senders.size(), 1);
}
