/*
 * Tests point sampling, the copyResampled family and the resize, fit, copy and tiling helpers of
 * the colour and single-channel image types. The anonymous namespace builds repeatable inputs:
 * scrambled pixels, or pixels that encode their own position. It also holds reference resamplers
 * written one pixel at a time, which act as oracles. Most tests run the library call and the
 * reference on identical marker-filled destinations, then compare them with sameImages or
 * sameMasks, which report the first differing pixel. One test changes the global filter thread
 * count and sets it back to 0 before it ends.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/SxImageSampling.h"
#include "core/util/SxRowBands.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
    /** Fills with a repeatable pseudo-random pattern. */
    void scramble (SxImageRgbaBytes& image, uint32_t seed)
    {
        // Writes the buffer as one run of width * height entries in index order, so the same seed
        // always produces the same image and a failure can be reproduced.
        for (int i = 0; i < image.width * image.height; ++i)
        {
            // A linear congruential step; xoring in seed >> 13 folds higher bits into the low
            // ones, which on their own repeat with a short period.
            seed = seed * 1103515245u + 12345u;
            image.pixels[i] = SxPixel::fromWord (seed ^ (seed >> 13));
        }
    }

    // Same sequence as the colour overload, but keeps only bits 16 to 23 of each state: the cast
    // to uint8_t drops everything above them.
    void scramble (SxImageAlphaByte& image, uint32_t seed)
    {
        for (int i = 0; i < image.width * image.height; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            image.data[i] = (uint8_t) (seed >> 16);
        }
    }

    /** Pixel (x, y) holds red x and green y, so a read tells where it came from. */
    SxImageRgbaBytes positionImage (int w, int h)
    {
        // The casts to uint8_t make the encoding hold only below 256 columns and rows, so callers
        // keep positionImage sizes small. Alpha is 255 and blue 7 throughout.
        SxImageRgbaBytes image (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel (sxPackColour (255, (uint8_t) x, (uint8_t) y, 7), x, y);

        return image;
    }

    // Stores x + 16 y, so value % 16 gives the column and value / 16 the row. This decodes
    // correctly only while x < 16 and the value stays under 256; a 10 x 10 mask peaks at 9 + 144 =
    // 153.
    SxImageAlphaByte positionMask (int w, int h)
    {
        SxImageAlphaByte mask (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask.data[y * w + x] = (uint8_t) (x + 16 * y);

        return mask;
    }

    ::testing::AssertionResult sameImages (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // Size is checked first, so the per-pixel loop below never reads past the smaller image.
        if (a.width != b.width || a.height != b.height)
            return ::testing::AssertionFailure() << "sizes differ";

        // Row-major scan that stops at the first mismatch and prints both words in hex, giving one
        // readable failure instead of a flood.
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.getPixel (x, y).toWord() != b.getPixel (x, y).toWord())
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                         << a.getPixel (x, y).toWord() << " vs " << b.getPixel (x, y).toWord();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameMasks (const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // Same shape as sameImages, printing the byte values as ints so they show as numbers
        // rather than characters.
        if (a.width != b.width || a.height != b.height)
            return ::testing::AssertionFailure() << "sizes differ";

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.getValue (x, y) != b.getValue (x, y))
                    return ::testing::AssertionFailure() << "value (" << x << ", " << y << "): "
                                                         << (int) a.getValue (x, y) << " vs " << (int) b.getValue (x, y);
        return ::testing::AssertionSuccess();
    }

    //==============================================================================
    // Reference resamplers written straight from the rules, one pixel at a time.

    SxPixel referenceBilinear (const SxImageRgbaBytes& s, float x, float y)
    {
        // Clamps into [0, size - 1] before splitting into whole and fractional parts, so positions
        // outside the image read the edge pixels.
        x = std::min (std::max (x, 0.0f), (float) (s.width - 1));
        y = std::min (std::max (y, 0.0f), (float) (s.height - 1));
        const int x0 = (int) x, y0 = (int) y;
        // At the last column the right neighbour repeats x0. Clamping guarantees the fraction is
        // then 0, so the repeat never blends in a pixel that does not exist.
        const int x1 = x0 == s.width - 1 ? x0 : x0 + 1;
        const int y1 = y0 == s.height - 1 ? y0 : y0 + 1;

        auto top = s.getPixel (x0, y0);
        // Blends the top pair, then the bottom pair, then those two results by the y fraction, all
        // through the pixel type's own lerpTowards. The reference therefore rounds however that
        // method rounds. For example, x = 2.5 gives x0 = 2, x1 = 3 and a weight of 0.5.
        top.lerpTowards (s.getPixel (x1, y0).toWord(), x - (float) x0);
        auto bottom = s.getPixel (x0, y1);
        bottom.lerpTowards (s.getPixel (x1, y1).toWord(), x - (float) x0);
        top.lerpTowards (bottom.toWord(), y - (float) y0);
        return top;
    }

    // Colour rules: when the truncated spans match in both axes, this is a clipped one-to-one
    // copy. Otherwise it maps destination pixels back by pixel counts and reads them with nearest
    // (0), bilinear (1) or box (3). Types that remain anything else after the remapping below
    // write nothing at all.
    void referenceColourResample (SxImageRgbaBytes& d, const SxImageRgbaBytes& s, SxRect sr, SxRect dr, int type)
    {
        // Compares (int) spans: {1, 1, 5, 5} and {3, 2, 7, 6} both span 4 by 4, so that pair takes
        // the copy path and no interpolation happens.
        if ((int) (sr.right - sr.left) == (int) (dr.right - dr.left) && (int) (sr.bottom - sr.top) == (int) (dr.bottom - dr.top))
        {
            for (int y = (int) sr.top; y <= (int) sr.bottom; ++y)
                for (int x = (int) sr.left; x <= (int) sr.right; ++x)
                {
                    const int tx = x - (int) sr.left + (int) dr.left, ty = y - (int) sr.top + (int) dr.top;

                    // Each pixel is clipped against both images on its own, so a rectangle hanging
                    // off either image still copies its overlap.
                    if (x >= 0 && y >= 0 && x < s.width && y < s.height && tx >= 0 && ty >= 0 && tx < d.width && ty < d.height)
                        d.setPixel (s.getPixel (x, y).toWord(), tx, ty);
                }
            return;
        }

        // Type 4 compares the untruncated spans: a wider destination takes bilinear, and an equal
        // or narrower one takes the box.
        if (type == 4)
            type = dr.right - dr.left > sr.right - sr.left ? 1 : 3;

        if (type == 2 || type == 5)
            type = 1;

        // Scale is the source pixel count over the destination pixel count, each truncated first.
        // For {0, 0, 9, 9} into {0, 0, 4, 4} that is 10 / 5 = 2, so destination column i reads
        // source column 2i.
        const float scaleX = (float) (int) (sr.right - sr.left + 1) / (float) (int) (dr.right - dr.left + 1);
        const float scaleY = (float) (int) (sr.bottom - sr.top + 1) / (float) (int) (dr.bottom - dr.top + 1);

        // Only destination pixels inside both the rectangle and the image are visited; a rectangle
        // wholly outside leaves d unchanged.
        for (int y = std::max ((int) dr.top, 0); y <= std::min ((int) dr.bottom, d.height - 1); ++y)
            for (int x = std::max ((int) dr.left, 0); x <= std::min ((int) dr.right, d.width - 1); ++x)
            {
                // The offset from dr.left is taken in float, so a fractional destination edge
                // shifts every mapped position, not just the first.
                const float sx = ((float) x - dr.left) * scaleX + sr.left;
                const float sy = ((float) y - dr.top) * scaleY + sr.top;

                if (type == 0)
                    d.setPixel (s.getPixel ((int) sx, (int) sy).toWord(), x, y);
                else if (type == 1)
                    d.setPixel (referenceBilinear (s, sx, sy).toWord(), x, y);
                else if (type == 3)
                {
                    // The box spans [sx, sx1), where sx1 is where the next destination pixel
                    // starts. When enlarging, or with a reversed source, sx1 is not past sx, so
                    // the box falls back to a single source pixel.
                    const float sx1 = ((float) (x + 1) - dr.left) * scaleX + sr.left;
                    const float sy1 = ((float) (y + 1) - dr.top) * scaleY + sr.top;
                    // Only the far end is clamped to the image. A destination column that maps to
                    // 5..7 of a 4-wide source gets endX 4, finds no columns, and ends up 0.
                    const float endX = sx1 > sx ? std::min ((float) s.width, sx1) : sx + 1.0f;
                    const float endY = sy1 > sy ? std::min ((float) s.height, sy1) : sy + 1.0f;
                    int sum[4] = {}, count = 0;

                    // The start is not clamped at 0, so positions before the image are visited and
                    // counted in the average like any other.
                    for (int r = (int) sy; (float) r < endY; ++r)
                        for (int c = (int) sx; (float) c < endX; ++c)
                        {
                            const auto p = s.getPixel (c, r);
                            sum[0] += p.a; sum[1] += p.r; sum[2] += p.g; sum[3] += p.b;
                            ++count;
                        }

                    // Each channel is the float sum times the float reciprocal of the count,
                    // truncated rather than rounded. An empty box gives 0 instead of dividing by
                    // zero.
                    const auto v = [&] (int i) { return count == 0 ? (uint8_t) 0 : (uint8_t) ((float) sum[i] * (1.0f / (float) count)); };
                    d.setPixel (sxPackColour (v (0), v (1), v (2), v (3)), x, y);
                }
            }
    }

    /** The single-channel rules over any source: valueAt reads 0 outside, sample is the
        bilinear or bicubic sample of the source. The mask resampler truncates its rectangles
        first; the two channel resamplers take them as given. */
    void referenceSingleResample (SxImageAlphaByte& d, int sw, int sh, const std::function<int (int, int)>& valueAt,
                                  const std::function<int (float, float, int)>& sample, SxRect sr, SxRect dr, int type,
                                  bool truncateRects)
    {
        // Truncation works on the reference's own copies, because the rectangles are passed by
        // value.
        if (truncateRects)
            for (auto* r : { &sr, &dr })
                *r = { std::trunc (r->left), std::trunc (r->top), std::trunc (r->right), std::trunc (r->bottom) };

        // Same copy test as the colour reference, so equal spans skip any interpolation, whatever
        // the type.
        if ((int) (sr.right - sr.left) == (int) (dr.right - dr.left) && (int) (sr.bottom - sr.top) == (int) (dr.bottom - dr.top))
        {
            for (int y = (int) sr.top; y <= (int) sr.bottom; ++y)
                for (int x = (int) sr.left; x <= (int) sr.right; ++x)
                {
                    const int tx = x - (int) sr.left + (int) dr.left, ty = y - (int) sr.top + (int) dr.top;

                    if (x >= 0 && y >= 0 && x < sw && y < sh && tx >= 0 && ty >= 0 && tx < d.width && ty < d.height)
                        d.data[ty * d.width + tx] = (uint8_t) valueAt (x, y);
                }
            return;
        }

        // Runs after truncation when it is asked for, so type 4 sees the truncated spans of the
        // mask resampler.
        if (type == 4)
            type = dr.right - dr.left > sr.right - sr.left ? 1 : 3;

        if (type < 0 || type > 3)
            return;

        // Maps by spans, not pixel counts. {0, 0, 9, 9} into {0, 0, 4, 4} gives a step of 2.25, so
        // columns 0 to 4 read 0, 2.25, 4.5, 6.75 and 9, that is 0, 2, 4, 6 and 9. The max with 1
        // keeps a zero-width destination from dividing by zero.
        const auto mapX = [&] (int x) { return ((float) x - dr.left) * (sr.right - sr.left) / std::max (dr.right - dr.left, 1.0f) + sr.left; };
        const auto mapY = [&] (int y) { return ((float) y - dr.top) * (sr.bottom - sr.top) / std::max (dr.bottom - dr.top, 1.0f) + sr.top; };

        for (int y = std::max ((int) dr.top, 0); y <= std::min ((int) dr.bottom, d.height - 1); ++y)
            for (int x = std::max ((int) dr.left, 0); x <= std::min ((int) dr.right, d.width - 1); ++x)
            {
                const float sx = mapX (x), sy = mapY (y);
                int v = 0;

                // Nearest truncates the mapped position toward zero and leaves out-of-image
                // positions to valueAt.
                if (type == 0)
                    v = valueAt ((int) sx, (int) sy);
                else if (type == 1 || type == 2)
                    v = sample (sx, sy, type);
                else
                {
                    // Same box rule as the colour reference: a half-open window up to the next
                    // pixel's mapped start, clamped only at the far edge, and one pixel wide when
                    // that start does not move forward.
                    const float endX = mapX (x + 1) > sx ? std::min ((float) sw, mapX (x + 1)) : sx + 1.0f;
                    const float endY = mapY (y + 1) > sy ? std::min ((float) sh, mapY (y + 1)) : sy + 1.0f;
                    float sum = 0.0f;
                    int count = 0;

                    for (int r = (int) sy; (float) r < endY; ++r)
                        for (int c = (int) sx; (float) c < endX; ++c)
                        {
                            sum += (float) valueAt (c, r);
                            ++count;
                        }

                    // One float accumulator and a truncated product with the reciprocal. The sum
                    // stays exact only while it fits in float's 24-bit mantissa, which is what the
                    // exact-sum test below probes.
                    v = count == 0 ? 0 : (int) (sum * (1.0f / (float) count));
                }

                d.data[y * d.width + x] = (uint8_t) v;
            }
    }

    /** The 8.8 fixed-point bilinear sample of a mask, inside the image. */
    int referenceMaskBilinear (const SxImageAlphaByte& m, float x, float y)
    {
        // Same clamping and edge repeat as referenceBilinear, so only the fixed-point arithmetic
        // differs between them.
        x = std::min (std::max (x, 0.0f), (float) (m.width - 1));
        y = std::min (std::max (y, 0.0f), (float) (m.height - 1));
        const int x0 = (int) x, y0 = (int) y;
        const int x1 = x0 == m.width - 1 ? x0 : x0 + 1, y1 = y0 == m.height - 1 ? y0 : y0 + 1;
        // Fractions become 0 to 255 by truncation, so a position just below the next pixel weighs
        // at most 255/256 and never 256.
        const int fx = (int) ((x - (float) x0) * 256.0f), fy = (int) ((y - (float) y0) * 256.0f);
        // Each blend adds 127 before the shift, which rounds halves down. Between 0 and 255 with
        // fx = 128, (32640 + 127) >> 8 = 127.
        const int top = (m.getValue (x0, y0) * (256 - fx) + m.getValue (x1, y0) * fx + 127) >> 8;
        const int bottom = (m.getValue (x0, y1) * (256 - fx) + m.getValue (x1, y1) * fx + 127) >> 8;
        return (top * (256 - fy) + bottom * fy + 127) >> 8;
    }

    /** Rectangle pairs that cover shrinking, enlarging, fractional edges, sources and
        destinations partly outside, a reversed source and the equal-extent copy. */
    const std::vector<std::pair<SxRect, SxRect>> rectCases = {
        { { 0, 0, 12, 10 },          { 0, 0, 4, 3 } },
        { { 0, 0, 12, 10 },          { 0, 0, 18, 17 } },
        { { 1.5f, 0.25f, 11.7f, 9.9f }, { -3.5f, 2.25f, 6.8f, 40.5f } },
        { { -3, -2, 15, 12 },        { 0, 0, 7, 9 } },
        { { 2, 1, 9, 8 },            { 2, 3, 18, 9 } },
        { { 1, 1, 5, 5 },            { 3, 2, 7, 6 } },
        { { 10, 0, 2, 10 },          { 0, 0, 5, 5 } },
        { { 0, 0, 12, 10 },          { 25, 25, 40, 40 } },
    };
}

