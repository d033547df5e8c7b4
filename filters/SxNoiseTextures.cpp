/*
 * Turns value noise into image content: grey noise, coloured grain on RGB, a plain noise2D fill, a
 * mask subtraction and a self-contained value-noise mask. The first two use a ValueNoise only for
 * its seed and its per-octave frequencies and amplitudes. They sum the octaves row by row into int
 * accumulators through accumulateLatticeNoiseRow and divide by 257 to get bytes.
 * fillWithValueNoise does the same lattice walk inline, with its own hash calls.
 */
#include "SxNoiseTextures.h"
#include "SxBlendSupport.h"
#include "SxGrain.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace sxblend;

namespace
{
    /** A lattice spacing the walk can divide by and whose cells stay in int range. */
    bool usableSpacing (float g) noexcept
    {
        // The negated form also rejects NaN, and infinity is rejected on its own.
        return std::isfinite (g) && g > 0.0f;
    }

    /** ValueNoise divides its scale by the frequency and takes the integer part. */
    bool usableFrequency (float frequency, float scale) noexcept
    {
        if (! (std::isfinite (frequency) && std::isfinite (scale) && frequency > 0.0f && scale > 0.0f))
            return false;

        // Before the scale is set the default scale of 10 is divided as well.
        const double period = (double) std::max (scale, 10.0f) / (double) frequency;
        return period < 1.0e9;
    }
}

//==============================================================================
void generateNoiseAlpha (SxImageAlphaByte& image, float size, float scale, int octaves,
                         float persistence, int seed)
{
    // Example: size 15 and scale 2 give lattice cells 2 pixels apart.
    const float g = size / 15.0f * scale;

    if (image.isNull() || image.width <= 0 || image.height <= 0 || ! usableSpacing (g))
        return;

    ValueNoise noise (seed);
    noise.setFrequency (20.0f);
    noise.setScale (10.0f);
    noise.setOctaves (octaves);
    noise.setPersistence (persistence);

    std::vector<int32_t> acc ((size_t) image.width);

    for (int y = 0; y < image.height; ++y)
    {
        // The accumulator is reused for every row and cleared before each one.
        std::fill (acc.begin(), acc.end(), 0);

        for (int o = 0; o < noise.octaveCount; ++o)
            accumulateLatticeNoiseRow (acc.data(), image.width, y, {}, noise.seed, noise.octaveFrequency[o], noise.amplitude[o], g);

        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            row[x] = toByte ((double) acc[(size_t) x] / 257.0);
    }
}

void applyColourGrain (SxImageRgbaBytes& image, float size, float scale, int seed, float amount)
{
    const float g = size / 15.0f * scale;

    if (image.isNull() || image.width <= 0 || image.height <= 0 || ! usableSpacing (g))
        return;

    ValueNoise noise (seed);
    noise.setFrequency (5.0f);
    noise.setScale (20.0f);
    noise.setOctaves (4);
    noise.setPersistence (0.75f);

    const int width = image.width;
    // All three channel rows share one vector, so one fill clears them together.
    std::vector<int32_t> acc ((size_t) width * 3);
    int32_t* red = acc.data();
    int32_t* green = red + width;
    int32_t* blue = green + width;

    for (int y = 0; y < image.height; ++y)
    {
        std::fill (acc.begin(), acc.end(), 0);

        for (int o = 0; o < noise.octaveCount; ++o)
        {
            const float f = noise.octaveFrequency[o], a = noise.amplitude[o];

            // The octave tables do not depend on the seed, so only the row keys change
            // between the three passes.
            noise.setSeed (seed);
            accumulateLatticeNoiseRow (red, width, y, {}, noise.seed, f, a, g);
            noise.setSeed (seed + 1);
            noise.updateOctaves();
            accumulateLatticeNoiseRow (green, width, y, {}, noise.seed, f, a, g);
            noise.setSeed (seed + 2);
            noise.updateOctaves();
            accumulateLatticeNoiseRow (blue, width, y, {}, noise.seed, f, a, g);
        }

        auto* p = image.getLinePointer (y);

        auto shifted = [amount] (uint8_t channel, int32_t sum) noexcept
        {
            // Example: a sum of 51400 gives 200 - 127 = 73; at amount 0.5 this adds 36.5 to a
            // channel of 100, and toByte makes 136.
            const float d = (float) (truncToInt ((double) sum / 257.0) - 127) * amount;
            return toByte ((float) channel + d);
        };

        for (int x = 0; x < width; ++x)
        {
            p[x].r = shifted (p[x].r, red[x]);
            p[x].g = shifted (p[x].g, green[x]);
            p[x].b = shifted (p[x].b, blue[x]);
        }
    }
}

