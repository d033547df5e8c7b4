/*
 * Tests PresetSegmentController, a row of image tiles used as tabs. It checks tile sizes and
 * centring, the silent first selection, one report per click on another tile, no reports while the
 * strip is disabled, an empty strip, and caption contrast on disabled tiles. Recorder collects
 * each segmentSelected index and checks that the strip and tile pointers are never null. Tiles are
 * added with addButton and placed by layoutButtons. A paint is pumped before any click, because
 * image buttons hit-test where they last drew.
 */
#include "PresetTestSupport.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
    struct Recorder : PresetSegmentControllerCallback
    {
        void segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile) override
        {
            reports.add (index);
            EXPECT_NE (nullptr, strip);
            EXPECT_NE (nullptr, tile);
        }

        juce::Array<int> reports;
    };

    // Returns a component's centre in window coordinates, as MouseDriver expects.
    juce::Point<int> centreOf (DesktopWindow& w, juce::Component& c)
    {
        return w.getLocalPoint (&c, c.getLocalBounds().getCentre());
    }
}

TEST (PresetSegmentController, TabImagesGiveHalfSizeTilesInACentredRowAndClicksReportOnce)
{
    registerBrowserImages();
    DesktopWindow window (600, 100);
    FakeToolkitHost toolkit (&window);
    Recorder recorder;

    PresetSegmentController strip (true);
    strip.setBounds (0, 0, 600, 28);
    window.addAndMakeVisible (strip);
    strip.callback = &recorder;

    const auto other = SxUiImages::get ("butn-style-bar-l_mac");
    const auto last = SxUiImages::get ("butn-style-bar_mac");
    // The first two tiles use the left artwork and the last tile the plain artwork, each with its
    // own active image.
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Patinelle");
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Antique");
    strip.addButton (last, last, SxUiImages::get ("butn-style-bar-active_mac"), "Faded");
    strip.layoutButtons();

    // Image buttons hit-test against where they last painted their image.
    EXPECT_TRUE (pumpUntilPainted (window));

    // The registered artwork is 214 by 56, so tiles are 107 by 28; three tiles make a 321-wide
    // row, centred at x 139 in 600 pixels.
    EXPECT_EQ (107, strip.getTileWidth());
    EXPECT_EQ (28, strip.getTileHeight());
    ASSERT_NE (nullptr, strip.getRowContainer());
    EXPECT_EQ (juce::Rectangle<int> ((600 - 321) / 2, 0, 321, 28), strip.getRowContainer()->getBounds());
    // Tile 2 starts at 2 times 107, which is 214, inside the row container.
    EXPECT_EQ (juce::Rectangle<int> (214, 0, 107, 28), strip.getTile (2)->getBounds());
    // Tiles are named by their index, not by their caption.
    EXPECT_EQ (juce::String ("2"), strip.getTile (2)->getName());

    // Tile 0 is selected by the layout itself, silently, and shows its pressed image.
    EXPECT_EQ (0, strip.getSelectedIndex());
    EXPECT_TRUE (recorder.reports.isEmpty());
    EXPECT_TRUE (strip.getTile (0)->getNormalImage().isValid());

    MouseDriver mouse (window);
    // Clicking the tile that is already selected reports nothing.
    mouse.click (centreOf (window, *strip.getTile (0)));      // already selected
    EXPECT_TRUE (recorder.reports.isEmpty());

    mouse.click (centreOf (window, *strip.getTile (2)));
    EXPECT_EQ (juce::Array<int> ({ 2 }), recorder.reports);
    EXPECT_EQ (2, strip.getSelectedIndex());

    strip.setEnabled (false);
    mouse.click (centreOf (window, *strip.getTile (1)));
    EXPECT_EQ (juce::Array<int> ({ 2 }), recorder.reports);
    EXPECT_EQ (2, strip.getSelectedIndex());

    strip.setEnabled (true);
    mouse.click (centreOf (window, *strip.getTile (1)));
    EXPECT_EQ (juce::Array<int> ({ 2, 1 }), recorder.reports);

    // Selecting without a report gives the previous tile its own images back.
    strip.selectButton (0);
    EXPECT_EQ (0, strip.getSelectedIndex());
    EXPECT_EQ (juce::Array<int> ({ 2, 1 }), recorder.reports);
    mouse.click (centreOf (window, *strip.getTile (1)));
    // selectButton moved the selection away, so clicking tile 1 again reports it a second time.
    EXPECT_EQ (juce::Array<int> ({ 2, 1, 1 }), recorder.reports);

    window.removeChildComponent (&strip);
}

