/*
 * Registers sxtool commands that run the geometry core from the command line: rotated-rectangle
 * transforms, segment tests, placement save and restore, transformed image drawing, mask rendering
 * and polygon clipping. Each command reads positional arguments with the shared parse helpers and
 * the local ones below. On the first bad argument it returns fail with a usage text. It prints its
 * results as key and value pairs. Rectangles are printed in the same L,T,R,B order parseRect
 * reads. The image commands wrap only the core call in timed, so file loading and saving are not
 * part of the measurement.
 */
#include "SxToolCommon.h"

#include "core/geometry/SxPolygonClipper.h"
#include "core/geometry/SxSegment.h"
#include "core/geometry/SxTransform.h"
#include "core/images/SxRetained.h"
#include "core/storage/SxPropertySet.h"

namespace sxtool
{
    namespace
    {
        juce::String pointText (const SxPoint& p)   { return juce::String (p.x) + "," + juce::String (p.y); }

        // Prints left, top, right, bottom in the order parseRect reads them; for example, a rect
        // from 0,0 to 10,5 prints as 0,0,10,5.
        juce::String rectText (const SxRect& r)
        {
            return juce::String (r.left) + "," + juce::String (r.top) + "," + juce::String (r.right) + "," + juce::String (r.bottom);
        }

        // Splits on commas with no quote characters and needs exactly four numbers, so "1,2,3" and
        // "1,2,3,4,5" both fail; out may be partly written when it returns false.
        bool parseRect (const juce::String& text, SxRect& out)
        {
            juce::StringArray parts;
            parts.addTokens (text, ",", "");
            return parts.size() == 4 && parseFloat (parts[0], out.left) && parseFloat (parts[1], out.top)
                && parseFloat (parts[2], out.right) && parseFloat (parts[3], out.bottom);
        }

        // CX,CY W,H ANGLE starting at a[i].
        bool parseTransform (const Args& a, size_t i, SxTransform& t)
        {
            float angle = 0.0f;
            // The bounds check comes first so a[i + 2] is never read past the end; for i = 3 the
            // list needs at least six entries.
            if (i + 3 > a.size() || ! parsePoint (a[i], t.centre) || ! parsePoint (a[i + 1], t.size)
                 || ! parseFloat (a[i + 2], angle))
                return false;

            // update() runs only once centre, size and orientation are all set, as the drag step
            // also does after changing t, before corners, coverage or bounds are read.
            t.orientation = angle;
            t.update();
            return true;
        }

        // Accepts either the operation name or its digit 0 to 3; anything else gives -1, which
        // polyclip treats as a usage error.
        int parseOperation (const juce::String& name)
        {
            if (name == "difference" || name == "0")    return GpcOperation::difference;
            if (name == "intersection" || name == "1")  return GpcOperation::intersection;
            if (name == "xor" || name == "2")           return GpcOperation::exclusiveOr;
            if (name == "union" || name == "3")         return GpcOperation::unionOf;
            return -1;
        }

        // Reads space-separated X,Y points, so "0,0 10,0 10,10" gives three vertices, and runs of
        // spaces are dropped by removeEmptyStrings; it appends to out, stops at the first bad
        // token and rejects an empty contour.
        bool parseContour (const juce::String& text, std::vector<GpcVertex>& out)
        {
            juce::StringArray tokens;
            tokens.addTokens (text, " ", "");
            tokens.removeEmptyStrings();
            for (const auto& token : tokens)
            {
                SxPoint p;
                if (! parsePoint (token, p))
                    return false;
                out.push_back ({ p.x, p.y });
            }
            return ! out.empty();
        }
    }