//==============================================================================
TEST (Sampling, CubicKernelWeights)
{
    // Exact float equality is intended. The four taps at a half position sum to one, -0.0625 +
    // 0.5625 + 0.5625 - 0.0625 = 1, so a flat row keeps its value.
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 2.0f, 0.0f }, { 0.5f, 0.5625f },
                                               { -0.5f, 0.5625f }, { 1.5f, -0.0625f }, { -1.5f, -0.0625f } };
    for (auto& c : cases)
        EXPECT_EQ (cubicKernel (c.first), c.second) << c.first;
}

TEST (Sampling, NearestPicksTheExpectedColumns)
{
    // The colour resampler maps by pixel counts (10 / 5), the single-channel one by spans (9 / 4);
    // the single-channel resize passes sizes as right and bottom, which maps like the colour one.
    // Each case returns the source column and row read by destination pixels 0..4 of row and column 0.
    using Picks = std::pair<std::vector<int>, std::vector<int>>;
    // run returns the decoded column picks along row 0 and the row picks down column 0.
    struct Case { const char* name; std::function<Picks()> run; std::vector<int> expected; };

    // Red encodes the source column and green the source row in positionImage, so the pixel itself
    // tells where it was read from.
    const auto colourPicks = [] (const SxImageRgbaBytes& d)
    {
        Picks p;
        for (int i = 0; i < 5; ++i) { p.first.push_back (d.getPixel (i, 0).r); p.second.push_back (d.getPixel (0, i).g); }
        return p;
    };
    // Undoes positionMask's x + 16 y. greySource uses the same encoding, so this decoder also
    // serves the alpha and grey cases.
    const auto maskPicks = [] (const SxImageAlphaByte& d)
    {
        Picks p;
        for (int i = 0; i < 5; ++i) { p.first.push_back (d.getValue (i, 0) % 16); p.second.push_back (d.getValue (0, i) / 16); }
        return p;
    };
    // A colour source whose grey and alpha both tell the column and row: r = g = b = x + 16 y.
    const auto greySource = []
    {
        SxImageRgbaBytes image (10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image.setPixel (sxPackColour ((uint8_t) (x + 16 * y), (uint8_t) (x + 16 * y), (uint8_t) (x + 16 * y), (uint8_t) (x + 16 * y)), x, y);
        return image;
    };

    const Case cases[] = {
        { "colour copyResampled", [&] { auto s = positionImage (10, 10); SxImageRgbaBytes d (5, 5);
                                          d.copyResampled (s, { 0, 0, 9, 9 }, { 0, 0, 4, 4 }, 0); return colourPicks (d); },
          { 0, 2, 4, 6, 8 } },
        { "colour resize", [&] { auto s = positionImage (10, 10); s.resize (5, 5, 0); return colourPicks (s); },
          { 0, 2, 4, 6, 8 } },
        { "single-channel copyResampled", [&] { auto s = positionMask (10, 10); SxImageAlphaByte d (5, 5);
                                                  d.copyResampled (s, SxRect { 0, 0, 9, 9 }, SxRect { 0, 0, 4, 4 }, 0); return maskPicks (d); },
          { 0, 2, 4, 6, 9 } },
        { "single-channel resize", [&] { auto s = positionMask (10, 10); s.resize (5, 5, 0); return maskPicks (s); },
          { 0, 2, 4, 6, 8 } },
        { "copyAlphaFromRgba", [&] { auto s = greySource(); SxImageAlphaByte d (5, 5);
                                       d.copyAlphaFromRgba (s, { 0, 0, 9, 9 }, { 0, 0, 4, 4 }, 0); return maskPicks (d); },
          { 0, 2, 4, 6, 9 } },
        { "copyGreyFromRgba", [&] { auto s = greySource(); SxImageAlphaByte d (5, 5);
                                      d.copyGreyFromRgba (s, { 0, 0, 9, 9 }, { 0, 0, 4, 4 }, 0); return maskPicks (d); },
          { 0, 2, 4, 6, 9 } },
        // A fractional source rectangle: the mask resampler truncates it to {0, 0, 9, 9}, the
        // channel resamplers map from it as given (i x 9 / 4 + 0.5).
        { "single-channel copyResampled, fractional", [&] { auto s = positionMask (10, 10); SxImageAlphaByte d (5, 5);
                                                              d.copyResampled (s, SxRect { 0.5f, 0.5f, 9.5f, 9.5f }, SxRect { 0, 0, 4, 4 }, 0);
                                                              return maskPicks (d); },
          { 0, 2, 4, 6, 9 } },
        { "copyAlphaFromRgba, fractional", [&] { auto s = greySource(); SxImageAlphaByte d (5, 5);
                                                   d.copyAlphaFromRgba (s, { 0.5f, 0.5f, 9.5f, 9.5f }, { 0, 0, 4, 4 }, 0); return maskPicks (d); },
          { 0, 2, 5, 7, 9 } },
        { "copyGreyFromRgba, fractional", [&] { auto s = greySource(); SxImageAlphaByte d (5, 5);
                                                  d.copyGreyFromRgba (s, { 0.5f, 0.5f, 9.5f, 9.5f }, { 0, 0, 4, 4 }, 0); return maskPicks (d); },
          { 0, 2, 5, 7, 9 } },
    };

    // Every case maps both axes with the same numbers, so one expected list checks both the
    // columns and the rows.
    for (auto& c : cases)
    {
        const auto picks = c.run();
        EXPECT_EQ (picks.first, c.expected) << c.name << " columns";
        EXPECT_EQ (picks.second, c.expected) << c.name << " rows";
    }
}

TEST (Sampling, TypeTableOfTheResamplers)
{
    SxImageRgbaBytes source (7, 6);
    scramble (source, 11);
    SxImageAlphaByte mask (7, 6);
    scramble (mask, 12);
    // Source spans of 6 x 5 go to 10 x 8, an enlargement, inside 11 x 9 targets.
    const SxRect from { 0, 0, 6, 5 }, to { 0, 0, 10, 8 };

    // Colour: 2 and 5 are bilinear; any other number writes nothing.
    SxImageRgbaBytes bilinear (11, 9), other (11, 9);
    bilinear.copyResampled (source, from, to, 1);

    for (int type : { 2, 5 })
    {
        // Clearing first means types 2 and 5 must write every pixel themselves to match the
        // bilinear result.
        other.clear();
        other.copyResampled (source, from, to, type);
        EXPECT_TRUE (sameImages (other, bilinear)) << "type " << type;
    }

    for (int type : { 6, 50, -1 })
    {
        // A marker that any write would overwrite; pixel (3, 3) lies inside the destination
        // rectangle.
        other.fill (0x12345678u);
        other.copyResampled (source, from, to, type);
        EXPECT_EQ (other.getPixel (3, 3).toWord(), 0x12345678u) << "type " << type;
    }

    // Single channel: 2 is bicubic; 5 and any other number write nothing.
    SxImageAlphaByte cubic (11, 9), linear (11, 9);
    cubic.copyResampled (mask, from, to, 2);
    linear.copyResampled (mask, from, to, 1);
    // Guards against type 2 quietly falling back to bilinear on a scrambled mask.
    EXPECT_FALSE (sameMasks (cubic, linear));
    // Span mapping for destination (3, 5): 3 x 6 / 10 = 1.8 and 5 x 5 / 8 = 3.125.
    const float sx = 3.0f * 6.0f / 10.0f, sy = 5.0f * 5.0f / 8.0f;
    EXPECT_EQ (cubic.getValue (3, 5), mask.getSample (sx, sy, 2));
    EXPECT_EQ (linear.getValue (3, 5), referenceMaskBilinear (mask, sx, sy));

    for (int type : { 5, 6, 50 })
    {
        SxImageAlphaByte d (11, 9);
        // The 77 marker is checked after all three single-channel resamplers have run with the
        // same type.
        std::memset (d.data, 77, 11 * 9);
        d.copyResampled (mask, from, to, type);
        d.copyAlphaFromRgba (source, from, to, type);
        d.copyGreyFromRgba (source, from, to, type);
        EXPECT_EQ (d.getValue (4, 4), 77) << "type " << type;
    }
}

TEST (Sampling, PointSamples)
{
    SxImageRgbaBytes image (6, 5);
    scramble (image, 3);

    // Positions are clamped into the image before anything else.
    for (int type : { 0, 1, 2, 3, 9 })
    {
        EXPECT_EQ (image.getSample (-3.0f, 2.5f, type).toWord(), image.getSample (0.0f, 2.5f, type).toWord()) << type;
        EXPECT_EQ (image.getSample (40.0f, 9.0f, type).toWord(), image.getSample (5.0f, 4.0f, type).toWord()) << type;
        EXPECT_EQ (image.getSample (5.0f, 4.0f, type).toWord(), image.getPixel (5, 4).toWord()) << type;
    }

    // Nearest truncates: 2.9, 1.2 reads pixel (2, 1).
    EXPECT_EQ (image.getSample (2.9f, 1.2f, 0).toWord(), image.getPixel (2, 1).toWord());

    // 4.99 sits just inside the last column, where the right neighbour repeats the edge.
    for (float x : { 0.0f, 0.3f, 2.5f, 4.99f })
        for (float y : { 0.0f, 1.75f, 3.5f })
            EXPECT_EQ (image.getSample (x, y, 1).toWord(), referenceBilinear (image, x, y).toWord()) << x << ", " << y;

    // A uniform image samples to its colour with every kernel.
    SxImageRgbaBytes uniform (5, 5);
    uniform.fill (sxPackColour (200, 10, 128, 255));

    // Type 7 is included to show that an unknown type still returns the colour.
    for (int type : { 1, 2, 7 })
        EXPECT_EQ (uniform.getSample (2.37f, 1.61f, type).toWord(), sxPackColour (200, 10, 128, 255)) << type;

    // One row 0, 0, 255, 255 halfway between columns 1 and 2: bilinear 127, bicubic
    // (0.5625 - 0.0625) x 255 + 0.5 = 128; at 1.5 of 0, 255, 255, 255 the bicubic overshoots to 255.
    SxImageRgbaBytes step (4, 1);
    step.setPixel (0xffffffffu, 2, 0);
    step.setPixel (0xffffffffu, 3, 0);
    EXPECT_EQ (step.getSample (1.5f, 0.0f, 1).r, 127);
    EXPECT_EQ (step.getSample (1.5f, 0.0f, 2).r, 128);
    // Type 8 goes through interpolateFourPoints over columns 0 to 3 with fraction 0.25, rounded by
    // adding 0.5 and truncating.
    EXPECT_EQ (step.getSample (1.25f, 0.0f, 8).r, (int) (interpolateFourPoints (0.25f, 0, 0, 255, 255) + 0.5f));
    // With the row 0, 255, 255, 255, the weighted sum is 1.0625 x 255, about 271, so the bicubic
    // result is clamped to 255.
    step.setPixel (0xffffffffu, 1, 0);
    EXPECT_EQ (step.getSample (1.5f, 0.0f, 2).r, 255);

    // The single-channel bilinear sample works in 8.8 fixed point.
    SxImageAlphaByte ramp (2, 2);
    ramp.data[1] = 255;
    ramp.data[3] = 255;
    EXPECT_EQ (ramp.getSample (0.5f, 0.0f, 1), 127);      // (0 x 128 + 255 x 128 + 127) >> 8
    EXPECT_EQ (ramp.getSample (0.25f, 0.5f, 1), 64);      // (255 x 64 + 127) >> 8 = 64
    // Types 0 and 3 read the truncated pixel, 0.9 giving column 0. Position (7, -2) clamps to (1,
    // 0), which is 255.
    EXPECT_EQ (ramp.getSample (0.9f, 0.0f, 0), 0);
    EXPECT_EQ (ramp.getSample (0.9f, 0.0f, 3), 0);
    EXPECT_EQ (ramp.getSample (7.0f, -2.0f, 3), 255);

    SxImageAlphaByte flat (4, 4);
    std::memset (flat.data, 90, 16);
    EXPECT_EQ (flat.getSample (1.3f, 2.7f, 2), 90);
    // Type 11 is unknown, yet a flat mask still samples to its value.
    EXPECT_EQ (flat.getSample (1.3f, 2.7f, 11), 90);

    // Default-constructed images have no pixels, and sampling them returns 0.
    SxImageRgbaBytes empty;
    EXPECT_EQ (empty.getSample (0.0f, 0.0f, 1).toWord(), 0u);
    EXPECT_EQ (SxImageAlphaByte().getSample (0.0f, 0.0f, 1), 0);
}

TEST (Sampling, ColourResamplerMatchesReference)
{
    SxImageRgbaBytes source (13, 11);
    scramble (source, 99);

    for (auto& rects : rectCases)
        for (int type : { 0, 1, 3, 4 })
        {
            SxImageRgbaBytes got (20, 20), expected (20, 20);
            // The marker fill means pixels the resampler must leave alone are compared as well.
            got.fill (0x5a5a5a5au);
            expected.fill (0x5a5a5a5au);
            got.copyResampled (source, rects.first, rects.second, type);
            referenceColourResample (expected, source, rects.first, rects.second, type);
            EXPECT_TRUE (sameImages (got, expected)) << "type " << type << " to " << rects.second.left << ", " << rects.second.top
                                                     << ", " << rects.second.right << ", " << rects.second.bottom;
        }
}

TEST (Sampling, WideBilinearRowsMatchReference)
{
    // Rows long enough for the eight-pixel loops, with taps that read neighbouring
    // pixels until the right edge repeats its last column.
    SxImageRgbaBytes source (41, 9);
    scramble (source, 5);

    const struct { SxRect from, to; int width; } cases[] = {
        { { 0, 0, 40, 8 },          { 0, 0, 106, 30 }, 107 },   // enlarged
        { { 0, 0, 40, 8 },          { 0, 0, 28, 5 },   29 },    // reduced
        { { 3.5f, 1, 40, 8 },       { 2, -4, 90, 20 }, 95 },    // fractional edge, moved
        { { 0, 0, 60, 8 },          { 0, 0, 70, 12 },  71 },    // reaching past the right edge
    };

    for (const auto& c : cases)
    {
        // 31 rows cover the tallest destination rectangle, which ends at row 30.
        SxImageRgbaBytes got (c.width, 31), expected (c.width, 31);
        got.fill (0x5a5a5a5au);
        expected.fill (0x5a5a5a5au);
        got.copyResampled (source, c.from, c.to, 1);
        referenceColourResample (expected, source, c.from, c.to, 1);
        EXPECT_TRUE (sameImages (got, expected)) << "to width " << c.width;

        // The alpha and grey resamplers read the same rows through their own loops.
        const auto alphaValue = [&] (int x, int y) { return (int) source.getPixel (x, y).a; };
        const auto alphaSample = [&] (float x, float y, int type) { return (int) source.getSample (x, y, type).a; };
        // Grey is the float mean of red, green and blue, truncated.
        const auto grey = [] (SxPixel p) { return (int) ((float) (p.r + p.g + p.b) / 3.0f); };
        const auto greyValue = [&] (int x, int y) { return grey (source.getPixel (x, y)); };
        const auto greySample = [&] (float x, float y, int type) { return grey (source.getSample (x, y, type)); };

        SxImageAlphaByte gotMask (c.width, 31), expectedMask (c.width, 31);
        gotMask.copyAlphaFromRgba (source, c.from, c.to, 1);
        // false, because the channel resamplers take fractional rectangles as given.
        referenceSingleResample (expectedMask, 41, 9, alphaValue, alphaSample, c.from, c.to, 1, false);
        EXPECT_TRUE (sameMasks (gotMask, expectedMask)) << "alpha to width " << c.width;

        // gotMask and expectedMask are reused without resetting; the same destination region is
        // rewritten by both sides.
        gotMask.copyGreyFromRgba (source, c.from, c.to, 1);
        referenceSingleResample (expectedMask, 41, 9, greyValue, greySample, c.from, c.to, 1, false);
        EXPECT_TRUE (sameMasks (gotMask, expectedMask)) << "grey to width " << c.width;
    }
}

TEST (Sampling, SingleChannelResamplersMatchReference)
{
    SxImageAlphaByte mask (13, 11);
    scramble (mask, 7);
    SxImageRgbaBytes colour (13, 11);
    scramble (colour, 8);

    const auto maskValue = [&] (int x, int y) { return (int) mask.getValue (x, y); };
    // Bilinear uses the 8.8 reference, but bicubic defers to the mask's own getSample, so type 2
    // checks only the mapping and not the kernel.
    const auto maskSample = [&] (float x, float y, int type) { return type == 1 ? referenceMaskBilinear (mask, x, y) : (int) mask.getSample (x, y, 2); };
    const auto alphaValue = [&] (int x, int y) { return (int) colour.getPixel (x, y).a; };
    const auto alphaSample = [&] (float x, float y, int type) { return (int) colour.getSample (x, y, type).a; };
    const auto grey = [] (SxPixel p) { return (int) ((float) (p.r + p.g + p.b) / 3.0f); };
    const auto greyValue = [&] (int x, int y) { return grey (colour.getPixel (x, y)); };
    const auto greySample = [&] (float x, float y, int type) { return grey (colour.getSample (x, y, type)); };

    for (auto& rects : rectCases)
        for (int type : { 0, 1, 2, 3, 4 })
        {
            SxImageAlphaByte got (20, 20), expected (20, 20);
            // 400 bytes is the whole 20 x 20 mask, filled with marker 33.
            const auto reset = [&] { std::memset (got.data, 33, 400); std::memset (expected.data, 33, 400); };
            const auto where = [&] { return ::testing::Message() << "type " << type << " to " << rects.second.left << ", "
                                                                  << rects.second.top << ", " << rects.second.right; };
            reset();
            got.copyResampled (mask, rects.first, rects.second, type);
            // true, because the mask resampler truncates its rectangles first.
            referenceSingleResample (expected, 13, 11, maskValue, maskSample, rects.first, rects.second, type, true);
            EXPECT_TRUE (sameMasks (got, expected)) << "mask " << where();

            reset();
            got.copyAlphaFromRgba (colour, rects.first, rects.second, type);
            referenceSingleResample (expected, 13, 11, alphaValue, alphaSample, rects.first, rects.second, type, false);
            EXPECT_TRUE (sameMasks (got, expected)) << "alpha " << where();

            reset();
            got.copyGreyFromRgba (colour, rects.first, rects.second, type);
            referenceSingleResample (expected, 13, 11, greyValue, greySample, rects.first, rects.second, type, false);
            EXPECT_TRUE (sameMasks (got, expected)) << "grey " << where();
        }

    // The rectangles are truncated in the caller's own values.
    SxRect from { 0.7f, 1.9f, 11.5f, 9.99f }, to { -0.5f, 2.5f, 6.2f, 3.8f };
    SxImageAlphaByte d (8, 8);
    d.copyResampled (mask, from, to, 1);
    // The rectangles were passed by reference, so the truncation is visible in the caller's values
    // afterwards.
    EXPECT_EQ (from, SxRect (0, 1, 11, 9));
    EXPECT_EQ (to, SxRect (0, 2, 6, 3));   // trunc (-0.5) is 0 (negative zero compares equal)

    // An opaque pixel (30, 60, 90) gives grey 60.
    SxImageRgbaBytes one (1, 1);
    one.setPixel (sxPackColour (255, 30, 60, 90), 0, 0);
    SxImageAlphaByte g (3, 1);
    // Spans 0 and 2 differ, so this resamples instead of copying. Destination column 2 maps by
    // spans to 2 x 0 / 2 = 0, and (30 + 60 + 90) / 3 gives 60.
    g.copyGreyFromRgba (one, { 0, 0, 0, 0 }, { 0, 0, 2, 0 }, 0);
    EXPECT_EQ (g.getValue (2, 0), 60);
}

TEST (Sampling, BoxCountsOutsidePositionsAsTransparent)
{
    SxImageRgbaBytes white (4, 4);
    white.fill (0xffffffffu);
    SxImageRgbaBytes d (4, 2);

    // Eight source columns -1..6 into four: boxes {-1, 0}, {1, 2}, {3}, and one wholly past the edge.
    d.copyResampled (white, { -1, 0, 6, 3 }, { 0, 0, 3, 1 }, 3);
    // The first box holds one transparent outside pixel and one white pixel: 255 / 2 truncates to
    // 127 in every channel.
    EXPECT_EQ (d.getPixel (0, 0).toWord(), sxPackColour (127, 127, 127, 127));
    EXPECT_EQ (d.getPixel (1, 0).toWord(), 0xffffffffu);
    EXPECT_EQ (d.getPixel (2, 1).toWord(), 0xffffffffu);
    // The last box starts at source column 5, past the 4-wide image, so it counts nothing and
    // writes 0.
    EXPECT_EQ (d.getPixel (3, 1).toWord(), 0u);

    SxImageAlphaByte full (4, 4);
    std::memset (full.data, 255, 16);
    SxImageAlphaByte m (4, 2);
    // Span step 8 / 3 is about 2.667, so column 0 spans -1 to 1.667 and 510 / 3 = 170. Rows step
    // by 3 from 0, all inside.
    m.copyResampled (full, SxRect { -1, 0, 7, 3 }, SxRect { 0, 0, 3, 1 }, 3);
    EXPECT_EQ (m.getValue (0, 0), 170);       // columns -1, 0, 1 by the span mapping (8 / 3): two of three inside
}

TEST (Sampling, SingleChannelBoxesAroundTheExactSumLimit)
{
    // Up to 65793 values a box sums exactly in float; larger boxes take the float sums
    // value by value. The single-channel resampler maps spans: 400 / 2 columns a box.
    SxImageAlphaByte mask (400, 330);
    // 65793 x 255 = 16777215 = 2^24 - 1, the largest sum of that many bytes that float can still
    // hold exactly.
    scramble (mask, 12);
    const auto value = [&] (int x, int y) { return (int) mask.getValue (x, y); };
    // Only type 3 is run, so the sample callback is never called.
    const auto unused = [] (float, float, int) { return 0; };

    const std::pair<SxRect, SxRect> cases[] = {
        { { 0, 0, 400, 330 }, { 0, 0, 1, 1 } },      // 400 x 330 values in the first box
        { { 0, 0, 400, 330 }, { 0, 0, 2, 1 } },      // 200 x 330 = 66000, just over
        { { 0, 0, 394, 330 }, { 0, 0, 2, 1 } },      // 197 x 330 = 65010, just under
        { { 0, 0, 400, 330 }, { 0, 0, 2, 2 } },
        { { 0, 0, 400, 330 }, { 0, 0, 7, 5 } },      // boxes of uneven sizes
    };

    for (const auto& c : cases)
    {
        // 8 x 8 destinations with marker 33 cover every rectangle in the cases.
        SxImageAlphaByte got (8, 8), expected (8, 8);
        std::memset (got.data, 33, 64);
        std::memset (expected.data, 33, 64);
        got.copyResampled (mask, c.first, c.second, 3);
        referenceSingleResample (expected, 400, 330, value, unused, c.first, c.second, 3, true);
        EXPECT_TRUE (sameMasks (got, expected)) << c.second.right << " x " << c.second.bottom;
    }
}

TEST (Sampling, BoxOfMoreThanEightMillionPixels)
{
    // Sums this large no longer fit the 32-bit lanes of the fast path.
    SxImageRgbaBytes big (2902, 2902);
    scramble (big, 31);
    SxImageRgbaBytes d (2, 1);
    // The whole 2902 x 2902 source goes into destination pixel (0, 0). There are 8421604 values
    // per channel, and 255 times that is 2147509020, just above 2^31 - 1.
    d.copyResampled (big, { 0, 0, 2901, 2901 }, { 0, 0, 0, 0 }, 3);

    uint64_t sums[4] = {};
    // Exact 64-bit sums, then the same float sum times float reciprocal with truncation that the
    // references use.
    for (int i = 0; i < big.width * big.height; ++i)
    {
        const auto& p = big.pixels[i];
        sums[0] += p.a; sums[1] += p.r; sums[2] += p.g; sums[3] += p.b;
    }

    const float reciprocal = 1.0f / (float) (2902 * 2902);
    EXPECT_EQ (d.getPixel (0, 0).toWord(), sxPackColour ((uint8_t) ((float) sums[0] * reciprocal), (uint8_t) ((float) sums[1] * reciprocal),
                                                         (uint8_t) ((float) sums[2] * reciprocal), (uint8_t) ((float) sums[3] * reciprocal)));
    // Column 1 lies outside the one-pixel destination rectangle and keeps the zero of a new image.
    EXPECT_EQ (d.getPixel (1, 0).toWord(), 0u);
}

TEST (Sampling, ResizeTypes)
{
    SxImageRgbaBytes big (100, 100);
    scramble (big, 5);
    SxImageRgbaBytes colour (big);
    // For colour, type 4 takes the box when the destination is not wider; 100 to 50 makes each box
    // 2 x 2.
    ASSERT_TRUE (colour.resize (50, 50, 4));
    ASSERT_EQ (colour.width, 50);

    // Shrinking colour with type 4 averages 2 x 2 boxes.
    for (auto [x, y] : { std::pair<int, int> { 0, 0 }, { 17, 31 }, { 49, 49 } })
    {
        int sums[4] = {};
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
            {
                const auto p = big.getPixel (2 * x + i, 2 * y + j);
                sums[0] += p.a; sums[1] += p.r; sums[2] += p.g; sums[3] += p.b;
            }
        const auto p = colour.getPixel (x, y);
        // Integer division by 4 truncates the same way the float average does.
        EXPECT_EQ (p.a, sums[0] / 4);
        EXPECT_EQ (p.r, sums[1] / 4);
        EXPECT_EQ (p.b, sums[3] / 4);
    }

    // Shrinking a mask with type 4 samples bilinearly: on whole positions that is the pixel itself.
    SxImageAlphaByte mask (100, 100);
    scramble (mask, 6);
    SxImageAlphaByte shrunk (mask);
    shrunk.resize (50, 50, 4);
    // 100 / 50 puts destination (17, 31) exactly on source (34, 62), so the bilinear weight falls
    // entirely on that pixel.
    EXPECT_EQ (shrunk.getValue (17, 31), mask.getValue (34, 62));
    EXPECT_EQ (shrunk.getValue (49, 0), mask.getValue (98, 0));

    // Enlarging a mask with type 4 takes the box, whose windows hold one or two source values.
    SxImageAlphaByte small (4, 1), boxed (4, 1);
    small.data[0] = 0; small.data[1] = 100; small.data[2] = 201; small.data[3] = 255;
    boxed.copyFrom (small);
    // Resizing the mask from 4 to 6 columns enlarges it, so type 4 takes the box here.
    ASSERT_TRUE (boxed.resize (6, 1, 4));
    SxImageAlphaByte expected (6, 1);
    expected.copyResampled (small, SxRect { 0, 0, 4, 1 }, SxRect { 0, 0, 6, 1 }, 3);
    EXPECT_TRUE (sameMasks (boxed, expected));
    // Column 1 covers source 0.667..1.333: columns 0 and 1, mean 50.
    EXPECT_EQ (boxed.getValue (1, 0), 50);

    // Equal widths keep type 4, which then takes the box (the destination is not wider).
    SxImageAlphaByte tall (mask);
    tall.resize (100, 40, 4);
    SxImageAlphaByte tallBox (100, 40);
    // The explicit {0, 0, 100, 100} rectangles mirror the sizes-as-right-and-bottom rule that
    // resize follows.
    tallBox.copyResampled (mask, SxRect { 0, 0, 100, 100 }, SxRect { 0, 0, 100, 40 }, 3);
    EXPECT_TRUE (sameMasks (tall, tallBox));

    // Type 50 leaves a transparent image of the new size, and an unknown type does the same.
    for (int type : { 50, 77 })
    {
        SxImageRgbaBytes c (big);
        // An unknown type still succeeds: the image takes the new size, and it is zero-filled.
        ASSERT_TRUE (c.resize (30, 20, type));
        EXPECT_EQ (c.width, 30);
        EXPECT_EQ (c.height, 20);
        EXPECT_EQ (c.getPixel (15, 10).toWord(), 0u);

        SxImageAlphaByte m (mask);
        ASSERT_TRUE (m.resize (30, 20, type));
        EXPECT_EQ (m.getValue (15, 10), 0);
    }

    // A size that cannot be held changes nothing.
    SxImageRgbaBytes keep (big);
    EXPECT_FALSE (keep.resize (0, 10, 1));
    // 2^20 by 2^20 is 2^40 pixels, which cannot be held; the call returns false and the image is
    // untouched.
    EXPECT_FALSE (keep.resize (1 << 20, 1 << 20, 1));
    EXPECT_TRUE (sameImages (keep, big));
    EXPECT_FALSE (mask.resize (-5, 5, 1));
    EXPECT_EQ (mask.width, 100);

    // A wrapped buffer stays with its owner.
    std::vector<uint32_t> buffer (4 * 4, 0xffffffffu);
    {
        // The image is built over buffer without owning it. After resize it owns its new pixels,
        // and buffer[5], pixel (1, 1) of the 4-wide buffer, is left unchanged.
        SxImageRgbaBytes wrapped (4, 4, buffer.data());
        ASSERT_TRUE (wrapped.resize (2, 2, 0));
        EXPECT_TRUE (wrapped.ownsPixels);
        EXPECT_EQ (wrapped.getPixel (1, 1).toWord(), 0xffffffffu);
    }
    EXPECT_EQ (buffer[5], 0xffffffffu);
}

TEST (Sampling, CopyRectClipsToBothImages)
{
    auto source = positionImage (6, 5);

    struct Case { SxRect rect; float x, y; };
    const Case cases[] = {
        { { 0, 0, 5, 4 }, 0, 0 },
        { { 1, 1, 3, 2 }, 4, 3 },          // runs past the destination's corner
        { { -2, -1, 2, 2 }, 1, 1 },        // starts before the source
        { { 3, 2, 9, 9 }, -1.7f, -2 },     // ends past the source, placed before the destination
        { { 0, 0, 5, 4 }, 7, 0 },          // wholly outside
    };

    for (auto& c : cases)
    {
        // The destination is one pixel smaller than the source in each axis, so copies clip at
        // both images.
        SxImageRgbaBytes got (5, 4), expected (5, 4);
        got.fill (0x01020304u);
        expected.fill (0x01020304u);
        got.copyRect (source, c.rect, c.x, c.y);

        // Expected placement truncates the rectangle and the offset toward zero, so -1.7 places at
        // -1, not -2.
        for (int y = (int) c.rect.top; y <= (int) c.rect.bottom; ++y)
            for (int x = (int) c.rect.left; x <= (int) c.rect.right; ++x)
            {
                const int tx = x - (int) c.rect.left + (int) c.x, ty = y - (int) c.rect.top + (int) c.y;
                if (x >= 0 && y >= 0 && x < 6 && y < 5 && tx >= 0 && ty >= 0 && tx < 5 && ty < 4)
                    expected.setPixel (source.getPixel (x, y).toWord(), tx, ty);
            }

        EXPECT_TRUE (sameImages (got, expected)) << c.rect.left << ", " << c.rect.top << " at " << c.x << ", " << c.y;

        // The single-channel copy places the same pixels.
        const auto mask = positionMask (6, 5);
        SxImageAlphaByte m (5, 4);
        m.copyRect (mask, c.rect, (int) c.x, (int) c.y);

        // Where the colour copy left the marker, the fresh mask must still read 0. Elsewhere red +
        // 16 green rebuilds the x + 16 y of the same source pixel.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ (m.getValue (x, y), expected.getPixel (x, y).toWord() == 0x01020304u ? 0 : expected.getPixel (x, y).r + 16 * expected.getPixel (x, y).g);
    }

    // Within one image, overlapping either way, the copy reads the original pixels.
    for (auto [dx, dy] : { std::pair<int, int> { 1, 1 }, { -1, -1 }, { 2, 0 }, { 0, -2 } })
    {
        auto image = positionImage (6, 5);
        const auto original = positionImage (6, 5);
        // Copying within one image, overlapping in each direction: destination pixels whose source
        // lies in range must get the original value, and the rest keep their own.
        image.copyRect (image, { 0, 0, 5, 4 }, (float) dx, (float) dy);

        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const int sx = x - dx, sy = y - dy;
                const auto want = (sx >= 0 && sy >= 0 && sx < 6 && sy < 5) ? original.getPixel (sx, sy) : original.getPixel (x, y);
                EXPECT_EQ (image.getPixel (x, y).toWord(), want.toWord()) << dx << ", " << dy;
            }
    }
}

