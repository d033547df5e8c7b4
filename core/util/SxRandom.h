#pragma once

#include <cstdint>

namespace juce { class Random; }

/**
    Random numbers and smooth pseudo-random noise shared by the filters and the
    rest of the system.

    randomFloat draws from the framework's system generator; the shared generator
    is a separate process-wide generator that can be seeded for repeatable results.
    Neither is locked: one thread at a time uses each.
*/

/** Uniform in [0, 1) from the framework's system generator. */
float randomFloat();

/** From now on randomFloat draws from a generator seeded with this value, so a test
    or a tool can make its values repeatable. The application calls it only when the
    batch is asked for repeatable draws (OSTRELLE_BATCH_SEED). */
void seedRandomFloat (int64_t seed);

/** The generator randomFloat draws from at this moment: the seeded stand-in once
    seedRandomFloat was called, else the framework's system generator. For callers that
    split a run of draws across threads (see skipRandomDraws). */
juce::Random& getRandomFloatGenerator();

/** Advances a generator of the framework's kind as if `draws` numbers had been drawn,
    in a time that grows with the logarithm of the count. The framework's system
    generator cannot be reseeded and is left as it is. */
void skipRandomDraws (juce::Random& random, uint64_t draws);

/** Seeds the shared generator (the seed widened with its sign) and marks it seeded. */
void setSharedRandomSeed (int seed);

/** The next value of the shared generator; seeds it randomly on first use unless
    setSharedRandomSeed came first. */
float sharedRandomFloat();

/** A repeatable value in [0, 1) for an integer pair. Reseeds the shared generator
    with a hash of the pair, so later shared draws continue from that seed. */
float hashRandomFloat (int x, int y);

/** A 16-bit lattice hash over four permutation tables; only the low 16 bits of
    the arguments matter. */
int noiseHash (unsigned a, unsigned b) noexcept;

//==============================================================================
/**
    Octave-summed value noise on the lattice hash. A plain value type made on the
    caller's stack; two threads may each use their own.
*/
class ValueNoise
{
public:
    static constexpr int maxOctaves = 8;

    explicit ValueNoise (int seed);

    /** Stores the seed only; the per-octave tables stay as they are. */
    void setSeed (int seed) noexcept;
    void setScale (float newScale) noexcept;
    void setPersistence (float newPersistence) noexcept;
    void setFrequency (float newFrequency) noexcept;

    /** The number of octaves, clamped to 0..maxOctaves. */
    void setOctaves (int count) noexcept;

    /** The main noise, in [0, 1]. */
    float noise2D (float x, float y) const noexcept;

    /** A variant whose lattice rows repeat with each octave's period. */
    float noise2DWrapped (float x, float y) const noexcept;

    /** Sum of |2 (v - 0.5)| per octave, in [0, 1]. */
    float turbulence2D (float x, float y) const noexcept;

    /** Types 1 and 5 warp both coordinates, 2 warps y; any other type gives 0. */
    float warpedNoise2D (float x, float y, int type) const noexcept;

    /** One-dimensional noise on the seed's row, without octaves. */
    float noise1D (float x) const noexcept;

    /** Recomputes the per-octave periods, amplitudes and frequencies. */
    void updateOctaves() noexcept;

    float seed;
    float persistence = 0.5f;
    float scale = 10.0f;
    float frequency = 1.0f;
    int32_t period[maxOctaves] {};
    float amplitude[maxOctaves] {};
    float octaveFrequency[maxOctaves] {};
    int32_t octaveCount = 4;
};
