/*
 * Two LookAndFeel_V2 subclasses restyle popup menus, menu bars, tooltips and call-out bubbles, and
 * any drawing they do not override stays as the base class draws it. The helpers in the anonymous
 * namespace hold the shared geometry, and each class passes in only its colours. SxMainLookAndFeel
 * reads its colours from the popup-menu colour ids, while SxMainWindowLookAndFeel uses the fixed
 * constants below for most of its colours. Tooltip sizing and tooltip drawing both go through
 * layoutTooltip, so the measured box matches the text that is drawn. The alert sound plays only
 * when the host instance exists and allows it.
 */
#include "SxLookAndFeels.h"
#include "SxDefaultTypeface.h"
#include "SxToolkitHost.h"
#include "platform/SxAlertSound.h"

namespace
{
    // Fixed colours used only by SxMainWindowLookAndFeel, whatever the colour ids are set to.
    const juce::Colour windowMenuColour (64, 64, 64);
    const juce::Colour windowHighlightColour (94, 94, 94);
    const juce::Colour windowTextColour (245, 245, 245);
    const juce::Colour windowMenuBarColour (40, 40, 40);

    /** The item layout both look-and-feels share; only the colours differ. */
    void drawMenuItem (juce::LookAndFeel_V2& lf, juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator,
                       bool isActive, bool isTicked, bool hasSubMenu, const juce::String& text,
                       const juce::String& shortcutKeyText, const juce::Drawable* icon, juce::Colour drawingColour)
    {
        // Drawing uses local coordinates from (0, 0): only the area's size is used, never its
        // position.
        const int w = area.getWidth(), h = area.getHeight();

        // A separator is two 1-px lines, a dark one with a light one a pixel below it, inset 5.5
        // px from each side, and nothing else is drawn.
        if (isSeparator)
        {
            const float y = (float) h * 0.5f;
            g.setColour (juce::Colour (0x33000000));
            g.drawLine (5.5f, y, (float) w - 5.5f, y);
            g.setColour (juce::Colour (0x66ffffff));
            g.drawLine (5.5f, y + 1.0f, (float) w - 5.5f, y + 1.0f);
            return;
        }

        g.setColour (drawingColour);

        // setOpacity after setColour dims the current colour, so an inactive item's text, tick and
        // arrow all draw at 30%.
        if (! isActive)
            g.setOpacity (0.3f);

        auto font = lf.getPopupMenuFont();

        // Caps the text height at h / 1.3, so a 26 px item gets at most 20 px text.
        if (font.getHeight() > (float) h / 1.3f)
            font.setHeight ((float) h / 1.3f);

        g.setFont (font);

        // Reserves 1.25 × h on the left for the icon or tick. For h = 24 the text starts at x =
        // 30, and the icon box is the 22 px inner height × 27 wide, shrunk by 3 to 21 × 16 at (4,
        // 4).
        const int leftColumn = h * 5 / 4;
        auto iconArea = juce::Rectangle<int> (0, 0, w, h).reduced (1);
        iconArea = iconArea.removeFromLeft (iconArea.getHeight() * 5 / 4).reduced (3);

        if (icon != nullptr)
        {
            // The icon can shrink but is never enlarged. An icon takes precedence, so a ticked
            // item that has an icon shows no tick.
            icon->drawWithin (g, iconArea.toFloat(),
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                              isActive ? 1.0f : 0.3f);
        }
        else if (isTicked)
        {
            const auto tick = lf.getTickShape (1.0f);
            const float ascent = font.getAscent();
            // The tick sits 2 px from the left, leftColumn - 4 wide, one ascent tall, centred
            // vertically.
            const juce::Rectangle<float> tickArea (2.0f, (float) h * 0.5f - ascent * 0.5f, (float) (leftColumn - 4), ascent);
            g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
        }

        // One line that may squash horizontally to 70% before it is truncated, with a 4 px right
        // margin.
        g.drawFittedText (text, leftColumn, 0, w - leftColumn - 4, h, juce::Justification::centredLeft, 1, 0.7f);

        if (shortcutKeyText.isNotEmpty())
        {
            // The shortcut shares the text's region but is right-aligned with an 8 px margin, at
            // 75% height and 95% width, and is ellipsised if it does not fit.
            auto shortcutFont = font;
            shortcutFont.setHeight (font.getHeight() * 0.75f);
            shortcutFont.setHorizontalScale (0.95f);
            g.setFont (shortcutFont);
            g.drawText (shortcutKeyText, leftColumn, 0, w - leftColumn - 8, h, juce::Justification::centredRight, true);
        }

        if (hasSubMenu)
        {
            // The arrow's size comes from the unscaled popup font, not the height-capped one. It
            // is a right-pointing triangle whose base is 0.6 × h in from the right edge.
            const float s = 0.6f * lf.getPopupMenuFont().getAscent();
            const float x = (float) w - 0.6f * (float) h;
            const float cy = (float) h * 0.5f;
            juce::Path arrow;
            arrow.addTriangle (x, cy - s * 0.5f, x, cy + s * 0.5f, x + 0.6f * s, cy);
            g.fillPath (arrow);
        }
    }