void fillValueNoise (SxImageAlphaByte& image, int seed, float frequency, float scale,
                     float octaves, float frequencyFactor)
{
    const float f = frequency * frequencyFactor;

    if (image.isNull() || image.width <= 0 || image.height <= 0 || ! usableFrequency (f, scale)
         || ! std::isfinite (octaves))
        return;

    ValueNoise noise (seed);
    noise.setFrequency (f);
    noise.setScale (scale);
    noise.setOctaves (truncToInt (octaves));

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            row[x] = (uint8_t) truncToInt (noise.noise2D ((float) x, (float) y) * 255.0f);
    }
}

//==============================================================================
bool subtractAlphaMask (SxImageAlphaByte& a, const SxImageAlphaByte& b)
{
    if (a.width != b.width || a.height != b.height || a.isNull())
        return false;

    const size_t count = (size_t) a.width * (size_t) a.height;

    for (size_t i = 0; i < count; ++i)
        a.data[i] = (uint8_t) std::max (0, (int) a.data[i] - (int) b.data[i]);

    return true;
}

bool fillWithValueNoise (SxImageAlphaByte& mask, float a, float b, int seed)
{
    // Example: a = 30, b = 1 gives a lattice cell of 2 pixels at the base frequency.
    const float g = a / 15.0f * b;

    if (mask.isNull() || ! (g > 0.0f) || ! std::isfinite (g))
        return false;

    ValueNoise noise (seed);
    noise.setFrequency (5.0f);
    noise.setScale (20.0f);
    noise.setOctaves (4);
    noise.setPersistence (0.75f);

    // Lattice cells are counted in ints: a cell so small that the mask spans more than
    // 2^30 of them is refused rather than overflowed.
    const double topFrequency = noise.octaveCount > 0 ? (double) noise.octaveFrequency[noise.octaveCount - 1] : 0.0;

    if ((double) std::max (mask.width, mask.height) * topFrequency / (double) g > 1.0e9)
        return false;

    const auto seedValue = noise.seed;
    std::vector<int> accumulator ((size_t) mask.width);

    for (int y = 0; y < mask.height; ++y)
    {
        std::fill (accumulator.begin(), accumulator.end(), 0);

        for (int j = 0; j < noise.octaveCount; ++j)
        {
            const float f = noise.octaveFrequency[j];
            const float w = noise.amplitude[j];

            // v is the row's position in lattice cells, m its cell and fy the fraction within it.
            // sy is the smoothstep weight: fy 0.25 gives 0.15625 and fy 0.5 gives 0.5.
            const double v = (double) y * (double) f / (double) g;
            const int m = (int) v;
            const double fy = v - m;
            const double sy = (3.0 - 2.0 * fy) * fy * fy;
            // The two lattice rows around y are hashed with the seed and cut to int16. They then
            // serve as the hash keys for every column of this row and octave.
            const auto r0 = (int16_t) (int) ((float) noiseHash ((unsigned) m, (unsigned) (int) seedValue) + seedValue);
            const auto r1 = (int16_t) (int) ((float) noiseHash ((unsigned) (m + 1), (unsigned) (int) seedValue) + seedValue);

            // The left lattice values are looked up for the cell each column is in,
            // which stays right however fast the columns cross cells.
            int cell = -1, A = 0, C = 0;

            for (int x = 0; x < mask.width; ++x)
            {
                const double u = (double) x * (double) f / (double) g;
                const int G = (int) u;

                // The left lattice values change only when the column enters a new cell, so they
                // are cached in A and C.
                if (G != cell)
                {
                    cell = G;
                    A = noiseHash ((unsigned) (int16_t) G, (unsigned) r0);
                    C = noiseHash ((unsigned) (int16_t) G, (unsigned) r1);
                }

                const int I = noiseHash ((unsigned) (int16_t) (G + 1), (unsigned) r0);
                const int J = noiseHash ((unsigned) (int16_t) (G + 1), (unsigned) r1);
                const double fx = u - G;
                const double sx = (3.0 - 2.0 * fx) * fx * fx;
                // Horizontal smoothstep blends along the top and bottom lattice rows, each
                // truncated to int before the vertical blend.
                const int top = (int) (sx * (I - A) + A);
                const int bottom = (int) (sx * (J - C) + C);
                // The vertical blend is weighted by the octave's amplitude and added to what the
                // earlier octaves left.
                accumulator[(size_t) x] = (int) (((bottom - top) * sy + top) * (double) w + accumulator[(size_t) x]);
            }
        }

        uint8_t* row = mask.getLinePointer (y);

        for (int x = 0; x < mask.width; ++x)
            row[x] = (uint8_t) std::clamp ((int) ((double) accumulator[(size_t) x] / 257.0), 0, 255);
    }

    return true;
}
