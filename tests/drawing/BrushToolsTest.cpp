/*
 * Drives the brush and colour brush tools through scripted replays, a real window and bare rigs,
 * and compares painted pixels with values worked out without the stamping code. A rig created by
 * name replays JSON events and returns lines starting "dab: ", "callback: " or "render: ", which
 * the tests filter and join. MaskOwner stands in as the callback when a test builds a tool by
 * hand, giving it a mask and counting finished strokes. Further tests cover the ring cursor, the
 * mask overlay, and the colour brush's cursor and erasing.
 */
#include "ToolTestSupport.h"

#include "drawing/strokes/SxDabStamping.h"
#include "drawing/tools/SxBrushTool.h"
#include "drawing/tools/SxColorBrushTool.h"

#include <cmath>

namespace
{
    /** An owner with a mask of its own and the inherited defaults. */
    struct MaskOwner  : SxBrushToolCallback
    {
        // Fills the whole mask with one byte so a test can start from empty (0) or full (255)
        // coverage.
        explicit MaskOwner (int w = 200, int h = 200, uint8_t fill = 0) : mask (w, h)
        {
            std::fill (mask.data, mask.data + (size_t) w * (size_t) h, fill);
        }

        SxImageAlphaByte* getBrushMask() override           { return &mask; }
        void brushStrokeFinished (SxBrushTool*) override    { ++finished; }

        SxImageAlphaByte mask;
        int finished = 0;
    };

    /** What one painting dab of the default brush (40 px, softness 1) adds at its
        centre, worked out from the dab's centre byte without the stamping code: the
        dab value k scales the paint value, and each dab closes that share of the gap
        to 255. */
    int centreAfterPaintDabs (int value, int dabs)
    {
        SxBrush brush (40.0f, 1.0f, 0.5f);
        brush.createDab();
        const auto* dab = brush.getDab (1.0f, 0.0f);
        // Reads the byte at the dab's centre, (20, 20) for a 40 pixel dab.
        const int k = dab->getValue (dab->width / 2, dab->height / 2);
        // Scales the paint value by k / 255 and truncates; for example k 255 and value 127 give a
        // = 127.
        const int a = (int) ((float) k / 255.0f * (float) value);
        int d = 0;

        // Each dab closes a share a / 255 of the gap to 255 in integer steps: with a = 127 the
        // first dab gives 127 and the second 127 + 127 x 128 / 255 = 127 + 63 = 190.
        for (int i = 0; i < dabs; ++i)
            d += a * (255 - d) / 255;

        return d;
    }

    juce::String script (const juce::String& events, float zoom = 1.0f)
    {
        // Builds a script for a 200 x 200 image at the given zoom; events are pasted in as raw
        // text, so callers must pass comma-separated JSON objects.
        return "{ \"zoom\": " + juce::String (zoom) + ", \"image\": [200, 200], \"events\": [" + events + "] }";
    }
}

TEST (BrushTool, ClickPlacesTwoDabsWhoseCentreMatchesAnIndependentSumAndNothingBeyondTheRadius)
{
    auto rig = SxToolRegistry::create ("brush");
    ASSERT_NE (rig, nullptr);
    SxToolTestView view;
    // A click is a press and a release at the same spot.
    const auto lines = tooltest::replay (*rig, view, script (R"({ "type": "click", "x": 100, "y": 100 })"));

    // Press and release each place a dab at the same point at full pressure, and the stroke ends
    // with one brushStrokeFinished call and one render per dab.
    EXPECT_EQ (tooltest::linesStartingWith (lines, "dab: ").joinIntoString ("|"), "dab: 100,100 pressure 1|dab: 100,100 pressure 1");
    EXPECT_EQ (tooltest::linesStartingWith (lines, "callback: ").joinIntoString ("|"), "callback: brushStrokeFinished");
    EXPECT_EQ (tooltest::linesStartingWith (lines, "render: ").size(), 2);

    const auto* mask = rig->getResultMask();
    ASSERT_NE (mask, nullptr);
    // The centre must equal two stacked dabs of value 127 and exceed a single dab, showing the
    // second dab added paint.
    EXPECT_EQ (mask->getValue (100, 100), centreAfterPaintDabs (127, 2));
    EXPECT_GT (mask->getValue (100, 100), centreAfterPaintDabs (127, 1));

    int outside = 0;

    // The dab radius is 20 pixels; 21 leaves one pixel of slack at the rim.
    for (int y = 0; y < mask->height; ++y)
        for (int x = 0; x < mask->width; ++x)
            if (std::hypot ((float) (x - 100), (float) (y - 100)) > 21.0f && mask->getValue (x, y) != 0)
                ++outside;

    EXPECT_EQ (outside, 0);
}

