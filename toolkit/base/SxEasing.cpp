/*
 * Implements each easing curve as a pure function of (t, b, c, d), plus a dispatcher that picks
 * one by number through a fixed table. Each in-out curve rescales time to u = t / (d/2), runs the
 * in half while u < 1 and the out half after that, and meets at b + c/2 at the midpoint. The
 * bounce in and in-out curves are built from easeOutBounce by mirroring time and value. No state
 * is shared between calls.
 */
#include "SxEasing.h"

#include <cmath>

// Single-precision arithmetic throughout, in the order the formulas are written, so
// results are the same on every build (the project never contracts into FMA).
namespace
{
    constexpr float halfPi = 1.5707964f;
    constexpr float pi     = 3.1415927f;
    constexpr float twoPi  = 6.2831855f;

    // At x = 1 the back-in formula gives c x 1 x (2.70158 - 1.70158) = c, so the end value stays b
    // + c. For x below about 0.63 the bracket is negative, which is the dip under b.
    constexpr float backOvershoot      = 1.70158f;
    constexpr float backFactor         = backOvershoot + 1.0f;       // 2.70158
    constexpr float backInOutOvershoot = backOvershoot * 1.525f;     // 2.5949094
    constexpr float backInOutFactor    = backInOutOvershoot + 1.0f;  // 3.5949094

    /** c x 2^exponent, the power and the product in double precision. */
    float scaledPowerOfTwo (float c, float exponent)
    {
        // Computes the power and the product as doubles and rounds to float once. Example: an
        // exponent of 10 x (-0.5) = -5 gives c / 32.
        return (float) ((double) c * std::pow (2.0, (double) exponent));
    }

    // A sine of the given period in time units, shifted by a quarter period. At v = 0 the argument
    // is -pi/2 and the wave is -1, so the in curve ends at b - c x 1 x (-1) = b + c.
    float elasticWave (float v, float d, float period)
    {
        return std::sin ((v * d - period / 4.0f) * twoPi / period);
    }
}

float easeLinear (float t, float b, float c, float d)       { return b + c * (t / d); }

float easeInSine (float t, float b, float c, float d)       { return b + c - c * std::cos (t / d * halfPi); }
float easeOutSine (float t, float b, float c, float d)      { return b + c * std::sin (t / d * halfPi); }
// At t = d, cos(pi) - 1 = -2, so the result is b - (c/2)(-2) = b + c.
float easeInOutSine (float t, float b, float c, float d)    { return b - (c / 2.0f) * (std::cos (pi * t / d) - 1.0f); }

float easeInQuad (float t, float b, float c, float d)
{
    const float x = t / d;
    return b + c * (x * x);
}

float easeOutQuad (float t, float b, float c, float d)
{
    const float x = t / d;
    // Equals b + c x (2 - x), which reaches b + c at x = 1 with zero slope.
    return b - c * x * (x - 2.0f);
}

