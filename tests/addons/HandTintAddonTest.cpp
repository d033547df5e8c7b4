/*
 * Tests the hand-tint brush addon and its colorize variant against fake hosts. HandTintHost
 * answers user settings, the colour history and the tool-strip question, and Rig builds a test
 * layer, then the addon, then the layer's toolbar tools. Size, opacity, hue variance and
 * selected-tool index live in process-wide values behind the addon's static accessors, so every
 * rig carries a SharedValuesReset that restores them once the layer is gone. Strokes are drawn
 * through drawLine or paintLineSegment, rendered into alpha masks and scaled for full-size
 * renders. Panel tests build the addon into a SxLayoutComponent and inspect its tab pages, tool
 * row and teardown.
 */
#include "AddonTestSupport.h"
#include "common/ScopedHome.h"
#include "toolkit/ToolkitTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "drawing/addons/HandTintBrushPointListAddon.h"
#include "panels/SxTabController.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "core/util/ColorHistory.h"
#include "toolkit/controls/SxColorHistoryPickers.h"
#include "toolkit/controls/SxSlider.h"
#include "toolkit/controls/SxThreeImageButton.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <type_traits>

namespace
{
    using HandTint = HandTintBrushPointListAddon;
    using Colorize = HandTintColorizeBrushPointListAddon;

    /** The main component as the hand-tint addons see it: user settings of ints (with
        a count of file saves), a colour history and the tool-strip answer. */
    struct HandTintHost  : FakeToolkitHost
    {
        // Looks the key up among the stored ints and otherwise returns the caller's fallback, so a
        // key the test never stored, such as the colour's alpha, takes whatever default the addon
        // asks for.
        int getSettingInt (const juce::String& key, int fallback) override
        {
            const auto found = ints.find (key);
            return found != ints.end() ? found->second : fallback;
        }

        // Every pair overwrites any earlier value, and a call counts as one save however many
        // pairs it carries; the control-change test expects exactly one save per handled control.
        void setSettingInts (const std::vector<std::pair<juce::String, int>>& values) override
        {
            for (auto& v : values)
                ints[v.first] = v.second;

            ++saves;
        }

        ColorHistoryAddon* getColorHistory() override   { return &history; }
        bool usesToolStrip() const override             { return toolStrip; }

        // Tests seed this map before building an addon, because the addon reads its brush colour
        // from it while it is being constructed.
        std::map<juce::String, int> ints;
        int saves = 0;
        ColorHistoryAddon history;
        // When true, the addon gives its paint and erase tools option panels and leaves the tool
        // row and brush sliders out of its own panel.
        bool toolStrip = false;
    };

    /** Puts the process-wide hand-tint values back to their start for the next test. */
    struct SharedValuesReset
    {
        // Restores the same size 120 and opacity 1 that loading an empty property set yields. As a
        // member declared before the layer, it runs after the layer and addon are torn down.
        ~SharedValuesReset()
        {
            HandTint::sharedSize() = 120.0f;
            HandTint::sharedOpacity() = 1.0f;
            HandTint::sharedHueVariance() = 0.5f;
            HandTint::sharedSelectedTool() = 0;
        }
    };

    /** An addon that counts the refreshes of its controls. */
    template <typename Base>
    struct Counting  : Base
    {
        using Base::Base;
        // Counts before calling the base, so every refresh is counted even if the base refresh
        // does nothing visible.
        void updateControls() override   { ++updates; Base::updateControls(); }
        int updates = 0;
    };

    // Records what the addon forwards to its owner: one count per painted segment, the point count
    // of each finished line, and each colour pick with its shift flag.
    struct Forwarded  : HandTintForwardCallback
    {
        void paintLineSegment (SxBrushLineTool*, const SxPoint&, const SxPoint&, SxBrush&, bool) override  { ++segments; }
        void brushLineFinished (SxBrushLineTool*, const std::vector<SxPoint>& points) override             { lines.push_back (points.size()); }
        void colorSelectionPicked (SxEyeDropperTool*, const SxPoint& p, bool shift) override                { picks.push_back ({ p, shift }); }

        int segments = 0;
        std::vector<size_t> lines;
        std::vector<std::pair<SxPoint, bool>> picks;
    };

    /** A stand-in control that only has a name. */
    struct Named  : juce::Component
    {
        // The addon dispatches control changes by component name, so a bare component carrying the
        // right name is enough to trigger a branch.
        explicit Named (const char* name)   { setName (name); }
    };

