/*
 * Tests the alpha-mask union and EllipseAddon. The union merges coverage byte by byte, within an
 * optional inclusive area clipped to both masks. Ellipses are saved in a stored space measured
 * against the working image. They load onto an image of another size in the same relative place,
 * and saving leaves the live values bit for bit unchanged. Rendering builds an inverted-or-not
 * mask from one or more ellipses, and the add and remove buttons keep the list between zero and
 * four.
 */
#include "AddonTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "drawing/addons/EllipseAddon.h"
#include "drawing/addons/SxMaskUnion.h"
#include "toolkit/controls/SxImageButton.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // prepare runs after the fields are set, before the ellipse is used.
    SxEllipse makeEllipse (float cx, float cy, float rx, float ry, double angle)
    {
        SxEllipse e;
        e.centre = { cx, cy };
        e.radius = { rx, ry };
        e.orientation = angle;
        e.innerRatio = 0.4;
        e.prepare();
        return e;
    }

    SxImageAlphaByte filledMask (int w, int h, uint8_t value)
    {
        SxImageAlphaByte m (w, h);
        std::memset (m.data, value, (size_t) w * (size_t) h);
        return m;
    }
}

TEST (MaskUnion, CoverageTable)
{
    struct Case { uint8_t a, b, expected; };
    // The expected values fit a + b - a*b/255 with the fraction dropped. For example, 128 and 128
    // give 256 - 64.25, which is 191, and 100 and 100 give 200 - 39.2, which is 160.
    const Case cases[] = { { 128, 128, 191 }, { 77, 0, 77 }, { 0, 0, 0 }, { 13, 255, 255 },
                           { 255, 9, 255 }, { 0, 200, 200 }, { 100, 100, 160 } };

    for (const auto& c : cases)
    {
        auto a = filledMask (3, 2, c.a);
        const auto b = filledMask (3, 2, c.b);
        unionAlphaMasks (a, b);

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (a.data[i], c.expected) << int (c.a) << " u " << int (c.b);
    }
}

TEST (MaskUnion, AreaIsInclusiveAndClippedToBothMasks)
{
    auto a = filledMask (6, 5, 0);
    const auto b = filledMask (6, 5, 255);
    // The expectation covers columns 1 to 3 and rows 2 to 3. So the fractional near edges round
    // down and the far edges are included.
    const SxRect area { 1.7f, 2.2f, 3.0f, 3.0f };
    unionAlphaMasks (a, b, &area);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (a.getValue (x, y), (x >= 1 && x <= 3 && y >= 2 && y <= 3) ? 255 : 0) << x << "," << y;

    // A smaller b only reaches where it exists, whatever the area says.
    auto big = filledMask (8, 8, 10);
    const auto small = filledMask (2, 2, 255);
    const SxRect everything { 0.0f, 0.0f, 100.0f, 100.0f };
    // Only the 2 x 2 corner changes, although the area spans everything.
    unionAlphaMasks (big, small, &everything);
    EXPECT_EQ (big.getValue (1, 1), 255);
    EXPECT_EQ (big.getValue (2, 2), 10);
    EXPECT_EQ (big.getValue (7, 7), 10);
}

