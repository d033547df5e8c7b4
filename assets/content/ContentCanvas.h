#pragma once

#include "core/images/SxImage.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

/**
    Drawing material for the generated content: a seeded generator, float planes,
    lattice noise, blurs and soft marks (fibres, spots, lines) that the paper,
    border and texture procedures combine.

    Everything here is deterministic: the same seed gives the same floats on every
    run and every machine (integer hashing, no library distributions), so the
    archive's bytes never change between builds.
*/
namespace content
{
    //==============================================================================
    /** A small, fast, seedable generator (SplitMix64); each procedure owns its own. */
    struct Rng
    {
        explicit Rng (uint64_t seed) noexcept : state (seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

        uint64_t next() noexcept
        {
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        }

        /** Uniform in [0, 1). */
        float uniform() noexcept                   { return (float) (next() >> 40) * (1.0f / 16777216.0f); }
        float range (float lo, float hi) noexcept  { return lo + (hi - lo) * uniform(); }
        int below (int n) noexcept                 { return n <= 0 ? 0 : (int) (next() % (uint64_t) n); }

        /** Roughly normal, mean 0 and deviation 1 (sum of four uniforms). */
        float gauss() noexcept
        {
            return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f;
        }

        uint64_t state;
    };

    //==============================================================================
    /** Storage for planes. Picture-sized blocks given back are kept for the next plane of
        the same size (a procedure makes and drops a dozen planes of one size), so their
        pages are not handed back to the system and faulted in again; that is what a
        checking allocator (the sanitizer build's) would otherwise do for every plane.
        Built so only where such an allocator is in use. */
    namespace planeStorage
    {
        void* take (size_t bytes);
        void give (void* block, size_t bytes) noexcept;
    }

    /** Hands out float storage without filling it when no value is given, so a plane
        that is written whole is not cleared first (a third of a plane's cost). */
    template <typename T>
    struct UnfilledAllocator  : std::allocator<T>
    {
        template <typename U> struct rebind { using other = UnfilledAllocator<U>; };

        UnfilledAllocator() = default;
        template <typename U> UnfilledAllocator (const UnfilledAllocator<U>&) noexcept {}

        T* allocate (size_t n)                      { return static_cast<T*> (planeStorage::take (n * sizeof (T))); }
        void deallocate (T* p, size_t n) noexcept   { planeStorage::give (p, n * sizeof (T)); }

        template <typename U> bool operator== (const UnfilledAllocator<U>&) const noexcept { return true; }
        template <typename U> bool operator!= (const UnfilledAllocator<U>&) const noexcept { return false; }

        template <typename U> void construct (U* p) noexcept                  { ::new ((void*) p) U; }
        template <typename U, typename... Args> void construct (U* p, Args&&... args)
        {
            ::new ((void*) p) U (std::forward<Args> (args)...);
        }
    };

    /** A width x height plane of floats, rows without gaps. */
    struct Plane
    {
        /** For planes whose every value is written before any is read. */
        struct Unfilled {};

        Plane() = default;
        Plane (int w, int h, float value = 0.0f) : width (w), height (h), v ((size_t) w * (size_t) h, value) {}
        Plane (int w, int h, Unfilled) : width (w), height (h), v ((size_t) w * (size_t) h) {}

        float& at (int x, int y) noexcept               { return v[(size_t) y * (size_t) width + (size_t) x]; }
        float at (int x, int y) const noexcept          { return v[(size_t) y * (size_t) width + (size_t) x]; }
        float* row (int y) noexcept                     { return v.data() + (size_t) y * (size_t) width; }
        const float* row (int y) const noexcept         { return v.data() + (size_t) y * (size_t) width; }

        /** Bilinear sample with clamped edges. */
        float sample (float x, float y) const noexcept;

        /** Bilinear sample wrapping around both edges. */
        float sampleWrapped (float x, float y) const noexcept;

        int width = 0, height = 0;
        std::vector<float, UnfilledAllocator<float>> v;
    };

    /** Three planes of linear-ish display values 0..1. */
    struct ColourPlanes
    {
        ColourPlanes (int w, int h) : r (w, h), g (w, h), b (w, h) {}

        /** Planes filled with one colour from the start (not cleared first). */
        ColourPlanes (int w, int h, float red, float green, float blue)
            : r (w, h, red), g (w, h, green), b (w, h, blue) {}

        void fill (float red, float green, float blue);

        /** Multiplies every pixel by 1 + light (a plane of relative brightness changes). */
        void applyLight (const Plane& light) noexcept
        {
            for (size_t i = 0; i < light.v.size(); ++i)
            {
                const float m = 1.0f + light.v[i];
                r.v[i] *= m;
                g.v[i] *= m;
                b.v[i] *= m;
            }
        }

