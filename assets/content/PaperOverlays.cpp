/*
 * Draws an aged-paper overlay as an RGB image. makeOverlay starts from the recipe's paper colour
 * and keeps a separate light plane, then layers its effects in a fixed order: yellowing and
 * clouding, tooth and fibres, stains, tide rings, foxing, scratches and hairs, creases and
 * crinkles, grunge and thumb marks. At the end each colour channel is multiplied by 1 + light and
 * given a little noise. Every random choice comes from one Rng seeded with the seed and drawn in
 * sequence, so adding, removing or reordering a draw changes every later effect. A wear weight
 * computed first from edge nearness scales most of the damage, so the recipe's clean amount spares
 * the middle.
 */
#include "ContentProcedures.h"

#include <cmath>

namespace content
{
    namespace
    {
        // Used for angles and as the period that RingWobble::at wraps around.
        constexpr float twoPi = 6.2831853f;

        /** A closed wobble around a circle: radius factor per angle, 1 on average. */
        struct RingWobble
        {
            // Starts with 48 uniform draws in -1..1, smooths them twice with a 1-2-1 kernel whose
            // indices wrap so the ring stays closed, and maps each to 1 + v * amount. Smoothing
            // only averages, so with amount 0.1 every factor stays within 0.9..1.1.
            RingWobble (Rng& rng, float amount)
            {
                for (auto& v : values)
                    v = rng.range (-1.0f, 1.0f);

                for (int pass = 0; pass < 2; ++pass)
                {
                    // Each pass reads from a copy so that every value is averaged from the
                    // previous pass; smoothing in place would feed already-updated neighbours
                    // forward.
                    float copy[count];
                    std::copy (values, values + count, copy);

                    for (int i = 0; i < count; ++i)
                        values[i] = (copy[(i + count - 1) % count] + 2.0f * copy[i] + copy[(i + 1) % count]) * 0.25f;
                }

                for (auto& v : values)
                    v = 1.0f + v * amount;
            }

            // Turns the angle into a fractional table position and interpolates linearly between
            // neighbouring entries, wrapping from the last entry back to the first.
            float at (float angle) const noexcept
            {
                float t = angle / twoPi * (float) count;
                // Brings negative positions into 0..count, since callers pass atan2 results in
                // -pi..pi; for example -pi/2 gives t = -12, which becomes 36.
                t -= std::floor (t / (float) count) * (float) count;
                // The modulo keeps i inside the table if rounding leaves t exactly at count.
                const int i = (int) t % count;
                const float f = t - std::floor (t);
                return values[i] + (values[(i + 1) % count] - values[i]) * f;
            }

            static constexpr int count = 48;
            float values[count];
        };

        /** A slightly wandering line across the sheet and its shading profile. */
        struct Crease
        {
            // The direction comes from cos and sin of one angle in makeCrease, so it has unit
            // length.
            float px, py, dx, dy;       // a point and the unit direction
            float halfLength;           // along the direction from the point
            float width, strength, lineDark;
            // Sideways offsets of the fold line, sampled evenly from one end to the other;
            // applyCrease reads entries 0 to 63.
            float wobble[64];
        };

