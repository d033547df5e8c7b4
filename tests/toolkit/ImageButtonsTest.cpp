/*
 * Tests how the three-slice image button and the colour cell button paint, lay out and respond to
 * state. Each three-slice test builds a SliceStandIns first, which registers solid-colour slice
 * and arrow images under the names the buttons look up. The test then paints a button offscreen
 * with chosen hover and press flags and reads single pixels. The slice colour shows which image
 * set was drawn, and the pixel alpha shows the opacity. The destructor of SliceStandIns clears
 * every registered image, so each test starts from an empty registry.
 */
#include <gtest/gtest.h>

#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxColorButton.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    juce::Image solid (int w, int h, juce::Colour c)
    {
        // The final true makes the image start fully transparent, so any pixel the fill does not
        // reach reads as alpha 0.
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), c);
        return image;
    }

    /** Solid slices: plain ones blue, active ones green, so a pixel tells the set. */
    struct SliceStandIns
    {
        SliceStandIns()
        {
            // Plain and active slices are 12 by 54, twice the 27 px button height that the tests
            // use.
            for (auto* name : SxThreeImageButton::plainSliceNames)
                SxUiImages::registerImage (name, solid (12, 54, plain));

            for (auto* name : SxThreeImageButton::activeSliceNames)
                SxUiImages::registerImage (name, solid (12, 54, active));

            SxUiImages::registerImage ("buttonArrowR", solid (24, 28, juce::Colours::white));
            SxUiImages::registerImage ("buttonArrowR-down", solid (24, 28, juce::Colours::black));
        }

        // Clearing on destruction keeps these images, and the extra ones a test registers, out of
        // the tests that follow.
        ~SliceStandIns()   { SxUiImages::clearRegisteredImages(); }

        // Plain is pure blue and active is pure green, so an opaque pixel shows which set was
        // painted.
        const juce::Colour plain { 0, 0, 255 }, active { 0, 255, 0 };
    };

    template <typename ButtonType>
    juce::Image paint (ButtonType& b, bool over, bool down)
    {
        // Calls paintButton directly on a transparent image of the button's size, so no window or
        // peer is needed and hover and press can be forced.
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        b.paintButton (g, over, down);
        return image;
    }
}

TEST (ThreeImageButton, PicksSetAndOpacityByStateAndStyle)
{
    SliceStandIns art;

    // Each row gives the style and state to set, the hover and press flags for painting, and the
    // expected set and opacity.
    struct Case { bool alternate, enabled, selected, over, down; bool activeSet; float opacity; };
    // Read across the rows: a press without selection already shows the active set, selection
    // always gives full opacity, and hover lifts an unselected plain button from 0.9 to 1.0.
    const Case cases[] = {
        { false, true,  false, false, false, false, 0.9f },
        { false, true,  false, true,  false, false, 1.0f },
        { false, true,  false, false, true,  true,  0.9f },
        { false, true,  true,  false, false, true,  1.0f },
        { false, true,  true,  true,  false, true,  1.0f },
        { false, true,  true,  false, true,  true,  1.0f },
        { true,  true,  false, false, false, true,  0.9f },    // the alternate plain set is the active slices
        { true,  false, false, false, false, false, 0.9f },    // ... until disabled
    };

    for (auto& c : cases)
    {
        SxThreeImageButton button ("b", {}, c.alternate);
        button.setSize (120, 27);
        button.setEnabled (c.enabled);
        button.setSelected (c.selected);

        // (60, 13) is the centre of the 120 by 27 button, inside the middle slice.
        const auto pixel = paint (button, c.over, c.down).getPixelAt (60, 13);
        const auto expected = c.activeSet ? art.active : art.plain;
        // The case's index in the array, found by pointer difference, is streamed with each
        // failure to name the row.
        const int line = (int) (&c - cases);
        // The alpha is compared within one step of 0.9 × 255 ≈ 229.5 or 255, which allows for
        // rounding.
        EXPECT_NEAR (pixel.getAlpha(), c.opacity * 255.0f, 1.0f) << line;
        EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), expected) << line;
    }
}

TEST (ThreeImageButton, CapsTakeHalfTheSliceWidthAndTheMiddleTheRest)
{
    SliceStandIns art;
    // Distinct cap colours let the test find where each cap ends and the middle slice begins.
    SxUiImages::registerImage ("Button_Cyan_Left", solid (12, 54, juce::Colours::red));
    SxUiImages::registerImage ("Button_Cyan_Right", solid (12, 54, juce::Colours::yellow));

    SxThreeImageButton button ("b", {}, false);
    button.setSize (120, 27);
    const auto image = paint (button, true, false);

    const auto rgb = [&] (int x) { return image.getPixelAt (x, 20).withAlpha ((juce::uint8) 255); };
    // Each cap covers 6 px, half of the 12 px slice width: x 0 to 5 on the left and 114 to 119 on
    // the right. The blue middle fills x 6 to 113.
    EXPECT_EQ (rgb (0), juce::Colours::red);
    EXPECT_EQ (rgb (5), juce::Colours::red);
    EXPECT_EQ (rgb (6), art.plain);
    EXPECT_EQ (rgb (113), art.plain);
    EXPECT_EQ (rgb (114), juce::Colours::yellow);
    EXPECT_EQ (rgb (119), juce::Colours::yellow);
}

