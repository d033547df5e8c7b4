/*
 * Tests SxCallOutBox closing and placement in a fixture window whose main area holds a document
 * view strip at the bottom and another clickable component at the top right. open() creates a box
 * pointing at a target in the main area, makes the fixture's Owner its close callback and enters
 * it as a modal overlay. Each close path (release outside, escape, hiding the parent, deferred
 * delete) must tell the owner once and end modality. Clicks outside must not be delivered unless
 * passThrough is on. Owner can delete the box inside its callback, which checks that the box
 * survives being deleted mid-close.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"

namespace
{
    // Counts presses and releases, to show which clicks reach a component under the box.
    struct ClickCounter  : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override   { ++downs; }
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }
        int downs = 0, ups = 0;
    };

    /** The owner: counts its calls and, when asked, deletes the box in the call. */
    struct Owner  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override
        {
            ++calls;
            // Each call must come from the box being watched.
            EXPECT_EQ (sender, box);

            if (deleteInCallback)
            {
                // Nulling box keeps the fixture destructor from deleting it a second time.
                delete box;
                box = nullptr;
            }
        }

        SxCallOutBox* box = nullptr;
        bool deleteInCallback = false;
        int calls = 0;
    };

    struct CallOutTest  : ::testing::Test
    {
        CallOutTest()
        {
            window.addAndMakeVisible (mainArea);
            mainArea.setBounds (window.getLocalBounds());
            mainArea.addAndMakeVisible (view);
            view.setBounds (0, 250, 600, 150);
            mainArea.addAndMakeVisible (other);
            other.setBounds (400, 0, 200, 100);
            // The host needs view as its document view for the pass-through test.
            host.mainWindow = &mainArea;
            host.documentView = &view;
            content.setSize (120, 80);
        }

        ~CallOutTest() override
        {
            // Deletes any box a test left open; when none is left the pointer is null and the
            // delete does nothing.
            delete owner.box;
        }

        SxCallOutBox* open (bool deleteInCallback)
        {
            // Target rectangle at x 50, y 40, 40 by 20: centre x 70, bottom 60.
            owner.box = new SxCallOutBox (&content, { 50, 40, 40, 20 }, &mainArea, false);
            owner.box->closeCallback = &owner;
            owner.deleteInCallback = deleteInCallback;
            host.enterModalOverlay (owner.box, false);
            return owner.box;
        }

        DesktopWindow window { 600, 400 };
        FakeToolkitHost host { &window };
        juce::Component mainArea;
        ClickCounter view, other;
        juce::Component content;
        Owner owner;
        MouseDriver mouse { window };
    };
}

TEST_F (CallOutTest, OpensBelowItsTargetAndPlacesItselfAgainWhenTheContentResizes)
{
    auto* box = open (false);
    // Content plus a 20 px border on each side, centred under the target.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 56, 160, 120));
    // The arrow points at the target's bottom centre, (70, 60).
    EXPECT_EQ (box->getArrowTarget(), juce::Point<float> (70.0f, 60.0f));
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (20, 20, 120, 80));

    content.setSize (200, 80);
    // Wider content grows the box to 240 while its top-left corner stays put.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 56, 240, 120));
}

TEST_F (CallOutTest, ReleaseOutsideAndEscapeCloseOnceEvenWhenTheOwnerDeletesTheBox)
{
    for (bool deleting : { false, true })
    {
        for (int path = 0; path < 2; ++path)
        {
            SCOPED_TRACE (juce::String (deleting ? "deleting owner, " : "keeping owner, ") + (path == 0 ? "release" : "escape"));
            owner.calls = 0;
            auto* box = open (deleting);
            juce::Component::SafePointer<SxCallOutBox> safe (box);

            if (path == 0)
            {
                mouse.move ({ 500, 50 }, 1000);
                mouse.down ({ 500, 50 });
                // The press alone neither closes the box nor reaches the component below; closing
                // waits for the release.
                EXPECT_EQ (owner.calls, 0);
                EXPECT_TRUE (box->isVisible());
                EXPECT_EQ (other.downs, 0);
                mouse.up ({ 500, 50 });
            }
            else
            {
                pressKey (window, juce::KeyPress::escapeKey);
            }

            EXPECT_EQ (owner.calls, 1);
            // The release that closes the box is not delivered either.
            EXPECT_EQ (other.ups, 0);
            EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

            if (! deleting)
            {
                // A closed box kept by its owner stays alive but hidden, and a second close must
                // not call back again.
                EXPECT_TRUE (box->isClosed());
                EXPECT_FALSE (box->isVisible());
                box->mouseUpWhenModal();      // a second close tells nobody
                EXPECT_EQ (owner.calls, 1);
                delete box;
                owner.box = nullptr;
            }

            // By now either the test or the owner's callback has deleted it.
            EXPECT_EQ (safe, nullptr);
        }
    }
}

