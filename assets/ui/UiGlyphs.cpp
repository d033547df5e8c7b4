/*
 * Maps picture-name words to small line-art glyphs and draws them. glyphKeyFor scans an ordered
 * list of word rules against a name's tokens and returns the key of the first rule that matches.
 * drawGlyph looks that key up in a table of drawing functions, each of which writes its shapes
 * into a Pen. A Pen maps a 24-unit grid onto the target box and keeps outlined parts and solid
 * parts in separate paths. drawGlyph outlines the first with a stroke 2 units wide, optionally
 * shadows both, and fills both in one colour. Both tables are function-local statics, built once
 * on first use.
 */
#include "UiArt.h"

#include <functional>
#include <map>

// The glyph library: every glyph is drawn on a 24-unit grid with 2-unit round strokes,
// so all icons share one weight and one corner style whatever their pixel size.

namespace UiArt
{
namespace
{
    using juce::Path;
    using juce::Point;

    constexpr float pi = juce::MathConstants<float>::pi;

    // Holds a glyph's geometry in box pixels. stroke holds parts that drawGlyph later outlines
    // with a 2-unit pen; fill holds parts painted solid as they are.
    struct Pen
    {
        juce::Rectangle<float> box;
        Path stroke, fill, thin;

        // Maps grid units to the box, with x scaled by the width and y by the height. For box (10,
        // 20, 48, 48), p (12, 12) gives (34, 44). u scales only by the width, so lengths and radii
        // are correct only in a square box.
        Point<float> p (float x, float y) const { return { box.getX() + x * box.getWidth() / 24.0f, box.getY() + y * box.getHeight() / 24.0f }; }
        float u (float v) const { return v * box.getWidth() / 24.0f; }

        // Each line starts its own subpath, so separate lines are never joined to each other.
        void line (float x1, float y1, float x2, float y2)
        {
            stroke.startNewSubPath (p (x1, y1));
            stroke.lineTo (p (x2, y2));
        }

        // Takes a flat list of x, y pairs and reads them two at a time, so it needs at least one
        // pair and an even count. By default the points go to stroke; closed joins the last point
        // back to the first.
        void poly (std::initializer_list<float> xy, bool closed = false, Path* target = nullptr)
        {
            auto& path = target != nullptr ? *target : stroke;
            auto it = xy.begin();
            path.startNewSubPath (p (it[0], it[1]));
            for (it += 2; it != xy.end(); it += 2)
                path.lineTo (p (it[0], it[1]));
            if (closed)
                path.closeSubPath();
        }

        void fillPoly (std::initializer_list<float> xy) { poly (xy, true, &fill); }

        // Outlined rectangles default to a 1.5-unit corner radius, filled ones to square corners.
        void rect (float x, float y, float w, float h, float r = 1.5f)
        {
            stroke.addRoundedRectangle (p (x, y).x, p (x, y).y, u (w), u (h), u (r));
        }

        void fillRect (float x, float y, float w, float h, float r = 0.0f)
        {
            fill.addRoundedRectangle (p (x, y).x, p (x, y).y, u (w), u (h), u (r));
        }

        // Both take a centre and a radius in grid units and add the ellipse by its top-left corner
        // and size. circle goes to stroke and disc to fill.
        void circle (float cx, float cy, float r)    { stroke.addEllipse (p (cx - r, cy - r).x, p (cx - r, cy - r).y, u (2 * r), u (2 * r)); }
        void disc (float cx, float cy, float r)      { fill.addEllipse (p (cx - r, cy - r).x, p (cx - r, cy - r).y, u (2 * r), u (2 * r)); }

        /** Arc by degrees clockwise from twelve o'clock. */
        void arc (float cx, float cy, float r, float fromDeg, float toDeg)
        {
            // addCentredArc measures angles clockwise from twelve o'clock, so the degree arguments
            // keep that meaning after conversion to radians. Each arc starts a new subpath.
            const auto c = p (cx, cy);
            stroke.addCentredArc (c.x, c.y, u (r), u (r), 0.0f, fromDeg * pi / 180.0f, toDeg * pi / 180.0f, true);
        }

        /** An open arrow head at (x, y) pointing along the angle (degrees clockwise from up). */
        void head (float x, float y, float angleDeg, float size = 4.0f)
        {
            // The direction vector is (sin a, -cos a) because screen y grows downward: angle 0
            // points up and 90 points right. The two arm ends lie size units back from the tip,
            // spread sideways by 0.9 size. For head (12, 3, 0, 3.5), the base is (12, 6.5) and the
            // arms end at (15.15, 6.5) and (8.85, 6.5).
            const auto a = angleDeg * pi / 180.0f;
            const float dx = std::sin (a), dy = -std::cos (a);
            const float bx = x - dx * size, by = y - dy * size;
            const float nx = -dy * size * 0.9f, ny = dx * size * 0.9f;
            poly ({ bx + nx, by + ny, x, y, bx - nx, by - ny });
        }

        /** A closed, filled arrow head. */
        void solidHead (float x, float y, float angleDeg, float size = 4.5f)
        {
            // Same construction as head with a narrower spread of 0.8 size, closed and added to
            // fill, so it reads as a solid triangle.
            const auto a = angleDeg * pi / 180.0f;
            const float dx = std::sin (a), dy = -std::cos (a);
            const float bx = x - dx * size, by = y - dy * size;
            const float nx = -dy * size * 0.8f, ny = dx * size * 0.8f;
            fillPoly ({ bx + nx, by + ny, x, y, bx - nx, by - ny });
        }

        void text (const juce::String& t, float x, float y, float w, float h, float height)
        {
            // Holds the shared text lock for the layout and for turning glyphs into outlines. The
            // text is fitted on one centred line in the given grid rectangle, and its outlines go
            // into fill.
            const std::lock_guard<std::mutex> hold (textLock());
            juce::GlyphArrangement ga;
            ga.addFittedText (font (u (height)), t, p (x, y).x, p (x, y).y, u (w), u (h), juce::Justification::centred, 1);
            ga.createPath (fill);
        }
    };

    using GlyphFn = std::function<void (Pen&)>;

