/*
 * Turns mouse presses into a handle position on a ring and writes the handle's direction and
 * distance to the bound floats. placeHandleAt moves the handle and holds it on or inside the ring.
 * writeOutputs then derives angle and distance from the handle centre relative to the component
 * centre. Down, drag and up each write the values, and only mouseUp tells the owner. A degree
 * bubble is created on mouseDown when showPopup is set, is retitled during drags in angle-only
 * mode, and is deleted on release or destruction.
 */
#include "SxOffsetControl.h"

#include "toolkit/base/SxUiImages.h"

#include <cmath>

//==============================================================================
OffsetControlPopupDisplayComponent::OffsetControlPopupDisplayComponent (SxOffsetControl* c)
    : control (c),
      font (15.0f, juce::Font::bold)
{
    // Keeps the bubble above its siblings in popupParent.
    setAlwaysOnTop (true);
}

void OffsetControlPopupDisplayComponent::setText (const juce::String& newText)
{
    text = newText;

    // The text width changes the bubble's size, so it is placed against the control again.
    if (control != nullptr)
        setPosition (control);

    repaint();
}

void OffsetControlPopupDisplayComponent::getContentSize (int& width, int& height)
{
    // Adds 18 pixels of margin to the text width; the height is 1.6 font heights, e.g. 24 for a
    // font 15 high.
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void OffsetControlPopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (findColour (juce::TooltipWindow::textColourId, true));
    // Fits the text on one line and squeezes it to as little as 70% width rather than wrapping.
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

void OffsetControlPopupDisplayComponent::timerCallback()
{
    // Only the bubble the control still holds may delete itself, and it clears that pointer first
    // so the control never keeps a dangling one.
    if (control != nullptr && control->popup == this)
    {
        control->popup = nullptr;
        delete this;
    }
}

//==============================================================================
SxOffsetControl::SxOffsetControl (juce::String)
    : SxComponent ({})
{
    // With no picture the handle size is 0 and the ring radius is half the width.
    handleImage = SxUiImages::get ("ui_slider_thumb_phone");
}

SxOffsetControl::~SxOffsetControl()
{
    deletePopup();
}

void SxOffsetControl::deletePopup()
{
    delete popup;
    popup = nullptr;
}

SxPoint SxOffsetControl::getHandleCentre() const
{
    // handlePosition is the top-left corner of the handle square.
    const float half = getHandleSize() * 0.5f;
    return { handlePosition.x + half, handlePosition.y + half };
}

void SxOffsetControl::setHandleCentre (SxPoint centre)
{
    const float half = getHandleSize() * 0.5f;
    handlePosition.x = centre.x - half;
    handlePosition.y = centre.y - half;
    repaint();
}

float SxOffsetControl::getAngle() const
{
    const auto c = getHandleCentre();
    // Screen y grows downward, so a handle straight below the centre gives +pi/2.
    return std::atan2 (c.y - (float) getHeight() * 0.5f, c.x - (float) getWidth() * 0.5f);
}

float SxOffsetControl::getDistance() const
{
    const auto c = getHandleCentre();
    const float dx = c.x - (float) getWidth() * 0.5f;
    const float dy = c.y - (float) getHeight() * 0.5f;
    // Width 100 and handle 20 give radius 40; a centre 30 pixels out gives 0.75. A radius of 0
    // yields a non-finite value, which writeOutputs rejects.
    return std::sqrt (dx * dx + dy * dy) / getTrackRadius();
}

void SxOffsetControl::setAngleAndDistance (float angle, float distance)
{
    const float radius = getTrackRadius();
    // Angle-only mode ignores the given distance and puts the handle on the ring.
    const float d = angleOnly ? 1.0f : distance;

    if (! std::isfinite (angle) || ! std::isfinite (d))
        return;

    setHandleCentre ({ (float) (getWidth() / 2) + std::cos (angle) * radius * d,
                       (float) (getHeight() / 2) + std::sin (angle) * radius * d });

    if (popup != nullptr && angleOnly)
        popup->setText (degreesText (getAngle()));
}

juce::String SxOffsetControl::degreesText (float angle)
{
    // Adding a quarter turn moves 0 from the right to the top. Angle 0 gives 90.5, truncated to
    // 90; pi gives 270. atan2's range leaves results below 0 for the upper-left quadrant, and
    // those are wrapped by 360.
    int degrees = (int) ((angle + juce::MathConstants<float>::halfPi) / juce::MathConstants<float>::twoPi * 360.0f + 0.5f);

    if (degrees < 0)
        degrees += 360;

    return juce::String (degrees);
}

void SxOffsetControl::update()
{
    if (anglePointer != nullptr && distancePointer != nullptr)
        setAngleAndDistance (*anglePointer, *distancePointer);

    repaint();
}

void SxOffsetControl::paint (juce::Graphics& g)
{
    const float size = getHandleSize();
    g.setOpacity (1.0f);
    g.setColour (juce::Colour::fromFloatRGBA (0.7f, 0.7f, 0.7f, 1.0f));
    // The ellipse is inset by half a handle, so its radius equals getTrackRadius and the handle
    // centre sits on it at distance 1.
    g.drawEllipse (size * 0.5f, size * 0.5f, (float) getWidth() - size, (float) getHeight() - size, 2.0f);

    if (handleImage.isValid())
        g.drawImage (handleImage, juce::Rectangle<float> (handlePosition.x, handlePosition.y, size, size));
}

void SxOffsetControl::resized() {}

void SxOffsetControl::placeHandleAt (juce::Point<float> mouse)
{
    const float half = getHandleSize() * 0.5f;
    handlePosition.x = mouse.x - half;
    handlePosition.y = mouse.y - half;

    const float radius = getTrackRadius();
    // Centre (50,50), radius 40, mouse at (130,50): t is 80, so the handle centre is pulled back
    // to (90,50).
    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    const auto c = getHandleCentre();
    const float dx = c.x - cx, dy = c.y - cy;
    const float t = std::sqrt (dx * dx + dy * dy);

    if (angleOnly || t > radius)
    {
        // At the very centre there is no direction: the handle goes to the right,
        // the direction an angle of 0 names.
        const float ux = t > 0.0f ? dx / t : 1.0f;
        const float uy = t > 0.0f ? dy / t : 0.0f;
        setHandleCentre ({ cx + ux * radius, cy + uy * radius });
    }
}

void SxOffsetControl::writeOutputs()
{
    // A control narrower than its handle has no ring: no direction or distance can
    // be told, so the owner's values stay as they were.
    if (getTrackRadius() <= 0.0f)
        return;

    const float angle = getAngle(), distance = getDistance();

    if (! std::isfinite (angle) || ! std::isfinite (distance))
        return;

    if (anglePointer != nullptr)
        *anglePointer = angle;

    if (distancePointer != nullptr)
        *distancePointer = distance;
}

void SxOffsetControl::mouseDown (const juce::MouseEvent& e)
{
    placeHandleAt (e.position);

    // Any earlier bubble goes first, so at most one exists.
    if (showPopup)
    {
        deletePopup();
        popup = new OffsetControlPopupDisplayComponent (this);

        // Without a popup parent the bubble gets its own temporary desktop window that ignores
        // keys.
        if (popupParent != nullptr)
            popupParent->addChildComponent (popup);
        else
            popup->addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);

        popup->setPosition (this);
        popup->setVisible (true);
    }

    writeOutputs();
    repaint();
}

void SxOffsetControl::mouseDrag (const juce::MouseEvent& e)
{
    placeHandleAt (e.position);
    writeOutputs();

    // Only angle-only mode writes degrees; otherwise the bubble keeps empty text.
    if (popup != nullptr && angleOnly)
        popup->setText (degreesText (getAngle()));

    repaint();
}

void SxOffsetControl::mouseUp (const juce::MouseEvent&)
{
    // The last write comes before the owner's notification, so controlChanged reads final values.
    writeOutputs();

    if (owner != nullptr)
        owner->controlChanged (this);

    deletePopup();
    repaint();
}
