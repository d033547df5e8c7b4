/*
 * Checks the segmented-control row and the seven-swatch row. Owner records every sender passed to
 * controlChanged, so each test can tell whether a notification fired and for which component. The
 * segment tests cover turning comma-separated text into buttons and back, clamping on update,
 * writes through the bound index pointer on real mouse clicks, and the caption-on-the-left layout.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSevenColorButton.h"

namespace
{
    struct Owner  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override    { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    };
}

TEST (LabelSegmentController, BuildsARowFromAnyText)
{
    struct Case { juce::String text; int count; juce::String joined; };
    // Worked cases: "a,b" gives 2 buttons. ",,a,,b,," gives 3, read back as "1,a,b". "solo" is
    // padded to 3 ("solo, , "). "" gives 2 blank buttons, and ",,," gives "1, , ". The last case
    // makes 5000 buttons, and its empty joined text skips the read-back check.
    const Case cases[] = { { "a,b", 2, "a,b" }, { ",,a,,b,,", 3, "1,a,b" }, { "solo", 3, "solo, , " },
                           { "", 2, " , " }, { ",,,", 3, "1, , " },
                           { juce::String::repeatedString ("x,", 5000), 5000, {} } };

    int bound = 0;
    SxLabelSegmentController row ("mergeStyleSegment", "Texture Style", &bound, false, false);
    row.setSize (256, 53);

    for (auto& c : cases)
    {
        row.setSegmentsFromText (c.text);
        // Only the first 20 characters go into the failure message, so the 10000-character case
        // stays readable.
        EXPECT_EQ ((int) row.getSegments()->getButtons().size(), c.count) << c.text.substring (0, 20);

        if (c.joined.isNotEmpty())
        {
            EXPECT_EQ (row.getSegmentsAsText(), c.joined);
        }
    }
}

TEST (LabelSegmentController, UpdateClampsTheSelectionAndKeepsTheBoundIndex)
{
    // A bound value of 5 is past the two segments. update selects the last segment (1) but leaves
    // the value and getCurrentIndex at 5, and sends no notification.
    int bound = 5;
    Owner owner;
    SxLabelSegmentController row ("mergeStyleSegment", "Texture Style", &bound, false, false);
    row.owner = &owner;
    row.setSize (256, 53);
    row.setSegmentsFromText ("Normal,Strong");
    row.update();
    EXPECT_EQ (row.getSegments()->getSelectedSegment(), 1);
    EXPECT_EQ (row.getCurrentIndex(), 5);
    EXPECT_TRUE (owner.senders.isEmpty());

    // With no pointer, the current index reads 0. The segment selection stays at 1, and the old
    // variable is no longer written.
    row.setIndexPointer (nullptr);
    row.update();
    EXPECT_EQ (row.getCurrentIndex(), 0);
    EXPECT_EQ (row.getSegments()->getSelectedSegment(), 1);
    EXPECT_EQ (bound, 5);
}

TEST (LabelSegmentController, ClicksWriteTheBoundIndexOnlyForAnotherSegment)
{
    // Run with and without an owner, so the bound value is shown to be written either way and only
    // the notification depends on the owner.
    for (bool withOwner : { true, false })
    {
        SCOPED_TRACE (withOwner ? "owner" : "no owner");
        DesktopWindow window (300, 80);
        MouseDriver mouse (window);
        int bound = 0;
        Owner owner;
        SxLabelSegmentController row ("mergeStyleSegment", "Texture Style", &bound, false, false);

        if (withOwner)
            row.owner = &owner;

        window.addAndMakeVisible (row);
        row.setBounds (0, 0, 256, 53);
        row.addSegments ("Normal", 1);
        row.addSegments ("Strong", 1);
        row.buildSegments();
        row.update();
        // The segments sit below the caption at y 20 and keep an 8-pixel indent: 8 + 248 = 256.
        EXPECT_EQ (row.getSegments()->getBounds(), juce::Rectangle<int> (8, 20, 248, 27));

        bound = 7;                       // a click on the selected segment writes nothing
        // x 40 falls in the first segment, which update already selected from the bound value 0.
        mouse.click ({ 40, 30 });
        EXPECT_EQ (bound, 7);
        EXPECT_TRUE (owner.senders.isEmpty());

        // x 200 falls in the second segment. That writes 1 through the pointer and notifies the
        // owner once, if there is one.
        mouse.click ({ 200, 30 });
        EXPECT_EQ (bound, 1);
        EXPECT_EQ (row.getCurrentIndex(), 1);
        EXPECT_EQ (owner.senders.size(), withOwner ? 1 : 0);
        window.removeChildComponent (&row);
    }
}

TEST (LabelSegmentController, LabelOnTheLeftPutsTheRowAfterTheCaptionText)
{
    juce::Component holder;
    holder.setSize (256, 53);
    // A null index pointer and both flags true put the caption at the left.
    SxLabelSegmentController row ("s", "Style", nullptr, true, true);
    holder.addAndMakeVisible (row);
    row.setSize (256, 53);
    const int textWidth = row.getCaption()->getTextWidth();
    EXPECT_EQ (row.getCaption()->getPosition(), juce::Point<int> (0, 3));
    // Worked: the segments start at the caption text width + 5 and take the rest of the 256
    // pixels, 22 high.
    EXPECT_EQ (row.getSegments()->getBounds(), juce::Rectangle<int> (textWidth + 5, 0, 256 - textWidth - 5, 22));
    holder.removeChildComponent (&row);
}

TEST (LabelSevenColorButton, PlacesItsCellsAndHandsClicksToTheOwner)
{
    // The second value's low byte is 0 while the first's is ff. Every cell is still expected to
    // report alpha 255.
    const uint32_t colors[7] = { 0x112233ff, 0x11223300, 3, 4, 5, 6, 7 };
    SxLabelSevenColorButton row ("swatch", "Swatches", colors);
    row.setPositioner (nullptr);
    row.setSize (183, 50);
    Owner owner;
    row.owner = &owner;

    for (int i = 0; i < 7; ++i)
    {
        // Cells are 23 pixels square on a 25-pixel pitch from x 11, so cell 3 sits at x 86.
        EXPECT_EQ (row.getButton (i)->getBounds(), juce::Rectangle<int> (11 + i * 25, 25, 23, 23));
        EXPECT_EQ (row.getButton (i)->getName(), "swatch" + juce::String (i));
        EXPECT_EQ (row.getButton (i)->getColour().getAlpha(), 255);
    }

    // Calling buttonClicked directly, with no mouse event, hands the clicked cell to the owner as
    // the sender.
    row.buttonClicked (row.getButton (3));
    EXPECT_EQ (owner.senders, juce::Array<juce::Component*> { row.getButton (3) });
}
