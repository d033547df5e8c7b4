/*
 * Implements drag scrolling, the glide after a quick drag, the eased scroll, and the look-and-feel
 * that draws the scroller's thumbs. mouseDown stops any running motion and records an anchor point
 * and a time. mouseDrag measures each step and its speed against that anchor and moves the view
 * once the drag is past the dead zone. mouseUp starts the glide when the view moved and the last
 * step was fast enough. Both motions share one MultiTimer: each tick stops its own id, runs one
 * step and restarts the timer while motion remains. scrollToAnimated fills in the per-axis start
 * and change that easedScrollStep eases along.
 */
#include "SxScroller.h"

#include "SxEasing.h"

#include <cmath>

namespace
{
    // Measured from the drag start with the event's own drag distance, not from the moving anchor.
    constexpr int dragDeadZone = 8;          // px from the press point along the axis
    constexpr int stepIntervalMs = 30;       // glide and eased-scroll ticks
    // Checked in mouseUp against the last drag step: 10 px in 100 ms gives 0.1 px/ms and glides,
    // while 5 px in 100 ms gives 0.05 and stops dead.
    constexpr float minGlideSpeed = 0.07f;   // px/ms a release needs to glide
    constexpr int easedScrollMs = 400;
}

void SxScrollerCallback::scrollerVisibleAreaChanged (SxScroller*, const juce::Rectangle<int>&) {}

//==============================================================================
void SxScrollerLookAndFeel::drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

void SxScrollerLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                           bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                           bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    if (thumbSize <= 0)
        return;

    // Bars at least 16 px thick get one more pixel of inset. A 10 px bar has thumbIndent 1, so its
    // thumb is 8 px wide with radius 4, and its ends are full half-circles.
    const int indent = juce::jmin (width, height) >= 16 ? 1 : 0;
    const int thumbIndent = indent + 1;

    juce::Path thumb;

    if (isScrollbarVertical)
    {
        const float thumbWidth = (float) (width - 2 * thumbIndent);
        thumb.addRoundedRectangle ((float) (x + thumbIndent), (float) (thumbStartPosition + thumbIndent),
                                   thumbWidth, (float) (thumbSize - 2 * thumbIndent), thumbWidth * 0.5f);
    }
    else
    {
        const float thumbHeight = (float) (height - 2 * thumbIndent);
        thumb.addRoundedRectangle ((float) (thumbStartPosition + thumbIndent), (float) (y + thumbIndent),
                                   (float) (thumbSize - 2 * thumbIndent), thumbHeight, thumbHeight * 0.5f);
    }

    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));
    g.fillPath (thumb);

    // The shade (alpha 16) fades to clear across the far part of the thumb, and the clip keeps it
    // to that half.
    const auto shade = juce::Colour::fromRGBA (0, 0, 0, 16);
    const auto clear = juce::Colour::fromRGBA (0, 0, 0, 0);

    {
        // Restores the fill and the clip afterwards, so the outline below strokes the whole thumb.
        juce::Graphics::ScopedSaveState state (g);

        if (isScrollbarVertical)
        {
            // For x 0 and width 10 the shade starts at 6 and is clear at 10, drawn only in the
            // clip from 5 to 10.
            g.setGradientFill (juce::ColourGradient (shade, (float) x + 0.6f * (float) width, 0.0f,
                                                     clear, (float) (x + width), 0.0f, false));
            g.reduceClipRegion (x + width / 2, y, width - width / 2, height);
        }
        else
        {
            g.setGradientFill (juce::ColourGradient (shade, 0.0f, (float) y + 0.6f * (float) height,
                                                     clear, 0.0f, (float) (y + height), false));
            g.reduceClipRegion (x, y + height / 2, width, height - height / 2);
        }

        g.fillPath (thumb);
    }

    g.setColour (juce::Colour::fromRGBA (0, 0, 0, 76));
    g.strokePath (thumb, juce::PathStrokeType (0.4f));
}

int SxScrollerLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar& bar)
{
    // A 6 px thick bar keeps its thumb at least 12 px long.
    return 2 * juce::jmin (bar.getWidth(), bar.getHeight());
}

int SxScrollerLookAndFeel::getDefaultScrollbarWidth()
{
    return 0;
}

