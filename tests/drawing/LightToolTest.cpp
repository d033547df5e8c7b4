/*
 * Checks the light tool, which places each light of a shading on the image as a bulb whose
 * distance from the centre shows its elevation and whose direction shows its azimuth. The static
 * lightPositionIn and setLightFromPositionIn functions convert between a light and a point within
 * image bounds, and these are tested directly. The fixture selects the tool into a 640 by 480 view
 * with a recording owner and a SxShading. Those tests click the per-light buttons and drags
 * through the view, then check the lights, the owner's records and the editor controls the tool
 * builds in a call-out or in an external panel.
 */
#include "ShapeToolTestSupport.h"

#include "core/util/SxRandom.h"
#include "drawing/tools/SxLightTool.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/controls/SxColorChipSelectionSlider.h"
#include "toolkit/controls/SxLabelSlider.h"

#include <cmath>

namespace
{
    // Keeps every changed or selected light in call order so tests can check the latest one with
    // back().
    struct LightOwner  : SxLightToolCallback
    {
        void lightChanged (SxLight* light) override     { changed.push_back (light); }
        void lightSelected (SxLight* light) override    { selected.push_back (light); }

        std::vector<SxLight*> changed, selected;
    };

    struct LightToolTest  : ::testing::Test
    {
        LightToolTest()
        {
            // The fixed seed makes the random offset given to a duplicated light repeat from run
            // to run.
            seedRandomFloat (7);
            view.select (tool);
            // Drops the selection reports caused by selecting the tool, so each test sees only its
            // own.
            owner.selected.clear();
        }

        SxLight& first()                                { return *shading.lights[0]; }

        // The tests use button 0 to delete, 1 to edit and 3 to duplicate. The returned point is 11
        // px in from the button area's top-left corner.
        juce::Point<float> buttonCentre (const SxLight& light, int button)
        {
            const auto r = tool.getButtonArea (tool.getLightPosition (&light), button);
            return { r.left + 11.0f, r.top + 11.0f };
        }

        LightOwner owner;
        SxShading shading;
        // The owner and shading are declared before the tool, so both exist for the tool's whole
        // life.
        SxLightTool tool { "lightTool", {}, {}, {}, &owner, &shading };
        shapetest::ShapeView view { 640, 480 };
    };

    SxLight lightAt (float azimuth, float elevation)
    {
        SxLight light;
        light.azimuth = azimuth;
        light.elevation = elevation;
        return light;
    }
}