        // Visits a padded bounding box and, for each pixel, measures how far it lies along the
        // crease and how far it sits off the wobbling line. It skips pixels past the ends or
        // beyond reach, then adds a two-sided flank and a broad bend to light and tints a narrow
        // dirt core into c. Afterwards it scatters light flecks, drawing further from rng.
        void applyCrease (ColourPlanes& c, Plane& light, const Crease& k, Rng& rng)
        {
            const int w = light.width, h = light.height;
            const float nx = -k.dy, ny = k.dx;
            // Pixels farther than this from the line are left alone; for example width 3 gives 64
            // pixels, which is wider than the bend term's own scale of 18.
            const float reach = k.width * 8.0f + 40.0f;
            // Bounding box of the segment, padded.
            const float ex = k.dx * k.halfLength, ey = k.dy * k.halfLength;
            // The box is clamped to the image, so a crease longer than the sheet only shades the
            // part inside it.
            const int x0 = std::max (0, (int) (std::min (k.px - ex, k.px + ex) - reach));
            const int x1 = std::min (w - 1, (int) (std::max (k.px - ex, k.px + ex) + reach));
            const int y0 = std::max (0, (int) (std::min (k.py - ey, k.py + ey) - reach));
            const int y1 = std::min (h - 1, (int) (std::max (k.py - ey, k.py + ey) + reach));
            const float dirtTone[3] = { 0.80f, 0.72f, 0.60f };

            for (int y = y0; y <= y1; ++y)
            {
                float* l = light.row (y);

                for (int x = x0; x <= x1; ++x)
                {
                    const float rx = (float) x - k.px, ry = (float) y - k.py;
                    const float along = rx * k.dx + ry * k.dy;

                    if (std::abs (along) > k.halfLength)
                        continue;

                    // Wobble of the fold line and fading towards its ends.
                    const float t = (along / k.halfLength * 0.5f + 0.5f) * 62.0f;
                    // along in -halfLength..halfLength maps to t in 0..62, so i + 1 never goes
                    // past entry 63; min guards t landing exactly on 62.
                    const int i = std::min (62, (int) t);
                    const float f = t - (float) i;
                    const float wob = k.wobble[i] + (k.wobble[i + 1] - k.wobble[i]) * f;
                    // (nx, ny) is the direction turned by a quarter turn, so u is the signed
                    // sideways distance from the wobbled line.
                    const float u = rx * nx + ry * ny - wob;

                    if (std::abs (u) > reach)
                        continue;

                    const float ends = smoothStep (k.halfLength, k.halfLength * 0.7f, std::abs (along));
                    // s * exp(-s*s/2) is odd, so one flank brightens and the other darkens; it
                    // peaks at |s| = 1 with about 0.36. The random sign of strength decides which
                    // side catches the light.
                    const float s = u / k.width;
                    // One flank catches the light, the other falls into shade; a broad
                    // soft bend around it and a thin dark line of dirt in the fold.
                    const float flank = s * expOrZero (-0.5f * s * s) * 0.6f;
                    const float bend = (u / (k.width * 6.0f)) * expOrZero (-0.5f * (u / (k.width * 6.0f)) * (u / (k.width * 6.0f)));
                    // The dirt core does not scale with the image: at u = 1 pixel it is already
                    // down to about 0.33.
                    const float core = expOrZero (-(u * u) / 0.9f);
                    l[x] += ends * (k.strength * (flank + 0.35f * bend));

                    const float dirt = ends * k.lineDark * core;

                    if (dirt > 0.001f)
                        c.tint (x, y, dirtTone[0], dirtTone[1], dirtTone[2], dirt);
                }
            }

            // Broken fibres along the fold show as small light flecks.
            const int flecks = (int) (k.halfLength * 0.08f);

            // One fleck per 12.5 pixels of half-length, so a 2000-pixel half-length gives 160. The
            // flecks sit on the straight line, without the wobble, and spread sideways by a
            // Gaussian of 0.4 widths.
            for (int i = 0; i < flecks; ++i)
            {
                const float a = rng.range (-k.halfLength, k.halfLength) * 0.85f;
                const float o = rng.gauss() * k.width * 0.4f;
                splat (light, k.px + k.dx * a + nx * o, k.py + k.dy * a + ny * o, rng.range (0.3f, 1.0f),
                       rng.range (0.04f, 0.10f));
            }
        }

