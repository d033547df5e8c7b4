/*
 * Paints one colour cell in two states. At rest it shows the plain fill with the optional outline;
 * hovered or pressed it shows the fill from shiftedColour and, when borders are on, always the
 * double outline. The constructor only stores the two colours and the border flag, and paintButton
 * reads them on every repaint.
 */
#include "SxColorButton.h"

SxColorButton::SxColorButton (juce::String name, juce::Colour c, juce::Colour border, bool shouldDrawBorder)
    : juce::Button (name),
      colour (c), borderColour (border), drawBorder (shouldDrawBorder)
{
    setName (name);
    repaint();
}

void SxColorButton::update() {}

juce::Colour SxColorButton::shiftedColour (juce::Colour c, bool pressed) noexcept
{
    const int d = pressed ? 90 : 40;

    // Every channel ends between 90 and 215. For example, hovered, a channel of 50 becomes 10 and
    // then 100, and one of 30 is not above 40 and becomes 120. Pressed, a channel of 200 becomes
    // 110 and stays there.
    const auto shift = [d] (juce::uint8 channel)
    {
        int v = channel;

        if (v > d)
            v -= d;

        if (v < 90)
            v += 90;

        return (juce::uint8) v;
    };

    return juce::Colour (shift (c.getRed()), shift (c.getGreen()), shift (c.getBlue()), c.getAlpha());
}

void SxColorButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const int w = getWidth(), h = getHeight();

    const auto drawDoubleOutline = [&]
    {
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, w - 2, h - 2, 1);
        g.setColour (juce::Colours::white);
        g.drawRect (0, 0, w, h, 1);
    };

    if (! isButtonDown && ! isMouseOverButton)
    {
        g.setColour (colour);
        g.fillRect (0, 0, w, h);

        if (drawBorder && colour.getAlpha() != 0)
        {
            // The test is exact colour equality, so a black with any other alpha gets the double
            // outline.
            if (borderColour == juce::Colours::black)
            {
                g.setColour (juce::Colours::black);
                g.drawRect (0, 0, w, h, 1);
            }
            else
            {
                drawDoubleOutline();
            }
        }

        return;
    }

    // A transparent cell paints nothing when hovered or pressed, so whatever lies behind it shows
    // through.
    if (colour.getAlpha() == 0)
        return;

    g.setColour (shiftedColour (colour, isButtonDown));
    g.fillRect (0, 0, w, h);

    // The border colour is ignored here, so the outline is always double.
    if (drawBorder)
        drawDoubleOutline();
}
