/*
 * Moves, jitters and erodes the values of images and masks. Most effects go through moveValues,
 * which walks the source row by row and writes each value at the position an offset function
 * returns, dropping positions outside the destination. displaceByTexture takes its offsets from a
 * scaled content texture, and the jitters take theirs from the shared generator, which they reseed
 * so that one seed repeats one result. oilCanvasEffect chains the displacement with a median
 * filter. erodeEdgesWithNoise runs four directional EdgeEroder passes that share one run length.
 */
#include "SxTextureEffects.h"

#include "SxMedianFilter.h"
#include "SxSketchMasks.h"

#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"

#include <cmath>
#include <memory>

namespace
{
    // Returns false when a is null, so callers stop before touching either image.
    template <typename Image>
    bool sameSize (const Image& a, const Image& b) noexcept
    {
        return ! a.isNull() && a.width == b.width && a.height == b.height;
    }

    /** Moves every source value by the offset the function gives for (x, y), rows outer;
        the value is read from the source after earlier moves when both are one image. */
    template <typename Image, typename Offset>
    void moveValues (const Image& source, Image& destination, Offset&& offset)
    {
        for (int y = 0; y < source.height; ++y)
        {
            for (int x = 0; x < source.width; ++x)
            {
                const auto [column, row] = offset (x, y);

                // A target outside the destination drops the value, and that position keeps
                // whatever the destination already held.
                if (column >= 0 && row >= 0 && column < destination.width && row < destination.height)
                    destination.getLinePointer (row)[column] = source.getLinePointer (y)[x];
            }
        }
    }

    /** Single-precision float to int, truncated; values beyond the int range (never inside
        an image) map to a position outside it. */
    int truncToInt (float v) noexcept
    {
        // NaN fails both comparisons, so it also gives -1, which moveValues then rejects as
        // outside the image.
        return v > -2.0e9f && v < 2.0e9f ? (int) v : -1;
    }
}

//==============================================================================
void displaceByTexture (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination,
                        const SxImageAlphaByte& texture, float scale, float strength)
{
    if (! sameSize (source, destination))
        return;

    // Copying first means a position that no pixel moves onto keeps its source value.
    if (&source != &destination)
        destination.copyFrom (source);

    // For example, a 400 x 300 source at scale 2.5 resizes the texture to 1000 x 750.
    const double textureWidth = (double) (source.width * scale), textureHeight = (double) (source.height * scale);

    // The negated comparisons also reject a NaN size. Capping at 1e12 keeps the cast to int64 in
    // range before the size check.
    if (texture.isNull() || ! (textureWidth >= 1.0 && textureHeight >= 1.0)
        || ! sxIsValidImageSize ((int64_t) std::min (textureWidth, 1.0e12), (int64_t) std::min (textureHeight, 1.0e12)))
        return;

    // A local copy is resized, so the caller's texture is left as it is.
    SxImageAlphaByte scaled (texture);

    if (! scaled.resize ((int) textureWidth, (int) textureHeight, 3))
        return;

    // The offsets read this raw copy, so every pixel moves from its own original value even when
    // source and destination are one image.
    const SxImageRgbaBytes original (source, SxImageRgbaBytes::RawCopy {});
    constexpr float twoPi = 6.2831855f;

    moveValues (original, destination, [&] (int x, int y)
    {
        // x % width tiles the texture, and samples are taken at whole positions. For f = 0.25 and
        // strength 8, the angle is pi / 2 and the pixel moves 2 columns right, with its row
        // unchanged.
        const float f = (float) scaled.getSample ((float) (x % scaled.width), (float) (y % scaled.height), 1) / 255.0f;
        const float angle = f * twoPi;
        return std::pair<int, int> (truncToInt (std::sin (angle) * f * strength + (float) x),
                                    truncToInt (std::cos (angle) * f * strength + (float) y));
    });
}

void oilCanvasEffect (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount)
{
    if (! sameSize (source, destination))
        return;

    std::unique_ptr<SxImageAlphaByte> texture (loadContentAlphaImage ("Oil_Effect_General", "Canvas"));

    // Without the texture there is no displacement and no median, only a copy.
    if (texture == nullptr)
    {
        if (&source != &destination)
            destination.copyFrom (source);

        return;
    }

    // For amount 10, the scale is 3.5, the strength is 7.5 and the median radius is trunc (6) = 6.
    displaceByTexture (source, destination, *texture, amount * 0.15f + 2.0f, amount * 0.75f);
    // The texture is freed before the median filter runs, so it does not stay in memory alongside
    // it.
    texture.reset();
    medianFilterRgba (destination, destination, (int) (amount * 0.5f + 1.0f));
}

