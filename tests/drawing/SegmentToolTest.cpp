#include "ShapeToolTestSupport.h"

#include "drawing/tools/SxSegmentTool.h"

namespace
{
    struct SegmentOwner  : SxSegmentToolCallback
    {
        std::vector<SxSegment>& getSegments() override  { return segments; }
        void segmentChanged (int index) override        { changed.push_back (index); }
        void segmentSelected (int index) override       { selected.push_back (index); }

        std::vector<SxSegment> segments;
        std::vector<int> changed, selected;
    };

    struct SegmentToolTest  : ::testing::Test
    {
        SegmentToolTest()
        {
            for (float y : { 50.0f, 150.0f, 250.0f })
                owner.segments.emplace_back (SxPoint (50.0f, y), SxPoint (150.0f, y));

            view.select (tool);
        }

        SegmentOwner owner;
        SxSegmentTool tool { "segmentTool", {}, {}, {}, &owner };
        shapetest::ShapeView view;
    };
}

TEST_F (SegmentToolTest, DeleteAndBackspaceRemoveTheSelectedSegmentAndLeaveTheKeyToTheWindow)
{
    // A click near the middle segment selects it.
    view.click ({ 100.0f, 152.0f });
    ASSERT_EQ (tool.getSelectedIndex(), 1);
    ASSERT_EQ (owner.selected, std::vector<int> { 1 });

    EXPECT_FALSE (view.key (juce::KeyPress::deleteKey));
    ASSERT_EQ (owner.segments.size(), 2u);
    EXPECT_EQ (owner.segments[1].mPt1.y, 250.0f);     // the later one moved up
    EXPECT_EQ (tool.getSelectedIndex(), 1);             // count - 1
    EXPECT_EQ (owner.selected.back(), 1);
    EXPECT_EQ (owner.changed, std::vector<int> { 1 });

    EXPECT_FALSE (view.key (juce::KeyPress::backspaceKey));
    EXPECT_FALSE (view.key (juce::KeyPress::deleteKey));
    EXPECT_TRUE (owner.segments.empty());
    EXPECT_EQ (owner.changed, (std::vector<int> { 1, 0, -1 }));
    EXPECT_EQ (tool.getSelectedIndex(), -1);

    // Nothing left: the keys pass untouched and nobody is told.
    EXPECT_FALSE (view.key (juce::KeyPress::deleteKey));
    EXPECT_FALSE (view.key ('a'));
    EXPECT_EQ (owner.changed.size(), 3u);
}

TEST_F (SegmentToolTest, DeleteButtonAboveTheMiddleRemovesTheSegment)
{
    owner.segments.resize (1);
    view.select (tool);
    SxPoint centre;
    ASSERT_TRUE (tool.getDeleteButtonCentre (centre));
    EXPECT_EQ (centre.x, 100.0f);
    EXPECT_EQ (centre.y, 50.0f - 28.0f);

    // The square grown by 3: from centre - 14 to centre + 13.
    view.click ({ centre.x + 13.0f, centre.y - 14.0f });
    EXPECT_TRUE (owner.segments.empty());
    EXPECT_EQ (owner.changed, std::vector<int> { -1 });
    EXPECT_EQ (owner.selected, std::vector<int> { -1 });
}

TEST_F (SegmentToolTest, DragsDrawMoveAndReshapeSegments)
{
    owner.segments.clear();
    view.select (tool);

    // Ten image pixels or less draws nothing: the release counts as a click on empty
    // paper and hides the segments from presses.
    view.drag ({ 300.0f, 100.0f }, { 306.0f, 108.0f });
    EXPECT_TRUE (owner.segments.empty());
    EXPECT_TRUE (tool.areSegmentsHidden());
    // While hidden a drag draws nothing; its release shows them again.
    view.drag ({ 300.0f, 100.0f }, { 350.0f, 100.0f });
    EXPECT_TRUE (owner.segments.empty());
    EXPECT_FALSE (tool.areSegmentsHidden());

    view.drag ({ 200.0f, 100.0f }, { 300.0f, 160.0f });
    ASSERT_EQ (owner.segments.size(), 1u);
    EXPECT_EQ (owner.segments[0].mPt1.x, 200.0f);
    EXPECT_EQ (owner.segments[0].mPt2.x, 300.0f);
    EXPECT_EQ (owner.segments[0].mPt2.y, 160.0f);
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });
    EXPECT_TRUE (owner.selected.empty());               // a drawn segment selects itself silently

    // The middle moves the whole segment; the first end point moves alone.
    view.drag ({ 250.0f, 130.0f }, { 250.0f, 170.0f });
    EXPECT_EQ (owner.segments[0].mPt1.y, 140.0f);
    EXPECT_EQ (owner.segments[0].mPt2.y, 200.0f);
    view.drag ({ 200.0f, 140.0f }, { 180.0f, 20.0f });
    EXPECT_EQ (owner.segments[0].mPt1.x, 180.0f);
    EXPECT_EQ (owner.segments[0].mPt1.y, 20.0f);
    EXPECT_EQ (owner.segments[0].mPt2.y, 200.0f);
    EXPECT_EQ (owner.changed.size(), 3u);

    // A click on the segment changes nothing and reports nothing.
    view.click ({ 240.0f, 110.0f });
    EXPECT_EQ (owner.changed.size(), 3u);
}

TEST (SegmentToolWithoutOwner, EditsNothingAndReportsNothing)
{
    SxSegmentTool tool ("segmentTool", {}, {}, {}, nullptr);
    shapetest::ShapeView view;
    view.select (tool);

    tool.addSegment ({ 10.0f, 10.0f }, { 100.0f, 10.0f });
    tool.removeSelectedSegment();
    view.drag ({ 10.0f, 10.0f }, { 200.0f, 200.0f });
    EXPECT_FALSE (view.key (juce::KeyPress::deleteKey));
    EXPECT_EQ (tool.getSelectedIndex(), 0);
}
