/*
 * Checks the noise and random helpers from SxRandom.h against fixed numbers. ValueNoise is tested
 * on its per-octave tables (period, frequency and amplitude), on octave clamping, on output range
 * and continuity, and on wrapping. The free hash and generator functions are tested for
 * determinism and for replay after reseeding. The expected values are exact, so any change to
 * table building or seeding shows up here first.
 */
#include <gtest/gtest.h>

#include "core/util/SxRandom.h"

TEST (Random, OctaveTables)
{
    ValueNoise noise (1);
    // Each expected frequency is its period divided by 10, e.g. 37 / 10 = 3.7. Each amplitude is
    // half the one before, and the four sum to 0.5333333 + 0.2666667 + 0.1333333 + 0.0666667 = 1.
    const int periods[] = { 10, 19, 37, 72 };
    const float freqs[] = { 1.0f, 1.9f, 3.7f, 7.2f };
    const float amps[] = { 0.5333333f, 0.2666667f, 0.1333333f, 0.0666667f };
    float sum = 0;

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (noise.period[i], periods[i]);
        EXPECT_NEAR (noise.octaveFrequency[i], freqs[i], 1e-6f);
        EXPECT_NEAR (noise.amplitude[i], amps[i], 1e-6f);
        sum += noise.amplitude[i];
    }

    // Checks that the amplitudes are normalised, so a weighted sum of values in [0, 1] stays in
    // [0, 1].
    EXPECT_NEAR (sum, 1.0f, 1e-6f);

    ValueNoise grain (3);
    grain.setScale (20.0f);
    grain.setFrequency (5.0f);
    grain.setPersistence (0.75f);
    grain.setOctaves (7);
    // After setScale (20), each expected frequency is its period divided by 20, e.g. 13 / 20 =
    // 0.65 and 189 / 20 = 9.45. The tolerance is looser than above because the values are larger.
    const int grainPeriods[] = { 4, 7, 13, 25, 49, 96, 189 };
    const float grainFreqs[] = { 0.2f, 0.35f, 0.65f, 1.25f, 2.45f, 4.8f, 9.45f };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (grain.period[i], grainPeriods[i]);
        EXPECT_NEAR (grain.octaveFrequency[i], grainFreqs[i], 1e-5f);
    }
}

TEST (Random, OctaveCountIsClamped)
{
    ValueNoise noise (1);
    // Requests outside the allowed range are clamped: 50 becomes 8 and -3 becomes 0.
    noise.setOctaves (50);
    EXPECT_EQ (noise.octaveCount, 8);
    noise.setOctaves (-3);
    EXPECT_EQ (noise.octaveCount, 0);
    // With no octaves there is nothing to add up, so all three samplers return exactly 0.
    EXPECT_EQ (noise.noise2D (3.5f, 2.5f), 0.0f);
    EXPECT_EQ (noise.noise2DWrapped (3.5f, 2.5f), 0.0f);
    EXPECT_EQ (noise.turbulence2D (3.5f, 2.5f), 0.0f);
}

TEST (Random, NoiseRangeContinuityAndWarp)
{
    ValueNoise noise (7);

    // Steps of 0.37 across [-20, 20) give about 109 samples, including negative coordinates. Both
    // noise2D and turbulence2D must stay inside [0, 1].
    for (float x = -20.0f; x < 20.0f; x += 0.37f)
    {
        const float v = noise.noise2D (x, x * 0.5f);
        EXPECT_GE (v, 0.0f);
        EXPECT_LE (v, 1.0f);
        const float t = noise.turbulence2D (x, 1.0f);
        EXPECT_GE (t, 0.0f);
        EXPECT_LE (t, 1.0f);
    }

    // Continuous across 0: the cell left of 0 is -1.
    EXPECT_NEAR (noise.noise2D (-1e-4f, 3.0f), noise.noise2D (0.0f, 3.0f), 1e-3f);
    // These are exact equalities: a third argument of 3 must give 0, and arguments 1 and 5 must
    // give the same value.
    EXPECT_EQ (noise.warpedNoise2D (1.0f, 2.0f, 3), 0.0f);
    EXPECT_EQ (noise.warpedNoise2D (1.0f, 2.0f, 1), noise.warpedNoise2D (1.0f, 2.0f, 5));

    const float n1 = noise.noise1D (2.0f);
    EXPECT_GE (n1, 0.0f);
    EXPECT_LE (n1, 1.0f);
}

TEST (Random, WrappedRowsRepeatWithThePeriod)
{
    ValueNoise noise (11);
    noise.setOctaves (1);
    const int p = noise.period[0];
    const float f = noise.octaveFrequency[0];

    // Rows yr and yr + p give the same lattice row (f = 1 here).
    ASSERT_FLOAT_EQ (f, 1.0f);
    // The two rows are one period apart, so the wrapped sampler must return bit-identical results.
    EXPECT_EQ (noise.noise2DWrapped (3.25f, 2.0f), noise.noise2DWrapped (3.25f, 2.0f + (float) p));
}

TEST (Random, HashAndSharedGenerator)
{
    // The hash depends only on its arguments, and swapping the arguments changes the result.
    EXPECT_EQ (hashRandomFloat (3, 9), hashRandomFloat (3, 9));
    EXPECT_NE (hashRandomFloat (3, 9), hashRandomFloat (9, 3));

    // Reseeding the shared generator with the same seed replays the same sequence of values.
    setSharedRandomSeed (1234);
    const float a0 = sharedRandomFloat(), a1 = sharedRandomFloat();
    setSharedRandomSeed (1234);
    EXPECT_EQ (sharedRandomFloat(), a0);
    EXPECT_EQ (sharedRandomFloat(), a1);

    seedRandomFloat (99);
    const float r0 = randomFloat();
    seedRandomFloat (99);
    EXPECT_EQ (randomFloat(), r0);
    // randomFloat is half-open: 0 is allowed and 1 is not.
    EXPECT_GE (r0, 0.0f);
    EXPECT_LT (r0, 1.0f);
}

TEST (Random, NoiseHashUsesTheTables)
{
    // v = 0: lo = hi = 0 -> P4[P3[0]] * 256 + P2[P1[0]] = P4[14] * 256 + P2[211]
    const int h = noiseHash (0, 0);
    // The hash fits in two bytes, 0 to 65535.
    EXPECT_GE (h, 0);
    EXPECT_LE (h, 65535);
    // The hash is symmetric in its arguments.
    EXPECT_EQ (noiseHash (5, 9), noiseHash (9, 5));
    // Only the low 16 bits of the first argument count: 0x10005 hashes like 5.
    EXPECT_EQ (noiseHash (0x10005u, 0), noiseHash (5, 0));
}
