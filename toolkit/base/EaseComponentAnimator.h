#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "SxEasing.h"

//==============================================================================
/**
    One running motion or fade of one component: where it started, where it goes,
    how long it takes and along which easing curve.

    The animator makes and owns these; they are public so that a motion can be
    stepped through with exact times.
*/
class EaseComponentAnimatorAnimationTask
{
public:
    explicit EaseComponentAnimatorAnimationTask (juce::Component* component);

    /** Deletes the proxy (unless its parent deleted it already). */
    virtual ~EaseComponentAnimatorAnimationTask();

    /** Starts the motion again from the component's current bounds and alpha. A
        duration below 1 ms counts as 1 ms. The speeds have no effect. With a proxy
        the component is hidden and a snapshot of it moves instead; without one the
        component is made visible. */
    virtual void reset (juce::Rectangle<int> finalBounds, float finalAlpha, int ms, bool useProxy,
                        double startSpeed, double endSpeed, SxEaseCurve easing);

    /** Advances the motion by elapsedMs. Returns false, after placing the component at
        its destination, when the time is up, when the target is gone, or when a pure
        move already landed on the destination. */
    virtual bool useTimeslice (int elapsedMs);

    /** Gives the component, when it still exists, its final alpha and bounds; with a
        proxy the component is then shown exactly when the final alpha is above 0. */
    virtual void moveToFinalDestination();

    juce::Component* getComponent() const noexcept              { return component.get(); }
    juce::Rectangle<int> getDestination() const noexcept        { return destination; }
    juce::Component* getProxy() const noexcept                  { return proxy.getComponent(); }

    //==============================================================================
    /** A snapshot of a component that moves in its place, clicks passing through. */
    class ProxyComponent  : public juce::Component
    {
    public:
        explicit ProxyComponent (juce::Component& source);

        void paint (juce::Graphics&) override;

    private:
        juce::Image snapshot;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProxyComponent)
    };

protected:
    /** The eased edge for this step: begin + the curve's share of (end - begin). */
    float easedEdge (double begin, double end) const;

    /** The proxy while it exists, otherwise the component (or null). */
    juce::Component* getTarget() const noexcept;

    /** The bounds of this step; right and bottom are rounded up. */
    virtual juce::Rectangle<int> easedBounds() const;

    /** Where the component ends. */
    virtual juce::Rectangle<int> getFinalBounds() const;

    // The motion as set by reset(): subclasses that shape the bounds differently
    // (easedBounds, getFinalBounds) read these; only the animator's tick advances them.

    /** The animated component; null once it has been deleted. */
    juce::WeakReference<juce::Component> component;
    // The proxy lives in the animated component's parent, and a toolkit parent deletes
    // all its children: the safe pointer notices when that happened first.
    juce::Component::SafePointer<ProxyComponent> proxy;
    juce::Rectangle<int> destination;        ///< the final bounds
    double destAlpha = 1.0;                  ///< the final alpha
    int msElapsed = 0, msTotal = 1;          ///< time run so far and the duration (at least 1)
    double startLeft = 0, startTop = 0, startRight = 0, startBottom = 0;   ///< edges when the motion began
    double startAlpha = 1.0;                 ///< alpha when the motion began
    bool isMoving = false;                   ///< the bounds change
    bool isChangingAlpha = false;            ///< the alpha changes
    SxEaseCurve easing = easeSineIn;         ///< the curve of both

private:
    void deleteProxy();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimatorAnimationTask)
};