TEST (BrushTool, DragPlacesDabsAtTheSpacingAndDropsTheRemainder)
{
    // Spacing 40 x 0.125 = 5 image pixels; at zoom 2 a drag of 35 view pixels is 3.5 spacings.
    auto rig = SxToolRegistry::create ("brush");
    SxToolTestView view;
    // At zoom 2 view x 100 to 146 maps to image x 50 to 73, so the events land at 50, 67.5, 70 and
    // 73.
    const auto lines = tooltest::replay (*rig, view, script (R"({ "type": "down", "x": 100, "y": 100 },
                                                                 { "type": "drag", "x": 135, "y": 100 },
                                                                 { "type": "drag", "x": 140, "y": 100 },
                                                                 { "type": "drag", "x": 146, "y": 100 },
                                                                 { "type": "up", "x": 146, "y": 100 })", 2.0f));

    // The press dab, three for 3.5 spacings, none at 70 (2.5 from the event's point 67.5;
    // measured from the third dab at 65 it would be 5), one at 72.5 once 73 passes the
    // spacing; a dragged stroke places no dab on release.
    EXPECT_EQ (tooltest::linesStartingWith (lines, "dab: ").joinIntoString ("|"),
               "dab: 50,50 pressure 1|dab: 55,50 pressure 1|dab: 60,50 pressure 1|dab: 65,50 pressure 1|dab: 72.5,50 pressure 1");
    // The release gives the one finished callback.
    EXPECT_EQ (tooltest::linesStartingWith (lines, "callback: ").joinIntoString ("|"), "callback: brushStrokeFinished");
}

TEST (BrushTool, PressureScalesTheDabAndAMouseCountsAsFullPressure)
{
    // One dab (a press without release) at the default opacity 0.5: the centre takes the
    // paint value itself where the dab is 255.
    const std::pair<float, int> cases[] = { { 0.0f, 127 }, { 1.0f, 127 }, { 0.5f, 63 }, { 0.25f, 31 } };

    // Pressure scales the 127 paint value: 0.5 gives 63.5, truncated to 63, and 0.25 gives 31.75,
    // truncated to 31, while pressure 0 counts as a mouse and gives the full 127.
    for (const auto& [pressure, expected] : cases)
    {
        auto rig = SxToolRegistry::create ("brush");
        SxToolTestView view;
        // A press with no release places exactly one dab.
        tooltest::replay (*rig, view, script (R"({ "type": "down", "x": 100, "y": 100, "pressure": )" + juce::String (pressure) + " }"));
        EXPECT_EQ (rig->getResultMask()->getValue (100, 100), centreAfterPaintDabs (expected, 1)) << pressure;
    }
}

TEST (BrushTool, EraserLowersAFullMask)
{
    // The eraser rig's mask starts full, as the far pixel still reading 255 afterwards shows.
    auto rig = SxToolRegistry::create ("brush-erase");
    SxToolTestView view;
    tooltest::replay (*rig, view, script (R"({ "type": "click", "x": 100, "y": 100 })"));

    // Each dab takes k x 0.5 x 0.35 off, k the dab's centre byte.
    SxBrush brush (40.0f, 1.0f, 0.5f);
    brush.createDab();
    const auto* dab = brush.getDab (1.0f, 0.0f);
    const float off = (float) dab->getValue (dab->width / 2, dab->height / 2) * 0.5f * 0.35f;
    // Two dabs each take off the same amount, with truncation to an integer after each, which the
    // nested casts reproduce.
    EXPECT_EQ (rig->getResultMask()->getValue (100, 100), (int) ((float) (int) (255.0f - off) - off));
    // A pixel far outside the dab keeps full coverage.
    EXPECT_EQ (rig->getResultMask()->getValue (10, 10), 255);
}

TEST (BrushTool, ARealPointerClickThroughThePeerPaintsTheMask)
{
    tooltest::ViewWindow w;
    w.view.setBlankImage (200, 200, SxPixel { 255, 128, 128, 128 });
    auto rig = SxToolRegistry::create ("brush");
    rig->attach (w.view);
    w.view.selectTool (&rig->getTool());

    // The peer's mouse reports pressure 0.
    w.click ({ 60.0f, 70.0f });

    // The click travels through the window's peer rather than a replay script.
    const auto* mask = rig->getResultMask();
    EXPECT_GT (mask->getValue (60, 70), 0);
    // Pressure 0 from the peer counts as full, so the centre matches two full dabs of 127, and
    // each dab asks for one render.
    EXPECT_EQ (mask->getValue (60, 70), centreAfterPaintDabs (127, 2));
    EXPECT_EQ (w.view.getRenderRequests().size(), 2u);
}

TEST (BrushTool, WithoutAnOwnerNothingIsPaintedOrRendered)
{
    // Built by hand with no callback set, so the tool has no owner mask to paint into.
    SxBrushTool tool ("brushOnTool", {}, {}, {}, false);
    SxToolTestView view;
    SxToolReplayScript parsed;
    ASSERT_TRUE (parseToolReplayScript (script (R"({ "type": "click", "x": 10, "y": 10 },
        { "type": "down", "x": 10, "y": 10 }, { "type": "drag", "x": 90, "y": 10 }, { "type": "up", "x": 90, "y": 10 })"), parsed).isEmpty());

    // Hands over only the tool; the replay reports its lines through the lambda below.
    struct BareRig  : SxToolTestRig
    {
        explicit BareRig (SxTool& t) : tool (t) {}
        SxTool& getTool() override  { return tool; }
        SxTool& tool;
    } rig (tool);

    view.setBlankImage (200, 200, SxPixel { 255, 0, 0, 0 });
    juce::StringArray lines;
    runToolReplay (rig, view, parsed, [&lines] (const juce::String& l) { lines.add (l); });
    // Neither the click nor the drag may produce any dab, callback or render line without an
    // owner.
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("|");
}

TEST (BrushTool, RingFollowsZoomAndSizeAndLeavesWithTheMouse)
{
    tooltest::ViewWindow w;
    w.view.setBlankImage (200, 200, SxPixel { 255, 128, 128, 128 });
    MaskOwner owner;
    SxBrushTool tool ("brushOnTool", {}, {}, {}, false);
    // owner is declared before tool, so it outlives the tool that points at it.
    tool.callback = &owner;

    // No view yet: no ring.
    EXPECT_TRUE (tool.getCursorImage().isNull());
    w.view.selectTool (&tool);

    // Softness 1 takes 15 % off: int (0.85 x 40) x 2 = 68 at zoom 1, twice that at zoom 2.
    EXPECT_EQ (tool.getCursorImage().getWidth(), 68);
    w.view.setZoom (2.0f, false);
    EXPECT_EQ (tool.getCursorImage().getWidth(), 136);
    tool.setBrushSize (10.0f);
    // Size 10: int (0.85 x 10) = 8, x 2 = 16, x zoom 2 = 32.
    EXPECT_EQ (tool.getCursorImage().getWidth(), 32);

    // Each tool keeps its own settings.
    SxBrushTool other ("brushOffTool", {}, {}, {}, true);
    // A second tool still reports the default 40 after the first one's size changed.
    EXPECT_FLOAT_EQ (other.getBrushSize(), 40.0f);

    // A move with no button inside the view puts the ring at the pointer and hides the system
    // cursor.
    w.send ({ 50.0f, 50.0f }, false, 0.0f, 0, 1000);
    EXPECT_FLOAT_EQ (tool.getCursorPosition().x, 50.0f);
    EXPECT_TRUE (w.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NoCursor));

    // Leaving the view removes the ring and gives the normal cursor back.
    w.send ({ 500.0f, 50.0f }, false, 0.0f, 0, 10);
    // The noCursor value marks that there is no ring position.
    EXPECT_FLOAT_EQ (tool.getCursorPosition().x, SxBrushTool::noCursor);
    EXPECT_TRUE (w.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (BrushTool, MaskOverlayShowsOnlyWhileTheButtonIsDown)
{
    SxToolTestView view;
    view.setBlankImage (100, 100, SxPixel { 255, 0, 0, 0 });
    view.setSize (100, 100);
    // The owner's mask is all 255, so wherever the overlay is drawn the black picture shows red.
    MaskOwner owner (100, 100, 255);
    SxBrushTool tool ("brushOnTool", {}, {}, {}, false);
    tool.callback = &owner;
    view.selectTool (&tool);

    auto redAt = [&view] (int x, int y)
    {
        const auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        return shot.getPixelAt (x, y).getRed();
    };

    EXPECT_EQ (redAt (20, 20), 0);

    SxToolReplayScript parsed;
    ASSERT_TRUE (parseToolReplayScript (R"({ "image": [100, 100], "view": [100, 100], "events": [ { "type": "down", "x": 90, "y": 90 } ] })", parsed).isEmpty());
    struct Rig  : SxToolTestRig
    {
        explicit Rig (SxTool& t) : tool (t) {}
        SxTool& getTool() override  { return tool; }
        SxTool& tool;
    } rig (tool);
    // The replay runs with no tool selected on the view, and its single press leaves the button
    // down when it ends.
    view.selectTool (nullptr);
    runToolReplay (rig, view, parsed, [] (const juce::String&) {});

    // With the button held the overlay shows; setting hideMaskOverlay hides it without a release.
    EXPECT_EQ (redAt (20, 20), 255);
    tool.hideMaskOverlay = true;
    EXPECT_EQ (redAt (20, 20), 0);
}

//==============================================================================
TEST (ColorBrushTool, ClickPaintsTwoDabsIgnoringPressureAndEraseLowersAlpha)
{
    // Returns the centre pixel after a click on a fresh rig, checking along the way that the click
    // places two dabs and reports no callback lines.
    auto paintedCentre = [] (const char* name, float pressure)
    {
        auto rig = SxToolRegistry::create (name);
        SxToolTestView view;
        const auto lines = tooltest::replay (*rig, view, script (R"({ "type": "click", "x": 100, "y": 100, "pressure": )"
                                                                 + juce::String (pressure) + " }"));
        EXPECT_EQ (tooltest::linesStartingWith (lines, "dab: ").size(), 2) << name;
        EXPECT_TRUE (tooltest::linesStartingWith (lines, "callback: ").isEmpty()) << name;
        return rig->getResultImage()->getPixel (100, 100);
    };

    const auto full = paintedCentre ("color-brush", 1.0f);
    const auto light = paintedCentre ("color-brush", 0.2f);
    // The colour brush ignores pressure: 0.2 and 1 give identical pixels.
    EXPECT_EQ (full.toWord(), light.toWord());
    // Red paint over mid grey raises red above 128 and lowers green below it.
    EXPECT_GT (full.r, 128);
    EXPECT_LT (full.g, 128);

    // The same two dabs worked out on a grey picture with the stamping operation.
    SxImageRgbaBytes expected (200, 200);
    expected.fill (SxPixel { 255, 128, 128, 128 }.toWord());
    SxBrush brush (40.0f, 1.0f, 0.5f);
    brush.createDab();

    // Reproduces the tool's two dabs on the same grey picture with the same brush settings at full
    // pressure.
    for (int i = 0; i < 2; ++i)
        paintColorDab (expected, nullptr, SxPoint (100.0f, 100.0f), brush, SxPixel { 255, 255, 0, 0 }.toWord(), 1.0f);

    EXPECT_EQ (full.toWord(), expected.getPixel (100, 100).toWord());

    const auto erased = paintedCentre ("color-brush-erase", 1.0f);
    // Erasing lowers alpha but leaves the colour channels at the grey 128.
    EXPECT_LT (erased.a, 255);
    EXPECT_EQ (erased.r, 128);
}

TEST (ColorBrushTool, CursorIsTheDabAtTheZoomAndIgnoresTheColour)
{
    struct Owner  : SxColorBrushToolCallback {} owner;
    SxToolTestView view;
    view.setBlankImage (100, 100, SxPixel { 255, 0, 0, 0 });
    view.setSize (100, 100);
    SxColorBrushTool tool ("colorBrushOnTool", {}, {}, {}, false);
    tool.callback = &owner;
    view.selectTool (&tool);

    // Here the cursor is the 40 pixel dab itself, not the enlarged ring of the mask brush, and it
    // doubles to 80 at zoom 2.
    EXPECT_EQ (tool.getCursorImage().getWidth(), 40);
    const auto before = tool.getCursorImage().getPixelAt (20, 20);
    tool.setBrushColor (SxPixel { 255, 0, 0, 255 }.toWord());
    // Changing the brush colour leaves the cursor's pixels unchanged, and the centre reads red 255
    // either way.
    EXPECT_EQ (tool.getCursorImage().getPixelAt (20, 20), before);
    EXPECT_EQ (before.getRed(), 255);

    view.setZoom (2.0f, false);
    EXPECT_EQ (tool.getCursorImage().getWidth(), 80);
}
