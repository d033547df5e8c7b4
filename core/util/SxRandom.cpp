/*
 * Supplies random draws and lattice value noise. randomFloat and getRandomFloatGenerator share a
 * source that switches from the system generator to a seeded one once seedRandomFloat runs. A
 * separate shared generator serves sharedRandomFloat, setSharedRandomSeed and hashRandomFloat, and
 * hashRandomFloat's reseeding changes what sharedRandomFloat returns next. ValueNoise fills
 * per-octave period, frequency and amplitude arrays in updateOctaves, which the constructor and
 * every setter but setSeed call, and its noise functions blend hashed lattice corners with
 * smoothstep.
 */
#include "SxRandom.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <cmath>

namespace
{
    // Four fixed permutations of 0..255 for the noise hash. Their first eight entries
    // are those of the original tables; the rest were shuffled once with a fixed seed
    // and are kept here as constants so the noise never changes between builds.
    const uint8_t noiseP1[256] =
    {
        211,  49,  87, 153, 162, 229,  50, 233, 112, 166, 142, 221,  51, 174,  98, 165,
         81, 220, 135, 158,  53,  41,  36,  58,  54, 216,  99,  62,  67, 206, 146,  13,
        236, 191,  39, 219,  86,  77,  64, 227, 130,  32,  76,   6, 150, 141,  94, 245,
          8,  21, 148,  35, 164, 188,  10, 126, 107, 184, 102,  31, 194,  84, 167, 138,
        159, 181,  82, 131,  44,  45, 212, 218, 139,  88, 169,  70, 115, 242, 186, 240,
         85, 178, 223,  65, 149, 222, 213, 128,  42,   7,  73, 183,  43, 200, 116, 192,
        207,  46, 132, 117, 122,  56,  38, 160, 185, 187,  59, 156,  57,  78,  79, 244,
        125, 197, 217, 176,  95, 151, 127, 171, 170, 247, 199, 251,  72, 100, 172, 193,
        106, 104, 180, 201, 249,  80, 239,   0, 214, 113, 118, 228, 208,  25, 190, 175,
        161,  37, 143, 253, 177,  23,  61, 246,  47, 119, 196,  27, 179,  19, 254, 226,
         97, 124,  69, 157,  96, 147, 136, 101, 168,  63, 154, 108, 120,  66,  11, 114,
        198,  34,  52, 111,  20, 105,  22, 237,  16, 129, 215,  24,   1,  40, 235, 145,
         68,  89, 255, 103,  15,   4, 133, 173, 234, 140, 224, 110,  48, 210,   3, 241,
         60,  28,  90,  18, 109, 189, 209, 152, 144, 252,  33,  17, 163, 203,  71,   9,
        134,  92, 238, 202, 182, 195,  26,  14,   2,  12,  29, 243, 205,  83,  55,  91,
          5,  30, 225, 248, 250, 230, 121, 204, 155, 123, 232, 137, 231,  75,  93,  74
    };

    const uint8_t noiseP2[256] =
    {
        142,  36, 229, 236,  51, 185,  89, 116, 214,  50, 237, 177,  74, 163, 135,  31,
         62, 145, 115,  80, 218, 136,  52, 217, 124, 207, 195, 245, 111, 206, 175, 126,
        238, 209, 105, 149, 203, 178, 101, 132, 194, 112, 109, 130, 222,  54,  41, 232,
         86,  64, 170,  94,  63, 227, 223,  33,  13, 216, 108, 151,  95,  30, 213, 119,
         93,  43, 201,  96, 244, 183,  78, 219,  55,   8,  70, 242,  77,  92,   0,  47,
         87,   7, 180, 162, 143, 173, 117,  21,  73, 186, 121, 146, 240,  67, 247,  56,
         35, 138, 171, 139, 190,  46, 159,  15, 211, 197, 165, 204, 254, 248, 103, 239,
        120, 228,  84, 161,  61, 200, 152,   3,  98,  16, 155,  82, 205, 125,   5,   9,
        102, 225,  20,  57, 241,  83, 196, 179, 193, 140, 221,  91,   6,  71,  59, 233,
        174,   4, 118, 157, 122, 169, 188, 147, 129, 253, 220, 191,  72,  24, 234,  28,
        199, 246, 110, 104, 154,  68, 208,  25, 144, 250, 189,  11, 172, 128, 113, 249,
         88,  99, 192,  76, 141,  42,  40, 235,  75, 167,  12, 210,  90, 160,  81,  45,
          1, 164,  44, 243,  85,  34, 153, 106,  38, 100, 182, 198, 255, 226, 181,  65,
        202, 168,  27,  60, 114,  18, 127, 133, 158, 137,  14, 231,  22,  37,  69,  53,
        107,  17, 212, 251, 148, 131, 156,  48,  39,  79,  58, 252,  29, 150, 224,   2,
        134, 187,  97,  10, 166, 123, 230,  49, 184, 215,  66, 176,  26,  32,  19,  23
    };

