#include "ContentProcedures.h"

#include <cmath>

namespace content
{
    namespace
    {
        constexpr float pi = 3.14159265f;

        /** Smooth 1D noise along an edge, roughly -1..1. */
        std::vector<float> noiseAlong (Rng& rng, int n, float spacing, int octaves, float persistence)
        {
            std::vector<float> out ((size_t) n, 0.0f);
            float amplitude = 1.0f, total = 0.0f;

            for (int o = 0; o < octaves; ++o)
            {
                const float s = std::max (1.0f, spacing / (float) (1 << o));
                const int knots = (int) ((float) n / s) + 3;
                std::vector<float> lattice ((size_t) knots);

                for (auto& v : lattice)
                    v = rng.range (-1.0f, 1.0f);

                const float shift = rng.range (0.0f, 1.0f);

                for (int i = 0; i < n; ++i)
                {
                    const float t = (float) i / s + shift;
                    const int k = (int) t;
                    const float f = t - (float) k;
                    const float e = f * f * (3.0f - 2.0f * f);
                    out[(size_t) i] += amplitude * (lattice[(size_t) k] + (lattice[(size_t) k + 1] - lattice[(size_t) k]) * e);
                }

                total += amplitude;
                amplitude *= persistence;
            }

            for (auto& v : out)
                v /= total;

            return out;
        }

        /** How far the edge is eaten inwards at each position along one side (pixels). */
        std::vector<float> edgeProfile (Rng& rng, int n, const BorderRecipe& r, float scale)
        {
            const float k = r.roughness * scale;
            std::vector<float> off ((size_t) n, 0.0f);

            auto addNoise = [&] (float amount, float spacing, int octaves)
            {
                const auto v = noiseAlong (rng, n, spacing, octaves, 0.55f);

                for (int i = 0; i < n; ++i)
                    off[(size_t) i] += amount * v[(size_t) i];
            };

            switch (r.style)
            {
                case EdgeStyle::deckle:
                    addNoise (7.0f * k, 60.0f * k, 2);
                    addNoise (4.0f * k, 12.0f * k, 2);
                    addNoise (1.6f * scale, 3.5f * scale, 2);

                    for (auto& v : off)
                        v += 9.0f * k;
                    break;

                case EdgeStyle::torn:
                    // Narrow and fine: a broad wander would read as a bulge once the
                    // border is stretched to a long photograph.
                    addNoise (6.0f * k, 160.0f * k, 2);
                    addNoise (5.0f * k, 30.0f * k, 2);
                    addNoise (2.5f * scale, 6.0f * scale, 2);
                    addNoise (1.0f * scale, 1.8f * scale, 1);

                    for (auto& v : off)
                        v = 20.0f * k + v;
                    break;

                case EdgeStyle::scallop:
                {
                    const float wanted = (26.0f + 18.0f * r.roughness) * scale;
                    const int lobes = std::max (3, (int) std::lround ((float) n / wanted));
                    const float period = (float) n / (float) lobes;
                    const float depth = period * 0.2f;

                    for (int i = 0; i < n; ++i)
                        off[(size_t) i] = depth * (1.0f - std::pow (std::abs (std::sin (pi * (float) i / period)), 0.45f));

                    addNoise (0.8f * scale, 8.0f * scale, 2);
                    break;
                }

                case EdgeStyle::chipped:
                {
                    addNoise (1.0f * scale, 14.0f * scale, 2);
                    const int chips = 6 + rng.below (10);

                    for (int c = 0; c < chips; ++c)
                    {
                        const float centre = rng.range (0.0f, (float) n);
                        const float half = rng.range (3.0f, 24.0f) * k;
                        const float depth = half * rng.range (0.35f, 0.9f);
                        const int i0 = std::max (0, (int) (centre - half)), i1 = std::min (n - 1, (int) (centre + half));

                        for (int i = i0; i <= i1; ++i)
                        {
                            const float u = ((float) i - centre) / half;
                            const float bite = depth * std::sqrt (std::max (0.0f, 1.0f - u * u));
                            off[(size_t) i] = std::max (off[(size_t) i], bite * (0.85f + 0.3f * rng.uniform()));
                        }
                    }

                    for (auto& v : off)
                        v += 2.0f * scale;
                    break;
                }

                case EdgeStyle::rounded:
                    addNoise (0.9f * scale, 18.0f * scale, 2);
                    addNoise (0.4f * scale, 3.0f * scale, 1);

                    for (auto& v : off)
                        v += 1.5f * scale;
                    break;

                case EdgeStyle::trimmed:
                    // A guillotine cut: straight, with the slightest waver and nicks.
                    addNoise (0.5f * scale, 120.0f * scale, 2);
                    addNoise (0.35f * scale, 4.0f * scale, 1);

                    for (auto& v : off)
                        v += 1.0f * scale;
                    break;

                case EdgeStyle::frayed:
                    addNoise (3.5f * k, 90.0f * k, 2);
                    addNoise (2.0f * k, 10.0f * k, 2);
                    addNoise (1.0f * scale, 2.5f * scale, 1);

                    for (auto& v : off)
                        v += 6.0f * k;
                    break;
            }

            return off;
        }