    /** A layer with a hand-tint addon whose tools exist. */
    template <typename Addon = HandTint>
    struct Rig
    {
        // The toolbar must be created after the addon, because getPaintTool and the other tool
        // getters stay null until createToolBar has run, as the suppressed case in checkPanel
        // shows.
        explicit Rig (int w = 200, int h = 100)  : layerRig (w, h)
        {
            addon = new Addon (*layerRig.layer, false);
            layerRig.layer->createToolBar();
        }

        // Declared before layerRig so the host is built before the layer and addon and destroyed
        // after them; SharedValuesReset likewise runs after the layer's teardown.
        HandTintHost host;
        SharedValuesReset shared;
        AddonTestLayer layerRig;
        // The test only keeps this raw pointer and never deletes the addon.
        Addon* addon = nullptr;
    };
}

//==============================================================================
TEST (HandTintBrushPointListAddon, KeysStepTheSizeAndSelectTools)
{
    Rig<> rig;
    auto& addon = *rig.addon;
    ASSERT_NE (addon.getEyeDropperTool(), nullptr);

    // Each row fixes one step of the size keys: '[' takes 60 to 48, 48 to 42 and 8 to 5, while ']'
    // takes 44 to 50 and 245 to 250. At 5 with '[' or 250 with ']' the key is reported unhandled
    // and the size stays, and an unrelated key is never handled.
    struct Case { float start; juce::juce_wchar key; bool handled; float expected; };
    const Case cases[] = {
        { 60.0f, '[', true, 48.0f }, { 48.0f, '[', true, 42.0f }, { 8.0f, '[', true, 5.0f }, { 5.0f, '[', false, 5.0f },
        { 44.0f, ']', true, 50.0f }, { 245.0f, ']', true, 250.0f }, { 250.0f, ']', false, 250.0f },
        { 100.0f, 'x', false, 100.0f },
    };

    for (const auto& c : cases)
    {
        // Written straight into the shared value, bypassing the addon, so each case starts from a
        // known size.
        HandTint::sharedSize() = c.start;
        EXPECT_EQ (addon.handleKey (juce::KeyPress (c.key, 0, c.key)), c.handled) << c.start << " " << (char) c.key;
        EXPECT_EQ (HandTint::sharedSize(), c.expected) << c.start << " " << (char) c.key;
    }

    // The tools hold 250, not the 100 the last row wrote, because the last size a handled key set
    // was 250; a direct write to the shared size does not reach the tools.
    EXPECT_EQ (addon.getPaintTool()->getBrushSize(), 250.0f);
    EXPECT_EQ (addon.getEraseTool()->getBrushSize(), 250.0f);

    // Letters select a tool (by typed text or key code alone) and are never "handled".
    struct Pick { juce::KeyPress key; SxTool* tool; };
    // Lowercase presses carry typed text and the uppercase ones only a key code, so both paths are
    // covered; 'b' and 'O' both choose the paint tool.
    const Pick picks[] = {
        { juce::KeyPress ('e', 0, 'e'), addon.getEraseTool() }, { juce::KeyPress ('I'), addon.getEyeDropperTool() },
        { juce::KeyPress ('b', 0, 'b'), addon.getPaintTool() }, { juce::KeyPress ('O'), addon.getPaintTool() },
    };

    for (const auto& p : picks)
    {
        // A pick must add exactly one selection to the layer host's record, naming the expected
        // tool.
        const auto before = rig.layerRig.host.selections.size();
        EXPECT_FALSE (addon.handleKey (p.key));
        ASSERT_EQ (rig.layerRig.host.selections.size(), before + 1);
        EXPECT_EQ (rig.layerRig.host.selections.back(), p.tool);
    }

    // A tool already selected is not selected again.
    addon.getEraseTool()->setSelected (true);
    // With the erase tool already selected, pressing 'e' adds no selection at all.
    const auto before = rig.layerRig.host.selections.size();
    EXPECT_FALSE (addon.handleKey (juce::KeyPress ('e', 0, 'e')));
    EXPECT_EQ (rig.layerRig.host.selections.size(), before);
    addon.getEraseTool()->setSelected (false);
}