    // The lens edge at 45 degrees is about 14.6 units out, so the handle starts just outside the
    // lens.
    void magnifier (Pen& d) { d.circle (10, 10, 6.5f); d.line (15, 15, 20.5f, 20.5f); }
    // Two quadratic curves from the left corner to the right corner and back make the almond
    // outline. The pupil is a filled disc of radius 3.6.
    void eye (Pen& d)
    {
        d.stroke.startNewSubPath (d.p (2, 12));
        d.stroke.quadraticTo (d.p (12, 2), d.p (22, 12));
        d.stroke.quadraticTo (d.p (12, 22), d.p (2, 12));
        d.stroke.closeSubPath();
        d.disc (12, 12, 3.6f);
    }
    // Closed, the shackle arc is centred at x 12 with radius 4.5, and its legs drop at 7.5 and
    // 16.5 to the body top at y 11. Open, the arc moves right to centre 16, so its legs fall at 12
    // and 20.
    void padlock (Pen& d, bool open)
    {
        d.fillRect (5, 11, 14, 10, 2);
        if (open) d.arc (16, 8.5f, 4, -90, 90), d.line (12, 8.5f, 12, 8.5f);
        else d.arc (12, 8.5f, 4.5f, -90, 90);
        d.line (open ? 20 : 7.5f, 8.5f, open ? 20 : 7.5f, 11);
        if (! open) d.line (16.5f, 8.5f, 16.5f, 11);
        else d.line (12, 8.5f, 12, 11);
    }
    // The clockwise arc sweeps from -60 to 230 degrees, leaving a 70-degree gap at the upper left.
    // The head sits near the arc's -60-degree end. The other direction mirrors this about x 12:
    // its arc runs from -230 to 60 degrees, and its head is at 18.2 instead of 5.8.
    void circularArrow (Pen& d, bool clockwise)
    {
        if (clockwise) { d.arc (12, 12.5f, 7.5f, -60, 230); d.head (5.8f, 8.1f, -10); }
        else { d.arc (12, 12.5f, 7.5f, -230, 60); d.head (18.2f, 8.1f, 10); }
    }
    // Undo curves from (5, 10) over the top and round to (14, 19.5), with an open corner head at
    // the upper left. Redo is the same shape mirrored about x 12, so every x becomes 24 - x: 5
    // becomes 19, 4.5 becomes 19.5 and 10.5 becomes 13.5.
    void curvedArrow (Pen& d, bool redo)
    {
        if (! redo)
        {
            d.stroke.startNewSubPath (d.p (5, 10));
            d.stroke.cubicTo (d.p (11, 4), d.p (21, 6), d.p (20, 15));
            d.stroke.cubicTo (d.p (19.5f, 18), d.p (17, 19.5f), d.p (14, 19.5f));
            d.poly ({ 4.5f, 4.5f, 4.5f, 10.5f, 10.5f, 10.5f });
        }
        else
        {
            d.stroke.startNewSubPath (d.p (19, 10));
            d.stroke.cubicTo (d.p (13, 4), d.p (3, 6), d.p (4, 15));
            d.stroke.cubicTo (d.p (4.5f, 18), d.p (7, 19.5f), d.p (10, 19.5f));
            d.poly ({ 19.5f, 4.5f, 19.5f, 10.5f, 13.5f, 10.5f });
        }
    }
    // The frame, the mountain line and the sun are all placed relative to (x, y, w, h), so the
    // same picture can be drawn smaller in a corner of other glyphs.
    void photo (Pen& d, float x = 3, float y = 5, float w = 18, float h = 14)
    {
        d.rect (x, y, w, h, 2);
        d.poly ({ x + 1.5f, y + h - 1.5f, x + w * 0.38f, y + h * 0.45f, x + w * 0.6f, y + h * 0.72f,
                  x + w * 0.72f, y + h * 0.6f, x + w - 1.5f, y + h - 1.5f });
        d.disc (x + w * 0.72f, y + h * 0.3f, 1.6f);
    }
    // The tip sits 3.5 units out from the centre, and a 7-unit head puts its base 3.5 units on the
    // other side. That centres the chevron's depth on (12, 12) for any angle.
    void chevron (Pen& d, float angle)
    {
        const auto a = angle * pi / 180.0f;
        const float dx = std::sin (a), dy = -std::cos (a);
        const float tipX = 12 + dx * 3.5f, tipY = 12 + dy * 3.5f;
        d.head (tipX, tipY, angle, 7.0f);
    }
    // dy moves the whole cloud up or down. rain uses -3 to make room for drops below it, and the
    // plain cloud uses 1.
    void cloud (Pen& d, float dy = 0)
    {
        d.stroke.startNewSubPath (d.p (7, 17 + dy));
        d.stroke.cubicTo (d.p (2.5f, 17 + dy), d.p (2.5f, 10.5f + dy), d.p (7, 10.5f + dy));
        d.stroke.cubicTo (d.p (8, 5 + dy), d.p (16, 4.5f + dy), d.p (17, 9.5f + dy));
        d.stroke.cubicTo (d.p (22, 9.5f + dy), d.p (22, 17 + dy), d.p (17.5f, 17 + dy));
        d.stroke.closeSubPath();
    }
    void sliders (Pen& d)
    {
        d.line (6, 4, 6, 20); d.line (12, 4, 12, 20); d.line (18, 4, 18, 20);
        d.fillRect (3.5f, 13, 5, 3, 1); d.fillRect (9.5f, 7, 5, 3, 1); d.fillRect (15.5f, 11, 5, 3, 1);
    }
    // s scales the head radius and the shoulder width, but not the position. The shoulders always
    // reach y 20.
    void person (Pen& d, float cx, float s)
    {
        d.circle (cx, 8.5f, 3.2f * s);
        d.stroke.startNewSubPath (d.p (cx - 6 * s, 20));
        d.stroke.quadraticTo (d.p (cx, 10.5f), d.p (cx + 6 * s, 20));
    }
    void bubble (Pen& d)
    {
        d.rect (3, 4, 18, 12.5f, 3);
        d.poly ({ 7, 16.5f, 7, 21, 12, 16.5f });
    }
    void document (Pen& d)
    {
        d.poly ({ 6, 3, 14.5f, 3, 19, 7.5f, 19, 21, 6, 21 }, true);
        d.poly ({ 14.5f, 3, 14.5f, 7.5f, 19, 7.5f });
    }
    // Draws four lines, 16, 11, 16 and 9 units long and 4.3 units apart. Mode 0 starts them at x
    // 4, mode 1 centres them on 12, and mode 2 ends them at 20. For example, the 11-unit line in
    // mode 1 runs from 6.5 to 17.5.
    void alignLines (Pen& d, int mode)
    {
        const float w[] = { 16, 11, 16, 9 };
        for (int i = 0; i < 4; ++i)
        {
            const float x = mode == 0 ? 4 : mode == 1 ? 12 - w[i] / 2 : 20 - w[i];
            d.line (x, 5.5f + i * 4.3f, x + w[i], 5.5f + i * 4.3f);
        }
    }
    // The head angles 0, 180, 270 and 90 point up, down, left and right, at the ends of the cross.
    void fourArrows (Pen& d)
    {
        d.line (12, 3, 12, 21); d.line (3, 12, 21, 12);
        d.head (12, 3, 0, 3.5f); d.head (12, 21, 180, 3.5f); d.head (3, 12, 270, 3.5f); d.head (21, 12, 90, 3.5f);
    }
    // The handle is a stroked line, the ferrule is a filled quadrilateral, and the bristle tuft is
    // a closed curve at the lower left.
    void brushShape (Pen& d)
    {
        d.poly ({ 20.5f, 3.5f, 11.5f, 12.5f });
        d.poly ({ 21, 3, 13.5f, 14.5f, 9.5f, 10.5f }, true, &d.fill);
        d.stroke.startNewSubPath (d.p (9, 12));
        d.stroke.cubicTo (d.p (5, 12), d.p (6, 17), d.p (3, 20.5f));
        d.stroke.cubicTo (d.p (8, 20.5f), d.p (12.5f, 19.5f), d.p (12, 15));
        d.stroke.closeSubPath();
    }
    void eraserShape (Pen& d)
    {
        d.poly ({ 3, 15, 13, 5, 21, 13, 13, 21, 9, 21 }, true);
        d.poly ({ 8, 10, 16, 18 });
        d.line (13, 21, 21, 21);
    }
    // rays evenly spaced rays run from radius 7 to 9.5 around a circle of radius 4.2, with the
    // first ray pointing straight up.
    void sun (Pen& d, int rays)
    {
        d.circle (12, 12, 4.2f);
        for (int i = 0; i < rays; ++i)
        {
            const float a = (float) i * 2.0f * pi / (float) rays;
            d.line (12 + 7 * std::sin (a), 12 - 7 * std::cos (a), 12 + 9.5f * std::sin (a), 12 - 9.5f * std::cos (a));
        }
    }
    void squaresOverlap (Pen& d)
    {
        d.rect (3, 3, 12, 12, 2);
        d.fillRect (9, 9, 12, 12, 2);
    }
    void layersShape (Pen& d)
    {
        d.poly ({ 12, 3.5f, 21, 8.5f, 12, 13.5f, 3, 8.5f }, true);
        d.poly ({ 3, 12.5f, 12, 17.5f, 21, 12.5f });
        d.poly ({ 3, 16.5f, 12, 21.5f, 21, 16.5f });
    }

