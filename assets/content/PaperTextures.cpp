/*
 * Builds procedural paper, canvas and grain textures by adding weighted planes of noise, fibre
 * strokes and a woven height field, then turning the sum into an image. The helpers in the
 * anonymous namespace each return a fresh Plane, and every public make function seeds one Rng from
 * its seed and takes sub-seeds and random values from it in a fixed order. Inserting or reordering
 * a draw therefore changes every later layer for the same seed. makeScrapbookPaper builds a
 * light-offset plane and applies it once to a solid colour, while the other functions map a height
 * plane to grey around a chosen centre.
 */
#include "ContentProcedures.h"

#include <cmath>

namespace content
{
    namespace
    {
        constexpr float pi = 3.14159265f;

        /** Lights a height field from the upper left: a gentle relief for embossed papers. */
        Plane relief (const Plane& height, float strength)
        {
            // Edge pixels clamp their neighbours, so at x = 0 the slope is the one-sided h(1,y) -
            // h(0,y) rather than a central difference.
            Plane out (height.width, height.height);

            for (int y = 0; y < height.height; ++y)
                for (int x = 0; x < height.width; ++x)
                {
                    const int x0 = std::max (0, x - 1), x1 = std::min (height.width - 1, x + 1);
                    const int y0 = std::max (0, y - 1), y1 = std::min (height.height - 1, y + 1);
                    const float gx = height.at (x1, y) - height.at (x0, y);
                    const float gy = height.at (x, y1) - height.at (x, y0);
                    // Summing the x and y slopes and negating darkens faces rising toward the
                    // lower right and lightens those rising toward the upper left; a height
                    // climbing 0.1 per pixel in x only gives gx = 0.2 and out = -0.2 * strength.
                    out.at (x, y) = -(gx + gy) * strength;
                }

            return out;
        }

        // Each of count strokes gets a random position over the plane, an angle in [0, 2π), a
        // length, a radius and a signed strength. The strength is lighter with probability
        // lighterShare, otherwise darker, with magnitude 0.4 to 1.
        Plane fibreStrokes (int w, int h, Rng& rng, int count, float minLength, float maxLength,
                            float minRadius, float maxRadius, float lighterShare, float curl, bool wrap = false)
        {
            Plane out (w, h);

            for (int i = 0; i < count; ++i)
                stroke (out, rng, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h), rng.range (0.0f, 2.0f * pi),
                        rng.range (minLength, maxLength), rng.range (minRadius, maxRadius),
                        (rng.uniform() < lighterShare ? 1.0f : -1.0f) * rng.range (0.4f, 1.0f), curl, wrap);

            return out;
        }

        /** Maps a plane of deviation-1 values to grey around a centre with a spread. */
        Plane toGrey (Plane p, float centre, float spread)
        {
            // p arrives by value, so normalising and rescaling here leave the caller's plane
            // unchanged.
            normalise (p);

            for (auto& v : p.v)
                v = centre + spread * v;

            return p;
        }