TEST (Sampling, ShrinkRectToBounds)
{
    struct Case { SxRect rect, bounds, expected; };
    // 3999 x 2999 into 1300 high gives a width of 4000 x 1300 / 3000 = 1733.3, truncated to 1733.
    // The 409 x 319 case becomes 173 x 130, placed at its own left and top.
    const Case cases[] = {
        { { 0, 0, 999, 799 },   { 0, 0, 1299, 1299 }, { 0, 0, 999, 799 } },     // already within
        { { 0, 0, 3999, 2999 }, { 0, 0, 1299, 1299 }, { 0, 0, 1732, 1299 } },    // 1733 x 1300
        { { 0, 0, 1999, 999 },  { 0, 0, 1299, 1299 }, { 0, 0, 1999, 999 } },     // 2600 wide would enlarge it
        { { 10, 20, 409, 319 }, { 0, 0, 129, 129 },   { 10, 20, 182, 149 } },    // left and top stay
        { { 0, 0, 599, 599 },   { 5, 5, 104, 54 },    { 0, 0, 99, 99 } },        // square: width follows the bounds
    };

    for (auto& c : cases)
    {
        SxRect r = c.rect;
        const auto result = shrinkRectToBounds (r, c.bounds);
        EXPECT_EQ (result, c.expected) << c.rect.right << " x " << c.rect.bottom;
        // The rectangle is also changed in place to the same result.
        EXPECT_EQ (r, c.expected);
    }
}

