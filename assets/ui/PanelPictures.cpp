// The pictures of the framework's panels: the new-project wizard's step icons, page
// dots and tip arrows.

#include "UiArt.h"

namespace UiArt
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;
using namespace Palette;

namespace
{
    /** A round badge with a glyph and the step's number in a small accent disc. */
    void drawStepIcon (Graphics& g, int step, const char* glyphKey, float w, float h)
    {
        // side is the shorter edge, so the badge is a circle even in a non-square picture. It sits
        // 6 px smaller than side and is centred in the picture.
        const auto side = juce::jmin (w, h);
        const auto disc = Rectangle<float> (side - 6.0f, side - 6.0f).withCentre ({ w * 0.5f, h * 0.5f });

        // The shadow is the same disc moved 2 px down and painted first, so only its lower rim
        // shows below the disc.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillEllipse (disc.translated (0.0f, 2.0f));
        // Both gradient points have x 0, so the shading is purely vertical, from ground4 at the
        // disc's top to ground2 at its bottom.
        g.setGradientFill (juce::ColourGradient (ground4, 0.0f, disc.getY(), ground2, 0.0f, disc.getBottom(), false));
        g.fillEllipse (disc);
        g.setColour (accent);
        g.drawEllipse (disc.reduced (1.5f), 3.0f);

        // The glyph box is the disc inset by a quarter of side on each edge. With side 96, the
        // disc is 90 wide and the glyph box is 42 wide. The glyph is drawn without a shadow.
        drawGlyph (g, glyphKey, disc.reduced (side * 0.25f), glyph, false);

        // The number badge is 36% of side and sits in the disc's top-right corner. With side 96,
        // it is 34.56 px square, and its right edge meets the disc's right edge.
        const auto badge = Rectangle<float> (side * 0.36f, side * 0.36f).withPosition (disc.getRight() - side * 0.36f, disc.getY());
        g.setColour (accent);
        g.fillEllipse (badge);
        g.setColour (ground0.withAlpha (0.6f));
        g.drawEllipse (badge, 1.5f);
        // The digit is 72% of the badge's height and moved up half a pixel to look centred.
        drawLabel (g, juce::String (step), badge.translated (0.0f, -0.5f), badge.getHeight() * 0.72f, ground0);
    }

    /** A page dot: the selected one in the accent, the others dim. */
    void drawPageDot (Graphics& g, bool selected, float w, float h)
    {
        // The dot fills the picture inset by 2 px, so a non-square picture gets an ellipse. Its
        // shadow is moved 1 px down.
        const auto dot = Rectangle<float> (w, h).reduced (2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (dot.translated (0.0f, 1.0f));
        g.setColour (selected ? accent : dim.withAlpha (0.7f));
        g.fillEllipse (dot);

        if (selected)
        {
            g.setColour (highlight);
            g.drawEllipse (dot.reduced (1.0f), 1.5f);
        }
    }

    /** A chevron in a soft rounded plate, pointing left or right. */
    void drawTipArrow (Graphics& g, bool right, bool highlighted, float w, float h)
    {
        const auto plate = Rectangle<float> (w, h).reduced (4.0f);
        // The hover state draws the plate one ground step lighter at both ends of its gradient.
        drawPlate (g, plate, 12.0f, highlighted ? ground4 : ground3, highlighted ? ground3 : ground1);

        // dir flips the x offsets, so the same three points make a left or a right chevron. With h
        // 60, arm is 13.2. For right, the ends sit at x cx-7.92 and the tip at cx+7.92, 13.2 px
        // from the ends vertically.
        const float cx = w * 0.5f, cy = h * 0.5f, arm = h * 0.22f, dir = right ? 1.0f : -1.0f;
        juce::Path chevron;
        chevron.startNewSubPath (cx - dir * arm * 0.6f, cy - arm);
        chevron.lineTo (cx + dir * arm * 0.6f, cy);
        chevron.lineTo (cx - dir * arm * 0.6f, cy + arm);

        const juce::PathStrokeType stroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A darker copy of the stroke, moved 2 px down, is painted first as a shadow.
        g.strokePath (chevron, stroke, juce::AffineTransform::translation (0.0f, 2.0f));
        g.setColour (highlighted ? highlight : glyph);
        g.strokePath (chevron, stroke);
    }
}

// Returns true only for the names matched below. Any other name, including an unknown
// "newproject_" name, returns false and draws nothing.
bool drawPanelPicture (Graphics& g, const juce::String& name, int width, int height)
{
    const float w = (float) width, h = (float) height;

    // The wide dark button of the settings panel: a raised plate, sunk when pressed.
    if (name == "panel_butn-wide" || name == "panel_butn-wide-down")
    {
        // The "-down" form uses darker gradient ends and the pressed look of drawPlate.
        const bool down = name.endsWith ("-down");
        drawPlate (g, Rectangle<float> (w, h).reduced (3.0f), 14.0f, down ? ground2 : ground4, down ? ground1 : ground2, down);
        return true;
    }

    if (! name.startsWith ("newproject_"))
        return false;

    if (name == "newproject_step1")                    drawStepIcon (g, 1, "palette", w, h);
    else if (name == "newproject_step2")               drawStepIcon (g, 2, "crop", w, h);
    else if (name == "newproject_step3")               drawStepIcon (g, 3, "plus", w, h);
    else if (name == "newproject_dot")                 drawPageDot (g, false, w, h);
    else if (name == "newproject_dot-selected")        drawPageDot (g, true, w, h);
    else if (name == "newproject_arrow-left")          drawTipArrow (g, false, false, w, h);
    else if (name == "newproject_arrow-left-hover")    drawTipArrow (g, false, true, w, h);
    else if (name == "newproject_arrow-right")         drawTipArrow (g, true, false, w, h);
    else if (name == "newproject_arrow-right-hover")   drawTipArrow (g, true, true, w, h);
    else                                               return false;

    return true;
}
}