        struct EdgeLook
        {
            float fuzz;             // pixel-scale raggedness of the edge
            float translucency;     // how thin (see-through) the paper gets at the very edge
            float band;             // width of that thin zone (pixels)
            float fibresPerPixel;   // fibres sticking out of the edge
            float coreLight;        // the lighter torn core of the sheet
            float cornerRadius;     // fraction of the side
        };

        EdgeLook lookFor (EdgeStyle style)
        {
            switch (style)
            {
                case EdgeStyle::deckle:  return { 1.4f, 0.35f, 6.0f, 0.22f, 0.10f, 0.004f };
                case EdgeStyle::torn:    return { 1.6f, 0.30f, 5.0f, 0.35f, 0.30f, 0.002f };
                case EdgeStyle::scallop: return { 0.5f, 0.10f, 2.5f, 0.02f, 0.05f, 0.006f };
                case EdgeStyle::chipped: return { 0.6f, 0.10f, 2.5f, 0.04f, 0.12f, 0.004f };
                // Corners small against the side: stretched 2:1 they must still read as
                // corners, not as the ends of an ellipse.
                case EdgeStyle::rounded: return { 0.5f, 0.10f, 2.5f, 0.03f, 0.05f, 0.016f };
                case EdgeStyle::frayed:  return { 2.2f, 0.40f, 6.0f, 0.45f, 0.12f, 0.004f };
                case EdgeStyle::trimmed: return { 0.4f, 0.05f, 1.5f, 0.0f, 0.02f, 0.002f };
            }

            return {};
        }
    }

