#include "SxGrain.h"
#include "SxBlendSupport.h"
#include "SxBlur.h"
#include "core/util/SxRandom.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

using namespace sxblend;

namespace
{
    /** True when the grain image holds every position of the span. */
    bool grainCovers (const SxImageAlphaByte& grain, const Span& s) noexcept
    {
        return grain.data != nullptr && s.x1 <= grain.width && s.y1 <= grain.height;
    }

    /** An image without a buffer of its own that shows rows of another image. */
    struct RowView
    {
        RowView (SxImageAlphaByte& source, int firstRow, int rows)
        {
            image.data = rows > 0 ? source.getLinePointer (firstRow) : nullptr;
            image.width = source.width;
            image.height = rows;
        }

        ~RowView()
        {
            image.data = nullptr;   // the buffer belongs to the source image
        }

        SxImageAlphaByte image;
    };

    /** The tables of applyGrain for one amount. */
    struct GrainTables
    {
        explicit GrainTables (float amountToUse) : amount (amountToUse)
        {
            // Every (grain, channel) pair ends in one of 65536 bytes; computing them once with the
            // exact per-pixel arithmetic leaves lookups per pixel.
            for (int g = 0; g < 256; ++g)
            {
                const float d = (float) (g - 127) * amount;

                for (int c = 0; c < 256; ++c)
                    table[(size_t) (g << 8 | c)] = toByte ((float) c + d);
            }

           #if defined (__SSE2__)
            // For nearly every grain value the table row is a fixed integer offset of the
            // channel, limited to 0..255; such rows run four pixels at a time as a 16-bit add
            // with the limit of the final pack. Rows where float rounding breaks the pattern
            // stay on the table.
            for (int g = 0; g < 256; ++g)
            {
                const uint8_t* row = table.data() + ((size_t) g << 8);
                const int k = (int) row[128] - 128;
                bool same = k > -256 && k < 256;

                for (int c = 0; c < 256 && same; ++c)
                    same = row[c] == limitByte (c + k);

                uniform[(size_t) g] = same;
                const auto lane = (uint64_t) (uint16_t) (int16_t) k;
                offsets[(size_t) g] = same ? (int64_t) ((lane << 16) | (lane << 32) | (lane << 48)) : 0;
            }
           #endif
        }

        /** The tables of the amount, kept per thread for the last few amounts: a render's
            row chunks take turns between two grains of different amounts (the paper's and
            the print's), and building a table costs as much as graining a chunk. */
        static const GrainTables& forAmount (float amount)
        {
            constexpr size_t keptAmounts = 4;
            thread_local std::unique_ptr<GrainTables> kept[keptAmounts];
            thread_local size_t next = 0;

            for (auto& k : kept)
                if (k != nullptr && std::memcmp (&k->amount, &amount, sizeof (float)) == 0)
                    return *k;

            auto& slot = kept[next];
            next = (next + 1) % keptAmounts;
            slot = std::make_unique<GrainTables> (amount);
            return *slot;
        }

        const float amount;
        std::array<uint8_t, 256 * 256> table;
       #if defined (__SSE2__)
        alignas (16) std::array<int64_t, 256> offsets {};
        std::array<bool, 256> uniform {};
       #endif
    };
}

