/*
 * Renders every named interface picture into a fresh ARGB image. drawPicture parses the name into
 * a PictureName, which holds its words, a state (down, hover, active or disabled) and a
 * light-ground flag. It then tries family tests in a fixed order and returns after the first one
 * that draws. Shared helpers give the common look: drawPlate makes the gradient plate with its
 * highlight or pressed shade, plateForState and glyphColour map a state to colours, drawStripPiece
 * lays out strip slices that join, and drawLabel writes shadowed text under one process-wide lock.
 * Because many prefixes overlap, the order of the tests decides which family a name gets, and
 * unmatched names fall through to a plain plate with a glyph.
 */
#include "UiArt.h"

// Every interface picture, drawn by family from its name. Families share the palette,
// the plate style and the glyph library, so states are variants of one drawing.

namespace UiArt
{
using juce::Colour;
using juce::Graphics;
using juce::Rectangle;
using namespace Palette;

//==============================================================================
PictureName::PictureName (const juce::String& name) : full (name)
{
    // Splits on hyphen, underscore, space and dot, so a name like "tool_crop-down" yields the
    // words "tool", "crop" and "down".
    auto words = juce::StringArray::fromTokens (name, "-_ .", "");
    // Drops the empty words that adjacent separators can leave, so that later word tests and token
    // lookups never see an empty entry.
    words.removeEmptyStrings();

    // "_light" closes the names of the light-ground variants; elsewhere "light" is a word.
    if (name.startsWith ("tool_") && name.endsWith ("_light") && name != "tool_light")
    {
        // Only tool names qualify, and "tool_light" keeps its word because there "light" is the
        // tool itself; the trailing word is removed so it never reaches the tokens.
        light = true;
        words.remove (words.size() - 1);
    }

    // Words are read left to right, and a state word replaces any earlier state without entering
    // the tokens, so "x-hover-down" ends as down and keeps only "x" as a token.
    for (const auto& w : words)
    {
        // Only "active" is compared ignoring case; every other state word must match exactly, so
        // "Down" stays an ordinary token.
        if (w == "down" || w == "pressed")              state = State::down;
        else if (w == "hover" || w == "over")           state = State::hover;
        else if (w.equalsIgnoreCase ("active") || w == "selected") state = State::active;
        else if (w == "BlueButtonDisabled")             { tokens.add ("BlueButton"); state = State::disabled; }
        else                                            tokens.add (w);
    }
}

// Light-ground variants choose from three colours, testing isActive() first and hover second;
// every other state on a light ground uses onLight.
Colour glyphColour (const PictureName& n)
{
    if (n.light)
        return n.isActive() ? accentDark : n.state == State::hover ? ground0 : onLight;

    // Every enumerator is listed and there is no default; normal breaks out to the plain glyph
    // colour below, while down and active share the accent.
    switch (n.state)
    {
        case State::down:
        case State::active:   return accent;
        case State::hover:    return text;
        case State::disabled: return dim;
        case State::normal:   break;
    }
    return glyph;
}

// A function-local static, so the mutex is created on the first call and one instance serves every
// caller for the life of the program.
std::mutex& textLock()
{
    static std::mutex m;
    return m;
}

// Both typefaces are built once, on the first call, from fixed font files; the array is a
// function-local static, so later calls only pick an entry.
juce::Font font (float height, bool bold)
{
    static const juce::Typeface::Ptr faces[2] = {
        [] {
            juce::MemoryBlock mb;
            juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf").loadFileAsData (mb);
            return juce::Typeface::createSystemTypefaceFor (mb.getData(), mb.getSize());
        }(),
        [] {
            juce::MemoryBlock mb;
            juce::File ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf").loadFileAsData (mb);
            return juce::Typeface::createSystemTypefaceFor (mb.getData(), mb.getSize());
        }()
    };
    // Index 1 is the bold face; the returned font is a copy sized to the requested height.
    return juce::Font (faces[bold ? 1 : 0]).withHeight (height);
}

void drawLabel (Graphics& g, const juce::String& t, Rectangle<float> area, float height, Colour colour,
                juce::Justification just, bool bold)
{
    // The lock covers the font lookup and both text passes, so all labels drawn through here, and
    // the first font load, are serialised across threads.
    const std::lock_guard<std::mutex> hold (textLock());
    g.setFont (font (height, bold));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // The shadow copy sits height/14 pixels lower, but never less than one: a 28-pixel label gets
    // a 2-pixel drop, a 10-pixel one gets 1. No ellipsis is added when the text overflows.
    g.drawText (t, area.translated (0, juce::jmax (1.0f, height / 14.0f)), just, false);
    g.setColour (colour);
    g.drawText (t, area, just, false);
}

void drawPlate (Graphics& g, Rectangle<float> r, float radius, Colour top, Colour bottom, bool pressed)
{
    // The gradient spans exactly the plate's own top and bottom, whatever its position in the
    // image.
    g.setGradientFill (juce::ColourGradient (top, 0, r.getY(), bottom, 0, r.getBottom(), false));
    g.fillRoundedRectangle (r, radius);

    if (pressed)
    {
        // The pressed shade fades from black 0.35 to clear over min(10, 40% of height) from the
        // top: a 20-pixel plate is shaded for 8 pixels, a 40-pixel plate for 10.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), 0, r.getY(),
                                                 juce::Colours::transparentBlack, 0, r.getY() + juce::jmin (10.0f, r.getHeight() * 0.4f), false));
        g.fillRoundedRectangle (r, radius);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.13f));
        // The highlight is inset by the radius at each end so it stays on the flat top edge and
        // does not cross the rounded corners.
        g.drawLine (r.getX() + radius, r.getY() + 1.5f, r.getRight() - radius, r.getY() + 1.5f, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // The outline follows r shrunk by half a pixel, so the 1-pixel stroke falls inside the plate
    // rather than straddling its edge.
    g.drawRoundedRectangle (r.reduced (0.5f), radius, 1.0f);
}

namespace
{
    // The square is centred on r and may be larger than r when size exceeds the shorter side.
    Rectangle<float> centredSquare (Rectangle<float> r, float size)
    {
        return Rectangle<float> (size, size).withCentre (r.getCentre());
    }

    // Maps the parsed state to plate colours. Disabled draws like normal here, so only glyphColour
    // tells the two apart.
    void plateForState (Graphics& g, Rectangle<float> r, float radius, const PictureName& n)
    {
        if (n.light)
        {
            // The light active plate is pressed and darker than the hover and normal plates, which
            // get the raised highlight.
            if (n.isActive())                  drawPlate (g, r, radius, Colour (196, 204, 206), Colour (220, 226, 228), true);
            else if (n.state == State::hover)  drawPlate (g, r, radius, Colour (252, 252, 252), Colour (226, 226, 226));
            else                               drawPlate (g, r, radius, Colour (238, 238, 238), Colour (208, 208, 208));
            return;
        }

        switch (n.state)
        {
            case State::hover:  drawPlate (g, r, radius, Colour (96, 96, 96), Colour (70, 70, 70)); break;
            case State::down:   drawPlate (g, r, radius, ground1, ground2, true); break;
            // Active gets a teal-dark plate plus a 2-pixel accent ring one pixel inside the plate,
            // drawn after the plate so it sits on top.
            case State::active: drawPlate (g, r, radius, Colour (60, 74, 77), Colour (44, 52, 54));
                                g.setColour (accent);
                                g.drawRoundedRectangle (r.reduced (1.0f), radius, 2.0f);
                                break;
            case State::disabled:
            case State::normal: drawPlate (g, r, radius, ground4, ground2); break;
        }
    }

    /** A toolbar or panel button: plate plus glyph (or its name as text). */
    void drawButton (Graphics& g, const PictureName& n, Rectangle<float> r, float radius, float glyphScale,
                     const juce::String& key = {})
    {
        plateForState (g, r, radius, n);
        // The glyph box is a square of the plate's shorter side times glyphScale: a 40×30 plate at
        // 0.66 gives a 19.8-pixel square.
        const auto box = centredSquare (r, juce::jmin (r.getWidth(), r.getHeight()) * glyphScale);
        // A non-empty key replaces the glyph that would otherwise be chosen from the name.
        if (key.isNotEmpty())
            drawGlyph (g, key, box, glyphColour (n), ! n.light);
        else
            drawGlyphFor (g, n, box, glyphColour (n), ! n.light);
    }

