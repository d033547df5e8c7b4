/*
 * Drives a probe tool through the drawing-tool test harness and checks what it receives. The probe
 * logs each mouse and key call with the touch count the document reports at that moment. The tests
 * check the test view's coordinate mapping, delivery of window-peer events to the selected tool,
 * JSON replay scripts and their validation, and the name-based registry. ProbeRig wraps the probe
 * so a replay can attach it and log the owner callback, and each mouse-up render request the probe
 * makes appears in the replay log.
 */
#include "ToolTestSupport.h"

namespace
{
    /** Records what the view forwards to it. */
    struct ProbeTool  : SxTool
    {
        ProbeTool() : SxTool ("probeTool") {}

        void mouseDown (const juce::MouseEvent& e, SxToolDocument& v) override
        {
            events.add ("down " + juce::String (e.x) + "," + juce::String (e.y) + " touches " + juce::String ((int) v.getTouches().size()));
        }

        void mouseDrag (const juce::MouseEvent& e, SxToolDocument& v) override
        {
            events.add ("drag " + juce::String (e.x) + "," + juce::String (e.y) + " touches " + juce::String ((int) v.getTouches().size()));
        }

        void mouseUp (const juce::MouseEvent& e, SxToolDocument& v) override
        {
            // The touch count is read inside the call: the tests expect 1 during down and drag and
            // 0 by the time mouseUp runs.
            events.add ("up " + juce::String (e.x) + "," + juce::String (e.y) + " touches " + juce::String ((int) v.getTouches().size())
                        + (e.mods.isShiftDown() ? " shift" : ""));
            // The fixed rectangle makes each release traceable, as one render request on the view
            // and as the line "render: 1,2,3,4" in a replay log.
            v.requestRender ({ 1.0f, 2.0f, 3.0f, 4.0f });
        }

        bool keyPressed (const juce::KeyPress& key, SxToolDocument&) override
        {
            events.add ("key " + key.getTextDescription());
            return true;
        }

        // Lines in arrival order, compared joined with "|".
        juce::StringArray events;
    };

    struct ProbeRig  : SxToolTestRig
    {
        SxTool& getTool() override      { return tool; }
        // In a replay log this report appears as "callback: attached".
        void attach (SxToolTestView&) override      { report ("attached"); }
        ProbeTool tool;
    };
}

TEST (ToolHarness, MapsBetweenViewAndImageAtZoomAndOffset)
{
    SxToolTestView view;
    view.setBlankImage (100, 50, SxPixel { 255, 10, 20, 30 });
    view.setSize (400, 300);
    // At zoom 2 and offset (10, 20), view point (30, 40) maps to image ((30 − 10) / 2, (40 − 20) /
    // 2) = (10, 10), and extra fields such as aux1 pass through unchanged.
    view.setZoomAndOffset (2.0f, { 10.0f, 20.0f });

    SxPoint p (30.0f, 40.0f);
    p.aux1 = 0.25f;
    const auto image = view.viewToImage (p);
    EXPECT_FLOAT_EQ (image.x, 10.0f);
    EXPECT_FLOAT_EQ (image.y, 10.0f);
    EXPECT_FLOAT_EQ (image.aux1, 0.25f);

    const auto back = view.imageToView (image);
    EXPECT_FLOAT_EQ (back.x, 30.0f);
    EXPECT_FLOAT_EQ (back.y, 40.0f);

    // Bounds are inclusive: the 100 × 50 image spans view x 10 to 10 + 2 × 100 − 1 = 209 and y up
    // to 20 + 2 × 50 − 1 = 119, while image bounds end at 99.
    const auto bounds = view.getImageViewBounds();
    EXPECT_FLOAT_EQ (bounds.left, 10.0f);
    EXPECT_FLOAT_EQ (bounds.right, 209.0f);
    EXPECT_FLOAT_EQ (bounds.bottom, 119.0f);
    EXPECT_FLOAT_EQ (view.getImageBounds().right, 99.0f);

    // View (12, 22) is image (1, 1), inside the fill whose red is 10; view x 5 and 210 fall left
    // of and past the image, where a zero-alpha pixel comes back.
    EXPECT_EQ (view.getPixelAtViewPoint ({ 12.0f, 22.0f }).r, 10);
    EXPECT_EQ (view.getPixelAtViewPoint ({ 5.0f, 22.0f }).a, 0);
    EXPECT_EQ (view.getPixelAtViewPoint ({ 210.0f, 22.0f }).a, 0);
}