namespace
{
    // paintStyle is the stroke style the addon gives painted lines: 0 for the plain addon and 2
    // for colorize, while erased lines are always style 1.
    template <typename Addon>
    void checkStrokesOfPaintStyle (int paintStyle)
    {
        Rig<Addon> rig;
        HandTint& addon = *rig.addon;
        // The first SxPixel component is the alpha, as the picker test further down shows, so this
        // is an opaque colour.
        addon.brushColor = { 255, 10, 20, 30 };
        HandTint::sharedSize() = 30.0f;
        HandTint::sharedOpacity() = 0.4f;
        HandTint::sharedHueVariance() = 0.25f;

        Forwarded forward;
        addon.forwardCallback = &forward;
        drawLine (addon, addon.getPaintTool(), lineAcross (40.0f, 6));
        drawLine (addon, addon.getEraseTool(), lineAcross (40.0f, 3));

        // Each finished line becomes one stored stroke that captures the shared size, opacity and
        // hue variance and the brush colour at the moment it is drawn.
        ASSERT_EQ (addon.getStrokes().size(), 2u);
        const auto& painted = addon.getStrokes()[0];
        EXPECT_EQ (painted.strokeStyle, paintStyle);
        EXPECT_EQ (addon.getStrokes()[1].strokeStyle, 1);
        EXPECT_EQ (painted.mLine.size(), 6u);
        // The diameter list holds one entry per point, here six copies of the shared size 30.
        EXPECT_EQ (painted.brushDiameterList, std::vector<float> (6, 30.0f));
        EXPECT_EQ (painted.mColor.toWord(), (SxPixel { 255, 10, 20, 30 }).toWord());
        EXPECT_EQ (painted.mOpacity, 0.4f);
        EXPECT_EQ (painted.hueVariance, 0.25f);
        // Finishing a line ends drawing and empties the current stroke, so the next line starts
        // fresh.
        EXPECT_FALSE (addon.isDrawing);
        EXPECT_TRUE (addon.getCurrentStroke().mLine.empty());
        // The 9 equals 6 + 3, the point counts of the painted and erased lines.
        EXPECT_EQ (forward.segments, 9);
        EXPECT_EQ (forward.lines, (std::vector<size_t> { 6, 3 }));

        // Invert swaps paint and erase and flips baseFilled; twice restores.
        Named invert ("invertButton1");
        // Invert swaps every stroke between the paint style and erase style 1 and toggles
        // baseFilled, so two presses return to the start.
        addon.controlChanged (&invert);
        EXPECT_TRUE (addon.baseFilled);
        EXPECT_EQ (addon.getStrokes()[0].strokeStyle, 1);
        EXPECT_EQ (addon.getStrokes()[1].strokeStyle, paintStyle);
        addon.controlChanged (&invert);
        EXPECT_FALSE (addon.baseFilled);
        EXPECT_EQ (addon.getStrokes()[0].strokeStyle, paintStyle);
        EXPECT_EQ (addon.getStrokes()[1].strokeStyle, 1);

        // Fill and Clear both empty the list and differ in baseFilled; reset empties it too.
        struct Button { const char* name; bool filled; };
        // Each button is pressed right after a new line is drawn, so the empty list is owed to
        // that button and not to the one before.
        for (const auto b : { Button { "fillButton2", true }, Button { "clearButton1", false }, Button { "resetToolButton", false } })
        {
            drawLine (addon, addon.getPaintTool(), lineAcross (20.0f, 3));
            Named button (b.name);
            addon.controlChanged (&button);
            EXPECT_TRUE (addon.getStrokes().empty()) << b.name;
            EXPECT_EQ (addon.baseFilled, b.filled) << b.name;
        }

        // The paint tool's own line points are cleared along with the strokes.
        EXPECT_TRUE (addon.getPaintTool()->getLinePoints().empty());
    }
}

TEST (HandTintBrushPointListAddon, LinesBecomeStrokesOfThePaintStyle)
{
    checkStrokesOfPaintStyle<HandTint> (0);
    checkStrokesOfPaintStyle<Colorize> (2);
}

