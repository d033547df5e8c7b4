#include "PresetTestSupport.h"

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
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Patinelle");
    strip.addButton (other, other, SxUiImages::get ("butn-style-bar-l-active_mac"), "Antique");
    strip.addButton (last, last, SxUiImages::get ("butn-style-bar-active_mac"), "Faded");
    strip.layoutButtons();

    // Image buttons hit-test against where they last painted their image.
    EXPECT_TRUE (pumpUntilPainted (window));

    EXPECT_EQ (107, strip.getTileWidth());
    EXPECT_EQ (28, strip.getTileHeight());
    ASSERT_NE (nullptr, strip.getRowContainer());
    EXPECT_EQ (juce::Rectangle<int> ((600 - 321) / 2, 0, 321, 28), strip.getRowContainer()->getBounds());
    EXPECT_EQ (juce::Rectangle<int> (214, 0, 107, 28), strip.getTile (2)->getBounds());
    EXPECT_EQ (juce::String ("2"), strip.getTile (2)->getName());

    // Tile 0 is selected by the layout itself, silently, and shows its pressed image.
    EXPECT_EQ (0, strip.getSelectedIndex());
    EXPECT_TRUE (recorder.reports.isEmpty());
    EXPECT_TRUE (strip.getTile (0)->getNormalImage().isValid());

    MouseDriver mouse (window);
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
    EXPECT_EQ (juce::Array<int> ({ 2, 1, 1 }), recorder.reports);

    window.removeChildComponent (&strip);
}

TEST (PresetSegmentController, AStripWithoutTilesSelectsNothing)
{
    PresetSegmentController strip (true);
    strip.setBounds (0, 0, 300, 28);
    strip.layoutButtons();
    EXPECT_EQ (nullptr, strip.getSelectedTile());
    strip.selectButton (0);
    strip.selectButton (-1);
    EXPECT_EQ (nullptr, strip.getSelectedTile());
}