    /** Glyph only, on transparency; active states carry a faint accent halo. */
    void drawIcon (Graphics& g, const PictureName& n, Rectangle<float> r, float scale = 0.72f)
    {
        if (n.isActive())
        {
            const auto c = r.getCentre();
            const float rad = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f;
            // The gradient is radial: full accent at 0.28 alpha at the centre, fading to nothing
            // at half the shorter side. It is filled one pixel inside r.
            g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.28f), c.x, c.y, accent.withAlpha (0.0f), c.x + rad, c.y, true));
            g.fillEllipse (r.reduced (1.0f));
        }
        drawGlyphFor (g, n, centredSquare (r, juce::jmin (r.getWidth(), r.getHeight()) * scale), glyphColour (n));
    }

    //==============================================================================
    /** A piece of a horizontal strip (segments, three-slice buttons, tab bars): the
        strip's rounded body is laid out as if the piece were part of a wider button,
        so the pieces join without a seam. */
    enum class Slice { left, middle, right, whole };

    // The rounded body is pushed past the image on each side that joins a neighbour, so its
    // rounded end falls outside the image and is cut off.
    void drawStripPiece (Graphics& g, int w, int h, Slice slice, Colour top, Colour bottom, bool pressed,
                         float radius, bool dividerRight)
    {
        const float fw = (float) w, fh = (float) h;
        Rectangle<float> body;
        switch (slice)
        {
            // With radius 9, a left cap's body runs 27 pixels past the right edge, leaving only
            // its left corners visible.
            case Slice::left:   body = { 0.0f, 0.0f, fw + radius * 3.0f, fh }; break;
            case Slice::right:  body = { -radius * 3.0f, 0.0f, fw + radius * 3.0f, fh }; break;
            case Slice::middle: body = { -radius * 3.0f, 0.0f, fw + radius * 6.0f, fh }; break;
            case Slice::whole:  body = { 0.0f, 0.0f, fw, fh }; break;
        }
        // A 2-pixel margin at top and bottom keeps the outline inside the image.
        body = body.reduced (0.0f, 2.0f);
        drawPlate (g, body, radius, top, bottom, pressed);

        // The divider is a dark line in the last column with a faint light line just left of it.
        // Both stop one pixel short of the body's top and bottom.
        if (dividerRight)
        {
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillRect (fw - 1.0f, body.getY() + 1.0f, 1.0f, body.getHeight() - 2.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (fw - 2.0f, body.getY() + 1.0f, 1.0f, body.getHeight() - 2.0f);
        }
    }

    // The name's letters and side words choose the slice. L with left gives the left cap, R with
    // right gives the right cap, and anything else is a middle piece. L or C with right adds a
    // divider, so "seg_L_right" draws a middle piece with a divider and "seg_center" draws a plain
    // middle. Always returns true.
    bool drawSegment (Graphics& g, const PictureName& n, int w, int h)
    {
        // seg_[phone_|small_]{L,C,R}_{left,right} and seg_[..]center
        Slice slice = Slice::middle;
        bool divider = false;
        const bool isL = n.has ("L"), isR = n.has ("R"), isC = n.has ("C");
        if (isL && n.has ("left"))  slice = Slice::left;
        if (isR && n.has ("right")) slice = Slice::right;
        if ((isL || isC) && n.has ("right")) divider = true;

        // Active segments use a teal gradient down to accentDark; all other states share the grey
        // plate, unpressed, with a 9-pixel radius.
        if (n.isActive())
            drawStripPiece (g, w, h, slice, Colour (96, 205, 220), accentDark, false, 9.0f, divider);
        else
            drawStripPiece (g, w, h, slice, ground4, ground2, false, 9.0f, divider);
        return true;
    }

    //==============================================================================
    void drawPanelPiece (Graphics& g, int w, int h, bool roundTop, bool roundBottom, int side, Colour top, Colour bottom,
                         bool inset)
    {
        // side: -1 left cap, 0 middle tile, 1 right cap
        const float fw = (float) w, fh = (float) h, radius = 14.0f;
        // Edges meant to join a neighbour are moved 40 pixels outside the image so their rounding
        // and outline are cut off. Any side other than -1 or 1, such as the 2 used by the inset
        // and share pieces, leaves both left and right edges open.
        Rectangle<float> body (side < 0 ? 1.0f : -40.0f, roundTop ? 1.0f : -40.0f, 0, 0);
        body.setRight (side > 0 ? fw - 1.0f : fw + 40.0f);
        body.setBottom (roundBottom ? fh - 1.0f : fh + 40.0f);

        // The gradient runs over the full image height, not the body, so adjacent tiles with
        // matching colours line up.
        g.setGradientFill (juce::ColourGradient (top, 0, 0, bottom, 0, fh, false));
        g.fillRoundedRectangle (body, radius);

        if (inset)
        {
            // Without a rounded top the shade's start alpha is zero, so inset middle and bottom
            // tiles get no visible top shade.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (roundTop ? 0.45f : 0.0f), 0, 0,
                                                     juce::Colours::transparentBlack, 0, 12, false));
            g.fillRoundedRectangle (body, radius);
        }
        else if (roundTop)
        {
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            // The highlight starts one radius in on a capped side and runs to the edge on an open
            // side, keeping it off the rounded corners.
            g.drawLine (side < 0 ? radius : 0.0f, 2.5f, side > 0 ? fw - radius : fw, 2.5f, 1.0f);
        }

        g.setColour (juce::Colours::black.withAlpha (inset ? 0.75f : 0.6f));
        // Inset pieces get a darker outline than raised ones; both are 1.5 pixels wide on a
        // half-pixel-reduced body.
        g.drawRoundedRectangle (body.reduced (0.5f), radius, 1.5f);
    }

    bool drawChrome (Graphics& g, const PictureName& n, int w, int h)
    {
        const auto& f = n.full;
        // Only the name's end decides the side: "-left" gives -1, "-right" gives 1, and anything
        // else gives a middle tile.
        const int side = f.endsWith ("-left") ? -1 : f.endsWith ("-right") ? 1 : 0;

        // Top pieces round only their upper edge and bottom pieces only their lower edge.
        // "ui_bpanel" names round both.
        if (f.startsWith ("ui_rpanel-top"))     { drawPanelPiece (g, w, h, true, false, side, ground4, ground3, false); return true; }
        if (f.startsWith ("ui_rpanel-bottom"))  { drawPanelPiece (g, w, h, false, true, side, ground2, ground1, false); return true; }
        if (f == "ui_rpanel-center")            { drawPanelPiece (g, w, h, false, false, 0, ground2, ground2, false); return true; }
        if (f.startsWith ("ui_bpanel"))         { drawPanelPiece (g, w, h, true, true, side, ground3, ground1, false); return true; }
        // The inset pieces pass side 2, so they are open left and right and can tile across any
        // width.
        if (f == "ui_inset-rpanel-top")         { drawPanelPiece (g, w, h, true, false, 2, ground0, ground1, true); return true; }
        if (f == "ui_inset-rpanel-center")      { drawPanelPiece (g, w, h, false, false, 2, ground1, ground1, true); return true; }
        if (f == "ui_inset-rpanel-bottom")      { drawPanelPiece (g, w, h, false, true, 2, ground1, ground1, true); return true; }
        // False tells drawPicture that no chrome name matched, so the search goes on.
        return false;
    }

    //==============================================================================
    /** Soft shadow pieces: a blurred rounded square sliced the way the name says. */
    void drawShadowPiece (Graphics& g, int w, int h, const juce::String& piece)
    {
        // The frame is drawn around a document edge that sits at the piece's inner side.
        const float fw = (float) w, fh = (float) h, spread = fw * 0.55f;
        // Alpha falls off as the square of the remaining distance, reaching zero at 55% of the
        // width. With w = 20 the spread is 11: distance 0 gives 0.55, 5.5 gives about 0.14, and 11
        // or more gives 0.
        auto shade = [&] (float dist) { return juce::Colours::black.withAlpha (0.55f * std::pow (juce::jlimit (0.0f, 1.0f, 1.0f - dist / spread), 2.0f)); };

        juce::Image im (juce::Image::ARGB, w, h, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float dx = 0, dy = 0;
                const float px = (float) x + 0.5f, py = (float) y + 0.5f;
                // The tests run in sequence and later ones overwrite dx or dy. "-L" pieces measure
                // from the right edge, where the document lies, and "-R" pieces from the left.
                // Corner pieces set both, which gives a round falloff.
                if (piece.contains ("-L") || piece.endsWith ("-L")) dx = juce::jmax (0.0f, fw - px);
                if (piece.contains ("-R") || piece.endsWith ("-R")) dx = juce::jmax (0.0f, px);
                // "up" pieces measure from the bottom edge and "low" pieces from the top, matching
                // the rule that the document edge is on the inner side.
                if (piece.startsWith ("doc_shadow-up")) dy = juce::jmax (0.0f, fh - py);
                if (piece.startsWith ("doc_shadow-low")) dy = juce::jmax (0.0f, py);
                // The centre pieces set a single distance, unclamped, measured from their inner
                // edge.
                if (piece == "doc_shadow-cntr-T") dy = fh - py;
                if (piece == "doc_shadow-cntr-B") dy = py;
                if (piece == "doc_shadow-cntr-L") dx = fw - px;
                if (piece == "doc_shadow-cntr-R") dx = px;
                // Each pixel is computed separately on the CPU, so cost grows with w × h.
                im.setPixelAt (x, y, shade (std::sqrt (dx * dx + dy * dy)));
            }
        g.drawImageAt (im, 0, 0);
    }

    void drawSoftShadowBox (Graphics& g, int w, int h, float inset, float radius)
    {
        const float fw = (float) w, fh = (float) h;
        juce::Image im (juce::Image::ARGB, w, h, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float px = (float) x + 0.5f, py = (float) y + 0.5f;
                // qx and qy give how far the pixel centre lies outside a core rectangle shrunk by
                // inset + radius. Taking the length and subtracting the radius gives the distance
                // from the rounded box edge.
                const float qx = juce::jmax (0.0f, std::abs (px - fw * 0.5f) - (fw * 0.5f - inset - radius));
                // The vertical centre is moved 2 pixels down, so the shadow sits slightly below
                // the box it frames.
                const float qy = juce::jmax (0.0f, std::abs (py - fh * 0.5f - 2.0f) - (fh * 0.5f - inset - radius));
                const float dist = std::sqrt (qx * qx + qy * qy) - radius;
                // Inside the box alpha stays at 0.6. Outside it fades quadratically to zero at one
                // inset. For w = 100, inset 10, radius 8 and x = 95.5 on the centre line: q = 45.5
                // − 32 = 13.5, distance 5.5, alpha 0.6 × 0.45² ≈ 0.12.
                const float a = dist <= 0 ? 0.6f : 0.6f * std::pow (juce::jlimit (0.0f, 1.0f, 1.0f - dist / inset), 2.0f);
                im.setPixelAt (x, y, juce::Colours::black.withAlpha (a));
            }
        g.drawImageAt (im, 0, 0);
    }

    void verticalFade (Graphics& g, int w, int h, float from, float to)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (from), 0, 0, juce::Colours::black.withAlpha (to), 0, (float) h, false));
        g.fillRect (0, 0, w, h);
    }

    void dashedBox (Graphics& g, Rectangle<float> r, float radius, Colour c, float thickness, float dash)
    {
        juce::Path p;
        p.addRoundedRectangle (r, radius);
        juce::Path dashed;
        // The dash pattern is on for dash and off for 0.7 × dash: a dash of 12 gives 12 pixels
        // drawn and 8.4 skipped.
        const float pattern[] = { dash, dash * 0.7f };
        // The dashed outline is turned into a filled path, so it is drawn with fillPath instead of
        // a stroke.
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createDashedStroke (dashed, p, pattern, 2);
        g.setColour (c);
        g.fillPath (dashed);
    }

    void checker (Graphics& g, Rectangle<int> r, int cell)
    {
        // Cells count from r's origin and alternate by the parity of column plus row. cell must be
        // positive, otherwise the loops never advance.
        for (int y = r.getY(); y < r.getBottom(); y += cell)
            for (int x = r.getX(); x < r.getRight(); x += cell)
            {
                g.setColour (((x - r.getX()) / cell + (y - r.getY()) / cell) % 2 == 0 ? Colour (70, 70, 70) : Colour (54, 54, 54));
                // Cells on the right and bottom edges are cut to r, so the pattern never spills
                // past it.
                g.fillRect (Rectangle<int> (x, y, cell, cell).getIntersection (r));
            }
    }

    /** A row of the layer list: selected rows carry the accent. */
    void drawListRow (Graphics& g, int w, int h, bool selected, bool sub)
    {
        // Sub-rows are indented 8 pixels on each side instead of 2.
        const auto r = Rectangle<float> (0, 0, (float) w, (float) h).reduced (sub ? 8.0f : 2.0f, 2.0f);
        if (selected)
        {
            drawPlate (g, r, 8.0f, Colour (58, 84, 89), Colour (40, 58, 62));
            g.setColour (accent);
            // The selection bar is 6 pixels wide, 4 pixels in from the row's left edge and 6
            // pixels short of its top and bottom.
            g.fillRoundedRectangle (r.withWidth (6.0f).reduced (0, 6.0f).translated (4.0f, 0), 3.0f);
            g.setColour (accent.withAlpha (0.7f));
            g.drawRoundedRectangle (r.reduced (1.0f), 8.0f, 2.0f);
        }
        else
        {
            // Unselected main rows start a little brighter than sub-rows so the two levels can be
            // told apart.
            drawPlate (g, r, 8.0f, sub ? ground3 : ground3.brighter (0.05f), ground2);
        }
    }

    void drawChalkboard (Graphics& g, int w, int h, bool phone)
    {
        const float fw = (float) w, fh = (float) h;
        // The radial gradient centres at half the width and 35% of the height and reaches its dark
        // edge at the bottom-left corner.
        g.setGradientFill (juce::ColourGradient (Colour (46, 52, 52), fw * 0.5f, fh * 0.35f, Colour (26, 30, 30), 0, fh, true));
        g.fillAll();
        Noise noise (phone ? 7u : 11u);
        // The speck count is the area over 60: a 600×400 board gets 4000 specks. Each takes three
        // noise draws, for alpha, x and y, and phone and desktop boards use different seeds.
        for (int i = 0; i < w * h / 60; ++i)
        {
            g.setColour (juce::Colours::white.withAlpha (0.02f + 0.04f * noise.next()));
            g.fillRect (noise.next() * fw, noise.next() * fh, 1.5f, 1.5f);
        }
        // Layout is in units of one twelfth of the shorter side: a 600×400 board gives a
        // 33.3-pixel unit.
        const float unit = juce::jmin (fw, fh) / 12.0f;
        const Colour chalk (236, 238, 232);
        drawLabel (g, "Welcome to Ostrelle", { 0, unit * 1.2f, fw, unit * 1.4f }, unit * 0.95f, chalk);
        const char* steps[] = { "Open a photo", "Pick a style", "Save or share" };
        const char* keys[] = { "image", "style", "share" };
        for (int i = 0; i < 3; ++i)
        {
            // On phones the three steps stack at 5, 8.6 and 12.2 units down, centred across.
            // Otherwise they sit in one row at 5.6 units, at 20%, 50% and 80% of the width.
            const float cy = phone ? unit * (5.0f + (float) i * 3.6f) : unit * 5.6f;
            const float cx = phone ? fw * 0.5f : fw * (0.2f + 0.3f * (float) i);
            const auto circle = Rectangle<float> (unit * 1.9f, unit * 1.9f).withCentre ({ cx, cy });
            g.setColour (chalk.withAlpha (0.85f));
            g.drawEllipse (circle, unit * 0.09f);
            drawGlyph (g, keys[i], circle.reduced (unit * 0.42f), accent.brighter (0.2f), false);
            // Each caption is numbered from 1 and sits in an 8-unit-wide band just under its
            // circle.
            drawLabel (g, juce::String (i + 1) + ". " + steps[i], { cx - unit * 4.0f, cy + unit * 1.1f, unit * 8.0f, unit * 0.8f },
                       unit * 0.5f, chalk, juce::Justification::centred, false);
        }
        g.setColour (chalk.withAlpha (0.35f));
        g.drawLine (fw * 0.15f, fh - unit * 1.5f, fw * 0.85f, fh - unit * 1.5f, unit * 0.05f);
        drawLabel (g, "Tap anywhere to begin", { 0, fh - unit * 1.35f, fw, unit * 0.8f }, unit * 0.45f, chalk.withAlpha (0.8f),
                   juce::Justification::centred, false);
    }

    void drawSpinner (Graphics& g, int size, bool turning)
    {
        // Spokes run from 22% to 40% of size out from the centre. Only the top-left size × size
        // square is used, because the centre is (size/2, size/2).
        const float c = (float) size * 0.5f, r0 = (float) size * 0.22f, r1 = (float) size * 0.40f;
        for (int i = 0; i < 12; ++i)
        {
            const float a = (float) i * juce::MathConstants<float>::twoPi / 12.0f;
            // When turning, alpha climbs from 0.18 at spoke 0 to 1.0 at spoke 11 around the ring.
            // The still spinner uses a flat 0.55 in the text colour.
            const float alpha = turning ? 0.18f + 0.82f * (float) i / 11.0f : 0.55f;
            juce::Path spoke;
            // Each spoke is built pointing straight up from the origin, then rotated by i × 30°
            // and moved to the centre.
            spoke.addRoundedRectangle (-(float) size * 0.035f, -r1, (float) size * 0.07f, r1 - r0, (float) size * 0.035f);
            spoke.applyTransform (juce::AffineTransform::rotation (a).translated (c, c));
            g.setColour ((turning ? accent : text).withAlpha (alpha));
            g.fillPath (spoke);
        }
    }

    juce::String shareLabel (const juce::String& name)
    {
        // Exact names only. Any other name gets an empty string, which drawPicture uses to drop
        // the caption and enlarge the glyph.
        static const std::pair<const char*, const char*> labels[] = {
            { "share_save", "Save" }, { "share_print", "Print" }, { "share_mail", "Email" }, { "share_contact", "Contact" },
            { "share_settings", "Settings" }, { "share_newsletter", "Newsletter" }, { "share_send_to", "Send To" },
            { "share_preset", "Preset" }, { "share_info", "Info" }
        };
        for (const auto& l : labels)
            if (name == l.first)
                return l.second;
        return {};
    }
}