    // Keys are lowercase with no spaces, and drawGlyph finds them by exact match. Each function
    // only adds shapes to the Pen it is given.
    const std::map<juce::String, GlyphFn>& glyphs()
    {
        static const std::map<juce::String, GlyphFn> table {
            { "undo", [] (Pen& d) { curvedArrow (d, false); } },
            { "redo", [] (Pen& d) { curvedArrow (d, true); } },
            { "crop", [] (Pen& d) { d.poly ({ 7, 2, 7, 17, 22, 17 }); d.poly ({ 2, 7, 17, 7, 17, 22 }); } },
            { "zoomin", [] (Pen& d) { magnifier (d); d.line (7, 10, 13, 10); d.line (10, 7, 10, 13); } },
            { "zoomout", [] (Pen& d) { magnifier (d); d.line (7, 10, 13, 10); } },
            { "magnifier", magnifier },
            { "eye", eye },
            { "eyeoff", [] (Pen& d) { eye (d); d.line (4, 20, 20, 4); } },
            { "eyedim", [] (Pen& d) { eye (d); d.fill.clear(); d.fill.addPieSegment (d.p (8.4f, 8.4f).x, d.p (8.4f, 8.4f).y, d.u (7.2f), d.u (7.2f), 0, pi, 0); } },
            { "lock", [] (Pen& d) { padlock (d, false); } },
            { "unlock", [] (Pen& d) { padlock (d, true); } },
            { "brush", brushShape },
            { "eraser", eraserShape },
            { "star", [] (Pen& d) { d.fill.addStar (d.p (12, 12.8f), 5, d.u (4.2f), d.u (10), 0); } },
            { "staroutline", [] (Pen& d) { d.stroke.addStar (d.p (12, 12.8f), 5, d.u (4.2f), d.u (9.5f), 0); } },
            { "close", [] (Pen& d) { d.line (6, 6, 18, 18); d.line (18, 6, 6, 18); } },
            { "plus", [] (Pen& d) { d.line (12, 4, 12, 20); d.line (4, 12, 20, 12); } },
            { "minus", [] (Pen& d) { d.line (4, 12, 20, 12); } },
            { "trash", [] (Pen& d) { d.line (3.5f, 6, 20.5f, 6); d.poly ({ 9, 6, 9.5f, 3, 14.5f, 3, 15, 6 });
                                     // The can's body tapers from 13 units wide at the top to 10
                                     // at the bottom. The lid line and handle are drawn above it,
                                     // and two slots inside.
                                     d.poly ({ 5.5f, 6, 7, 21, 17, 21, 18.5f, 6 }); d.line (10, 10, 10, 17); d.line (14, 10, 14, 17); } },
            { "info", [] (Pen& d) { d.circle (12, 12, 9.5f); d.line (12, 11, 12, 17); d.disc (12, 7.3f, 1.4f); } },
            { "gear", [] (Pen& d) {
                  // The hub is a stroked circle of radius 3 inside the ring of teeth.
                  d.circle (12, 12, 3);
                  Path teeth;
                  // Makes eight teeth 45 degrees apart as one outline. Each tooth spans 0.4 rad on
                  // radius 9.5, slopes in to radius 6.5, runs a short way along it, then climbs to
                  // the next tooth. For i 0, the outer edge runs from -0.2 to 0.2 rad, the inner
                  // points are at 0.38 and 0.405 rad, and the next tooth starts at 0.585.
                  for (int i = 0; i < 8; ++i)
                  {
                      const float a0 = (float) i * pi / 4.0f - 0.2f, a1 = a0 + 0.4f;
                      const float r0 = 6.5f, r1 = 9.5f;
                      auto pt = [&] (float a, float r) { return d.p (12 + r * std::sin (a), 12 - r * std::cos (a)); };
                      // Only the first point starts the subpath and every later point extends it,
                      // so the whole rim is one closed outline.
                      if (i == 0) teeth.startNewSubPath (pt (a0, r1)); else teeth.lineTo (pt (a0, r1));
                      teeth.lineTo (pt (a1, r1));
                      teeth.lineTo (pt (a1 + 0.18f, r0));
                      teeth.lineTo (pt (a0 + pi / 4.0f - 0.18f, r0));
                  }
                  teeth.closeSubPath();
                  // The rim goes into stroke, so it is outlined at the same weight as every other
                  // glyph.
                  d.stroke.addPath (teeth); } },
            { "save", [] (Pen& d) { d.line (12, 3, 12, 14); d.head (12, 14.5f, 180, 5); d.poly ({ 4, 14, 4, 20.5f, 20, 20.5f, 20, 14 }); } },
            { "download", [] (Pen& d) { d.line (12, 3, 12, 14); d.head (12, 14.5f, 180, 5); d.line (4, 20.5f, 20, 20.5f); } },
            { "print", [] (Pen& d) { d.poly ({ 7, 8, 7, 3, 17, 3, 17, 8 }); d.rect (3, 8, 18, 9, 2); d.poly ({ 7, 14, 7, 21, 17, 21, 17, 14 }, true); d.disc (17.5f, 11, 1); } },
            { "mail", [] (Pen& d) { d.rect (3, 6, 18, 13, 2); d.poly ({ 3.5f, 7, 12, 13.5f, 20.5f, 7 }); } },
            { "fliph", [] (Pen& d) { d.line (12, 2.5f, 12, 21.5f); d.fillPoly ({ 9.5f, 5, 9.5f, 19, 2.5f, 19 }); d.poly ({ 14.5f, 5, 14.5f, 19, 21.5f, 19 }, true); } },
            { "flipv", [] (Pen& d) { d.line (2.5f, 12, 21.5f, 12); d.fillPoly ({ 5, 9.5f, 19, 9.5f, 19, 2.5f }); d.poly ({ 5, 14.5f, 19, 14.5f, 19, 21.5f }, true); } },
            { "rotate", [] (Pen& d) { circularArrow (d, true); } },
            { "reset", [] (Pen& d) { circularArrow (d, false); } },
            { "move", fourArrows },
            { "pan", [] (Pen& d) { fourArrows (d); d.disc (12, 12, 2.2f); } },
            { "bulb", [] (Pen& d) {
                  // The glass outline is closed straight across the neck at y 16.5.
                  d.stroke.startNewSubPath (d.p (9, 16.5f));
                  d.stroke.cubicTo (d.p (9, 13.5f), d.p (5, 12), d.p (5, 8.5f));
                  d.stroke.cubicTo (d.p (5, 1.5f), d.p (19, 1.5f), d.p (19, 8.5f));
                  d.stroke.cubicTo (d.p (19, 12), d.p (15, 13.5f), d.p (15, 16.5f));
                  d.stroke.closeSubPath();
                  // Two short lines below the glass, the lower one shorter, stand for the screw
                  // base.
                  d.line (9.5f, 19.5f, 14.5f, 19.5f); d.line (10.5f, 22, 13.5f, 22); } },
            { "lasso", [] (Pen& d) { d.stroke.addEllipse (d.p (3, 3).x, d.p (3, 3).y, d.u (18), d.u (11));
                                     // A flat ellipse makes the loop, and a curve trailing down
                                     // from its lower left makes the rope.
                                     d.stroke.startNewSubPath (d.p (8, 13.5f)); d.stroke.cubicTo (d.p (6, 17), d.p (10, 19), d.p (8, 22)); } },
            // A pipette lying from upper right to lower left: rubber bulb, collar, glass
            // tube half full, fine tip.
            { "dropper", [] (Pen& d) { d.disc (18.2f, 5.8f, 3.6f);
                                       // The collar is a filled diamond between the rubber bulb, a
                                       // disc at the upper right, and the tube.
                                       d.fillPoly ({ 12.4f, 9.0f, 15.0f, 6.4f, 17.6f, 9.0f, 15.0f, 11.6f });
                                       // The tube is a closed outline running diagonally down to
                                       // the lower left.
                                       d.poly ({ 15.1f, 11.1f, 7.1f, 19.1f, 4.9f, 16.9f, 12.9f, 8.9f }, true);
                                       // The filled part is the tube's lower half, nearest the
                                       // tip.
                                       d.fillPoly ({ 10.1f, 16.1f, 7.1f, 19.1f, 4.9f, 16.9f, 7.9f, 13.9f });
                                       // The fine tip continues the tube's diagonal.
                                       d.line (6.0f, 18.0f, 2.8f, 21.2f); } },
            { "text", [] (Pen& d) { d.line (5, 5, 19, 5); d.line (12, 5, 12, 20); d.line (9, 20, 15, 20); d.line (5, 5, 5, 7); d.line (19, 5, 19, 7); } },
            { "textadd", [] (Pen& d) { d.line (3, 4, 14, 4); d.line (8.5f, 4, 8.5f, 17); d.line (17.5f, 12, 17.5f, 21); d.line (13, 16.5f, 22, 16.5f); } },
            { "textdelete", [] (Pen& d) { d.line (3, 4, 14, 4); d.line (8.5f, 4, 8.5f, 17); d.line (13, 16.5f, 22, 16.5f); } },
            { "textwrap", [] (Pen& d) { d.line (3, 5, 21, 5); d.line (3, 12, 17, 12); d.arc (17, 15.5f, 3.5f, 0, 180); d.line (17, 19, 12, 19); d.head (12, 19, 270, 3); d.line (3, 19, 8, 19); } },
            { "image", [] (Pen& d) { photo (d); } },
            { "imageadd", [] (Pen& d) { photo (d, 2, 6, 15, 13); d.line (19, 2, 19, 9); d.line (15.5f, 5.5f, 22.5f, 5.5f); } },
            { "object", [] (Pen& d) { d.circle (8, 8, 5); d.rect (12, 12, 9, 9, 1); d.fillPoly ({ 3, 21, 7.5f, 13, 12, 21 }); } },
            { "random", [] (Pen& d) { d.rect (3.5f, 3.5f, 17, 17, 4); d.disc (8, 8, 1.7f); d.disc (16, 8, 1.7f); d.disc (12, 12, 1.7f); d.disc (8, 16, 1.7f); d.disc (16, 16, 1.7f); } },
            { "original", [] (Pen& d) { d.rect (3, 4, 18, 16, 2); d.fillRect (3, 4, 9, 16, 0); d.line (12, 2, 12, 22); } },
            { "placement", [] (Pen& d) { d.circle (12, 12, 6.5f); d.line (12, 2, 12, 7); d.line (12, 17, 12, 22); d.line (2, 12, 7, 12); d.line (17, 12, 22, 12); d.disc (12, 12, 1.6f); } },
            { "camera", [] (Pen& d) { d.rect (2.5f, 7, 19, 13, 2.5f); d.poly ({ 8, 7, 9.5f, 4, 14.5f, 4, 16, 7 }); d.circle (12, 13.5f, 4); d.disc (18.3f, 10, 0.9f); } },
            { "news", [] (Pen& d) { d.rect (3, 4, 18, 16, 2); d.fillRect (6, 7, 5, 5, 0.5f); d.line (13.5f, 8, 18, 8); d.line (13.5f, 11.5f, 18, 11.5f); d.line (6, 15.5f, 18, 15.5f); } },
            { "products", [] (Pen& d) { d.poly ({ 4, 8, 20, 8, 19, 21, 5, 21 }, true); d.arc (12, 8, 4, -90, 90); } },
            { "snowflake", [] (Pen& d) {
                  // Three full diameters 60 degrees apart make six arms, each 9 units long.
                  for (int i = 0; i < 3; ++i)
                  {
                      const float a = (float) i * pi / 3.0f;
                      d.line (12 - 9 * std::sin (a), 12 - 9 * std::cos (a), 12 + 9 * std::sin (a), 12 + 9 * std::cos (a));
                  }
                  // Two 2.5-unit barbs branch from each arm at radius 6, angled 0.9 rad to either
                  // side of the arm's outward direction.
                  for (int i = 0; i < 6; ++i)
                  {
                      const float a = (float) i * pi / 3.0f, r = 6.0f;
                      const float x = 12 + r * std::sin (a), y = 12 - r * std::cos (a);
                      d.line (x, y, x + 2.5f * std::sin (a - 0.9f), y - 2.5f * std::cos (a - 0.9f));
                      d.line (x, y, x + 2.5f * std::sin (a + 0.9f), y - 2.5f * std::cos (a + 0.9f));
                  } } },
            { "cloud", [] (Pen& d) { cloud (d, 1); } },
            { "rain", [] (Pen& d) { cloud (d, -3); d.line (8, 17, 7, 21); d.line (12, 17, 11, 21); d.line (16, 17, 15, 21); } },
            { "gift", [] (Pen& d) { d.rect (4, 10, 16, 11, 1.5f); d.rect (3, 7, 18, 3.5f, 1); d.line (12, 7, 12, 21);
                                    // Each bow loop is a closed curve that starts and ends at the
                                    // knot (12, 7), one curving to each side.
                                    d.stroke.startNewSubPath (d.p (12, 7)); d.stroke.cubicTo (d.p (8, 1), d.p (4, 5), d.p (12, 7));
                                    d.stroke.startNewSubPath (d.p (12, 7)); d.stroke.cubicTo (d.p (16, 1), d.p (20, 5), d.p (12, 7)); } },
            { "pumpkin", [] (Pen& d) { d.stroke.addEllipse (d.p (3, 7).x, d.p (3, 7).y, d.u (18), d.u (14)); d.stroke.addEllipse (d.p (8, 7).x, d.p (8, 7).y, d.u (8), d.u (14));
                                       // A narrow inner ellipse inside the wide outer one marks
                                       // the ribs. The stem leans right, and the two eyes are
                                       // filled triangles.
                                       d.line (12, 7, 13, 3); d.fillPoly ({ 8, 12, 10, 14, 8, 14 }); d.fillPoly ({ 16, 12, 14, 14, 16, 14 }); } },
            { "spotlight", [] (Pen& d) { d.poly ({ 9, 3, 15, 3, 21, 20, 3, 20 }, true); d.stroke.addEllipse (d.p (3, 17.5f).x, d.p (3, 17.5f).y, d.u (18), d.u (5)); d.disc (12, 3.5f, 2); } },
            { "vignette", [] (Pen& d) { d.rect (2.5f, 4, 19, 16, 2); d.stroke.addEllipse (d.p (6, 7).x, d.p (6, 7).y, d.u (12), d.u (10)); } },
            { "texture", [] (Pen& d) { d.rect (3, 3, 18, 18, 2); for (int y = 0; y < 4; ++y) for (int x = 0; x < 4; ++x) if ((x + y) % 2 == 0) d.fillRect (4.5f + x * 3.8f, 4.5f + y * 3.8f, 3.2f, 3.2f, 0.6f); } },
            { "border", [] (Pen& d) { d.rect (3, 3, 18, 18, 1.5f); d.rect (7, 7, 10, 10, 0.5f); } },
            { "overlay", squaresOverlap },
            { "palette", [] (Pen& d) {
                  // Four cubic curves go round from the top and end back at (12, 3). The dip near
                  // (15.5, 17) makes the thumb notch. The paint spots are four filled discs.
                  d.stroke.startNewSubPath (d.p (12, 3));
                  d.stroke.cubicTo (d.p (2, 3), d.p (1, 17), d.p (9, 20.5f));
                  d.stroke.cubicTo (d.p (13, 22), d.p (13, 17), d.p (15.5f, 17));
                  d.stroke.cubicTo (d.p (19, 17), d.p (21.5f, 16), d.p (21, 11));
                  d.stroke.cubicTo (d.p (20.5f, 6), d.p (17, 3), d.p (12, 3));
                  d.disc (8, 9, 1.6f); d.disc (12.5f, 7, 1.6f); d.disc (16.5f, 9.5f, 1.6f); d.disc (7.5f, 14, 1.6f); } },
            { "adjust", sliders },
            { "contrast", [] (Pen& d) { d.circle (12, 12, 9); d.fill.addPieSegment (d.p (3, 3).x, d.p (3, 3).y, d.u (18), d.u (18), 0, pi, 0); } },
            { "sun", [] (Pen& d) { sun (d, 8); } },
            { "focus", [] (Pen& d) { d.poly ({ 3, 8, 3, 3, 8, 3 }); d.poly ({ 16, 3, 21, 3, 21, 8 }); d.poly ({ 21, 16, 21, 21, 16, 21 }); d.poly ({ 8, 21, 3, 21, 3, 16 }); d.circle (12, 12, 3.5f); } },
            { "taper", [] (Pen& d) { d.poly ({ 3, 20, 21, 4, 21, 20 }, true); d.line (9, 20, 9, 15); d.line (15, 20, 15, 9.5f); } },
            { "freeform", [] (Pen& d) { d.stroke.startNewSubPath (d.p (3, 17)); d.stroke.cubicTo (d.p (5, 3), d.p (10, 3), d.p (12, 12));
                                        // Two cubic curves make one S-shaped free stroke from the
                                        // left to the upper right.
                                        d.stroke.cubicTo (d.p (14, 21), d.p (19, 21), d.p (21, 7)); } },
            { "grid", [] (Pen& d) { d.rect (3, 3, 18, 18, 1.5f); d.line (9, 3, 9, 21); d.line (15, 3, 15, 21); d.line (3, 9, 21, 9); d.line (3, 15, 21, 15); } },
            { "puzzle", [] (Pen& d) {
                  // The piece's outline has a round knob on its top edge and another on its right
                  // edge, then closes along its left side.
                  d.stroke.startNewSubPath (d.p (4, 8)); d.stroke.lineTo (d.p (9, 8));
                  d.stroke.cubicTo (d.p (8, 3), d.p (14, 3), d.p (13, 8));
                  d.stroke.lineTo (d.p (18, 8)); d.stroke.lineTo (d.p (18, 12));
                  d.stroke.cubicTo (d.p (22.5f, 11), d.p (22.5f, 17), d.p (18, 16));
                  d.stroke.lineTo (d.p (18, 21)); d.stroke.lineTo (d.p (4, 21)); d.stroke.closeSubPath(); } },
            { "ellipse", [] (Pen& d) { d.stroke.addEllipse (d.p (2.5f, 6).x, d.p (2.5f, 6).y, d.u (19), d.u (12)); d.disc (12, 12, 1.5f); } },
            { "ellipseadd", [] (Pen& d) { d.stroke.addEllipse (d.p (2, 7).x, d.p (2, 7).y, d.u (15), d.u (11)); d.line (19, 2, 19, 9); d.line (15.5f, 5.5f, 22.5f, 5.5f); } },
            { "ellipsedelete", [] (Pen& d) { d.stroke.addEllipse (d.p (2, 7).x, d.p (2, 7).y, d.u (15), d.u (11)); d.line (16, 3, 22, 9); d.line (22, 3, 16, 9); } },
            { "check", [] (Pen& d) { d.poly ({ 5, 12.5f, 10, 17.5f, 19.5f, 6.5f }); } },
            { "crease", [] (Pen& d) { d.poly ({ 3, 4, 15, 4, 21, 10, 21, 20, 3, 20 }, true); d.poly ({ 15, 4, 15, 10, 21, 10 });
                                      // A page with its corner folded. The fold is marked by two
                                      // lines, a diagonal crease crosses the page, and a filled
                                      // shape lies along its lower edge.
                                      d.line (4.5f, 18, 13.5f, 5.5f); d.fillPoly ({ 8, 19, 16.5f, 19, 20, 13.5f, 18.5f, 11.5f }); } },
            { "diagonal", [] (Pen& d) { d.rect (3, 3, 18, 18, 1.5f); d.line (4, 20, 20, 4); d.line (3.5f, 13, 13, 3.5f); d.line (11, 20.5f, 20.5f, 11); } },
            { "home", [] (Pen& d) { d.poly ({ 3, 11.5f, 12, 3.5f, 21, 11.5f }); d.poly ({ 5.5f, 9.5f, 5.5f, 20.5f, 18.5f, 20.5f, 18.5f, 9.5f }); d.fillRect (10, 14, 4, 6.5f, 0.5f); } },
            { "style", [] (Pen& d) { d.line (4, 20, 15, 9); d.fill.addStar (d.p (17.5f, 6.5f), 4, d.u (1.2f), d.u (4.5f), 0);
                                     // A wand line with three four-pointed stars, the largest at
                                     // its tip.
                                     d.fill.addStar (d.p (8, 6), 4, d.u (0.7f), d.u (2.5f), 0); d.fill.addStar (d.p (19, 15), 4, d.u (0.7f), d.u (2.5f), 0); } },
            { "layers", layersShape },
            { "duplicate", [] (Pen& d) { d.rect (3, 3, 12, 12, 2); d.rect (9, 9, 12, 12, 2); d.line (15, 12.5f, 15, 17.5f); d.line (12.5f, 15, 17.5f, 15); } },
            { "front", [] (Pen& d) { d.rect (3, 3, 11, 11, 1.5f); d.fillRect (10, 10, 11, 11, 1.5f); } },
            { "back", [] (Pen& d) { d.fillRect (3, 3, 11, 11, 1.5f); d.rect (10, 10, 11, 11, 1.5f); } },
            { "fx", [] (Pen& d) { d.text ("fx", 1, 2, 22, 20, 17); } },
            { "smudge", [] (Pen& d) { d.stroke.startNewSubPath (d.p (3, 18)); d.stroke.cubicTo (d.p (8, 8), d.p (12, 20), d.p (21, 6));
                                      // Two wavy strokes, each starting its own subpath so they
                                      // are not joined.
                                      d.stroke.startNewSubPath (d.p (3, 12)); d.stroke.cubicTo (d.p (7, 5), d.p (10, 13), d.p (14, 6)); } },
            { "invert", [] (Pen& d) { d.rect (3, 3, 18, 18, 2); d.fillPoly ({ 3.5f, 20.5f, 20.5f, 3.5f, 20.5f, 20.5f }); } },
            { "swap", [] (Pen& d) { d.line (4, 8, 19, 8); d.head (20, 8, 90); d.line (20, 16, 5, 16); d.head (4, 16, 270); } },
            { "selecth", [] (Pen& d) { d.rect (3, 7, 18, 10, 1); d.line (6, 12, 18, 12); d.head (6, 12, 270, 3); d.head (18, 12, 90, 3); } },
            { "selectv", [] (Pen& d) { d.rect (7, 3, 10, 18, 1); d.line (12, 6, 12, 18); d.head (12, 6, 0, 3); d.head (12, 18, 180, 3); } },
            { "addh", [] (Pen& d) { d.rect (2, 7, 9, 10, 1); d.rect (13, 7, 9, 10, 1); d.line (17.5f, 10, 17.5f, 14); d.line (15.5f, 12, 19.5f, 12); } },
            { "addv", [] (Pen& d) { d.rect (7, 2, 10, 9, 1); d.rect (7, 13, 10, 9, 1); d.line (12, 15.5f, 12, 19.5f); d.line (10, 17.5f, 14, 17.5f); } },
            { "addtile", [] (Pen& d) { d.rect (3, 3, 8, 8, 1); d.rect (13, 3, 8, 8, 1); d.rect (3, 13, 8, 8, 1); d.line (17, 14, 17, 20); d.line (14, 17, 20, 17); } },
            { "addphoto", [] (Pen& d) { photo (d, 2, 6, 15, 13); d.line (19, 2, 19, 9); d.line (15.5f, 5.5f, 22.5f, 5.5f); } },
            { "clearphoto", [] (Pen& d) { photo (d, 2, 6, 15, 13); d.line (16, 2.5f, 22, 8.5f); d.line (22, 2.5f, 16, 8.5f); } },
            { "calendar", [] (Pen& d) { d.rect (3, 5, 18, 16, 2); d.line (3, 10, 21, 10); d.line (8, 3, 8, 7); d.line (16, 3, 16, 7);
                                        // The comma puts two discs in each pass, so the dates form
                                        // 3 columns at x 8, 12 and 16 in 2 rows at y 14 and 17.5.
                                        for (int i = 0; i < 3; ++i) d.disc (8 + i * 4, 14, 1), d.disc (8 + i * 4, 17.5f, 1); } },
            { "keyboard", [] (Pen& d) { d.rect (2, 6, 20, 13, 2); for (int i = 0; i < 5; ++i) d.disc (5.5f + i * 3.25f, 10, 0.9f);
                                        // A second row of four keys sits under the first row of
                                        // five, both in 0.9-unit dots.
                                        for (int i = 0; i < 4; ++i) { d.disc (7 + i * 3.3f, 13, 0.9f); }
                                        // The space bar is a plain stroked line.
                                        d.line (8, 16, 16, 16); } },
            { "share", [] (Pen& d) { d.poly ({ 8, 9, 4, 9, 4, 21, 20, 21, 20, 9, 16, 9 }); d.line (12, 3, 12, 15); d.head (12, 3, 0, 4); } },
            { "contact", [] (Pen& d) { d.rect (3, 3, 18, 18, 2.5f); person (d, 12, 0.9f); } },
            { "people", [] (Pen& d) { person (d, 9, 0.9f); d.arc (16.5f, 8.5f, 2.6f, -160, 160); d.stroke.startNewSubPath (d.p (17, 12)); d.stroke.quadraticTo (d.p (21, 13), d.p (22, 19)); } },
            { "send", [] (Pen& d) { d.poly ({ 21, 3, 3, 10.5f, 10, 13.5f, 13.5f, 21 }, true); d.line (21, 3, 10, 13.5f); } },
            { "newsletter", [] (Pen& d) { document (d); d.line (9, 11, 16, 11); d.line (9, 14.5f, 16, 14.5f); d.line (9, 18, 13.5f, 18); } },
            { "document", document },
            { "preset", [] (Pen& d) { document (d); d.line (9.5f, 10, 9.5f, 18); d.line (13.5f, 10, 13.5f, 18); d.fillRect (8, 15, 3, 2, 0.5f); d.fillRect (12, 11.5f, 3, 2, 0.5f); } },
            { "globe", [] (Pen& d) { d.circle (12, 12, 9); d.stroke.addEllipse (d.p (8, 3).x, d.p (8, 3).y, d.u (8), d.u (18)); d.line (3, 12, 21, 12); d.line (4.5f, 7.5f, 19.5f, 7.5f); d.line (4.5f, 16.5f, 19.5f, 16.5f); } },
            { "chat", bubble },
            { "chatimage", [] (Pen& d) { bubble (d); d.poly ({ 6, 14, 10, 9.5f, 13, 12.5f, 15, 10.5f, 18, 14 }); } },
            { "photos", [] (Pen& d) { d.rect (6, 3, 15, 12, 2); photo (d, 3, 8, 15, 12); } },
            { "blog", [] (Pen& d) { d.rect (3, 3, 18, 18, 3); d.line (8, 8, 16, 8); d.line (8, 12, 16, 12); d.line (8, 16, 13, 16); } },
            { "heart", [] (Pen& d) { d.stroke.startNewSubPath (d.p (12, 20)); d.stroke.cubicTo (d.p (1, 12), d.p (4, 2), d.p (12, 7.5f));
                                     // Two cubic curves run from the bottom point up to the notch
                                     // at (12, 7.5) and back down, one for each lobe.
                                     d.stroke.cubicTo (d.p (20, 2), d.p (23, 12), d.p (12, 20)); d.stroke.closeSubPath(); } },
            { "chevronleft", [] (Pen& d) { chevron (d, 270); } },
            { "chevronright", [] (Pen& d) { chevron (d, 90); } },
            { "chevronup", [] (Pen& d) { chevron (d, 0); } },
            { "chevrondown", [] (Pen& d) { chevron (d, 180); } },
            { "menu", [] (Pen& d) { d.line (5, 7, 19, 7); d.line (5, 12, 19, 12); d.line (5, 17, 19, 17); } },
            { "alignleft", [] (Pen& d) { alignLines (d, 0); } },
            { "aligncenter", [] (Pen& d) { alignLines (d, 1); } },
            { "alignright", [] (Pen& d) { alignLines (d, 2); } },
            { "link", [] (Pen& d) { d.rect (2.5f, 8.5f, 11, 7, 3.5f); d.rect (10.5f, 8.5f, 11, 7, 3.5f); } },
            { "unlink", [] (Pen& d) { d.rect (2, 8.5f, 9, 7, 3.5f); d.rect (13, 8.5f, 9, 7, 3.5f); d.line (12, 3, 12, 6); d.line (12, 18, 12, 21); } },
            { "grippers", [] (Pen& d) { for (int y = 0; y < 4; ++y) { d.disc (9, 5 + y * 4.6f, 1.4f); d.disc (15, 5 + y * 4.6f, 1.4f); } } },
            { "bw", [] (Pen& d) { d.circle (12, 12, 9); d.fill.addPieSegment (d.p (3, 3).x, d.p (3, 3).y, d.u (18), d.u (18), pi, 2 * pi, 0); } },
            { "sparkle", [] (Pen& d) { d.fill.addStar (d.p (10, 13), 4, d.u (1.8f), d.u (8), 0); d.fill.addStar (d.p (18.5f, 5.5f), 4, d.u (0.9f), d.u (3.5f), 0); } },
            { "patina", [] (Pen& d) { d.rect (3, 3, 18, 18, 1); d.rect (6, 6, 12, 12, 0.5f); d.disc (12, 12, 2.5f); } },
            { "appendpreset", [] (Pen& d) { document (d); d.line (12.5f, 10.5f, 12.5f, 18.5f); d.line (8.5f, 14.5f, 16.5f, 14.5f); } },
            { "selection", [] (Pen& d) {
                  // Each side gets four 2.5-unit dashes, one every 5 units from 3, so the last
                  // dash ends at 20.5, just short of the corner at 21.
                  for (int i = 0; i < 4; ++i) { d.line (3 + i * 5, 3, 5.5f + i * 5, 3); d.line (3 + i * 5, 21, 5.5f + i * 5, 21); d.line (3, 3 + i * 5, 3, 5.5f + i * 5); d.line (21, 3 + i * 5, 21, 5.5f + i * 5); } } },
            { "selectionimage", [] (Pen& d) { photo (d, 6, 7, 12, 10);
                  // Dashes run only along the top and bottom edges, above and below a smaller
                  // photo.
                  for (int i = 0; i < 4; ++i) { d.line (2 + i * 5.3f, 2.5f, 4 + i * 5.3f, 2.5f); d.line (2 + i * 5.3f, 21.5f, 4 + i * 5.3f, 21.5f); } } },
            { "colorselect", [] (Pen& d) { d.circle (9, 9, 6); d.fill.addEllipse (d.p (10, 10).x, d.p (10, 10).y, d.u (11), d.u (11)); } },
            { "brushcolor", [] (Pen& d) { brushShape (d); d.fillRect (14, 17, 7, 4, 1); } },
            { "brushrestore", [] (Pen& d) { brushShape (d); d.arc (18, 17, 3, -200, 60); } },
            // The brush with the "original" half-filled square in the free corner: it paints
            // with the photograph's own colour.
            { "brushoriginal", [] (Pen& d) { brushShape (d); d.rect (14, 14, 7.5f, 7.5f, 1); d.fillRect (14, 14, 3.75f, 7.5f, 0.5f); } },
            { "brushoff", [] (Pen& d) { brushShape (d); d.line (3, 3, 21, 21); } },
            // The brush as the brush tool shows it, with a turning arrow (back to the start)
            // in the free corner: the arrow's solid head tells it from "brush restore".
            { "brushreset", [] (Pen& d) { brushShape (d); d.arc (17.5f, 17.5f, 3.6f, 100, 350); d.solidHead (21.1f, 13.2f, 0, 3.6f); } },
            { "objectadd", [] (Pen& d) { d.circle (8, 8, 5); d.rect (12, 12, 9, 9, 1); d.line (19, 2, 19, 8); d.line (16, 5, 22, 5); } },
            { "imagereset", [] (Pen& d) { photo (d, 2, 6, 15, 13); d.arc (19, 6, 3.3f, -230, 60); } },
            { "lightadd", [] (Pen& d) { sun (d, 8); d.stroke.clear(); d.circle (10, 12, 4); for (int i = 0; i < 6; ++i) { const float a = (float) i * pi / 3.0f; d.line (10 + 6 * std::sin (a), 12 - 6 * std::cos (a), 10 + 8 * std::sin (a), 12 - 8 * std::cos (a)); }
                                        // After the clear, the visible shapes are a circle of
                                        // radius 4 at (10, 12), six rays from radius 6 to 8, and a
                                        // plus at the upper right.
                                        d.line (20, 2, 20, 8); d.line (17, 5, 23, 5); } },
            { "lightdelete", [] (Pen& d) { d.circle (10, 12, 4); for (int i = 0; i < 6; ++i) { const float a = (float) i * pi / 3.0f; d.line (10 + 6 * std::sin (a), 12 - 6 * std::cos (a), 10 + 8 * std::sin (a), 12 - 8 * std::cos (a)); }
                                           // The same light as lightadd, but only the plus's
                                           // horizontal bar is drawn, so it reads as a minus.
                                           d.line (17, 5, 23, 5); } },
            { "compare", [] (Pen& d) { d.rect (3, 4, 18, 16, 2); d.line (12, 2, 12, 22); d.fillPoly ({ 3.5f, 19.5f, 8, 13, 11.5f, 19.5f }); } },
            { "addcustom", [] (Pen& d) { d.circle (12, 12, 9); d.line (12, 7.5f, 12, 16.5f); d.line (7.5f, 12, 16.5f, 12); } },
            { "edit", [] (Pen& d) { d.poly ({ 16, 3.5f, 20.5f, 8, 9, 19.5f, 3.5f, 20.5f, 4.5f, 15 }, true); d.line (13.5f, 6, 18, 10.5f); } },
            { "clone", [] (Pen& d) { d.rect (3, 3, 12, 12, 2); d.fillRect (9, 9, 12, 12, 2); } },
            { "rotatehandle", [] (Pen& d) { d.arc (12, 12, 8, -250, 40); d.head (17.1f, 5.9f, 140); } },
            { "textcolor", [] (Pen& d) { d.poly ({ 5, 17, 12, 2.5f, 19, 17 }); d.line (7.8f, 11.5f, 16.2f, 11.5f); d.fillRect (3, 19, 18, 3.5f, 1); } },
            { "clear", [] (Pen& d) { d.poly ({ 8, 5, 21, 5, 21, 19, 8, 19, 2, 12 }, true); d.line (11.5f, 9, 17.5f, 15); d.line (17.5f, 9, 11.5f, 15); } },
            { "keyboardhide", [] (Pen& d) { d.rect (2, 4, 20, 11, 2); d.line (6, 8, 18, 8); d.line (8, 11.5f, 16, 11.5f); d.head (12, 21, 180, 3.5f); } },
            { "textured", [] (Pen& d) { d.text ("A", 2, 1, 20, 16, 16); for (int i = 0; i < 5; ++i) d.fillRect (3 + i * 3.8f, 18.5f, 2.4f, 2.4f, 0.4f); } },
            { "texttop", [] (Pen& d) { d.line (3, 3.5f, 21, 3.5f); d.text ("A", 3, 6, 18, 16, 16); } },
        };
        return table;
    }

