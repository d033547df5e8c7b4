/*
 * Tests BrushPointListAddon, which keeps drawn lines as strokes and renders them into an alpha
 * mask. Paint and erase lines become strokes of style 0 and 1. The invert, fill and clear buttons
 * rewrite the list, and points not yet finished render once in mode 1. The size is shared by both
 * tools and scaled for full-size renders. The EffectUI variant builds its tools into a panel,
 * handles keys and stores its settings. Each test that changes the shared size puts back 120.
 */
#include "AddonTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "drawing/addons/BrushPointListAddon.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/controls/SxSlider.h"

#include <gtest/gtest.h>

TEST (BrushPointListAddon, LinesBecomeStrokesAndEraseLinesEraseTheMask)
{
    AddonTestLayer rig (120, 80);
    auto* addon = new BrushPointListAddon (*rig.layer, false);
    rig.layer->createToolBar();
    ASSERT_NE (addon->getEraseTool(), nullptr);
    // Set before drawing, so the stored stroke records a diameter of 12.
    BrushPointListAddon::sharedSize() = 12.0f;

    // The paint line runs from x 10 to 86 at y 40; the erase line runs from x 10 to 46 over it.
    drawLine (*addon, addon->getPaintTool(), lineAcross (40.0f, 20));
    drawLine (*addon, addon->getEraseTool(), lineAcross (40.0f, 10));
    ASSERT_EQ (addon->getStrokes().size(), 2u);
    EXPECT_EQ (addon->getStrokes()[0].strokeStyle, 0);
    EXPECT_EQ (addon->getStrokes()[1].strokeStyle, 1);
    EXPECT_EQ (addon->getStrokes()[1].mDiameter, 12.0f);
    EXPECT_FALSE (addon->isDrawing);

    SxImageAlphaByte painted (120, 80), both (120, 80);
    // Mode 0 renders the finished strokes. The second render swaps in a copy without the erase
    // stroke and then swaps back, which needs getStrokes to return the live list.
    addon->renderStrokes (&both, 0);
    auto paintOnly = addon->getStrokes();
    paintOnly.pop_back();
    std::swap (addon->getStrokes(), paintOnly);
    addon->renderStrokes (&painted, 0);
    std::swap (addon->getStrokes(), paintOnly);

    // x 20 lies under both lines. x 80 is past the erase line's end at 46 plus its 6-pixel radius.
    // y 5 is 35 pixels off the line.
    EXPECT_GT (painted.getValue (20, 40), 200);
    EXPECT_LT (both.getValue (20, 40), painted.getValue (20, 40));   // erased where the second line ran
    EXPECT_EQ (both.getValue (80, 40), painted.getValue (80, 40));   // untouched beyond it
    EXPECT_EQ (painted.getValue (20, 5), 0);
    BrushPointListAddon::sharedSize() = 120.0f;
}

TEST (BrushPointListAddon, InvertFillAndClear)
{
    AddonTestLayer rig;
    auto* addon = new BrushPointListAddon (*rig.layer, false);
    rig.layer->createToolBar();
    drawLine (*addon, addon->getPaintTool(), lineAcross (10.0f, 3));
    drawLine (*addon, addon->getEraseTool(), lineAcross (20.0f, 3));

    // Plain components named like the buttons are enough, since the layer routes them by name.
    // Fill uses suffix 1 while invert and clear use suffix 2, so either panel's copy acts.
    juce::Component invert, fill, clear;
    invert.setName ("invertButton2");
    fill.setName ("fillButton1");
    clear.setName ("clearButton2");

    // Invert toggles the filled base and swaps every stroke's style; a second invert restores
    // both.
    rig.layer->controlChanged (&invert);
    EXPECT_TRUE (addon->baseFilled);
    EXPECT_EQ (addon->getStrokes()[0].strokeStyle, 1);
    EXPECT_EQ (addon->getStrokes()[1].strokeStyle, 0);
    rig.layer->controlChanged (&invert);
    EXPECT_FALSE (addon->baseFilled);
    EXPECT_EQ (addon->getStrokes()[0].strokeStyle, 0);
    EXPECT_EQ (addon->getStrokes()[1].strokeStyle, 1);

    // Fill and clear each drop all strokes; they differ only in the base they leave.
    rig.layer->controlChanged (&fill);
    EXPECT_TRUE (addon->baseFilled);
    EXPECT_TRUE (addon->getStrokes().empty());
    drawLine (*addon, addon->getPaintTool(), lineAcross (10.0f, 3));
    rig.layer->controlChanged (&clear);
    EXPECT_FALSE (addon->baseFilled);
    EXPECT_TRUE (addon->getStrokes().empty());
}