//==============================================================================
void applyGrain (SxImageRgbaBytes& image, const SxImageAlphaByte* grain, float size, float scale,
                 int seed, float amount, const SxRect* area)
{
    std::unique_ptr<SxImageAlphaByte> generated;

    if (grain == nullptr)
    {
        generated.reset (new SxImageAlphaByte (image.width, image.height));
        generateGrainThreaded (*generated, size, scale, seed);
        grain = generated.get();
    }

    const auto s = clampedArea (area, image.width, image.height);

    if (s.isEmpty() || ! grainCovers (*grain, s))
        return;

    // Renders apply the same amount to many row chunks in turn: the tables are made once.
    const auto& tables = GrainTables::forAmount (amount);
    const auto& table = tables.table;
   #if defined (__SSE2__)
    const auto& offsets = tables.offsets;
    const auto& uniform = tables.uniform;
   #endif

    for (int y = s.y0; y < s.y1; ++y)
    {
        auto* p = image.getLinePointer (y);
        const auto* gr = grain->getLinePointer (y);
        int x = s.x0;

        auto fromTable = [&] (int i)
        {
            const uint8_t* row = table.data() + ((size_t) gr[i] << 8);
            p[i].r = row[p[i].r];
            p[i].g = row[p[i].g];
            p[i].b = row[p[i].b];
        };

       #if defined (__SSE2__)
        const __m128i zero = _mm_setzero_si128();

        for (; x + 4 <= s.x1; x += 4)
        {
            const uint8_t g0 = gr[x], g1 = gr[x + 1], g2 = gr[x + 2], g3 = gr[x + 3];

            if (! (uniform[g0] && uniform[g1] && uniform[g2] && uniform[g3]))
            {
                for (int i = x; i < x + 4; ++i)
                    fromTable (i);

                continue;
            }

            const __m128i pv = _mm_loadu_si128 ((const __m128i*) (p + x));
            const __m128i lo = _mm_add_epi16 (_mm_unpacklo_epi8 (pv, zero), _mm_set_epi64x (offsets[g1], offsets[g0]));
            const __m128i hi = _mm_add_epi16 (_mm_unpackhi_epi8 (pv, zero), _mm_set_epi64x (offsets[g3], offsets[g2]));
            _mm_storeu_si128 ((__m128i*) (p + x), _mm_packus_epi16 (lo, hi));
        }
       #endif

        for (; x < s.x1; ++x)
            fromTable (x);
    }
}

//==============================================================================
GenerateGrainThread::GenerateGrainThread (SxImageAlphaByte* v)
    : juce::Thread ("GenerateGrainThread"), view (v)
{
}

void GenerateGrainThread::run()
{
    generateGrain (*view, size, scale, seed, offset);
}

void generateGrainThreaded (SxImageAlphaByte& grain, float size, float scale, int seed)
{
    const int half = grain.height / 2;
    RowView top (grain, 0, half);
    RowView bottom (grain, half, grain.height - half);

    auto worker = std::make_unique<GenerateGrainThread> (&top.image);
    worker->size = size;
    worker->scale = scale;
    worker->seed = seed;
    worker->offset = SxPoint (0.0f, 0.0f);

    const bool started = worker->startThread();

    generateGrain (bottom.image, size, scale, seed, SxPoint (0.0f, (float) half));

    // Wait without a time limit: the worker writes into our buffer, so it must be done
    // before the views and the worker go away. Should the thread fail to start, the
    // top half is made here instead.
    if (started)
        worker->waitForThreadToExit (-1);
    else
        worker->run();
}

void accumulateLatticeNoiseRow (int32_t* acc, int width, int y, const SxPoint& offset,
                                float seed, float f, float amplitude, float g) noexcept
{
    const int si = truncToInt (seed);
    const double ly = (double) (((float) y + offset.y) * f / g);
    const int iy = truncToInt (ly);
    const float fy = (float) (ly - (double) iy);
    const float wy = fy * fy * (3.0f - 2.0f * fy);

    const int rowA = truncToInt ((float) noiseHash ((unsigned) iy, (unsigned) si) + seed);
    const int rowB = truncToInt ((float) noiseHash ((unsigned) (iy + 1), (unsigned) si) + seed);

    // Left lattice values start at column 0 and only ever move on to the right
    // values, one cell per column step.
    int A = noiseHash (0u, (unsigned) rowA);
    int C = noiseHash (0u, (unsigned) rowB);

    for (int x = 0; x < width; ++x)
    {
        const double lx = (double) (((float) x + offset.x) * f / g);
        const int ix = truncToInt (lx);
        const float fx = (float) (lx - (double) ix);
        const float wx = fx * fx * (3.0f - 2.0f * fx);

        const int I = noiseHash ((unsigned) (ix + 1), (unsigned) rowA);
        const int J = noiseHash ((unsigned) (ix + 1), (unsigned) rowB);
        const int topValue = truncToInt ((float) A + (float) (I - A) * wx);
        const int bottomValue = truncToInt ((float) C + (float) (J - C) * wx);
        const float v = (float) (bottomValue - topValue) * wy + (float) topValue;
        acc[x] = truncToInt (v * amplitude + (float) acc[x]);

        if (truncToInt ((float) (x + 1) * f / g) > ix)
        {
            A = I;
            C = J;
        }
    }
}