TEST_F (CallOutTest, HidingTheParentClosesOnce)
{
    for (bool deleting : { false, true })
    {
        owner.calls = 0;
        auto* box = open (deleting);
        mainArea.setVisible (false);
        pumpPendingMessages();
        EXPECT_EQ (owner.calls, 1);
        mainArea.setVisible (true);

        if (! deleting)
        {
            EXPECT_TRUE (box->isClosed());
            delete box;
            owner.box = nullptr;
        }
    }

    // Closed by hand first, then hidden: still one call.
    owner.calls = 0;
    auto* box = open (false);
    box->mouseUpWhenModal();
    mainArea.setVisible (false);
    pumpPendingMessages();
    mainArea.setVisible (true);
    EXPECT_EQ (owner.calls, 1);
}

TEST_F (CallOutTest, PassThroughLetsTheDocumentViewHaveTheClick)
{
    auto* box = open (false);
    box->passThrough = true;

    mouse.click ({ 300, 300 });
    // With passThrough, a click on the view reaches it while the box stays open and modal.
    EXPECT_EQ (view.downs, 1);
    EXPECT_EQ (view.ups, 1);
    EXPECT_EQ (owner.calls, 0);
    EXPECT_TRUE (box->isCurrentlyModal (false));

    mouse.click ({ 500, 50 });
    EXPECT_EQ (other.ups, 0);
    // A click elsewhere still closes the box and does not reach other.
    EXPECT_EQ (owner.calls, 1);
}

TEST_F (CallOutTest, QuitPendingOnlyMarksTheBoxClosed)
{
    auto* box = open (false);
    host.quitPending = true;
    box->mouseUpWhenModal();
    EXPECT_TRUE (box->isClosed());
    // With a quit pending the box only marks itself closed: it stays visible and the owner hears
    // nothing, so the test leaves the overlay itself and the fixture destructor deletes the box.
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (owner.calls, 0);
    host.exitModalOverlay (box);
}

TEST_F (CallOutTest, HorizontalBoxOpensAwayFromTheNearEdge)
{
    struct Case { juce::Rectangle<int> target; bool right; };

    // A target at the left edge opens the box to the right, aimed at the target's right edge; one
    // at the right edge opens it to the left, aimed at the target's left edge; both are aimed at
    // centre y 165.
    for (auto c : { Case { { 0, 150, 30, 30 }, true }, Case { { 570, 150, 30, 30 }, false } })
    {
        SxHorizontalCallOutBox box (&content, c.target, &mainArea, false);
        const auto expectedTarget = c.right ? juce::Point<float> ((float) c.target.getRight(), (float) c.target.getCentreY())
                                            : juce::Point<float> ((float) c.target.getX(), (float) c.target.getCentreY());
        EXPECT_EQ (box.getArrowTarget(), expectedTarget);
        EXPECT_EQ (box.getBounds().getCentreX() > c.target.getCentreX(), c.right);
    }
}

TEST_F (CallOutTest, DeferredDeleteForOwners)
{
    struct LaterOwner  : SxControlChangedCallback
    {
        // Asks for a deferred delete from inside the callback, unlike Owner's immediate delete.
        void controlChanged (juce::Component* sender) override    { static_cast<SxCallOutBox*> (sender)->deleteLater(); }
    } later;

    auto* box = new SxCallOutBox (&content, { 50, 40, 40, 20 }, &mainArea, true);
    juce::Component::SafePointer<SxCallOutBox> safe (box);
    box->closeCallback = &later;
    host.enterModalOverlay (box, false);
    pressKey (window, juce::KeyPress::escapeKey);
    // Right after escape the box still exists; it goes only once pending messages run.
    EXPECT_NE (safe, nullptr);
    pumpPendingMessages();
    EXPECT_EQ (safe, nullptr);
}
