/*
 * Places, draws and closes the application's call-out box, plus a variant limited to the right and
 * left sides. updatePosition builds one Candidate per allowed side, and placeAmong picks one, aims
 * the arrow and sets the bounds. The stored targetArea and availableArea let refreshPosition and
 * childBoundsChanged place the box again without new input. Escape, a mouse release outside, or
 * the box ceasing to show all close it through mouseUpWhenModal. closeCallback is cleared before
 * it is called, so the owner hears of a close at most once.
 */
#include "SxCallOutBox.h"

#include "SxToolkitHost.h"

namespace
{
    // The framework box's arrow size, which no code of the toolkit changes.
    constexpr float calloutArrowSize = 16.0f;

    // The area the box must fit in: the parent's local bounds, else the user area of the display
    // holding the target, else the target area itself.
    juce::Rectangle<int> fittingAreaFor (juce::Component* parent, juce::Rectangle<int> area)
    {
        if (parent != nullptr)
            return parent->getLocalBounds();

        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (area))
            return display->userArea;

        return area;
    }
}

SxCallOutBox::SxCallOutBox (juce::Component* c, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                            bool dismissalClicksAlwaysConsumed)
    : juce::CallOutBox (*c, areaToPointTo, parent),
      juce::ComponentMovementWatcher (this),
      targetArea (areaToPointTo),
      availableArea (fittingAreaFor (parent, areaToPointTo)),
      content (*c)
{
    // The qualified call makes a subclass's base part place by the four-side rules first; the
    // subclass constructor then places the box again.
    setDismissalMouseClicksAreAlwaysConsumed (dismissalClicksAlwaysConsumed);
    // The framework placed the box before this class existed; place it by our rules.
    SxCallOutBox::updatePosition (targetArea, availableArea);
}

SxCallOutBox::~SxCallOutBox()
{
    // The content belongs to the owner.
    removeChildComponent (&content);
}

void SxCallOutBox::refreshPosition()
{
    updatePosition (targetArea, availableArea);
}

// For example, 200 x 100 content with a border of 20 gives 240 x 140 bounds at the origin;
// placeAmong sets the position.
juce::Rectangle<int> SxCallOutBox::beginPlacement (const juce::Rectangle<int>& areaToPointTo,
                                                   const juce::Rectangle<int>& areaToFitIn)
{
    targetArea = areaToPointTo;
    availableArea = areaToFitIn;

    const int border = getBorderSize();
    return { content.getWidth() + border * 2, content.getHeight() + border * 2 };
}

void SxCallOutBox::placeAmong (const Candidate* candidates, int numCandidates, juce::Rectangle<int> newBounds)
{
    const int hw = newBounds.getWidth() / 2, hh = newBounds.getHeight() / 2;
    // The box's centre must stay in this rectangle for the whole box to stay in availableArea.
    // With availableArea 0, 0, 1000, 800 and a 240 x 140 box, it runs from (120, 70) to (880,
    // 730).
    const auto centreArea = availableArea.reduced (hw, hh).toFloat();
    const auto targetCentre = targetArea.getCentre().toFloat();
    float nearest = 1.0e9f;

    for (int i = 0; i < numCandidates; ++i)
    {
        const auto& line = candidates[i].centreLine;
        // Clamping both ends into centreArea keeps the chosen centre inside the fitting area even
        // for a side that does not fit.
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (line.getStart()),
                                             centreArea.getConstrainedPoint (line.getEnd()));
        const auto centre = constrained.findNearestPointTo (targetCentre);
        auto distance = centre.getDistanceFrom (candidates[i].target);

        // A side whose line misses the fitting area loses to any side that fits.
        if (! centreArea.intersects (line))
            distance += 1000.0f;

        // The strict comparison keeps the earlier candidate on a tie, so the array order is the
        // order of preference.
        if (distance < nearest)
        {
            nearest = distance;
            arrowTarget = candidates[i].target;
            newBounds.setPosition ((int) (centre.x - (float) hw), (int) (centre.y - (float) hh));
        }
    }

    setArrowTargetPoint (arrowTarget);

    if (getBounds() == newBounds)
        resized();  // the arrow may have moved although the box did not
    else
        setBounds (newBounds);
}

void SxCallOutBox::updatePosition (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn)
{
    const auto newBounds = beginPlacement (areaToPointTo, areaToFitIn);
    const int border = getBorderSize();
    // The centre lines sit so that the content's edge lies calloutArrowSize beyond the target's
    // edge. For below with hh 70 and border 20, the indent is 4, the centre is at bottom + 66 and
    // the content's top is at bottom + 16. Each line spans hw or hh minus twice the border on each
    // side of the target's midpoint, so the box slides at most that far.
    const float hw = (float) (newBounds.getWidth() / 2), hh = (float) (newBounds.getHeight() / 2);
    const float hwReduced = hw - (float) (border * 2), hhReduced = hh - (float) (border * 2);
    const float indent = (float) border - calloutArrowSize;
    const auto& t = targetArea;

    const juce::Point<float> below ((float) t.getCentreX(), (float) t.getBottom()),
                             right ((float) t.getRight(), (float) t.getCentreY()),
                             left ((float) t.getX(), (float) t.getCentreY()),
                             above ((float) t.getCentreX(), (float) t.getY());

    const Candidate candidates[] = {
        { below, { below.translated (-hwReduced, hh - indent), below.translated (hwReduced, hh - indent) } },
        { right, { right.translated (hw - indent, -hhReduced), right.translated (hw - indent, hhReduced) } },
        { left,  { left.translated (-(hw - indent), -hhReduced), left.translated (-(hw - indent), hhReduced) } },
        { above, { above.translated (-hwReduced, -(hh - indent)), above.translated (hwReduced, -(hh - indent)) } }
    };

    placeAmong (candidates, 4, newBounds);
}

