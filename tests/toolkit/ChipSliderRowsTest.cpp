/*
 * Tests the colour chip slider rows: their layout inside a 300 wide panel, how each chip writes
 * into the colour it is bound to, and which component a row reports to its change callback. pick()
 * acts like a user choice by setting a chip's selector colour silently and then broadcasting, so
 * the row runs its normal change path. Rows are bound to plain uint32_t and float variables, and
 * the tests read those after each pick or update. ThumbPicture registers the slider thumb image
 * for the duration of a test.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ToolkitTestSupport.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxColorChipSliderRows.h"
#include "toolkit/controls/SxOffsetControl.h"

namespace
{
    // Packs the colour the same way the rows' bound colours are compared below, so results check
    // as plain integers.
    uint32_t packedRgb (int r, int g, int b)
    {
        return packedFromColour (juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b));
    }

    struct Reports  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override   { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    };

    /** Lets the chip broadcast a colour, as its selector does when the user picks one. */
    void pick (SxColorPicker* chip, juce::Colour c)
    {
        auto* selector = chip->getSelector();
        // Setting silently and then sending the change message gives exactly one broadcast; change
        // messages are delivered asynchronously, hence the pump.
        selector->setCurrentColour (c, juce::dontSendNotification);
        selector->sendChangeMessage();
        pumpPendingMessages();
    }

    struct Panel  : juce::Component
    {
        Panel()     { setSize (300, 80); }

        ~Panel() override
        {
            // Detaches any children still attached before the panel itself goes.
            while (getNumChildComponents() > 0)
                removeChildComponent (0);
        }
    };

    struct ThumbPicture
    {
        // Registered for the test's lifetime and cleared afterwards so no other test sees it.
        ThumbPicture()      { SxUiImages::registerImage ("ui_slider_thumb_phone", solidImage (38, 38, { 255, 0, 255 })); }
        ~ThumbPicture()     { SxUiImages::clearRegisteredImages(); }
    };
}

TEST (ChipSliderRows, LayOutAsGiven)
{
    ThumbPicture thumb;
    Panel panel;
    uint32_t c1 = 0, c2 = 0;

    SxLabelSliderColorPickerRoundSlider round ("shadow", nullptr, "Shadow", &c1, false);
    SxLabelSliderDualColorPickerRoundSlider dualRound ("glow", nullptr, "Glow", &c1, &c2, false);
    SxColorChipDualSelectionSlider dualSlider ("tint", nullptr, "Tint", "Amount", &c1, false);
    SxTwoColorChipSelectionSlider twoChips ("gradient", nullptr, "Gradient", &c1, &c2, false);

    for (juce::Component* row : { (juce::Component*) &round, (juce::Component*) &dualRound,
                                  (juce::Component*) &dualSlider, (juce::Component*) &twoChips })
        panel.addAndMakeVisible (row);

    // The round row takes 295 of the panel's 300 width and is 51 high.
    EXPECT_EQ (round.getBounds(), juce::Rectangle<int> (0, 0, 295, 51));
    EXPECT_EQ (round.getOffsetControl()->getBounds(), juce::Rectangle<int> (295 - 109, 0, 54, 54));
    EXPECT_EQ (round.getSlider()->getBounds(), juce::Rectangle<int> (5, 21, 295 - 115, 20));
    // Chips are 44 by 23, and the chip is named after the row plus "Color".
    EXPECT_EQ (round.mColorPicker->getBounds(), juce::Rectangle<int> (245, 17, 44, 23));
    EXPECT_EQ (round.mColorPicker->getName(), "shadowColor");

    // With a second chip the slider is another 48 px narrower (163 - 115), and the pad moves left
    // to x 142.
    EXPECT_EQ (dualRound.getSlider()->getBounds(), juce::Rectangle<int> (5, 21, 295 - 163, 20));
    EXPECT_EQ (dualRound.getOffsetControl()->getBounds(), juce::Rectangle<int> (142, 0, 54, 54));
    EXPECT_EQ (dualRound.mColorPicker->getBounds(), juce::Rectangle<int> (201, 17, 44, 23));
    // The two chips sit 5 px apart: 201 + 44 + 5 = 250.
    EXPECT_EQ (dualRound.mSecondColorPicker->getBounds(), juce::Rectangle<int> (250, 17, 44, 23));
    EXPECT_EQ (dualRound.mSecondColorPicker->getName(), "glowColor2");

    // (300 - 5 - 45) / 2 = 125, so the first slider starts at x 5 with width 120 and the second at
    // x 130 with width 115.
    const int half = (300 - 5 - 45) / 2;
    EXPECT_EQ (dualSlider.getBounds(), juce::Rectangle<int> (0, 0, 300, 44));
    EXPECT_EQ (dualSlider.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, half - 5, 34));
    EXPECT_EQ (dualSlider.getSecondSlider()->getBounds(), juce::Rectangle<int> (half + 5, 10, half - 10, 34));
    EXPECT_EQ (dualSlider.mColorPicker->getBounds(), juce::Rectangle<int> (250, 16, 44, 23));

    EXPECT_EQ (twoChips.getBounds(), juce::Rectangle<int> (0, 0, 295, 44));
    // Here the chips are 10 px apart: 192 + 44 + 10 = 246.
    EXPECT_EQ (twoChips.mColorPicker->getBounds(), juce::Rectangle<int> (192, 12, 44, 23));
    EXPECT_EQ (twoChips.mSecondColorPicker->getBounds(), juce::Rectangle<int> (246, 12, 44, 23));

    // Until the first update every chip shows light sky blue.
    EXPECT_EQ (twoChips.mSecondColorPicker->getColor(), packedRgb (135, 206, 250));
}