    // Operations run left to right on one transform, and each takes its own arguments from a, so a
    // drag changes t for every operation after it; for example, "xform 0,0 10,10 0 corners drag 2
    // 6,6 corners" prints the corners before and after the drag.
    static SxToolCommand xform ("xform",
        "xform CX,CY W,H ANGLE OP...   OP: corners | map X,Y | unmap U,V | drag HANDLE X,Y [constrain] [keepcentre]"
        " | overlaps CX,CY W,H ANGLE | intersects-rect L,T,R,B   (ANGLE in radians)",
        [] (const Args& a)
    {
        const char* usage = "usage: xform CX,CY W,H ANGLE OP... (see sxtool's list)";
        SxTransform t;
        // parseTransform consumes the first three arguments; the size test then demands at least
        // one operation after them.
        if (! parseTransform (a, 0, t) || a.size() < 4)
            return fail (usage);

        // There is no increment here: each branch advances i past the operation word and the
        // arguments it consumed.
        for (size_t i = 3; i < a.size();)
        {
            const auto op = a[i++];

            if (op == "corners")
            {
                for (int c = 0; c < 4; ++c)
                    print ("corner" + juce::String (c), pointText (t.corners[c]));
                print ("bounds", rectText (t.getBounds()));
            }
            else if (op == "map" || op == "unmap")
            {
                SxPoint p;
                if (i >= a.size() || ! parsePoint (a[i++], p))
                    return fail ("'" + op + "' needs X,Y; " + usage);

                if (op == "map")
                {
                    // mapToUnitSquare rewrites u and v in place, while coverage is asked for the
                    // original point, once hard (false) and once soft (true).
                    float u = p.x, v = p.y;
                    t.mapToUnitSquare (u, v);
                    print ("uv", pointText ({ u, v }));
                    print ("coverage", juce::String (t.getCoverage (p.x, p.y, false)));
                    print ("softCoverage", juce::String (t.getCoverage (p.x, p.y, true)));
                }
                else
                {
                    // unmap goes the other way: U,V are taken back through mapFromUnitSquare,
                    // again in place.
                    float x = p.x, y = p.y;
                    t.mapFromUnitSquare (x, y);
                    print ("xy", pointText ({ x, y }));
                }
            }
            else if (op == "drag")
            {
                int handle = 0;
                SxPoint p;
                // Both operands are bounds-checked before a[i + 1] is read.
                if (i + 2 > a.size() || ! parseInt (a[i], handle) || ! parsePoint (a[i + 1], p))
                    return fail ("'drag' needs HANDLE X,Y; " + juce::String (usage));
                i += 2;

                bool constrain = false, keepCentre = false;
                // Trailing flags may come in any order and may repeat; the first other word ends
                // the loop and is read as the next operation.
                for (; i < a.size() && (a[i] == "constrain" || a[i] == "keepcentre"); ++i)
                    (a[i] == "constrain" ? constrain : keepCentre) = true;

                t.dragHandle (handle, p, constrain, keepCentre, { 1.0f, 1.0f });
                // update() follows the drag before centre and size are printed and before any
                // later operation reads t.
                t.update();
                print ("centre", pointText (t.centre));
                print ("size", pointText (t.size));
            }
            else if (op == "overlaps")
            {
                SxTransform other;
                // The second transform is parsed from the same argument list starting at i and
                // consumes three entries.
                if (! parseTransform (a, i, other))
                    return fail ("'overlaps' needs CX,CY W,H ANGLE; " + juce::String (usage));
                i += 3;

                print ("overlaps", t.overlaps (other) ? "true" : "false");
                print ("intersection", rectText (t.getIntersectionBounds (other)));
            }
            else if (op == "intersects-rect")
            {
                SxRect r;
                if (i >= a.size() || ! parseRect (a[i++], r))
                    return fail ("'intersects-rect' needs L,T,R,B; " + juce::String (usage));
                print ("intersects", t.intersectsRect (r) ? "true" : "false");
            }
            else
            {
                // An unknown word stops the whole command with an error, even when earlier
                // operations have already printed output.
                return fail ("unknown operation '" + op + "'; " + usage);
            }
        }
        return 0;
    });

    // Tests segment p[0] to p[1] against segment p[2] to p[3].
    static SxToolCommand segment ("segment", "segment X1,Y1 X2,Y2 X3,Y3 X4,Y4", [] (const Args& a)
    {
        SxPoint p[4];
        if (a.size() != 4)
            return fail ("usage: segment X1,Y1 X2,Y2 X3,Y3 X4,Y4");
        for (int i = 0; i < 4; ++i)
            if (! parsePoint (a[(size_t) i], p[i]))
                return fail ("not a point '" + a[(size_t) i] + "' (expected X,Y)");

        const SxSegment s1 (p[0], p[1]), s2 (p[2], p[3]);
        SxPoint crossing;
        // crossing is printed only when intersects reports true; the distance is printed in every
        // case.
        const bool crosses = s1.intersects (s2, crossing);
        print ("intersects", crosses ? "true" : "false");
        if (crosses)
            print ("point", pointText (crossing));
        print ("distance", juce::String (segmentDistance (s1, s2)));
        return 0;
    });

