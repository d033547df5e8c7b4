/*
 * Adds crease relief to a float height field. renderPaperCreases splits the rows into bands, hands
 * each band to a PaperCreaseThread (run on the caller if it cannot start), renders the caller's
 * own band and waits for all workers. Each band runs renderCreaseBand: it copies each segment and
 * crease, derives them with updateCreaseDerived and dispatches by type to addRidge or addStep,
 * both clipped by profileBox. applyCreaseToHeightField draws one ridge over the whole field, using
 * the crease's derived state as it stands.
 */
#include "SxPaperCrease.h"

#include "algorithms/lighting/SxLightingBands.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    /** Truncation toward zero of a float, limited so that far-off coordinates stay ints. */
    int truncToInt (double v) noexcept
    {
        // NaN is unequal to itself, so a NaN coordinate becomes 0 instead of reaching the cast.
        if (! (v == v))
            return 0;

        // Clamping keeps the cast in int range (3e10 becomes 2000000000); the cast truncates
        // toward zero, so -3.7 gives -3.
        return (int) std::clamp (v, -2.0e9, 2.0e9);
    }

    float getRenderScale (const SxHeightField& field) noexcept
    {
        // A 2048 x 1536 field gives 2.0; the noise scales and the ridge core use it to keep their
        // size relative to the picture.
        return (float) std::max (field.width, field.height) * (1.0f / 1024.0f);
    }

    /** The inclusive box of columns and rows a profile of radius r can reach. */
    struct Box
    {
        int left, top, right, bottom;
    };

    // The segment's bounding box grown by r, e.g. (10, 20)-(50, 20) with r 5 gives columns 5..55
    // and rows 15..25. A band's edges replace the lower limit 0; an empty box makes the callers'
    // loops run zero times.
    Box profileBox (const SxSegment& s, float r, int maxX, int maxY, const SxRect* band)
    {
        const double x1 = s.mPt1.x, y1 = s.mPt1.y, x2 = s.mPt2.x, y2 = s.mPt2.y;
        Box b { truncToInt (std::min (x1, x2) - r), truncToInt (std::min (y1, y2) - r),
                std::min (truncToInt (std::max (x1, x2) + r), maxX), std::min (truncToInt (std::max (y1, y2) + r), maxY) };

        if (band != nullptr)
        {
            b.left = std::max (b.left, truncToInt (band->left));
            b.top = std::max (b.top, truncToInt (band->top));
            b.right = std::min (b.right, truncToInt (band->right));
            b.bottom = std::min (b.bottom, truncToInt (band->bottom));
        }
        else
        {
            b.left = std::max (b.left, 0);
            b.top = std::max (b.top, 0);
        }

        return b;
    }

    float sampleTexture (const SxImageAlphaByte& texture, const SxHeightField& field, int x, int y) noexcept
    {
        const float sx = (float) texture.width / (float) field.width, sy = (float) texture.height / (float) field.height;
        return (float) texture.getSample ((float) x * sx, (float) y * sy, 1);
    }

    /** The soft ridge of types 0 and 1 (and of applyCreaseToHeightField). */
    void addRidge (SxHeightField& field, SxHeightField* second, const SxSegment& s, SxCreaseData& crease,
                   const SxImageAlphaByte* texture, float amplitude, float r, const Box& box)
    {
        // A radius of 0, below 0 or NaN has nothing to draw, and core divides by it.
        if (! (r > 0.0f))
            return;

        const float renderScale = getRenderScale (field);
        // u is the squared reach of 0.75 r: r 100 gives u 5625, so pixels 75 or more from the
        // segment are skipped.
        const double u = (double) ((0.75f * r) * (0.75f * r));
        // core is in the same units as rho: renderScale 1 and r 100 give 0.03, about 2.25 pixels
        // from the line.
        const float core = renderScale * 3.0f / r;
        const double x1 = s.mPt1.x, y1 = s.mPt1.y, x2 = s.mPt2.x, y2 = s.mPt2.y;
        const double ux = s.dirX, uy = s.dirY, len = s.length;
        const float sign = crease.sign;
        const bool useTexture = crease.mUneven != 0.0f && texture != nullptr && ! texture->isNull();

        for (int y = box.top; y <= box.bottom; ++y)
        {
            float* row = field.getLinePointer (y);
            float* secondRow = second != nullptr ? second->getLinePointer (y) : nullptr;

            for (int x = box.left; x <= box.right; ++x)
            {
                // Distance is measured to the segment, not the line: outside the end points the
                // distance to the nearer end is used, so the ridge has rounded ends.
                const double along = uy * (y - y1) + ux * (x - x1);
                double d2;

                if (along < 0.0)
                    d2 = (x - x1) * (x - x1) + (y - y1) * (y - y1);
                else if (along > len)
                    d2 = (x - x2) * (x - x2) + (y - y2) * (y - y2);
                else
                {
                    const double across = ux * (y - y1) - uy * (x - x1);
                    d2 = across * across;
                }

                if (! (d2 < u) || ! (d2 / u < 1.0))
                    continue;

                // rho goes from 0 on the segment toward 1 at the reach; d2 1406.25 with u 5625
                // gives 0.5.
                float rho = (float) std::sqrt (d2 / u);

                // Inside the core the peak is flattened: rho is remapped from core / 2 on the line
                // up to core at the core's edge, and fine bump noise, fading as (1 - z) squared,
                // applies only here.
                if (rho < core)
                {
                    const float z = rho / core;

                    if (crease.mBumps != 0.0f)
                    {
                        const float n1 = crease.noise.noise2D ((float) x * 0.15f / renderScale, (float) y * 0.15f / renderScale);
                        row[x] -= (n1 - 0.5f) * (1.0f - z) * (1.0f - z) * sign * crease.mBumps * amplitude / 7.0f;
                    }

                    rho = (z * z * 0.5f + 0.5f) * core;
                }

                // The texture pulls rho toward 0, raising the ridge, weighted by (1 - rho)^7 so
                // that mostly pixels near the line feel it (about 0.0078 at rho 0.5).
                if (useTexture && rho < 1.0f)
                {
                    const float t = sampleTexture (*texture, field, x, y);
                    rho *= 1.0f - std::clamp (t / 255.0f * crease.mUneven * std::pow (1.0f - rho, 7.0f), 0.0f, 1.0f);
                }

                // Cubing h shapes the falloff: rho 0.5 adds 0.125 x amplitude.
                float h = 1.0f - rho;

                if (crease.mUneven != 0.0f)
                {
                    const float n2 = crease.noise.noise2D ((float) x * 0.0085f / renderScale, (float) y * 0.0085f / renderScale);
                    // Broad noise scales the height around 1 by mUneven x 0.125 times the noise's
                    // offset from 0.5.
                    h *= 1.0f - crease.mUneven * 0.25f * ((n2 - 0.5f) * 0.5f);
                }

                // sign, taken from mWayup, makes the ridge rise or sink; the second field gets the
                // same amount.
                const float add = h * h * h * sign * amplitude;
                row[x] += add;

                if (secondRow != nullptr)
                    secondRow[x] += add;
            }
        }
    }

    /** Type 2 (one side only, with the companion term) and type 9 (both sides). */
    void addStep (SxHeightField& field, SxHeightField* second, const SxSegment& s, SxCreaseData& crease,
                  const SxRect& band, bool twoSided)
    {
        // mWidth is taken as a radius in pixels and truncated, e.g. 12.7 gives 12.
        const float r = (float) truncToInt (crease.mWidth);

        // A zero width has no profile to draw (and would divide by zero).
        if (r == 0.0f)
            return;

        // At mDepth 0.5 the one-sided step gets 5.25 and the two-sided ramp 3.5.
        const float amplitude = twoSided ? crease.mDepth * 7.0f : (crease.mDepth * 0.5f + 0.5f) * 7.0f;
        const float renderScale = getRenderScale (field);
        const Box box = profileBox (s, r, field.width - 1, field.height - 1, &band);
        const double x1 = s.mPt1.x, y1 = s.mPt1.y;
        const double ux = s.dirX, uy = s.dirY;
        const float sign = crease.sign;

        for (int y = box.top; y <= box.bottom; ++y)
        {
            float* row = field.getLinePointer (y);
            float* secondRow = second != nullptr ? second->getLinePointer (y) : nullptr;

            for (int x = box.left; x <= box.right; ++x)
            {
                // p is the signed distance across the infinite line; c reaches 1 at r and stays
                // there, so beyond r every pixel of the box gets the full height.
                const double p = ux * (y - y1) - uy * (x - x1);
                const float c = std::clamp ((float) std::abs (p / r), 0.0f, 1.0f);

                if (twoSided)
                {
                    // The second field receives a quarter of the opposite amount.
                    const float v = c * c * c * 1.45f * amplitude * sign;
                    row[x] += v;

                    if (secondRow != nullptr)
                        secondRow[x] -= v * 0.25f;

                    continue;
                }

                // One-sided: only the side where p < 0 changes, giving a step along the line.
                if (! (p < 0.0))
                    continue;

                float v = std::min (c * c * c, 1.0f);

                if (crease.mUneven != 0.0f)
                {
                    const double along = uy * (y - y1) + ux * (x - x1);
                    const float n = crease.noise.noise2D ((float) (along * 0.0075 / renderScale), (float) (p * 0.0075 / renderScale));
                    // Noise weakens the step only near the line; from c 1 outward the factor is
                    // 1.45.
                    v *= 1.45f - std::max (1.0f - c, 0.0f) * crease.mUneven * 0.4f * n * 1.75f;
                }

                row[x] += v * amplitude * sign;

                if (secondRow != nullptr)
                    secondRow[x] -= v * amplitude * sign * 0.25f;
            }
        }
    }

    bool usableSecond (const SxHeightField& field, const SxHeightField* second) noexcept
    {
        // A second field of another size is dropped rather than indexed with this field's rows.
        return second != nullptr && ! second->isNull() && second->width == field.width && second->height == field.height;
    }
}

