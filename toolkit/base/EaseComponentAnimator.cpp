/*
 * Animates components' bounds and alpha along an ease curve, with one task per component.
 * animateComponent finds or creates the component's task, reset records its starting edges and
 * alpha together with the destination, and a shared 10 ms timer hands each task the real
 * milliseconds elapsed. useTimeslice eases each edge and the alpha through easeValue until
 * progress reaches 1 or nothing changes any more; then moveToFinalDestination snaps the component
 * into place, the task is deleted and a change message goes out. A task may instead move a
 * snapshot proxy placed behind the hidden component. The linked subclass keeps its bottom edge at
 * another component's top.
 */
#include "EaseComponentAnimator.h"

#include <cmath>

//==============================================================================
EaseComponentAnimatorAnimationTask::ProxyComponent::ProxyComponent (juce::Component& source)
{
    // The image is captured once and is never refreshed, so changes made to the source during the
    // motion don't show on the proxy.
    snapshot = source.createComponentSnapshot (source.getLocalBounds(), true, 1.0f);

    setWantsKeyboardFocus (false);
    setBounds (source.getBounds());
    setTransform (source.getTransform());
    setAlpha (source.getAlpha());
    setInterceptsMouseClicks (false, false);

    // The proxy is added at the top of the source's parent and then moved right behind the source.
    // A source with no parent that sits on the desktop gets a desktop proxy with the same peer
    // flags, ignoring key presses.
    if (auto* parent = source.getParentComponent())
        parent->addAndMakeVisible (this, -1);
    else if (source.isOnDesktop() && source.getPeer() != nullptr)
        addToDesktop (source.getPeer()->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);

    setVisible (true);
    toBehind (&source);
}

void EaseComponentAnimatorAnimationTask::ProxyComponent::paint (juce::Graphics& g)
{
    // Fading comes from the proxy's own component alpha, which starts as the source's and is
    // eased, so the snapshot itself is drawn fully opaque and stretched to the current bounds.
    g.setOpacity (1.0f);
    g.drawImage (snapshot, 0, 0, getWidth(), getHeight(),
                 0, 0, snapshot.getWidth(), snapshot.getHeight(), false);
}

//==============================================================================
EaseComponentAnimatorAnimationTask::EaseComponentAnimatorAnimationTask (juce::Component* c)
    : component (c)
{
}

EaseComponentAnimatorAnimationTask::~EaseComponentAnimatorAnimationTask()
{
    deleteProxy();
}

void EaseComponentAnimatorAnimationTask::deleteProxy()
{
    // The SafePointer reads null if something else already deleted the proxy, which makes this a
    // no-op in that case.
    delete proxy.getComponent();
    proxy = nullptr;
}

// The two speed arguments are not used. A duration of 0 or less becomes 1 ms, so the progress
// division in useTimeslice never divides by zero.
void EaseComponentAnimatorAnimationTask::reset (juce::Rectangle<int> finalBounds, float finalAlpha, int ms,
                                                bool useProxy, double, double, SxEaseCurve newEasing)
{
    msElapsed = 0;
    msTotal = juce::jmax (1, ms);
    destination = finalBounds;
    destAlpha = (double) finalAlpha;

    auto* c = component.get();

    // For a deleted component only the timing and destination are updated; the start values keep
    // whatever they held before.
    if (c == nullptr)
        return;

    const auto bounds = c->getBounds();
    // These flags let each timeslice skip bounds or alpha when they already match their targets.
    isMoving = finalBounds != bounds;
    isChangingAlpha = ! (finalAlpha == c->getAlpha());

    startLeft   = bounds.getX();
    startTop    = bounds.getY();
    startRight  = bounds.getRight();
    startBottom = bounds.getBottom();
    startAlpha  = (double) c->getAlpha();
    easing = newEasing;

    // Restarting a task discards any earlier proxy before an optional new one is made from the
    // component's current look.
    deleteProxy();

    if (useProxy)
        proxy = new ProxyComponent (*c);

    // With a proxy, the real component hides and the proxy is what moves; without one, the
    // component is animated in place.
    c->setVisible (! useProxy);
}

juce::Component* EaseComponentAnimatorAnimationTask::getTarget() const noexcept
{
    if (auto* p = proxy.getComponent())
        return p;

    return component.get();
}

