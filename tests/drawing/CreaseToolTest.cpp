/*
 * Tests SxCreaseTool against a fake owner that keeps crease segments and crease data in plain
 * vectors and records every changed and selected index. The fixture selects the tool on a 640 x
 * 480 shape view, then clears the selection record so each test sees only its own reports. Creases
 * come from addCrease or from dragging on empty paper, and the tool's delete, duplicate and edit
 * buttons are pressed at their reported centres. The tests check the segment cache, moving,
 * duplicating, deleting, hiding, and the edit call-out with its controls.
 */
#include "ShapeToolTestSupport.h"

#include "drawing/tools/SxCreaseTool.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/controls/SxSlider.h"

namespace
{
    struct CreaseOwner  : SxCreaseToolCallback
    {
        // The tool edits these vectors through the returned references, so the tests read the
        // results straight from owner.
        std::vector<SxSegment>& getCreaseSegments() override        { return segments; }
        std::vector<SxCreaseData>& getCreaseDataList() override     { return creases; }
        void creaseChanged (int index) override                     { changed.push_back (index); }
        void creaseSelected (int index) override                    { selected.push_back (index); }

        // Each new crease gets depth 0.9 and a seed one higher than the last, so fresh creases
        // have distinct seeds while a duplicate shares its source's seed.
        SxCreaseData newCreaseData() override
        {
            SxCreaseData data;
            data.mDepth = 0.9f;
            data.mSeed = ++made;
            return data;
        }

        std::vector<SxSegment> segments;
        std::vector<SxCreaseData> creases;
        std::vector<int> changed, selected;
        int made = 0;
    };

    struct CreaseToolTest  : ::testing::Test
    {
        CreaseToolTest()
        {
            view.select (tool);
            // Selecting the tool told the owner "none selected"; the tests start after it.
            owner.selected.clear();
        }

        SxPoint button (int which)
        {
            SxPoint centre;
            // Fails the test if the tool reports no centre for that button.
            EXPECT_TRUE (tool.getButtonCentre (which, centre));
            return centre;
        }

        // Button numbers as passed to getButtonCentre.
        static constexpr int deleteButton = 3, duplicateButton = 4, editButton = 5;

        CreaseOwner owner;
        SxCreaseTool tool { "creaseTool", {}, {}, {}, &owner };
        shapetest::ShapeView view { 640, 480 };
    };
}

TEST_F (CreaseToolTest, AddCreaseFillsTheCacheAndTheFirstPressGrabsIt)
{
    tool.addCrease ({ 100.0f, 100.0f }, { 200.0f, 100.0f });
    ASSERT_EQ (owner.segments.size(), 1u);
    ASSERT_EQ (owner.creases.size(), 1u);
    EXPECT_EQ (owner.creases[0].mDepth, 0.9f);
    // Adding a crease selects it and reports index 0.
    EXPECT_EQ (owner.selected, std::vector<int> { 0 });

    // The cache matches the end points (the level end point moved by 0.01).
    const auto& s = owner.segments[0];
    // Length stays about 100, so invLength is about 1 / 100 = 0.01 and dirX about 1.
    EXPECT_FLOAT_EQ (s.mPt2.y, 100.01f);
    EXPECT_NEAR (s.length, 100.0, 1e-3);
    EXPECT_NEAR (s.dirX, 1.0, 1e-6);
    EXPECT_NEAR (s.invLength, 0.01, 1e-6);

    // The very first press on it grabs the whole crease.
    view.drag ({ 150.0f, 104.0f }, { 150.0f, 144.0f });
    // Pressing 4 pixels below the middle and dragging 40 down gives drag mode -1 and moves point 1
    // from y 100 to 140 with x still 100, reported as one change.
    EXPECT_EQ (tool.getDragMode(), -1);
    EXPECT_FLOAT_EQ (owner.segments[0].mPt1.y, 140.0f);
    EXPECT_FLOAT_EQ (owner.segments[0].mPt1.x, 100.0f);
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });
}

TEST_F (CreaseToolTest, DuplicateLandsFiftyPixelsRightAndDownWithACopyOfTheData)
{
    tool.addCrease ({ 100.0f, 60.0f }, { 180.0f, 120.0f });
    owner.creases[0].mWidth = 0.7f;
    owner.creases[0].mCreaseType = 0;

    view.click (shapetest::at (button (duplicateButton)));
    ASSERT_EQ (owner.segments.size(), 2u);
    ASSERT_EQ (owner.creases.size(), 2u);
    // The copy is offset by (50, 50): (100, 60) becomes (150, 110) and (180, 120) becomes (230,
    // 170); width, type and seed are copied, and the copy is selected and reported changed.
    EXPECT_FLOAT_EQ (owner.segments[1].mPt1.x, 150.0f);
    EXPECT_FLOAT_EQ (owner.segments[1].mPt1.y, 110.0f);
    EXPECT_FLOAT_EQ (owner.segments[1].mPt2.x, 230.0f);
    EXPECT_FLOAT_EQ (owner.segments[1].mPt2.y, 170.0f);
    EXPECT_EQ (owner.creases[1].mWidth, 0.7f);
    EXPECT_EQ (owner.creases[1].mCreaseType, 0);
    EXPECT_EQ (owner.creases[1].mSeed, owner.creases[0].mSeed);
    EXPECT_EQ (tool.getSelectedIndex(), 1);
    EXPECT_EQ (owner.selected.back(), 1);
    EXPECT_EQ (owner.changed, std::vector<int> { 1 });
}