SxHorizontalCallOutBox::SxHorizontalCallOutBox (juce::Component* c, juce::Rectangle<int> areaToPointTo,
                                                juce::Component* parent, bool dismissalClicksAlwaysConsumed)
    : SxCallOutBox (c, areaToPointTo, parent, dismissalClicksAlwaysConsumed)
{
    // Now that virtual dispatch reaches this class, the box is placed again with the two
    // horizontal sides only.
    refreshPosition();
}

void SxHorizontalCallOutBox::updatePosition (const juce::Rectangle<int>& areaToPointTo,
                                             const juce::Rectangle<int>& areaToFitIn)
{
    // Only right and left are tried, in that order of preference on a tie.
    const auto newBounds = beginPlacement (areaToPointTo, areaToFitIn);
    const int border = getBorderSize();
    const float hw = (float) (newBounds.getWidth() / 2), hh = (float) (newBounds.getHeight() / 2);
    const float hhReduced = hh - (float) (border * 2);
    const float indent = (float) border - calloutArrowSize;
    const auto& t = targetArea;

    const juce::Point<float> right ((float) t.getRight(), (float) t.getCentreY()),
                             left ((float) t.getX(), (float) t.getCentreY());

    const Candidate candidates[] = {
        { right, { right.translated (hw - indent, -hhReduced), right.translated (hw - indent, hhReduced) } },
        { left,  { left.translated (-(hw - indent), -hhReduced), left.translated (-(hw - indent), hhReduced) } }
    };

    placeAmong (candidates, 2, newBounds);
}

void SxCallOutBox::paint (juce::Graphics& g)
{
    juce::Path outline;
    // The arrow target is held in the parent's coordinates, so the box position is subtracted to
    // make it local. The bubble hugs the content with 4.5 px to spare.
    outline.addBubble (getLocalArea (&content, content.getLocalBounds().toFloat()).expanded (4.5f, 4.5f),
                       getLocalBounds().toFloat(),
                       arrowTarget - getPosition().toFloat(),
                       getLookAndFeel().getCallOutBoxCornerSize (*this), calloutArrowSize * 0.7f);

    g.setColour (juce::Colour (58, 58, 58).withAlpha (backgroundAlpha));
    g.fillPath (outline);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool SxCallOutBox::keyPressed (const juce::KeyPress& key)
{
    // Escape closes the box the same way as a release outside it. Other keys return false and go
    // on to other handlers.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        mouseUpWhenModal();
        return true;
    }

    return false;
}

bool SxCallOutBox::canModalEventBeSentToComponent (const juce::Component* target)
{
    // Without passThrough, no modal event reaches any other component. With it, only the document
    // view and its descendants get events.
    if (! passThrough || target == nullptr)
        return false;

    auto* host = SxToolkitHost::getInstance();
    auto* view = host != nullptr ? host->getDocumentView() : nullptr;

    return view != nullptr && (target == view || view->isParentOf (target));
}

// Empty, so an input attempt outside the box does not close it by itself; closing is left to
// mouseUpWhenModal.
void SxCallOutBox::inputAttemptWhenModal() {}

void SxCallOutBox::mouseUpWhenModal()
{
    // Set before the box is hidden, so the visibility change caused by setVisible (false) below
    // does not start a second close.
    closed = true;
    auto* host = SxToolkitHost::getInstance();

    // While a quit is pending, the box is only marked closed: it stays visible in the overlay and
    // its callback is kept.
    if (host != nullptr && host->isQuitPending())
        return;

    if (host != nullptr)
        host->exitModalOverlay (this);

    setVisible (false);

    // The owner may delete the box in its callback: nothing of the box is touched
    // after the call.
    auto* callback = closeCallback;
    closeCallback = nullptr;

    if (callback != nullptr)
        callback->controlChanged (this);
}

void SxCallOutBox::deleteLater()
{
    // If the box is deleted some other way before the call runs, the SafePointer is null and the
    // delete does nothing.
    juce::Component::SafePointer<juce::Component> safe (this);
    juce::MessageManager::callAsync ([safe] { delete safe.getComponent(); });
}

void SxCallOutBox::componentVisibilityChanged()
{
    // isShowing is false as soon as the box or any ancestor is hidden, so hiding a parent also
    // closes the box.
    if (closed || isShowing())
        return;

    // The framework's watcher may still use its own members after this returns, so the
    // close (whose owner may delete the box) runs from the message queue.
    juce::Component::SafePointer<SxCallOutBox> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        // The state is checked again, because the box may have closed or been shown again before
        // the queued call runs.
        if (safe != nullptr && ! safe->closed && ! safe->isShowing())
            safe->mouseUpWhenModal();
    });
}

// Empty, so the box does not follow moves of itself or its parents; only refreshPosition and the
// framework's updatePosition calls move it.
void SxCallOutBox::componentMovedOrResized (bool, bool) {}
void SxCallOutBox::componentPeerChanged() {}

void SxCallOutBox::childBoundsChanged (juce::Component*)
{
    refreshPosition();
}
