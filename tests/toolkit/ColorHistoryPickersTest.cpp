/*
 * Checks the colour-history picker row and the pro selector against a ColorHistoryAddon whose
 * settings live in a ScopedHome. PickerScene loads the history, seeds it with two colours and
 * binds the row to bound. It also hands reports to the row as owner and points the palette folder
 * into the temporary home, so saved palettes stay there. Cell clicks, palette saves and chosen
 * palettes each flow into the bound word, the history or the owner's count, and the tests check
 * those effects. Colours are packed as alpha, red, green and blue from the low byte up.
 */
#include <gtest/gtest.h>

#include "../common/ScopedHome.h"
#include "ToolkitTestSupport.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxColorButton.h"
#include "toolkit/controls/SxColorHistoryPickers.h"
#include "toolkit/controls/SxColorPalettes.h"
#include "toolkit/controls/SxColourSelectorBase.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    uint32_t packedRgba (int r, int g, int b, int a = 255)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    struct Reports  : SxControlChangedCallback
    {
        void controlChanged (juce::Component*) override     { ++count; }
        int count = 0;
    };

    struct PickerScene
    {
        // The history is loaded first, so the seeded colours replace whatever the load produced.
        PickerScene()
        {
            history.loadFromSettingsFile();
            history.setColors ({ packedRgba (200, 10, 10), packedRgba (10, 200, 10) });
            panel.setSize (256, 220);
            row = std::make_unique<SxLabelColorPickerWithColorHistory> ("tint", "Tint", &history, &bound, false);
            panel.addAndMakeVisible (*row);
            row->owner = &reports;
            row->paletteFolder = home.folder.getFolder().getChildFile ("palettes");
        }

        // Detaches the row before the members are destroyed; home is declared first, so it
        // outlives the history and the row.
        ~PickerScene()     { panel.removeChildComponent (row.get()); }

        ScopedHome home;
        FakeToolkitHost host;
        ColorHistoryAddon history;
        uint32_t bound = packedRgba (1, 2, 3);
        Reports reports;
        juce::Component panel;
        std::unique_ptr<SxLabelColorPickerWithColorHistory> row;
    };
}

TEST (SxLabelColorPickerWithColorHistory, ShowsTheWholeHistoryAndPicksCells)
{
    PickerScene scene;
    auto& row = *scene.row;
    // Cells are 20 px squares stepping 24 px across and 28 px down; cell 26 sits at column 8 of
    // row 2, which fits nine cells to a row.
    EXPECT_EQ (row.getCell (0)->getBounds(), juce::Rectangle<int> (10, 90, 20, 20));
    EXPECT_EQ (row.getCell (26)->getBounds(), juce::Rectangle<int> (10 + 24 * 8, 90 + 28 * 2, 20, 20));
    // Only the two seeded cells hold colours; filled cells get a black border and empty ones a
    // transparent border.
    EXPECT_EQ (row.getCell (1)->getBorderColour(), juce::Colours::black);
    EXPECT_EQ (row.getCell (5)->getBorderColour(), juce::Colours::transparentBlack);
    EXPECT_TRUE (row.getPaletteNameLabel()->isVisible());

    row.getCell (5)->triggerClick();   // an empty cell: nothing
    pumpPendingMessages();
    EXPECT_EQ (scene.bound, packedRgba (1, 2, 3));

    row.getCell (1)->triggerClick();
    pumpPendingMessages();
    EXPECT_EQ (scene.bound, packedRgba (10, 200, 10));
    EXPECT_EQ (row.getSelectionFrame()->getAlpha(), 1.0f);
    // The selection frame sits 1 px up and left of the chosen cell, wrapping it.
    EXPECT_EQ (row.getSelectionFrame()->getPosition(), row.getCell (1)->getPosition() - juce::Point<int> (1, 1));
    EXPECT_TRUE (row.getRemoveButton()->isEnabled());
    EXPECT_EQ (scene.reports.count, 1);

    // Clearing the history also hides the palette name label.
    scene.history.reset();
    EXPECT_FALSE (row.getPaletteNameLabel()->isVisible());
}