TEST (LightPosition, CentreIsStraightAboveAndTheHorizonLiesRootTwoHalfWidthsOut)
{
    // A 1000 x 750 image at zoom 1, its top-left at the view's.
    const SxRect bounds { 0.0f, 0.0f, 999.0f, 749.0f };
    // Inclusive bounds of 0 to 999 and 0 to 749 describe a 1000 by 750 image, whose centre is
    // 499.5, 374.5.
    const float cx = 499.5f, cy = 374.5f, root2 = std::sqrt (2.0f);

    // At elevation 1 the light sits at the centre whatever its azimuth. At elevation 0 it sits on
    // the horizon, 500√2 out horizontally or 375√2 vertically. Azimuth is in turns, with 0
    // pointing right, 0.25 down and 0.5 left. At elevation 0.5 and azimuth 0.125, each offset is
    // half its horizon radius: 250√2 and 187.5√2.
    const struct { float azimuth, elevation, x, y; } cases[] = {
        { 0.0f,    1.0f, cx, cy },
        { 0.25f,   1.0f, cx, cy },
        { -0.375f, 1.0f, cx, cy },
        { 0.0f,    0.0f, cx + 500.0f * root2, cy },
        { 0.25f,   0.0f, cx, cy + 375.0f * root2 },
        { 0.5f,    0.0f, cx - 500.0f * root2, cy },
        { 0.125f,  0.5f, cx + 250.0f * root2, cy + 187.5f * root2 },
    };

    for (const auto& c : cases)
    {
        const auto p = SxLightTool::lightPositionIn (lightAt (c.azimuth, c.elevation), bounds);
        EXPECT_NEAR (p.x, c.x, 1.0f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR (p.y, c.y, 1.0f) << c.azimuth << " " << c.elevation;
    }

    // Back from the position: the same direction.
    for (float azimuth : { 0.1f, 0.3f, -0.2f, 0.45f })
    {
        for (float elevation : { 0.1f, 0.5f, 0.9f })
        {
            auto light = lightAt (azimuth, elevation);
            const auto p = SxLightTool::lightPositionIn (light, bounds);
            SxLightTool::setLightFromPositionIn (light, p, bounds);
            EXPECT_NEAR (light.elevation, elevation, 1e-3f);
            // std::remainder with period 1 treats azimuths a whole turn apart as equal, so 0.45
            // and -0.55 both pass.
            EXPECT_NEAR (std::remainder (light.azimuth - azimuth, 1.0f), 0.0f, 1e-3f);
        }
    }
}

TEST (LightPosition, ADropOnTheCentreKeepsTheAzimuthAndNoImageChangesNothing)
{
    const SxRect bounds { 0.0f, 0.0f, 999.0f, 749.0f };
    auto light = lightAt (0.3f, 0.2f);
    // At the centre the direction is undefined, so elevation becomes 1 and the azimuth is kept
    // exactly.
    SxLightTool::setLightFromPositionIn (light, { 499.5f, 374.5f }, bounds);
    EXPECT_EQ (light.azimuth, 0.3f);
    EXPECT_FLOAT_EQ (light.elevation, 1.0f);

    auto untouched = lightAt (0.3f, 0.2f);
    // Zero-sized bounds leave both fields untouched.
    SxLightTool::setLightFromPositionIn (untouched, { 10.0f, 10.0f }, SxRect { 0.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (untouched.azimuth, 0.3f);
    EXPECT_EQ (untouched.elevation, 0.2f);
}

TEST_F (LightToolTest, AReleaseUnderFivePixelsChangesNothingALongerDragTurnsTheLight)
{
    const auto p = tool.getLightPosition (&first());
    const auto start = shapetest::at (p);

    // A 3 by 2 drag is about 3.6 px, under the five-pixel threshold, so the default -0.375 and 0.5
    // remain and nothing is reported.
    view.drag (start, start + juce::Point<float> (3.0f, 2.0f));
    EXPECT_EQ (first().azimuth, -0.375f);
    EXPECT_EQ (first().elevation, 0.5f);
    EXPECT_TRUE (owner.changed.empty());

    // Grabbed 6 px off its centre: the bulb keeps that offset.
    const auto grab = start + juce::Point<float> (6.0f, 0.0f);
    const auto drop = grab + juce::Point<float> (120.0f, 90.0f);
    view.drag (grab, drop);
    ASSERT_EQ (owner.changed.size(), 1u);
    EXPECT_EQ (owner.changed[0], &first());

    auto expected = lightAt (-0.375f, 0.5f);
    // The expected light goes through the same conversion at the drop point minus the 6 px grab
    // offset, within the view's image bounds.
    SxLightTool::setLightFromPositionIn (expected, { drop.x - 6.0f, drop.y }, view.window.view.getImageViewBounds());
    EXPECT_FLOAT_EQ (first().azimuth, expected.azimuth);
    EXPECT_FLOAT_EQ (first().elevation, expected.elevation);
    // Guards against the drag having had no effect at all.
    EXPECT_NE (first().elevation, 0.5f);
}

TEST_F (LightToolTest, ResetLeavesOneDefaultLightAndFreesTheOthers)
{
    // Two clicks on the duplicate button give three lights.
    view.click (buttonCentre (first(), 3));
    view.click (buttonCentre (*shading.lights[1], 3));
    ASSERT_EQ (shading.lights.size(), 3u);

    juce::Component strip;
    strip.setBounds (500, 400, 80, 30);
    view.window.window.addAndMakeVisible (strip);
    tool.addResetLightButton (&strip);
    auto* reset = strip.getNumChildComponents() == 1 ? strip.getChildComponent (0) : nullptr;
    ASSERT_NE (reset, nullptr);
    EXPECT_EQ (reset->getName(), "resetLightButton");
    // The tool places its button as the strip's only child, 38 by 21 at 0,3.
    EXPECT_EQ (reset->getBounds(), juce::Rectangle<int> (0, 3, 38, 21));

    owner.changed.clear();
    // With the strip at 500,400, this point is 19,13 inside it, which is within the button.
    view.click ({ 519.0f, 413.0f });
    ASSERT_EQ (shading.lights.size(), 1u);
    EXPECT_EQ (first().azimuth, -0.375f);
    EXPECT_EQ (first().elevation, 0.5f);
    const auto colour = first().lightColour;
    // The reset light is white at alpha 127.
    EXPECT_EQ ((int) colour.a, 127);
    EXPECT_EQ ((int) colour.r, 255);
    EXPECT_EQ ((int) colour.g, 255);
    EXPECT_EQ ((int) colour.b, 255);
    EXPECT_TRUE (first().selected);
    ASSERT_EQ (owner.changed.size(), 1u);
    EXPECT_EQ (owner.changed[0], &first());

    // Frees the button the tool added to the local strip.
    strip.deleteAllChildren();
}

TEST_F (LightToolTest, DuplicateAndDeleteButtonsKeepAtLeastOneLight)
{
    // With one light the delete button is neither drawn nor hit: a click there is a
    // click on empty area.
    view.click (buttonCentre (first(), 0));
    EXPECT_EQ (shading.lights.size(), 1u);
    // The click fell on empty area, and that leaves the lights hidden.
    EXPECT_TRUE (tool.areLightsHidden());
    view.click ({ 600.0f, 460.0f });
    // Even a direct call keeps the last light.
    tool.deleteSelectedLight();
    EXPECT_EQ (shading.lights.size(), 1u);

    view.click (buttonCentre (first(), 3));
    ASSERT_EQ (shading.lights.size(), 2u);
    auto* copy = shading.lights[1];
    EXPECT_TRUE (copy->selected);
    EXPECT_FALSE (first().selected);
    EXPECT_NE (copy->azimuth, first().azimuth);
    // The tolerance lets the seeded random offset range from about -0.0026 to 0.0476 on each axis.
    EXPECT_NEAR (copy->azimuth, first().azimuth + 0.0225f, 0.0251f);
    EXPECT_NEAR (copy->elevation, first().elevation + 0.0225f, 0.0251f);
    EXPECT_EQ (owner.changed.back(), copy);
    EXPECT_EQ (owner.selected.back(), copy);

    // Deleting the copy selects the remaining light and reports it as both changed and selected.
    view.click (buttonCentre (*copy, 0));
    ASSERT_EQ (shading.lights.size(), 1u);
    EXPECT_TRUE (first().selected);
    EXPECT_EQ (owner.changed.back(), &first());
    EXPECT_EQ (owner.selected.back(), &first());
}

TEST_F (LightToolTest, EditButtonOpensTheLightControlsInACallOut)
{
    view.click (buttonCentre (first(), 1));
    auto* box = tool.getEditorCallOut();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "LightEditCalloutBox");
    EXPECT_TRUE (box->isCurrentlyModal());
    // The call-out's controls panel is 250 px wide.
    EXPECT_EQ (tool.getControlsPanel()->getWidth(), 250);

    const auto& controls = tool.getLightControls();
    ASSERT_EQ (controls.size(), 4);
    EXPECT_EQ (controls[0]->getName(), "lightColorSlider");
    EXPECT_EQ (controls[1]->getName(), "shadowColorStrengthSlider");
    EXPECT_EQ (controls[2]->getName(), "shadowHeightSlider");
    EXPECT_EQ (controls[3]->getName(), "shadowRadiusSlider");

    auto* height = dynamic_cast<SxLabelSlider*> (controls[2]);
    ASSERT_NE (height, nullptr);
    // The shadow height slider runs to 15 in steps of 1 and starts at 10.
    EXPECT_EQ (height->getSlider()->getMaximum(), 15.0);
    EXPECT_EQ (height->getSlider()->getInterval(), 1.0);
    EXPECT_EQ (height->getSlider()->getValue(), 10.0);
    EXPECT_EQ (height->getSlider()->getTooltip(), "Change how high the shadow is.");
    EXPECT_EQ (dynamic_cast<SxColorChipSelectionSlider*> (controls[0])->mColorPicker->getTooltip(), "Change light color.");

    // A synchronous notification makes the light update before the next line reads it.
    height->getSlider()->setValue (4.0, juce::sendNotificationSync);
    EXPECT_EQ (first().shadowHeight, 4.0f);
    EXPECT_EQ (owner.changed.back(), &first());

    // A click on empty view area closes the call-out, empties the controls and leaves no modal
    // component behind.
    view.click ({ 600.0f, 460.0f });
    EXPECT_EQ (tool.getEditorCallOut(), nullptr);
    EXPECT_TRUE (tool.getLightControls().isEmpty());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST_F (LightToolTest, ExternalPanelsArrangeByHeightAndFollowTheSelection)
{
    // An external panel takes the place of the call-out, and its size decides the layout.
    SxLayoutComponent panel (false, false);
    panel.setSize (500, 200);
    tool.setLightControlsPanel (&panel);
    tool.buildLightControls (&first());
    ASSERT_EQ (tool.getLightControls().size(), 4);
    // Two rows of two: the shadow colour sits beside the light.
    EXPECT_EQ (tool.getLightControls()[0]->getY(), tool.getLightControls()[1]->getY());
    EXPECT_EQ (dynamic_cast<SxColorChipSelectionSlider*> (tool.getLightControls()[0])->mColorPicker->getTooltip(),
               "Change light color.");

    // At 400 px tall the controls are stacked, and the colour control uses its longer tooltip.
    panel.setSize (500, 400);
    tool.buildLightControls (&first());
    EXPECT_LT (tool.getLightControls()[0]->getY(), tool.getLightControls()[1]->getY());
    EXPECT_EQ (dynamic_cast<SxColorChipSelectionSlider*> (tool.getLightControls()[0])->mColorPicker->getTooltip(),
               "Changes light temperature and colorcast.");

    // Deleting the light the controls are bound to binds them to the selected one.
    tool.duplicateSelectedLight();
    tool.buildLightControls (shading.lights[1]);
    // The duplicate was selected, so this deletes the light the controls were bound to, and they
    // move to the first light, as the radius of 20 shows.
    tool.deleteSelectedLight();
    ASSERT_EQ (tool.getLightControls().size(), 4);
    dynamic_cast<SxSlider*> (tool.getLightControls()[3])->getSlider()->setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (first().shadowRadius, 20.0f);

    // Building for no light removes the controls.
    tool.buildLightControls (nullptr);
    EXPECT_TRUE (tool.getLightControls().isEmpty());
    // Detaches the panel before the local panel is destroyed.
    tool.setLightControlsPanel (nullptr);
}
