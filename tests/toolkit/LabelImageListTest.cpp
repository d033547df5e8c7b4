/*
 * Checks the labelled image-list rows. Each test first builds an ImageListTestArchive of named
 * groups of solid-colour images, or raw PNG buffers for the embedded form. It then puts a row into
 * a Panel so the row takes the panel's width. The tests check the layout bounds and the inner
 * list's setup fields. They also read which image the list's face shows by sampling its centre
 * colour. Selection is set through the row and read back from the inner list. The colour-picker
 * forms also check that the packed colour behind a pointer reaches the picker.
 */
#include <gtest/gtest.h>

#include "ImageListTestSupport.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxLabelImageList.h"

using namespace imagelisttest;

namespace
{
    // Each colour is distinct, so a face's centre colour tells which image it shows. Grey is the
    // second item in both groups of the two-group test, so only the first items tell those groups
    // apart.
    const juce::Colour red (220, 30, 30), green (30, 200, 60), blue (40, 60, 230), grey (128, 128, 128);

    /** A panel of the given width holding one row, taken out again before the row goes. */
    struct Panel  : juce::Component
    {
        // The height of 60 matches the row bounds expected below. The width is what the row
        // stretches to.
        explicit Panel (int width)  { setSize (width, 60); }
        ~Panel() override           { removeAllChildren(); }
    };
}

TEST (LabelImageList, LaysOutTheRowAndSetsUpItsList)
{
    // The third item is a .jpg, while the cases below select "02.jpg" and "03", so matching a
    // stored file does not depend on the extension being given or being the same.
    ImageListTestArchive archive ({ { "lil-paper", { { "01.png", red }, { "02.png", green }, { "03.jpg", blue } } } });
    Panel panel (256);
    SxLabelImageList row ("overlayImageList", "Worn Paper", "lil-paper", "Paper", false, false, {}, false, true);
    panel.addAndMakeVisible (row);

    // The row fills the panel: 256 wide and 60 high.
    EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 0, 256, 60));
    // The caption ends at x 186. The list starts 15 pixels later at 201 = 256 - 5 - 50, so 5
    // pixels are left at the right edge.
    EXPECT_EQ (row.getCaption()->getBounds(), juce::Rectangle<int> (36, 25, 150, 23));
    EXPECT_EQ (row.getCaption()->getName(), "SxLabelSliderLabel");
    EXPECT_TRUE (row.getCaption()->getJustificationType().testFlags (juce::Justification::right));

    auto* list = row.getImageList();
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (201, 10, 50, 50));
    EXPECT_EQ (list->getName(), "overlayImageList");
    EXPECT_TRUE (list->hasFace);
    EXPECT_EQ (list->columns, 3);
    EXPECT_EQ (list->title, "Paper");
    EXPECT_FALSE (list->showNumberBadges);
    EXPECT_TRUE (list->showSelectionFrame);
    // The count, and the button count below, equal the three files in "lil-paper".
    EXPECT_EQ (list->count, 3);
    ASSERT_NE (list->getFace(), nullptr);
    EXPECT_EQ (list->getItemButtons().size(), 3u);

    // Names select by the list's rule; the row adds nothing, and update re-selects nothing.
    struct Case { const char* name; bool noSelectionForm; int index; juce::Colour face; };
    // Worked cases: "02.jpg" selects index 1 although the stored file is "02.png", and "03"
    // selects index 2. "unknown" and "" fall back to index 0 (red). With noSelectionForm set,
    // "unknown" gives -1 instead.
    const Case cases[] = { { "02.jpg", false, 1, green },
                           { "03", false, 2, blue },
                           { "unknown", false, 0, red },
                           { "", false, 0, red },
                           { "unknown", true, -1, juce::Colours::transparentBlack } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list->noSelectionForm = c.noSelectionForm;
        row.setSelectedItemName (c.name);
        EXPECT_EQ (list->getSelectedIndex(), c.index);

        // A face colour is compared only for a real selection, so the transparentBlack entry is
        // never checked.
        if (c.index >= 0)
        {
            EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), c.face);
        }

        // Calling update after a selection must leave the index as it was, including the -1 case.
        row.update();
        EXPECT_EQ (list->getSelectedIndex(), c.index);
    }

    // Cleared so that the last case's no-selection state does not carry into the index-based
    // selection below.
    list->noSelectionForm = false;
    // Selecting by index updates the face just as selecting by name does: index 1 shows green.
    row.setSelectedIndex (1);
    EXPECT_EQ (list->getSelectedIndex(), 1);
    EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), green);
}

TEST (LabelImageList, RowsOverGroupsSharingItemNamesShowTheirOwnImages)
{
    // Both groups hold an "01.png" item with a different colour. The faces below prove that each
    // row loads from its own group and not by item name alone.
    ImageListTestArchive archive ({ { "lil-overlay", { { "01.png", red }, { "02.png", grey } } },
                                    { "lil-border", { { "01.png", blue }, { "02.png", grey } } } });
    Panel first (256), second (256);
    SxLabelImageList overlay ("overlay", "Worn Paper", "lil-overlay", "Paper", false, false, {}, true, true);
    first.addAndMakeVisible (overlay);
    overlay.setSelectedItemName ("01");
    SxLabelImageList border ("border", "Old Border", "lil-border", "Border", false, false, {}, true, true);
    second.addAndMakeVisible (border);
    border.setSelectedItemName ("01");

    EXPECT_EQ (centreColour (overlay.getImageList()->getFace()->getNormalImage()), red);
    EXPECT_EQ (centreColour (border.getImageList()->getFace()->getNormalImage()), blue);
}