    /** The fading strip with a triangle at the scrolling end of a long menu. */
    void drawScrollArrow (juce::Graphics& g, juce::Colour background, juce::Colour text, int width, int height, bool up)
    {
        // The gradient is opaque at mid-height and fades to transparent at the far edge: the
        // bottom for the up arrow, the top for the down arrow.
        const float h = (float) height;
        g.setGradientFill (juce::ColourGradient (background, 0.0f, h * 0.5f,
                                                 background.withAlpha (0.0f), 0.0f, up ? h : 0.0f, false));
        g.fillRect (1, 1, width - 2, height - 2);

        const float cx = (float) width * 0.5f;
        // For the up arrow the base is at 0.6 h and the tip at 0.3 h, so it points up; the down
        // arrow is the same triangle flipped. The half-width is 0.3 × height.
        const float y1 = up ? h * 0.6f : h * 0.3f;
        const float y2 = up ? h * 0.3f : h * 0.6f;
        juce::Path triangle;
        triangle.addTriangle (cx - h * 0.3f, y1, cx + h * 0.3f, y1, cx, y2);
        g.setColour (text.withAlpha (0.5f));
        g.fillPath (triangle);
    }

    void drawBarItemText (juce::LookAndFeel_V2& lf, juce::Graphics& g, juce::MenuBarComponent& bar,
                          int width, int height, const juce::String& text, juce::Colour colour)
    {
        // The font comes from getMenuBarFont with item index 0 for every item; the text is centred
        // on one line and may squash to 70%.
        g.setColour (colour);
        g.setFont (lf.getMenuBarFont (bar, 0, text));
        g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
    }

    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour)
    {
        // Text is 13 px bold, wrapped with balanced line lengths at no more than 300 px. The
        // colour matters only for drawing, since sizing reads just the dimensions.
        juce::AttributedString s;
        s.setJustification (juce::Justification::centredLeft);
        s.append (text, juce::Font (13.0f, juce::Font::bold), colour);

        juce::TextLayout layout;
        layout.createLayoutWithBalancedLineLengths (s, 300.0f);
        return layout;
    }
}

//==============================================================================
SxMainLookAndFeel::SxMainLookAndFeel()
{
    SxDefaultTypeface::applyTo (*this);
}

void SxMainLookAndFeel::playAlertSound()
{
    // With no host instance, or with the flag cleared, the call makes no sound.
    auto* host = SxToolkitHost::getInstance();

    if (host != nullptr && host->isAlertSoundEnabled())
        SxAlertSound::play();
}

void SxMainLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Over the plain background, a 1 px line in a translucent tint is drawn every 3 px (y = 0, 3,
    // 6, …), then a 1 px outline in the text colour at 60% alpha.
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.fillAll (background);

    g.setColour (background.overlaidWith (juce::Colour (0x2badd8e6)));

    for (int y = 0; y < height; y += 3)
        g.fillRect (0, y, width, 1);

    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.6f));
    g.drawRect (0, 0, width, height);
}

void SxMainLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A colour passed in by the menu overrides the text colour id. Highlighting replaces both with
    // the highlighted text colour and fills the item inset by 1 px.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

    if (! isSeparator && isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (1, 1, area.getWidth() - 2, area.getHeight() - 2);
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    drawMenuItem (*this, g, area, isSeparator, isActive, isTicked, hasSubMenu, text, shortcutKeyText, icon, colour);
}

void SxMainLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The scroll strip takes the popup-menu colour ids.
    drawScrollArrow (g, findColour (juce::PopupMenu::backgroundColourId), findColour (juce::PopupMenu::textColourId),
                     width, height, isScrollUpArrow);
}

void SxMainLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                               juce::MenuBarComponent& bar)
{
    // The framework's shiny bar is this look: the background colour's saturation
    // times 0.9, flat on every side, outlined at 0.4 px; a disabled bar plain.
    juce::LookAndFeel_V2::drawMenuBarBackground (g, width, height, isMouseOverBar, bar);
}

void SxMainLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                         bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    juce::Colour colour;

    // A disabled bar draws its text at half alpha with no highlight. An open or hovered item fills
    // its whole cell with the highlight colour.
    if (! bar.isEnabled())
    {
        colour = bar.findColour (juce::PopupMenu::textColourId);
        colour = colour.withMultipliedAlpha (0.5f);
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll (bar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        colour = bar.findColour (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        colour = bar.findColour (juce::PopupMenu::textColourId);
    }

    drawBarItemText (*this, g, bar, width, height, itemText, colour);
}

juce::Rectangle<int> SxMainLookAndFeel::getTooltipSize (const juce::String& tipText)
{
    // The layout size plus 8 px each way, so a 120 × 16 layout gives a 128 × 24 box at (0, 0).
    const auto layout = layoutTooltip (tipText, juce::Colours::black);
    return { 0, 0, (int) (layout.getWidth() + 8.0f), (int) (layout.getHeight() + 8.0f) };
}

juce::Rectangle<int> SxMainLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto size = getTooltipSize (tipText);
    const int w = size.getWidth(), h = size.getHeight();

    // Right of the parent's centre the tip goes 12 px to the left of the mouse, otherwise 24 px to
    // the right; below the centre it goes 6 px above, otherwise 6 px below. For a mouse at (900,
    // 100) in a 1000 × 800 parent and a 128 × 24 tip, this gives (760, 106), which is then kept
    // inside parentArea.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h).constrainedWithin (parentArea);
}

void SxMainLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Full opacity, a solid fill and a 1 px white outline. The text is laid out again in white and
    // placed 4 px in and 3 px down.
    g.setOpacity (1.0f);
    g.fillAll (juce::Colour (66, 66, 66));
    g.setColour (juce::Colours::white);
    g.drawRect (0, 0, width, height);

    layoutTooltip (text, juce::Colours::white).draw (g, juce::Rectangle<float> (4.0f, 3.0f, (float) width, (float) height));
}

//==============================================================================
SxMainWindowLookAndFeel::SxMainWindowLookAndFeel()
{
    SxDefaultTypeface::applyTo (*this);
}

void SxMainWindowLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    // Ignores the colour ids and any earlier opacity, and fills with the fixed menu colour.
    g.setOpacity (1.0f);
    g.fillAll (windowMenuColour);
}

void SxMainWindowLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                 bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                 const juce::String& text, const juce::String& shortcutKeyText,
                                                 const juce::Drawable* icon, const juce::Colour*)
{
    if (! isSeparator && isHighlighted)
    {
        // An outline this thick covers the whole item, however tall.
        g.setColour (windowHighlightColour);
        g.drawRect (juce::Rectangle<int> (0, 0, area.getWidth(), area.getHeight()), 200);
    }

    // Any colour passed in by the menu is ignored, and every item's text uses the fixed window
    // text colour.
    drawMenuItem (*this, g, area, isSeparator, isActive, isTicked, hasSubMenu, text, shortcutKeyText, icon, windowTextColour);
}

void SxMainWindowLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // Unlike the rest of this class, the scroll strip still takes its colours from the popup-menu
    // colour ids.
    drawScrollArrow (g, findColour (juce::PopupMenu::backgroundColourId), findColour (juce::PopupMenu::textColourId),
                     width, height, isScrollUpArrow);
}

void SxMainWindowLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.setOpacity (1.0f);
    g.fillAll (windowMenuBarColour);
}

void SxMainWindowLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                               bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    // Open or hovered items keep the fixed text colour on a fill of the same colour as the popup
    // background. A disabled bar uses the text colour id at half alpha instead.
    auto colour = windowTextColour;

    if (! bar.isEnabled())
    {
        colour = bar.findColour (juce::PopupMenu::textColourId).withMultipliedAlpha (0.5f);
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.setColour (windowMenuColour);
        g.fillRect (0, 0, width, height);
    }

    drawBarItemText (*this, g, bar, width, height, itemText, colour);
}

void SxMainWindowLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                          const juce::Rectangle<float>& body)
{
    // The arrow base is at most 15 px and at most 20% of the body's smaller side, so a 50 × 30
    // body gets min(15, 10, 6) = 6. The bounding area is widened by a 1 × 1 box at the tip so the
    // arrow fits inside it.
    const auto arrowBase = juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f);
    juce::Path bubble;
    bubble.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)),
                      tip, 5.0f, arrowBase);

    // Grey 0.23 truncated: (58, 58, 58), where greyLevel would round up to 59.
    g.setColour (juce::Colour ((juce::uint8) 58, (juce::uint8) 58, (juce::uint8) 58));
    g.fillPath (bubble);
    // A 2 px white outline at 80% alpha.
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.strokePath (bubble, juce::PathStrokeType (2.0f));
}