float easeInOutQuad (float t, float b, float c, float d)
{
    const float u = t / (d / 2.0f);

    // Both branches give b + c/2 at u = 1: the second one evaluates (0)(-2) - 1 = -1. At u = 2 it
    // evaluates (1)(-1) - 1 = -2, which gives b + c.
    if (u < 1.0f)
        return b + (c / 2.0f) * (u * u);

    return b - (c / 2.0f) * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

float easeInCirc (float t, float b, float c, float d)
{
    const float x = t / d;
    // Relies on 0 <= x <= 1. At x = 1 the root is 0, giving b + c. Beyond that the argument of the
    // square root turns negative.
    return b - c * (std::sqrt (1.0f - x * x) - 1.0f);
}

float easeOutCirc (float t, float b, float c, float d)
{
    const float v = t / d - 1.0f;
    return b + c * std::sqrt (1.0f - v * v);
}

float easeInOutCirc (float t, float b, float c, float d)
{
    const float u = t / (d / 2.0f);

    if (u < 1.0f)
        return b - (c / 2.0f) * (std::sqrt (1.0f - u * u) - 1.0f);

    const float w = u - 2.0f;
    return b + (c / 2.0f) * (std::sqrt (1.0f - w * w) + 1.0f);
}

float easeInBack (float t, float b, float c, float d)
{
    const float x = t / d;
    return b + c * (x * x) * (backFactor * x - backOvershoot);
}

float easeOutBack (float t, float b, float c, float d)
{
    const float v = t / d - 1.0f;
    return b + c * ((v * v) * (backFactor * v + backOvershoot) + 1.0f);
}

float easeInOutBack (float t, float b, float c, float d)
{
    const float u = t / (d / 2.0f);

    if (u < 1.0f)
        return b + (c / 2.0f) * (u * u) * (backInOutFactor * u - backInOutOvershoot);

    const float w = u - 2.0f;
    return b + (c / 2.0f) * ((w * w) * (backInOutFactor * w + backInOutOvershoot) + 2.0f);
}

float easeInElastic (float t, float b, float c, float d)
{
    const float x = t / d;

    // Returns the endpoints exactly. At t = 0 the formula would leave a residue of up to c / 1024,
    // since 2^-10 scales a sine of magnitude at most 1.
    if (t == 0.0f || x == 1.0f)
        return t == 0.0f ? b : b + c;

    const float v = x - 1.0f;
    return b - scaledPowerOfTwo (c, 10.0f * v) * elasticWave (v, d, 0.3f * d);
}

float easeOutElastic (float t, float b, float c, float d)
{
    const float x = t / d;

    if (t == 0.0f || x == 1.0f)
        return t == 0.0f ? b : b + c;

    // Settles onto b + c, since 2^(-10x) shrinks the wave to about c / 1024 near x = 1.
    return b + c + scaledPowerOfTwo (c, -10.0f * x) * elasticWave (x, d, 0.3f * d);
}

float easeInOutElastic (float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;

    const float u = t / (d / 2.0f);

    // u == 2 is the t == d case, returned exactly like the t == 0 one above.
    if (u == 2.0f)
        return b + c;

    const float period = 0.45f * d;
    // v runs from -1 to 1. The first half grows as c/2 x 2^(10v) and the second decays as c/2 x
    // 2^(-10v) around the midpoint.
    const float v = u - 1.0f;

    if (u < 1.0f)
        return b - 0.5f * scaledPowerOfTwo (c, 10.0f * v) * elasticWave (v, d, period);

    return b + c + 0.5f * scaledPowerOfTwo (c, -10.0f * v) * elasticWave (v, d, period);
}

float easeOutBounce (float t, float b, float c, float d)
{
    float x = t / d;

    // Four parabolas share the curvature 7.5625 = 2.75^2. Each later one touches c at its interval
    // edges and dips to 0.75, 0.9375 and 0.984375 of c at its centre. At x = 1 the last gives
    // 7.5625 x (0.125/2.75)^2 + 0.984375 = 1, so the result is b + c.
    if (x < 1.0f / 2.75f)
        return b + c * 7.5625f * (x * x);

    if (x < 2.0f / 2.75f)
    {
        x -= 1.5f / 2.75f;
        return b + c * (7.5625f * (x * x) + 0.75f);
    }

    // This boundary is compared in double precision, unlike the two before it, so 2.5 / 2.75 is
    // not rounded to float.
    if ((double) x < 2.5 / 2.75)
    {
        x -= 2.25f / 2.75f;
        return b + c * (7.5625f * (x * x) + 0.9375f);
    }

    x -= 2.625f / 2.75f;
    return b + c * (7.5625f * (x * x) + 0.984375f);
}

float easeInBounce (float t, float b, float c, float d)
{
    // Mirrors the out curve in both time and value. At t = 0 it computes b + c - c = b.
    return b + c - easeOutBounce (d - t, 0.0f, c, d);
}

float easeInOutBounce (float t, float b, float c, float d)
{
    // Both halves give b + c/2 at t = d/2, because easeOutBounce at time 0 is 0.
    if (t < d / 2.0f)
        return b + 0.5f * (c - easeOutBounce (d - 2.0f * t, 0.0f, c, d));

    return b + 0.5f * easeOutBounce (2.0f * t - d, 0.0f, c, d) + 0.5f * c;
}

//==============================================================================
float easeValue (int curve, float t, float b, float c, float d)
{
    using Curve = float (*) (float, float, float, float);

    // The order must follow SxEaseCurve. For example, easeQuadOut = 4 picks easeOutQuad.
    static constexpr Curve curves[numEaseCurves] =
    {
        easeInSine,    easeOutSine,    easeInOutSine,
        easeInQuad,    easeOutQuad,    easeInOutQuad,
        easeInCirc,    easeOutCirc,    easeInOutCirc,
        easeInBack,    easeOutBack,    easeInOutBack,
        easeInElastic, easeOutElastic, easeInOutElastic,
        easeInBounce,  easeOutBounce,  easeInOutBounce
    };

    // Bounds the index on both sides, so -1 or 18 never reads outside the table.
    if (curve < 0 || curve >= numEaseCurves)
        return easeLinear (t, b, c, d);

    return curves[curve] (t, b, c, d);
}