TEST (BrushPointListAddon, PendingPointsAreDrawnOnce)
{
    AddonTestLayer rig (100, 50);
    auto* addon = new BrushPointListAddon (*rig.layer, false);
    rig.layer->createToolBar();
    auto* tool = addon->getPaintTool();
    BrushPointListAddon::sharedSize() = 10.0f;

    // Segments without brushLineFinished leave the line pending, so isDrawing stays true.
    for (auto& p : lineAcross (25.0f, 5))
        addon->paintLineSegment (tool, p, p, tool->getBrush(), false);

    EXPECT_TRUE (addon->isDrawing);
    SxImageAlphaByte first (100, 50), second (100, 50);
    // Mode 1 draws the pending points and uses them up, so the second render gets nothing.
    addon->renderStrokes (&first, 1);
    addon->renderStrokes (&second, 1);
    EXPECT_GT (maskSum (first), 0);
    EXPECT_EQ (maskSum (second), 0);

    // Mode 2 and 3 still see the line being drawn; keys wait until it ends.
    SxImageAlphaByte current (100, 50);
    // Mode 2 still draws the open line, and the size key is refused while it is open.
    addon->renderStrokes (&current, 2);
    EXPECT_GT (maskSum (current), 0);
    EXPECT_FALSE (addon->handleKey (juce::KeyPress ('[', 0, '[')));

    // Finishing the line leaves nothing pending for mode 1.
    addon->brushLineFinished (tool, lineAcross (25.0f, 5));
    SxImageAlphaByte none (100, 50);
    addon->renderStrokes (&none, 1);
    EXPECT_EQ (maskSum (none), 0);
    BrushPointListAddon::sharedSize() = 120.0f;
}

TEST (BrushPointListAddon, SizeSlidersFollowEachOtherAndFullSizeRendersRestore)
{
    AddonTestLayer rig (100, 50);
    auto* addon = new BrushPointListAddon (*rig.layer, false);
    rig.layer->createToolBar();

    // One slider change reaches the shared size, the other slider and the erase tool.
    auto* inner = addon->getPaintSizeSlider()->getSlider();
    inner->setValue (77.0, juce::dontSendNotification);
    rig.layer->controlChanged (inner);
    EXPECT_EQ (BrushPointListAddon::sharedSize(), 77.0f);
    EXPECT_EQ (addon->getEraseSizeSlider()->getSlider()->getValue(), 77.0);
    EXPECT_EQ (addon->getEraseTool()->getBrushSize(), 77.0f);

    // The points sit at x 10, 14 and 18, so the middle one is at 14.
    drawLine (*addon, addon->getPaintTool(), lineAcross (20.0f, 3));
    SxImageRgbaBytes preview (100, 50), full (400, 200);
    // Begin scales strokes by full over preview, 400 / 100 = 4, taking 14 to 56; end divides back
    // to 14.
    rig.layer->beginFullSizeRender (&preview, &full);
    EXPECT_NEAR (addon->getStrokes()[0].mLine[1].x, 56.0f, 1e-3);
    rig.layer->endFullSizeRender (&preview, &full);
    EXPECT_NEAR (addon->getStrokes()[0].mLine[1].x, 14.0f, 1e-3);

    // Dropping the controls clears the addon's tools and the layer's tool list.
    rig.layer->deleteControls();
    EXPECT_EQ (addon->getPaintTool(), nullptr);
    EXPECT_TRUE (rig.layer->tools.empty());
    BrushPointListAddon::sharedSize() = 120.0f;
}