    const uint8_t noiseP3[256] =
    {
         14, 189, 160, 196, 252, 105,  25, 192, 242, 248, 168, 169,  16, 195,  76,  57,
        115,  23,  63,  62, 171,  49,  21, 156,  53,  64, 251, 228,  51, 237,  45,  69,
        164,  46, 170, 147,  24, 120,   2, 221, 250, 198,  84, 179,  35, 146,  22, 190,
        100, 215, 176, 200,  36,   5,  99, 199,  56, 109, 124,  81,  42,  79,   6, 234,
        218,  27, 152,   8, 119, 245, 136,  82, 158, 129, 214, 154, 211, 132, 128, 197,
         88, 231, 247,  32, 206, 149, 159,  31,  34,  86, 150, 137,  17,  87, 180, 110,
        157, 125, 181,  58, 162,  50, 111, 101,  44,   4, 143, 232,  94, 238,  55,  39,
        112, 217, 144, 131,  48, 187, 183,  37, 191, 243,  38, 116,  40,   0,  98, 178,
        145, 141, 184, 172, 182, 140,   1, 134, 106, 224, 142, 122, 188,  65, 208, 167,
        127,  60,  43,  61,  12,  92, 118,  67, 107,  20,  80, 126, 155,  29, 225, 130,
        148,   3, 104, 113, 255, 163, 210,  10, 226,  33,  52, 233, 201, 194, 123, 173,
        121,   9,  70,  78, 135,  30, 186, 220,  85,  90, 227, 205,  59, 246, 165, 193,
         75, 204,  91,  74, 213, 216, 103,  41, 108, 185, 161, 244,  77, 249, 138,  68,
         73,  66, 102, 117, 240, 174,  19, 253, 236, 151, 166, 133, 202, 235,  72,  97,
        239,  18, 177,  15,  93,  26, 175, 139,  47, 223, 209, 153,  71, 222,  11, 229,
        203,  89, 254,  54,  95, 207,  13,   7,  28, 241,  96, 230, 114,  83, 219, 212
    };

    const uint8_t noiseP4[256] =
    {
         88,  18,  93,  91, 242, 140,   3,  66, 193, 246,  96,  84,  32, 185,  58, 168,
         74,  85, 241, 127,  73,  51,  33, 137, 130,  47, 162, 125, 173,  77, 211, 133,
        216, 229, 212,  82, 219, 218, 180,  14, 195,  87,   5, 251,  42, 142,  22, 248,
        217,  60, 110,  44, 250,  12,  79,  23, 252, 148, 198, 231,  13, 203, 108,  37,
        237,  45, 136, 163, 100, 156,  81,  69,  24, 166,  99, 192,   8, 245,  11, 170,
        129, 121,  54, 116,  17, 186, 253, 113, 247, 191, 158,  92, 227,  15, 238, 159,
        239, 145, 208, 176,  28,  57, 200, 154, 188,  86, 132,  97,  19, 157, 184,  98,
        119,  63, 118,  16, 194, 209,  64, 161, 233, 189,  89,  35,  72,  76, 152, 171,
         20,   0, 106,  95,   6,  70, 117, 138,  56, 254,  80, 179,  50, 175, 135, 224,
         41,  46, 165, 120, 101,  55,  31, 146, 105, 177, 199, 123, 182, 230,  52, 144,
        190, 147, 221,  71, 249,  38, 243, 169, 150, 205, 115,  21,  34,  36,  78, 114,
         90, 225, 126,  53,  25, 155, 178, 210,   2,  40,  59,   4, 131, 149,  39, 111,
        153, 215, 234,  62,  75, 213, 207, 160,   1, 164, 181, 220, 128, 124, 244, 134,
        187, 143, 226, 201,  65, 235, 202,  94, 107, 232, 240, 214, 167, 255, 174, 172,
          9,  49,  68,  10, 109, 206, 104, 183,  29,  61,  48, 122, 196, 102, 204,  83,
        197,  43, 222, 103,  67, 139, 151, 236, 141, 112,  30,   7, 223,  27,  26, 228
    };

    struct SharedGenerator
    {
        juce::Random random { 0 };
        bool seeded = false;
    };

    SharedGenerator& shared()
    {
        static SharedGenerator generator;
        return generator;
    }

