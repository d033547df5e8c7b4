/*
 * Tests check easeValue against pinned numbers for every curve and then the animators built on it.
 * The calls show its argument order as curve, elapsed time, start value, change and duration: at
 * time 0 it gives the start, and at the full duration it gives start plus change.
 * EaseComponentAnimatorAnimationTask is stepped directly with useTimeslice, which returns false
 * once the task has finished. EaseComponentAnimator and its linked-bottom variant run on their own
 * timer through the message loop. The Parent fixture gives a 100 x 50 child inside a 500 x 400
 * parent, and alpha values are compared to within one 8-bit step.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"

#include <cmath>

TEST (EaseValue, PinnedValues)
{
    // Curve 1 at half of 400 ms, from 0 with a change of 100, is about 70.7, well ahead of the 50
    // a linear move would reach.
    EXPECT_FLOAT_EQ (easeValue (1, 200.0f, 0.0f, 100.0f, 400.0f), 70.71068f);
    EXPECT_FLOAT_EQ (easeValue (16, 50.0f, 20.0f, 64.0f, 100.0f), 20.0f + 0.765625f * 64.0f);
    EXPECT_NEAR (easeValue (9, 0.2f, 0.0f, 1.0f, 1.0f), 0.04f * (2.70158f * 0.2f - 1.70158f), 1e-6);
    // Curve 9 first moves below its start value, so a result can lie outside the start-to-end
    // range.
    EXPECT_LT (easeValue (9, 0.2f, 0.0f, 1.0f, 1.0f), -0.0464f);
}

TEST (EaseValue, EveryCurveAtAQuarterHalfAndThreeQuarters)
{
    // From 10, change 100, over 400 ms, at 100, 200 and 300 ms (double-precision reference).
    struct Row { int curve; float expected[3]; };

    // The rows whose middle value is exactly 60, which is 10 + 100 / 2, pass through the midpoint
    // at half time; rows above 110 or below 10 overshoot their end or dip under their start.
    const Row rows[] =
    {
        {  0, { 17.61205f, 39.28932f, 71.73166f } },
        {  1, { 48.26834f, 80.71068f, 102.38795f } },
        {  2, { 24.64466f, 60.00000f, 95.35534f } },
        {  3, { 16.25000f, 35.00000f, 66.25000f } },
        {  4, { 53.75000f, 85.00000f, 103.75000f } },
        {  5, { 22.50000f, 60.00000f, 97.50000f } },
        {  6, { 13.17542f, 23.39746f, 43.85622f } },
        {  7, { 76.14378f, 96.60254f, 106.82458f } },
        {  8, { 16.69873f, 60.00000f, 103.30127f } },
        {  9, { 3.58634f, 1.23025f, 28.25903f } },
        { 10, { 91.74097f, 118.76975f, 116.41366f } },
        { 11, { 0.03182f, 60.00000f, 119.96818f } },
        { 12, { 9.44757f, 8.43750f, 18.83883f } },
        { 13, { 101.16117f, 111.56250f, 110.55243f } },
        { 14, { 11.19694f, 60.00000f, 108.80306f } },
        { 15, { 12.73438f, 33.43750f, 62.73438f } },
        { 16, { 57.26562f, 86.56250f, 107.26562f } },
        { 17, { 21.71875f, 60.00000f, 98.28125f } },
    };

    // The table must have one row per curve, so adding a curve won't compile until its row is
    // added here.
    static_assert (std::size (rows) == numEaseCurves);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.curve);

        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (easeValue (row.curve, 100.0f * (float) (i + 1), 10.0f, 100.0f, 400.0f), row.expected[i], 2e-4);

        EXPECT_NEAR (easeValue (row.curve, 0.0f, 10.0f, 100.0f, 400.0f), 10.0f, 1e-4);
        EXPECT_NEAR (easeValue (row.curve, 400.0f, 10.0f, 100.0f, 400.0f), 110.0f, 1e-4);
    }
}

TEST (EaseValue, UnknownCurveMovesLinearly)
{
    // Indices outside 0 to 17 move linearly: a quarter of 400 ms gives 10 + 100 / 4 = 35.
    for (int curve : { -1, 18, 100 })
    {
        SCOPED_TRACE (curve);
        EXPECT_FLOAT_EQ (easeValue (curve, 0.0f, 10.0f, 100.0f, 400.0f), 10.0f);
        EXPECT_FLOAT_EQ (easeValue (curve, 100.0f, 10.0f, 100.0f, 400.0f), 35.0f);
        EXPECT_FLOAT_EQ (easeValue (curve, 400.0f, 10.0f, 100.0f, 400.0f), 110.0f);
    }
}

//==============================================================================
namespace
{
    /** Components keep their alpha in 8 bits. */
    constexpr double alphaStep = 1.0 / 255.0;

    struct Parent  : ::testing::Test
    {
        Parent()
        {
            parent.setBounds (0, 0, 500, 400);
            parent.addAndMakeVisible (child);
            child.setBounds (0, 0, 100, 50);
        }

        juce::Component parent, child;
    };
}