        // Puts the centre in the middle 80% of each axis at a random angle and flips the strength
        // sign half the time. The wobble is a damped random walk on the slope, added up, so the
        // line drifts smoothly instead of jittering; it starts near zero at one end and is not
        // re-centred.
        Crease makeCrease (Rng& rng, int w, int h, float halfLength, float width, float strength, float lineDark)
        {
            Crease k;
            const float angle = rng.range (0.0f, twoPi);
            k.px = rng.range (0.1f, 0.9f) * (float) w;
            k.py = rng.range (0.1f, 0.9f) * (float) h;
            k.dx = std::cos (angle);
            k.dy = std::sin (angle);
            k.halfLength = halfLength;
            k.width = width;
            k.strength = strength * (rng.uniform() < 0.5f ? -1.0f : 1.0f);
            k.lineDark = lineDark;
            float drift = 0.0f, slope = 0.0f;

            for (auto& v : k.wobble)
            {
                slope += rng.gauss() * 0.25f;
                slope *= 0.9f;
                drift += slope;
                v = drift;
            }

            return k;
        }

        /** How near the sheet's edge a point lies: 0 in the middle, 1 at an edge, more
            in a corner (where handling and damp reach from two sides). */
        float edgeness (int x, int y, int w, int h) noexcept
        {
            // Distance to the nearer side in each axis, as a fraction of that axis's length.
            const float ex = (float) std::min (x, w - 1 - x) / (float) w, ey = (float) std::min (y, h - 1 - y) / (float) h;
            // Each term ramps from 1 at the side to 0 at 17% inwards. Mid-side gives 1, the centre
            // 0, and an exact corner 1 + 0.6 = 1.6.
            const float a = 1.0f - smoothStep (0.0f, 0.17f, ex), b = 1.0f - smoothStep (0.0f, 0.17f, ey);
            return std::max (a, b) + 0.6f * a * b;
        }

        /** A point in the band along the sheet's edges (within a sixth of the side). */
        void pointNearEdge (Rng& rng, int w, int h, float& x, float& y)
        {
            const int side = rng.below (4);
            const float along = rng.uniform(), inward = std::abs (rng.gauss()) * 0.07f;
            // Side 0 is left, 1 right, 2 top and 3 bottom; inward is measured from the chosen side
            // as a fraction of the side's length.
            x = (side == 0 ? inward : side == 1 ? 1.0f - inward : along) * (float) w;
            y = (side == 2 ? inward : side == 3 ? 1.0f - inward : along) * (float) h;
        }
    }

    SxImageRgbaBytes makeOverlay (const OverlayRecipe& r, int w, int h, uint64_t seed)
    {
        Rng rng (seed);
        // Sizes are stated for a long side of 2000 pixels; 4000x3000 gives scale 2.
        const float scale = (float) std::max (w, h) / 2000.0f;
        ColourPlanes c (w, h, r.paper[0], r.paper[1], r.paper[2]);

        // Wear gathers at the margins and corners; the middle, where the photograph's
        // subject sits, is spared by the recipe's clean amount.
        Plane wearWeight (w, h, Plane::Unfilled {});
        // edge keeps the noise-bent edgeness for the margin yellowing. wearWeight is 1 - clean *
        // (1 - min(1, e)): with clean 0.8 it is 0.2 in the centre and 1 at the edges.
        Plane edge (w, h, Plane::Unfilled {});
        {
            Plane wander = fractalNoise (w, h, 160.0f * scale, 3, 0.5f, rng.next(), false, 8);
            normalise (wander);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    // The noise makes the inner border of the wear band irregular; max with 0
                    // keeps e from going negative where it pulls the factor below zero.
                    const float e = std::max (0.0f, edgeness (x, y, w, h) * (1.0f + 0.35f * wander.at (x, y)));
                    edge.at (x, y) = e;
                    wearWeight.at (x, y) = 1.0f - r.clean * (1.0f - std::min (1.0f, e));
                }
        }

        // Light: a multiplier 1 + light collected from every structure of the sheet.
        Plane light (w, h);

