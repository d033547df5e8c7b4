/*
 * Implements quarter turns, flips and per-pixel compositing for the RGBA and single-byte alpha
 * image types. Turns copy pixels through rotateInto, in square tiles for quarter turns: the RGBA
 * versions return a new heap image, while the alpha version swaps a freshly turned buffer into the
 * existing image. Blends, mask fills, alpha scaling and lerps go through forEachWith,
 * forEachRowWith or forEachThroughMask, which clip the optional area to every image involved and
 * pass pixels or whole rows to a lambda. Mask fills first build a 256-entry colour table so that
 * each mask byte becomes one lookup. flattenOntoColour splits the rows into bands on several
 * threads, and each band runs flattenRowsOntoColour.
 */
#include "SxImage.h"
#include "SxImageAreas.h"
#include "SxPixelRows.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <array>

using sximage::PixelArea;

namespace
{
    //==============================================================================
    // Quarter turns, shared by both image types. The quarter turns walk square tiles so
    // that neither the reads nor the writes stride across the whole image for long.

    constexpr int tileSize = 64;

    // A half turn keeps width and height; both quarter turns exchange them.
    enum class Turn { clockwise, antiClockwise, halfTurn };

    template <typename T>
    void rotateInto (const T* source, int width, int height, T* dest, Turn turn) noexcept
    {
        // Source is width x height, row-major and contiguous; dest must hold the same w x h count.
        // Sizes are widened to size_t so that index products do not overflow int.
        const size_t w = (size_t) width, h = (size_t) height;

        // Reversing the flat order turns the image by 180 degrees, and both sides are walked
        // sequentially, so no tiling is needed.
        if (turn == Turn::halfTurn)
        {
            const size_t n = w * h;

            for (size_t i = 0; i < n; ++i)
                dest[n - 1 - i] = source[i];

            return;
        }

        for (size_t ty = 0; ty < h; ty += tileSize)
        {
            // The last tile is cut short at the edge: with h = 100 the tile rows are 0..63 and
            // 64..99.
            const size_t yEnd = std::min (h, ty + tileSize);

            for (size_t tx = 0; tx < w; tx += tileSize)
            {
                const size_t xEnd = std::min (w, tx + tileSize);

                for (size_t y = ty; y < yEnd; ++y)
                {
                    const T* row = source + y * w;

                    // The turned image is h wide: (x, y) goes to (h - 1 - y, x) or (y, w - 1 - x).
                    if (turn == Turn::clockwise)
                        for (size_t x = tx; x < xEnd; ++x)
                            dest[x * h + (h - 1 - y)] = row[x];
                    else
                        for (size_t x = tx; x < xEnd; ++x)
                            dest[(w - 1 - x) * h + y] = row[x];
                }
            }
        }
    }

    // The caller owns the returned image. If the source is null, a result of the turned size is
    // still returned but no pixels are copied into it.
    SxImageRgbaBytes* createTurned (const SxImageRgbaBytes& image, Turn turn)
    {
        const bool exchange = turn != Turn::halfTurn;
        auto* result = new SxImageRgbaBytes (exchange ? image.height : image.width,
                                             exchange ? image.width : image.height);

        // Either image may be null, the result when its allocation fails, so the copy runs only
        // when both have pixels.
        if (! result->isNull() && ! image.isNull())
            rotateInto (image.pixels, image.width, image.height, result->pixels, turn);

        return result;
    }

    // Only quarter turns are passed here. If the image is null or the turned buffer cannot be
    // allocated, the image is left unchanged.
    void turnInPlace (SxImageAlphaByte& image, Turn turn)
    {
        if (image.isNull())
            return;

        SxImageAlphaByte turned (image.height, image.width);

        if (turned.isNull())
            return;

        rotateInto (image.data, image.width, image.height, turned.data, turn);
        // The image takes the turned buffer and new size; the old buffer moves into turned and
        // goes with it at the end of the scope.
        std::swap (image.data, turned.data);
        std::swap (image.width, turned.width);
        std::swap (image.height, turned.height);
    }