TEST (LabelImageList, MissingGroupGivesAnEmptyListWithAFace)
{
    ImageListTestArchive archive ({ { "lil-other", { { "01.png", red } } } });
    Panel panel (256);
    // "lil-missing" is not in the archive. The row still builds a face, has no items, and accepts
    // a selection without failing.
    SxLabelImageList row ("overlay", "Worn Paper", "lil-missing", "Paper", false, false, {}, true, true);
    panel.addAndMakeVisible (row);
    row.setSelectedItemName ("01");

    EXPECT_EQ (row.getImageList()->count, 0);
    EXPECT_NE (row.getImageList()->getFace(), nullptr);
    EXPECT_TRUE (row.getImageList()->getItemButtons().empty());
}

TEST (LabelImageList, EmbeddedFormShowsTheTableAndSelectsByItsNames)
{
    // Two 16x16 PNGs are passed to the embedded constructor as parallel arrays of data pointers,
    // sizes and names, with a count of 2.
    const auto a = solidPng (16, 16, red), b = solidPng (16, 16, blue);
    const char* data[] = { (const char*) a.getData(), (const char*) b.getData() };
    const int sizes[] = { (int) a.getSize(), (int) b.getSize() };
    const char* names[] = { "first", "second" };

    Panel panel (300);
    SxLabelImageList row ("embedded", "Frames", 2, data, names, sizes, "Frames", false, false, {}, true, false);
    panel.addAndMakeVisible (row);
    auto* list = row.getImageList();

    EXPECT_EQ (list->count, 2);
    // The embedded form has no archive group, so its group name is empty.
    EXPECT_TRUE (list->getGroupName().isEmpty());
    // Before any selection, the face shows the first image (red).
    EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), red);
    row.setSelectedItemName ("second");
    EXPECT_EQ (list->getSelectedIndex(), 1);
    EXPECT_EQ (centreColour (list->getFace()->getNormalImage()), blue);
}

TEST (LabelImageList, ColourPickerRowBuildsItsPickerWithThePanel)
{
    ImageListTestArchive archive ({ { "lil-frames", { { "01.png", red }, { "02.png", blue } } } });
    // The row holds a pointer to this packed value. The picker starts from it, as checked below.
    uint32_t colour = packedFromColour (juce::Colour (10, 20, 30));
    Panel panel (256);
    SxLabelImageListWithColorPickerInImageList row ("ignored", "Old Border", "Background Color", &colour,
                                                    "lil-frames", "Borders", false, false, {});
    panel.addAndMakeVisible (row);
    auto* list = row.getImageList();

    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (201, 10, 50, 50));
    // The list gets a fixed name; the "ignored" name passed to the constructor is not used for it.
    EXPECT_EQ (list->getName(), "ImageListMainComponent");
    EXPECT_EQ (list->title, "Borders");
    EXPECT_EQ (list->count, 2);
    ASSERT_NE (list->getPicker(), nullptr);
    EXPECT_EQ (list->getPicker()->getName(), "colorPicker");
    EXPECT_EQ (list->getPicker()->getPicker()->getColor(), colour);

    // The alpha setting is passed down through the list to the picker itself.
    row.setAlphaEnabled (true);
    EXPECT_TRUE (list->getPicker()->getPicker()->isAlphaEnabled());
    row.setSelectedItemName ("02");
    EXPECT_EQ (list->getSelectedIndex(), 1);
}

TEST (LabelImageList, DualRowsPlaceBothListsAndTheColourFormUpdatesItsPicker)
{
    ImageListTestArchive archive ({ { "lil-d1", { { "01.png", red } } }, { "lil-d2", { { "01.png", blue } } } });
    uint32_t colour = packedFromColour (juce::Colour (1, 2, 3));

    Panel plainPanel (300), colourPanel (300);
    SxLabelDualImageList plain ("dual", "Paper", "lil-d1", "Papers", "Edge", "lil-d2", "Edges", false, false, {});
    plainPanel.addAndMakeVisible (plain);
    SxMobileLabelDualImageListColorPicker withColour ("dual", "Paper", "lil-d1", "Papers", "Edge", "lil-d2", "Edges",
                                                      "Background", &colour, false, false, {});
    colourPanel.addAndMakeVisible (withColour);

    // Each second list ends 1 pixel inside its 300-wide panel in the plain form (249 + 50 = 299).
    // In the colour form it ends 5 pixels inside (245 + 50 = 295).
    EXPECT_EQ (plain.getSecondList()->getBounds(), juce::Rectangle<int> (249, 10, 50, 50));
    EXPECT_EQ (withColour.getSecondList()->getBounds(), juce::Rectangle<int> (245, 10, 50, 50));
    EXPECT_GT (plain.getFirstList()->getX(), 20);
    EXPECT_EQ (plain.getFirstList()->getY(), 10);
    EXPECT_EQ (plain.getFirstList()->getName(), "dual");

    plain.setSecondSelectedItemName ("01");
    EXPECT_EQ (centreColour (plain.getSecondList()->getFace()->getNormalImage()), blue);

    auto* pickerList = dynamic_cast<SxColorPickerImageList*> (withColour.getSecondList());
    ASSERT_NE (pickerList, nullptr);
    ASSERT_NE (pickerList->getPicker(), nullptr);
    // Only the pointed-to value changes. The picker shows it after update reads it again.
    colour = packedFromColour (juce::Colour (200, 100, 0));
    withColour.update();
    EXPECT_EQ (pickerList->getPicker()->getPicker()->getColor(), colour);
}