TEST (BrushPointListAddonEffectUI, PanelKeysAndSettings)
{
    AddonTestLayer rig (100, 50);
    // With suppressTools set, createToolBar makes no tools; buildIntoPanel makes them instead.
    auto* addon = new BrushPointListAddonEffectUI (*rig.layer, false);
    addon->suppressTools = true;
    rig.layer->createToolBar();
    EXPECT_EQ (addon->getPaintTool(), nullptr);

    SxLayoutComponent panel (true, false);
    panel.setSize (260, 400);
    // The stored choice 1 selects the erase tool, and the selection reaches both host and layer.
    addon->selectedTool = 1;
    addon->buildIntoPanel (&panel);
    ASSERT_NE (addon->getPaintTool(), nullptr);
    EXPECT_TRUE (addon->isPanelBuilt());
    ASSERT_FALSE (rig.host.selections.empty());
    EXPECT_EQ (rig.host.selections.back(), addon->getEraseTool());
    EXPECT_EQ (rig.layer->getCurrentTool(), addon->getEraseTool());

    // Selecting a tool records it.
    addon->getPaintTool()->setSelected (true);
    EXPECT_EQ (addon->selectedTool, 0);

    struct Case { float start; juce::juce_wchar key; bool handled; float expected; };
    // The same bounds of 5 and 250 and the same step of 25 as the plain addon.
    const Case cases[] = { { 20.0f, '[', true, 5.0f }, { 5.0f, '[', false, 5.0f }, { 240.0f, ']', true, 250.0f },
                           { 250.0f, ']', false, 250.0f }, { 100.0f, ']', true, 125.0f } };

    for (const auto& c : cases)
    {
        BrushPointListAddon::sharedSize() = c.start;
        EXPECT_EQ (addon->handleKey (juce::KeyPress (c.key, 0, c.key)), c.handled) << c.start;
        EXPECT_EQ (BrushPointListAddon::sharedSize(), c.expected);
    }

    // With the paint tool deselected, 'b' selects it through the host but still reports the key as
    // not handled.
    addon->getPaintTool()->setSelected (false);
    const auto before = rig.host.selections.size();
    EXPECT_FALSE (addon->handleKey (juce::KeyPress ('b', 0, 'b')));
    ASSERT_EQ (rig.host.selections.size(), before + 1);
    EXPECT_EQ (rig.host.selections.back(), addon->getPaintTool());

    SxPropertySet set;
    BrushPointListAddon::sharedSize() = 66.0f;
    BrushPointListAddon::sharedOpacity() = 0.5f;
    // Stored under HandTintBrush-prefixed keys; the selected tool is 0 after the paint tool was
    // chosen above.
    addon->saveSettings (set, false);
    EXPECT_EQ (set.getDoubleValue ("HandTintBrushBrushSize"), 66.0);
    EXPECT_EQ (set.getDoubleValue ("HandTintBrushBrushOpacity"), 0.5);
    EXPECT_EQ (set.getIntValue ("HandTintBrushSelectedTool"), 0);

    SxPropertySet empty;
    // Keys that are missing fall back to size 120 and opacity 1.
    addon->loadSettings (empty, false);
    EXPECT_EQ (BrushPointListAddon::sharedSize(), 120.0f);
    EXPECT_EQ (BrushPointListAddon::sharedOpacity(), 1.0f);

    // The reset button empties the strokes.
    drawLine (*addon, addon->getPaintTool(), lineAcross (20.0f, 3));
    juce::Component reset;
    reset.setName ("resetToolButton");
    rig.layer->controlChanged (&reset);
    EXPECT_TRUE (addon->getStrokes().empty());

    rig.layer->deleteControls();
    EXPECT_TRUE (rig.layer->tools.empty());
}

// createFromDescription gives only a key code, so a match on the typed character alone would miss
// it. 120 - 25 = 95, then back to 120.
TEST (BrushPointListAddon, SizeKeysWorkFromTheKeyCodeAlone)
{
    // Key presses made from a description ("[") carry no typed character.
    AddonTestLayer rig (100, 50);
    auto* addon = new BrushPointListAddon (*rig.layer, false);
    rig.layer->createToolBar();
    BrushPointListAddon::sharedSize() = 120.0f;

    EXPECT_TRUE (addon->handleKey (juce::KeyPress::createFromDescription ("[")));
    EXPECT_EQ (BrushPointListAddon::sharedSize(), 95.0f);
    EXPECT_TRUE (addon->handleKey (juce::KeyPress::createFromDescription ("]")));
    EXPECT_EQ (BrushPointListAddon::sharedSize(), 120.0f);
}