// Moving 10 pixels right, the left edge is truncated while the right edge is rounded up; at
// position 3.5, for example, x is 3 and right is ceil(103.5) = 104, so the width is briefly 101.
TEST_F (Parent, TaskStepsTruncateLeftAndTopAndRoundRightAndBottomUp)
{
    EaseComponentAnimatorAnimationTask task (&child);
    const juce::Rectangle<int> destination (10, 0, 100, 50);
    // The false argument asks for no proxy; with true, a proxy is used, as in the proxy test
    // below.
    task.reset (destination, 1.0f, 100, false, 1.0, 1.0, easeQuadIn);

    bool widthGrew = false;
    int elapsed = 0;

    while (task.useTimeslice (10))
    {
        elapsed += 10;
        const auto t = (float) elapsed;
        const int x = (int) easeValue (easeQuadIn, t, 0.0f, 10.0f, 100.0f);
        const int right = (int) std::ceil (easeValue (easeQuadIn, t, 100.0f, 10.0f, 100.0f));

        ASSERT_EQ (child.getBounds(), juce::Rectangle<int> (x, 0, right - x, 50)) << "at " << elapsed << " ms";
        widthGrew = widthGrew || child.getWidth() == 101;
    }

    EXPECT_TRUE (widthGrew);
    // The task must end within its 100 ms duration and land exactly on the destination.
    EXPECT_LE (elapsed, 100);
    EXPECT_EQ (child.getBounds(), destination);
}

TEST_F (Parent, TaskEndsAtTheFirstStepWhenTheDurationIsNotPositive)
{
    for (int ms : { 0, -5 })
    {
        // Each pass resets the child, because the pass before it moved the child to the end.
        child.setBounds (0, 0, 100, 50);
        child.setAlpha (1.0f);

        EaseComponentAnimatorAnimationTask task (&child);
        task.reset ({ 40, 30, 20, 10 }, 0.25f, ms, false, 1.0, 1.0, easeBackOut);

        // A duration that is zero or negative finishes at the first timeslice, already at the
        // final bounds and alpha.
        EXPECT_FALSE (task.useTimeslice (10));
        EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (40, 30, 20, 10));
        EXPECT_NEAR (child.getAlpha(), 0.25f, alphaStep);
    }
}

TEST_F (Parent, UnknownCurveStillArrives)
{
    EaseComponentAnimatorAnimationTask task (&child);
    task.reset ({ 100, 0, 100, 50 }, 0.0f, 100, false, 1.0, 1.0, (SxEaseCurve) 18);

    ASSERT_TRUE (task.useTimeslice (50));
    // An unknown curve moves linearly, so halfway through x is 50 and alpha 0.5, halfway from 1 to
    // 0.
    EXPECT_EQ (child.getX(), 50);
    EXPECT_NEAR (child.getAlpha(), 0.5f, alphaStep);

    while (task.useTimeslice (10)) {}
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (100, 0, 100, 50));
}

