// The pictures of the drawing tools' shapes: the light bulbs that stand for the
// lights over the image, and the lights' reset button.

#include "UiArt.h"

namespace UiArt
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;
using namespace Palette;

namespace
{
    /** The glass and the screw base of a bulb whose glass is a circle of radius r at
        (cx, cy), pointing down. */
    juce::Path bulbGlass (float cx, float cy, float r)
    {
        // Traces the glass as one closed outline. It starts at the left of the neck, curves out to
        // the widest point at (cx-r, cy), and goes over the top; control points 1.34r up keep the
        // top close to round. It then comes down the right side to the right of the neck. The
        // close runs straight across the neck at cy+1.25r, which is the height where drawBulb
        // starts the screw base.
        juce::Path p;
        const float neck = r * 0.48f, neckY = cy + r * 1.25f;
        p.startNewSubPath (cx - neck, neckY);
        p.cubicTo (cx - neck, cy + r * 0.8f, cx - r, cy + r * 0.55f, cx - r, cy);
        p.cubicTo (cx - r, cy - r * 1.34f, cx + r, cy - r * 1.34f, cx + r, cy);
        p.cubicTo (cx + r, cy + r * 0.55f, cx + neck, cy + r * 0.8f, cx + neck, neckY);
        p.closeSubPath();
        return p;
    }

    void drawBulb (Graphics& g, float w, float h, bool selected)
    {
        // The glass sits a little above the middle, with a radius of 20% of the shorter side. In a
        // 100 x 100 picture, r is 20 and the centre is at (50, 44).
        const float cx = w * 0.5f, cy = h * 0.44f, r = juce::jmin (w, h) * 0.2f;

        // The light it gives: a soft warm glow, or the accent for the selected light.
        const auto glow = selected ? accent : Colour (255, 214, 120);
        // A radial glow from the glass centre fades to clear at 48% of the shorter side. It fills
        // the whole picture inset by 2 px, so the glow sits behind the bulb.
        g.setGradientFill (juce::ColourGradient (glow.withAlpha (selected ? 0.55f : 0.45f), cx, cy,
                                                 glow.withAlpha (0.0f), cx + juce::jmin (w, h) * 0.48f, cy, true));
        g.fillEllipse (Rectangle<float> (w, h).reduced (2.0f));

        const auto glass = bulbGlass (cx, cy, r);
        // The shadow is cast from the glass outline before the glass is filled, so it only shows
        // around the edge. Its blur radius grows with r.
        juce::DropShadow (juce::Colours::black.withAlpha (0.55f), juce::roundToInt (r * 0.25f), { 0, 3 }).drawForPath (g, glass);
        // The radial gradient is centred up and to the left of the glass centre, which makes a
        // pale highlight there and deeper yellow toward the lower right.
        g.setGradientFill (juce::ColourGradient (Colour (255, 252, 236), cx - r * 0.4f, cy - r * 0.5f,
                                                 Colour (255, 200, 92), cx + r, cy + r * 1.2f, true));
        g.fillPath (glass);
        g.setColour (selected ? accentDark : Colour (150, 110, 40));
        g.strokePath (glass, juce::PathStrokeType (r * 0.08f));

        // The filament.
        juce::Path filament;
        // The filament legs run from 1.15r below the centre, just above the neck line at 1.25r, so
        // the whole wire stays inside the glass.
        filament.startNewSubPath (cx - r * 0.3f, cy + r * 1.15f);
        filament.lineTo (cx - r * 0.3f, cy + r * 0.2f);
        filament.cubicTo (cx - r * 0.15f, cy - r * 0.2f, cx + r * 0.15f, cy - r * 0.2f, cx + r * 0.3f, cy + r * 0.2f);
        filament.lineTo (cx + r * 0.3f, cy + r * 1.15f);
        g.setColour (Colour (200, 120, 30).withAlpha (0.8f));
        g.strokePath (filament, juce::PathStrokeType (r * 0.07f));

        // The screw base: three grey rings and the contact.
        const float baseW = r * 1.0f, ringH = r * 0.22f;
        // The rings start at the neck line and step down by ringH each. Each ring is only 0.9
        // ringH tall, which leaves a thin gap between rings. With r 20 and cy 44, the rings start
        // at 69, 73.4 and 77.8, and the contact is drawn at 82.2.
        float y = cy + r * 1.25f;

        for (int i = 0; i < 3; ++i, y += ringH)
        {
            const auto ring = Rectangle<float> (cx - baseW * 0.5f, y, baseW, ringH * 0.9f);
            g.setGradientFill (juce::ColourGradient (Colour (200, 200, 200), ring.getX(), 0.0f,
                                                     Colour (96, 96, 96), ring.getRight(), 0.0f, false));
            g.fillRoundedRectangle (ring, ringH * 0.35f);
        }

        g.setColour (ground2);
        g.fillEllipse (cx - baseW * 0.22f, y - ringH * 0.2f, baseW * 0.44f, ringH * 0.9f);

        if (selected)
        {
            g.setColour (accent);
            // The selection ring is 3.1r wide, centred a quarter of r below the glass centre, so
            // it encloses the glass and the top of the base.
            g.drawEllipse (Rectangle<float> (r * 3.1f, r * 3.1f).withCentre ({ cx, cy + r * 0.25f }), r * 0.12f);
        }
    }

    void drawResetButton (Graphics& g, float w, float h, bool down)
    {
        const auto plate = Rectangle<float> (w, h).reduced (2.0f);
        // The corner radius is 30% of the height. The pressed state darkens the top of the
        // gradient and uses drawPlate's pressed look.
        drawPlate (g, plate, h * 0.3f, down ? ground1 : ground4, ground2, down);
        const auto side = plate.getHeight() * 0.78f;
        // The glyph is a square 78% of the plate's height, centred on the plate, and turns to the
        // accent colour when pressed.
        drawGlyph (g, "reset", Rectangle<float> (side, side).withCentre (plate.getCentre()), down ? accent : glyph);
    }
}

// Only the four names below are drawn. Their "selected" and "down" endings pick the state. Any
// other name returns false.
bool drawShapeToolPicture (Graphics& g, const juce::String& name, int width, int height)
{
    const float w = (float) width, h = (float) height;

    if (name == "light_bulb" || name == "light_bulb_selected")
    {
        drawBulb (g, w, h, name.endsWith ("selected"));
        return true;
    }

    if (name == "light_reset" || name == "light_reset-down")
    {
        drawResetButton (g, w, h, name.endsWith ("down"));
        return true;
    }

    return false;
}
}