TEST (EllipseAddon, SavesTwoEllipsesInTheStoredSpaceWithoutDriftingTheLiveOnes)
{
    AddonTestLayer rig (500, 400);
    auto* addon = new EllipseAddon (*rig.layer);
    addon->getEllipses() = { makeEllipse (250.0f, 100.0f, 50.0f, 40.0f, 0.05),
                             makeEllipse (123.4567f, 333.3f, 77.7f, 21.1f, -0.09) };
    const auto before = addon->getEllipses();

    SxPropertySet set;
    // Saving a hundred times must not move the live ellipses. memcmp below checks the exact float
    // bits, not just near equality.
    for (int i = 0; i < 100; ++i)
        addon->saveSettings (set, false);

    const auto xml = set.createXml()->toString();
    EXPECT_TRUE (xml.contains ("numberEllipses"));
    EXPECT_EQ (set.getIntValue ("numberEllipses"), 2);
    // The stored space is 1000 by 1000, each axis scaled by its own image side. The x of 250 in a
    // width of 500 gives 500, the y of 100 in a height of 400 gives 250, and the radii of 50 and
    // 40 both give 100.
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("ellipseXValue"), 500.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("ellipseYValue"), 250.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("ellipseRadiusXValue"), 100.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("ellipseRadiusYValue"), 100.0f);
    EXPECT_NEAR (set.getDoubleValue ("mOrientation"), 0.05, 1e-6);
    // The first ellipse's keys have no suffix, the second's end in 1, and nothing exists for a
    // third.
    EXPECT_TRUE (set.containsKey ("ellipseXValue1"));
    EXPECT_TRUE (set.containsKey ("mOrientation1"));
    EXPECT_FALSE (set.containsKey ("ellipseXValue2"));

    const auto& after = addon->getEllipses();
    ASSERT_EQ (after.size(), before.size());

    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ (std::memcmp (&after[i].centre.x, &before[i].centre.x, sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (&after[i].centre.y, &before[i].centre.y, sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (&after[i].radius.x, &before[i].radius.x, sizeof (float)), 0);
        EXPECT_EQ (std::memcmp (&after[i].radius.y, &before[i].radius.y, sizeof (float)), 0);
        EXPECT_EQ (after[i].orientation, before[i].orientation);
    }

    // Loaded on a working image of another size, the ellipses keep their relative place.
    AddonTestLayer other (1000, 200);
    auto* reader = new EllipseAddon (*other.layer);
    reader->loadSettings (set, false);
    ASSERT_EQ (reader->getEllipses().size(), 2u);
    EXPECT_NEAR (reader->getEllipses()[0].centre.x, 500.0f, 1e-3);
    EXPECT_NEAR (reader->getEllipses()[0].centre.y, 50.0f, 1e-3);
    EXPECT_NEAR (reader->getEllipses()[1].radius.x, 155.4f, 1e-2);
    EXPECT_FALSE (reader->getEllipses()[0].marked);
}

TEST (EllipseAddon, EmptyListOrNoWorkingSizeStoresNothing)
{
    AddonTestLayer rig (500, 400);
    auto* addon = new EllipseAddon (*rig.layer);
    SxPropertySet set;
    addon->saveSettings (set, false);
    // An empty list writes no properties, and loading that empty set leaves the list empty.
    EXPECT_EQ (set.getAllProperties().size(), 0);

    addon->loadSettings (set, false);
    EXPECT_TRUE (addon->getEllipses().empty());

    // No working image: nothing to measure against, so nothing is stored.
    rig.host.source = std::make_unique<SxImageRgbaBytes> (0, 0);
    addon->getEllipses() = { makeEllipse (10.0f, 10.0f, 5.0f, 5.0f, 0.0) };
    addon->saveSettings (set, false);
    EXPECT_EQ (set.getAllProperties().size(), 0);

    // A damaged record announcing a huge count loads at most the tool's four.
    SxPropertySet damaged;
    damaged.setIntValue ("numberEllipses", 100000);
    addon->loadSettings (damaged, false);
    EXPECT_EQ (addon->getEllipses().size(), 4u);
}