//==============================================================================
juce::Image drawAppIcon (int size)
{
    juce::Image im (juce::Image::ARGB, size, size, true);
    Graphics g (im);
    const float s = (float) size;
    // The plate is inset 6% of the size on each side to leave room for the shadow, with corners at
    // 20% of the size.
    const auto r = Rectangle<float> (s, s).reduced (s * 0.06f);
    const float radius = s * 0.2f;

    juce::Path plate;
    plate.addRoundedRectangle (r, radius);
    // A soft shadow from a few widening outlines: a blur of this size would be slow.
    for (int i = 8; i > 0; --i)
    {
        g.setColour (juce::Colours::black.withAlpha (0.07f));
        // Eight overlapping fills, each grown by 0.4% of the size per step and moved down 1%, so
        // the dark builds up near the plate. The outermost ring gets only one 0.07 layer; at 512
        // pixels it extends about 16 pixels.
        g.fillRoundedRectangle (r.expanded (s * 0.004f * (float) i).translated (0, s * 0.01f), radius + s * 0.004f * (float) i);
    }
    g.setGradientFill (juce::ColourGradient (Colour (70, 74, 76), 0, r.getY(), Colour (30, 32, 34), 0, r.getBottom(), false));
    g.fillPath (plate);

    // A lens aperture: six blades around a dark centre, clipped to a clean ring.
    const auto c = r.getCentre();
    const float ro = s * 0.3f, ri = s * 0.1f;
    {
        // The saved state is restored at the end of the block, so only the blades are clipped to
        // the lens circle and the rim and centre draw unclipped.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path lens;
        lens.addEllipse (Rectangle<float> (ro * 2.0f, ro * 2.0f).withCentre (c));
        g.reduceClipRegion (lens);

        for (int i = 0; i < 6; ++i)
        {
            const float a = (float) i * juce::MathConstants<float>::twoPi / 6.0f;
            const float step = juce::MathConstants<float>::twoPi / 6.0f;
            juce::Path blade;
            // Angles are measured clockwise from straight up, since x uses sin and y uses −cos.
            // Each blade's inner edge spans one 60° step on the small radius.
            blade.startNewSubPath (c.x + ri * std::sin (a), c.y - ri * std::cos (a));
            blade.lineTo (c.x + ri * std::sin (a + step), c.y - ri * std::cos (a + step));
            // The outer points sit at 1.6 × ro, beyond the clip circle, so the clip gives the
            // blades their round outer edge.
            blade.lineTo (c.x + ro * 1.6f * std::sin (a + step * 0.55f), c.y - ro * 1.6f * std::cos (a + step * 0.55f));
            blade.lineTo (c.x + ro * 1.6f * std::sin (a - step * 0.45f), c.y - ro * 1.6f * std::cos (a - step * 0.45f));
            blade.closeSubPath();
            // The shade moves from the light teal at blade 0 to the dark teal at blade 5.
            const auto shade = Colour (142, 210, 219).interpolatedWith (Colour (44, 132, 146), (float) i / 5.0f);
            g.setColour (shade);
            g.fillPath (blade);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            g.strokePath (blade, juce::PathStrokeType (juce::jmax (1.0f, s * 0.005f)));
        }
    }
    g.setColour (Colour (24, 26, 28));
    // The dark rim covers the clipped blade ends; its width is 2% of the size, but at least 1.5
    // pixels.
    g.drawEllipse (Rectangle<float> (ro * 2.0f, ro * 2.0f).withCentre (c), juce::jmax (1.5f, s * 0.02f));
    g.setColour (Colour (24, 26, 28));
    g.fillEllipse (Rectangle<float> (ri * 1.2f, ri * 1.2f).withCentre (c));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    // A small highlight dot, moved up and left of the dark centre.
    g.fillEllipse (Rectangle<float> (ri * 0.3f, ri * 0.3f).withCentre (c.translated (-ri * 0.2f, -ri * 0.2f)));
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawRoundedRectangle (r.reduced (s * 0.006f), radius, juce::jmax (1.0f, s * 0.006f));
    return im;
}