TEST (HandTintBrushPointListAddon, RendersStrokesIntoTheMask)
{
    // The layer size matches the 120 by 60 masks the strokes are rendered into.
    Rig<> rig (120, 60);
    auto& addon = *rig.addon;
    auto* tool = addon.getPaintTool();

    // A diameter of 10.7 draws with a 10-pixel brush: a dab of 10.7 is one of 10, not 11.
    auto dabOf = [&addon, tool] (float diameter)
    {
        addon.getStrokes().clear();
        HandTint::sharedSize() = diameter;
        drawLine (addon, tool, { { 30.0f, 30.0f } });
        auto mask = std::make_unique<SxImageAlphaByte> (120, 60);
        addon.renderStrokes (mask.get(), 0);
        return mask;
    };

    const auto small = dabOf (10.0f), odd = dabOf (10.7f), large = dabOf (11.0f);
    // Masks for 10 and 10.7 match byte for byte while 11 differs, so the fractional part of a
    // diameter is dropped.
    EXPECT_EQ (memcmp (small->data, odd->data, 120 * 60), 0);
    EXPECT_NE (memcmp (large->data, odd->data, 120 * 60), 0);

    // A line paints a band along its points, strongest in the middle.
    addon.getStrokes().clear();
    HandTint::sharedSize() = 10.7f;
    drawLine (addon, tool, lineAcross (30.0f, 15, 20.0f));
    SxImageAlphaByte mask (120, 60);
    addon.renderStrokes (&mask, 0);
    // A 10.7 diameter band along y = 30 is nearly full at its centre and empty ten pixels above
    // it.
    EXPECT_GT (mask.getValue (40, 30), 240);
    EXPECT_EQ (mask.getValue (40, 20), 0);

    // An erase line lowers what the paint line raised.
    HandTint::sharedSize() = 20.0f;
    drawLine (addon, addon.getEraseTool(), lineAcross (30.0f, 5, 20.0f));
    SxImageAlphaByte both (120, 60);
    addon.renderStrokes (&both, 0);
    // Where the 20-wide erase line covers the paint line the mask drops to zero, while a pixel
    // beyond the erase line's reach keeps the value of the paint-only mask.
    EXPECT_EQ (both.getValue (28, 30), 0);
    EXPECT_EQ (both.getValue (70, 30), mask.getValue (70, 30));

    // While drawing, mode 1 hands out the new points once; modes 2 and 3 see the line.
    for (auto& p : lineAcross (10.0f, 4, 60.0f))
        addon.paintLineSegment (tool, p, p, tool->getBrush(), false);

    SxImageAlphaByte first (120, 60), second (120, 60), current (120, 60), all (120, 60);
    // Mode 1 hands out the pending points once: the first render draws them and the second, with
    // nothing left, draws nothing.
    addon.renderStrokes (&first, 1);
    addon.renderStrokes (&second, 1);
    addon.renderStrokes (&current, 2);
    addon.renderStrokes (&all, 3);
    EXPECT_GT (maskSum (first), 0);
    EXPECT_EQ (maskSum (second), 0);
    // Mode 2 draws only the current line, which here covers the same pixels as the pending points.
    EXPECT_EQ (maskSum (current), maskSum (first));
    // Mode 3 draws the stored strokes and the current line together, so it sums to more than the
    // stored strokes alone.
    EXPECT_GT (maskSum (all), maskSum (both));
    // Nothing is left to take, because the first mode-1 render already consumed the pending
    // points.
    EXPECT_EQ (addon.takePendingPoints().size(), 0u);

    // Other modes draw nothing.
    SxImageAlphaByte none (120, 60);
    // Any mode other than 0 to 3, such as 7, leaves the mask empty.
    addon.renderStrokes (&none, 7);
    EXPECT_EQ (maskSum (none), 0);
}

TEST (HandTintBrushPointListAddon, ControlChangesWriteTheColourAndAnswerOnlyForThePicker)
{
    // Built without an addon so the settings ints can be seeded before the addon's constructor
    // reads them.
    struct
    {
        HandTintHost host;
        SharedValuesReset shared;
        AddonTestLayer layerRig;
    } rig;
    // 0x1ff keeps only its low byte 0xff, so red reads 255, and the absent alpha takes the addon's
    // fallback of 255.
    rig.host.ints = { { "BrushAddonColor.red", 0x1ff }, { "BrushAddonColor.green", 7 }, { "BrushAddonColor.blue", 9 } };
    auto* addon = new Counting<HandTint> (*rig.layerRig.layer, false);

    // Only the low byte of each stored int counts; a missing alpha reads 255.
    EXPECT_EQ (addon->brushColor.toWord(), (SxPixel { 255, 255, 7, 9 }).toWord());

    SxLayoutComponent panel (true, false);
    panel.setSize (260, 600);
    addon->buildIntoPanel (&panel);
    ASSERT_NE (addon->getColorPicker(), nullptr);

    // answer is true only for the colour picker. Unanswered changes refresh the controls once,
    // every change saves once, and only the size slider and the picker take an undo snapshot.
    struct Case { const char* name; bool answer; int undo; };
    const Case cases[] = { { "manualBrushSizeSlider02", false, 1 }, { "brushOffTool", false, 0 },
                           { "somethingElse", false, 0 }, { "HandTintBrushColorPicker", true, 1 } };

    for (const auto& c : cases)
    {
        const int updates = addon->updates, saves = rig.host.saves, undo = rig.layerRig.host.undoSnapshots;
        Named control (c.name);
        EXPECT_EQ (addon->handleControlChange (&control), c.answer) << c.name;
        EXPECT_EQ (addon->updates - updates, c.answer ? 0 : 1) << c.name;
        EXPECT_EQ (rig.host.saves - saves, 1) << c.name;
        EXPECT_EQ (rig.layerRig.host.undoSnapshots - undo, c.undo) << c.name;
    }

    // The picker's colour reaches the brush, the user settings and the stroke colour.
    addon->getColorPicker()->colorPickerChanged (nullptr, (SxPixel { 200, 1, 2, 3 }).toWord());
    EXPECT_EQ (addon->brushColor.toWord(), (SxPixel { 200, 1, 2, 3 }).toWord());
    EXPECT_EQ (rig.host.ints["BrushAddonColor.red"], 1);
    EXPECT_EQ (rig.host.ints["BrushAddonColor.blue"], 3);
    EXPECT_EQ (rig.host.ints["BrushAddonColor.alpha"], 200);

    // Tears down the controls built into the local panel while that panel still exists.
    rig.layerRig.layer->deleteControls();
}