    // So noiseHash's largest value, 65535, maps to 65535 × 65537 / 2^32 = (2^32 − 1) / 2^32, just
    // under 1.
    constexpr float hashScale = 1.5259022e-05f;   // 65537 / 2^32, close to 1 / 65535

    // 3t² − 2t³ is 0 at t = 0, 0.5 at 0.5 and 1 at 1, and flat at both ends, so neighbouring cells
    // join without creases.
    inline float smoothstep (float t) noexcept   { return t * t * (3.0f - 2.0f * t); }
}

namespace
{
    // The framework refuses to reseed its system generator, so a seeded stand-in
    // takes its place once a test or tool asks for repeatable values.
    std::atomic<juce::Random*> randomFloatSource { nullptr };
}

float randomFloat()
{
    if (auto* seeded = randomFloatSource.load())
        return seeded->nextFloat();

    return juce::Random::getSystemRandom().nextFloat();
}

// Reseeds one function-local generator and points the source at it; a later call restarts that
// same generator with the new seed, and nothing here points the source back to the system
// generator.
void seedRandomFloat (int64_t seed)
{
    static juce::Random seededGenerator;
    seededGenerator.setSeed (seed);
    randomFloatSource = &seededGenerator;
}

// The object randomFloat draws from, so draws taken through it advance randomFloat's sequence too.
juce::Random& getRandomFloatGenerator()
{
    if (auto* seeded = randomFloatSource.load())
        return *seeded;

    return juce::Random::getSystemRandom();
}

// Moves the 48-bit state forward by draws steps of its congruence in about log2(draws) rounds;
// draws = 0 leaves the composed map the identity (A = 1, C = 0) and the state unchanged.
void skipRandomDraws (juce::Random& random, uint64_t draws)
{
    // The framework's generator is the 48-bit linear congruence x' = a x + c. n steps
    // compose into x' = A x + C, built by squaring: (A, C) o (A, C) = (A A, A C + C).
    constexpr uint64_t mask = 0xffffffffffffULL;
    uint64_t stepA = 0x5deece66dULL, stepC = 11;
    uint64_t totalA = 1, totalC = 0;

    // Bit k of draws decides whether the 2^k-step map is folded in: draws = 5 (binary 101) folds
    // in the 1-step and 4-step maps and skips the 2-step one.
    for (; draws != 0; draws >>= 1)
    {
        if ((draws & 1) != 0)
        {
            // Products of two 48-bit values overflow 64 bits, but unsigned arithmetic wraps modulo
            // 2^64, a multiple of 2^48, so the mask still leaves the exact result modulo 2^48.
            totalA = (totalA * stepA) & mask;
            totalC = (totalC * stepA + stepC) & mask;
        }

        // Uses the multiplier before it is squared: (A, C) ∘ (A, C) = (A², A·C + C) = (A², (A +
        // 1)·C), so these two lines cannot change places.
        stepC = ((stepA + 1) * stepC) & mask;
        stepA = (stepA * stepA) & mask;
    }

    // The framework refuses to reseed its system generator; its draws are not
    // repeatable anyway.
    if (&random == &juce::Random::getSystemRandom())
        return;

    const auto x = (uint64_t) random.getSeed() & mask;
    // Only the low 48 bits of the seed take part; one application of the composed map lands where
    // draws single steps would.
    random.setSeed ((juce::int64) ((totalA * x + totalC) & mask));
}

void setSharedRandomSeed (int seed)
{
    shared().random.setSeed ((juce::int64) seed);
    shared().seeded = true;
}

float sharedRandomFloat()
{
    auto& g = shared();

    // Seeds randomly only when setSharedRandomSeed has not run; a preceding hashRandomFloat does
    // not count, so its seed is replaced here.
    if (! g.seeded)
    {
        g.random.setSeedRandomly();
        g.seeded = true;
    }

    return g.random.nextFloat();
}

// Reseeds the shared generator from the coordinates and takes one draw, so equal (x, y) give equal
// values; once the generator is marked seeded, sharedRandomFloat continues from this seed.
float hashRandomFloat (int x, int y)
{
    const uint32_t ux = (uint32_t) x, uy = (uint32_t) y;
    // Unsigned arithmetic wraps modulo 2^32, so negative coordinates are well defined; x = 0 gives
    // a = 0x1234 × 0x49AE = 87896920.
    const uint32_t a = (ux + 0x1234u) * (ux + 0x49AEu);
    const uint32_t b = (uy + 0xEAEAu) * (uy + 0xABCDu);
    auto& g = shared();
    g.random.setSeed ((juce::int64) (uint64_t) (a ^ b));
    return g.random.nextFloat();
}