//==============================================================================
void fiberToneCurve (SxImageAlphaByte& mask)
{
    uint8_t table[256];

    for (int v = 0; v < 256; ++v)
    {
        // For example, 10 maps to 96, 19 to 183, 20 to 193, 35 to 160 and 49 to 130.
        if (v < 20)
            table[v] = (uint8_t) ((double) v / 20.0 * 193.0);
        else if (v < 50)
            table[v] = (uint8_t) ((1.0 - (double) (v - 20) / 30.0) * 65.0 + 128.0);
        else
            table[v] = 128;
    }

    const size_t count = (size_t) mask.width * (size_t) mask.height;

    for (size_t i = 0; i < count; ++i)
        mask.data[i] = table[mask.data[i]];
}

void fiberTexture (SxImageAlphaByte& mask, juce::String group, float contrast)
{
    if (mask.isNull())
        return;

    std::unique_ptr<SxImageAlphaByte> texture (loadContentAlphaImage (group, "Fibers"));

    // The tone curve is applied only after the texture has loaded and resized, so a failure leaves
    // the mask completely untouched.
    if (texture == nullptr || ! texture->resize (mask.width, mask.height, 1))
        return;

    fiberToneCurve (mask);
    const size_t count = (size_t) mask.width * (size_t) mask.height;

    for (size_t i = 0; i < count; ++i)
    {
        int c = mask.data[i];
        const int s = texture->data[i];

        // The excess over 128 is scaled by s / 128. For c = 193 and s = 200, (65 / 128) x 200 =
        // 101.5, so c becomes 229. After this branch c is at least 128, so the next branch cannot
        // also apply.
        if (c > 128)
            c = std::min (255, 128 + (int) ((float) s * ((float) (c - 128) * 0.0078125f)));

        // For c = 96 and s = 200, (96 x 200) >> 8 = 75. A value of exactly 128 is kept.
        if (c < 128)
            c = (c * s) >> 8;

        mask.data[i] = (uint8_t) c;
    }

    texture.reset();

    if (contrast != 1.0f)
        for (size_t i = 0; i < count; ++i)
            mask.data[i] = SxPixel::clampToByte ((float) mask.data[i] * contrast);
}

//==============================================================================
namespace
{
    template <typename Image>
    void jitter (const Image& source, Image& destination, float distance, int seed)
    {
        if (! sameSize (source, destination))
            return;

        if (&source != &destination)
            destination.copyFrom (source);

        // Every call reseeds the generator and draws two values per pixel in row order, so one
        // seed and one size always give the same moves.
        setSharedRandomSeed (seed);
        const float half = distance * 0.5f;

        moveValues (source, destination, [&] (int x, int y)
        {
            const float a = sharedRandomFloat();
            const float b = sharedRandomFloat();
            // For distance 4 and a = 0.9, the column is trunc (x + 1.6) = x + 1. At x = 0 with a =
            // 0.1 it is trunc (-1.6) = -1, so that value is dropped.
            return std::pair<int, int> (truncToInt (a * distance + (float) x - half),
                                        truncToInt (b * distance + (float) y - half));
        });
    }
}

void jitterPixels (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float distance, int seed)
{
    jitter (source, destination, distance, seed);
}

void jitterAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float distance, int seed)
{
    jitter (source, destination, distance, seed);
}

std::vector<SxPoint> jitteredGridPoints (int width, int height, int spacing, int seed)
{
    std::vector<SxPoint> points;

    if (spacing <= 0)
        return points;

    const float e = (float) spacing;
    // For height 100 and spacing 30, trunc (100 / 30 + 2) = 5 rows. The extra rows and columns
    // cover the far edges.
    const int rows = (int) ((float) height / e + 2.0f);
    const int columns = (int) ((float) width / e + 2.0f);

    // Zero or negative sizes give no rows or columns, and oversized grids are refused before
    // anything is reserved.
    if (rows <= 0 || columns <= 0 || (int64_t) rows * columns > sxMaxImagePixels)
        return points;

    setSharedRandomSeed (seed);
    points.reserve ((size_t) rows * (size_t) columns);

    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
        {
            // Each point draws x first, then y, in row order. Truncation toward zero lets the
            // first row and column reach negative coordinates.
            const int x = (int) (sharedRandomFloat() * e - e * 0.5f + (float) (c * spacing));
            const int y = (int) (sharedRandomFloat() * e - e * 0.5f + (float) (r * spacing));
            points.emplace_back ((float) x, (float) y);
        }
    }

    return points;
}

//==============================================================================
namespace
{
    /** The four edge walks of erodeEdgesWithNoise over one source and destination. */
    struct EdgeEroder
    {
        const SxImageAlphaByte& source;
        SxImageAlphaByte& destination;
        ValueNoise noise;
        float scale;
        double strength;
        // Holds the run length from the last bright start. It carries over between runs and passes
        // and starts at 0, and the scan limits read it before a new run is found.
        double d = 0.0;