TEST (HandTintBrushPointListAddon, SettingsKeysOfTheTwoAddonsAreDistinct)
{
    // Both addons share one layer, so saving that layer writes the keys of each.
    HandTintHost host;
    SharedValuesReset shared;
    AddonTestLayer layerRig;
    auto* plain = new HandTint (*layerRig.layer, false);
    auto* colorize = new Colorize (*layerRig.layer, false);
    plain->brushColor = { 255, 11, 22, 33 };
    plain->paletteName = "Color Palette : Autumn";
    HandTint::sharedSize() = 66.0f;
    HandTint::sharedOpacity() = 0.5f;
    HandTint::sharedSelectedTool() = 2;

    SxPropertySet set;
    layerRig.layer->saveSettings (set, false);

    struct Key { const char* key; double number; };
    // Both addons write their own key names, yet with the shared values; the colour keys have no
    // addon prefix.
    const Key keys[] = {
        { "HandTintBrushBrushSize", 66.0 }, { "HandTintBrushBrushOpacity", 0.5 }, { "HandTintBrushSelectedTool", 2 },
        { "HandTintColorizeBrushBrushSize", 66.0 }, { "HandTintColorizeBrushBrushOpacity", 0.5 },
        { "HandTintColorizeBrushSelectedTool", 2 },
        { "brushColor.red", 11.0 }, { "brushColor.green", 22.0 }, { "brushColor.blue", 33.0 },
    };

    for (const auto& k : keys)
    {
        ASSERT_TRUE (set.containsKey (k.key)) << k.key;
        EXPECT_EQ (set.getDoubleValue (k.key), k.number) << k.key;
    }

    EXPECT_EQ (set.getValue ("SxLabelColorPickerWithColorHistoryPaletteName"), "Color Palette : Autumn");
    // The brush colour's alpha is never saved.
    EXPECT_FALSE (set.containsKey ("brushColor.alpha"));

    // The colorize addon reads only its own keys.
    SxPropertySet own;
    // The colorize addon takes its own size key of 30, ignores the plain addon's 200 and ignores
    // the colour key, so its red stays 255.
    own.setFloatValue ("HandTintColorizeBrushBrushSize", 30.0f);
    own.setFloatValue ("HandTintBrushBrushSize", 200.0f);
    own.setFloatValue ("brushColor.red", 1.0f);
    colorize->loadSettings (own, false);
    EXPECT_EQ (HandTint::sharedSize(), 30.0f);
    EXPECT_EQ (colorize->brushColor.r, 255);

    // Missing keys give the defaults; damaged values stay in range.
    SxPropertySet damaged;
    // Each damaged value is clamped: size 1e9 becomes 250, opacity -3 becomes 0, tool index 17
    // becomes 0 and green 999 becomes 255. The missing red and blue read 120, and an empty palette
    // name leaves only the prefix.
    damaged.setFloatValue ("HandTintBrushBrushSize", 1.0e9f);
    damaged.setFloatValue ("HandTintBrushBrushOpacity", -3.0f);
    damaged.setIntValue ("HandTintBrushSelectedTool", 17);
    damaged.setFloatValue ("brushColor.green", 999.0f);
    damaged.setStringValue ("SxLabelColorPickerWithColorHistoryPaletteName", "");
    plain->loadSettings (damaged, false);
    EXPECT_EQ (HandTint::sharedSize(), 250.0f);
    EXPECT_EQ (HandTint::sharedOpacity(), 0.0f);
    EXPECT_EQ (HandTint::sharedSelectedTool(), 0);
    EXPECT_EQ (plain->brushColor.toWord(), (SxPixel { 255, 120, 255, 120 }).toWord());
    EXPECT_EQ (plain->paletteName, "Color Palette : ");

    // A set with no keys gives size 120, opacity 1 and the bare palette prefix, overwriting the
    // name set just before.
    SxPropertySet empty;
    plain->paletteName = "Color Palette : Autumn";
    plain->loadSettings (empty, false);
    EXPECT_EQ (HandTint::sharedSize(), 120.0f);
    EXPECT_EQ (HandTint::sharedOpacity(), 1.0f);
    EXPECT_EQ (plain->paletteName, "Color Palette : ");
}