int SxScrollerLookAndFeel::getScrollbarButtonSize (juce::ScrollBar& bar)
{
    return bar.isVertical() ? bar.getWidth() + 2 : bar.getHeight() + 2;
}

//==============================================================================
SxScroller::SxScroller (juce::String name)
    : juce::Viewport (juce::String())
{
    setName (name);
    // Drags are handled here, with a dead zone and a glide, not by the viewport.
    setScrollOnDragMode (ScrollOnDragMode::never);

    // The scroller owns this look-and-feel; the destructor detaches it before the member is freed.
    ownLookAndFeel = std::make_unique<SxScrollerLookAndFeel>();
    setLookAndFeel (ownLookAndFeel.get());
}

SxScroller::~SxScroller()
{
    // Only the children are deleted, not the viewed component itself.
    if (auto* viewed = getViewedComponent())
        viewed->deleteAllChildren();

    stopTimer (glideTimerId);
    stopTimer (easedScrollTimerId);

    // Released here, while the viewport and its scroll bars can still let go of it.
    setLookAndFeel (nullptr);
}

void SxScroller::mouseDown (const juce::MouseEvent& e)
{
    juce::Viewport::mouseDown (e);

    if (! dragScrollingEnabled)
        return;

    // A press stops a running glide or eased scroll, so the view holds where the press caught it.
    stopTimer (glideTimerId);
    stopTimer (easedScrollTimerId);
    setViewPosition (getViewPosition());

    // Cleared so that a press with no drag leaves moved false, and mouseUp then starts no glide.
    moved = false;
    dragAnchor = e.getEventRelativeTo (this).getPosition();
    lastEventTime = e.eventTime.toMilliseconds();
}

void SxScroller::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragScrollingEnabled)
        return;

    // Reset on every drag event, so mouseUp glides only when the last event actually moved the
    // view.
    moved = false;

    // The anchor is only set in mouseDown, so a drag without a prior press does nothing.
    if (! dragAnchor.has_value())
        return;

    const auto p = e.getEventRelativeTo (this).getPosition();
    // Anchor minus current position makes the content follow the mouse: anchor x 100 and mouse x
    // 90 give dx 10, and the view moves 10 px right.
    const int dx = dragAnchor->x - p.x;
    const int dy = dragAnchor->y - p.y;
    const int step = horizontal ? dx : dy;

    // A zero step counts as forward (+1).
    direction = step < 0 ? -1 : 1;

    const auto eventTime = e.eventTime.toMilliseconds();
    lastStepTime = (float) (eventTime - lastEventTime);
    lastEventTime = eventTime;
    lastStep = (float) step;

    // A repeat timestamp is treated as 1 ms so the speed stays finite: 12 px over 40 ms gives 0.3
    // px/ms.
    if (lastStepTime == 0.0f)
        lastStepTime = 1.0f;

    speed = std::abs (lastStep / lastStepTime);

    if (horizontal)
    {
        // The anchor moves only once the view moves. Pressing at 100 and dragging to 91 passes the
        // 8 px zone and scrolls all 9 px at once.
        if (std::abs (e.getDistanceFromDragStartX()) > dragDeadZone)
        {
            setViewPosition (getViewPositionX() + dx, getViewPositionY());
            dragAnchor->x = p.x;
            moved = true;
        }
    }
    else
    {
        if (std::abs (e.getDistanceFromDragStartY()) > dragDeadZone)
        {
            setViewPosition (getViewPositionX(), getViewPositionY() + dy);
            dragAnchor->y = p.y;
            moved = true;
        }
    }

    // A drag that started on a child must not end as a click on it.
    if (e.eventComponent != this && moved)
        setInterceptsMouseClicks (false, false);
}

void SxScroller::mouseUp (const juce::MouseEvent& e)
{
    if (! dragScrollingEnabled)
        return;

    // Turns clicks back on for any release that came from a child, whether or not that drag moved
    // the view.
    if (e.eventComponent != this)
        setInterceptsMouseClicks (true, true);

    // The anchor becomes the release point.
    if (moved && dragAnchor.has_value())
    {
        dragAnchor = e.getEventRelativeTo (this).getPosition();

        if (speed > minGlideSpeed)
            startTimer (glideTimerId, stepIntervalMs);
    }
}