    /** Words of picture names mapped to glyph keys, tried in order (more specific first). */
    const std::vector<std::pair<const char*, const char*>>& wordRules()
    {
        // Order decides the result, because glyphKeyFor takes the first rule whose words appear as
        // consecutive tokens. That is why longer phrases come before their shorter prefixes. For
        // example, "zoom out" is matched before "zoom", and "light add" before "light". Tokens are
        // compared case-sensitively, so "add Horz" needs exactly that capitalisation. The final
        // "tool" rule catches tool names that no earlier rule matched.
        static const std::vector<std::pair<const char*, const char*>> rules {
            { "zoom in", "zoomin" }, { "zoom out", "zoomout" }, { "zoom", "zoomin" },
            { "flip h", "fliph" }, { "flip v", "flipv" },
            { "light bulb", "bulb" }, { "light add", "lightadd" }, { "light delete", "lightdelete" },
            { "lighting add", "lightadd" }, { "lighting remove", "lightdelete" },
            { "eye dropper", "dropper" }, { "eye", "dropper" }, { "dropper", "dropper" }, { "eyedropper", "dropper" },
            { "brush reset", "brushreset" }, { "brush restore", "brushrestore" }, { "brush off", "brushoff" },
            { "brush on", "brush" }, { "brush orig", "brushoriginal" }, { "brush paint", "brushcolor" }, { "brushcolor", "brushcolor" },
            { "smudge erase", "eraser" }, { "eraser", "eraser" }, { "eraser2", "eraser" }, { "eraser3", "eraser" }, { "erase", "eraser" },
            { "text add", "textadd" }, { "text delete", "textdelete" }, { "text placement", "textadd" }, { "text wrap", "textwrap" },
            { "text color", "textcolor" }, { "clear text", "clear" },
            { "image add", "imageadd" }, { "image reset", "imagereset" }, { "image placement", "placement" },
            { "object add", "objectadd" }, { "object reset", "reset" }, { "object placement", "placement" },
            { "add photo", "addphoto" }, { "clear photo", "clearphoto" }, { "get photo", "image" }, { "take pict", "camera" },
            { "add Horz", "addh" }, { "add Vert", "addv" }, { "add tile", "addtile" },
            { "select Horz", "selecth" }, { "select Vert", "selectv" }, { "select color", "colorselect" },
            { "selection image", "selectionimage" }, { "selection", "selection" },
            { "to front", "front" }, { "to back", "back" }, { "layer fx", "fx" }, { "layer duplicate", "duplicate" },
            { "effect blackwhite", "bw" }, { "effect luminescent", "sparkle" }, { "effect patinelle", "patina" },
            { "append preset", "appendpreset" }, { "save preset", "save" }, { "delete preset", "trash" }, { "random style", "random" },
            { "ellipse add", "ellipseadd" }, { "ellipseadd", "ellipseadd" }, { "ellipse delete", "ellipsedelete" },
            { "ellipsedelete", "ellipsedelete" }, { "ellipse apply", "check" }, { "Ellipse New Toolbar", "ellipse" }, { "ellipse", "ellipse" },
            { "reset all", "reset" }, { "reset", "reset" }, { "randomize", "random" }, { "random", "random" }, { "randcolor", "palette" },
            { "undo", "undo" }, { "redo", "redo" }, { "crop", "crop" }, { "rotate", "rotate" }, { "funStuffrotate", "rotatehandle" },
            { "move", "move" }, { "pan", "pan" }, { "lasso", "lasso" }, { "light", "bulb" }, { "spotlight", "spotlight" },
            { "info", "info" }, { "news", "news" }, { "print", "print" }, { "products", "products" }, { "save", "save" },
            { "get", "download" }, { "placement", "placement" }, { "original", "original" }, { "orig", "original" },
            { "diagnol delete", "trash" }, { "diagnol", "diagonal" }, { "crease", "crease" }, { "grid", "grid" }, { "puzzle", "puzzle" },
            { "snowflake", "snowflake" }, { "cloud", "cloud" }, { "rain", "rain" }, { "holiday", "gift" }, { "hallows", "pumpkin" },
            { "vignette", "vignette" }, { "texture", "texture" }, { "border", "border" }, { "overlay", "overlay" },
            { "colorpalette", "palette" }, { "color", "palette" }, { "adjust2", "adjust" }, { "adjust", "adjust" },
            { "contrast", "contrast" }, { "brighten", "sun" }, { "focus", "focus" }, { "taper", "taper" }, { "freeform", "freeform" },
            { "home", "home" }, { "style", "style" }, { "duplicate", "duplicate" }, { "smudge", "smudge" }, { "invert", "invert" },
            { "swap", "swap" }, { "funobject", "object" }, { "content", "layers" }, { "background layer", "layers" },
            { "brush", "brush" }, { "text", "text" }, { "lock", "lock" }, { "unlock", "unlock" }, { "favorite", "star" },
            { "close", "close" }, { "CloseButton", "close" }, { "edit", "edit" }, { "clone", "clone" }, { "delete", "trash" },
            { "add custom", "addcustom" }, { "add", "plus" }, { "tool clear", "close" },
            { "calender", "calendar" }, { "keyboard", "keyboardhide" }, { "textured", "textured" }, { "top", "texttop" },
            { "embed", "layers" }, { "embed2", "layers" }, { "image2", "photos" }, { "image", "image" }, { "paper", "texture" },
            { "paper2", "document" }, { "grain", "texture" }, { "tint", "palette" }, { "layers", "layers" },
            { "menu", "chevrondown" }, { "settings", "gear" }, { "mail", "mail" }, { "contact", "contact" },
            { "send to", "send" }, { "newsletter", "newsletter" }, { "preset", "preset" }, { "quor site", "globe" }, { "quor", "globe" },
            { "fb", "people" }, { "tweet", "chat" }, { "mms", "chatimage" }, { "flkr", "photos" }, { "tmblr", "blog" },
            { "instagram", "camera" }, { "mobile", "grid" }, { "show", "eye" }, { "hide", "eyeoff" }, { "dim", "eyedim" },
            { "link", "link" }, { "grippers", "grippers" }, { "share", "share" },
            { "main button", "home" }, { "button L", "chevronleft" }, { "button R", "chevronright" }, { "tool", "adjust" },
        };
        return rules;
    }