    //==============================================================================
    /** The area (none meaning the whole image) clipped to this image and to a second image. */
    inline PixelArea areaWithin (const SxRect* area, int width, int height, int otherWidth, int otherHeight) noexcept
    {
        auto a = PixelArea::fromRect (area, width, height);
        // clipTo returns the area, so both clips chain; the result lies inside both images, or is
        // empty.
        a.clipTo (width, height).clipTo (otherWidth, otherHeight);
        return a;
    }

    inline uint8_t byteFromDouble (double v) noexcept
    {
        // Clamps to 0..255 and truncates, so 254.9 gives 254.
        return v <= 0.0 ? (uint8_t) 0 : (v >= 255.0 ? (uint8_t) 255 : (uint8_t) v);
    }

    /** The source over the pixel with effective alpha c (0..255): c = 0 changes nothing;
        otherwise in double e = (255 - A) x c / 255 + A, alpha trunc (e) and each colour byte
        trunc ((sourceByte x c + C x (e - c)) x (1 / e) + 0.5). */
    inline void blendWithCoverage (SxPixel& p, const SxPixel& s, int c) noexcept
    {
        if (c <= 0)
            return;

        // With an opaque destination, e = 255 and rest = 255 - c, an ordinary weighted mix of the
        // two colours. With a transparent one, e = c and rest = 0, so the source colour is copied.
        // For A = 128 and c = 255, e is 255.
        const double e = (double) ((255 - (int) p.a) * c) / 255.0 + (double) p.a;
        const double reciprocal = 1.0 / e;
        const double rest = e - (double) c;

        p.r = byteFromDouble (((double) ((int) s.r * c) + (double) p.r * rest) * reciprocal + 0.5);
        p.g = byteFromDouble (((double) ((int) s.g * c) + (double) p.g * rest) * reciprocal + 0.5);
        p.b = byteFromDouble (((double) ((int) s.b * c) + (double) p.b * rest) * reciprocal + 0.5);
        p.a = byteFromDouble (e);
    }

    /** Runs fn (pixel, otherValue) over the area clipped to both images; the other image
        (colour or mask) is read at the same (x, y). */
    template <typename Other, typename Fn>
    void forEachWith (SxImageRgbaBytes& image, const Other& other, const SxRect* area, Fn&& fn) noexcept
    {
        if (image.isNull() || other.isNull())
            return;

        const auto a = areaWithin (area, image.width, image.height, other.width, other.height);

        for (int y = a.y0; y <= a.y1; ++y)
        {
            auto* out = image.getLinePointer (y);
            const auto* in = other.getLinePointer (y);

            for (int x = a.x0; x <= a.x1; ++x)
                fn (out[x], in[x]);
        }
    }

    /** Runs fn (pixels, otherValues, count) once per row of the area clipped to both
        images, for operations with a row loop of their own. */
    template <typename Other, typename Fn>
    void forEachRowWith (SxImageRgbaBytes& image, const Other& other, const SxRect* area, Fn&& fn) noexcept
    {
        if (image.isNull() || other.isNull())
            return;

        const auto a = areaWithin (area, image.width, image.height, other.width, other.height);

        // An empty clipped area would give a zero or negative count to fn, so it returns before
        // calling it.
        if (a.x1 < a.x0)
            return;

        for (int y = a.y0; y <= a.y1; ++y)
            fn (image.getLinePointer (y) + a.x0, other.getLinePointer (y) + a.x0, a.x1 - a.x0 + 1);
    }

