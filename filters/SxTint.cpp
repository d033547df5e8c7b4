/*
 * Tints RGBA pixels toward a colour by their brightness, and blends pixels through shared 256 x
 * 256 lookup tables. tintByLuminance maps each channel sum R + G + B to a tone, black or white
 * moved toward the colour (most strongly at mid-grey), and mixes each pixel with its tone. Small
 * areas go pixel by pixel. Large ones are split into row bands and go through SSE2, with an AVX2
 * row step when the processor has it, or else through a byte mix table. The single-pixel variants
 * either repeat the float arithmetic or use BlendTables and TintRamps, which are built once on
 * first use.
 */
#include "SxTint.h"
#include "SxRowBands.h"
#include "core/util/SxProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    struct BlendTables
    {
        // Each table holds 65536 entries indexed by weight x 256 + value: multiply is trunc (i x j
        // / 255) and inverse is trunc ((1 - j / 255) x i). For j = 128 and i = 200, these are 100
        // and 99.
        std::vector<int32_t> multiply, inverse;

        BlendTables() : multiply (256 * 256), inverse (256 * 256)
        {
            for (int j = 0; j < 256; ++j)
                for (int i = 0; i < 256; ++i)
                {
                    multiply[(size_t) (j * 256 + i)] = (int32_t) ((float) i * ((float) j / 255.0f));
                    inverse[(size_t) (j * 256 + i)] = (int32_t) ((1.0f - (float) j / 255.0f) * (float) i);
                }
        }
    };

    struct TintRamps
    {
        std::vector<float> low, high;

        // low rises from 0 and is read only for sums up to 382, where it reaches 254.67. high
        // falls from about 254.67 at 383 to 0 at 765. Both give the weight of the colour in the
        // tone.
        TintRamps() : low (766), high (766)
        {
            for (int s = 0; s <= 765; ++s)
            {
                low[(size_t) s] = (float) s / 765.0f * 2.0f * 255.0f;
                high[(size_t) s] = (1.0f - ((float) s / 765.0f - 0.5f) * 2.0f) * 255.0f;
            }
        }
    };

    // Function-local statics are built exactly once even when several render threads
    // arrive at the same time.
    const BlendTables& blendTables()
    {
        static const BlendTables tables;
        return tables;
    }

    const TintRamps& tintRamps()
    {
        static const TintRamps ramps;
        return ramps;
    }

    /** v moved toward w by weight j (0..255) through the tables; the two truncated terms
        never sum above 255. */
    inline uint8_t tableLerp (const BlendTables& t, int v, int w, int j) noexcept
    {
        // For v = 200, w = 0 and j = 128, the result is 99 + 0 = 99, so the value moves about
        // halfway toward w.
        return (uint8_t) (t.inverse[(size_t) (j * 256 + v)] + t.multiply[(size_t) (j * 256 + w)]);
    }

    /** The tone for a channel sum s = R + G + B (0..765): black or white moved toward the
        colour, with the weight's arithmetic as the image tint defines it. */
    SxPixel toneForSum (int s, uint32_t colour) noexcept
    {
        // The split at lum 0.5 falls between sums 382 and 383. The factor is 0 at pure black or
        // white and near 1 at mid-grey. For s = 765 the tone is plain white.
        const float lum = (float) s / 765.0f;
        SxPixel tone;
        float factor;

        if (lum <= 0.5f)
        {
            tone = { 255, 0, 0, 0 };
            factor = (float) (2.0 * (double) lum);
        }
        else
        {
            tone = { 255, 255, 255, 255 };
            factor = (float) (1.0 - 2.0 * (double) (lum - 0.5f));
        }

        tone.lerpTowards (colour, factor);
        return tone;
    }

    void tintOnePixel (SxPixel& p, const SxPixel* tones, float amount) noexcept
    {
        // A channel sum is always 0..765, which the 766 tones cover.
        SxPixel tone = tones[p.r + p.g + p.b];
        const uint8_t alpha = p.a;
        // Giving the tone the pixel's alpha and restoring it afterwards keeps the mix from
        // changing alpha.
        tone.a = alpha;
        p.lerpTowards (tone.toWord(), amount);
        p.a = alpha;
    }

    void pixelTintThroughTables (SxPixel& pixel, uint32_t colour, int weight) noexcept
    {
        const auto& tables = blendTables();
        const auto& ramps = tintRamps();
        const SxPixel c = SxPixel::fromWord (colour);
        const int s = pixel.r + pixel.g + pixel.b;
        // This is the integer counterpart of toneForSum: a base of 0 or 255 on the same 382 / 383
        // split, with the weight truncated from the ramps.
        const int base = s <= 382 ? 0 : 255;
        const int toneWeight = (int) (s <= 382 ? ramps.low[(size_t) s] : ramps.high[(size_t) s]);

        // First the tone channel is moved from the base toward the colour, then the pixel channel
        // is moved toward that tone by the caller's weight.
        const int tr = tableLerp (tables, base, c.r, toneWeight);
        const int tg = tableLerp (tables, base, c.g, toneWeight);
        const int tb = tableLerp (tables, base, c.b, toneWeight);

        pixel.r = tableLerp (tables, pixel.r, tr, weight);
        pixel.g = tableLerp (tables, pixel.g, tg, weight);
        pixel.b = tableLerp (tables, pixel.b, tb, weight);
    }
}