//==============================================================================
/**
    Moves and fades components over time along easing curves (see easeValue), on a
    10 ms timer of the message thread.

    A component has at most one task; animating it again restarts the clock from where
    it is. Animating a component removes its positioner, so its layout expression no
    longer places it until its layout is set again. Change listeners hear of tasks
    being added and finished (asynchronously).

    Dialogs, panels and lists own one each: panels slide in with curve 10 and out with
    curve 9; fadeIn uses curve 0 and fadeOut curve 1.
*/
class EaseComponentAnimator  : public juce::ChangeBroadcaster,
                               private juce::Timer
{
public:
    EaseComponentAnimator();

    /** Deletes the remaining tasks without moving their components. */
    ~EaseComponentAnimator() override;

    /** Moves the component to finalBounds and finalAlpha within ms along the curve
        numbered easing. With useProxy a snapshot moves while the component is hidden.
        The speeds are accepted for callers' sake and have no effect. A null component
        does nothing. */
    virtual void animateComponent (juce::Component* component, juce::Rectangle<int> finalBounds,
                                   float finalAlpha, int ms, bool useProxy,
                                   double startSpeed, double endSpeed, SxEaseCurve easing);

    /** Hides the component; when it is showing and ms > 0 a snapshot fades out in its
        place (sine out), towards the destination of any running move. */
    void fadeOut (juce::Component* component, int ms);

    /** Shows the component and fades it in from alpha 0 (sine in), towards the
        destination of any running move; a visible component at alpha 1 is left alone. */
    void fadeIn (juce::Component* component, int ms);

    /** Ends the component's task, first placing it at its destination if asked. */
    void cancelAnimation (juce::Component* component, bool moveToFinalPosition);

    /** Ends every task, first placing each component at its destination if asked. */
    void cancelAllAnimations (bool moveToFinalPositions);

    /** The destination of the component's task, or its current bounds without one. */
    juce::Rectangle<int> getComponentDestination (juce::Component* component);

    /** Whether the component has a task. */
    bool isAnimating (juce::Component* component) const noexcept;

    /** Whether any task runs. */
    bool isAnimating() const noexcept;

    /** One tick: advances every task by the time since the last tick. */
    void timerCallback() override;

    /** Whether the tick timer runs (it stops at the first tick that finds no task). */
    bool isTicking() const noexcept                             { return isTimerRunning(); }

protected:
    /** The component's task, searched from the newest; null without one. */
    EaseComponentAnimatorAnimationTask* findTaskFor (juce::Component* component) const noexcept;

    /** Resets the task and starts the timer when it is not running. */
    void startTask (EaseComponentAnimatorAnimationTask& task, juce::Rectangle<int> finalBounds,
                    float finalAlpha, int ms, bool useProxy, double startSpeed, double endSpeed,
                    SxEaseCurve easing);

    /** One task per animated component, oldest first. */
    juce::OwnedArray<EaseComponentAnimatorAnimationTask> tasks;

    /** Millisecond counter at the previous tick, so each tick advances by the real time. */
    juce::uint32 lastTime = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimator)
};

//==============================================================================
/**
    A task whose bottom edge follows the top edge of a linked component.
*/
class EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask  : public EaseComponentAnimatorAnimationTask
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask (juce::Component* component,
                                                                  juce::Component* linkedComponent);

protected:
    /** The right edge is truncated, and the bottom is the linked component's top. */
    juce::Rectangle<int> easedBounds() const override;

    /** The destination down to the linked component's top. */
    juce::Rectangle<int> getFinalBounds() const override;

private:
    juce::WeakReference<juce::Component> linked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask)
};

/**
    An animator that can also move a component whose bottom edge stays on the top edge
    of a second, linked component.
*/
class EaseComponentAnimatorLinkedBottomToTopComponent  : public EaseComponentAnimator
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponent() = default;

    /** Like animateComponent, but the component keeps its positioner and its height
        follows the linked component's top edge. A component that already has a task
        keeps the linked component it started with. */
    virtual void animateLinkedComponent (juce::Component* component, juce::Rectangle<int> finalBounds,
                                         float finalAlpha, int ms, bool useProxy,
                                         double startSpeed, double endSpeed, SxEaseCurve easing,
                                         juce::Component* linkedComponent);

private:
    juce::Component* lastLinkedComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EaseComponentAnimatorLinkedBottomToTopComponent)
};