void generateGrain (SxImageAlphaByte& grain, float size, float scale, int seed, const SxPoint& offset)
{
    if (grain.data == nullptr || grain.width <= 0 || grain.height <= 0)
        return;

    ValueNoise noise (seed);
    noise.setFrequency (5.0f);
    noise.setScale (20.0f);
    noise.setOctaves (7);
    noise.setPersistence (0.75f);

    const float g = size / 15.0f * scale;
    const int width = grain.width;
    std::vector<int32_t> acc ((size_t) width);

    const float s = noise.seed;

    for (int y = 0; y < grain.height; ++y)
    {
        std::fill (acc.begin(), acc.end(), 0);

        for (int o = 0; o < noise.octaveCount; ++o)
        {
            const float f = noise.octaveFrequency[o];
            const float a = noise.amplitude[o];

            accumulateLatticeNoiseRow (acc.data(), width, y, offset, s, f, a, g);
        }

        auto* row = grain.getLinePointer (y);

        for (int x = 0; x < width; ++x)
            row[x] = toByte ((double) acc[(size_t) x] / 257.0);
    }
}

//==============================================================================
void applyGrainAlpha (SxImageAlphaByte& image, const SxImageAlphaByte* grain, float size, float scale,
                      int seed, float amount)
{
    std::unique_ptr<SxImageAlphaByte> generated;

    if (grain == nullptr)
    {
        generated.reset (new SxImageAlphaByte (image.width, image.height));

        if (generated->isNull())
            return;

        generateGrainThreaded (*generated, size, scale, seed);
        fastBlurSmoothAlpha (*generated, *generated, scale * 1.5f);
        grain = generated.get();
    }

    const Span s { 0, 0, image.width, image.height };

    if (s.isEmpty() || ! grainCovers (*grain, s))
        return;

    // o beyond +-65536 would only overflow the products below; the result is limited anyway.
    const float of = (1.0f - amount) * 256.0f;
    const int o = truncToInt (of < -65536.0f ? -65536.0f : (of > 65536.0f ? 65536.0f : of));

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);
        const auto* gr = grain->getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const int h = p[x];
            const int m = toByte ((float) h + (float) ((int) gr[x] - 127));
            p[x] = limitByte ((m * (256 - o) + h * o + 127) >> 8);
        }
    }
}

void pixelApplyGrain (SxPixel& pixel, const uint8_t& grain, float amount) noexcept
{
    const float d = (float) ((int) grain - 127);
    SxPixel grainy = pixel;
    grainy.r = toByte ((float) pixel.r + d);
    grainy.g = toByte ((float) pixel.g + d);
    grainy.b = toByte ((float) pixel.b + d);
    grainy.lerpTowards (pixel.toWord(), 1.0f - amount);
    pixel = grainy;
}

void pixelApplyGrainRgb (SxPixel& pixel, const uint8_t& grainRed, const uint8_t& grainGreen,
                         const uint8_t& grainBlue, float amount) noexcept
{
    SxPixel grainy = pixel;
    grainy.r = limitByte ((int) pixel.r + (int) grainRed - 127);
    grainy.g = limitByte ((int) pixel.g + (int) grainGreen - 127);
    grainy.b = limitByte ((int) pixel.b + (int) grainBlue - 127);
    grainy.lerpTowards (pixel.toWord(), 1.0f - amount);
    pixel = grainy;
}