#if defined (SX_RUNTIME_AVX2)
namespace
{
    /** Pixel 32-bit channels p (a pixel in each 128-bit half) mixed with the two tones
        x amount: tintByLuminance's four-pixel step for two pixels side by side. */
    __attribute__ ((target ("avx2"))) inline __m256i tintTwoAvx2 (__m256i p, const float* toneLow, const float* toneHigh,
                                                                  __m256 keep) noexcept
    {
        // _mm_load_ps needs 16-byte aligned rows, which the alignas (16) rows of four floats
        // provide. The lower half takes the tone of the pixel indexed from the lower lane.
        const __m256 tones = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_load_ps (toneLow)), _mm_load_ps (toneHigh), 1);
        // The conversion truncates toward zero, and the later packs saturate the result to 0..255.
        return _mm256_cvttps_epi32 (_mm256_add_ps (tones, _mm256_mul_ps (_mm256_cvtepi32_ps (p), keep)));
    }

    /** tintByLuminance's loop over a row eight pixels at a time, with the same products
        and sums (every unpack and pack works within each 128-bit half, so each half is
        the four-pixel loop). Returns the first pixel left. */
    __attribute__ ((target ("avx2"))) int tintRowAvx2 (SxPixel* row, int x, int x1, const float (*toneTimesAmount)[4],
                                                       __m128 keep4) noexcept
    {
        // keep is repeated in both halves, so each half mixes like the SSE2 loop.
        const __m256 keep = _mm256_insertf128_ps (_mm256_castps128_ps256 (keep4), keep4, 1);
        const __m256i zero = _mm256_setzero_si256();
        const __m256i byteMask = _mm256_set1_epi32 (0xff);

        for (; x + 8 <= x1; x += 8)
        {
            const __m256i v = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (row + x));
            // The sum covers the three upper bytes of each 32-bit pixel, the colour channels. The
            // lowest byte is the alpha lane, which keep and the zero tone lane leave unchanged.
            const __m256i sums = _mm256_add_epi32 (_mm256_add_epi32 (_mm256_and_si256 (_mm256_srli_epi32 (v, 8), byteMask),
                                                                     _mm256_and_si256 (_mm256_srli_epi32 (v, 16), byteMask)),
                                                   _mm256_srli_epi32 (v, 24));
            alignas (32) int32_t index[8];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (index), sums);

            const __m256i low16 = _mm256_unpacklo_epi8 (v, zero), high16 = _mm256_unpackhi_epi8 (v, zero);
            // Within each half, pixel k pairs with index[k] in the lower half and index[k + 4] in
            // the upper half, which is why 0 goes with 4, 1 with 5, and so on.
            const __m256i p0 = tintTwoAvx2 (_mm256_unpacklo_epi16 (low16, zero), toneTimesAmount[index[0]], toneTimesAmount[index[4]], keep);
            const __m256i p1 = tintTwoAvx2 (_mm256_unpackhi_epi16 (low16, zero), toneTimesAmount[index[1]], toneTimesAmount[index[5]], keep);
            const __m256i p2 = tintTwoAvx2 (_mm256_unpacklo_epi16 (high16, zero), toneTimesAmount[index[2]], toneTimesAmount[index[6]], keep);
            const __m256i p3 = tintTwoAvx2 (_mm256_unpackhi_epi16 (high16, zero), toneTimesAmount[index[3]], toneTimesAmount[index[7]], keep);
            // The signed 32-to-16 pack followed by the unsigned 16-to-8 pack puts the bytes back
            // in pixel order.
            const __m256i packed = _mm256_packus_epi16 (_mm256_packs_epi32 (p0, p1), _mm256_packs_epi32 (p2, p3));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (row + x), packed);
        }

        // Fewer than eight pixels remain from here, and the caller finishes them.
        return x;
    }
}
#endif

