/*
 * Renders the look-and-feel classes into transparent ARGB canvases and samples single pixels. The
 * tests cover popup-menu backgrounds, highlighted and inactive menu items, separators, tooltip
 * size and drawing, and the default typeface. Each Graphics object is scoped so that drawing ends
 * before the image is read or replaced.
 */
#include <gtest/gtest.h>

#include "toolkit/base/SxDefaultTypeface.h"
#include "toolkit/base/SxLookAndFeels.h"

namespace
{
    // The true flag clears the image, so any pixel not painted has alpha 0.
    juce::Image canvas (int w, int h)    { return juce::Image (juce::Image::ARGB, w, h, true); }
}

TEST (LookAndFeels, MenuBackgrounds)
{
    SxMainLookAndFeel mainLook;
    SxMainWindowLookAndFeel windowLook;

    auto image = canvas (100, 40);
    {
        juce::Graphics g (image);
        mainLook.drawPopupMenuBackground (g, 100, 40);
    }

    const auto white = juce::Colours::white;
    // The main look's background is white, with a translucent stripe over it at rows 3 and 6 but
    // not row 1. It is grey 102 at both side edges.
    const auto stripe = white.overlaidWith (juce::Colour (0x2badd8e6));
    EXPECT_EQ (image.getPixelAt (50, 1), white);
    EXPECT_EQ (image.getPixelAt (50, 3), stripe);
    EXPECT_EQ (image.getPixelAt (50, 6), stripe);
    EXPECT_EQ (image.getPixelAt (0, 20), juce::Colour (102, 102, 102));
    EXPECT_EQ (image.getPixelAt (99, 20), juce::Colour (102, 102, 102));

    // A fresh canvas keeps the main look's pixels out of the window look's check.
    image = canvas (100, 40);
    {
        juce::Graphics g (image);
        windowLook.drawPopupMenuBackground (g, 100, 40);
    }
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (64, 64, 64));
    EXPECT_EQ (image.getPixelAt (50, 3), juce::Colour (64, 64, 64));
}

TEST (LookAndFeels, WindowMenuHighlightCoversTallItems)
{
    SxMainWindowLookAndFeel look;

    // The heights range from a short item to a 400-pixel one, to show that the highlight covers
    // the full height every time.
    for (int h : { 13, 23, 400 })
    {
        const int w = 600;
        auto image = canvas (w, h);
        {
            juce::Graphics g (image);
            // Using JUCE's argument order, this draws an active, highlighted item that is not a
            // separator.
            look.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, true, false, false, "Open", {}, nullptr, nullptr);
        }

        int brightest = 0;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Every pixel is opaque, so nothing in the item area is left unpainted.
                ASSERT_EQ (p.getAlpha(), 255) << h;
                brightest = juce::jmax (brightest, (int) p.getRed());
            }

        // The bottom-right and top corner pixels are grey 94, and the brightest red channel
        // anywhere is 245.
        EXPECT_EQ (image.getPixelAt (w - 1, h - 1), juce::Colour (94, 94, 94)) << h;
        EXPECT_EQ (image.getPixelAt (1, 0), juce::Colour (94, 94, 94)) << h;
        EXPECT_EQ (brightest, 245) << h;
    }
}

TEST (LookAndFeels, InactiveItemsFadeAndSeparatorsDrawTwoLines)
{
    SxMainLookAndFeel look;
    const juce::Colour black = juce::Colours::black;

    const auto darkest = [&look, &black] (bool active)
    {
        auto image = canvas (200, 23);
        juce::Graphics g (image);
        // An active or inactive ticked item, not highlighted, with black text. The result is the
        // highest alpha found.
        look.drawPopupMenuItem (g, { 0, 0, 200, 23 }, false, active, false, true, false, "MMMM", {}, nullptr, &black);
        int most = 0;

        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 200; ++x)
                most = juce::jmax (most, (int) image.getPixelAt (x, y).getAlpha());

        return most;
    };

    EXPECT_EQ (darkest (true), 255);
    // Inactive text peaks near 77 of 255, about 30 percent of full alpha.
    EXPECT_NEAR (darkest (false), 77, 2);

    auto image = canvas (100, 10);
    {
        juce::Graphics g (image);
        // The separator flag is set. In a 10-pixel item, rows 5 and 6 are painted and row 2 is
        // left clear.
        look.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, "hidden", {}, nullptr, nullptr);
    }
    EXPECT_GT (image.getPixelAt (50, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (50, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 2).getAlpha(), 0);
}

TEST (LookAndFeels, TooltipsWrapAt300AndGrowBy8)
{
    // The typeface is installed before measuring, so sizes come from it.
    SxDefaultTypeface::install();
    SxMainLookAndFeel look;

    const auto shortSize = look.getTooltipSize ("Reset");
    const auto longText = juce::String ("Drag the picture to move it, pinch to zoom, and double-click to fit it into the window again.");
    const auto longSize = look.getTooltipSize (longText);

    EXPECT_LT (shortSize.getWidth(), 100);
    // Text wraps at 300 and 8 is added, so no tooltip is wider than 308.
    EXPECT_LE (longSize.getWidth(), 308);
    EXPECT_GT (longSize.getHeight(), shortSize.getHeight());

    // The same bold 13-point layout, balanced at a width of 300, is rebuilt here to check that the
    // tooltip size is exactly the layout size + 8 in each dimension.
    juce::AttributedString s;
    s.append (longText, juce::Font (13.0f, juce::Font::bold));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 300.0f);
    EXPECT_EQ (longSize.getWidth(), (int) (layout.getWidth() + 8.0f));
    EXPECT_EQ (longSize.getHeight(), (int) (layout.getHeight() + 8.0f));

    auto image = canvas (longSize.getWidth(), longSize.getHeight());
    {
        juce::Graphics g (image);
        look.drawTooltip (g, longText, longSize.getWidth(), longSize.getHeight());
    }
    // The corner pixels are white and the pixel inside them at (1, 1) is grey 66.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (66, 66, 66));
    EXPECT_EQ (image.getPixelAt (longSize.getWidth() - 1, longSize.getHeight() - 1), juce::Colours::white);
}

TEST (LookAndFeels, DefaultTypefaceIsDejaVuSans)
{
    // install reports success before the font name is checked.
    ASSERT_TRUE (SxDefaultTypeface::install());
    SxMainLookAndFeel look;
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (12.0f))->getName(), "DejaVu Sans");
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "DejaVu Sans");
}