//==============================================================================
void updateCreaseDerived (SxCreaseData& crease, const SxSegment& segment, int seed)
{
    const double dx = (double) segment.mPt2.x - (double) segment.mPt1.x;
    const double dy = (double) segment.mPt2.y - (double) segment.mPt1.y;
    const double len = std::sqrt (dx * dx + dy * dy);

    // A zero-length segment gives an infinite invLength and a NaN normal.
    crease.invLength = (float) (1.0 / len);
    crease.length = (float) len;
    crease.sign = crease.mWayup != 0 ? 1.0f : -1.0f;
    // The normal is the direction turned a quarter turn: a segment along +x gives (0, 1).
    crease.normalX = (float) (-dy) / (float) len;
    crease.normalY = (float) dx / (float) len;

    // renderCreaseBand passes mSeed as seed, so mSeed 5 gives seed 170; mFrequency 50 gives
    // frequency 1.
    crease.noise.setSeed (crease.mSeed * 33 + seed);
    crease.noise.setFrequency (crease.mFrequency / 25.0f * 0.5f);
    crease.noise.setOctaves (7);
}

void renderCreaseBand (SxHeightField& field, SxHeightField* second, std::vector<SxSegment> segments,
                       std::vector<SxCreaseData> creases, const SxImageAlphaByte* texture, int,
                       const SxRect& band)
{
    if (field.isNull() || field.width <= 0 || field.height <= 0)
        return;

    if (! usableSecond (field, second))
        second = nullptr;

    const size_t count = std::min (segments.size(), creases.size());

    for (size_t i = 0; i < count; ++i)
    {
        // Copies keep derived values and noise state out of the caller's lists, so every band
        // starts from the same state.
        SxSegment s = segments[i];
        SxCreaseData c = creases[i];

        if (! std::isfinite (s.mPt1.x) || ! std::isfinite (s.mPt1.y) || ! std::isfinite (s.mPt2.x) || ! std::isfinite (s.mPt2.y))
            continue;

        s.updateGeometry();
        updateCreaseDerived (c, s, c.mSeed);

        switch (c.mCreaseType)
        {
            case 0:
            case 1:
            {
                // With the defaults, type 1 gets depth 0.359375 and width 0.25, so a 1024-wide
                // field gives r 128 and amplitude 2.515625.
                const float depth = c.mCreaseType == 0 ? c.mDepth * 0.1f + 0.0125f
                                                       : (c.mDepth * 0.85f + 0.15f) * (c.mWidth + 1.0f) * 0.5f;
                const float width = c.mCreaseType == 0 ? c.mWidth * 0.2f + 0.1f + depth * 0.1f
                                                       : c.mWidth * 0.5f + 0.125f;
                const float r = (float) truncToInt ((float) std::max (field.width, field.height) * 0.5f * width);
                // The box is capped one short of the last column and row.
                const Box box = profileBox (s, r, field.width - 2, field.height - 2, &band);
                addRidge (field, second, s, c, texture, depth * 7.0f, r, box);
                break;
            }

            case 2:  addStep (field, second, s, c, band, false); break;
            case 9:  addStep (field, second, s, c, band, true); break;
            default: break;
        }
    }
}

