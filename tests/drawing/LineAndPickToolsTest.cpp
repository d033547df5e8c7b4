/*
 * Checks the brush line, point list line, eye-dropper and click tools. Most tests replay a JSON
 * event script through tooltest::replay and compare the "callback: " lines logged by a
 * registry-made rig. Others build a tool directly, attach a recording owner and drive it through
 * ToolOnlyRig or the tool's own mouse calls. The spacing of line points, the pressure of the first
 * dab, rendering on request, the placement and colour of the eye-dropper swatch, and pixel reads
 * clamped to the image are all checked by tracing exact coordinates.
 */
#include "ToolTestSupport.h"

#include "drawing/tools/SxBrushLineTool.h"
#include "drawing/tools/SxEyeDropperTool.h"
#include "drawing/tools/SxPointListLineTool.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Builds a replay script with zoom, image size and events. The events text is inserted raw, so
    // callers pass comma-separated event objects or an empty string. The defaults are zoom 1 and a
    // 200 by 200 image.
    juce::String script (const juce::String& events, float zoom = 1.0f, int imageW = 200, int imageH = 200)
    {
        return "{ \"zoom\": " + juce::String (zoom) + ", \"image\": [" + juce::String (imageW) + ", " + juce::String (imageH)
             + "], \"events\": [" + events + "] }";
    }

    /** A line owner that records segments and may refuse renders. */
    struct LineOwner  : SxBrushLineToolCallback
    {
        // The tool passes the end first, but the record lists start then end. describePenPoint
        // prints x,y and pressure, for example "20,20 0.8".
        void paintLineSegment (SxBrushLineTool*, const SxPoint& end, const SxPoint& start, SxBrush&, bool) override
        {
            segments.add (SxToolTestRig::describePenPoint (start) + "->" + SxToolTestRig::describePenPoint (end));
        }

        void brushLineFinished (SxBrushLineTool*, const std::vector<SxPoint>& points) override   { finished.push_back (points); }
        // Lets a test refuse renders, which the pressure test checks against the view's render
        // requests.
        bool shouldRenderLineRegion() override      { return render; }

        juce::StringArray segments;
        std::vector<std::vector<SxPoint>> finished;
        bool render = true;
    };

    struct ToolOnlyRig  : SxToolTestRig
    {
        // Holds the tool by reference, so the tool must outlive the rig.
        explicit ToolOnlyRig (SxTool& t) : tool (t) {}
        SxTool& getTool() override  { return tool; }
        SxTool& tool;
    };
}

