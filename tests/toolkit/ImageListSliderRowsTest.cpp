/*
 * Tests the labelled image-list slider rows against a content archive in a temporary file and a
 * table of embedded PNGs. One test puts rows with empty captions through construction, update,
 * enabling and selection to show that they keep only their inner slider. The other tests check the
 * normal and small layouts against fixed rectangles. They also show that every update selects the
 * pointed-to item name again, that the colour chip row writes the picked colour back and reports
 * it, and that the dual-list and two-slider rows reach both of their parts. Rows live inside a 256
 * px wide Panel, whose width fixes the expected rectangles.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ImageListTestSupport.h"
#include "toolkit/controls/SxColorPickerImageList.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxImageListSliderRows.h"

using namespace imagelisttest;

namespace
{
    /** Three embedded PNGs named "red", "green" and "blue". */
    struct EmbeddedTable
    {
        EmbeddedTable()
        {
            // The first loop fills blocks completely before any pointer is taken. Pushing another
            // block later could reallocate the vector and move the bytes that data points into.
            for (auto c : { juce::Colours::red, juce::Colours::green, juce::Colours::blue })
                blocks.push_back (solidPng (24, 24, c));

            for (auto& b : blocks)
            {
                // These are raw pointers into the PNG bytes, valid only while this table lives.
                data.push_back (static_cast<const char*> (b.getData()));
                sizes.push_back ((int) b.getSize());
            }
        }

        std::vector<juce::MemoryBlock> blocks;
        std::vector<const char*> data;
        std::vector<int> sizes;
        // The names line up by index with data and sizes: the first PNG is named "red".
        const char* names[3] = { "red", "green", "blue" };
    };

    struct Panel  : juce::Component
    {
        // 256 px is the row width that all layout expectations in this file assume.
        Panel()     { setSize (256, 80); }

        ~Panel() override
        {
            // Children are removed without deleting them, because each row is owned by a local or
            // by the rows vector.
            while (getNumChildComponents() > 0)
                removeChildComponent (0);
        }
    };

    struct Counter  : juce::Slider::Listener
    {
        // An empty listener, used only to give addListenerToAllSliders something to register.
        void sliderValueChanged (juce::Slider*) override {}
    };

    // Entries are listed as Linen, Kraft, Rice, but tests look up their positions in the archive's
    // own order instead of assuming this one.
    const ImageListTestArchive::Group papers { { "Linen", juce::Colours::white }, { "Kraft", juce::Colours::brown },
                                               { "Rice", juce::Colours::beige } };
}

TEST (ImageListSliderRows, EmptyCaptionRowsStayBareSlidersThroughEveryOperation)
{
    ImageListTestArchive archive ({ { "Papers", papers } });
    EmbeddedTable table;
    // Packed colour storage that the colour-picker row reads and writes.
    uint32_t colour = 0;
    float second = 0.3f;
    juce::String selected ("Kraft");
    Counter listener;

    // Rows are held through the SxSlider base, so the calls in the loop go through the base
    // interface, and the type-specific calls later need dynamic_cast.
    std::vector<std::unique_ptr<SxSlider>> rows;
    rows.push_back (std::make_unique<SxLabelImageListSlider> ("a", nullptr, "", 3, table.data.data(), table.names,
                                                              table.sizes.data(), "Papers", false, false, "", true,
                                                              true));
    rows.push_back (std::make_unique<SxLabelImageListSlider> ("b", nullptr, "", "Papers", "Papers", false, false, "",
                                                              true, true, true));
    rows.push_back (std::make_unique<SxLabelMultiSelectionImageListSlider> ("c", nullptr, "", 3, table.data.data(),
                                                                            table.names, table.sizes.data(), "Papers",
                                                                            false, false, "", true, true));
    rows.push_back (std::make_unique<SxLabelImageListSliderWithColorPickerInImageList> (
        "d", nullptr, "", "Colour", &colour, 3, table.data.data(), table.names, table.sizes.data(), "Papers", false,
        false, ""));
    rows.push_back (std::make_unique<SxLabelImageListTwoSliders> ("e", nullptr, "", "Second", "Papers", "Papers",
                                                                  false));

    Panel panel;

    for (auto& row : rows)
    {
        panel.addAndMakeVisible (*row);
        // An empty caption means no label child, so only the inner slider is counted.
        EXPECT_EQ (row->getNumChildComponents(), 1) << row->getName();   // the inner slider only
        row->update();
        // Disabling and then enabling again must work on rows that have no label.
        row->setControlEnabled (false);
        row->setControlEnabled (true);
    }

    // The row holds a pointer to the string, so the next update reads "Kraft" from the local.
    dynamic_cast<SxLabelImageListSlider&> (*rows[0]).mSelectedItemName = &selected;
    dynamic_cast<SxLabelImageListSlider&> (*rows[0]).update();
    dynamic_cast<SxLabelImageListSlider&> (*rows[1]).setSelectedItemName ("Rice");
    dynamic_cast<SxLabelImageListSlider&> (*rows[1]).addListenerToAllSliders (&listener);
    dynamic_cast<SxLabelMultiSelectionImageListSlider&> (*rows[2]).setSelectedItemName ("red");
    dynamic_cast<SxLabelImageListSliderWithColorPickerInImageList&> (*rows[3]).setSelectedItemName ("red");
    dynamic_cast<SxLabelImageListSliderWithColorPickerInImageList&> (*rows[3]).setAlphaEnabled (true);
    auto& two = dynamic_cast<SxLabelImageListTwoSliders&> (*rows[4]);
    two.setSelectedItemName ("Rice");
    two.setSecondValuePointer (&second);
    two.addListenerToAllSliders (&listener);
    two.update();
    // An empty caption also means the two-slider row builds no second slider, yet the calls above
    // still have to work.
    EXPECT_EQ (two.getSecondSlider(), nullptr);
}