    // Round-trips a placement: it is saved against the SRCW,SRCH size and restored against
    // DSTW,DSTH with the same MODE, so the printed centre, size and orientation show what
    // restoreFromPropertySet makes of it at the new size.
    static SxToolCommand placement ("placement", "placement CX,CY W,H ANGLE SRCW,SRCH DSTW,DSTH MODE", [] (const Args& a)
    {
        SxPlacement pl;
        SxPoint source, target;
        int mode = 0;
        float angle = 0.0f;
        if (a.size() != 6 || ! parsePoint (a[0], pl.centre) || ! parsePoint (a[1], pl.size) || ! parseFloat (a[2], angle)
             || ! parsePoint (a[3], source) || ! parsePoint (a[4], target) || ! parseInt (a[5], mode))
            return fail ("usage: placement CX,CY W,H ANGLE SRCW,SRCH DSTW,DSTH MODE");

        pl.orientation = angle;
        pl.update();

        juce::PropertySet store;
        pl.saveToPropertySet (store, "placement", source, mode);
        // The stored value is printed with its line breaks removed so it stays on one output line.
        print ("xml", store.getValue ("placement").replace ("\n", " ").replace ("\r", ""));

        SxPlacement restored;
        restored.restoreFromPropertySet (store, "placement", target, mode);
        print ("centre", pointText (restored.centre));
        print ("size", pointText (restored.size));
        print ("orientation", juce::String (restored.orientation));
        return 0;
    });

    // Draws SRC through the transform onto the loaded DST pixels and writes the result to OUT; the
    // DST file is rewritten only if OUT names it.
    static SxToolCommand xformDraw ("xform-draw",
        "xform-draw DST.png SRC.png OUT.png CX,CY W,H ANGLE [soft] [bilinear] [opacity=O] [clip=L,T,R,B]",
        [] (const Args& a)
    {
        const char* usage = "usage: xform-draw DST.png SRC.png OUT.png CX,CY W,H ANGLE [soft] [bilinear] [opacity=O] [clip=L,T,R,B]";
        SxTransform t;
        if (a.size() < 6 || ! parseTransform (a, 3, t))
            return fail (usage);

        bool soft = false, bilinear = false, hasClip = false;
        float opacity = 1.0f;
        SxRect clip;
        // Options start after the three paths and the three transform values; they may come in any
        // order, and a later opacity= or clip= replaces an earlier one.
        for (size_t i = 6; i < a.size(); ++i)
        {
            if (a[i] == "soft")                            soft = true;
            else if (a[i] == "bilinear")                   bilinear = true;
            else if (a[i].startsWith ("opacity="))
            {
                // The value is everything after the first '=', so "opacity=0.5" gives 0.5.
                if (! parseFloat (a[i].fromFirstOccurrenceOf ("=", false, false), opacity))
                    return fail ("bad opacity '" + a[i] + "'");
            }
            else if (a[i].startsWith ("clip="))
            {
                if (! parseRect (a[i].fromFirstOccurrenceOf ("=", false, false), clip))
                    return fail ("bad clip '" + a[i] + "' (expected clip=L,T,R,B)");
                hasClip = true;
            }
            else
                return fail ("unknown option '" + a[i] + "'; " + usage);
        }

        auto destination = loadImage (a[0]);
        auto source = loadImage (a[1]);
        if (destination == nullptr) return fail ("cannot read '" + a[0] + "'");
        if (source == nullptr)      return fail ("cannot read '" + a[1] + "'");

        // Only the draw is timed; the clip pointer stays null unless a clip= option was given.
        timed ([&] { t.drawImage (*destination, *source, hasClip ? &clip : nullptr, soft, bilinear, opacity); });

        if (! saveImage (*destination, a[2]))
            return fail ("cannot write '" + a[2] + "'");
        print ("width", juce::String (destination->width));
        print ("height", juce::String (destination->height));
        return 0;
    });