namespace
{
    template <typename Addon>
    void checkPanel()
    {
        // Chooses between the colorize and plain expectations, which differ only in the colour
        // picker and the history listener.
        const bool colorize = std::is_same<Addon, Colorize>::value;
        const ScopedHome home;
        Rig<Addon> rig;
        HandTint& addon = *rig.addon;
        auto& layerRig = rig.layerRig;
        auto& host = rig.host;
        // With tools suppressed, a rebuilt toolbar holds no paint tool; the tools are built into
        // the panel's tool row instead.
        addon.suppressTools = true;
        layerRig.layer->deleteControls();
        layerRig.layer->createToolBar();
        EXPECT_EQ (addon.getPaintTool(), nullptr);     // suppressed

        SxLayoutComponent panel (true, false);
        panel.setSize (260, 600);
        // Index 1 is the erase tool, so building the panel selects it and makes it the layer's
        // current tool.
        HandTint::sharedSelectedTool() = 1;
        addon.buildIntoPanel (&panel);
        ASSERT_TRUE (addon.isPanelBuilt());
        EXPECT_EQ (layerRig.layer->tools.size(), 3u);
        EXPECT_EQ (layerRig.host.selections.back(), addon.getEraseTool());
        EXPECT_EQ (layerRig.layer->getCurrentTool(), addon.getEraseTool());

        auto* tabs = addon.getTabController();
        ASSERT_NE (tabs, nullptr);
        EXPECT_EQ (tabs->getName(), "toolEffectTabController");
        ASSERT_EQ (tabs->getPages().size(), 3u);

        auto names = [] (SxLayoutComponent* page)
        {
            juce::StringArray list;
            for (auto* item : page->getController()->getItems())
                list.add (item->getName());
            return list.joinIntoString (",");
        };

        // Page 0 holds the paint sliders plus the colour picker for the plain addon only, page 1
        // the erase sliders and page 2 the selection controls.
        EXPECT_EQ (names (tabs->getPages()[0]), colorize ? "manualBrushSizeSlider01,manualBrushOpacitySlider01"
                                                           : "manualBrushSizeSlider01,manualBrushOpacitySlider01,HandTintBrushColorPicker");
        EXPECT_EQ (names (tabs->getPages()[1]), "manualBrushSizeSlider02,manualBrushOpacitySlider02");
        EXPECT_EQ (names (tabs->getPages()[2]), "hueVarianceSlider,clearSelectionButton");
        ASSERT_NE (addon.getClearSelectionButton(), nullptr);
        // The clear-selection button starts disabled.
        EXPECT_FALSE (addon.getClearSelectionButton()->isEnabled());
        EXPECT_EQ (addon.getColorPicker() != nullptr, ! colorize);

        // The tool row: paint, erase, colour selection and reset over the divider.
        auto* holder = addon.getPaintTool()->getParentComponent();
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (addon.getEyeDropperTool()->getParentComponent(), holder);
        // These offsets pin the tool row's layout; the reset button sits at 194 after the divider.
        EXPECT_EQ (addon.getPaintTool()->getX(), 33);
        EXPECT_EQ (addon.getEyeDropperTool()->getX(), 140);
        juce::Component* reset = nullptr;
        for (auto* child : holder->getChildren())
            if (child->getName() == "resetToolButton")
                reset = child;
        ASSERT_NE (reset, nullptr);
        EXPECT_EQ (reset->getX(), 194);

        // Selecting a tool records it; deleting the controls keeps the record.
        addon.getEyeDropperTool()->setSelected (true);
        EXPECT_EQ (HandTint::sharedSelectedTool(), 2);
        EXPECT_TRUE (addon.isEraseToolActive() == false && addon.isPaintToolActive() == false);

        struct Listener : ColorHistoryChangedCallback
        {
            void colorHistoryChanged (std::vector<uint32_t>, bool) override   { ++calls; }
            int calls = 0;
        } listener;
        host.history.setListener (&listener);
        // Deleting the controls keeps the recorded index but empties the layer's tools and nulls
        // the tab controller and picker pointers.
        layerRig.layer->deleteControls();
        EXPECT_EQ (HandTint::sharedSelectedTool(), 2);
        EXPECT_TRUE (layerRig.layer->tools.empty());
        EXPECT_EQ (addon.getTabController(), nullptr);
        EXPECT_EQ (addon.getColorPicker(), nullptr);

        // Only the custom-colour addon lets go of the history's listener.
        host.history.reset();
        // After the controls are gone, a history reset reaches this listener once with the
        // colorize addon and never with the plain one.
        EXPECT_EQ (listener.calls, colorize ? 1 : 0);
        // The listener is a local, so the history must drop it before the function returns.
        host.history.setListener (nullptr);
    }
}

