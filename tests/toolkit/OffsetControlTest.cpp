/*
 * Drives an SxOffsetControl pad with real mouse events and checks the angle and distance it writes
 * through the two float pointers it is given, along with the notifications its owner receives.
 * Each test builds an OffsetScene, which puts a 100-pixel pad in a window, points it at the
 * scene's own fields and then reads them back. The cases imply a ring 40.5 px from the centre,
 * angles in radians from pointing right with y growing downwards, and degreesText giving compass
 * degrees clockwise from up.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ToolkitTestSupport.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxOffsetControl.h"

#include <cmath>

namespace
{
    // Keeps every sender passed to controlChanged, so a test can count notifications and check who
    // sent them.
    struct ReleaseCounter  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override   { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    };

    /** A pad in a desktop window at (20, 20), bound to two floats, with the 38 x 38
        handle picture (a 19-pixel handle). */
    struct OffsetScene
    {
        explicit OffsetScene (int side = 100) : window (300, 300), mouse (window)
        {
            SxUiImages::registerImage ("ui_slider_thumb_phone", solidImage (38, 38, { 255, 0, 255 }));
            pad = std::make_unique<SxOffsetControl> ("shadowOffset");
            window.addAndMakeVisible (*pad);
            pad->setBounds (20, 20, side, side);
            pad->setAnglePointer (&angle);
            pad->setDistancePointer (&distance);
            pad->owner = &owner;
        }

        ~OffsetScene()
        {
            // The destructor body runs before any member is destroyed, so the pad goes before the
            // owner it points at, and the registry is emptied for the next scene.
            window.removeChildComponent (pad.get());
            pad.reset();
            SxUiImages::clearRegisteredImages();
        }

        // Pad-local point to window coordinates, using the pad's (20, 20) offset.
        juce::Point<int> at (int x, int y) const       { return { 20 + x, 20 + y }; }

        void clickAt (int x, int y)
        {
            mouse.click (at (x, y));
            // Pumped so that anything the click posts has run before the test checks.
            pumpPendingMessages();
        }

        DesktopWindow window;
        MouseDriver mouse;
        std::unique_ptr<SxOffsetControl> pad;
        ReleaseCounter owner;
        // Start values that no click produces, so a test can tell that nothing was written.
        float angle = 123.0f, distance = 456.0f;
    };
}

TEST (SxOffsetControl, ClicksGiveAngleDistanceAndDegrees)
{
    struct Case { int x, y; float distance; const char* degrees; };
    // Pad-local clicks with the expected distance and degree text; (70, 50) is 20 px right of the
    // centre, so 20 / 40.5.
    const Case cases[] = {
        { 50, 50, 0.0f, "90" },     // the centre: no direction, angle 0 (pointing right)
        { 99, 50, 1.0f, "90" },     // beyond the ring: held on it
        { 50, 5,  1.0f, "0" },
        { 95, 50, 1.0f, "90" },
        { 50, 95, 1.0f, "180" },
        { 5,  50, 1.0f, "270" },
        { 70, 50, 20.0f / 40.5f, "90" },
    };

    OffsetScene scene;
    int releases = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + "," + juce::String (c.y));
        scene.clickAt (c.x, c.y);
        ++releases;

        EXPECT_NEAR (scene.distance, c.distance, 1.0e-4f);
        EXPECT_EQ (SxOffsetControl::degreesText (scene.angle), c.degrees);
        // Each click, the centre one included, adds exactly one notification.
        EXPECT_EQ (scene.owner.senders.size(), releases);

        if (c.x == 50 && c.y == 50)
        {
            EXPECT_EQ (scene.angle, 0.0f);
        }
    }

    // The sender passed to the owner is the pad itself.
    EXPECT_EQ (scene.owner.senders.getFirst(), scene.pad.get());
}

