/*
 * Registers subcommands that drive the stroke, brush, curve and tracing code from the command line
 * and print measurements as key/value lines. Scene-based commands read a JSON description through
 * readScene into a StrokeScene, whose defaults hold for every key left out, then render it or save
 * its strokes as a stroke file; stroke-load prints such a file back. The option helpers scan the
 * argument list for a name followed by its value, so options may sit anywhere after the positional
 * arguments. Timed sections wrap the library call being measured, and seedRandomFloat receives the
 * seed before rendering that uses randomness.
 */
#include "SxToolCommon.h"
#include "core/storage/SxJson.h"
#include "SxToolPgm.h"

#include "core/geometry/SxPointList.h"
#include "core/util/SxRandom.h"
#include "drawing/strokes/SxBezierCurve.h"
#include "drawing/strokes/SxBitmapTracing.h"
#include "drawing/strokes/SxBrush.h"
#include "drawing/strokes/SxPainterlyStrokes.h"
#include "drawing/strokes/SxStrokeFile.h"
#include "drawing/strokes/SxStrokeRendering.h"

#include <cmath>

// Subcommands over the drawing library's strokes, brushes, curves and tracing.
namespace sxtool
{
    namespace
    {
        //==============================================================================
        // Stroke descriptions in JSON:
        // { "width": W, "height": H, "brush": "pencil" | "soft" | "wet", "diameter": D,
        //   "background": [r, g, b, a], "strength": S, "pickup": P, "opacityFactor": F,
        //   "strokes": [ { "points": [[x, y], [x, y, pressure] ...], "width": D,
        //                  "colour": [r, g, b, a], "opacity": O, "style": 0 | 1, "softness": S } ] }
        // Every number is checked before it is used: sizes are whole pixels the image
        // sizes allow, colour parts 0..255, the style 0 or 1, every other number and
        // every point coordinate finite and within +-maxSceneValue. Anything else is
        // refused with a message.

        constexpr double maxSceneValue = 1.0e6;

        // Fewer than three entries, or a non-array, keeps the fallback. Each entry that is no
        // number within 0..255 becomes 0 instead of failing, fractions truncate (12.7 gives 12),
        // and a missing fourth entry becomes 255. The fourth entry goes first in the SxPixel brace
        // list, so [10, 20, 30] builds { 255, 10, 20, 30 }.
        SxPixel colourFrom (const juce::var& v, SxPixel fallback)
        {
            if (auto* a = v.getArray(); a != nullptr && a->size() >= 3)
            {
                auto byte = [&] (int i)
                {
                    double v = 0;
                    return (uint8_t) (SxJson::toNumber ((*a)[i], 0.0, 255.0, v) ? (int) v : 0);
                };
                return SxPixel { a->size() >= 4 ? byte (3) : (uint8_t) 255, byte (0), byte (1), byte (2) };
            }

            return fallback;
        }

        /** The number under the key (the fallback when absent); false when it is no
            finite number within +-maxSceneValue. */
        bool floatFrom (const juce::var& object, const char* key, float& out)
        {
            // An absent key leaves out unchanged, so callers pre-load the default; a present but
            // bad value returns false and also leaves out unchanged.
            const auto v = object.getProperty (key, juce::var());
            double d = 0;

            if (v.isVoid())
                return true;

            if (! SxJson::toNumber (v, -maxSceneValue, maxSceneValue, d))
                return false;

            out = (float) d;
            return true;
        }

        // Defaults used for every key the JSON omits: a 400 x 300 white canvas, a pencil brush of
        // diameter 10, strength 1, pickup 0.02 and opacity factor 1.
        struct StrokeScene
        {
            int width = 400, height = 300;
            juce::String brush = "pencil";
            float diameter = 10.0f, strength = 1.0f, pickup = 0.02f, opacityFactor = 1.0f;
            SxPixel background { 255, 255, 255, 255 };
            std::vector<SxStroke> strokes;
        };

        bool readScene (const juce::String& path, StrokeScene& scene, juce::String& error)
        {
            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));

            juce::var json;