    SxImageRgbaBytes makeBorder (const BorderRecipe& r, int w, int h, uint64_t seed)
    {
        // The same border is drawn in several shapes from one seed: whatever takes a
        // number of draws that depends on the size (the sides' wander, fibres along the
        // edges and over the sheet) draws from a generator of its own, so the corners,
        // folds and flakes come out the same in every shape.
        Rng rng (seed);
        Rng sides (rng.next()), edgeFibres (rng.next()), sheetFibres (rng.next());
        const float scale = (float) std::max (w, h) / 2000.0f;
        const auto look = lookFor (r.style);
        // Margins and frames take the same share of the area in every shape (the side of
        // the square of that area): measured on the long side they would weigh twice
        // as much across a 16:9 picture as across a square one. Tears, corners and the
        // paper's grain keep their size in pixels (scale).
        const float sheetSide = std::sqrt ((float) w * (float) h);
        const float margin = r.margin * sheetSide;

        const auto left = edgeProfile (sides, h, r, scale), right = edgeProfile (sides, h, r, scale);
        const auto top = edgeProfile (sides, w, r, scale), bottom = edgeProfile (sides, w, r, scale);
        const float cornerRadius = look.cornerRadius * (float) std::max (w, h);

        // A torn-away corner: a torn line across it.
        const int tornCorner = r.tornCorner ? rng.below (4) : -1;
        const float cutA = rng.range (50.0f, 120.0f) * scale + margin, cutB = rng.range (50.0f, 120.0f) * scale + margin;
        const auto cutNoise = noiseAlong (rng, 1024, 70.0f, 4, 0.5f);

        // A folded corner: a crease across another corner.
        const int foldCorner = r.dogEar ? (tornCorner + 1 + rng.below (3)) % 4 : -1;
        const float foldA = rng.range (60.0f, 120.0f) * scale + margin, foldB = rng.range (60.0f, 120.0f) * scale + margin;
        // The lengths of the cut and the fold, worked out once rather than at every pixel.
        const float cutLength = std::sqrt (cutA * cutA + cutB * cutB);
        const float foldLength = std::sqrt (foldA * foldA + foldB * foldB);

        Plane fuzz = whiteNoise (w, h, rng.next());
        blur (fuzz, 1.0f * scale, 2);
        Plane wearField = fractalNoise (w, h, 110.0f * scale, 4, 0.6f, rng.next(), false, 4);
        normalise ({ &fuzz, &wearField });

        // Distance inside the sheet (negative outside), before the fuzz.
        Plane distance (w, h, Plane::Unfilled {});

        for (int y = 0; y < h; ++y)
        {
            float* d = distance.row (y);

            for (int x = 0; x < w; ++x)
            {
                const float dl = (float) x - margin - left[(size_t) y];
                const float dr = (float) (w - 1) - margin - right[(size_t) y] - (float) x;
                const float dt = (float) y - margin - top[(size_t) x];
                const float db = (float) (h - 1) - margin - bottom[(size_t) x] - (float) y;
                const float dx = std::min (dl, dr), dy = std::min (dt, db);
                float v = std::min (dx, dy);

                if (dx < cornerRadius && dy < cornerRadius)
                {
                    const float ax = cornerRadius - dx, ay = cornerRadius - dy;
                    v = cornerRadius - std::sqrt (ax * ax + ay * ay);
                }

                if (tornCorner >= 0)
                {
                    // Corner-local coordinates: distance from the two sides of that corner.
                    const float cx = (tornCorner == 0 || tornCorner == 3) ? (float) x : (float) (w - 1 - x);
                    const float cy = (tornCorner < 2) ? (float) y : (float) (h - 1 - y);
                    // Line through (cutA, 0) and (0, cutB); positive on the sheet's side.
                    const float len = cutLength;
                    const float along = (cx * cutA - cy * cutB) / len;   // position along the cut
                    const int i = std::min (1023, std::max (0, (int) (along / len * 400.0f + 512.0f)));
                    const float cut = (cx * cutB + cy * cutA - cutA * cutB) / len
                                      - (6.0f * cutNoise[(size_t) i] + 2.0f) * scale;
                    v = std::min (v, cut);
                }

                d[x] = v;
            }
        }

        // Fibres sticking out of the edge, in an alpha plane of their own.
        Plane strays (w, h);
        {
            const int perSide[4] = { h, h, w, w };

            for (int side = 0; side < 4; ++side)
            {
                const int count = (int) ((float) perSide[side] * look.fibresPerPixel);

                for (int i = 0; i < count; ++i)
                {
                    auto& rng = edgeFibres;
                    const int t = rng.below (perSide[side]);
                    float x, y, angle;

                    switch (side)
                    {
                        case 0:  x = margin + left[(size_t) t] + 2.0f; y = (float) t; angle = pi; break;
                        case 1:  x = (float) (w - 1) - margin - right[(size_t) t] - 2.0f; y = (float) t; angle = 0.0f; break;
                        case 2:  x = (float) t; y = margin + top[(size_t) t] + 2.0f; angle = -pi * 0.5f; break;
                        default: x = (float) t; y = (float) (h - 1) - margin - bottom[(size_t) t] - 2.0f; angle = pi * 0.5f; break;
                    }

                    if (distance.at (std::min (w - 1, std::max (0, (int) x)), std::min (h - 1, std::max (0, (int) y))) < 0.0f)
                        continue;   // inside a torn corner

                    stroke (strays, rng, x, y, angle + rng.range (-0.8f, 0.8f), rng.range (2.0f, 6.0f) * scale,
                            rng.range (0.3f, 0.5f), rng.range (0.5f, 1.0f), 1.2f);
                }
            }
        }

        //------------------------------------------------------------------------------
        // The paper: its own tone with clouding, fibres and tooth.
        const float g = r.tone;
        ColourPlanes c (w, h, g * (1.0f + 0.05f * r.warmth), g * (1.0f + 0.005f * r.warmth), g * (1.0f - 0.10f * r.warmth));
        Plane light (w, h, Plane::Unfilled {});
        {
            Plane mottle = fractalNoise (w, h, 380.0f * scale, 5, 0.6f, rng.next(), false, 4);
            Plane formation = fractalNoise (w, h, 26.0f * scale, 3, 0.55f, rng.next(), false, 2);
            normalise ({ &mottle, &formation });
            Plane fibres (w, h);
            const int count = (int) ((float) w * (float) h / 700.0f);

            for (int i = 0; i < count; ++i)
            {
                auto& f = sheetFibres;
                stroke (fibres, f, f.range (0.0f, (float) w), f.range (0.0f, (float) h), f.range (0.0f, 2.0f * pi),
                        f.range (12.0f, 60.0f) * scale, f.range (0.3f, 0.6f),
                        (f.uniform() < 0.6f ? 1.0f : -1.0f) * f.range (0.4f, 1.0f), 0.6f);
            }

            for (size_t i = 0; i < light.v.size(); ++i)
                light.v[i] = 0.012f * mottle.v[i] + 0.015f * formation.v[i] + 0.035f * fibres.v[i];
        }

        Plane alpha (w, h, Plane::Unfilled {});   // every pixel is given its alpha below
        const float wearTone[3] = { 0.78f, 0.64f, 0.46f };
        const float wearWidth = 22.0f * scale;
        const float frameWidth = r.frameWidth * sheetSide;
        const float bevel = 5.0f * scale;
        // The clear rim where the scan was cropped: wide enough that the thumbnail's
        // corner pixel stays transparent, as on every other border.
        const float bedRim = 18.0f * scale;

        // Flakes of lost emulsion: small ragged patches, most of them near the edges.
        Plane chips = r.emulsionChips > 0 ? Plane (w, h) : Plane();

        for (int i = 0; i < r.emulsionChips; ++i)
        {
            const int side = rng.below (4);
            const float along = rng.uniform(), inward = margin + frameWidth + std::abs (rng.gauss()) * 40.0f * scale;
            const float x = side == 0 ? inward : side == 1 ? (float) (w - 1) - inward : along * (float) w;
            const float y = side == 2 ? inward : side == 3 ? (float) (h - 1) - inward : along * (float) h;
            const int bits = 2 + rng.below (6);

            for (int j = 0; j < bits; ++j)
                splat (chips, x + rng.gauss() * 5.0f * scale, y + rng.gauss() * 5.0f * scale,
                       rng.range (1.5f, 5.0f) * scale, rng.range (0.6f, 1.0f));
        }

        Plane bedTexture;

        if (r.frame == FrameKind::scanBed)
        {
            bedTexture = fractalNoise (w, h, 60.0f * scale, 4, 0.6f, rng.next(), false, 2);
            normalise (bedTexture);
        }

        for (int y = 0; y < h; ++y)
        {
            const float* d = distance.row (y);
            const float* f = fuzz.row (y);
            const float* wf = wearField.row (y);
            const float* s = strays.row (y);
            float* a = alpha.row (y);
            float* l = light.row (y);

            for (int x = 0; x < w; ++x)
            {
                const float e = d[x] + look.fuzz * f[x];
                float value = smoothStep (-0.9f, 0.9f, e);

                if (r.frame == FrameKind::scanBed && e < 0.0f)
                {
                    // Outside the sheet: the scanner's dark lid, the print's soft shadow
                    // on it, and only a thin clear rim where the scan was cropped.
                    const float rim = std::min (std::min ((float) x, (float) (w - 1 - x)), std::min ((float) y, (float) (h - 1 - y)));
                    const float shadow = expOrZero (e / (6.0f * scale));
                    const float bed = 0.075f + 0.012f * bedTexture.row (y)[x] - 0.04f * shadow;
                    c.mix (x, y, bed, bed, bed * 1.02f, 1.0f - value);
                    a[x] = std::max (value, smoothStep (bedRim, bedRim + 2.0f * scale, rim));
                    continue;
                }
                // The very edge is thinner paper: partly see-through, unevenly.
                const float thin = 1.0f - smoothStep (0.0f, look.band * scale, e);
                value *= 1.0f - look.translucency * thin * (0.7f + 0.3f * f[x]);
                value = std::max (value, std::min (1.0f, s[x]) * 0.85f);
                a[x] = value;

                // The scan was cropped with a thin clear rim, also where the sheet itself
                // reaches the edge of the scan.
                if (r.frame == FrameKind::scanBed)
                {
                    const float rim = std::min (std::min ((float) x, (float) (w - 1 - x)), std::min ((float) y, (float) (h - 1 - y)));
                    a[x] = std::min (a[x], smoothStep (bedRim, bedRim + 2.0f * scale, rim));
                }

                // Wear: yellowing and dirt creeping in from the edge, uneven.
                const float reach = wearWidth * (1.0f + 0.45f * wf[x]);
                const float wear = r.edgeWear * (1.0f - smoothStep (0.0f, std::max (4.0f, reach), e));

                if (wear > 0.001f)
                    c.tint (x, y, wearTone[0], wearTone[1], wearTone[2], std::min (1.0f, wear * (0.8f + 0.2f * wf[x])));

                // Torn paper shows its lighter core along the break.
                const float core = look.coreLight * (1.0f - smoothStep (1.0f, (3.0f + 1.5f * f[x]) * scale, e));

                if (core > 0.001f)
                    c.mix (x, y, 0.93f, 0.91f, 0.86f, core);

                if (s[x] > 0.0f && e < 0.0f)
                    c.mix (x, y, 0.90f, 0.88f, 0.83f, std::min (1.0f, s[x]) * 0.5f);

                if (r.frame == FrameKind::whiteMargin && e > 0.0f)
                {
                    // The unexposed margin: a clean white band, the picture's edge a
                    // crisp line inside it.
                    const float band = 1.0f - smoothStep (frameWidth - 1.2f * scale, frameWidth + 1.2f * scale, e);
                    c.mix (x, y, r.frameColour[0], r.frameColour[1], r.frameColour[2], band * 0.85f);
                    l[x] -= 0.05f * expOrZero (-std::pow ((e - frameWidth) / (1.5f * scale), 2.0f));
                }
                else if (r.frame == FrameKind::mount && e > 0.0f)
                {
                    // The card: its own colour out to the bevelled window, the bevel a
                    // light cut strip, the print a little shaded just inside it.
                    const float card = 1.0f - smoothStep (frameWidth - 0.8f * scale, frameWidth + 0.8f * scale, e);
                    const float cut = smoothStep (frameWidth - bevel, frameWidth - bevel + 1.0f * scale, e) * card;
                    c.mix (x, y, r.frameColour[0], r.frameColour[1], r.frameColour[2], card * (1.0f - cut));
                    c.mix (x, y, 0.93f, 0.91f, 0.86f, cut);
                    const float inside = e - frameWidth;

                    if (inside > 0.0f)
                        l[x] -= 0.10f * expOrZero (-inside / (4.0f * scale));
                }

                if (r.emulsionChips > 0 && chips.row (y)[x] > 0.3f && e > 1.0f)
                {
                    // Where the emulsion flaked off, the bare paper base shows, lighter.
                    const float flake = smoothStep (0.3f, 0.55f, chips.row (y)[x]);
                    c.mix (x, y, 0.95f, 0.94f, 0.90f, flake);
                    l[x] += 0.02f * flake;
                }

                // A lighter printed margin inside the edge, as old prints have.
                if (r.printFrame != 0.0f)
                {
                    const float inset = margin + 0.055f * sheetSide;
                    const float fx = std::min ((float) x - inset, (float) (w - 1) - inset - (float) x);
                    const float fy = std::min ((float) y - inset, (float) (h - 1) - inset - (float) y);
                    const float frame = 1.0f - smoothStep (-2.5f, 2.5f, std::min (fx, fy));
                    l[x] += r.printFrame * frame * 0.10f;
                }

                // The folded corner: a crease line, the flap slightly darker.
                if (foldCorner >= 0)
                {
                    const float cx = (foldCorner == 0 || foldCorner == 3) ? (float) x : (float) (w - 1 - x);
                    const float cy = (foldCorner < 2) ? (float) y : (float) (h - 1 - y);
                    const float len = foldLength;
                    const float u = (cx * foldB + cy * foldA - foldA * foldB) / len;   // negative on the flap

                    if (u < 0.0f)
                        l[x] -= 0.03f;

                    const float sline = u / (2.2f * scale);
                    l[x] += 0.10f * sline * expOrZero (-0.5f * sline * sline) - 0.05f * expOrZero (-sline * sline);
                }
            }
        }

        c.applyLight (light);

        return toImage (c, alpha);
    }
}