TEST (SxOffsetControl, DragOutsideKeepsTheHandleOnTheRingAndReportsOnlyAtRelease)
{
    OffsetScene scene;
    scene.mouse.move (scene.at (50, 50), 1000);
    scene.mouse.down (scene.at (50, 50));
    scene.mouse.drag (scene.at (60, 50));
    // (150, 150) is 100 px right of and 100 px below the centre, so the handle stops on the ring
    // at distance 1 and angle pi / 4, since y grows downwards.
    scene.mouse.drag (scene.at (150, 150));   // far outside, down and to the right

    EXPECT_NEAR (scene.distance, 1.0f, 1.0e-4f);
    EXPECT_NEAR (scene.angle, juce::MathConstants<float>::pi / 4.0f, 1.0e-3f);
    // Dragging writes values but sends nothing; the single notification comes with the mouse-up.
    EXPECT_TRUE (scene.owner.senders.isEmpty());

    scene.mouse.up (scene.at (150, 150));
    EXPECT_EQ (scene.owner.senders.size(), 1);
}

TEST (SxOffsetControl, AngleOnlyPutsEvenACentreClickOnTheRing)
{
    OffsetScene scene;
    scene.pad->angleOnly = true;

    // Only 2 px below the centre, yet with angleOnly the distance still becomes 1 and the
    // direction is straight down.
    scene.clickAt (50, 52);
    EXPECT_NEAR (scene.distance, 1.0f, 1.0e-4f);
    EXPECT_EQ (SxOffsetControl::degreesText (scene.angle), "180");

    scene.clickAt (50, 50);   // exactly the centre: no direction to follow
    EXPECT_TRUE (std::isfinite (scene.angle));
    EXPECT_NEAR (scene.distance, 1.0f, 1.0e-4f);
}

TEST (SxOffsetControl, TooSmallForItsRingWritesNothing)
{
    for (int x : { 0, 5, 9 })
    {
        OffsetScene scene (10);
        scene.clickAt (x, 5);
        // Wherever the click lands, the 10-pixel pad keeps the start values, though the owner is
        // still told once.
        EXPECT_EQ (scene.angle, 123.0f);
        EXPECT_EQ (scene.distance, 456.0f);
        EXPECT_EQ (scene.owner.senders.size(), 1);
    }
}

TEST (SxOffsetControl, UpdateMovesTheHandleSilently)
{
    OffsetScene scene;
    scene.angle = juce::MathConstants<float>::halfPi;   // straight down
    scene.distance = 0.5f;
    // update() reads angle and distance through the pointers and places the handle without
    // notifying.
    scene.pad->update();

    const auto centre = scene.pad->getHandleCentre();
    EXPECT_NEAR (centre.x, 50.0f, 1.0e-3f);
    // The pad centre of 50, plus half the 40.5-pixel ring, straight down.
    EXPECT_NEAR (centre.y, 50.0f + 40.5f * 0.5f, 1.0e-3f);
    EXPECT_NEAR (scene.pad->getDistance(), 0.5f, 1.0e-4f);
    EXPECT_TRUE (scene.owner.senders.isEmpty());
}

TEST (SxOffsetControl, BubbleShowsDegreesWhileDraggingAndGoesAtRelease)
{
    OffsetScene scene;
    juce::Component parent;
    scene.window.addAndMakeVisible (parent);
    parent.setBounds (scene.window.getLocalBounds());
    // The full-size parent lets clicks through to the pad beneath it.
    parent.setInterceptsMouseClicks (false, false);
    scene.pad->showPopup = true;
    scene.pad->popupParent = &parent;
    scene.pad->angleOnly = true;

    scene.mouse.move (scene.at (50, 5), 1000);
    scene.mouse.down (scene.at (50, 5));
    // The press alone creates the bubble inside popupParent, still without text.
    ASSERT_NE (scene.pad->popup, nullptr);
    EXPECT_EQ (scene.pad->popup->getParentComponent(), &parent);
    EXPECT_TRUE (scene.pad->popup->getText().isEmpty());

    scene.mouse.drag (scene.at (95, 50));
    EXPECT_EQ (scene.pad->popup->getText(), "90");

    scene.mouse.up (scene.at (95, 50));
    // Release deletes the bubble and leaves the parent with no children.
    EXPECT_EQ (scene.pad->popup, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    scene.window.removeChildComponent (&parent);
}