            // The parse is capped at sxMaxStrokeFileBytes; the comma expression sets error and
            // returns false in one statement, as the lambda below does.
            if (const auto status = SxJson::parseFile (file, json, sxMaxStrokeFileBytes); status.failed())
                return (error = "cannot read '" + path + "': " + status.getErrorMessage()), false;

            if (! json.isObject())
                return (error = "'" + path + "' is not a JSON object"), false;

            const auto wrong = [&] (const juce::String& what) { return (error = "'" + path + "': " + what), false; };

            // A side is overwritten only when present; the key's first letter picks the field, and
            // toInt bounds it to 1..1048576 before sxIsValidImageSize checks the pair.
            for (auto* side : { "width", "height" })
                if (json.hasProperty (side) && ! SxJson::toInt (json.getProperty (side, {}), 1, 1 << 20, side[0] == 'w' ? scene.width : scene.height))
                    return wrong ("width and height must be positive and not too large");

            // The brush name is taken as text without checking here; stroke-render rejects unknown
            // names later.
            scene.brush = json.getProperty ("brush", scene.brush).toString();

            if (! floatFrom (json, "diameter", scene.diameter) || ! floatFrom (json, "strength", scene.strength)
                 || ! floatFrom (json, "pickup", scene.pickup) || ! floatFrom (json, "opacityFactor", scene.opacityFactor))
                return wrong ("a number is not finite or beyond +-1e6");

            scene.background = colourFrom (json.getProperty ("background", {}), scene.background);

            // This applies the image-size rule to the pair, also covering the defaults when
            // neither side is given.
            if (! sxIsValidImageSize (scene.width, scene.height))
                return wrong ("width and height must be positive and not too large");

            // A missing or non-array "strokes" leaves the scene with no strokes rather than
            // failing.
            if (auto* strokes = json.getProperty ("strokes", {}).getArray())
            {
                for (auto& s : *strokes)
                {
                    SxStroke stroke;
                    // Each stroke starts from the scene diameter and opacity and softness of 1, so
                    // a stroke object may omit any of them.
                    float diameter = scene.diameter;
                    stroke.mOpacity = 1.0f;
                    stroke.mSoftness = 1.0f;

                    if (! floatFrom (s, "width", diameter) || ! floatFrom (s, "opacity", stroke.mOpacity)
                         || ! floatFrom (s, "softness", stroke.mSoftness))
                        return wrong ("a stroke's number is not finite or beyond +-1e6");

                    stroke.mDiameter = clampStrokeDiameter (diameter, scene.diameter);
                    // Stroke colour has its own fallback, separate from the white background
                    // default.
                    stroke.mColor = colourFrom (s.getProperty ("colour", {}), SxPixel { 255, 0, 0, 0 });

                    // style is replaced only when present; toInt restricts it to 0 or 1.
                    if (s.hasProperty ("style") && ! SxJson::toInt (s.getProperty ("style", 0), 0, 1, stroke.strokeStyle))
                        return wrong ("a stroke's style must be 0 or 1");

                    // Point entries that are not arrays of at least two items are skipped
                    // silently, while a bad number in a kept entry fails the whole scene; items
                    // beyond the third are ignored.
                    if (auto* points = s.getProperty ("points", {}).getArray())
                        for (auto& p : *points)
                            if (auto* xy = p.getArray(); xy != nullptr && xy->size() >= 2)
                            {
                                double v[3] = { 0, 0, 0 };

                                for (int k = 0; k < juce::jmin (3, xy->size()); ++k)
                                    if (! SxJson::toNumber ((*xy)[k], -maxSceneValue, maxSceneValue, v[k]))
                                        return wrong ("a point is not finite or beyond +-1e6");

                                SxPoint point ((float) v[0], (float) v[1]);

                                // The third value, the pressure, goes into aux1 only when given;
                                // otherwise aux1 keeps whatever SxPoint's constructor set.
                                if (xy->size() >= 3)
                                    point.aux1 = (float) v[2];

                                stroke.mLine.push_back (point);
                            }

                    scene.strokes.push_back (std::move (stroke));
                }
            }