float EaseComponentAnimatorAnimationTask::easedEdge (double begin, double end) const
{
    // The curve receives elapsed time, start value, the change (end - begin) and the total
    // duration.
    return easeValue (easing, (float) msElapsed, (float) begin, (float) (end - begin), (float) msTotal);
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::easedBounds() const
{
    // Left and top are truncated while right and bottom are rounded up. For example, left 10.6 and
    // right 50.2 give x 10 and width 41.
    const int x = (int) easedEdge (startLeft, destination.getX());
    const int y = (int) easedEdge (startTop, destination.getY());
    const int bottom = (int) std::ceil (easedEdge (startBottom, destination.getBottom()));
    const int right  = (int) std::ceil (easedEdge (startRight, destination.getRight()));

    return { x, y, right - x, bottom - y };
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::getFinalBounds() const
{
    return destination;
}

// Returns true to keep the task running. It returns false after snapping to the end, and the timer
// then deletes the task.
bool EaseComponentAnimatorAnimationTask::useTimeslice (int elapsedMs)
{
    if (auto* target = getTarget())
    {
        msElapsed += elapsedMs;
        const double progress = msElapsed / (double) msTotal;

        // For example, with msTotal 200 and 10 ms ticks, the tick that reaches 200 ms gives
        // progress 1.0 and falls through to the final snap.
        if (progress >= 0.0 && progress < 1.0)
        {
            bool moved = false;

            if (isMoving)
            {
                const auto newBounds = easedBounds();

                // If the eased bounds already equal the destination and the alpha isn't changing,
                // the task ends early.
                if (newBounds != destination)
                {
                    target->setBounds (newBounds);
                    moved = true;
                }
            }

            bool fading = false;

            if (isChangingAlpha)
            {
                target->setAlpha (easeValue (easing, (float) msElapsed, (float) startAlpha,
                                             (float) (destAlpha - startAlpha), (float) msTotal));
                fading = true;
            }

            if (fading || moved)
                return true;
        }
    }

    // Also reached when neither the component nor a proxy exists; moveToFinalDestination then does
    // nothing.
    moveToFinalDestination();
    return false;
}

// Only the real component is set here; the proxy stays until the task is deleted. With a proxy,
// the component is shown again only if its final alpha is above 0, so a proxied fade-out leaves it
// hidden.
void EaseComponentAnimatorAnimationTask::moveToFinalDestination()
{
    if (auto* c = component.get())
    {
        c->setAlpha ((float) destAlpha);
        c->setBounds (getFinalBounds());

        if (proxy != nullptr)
            c->setVisible (destAlpha > 0.0);
    }
}

//==============================================================================
EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask
    (juce::Component* c, juce::Component* linkedComponent)
    : EaseComponentAnimatorAnimationTask (c), linked (linkedComponent)
{
}

// The bottom is not eased: each tick it jumps to the linked component's current top. The right
// edge is truncated here rather than rounded up.
juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::easedBounds() const
{
    const int x = (int) easedEdge (startLeft, destination.getX());
    const int y = (int) easedEdge (startTop, destination.getY());
    const int right = (int) easedEdge (startRight, destination.getRight());

    // Without its linked component the bottom keeps the destination's height.
    const int bottom = linked != nullptr ? (int) (float) linked->getY() : y + destination.getHeight();

    return { x, y, right - x, bottom - y };
}

juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::getFinalBounds() const
{
    if (linked == nullptr)
        return destination;

    // For example, a destination top of 100 and a linked top of 250 give a final height of 150.
    return destination.withHeight (linked->getY() - destination.getY());
}

//==============================================================================
EaseComponentAnimator::EaseComponentAnimator() = default;

EaseComponentAnimator::~EaseComponentAnimator()
{
    // Deleting each task also deletes its proxy.
    tasks.clear();   // newest first, no component is moved
}

EaseComponentAnimatorAnimationTask* EaseComponentAnimator::findTaskFor (juce::Component* c) const noexcept
{
    // Tasks of deleted components read as null and must not match a null argument.
    if (c == nullptr)
        return nullptr;

    // Searches from newest to oldest.
    for (int i = tasks.size(); --i >= 0;)
        if (c == tasks.getUnchecked (i)->getComponent())
            return tasks.getUnchecked (i);

    return nullptr;
}

void EaseComponentAnimator::startTask (EaseComponentAnimatorAnimationTask& task, juce::Rectangle<int> finalBounds,
                                       float finalAlpha, int ms, bool useProxy, double startSpeed,
                                       double endSpeed, SxEaseCurve easing)
{
    task.reset (finalBounds, finalAlpha, ms, useProxy, startSpeed, endSpeed, easing);

    // lastTime is reset only when the timer starts, so the first tick measures from this call.
    if (! isTimerRunning())
    {
        lastTime = juce::Time::getMillisecondCounter();
        startTimer (10);
    }
}

void EaseComponentAnimator::animateComponent (juce::Component* c, juce::Rectangle<int> finalBounds,
                                              float finalAlpha, int ms, bool useProxy,
                                              double startSpeed, double endSpeed, SxEaseCurve easing)
{
    if (c == nullptr)
        return;

    // The motion, not the layout expression, places the component from now on.
    c->setPositioner (nullptr);

    // Animating a component again reuses its task; reset restarts it from the component's current
    // bounds.
    auto* task = findTaskFor (c);

    if (task == nullptr)
    {
        task = tasks.add (new EaseComponentAnimatorAnimationTask (c));
        sendChangeMessage();
    }

    startTask (*task, finalBounds, finalAlpha, ms, useProxy, startSpeed, endSpeed, easing);
}

// Only a showing component with a positive duration gets a proxied fade to alpha 0, keeping any
// pending move's destination. Either way the component itself is hidden immediately, so only the
// proxy is seen fading.
void EaseComponentAnimator::fadeOut (juce::Component* c, int ms)
{
    if (c == nullptr)
        return;

    if (c->isShowing() && ms > 0)
        animateComponent (c, getComponentDestination (c), 0.0f, ms, true, 1.0, 1.0, easeSineOut);

    c->setVisible (false);
}

// Does nothing for a component that is already visible and fully opaque. Otherwise it starts from
// alpha 0 and fades the component itself, with no proxy.
void EaseComponentAnimator::fadeIn (juce::Component* c, int ms)
{
    if (c == nullptr || (c->isVisible() && c->getAlpha() == 1.0f))
        return;

    c->setAlpha (0.0f);
    c->setVisible (true);
    animateComponent (c, getComponentDestination (c), 1.0f, ms, false, 1.0, 1.0, easeSineIn);
}

void EaseComponentAnimator::cancelAnimation (juce::Component* c, bool moveToFinalPosition)
{
    if (auto* task = findTaskFor (c))
    {
        if (moveToFinalPosition)
            task->moveToFinalDestination();

        // Removing the task deletes it together with its proxy.
        tasks.removeObject (task);
        sendChangeMessage();
    }
}

void EaseComponentAnimator::cancelAllAnimations (bool moveToFinalPositions)
{
    if (tasks.isEmpty())
        return;

    if (moveToFinalPositions)
        for (int i = tasks.size(); --i >= 0;)
            tasks.getUnchecked (i)->moveToFinalDestination();

    tasks.clear (true);
    sendChangeMessage();
}

// Returns the running task's target if there is one, otherwise the component's current bounds.
juce::Rectangle<int> EaseComponentAnimator::getComponentDestination (juce::Component* c)
{
    if (auto* task = findTaskFor (c))
        return task->getDestination();

    jassert (c != nullptr);
    return c != nullptr ? c->getBounds() : juce::Rectangle<int>();
}

bool EaseComponentAnimator::isAnimating (juce::Component* c) const noexcept
{
    return findTaskFor (c) != nullptr;
}

bool EaseComponentAnimator::isAnimating() const noexcept
{
    return ! tasks.isEmpty();
}

void EaseComponentAnimator::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();

    // If the counter hasn't moved since the last tick, elapsed comes out as 0.
    if (lastTime == 0 || lastTime == now)
        lastTime = now;

    const int elapsed = (int) (now - lastTime);

    // Walking backwards means removing a finished task does not skip the next one.
    for (int i = tasks.size(); --i >= 0;)
    {
        // A component's callbacks may end other tasks meanwhile.
        if (i >= tasks.size())
            continue;

        auto* task = tasks.getUnchecked (i);

        if (! task->useTimeslice (elapsed))
        {
            tasks.removeObject (task);
            sendChangeMessage();
        }
    }

    lastTime = now;

    // The timer runs only while at least one task exists.
    if (tasks.isEmpty())
        stopTimer();
}

//==============================================================================
void EaseComponentAnimatorLinkedBottomToTopComponent::animateLinkedComponent (juce::Component* c, juce::Rectangle<int> finalBounds,
                                                                             float finalAlpha, int ms, bool useProxy,
                                                                             double startSpeed, double endSpeed, SxEaseCurve easing,
                                                                             juce::Component* linkedComponent)
{
    // Recorded even when c is null.
    lastLinkedComponent = linkedComponent;

    if (c == nullptr)
        return;

    // Unlike animateComponent, the layout expression stays in charge afterwards.
    auto* task = findTaskFor (c);

    // An existing task for c is reused as it is. A component already driven by a plain task keeps
    // plain bounds, and the new linked component is not stored in that task.
    if (task == nullptr)
    {
        task = tasks.add (new EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask (c, linkedComponent));
        sendChangeMessage();
    }

    startTask (*task, finalBounds, finalAlpha, ms, useProxy, startSpeed, endSpeed, easing);
}