        /** Multiplies the pixel towards the tint colour by amount (0 keeps it). */
        void tint (int x, int y, float tr, float tg, float tb, float amount) noexcept
        {
            const size_t i = (size_t) y * (size_t) r.width + (size_t) x;
            r.v[i] *= 1.0f + (tr - 1.0f) * amount;
            g.v[i] *= 1.0f + (tg - 1.0f) * amount;
            b.v[i] *= 1.0f + (tb - 1.0f) * amount;
        }

        /** Moves the pixel towards a colour by amount. */
        void mix (int x, int y, float cr, float cg, float cb, float amount) noexcept
        {
            const size_t i = (size_t) y * (size_t) r.width + (size_t) x;
            r.v[i] += (cr - r.v[i]) * amount;
            g.v[i] += (cg - g.v[i]) * amount;
            b.v[i] += (cb - b.v[i]) * amount;
        }

        Plane r, g, b;
    };

    //==============================================================================
    /** Octave-summed lattice value noise centred on 0 (roughly -1..1).
        cell is the lattice spacing of the first octave in pixels; later octaves halve
        it. Each octave is turned by its own angle so no lattice direction shows. With
        tile the field repeats over the plane's size (no turning; spacings are rounded
        so whole cells fit). Built at 1 / reduce of the size and enlarged bilinearly,
        which is enough for the broad fields and much faster. */
    Plane fractalNoise (int width, int height, float cell, int octaves, float persistence,
                        uint64_t seed, bool tile = false, int reduce = 1);

    /** Independent per-pixel noise, mean 0, deviation about 1. */
    Plane whiteNoise (int width, int height, uint64_t seed);

    /** Box blur of the project's float blur, repeated passes times (3 passes is close to a
        Gaussian of deviation about radius). Edges are clipped (not repeated). */
    void blur (Plane& plane, float radius, int passes = 3);

    /** As blur, wrapping at the edges so a tileable plane stays tileable. */
    void blurWrapped (Plane& plane, int radius, int passes = 3);

    /** Scales and shifts the plane so its mean is 0 and its deviation 1. */
    void normalise (Plane& plane);

    /** normalise for each of up to four planes of one size, in one walk over them: each
        plane's sums are the same chain of additions as alone, and the chains of the
        planes run side by side instead of one after another. */
    void normalise (std::initializer_list<Plane*> planes);

    /** e^x. Below -104 the answer is 0 (the float library returns exactly that there
        too, but through its slow underflow path, and the soft profiles of folds, rims
        and shadows ask for it at most of their pixels). */
    inline float expOrZero (float x) noexcept
    {
        return x < -104.0f ? 0.0f : std::exp (x);
    }

    /** Smooth Hermite step from 0 at e0 to 1 at e1. */
    inline float smoothStep (float e0, float e1, float x) noexcept
    {
        float t = (x - e0) / (e1 - e0);
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return t * t * (3.0f - 2.0f * t);
    }

    //==============================================================================
    /** Adds value x weight of a small round footprint (radius in pixels, soft edge)
        centred at (x, y); with wrap the footprint wraps around the plane's edges. */
    void splat (Plane& plane, float x, float y, float radius, float value, bool wrap = false) noexcept;

    /** A wandering stroke: starts at (x, y) heading angle, bends by curl per step and
        lays footprints of the radius every half pixel, with the value fading in and out
        along its length. */
    void stroke (Plane& plane, Rng& rng, float x, float y, float angle, float length, float radius,
                 float value, float curl, bool wrap = false);

    //==============================================================================
    /** Converts planes (0..1) to an opaque image, rounding and limiting each byte. */
    SxImageRgbaBytes toImage (const ColourPlanes& colour);

    /** As toImage with an alpha plane (0..1). */
    SxImageRgbaBytes toImage (const ColourPlanes& colour, const Plane& alpha);

    /** Converts one plane (0..1) to an opaque grey image. */
    SxImageRgbaBytes toGreyImage (const Plane& grey);

    /** The image shrunk so its longer side is longSide (aspect kept) by area averaging;
        colour is weighted by alpha so transparent pixels lend no colour to the edge. */
    SxImageRgbaBytes makeThumbnail (const SxImageRgbaBytes& image, int longSide);

    /** Encoders through the project's codecs. JPEG drops alpha; grey PNG stores one
        channel (the image's red). */
    juce::MemoryBlock encodeJpeg (const SxImageRgbaBytes& image, float quality);
    juce::MemoryBlock encodePng (const SxImageRgbaBytes& image);
    juce::MemoryBlock encodeGreyPng (const SxImageRgbaBytes& image);
}