        //------------------------------------------------------------------------------
        // Uneven yellowing and broad clouding.
        {
            Plane age = fractalNoise (w, h, 900.0f * scale, 5, 0.55f, rng.next(), false, 8);
            Plane mottle = fractalNoise (w, h, 420.0f * scale, 6, 0.6f, rng.next(), false, 4);
            Plane formation = fractalNoise (w, h, 28.0f * scale, 3, 0.55f, rng.next(), false, 2);
            normalise ({ &age, &mottle, &formation });

            for (int y = 0; y < h; ++y)
            {
                const float* a = age.row (y);
                const float* m = mottle.row (y);
                const float* f = formation.row (y);
                float* l = light.row (y);

                for (int x = 0; x < w; ++x)
                {
                    // edge is capped at 1.3, so corners (up to 1.6) yellow only a little more than
                    // the sides.
                    const float margin = r.edgeAge * std::min (1.3f, edge.at (x, y)) * (0.75f + 0.25f * a[x]);
                    const float uneven = r.ageVariation * a[x] * 0.5f * (0.35f + 0.65f * wearWeight.at (x, y));
                    // Clamped because mix takes a blend weight.
                    const float amount = std::min (1.0f, std::max (0.0f, r.ageAmount + uneven + margin));
                    c.mix (x, y, r.age[0], r.age[1], r.age[2], amount);
                    // Mottle follows wearWeight, but formation does not, so the fine structure of
                    // the paper shows in the spared middle too.
                    l[x] += r.mottle * m[x] * wearWeight.at (x, y) + 0.6f * r.formation * f[x];
                }
            }
        }

        // Fine tooth of the sheet and its fibres, lighter and darker.
        {
            Plane tooth = whiteNoise (w, h, rng.next());
            blur (tooth, 0.7f, 2);
            normalise (tooth);
            Plane fibres (w, h);
            // One fibre per 450 square pixels (about 6666 on 2000x1500); 60% of them are lighter,
            // the rest darker.
            const int count = (int) ((float) w * (float) h / 450.0f);

            for (int i = 0; i < count; ++i)
            {
                const float value = rng.uniform() < 0.6f ? 1.0f : -1.0f;
                stroke (fibres, rng, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h),
                        rng.range (0.0f, twoPi), rng.range (12.0f, 70.0f) * scale,
                        rng.range (0.3f, 0.65f), value * rng.range (0.4f, 1.0f), 0.6f);
            }