TEST (ImageListSliderRows, LayOutTheNormalAndSmallForms)
{
    ImageListTestArchive archive ({ { "Papers", papers } });
    Panel panel;
    SxLabelImageListSlider normal ("paper", nullptr, "Paper", "Papers", "Papers", false, false, "", true, true, false);
    SxLabelImageListSlider small ("paper", nullptr, "Paper", "Papers", "Papers", false, false, "", true, true, true);
    panel.addAndMakeVisible (normal);
    panel.addAndMakeVisible (small);

    // The normal row is 60 px tall at the panel's top. The 50 by 50 list sits at x 205, so 1 px is
    // left at the right of 256.
    EXPECT_EQ (normal.getBounds(), juce::Rectangle<int> (0, 0, 256, 60));
    EXPECT_EQ (normal.getImageList()->getBounds(), juce::Rectangle<int> (205, 10, 50, 50));
    // The slider spans x 5 to 201, leaving a 4 px gap before the list.
    EXPECT_EQ (normal.getSlider()->getBounds(), juce::Rectangle<int> (5, 18, 196, 34));
    EXPECT_EQ (normal.getLabel()->getBounds(), juce::Rectangle<int> (0, 5, 190, 23));
    EXPECT_EQ (normal.getImageList()->getName(), "paper");

    // The small form is 50 px tall and starts 3 px down. The label narrows to 95 px and the slider
    // starts at x 100.
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (0, 3, 256, 50));
    EXPECT_EQ (small.getLabel()->getBounds(), juce::Rectangle<int> (0, 10, 95, 23));
    EXPECT_EQ (small.getImageList()->getBounds(), juce::Rectangle<int> (205, 0, 50, 50));
    EXPECT_EQ (small.getSlider()->getBounds(), juce::Rectangle<int> (100, 8, 96, 34));
}

TEST (ImageListSliderRows, SelectedNameIsChosenAgainAtEveryUpdate)
{
    ImageListTestArchive archive ({ { "Papers", papers } });
    Panel panel;
    SxLabelImageListSlider row ("paper", nullptr, "Paper", "Papers", "Papers", false, false, "", true, true, false);
    panel.addAndMakeVisible (row);
    juce::String selected ("Rice");
    row.mSelectedItemName = &selected;

    // Positions come from the archive's listing of "Papers", so the test does not depend on the
    // order in which entries were written. indexOf returns the list length for a missing name.
    const auto order = getContentImageNames ("Papers", false);
    auto indexOf = [&] (const char* name) { return (int) (std::find (order.begin(), order.end(), name) - order.begin()); };

    row.update();
    EXPECT_EQ (row.getImageList()->getSelectedIndex(), indexOf ("Rice"));

    // A manual selection of Linen lasts only until the next update, which selects the pointed-to
    // name again.
    row.getImageList()->selectItem (indexOf ("Linen"));
    row.update();
    EXPECT_EQ (row.getImageList()->getSelectedIndex(), indexOf ("Rice"));

    // Changing the string itself is enough, because the row keeps a pointer to it.
    selected = "Kraft";
    row.update();
    EXPECT_EQ (row.getImageList()->getSelectedIndex(), indexOf ("Kraft"));
}