TEST_F (CreaseToolTest, DeletingTheLastCreaseReportsNone)
{
    tool.addCrease ({ 100.0f, 100.0f }, { 200.0f, 150.0f });
    view.click (shapetest::at (button (deleteButton)));
    EXPECT_TRUE (owner.segments.empty());
    EXPECT_TRUE (owner.creases.empty());
    // With no crease left both the selection and the change report -1.
    EXPECT_EQ (owner.selected.back(), -1);
    EXPECT_EQ (owner.changed, std::vector<int> { -1 });
}

TEST_F (CreaseToolTest, ClicksOnEmptyPaperHideAndShowTheCreases)
{
    tool.addCrease ({ 100.0f, 100.0f }, { 200.0f, 100.0f });
    // A click away from any crease hides all creases.
    view.click ({ 450.0f, 350.0f });
    EXPECT_TRUE (tool.areCreasesHidden());

    // Hidden creases grab nothing; a short drag on empty paper is a click as well.
    view.drag ({ 150.0f, 100.0f }, { 150.0f, 108.0f });
    // The 8 pixel drag toggled the creases back on and left the crease at y 100 where it was.
    EXPECT_FALSE (tool.areCreasesHidden());
    EXPECT_FLOAT_EQ (owner.segments[0].mPt1.y, 100.0f);

    view.click ({ 450.0f, 350.0f });
    ASSERT_TRUE (tool.areCreasesHidden());
    // Selecting the tool shows hidden creases; hiding and showing never report a change.
    tool.setSelected (true);
    EXPECT_FALSE (tool.areCreasesHidden());
    EXPECT_TRUE (owner.changed.empty());
}

TEST_F (CreaseToolTest, DraggedOutCreaseGetsTheOwnersDataAndIsReportedAtTheRelease)
{
    // Dragging on empty paper creates a crease from the press to the release point with the
    // owner's data; it is not reported as selected and is reported changed once, at the release.
    view.drag ({ 50.0f, 200.0f }, { 250.0f, 220.0f });
    ASSERT_EQ (owner.segments.size(), 1u);
    ASSERT_EQ (owner.creases.size(), 1u);
    EXPECT_EQ (owner.creases[0].mDepth, 0.9f);
    EXPECT_FLOAT_EQ (owner.segments[0].mPt2.x, 250.0f);
    EXPECT_TRUE (owner.selected.empty());
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });
}

TEST_F (CreaseToolTest, EditButtonOpensTheCreaseControlsBoundToTheCrease)
{
    tool.addCrease ({ 120.0f, 150.0f }, { 280.0f, 150.0f });
    // The edit button opens a modal call-out for the selected crease.
    view.click (shapetest::at (button (editButton)));

    auto* box = tool.getEditorCallOut();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "SegmentEditCalloutBox");
    EXPECT_TRUE (box->isCurrentlyModal());
    EXPECT_FLOAT_EQ (box->backgroundAlpha, 0.75f);
    ASSERT_NE (tool.getControlsPanel(), nullptr);
    EXPECT_EQ (tool.getControlsPanel()->getWidth(), 250);

    juce::StringArray names;
    for (auto* c : tool.getCreaseControls())
        names.add (c->getName());
    // The slider at index 2 is the depth slider used below.
    EXPECT_EQ (names.joinIntoString (","), "bulbStyleSegment,foldDirection,depthSlider,crinkleSlider,widthSlider");

    // The depth slider writes the crease's depth and the owner hears of it.
    auto* depth = dynamic_cast<SxSlider*> (tool.getCreaseControls()[2]);
    ASSERT_NE (depth, nullptr);
    EXPECT_NEAR (depth->getSlider()->getValue(), 0.9, 1e-6);
    // Synchronous notification makes the write happen before the checks that follow.
    depth->getSlider()->setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (owner.creases[0].mDepth, 0.3f);
    EXPECT_EQ (owner.changed, std::vector<int> { 0 });

    // A release outside closes the call-out and frees its controls.
    view.click ({ 600.0f, 460.0f });
    // Closing deletes the controls and leaves no modal component behind.
    EXPECT_EQ (tool.getEditorCallOut(), nullptr);
    EXPECT_TRUE (tool.getCreaseControls().isEmpty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (CreaseToolTest, LowPanelGetsTheCompactControlsAndLetsGoOfARemovedCrease)
{
    tool.addCrease ({ 100.0f, 100.0f }, { 200.0f, 100.0f });
    tool.addCrease ({ 100.0f, 200.0f }, { 200.0f, 200.0f });

    // A 300 x 100 panel is low, which gives the compact set of three controls.
    SxLayoutComponent panel (false, false);
    panel.setSize (300, 100);
    tool.setCreaseControlsPanel (&panel);
    // Builds the controls for the second crease, index 1, which the last addCrease left selected.
    tool.buildCreaseControls (1);

    juce::StringArray names;
    for (auto* c : tool.getCreaseControls())
        names.add (c->getName());
    EXPECT_EQ (names.joinIntoString (","), "bulbStyleSegment,foldDirection,outlineSmoothingStrengthAndWidthSlider");

    // Deleting the crease the controls show builds them again for the selection.
    view.click (shapetest::at (button (deleteButton)));
    // Deleting the selected crease leaves one; the controls are rebuilt for it and their third
    // slider writes that crease's depth.
    ASSERT_EQ (owner.creases.size(), 1u);
    EXPECT_EQ (tool.getCreaseControls().size(), 3);
    auto* three = dynamic_cast<SxSlider*> (tool.getCreaseControls()[2]);
    ASSERT_NE (three, nullptr);
    three->getSlider()->setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (owner.creases[0].mDepth, 0.25f);

    // The panel is local and dies before the fixture's tool, so the tool is detached from it
    // first.
    tool.setCreaseControlsPanel (nullptr);
}