juce::Image drawPicture (const juce::String& name, int w, int h)
{
    // A fresh image cleared to transparent, so every family draws only what it needs.
    juce::Image im (juce::Image::ARGB, w, h, true);
    Graphics g (im);
    const PictureName n (name);
    const auto& f = n.full;
    const float fw = (float) w, fh = (float) h;
    const Rectangle<float> all (0, 0, fw, fh);

    // Only "spinner_turning" and the exact name "Activity_Indicator" turn; "spinner_still" and
    // other Activity_Indicator names draw a still spinner.
    if (f == "spinner_turning" || f == "spinner_still" || f.startsWith ("Activity_Indicator"))
    {
        drawSpinner (g, juce::jmin (w, h), f == "spinner_turning" || f == "Activity_Indicator");
        return im;
    }
    // These two families are tried before every prefix below; either one returning true ends the
    // search.
    if (drawPanelPicture (g, f, w, h))         return im;
    if (drawShapeToolPicture (g, f, w, h))     return im;
    if (f.startsWith ("seg_"))                 { drawSegment (g, n, w, h); return im; }
    if (drawChrome (g, n, w, h))               return im;
    if (f.startsWith ("doc_shadow-"))          { drawShadowPiece (g, w, h, f); return im; }

    if (f.startsWith ("Button_"))
    {
        // Left or Right in the name picks a cap; every other Button_ name is a middle piece.
        const Slice slice = n.has ("Left") ? Slice::left : n.has ("Right") ? Slice::right : Slice::middle;
        // Cyan buttons swap to a darker teal pair and pressed shading when active. Grey ones drop
        // to the darker grounds and also draw pressed.
        if (n.has ("Cyan"))
            drawStripPiece (g, w, h, slice, n.isActive() ? accentDark : Colour (96, 205, 220), n.isActive() ? Colour (52, 150, 166) : accentDark, n.isActive(), 10.0f, false);
        else
            drawStripPiece (g, w, h, slice, n.isActive() ? ground1 : ground4, n.isActive() ? ground2 : ground2, n.isActive(), 10.0f, false);
        return im;
    }

    if (f.startsWith ("butn-style-bar"))
    {
        // Mac variants use a slightly lighter plate pair.
        const bool mac = n.has ("mac");
        const Colour top = mac ? Colour (72, 72, 72) : ground3, bottom = mac ? ground2 : ground1;
        // The stretch piece is a plain middle tile with no divider or caption mark.
        if (n.has ("stretch")) { drawStripPiece (g, w, h, Slice::middle, top, bottom, false, 10.0f, false); return im; }
        const Slice slice = n.has ("l") ? Slice::left : n.has ("r") ? Slice::right : Slice::middle;
        if (n.isActive())
        {
            // The selected tab draws pressed, with a divider unless it is the right cap.
            drawStripPiece (g, w, h, slice, Colour (62, 80, 84), Colour (42, 54, 57), true, 10.0f, slice != Slice::right);
            g.setColour (accent);
            // The accent bar is 4 pixels tall, 8 pixels above the bottom. On caps it stops 12
            // pixels short of the rounded end; on a middle piece it stops 1 pixel short so the
            // divider stays visible.
            g.fillRect (slice == Slice::left ? 12.0f : 0.0f, fh - 8.0f, fw - (slice == Slice::middle ? 1.0f : 12.0f), 4.0f);
        }
        else
        {
            // The strip writes the other tabs' captions in dark grey (72, 72, 72): their
            // tabs are light, so the captions keep a contrast above 4.5:1.
            drawStripPiece (g, w, h, slice, Colour (222, 222, 222), Colour (196, 196, 196), false, 10.0f, slice != Slice::right);
        }
        if (n.has ("multi") || n.has ("multiApps"))
        {
            g.setColour ((n.isActive() ? accent : dim).withAlpha (0.8f));
            for (int i = 0; i < 3; ++i)
                g.fillEllipse (fw * 0.5f - 12.0f + (float) i * 10.0f, 8.0f, 4.0f, 4.0f);
        }
        return im;
    }

    if (f.startsWith ("tool_divider"))
    {
        if (f == "tool_divider-line")
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), 0, 0, juce::Colours::black.withAlpha (0.0f), 0, fh, false));
            // Each half is clear at top and bottom and peaks at the middle: a dark left half and a
            // faint light right half form a sunken line.
            juce::ColourGradient cg (juce::Colours::transparentBlack, 0, 0, juce::Colours::transparentBlack, 0, fh, false);
            cg.addColour (0.5, juce::Colours::black.withAlpha (0.8f));
            g.setGradientFill (cg);
            g.fillRect (0.0f, 0.0f, fw * 0.5f, fh);
            cg = juce::ColourGradient (juce::Colours::transparentWhite, 0, 0, juce::Colours::transparentWhite, 0, fh, false);
            cg.addColour (0.5, juce::Colours::white.withAlpha (0.22f));
            g.setGradientFill (cg);
            g.fillRect (fw * 0.5f, 0.0f, fw * 0.5f, fh);
            return im;
        }
        // The bar background gets a light line on its top row and a dark line on its bottom row.
        g.setGradientFill (juce::ColourGradient (ground3, 0, 0, ground2, 0, fh, false));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (0.0f, 0.0f, fw, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0.0f, fh - 1.0f, fw, 1.0f);
        // "2or4" holds two tools either side of the middle, or four in quarters: three
        // lines at the quarters part both.
        const int parts = f.endsWith ("_1") ? 1 : (f.endsWith ("_3") || f.endsWith ("_2or4")) ? 3 : 2;
        // Lines sit at i/(parts + 1) of the width: two parts on a 300-pixel bar give lines at 100
        // and 200, three give 75, 150 and 225. Each line stops 12 pixels short of the top and
        // bottom.
        for (int i = 1; i < parts + 1; ++i)
        {
            const float x = fw * (float) i / (float) (parts + 1);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (x - 1.0f, 12.0f, 1.0f, fh - 24.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.fillRect (x, 12.0f, 1.0f, fh - 24.0f);
        }
        // A single part also gets a horizontal line at half height.
        if (parts == 1)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (0.0f, fh * 0.5f, fw, 1.0f);
        }
        return im;
    }

    if (f.startsWith ("tool_arrow"))
    {
        // The radius is half the width minus the 6-pixel margin, so a square image gets a circular
        // plate.
        plateForState (g, all.reduced (6.0f), fw * 0.5f - 6.0f, n);
        drawGlyph (g, f.startsWith ("tool_arrowL") ? "chevronleft" : "chevronright", all.reduced (fw * 0.26f), glyphColour (n));
        return im;
    }

    if (f.startsWith ("tool_reset-blue") || f.startsWith ("tool_reset-grey"))
    {
        const bool blue = f.contains ("blue");
        const auto r = all.reduced (5.0f);
        // Blue discs run from light teal to accentDark; grey ones use the raised grey pair.
        g.setGradientFill (juce::ColourGradient (blue ? Colour (96, 205, 220) : ground4, 0, r.getY(), blue ? accentDark : ground2, 0, r.getBottom(), false));
        g.fillEllipse (r);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawEllipse (r.reduced (0.5f), 1.0f);
        // Names ending in "-2" get a wider margin, so their glyph is a little smaller.
        drawGlyph (g, "reset", r.reduced (fw * (f.endsWith ("-2") ? 0.2f : 0.17f)), blue ? ground0 : text);
        return im;
    }

    if (f.startsWith ("tool_M_"))
    {
        const auto r = all.reduced (4.0f);
        plateForState (g, r, 12.0f, n);
        // The label and the glyph key below follow the same order: add, delete, duplicate, fx, and
        // any other name becomes the light bulb.
        juce::String label = n.has ("add") ? "Add" : n.has ("delete") ? "Delete" : n.has ("duplicate") ? "Copy" : n.has ("fx") ? "Effects" : "Light";
        const bool tall = h > w;
        // A tall button keeps its glyph above the caption: the glyph box starts 6 pixels down and
        // leaves 30 pixels below for the label. Wide buttons centre the glyph in the whole plate
        // and draw no label.
        const auto glyphBox = tall ? Rectangle<float> (r.getX(), r.getY() + 6, r.getWidth(), r.getHeight() - 30.0f) : r;
        const juce::String key = n.has ("add") ? "plus" : n.has ("delete") ? "trash" : n.has ("duplicate") ? "duplicate" : n.has ("fx") ? "fx" : "bulb";
        drawGlyph (g, key, centredSquare (glyphBox, juce::jmin (glyphBox.getWidth(), glyphBox.getHeight()) * 0.62f), glyphColour (n));
        if (tall)
            drawLabel (g, label, { r.getX(), r.getBottom() - 28.0f, r.getWidth(), 22.0f }, 15.0f, n.isActive() ? accent : glyph);
        return im;
    }

    if (f.startsWith ("tool_") || f.startsWith ("Ellipse_New_Toolbar"))
    {
        const auto r = all.reduced (4.0f, 4.0f);
        // Corners are min(14, 30% of the plate height): a 40-pixel image gives a 32-pixel plate
        // and a 9.6-pixel radius.
        drawButton (g, n, r, juce::jmin (14.0f, r.getHeight() * 0.3f), 0.66f);
        return im;
    }

    if (f.startsWith ("icon_vert_divider") || f == "ui_divider-line" || f == "breaker-bar")
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        // Each half is at least one pixel wide, so even a 1-pixel image gets both the dark and the
        // light line.
        g.fillRect (0.0f, 0.0f, juce::jmax (1.0f, fw * 0.5f), fh);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.fillRect (fw * 0.5f, 0.0f, juce::jmax (1.0f, fw * 0.5f), fh);
        return im;
    }

    if (f.startsWith ("icon_segment_"))
    {
        // The content word picks the glyph, and a trailing "2" picks the alternate glyph drawn in
        // accent: "icon_segment_image2" draws photos.
        const juce::String key = f.contains ("embed") ? "layers" : f.contains ("image") ? (f.endsWith ("2") ? "photos" : "image")
                               : f.contains ("color") ? (f.endsWith ("2") ? "palette" : "colorselect") : (f.endsWith ("2") ? "document" : "texture");
        drawGlyph (g, key, all.reduced (fw * 0.12f), f.endsWith ("2") ? accent : glyph);
        return im;
    }

    if (f.startsWith ("icon_") || f.startsWith ("icon-"))
    {
        // Tab icons get a slightly larger glyph than other icons.
        drawIcon (g, n, all, f.startsWith ("icon_Mtab") ? 0.7f : 0.62f);
        return im;
    }

    if (f.startsWith ("crop-circle-"))
    {
        const auto r = all.reduced (4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (r.translated (0, 1.5f));
        g.setColour (text);
        g.fillEllipse (r);
        g.setColour (accent);
        g.fillEllipse (r.reduced (5.0f));
        // "u." in the name puts the corner mark at the top, and ".l" at the end puts it on the
        // left.
        const bool up = f.contains ("u."), left = f.endsWith (".l");
        juce::Path corner;
        // Both axes use fw, so the mark's positions fit a square image. The L sits 13 pixels in
        // from the chosen corner, and its arms stop 2 pixels short of the opposite insets.
        const float c0 = 13.0f, c1 = fw - 13.0f;
        const float x0 = left ? c0 : c1, y0 = up ? c0 : c1;
        corner.startNewSubPath (x0, up ? c1 - 2 : c0 + 2);
        corner.lineTo (x0, y0);
        corner.lineTo (left ? c1 - 2 : c0 + 2, y0);
        g.setColour (ground0);
        g.strokePath (corner, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        return im;
    }

    if (f.startsWith ("align_"))
    {
        // Any align_ name other than left or right draws the centred glyph.
        drawGlyph (g, f == "align_left" ? "alignleft" : f == "align_right" ? "alignright" : "aligncenter", all, text);
        return im;
    }

    if (f.startsWith ("layer_") || f == "layerBackground")
    {
        // Layer rows are drawn at the image's full size and selected when the state is active.
        if (f.startsWith ("layer_layer_large"))  { drawListRow (g, w, h, n.isActive(), false); return im; }
        if (f.startsWith ("layer_layer"))        { drawListRow (g, w, h, n.isActive(), false); return im; }
        if (f == "layerBackground")              { g.setGradientFill (juce::ColourGradient (ground2, 0, 0, ground1, 0, fh, false)); g.fillAll(); return im; }
        if (f == "layer_name_bkgnd")
        {
            const auto r = all.reduced (1.0f);
            g.setColour (ground0);
            g.fillRoundedRectangle (r, 8.0f);
            // A dark fade over the top 8 pixels gives the name field a recessed look.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), 0, 0, juce::Colours::transparentBlack, 0, 8, false));
            g.fillRoundedRectangle (r, 8.0f);
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawRoundedRectangle (r.reduced (0.5f), 8.0f, 1.0f);
            return im;
        }
        if (f == "layer_thumbnail")
        {
            checker (g, all.reduced (5.0f).toNearestInt(), 10);
            g.setColour (juce::Colours::white.withAlpha (0.75f));
            g.drawRect (all.reduced (3.0f), 2.0f);
            return im;
        }
        if (f == "layer_bar_top" || f == "layer_bar_footer")
        {
            g.setGradientFill (juce::ColourGradient (ground4, 0, 0, ground2, 0, fh, false));
            g.fillAll();
            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.fillRect (0.0f, 0.0f, fw, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            // The top bar puts its dark line on the bottom row. The footer puts it on row 0, over
            // the white highlight just drawn.
            g.fillRect (0.0f, f == "layer_bar_top" ? fh - 1.0f : 0.0f, fw, 1.0f);
            return im;
        }
        // Any layer_ name not listed here, and not handled above, draws the link glyph.
        const juce::String key = f == "layer_show" ? "eye" : f == "layer_hide" ? "eyeoff" : f == "layer_dim" ? "eyedim"
                               : f == "layer_lock" ? "lock" : f == "layer_unlock" ? "unlock" : f == "layer_grippers" ? "grippers" : "link";
        // The grippers glyph fills the whole image; the other glyphs keep a 16% margin. Hide and
        // unlock are dimmed unless active.
        drawGlyph (g, key, f == "layer_grippers" ? all : all.reduced (fw * 0.16f), n.isActive() ? accent : f == "layer_hide" || f == "layer_unlock" ? dim : glyph);
        return im;
    }

    if (f.startsWith ("sublayer_fx"))
    {
        // Sub-rows carry dark names (52, 52, 52): a light plate, indented under the
        // row, teal-tinted with an accent edge when selected.
        const auto r = all.reduced (8.0f, 2.0f).withTrimmedLeft (60.0f);
        const bool on = n.isActive();
        drawPlate (g, r, 7.0f, on ? Colour (150, 196, 202) : Colour (162, 165, 165),
                   on ? Colour (118, 170, 178) : Colour (130, 134, 134), false);
        // Selected sub-rows get a 2-pixel accent edge; others get a 1-pixel faint dark edge.
        g.setColour (on ? accent : juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (r.reduced (1.0f), 7.0f, on ? 2.0f : 1.0f);
        return im;
    }

    if (f.startsWith ("share_"))
    {
        if (f == "share_button_background" || f.startsWith ("share_scrollview") || f == "share_TitleBar_Top" || f == "share_brushed_metal")
        {
            if (f == "share_brushed_metal")
            {
                g.fillAll (ground3);
                // Brushed metal is one 1-pixel row per line of the image, each with its own white
                // alpha taken from the noise.
                Noise noise (5u);
                for (int y = 0; y < h; ++y)
                {
                    g.setColour (juce::Colours::white.withAlpha (0.015f + 0.05f * noise.next()));
                    g.fillRect (0, y, w, 1);
                }
                return im;
            }
            if (f == "share_TitleBar_Top")
            {
                // The title bar is a panel piece open at both sides with a rounded top, captioned
                // at 40% of its height.
                drawPanelPiece (g, w, h, true, false, 2, ground4, ground3, false);
                drawLabel (g, "Share", all, fh * 0.4f, text);
                return im;
            }
            // Scroll-view pieces round their top if the name ends in "_top", their bottom if it
            // ends in "_bottom", and otherwise tile open on all sides.
            const bool top = f.endsWith ("_top"), bottom = f.endsWith ("_bottom");
            if (f == "share_button_background") { drawListRow (g, w, h, false, false); return im; }
            drawPanelPiece (g, w, h, top, bottom, 2, ground2, ground2, false);
            return im;
        }
        if (f == "share_CloseButton")
        {
            g.setColour (ground3);
            g.fillEllipse (all.reduced (4.0f));
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawEllipse (all.reduced (4.5f), 1.0f);
            drawGlyph (g, "close", all.reduced (fw * 0.25f), text);
            return im;
        }

        // Service tiles: one dark tile shape, a generic glyph and its label.
        const auto r = all.reduced (fw * 0.06f);
        const float radius = fw * 0.2f;
        juce::Path tile;
        tile.addRoundedRectangle (r, radius);
        // The shadow spreads 4% of the width and sits 1.5% of the width lower than the tile.
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), juce::roundToInt (fw * 0.04f), { 0, juce::roundToInt (fw * 0.015f) }).drawForPath (g, tile);
        g.setGradientFill (juce::ColourGradient (Colour (74, 74, 74), 0, r.getY(), Colour (40, 40, 40), 0, r.getBottom(), false));
        g.fillPath (tile);
        g.setColour (juce::Colours::white.withAlpha (0.14f));
        g.strokePath (tile, juce::PathStrokeType (juce::jmax (1.0f, fw * 0.01f)));
        const auto label = shareLabel (f);
        // With a caption the glyph shrinks and moves up 8% of the tile height to leave room.
        // Without one it takes a 22% margin centred in the tile.
        const auto glyphArea = label.isEmpty() ? r.reduced (r.getWidth() * 0.22f) : r.reduced (r.getWidth() * 0.26f).translated (0, -r.getHeight() * 0.08f);
        if (f == "share_unknown_app_icon")
            drawGlyph (g, "grid", r.reduced (r.getWidth() * 0.22f), dim);
        else
            drawGlyphFor (g, n, glyphArea, f == "share_save" ? accent : text);
        if (label.isNotEmpty())
            drawLabel (g, label, { r.getX(), r.getBottom() - r.getHeight() * 0.3f, r.getWidth(), r.getHeight() * 0.22f }, fw * 0.11f, glyph);
        return im;
    }

    if (f.startsWith ("butn_blu-dialog") || f.startsWith ("butn_blk-dialog") || f.startsWith ("butn_iphone-dialog") || f.startsWith ("BlueButton"))
    {
        const auto r = all.reduced (3.0f, 4.0f);
        const float radius = r.getHeight() * 0.5f;
        // contains("blu") is case-sensitive and does not match "BlueButton", hence the separate
        // prefix test.
        const bool blue = f.contains ("blu") || f.startsWith ("BlueButton");
        const bool down = n.isDown();
        // Disabled is tested first, so a disabled button of any colour gets the muted teal plate.
        if (n.state == State::disabled)
            drawPlate (g, r, radius, Colour (76, 110, 116), Colour (56, 82, 87));
        else if (blue)
            drawPlate (g, r, radius, down ? accentDark : Colour (100, 208, 222), down ? Colour (40, 118, 130) : accentDark, down);
        else if (f.startsWith ("butn_iphone"))
            drawPlate (g, r, radius, down ? ground2 : Colour (90, 90, 90), down ? ground3 : ground3, down);
        else
            drawPlate (g, r, radius, down ? ground0 : ground3, down ? ground1 : ground0, down);
        return im;
    }

    // Share table rows appear selected while pressed.
    if (f.startsWith ("ShareTableButton"))     { drawListRow (g, w, h, n.isDown(), false); return im; }

    if (f == "bar_top-shadow" || f == "ui_butn-bar_shadowtop") { verticalFade (g, w, h, 0.55f, 0.0f); return im; }
    if (f == "ui_butn-bar_shadowbottom")       { verticalFade (g, w, h, 0.0f, 0.55f); return im; }
    // Both names share one shadow box with a 10-pixel fade and an 8-pixel corner radius.
    if (f == "shadow-image-list" || f == "shadow-preset") { drawSoftShadowBox (g, w, h, 10.0f, 8.0f); return im; }
    if (f == "ImageListBorder")
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRoundedRectangle (all.reduced (1.0f), 8.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.85f));
        // A dark outer ring and a white inner ring two pixels further in.
        g.drawRoundedRectangle (all.reduced (3.0f), 7.0f, 2.5f);
        return im;
    }

    if (f == "drag-image-here" || f == "drag-image-here_smaller" || f.startsWith ("box_"))
    {
        // Everything scales with a unit of one 24th of the width: a 240-pixel face gives a
        // 10-pixel unit, an 8-pixel margin, 20-pixel corners, a 3.5-pixel stroke and 12-pixel
        // dashes.
        const float unit = fw / 24.0f;
        const auto r = all.reduced (unit * 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        g.fillRoundedRectangle (r, unit * 2.0f);
        dashedBox (g, r, unit * 2.0f, dim, juce::jmax (2.0f, unit * 0.35f), juce::jmax (6.0f, unit * 1.2f));
        // The plain boxes stop at the dashed frame.
        if (f == "box_small" || f == "box_big")
            return im;
        const bool words = f.startsWith ("drag-image-here");
        if (f == "drag-image-here_smaller")
        {
            // The face of an empty image slot, shown at about a sixth of this size: a
            // small glyph and three short lines as tall as the width allows.
            drawGlyph (g, "imageadd", Rectangle<float> (fw * 0.2f, fw * 0.2f).withCentre ({ fw * 0.5f, fh * 0.17f }), glyph);
            const char* lines[] = { "Drag an", "image", "here" };
            for (int i = 0; i < 3; ++i)
                drawLabel (g, lines[i], { unit * 0.5f, unit * (7.0f + 5.2f * (float) i), fw - unit, unit * 5.2f }, unit * 4.6f, glyph);
            return im;
        }
        // Faces with words put a 30%-wide glyph at 30% of the height. Other box_ names centre a
        // 40%-wide glyph.
        drawGlyph (g, "imageadd", Rectangle<float> (fw * (words ? 0.3f : 0.4f), fw * (words ? 0.3f : 0.4f)).withCentre ({ fw * 0.5f, words ? fh * 0.3f : fh * 0.5f }), glyph);
        if (words)
        {
            // The face is shown far smaller than it is drawn: two short lines, as large
            // as the face's width allows, stay readable there.
            drawLabel (g, "Drag an image", { unit * 0.5f, fh * 0.54f, fw - unit, unit * 3.6f }, unit * 2.8f, glyph);
            drawLabel (g, "here", { unit * 0.5f, fh * 0.54f + unit * 3.6f, fw - unit, unit * 3.6f }, unit * 2.8f, glyph);
        }
        return im;
    }

    if (f.startsWith ("check_box"))
    {
        const auto r = all.reduced (fw * 0.14f);
        // On only when the name ends in "active" but not "inactive", so "check_box_inactive" draws
        // empty.
        const bool circle = f.contains ("circle"), on = f.endsWith ("active") && ! f.endsWith ("inactive");
        g.setColour (on ? accent : ground0);
        circle ? g.fillEllipse (r) : g.fillRoundedRectangle (r, 5.0f);
        g.setColour (on ? accentDark : Colour (120, 120, 120));
        circle ? g.drawEllipse (r.reduced (1.0f), 2.0f) : g.drawRoundedRectangle (r.reduced (1.0f), 5.0f, 2.0f);
        if (on)
            drawGlyph (g, "check", r.reduced (r.getWidth() * 0.12f), ground0, false);
        return im;
    }

    if (f.startsWith ("open_circle_") || f == "Notify_Number_Circle" || f == "Thumbnail_Number-Circle")
    {
        const auto r = all.reduced (3.0f);
        const bool open = f.startsWith ("open_circle");
        // Open circles are dark; notification counts use the danger colour and thumbnail counts
        // the accent.
        g.setColour (open ? ground1 : f == "Notify_Number_Circle" ? danger : accent);
        g.fillEllipse (r);
        g.setColour (open ? glyph : juce::Colours::white.withAlpha (0.85f));
        g.drawEllipse (r.reduced (1.0f), 2.0f);
        if (open)
            drawLabel (g, f.getLastCharacters (1), r, fh * 0.55f, text);
        return im;
    }

    if (f.startsWith ("swipe_dot"))
    {
        g.setColour (n.isActive() ? text : juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (all.reduced (3.0f));
        return im;
    }
    if (f == "swipe_bars")
    {
        for (int i = 0; i < 3; ++i)
        {
            g.setColour (glyph.withAlpha (0.8f));
            // Three 12×4 bars at x = 8, 24 and 40.
            g.fillRoundedRectangle (8.0f + (float) i * 16.0f, 4.0f, 12.0f, 4.0f, 2.0f);
        }
        return im;
    }

    if (f.startsWith ("ui_arrow"))
    {
        // Direction comes from the first of right, left and up found in the name; anything else
        // points down.
        const juce::String dir = f.contains ("right") ? "chevronright" : f.contains ("left") ? "chevronleft" : f.contains ("up") ? "chevronup" : "chevrondown";
        // Grey arrows have no backing disc and use the dim colour. Pressed arrows tint both the
        // disc and the glyph with the accent.
        if (! f.contains ("grey"))
        {
            g.setColour (n.isDown() ? accent.withAlpha (0.35f) : juce::Colours::black.withAlpha (0.35f));
            g.fillEllipse (all.reduced (2.0f));
        }
        drawGlyph (g, dir, all.reduced (fw * 0.12f), f.contains ("grey") ? dim : n.isDown() ? accent : text);
        return im;
    }

    if (f.startsWith ("ui_slider"))
    {
        if (f.contains ("thumb"))
        {
            if (f.contains ("pointer"))
            {
                juce::Path p;
                // The pointer thumb is a rounded body over the top 60% with a triangle below it,
                // ending 2 pixels above the bottom.
                p.addRoundedRectangle (3.0f, 2.0f, fw - 6.0f, fh * 0.6f, 4.0f);
                p.addTriangle (3.0f, fh * 0.6f, fw - 3.0f, fh * 0.6f, fw * 0.5f, fh - 2.0f);
                juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 3, { 0, 1 }).drawForPath (g, p);
                g.setGradientFill (juce::ColourGradient (Colour (250, 250, 250), 0, 0, Colour (196, 196, 196), 0, fh, false));
                g.fillPath (p);
                g.setColour (accent);
                g.fillRect (fw * 0.5f - 1.0f, 7.0f, 2.0f, fh * 0.4f);
                return im;
            }
            const auto r = all.reduced (fw * 0.12f);
            juce::Path p;
            p.addEllipse (r);
            juce::DropShadow (juce::Colours::black.withAlpha (0.7f), juce::roundToInt (fw * 0.08f), { 0, 2 }).drawForPath (g, p);
            g.setGradientFill (juce::ColourGradient (Colour (252, 252, 252), 0, r.getY(), Colour (190, 190, 190), 0, r.getBottom(), false));
            g.fillPath (p);
            g.setColour (accent);
            // The centre dot is the disc shrunk by 34% of its width on each side, leaving a dot
            // about a third as wide.
            g.fillEllipse (r.reduced (r.getWidth() * 0.34f));
            return im;
        }
        const bool blue = f.contains ("blue");
        const Slice slice = f.endsWith ("-l") ? Slice::left : f.endsWith ("-r") ? Slice::right : Slice::middle;
        // "-l" and "-r" pick the track's caps. The dark track draws pressed for a sunken groove;
        // the blue fill does not. Both use a 4-pixel radius.
        drawStripPiece (g, w, h, slice, blue ? Colour (96, 205, 220) : ground0, blue ? accentDark : ground1, ! blue, 4.0f, false);
        return im;
    }

    if (f.startsWith ("ui_bar-") || f == "mainScreen_bottom_grey_bar_flat" || f.startsWith ("ui_butn-bar") || f == "tab_breaker_bar_gradient")
    {
        if (f == "ui_bar-grey-end")
        {
            // The grey end is a right cap only; other bar names are flat fills.
            drawStripPiece (g, w, h, Slice::right, ground4, ground2, false, 8.0f, false);
            return im;
        }
        g.setGradientFill (juce::ColourGradient (ground4, 0, 0, ground2, 0, fh, false));
        // The gradient variants replace the default fill set just above with a darker pair.
        if (f == "ui_bar-gradient" || f == "tab_breaker_bar_gradient")
            g.setGradientFill (juce::ColourGradient (ground3, 0, 0, ground0, 0, fh, false));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (0.0f, 0.0f, fw, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0.0f, fh - 1.0f, fw, 1.0f);
        return im;
    }

    if (f.startsWith ("ui_butn-line"))
    {
        // Right caps get no divider; all other pieces are middles with a divider on the right.
        const bool right = f.endsWith ("-r");
        drawStripPiece (g, w, h, right ? Slice::right : Slice::middle, n.isActive() ? Colour (62, 80, 84) : ground3,
                        n.isActive() ? Colour (42, 54, 57) : ground1, n.isActive(), 8.0f, ! right);
        if (n.isActive())
        {
            g.setColour (accent);
            // The active bar is 3 pixels tall, 6 pixels above the bottom, and stops 8 pixels short
            // on a right cap.
            g.fillRect (0.0f, fh - 6.0f, right ? fw - 8.0f : fw, 3.0f);
        }
        return im;
    }

    if (f == "tab_breaker_bar_dot")
    {
        g.setColour (glyph);
        g.fillEllipse (all.reduced (2.0f));
        return im;
    }

    if (f.startsWith ("tab-") || f.startsWith ("tab_") || f == "notifyTab_tab")
    {
        if (f.endsWith ("filler"))
        {
            g.setGradientFill (juce::ColourGradient (ground2, 0, 0, ground1, 0, fh, false));
            g.fillAll();
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.fillRect (0.0f, fh - 1.0f, fw, 1.0f);
            return im;
        }
        const bool appName = f.startsWith ("tab-app-name");
        const float radius = 12.0f;
        // The body reaches a radius below the image, so the bottom corners are cut off and each
        // tab opens into the panel beneath. It starts 3 pixels down.
        Rectangle<float> body (0, 3, fw, fh + radius);
        if (appName)
            body = f.contains ("-l") ? Rectangle<float> (2, 3, fw + radius * 2, fh + radius) : Rectangle<float> (-radius * 2, 3, fw + radius * 2 - 2, fh + radius);
        else
            body = body.reduced (2.0f, 0);
        // The group strip captions its selected tab in dark grey: that tab is light.
        if (appName && n.isActive())
            drawPlate (g, body, radius, Colour (224, 224, 224), Colour (198, 198, 198));
        else
            drawPlate (g, body, radius, n.isActive() ? ground4 : ground3, n.isActive() ? ground3 : ground1);
        if (n.isActive())
        {
            g.setColour (accent);
            // The accent bar runs along the top, 4 pixels down. App-name pieces start it 14 pixels
            // in on their capped side; ordinary tabs inset it 14 pixels on both sides.
            g.fillRect (appName ? (f.contains ("-l") ? 14.0f : 0.0f) : 14.0f, 4.0f, appName ? fw - 14.0f : fw - 28.0f, 3.0f);
        }
        if (! appName && f != "notifyTab_tab")
            drawGlyphFor (g, n, centredSquare (body.withHeight (fh - 3.0f), fh * 0.55f), glyphColour (n));
        return im;
    }

    if (f == "HueSelection")
    {
        // Thirteen stops: hue 0 at the left, hue i/12 at each twelfth, and hue 0.999 at the right
        // edge, all with the same saturation and value.
        juce::ColourGradient cg (Colour::fromHSV (0.0f, 0.85f, 0.95f, 1.0f), 0, 0, Colour::fromHSV (0.999f, 0.85f, 0.95f, 1.0f), fw, 0, false);
        for (int i = 1; i < 12; ++i)
            cg.addColour ((double) i / 12.0, Colour::fromHSV ((float) i / 12.0f, 0.85f, 0.95f, 1.0f));
        g.setGradientFill (cg);
        g.fillRoundedRectangle (all.reduced (1.0f), 5.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (all.reduced (0.5f), 5.0f, 1.0f);
        return im;
    }

    if (f == "BackgroundTile")
    {
        g.fillAll (ground1);
        Noise noise (3u);
        // The tile is covered in 2×2 cells, each a faint white speck with its own alpha from the
        // noise.
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2)
            {
                g.setColour (juce::Colours::white.withAlpha (0.025f * noise.next()));
                g.fillRect (x, y, 2, 2);
            }
        return im;
    }

    if (f.startsWith ("activity-window"))
    {
        const auto r = all.reduced (f == "activity-window_small" ? 2.0f : 8.0f);
        juce::Path p;
        // The corner radius is min(24, half the height), so short windows become pills.
        p.addRoundedRectangle (r, juce::jmin (24.0f, r.getHeight() * 0.5f));
        juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, { 0, 3 }).drawForPath (g, p);
        // Both gradient ends are 96% opaque, so content behind shows faintly.
        g.setGradientFill (juce::ColourGradient (Colour (58, 58, 58).withAlpha (0.96f), 0, r.getY(), Colour (34, 34, 34).withAlpha (0.96f), 0, r.getBottom(), false));
        g.fillPath (p);
        g.setColour (juce::Colours::white.withAlpha (0.16f));
        g.strokePath (p, juce::PathStrokeType (1.5f));
        return im;
    }

    if (f.startsWith ("Chalkboard_Wizard_Page_1"))
    {
        drawChalkboard (g, w, h, f.endsWith ("Phone"));
        return im;
    }

    if (f == "eyedropper_cursor")
    {
        drawGlyph (g, "dropper", all.reduced (4.0f), text);
        return im;
    }

    // The drawing tools' eye-dropper cursor: shown at half size with its hot spot at
    // the lower left, where the pipette's tip sits.
    if (f == "eyedropper_tool_cursor")
    {
        // The box keeps the full image size but moves 1.5 pixels left and 2 pixels down.
        drawGlyph (g, "dropper", { -1.5f, 2.0f, all.getWidth(), all.getHeight() }, text);
        return im;
    }

    // These text names must be tested before the general Phone_Layer_ branch below, which would
    // otherwise draw them as placeholders.
    if (f == "getPhotoLabel" || f == "randomizeLabel" || (f.startsWith ("Phone_Layer_") && f.endsWith ("Text")))
    {
        const juce::String label = f == "getPhotoLabel" ? "Get Photo" : f == "randomizeLabel" ? "Randomize"
                                 : f.contains ("Background") ? "Background Text" : "Foreground Text";
        drawLabel (g, label, all, fh * 0.55f, text);
        return im;
    }

    if (f.startsWith ("Phone_Layer_"))
    {
        if (f == "Phone_Layer_Selected") { drawListRow (g, w, h, true, false); return im; }
        if (f == "Phone_Layer_Close")
        {
            g.setColour (ground3);
            g.fillEllipse (all.reduced (6.0f));
            drawGlyph (g, "close", all.reduced (fw * 0.28f), text);
            return im;
        }
        // Any other Phone_Layer_ name draws the empty-slot placeholder: a dashed frame and an
        // image-add glyph.
        dashedBox (g, all.reduced (6.0f), 16.0f, dim, 3.0f, 12.0f);
        drawGlyph (g, "imageadd", all.reduced (fw * 0.26f), glyph);
        return im;
    }

    if (f.startsWith ("get-photo"))
    {
        const auto r = all.reduced (4.0f);
        // A pill plate whose radius is half the plate height.
        plateForState (g, r, r.getHeight() * 0.5f, n);
        // The glyph is a square half the image height, centred 0.55 × height in from the plate's
        // left edge; the label takes the rest after trimming 0.75 × height.
        drawGlyph (g, "image", Rectangle<float> (fh * 0.5f, fh * 0.5f).withCentre ({ r.getX() + fh * 0.55f, r.getCentreY() }), glyphColour (n));
        drawLabel (g, "Get Photo", r.withTrimmedLeft (fh * 0.75f), fh * 0.32f, n.isDown() ? accent : text);
        return im;
    }

    if (f.startsWith ("segment-button"))
    {
        // JPEG: an opaque picture, drawn over the panel ground.
        g.fillAll (ground2);
        // Pressed segments draw the darker, shaded plate and get an accent bar 9 pixels above the
        // bottom, inset 14 pixels on each side.
        drawPlate (g, all.reduced (2.0f, 3.0f), 10.0f, n.isDown() ? ground1 : ground4, n.isDown() ? ground2 : ground2, n.isDown());
        if (n.isDown())
        {
            g.setColour (accent);
            g.fillRect (14.0f, fh - 9.0f, fw - 28.0f, 3.0f);
        }
        return im;
    }

    if (f == "text-bar" || f == "text-editor_bkgnd" || f == "text-editor_panel")
    {
        if (f == "text-editor_bkgnd")
        {
            const auto r = all.reduced (2.0f);
            g.setColour (Colour (246, 246, 246));
            g.fillRoundedRectangle (r, 10.0f);
            // A light field with a 12-pixel dark fade at the top, so it reads as a recessed input.
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.25f), 0, r.getY(), juce::Colours::transparentBlack, 0, r.getY() + 12, false));
            g.fillRoundedRectangle (r, 10.0f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawRoundedRectangle (r.reduced (0.5f), 10.0f, 1.0f);
            return im;
        }
        // The text bar uses a lighter plate than the editor panel.
        drawPlate (g, all.reduced (2.0f), 14.0f, f == "text-bar" ? ground4 : ground3, f == "text-bar" ? ground2 : ground1);
        return im;
    }

    if (f == "butn-text-color")
    {
        drawButton (g, n, all.reduced (3.0f), 10.0f, 0.62f, "textcolor");
        // The colour bar sits below the glyph, from 28% to 72% of the width at 70% of the height,
        // shading from red through the accent to blue.
        const auto bar = Rectangle<float> (fw * 0.28f, fh * 0.7f, fw * 0.44f, fh * 0.09f);
        juce::ColourGradient cg (Colour (232, 96, 80), bar.getX(), 0, Colour (96, 120, 232), bar.getRight(), 0, false);
        cg.addColour (0.5, accent);
        g.setGradientFill (cg);
        g.fillRoundedRectangle (bar, 2.0f);
        return im;
    }

    if (f.startsWith ("butn-textured") || f.startsWith ("butn-top"))
    {
        // Both families use the common button with a fixed glyph key instead of one taken from the
        // name.
        drawButton (g, n, all.reduced (3.0f), 12.0f, 0.66f, f.startsWith ("butn-top") ? "texttop" : "textured");
        return im;
    }

    if (f.startsWith ("FunStuff-close"))
    {
        const auto r = all.reduced (4.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (r.translated (0, 1.5f));
        // Hover turns the close disc to the danger colour; every other state keeps the dark
        // ground.
        g.setColour (n.state == State::hover ? danger : ground3);
        g.fillEllipse (r);
        g.setColour (text);
        g.drawEllipse (r.reduced (1.5f), 2.5f);
        drawGlyph (g, "close", r.reduced (r.getWidth() * 0.26f), text, false);
        return im;
    }

    if (f.startsWith ("butn_arrow_scroll"))
    {
        const auto r = all.reduced (3.0f, 6.0f);
        plateForState (g, r, 10.0f, n);
        // The glyph square is 80% of the image width and may run past the plate's height.
        drawGlyph (g, f.contains ("left") ? "chevronleft" : "chevronright", centredSquare (r, fw * 0.8f), glyphColour (n));
        return im;
    }

    if (f.startsWith ("butn"))
    {
        // Round buttons: phone bar buttons, placement handles, small panel buttons.
        const auto r = all.reduced (juce::jmax (3.0f, fw * 0.06f));
        juce::Path disc;
        disc.addEllipse (r);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), juce::roundToInt (juce::jmax (2.0f, fw * 0.05f)), { 0, 1 }).drawForPath (g, disc);
        const bool active = n.isActive();
        // The placement handles get a mid-grey disc with a light 2-pixel outline; other round
        // buttons get a 1-pixel dark one.
        const bool handle = f == "butn_close" || f == "butn_edit" || f == "butn_clone";
        g.setGradientFill (juce::ColourGradient (active ? Colour (96, 205, 220) : handle ? Colour (84, 84, 84) : ground4, 0, r.getY(),
                                                 active ? accentDark : handle ? ground1 : ground2, 0, r.getBottom(), false));
        g.fillPath (disc);
        g.setColour (handle ? text.withAlpha (0.9f) : juce::Colours::black.withAlpha (0.6f));
        g.strokePath (disc, juce::PathStrokeType (handle ? 2.0f : 1.0f));
        const auto glyphColourHere = active ? ground0 : n.state == State::hover ? text : glyph;
        // The name-derived key is a starting point. The rules below overwrite it in order, so a
        // later matching rule wins, and "plus" fills in only when no key was found.
        auto key = glyphKeyFor (n);
        if (f.startsWith ("butn_b-get") || f.startsWith ("butn_b-save")) key = f.startsWith ("butn_b-get") ? "image" : "save";
        if (f.startsWith ("butn_b-style")) key = "style";
        if (f.startsWith ("butn_b-adjust")) key = "adjust";
        if (f.startsWith ("butn_b-reset")) key = "reset";
        if (f.startsWith ("butn_b-orig") || f.startsWith ("butn_orig")) key = "compare";
        if (f.startsWith ("butn_b_share")) key = "share";
        if (f == "butn_tool" || f == "butn_tool-down") key = "adjust";
        if (f == "butn_reset") key = "reset";
        if (f == "butn_calender") key = "calendar";
        if (f == "butn_clear-text") key = "clear";
        if (f == "butn_keyboard") key = "keyboardhide";
        if (f == "butn_arrow_menu" || f == "butn_arrow_menu_down") key = "chevrondown";
        if (key.isEmpty()) key = "plus";
        drawGlyph (g, key, r.reduced (r.getWidth() * 0.24f), glyphColourHere, ! active);
        return im;
    }

    if (f == "funStuffrotate")
    {
        const auto r = all.reduced (4.0f);
        g.setColour (ground3);
        g.fillEllipse (r);
        g.setColour (text);
        g.drawEllipse (r.reduced (1.5f), 2.0f);
        drawGlyph (g, "rotatehandle", r.reduced (r.getWidth() * 0.2f), text, false);
        return im;
    }

    if (f == "breaker-bar_share")
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (0.0f, 0.0f, fw, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.15f));
        g.fillRect (0.0f, 1.0f, fw, 1.0f);
        return im;
    }

    if (f.startsWith ("buttonArrowR") || f.startsWith ("buttonArrowL"))
    {
        // A bare arrow head on its own, pointing the way the button moves.
        const auto r = all.reduced (fw * 0.08f);
        // The glyph square is 110% of the shorter side, so it runs slightly past the 8% margin.
        drawGlyph (g, f.startsWith ("buttonArrowR") ? "chevronright" : "chevronleft",
                   centredSquare (r, juce::jmin (r.getWidth(), r.getHeight()) * 1.1f), glyphColour (n));
        return im;
    }

    // Anything else: a plate with the glyph its words select.
    drawButton (g, n, all.reduced (2.0f), 8.0f, 0.62f);
    return im;
}
}