TEST (HandTintBrushPointListAddon, PanelFollowsTheSelectedTool)
{
    checkPanel<HandTint>();
    checkPanel<Colorize>();
}

TEST (HandTintBrushPointListAddon, SelectToolFromIndex)
{
    Rig<> rig;
    auto& addon = *rig.addon;

    struct Case { int value; SxTool* expected; bool selects; };
    // Indices 0 and 2 select the paint tool and the eye dropper, -1 selects no tool, and 5 is
    // ignored, leaving the erase tool current with no selection recorded.
    const Case cases[] = { { 0, addon.getPaintTool(), true }, { 2, addon.getEyeDropperTool(), true },
                           { -1, nullptr, true }, { 5, nullptr, false } };

    for (const auto& c : cases)
    {
        // Each case starts from the erase tool, so any change of current tool is visible.
        rig.layerRig.layer->setCurrentTool (addon.getEraseTool());
        const auto before = rig.layerRig.host.selections.size();
        HandTint::sharedSelectedTool() = c.value;
        addon.selectToolFromIndex();
        if (c.selects)
        {
            ASSERT_GT (rig.layerRig.host.selections.size(), before) << c.value;
            EXPECT_EQ (rig.layerRig.host.selections.back(), c.expected) << c.value;
            EXPECT_EQ (rig.layerRig.layer->getCurrentTool(), c.expected) << c.value;
        }
        else
        {
            EXPECT_EQ (rig.layerRig.host.selections.size(), before);
            EXPECT_EQ (rig.layerRig.layer->getCurrentTool(), addon.getEraseTool());
        }
    }
}

TEST (HandTintBrushPointListAddon, FullSizeRendersScaleAndRestoreTheStrokes)
{
    Rig<> rig (100, 50);
    auto& addon = *rig.addon;
    HandTint::sharedSize() = 20.0f;
    drawLine (addon, addon.getPaintTool(), lineAcross (20.0f, 3));

    // The full image is four times the preview in each direction, so begin multiplies by 4: x 14
    // becomes 56 and diameter 20 becomes 80; end divides them back.
    SxImageRgbaBytes preview (100, 50), full (400, 200);
    addon.beginFullSizeRender (&preview, &full);
    EXPECT_NEAR (addon.getStrokes()[0].mLine[1].x, 56.0f, 1e-3);
    EXPECT_NEAR (addon.getStrokes()[0].brushDiameterList[0], 80.0f, 1e-3);
    addon.endFullSizeRender (&preview, &full);
    EXPECT_NEAR (addon.getStrokes()[0].mLine[1].x, 14.0f, 1e-3);
    EXPECT_NEAR (addon.getStrokes()[0].brushDiameterList[0], 20.0f, 1e-3);

    // An end without a begun render (or a begin without images) keeps the strokes.
    addon.beginFullSizeRender (nullptr, &full);
    addon.endFullSizeRender (&preview, &full);
    addon.endFullSizeRender (&preview, &full);
    EXPECT_EQ (addon.getStrokes().size(), 1u);
}

TEST (HandTintBrushPointListAddon, ColourPicksGoToTheOwner)
{
    Rig<> rig;
    auto& addon = *rig.addon;
    // No forward callback is set yet, so this pick goes nowhere and must not fail.
    addon.eyeDropperPicked (addon.getEyeDropperTool(), { 3.0f, 4.0f }, true);    // dropped: no owner

    Forwarded forward;
    addon.forwardCallback = &forward;
    addon.eyeDropperPicked (addon.getEyeDropperTool(), { 5.0f, 6.0f }, true);
    ASSERT_EQ (forward.picks.size(), 1u);
    EXPECT_EQ (forward.picks[0].first.x, 5.0f);
    EXPECT_TRUE (forward.picks[0].second);
}