void SxScroller::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    if (callback != nullptr)
        callback->scrollerVisibleAreaChanged (this, newVisibleArea);
}

void SxScroller::timerCallback (int timerID)
{
    // Stopped first; each step restarts its own timer only while motion remains.
    stopTimer (timerID);

    if (timerID == glideTimerId)
        glideStep();
    else if (timerID == easedScrollTimerId)
        easedScrollStep();
}

void SxScroller::glideStep()
{
    // Loses 7 % of its speed per step, but at least 0.005 px/ms.
    const float decrement = juce::jmax ((float) (0.07 * (double) speed), 0.005f);
    // At 0.5 px/ms the speed drops to 0.465, so the view moves about 13.9 px in that 30 ms step.
    // Below about 0.071 px/ms the 0.005 floor takes over and brings the speed to 0 within 15
    // steps.
    speed = juce::jmax (0.0f, speed - decrement);

    float move = speed * (float) stepIntervalMs;

    if (direction == -1)
        move = -move;

    if (horizontal)
        setViewPosition ((int) ((float) getViewPositionX() + move), getViewPositionY());
    else
        setViewPosition (getViewPositionX(), (int) ((float) getViewPositionY() + move));

    if (speed > 0.0f)
        startTimer (glideTimerId, stepIntervalMs);
}

void SxScroller::easedScrollStep()
{
    const auto now = juce::Time::getMillisecondCounter();

    // scrollToAnimated sets 0 so the first step marks the start time.
    if (scrollStartTime == 0)
        scrollStartTime = now;

    // Each step adds the whole time since the start, so the scroll speeds up towards
    // its end and arrives after about six steps.
    scrollElapsed = juce::jmin (scrollDuration, scrollElapsed + (int) (now - scrollStartTime));

    // With ticks about 30 ms apart the elapsed values run 0, 30, 90, 180, 300, then 400 (capped).
    const auto t = (float) scrollElapsed;
    const auto d = (float) scrollDuration;

    // An axis with no change stays at its start.
    const int x = scrollChangeX != 0.0f ? (int) easeValue (easeSineOut, t, scrollStartX, scrollChangeX, d) : (int) scrollStartX;
    const int y = scrollChangeY != 0.0f ? (int) easeValue (easeSineOut, t, scrollStartY, scrollChangeY, d) : (int) scrollStartY;

    setViewPosition (x, y);
    repaint();

    // The step that reaches the full duration lands on start plus change and does not restart the
    // timer.
    if (scrollElapsed < scrollDuration)
        startTimer (easedScrollTimerId, stepIntervalMs);
}

juce::Point<int> SxScroller::clampViewPosition (juce::Point<int> position) const
{
    // The same limits as the viewport's own setViewPosition.
    if (auto* viewed = getViewedComponent())
        return { juce::jlimit (0, juce::jmax (0, viewed->getWidth() - getMaximumVisibleWidth()), position.x),
                 juce::jlimit (0, juce::jmax (0, viewed->getHeight() - getMaximumVisibleHeight()), position.y) };

    // Without a viewed component every position clamps to the origin.
    return {};
}

bool SxScroller::scrollToAnimated (juce::Point<int> target, bool keepX, bool keepY)
{
    // Only the glide is stopped here; restarting the eased-scroll timer id below replaces a
    // running eased scroll.
    stopTimer (glideTimerId);

    const auto view = getViewPosition();

    // With keepX the previous change is kept, so a view now at x 250 with a previous change of 100
    // aims at 350.
    if (! keepX)
    {
        scrollStartX = (float) view.x;
        scrollChangeX = (float) (target.x - view.x);
    }

    if (! keepY)
    {
        scrollStartY = (float) view.y;
        scrollChangeY = (float) (target.y - view.y);
    }

    const juce::Point<int> end ((int) ((float) view.x + scrollChangeX), (int) ((float) view.y + scrollChangeY));

    // Clamped on both sides, so a target past the content edge while the view already sits at that
    // edge starts nothing.
    if (clampViewPosition (view) == clampViewPosition (end))
        return false;

    // Resetting the duration and elapsed time restarts any running eased scroll from zero.
    scrollDuration = easedScrollMs;
    scrollStartTime = 0;
    scrollElapsed = 0;
    startTimer (easedScrollTimerId, stepIntervalMs);
    return true;
}