TEST (Sampling, WholeImageFits)
{
    // Cover: a 20 x 10 image filling a 10 x 10 target at the origin is its centred crop.
    auto wide = positionImage (20, 10);
    // Scale 1 leaves 20 columns for 10, and centring drops 5 on each side, so column 0 holds
    // source column 5.
    ASSERT_TRUE (wide.resizeToFill ({ 0, 0, 9, 9 }, 1));
    ASSERT_EQ (wide.width, 10);
    ASSERT_EQ (wide.height, 10);
    EXPECT_EQ (wide.getPixel (0, 0).r, 5);
    EXPECT_EQ (wide.getPixel (9, 9).r, 14);
    EXPECT_EQ (wide.getPixel (9, 9).g, 9);

    // Scaled cover: 20 x 10 into 6 x 4 covers 8 x 4 (2.5 to one), a box shrink centred by one pixel.
    auto scaled = positionImage (20, 10);
    SxImageRgbaBytes expected (6, 4);
    // 10 rows into 4 is a scale of 0.4, so 20 columns become 8. Centring 8 in 6 starts at -1,
    // which gives the destination rectangle {-1, 0, 6, 3}.
    expected.copyResampled (scaled, { 0, 0, 19, 9 }, { -1, 0, 6, 3 }, 3);
    ASSERT_TRUE (scaled.resizeToFill ({ 0, 0, 5, 3 }, 3));
    EXPECT_TRUE (sameImages (scaled, expected));

    // The target's position shifts the cover.
    auto shifted = positionImage (10, 10);
    // A target starting at row 2 leaves rows 0 and 1 transparent and puts source row 0 at row 2.
    ASSERT_TRUE (shifted.resizeToFill ({ 0, 2, 9, 11 }, 0));
    EXPECT_EQ (shifted.getPixel (4, 1).toWord(), 0u);
    EXPECT_EQ (shifted.getPixel (4, 2).g, 0);

    // Fit inside by spans: 399 x 299 into 129 x 129 gives spans 129 x 96, so 130 x 97.
    SxImageRgbaBytes photo (400, 300);
    scramble (photo, 1);
    ASSERT_TRUE (photo.resizeToRectSize ({ 0, 0, 129, 129 }));
    EXPECT_EQ (photo.width, 130);
    EXPECT_EQ (photo.height, 97);

    SxImageRgbaBytes small (50, 40);
    scramble (small, 2);
    SxImageRgbaBytes smallCopy (small);
    // Bounds larger than the image leave it exactly as it was, with no enlarging.
    ASSERT_TRUE (small.resizeToRectSize ({ 0, 0, 999, 999 }));
    EXPECT_TRUE (sameImages (small, smallCopy));

    // resizeToFit follows shrinkRectToBounds: 400 x 300 into 130 x 130 gives 173 x 130.
    SxImageRgbaBytes fit (400, 300);
    scramble (fit, 4);
    SxImageRgbaBytes fitExpected (fit);
    // Expected result: a plain type 4 resize to the 173 x 130 that shrinkRectToBounds gives for
    // 400 x 300 in 130 x 130.
    fitExpected.resize (173, 130, 4);
    ASSERT_TRUE (fit.resizeToFit ({ 0, 0, 129, 129 }));
    EXPECT_TRUE (sameImages (fit, fitExpected));
    ASSERT_TRUE (small.resizeToFit ({ 0, 0, 999, 999 }));
    EXPECT_TRUE (sameImages (small, smallCopy));
}