void applyCreaseToHeightField (SxSegment& segment, SxHeightField& field, SxCreaseData& crease,
                               const SxImageAlphaByte* texture)
{
    segment.updateGeometry();

    if (field.isNull() || field.width <= 0 || field.height <= 0 || ! std::isfinite (segment.length))
        return;

    // The radius uses mWidth directly: a 1024 field and mWidth 0.25 give 256.
    const float r = (float) truncToInt ((float) std::max (field.width, field.height) * crease.mWidth);
    const Box box = profileBox (segment, r, field.width - 1, field.height - 1, nullptr);
    addRidge (field, nullptr, segment, crease, texture, crease.mDepth, r, box);
}

//==============================================================================
PaperCreaseThread::PaperCreaseThread (SxHeightField& f, SxHeightField* s, const std::vector<SxSegment>& segs,
                                      const std::vector<SxCreaseData>& c, const SxImageAlphaByte* t, int e,
                                      const SxRect& b)
    : juce::Thread ("PaperCreaseThread"), field (f), second (s), segments (segs), creases (c), texture (t), extra (e), band (b)
{
}

PaperCreaseThread::~PaperCreaseThread() = default;

void PaperCreaseThread::run()
{
    renderCreaseBand (field, second, segments, creases, texture, extra, band);
}

void renderPaperCreases (SxHeightField& field, SxHeightField* second, std::vector<SxSegment> segments,
                         std::vector<SxCreaseData> creases, const SxImageAlphaByte* texture, int extra)
{
    if (field.isNull() || field.width <= 0 || field.height <= 0)
        return;

    const auto split = getLightingBands (field.width, field.height, 3, getLightingThreadCount());
    std::vector<std::unique_ptr<PaperCreaseThread>> workers;

    for (const auto& band : split.workers)
    {
        if (band.top > band.bottom)
            continue;

        workers.push_back (std::make_unique<PaperCreaseThread> (field, second, segments, creases, texture, extra, band));

        // A thread that cannot start runs its band on the caller instead.
        if (! workers.back()->startThread())
            workers.back()->run();
    }

    // The caller renders its own band while the workers run.
    if (split.caller.top <= split.caller.bottom)
        renderCreaseBand (field, second, segments, creases, texture, extra, split.caller);

    // Each band must be finished before the field is handed back, however long it takes.
    for (auto& w : workers)
        w->waitForThreadToExit (-1);

    workers.clear();
}