    /** Runs fn (pixel, sourcePixel, maskValue) over an area clipped to all three images. */
    template <typename Fn>
    void forEachThroughMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                             const SxRect* area, Fn&& fn) noexcept
    {
        if (image.isNull() || source.isNull() || mask.isNull())
            return;

        auto a = areaWithin (area, image.width, image.height, source.width, source.height);
        // The area is clipped a third time, to the mask, so all three line pointers stay valid for
        // each x and y visited.
        a.clipTo (mask.width, mask.height);

        for (int y = a.y0; y <= a.y1; ++y)
        {
            auto* out = image.getLinePointer (y);
            const auto* in = source.getLinePointer (y);
            const auto* m = mask.getLinePointer (y);

            for (int x = a.x0; x <= a.x1; ++x)
                fn (out[x], in[x], m[x]);
        }
    }

    /** The colour's alpha for every mask value: trunc (colourAlpha / 255 x mask) in float,
        or with 255 - mask when inverted. */
    std::array<uint32_t, 256> maskedColours (uint32_t colour, bool inverted) noexcept
    {
        std::array<uint32_t, 256> colours {};
        // The low byte of the colour word is its alpha; the other bits are kept as they are in
        // every entry.
        const float alpha = (float) (colour & 0xffu);

        for (int m = 0; m < 256; ++m)
        {
            const int value = inverted ? 255 - m : m;
            // For alpha 200 and m = 128, 200 / 255 x 128 = 100.39 is truncated to 100. When
            // inverted, m = 0 gives the full alpha.
            colours[(size_t) m] = (colour & ~0xffu) | (uint32_t) (int) (alpha / 255.0f * (float) value);
        }

        return colours;
    }
}

//==============================================================================
SxImageRgbaBytes* SxImageRgbaBytes::createRotatedClockwise() const      { return createTurned (*this, Turn::clockwise); }
SxImageRgbaBytes* SxImageRgbaBytes::createRotatedAntiClockwise() const  { return createTurned (*this, Turn::antiClockwise); }
SxImageRgbaBytes* SxImageRgbaBytes::createRotated180() const            { return createTurned (*this, Turn::halfTurn); }

// Turns in place, so the image keeps a quarter-turned buffer with width and height exchanged.
void SxImageAlphaByte::rotateClockwise()        { turnInPlace (*this, Turn::clockwise); }
void SxImageAlphaByte::rotateAntiClockwise()    { turnInPlace (*this, Turn::antiClockwise); }

void SxImageAlphaByte::rotate180() noexcept
{
    // Reversing the flat buffer is a 180-degree turn without allocating, since width and height
    // stay as they are.
    if (data != nullptr)
        std::reverse (data, data + (size_t) width * (size_t) height);
}

void SxImageRgbaBytes::flip (bool horizontally) noexcept
{
    if (isNull())
        return;

    // Horizontal means each row is mirrored left to right.
    if (horizontally)
    {
        for (int y = 0; y < height; ++y)
            std::reverse (getLinePointer (y), getLinePointer (y) + width);

        return;
    }

    // Row y is swapped with row height - 1 - y; for an odd height the middle row is never visited
    // and stays in place.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges (getLinePointer (y), getLinePointer (y) + width, getLinePointer (height - 1 - y));
}

//==============================================================================
void SxImageRgbaBytes::blendOver (const SxImageRgbaBytes& source, const SxRect* area) noexcept
{
    forEachRowWith (*this, source, area, [] (SxPixel* p, const SxPixel* s, int n) { sxrows::blendOver (p, s, n); });
}

void SxImageRgbaBytes::blendOverWithOpacity (const SxImageRgbaBytes& source, float opacity, const SxRect* area) noexcept
{
    // opacity == opacity is false only for NaN, which becomes 0. The clamped value is truncated to
    // a byte, so 0.5 gives 127.
    const int opacityByte = (int) (juce::jlimit (0.0f, 1.0f, opacity == opacity ? opacity : 0.0f) * 255.0f);
    forEachWith (*this, source, area, [opacityByte] (SxPixel& p, const SxPixel& s) { p.blendOverWithOpacity (s, opacityByte); });
}

void SxImageRgbaBytes::blendOverThroughMask (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                             const SxRect* area) noexcept
{
    forEachThroughMask (*this, source, mask, area, [] (SxPixel& p, const SxPixel& s, uint8_t m)
    {
        // The mask scales the source alpha into the coverage: m = 255 and s.a = 128 give 128,
        // while m = 0 leaves the pixel untouched.
        blendWithCoverage (p, s, (int) m * (int) s.a / 255);
    });
}