//==============================================================================
void tintByLuminance (SxImageRgbaBytes& image, uint32_t colour, float amount, const SxRect* area)
{
    // A non-finite amount has no meaningful mix (0 x infinity is NaN): nothing changes.
    if (image.isNull() || ! std::isfinite (amount))
        return;

    // The rectangle is inclusive in float: by default it runs from column 0 to width - 1.
    SxRect rect (0.0f, 0.0f, (float) (image.width - 1), (float) (image.height - 1));

    if (area != nullptr)
    {
        SxRect clipped = *area;
        clipped.clipTo (rect);
        rect = clipped;
    }

    // A non-finite area edge, which clipping may keep, leaves the image unchanged.
    if (! (std::isfinite (rect.left) && std::isfinite (rect.top) && std::isfinite (rect.right) && std::isfinite (rect.bottom)))
        return;

    // For left 2.5 and right 5.5, x0 is 2 and the loop stops at x1 = 6, so columns 2..5 are
    // tinted. A right edge below x0 leaves x1 equal to x0, and the check below returns.
    const int x0 = (int) rect.left, y0 = (int) rect.top;
    int x1 = x0, y1 = y0;   // exclusive ends: the first column (row) that is above the edge as a float

    while ((float) x1 <= rect.right) ++x1;
    while ((float) y1 <= rect.bottom) ++y1;

    // Beyond 2^24 a float edge can round past the last column (row), and so can the
    // float comparison: the span stays inside the image.
    x1 = std::min (x1, image.width);
    y1 = std::min (y1, image.height);

    if (x1 <= x0 || y1 <= y0)
        return;

    // The 766 tones are computed once per call and used by every path.
    SxPixel tones[766];

    for (int s = 0; s <= 765; ++s)
        tones[s] = toneForSum (s, colour);

    const int64_t pixels = (int64_t) (x1 - x0) * (y1 - y0);

    // Areas under 32768 pixels are tinted on the calling thread, without bands.
    if (pixels < 32768)
    {
        for (int y = y0; y < y1; ++y)
        {
            SxPixel* row = image.getLinePointer (y);

            for (int x = x0; x < x1; ++x)
                tintOnePixel (row[x], tones, amount);
        }

        return;
    }

   #if defined (__SSE2__)
    // Large areas: each channel sum's tone x amount is formed once; a pixel then costs one
    // multiply and one add per byte, four pixels at a time, with the same single-precision
    // products and sum as SxPixel::lerpTowards. The alpha lane adds 0 to alpha x 1, so it
    // stays. Amounts beyond a million could leave the integer range of the conversion.
    if (std::abs (amount) <= 1.0e6f)
    {
        // Lane 0 is 0 so alpha gains nothing, while keep's lane 0 of 1 keeps it as it is.
        alignas (16) float toneTimesAmount[766][4];

        for (int s = 0; s <= 765; ++s)
        {
            toneTimesAmount[s][0] = 0.0f;
            toneTimesAmount[s][1] = (float) tones[s].r * amount;
            toneTimesAmount[s][2] = (float) tones[s].g * amount;
            toneTimesAmount[s][3] = (float) tones[s].b * amount;
        }

        const __m128 keepVector = _mm_setr_ps (1.0f, 1.0f - amount, 1.0f - amount, 1.0f - amount);

        // Each band covers rows y0 + a to y0 + b - 1 and writes only those rows, reading the
        // shared tone tables.
        runInRowBands (y1 - y0, (int64_t) (x1 - x0), [&] (int a, int b)
        {
            const __m128i zero = _mm_setzero_si128();
            const __m128i byteMask = _mm_set1_epi32 (0xff);

            for (int y = y0 + a; y < y0 + b; ++y)
            {
                SxPixel* row = image.getLinePointer (y);
                int x = x0;

               #if defined (SX_RUNTIME_AVX2)
                // For a span of 21 pixels, AVX2 takes 16, the SSE2 loop takes 4 and the scalar
                // tail takes 1.
                if (sxProcessorHasAvx2())
                    x = tintRowAvx2 (row, x, x1, toneTimesAmount, keepVector);
               #endif

                for (; x + 4 <= x1; x += 4)
                {
                    const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (row + x));
                    const __m128i sums = _mm_add_epi32 (_mm_add_epi32 (_mm_and_si128 (_mm_srli_epi32 (v, 8), byteMask),
                                                                       _mm_and_si128 (_mm_srli_epi32 (v, 16), byteMask)),
                                                        _mm_srli_epi32 (v, 24));
                    alignas (16) int32_t index[4];
                    _mm_store_si128 (reinterpret_cast<__m128i*> (index), sums);

                    const __m128i low16 = _mm_unpacklo_epi8 (v, zero), high16 = _mm_unpackhi_epi8 (v, zero);

                    auto mixPixel = [&] (__m128i pixel32, int sum)
                    {
                        // tone x amount + pixel x (1 - amount), the same sum lerpTowards forms.
                        const __m128 mixed = _mm_add_ps (_mm_load_ps (toneTimesAmount[sum]),
                                                         _mm_mul_ps (_mm_cvtepi32_ps (pixel32), keepVector));
                        return _mm_cvttps_epi32 (mixed);
                    };

                    const __m128i p0 = mixPixel (_mm_unpacklo_epi16 (low16, zero), index[0]);
                    const __m128i p1 = mixPixel (_mm_unpackhi_epi16 (low16, zero), index[1]);
                    const __m128i p2 = mixPixel (_mm_unpacklo_epi16 (high16, zero), index[2]);
                    const __m128i p3 = mixPixel (_mm_unpackhi_epi16 (high16, zero), index[3]);
                    const __m128i packed = _mm_packus_epi16 (_mm_packs_epi32 (p0, p1), _mm_packs_epi32 (p2, p3));
                    _mm_storeu_si128 (reinterpret_cast<__m128i*> (row + x), packed);
                }

                // The tail pixels go through tintOnePixel with the same arithmetic.
                for (; x < x1; ++x)
                    tintOnePixel (row[x], tones, amount);
            }
        });

        return;
    }
   #endif

    // Otherwise every (tone byte, pixel byte) pair's lerp is tabulated once with the
    // same float arithmetic as SxPixel::lerpTowards, so a pixel costs a few table reads.
    std::vector<uint8_t> mix (256 * 256);
    // This path runs without SSE2 or when |amount| is above a million. For amount 0.25, t = 200
    // and v = 100, the entry is 50 + 75 = 125.
    const float keep = 1.0f - amount;

    for (int t = 0; t < 256; ++t)
        for (int v = 0; v < 256; ++v)
            mix[(size_t) (t * 256 + v)] = SxPixel::clampToByte ((float) t * amount + (float) v * keep);

    const uint8_t* const table = mix.data();

    runInRowBands (y1 - y0, (int64_t) (x1 - x0), [&] (int a, int b)
    {
        for (int y = y0 + a; y < y0 + b; ++y)
        {
            SxPixel* row = image.getLinePointer (y);

            for (int x = x0; x < x1; ++x)
            {
                // Only r, g and b are rewritten here, so alpha stays as it was.
                SxPixel& p = row[x];
                const SxPixel tone = tones[p.r + p.g + p.b];
                p.r = table[(size_t) tone.r << 8 | p.r];
                p.g = table[(size_t) tone.g << 8 | p.g];
                p.b = table[(size_t) tone.b << 8 | p.b];
            }
        }
    });
}