TEST (ToolHarness, PeerEventsReachTheSelectedToolWithTouches)
{
    tooltest::ViewWindow w;
    w.view.setBlankImage (100, 100, SxPixel { 255, 0, 0, 0 });
    ProbeTool tool;

    // Unselected tools hear nothing.
    w.view.setCurrentTool (&tool);
    w.click ({ 20.0f, 20.0f });
    EXPECT_TRUE (tool.events.isEmpty());

    w.view.setCurrentTool (nullptr);
    // Unlike setCurrentTool, selectTool marks the tool selected and gives it the view as its
    // document.
    w.view.selectTool (&tool);
    EXPECT_TRUE (tool.isSelected());
    EXPECT_EQ (tool.getDocument(), &w.view);

    // The button-up move after a 1000 ms gap leaves no probe line, since the probe records no
    // moves; the next three give down, drag and a shifted up.
    w.send ({ 20.0f, 20.0f }, false, 0.0f, 0, 1000);
    w.send ({ 20.0f, 20.0f }, true);
    w.send ({ 40.0f, 25.0f }, true);
    w.send ({ 40.0f, 25.0f }, false, 0.0f, juce::ModifierKeys::shiftModifier);

    EXPECT_EQ (tool.events.joinIntoString ("|"), "down 20,20 touches 1|drag 40,25 touches 1|up 40,25 touches 0 shift");
    // The one request comes from the probe's mouseUp; its bottom is the fourth value, 4.
    ASSERT_EQ (w.view.getRenderRequests().size(), 1u);
    EXPECT_FLOAT_EQ (w.view.getRenderRequests()[0].bottom, 4.0f);
    EXPECT_EQ (w.view.getMousePositionInView(), juce::Point<int> (40, 25));

    // Deselecting lets go of the view.
    w.view.selectTool (nullptr);
    EXPECT_FALSE (tool.isSelected());
    EXPECT_EQ (w.view.getCurrentTool(), nullptr);
}

TEST (ToolHarness, ReplayDrivesTheToolAndLogsOwnerCallsAndRenders)
{
    ProbeRig rig;
    SxToolTestView view;
    // The move leaves no tool line, the click becomes a down and an up, and each of the two ups
    // makes one render request, giving two render lines after the attach callback.
    const auto lines = tooltest::replay (rig, view, R"({ "zoom": 2, "offset": [4, 6], "image": [50, 40],
        "events": [ { "type": "move", "x": 8, "y": 8 },
                    { "type": "down", "x": 10, "y": 12 },
                    { "type": "drag", "x": 30, "y": 12, "pressure": 0.5 },
                    { "type": "up", "x": 30, "y": 12, "shift": true },
                    { "type": "click", "x": 5, "y": 7 },
                    { "type": "key", "key": "shift + delete" } ] })");

    EXPECT_EQ (lines.joinIntoString ("|"), "callback: attached|render: 1,2,3,4|render: 1,2,3,4");
    EXPECT_EQ (rig.tool.events.joinIntoString ("|"),
               "down 10,12 touches 1|drag 30,12 touches 1|up 30,12 touches 0 shift|down 5,7 touches 1|up 5,7 touches 0|key shift + delete");
    // The view is sized to offset plus zoomed image: 4 + 50 × 2 = 104 wide and 6 + 40 × 2 = 86
    // high.
    EXPECT_EQ (view.getWidth(), 104);
    EXPECT_EQ (view.getHeight(), 86);
    EXPECT_FLOAT_EQ (view.getZoom(), 2.0f);
}

TEST (ToolHarness, ReplayScriptsAreCheckedBeforeAnythingRuns)
{
    // Each bad script pairs with a fragment its error must contain; a bare array is taken as the
    // event list, so later cases reach the per-event checks.
    const std::pair<const char*, const char*> bad[] = {
        { "{ not json", "not JSON" },
        { R"({ "zoom": 1 })", "no \"events\"" },
        { R"({ "zoom": 0, "events": [] })", "zoom" },
        { R"({ "image": [0, 10], "events": [] })", "sides" },
        { R"([ { "type": "fly" } ])", "unknown type" },
        { R"([ { "type": "down", "x": "left" } ])", "not a number" },
        { R"([ { "type": "down", "x": 1e300 } ])", "out of range" },
        { R"([ { "type": "key", "key": "" } ])", "unknown key" },
        { R"([ 3 ])", "not an object" },
    };

    for (const auto& [json, expected] : bad)
    {
        SxToolReplayScript script;
        const auto error = parseToolReplayScript (json, script);
        // Only a fragment is checked, so the script and full message are printed on failure.
        EXPECT_TRUE (error.contains (expected)) << json << " -> " << error;
    }

    SxToolReplayScript script;
    // An empty string means success; a click is stored as a down followed by an up.
    EXPECT_EQ (parseToolReplayScript (R"([ { "type": "click", "x": 1, "y": 2 } ])", script), juce::String());
    ASSERT_EQ (script.events.size(), 2u);
    EXPECT_EQ (script.events[0].type, SxToolReplayEvent::Type::down);
    EXPECT_EQ (script.events[1].type, SxToolReplayEvent::Type::up);
}

TEST (ToolHarness, RegistryFindsToolsByName)
{
    // A function-local static, so the registration is built once however often this body runs; the
    // factory makes a new rig each time it is called.
    static SxToolRegistration probe ("test-probe", "a probe", [] { return std::make_unique<ProbeRig>(); });
    EXPECT_TRUE (SxToolRegistry::getNames().contains ("test-probe"));
    EXPECT_EQ (SxToolRegistry::getDescription ("test-probe"), "a probe");
    EXPECT_NE (SxToolRegistry::create ("test-probe"), nullptr);
    EXPECT_EQ (SxToolRegistry::create ("no-such-tool"), nullptr);
    // Adding a name already registered fails with false.
    EXPECT_FALSE (SxToolRegistry::add ("test-probe", "again", [] { return std::make_unique<ProbeRig>(); }));
}