// Only the low 16 bits of a ^ b count, so noiseHash (a, b) equals noiseHash (b, a); the low output
// byte comes through noiseP1 and noiseP2, the high one through noiseP3 and noiseP4, so the result
// spans 0 to 65535.
int noiseHash (unsigned a, unsigned b) noexcept
{
    const unsigned v = a ^ b;
    const unsigned lo = v & 255u;
    const unsigned hi = (v >> 8) & 255u;
    return noiseP4[noiseP3[lo] ^ hi] * 256 + noiseP2[noiseP1[hi] ^ lo];
}

//==============================================================================
ValueNoise::ValueNoise (int s)
    : seed ((float) s)
{
    updateOctaves();
}

// No update: the octave arrays do not depend on the seed.
void ValueNoise::setSeed (int s) noexcept                    { seed = (float) s; }
void ValueNoise::setScale (float v) noexcept                 { scale = v; updateOctaves(); }
void ValueNoise::setPersistence (float v) noexcept           { persistence = v; updateOctaves(); }
void ValueNoise::setFrequency (float v) noexcept             { frequency = v; updateOctaves(); }

void ValueNoise::setOctaves (int count) noexcept
{
    // With 0 octaves, noise2D, noise2DWrapped and turbulence2D return 0.
    octaveCount = juce::jlimit (0, maxOctaves, count);
    updateOctaves();
}

// With scale 100, frequency 4 and persistence 0.5, p = 25 and three octaves get periods 25, 49 and
// 96, frequencies 0.25, 0.49 and 0.96, and amplitudes 1, 0.5 and 0.25 divided by their sum 1.75.
void ValueNoise::updateOctaves() noexcept
{
    const float p = scale / frequency;
    int current = juce::jmax (2, (int) p);
    // The ratio drops below 1 only when p < 2 raised the period to 2: p = 1 gives 0.5, so the
    // first frequency is 2 / scale × 0.5 = p / scale.
    const float ratio = (float) current > p ? p / (float) current : 1.0f;

    float runningAmplitude = 1.0f, sum = 0.0f;
    const int count = juce::jlimit (0, maxOctaves, (int) octaveCount);

    for (int i = 0; i < count; ++i)
    {
        period[i] = current;
        amplitude[i] = runningAmplitude;
        octaveFrequency[i] = (float) current / scale * ratio;
        sum += runningAmplitude;
        runningAmplitude *= persistence;

        // Periods grow about 1.97-fold per octave; the + 1 branch keeps them strictly rising.
        const int next = (int) (current * 1.97);
        current = next > current ? next : current + 1;
    }

    // The sum is 0 with no octaves or when negative persistence cancels (−1 over two octaves); the
    // amplitudes are then left unnormalised.
    if (sum != 0.0f)
        for (int i = 0; i < count; ++i)
            amplitude[i] /= sum;
}

namespace
{
    /** One octave's lattice cell and its four hashed corners, shared by noise2D and
        turbulence2D. The cell index is f x truncated, one lower when signX is negative
        (noise2D tests x, turbulence2D tests f x; the two differ only for f <= 0). */
    struct NoiseCell
    {
        float tx, ty;
        int h00, h10, h01, h11;
    };

    // Hashes the row with s, adds the seed to that row hash, then hashes the column against it, so
    // each corner depends on both coordinates.
    NoiseCell noiseCell (float fx, float fy, float signX, float signY, int s, float seed) noexcept
    {
        int xi = (int) fx, yi = (int) fy;

        // (int) truncates toward zero, so a negative sign steps down one: fx = −0.5 gives cell −1
        // and tx = 0.5, and fx = −1 gives cell −2 and tx = 1, matching where the next cell starts.
        if (signX < 0.0f) --xi;
        if (signY < 0.0f) --yi;

        const int row0 = (int) ((float) noiseHash ((unsigned) s, (unsigned) yi) + seed);
        const int row1 = (int) ((float) noiseHash ((unsigned) s, (unsigned) (yi + 1)) + seed);

        return { fx - (float) xi, fy - (float) yi,
                 noiseHash ((unsigned) row0, (unsigned) xi), noiseHash ((unsigned) row0, (unsigned) (xi + 1)),
                 noiseHash ((unsigned) row1, (unsigned) xi), noiseHash ((unsigned) row1, (unsigned) (xi + 1)) };
    }