TEST (ChipSliderRows, DualRoundRowsRouteEachChipToItsOwnColour)
{
    ThumbPicture thumb;

    // The row names include different casings of Color2, and each chip must still write only its
    // own colour.
    for (const char* name : { "rowX", "myColor2Row", "COLOR2" })
    {
        SCOPED_TRACE (name);
        Panel panel;
        uint32_t c1 = packedRgb (1, 1, 1), c2 = packedRgb (2, 2, 2);
        SxLabelSliderDualColorPickerRoundSlider row (name, nullptr, "Glow", &c1, &c2, false);
        panel.addAndMakeVisible (row);
        Reports reports;
        row.mControlChangedCallback = &reports;

        pick (row.mColorPicker, juce::Colour (200, 10, 10));
        EXPECT_EQ (c1, packedRgb (200, 10, 10));
        EXPECT_EQ (c2, packedRgb (2, 2, 2));

        pick (row.mSecondColorPicker, juce::Colour (10, 200, 10));
        EXPECT_EQ (c1, packedRgb (200, 10, 10));
        EXPECT_EQ (c2, packedRgb (10, 200, 10));

        // The chip itself is the sender, and the chips show the bound colours after.
        ASSERT_EQ (reports.senders.size(), 2);
        EXPECT_EQ (reports.senders[0], row.mColorPicker);
        EXPECT_EQ (reports.senders[1], row.mSecondColorPicker);
        EXPECT_EQ (row.mSecondColorPicker->getColor(), c2);
    }
}

TEST (ChipSliderRows, SingleChipRowsWriteTheirColourAndReportTheRow)
{
    ThumbPicture thumb;
    Panel panel;
    uint32_t colour = 0, second = packedRgb (9, 9, 9);
    float amount = 0.25f;

    SxLabelSliderColorPickerRoundSlider round ("shadow", nullptr, "Shadow", &colour, false);
    SxColorChipDualSelectionSlider dualSlider ("tint", nullptr, "Tint", "Amount", &colour, false);
    panel.addAndMakeVisible (round);
    panel.addAndMakeVisible (dualSlider);
    dualSlider.setSecondValuePointer (&amount);

    for (auto pair : { std::make_pair ((SxSlider*) &round, round.mColorPicker),
                       std::make_pair ((SxSlider*) &dualSlider, dualSlider.mColorPicker) })
    {
        Reports reports;
        // The callbacks are cleared at the end of each pass, so each Reports sees only its own
        // pick and no row is left pointing at a destroyed Reports.
        round.mControlChangedCallback = &reports;
        dualSlider.mControlChangedCallback = &reports;
        colour = 0;
        pick (pair.second, juce::Colour (30, 60, 90));
        EXPECT_EQ (colour, packedRgb (30, 60, 90));
        ASSERT_EQ (reports.senders.size(), 1);
        // Single-chip rows report the row itself, not the chip.
        EXPECT_EQ (reports.senders[0], pair.first);
        round.mControlChangedCallback = nullptr;
        dualSlider.mControlChangedCallback = nullptr;
    }

    EXPECT_NEAR (dualSlider.getSecondSlider()->getValue(), 0.25, 1.0e-6);   // the update reached both sliders

    // Disabling the row disables both of its sliders.
    dualSlider.setControlEnabled (false);
    EXPECT_FALSE (dualSlider.getSlider()->isEnabled());
    EXPECT_FALSE (dualSlider.getSecondSlider()->isEnabled());
    juce::ignoreUnused (second);
}

TEST (ChipSliderRows, TwoChipRowReportsEvenAForeignSenderWithoutWriting)
{
    Panel panel;
    uint32_t c1 = packedRgb (1, 1, 1), c2 = packedRgb (2, 2, 2);
    SxTwoColorChipSelectionSlider row ("gradient", nullptr, "Gradient", &c1, &c2, false);
    panel.addAndMakeVisible (row);
    Reports reports;
    row.mControlChangedCallback = &reports;

    pick (row.mSecondColorPicker, juce::Colour (5, 6, 7));
    EXPECT_EQ (c2, packedRgb (5, 6, 7));
    EXPECT_EQ (c1, packedRgb (1, 1, 1));

    juce::Component stranger;
    // Called directly with a component that is neither chip: nothing is written, yet the row is
    // still reported.
    row.colorPickerChanged (&stranger, packedRgb (99, 99, 99));
    EXPECT_EQ (c1, packedRgb (1, 1, 1));
    EXPECT_EQ (c2, packedRgb (5, 6, 7));
    ASSERT_EQ (reports.senders.size(), 2);
    EXPECT_EQ (reports.senders[1], &row);
    EXPECT_EQ (row.mColorPicker->getColor(), c1);   // the update showed the bound colours
}

TEST (ChipSliderRows, RoundRowUpdateMovesItsPad)
{
    ThumbPicture thumb;
    Panel panel;
    uint32_t colour = packedRgb (40, 50, 60);
    float angle = 0.0f, distance = 1.0f;
    SxLabelSliderColorPickerRoundSlider row ("shadow", nullptr, "Shadow", &colour, false);
    panel.addAndMakeVisible (row);
    auto* pad = row.getOffsetControl();
    pad->setAnglePointer (&angle);
    pad->setDistancePointer (&distance);
    // The round row's pad has its popup turned on.
    EXPECT_TRUE (pad->showPopup);

    // update reads the bound angle, distance and colour into the pad and the chip.
    row.update();
    EXPECT_NEAR (pad->getAngle(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (pad->getDistance(), 1.0f, 1.0e-4f);
    EXPECT_EQ (row.mColorPicker->getColor(), colour);
}
