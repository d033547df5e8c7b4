/*
 * Checks a row that pairs a label and slider with a colour chip bound to a packed colour word,
 * built by make in its normal or compact form. Broadcasts are driven through the chip's selector.
 * Owner records the sender, the bound word and the chip colour at each report, so the tests can
 * see the order of writes and callbacks. The packing puts alpha in the low byte, then red, green
 * and blue, so packed (200, 100, 50, 255) is 0x3264C8FF.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/controls/SxColorChipSelectionSlider.h"

namespace
{
    uint32_t packed (int r, int g, int b, int a)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    /** Records each report together with the bound colour and the chip colour it
        finds at that moment. */
    struct Owner  : SxControlChangedCallback
    {
        // Reads the bound word and the chip at report time, so bound and chip must be set before
        // any report arrives; make sets both.
        void controlChanged (juce::Component* sender) override
        {
            senders.push_back (sender);
            boundSeen.push_back (*bound);
            chipSeen.push_back (chip->getColor());
        }

        uint32_t* bound = nullptr;
        SxColorPicker* chip = nullptr;
        std::vector<juce::Component*> senders;
        std::vector<uint32_t> boundSeen, chipSeen;
    };

    struct ChipSliderTest  : ::testing::Test
    {
        // Assigning row destroys any earlier row, so a caller that runs make twice detaches the
        // old row from panel first, as the layout test does; owner.chip follows the new row's
        // picker.
        void make (bool compact)
        {
            row = std::make_unique<SxColorChipSelectionSlider> ("imageAgeSlider", nullptr, "Image Age", &colour,
                                                                false, compact);
            panel.setSize (256, 100);
            panel.addAndMakeVisible (*row);
            owner.bound = &colour;
            owner.chip = row->mColorPicker;
        }

        ~ChipSliderTest() override
        {
            if (row != nullptr)
                panel.removeChildComponent (row.get());
        }

        // The colour is set without notifying and then one change message is sent, so each call
        // yields a single broadcast rather than a second one from setCurrentColour; the message is
        // delivered through the message loop, hence the pump.
        void broadcast (juce::Colour c)
        {
            auto* selector = row->mColorPicker->getSelector();
            selector->setCurrentColour (c, juce::dontSendNotification);
            selector->sendChangeMessage();
            pumpPendingMessages();
        }

        uint32_t colour = packed (200, 100, 50, 255);
        // Bound to the slider only in the defaults test, which checks that update leaves it
        // unchanged.
        float strength = 0.25f;
        juce::Component panel;
        std::unique_ptr<SxColorChipSelectionSlider> row;
        Owner owner;
    };
}

TEST_F (ChipSliderTest, LaysOutBothFormsFortyFourPixelsHigh)
{
    struct Case { bool compact; juce::Rectangle<int> label, slider, chip; };
    // The compact form moves the label down 5 px, starts a narrower slider at x 60 and lifts the
    // chip by 10 px, while the row stays 44 px high in both forms.
    const Case cases[] = { { false, { 0, 0, 190, 23 }, { 5, 10, 201, 34 }, { 211, 16, 44, 23 } },
                           { true,  { 0, 5, 190, 23 }, { 60, 0, 136, 34 }, { 211, 6, 44, 23 } } };

    for (const auto& c : cases)
    {
        if (row != nullptr)
            panel.removeChildComponent (row.get());

        make (c.compact);
        SCOPED_TRACE (c.compact ? "compact" : "normal");
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 256, 44));
        EXPECT_EQ (row->getLabel()->getBounds(), c.label);
        EXPECT_EQ (row->getSlider()->getBounds(), c.slider);
        EXPECT_EQ (row->mColorPicker->getBounds(), c.chip);
        EXPECT_EQ (row->mColorPicker->getName(), "imageAgeSliderColor");
        EXPECT_EQ (row->getLabel()->getName(), "SxLabelSliderLabel");
        // Both flags start true, so a call that left them untouched would fail the check.
        bool self = true, children = true;
        row->getLabel()->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children);
    }
}

TEST_F (ChipSliderTest, ShowsItsDefaultsUntilTheFirstUpdateAndThenTheBoundValuesSilently)
{
    make (false);
    row->setValuePointer (&strength);
    row->mControlChangedCallback = &owner;

    // Before update the chip and slider show fixed defaults, not the bound colour and strength.
    EXPECT_EQ (row->mColorPicker->getColor(), packed (135, 206, 250, 255));
    EXPECT_DOUBLE_EQ (row->getSlider()->getValue(), 0.5);

    // update copies the bound values into the controls without reporting and without writing back
    // to colour or strength.
    row->update();
    pumpPendingMessages();
    EXPECT_EQ (row->mColorPicker->getColor(), colour);
    EXPECT_NEAR (row->getSlider()->getValue(), 0.25, 1e-9);
    EXPECT_TRUE (owner.senders.empty());
    EXPECT_EQ (colour, packed (200, 100, 50, 255));
    EXPECT_FLOAT_EQ (strength, 0.25f);
}

TEST_F (ChipSliderTest, EveryBroadcastWritesTheBoundColourBeforeTheCallbackAndThenUpdates)
{
    make (false);
    row->mControlChangedCallback = &owner;

    // Alpha is off: the written colour is opaque whatever the selector holds.
    broadcast (juce::Colour (10, 20, 30).withAlpha ((juce::uint8) 0x40));
    ASSERT_EQ (owner.senders.size(), 1u);
    EXPECT_EQ (owner.senders[0], row.get());
    // boundSeen is captured inside the callback, so this shows the colour was written before the
    // owner heard of it; the selector's alpha of 0x40 became 255.
    EXPECT_EQ (owner.boundSeen[0], packed (10, 20, 30, 255));
    EXPECT_EQ (colour, packed (10, 20, 30, 255));
    EXPECT_EQ (row->mColorPicker->getChipColour(), juce::Colour (10, 20, 30));

    // Unlike the composites, the row reports the same colour again.
    broadcast (juce::Colour (10, 20, 30));
    EXPECT_EQ (owner.senders.size(), 2u);

    // Without a callback the colour is still written.
    row->mControlChangedCallback = nullptr;
    broadcast (juce::Colour (1, 2, 3));
    EXPECT_EQ (colour, packed (1, 2, 3, 255));
    EXPECT_EQ (owner.senders.size(), 2u);

    // A replaced binding is the one written from then on; null is refused.
    uint32_t other = 0;
    // setColorValuePointer redirects later writes, and the old word keeps the last value written
    // to it.
    row->setColorValuePointer (&other);
    broadcast (juce::Colour (4, 5, 6));
    EXPECT_EQ (other, packed (4, 5, 6, 255));
    EXPECT_EQ (colour, packed (1, 2, 3, 255));
}

TEST_F (ChipSliderTest, DisablingReachesTheSliderOnly)
{
    make (false);
    // Only the slider is disabled; the chip and its picker stay usable.
    row->setControlEnabled (false);
    EXPECT_FALSE (row->getSlider()->isEnabled());
    EXPECT_TRUE (row->mColorPicker->isEnabled());
    EXPECT_TRUE (row->mColorPicker->isPickerEnabled());
}