TEST_F (Parent, ProxyFadesInPlaceOfTheComponentAndSurvivesItsParent)
{
    auto owner = std::make_unique<SxComponent> ("owner");
    owner->setBounds (0, 0, 200, 200);
    auto* faded = new juce::Component();
    faded->setBounds (10, 10, 30, 30);
    owner->addAndMakeVisible (faded);

    EaseComponentAnimatorAnimationTask task (faded);
    task.reset (faded->getBounds(), 0.0f, 100, true, 1.0, 1.0, easeSineOut);

    auto* proxy = task.getProxy();
    ASSERT_NE (proxy, nullptr);
    EXPECT_FALSE (faded->isVisible());
    EXPECT_EQ (proxy->getParentComponent(), owner.get());
    // The proxy sits in the same parent, one index below the component it replaces, and takes no
    // mouse clicks.
    EXPECT_EQ (owner->getIndexOfChildComponent (proxy) + 1, owner->getIndexOfChildComponent (faded));
    EXPECT_EQ (proxy->getBounds(), faded->getBounds());
    bool clicks = true, childClicks = true;
    proxy->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    ASSERT_TRUE (task.useTimeslice (50));
    EXPECT_NEAR (proxy->getAlpha(), 1.0f - easeValue (easeSineOut, 50.0f, 0.0f, 1.0f, 100.0f), alphaStep);
    // Only the proxy's alpha follows the curve; the faded component keeps alpha 1.
    EXPECT_FLOAT_EQ (faded->getAlpha(), 1.0f);

    // The owner deletes all its children, the proxy among them.
    owner.reset();
    // Once its proxy has been deleted with the owner, the task reports no proxy and ends at the
    // next timeslice.
    EXPECT_EQ (task.getProxy(), nullptr);
    EXPECT_FALSE (task.useTimeslice (10));
}

TEST_F (Parent, AnimatorRunsToTheEndAndRemovesTheLayoutExpression)
{
    // Setting bounds from an expression gives the child a positioner.
    child.setBounds (juce::String ("0, 0, left + parent.width, top + 50"));
    ASSERT_NE (child.getPositioner(), nullptr);

    EaseComponentAnimator animator;
    animator.animateComponent (&child, { 50, 60, 70, 80 }, 0.5f, 40, false, 1.0, 1.0, easeBackOut);

    // Starting an animation removes the positioner at once, but the expression itself is kept, as
    // checked below.
    EXPECT_EQ (child.getPositioner(), nullptr);
    EXPECT_TRUE (animator.isAnimating (&child));
    EXPECT_EQ (animator.getComponentDestination (&child), juce::Rectangle<int> (50, 60, 70, 80));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating(); }));
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (50, 60, 70, 80));
    EXPECT_NEAR (child.getAlpha(), 0.5f, alphaStep);
    // After the last task ends, the animator's timer stops too.
    EXPECT_FALSE (animator.isTicking());
    EXPECT_EQ (animator.getComponentDestination (&child), child.getBounds());

    // The expression is still there to be applied again.
    EXPECT_EQ (child.getLastLayoutExpression(), "0, 0, left + parent.width, top + 50");
}

TEST_F (Parent, FadesKeepARunningMoveAndLeaveSettledComponentsAlone)
{
    EaseComponentAnimator animator;

    // Not showing: only hidden, no task.
    juce::Component loose;
    loose.setVisible (true);
    // A component that isn't showing is only hidden, with no fade task.
    animator.fadeOut (&loose, 100);
    EXPECT_FALSE (loose.isVisible());
    EXPECT_FALSE (animator.isAnimating());

    // Visible at alpha 1: fadeIn changes nothing.
    animator.fadeIn (&child, 100);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_FLOAT_EQ (child.getAlpha(), 1.0f);

    // A fade during a slide keeps the slide's destination; a showing component fades
    // out through a snapshot.
    DesktopWindow window;
    // Adding the child to the window takes it out of parent and makes it showing.
    window.addAndMakeVisible (child);
    const juce::Rectangle<int> slideEnd (300, 0, 100, 50);
    animator.animateComponent (&child, slideEnd, 0.5f, 1000, false, 1.0, 1.0, easeBackOut);
    // With alpha below 1, fadeIn starts the fade again from 0.
    child.setAlpha (0.5f);
    animator.fadeIn (&child, 100);
    EXPECT_FLOAT_EQ (child.getAlpha(), 0.0f);
    EXPECT_TRUE (child.isVisible());
    // Fades keep the destination of the slide already running.
    EXPECT_EQ (animator.getComponentDestination (&child), slideEnd);

    animator.fadeOut (&child, 100);
    EXPECT_FALSE (child.isVisible());
    EXPECT_EQ (animator.getComponentDestination (&child), slideEnd);
    // The fade-out uses a snapshot added to the window, which makes two children.
    EXPECT_EQ (window.getNumChildComponents(), 2);   // the snapshot

    animator.cancelAnimation (&child, true);
    EXPECT_EQ (child.getBounds(), slideEnd);
    EXPECT_FLOAT_EQ (child.getAlpha(), 0.0f);
    EXPECT_FALSE (child.isVisible());    // a proxy fade ends hidden at alpha 0
    EXPECT_FALSE (animator.isAnimating());
    // Cancelling to the end removes the snapshot again.
    EXPECT_EQ (window.getNumChildComponents(), 1);

    // Null components are ignored by all three calls.
    animator.fadeIn (nullptr, 10);
    animator.fadeOut (nullptr, 10);
    animator.animateComponent (nullptr, {}, 1.0f, 10, false, 1.0, 1.0, easeSineIn);
    EXPECT_FALSE (animator.isAnimating());
}