TEST (PresetSegmentController, AStripWithoutTilesSelectsNothing)
{
    PresetSegmentController strip (true);
    strip.setBounds (0, 0, 300, 28);
    // Laying out and selecting in an empty strip, even at index -1, must leave nothing selected
    // without failing.
    strip.layoutButtons();
    EXPECT_EQ (nullptr, strip.getSelectedTile());
    strip.selectButton (0);
    strip.selectButton (-1);
    EXPECT_EQ (nullptr, strip.getSelectedTile());
}

TEST (PresetSegmentController, ADisabledStripsCaptionsReadAtThreeToOneOnTheRealTiles)
{
    // Clears the registered test images so that the real artwork from the resource store is drawn.
    SxUiImages::clearRegisteredImages();
    SxUiImages::useResourceStore();
    DesktopWindow window (600, 100);
    FakeToolkitHost toolkit (&window);

    PresetSegmentController strip (true);
    strip.setBounds (0, 0, 600, 28);
    window.addAndMakeVisible (strip);
    const auto other = SxUiImages::get ("butn-style-bar-l_mac");
    const auto last = SxUiImages::get ("butn-style-bar_mac");
    // Confirms that the resource store really provides the artwork before any contrast is
    // measured.
    ASSERT_TRUE (other.isValid() && last.isValid());
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Ostrelle");
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Antique Photo");
    strip.addButton (last, last, SxUiImages::get ("butn-style-bar-active_mac"), "Faded Time");
    strip.layoutButtons();
    strip.setEnabled (false);

    // WCAG contrast of the brightest caption pixel against the tile's commonest colour.
    const auto luminance = [] (juce::Colour c)
    {
        // Linearises an sRGB channel for the relative luminance formula.
        const auto channel = [] (float v) { return v <= 0.04045f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * channel (c.getFloatRed()) + 0.7152f * channel (c.getFloatGreen()) + 0.0722f * channel (c.getFloatBlue());
    };

    // Tile 0 is selected after layout, so only the unselected tiles 1 and 2 are measured.
    for (int index : { 1, 2 })
    {
        auto* tile = strip.getTile (index);
        // Over the browser's bar, as the window shows it.
        juce::Image shot (juce::Image::RGB, tile->getWidth(), tile->getHeight(), true);
        {
            juce::Graphics g (shot);
            // The stretch image is drawn first as the bar behind the tile, and the tile's snapshot
            // goes on top.
            g.drawImage (SxUiImages::get ("butn-style-bar-stretch_mac"), shot.getBounds().toFloat());
            g.drawImageAt (tile->createComponentSnapshot (tile->getLocalBounds(), true, 1.0f), 0, 0);
        }

        // Counting each exact ARGB value finds the commonest colour, which is taken as the tile's
        // background.
        std::map<juce::uint32, int> counts;
        float brightest = 0.0f;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
            {
                const auto c = shot.getPixelAt (x, y);
                ++counts[c.getARGB()];
                brightest = juce::jmax (brightest, luminance (c));
            }

        const auto background = std::max_element (counts.begin(), counts.end(),
                                                   [] (auto& a, auto& b) { return a.second < b.second; })->first;
        // Contrast is the lighter luminance plus 0.05 over the darker plus 0.05; white on black
        // gives 1.05 / 0.05 = 21.
        const float ratio = (brightest + 0.05f) / (luminance (juce::Colour (background)) + 0.05f);
        EXPECT_GE (ratio, 3.0f) << "tile " << index;
    }

    strip.setEnabled (true);
    // Re-enabling the strip restores the caption's text colour to 72, 72, 72.
    EXPECT_EQ (strip.getTile (1)->getChildren()[0]->findColour (juce::Label::textColourId), juce::Colour (72, 72, 72));
}