TEST (ImageListSliderRows, ChipRowPassesTheChipAndDualRowsSelectEachList)
{
    ImageListTestArchive archive ({ { "Papers", papers }, { "Borders", papers } });
    Panel panel;
    uint32_t colour = 0;

    struct Reports  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override   { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    } reports;

    SxColorChipImageListSlider chipRow ("paper", nullptr, "Paper", &colour, "Papers", "Papers", false);
    panel.addAndMakeVisible (chipRow);
    chipRow.mControlChangedCallback = &reports;
    // The chip row moves the list 4 px left of the plain row's x 205 and places the 44 px picker
    // at x 151 to 195.
    EXPECT_EQ (chipRow.getImageList()->getBounds(), juce::Rectangle<int> (201, 10, 50, 50));
    EXPECT_EQ (chipRow.mColorPicker->getBounds(), juce::Rectangle<int> (151, 25, 44, 23));
    EXPECT_NE (chipRow.getImageList()->getName(), "paper");   // the list keeps its own name

    auto* selector = chipRow.mColorPicker->getSelector();
    // The colour is set without notification and then the change message is sent by hand.
    // pumpPendingMessages delivers it, as a real drag in the selector would.
    selector->setCurrentColour (juce::Colour (10, 20, 30), juce::dontSendNotification);
    selector->sendChangeMessage();
    pumpPendingMessages();
    // The picked colour is written through the pointer in packed form, and exactly one report
    // names the picker as its sender.
    EXPECT_EQ (colour, packedFromColour (juce::Colour (10, 20, 30)));
    ASSERT_EQ (reports.senders.size(), 1);
    EXPECT_EQ (reports.senders[0], chipRow.mColorPicker);

    SxLabelDualImageListSlider dual ("frames", nullptr, "Frames", "Papers", "Papers", "Borders", "Borders", false);
    panel.addAndMakeVisible (dual);
    // The two 50 px lists sit 60 px apart, ending at 251 like the chip row's list.
    EXPECT_EQ (dual.getFirstList()->getBounds(), juce::Rectangle<int> (141, 10, 50, 50));
    EXPECT_EQ (dual.getSecondList()->getBounds(), juce::Rectangle<int> (201, 10, 50, 50));
    // "Borders" holds the same entries as "Papers", so one listing gives the positions for both
    // lists.
    const auto order = getContentImageNames ("Papers", false);
    dual.setSelectedItemName ("Kraft");
    dual.setSecondSelectedItemName ("Rice");
    EXPECT_EQ (dual.getFirstList()->getSelectedIndex(), (int) (std::find (order.begin(), order.end(), "Kraft") - order.begin()));
    EXPECT_EQ (dual.getSecondList()->getSelectedIndex(), (int) (std::find (order.begin(), order.end(), "Rice") - order.begin()));
}

TEST (ImageListSliderRows, TwoSliderRowReachesBothSliders)
{
    ImageListTestArchive archive ({ { "Papers", papers } });
    Panel panel;
    float first = 0.2f, second = 0.7f;
    SxLabelImageListTwoSliders row ("grain", nullptr, "Grain", "Size", "Papers", "Papers", false);
    panel.addAndMakeVisible (row);
    row.setValuePointer (&first);
    row.setSecondValuePointer (&second);
    // update copies the pointed-to values into the sliders: 0.2 into the first and 0.7 into the
    // second.
    row.update();
    EXPECT_NEAR (row.getSlider()->getValue(), 0.2, 1.0e-6);
    EXPECT_NEAR (row.getSecondSlider()->getValue(), 0.7, 1.0e-6);

    row.setControlEnabled (false);
    // Disabling the row disables the second slider as well.
    EXPECT_FALSE (row.getSecondSlider()->isEnabled());
    EXPECT_EQ (row.getImageList()->getBounds(), juce::Rectangle<int> (200, 7, 50, 50));
}