TEST (EllipseAddon, MaskOfOneEllipseAndOfSeveral)
{
    AddonTestLayer rig (200, 100);
    auto* addon = new EllipseAddon (*rig.layer);
    // A circle of radius 20 at (50, 50): the mask is low at its centre, high 25 pixels out and
    // high far away.
    addon->getEllipses() = { makeEllipse (50.0f, 50.0f, 20.0f, 20.0f, 0.0) };

    RenderParams params;
    params.inputImage = rig.host.source.get();
    addon->render (params);
    auto* mask = addon->getMask();
    ASSERT_NE (mask, nullptr);
    EXPECT_LE (mask->getValue (50, 50), 2);
    EXPECT_GE (mask->getValue (50 + 25, 50), 253);   // beyond 1.2 x the radius
    EXPECT_GE (mask->getValue (150, 50), 253);

    addon->setInvert (true);
    addon->render (params);
    mask = addon->getMask();
    EXPECT_GE (mask->getValue (50, 50), 253);
    EXPECT_LE (mask->getValue (150, 50), 2);

    // Two ellipses: low only where both are low (inside either one), high elsewhere.
    addon->setInvert (false);
    // Without invert, the second ellipse keeps the first one's centre high, and the midpoint is
    // high as well.
    addon->getEllipses().push_back (makeEllipse (150.0f, 50.0f, 20.0f, 20.0f, 0.0));
    addon->render (params);
    mask = addon->getMask();
    EXPECT_GE (mask->getValue (50, 50), 253);    // the other ellipse is high here
    EXPECT_GE (mask->getValue (100, 50), 253);

    // Inverted, the pair is low only at the midpoint between them.
    addon->setInvert (true);
    addon->render (params);
    mask = addon->getMask();
    EXPECT_GE (mask->getValue (50, 50), 253);
    EXPECT_GE (mask->getValue (150, 50), 253);
    EXPECT_LE (mask->getValue (100, 50), 3);

    // Off: the last mask stays.
    addon->renderEnabled = false;
    // With rendering off, the same mask object is kept.
    addon->render (params);
    EXPECT_EQ (addon->getMask(), mask);
}

TEST (EllipseAddon, AddAndRemoveButtonsFollowTheList)
{
    AddonTestLayer rig (500, 400);
    auto* addon = new EllipseAddon (*rig.layer);
    rig.layer->createToolBar();

    auto* tool = addon->getEllipseTool();
    ASSERT_NE (tool, nullptr);
    ASSERT_NE (addon->getAddButton(), nullptr);
    EXPECT_FALSE (addon->getRemoveButton()->isEnabled());

    // Five adds stop at four, which disables add and enables remove. The newest ellipse is centred
    // at 250, half the 500-pixel width.
    for (int i = 0; i < 5; ++i)
        rig.layer->controlChanged (addon->getAddButton());

    EXPECT_EQ (addon->getEllipses().size(), 4u);
    EXPECT_FALSE (addon->getAddButton()->isEnabled());
    EXPECT_TRUE (addon->getRemoveButton()->isEnabled());
    EXPECT_NEAR (addon->getEllipses().back().centre.x, 250.0f, 1e-4);
    EXPECT_NEAR (addon->getEllipses().back().radius.y, 80.0f, 1e-4);
    EXPECT_LE (std::abs (addon->getEllipses().back().orientation), 0.1);
    // The tool was selected through the host after the first add.
    ASSERT_GE (rig.host.selections.size(), 2u);
    EXPECT_EQ (rig.host.selections[0], nullptr);
    EXPECT_EQ (rig.host.selections[1], tool);

    // Removes past an empty list do nothing, and the buttons flip back.
    for (int i = 0; i < 5; ++i)
        rig.layer->controlChanged (addon->getRemoveButton());

    EXPECT_TRUE (addon->getEllipses().empty());
    EXPECT_TRUE (addon->getAddButton()->isEnabled());
    EXPECT_FALSE (addon->getRemoveButton()->isEnabled());

    juce::Component invertButton;
    invertButton.setName ("invertEllipseButton");
    // The layer routes the control by its name alone.
    rig.layer->controlChanged (&invertButton);
    EXPECT_TRUE (addon->isInverted());

    // Dropping the controls clears the addon's button pointers.
    rig.layer->deleteControls();
    EXPECT_EQ (addon->getAddButton(), nullptr);
}