TEST (Sampling, FillWithTiledScaled)
{
    auto tile = positionImage (3, 2);
    SxImageRgbaBytes image (7, 5);
    // At scale 1 this is plain modulo tiling of the 3 x 2 tile.
    image.fillWithTiledScaled (tile, 1.0f);

    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ (image.getPixel (x, y).toWord(), tile.getPixel (x % 3, y % 2).toWord());

    image.fillWithTiledScaled (tile, 2.0f);
    // At scale 2, pixel (5, 3) samples the tile bilinearly at 2.5, 1.5, and pixel (6, 4) wraps to
    // 3 mod 3 and 2 mod 2, both 0.
    EXPECT_EQ (image.getPixel (5, 3).toWord(), tile.getSample (2.5f, 1.5f, 1).toWord());
    EXPECT_EQ (image.getPixel (6, 4).toWord(), tile.getSample (0.0f, 0.0f, 1).toWord());

    SxImageRgbaBytes before (image);
    // A scale of zero or below leaves the image unchanged.
    image.fillWithTiledScaled (tile, 0.0f);
    image.fillWithTiledScaled (tile, -1.0f);
    EXPECT_TRUE (sameImages (image, before));

    // Tiling an image with itself reads the original.
    auto self = positionImage (4, 4);
    // At scale 0.5, pixel (3, 3) maps to 6 in each axis.
    self.fillWithTiledScaled (self, 0.5f);
    EXPECT_EQ (self.getPixel (3, 3).toWord(), positionImage (4, 4).getPixel (2, 2).toWord());   // fmod (6, 4)
}