        int at (int x, int y) const noexcept        { return source.getValue (x, y); }
        void clear (int x, int y) noexcept          { destination.getLinePointer (y)[x] = 0; }

        void runLength (int x, int y) noexcept
        {
            // For a noise of 0.4 and strength 20, d = 8, so up to 4 positions are cleared.
            d = (double) noise.noise2D ((float) x / scale, (float) y / scale) * strength;
        }

        void rowsForward (int y)
        {
            const int w = source.width;

            for (int x = 2; x < w; ++x)
            {
                // A position whose left neighbour is already 255 lies inside a run, not at its
                // start, so it is skipped.
                if (at (x - 1, y) == 255)
                    continue;

                for (int last = 0; x < w && x <= w - d && last != 255; ++x)
                {
                    last = at (x, y);

                    if (last == 255)
                    {
                        runLength (x, y);

                        // The x + 2k < w limit also keeps the cleared run within the row. For x =
                        // 90, w = 100 and d = 30, only k = 0..4 pass, which clears columns 90..94.
                        for (int k = 0; k < d / 2 && x + 2 * k < w; ++k)
                            clear (x + k, y);

                        // The break leaves x on the bright start. The outer loop's next step then
                        // skips the rest of that run through the neighbour check.
                        break;
                    }
                }
            }
        }

        void rowsBackward (int y)
        {
            for (int x = source.width - 2; x >= 1; --x)
            {
                if (at (x + 1, y) == 255)
                    continue;

                for (int last = 0; x >= 0 && x > d && last != 255; --x)
                {
                    last = at (x, y);

                    if (last == 255)
                    {
                        runLength (x, y);

                        // This mirrors rowsForward, clearing leftward from the bright start and
                        // limited by x - 2k >= 0.
                        for (int k = 0; k < d / 2 && x - 2 * k >= 0; ++k)
                            clear (x - k, y);

                        break;
                    }
                }
            }
        }

        void columnsDown (int x)
        {
            const int h = source.height;

            for (int y = 1; y < h; ++y)
            {
                if (at (x, y - 1) == 255)
                    continue;

                for (int last = 0; y < h && y <= h - d && last != 255; ++y)
                {
                    last = at (x, y);

                    if (last == 255)
                    {
                        runLength (x, y);

                        for (int m = 0; m < d / 2 && y + 2 * m < h; ++m)
                            clear (x, y + m);

                        // Instead of breaking, this walk reads the position d further down. The
                        // inner loop keeps scanning only when that position is not 255.
                        last = at (x, (int) std::min (y + d, (double) h));
                    }
                }
            }
        }

        void columnsUp (int x)
        {
            for (int y = source.height - 2; y >= 1; --y)
            {
                if (at (x, y + 1) == 255)
                    continue;

                for (int last = 0; y >= 0 && y >= d && last != 255; --y)
                {
                    last = at (x, y);

                    if (last == 255)
                    {
                        runLength (x, y);

                        // The y - 2m > 0 limit means this pass never clears row 0.
                        for (int m = 0; m < d / 2 && y - 2 * m > 0; ++m)
                            clear (x, y - m);

                        last = at (x, (int) std::max (y - d, -1.0));
                    }
                }
            }
        }
    };
}

void erodeEdgesWithNoise (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                          int scale, int seed, double strength)
{
    // The negated comparison also rejects a NaN strength.
    if (! sameSize (source, destination) || scale <= 0 || ! (strength >= 0.0) || ! std::isfinite (strength))
        return;

    std::unique_ptr<SxImageAlphaByte> copy;

    // When eroding in place, a copy keeps every pass reading the unmodified source. A separate
    // destination is not filled from the source: only the cleared positions are written.
    if (&source == &destination)
        copy = std::make_unique<SxImageAlphaByte> (source);

    // d starts at 0 and is shared by all four passes, so the order of the passes matters only
    // through that carried-over length.
    EdgeEroder eroder { copy != nullptr ? *copy : source, destination, ValueNoise (seed), (float) scale, strength };

    for (int y = 0; y < source.height; ++y)
        eroder.rowsForward (y);

    for (int y = 0; y < source.height; ++y)
        eroder.rowsBackward (y);

    for (int x = 0; x < source.width; ++x)
        eroder.columnsDown (x);

    for (int x = 0; x < source.width; ++x)
        eroder.columnsUp (x);
}

//==============================================================================
void pencilSketchAlphaWithOptions (const SxImageAlphaByte& source, SxImageAlphaByte& destination,
                                   float radius, float, float, float contrast)
{
    // The two unnamed parameters are accepted and ignored.
    pencilSketchAlpha (source, destination, radius, contrast);
}
