/*
 * Float-plane tools for building content images. They cover fractal value noise (octaves of a
 * hashed lattice, which can tile and can be computed at a reduced size and upsampled), Gaussian
 * white noise, wrapped and clipped box blurs, joint normalisation to zero mean and unit deviation,
 * soft round splats and curling strokes built from them, and conversion of planes to RGBA images.
 * The file also makes alpha-weighted thumbnails and encodes JPEG and PNG. planeStorage is a
 * mutex-guarded pool of freed blocks keyed by exact byte size, which keeps blocks only when
 * OSTRELLE_KEEP_PLANE_BLOCKS is set. Noise draws its randomness from an Rng seeded by the caller.
 */
#include "ContentCanvas.h"

#include "core/images/formats/SxImageFormats.h"
#include "filters/SxBlur.h"

#include <cmath>
#include <map>
#include <mutex>

#if defined (__AVX2__)
 #include <immintrin.h>
#endif

namespace content
{
    namespace
    {
        /** A lattice value in [-1, 1) for an integer position and an octave's seed. */
        inline float latticeValue (int ix, int iy, uint32_t seed) noexcept
        {
            // The top 24 bits of the hash times 2^-23 give [0, 2), minus 1 gives [-1, 1).
            uint32_t h = (uint32_t) ix * 0x8DA6B343u ^ (uint32_t) iy * 0xD8163841u ^ seed;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            h *= 0x297A2D39u;
            h ^= h >> 15;
            return (float) (h >> 8) * (1.0f / 8388608.0f) - 1.0f;
        }