TEST (Sampling, ResamplingIntoItselfReadsTheOriginal)
{
    SxImageRgbaBytes image (12, 12);
    scramble (image, 21);
    SxImageRgbaBytes original (image), expected (image);
    // The expected image is resampled from a separate copy, so the in-place call must give the
    // result it would get without overlap.
    expected.copyResampled (original, { 0, 0, 11, 11 }, { 2, 2, 7, 7 }, 3);
    image.copyResampled (image, { 0, 0, 11, 11 }, { 2, 2, 7, 7 }, 3);
    EXPECT_TRUE (sameImages (image, expected));

    SxImageAlphaByte mask (12, 12);
    scramble (mask, 22);
    SxImageAlphaByte maskOriginal (mask), maskExpected (mask);
    maskExpected.copyResampled (maskOriginal, SxRect { 0, 0, 11, 11 }, SxRect { 1, 3, 20, 9 }, 1);
    mask.copyResampled (mask, SxRect { 0, 0, 11, 11 }, SxRect { 1, 3, 20, 9 }, 1);
    EXPECT_TRUE (sameMasks (mask, maskExpected));
}

TEST (Sampling, WildRectanglesStayInsideTheImages)
{
    // Nothing here has a meaningful result; it must neither crash nor write outside.
    const float big = 3.0e9f, nan = std::nanf ("");
    // 3.0e9 lies beyond int range, so truncating casts cannot be trusted. The set also includes
    // NaN edges, reversed and sub-pixel rectangles, and a rectangle whose every edge is huge.
    const SxRect wild[] = { { -big, -big, big, big }, { nan, 0, 5, 5 }, { 0, 0, nan, nan }, { 5, 5, -big, 2 },
                            { 0, 0, -0.5f, -0.5f }, { 0, 0, 0.3f, 0.3f }, emptyRect, { big, big, big, big } };
    SxImageRgbaBytes source (9, 7), colour (8, 6);
    scramble (source, 1);
    SxImageAlphaByte mask (9, 7), single (8, 6);
    scramble (mask, 2);

    for (auto& a : wild)
        for (auto& b : wild)
            for (int type : { 0, 1, 2, 3, 4 })
            {
                colour.copyResampled (source, a, b, type);
                // copyRect gets the destination rectangle's left and top as the offset, NaN
                // included.
                colour.copyRect (source, a, b.left, b.top);
                single.copyResampled (mask, a, b, type);
                single.copyAlphaFromRgba (source, a, b, type);
                single.copyGreyFromRgba (source, a, b, type);
                // NaN is replaced by 0 (b.left == b.left is false only for NaN) and the offset is
                // clamped, because casting NaN or an out-of-range float to int is undefined
                // behaviour.
                single.copyRect (mask, a, (int) std::min (1.0e6f, std::max (-1.0e6f, b.left == b.left ? b.left : 0.0f)), 0);
            }

    EXPECT_EQ (colour.width, 8);
    // A NaN x lands on column 0 and a huge y on the last row, 6.
    EXPECT_EQ (source.getSample (nan, big, 2).toWord(), source.getSample (0, 6, 2).toWord());
    EXPECT_EQ (mask.getSample (-big, nan, 1), mask.getValue (0, 0));

    // Empty images as destination or as source are ignored. Resizing an empty image then gives a
    // transparent 3 x 3.
    SxImageRgbaBytes empty;
    empty.copyResampled (source, { 0, 0, 8, 6 }, { 0, 0, 3, 3 }, 1);
    colour.copyResampled (empty, { 0, 0, 8, 6 }, { 0, 0, 3, 3 }, 1);
    EXPECT_TRUE (empty.resize (3, 3, 1));
    EXPECT_EQ (empty.getPixel (1, 1).toWord(), 0u);
}