            for (size_t i = 0; i < light.v.size(); ++i)
                light.v[i] += 0.012f * tooth.v[i] + 1.5f * r.fibres * fibres.v[i];
        }

        //------------------------------------------------------------------------------
        // Grunge stains: contours of a broad noise field with a darker tide line.
        if (r.stains > 0.0f)
        {
            Plane field = fractalNoise (w, h, 520.0f * scale, 6, 0.58f, rng.next(), false, 2);
            normalise (field);
            // Two contour levels of the field make nested tide lines, t2 lying 0.35 to 0.6 above
            // t1; pixels more than 0.2 below t1 are skipped.
            const float t1 = rng.range (1.0f, 1.35f), t2 = t1 + rng.range (0.35f, 0.6f);
            const float tone[3] = { 0.86f, 0.72f, 0.52f };

            for (int y = 0; y < h; ++y)
            {
                const float* s = field.row (y);

                for (int x = 0; x < w; ++x)
                {
                    const float v = s[x];

                    if (v < t1 - 0.2f)
                        continue;

                    const float inside = smoothStep (t1, t1 + 0.9f, v) * 0.55f + smoothStep (t2, t2 + 0.5f, v) * 0.3f;
                    // Distances from just above each threshold. Below it the rim falls off with
                    // factor 4 and above it with factor 0.35: d1 = 1 gives about 0.018 on the dry
                    // side and 0.70 inside the stain.
                    const float d1 = (v - t1 - 0.02f) / 0.05f, d2 = (v - t2 - 0.02f) / 0.045f;
                    // The rim is sharp on the dry side and fades into the stain.
                    const float rim1 = v < t1 + 0.015f ? expOrZero (-d1 * d1 * 4.0f) : expOrZero (-d1 * d1 * 0.35f);
                    const float rim2 = v < t2 + 0.015f ? expOrZero (-d2 * d2 * 4.0f) : expOrZero (-d2 * d2 * 0.35f);
                    // The fill and both rims add up, scaled by wearWeight; tint receives at most
                    // 1.
                    const float amount = r.stains * wearWeight.at (x, y) * (inside * 0.5f + rim1 * 0.38f + rim2 * 0.22f);
                    c.tint (x, y, tone[0], tone[1], tone[2], std::min (1.0f, amount));
                }
            }
        }

        // Rings left by cups and drops: a thin darker tide line, a faint fill inside.
        for (int i = 0; i < r.tideRings; ++i)
        {
            // Small, and by the margins: a large ring turns into an oval when the overlay is
            // stretched to the photograph, and over the middle it would sit on the subject.
            const float radius = rng.range (14.0f, 55.0f) * scale;
            // Radius 14 to 55 times scale, with the centre placed by pointNearEdge.
            float cx, cy;
            pointNearEdge (rng, w, h, cx, cy);
            // shape bends the radius by only 3 to 10%, so the ring stays round. presence varies
            // strongly, and where it drops below 0.25 visible is zero, breaking the ring into
            // arcs.
            const RingWobble shape (rng, rng.range (0.03f, 0.1f));
            const RingWobble presence (rng, 1.6f);
            const float rimWidth = rng.range (1.5f, 4.5f) * scale;
            const float strength = rng.range (0.25f, 0.6f) * std::max (0.4f, r.stains);
            const float tone[3] = { 0.78f, 0.62f, 0.42f };
            // The box is padded to 1.3 radii, leaving room for wobble and the outer rim, and
            // clamped to the image.
            const int x0 = std::max (0, (int) (cx - radius * 1.3f)), x1 = std::min (w - 1, (int) (cx + radius * 1.3f));
            const int y0 = std::max (0, (int) (cy - radius * 1.3f)), y1 = std::min (h - 1, (int) (cy + radius * 1.3f));

            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float dx = (float) x - cx, dy = (float) y - cy;
                    const float angle = std::atan2 (dy, dx);
                    const float edge = radius * shape.at (angle);
                    const float u = std::sqrt (dx * dx + dy * dy) - edge;   // negative inside

                    if (u > rimWidth * 3.0f)
                        continue;

                    const float visible = std::min (1.0f, std::max (0.0f, presence.at (angle) - 0.25f));
                    // Outside, the rim's divisor is rimWidth^2/4 and inside 4*rimWidth^2: one rim
                    // width away it gives exp(-4), about 0.018, outside but about 0.78 inside, so
                    // the line is sharp on the dry side.
                    const float rim = u > 0.0f ? expOrZero (-(u * u) / (rimWidth * rimWidth * 0.25f))
                                               : expOrZero (-(u * u) / (rimWidth * rimWidth * 4.0f));
                    // Inside the ring the fill runs from 0.06 up to at most 0.12; outside it is
                    // zero.
                    const float fill = u < 0.0f ? 0.12f * smoothStep (0.0f, -edge * 0.6f, u) * 0.5f + 0.06f : 0.0f;
                    c.tint (x, y, tone[0], tone[1], tone[2], strength * visible * (rim + fill));
                }
        }

        //------------------------------------------------------------------------------
        // Foxing: rusty spots in clusters, each a dark core inside a faint halo.
        if (r.foxClusters > 0)
        {
            Plane fox (w, h);

            for (int k = 0; k < r.foxClusters; ++k)
            {
                float cx = rng.range (0.0f, (float) w), cy = rng.range (0.0f, (float) h);

                // With probability clean the cluster moves into the edge band, so a clean recipe
                // keeps foxing at the margins.
                if (rng.uniform() < r.clean)
                    pointNearEdge (rng, w, h, cx, cy);

                const float spread = rng.range (20.0f, 120.0f) * scale;
                // Between 3 and 47 spots per cluster.
                const int spots = 3 + rng.below (45);

                for (int i = 0; i < spots; ++i)
                {
                    const float x = cx + rng.gauss() * spread, y = cy + rng.gauss() * spread;
                    const float u = rng.uniform();
                    // Cubing u makes most spots small: u = 0.5 gives 1.925 * scale, and only u
                    // near 1 reaches 9.8 * scale.
                    const float radius = (0.8f + 9.0f * u * u * u) * scale;
                    const float core = rng.range (0.3f, 0.9f);
                    // A wide faint halo of 2.6 radii first, then four smaller, denser splats
                    // jittered around the centre form the core.
                    splat (fox, x, y, radius * 2.6f, core * 0.18f);

                    for (int j = 0; j < 4; ++j)
                        splat (fox, x + rng.gauss() * radius * 0.4f, y + rng.gauss() * radius * 0.4f,
                               radius * rng.range (0.5f, 1.0f), core * 0.35f);
                }
            }

            // Loose specks all over.
            const int specks = (int) ((float) w * (float) h / 9000.0f * r.foxing);

            // One speck per 9000 square pixels at foxing 1, about 333 on 2000x1500.
            for (int i = 0; i < specks; ++i)
                splat (fox, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h),
                       rng.range (0.4f, 1.6f) * scale, rng.range (0.15f, 0.6f));

            const float tone[3] = { 0.66f, 0.44f, 0.24f };

            for (int y = 0; y < h; ++y)
            {
                const float* f = fox.row (y);

                // The tint is capped at 0.85 so dense clusters still keep some paper colour;
                // wearWeight weighs it between 0.35 and 1.
                for (int x = 0; x < w; ++x)
                    if (f[x] > 0.0f)
                        c.tint (x, y, tone[0], tone[1], tone[2], std::min (0.85f, f[x] * r.foxing * (0.35f + 0.65f * wearWeight.at (x, y))));
            }
        }

        //------------------------------------------------------------------------------
        // Scratches: long, nearly straight, mostly lighter than the paper.
        {
            Plane marks (w, h);

            for (int i = 0; i < r.scratches; ++i)
            {
                // Three quarters of the scratches are lighter. Squaring u keeps most of them
                // short: lengths run from 30 to 730 times scale.
                const bool lighter = rng.uniform() < 0.75f;
                const float u = rng.uniform();
                const float len = (30.0f + 700.0f * u * u) * scale;
                stroke (marks, rng, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h), rng.range (0.0f, twoPi),
                        len, rng.range (0.25f, 0.6f), (lighter ? 1.0f : -0.7f) * rng.range (0.025f, 0.08f), 0.05f);
            }

            // Dark stray hairs and dust.
            for (int i = 0; i < r.hairs; ++i)
                stroke (marks, rng, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h), rng.range (0.0f, twoPi),
                        rng.range (20.0f, 160.0f) * scale, rng.range (0.35f, 0.7f), -rng.range (0.15f, 0.4f), 1.6f);

            // Scratches and hairs go into light, not colour, so they brighten or darken whatever
            // tone lies beneath them.
            for (size_t i = 0; i < light.v.size(); ++i)
                light.v[i] += marks.v[i];
        }

        // Creases across the sheet and crinkles of crumpled paper.
        for (int i = 0; i < r.creases; ++i)
        {
            // Half-lengths of 0.6 to 1.2 long sides let a crease cross the whole sheet;
            // applyCrease clamps it to the image.
            const auto k = makeCrease (rng, w, h, (float) std::max (w, h) * rng.range (0.6f, 1.2f),
                                       rng.range (2.0f, 4.5f) * scale, rng.range (0.05f, 0.11f), rng.range (0.06f, 0.16f));
            applyCrease (c, light, k, rng);
        }

        for (int i = 0; i < r.crinkles; ++i)
        {
            // Crinkles reuse the crease drawing, only shorter, narrower and fainter.
            const auto k = makeCrease (rng, w, h, rng.range (40.0f, 260.0f) * scale,
                                       rng.range (1.2f, 3.0f) * scale, rng.range (0.02f, 0.06f), rng.range (0.0f, 0.06f));
            applyCrease (c, light, k, rng);
        }

        //------------------------------------------------------------------------------
        // Grunge: dirt gathered in patches, speckled rather than smooth.
        if (r.grunge > 0.0f)
        {
            Plane patches = fractalNoise (w, h, 260.0f * scale, 5, 0.6f, rng.next(), false, 4);
            Plane grit = whiteNoise (w, h, rng.next());
            blur (grit, 1.2f, 2);
            normalise ({ &patches, &grit });
            const float tone[3] = { 0.76f, 0.66f, 0.52f };

            for (int y = 0; y < h; ++y)
            {
                const float* p = patches.row (y);
                const float* g = grit.row (y);

                for (int x = 0; x < w; ++x)
                {
                    // Specks need grit plus 1.4 times patch to pass 1.9, so they gather mostly
                    // inside the patches.
                    const float patch = smoothStep (0.6f, 2.4f, p[x]);
                    const float specks = smoothStep (1.9f, 3.2f, g[x] + patch * 1.4f);
                    const float amount = r.grunge * wearWeight.at (x, y) * (patch * 0.16f + specks * 0.45f);

                    if (amount > 0.001f)
                        c.tint (x, y, tone[0], tone[1], tone[2], std::min (1.0f, amount));
                }
            }
        }

        //------------------------------------------------------------------------------
        // Handling: greasy thumb marks by the edges, a faint whorl of ridges in each.
        for (int i = 0; i < r.handling; ++i)
        {
            float cx, cy;
            pointNearEdge (rng, w, h, cx, cy);
            // An ellipse rotated by turn, ry being 1.2 to 1.5 times rx.
            const float rx = rng.range (20.0f, 34.0f) * scale, ry = rx * rng.range (1.2f, 1.5f);
            const float turn = rng.range (0.0f, twoPi), ct = std::cos (turn), st = std::sin (turn);
            const float ridge = rng.range (2.2f, 3.0f) * scale;
            const float strength = rng.range (0.10f, 0.22f);
            const float tone[3] = { 0.82f, 0.76f, 0.66f };
            const int reach = (int) (ry * 1.3f);

            for (int y = std::max (0, (int) cy - reach); y <= std::min (h - 1, (int) cy + reach); ++y)
                for (int x = std::max (0, (int) cx - reach); x <= std::min (w - 1, (int) cx + reach); ++x)
                {
                    const float dx = (float) x - cx, dy = (float) y - cy;
                    // Coordinates in the ellipse's own frame, scaled by its radii, so d = 1 falls
                    // on its outline; beyond 1.2 the pixel is skipped.
                    const float u = (dx * ct + dy * st) / rx, v = (-dx * st + dy * ct) / ry;
                    const float d = std::sqrt (u * u + v * v);

                    if (d > 1.2f)
                        continue;

                    const float body = 1.0f - smoothStep (0.6f, 1.15f, d);
                    // The sine completes one period for every 2 * ridge of d * rx, and the 1.7 * u
                    // term bends the rings into a whorl. lines stays between 0.1 and 1.
                    const float lines = 0.55f + 0.45f * std::sin (d * rx / ridge * twoPi * 0.5f + 1.7f * u);
                    c.tint (x, y, tone[0], tone[1], tone[2], strength * body * lines);
                }
        }

        //------------------------------------------------------------------------------
        // Light onto colour, then a trace of scanner noise per channel.
        Rng noise (rng.next());

        // The noise comes from its own generator, three Gaussian draws per pixel.
        for (size_t i = 0; i < light.v.size(); ++i)
        {
            // Light 0 leaves the colour as it is; light -0.1 darkens it by 10%.
            const float m = 1.0f + light.v[i];
            c.r.v[i] = c.r.v[i] * m + noise.gauss() * 0.004f;
            c.g.v[i] = c.g.v[i] * m + noise.gauss() * 0.004f;
            c.b.v[i] = c.b.v[i] * m + noise.gauss() * 0.004f;
        }

        // Only colour planes are passed; no alpha plane is given.
        return toImage (c);
    }
}