        /** Quintic fade: no visible lattice creases where cells meet. */
        inline float fade (float t) noexcept    { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

        // C++ % keeps the sign of i, so a negative remainder is shifted up: wrapIndex (-1, 5) is
        // 4; n must be positive.
        inline int wrapIndex (int i, int n) noexcept   { i %= n; return i < 0 ? i + n : i; }

        inline uint8_t toByte (float v) noexcept
        {
            // Rounds 0..1 to the nearest byte and clamps: 0.5 gives 128, -0.2 gives 0, 1.3 gives
            // 255.
            const float s = v * 255.0f + 0.5f;
            return s <= 0.0f ? (uint8_t) 0 : (s >= 255.0f ? (uint8_t) 255 : (uint8_t) s);
        }

       #if defined (__AVX2__)
        /** The octave's term for the row's pixels eight at a time, with the scalar loop's
            operations in its order (no fused multiply-add), so every float is the same.
            Returns the first column left to the scalar loop. */
        int octaveRowVector (float* row, int w, int y, bool first, float amplitude, float baseU, float baseV,
                             float du, float dv, float rowU, float rowV, int u0, int v0, const float* lattice, int gw) noexcept
        {
            const __m256 vBaseU = _mm256_set1_ps (baseU), vBaseV = _mm256_set1_ps (baseV);
            const __m256 vDu = _mm256_set1_ps (du), vDv = _mm256_set1_ps (dv);
            const __m256 yRowU = _mm256_set1_ps ((float) y * rowU), yRowV = _mm256_set1_ps ((float) y * rowV);
            const __m256 six = _mm256_set1_ps (6.0f), fifteen = _mm256_set1_ps (15.0f), ten = _mm256_set1_ps (10.0f);
            const __m256 vAmplitude = _mm256_set1_ps (amplitude);
            const __m256i vU0 = _mm256_set1_epi32 (u0), vV0 = _mm256_set1_epi32 (v0), vGw = _mm256_set1_epi32 (gw);
            const __m256i one = _mm256_set1_epi32 (1);
            const __m256i steps = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

            const auto fadeOf = [&] (__m256 t)
            {
                const __m256 cube = _mm256_mul_ps (_mm256_mul_ps (t, t), t);
                const __m256 inner = _mm256_add_ps (_mm256_mul_ps (t, _mm256_sub_ps (_mm256_mul_ps (t, six), fifteen)), ten);
                return _mm256_mul_ps (cube, inner);
            };

            int x = 0;

            for (; x + 8 <= w; x += 8)
            {
                // The eight column numbers x..x+7 as floats, the same values (float) x takes in
                // the scalar loop.
                const __m256 xs = _mm256_cvtepi32_ps (_mm256_add_epi32 (_mm256_set1_epi32 (x), steps));
                const __m256 u = _mm256_add_ps (_mm256_add_ps (vBaseU, _mm256_mul_ps (xs, vDu)), yRowU);
                const __m256 v = _mm256_add_ps (_mm256_add_ps (vBaseV, _mm256_mul_ps (xs, vDv)), yRowV);
                const __m256 fu = _mm256_floor_ps (u), fv = _mm256_floor_ps (v);
                // Flooring before the truncating conversion gives the scalar loop's (int) fu, also
                // for negative coordinates.
                const __m256i i = _mm256_sub_epi32 (_mm256_cvttps_epi32 (fu), vU0);
                const __m256i j = _mm256_sub_epi32 (_mm256_cvttps_epi32 (fv), vV0);
                const __m256 tx = fadeOf (_mm256_sub_ps (u, fu)), ty = fadeOf (_mm256_sub_ps (v, fv));
                // at indexes the lattice entry at each pixel's top-left cell corner; the right and
                // lower corners are at +1 and +gw.
                const __m256i at = _mm256_add_epi32 (_mm256_mullo_epi32 (j, vGw), i);
                __m256 a0, a1, b0, b1;

                // In the broad octaves eight neighbours mostly share one cell: its four
                // corners are then read once instead of gathered per pixel.
                const __m256i firstAt = _mm256_permutevar8x32_epi32 (at, _mm256_setzero_si256());

                // When all eight indices equal lane 0's, every byte of the comparison is set and
                // movemask reads -1.
                if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (at, firstAt)) == -1)
                {
                    // cvtsi256_si32 takes lane 0's index, which all lanes share here.
                    const float* corner = lattice + _mm256_cvtsi256_si32 (at);
                    a0 = _mm256_set1_ps (corner[0]);
                    a1 = _mm256_set1_ps (corner[1]);
                    b0 = _mm256_set1_ps (corner[gw]);
                    b1 = _mm256_set1_ps (corner[gw + 1]);
                }
                else
                {
                    const __m256i below = _mm256_add_epi32 (at, vGw);
                    // Scale 4 is the byte size of one float in the lattice.
                    a0 = _mm256_i32gather_ps (lattice, at, 4);
                    a1 = _mm256_i32gather_ps (lattice, _mm256_add_epi32 (at, one), 4);
                    b0 = _mm256_i32gather_ps (lattice, below, 4);
                    b1 = _mm256_i32gather_ps (lattice, _mm256_add_epi32 (below, one), 4);
                }

                const __m256 top = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), tx));
                const __m256 bottom = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), tx));
                const __m256 value = _mm256_add_ps (top, _mm256_mul_ps (_mm256_sub_ps (bottom, top), ty));
                // The first octave starts from zero instead of reading the unfilled plane, as the
                // scalar loop does.
                const __m256 before = first ? _mm256_setzero_ps() : _mm256_loadu_ps (row + x);
                _mm256_storeu_ps (row + x, _mm256_add_ps (before, _mm256_mul_ps (vAmplitude, value)));
            }

            // The remaining w mod 8 columns are left to the scalar loop.
            return x;
        }
       #endif

        // Each octave halves the spacing (not below 0.75 pixels) and multiplies the amplitude by
        // persistence; the sum is divided by the total amplitude. Cell 32, persistence 0.5 and 3
        // octaves give spacings 32, 16 and 8 and weights 1, 0.5 and 0.25, divided by 1.75.
        Plane octaveSum (int w, int h, float cell, int octaves, float persistence, uint64_t seed, bool tile)
        {
            // The first octave writes every value (0 + its term, the same float as adding
            // to a cleared plane), so the plane is cleared only when there is none.
            Plane out = octaves > 0 ? Plane (w, h, Plane::Unfilled {}) : Plane (w, h);
            Rng rng (seed);
            float amplitude = 1.0f, total = 0.0f;
            std::vector<float> lattice;

            for (int o = 0; o < octaves; ++o)
            {
                // Four draws per octave in a fixed order, taken also when tiling ignores the angle
                // and offsets, so each octave's seed does not depend on tile.
                const uint32_t octaveSeed = (uint32_t) rng.next();
                const float angle = rng.range (0.0f, 6.2831853f);
                const float ox = rng.range (0.0f, 1000.0f), oy = rng.range (0.0f, 1000.0f);
                const float spacing = std::max (0.75f, cell / (float) (1 << o));
                // The period is the whole number of cells across the picture, at least 1: w 100
                // and spacing 32 give lround (3.125) = 3, so u reaches exactly 3 at the right edge
                // and the wrapped lattice meets itself there.
                const int periodX = std::max (1, (int) std::lround ((float) w / spacing));
                const int periodY = std::max (1, (int) std::lround ((float) h / spacing));

                // Lattice coordinates step by a constant per pixel along a row.
                float du, dv, rowU, rowV;   // du, dv: per x; rowU, rowV: per y

                if (tile)
                {
                    du = (float) periodX / (float) w; dv = 0.0f;
                    rowU = 0.0f; rowV = (float) periodY / (float) h;
                }
                else
                {
                    // Not tiling, the lattice is rotated by angle: a step in x moves (cos, sin) /
                    // spacing, a step in y (-sin, cos) / spacing.
                    const float c = std::cos (angle) / spacing, s = std::sin (angle) / spacing;
                    du = c; dv = s; rowU = -s; rowV = c;
                }

                const float baseU = tile ? 0.0f : ox, baseV = tile ? 0.0f : oy;

                // The lattice values this octave touches, computed once: the corners of
                // the picture bound the coordinates.
                float minU = baseU, maxU = baseU, minV = baseV, maxV = baseV;

                // The mapping is affine, so its extremes over the picture lie at the four corners;
                // corners at w and h, one past the last pixel, also cover the last column and row.
                for (int corner = 0; corner < 4; ++corner)
                {
                    const float cx = (corner & 1) ? (float) w : 0.0f, cy = (corner & 2) ? (float) h : 0.0f;
                    const float u = baseU + cx * du + cy * rowU, v = baseV + cx * dv + cy * rowV;
                    minU = std::min (minU, u); maxU = std::max (maxU, u);
                    minV = std::min (minV, v); maxV = std::max (maxV, v);
                }

                // u0 and v0 lie one below the smallest floor and gw, gh reach two past the
                // largest, so every pixel's cell index and its +1 neighbour fall inside lattice.
                const int u0 = (int) std::floor (minU) - 1, v0 = (int) std::floor (minV) - 1;
                const int gw = (int) std::floor (maxU) + 3 - u0, gh = (int) std::floor (maxV) + 3 - v0;
                lattice.resize ((size_t) gw * (size_t) gh);

                for (int j = 0; j < gh; ++j)
                    for (int i = 0; i < gw; ++i)
                    {
                        int ix = u0 + i, iy = v0 + j;

                        if (tile)
                        {
                            // Wrapping the lattice indices by the period makes the values repeat
                            // every periodX by periodY cells.
                            ix = wrapIndex (ix, periodX);
                            iy = wrapIndex (iy, periodY);
                        }

                        lattice[(size_t) j * (size_t) gw + (size_t) i] = latticeValue (ix, iy, octaveSeed);
                    }

                for (int y = 0; y < h; ++y)
                {
                    float* row = out.row (y);
                    int x = 0;

                   #if defined (__AVX2__)
                    // The vector path fills whole groups of eight and returns where the scalar
                    // loop takes over.
                    x = octaveRowVector (row, w, y, o == 0, amplitude, baseU, baseV, du, dv, rowU, rowV,
                                         u0, v0, lattice.data(), gw);
                   #endif

                    for (; x < w; ++x)
                    {
                        const float u = baseU + (float) x * du + (float) y * rowU;
                        const float v = baseV + (float) x * dv + (float) y * rowV;
                        const float fu = std::floor (u), fv = std::floor (v);
                        const int i = (int) fu - u0, j = (int) fv - v0;
                        const float tx = fade (u - fu), ty = fade (v - fv);
                        const float* l0 = lattice.data() + (size_t) j * (size_t) gw + (size_t) i;
                        const float* l1 = l0 + gw;
                        const float top = l0[0] + (l0[1] - l0[0]) * tx, bottom = l1[0] + (l1[1] - l1[0]) * tx;
                        // The first octave writes without reading, since the plane was left
                        // unfilled.
                        const float before = o == 0 ? 0.0f : row[x];
                        row[x] = before + amplitude * (top + (bottom - top) * ty);
                    }
                }

                total += amplitude;
                amplitude *= persistence;
            }

            // total is zero only with no octaves, when the plane is already cleared.
            if (total > 0.0f)
                for (auto& value : out.v)
                    value /= total;

            return out;
        }

        /** One running-sum box pass along rows (wrapping or clipped). */
        void boxRowsWrapped (Plane& p, int r)
        {
            // A running sum over 2r + 1 wrapped taps: each step adds the sample entering the
            // window and removes the one leaving. Results go to line first because the sum still
            // reads the row's original values.
            std::vector<float> line ((size_t) p.width);
            const int n = p.width;
            const float inv = 1.0f / (float) (2 * r + 1);

            for (int y = 0; y < p.height; ++y)
            {
                float* row = p.row (y);
                float sum = 0.0f;

                for (int i = -r; i <= r; ++i)
                    sum += row[wrapIndex (i, n)];

                for (int x = 0; x < n; ++x)
                {
                    line[(size_t) x] = sum * inv;
                    sum += row[wrapIndex (x + r + 1, n)] - row[wrapIndex (x - r, n)];
                }

                std::copy (line.begin(), line.end(), row);
            }
        }

        Plane transposed (const Plane& p)
        {
            // The row pass blurs columns by working on a transposed copy.
            Plane t (p.height, p.width, Plane::Unfilled {});

            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    t.at (y, x) = p.at (x, y);

            return t;
        }
    }

    //==============================================================================
    namespace planeStorage
    {
        namespace
        {
            // Only where the allocator hands large blocks back to the system at once (the
            // sanitizer build's). Elsewhere the heap keeps freed memory itself (see main)
            // and reuses it for any size, which costs less memory and time than this.
           #if OSTRELLE_KEEP_PLANE_BLOCKS
            constexpr size_t mostKept = (size_t) 192 << 20;
           #else
            // With mostKept 0, give never keeps a block (any size of 1 MiB or more exceeds 0), so
            // take never finds one.
            constexpr size_t mostKept = 0;
           #endif
            // Blocks under 1 MiB go straight to and from the heap.
            constexpr size_t smallestKept = 1 << 20;

            struct Kept
            {
                std::mutex lock;
                // A multimap, so several blocks of the same size can wait at once.
                std::multimap<size_t, void*> blocks;
                size_t bytes = 0;

                // Blocks still held at exit are freed with the pool.
                ~Kept()
                {
                    for (auto& b : blocks)
                        ::operator delete (b.second);
                }
            };

            Kept& kept()
            {
                // A function-local static, built on first use with thread-safe initialisation.
                static Kept k;
                return k;
            }
        }

        void* take (size_t bytes)
        {
            if (bytes >= smallestKept)
            {
                auto& k = kept();
                const std::lock_guard<std::mutex> guard (k.lock);
                // Only a block of exactly this size is reused; a larger kept block does not serve
                // a smaller request.
                const auto it = k.blocks.find (bytes);

                if (it != k.blocks.end())
                {
                    void* block = it->second;
                    k.blocks.erase (it);
                    k.bytes -= bytes;
                    return block;
                }
            }

            return ::operator new (bytes);
        }

        void give (void* block, size_t bytes) noexcept
        {
            if (block == nullptr)
                return;

            if (bytes >= smallestKept)
            {
                auto& k = kept();
                const std::lock_guard<std::mutex> guard (k.lock);

                // With the 192 MiB cap, the kept total never exceeds it; a block that would pass
                // it is freed instead.
                if (k.bytes + bytes <= mostKept)
                {
                    k.blocks.emplace (bytes, block);
                    k.bytes += bytes;
                    return;
                }
            }

            ::operator delete (block);
        }
    }

    //==============================================================================
    float Plane::sample (float x, float y) const noexcept
    {
        // Coordinates are clamped to the edge pixels: x -3 reads column 0. x 2.25 reads columns 2
        // and 3 with weight 0.25 on 3.
        x = std::min (std::max (x, 0.0f), (float) (width - 1));
        y = std::min (std::max (y, 0.0f), (float) (height - 1));
        const int x0 = (int) x, y0 = (int) y;
        const int x1 = std::min (x0 + 1, width - 1), y1 = std::min (y0 + 1, height - 1);
        const float fx = x - (float) x0, fy = y - (float) y0;
        const float top = at (x0, y0) + (at (x1, y0) - at (x0, y0)) * fx;
        const float bottom = at (x0, y1) + (at (x1, y1) - at (x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }

    float Plane::sampleWrapped (float x, float y) const noexcept
    {
        // Floor, not truncation, so negative positions fall in the cell below: x -0.25 reads the
        // last column and column 0 with fx 0.75.
        const float fx0 = std::floor (x), fy0 = std::floor (y);
        const int x0 = wrapIndex ((int) fx0, width), y0 = wrapIndex ((int) fy0, height);
        const int x1 = wrapIndex (x0 + 1, width), y1 = wrapIndex (y0 + 1, height);
        const float fx = x - fx0, fy = y - fy0;
        const float top = at (x0, y0) + (at (x1, y0) - at (x0, y0)) * fx;
        const float bottom = at (x0, y1) + (at (x1, y1) - at (x0, y1)) * fx;
        return top + (bottom - top) * fy;
    }

    void ColourPlanes::fill (float red, float green, float blue)
    {
        std::fill (r.v.begin(), r.v.end(), red);
        std::fill (g.v.begin(), g.v.end(), green);
        std::fill (b.v.begin(), b.v.end(), blue);
    }

    //==============================================================================
    Plane fractalNoise (int width, int height, float cell, int octaves, float persistence,
                        uint64_t seed, bool tile, int reduce)
    {
        // A reduce below 1 acts as 1.
        reduce = std::max (1, reduce);

        if (reduce == 1)
            return octaveSum (width, height, cell, octaves, persistence, seed, tile);

        // The small plane is at least 2 x 2 and its cell is divided by reduce, so features keep
        // their size in output pixels: width 1000 with reduce 4 gives 250 columns and cell 32
        // becomes 8.
        const int w = std::max (2, width / reduce), h = std::max (2, height / reduce);
        const Plane small = octaveSum (w, h, cell / (float) reduce, octaves, persistence, seed, tile);
        Plane out (width, height, Plane::Unfilled {});
        // Pixel centres are matched: output x maps to (x + 0.5) x sx - 0.5, so with sx 0.25 column
        // 0 reads -0.375, which the tiling path wraps between the last and first small columns.
        const float sx = (float) w / (float) width, sy = (float) h / (float) height;

        if (tile)
        {
            for (int y = 0; y < height; ++y)
            {
                float* row = out.row (y);
                const float fy = ((float) y + 0.5f) * sy - 0.5f;

                for (int x = 0; x < width; ++x)
                    row[x] = small.sampleWrapped (((float) x + 0.5f) * sx - 0.5f, fy);
            }

            return out;
        }

        // Plane::sample's clamped bilinear lookup with the columns' positions and weights
        // worked out once for all rows: the same arithmetic, so the same floats.
        std::vector<int> x0s ((size_t) width), x1s ((size_t) width);
        std::vector<float> wxs ((size_t) width);

        for (int x = 0; x < width; ++x)
        {
            const float fx = std::min (std::max (((float) x + 0.5f) * sx - 0.5f, 0.0f), (float) (w - 1));
            const int x0 = (int) fx;
            x0s[(size_t) x] = x0;
            x1s[(size_t) x] = std::min (x0 + 1, w - 1);
            wxs[(size_t) x] = fx - (float) x0;
        }

        // A small row's horizontal pass is the same for every output row that reads it:
        // it is worked out once per small row (two kept at a time, as the output rows
        // walk down), leaving one plain blend per output pixel.
        struct Widened { int source = -1; std::vector<float> values; };
        // Consecutive output rows read the same pair of small rows or a pair one lower, so two
        // cached rows serve them all.
        Widened kept[2];

        auto widened = [&] (int source) -> const float*
        {
            for (auto& k : kept)
                if (k.source == source)
                    return k.values.data();

            // Replace the one further up: rows only move down.
            auto& k = kept[0].source < kept[1].source ? kept[0] : kept[1];
            k.source = source;
            k.values.resize ((size_t) width);
            const float* a = small.row (source);

            for (int x = 0; x < width; ++x)
            {
                const int x0 = x0s[(size_t) x], x1 = x1s[(size_t) x];
                k.values[(size_t) x] = a[x0] + (a[x1] - a[x0]) * wxs[(size_t) x];
            }

            return k.values.data();
        };

        for (int y = 0; y < height; ++y)
        {
            float* row = out.row (y);
            const float fy = std::min (std::max (((float) y + 0.5f) * sy - 0.5f, 0.0f), (float) (h - 1));
            const int y0 = (int) fy, y1 = std::min (y0 + 1, h - 1);
            const float wy = fy - (float) y0;
            // On the last small row y1 equals y0 and both pointers name the same cached values.
            const float* top = widened (y0);
            const float* bottom = widened (y1);

            for (int x = 0; x < width; ++x)
                row[x] = top[x] + (bottom[x] - top[x]) * wy;
        }

        return out;
    }

    Plane whiteNoise (int width, int height, uint64_t seed)
    {
        // One Gaussian draw per value, in storage order.
        Plane out (width, height, Plane::Unfilled {});
        Rng rng (seed);

        for (auto& value : out.v)
            value = rng.gauss();

        return out;
    }

    void blur (Plane& plane, float radius, int passes)
    {
        // A radius under 0.5 leaves the plane unchanged.
        if (radius < 0.5f)
            return;

        // Asked to blur in place, the filter first copies the picture into a fresh,
        // cleared buffer at every pass. The copy is made here instead, into storage kept
        // for planes: the same values without the clearing and the new pages.
        Plane before (plane.width, plane.height, Plane::Unfilled {});
        // view writes into the plane's own values and source reads before's, so each pass copies
        // the current values into before and blurs them back into the plane.
        GrayFloatImage view (plane.v.data(), plane.width, plane.height);
        const GrayFloatImage source (before.v.data(), plane.width, plane.height);

        for (int i = 0; i < passes; ++i)
        {
            std::copy (plane.v.begin(), plane.v.end(), before.v.begin());
            boxBlurGrayFloat (source, view, radius);
        }
    }

    void blurWrapped (Plane& plane, int radius, int passes)
    {
        // The radius is in whole pixels; below 1 nothing changes.
        if (radius < 1)
            return;

        for (int i = 0; i < passes; ++i)
            boxRowsWrapped (plane, radius);

        // Columns are blurred as rows of the transposed plane, then transposed back.
        Plane t = transposed (plane);

        for (int i = 0; i < passes; ++i)
            boxRowsWrapped (t, radius);

        plane = transposed (t);
    }

    namespace
    {
        /** The sums and sums of squares of count planes' values, each in its own plane's
            order. (The additions of one chain wait for each other; chains of different
            planes do not.) */
        template <size_t count>
        void sumsOf (Plane* const* planes, double* sums, double* squares) noexcept
        {
            const float* values[count];

            for (size_t k = 0; k < count; ++k)
            {
                values[k] = planes[k]->v.data();
                sums[k] = squares[k] = 0.0;
            }

            // All planes are taken to hold as many values as the first; normalise asserts this in
            // debug builds.
            const size_t n = planes[0]->v.size();

            for (size_t i = 0; i < n; ++i)
                for (size_t k = 0; k < count; ++k)
                {
                    // Sums are kept in double per plane; the planes are interleaved within one
                    // pass over the indices.
                    const float value = values[k][i];
                    sums[k] += value;
                    squares[k] += (double) value * value;
                }
        }
    }

    void normalise (Plane& plane)
    {
        normalise ({ &plane });
    }

    void normalise (std::initializer_list<Plane*> planes)
    {
        // At most four planes; an empty list reaches the default case and returns.
        constexpr size_t most = 4;
        Plane* list[most] {};
        size_t count = 0;

        for (auto* p : planes)
        {
            jassert (count < most && p->v.size() == planes.begin()[0]->v.size());
            list[count++] = p;
        }

        double sums[most], squares[most];

        switch (count)
        {
            case 1:  sumsOf<1> (list, sums, squares); break;
            case 2:  sumsOf<2> (list, sums, squares); break;
            case 3:  sumsOf<3> (list, sums, squares); break;
            case 4:  sumsOf<4> (list, sums, squares); break;
            default: return;
        }

        for (size_t k = 0; k < count; ++k)
        {
            auto& plane = *list[k];
            const double n = (double) plane.v.size();
            const double mean = sums[k] / n;
            // Population deviation sqrt (E[v²] - mean²), floored at 1e-6, so a constant plane
            // becomes zeros rather than dividing by zero. Values 1 and 3 give mean 2, deviation 1,
            // and become -1 and 1.
            const double deviation = std::sqrt (std::max (1.0e-12, squares[k] / n - mean * mean));

            for (auto& value : plane.v)
                value = (float) (((double) value - mean) / deviation);
        }
    }

    //==============================================================================
   #if defined (__AVX2__)
    namespace
    {
        /** One clipped row of a footprint, eight columns at a time, with the scalar loop's
            operations in its order: the same floats, and pixels outside it untouched.
            Where eight columns fit inside the row they are read and written whole, the
            pixels left alone written back as they were: masked stores are slow on some
            processors and stall the next footprint's read of the same row. */
        void splatRowVector (float* row, int width, int x0, int x1, float x, float dy, float reach, float value) noexcept
        {
            const __m256 vx = _mm256_set1_ps (x), dy2 = _mm256_set1_ps (dy * dy);
            const __m256 vReach = _mm256_set1_ps (reach), vValue = _mm256_set1_ps (value);
            const __m256 oneAndHalf = _mm256_set1_ps (1.5f), one = _mm256_set1_ps (1.0f), zero = _mm256_setzero_ps();
            const __m256i steps = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);

            for (int px = x0; px <= x1; px += 8)
            {
                const __m256i columns = _mm256_add_epi32 (_mm256_set1_epi32 (px), steps);
                // inside marks the columns up to x1; columns past it keep their values.
                const __m256i inside = _mm256_cmpgt_epi32 (_mm256_set1_epi32 (x1 + 1), columns);
                const __m256 dx = _mm256_sub_ps (_mm256_cvtepi32_ps (columns), vx);
                const __m256 d = _mm256_sqrt_ps (_mm256_add_ps (_mm256_mul_ps (dx, dx), dy2));
                // The same weight as the scalar loop: (reach - d) / 1.5, capped at 1 in add.
                const __m256 weight = _mm256_div_ps (_mm256_sub_ps (vReach, d), oneAndHalf);
                const __m256 add = _mm256_mul_ps (vValue, _mm256_min_ps (weight, one));

                // When eight columns fit in the row, they are written whole and the blend keeps
                // the old value where weight is not positive or the column is outside.
                if (px + 8 <= width)
                {
                    const __m256 before = _mm256_loadu_ps (row + px);
                    const __m256 changed = _mm256_and_ps (_mm256_castsi256_ps (inside), _mm256_cmp_ps (weight, zero, _CMP_GT_OQ));
                    _mm256_storeu_ps (row + px, _mm256_blendv_ps (before, _mm256_add_ps (before, add), changed));
                    continue;
                }

                // At the row's end the masked load and store leave memory past the last column
                // untouched.
                const __m256 before = _mm256_maskload_ps (row + px, inside);
                const __m256 after = _mm256_blendv_ps (before, _mm256_add_ps (before, add), _mm256_cmp_ps (weight, zero, _CMP_GT_OQ));
                _mm256_maskstore_ps (row + px, inside, after);
            }
        }
    }
   #endif

    void splat (Plane& plane, float x, float y, float radius, float value, bool wrap) noexcept
    {
        // Full value within radius - 0.75 of the centre, fading linearly to nothing at radius +
        // 0.75. With radius 2, distance 1 gives weight 1.17 (capped at 1), distance 2 gives 0.5,
        // and 2.75 gives 0.
        const float reach = radius + 0.75f;
        int x0 = (int) std::floor (x - reach), x1 = (int) std::ceil (x + reach);
        int y0 = (int) std::floor (y - reach), y1 = (int) std::ceil (y + reach);

        // Rows and columns outside a clipped plane add nothing: skip them up front
        // instead of testing every footprint pixel. A wrapped footprint walks its
        // columns from the first one's wrapped index.
        if (! wrap)
        {
            x0 = std::max (x0, 0);
            x1 = std::min (x1, plane.width - 1);
            y0 = std::max (y0, 0);
            y1 = std::min (y1, plane.height - 1);
        }

        // x1 < x0 when a clipped footprint lies wholly off the plane's sides, and an off-plane row
        // range runs no rows; the width check keeps wrapIndex from dividing by zero.
        if (x1 < x0 || plane.width <= 0)
            return;

        const int firstColumn = wrap ? wrapIndex (x0, plane.width) : x0;

        for (int py = y0; py <= y1; ++py)
        {
            const int ry = wrap ? wrapIndex (py, plane.height) : py;
            const float dy = (float) py - y;
            float* row = plane.row (ry);

           #if defined (__AVX2__)
            // Only clipped footprints take the vector path; wrapped columns need the scalar loop's
            // column wrap.
            if (! wrap)
            {
                splatRowVector (row, plane.width, x0, x1, x, dy, reach, value);
                continue;
            }
           #endif

            int rx = firstColumn;

            for (int px = x0; px <= x1; ++px)
            {
                const float dx = (float) px - x;
                const float d = std::sqrt (dx * dx + dy * dy);
                const float weight = (reach - d) / 1.5f;

                if (weight > 0.0f)
                    row[rx] += value * std::min (1.0f, weight);

                // rx follows px; in a wrapped plane it returns to column 0 past the right edge,
                // and in a clipped one the loop ends first.
                if (++rx == plane.width)
                    rx = wrap ? 0 : rx;
            }
        }
    }

    void stroke (Plane& plane, Rng& rng, float x, float y, float angle, float length, float radius,
                 float value, float curl, bool wrap)
    {
        const float step = 0.5f;
        // Half-pixel steps, and at least one footprint even for a zero length.
        const int steps = std::max (1, (int) (length / step));
        // Footprints overlap along the path; scale them so a stroke's middle reaches
        // about the value whatever its width.
        const float perStep = value * step / (2.0f * (radius + 0.75f)) * 1.6f;
        float bend = rng.range (-curl, curl);

        for (int i = 0; i < steps; ++i)
        {
            const float t = (float) i / (float) steps;
            // t runs from 0 toward 1 along the path, and the envelope's edges are at 0..0.15 and
            // 0.8..1.
            const float envelope = smoothStep (0.0f, 0.15f, t) * smoothStep (1.0f, 0.8f, t);
            splat (plane, x, y, radius, perStep * envelope, wrap);
            x += std::cos (angle) * step;
            y += std::sin (angle) * step;
            // bend is a random walk damped by 0.97 each step, and the angle turns by bend x 0.01
            // radians per step; curl 0 gives a straight stroke. A stroke takes one rng draw per
            // step plus one.
            bend += rng.range (-curl, curl) * 0.3f;
            bend *= 0.97f;
            angle += bend * step * 0.02f;
        }
    }

    //==============================================================================
    SxImageRgbaBytes toImage (const ColourPlanes& colour)
    {
        // The colour planes are read at r's size, and each pixel is opaque.
        const int w = colour.r.width, h = colour.r.height;
        SxImageRgbaBytes image (w, h);

        for (int y = 0; y < h; ++y)
        {
            auto* line = image.getLinePointer (y);
            const float* r = colour.r.row (y);
            const float* g = colour.g.row (y);
            const float* b = colour.b.row (y);

            for (int x = 0; x < w; ++x)
                line[x] = { 255, toByte (r[x]), toByte (g[x]), toByte (b[x]) };
        }

        return image;
    }

    SxImageRgbaBytes toImage (const ColourPlanes& colour, const Plane& alpha)
    {
        // The opaque colour image gets the alpha plane's bytes written over its alpha.
        auto image = toImage (colour);

        for (int y = 0; y < image.height; ++y)
        {
            auto* line = image.getLinePointer (y);
            const float* a = alpha.row (y);

            for (int x = 0; x < image.width; ++x)
                line[x].a = toByte (a[x]);
        }

        return image;
    }

    SxImageRgbaBytes toGreyImage (const Plane& grey)
    {
        SxImageRgbaBytes image (grey.width, grey.height);

        for (int y = 0; y < grey.height; ++y)
        {
            auto* line = image.getLinePointer (y);
            const float* g = grey.row (y);

            for (int x = 0; x < grey.width; ++x)
            {
                const auto v = toByte (g[x]);
                line[x] = { 255, v, v, v };
            }
        }

        return image;
    }

    SxImageRgbaBytes makeThumbnail (const SxImageRgbaBytes& image, int longSide)
    {
        const bool wide = image.width >= image.height;
        // The long side gets longSide and the other keeps the aspect ratio, at least 1: 4000 x
        // 3000 at 400 gives 400 x 300.
        const int tw = wide ? longSide : std::max (1, (int) std::lround ((double) image.width * longSide / image.height));
        const int th = wide ? std::max (1, (int) std::lround ((double) image.height * longSide / image.width)) : longSide;
        SxImageRgbaBytes thumb (tw, th);

        for (int ty = 0; ty < th; ++ty)
        {
            // Each thumbnail pixel averages the source block [sy0, sy1) x [sx0, sx1); the 64-bit
            // products keep large images from overflowing, and the max keeps at least one source
            // row and column when enlarging.
            const int sy0 = (int) ((int64_t) ty * image.height / th);
            const int sy1 = std::max (sy0 + 1, (int) ((int64_t) (ty + 1) * image.height / th));

            for (int tx = 0; tx < tw; ++tx)
            {
                const int sx0 = (int) ((int64_t) tx * image.width / tw);
                const int sx1 = std::max (sx0 + 1, (int) ((int64_t) (tx + 1) * image.width / tw));
                uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;

                for (int sy = sy0; sy < sy1; ++sy)
                {
                    const auto* line = image.getLinePointer (sy);

                    for (int sx = sx0; sx < sx1; ++sx)
                    {
                        const auto& p = line[sx];
                        a += p.a;
                        // Colour is weighted by alpha, so transparent pixels add no colour: an
                        // opaque red 200 beside a transparent pixel gives alpha 128 and red 200.
                        r += (uint64_t) p.r * p.a;
                        g += (uint64_t) p.g * p.a;
                        b += (uint64_t) p.b * p.a;
                        ++n;
                    }
                }

                SxPixel out { (uint8_t) ((a + n / 2) / n), 0, 0, 0 };

                // A block with no alpha at all stays transparent black.
                if (a > 0)
                {
                    out.r = (uint8_t) ((r + a / 2) / a);
                    out.g = (uint8_t) ((g + a / 2) / a);
                    out.b = (uint8_t) ((b + a / 2) / a);
                }

                thumb.getLinePointer (ty)[tx] = out;
            }
        }

        return thumb;
    }

    //==============================================================================
    namespace
    {
        juce::MemoryBlock write (juce::ImageFileFormat& format, const juce::Image& image)
        {
            juce::MemoryOutputStream out;

            // A failed write returns an empty block.
            if (! format.writeImageToStream (image, out))
                return {};

            return out.getMemoryBlock();
        }
    }

    juce::MemoryBlock encodeJpeg (const SxImageRgbaBytes& image, float quality)
    {
        // An RGB image without alpha: the source's alpha is dropped.
        juce::Image out (juce::Image::RGB, image.width, image.height, false);
        {
            // The bitmap data is released at the end of this block, before the image is encoded.
            const juce::Image::BitmapData data (out, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < image.height; ++y)
            {
                const auto* src = image.getLinePointer (y);

                for (int x = 0; x < image.width; ++x)
                    reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y))->setARGB (255, src[x].r, src[x].g, src[x].b);
            }
        }

        SxJpegImageFormat jpeg;
        jpeg.setQuality (quality);
        return write (jpeg, out);
    }

    // The archive is drawn at every build and the borders are decoded on every first
    // run: the PNGs are written in bands that inflate side by side (see encodeInBands).
    juce::MemoryBlock encodePng (const SxImageRgbaBytes& image)
    {
        // Each row is handed to encodeInBands as four bytes per pixel in red, green, blue, alpha
        // order.
        return SxPngImageFormat::encodeInBands (image.width, image.height, 4, [&image] (int y, uint8_t* out)
        {
            const auto* src = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x, out += 4)
            {
                out[0] = src[x].r;
                out[1] = src[x].g;
                out[2] = src[x].b;
                out[3] = src[x].a;
            }
        });
    }

    juce::MemoryBlock encodeGreyPng (const SxImageRgbaBytes& image)
    {
        // One channel per pixel, taken from red, which holds the grey of images such as
        // toGreyImage's.
        return SxPngImageFormat::encodeInBands (image.width, image.height, 1, [&image] (int y, uint8_t* out)
        {
            const auto* src = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
                out[x] = src[x].r;
        });
    }
}