TEST (ThreeImageButton, AlternateStyleFollowsEnablement)
{
    SliceStandIns art;
    SxThreeImageButton button ("b", "OK", true);
    // With the alternate style, the active slices serve as the plain set only while the button is
    // enabled.
    EXPECT_TRUE (button.plainSetIsActive());
    button.setEnabled (false);
    EXPECT_FALSE (button.plainSetIsActive());
    button.setEnabled (true);
    EXPECT_TRUE (button.plainSetIsActive());

    // Disabled by a parent's walk the framework calls the override too.
    juce::Component parent;
    // addChildComponent leaves the button hidden. Only the enablement passed down from the parent
    // matters here.
    parent.addChildComponent (button);
    parent.setEnabled (false);
    EXPECT_FALSE (button.isEnabled());
    // The button is detached before the locals go out of scope.
    parent.removeChildComponent (&button);
}

TEST (ThreeImageButton, CaptionOnlyWithText)
{
    SliceStandIns art;
    SxThreeImageButton plain ("b", {}, false), titled ("b", "Apply", false);
    EXPECT_EQ (plain.getLabel(), nullptr);
    EXPECT_EQ (plain.getNumChildComponents(), 0);
    ASSERT_NE (titled.getLabel(), nullptr);
    EXPECT_EQ (titled.getLabel()->getName(), "blabel");
    // Both flags start true, so the test proves the getter set both of them to false.
    bool self = true, children = true;
    titled.getLabel()->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    SxRightArrowThreeImageButton next ("n", "Next");
    next.setSize (120, 27);
    ASSERT_NE (next.getLabel(), nullptr);
    // For a 120 by 27 button the caption takes 108 by 25 from the top left, which leaves the right
    // side for the arrow.
    EXPECT_EQ (next.getLabel()->getBounds(), juce::Rectangle<int> (0, 0, 108, 25));
    EXPECT_EQ (next.getLabel()->findColour (juce::Label::textColourId),
               juce::Colour::fromFloatRGBA (0.95f, 0.81f, 0.3f, 1.0f));
}

TEST (ThreeImageButton, ArrowSitsRightAndDimsWhenDisabled)
{
    SliceStandIns art;
    SxRightArrowThreeImageButton next ("n", {});
    next.setSize (120, 27);
    // The 12 by 14 area is half the 24 by 28 arrow image, placed 5 px in from the right edge (103
    // + 12 = 115).
    EXPECT_EQ (next.getArrowArea(), juce::Rectangle<int> (103, 6, 12, 14));

    EXPECT_EQ (paint (next, false, false).getPixelAt (108, 12), juce::Colours::white);
    // When pressed, the arrow comes from the "buttonArrowR-down" image, which is registered black.
    EXPECT_EQ (paint (next, false, true).getPixelAt (108, 12).withAlpha ((juce::uint8) 255), juce::Colours::black);

    next.setEnabled (false);
    const auto dim = paint (next, false, false).getPixelAt (108, 12);
    EXPECT_NEAR (dim.getRed(), 133, 3);       // white at half over the blue slice at 0.9
    // Blue stays at 255 because the blue slice and the white arrow both carry full blue.
    EXPECT_EQ (dim.getBlue(), 255);
}

TEST (ColorButton, RestHoverAndPressColours)
{
    SxColorButton button ("cell", juce::Colour (30, 200, 100), juce::Colours::white, true);
    button.setSize (20, 20);

    struct Case { bool over, down; juce::Colour fill; };
    // The expected hover fill is the base colour shifted by +90 red, −40 green and +50 blue.
    // Pressed, with or without hover, it is shifted by +90, −90 and 0.
    const Case cases[] = { { false, false, { 30, 200, 100 } },
                           { true,  false, { 120, 160, 150 } },
                           { false, true,  { 120, 110, 100 } },
                           { true,  true,  { 120, 110, 100 } } };

    for (auto& c : cases)
    {
        const auto image = paint (button, c.over, c.down);
        EXPECT_EQ (image.getPixelAt (10, 10), c.fill);
        // With a white border colour, the outermost pixel is white and a black line lies one pixel
        // in.
        EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (19, 19), juce::Colours::white);
    }

    // The same hover shift applies here: 0 + 90 = 90, 255 − 40 = 215 and 95 + 50 = 145.
    EXPECT_EQ (SxColorButton::shiftedColour (juce::Colour (0, 255, 95), false), juce::Colour (90, 215, 145));
}

TEST (ColorButton, BorderRules)
{
    SxColorButton blackBorder ("cell", juce::Colour (200, 10, 10), juce::Colours::black, true);
    SxColorButton noBorder ("cell", juce::Colour (200, 10, 10), juce::Colours::white, false);
    SxColorButton clear ("cell", juce::Colours::transparentBlack, juce::Colours::white, true);

    for (auto* b : { &blackBorder, &noBorder, &clear })
        b->setSize (10, 10);

    // With a black border colour there is no extra black line: the fill starts at x = 1.
    auto image = paint (blackBorder, false, false);
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (1, 5), juce::Colour (200, 10, 10));

    image = paint (noBorder, false, false);
    // When the border flag is false, the fill reaches the edge pixel.
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colour (200, 10, 10));

    // A see-through cell has no outline and shows nothing on hover.
    EXPECT_EQ (paint (clear, false, false).getPixelAt (0, 5).getAlpha(), 0);
    // (5, 5) is the centre of the 10 by 10 cell, so hovering draws no highlight there either.
    EXPECT_EQ (paint (clear, true, false).getPixelAt (5, 5).getAlpha(), 0);
}