TEST_F (Parent, CancelAllWithoutMovingSendsOneChangeMessage)
{
    struct Counter  : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
        int changes = 0;
    } counter;

    juce::Component other;
    parent.addAndMakeVisible (other);
    other.setBounds (0, 100, 10, 10);

    EaseComponentAnimator animator;
    animator.addChangeListener (&counter);
    animator.animateComponent (&child, { 200, 0, 100, 50 }, 1.0f, 5000, false, 1.0, 1.0, easeBackIn);
    animator.animateComponent (&other, { 200, 100, 10, 10 }, 1.0f, 5000, false, 1.0, 1.0, easeBackIn);
    // Messages from the two starts are delivered now and then forgotten, so only the cancel is
    // counted.
    pumpPendingMessages();
    counter.changes = 0;

    animator.cancelAllAnimations (false);
    pumpPendingMessages();

    // Cancelling two animations gives a single change message, and without moving, both components
    // stay where they were, since no time has passed.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_FALSE (animator.isAnimating());
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 100, 50));
    EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (0, 100, 10, 10));

    // Cancelling alone leaves the timer running until its next callback.
    animator.timerCallback();                   // the next tick stops the timer
    EXPECT_FALSE (animator.isTicking());

    animator.cancelAllAnimations (true);        // nothing to cancel: no message
    pumpPendingMessages();
    EXPECT_EQ (counter.changes, 1);
    animator.removeChangeListener (&counter);
}

TEST_F (Parent, ComponentDeletedDuringItsMotionEndsItsTask)
{
    EaseComponentAnimator animator;
    auto* doomed = new juce::Component();
    parent.addAndMakeVisible (doomed);
    doomed->setBounds (0, 0, 10, 10);

    animator.animateComponent (doomed, { 100, 100, 10, 10 }, 1.0f, 5000, false, 1.0, 1.0, easeQuadOut);
    animator.animateComponent (&child, { 100, 0, 100, 50 }, 1.0f, 5000, false, 1.0, 1.0, easeQuadOut);
    delete doomed;

    // A null argument does not match the task whose component was deleted.
    animator.cancelAnimation (nullptr, true);   // does not pick the orphaned task
    EXPECT_TRUE (animator.isAnimating (&child));

    animator.cancelAnimation (&child, false);
    EXPECT_TRUE (animator.isAnimating());       // the orphaned task remains...
    // The next tick drops the task whose component is gone, and only the child is left in parent.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! animator.isAnimating(); }));   // ...until the next tick
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST_F (Parent, LinkedBottomFollowsTheLinkedTopAndKeepsThePositioner)
{
    juce::Component below;
    parent.addAndMakeVisible (below);
    below.setBounds (0, 300, 500, 100);
    child.setBounds (juce::String ("0, 0, parent.width, 50"));

    EaseComponentAnimatorLinkedBottomToTopComponent animator;
    // below is the linked component: the child's top moves to the destination while its bottom
    // follows below's top, and the child keeps its positioner.
    animator.animateLinkedComponent (&child, { 0, 100, 500, 50 }, 1.0f, 5000, false, 1.0, 1.0, easeSineInOut, &below);
    EXPECT_NE (child.getPositioner(), nullptr);

    animator.cancelAnimation (&child, true);
    // Jumping to the end puts the top at 100 and the bottom at below's top, 300, so the height
    // becomes 200 instead of the 50 asked for.
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 100, 500, 200));

    // A null component starts nothing here either.
    animator.animateLinkedComponent (nullptr, {}, 1.0f, 10, false, 1.0, 1.0, easeSineIn, &below);
    EXPECT_FALSE (animator.isAnimating());
}