    // Slides a window the length of words along tokens and needs every token in the window to
    // equal the word in the same place. For example, tokens [tool, flip, h] match words [flip, h]
    // at position 1. When words has more entries than tokens, the loop never runs and the result
    // is false.
    bool containsWords (const juce::StringArray& tokens, const juce::StringArray& words)
    {
        for (int i = 0; i + words.size() <= tokens.size(); ++i)
        {
            bool all = true;
            for (int j = 0; j < words.size() && all; ++j)
                all = tokens[i + j] == words[j];
            if (all)
                return true;
        }
        return false;
    }
}

// Each rule's phrase is split on spaces at every call. Returns an empty string when no rule
// matches.
juce::String glyphKeyFor (const PictureName& name)
{
    for (const auto& rule : wordRules())
        if (containsWords (name.tokens, juce::StringArray::fromTokens (rule.first, " ", "")))
            return rule.second;

    return {};
}

// Each call builds a fresh Pen, so no geometry carries over from one glyph to the next. An unknown
// key returns false before anything is drawn.
bool drawGlyph (juce::Graphics& g, const juce::String& key, juce::Rectangle<float> box, juce::Colour colour, bool shadow)
{
    const auto& table = glyphs();
    const auto it = table.find (key);

    if (it == table.end())
        return false;

    Pen pen;
    pen.box = box;
    it->second (pen);

    // The outline is 2 grid units wide, at least 1.2 px. With a 48-px box that is 4 px. Boxes
    // narrower than 14.4 px get the 1.2-px minimum.
    const auto width = juce::jmax (1.2f, pen.u (2.0f));
    juce::Path outline;
    // Turns the stroke lines into a closed outline, with rounded caps and curved joins, that can
    // be filled like any other shape.
    juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, pen.stroke);

    if (shadow)
    {
        // The shadow's blur radius is 1.2 units and it is offset 0.6 units down, each at least 1
        // px. With a 48-px box, these round to 2 px and 1 px.
        const juce::DropShadow drop (juce::Colours::black.withAlpha (0.5f), juce::roundToInt (juce::jmax (1.0f, pen.u (1.2f))),
                                     { 0, juce::roundToInt (juce::jmax (1.0f, pen.u (0.6f))) });
        // Both shadows are painted before any fill, so no shadow falls across the glyph itself.
        drop.drawForPath (g, pen.fill);
        drop.drawForPath (g, outline);
    }

    // Filled and stroked parts are painted separately: their windings must not cancel.
    g.setColour (colour);
    g.fillPath (pen.fill);
    g.fillPath (outline);
    return true;
}

// Returns false both when no rule matches and when the rule's key is not in the table. An empty
// key never reaches drawGlyph.
bool drawGlyphFor (juce::Graphics& g, const PictureName& name, juce::Rectangle<float> box, juce::Colour colour, bool shadow)
{
    const auto key = glyphKeyFor (name);
    return key.isNotEmpty() && drawGlyph (g, key, box, colour, shadow);
}
}