TEST (SxLabelColorPickerWithColorHistory, SavesPalettesAndAsksBeforeReplacing)
{
    PickerScene scene;
    auto& row = *scene.row;
    int asked = 0;
    // confirmOverwrite is consulted only when the palette name already exists; this one counts
    // calls and declines.
    row.confirmOverwrite = [&asked] { ++asked; return false; };

    // Finishing the naming dialog saves both the palette file and a preview image, and shows the
    // name in the label.
    row.namingDialogFinished ("Sepia", nullptr);
    const auto file = row.paletteFolder.getChildFile ("Sepia.zwl");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (row.paletteFolder.getChildFile ("Sepia.jpg").existsAsFile());
    EXPECT_EQ (row.getPaletteNameLabel()->getText(), "Color Palette : Sepia");
    EXPECT_EQ (SxColorPalettes::readPaletteFile (file)[0], packedRgba (200, 10, 10));

    scene.history.setColors ({ packedRgba (5, 5, 5) });
    // A declined overwrite returns false and leaves the first saved colours in the file.
    EXPECT_FALSE (row.savePalette ("Sepia"));
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (SxColorPalettes::readPaletteFile (file)[0], packedRgba (200, 10, 10));

    row.confirmOverwrite = [] { return true; };
    EXPECT_TRUE (row.savePalette ("Sepia"));
    EXPECT_EQ (SxColorPalettes::readPaletteFile (file)[0], packedRgba (5, 5, 5));
    // A name with a path part is refused even though confirmOverwrite now agrees.
    EXPECT_FALSE (row.savePalette ("../escape"));
}

TEST (SxLabelColorPickerWithColorHistory, AChosenPaletteReplacesTheHistory)
{
    PickerScene scene;
    auto& row = *scene.row;
    // Choosing a palette replaces the history, recolours the cells, names the palette and reports
    // to the owner once.
    row.colorPaletteChosen ("Ocean", { packedRgba (0, 0, 200), packedRgba (0, 100, 200) });
    EXPECT_EQ (scene.history.getColors()[1], packedRgba (0, 100, 200));
    EXPECT_EQ (row.getCell (0)->getColour(), juce::Colour (0, 0, 200));
    EXPECT_EQ (row.getPaletteNameLabel()->getText(), "Color Palette : Ocean");
    EXPECT_EQ (scene.reports.count, 1);
}

TEST (SxColorSelectorPro, SliderRowsChangeOnlyRedGreenAndBlue)
{
    ScopedHome home;
    FakeToolkitHost host;
    ColorHistoryAddon history;
    history.loadFromSettingsFile();
    uint32_t bound = packedRgba (10, 20, 30, 128);
    Reports reports;
    juce::Component panel;
    panel.setSize (260, 300);
    SxColorSelectorPro pro ("selectorPro", &history, &reports, &bound, 1 | 2 | 4 | 8, 4, 4);
    panel.addAndMakeVisible (pro);
    // Here cell 13 lands at column 6 of the second row, with 26 px columns, 28 px rows and 23 px
    // cells.
    EXPECT_EQ (pro.getCell (13)->getBounds(), juce::Rectangle<int> (10 + 26 * 6, 160 + 28, 23, 23));
    EXPECT_EQ (pro.getSliderRow (1)->getNumberBox()->getDisplay()->getText(), "20");

    // Moving the red slider rewrites only red; green, blue and the bound alpha of 128 are kept,
    // and the selector follows.
    pro.getSliderRow (0)->getSlider()->setValue (99.0, juce::sendNotificationSync);
    pumpPendingMessages();
    EXPECT_EQ (bound, packedRgba (99, 20, 30, 128));
    EXPECT_GE (reports.count, 1);   // through the selector's broadcast
    EXPECT_EQ (pro.getSelector()->getCurrentColour().getRed(), 99);
    // Detaches pro before pro and panel leave scope.
    panel.removeChildComponent (&pro);
}