TEST (Sampling, ResamplingInRowBandsGivesTheBytesOfOneThread)
{
    SxImageRgbaBytes source (1200, 900);
    scramble (source, 11);

    struct Case { int width, height, type; };
    const Case cases[] = {
        { 700, 500, 3 },      // shrinking box
        { 700, 500, 1 },      // shrinking bilinear
        { 1500, 1100, 1 },    // enlarging bilinear
        { 1500, 1100, 0 },    // nearest
    };

    for (const auto& c : cases)
    {
        const SxRect from (0.0f, 0.0f, 1199.0f, 899.0f), to (0.0f, 0.0f, (float) c.width - 1.0f, (float) c.height - 1.0f);
        SxImageRgbaBytes one (c.width, c.height), many (c.width, c.height);

        // Runs once with one thread and once with eight; both results must be byte-identical.
        setFilterThreadCount (1);
        one.copyResampled (source, from, to, c.type);
        setFilterThreadCount (8);
        many.copyResampled (source, from, to, c.type);
        // Resets the global count so later tests do not run with eight threads.
        setFilterThreadCount (0);

        EXPECT_TRUE (one.equals (many)) << c.width << "x" << c.height << " type " << c.type;
    }
}

// A destination rectangle moved up by a chunk's first row gives, in a chunk a few rows
// high, exactly those rows of the whole destination: the styles resample their border a
// few rows at a time this way instead of keeping it whole.
TEST (Sampling, ChunksOfAMovedDestinationGiveTheRowsOfTheWhole)
{
    SxImageRgbaBytes source (300, 200);
    scramble (source, 23);
    // Right and bottom equal the width and height, so the spans are 300 and 200.
    const SxRect from (0.0f, 0.0f, 300.0f, 200.0f);

    for (const auto& [w, h] : { std::pair<int, int> { 700, 450 }, { 170, 90 }, { 300, 200 } })
    {
        SxImageRgbaBytes whole (w, h);
        SxImageAlphaByte wholeAlpha (w, h);
        whole.copyResampled (source, from, { 0.0f, 0.0f, (float) w, (float) h }, 1);
        wholeAlpha.copyAlphaFromRgba (source, from, { 0.0f, 0.0f, (float) w, (float) h }, 1);

        // Each chunk is up to 32 rows. Moving the destination up by c0 while keeping its span h
        // leaves the mapping unchanged, so chunk row y is whole row c0 + y and only the clipping
        // differs.
        for (int c0 = 0; c0 < h; c0 += 32)
        {
            const int rows = std::min (32, h - c0);
            const SxRect moved (0.0f, (float) -c0, (float) w, (float) (h - c0));
            SxImageRgbaBytes chunk (w, rows);
            SxImageAlphaByte chunkAlpha (w, rows);
            chunk.copyResampled (source, from, moved, 1);
            chunkAlpha.copyAlphaFromRgba (source, from, moved, 1);

            for (int y = 0; y < rows; ++y)
            {
                // Compares raw row bytes, 4 per colour pixel and 1 per mask value.
                ASSERT_EQ (0, std::memcmp (chunk.getLinePointer (y), whole.getLinePointer (c0 + y), (size_t) w * 4))
                    << w << "x" << h << " row " << c0 + y;
                ASSERT_EQ (0, std::memcmp (chunkAlpha.getLinePointer (y), wholeAlpha.getLinePointer (c0 + y), (size_t) w))
                    << w << "x" << h << " row " << c0 + y;
            }
        }

        // The colour source's alpha through the bilinear taps is getSample's alpha.
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 5)
            {
                // Span mapping with left and top 0. For 300 x 200 the spans match, so the copy
                // path runs and every sample lands on a whole pixel.
                const float sx = ((float) x - 0.0f) * 300.0f / (float) w, sy = ((float) y - 0.0f) * 200.0f / (float) h;
                ASSERT_EQ (wholeAlpha.getLinePointer (y)[x], source.getSample (sx, sy, 1).a) << x << "," << y;
            }
    }
}