void tintPixelByLuminance (SxPixel& pixel, uint32_t colour, float amount)
{
    const float lum = (float) (pixel.r + pixel.g + pixel.b) / 765.0f;
    SxPixel tone;
    float factor;

    if (lum <= 0.5f)
    {
        tone = { 255, 0, 0, 0 };
        // The factor is computed in single precision, whereas toneForSum goes through double.
        factor = 2.0f * lum;
    }
    else
    {
        tone = { 255, 255, 255, 255 };
        factor = 1.0f - (lum - 0.5f) * 2.0f;
    }

    tone.lerpTowards (colour, factor);
    tone.a = pixel.a;
    pixel.lerpTowards (tone.toWord(), amount);
}

void pixelTintByLuminance (SxPixel& pixel, uint32_t colour)
{
    // The colour's alpha is the weight, and the pixel then becomes fully opaque.
    pixelTintThroughTables (pixel, colour, SxPixel::fromWord (colour).a);
    pixel.a = 255;
}

void pixelTintByLuminanceScaled (SxPixel& pixel, uint32_t colour, float amount)
{
    const int colourAlpha = SxPixel::fromWord (colour).a;

    // A transparent colour leaves the pixel unchanged.
    if (colourAlpha == 0)
        return;

    const float weight = (float) colourAlpha * amount;
    // The weight is the colour's alpha times the amount, clamped to 0..255 and truncated. For an
    // alpha of 200 and amount 0.5, it is 100.
    pixelTintThroughTables (pixel, colour, (int) std::max (0.0f, std::min (255.0f, weight)));
}

