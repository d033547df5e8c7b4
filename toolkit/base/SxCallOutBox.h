#pragma once

#include "SxComponent.h"

//==============================================================================
/**
    The pop-over of the application: a rounded bubble with an arrow pointing at the
    control that opened it, modal over the main window, closed by a mouse release
    outside it, by Escape, or when it stops being visible.

    Usage: create it with the content, the target area in the parent's coordinates,
    the main window as parent and the dismissal flag; set the close callback; then
    enter the main component's modal overlay with it. When the owner's controlChanged
    is called with the box as sender, the box has left the overlay and is hidden and
    touches nothing of itself afterwards: the owner may delete it right there (or ask
    for deleteLater).
*/
class SxCallOutBox  : public juce::CallOutBox,
                      public SxControlChangedCallback,
                      public juce::ComponentMovementWatcher
{
public:
    /** The content becomes a visible child. With a parent the box is added to it and
        placed within the parent's bounds; without one it goes on the desktop. The
        flag becomes the framework's "dismissal clicks always consumed" setting. */
    SxCallOutBox (juce::Component* content, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                  bool dismissalClicksAlwaysConsumed);
    ~SxCallOutBox() override;

    /** Places the box again for the stored target and available areas. */
    virtual void refreshPosition();

    /** The placement over the four sides (below, right, left, above, in that order of
        preference on a tie); moves the arrow and sets the bounds. */
    void updatePosition (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn) override;

    /** The close: hides the box, leaves the overlay and tells the owner once. */
    void mouseUpWhenModal() override;

    /** Deletes the box from the message queue (safe from inside the close callback). */
    void deleteLater();

    /** Told once when the box closes (not owned). */
    SxControlChangedCallback* closeCallback = nullptr;
    /** The bubble's fill opacity; the outline keeps its own. */
    float backgroundAlpha = 1.0f;
    /** Lets mouse events reach the document view while the box is open. */
    bool passThrough = false;

    bool isClosed() const noexcept                        { return closed; }
    juce::Point<float> getArrowTarget() const noexcept    { return arrowTarget; }

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    void inputAttemptWhenModal() override;
    void componentVisibilityChanged() override;
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    /** The content changed size: placed again for the stored areas. */
    void childBoundsChanged (juce::Component*) override;

    using juce::CallOutBox::keyPressed;

protected:
    /** One side the box may open on: the point the arrow aims at and the line the
        box's centre may slide along. */
    struct Candidate
    {
        juce::Point<float> target;
        juce::Line<float> centreLine;
    };

    /** Picks the candidate whose constrained centre lies nearest its target (a line
        outside the fitting area costs 1000 more), aims the arrow and sets the bounds. */
    void placeAmong (const Candidate* candidates, int numCandidates, juce::Rectangle<int> newBounds);

    /** Stores both areas and gives the new bounds (the content plus the border). */
    juce::Rectangle<int> beginPlacement (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn);

    juce::Rectangle<int> targetArea, availableArea;

private:
    juce::Component& content;
    juce::Point<float> arrowTarget;
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCallOutBox)
};

//==============================================================================
/** A call-out box that opens only to the right or the left of its target. */
class SxHorizontalCallOutBox  : public SxCallOutBox
{
public:
    SxHorizontalCallOutBox (juce::Component* content, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                            bool dismissalClicksAlwaysConsumed);

    void updatePosition (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn) override;
};