void SxImageRgbaBytes::blendOverThroughMaskWithOpacity (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                                        float opacity, const SxRect* area) noexcept
{
    const float o = juce::jlimit (0.0f, 1.0f, opacity == opacity ? opacity : 0.0f);

    forEachThroughMask (*this, source, mask, area, [o] (SxPixel& p, const SxPixel& s, uint8_t m)
    {
        // Opacity is folded into the same coverage in float and then truncated: m = 255, o = 0.5
        // and s.a = 255 give 127.
        blendWithCoverage (p, s, (int) ((float) m * o * (float) s.a / 255.0f));
    });
}

void SxImageRgbaBytes::blendOverThroughInvertedMask (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                                     const SxRect* area) noexcept
{
    forEachThroughMask (*this, source, mask, area, [] (SxPixel& p, const SxPixel& s, uint8_t m)
    {
        // The inverted mask gives full coverage where the mask is 0 and none where it is 255.
        blendWithCoverage (p, s, (255 - (int) m) * (int) s.a / 255);
    });
}

//==============================================================================
void SxImageRgbaBytes::fillThroughMask (uint32_t colour, const SxImageAlphaByte& mask, const SxRect* area) noexcept
{
    const auto colours = maskedColours (colour, false);
    // Each pixel blends with the table entry for its mask byte, whose alpha already carries the
    // mask.
    forEachWith (*this, mask, area, [&colours] (SxPixel& p, uint8_t m) { p.blendOver (colours[m]); });
}

void SxImageRgbaBytes::fillThroughInvertedMask (uint32_t colour, const SxImageAlphaByte& mask) noexcept
{
    const auto colours = maskedColours (colour, true);
    // There is no area parameter, so the whole overlap of the image and the mask is filled.
    forEachWith (*this, mask, nullptr, [&colours] (SxPixel& p, uint8_t m) { p.blendOver (colours[m]); });
}

void SxImageRgbaBytes::fillThroughMaskAt (uint32_t colour, const SxImageAlphaByte& mask, int offsetX, int offsetY,
                                          const SxRect* area) noexcept
{
    if (isNull() || mask.isNull())
        return;

    // The area is in mask positions; keep the ones inside the mask whose target pixel lies
    // inside this image. 64-bit so that no offset can wrap.
    const auto a = PixelArea::fromRect (area, width, height);
    // Example: with offsetX = -10, an image 100 wide and a mask 50 wide, x0 = 10 and x1 = min
    // (a.x1, 49, 109), so the mask columns 10..49 go to image columns 0..39.
    const int64_t x0 = std::max<int64_t> ({ a.x0, 0, -(int64_t) offsetX });
    const int64_t y0 = std::max<int64_t> ({ a.y0, 0, -(int64_t) offsetY });
    const int64_t x1 = std::min<int64_t> ({ a.x1, mask.width - 1, (int64_t) width - 1 - offsetX });
    const int64_t y1 = std::min<int64_t> ({ a.y1, mask.height - 1, (int64_t) height - 1 - offsetY });

    if (x0 > x1 || y0 > y1)
        return;

    const auto colours = maskedColours (colour, false);

    for (int64_t y = y0; y <= y1; ++y)
    {
        // out is shifted by offsetX, so out[x] addresses image column x + offsetX. The clipping
        // above keeps that column inside the image.
        auto* out = getLinePointer ((int) (y + offsetY)) + offsetX;
        const auto* m = mask.getLinePointer ((int) y);

        for (int64_t x = x0; x <= x1; ++x)
            out[x].blendOver (colours[m[x]]);
    }
}

void SxImageRgbaBytes::flattenOntoColour (uint32_t colour) noexcept
{
    if (isNull())
        return;

    // Every pixel on its own: rows in bands on several threads.
    runInRowBands (height, width, [&] (int y0, int y1) { flattenRowsOntoColour (colour, y0, y1); });
}