void tintTowardColourByDarkness (SxImageRgbaBytes& image, uint32_t colour, float amount)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            SxPixel p = image.getPixel (x, y);
            const int mean = (p.r + p.g + p.b) / 3;
            SxPixel tone { 255, 255, 255, 255 };
            // The weight is 1 - mean / 255, so black takes the full colour and white none. A mean
            // of 51 gives 0.8.
            tone.lerpTowards (colour, 1.0f - (float) mean * 0.003921569f);
            tone.a = p.a;
            p.lerpTowards (tone.toWord(), amount);
            image.setPixel (p.toWord(), x, y);
        }
}

void duotoneByMean (SxImageRgbaBytes& image, uint32_t darkColour, uint32_t lightColour)
{
    const SxPixel dark = SxPixel::fromWord (darkColour), light = SxPixel::fromWord (lightColour);

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            SxPixel p = image.getPixel (x, y);
            // The mean is an integer before scaling. A mean of 0 gives the dark colour exactly.
            // Channels are truncated, and alpha is kept.
            const float t = (float) ((p.r + p.g + p.b) / 3) * 0.003921569f;
            const float u = 1.0f - t;
            p.r = (uint8_t) ((float) dark.r * u + (float) light.r * t);
            p.g = (uint8_t) ((float) dark.g * u + (float) light.g * t);
            p.b = (uint8_t) ((float) dark.b * u + (float) light.b * t);
            image.setPixel (p.toWord(), x, y);
        }
}

void buildBlendTables()
{
    // Building the tables before rendering keeps their one-time cost out of the first blend.
    blendTables();
}

void buildTintRamps()
{
    // Building the blend tables as well, since pixelTintThroughTables uses both.
    blendTables();
    tintRamps();
}

void pixelBlendBySourceAlpha (SxPixel& destination, const SxPixel& source)
{
    const auto& tables = blendTables();
    // The weight is the source alpha, and the destination's alpha is not changed.
    destination.r = tableLerp (tables, destination.r, source.r, source.a);
    destination.g = tableLerp (tables, destination.g, source.g, source.a);
    destination.b = tableLerp (tables, destination.b, source.b, source.a);
}

void pixelBlendBySourceAlphaScaled (SxPixel& destination, const SxPixel& source, int opacity)
{
    const auto& tables = blendTables();
    // The opacity is clamped to 0..255 and the product shifted by 8. An alpha of 255 at opacity
    // 255 gives 65025 >> 8 = 254, not 255.
    const int weight = ((int) source.a * std::min (255, std::max (0, opacity))) >> 8;
    destination.r = tableLerp (tables, destination.r, source.r, weight);
    destination.g = tableLerp (tables, destination.g, source.g, weight);
    destination.b = tableLerp (tables, destination.b, source.b, weight);
}

// The tables are function-local statics, so these pointers stay valid until the program ends.
const int32_t* getBlendMultiplyTable()   { return blendTables().multiply.data(); }
const int32_t* getBlendInverseTable()    { return blendTables().inverse.data(); }
const float* getTintRampLow()            { return tintRamps().low.data(); }
const float* getTintRampHigh()           { return tintRamps().high.data(); }
