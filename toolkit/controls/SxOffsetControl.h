#pragma once

#include "core/geometry/SxGeometry.h"
#include "toolkit/base/SxComponent.h"

class SxOffsetControl;

//==============================================================================
/** The bubble that shows an offset control's direction in degrees while the mouse is
    down on it. Owned by its control. */
class OffsetControlPopupDisplayComponent  : public juce::BubbleComponent,
                                           public juce::Timer
{
public:
    explicit OffsetControlPopupDisplayComponent (SxOffsetControl* control);

    /** Sets the text, points at the control again and repaints. */
    void setText (const juce::String& newText);
    juce::String getText() const                        { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

    /** Deletes the bubble when its control still holds it. Nothing starts the timer. */
    void timerCallback() override;

private:
    SxOffsetControl* control;
    juce::Font font;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OffsetControlPopupDisplayComponent)
};

//==============================================================================
/**
    A circular direction pad: the user drags a handle inside a ring. The handle's
    direction (radians, 0 pointing right, growing clockwise on screen) and its
    distance from the centre (0 at the centre, 1 on the ring) are written into two
    floats of the owner while the mouse moves; the owner hears of it only at release.

    In angle-only mode the handle stays on the ring. A control too small for its ring
    (narrower than the handle) cannot tell a direction and writes nothing.
*/
class SxOffsetControl  : public SxComponent,
                         public juce::SettableTooltipClient
{
public:
    /** The name is not used: the control's own name stays empty. */
    explicit SxOffsetControl (juce::String name);
    ~SxOffsetControl() override;

    void setDistancePointer (float* distance) noexcept      { distancePointer = distance; }
    void setAnglePointer (float* angle) noexcept            { anglePointer = angle; }

    /** The drawn handle's side: half the handle picture's width times the scale. */
    float getHandleSize() const noexcept                    { return (float) handleImage.getWidth() * 0.5f * handleScale; }

    SxPoint getHandleCentre() const;
    void setHandleCentre (SxPoint centre);

    /** The direction of the handle centre from the component's centre, in radians. */
    float getAngle() const;

    /** The handle centre's distance from the component's centre over the ring radius. */
    float getDistance() const;

    /** Places the handle for an angle and distance (distance 1 in angle-only mode). */
    void setAngleAndDistance (float angle, float distance);

    /** The degree text of an angle: 0 at the top, 90 at the right, 180 at the bottom,
        270 at the left. */
    static juce::String degreesText (float angle);

    /** Shows the bound angle and distance; tells nobody. */
    void update() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The ring radius: (width - handle size) / 2. */
    float getTrackRadius() const noexcept                   { return ((float) getWidth() - getHandleSize()) * 0.5f; }

    SxPoint handlePosition;
    juce::Image handleImage;
    float handleScale = 1.0f;
    float* distancePointer = nullptr;
    float* anglePointer = nullptr;
    bool angleOnly = false;
    SxControlChangedCallback* owner = nullptr;
    bool showPopup = false;
    OffsetControlPopupDisplayComponent* popup = nullptr;
    juce::Component* popupParent = nullptr;

private:
    void placeHandleAt (juce::Point<float> mouse);
    void writeOutputs();
    void deletePopup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxOffsetControl)
};