void SxImageRgbaBytes::flattenRowsOntoColour (uint32_t colour, int y0, int y1) noexcept
{
    if (isNull())
        return;

    // The band is half-open, [y0, y1), and clamped to the image rows, so a band from runInRowBands
    // or a wider range is both accepted.
    y0 = std::max (0, y0);
    y1 = std::min (height, y1);

    const auto c = SxPixel::fromWord (colour);

    // g = A + div255 ((255 - A) x b) never exceeds 255, so one table holds every reciprocal.
    static const auto reciprocals = []
    {
        std::array<float, 256> r {};

        // Entry 0 stays 0 and is never read: alpha 0 is handled before the lookup, so g is at
        // least 1.
        for (int g = 1; g < 256; ++g)
            r[(size_t) g] = 1.0f / (float) g;

        return r;
    }();

    for (int y = y0; y < y1; ++y)
    {
        auto* row = getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            auto& p = row[x];
            const int alpha = p.a;

            // Opaque pixels are already flat and stay unchanged.
            if (alpha == 255)
                continue;

            if (alpha == 0)
            {
                // A fully transparent pixel becomes the colour itself, including the colour's
                // alpha.
                p = c;
                continue;
            }

            // f is the colour's share of the coverage the pixel lacks, 255 - alpha, scaled by the
            // colour's alpha. Each channel is the coverage-weighted mix of the two colours divided
            // by the total g.
            const int f = SxPixel::div255 ((255 - alpha) * (int) c.a);
            const int g = alpha + f;
            const float reciprocal = reciprocals[(size_t) g];

            p.r = SxPixel::clampToByte ((float) (f * (int) c.r + alpha * (int) p.r) * reciprocal);
            p.g = SxPixel::clampToByte ((float) (f * (int) c.g + alpha * (int) p.g) * reciprocal);
            p.b = SxPixel::clampToByte ((float) (f * (int) c.b + alpha * (int) p.b) * reciprocal);
            p.a = (uint8_t) g;
        }
    }
}

//==============================================================================
void SxImageRgbaBytes::multiplyAlphaByMask (const SxImageAlphaByte& mask) noexcept
{
    // No area parameter is taken; the rows cover the overlap of the image and the mask.
    forEachRowWith (*this, mask, nullptr, [] (SxPixel* p, const uint8_t* m, int n) { sxrows::multiplyAlphaByMask (p, m, n); });
}

void SxImageRgbaBytes::multiplyAlphaByImageAlpha (const SxImageRgbaBytes& other, const SxRect* area) noexcept
{
    forEachRowWith (*this, other, area, [] (SxPixel* p, const SxPixel* o, int n) { sxrows::multiplyAlphaByAlpha (p, o, n); });
}

void SxImageRgbaBytes::fadeAlpha (float amount, const SxRect* area) noexcept
{
    const float keep = 1.0f - amount;
    // The image is passed as its own other image only so the area gets clipped to it; the second
    // row pointer is ignored. An amount of 0.25 keeps 75% of each alpha.
    forEachRowWith (*this, *this, area, [keep] (SxPixel* p, const SxPixel*, int n) { sxrows::scaleAlpha (p, n, keep); });
}

void SxImageRgbaBytes::raiseAlpha (float amount) noexcept
{
    const float keep = 1.0f - amount;
    // Alpha moves towards 255 by amount: with amount 0.5, an alpha of 100 gives 50 + 127.5, then
    // clampToByte.
    const float raise = amount * 255.0f;
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
        pixels[i].a = SxPixel::clampToByte ((float) pixels[i].a * keep + raise);
}

void SxImageRgbaBytes::lerpTowards (const SxImageRgbaBytes& other, float amount, const SxRect* area) noexcept
{
    forEachRowWith (*this, other, area, [amount] (SxPixel* p, const SxPixel* o, int n) { sxrows::lerpTowards (p, o, n, amount); });
}

void SxImageRgbaBytes::lerpTowardsColour (uint32_t colour, float amount) noexcept
{
    if (isNull())
        return;

    // The whole width of every row is used, since there is no area to clip.
    for (int y = 0; y < height; ++y)
        sxrows::lerpTowardsColour (getLinePointer (y), width, colour, amount);
}

void SxImageRgbaBytes::lerpTowardsThroughMask (const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                                               float amount) noexcept
{
    forEachThroughMask (*this, other, mask, nullptr, [amount] (SxPixel& p, const SxPixel& o, uint8_t m)
    {
        // The per-pixel weight is the mask fraction times amount: m = 255 with amount 0.5 moves
        // halfway, and m = 0 leaves the pixel unchanged.
        p.lerpTowards (o.toWord(), (float) m / 255.0f * amount);
    });
}