    /** The smoothstep-weighted blend of a cell's corners after each passed through toValue. */
    template <typename ToValue>
    float blendCell (const NoiseCell& c, ToValue toValue) noexcept
    {
        // Blends along x within each row, then the two rows along y; tx = ty = 0 returns h00.
        const float h00 = toValue (c.h00), h10 = toValue (c.h10), h01 = toValue (c.h01), h11 = toValue (c.h11);
        const float sx = smoothstep (c.tx), sy = smoothstep (c.ty);
        const float top = h00 + (h10 - h00) * sx;
        const float bottom = h01 + (h11 - h01) * sx;
        return top + (bottom - top) * sy;
    }
}

// Sums the octaves in an int, truncating at each step: weights 0.6 and 0.4 with blends 1000.9 and
// 500.5 give (int) 600.54 = 600, then (int) 800.2 = 800, times hashScale.
float ValueNoise::noise2D (float x, float y) const noexcept
{
    if (octaveCount < 1)
        return 0.0f;

    const int s = (int) seed;
    int sum = 0;

    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = octaveFrequency[i], w = amplitude[i];
        const auto cell = noiseCell (f * x, f * y, x, y, s, seed);
        const float value = blendCell (cell, [] (int h) { return (float) h; });
        sum = (int) (value * w + (float) sum);
    }

    return (float) sum * hashScale;
}

float ValueNoise::noise2DWrapped (float x, float y) const noexcept
{
    if (octaveCount < 1)
        return 0.0f;

    float sum = 0.0f;

    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = octaveFrequency[i], w = amplitude[i];
        const int p = period[i];
        const float fx = f * x, fy = f * y;
        const int xi = (int) fx, yr = (int) fy;
        const float tx = fx - (float) xi, ty = fy - (float) yr;

        const int y0 = yr % p;
        const int y1 = (y0 + 1) % p;
        const int c0 = (int) ((float) xi + seed);
        const int c1 = (int) ((float) (xi + 1) + seed);

        const float h00 = (float) noiseHash ((unsigned) c0, (unsigned) y0);
        const float h01 = (float) noiseHash ((unsigned) c0, (unsigned) y1);
        const float h10 = (float) noiseHash ((unsigned) c1, (unsigned) y0);
        const float h11 = (float) noiseHash ((unsigned) c1, (unsigned) y1);

        const float sx = smoothstep (tx), sy = smoothstep (ty);
        // Blends along y first and applies the weight before the x blend; the float sum is not
        // truncated between octaves.
        const float left = (h00 + (h01 - h00) * sy) * w;
        const float right = (h10 + (h11 - h10) * sy) * w;
        sum += left + (right - left) * sx;
    }

    return sum * hashScale;
}

// Scales each blend to 0..1 by dividing the hashes by 65535 and folds it about 0.5: v = 0.5 adds
// 0, v = 0.2 adds 0.6 × w, and v = 0 or 1 adds w.
float ValueNoise::turbulence2D (float x, float y) const noexcept
{
    if (octaveCount < 1)
        return 0.0f;

    const int s = (int) seed;
    float sum = 0.0f;

    for (int i = 0; i < octaveCount; ++i)
    {
        const float f = octaveFrequency[i], w = amplitude[i];
        const float fx = f * x, fy = f * y;
        const auto cell = noiseCell (fx, fy, fx, fy, s, seed);
        const float v = blendCell (cell, [] (int h) { return (float) ((double) h / 65535.0); });
        sum += w * std::abs (2.0f * (v - 0.5f));
    }

    return sum;
}

// Looks noise up again, displaced by the first value n times frequency. Types 1 and 5 shift both
// axes (n = 0.5 and frequency 2 shift them by 1). Type 2 keeps x and uses n × frequency + 6y as y.
// Other types give 0.
float ValueNoise::warpedNoise2D (float x, float y, int type) const noexcept
{
    const float n = noise2D (x, y);

    switch (type)
    {
        case 1:
        case 5:  return noise2D (x + n * frequency, y + n * frequency);
        case 2:  return noise2D (x, n * frequency + 6.0f * y);
        default: return 0.0f;
    }
}

// One octave that uses none of the octave settings: the truncated seed is hashed with the cell and
// with its neighbour, so x = 3.25 blends cells 3 and 4 at t = 0.25.
float ValueNoise::noise1D (float x) const noexcept
{
    const int s = (int) seed;
    const unsigned xi = ((unsigned) (int) x) & 0xFFFFu;
    const float h0 = (float) noiseHash ((unsigned) s, xi) * hashScale;
    const float h1 = (float) noiseHash ((unsigned) s, xi + 1) * hashScale;
    const float t = x - (float) xi;
    return h0 + (h1 - h0) * smoothstep (t);
}