        /** Plain weave: height of warp and weft threads over each other, tileable over
            size when size is a multiple of period. */
        Plane weave (int size, int period, float irregularity, Rng& rng)
        {
            // With size 256 and period 4 there are 64 threads each way, each with its own offset
            // and width.
            const int threads = size / period;
            std::vector<float> warpShift ((size_t) threads), weftShift ((size_t) threads);
            std::vector<float> warpWidth ((size_t) threads), weftWidth ((size_t) threads);

            for (int i = 0; i < threads; ++i)
            {
                // Offsets move a thread's centre by up to 0.08 of a cell, and widths vary by ±15
                // %, both scaled by irregularity; 0 gives a perfectly regular weave.
                warpShift[(size_t) i] = rng.range (-0.08f, 0.08f) * irregularity;
                weftShift[(size_t) i] = rng.range (-0.08f, 0.08f) * irregularity;
                warpWidth[(size_t) i] = 1.0f + rng.range (-0.15f, 0.15f) * irregularity;
                weftWidth[(size_t) i] = 1.0f + rng.range (-0.15f, 0.15f) * irregularity;
            }

            // Slubs: threads thicken and thin along their length.
            Plane slub = fractalNoise (size, size, (float) period * 4.0f, 3, 0.5f, rng.next(), true);
            Plane out (size, size);

            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                {
                    // fx and fy sample pixel centres inside the cell, so with period 4 and x % 4 =
                    // 0, fx = 0.125.
                    const int ix = x / period, iy = y / period;
                    const float fx = ((float) (x % period) + 0.5f) / (float) period;
                    const float fy = ((float) (y % period) + 0.5f) / (float) period;
                    // Warp lies on top where ix + iy is even, a checkerboard, so each thread
                    // alternates over and under from cell to cell.
                    const bool warpOver = ((ix + iy) & 1) == 0;
                    // A positive slub value widens the warp (1 + s) and narrows the weft (1 - s)
                    // at the same pixel.
                    const float s = slub.at (x, y) * 0.25f * irregularity;

                    // ax and ay measure distance from the thread centre in half-widths, and sqrt(1
                    // - a²) gives a round cross-section that is zero outside the thread; fx =
                    // 0.125 with no offset gives ax = -0.75 and a profile of about 0.66.
                    const float ax = (fx - 0.5f - warpShift[(size_t) ix]) / (0.5f * warpWidth[(size_t) ix] * (1.0f + s));
                    const float ay = (fy - 0.5f - weftShift[(size_t) iy]) / (0.5f * weftWidth[(size_t) iy] * (1.0f - s));
                    const float warpProfile = std::sqrt (std::max (0.0f, 1.0f - ax * ax));
                    const float weftProfile = std::sqrt (std::max (0.0f, 1.0f - ay * ay));
                    // The thread on top peaks at 0.55 + 0.45 = 1.0 mid-cell, while the one beneath
                    // dips to 0.45 - 0.35 = 0.10, and the max keeps whichever is higher.
                    const float lift = std::sin (pi * fy), liftWeft = std::sin (pi * fx);
                    const float warp = warpProfile * (warpOver ? 0.55f + 0.45f * lift : 0.45f - 0.35f * lift);
                    const float weft = weftProfile * (warpOver ? 0.45f - 0.35f * liftWeft : 0.55f + 0.45f * liftWeft);
                    out.at (x, y) = std::max (warp, weft);
                }

            return out;
        }
    }

    //==============================================================================
    SxImageRgbaBytes makeScrapbookPaper (PaperKind kind, const float colour[3], int w, int h, uint64_t seed)
    {
        Rng rng (seed);
        // c stays a flat colour until applyLight, and all the texture goes into light as additive
        // offsets.
        ColourPlanes c (w, h, colour[0], colour[1], colour[2]);
        Plane light (w, h);

        // add walks light's length, so every plane passed in must have the same w and h.
        auto add = [&light] (const Plane& p, float amount)
        {
            for (size_t i = 0; i < light.v.size(); ++i)
                light.v[i] += amount * p.v[i];
        };

        // mottle and tooth are built before the switch for every kind, so each kind's own draws
        // come after these two seeds.
        Plane mottle = fractalNoise (w, h, 300.0f, 5, 0.55f, rng.next(), false, 4);
        normalise (mottle);
        Plane tooth = whiteNoise (w, h, rng.next());
        blur (tooth, 0.8f, 2);
        normalise (tooth);

        switch (kind)
        {
            // sketch and cream share one recipe and differ only through the colour passed in.
            case PaperKind::sketch:
            case PaperKind::cream:
            {
                Plane grain = fractalNoise (w, h, 5.0f, 2, 0.5f, rng.next());
                add (relief (toGrey (grain, 0.0f, 1.0f), 1.0f), 0.03f);
                add (tooth, 0.012f);
                add (mottle, 0.012f);
                // Stroke counts scale with area: a 1000 x 1500 sheet gets 1,000,000 / 1500 = 1000
                // strokes here.
                add (fibreStrokes (w, h, rng, w * h / 1500, 10.0f, 40.0f, 0.3f, 0.5f, 0.5f, 0.6f), 0.02f);
                break;
            }

            case PaperKind::kraft:
            {
                add (mottle, 0.035f);
                add (tooth, 0.02f);
                add (fibreStrokes (w, h, rng, w * h / 150, 15.0f, 90.0f, 0.3f, 0.8f, 0.45f, 0.4f), 0.06f);
                Plane flecks (w, h);

                // One dark fleck per 4000 pixels, each a small splat with a negative amount.
                for (int i = 0; i < w * h / 4000; ++i)
                    splat (flecks, rng.range (0.0f, (float) w), rng.range (0.0f, (float) h), rng.range (0.4f, 1.5f), -rng.range (0.5f, 1.0f));

                add (flecks, 0.25f);
                break;
            }

            case PaperKind::watercolour:
            {
                Plane bumps = fractalNoise (w, h, 16.0f, 3, 0.5f, rng.next());
                add (relief (toGrey (bumps, 0.0f, 1.0f), 1.0f), 0.05f);
                add (mottle, 0.01f);
                add (tooth, 0.008f);
                break;
            }

            case PaperKind::linen:
            {
                // weave draws from its own Rng, which takes exactly one value from rng, so the
                // later streak seed does not depend on how many draws the weave uses.
                Rng weaveRng (rng.next());
                Plane cloth (w, h);
                // 256 is a multiple of the period 4, so the cell repeats through the modulo below
                // without a seam, every 256 pixels.
                const Plane cell = weave (256, 4, 1.0f, weaveRng);

                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        cloth.at (x, y) = cell.at (x % 256, y % 256);

                Plane streak = fractalNoise (w, h, 60.0f, 3, 0.5f, rng.next());
                normalise (streak);
                add (relief (cloth, 1.0f), 0.05f);
                add (streak, 0.008f);
                add (tooth, 0.008f);
                break;
            }

            case PaperKind::card:
                add (mottle, 0.015f);
                add (tooth, 0.014f);
                add (fibreStrokes (w, h, rng, w * h / 1200, 10.0f, 40.0f, 0.3f, 0.5f, 0.5f, 0.6f), 0.03f);
                break;

            case PaperKind::rice:
            {
                add (mottle, 0.02f);
                add (tooth, 0.008f);
                add (fibreStrokes (w, h, rng, w * h / 900, 40.0f, 220.0f, 0.4f, 1.1f, 0.85f, 1.2f), 0.05f);
                Plane clouds = fractalNoise (w, h, 40.0f, 3, 0.6f, rng.next(), false, 2);
                add (toGrey (clouds, 0.0f, 1.0f), 0.02f);
                break;
            }

            case PaperKind::parchment:
            {
                // exp(-8v²) is 1 where the normalised noise crosses zero and about 0.0003 at |v| =
                // 1, leaving thin lines along the zero contours; the negative amount below makes
                // them darker.
                Plane veins = fractalNoise (w, h, 180.0f, 6, 0.65f, rng.next(), false, 2);
                normalise (veins);

                for (auto& v : veins.v)
                    v = expOrZero (-v * v * 8.0f);

                add (mottle, 0.05f);
                add (veins, -0.04f);
                add (tooth, 0.01f);
                break;
            }
        }

        c.applyLight (light);

        return toImage (c);
    }

    //==============================================================================
    SxImageRgbaBytes makeFilmGrain (int size, uint64_t seed)
    {
        // Mostly independent pixels with a little clumping, as silver grain looks when
        // scanned; centred on 127 so applying it changes no mean brightness. The styles
        // repeat it across the photograph, a little enlarged: it wraps without a seam, and
        // its clumps stay small so a grain is about one pixel of the print.
        Plane raw = whiteNoise (size, size, seed);
        // clumps starts as a copy of raw, so the blurred clumps line up with the grains they come
        // from.
        Plane clumps = raw;
        blurWrapped (clumps, 1, 1);
        normalise (clumps);

        for (size_t i = 0; i < raw.v.size(); ++i)
            raw.v[i] = 0.95f * raw.v[i] + 0.25f * clumps.v[i];

        // Centre 127/255 with spread 20/255 keeps most values close to mid-grey.
        return toGreyImage (toGrey (raw, 127.0f / 255.0f, 20.0f / 255.0f));
    }

    // Same construction as makeFilmGrain, but the blurred clumps outweigh the raw pixels (0.7
    // against 0.6) and the grey spread is wider, 0.09 around 0.5, giving coarser grain.
    SxImageRgbaBytes makeTileableGrain (int size, uint64_t seed)
    {
        Plane raw = whiteNoise (size, size, seed);
        Plane clumps = raw;
        blurWrapped (clumps, 1, 1);
        normalise (clumps);

        for (size_t i = 0; i < raw.v.size(); ++i)
            raw.v[i] = 0.6f * raw.v[i] + 0.7f * clumps.v[i];

        return toGreyImage (toGrey (raw, 0.5f, 0.09f));
    }

    SxImageRgbaBytes makeCanvasWeave (int size, uint64_t seed)
    {
        Rng rng (seed);
        // Period 16 makes the weave tile only when size is a multiple of 16.
        Plane h = weave (size, 16, 1.0f, rng);
        Plane fibre = fractalNoise (size, size, 4.0f, 2, 0.5f, rng.next(), true);
        Plane broad = fractalNoise (size, size, 128.0f, 3, 0.5f, rng.next(), true);

        // The weave heights lie in 0 to 1 before this mix, and toGrey normalises the sum
        // afterwards, so only the weights' ratio matters.
        for (size_t i = 0; i < h.v.size(); ++i)
            h.v[i] = h.v[i] + 0.12f * fibre.v[i] + 0.06f * broad.v[i];

        return toGreyImage (toGrey (h, 0.55f, 0.16f));
    }

    SxImageRgbaBytes makeFibres (int size, uint64_t seed)
    {
        Rng rng (seed);
        // One stroke per 350 pixels, 40 to 260 pixels long and strongly curled.
        Plane p = fibreStrokes (size, size, rng, size * size / 350, 40.0f, 260.0f, 0.35f, 1.0f, 0.5f, 1.4f);
        Plane pulp = fractalNoise (size, size, 30.0f, 3, 0.55f, rng.next());
        normalise (pulp);

        // p is left unnormalised, so stroke values add straight onto a 0.7 base.
        for (size_t i = 0; i < p.v.size(); ++i)
            p.v[i] = 0.7f + 0.18f * p.v[i] + 0.03f * pulp.v[i];

        return toGreyImage (p);
    }

    SxImageRgbaBytes makeNewsprint (int size, uint64_t seed)
    {
        Rng rng (seed);
        Plane p = fractalNoise (size, size, 24.0f, 3, 0.55f, rng.next());
        normalise (p);
        Plane tooth = whiteNoise (size, size, rng.next());
        blur (tooth, 0.7f, 2);
        normalise (tooth);
        Plane fibres = fibreStrokes (size, size, rng, size * size / 250, 8.0f, 45.0f, 0.3f, 0.6f, 0.4f, 0.8f);

        // Ink specks: one per 1500 pixels, with darker amounts (-1 to -3) than the kraft flecks.
        for (int i = 0; i < size * size / 1500; ++i)
            splat (fibres, rng.range (0.0f, (float) size), rng.range (0.0f, (float) size),
                   rng.range (0.4f, 1.3f), -rng.range (1.0f, 3.0f));

        for (size_t i = 0; i < p.v.size(); ++i)
            p.v[i] = 0.72f + 0.025f * p.v[i] + 0.02f * tooth.v[i] + 0.08f * fibres.v[i];

        return toGreyImage (p);
    }

    SxImageRgbaBytes makeGouachePaper (int variant, int size, uint64_t seed)
    {
        Rng rng (seed);
        // variant & 3 picks the cell size, but the tests below compare the full variant, so
        // variant 5 uses cell 22 without the square-root step.
        const float cells[4] = { 12.0f, 22.0f, 6.0f, 14.0f };
        Plane h = fractalNoise (size, size, cells[variant & 3], 4, 0.5f, rng.next());
        normalise (h);

        // A signed square root maps 0.25 to 0.5 and 4 to 2, pulling values toward ±1.
        if (variant == 1)
            for (auto& v : h.v)
                v = v > 0.0f ? std::sqrt (v) : -std::sqrt (-v);   // flatter tops, deeper pits

        if (variant == 3)
        {
            // The felt's weave pressed into the sheet.
            Plane felt = weave (size, 32, 1.0f, rng);
            normalise (felt);

            for (size_t i = 0; i < h.v.size(); ++i)
                h.v[i] = 0.7f * h.v[i] + 0.5f * felt.v[i];
        }

        Plane tooth = whiteNoise (size, size, rng.next());
        blur (tooth, 0.8f, 2);
        normalise (tooth);

        for (size_t i = 0; i < h.v.size(); ++i)
            h.v[i] += 0.25f * tooth.v[i];

        return toGreyImage (toGrey (h, 0.5f, 0.14f));
    }

    SxImageRgbaBytes makeRealismGround (int variant, int size, uint64_t seed)
    {
        Rng rng (seed);
        Plane h (size, size);

        switch (variant & 3)
        {
            case 0:
            {
                // Irregularity 1.4 varies threads more than the 1.0 used elsewhere.
                h = weave (size, 8, 1.4f, rng);
                Plane tooth = fractalNoise (size, size, 3.0f, 2, 0.5f, rng.next());

                for (size_t i = 0; i < h.v.size(); ++i)
                    h.v[i] += 0.2f * tooth.v[i];
                break;
            }

            case 1:
            {
                h = fractalNoise (size, size, 18.0f, 5, 0.55f, rng.next());
                break;
            }

            case 2:
            {
                // Brushed gesso: long streaks in one direction, then a few strokes across.
                Plane streaks = whiteNoise (size, size, rng.next());

                for (int y = 0; y < size; ++y)
                {
                    // Each row gets a running average with weight 0.07. The first pass only warms
                    // run, and the second writes it, so the smoothing starts from the row's own
                    // end state instead of ramping up from zero at the left edge.
                    float* row = streaks.row (y);
                    float run = 0.0f;

                    for (int pass = 0; pass < 2; ++pass)
                        for (int x = 0; x < size; ++x)
                        {
                            run = run * 0.93f + row[x] * 0.07f;
                            row[x] = pass == 0 ? row[x] : run;
                        }
                }

                blur (streaks, 0.8f, 1);
                Plane broad = fractalNoise (size, size, 120.0f, 3, 0.5f, rng.next());
                normalise ({ &streaks, &broad });

                for (size_t i = 0; i < h.v.size(); ++i)
                    h.v[i] = streaks.v[i] + 0.5f * broad.v[i];
                break;
            }

            default:
            {
                // Laid paper: fine laid lines and the wider chain lines of the mould.
                Plane pulp = fractalNoise (size, size, 20.0f, 3, 0.55f, rng.next());
                normalise (pulp);

                for (int y = 0; y < size; ++y)
                    for (int x = 0; x < size; ++x)
                    {
                        // Laid lines repeat every 6 pixels down the sheet, nudged by the pulp.
                        // chainPos repeats every 170 pixels and peaks where x + 2·pulp reaches 85.
                        // At 3 pixels from that peak the chain weight is exp(-9/18) ≈ 0.61.
                        const float laid = std::sin (2.0f * pi * ((float) y + 0.6f * pulp.at (x, y)) / 6.0f);
                        const float chainPos = std::fmod ((float) x + 2.0f * pulp.at (x, y), 170.0f) - 85.0f;
                        const float chain = expOrZero (-chainPos * chainPos / 18.0f);
                        h.at (x, y) = 0.5f * laid + 1.2f * chain + 0.4f * pulp.at (x, y);
                    }
                break;
            }
        }

        // Every variant passes through the same mapping, centred on 0.5 with spread 0.15.
        return toGreyImage (toGrey (h, 0.5f, 0.15f));
    }
}