    // Arguments are the mask W and H, the transform (three entries), the mode, AMOUNT, an optional
    // soft and then the output path, which is always the last argument.
    static SxToolCommand xformMask ("xform-mask", "xform-mask W H CX,CY W,H ANGLE coverage|border AMOUNT [soft] OUT.png",
                                    [] (const Args& a)
    {
        const char* usage = "usage: xform-mask W H CX,CY W,H ANGLE coverage|border AMOUNT [soft] OUT.png";
        int w = 0, h = 0;
        float amount = 0.0f;
        SxTransform t;
        if (a.size() < 8 || ! parseInt (a[0], w) || ! parseInt (a[1], h) || ! parseTransform (a, 2, t)
             || (a[5] != "coverage" && a[5] != "border") || ! parseFloat (a[6], amount))
            return fail (usage);

        // soft is recognised only as a[7] of a nine-argument call; the size check then rejects
        // nine arguments whose a[7] is any other word.
        const bool soft = a.size() == 9 && a[7] == "soft";
        if (a.size() != (soft ? 9u : 8u))
            return fail (usage);

        // adopt takes ownership of the created image; create yields null for sizes outside the
        // limit, which is checked next.
        auto mask = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (w, h));
        if (mask == nullptr)
            return fail ("cannot make a " + a[0] + " x " + a[1] + " mask: sizes must be positive and at most "
                         + juce::String (sxMaxImagePixels) + " pixels in all");

        timed ([&]
        {
            // AMOUNT is parsed in both modes, but only the border mask uses it.
            if (a[5] == "coverage")
                t.renderCoverage (*mask, nullptr, soft);
            else
                t.renderBorderMask (*mask, amount, nullptr);
        });

        if (! saveGreyImage (*mask, a.back()))
            return fail ("cannot write '" + a.back() + "'");
        print ("width", juce::String (mask->width));
        print ("height", juce::String (mask->height));
        return 0;
    });

    static SxToolCommand polyclip ("polyclip", "polyclip difference|intersection|xor|union \"x,y x,y ...\" \"x,y ...\"",
                                   [] (const Args& a)
    {
        // Needs exactly three arguments: the operation, then the subject and clip contours, each
        // quoted as one argument.
        const int op = a.size() == 3 ? parseOperation (a[0]) : -1;
        std::vector<GpcVertex> subjectPoints, clipPoints;
        if (op < 0 || ! parseContour (a[1], subjectPoints) || ! parseContour (a[2], clipPoints))
            return fail ("usage: polyclip difference|intersection|xor|union \"x,y x,y ...\" \"x,y ...\"");

        GpcPolygon subject {}, clip {}, result {};
        // The vertex lists point into the vectors' storage, so the vectors must stay alive through
        // gpcAddContour.
        GpcVertexList s { (int) subjectPoints.size(), subjectPoints.data() };
        GpcVertexList c { (int) clipPoints.size(), clipPoints.data() };
        // The chain stops at the first failing step; subject and clip are freed right after,
        // whether or not clipping ran, and result is freed on both the error path and the success
        // path.
        const bool ok = gpcAddContour (&subject, &s, 0) && gpcAddContour (&clip, &c, 0)
                     && gpcPolygonClip (op, &subject, &clip, &result);
        gpcFreePolygon (&subject);
        gpcFreePolygon (&clip);

        if (! ok)
        {
            gpcFreePolygon (&result);
            return fail ("the polygons could not be clipped");
        }

        print ("contours", juce::String (result.numContours));
        for (int i = 0; i < result.numContours; ++i)
        {
            // Each output line starts with the contour's hole value, followed by its vertices as
            // x,y pairs.
            juce::String line (result.hole[i]);
            for (int v = 0; v < result.contours[i].numVertices; ++v)
                line << " " << juce::String (result.contours[i].vertices[v].x) << "," << juce::String (result.contours[i].vertices[v].y);
            print ("contour", line);
        }

        gpcFreePolygon (&result);
        return 0;
    });
}