            return true;
        }

        int countPoints (const std::vector<SxStroke>& strokes)
        {
            int64_t n = 0;

            for (auto& s : strokes)
                n += (int64_t) s.mLine.size();

            return (int) n;
        }

        juce::String colourText (SxPixel c)
        {
            return juce::String (c.r) + "," + juce::String (c.g) + "," + juce::String (c.b) + "," + juce::String (c.a);
        }

        bool findOption (const Args& a, const char* name, juce::String& value)
        {
            // Stops one short of the end so a matched name always has a following value; the first
            // occurrence wins, and a name in last position counts as absent.
            for (size_t i = 0; i + 1 < a.size(); ++i)
                if (a[i] == name)
                {
                    value = a[i + 1];
                    return true;
                }

            return false;
        }

        bool hasFlag (const Args& a, const char* name)
        {
            // Matches the exact argument anywhere in the list, including where it stands as
            // another option's value.
            return std::find (a.begin(), a.end(), juce::String (name)) != a.end();
        }

        /** An integer option; true when absent (value kept) or well-formed. */
        bool intOption (const Args& a, const char* name, int& value)
        {
            juce::String text;
            // A present but unparsable value fails; a name with nothing after it is treated as
            // absent and keeps the default.
            return ! findOption (a, name, text) || parseInt (text, value);
        }

        bool floatOption (const Args& a, const char* name, float& value)
        {
            juce::String text;
            return ! findOption (a, name, text) || parseFloat (text, value);
        }
    }

    //==============================================================================
    static SxToolCommand dab ("dab", "dab DIAMETER SOFTNESS OPACITY OUT.pgm", [] (const Args& a)
    {
        float diameter, softness, opacity;

        if (a.size() != 4 || ! parseFloat (a[0], diameter) || ! parseFloat (a[1], softness) || ! parseFloat (a[2], opacity))
            return fail ("usage: dab DIAMETER SOFTNESS OPACITY OUT.pgm");

        // Only the diameter is range-checked; softness and opacity go to SxBrush as parsed.
        if (diameter < 0.0f || diameter > sxMaxBrushDiameter)
            return fail ("diameter must be 0.." + juce::String (sxMaxBrushDiameter));

        SxBrush brush (diameter, softness, opacity);
        timed ([&] { brush.createDab(); });
        // The dab is built by createDab before getDab reads it; the centre printed below is the
        // pixel at width / 2, height / 2, e.g. (10, 10) for a 21 x 21 dab.
        const auto* image = brush.getDab (1.0f, 0.0f);

        if (! writePgm (*image, a[3]))
            return fail ("cannot write '" + a[3] + "'");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        print ("centre", juce::String (image->getValue (image->width / 2, image->height / 2)));
        return 0;
    });

    static SxToolCommand strokeRender ("stroke-render", "stroke-render IN.json OUT.png --mask|--colour [--seed N]",
                                       [] (const Args& a)
    {
        const char* usage = "usage: stroke-render IN.json OUT.png --mask|--colour [--seed N]";
        int seed = 1;
        const bool mask = hasFlag (a, "--mask"), colour = hasFlag (a, "--colour");

        // mask == colour rejects both flags together or neither; IN and OUT are a[0] and a[1], so
        // at least three arguments are needed.
        if (a.size() < 3 || mask == colour || ! intOption (a, "--seed", seed))
            return fail (usage);

        StrokeScene scene;
        juce::String error;

        if (! readScene (a[0], scene, error))
            return fail (error);

        print ("strokes", juce::String ((int) scene.strokes.size()));

        if (mask)
        {
            SxImageAlphaByte target (scene.width, scene.height);

            // The mask renderer stamps points as they are: space them at a tenth of the dab.
            for (auto& s : scene.strokes)
                s.mLine = resamplePoints (s.mLine, juce::jmax (1.0f, s.mDiameter * 0.1f));

            // Spacing is the larger of 1 and a tenth of the diameter, so a 30-pixel stroke gets a
            // point every 3 pixels and a 5-pixel one every 1 rather than 0.5. Points are counted
            // after this resampling, unlike the colour branch, which counts them as read.
            print ("points", juce::String (countPoints (scene.strokes)));
            timed ([&] { renderStrokesIntoMask (target, scene.strokes); });

            int64_t covered = 0;
            // covered counts the non-zero mask bytes over all width x height pixels.
            for (size_t i = 0; i < (size_t) target.width * (size_t) target.height; ++i)
                covered += target.data[i] != 0;

            print ("covered", juce::String (covered));
            return saveGreyImage (target, a[1]) ? 0 : fail ("cannot write '" + a[1] + "'");
        }

        SxImageRgbaBytes image (scene.width, scene.height);
        // The canvas is filled with the background before any stroke; the mask branch has no
        // background.
        image.fill (scene.background.toWord());
        print ("points", juce::String (countPoints (scene.strokes)));
        // The shared random source is seeded just before rendering; wet painting also receives the
        // seed as an argument.
        seedRandomFloat (seed);

        // Each brush gets a dab of the scene diameter built before the timed section, so only
        // stroke drawing is timed. strength reaches only the pencil renderer, opacityFactor and
        // pickup only wet painting.
        if (scene.brush == "pencil")
        {
            SxPencilBrush brush (scene.diameter, 1.0f, 1.0f);
            brush.createDab();
            timed ([&] { renderPencilStrokes (image, scene.strokes, brush, scene.strength, nullptr, 1.0f, true); });
        }
        else if (scene.brush == "soft")
        {
            SxBrush brush (scene.diameter, 1.0f, 1.0f);
            brush.createDab();
            timed ([&] { renderBrushStrokes (image, scene.strokes, brush, true); });
        }
        else if (scene.brush == "wet")
        {
            SxBrush brush (scene.diameter, 1.0f, 1.0f);
            brush.createDab();
            timed ([&] { paintStrokesWet (image, scene.strokes, brush, scene.opacityFactor, seed, true, scene.pickup); });
        }
        else
        {
            // An unknown brush name is caught only here, after the canvas has been filled and the
            // counts printed.
            return fail ("unknown brush '" + scene.brush + "' (pencil, soft or wet)");
        }

        return saveImage (image, a[1]) ? 0 : fail ("cannot write '" + a[1] + "'");
    });

    static SxToolCommand strokeSave ("stroke-save", "stroke-save IN.json OUT.xml", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: stroke-save IN.json OUT.xml");

        StrokeScene scene;
        juce::String error;

        if (! readScene (a[0], scene, error))
            return fail (error);

        // Only the stroke list is passed, so the scene's size, brush and background are not
        // written.
        if (! saveStrokeListToFile (scene.strokes, juce::File::getCurrentWorkingDirectory().getChildFile (a[1])))
            return fail ("cannot write '" + a[1] + "'");

        print ("strokes", juce::String ((int) scene.strokes.size()));
        print ("points", juce::String (countPoints (scene.strokes)));
        return 0;
    });

    static SxToolCommand strokeLoad ("stroke-load", "stroke-load IN.xml", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: stroke-load IN.xml");

        std::vector<SxStroke> strokes;
        juce::String error;

        // loadStrokeListFromFile fills error itself, and it is printed unchanged.
        if (! loadStrokeListFromFile (strokes, juce::File::getCurrentWorkingDirectory().getChildFile (a[0]), error))
            return fail (error);

        print ("strokes", juce::String ((int) strokes.size()));

        for (size_t i = 0; i < strokes.size(); ++i)
        {
            const auto& s = strokes[i];
            // Keys are prefixed "stroke0.", "stroke1." and so on; each point prints as x,y,aux1.
            const auto prefix = "stroke" + juce::String ((int) i) + ".";
            print (prefix + "points", juce::String ((int) s.mLine.size()));
            print (prefix + "colour", colourText (s.mColor));
            print (prefix + "opacity", juce::String (s.mOpacity));
            print (prefix + "diameter", juce::String (s.mDiameter));
            print (prefix + "softness", juce::String (s.mSoftness));
            print (prefix + "style", juce::String (s.strokeStyle));

            for (size_t k = 0; k < s.mLine.size(); ++k)
                print (prefix + "point" + juce::String ((int) k),
                       juce::String (s.mLine[k].x) + "," + juce::String (s.mLine[k].y) + "," + juce::String (s.mLine[k].aux1));
        }

        return 0;
    });

    static SxToolCommand trace ("trace", "trace IN.pgm [--low L --high H] [--turdsize T] [--smoothing S] [--fill OUT.pgm]",
                                [] (const Args& a)
    {
        const char* usage = "usage: trace IN.pgm [--low L --high H] [--turdsize T] [--smoothing S] [--fill OUT.pgm]";
        // low -1, high 255 and turdsize 2 are passed through unchanged when their options are
        // absent.
        int low = -1, high = 255, turdsize = 2;
        float smoothing = 0.0f;

        if (a.empty() || ! intOption (a, "--low", low) || ! intOption (a, "--high", high)
             || ! intOption (a, "--turdsize", turdsize) || ! floatOption (a, "--smoothing", smoothing))
            return fail (usage);

        std::unique_ptr<SxImageAlphaByte> mask;
        juce::String error;

        if (! readPgm (a[0], mask, error))
            return fail (error);

        std::vector<SxBezierCurve> curves;
        bool ok = false;
        // smoothing plays no part in the curve tracing; it only reaches the fill below.
        timed ([&] { ok = traceMaskToCurveList (curves, *mask, turdsize, low, high); });

        if (! ok)
            return fail ("tracing failed");

        print ("width", juce::String (mask->width));
        print ("height", juce::String (mask->height));
        print ("paths", juce::String ((int) curves.size()));

        // Each path prints "+ " or "- " from positivePath, followed by its point count.
        for (size_t i = 0; i < curves.size(); ++i)
            print ("path" + juce::String ((int) i), juce::String (curves[i].positivePath ? "+ " : "- ")
                                                     + juce::String ((int) curves[i].points.size()));

        juce::String fillPath;

        if (findOption (a, "--fill", fillPath))
        {
            // The fill traces the mask again with the same thresholds plus smoothing, into a new
            // image of the mask's size.
            SxImageAlphaByte filled (mask->width, mask->height);

            if (! traceMaskAndFill (*mask, filled, turdsize, low, high, smoothing))
                return fail ("filling failed");

            if (! writePgm (filled, fillPath))
                return fail ("cannot write '" + fillPath + "'");
        }

        return 0;
    });

    static SxToolCommand bezierFlatten ("bezier-flatten", "bezier-flatten SAMPLES [--closed] X,Y[,H1X,H1Y,H2X,H2Y] ...",
                                        [] (const Args& a)
    {
        const char* usage = "usage: bezier-flatten SAMPLES [--closed] X,Y[,H1X,H1Y,H2X,H2Y] ...   (SAMPLES per span, 1..10000)";
        float samples = 0.0f;

        // SAMPLES must be above 0 and at most 10000; fractional counts such as 2.5 pass this
        // check.
        if (a.size() < 2 || ! parseFloat (a[0], samples) || samples <= 0.0f || samples > 10000.0f)
            return fail (usage);

        SxBezierCurve curve;

        for (size_t i = 1; i < a.size(); ++i)
        {
            // --closed may appear anywhere among the points and only sets the closed flag.
            if (a[i] == "--closed")
            {
                curve.closed = true;
                continue;
            }

            auto parts = juce::StringArray::fromTokens (a[i], ",", {});
            std::vector<float> v ((size_t) parts.size());

            for (int k = 0; k < parts.size(); ++k)
                if (! parseFloat (parts[k], v[(size_t) k]))
                    return fail ("not a point '" + a[i] + "'; " + usage);

            // Only two or six numbers form a point; parsing runs first, so a non-number is
            // reported before a wrong count.
            if (v.size() != 2 && v.size() != 6)
                return fail ("not a point '" + a[i] + "'; " + usage);

            SxBezierPoint p;
            p.mAnchor = SxPoint (v[0], v[1]);
            // With X,Y alone both handles sit on the anchor.
            p.mHandle1 = v.size() == 6 ? SxPoint (v[2], v[3]) : p.mAnchor;
            p.mHandle2 = v.size() == 6 ? SxPoint (v[4], v[5]) : p.mAnchor;
            curve.points.push_back (p);
        }

        SxPointList out;
        timed ([&] { curve.flatten (out, samples); });
        // The span count comes from getNumSegments after flattening, and the printed points are
        // whatever flatten appended to out.
        print ("spans", juce::String (curve.getNumSegments()));
        print ("points", juce::String ((int) out.size()));

        for (size_t i = 0; i < out.size(); ++i)
            print ("point" + juce::String ((int) i), juce::String (out[i].x) + "," + juce::String (out[i].y));

        return 0;
    });

    static SxToolCommand painterly ("painterly",
                                    "painterly IN.png OUT.png --pattern 0|1|7|9|outlines|sketch|hatching|outline --seed S"
                                    " [--count N] [--length L] [--jitter J] [--diameter D]",
                                    [] (const Args& a)
    {
        const char* usage = "usage: painterly IN.png OUT.png --pattern 0|1|7|9|outlines|sketch|hatching|outline --seed S"
                            " [--count N] [--length L] [--jitter J] [--diameter D]";
        juce::String pattern;
        int seed = 0, count = 400;
        float length = 30.0f, jitter = 0.5f, diameter = 3.0f;

        // --pattern is required while every other option keeps its default; the diameter must lie
        // in (0, 200].
        if (a.size() < 4 || ! findOption (a, "--pattern", pattern) || ! intOption (a, "--seed", seed)
             || ! intOption (a, "--count", count) || ! floatOption (a, "--length", length)
             || ! floatOption (a, "--jitter", jitter) || ! floatOption (a, "--diameter", diameter)
             || diameter <= 0.0f || diameter > 200.0f)
            return fail (usage);

        int type = 0;
        // Any integer pattern goes to generateStrokePattern as its type; only text patterns are
        // checked by name.
        const bool numeric = parseInt (pattern, type);

        if (! numeric && pattern != "outlines" && pattern != "sketch" && pattern != "hatching" && pattern != "outline")
            return fail ("unknown pattern '" + pattern + "'; " + usage);

        auto source = loadImage (a[0]);

        if (source == nullptr)
            return fail ("cannot read '" + a[0] + "'");

        std::vector<SxStroke> strokes;
        SxPencilBrush brush (diameter, 1.0f, 1.0f);
        brush.createDab();

        SxImageRgbaBytes canvas (source->width, source->height);
        // Every byte of the canvas is set to 255 before the strokes are drawn on it.
        canvas.fill (0xffffffffu);
        seedRandomFloat (seed);

        timed ([&]
        {
            // count is clamped to 1..100 for hatching and outline, so the default 400 becomes 100;
            // the numeric patterns get it unclamped.
            if (numeric)
                generateStrokePattern (*source, nullptr, type, count, seed, length, jitter, diameter, 0.0f, brush, strokes,
                                       360.0f, false, true, SxPixel { 255, 0, 0, 0 });
            else if (pattern == "outlines")
                strokesFromImageOutlines (*source, strokes, 1.0f, 0.5f, 10.0f);
            else if (pattern == "sketch")
                sketchStrokesFromImage (*source, strokes, 10.0f, 1.0f, 0.5f, 10.0f);
            else if (pattern == "hatching")
                pencilHatchingStrokes (*source, strokes, juce::jlimit (1, 100, count), seed, 10.0f, brush);
            else if (pattern == "outline")
                outlineHatchingAtWorkingSize (*source, strokes, juce::jlimit (1, 100, count), seed, diameter,
                                              SxPixel { 255, 40, 40, 40 }, 0.3f);

            // The stroke count is printed inside the timed section, and rendering the generated
            // strokes is timed together with their generation.
            print ("strokes", juce::String ((int) strokes.size()));
            renderPencilStrokes (canvas, strokes, brush, 1.0f, nullptr, 1.0f, true);
        });

        print ("width", juce::String (canvas.width));
        print ("height", juce::String (canvas.height));
        return saveImage (canvas, a[1]) ? 0 : fail ("cannot write '" + a[1] + "'");
    });
}