//==============================================================================
TEST (BrushLineTool, FirstSpacingGivesTheStartDabThenPointsFollowAtTheSpacing)
{
    // Spacing: the 40-pixel dab / 5 = 8 image pixels.
    auto rig = SxToolRegistry::create ("brush-line");
    ASSERT_NE (rig, nullptr);
    SxToolTestView view;
    const auto lines = tooltest::replay (*rig, view, script (R"({ "type": "down", "x": 20, "y": 20 },
                                                                 { "type": "drag", "x": 30, "y": 20 },
                                                                 { "type": "drag", "x": 40, "y": 20 },
                                                                 { "type": "drag", "x": 45, "y": 20 },
                                                                 { "type": "up", "x": 45, "y": 20 })"));
    // Keeps only the owner callbacks from the replay log.
    const auto calls = tooltest::linesStartingWith (lines, "callback: ");

    // The first drag past the spacing hands over one dab at the press point; the next
    // (2.5 spacings from it) two points; the next measures from the second of them
    // (36 to 45: one more at 44).
    ASSERT_EQ (calls.size(), 5);
    EXPECT_EQ (calls[0], "callback: paintLineSegment 20,20 1 -> 20,20 1");
    EXPECT_EQ (calls[1], "callback: paintLineSegment 20,20 1 -> 28,20 1");
    EXPECT_EQ (calls[2], "callback: paintLineSegment 28,20 1 -> 36,20 1");
    EXPECT_EQ (calls[3], "callback: paintLineSegment 36,20 1 -> 44,20 1");
    // The release at 45 adds no point, so the finished list holds the four points handed over.
    EXPECT_EQ (calls[4], "callback: brushLineFinished 4 points: 20,20 28,20 36,20 44,20");
}

TEST (BrushLineTool, ClickGivesOneSegmentToItselfAndAOnePointList)
{
    auto rig = SxToolRegistry::create ("brush-line");
    SxToolTestView view;
    const auto calls = tooltest::linesStartingWith (tooltest::replay (*rig, view, script (R"({ "type": "click", "x": 12, "y": 34 })")),
                                                    "callback: ");
    // A click presses and releases at one point, giving a single dab onto itself and a one-point
    // list.
    EXPECT_EQ (calls.joinIntoString ("|"), "callback: paintLineSegment 12,34 1 -> 12,34 1|callback: brushLineFinished 1 points: 12,34");
}

TEST (BrushLineTool, SlowStartKeepsTheFirmestPressureAndRenderingIsTheOwnersChoice)
{
    // Runs once with the owner accepting renders and once refusing them.
    for (const bool render : { true, false })
    {
        LineOwner owner;
        owner.render = render;
        SxBrushLineTool tool ("brushOnTool", {}, {}, {}, false);
        tool.lineCallback = &owner;
        ToolOnlyRig rig (tool);
        SxToolTestView view;
        tooltest::replay (rig, view, script (R"({ "type": "down", "x": 20, "y": 20, "pressure": 0.3 },
                                                { "type": "drag", "x": 22, "y": 20, "pressure": 0.8 },
                                                { "type": "drag", "x": 23, "y": 20, "pressure": 0.5 },
                                                { "type": "drag", "x": 40, "y": 20, "pressure": 0.5 },
                                                { "type": "up", "x": 40, "y": 20 })"));

        ASSERT_GE (owner.segments.size(), 1);
        // The first dab sits at the press point and carries 0.8, the firmest pressure seen before
        // it, rather than the press's 0.3 or the later 0.5.
        EXPECT_EQ (owner.segments[0], "20,20 0.8->20,20 0.8");
        ASSERT_EQ (owner.finished.size(), 1u);
        // The view gets render requests only when the owner agrees.
        EXPECT_EQ (view.getRenderRequests().empty(), ! render);
    }
}

TEST (BrushLineTool, DrivenByViewPositionsWithoutEvents)
{
    LineOwner owner;
    SxBrushLineTool tool ("brushOnTool", {}, {}, {}, false);
    tool.lineCallback = &owner;
    SxToolTestView view;
    view.setBlankImage (100, 100, SxPixel { 255, 0, 0, 0 });
    view.setSize (200, 200);
    // At zoom 2 with no offset, image coordinates are half of view coordinates.
    view.setZoomAndOffset (2.0f, {});
    view.selectTool (&tool);

    tool.mouseDownAt (20, 20);      // image (10, 10)
    tool.mouseDragAt (60, 20);      // image (30, 10): 2.5 spacings
    tool.mouseUpAt (60, 20);

    // The 20 image px from 10 to 30 is 2.5 spacings of 8: a dab at 10, then points at 18 and 26.
    EXPECT_EQ (owner.segments.joinIntoString ("|"), "10,10 1->10,10 1|10,10 1->18,10 1|18,10 1->26,10 1");
    ASSERT_EQ (owner.finished.size(), 1u);
    // No point is added at 30, so the list holds 10, 18 and 26.
    EXPECT_EQ (owner.finished[0].size(), 3u);
}

//==============================================================================
TEST (PointListLineTool, DragAppendsOnePointPerImagePixelAndClickCallsOnlyClicked)
{
    // At zoom 10 whole view pixels give tenths of image pixels.
    SxPointListLineTool tool ("pointListLineTool", {}, {}, {}, true);
    struct Owner  : SxPointListLineToolCallback
    {
        void pointListClicked (const SxPoint& p, bool flag) override
        {
            calls.add ("clicked " + SxToolTestRig::describePoint (p) + (flag ? " line" : ""));
        }

        // Takes the points by value and records only their count.
        void pointListFinished (std::vector<SxPoint> points, bool) override
        {
            calls.add ("finished " + juce::String ((int) points.size()));
        }

        juce::StringArray calls;
    } owner;
    tool.callback = &owner;

    ToolOnlyRig rig (tool);
    SxToolTestView view;
    // At zoom 10, view x 100 is image 10 and view x 137 is image 13.7.
    tooltest::replay (rig, view, script (R"({ "type": "down", "x": 100, "y": 100 },
                                             { "type": "drag", "x": 137, "y": 100 })", 10.0f, 40, 40));

    // 10 to 13.7: three points one pixel apart after the press point.
    ASSERT_EQ (tool.getLinePoints().size(), 4u);
    // Points land at whole pixels 11, 12 and 13, while the raw 13.7 is kept separately as the last
    // point.
    EXPECT_FLOAT_EQ (tool.getLinePoints()[3].x, 13.0f);
    EXPECT_FLOAT_EQ (tool.getLastPoint().x, 13.7f);
    EXPECT_TRUE (tool.isDrawing());
    // Nothing is reported while the line is still being drawn.
    EXPECT_TRUE (owner.calls.isEmpty());

    // The same again, then 0.3 more (nothing: measured from 13.7) and on to 30.
    SxPointListLineTool second ("pointListLineTool", {}, {}, {}, true);
    second.callback = &owner;
    ToolOnlyRig secondRig (second);
    SxToolTestView secondView;
    // The drag to 140 is image 14.0, only 0.3 beyond 13.7, so no point is added.
    tooltest::replay (secondRig, secondView, script (R"({ "type": "down", "x": 100, "y": 100 },
                                                         { "type": "drag", "x": 137, "y": 100 },
                                                         { "type": "drag", "x": 140, "y": 100 })", 10.0f, 40, 40));
    EXPECT_EQ (second.getLinePoints().size(), 4u);

    owner.calls.clear();
    SxToolTestView thirdView;
    // Reuses the second tool through its rig on a fresh view: a press, two drags and a release
    // report finished once and end drawing.
    tooltest::replay (secondRig, thirdView, script (R"({ "type": "down", "x": 100, "y": 100 },
                                                         { "type": "drag", "x": 200, "y": 100 },
                                                         { "type": "drag", "x": 300, "y": 100 },
                                                         { "type": "up", "x": 300, "y": 100 })", 10.0f, 40, 40));
    ASSERT_EQ (owner.calls.size(), 1);
    EXPECT_TRUE (owner.calls[0].startsWith ("finished ")) << owner.calls[0];
    EXPECT_FALSE (second.isDrawing());

    owner.calls.clear();
    // View 55,65 is image 5.5,6.5 at zoom 10, and the flag the tool passes prints as " line".
    tooltest::replay (secondRig, thirdView, script (R"({ "type": "click", "x": 55, "y": 65 })", 10.0f, 40, 40));
    EXPECT_EQ (owner.calls.joinIntoString ("|"), "clicked 5.5,6.5 line");
}

TEST (PointListLineTool, DrawsTheLineWhileDrawing)
{
    auto rig = SxToolRegistry::create ("point-list-line");
    SxToolTestView view;
    view.setBlankImage (100, 100, SxPixel { 255, 0, 0, 0 });
    tooltest::replay (*rig, view, R"({ "image": [100, 100], "events": [ { "type": "down", "x": 10, "y": 50 },
                                                                         { "type": "drag", "x": 90, "y": 50 } ] })");
    const auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    // The snapshot shows full red on the line's row 50 but no red ten rows below, so the red comes
    // from the drawn line.
    EXPECT_EQ (shot.getPixelAt (50, 50).getRed(), 255);
    EXPECT_EQ (shot.getPixelAt (50, 60).getRed(), 0);
}

//==============================================================================
TEST (EyeDropperTool, SwatchStaysOffTheFirstRowAndColumnAndInsideTheView)
{
    auto rig = SxToolRegistry::create ("eye-dropper");
    ASSERT_NE (rig, nullptr);
    auto& tool = dynamic_cast<SxEyeDropperTool&> (rig->getTool());
    SxToolTestView view;
    // An empty event list only sets up a 300 by 200 image.
    tooltest::replay (*rig, view, script ("", 1.0f, 300, 200));

    // Replays one move with the image size set, then returns the swatch area for that pointer
    // position.
    auto swatchAt = [&] (int x, int y)
    {
        SxToolReplayScript move;
        parseToolReplayScript ("[ { \"type\": \"move\", \"x\": " + juce::String (x) + ", \"y\": " + juce::String (y) + " } ]", move);
        move.imageWidth = 300;
        move.imageHeight = 200;
        runToolReplay (*rig, view, move, [] (const juce::String&) {});
        return tool.getSwatchArea (view);
    };

    // There is no swatch on the first column or row, or at x 300, past the last column; x 1
    // already gives one.
    EXPECT_FALSE (swatchAt (0, 100).has_value());
    EXPECT_FALSE (swatchAt (100, 0).has_value());
    EXPECT_FALSE (swatchAt (300, 100).has_value());
    EXPECT_TRUE (swatchAt (1, 100).has_value());

    const auto nearRight = swatchAt (290, 100);
    ASSERT_TRUE (nearRight.has_value());
    // Near the right edge the swatch is pushed to x 264 (300 - 36), with its top 30 px above the
    // pointer.
    EXPECT_EQ (nearRight->getX(), 300 - 36);
    EXPECT_EQ (nearRight->getY(), 70);

    const auto nearTop = swatchAt (50, 10);
    ASSERT_TRUE (nearTop.has_value());
    // Near the top the swatch sits 10 px right of the pointer and is pulled down to y 4; it is 30
    // px wide.
    EXPECT_EQ (nearTop->getX(), 60);
    EXPECT_EQ (nearTop->getY(), 4);
    EXPECT_EQ (nearTop->getWidth(), 30);
}

TEST (EyeDropperTool, SwatchShowsTheColourUnderThePointerAndFetchesClampToTheImage)
{
    SxToolTestView view;
    SxImageRgbaBytes picture (100, 100);
    picture.fill (SxPixel { 255, 10, 200, 30 }.toWord());
    // The whole picture is filled with one colour, and only the far corner pixel 99,99 differs, so
    // clamped reads can be told apart.
    picture.setPixel (SxPixel { 255, 1, 2, 3 }.toWord(), 99, 99);
    view.setImage (picture);

    auto rig = SxToolRegistry::create ("eye-dropper");
    auto& tool = dynamic_cast<SxEyeDropperTool&> (rig->getTool());
    tooltest::replay (*rig, view, R"({ "image": [100, 100], "view": [200, 150], "events": [ { "type": "move", "x": 40, "y": 60 } ] })");

    const auto swatch = tool.getSwatchArea (view);
    ASSERT_TRUE (swatch.has_value());
    const auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    const auto centre = shot.getPixelAt (swatch->getCentreX(), swatch->getCentreY());
    // The swatch centre shows the fill colour under the pointer.
    EXPECT_EQ (centre.getRed(), 10);
    EXPECT_EQ (centre.getGreen(), 200);
    // The swatch's left edge on its centre row has red above 200, unlike the fill's 10.
    EXPECT_GT (shot.getPixelAt (swatch->getX(), swatch->getCentreY()).getRed(), 200);

    // Points on or past the far edge read the last column and row.
    EXPECT_EQ (SxEyeDropperToolCallback::getWorkingImagePixel (&tool, { 100.0f, 100.0f }).r, 1);
    EXPECT_EQ (SxEyeDropperToolCallback::getWorkingImagePixel (&tool, { 5000.0f, -3.0f }).g, 200);
    EXPECT_EQ (SxEyeDropperToolCallback::getWorkingImagePixel (nullptr, { 5.0f, 5.0f }).a, 0);
}

TEST (EyeDropperTool, ReleaseThroughThePeerReportsThePointAndShift)
{
    // Switches to the resource store before the tool is selected, so the cursor picture can load.
    SxUiImages::useResourceStore();
    tooltest::ViewWindow w;
    w.view.setBlankImage (200, 200, SxPixel { 255, 40, 50, 60 });
    w.view.setZoomAndOffset (2.0f, { 10.0f, 0.0f });
    auto rig = SxToolRegistry::create ("eye-dropper");
    juce::StringArray lines;
    rig->setLog ([&lines] (const juce::String& l) { lines.add (l); });
    w.view.selectTool (&rig->getTool());

    // The view shows the eye-dropper picture as its cursor.
    EXPECT_FALSE (w.view.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_FALSE (SxUiImages::get (SxEyeDropperTool::cursorPictureName).isNull());
    EXPECT_EQ (SxUiImages::get (SxEyeDropperTool::cursorPictureName).getWidth(), 32);

    // With zoom 2 and offset 10,0, view 50,40 maps to image (50 - 10) / 2 = 20 and 40 / 2 = 20;
    // view 52 gives 21.
    w.click ({ 50.0f, 40.0f }, juce::ModifierKeys::shiftModifier);
    w.click ({ 52.0f, 40.0f });
    EXPECT_EQ (lines.joinIntoString ("|"), "callback: eyeDropperPicked 20,20 shift true colour 40,50,60,255|"
                                           "callback: eyeDropperPicked 21,20 shift false colour 40,50,60,255");
}

TEST (ClickTool, ReportsEachClickWithShift)
{
    auto rig = SxToolRegistry::create ("click");
    ASSERT_NE (rig, nullptr);
    SxToolTestView view;
    const auto calls = tooltest::linesStartingWith (tooltest::replay (*rig, view, script (R"({ "type": "click", "x": 7, "y": 9, "shift": true },
                                                                                             { "type": "click", "x": 3, "y": 4 })", 1.0f)),
                                                    "callback: ");
    // Each click is logged with its point and whether shift was held.
    EXPECT_EQ (calls.joinIntoString ("|"), "callback: clickToolClicked 7,9 shift true|callback: clickToolClicked 3,4 shift false");
}

TEST (DrawingToolRegistry, EveryToolOfThisFamilyIsRegistered)
{
    const auto names = SxToolRegistry::getNames();

    // The eight names of this family must each be listed and each create a non-null rig.
    for (const auto* name : { "brush", "brush-erase", "color-brush", "color-brush-erase", "brush-line",
                              "point-list-line", "eye-dropper", "click" })
    {
        EXPECT_TRUE (names.contains (name)) << name;
        EXPECT_NE (SxToolRegistry::create (name), nullptr) << name;
    }
}