TEST (HandTintBrushPointListAddon, ToolStripOptions)
{
    HandTintHost host;
    // Set before the addon is built, so its tools come with option panels.
    host.toolStrip = true;
    SharedValuesReset shared;
    AddonTestLayer layerRig;
    auto* addon = new HandTint (*layerRig.layer, false);
    layerRig.layer->createToolBar();

    for (int i = 0; i < 2; ++i)
    {
        auto* options = (i == 0 ? addon->getPaintTool() : addon->getEraseTool())->getOptionPanel();
        ASSERT_NE (options, nullptr);
        juce::StringArray children;
        for (auto* child : options->getChildren())
            children.add (child->getName());
        // The paint and erase option panels list the same controls in the same order.
        EXPECT_EQ (children.joinIntoString (","),
                   "resetToolButton,brushSize,manualBrushSizeSlider,brushOpacity,manualBrushOpacitySlider");
    }

    // Either panel's size slider sets the shared size and shows it in the other one.
    auto* inner = addon->getOptionSizeSlider (1)->getSlider();
    inner->setValue (77.0, juce::dontSendNotification);
    layerRig.layer->controlChanged (inner);
    EXPECT_EQ (HandTint::sharedSize(), 77.0f);
    // The paint panel's slider and the paint tool both pick up the new size.
    EXPECT_EQ (addon->getOptionSizeSlider (0)->getSlider()->getValue(), 77.0);
    EXPECT_EQ (addon->getPaintTool()->getBrushSize(), 77.0f);

    // The panel leaves out the tool row and the brush sliders, but keeps the picker.
    SxLayoutComponent panel (true, false);
    panel.setSize (260, 600);
    addon->buildIntoPanel (&panel);
    // With the tool strip, page 0 keeps only the colour picker and page 2 keeps nothing.
    EXPECT_EQ (addon->getTabController()->getPages()[0]->getController()->getItems().size(), 1);
    EXPECT_EQ (addon->getTabController()->getPages()[2]->getController()->getItems().size(), 0);
    layerRig.layer->deleteControls();
}

TEST (HandTintBrushPointListAddon, ClickedToolsTurnTheTabPages)
{
    // The window selects a clicked tool (and lets go of the one before), as the main
    // component does; the addon then shows that tool's page.
    struct SelectingHost  : HandTintHost
    {
        // Selects the clicked tool and deselects the previous one, as the window does.
        void toolSelected (SxTool* tool) override      { selectToolAsWindowDoes (current, tool); }

        SxTool* current = nullptr;
    };

    SelectingHost host;
    SharedValuesReset shared;
    AddonTestLayer layerRig;
    auto* addon = new HandTint (*layerRig.layer, false);
    // Suppressed tools are built into the panel's tool row, where the mouse can reach them.
    addon->suppressTools = true;

    // A real window so mouse clicks travel the same path a user's would.
    DesktopWindow window (260, 420);
    SxLayoutComponent panel (true, false);
    panel.setBounds (0, 0, 260, 420);
    window.addAndMakeVisible (panel);
    addon->buildIntoPanel (&panel);
    MouseDriver mouse (window);
    auto* tabs = addon->getTabController();

    struct Step { SxTool* tool; int page; };
    // Each tool's page index equals the shared selected-tool index it records: erase 1, eye
    // dropper 2, paint 0.
    const Step steps[] = { { addon->getEraseTool(), 1 }, { addon->getEyeDropperTool(), 2 }, { addon->getPaintTool(), 0 } };

    for (const auto& step : steps)
    {
        // Converts the tool's bounds from its holder into window coordinates and clicks the
        // centre.
        mouse.click (window.getLocalArea (step.tool->getParentComponent(), step.tool->getBounds()).getCentre());
        EXPECT_TRUE (step.tool->isSelected()) << step.page;
        EXPECT_EQ (HandTint::sharedSelectedTool(), step.page);
        // The page turn is awaited by pumping messages up to a limit rather than checked at once.
        EXPECT_TRUE (pumpMessagesUntil ([tabs, &step] { return tabs->getShownIndex() == step.page; }, 5000)) << step.page;
        // The tab controller takes the height of the shown page's layout.
        EXPECT_EQ (tabs->getHeight(), tabs->getPages()[(size_t) step.page]->getController()->totalHeight) << step.page;
    }

    // Deletes the addon's controls and detaches the panel before the window and panel locals are
    // destroyed.
    layerRig.layer->deleteControls();
    window.removeChildComponent (&panel);
}
