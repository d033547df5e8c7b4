/*
 * Drives one equalisation run. fourierHeRun first checks that source and destination match and
 * loads the luminance. It copies the derived parameters into the settings, sizes the per-term
 * arrays, computes and windows the series and addback coefficients, drops negligible trailing
 * terms and allocates the buffers. It then calls fourierHeStep until that returns false. The first
 * step checks the window sizes and seeds the accumulator with the pass-through ramp, each later
 * step adds a cosine pass and a sine pass for one term, and the final step writes the accumulator
 * out. The power-law coefficients read per-thread state, so powerSeriesSetup must run before
 * powerSeriesCoefficient on the same thread.
 */
#include "SxFourierEqualise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

/*  The run's driver: coefficients of the series, their windowing and truncation, the
    per-pass scaling into fixed point, and the accumulation of each pass's field. The
    constants below are single-precision pi and its derivatives: the fixed-point results
    depend on them, so they stay exactly as they are. */

namespace
{
    constexpr double piAsFloat = 3.1415927410125732;   // (double) 3.1415927f
    constexpr double smallestNormalFloat = 1.1754943508222875e-38;

    /** +1 for odd k, -1 for even k. */
    double alternatingSign (int k) noexcept     { return (k & 1) != 0 ? 1.0 : -1.0; }

    /** The sine-series coefficient of the ramp 2x for term k, times the factor. */
    double rampCoefficient (double factor, int k) noexcept
    {
        // For k = 1 the coefficient is factor × 16/π², and k = 2 gives −factor × 16/(9π²), falling
        // with the square of 2k − 1.
        const double odd = (double) (2 * k - 1);
        return factor * alternatingSign (k) * 16.0 / piAsFloat / piAsFloat / odd / odd;
    }

    juce::String formatted (const char* format, double value)
    {
        char text[128];
        std::snprintf (text, sizeof (text), format, value);
        return text;
    }

    juce::String windowMessage (const char* what, int k, int half)
    {
        char text[160];
        std::snprintf (text, sizeof (text), what, k, half);
        return text;
    }

    // Prepared values of the power-law series (see powerSeriesSetup).
    struct PowerSeriesState
    {
        // Values used if powerSeriesCoefficient runs before any powerSeriesSetup on this thread.
        double a = 1.0, gamma = 1.0, p = 2.0, q = 1.0, s = 2.0 / piAsFloat;
    };

    // One per thread, so equalisations on different threads do not disturb each other.
    PowerSeriesState& powerState()
    {
        thread_local PowerSeriesState state;
        return state;
    }
}

//==============================================================================
void FourierHeContext::say (const juce::String& text) const
{
    // Messages go to the report callback when one is set; otherwise they go to standard error,
    // flushed at once.
    if (report)
        report (text);
    else
        std::cerr << text.toStdString() << std::flush;
}

void fourierHeEnsureCapacity (FourierHeBlock& block, size_t need, double factor)
{
    // Keeps the block only if it is big enough and not much bigger, meaning capacity × factor must
    // not exceed need. With factor 0.9, a 1000-byte block serves needs from 900 to 1000. Otherwise
    // the old contents are lost, and a need of 0 leaves no block.
    if (block.capacity >= need && need != 0 && (double) block.capacity * factor <= (double) need)
        return;

    block.data.reset();
    block.capacity = 0;

    if (need != 0)
    {
        block.data.reset (new uint8_t[need]);
        block.capacity = need;
    }
}

//==============================================================================
std::unique_ptr<FourierHeContext> createFourierHeContext (SxImageRgbaBytes& dst, const SxImageRgbaBytes& src)
{
    auto context = std::make_unique<FourierHeContext>();
    auto& s = context->settings;

    // The command-line defaults: 240 terms and a verbose report, then the library's own.
    s.termCount = 240;
    s.verbose = true;
    // These assignments override the two just above, so a new context has 10 terms and no report
    // until fourierHeRun copies in the derived count.
    s.termCount = 10;
    s.verbose = false;
    s.colourMode = 0;
    // The settings reach the images through the context's own io, the same object whose
    // currentTerm the steps advance.
    s.io = &context->io;

    context->io.source = &src;
    context->io.destination = &dst;
    context->io.currentTerm = 0;
    return context;
}

void fourierHeDeriveParameters (FourierHeContext& context, float windowSize, float shape,
                                float precision, float smoothing, float amount)
{
    const auto* dst = context.io.destination;
    const int largest = std::max (dst->width, dst->height);
    auto& d = context.derived;

    // The float product is truncated, so precision 3 gives 45 terms.
    d.termCount = (int) (15.0f * precision);

    // The window side grows with windowSize and with the larger image side counted in 1024-pixel
    // units. For example, windowSize 0.5 on a 2048-pixel side gives 60 × 2 = 120.
    const float side = (100.0f * windowSize + 10.0f) * ((float) largest * 0.0009765625f);
    int windowSide = (int) side;

    // Only the width caps the side here; the height is tested later by fourierHeWindowCheck.
    if ((double) windowSide > (double) (dst->width - 1))
        windowSide = dst->width - 1;

    d.windowSide = windowSide;
    // Both are inverted: shape 1 gives HE factor 0, and amount 0.45 gives pass-through 0.55.
    d.heFactor = (float) (1.0f - shape);
    d.passThrough = (float) (1.0f - amount);
    d.gaussianWidth = (float) (100.0f * smoothing);
    d.tolerance = 0.0f;
    d.colourMode = 1;
}

void fourierHeChooseElementSize (FourierHeContext& context)
{
    const auto& s = context.settings;
    auto& b = context.buffers;

    // Raw diagnostic modes 1 and 3 and diffusion use 16-bit working elements with one spare row.
    // Window filtering uses 32-bit elements with a spare row and a spare column.
    if (s.diagnosticMode == 1 || s.diagnosticMode == 3 || s.biasedDiffusion == 1)
    {
        b.elementSize = 2;
        b.extraRows = 1;
        b.extraColumns = 0;
    }
    else
    {
        b.elementSize = 4;
        b.extraRows = 1;
        b.extraColumns = 1;
    }
}

void fourierHeSizeTermArrays (FourierHeSettings& s, int n)
{
    n = std::max (0, n);
    // Terms are indexed from 1, so the count is rounded up past n to a multiple of 10; for
    // example, n = 45 gives 50 entries.
    const size_t entries = (size_t) (n / 10) * 10 + 10;
    // Each entry takes 40 bytes: three doubles and four 32-bit ints. Factor 0.4 reuses a block up
    // to 2.5 times larger than needed.
    fourierHeEnsureCapacity (s.perTermBlock, entries * 40, 0.4);

    auto* base = s.perTermBlock.data.get();
    // Zeroed, so unset coefficients and window sizes start at 0.
    std::memset (base, 0, entries * 40);

    // The three double arrays come first, and the four int arrays follow the third.
    s.series  = reinterpret_cast<double*> (base);
    s.weights = s.series + entries;
    s.addback = s.weights + entries;
    s.cosWidth  = reinterpret_cast<int32_t*> (s.addback + entries);
    s.cosHeight = s.cosWidth + entries;
    s.sinWidth  = s.cosHeight + entries;
    s.sinHeight = s.sinWidth + entries;
    s.allocatedTerms = n;
}

//==============================================================================
void fourierHeComputeCoefficients (FourierHeSettings& s)
{
    const int n = s.termCount;

    for (int k = 1; k <= n; ++k)
        s.weights[k] = 1.0;

    // The HE factor is used only by the power-law series, mode 2. Elsewhere it is zeroed, which
    // also zeroes the pass-through below unless an addback was given.
    if (s.coefficientMode != 2)
        s.heFactor = 0.0f;

    // A diagnostic run processes only the last term.
    s.firstTerm = s.diagnosticMode == 0 ? 1 : n;

    if (s.prescaleGiven == 0)
        s.prescale = s.coefficientMode == 0 ? 1.7f : 1.0f;

    if (s.addbackGiven == 0)
    {
        s.passThrough = s.heFactor;
        s.addbackMode = 0;
        s.addbackFactor = 0.0f;
    }

    // Mode 2 uses the one window size for every term. Window filters take half of it, so 120 gives
    // half-width 60, while diffusion uses the value as its iteration count.
    if (s.dimensionMode == 2)
    {
        for (int k = 1; k <= n; ++k)
        {
            if (s.biasedDiffusion == 0)
            {
                s.cosWidth[k] = s.sinWidth[k] = s.windowWidth / 2;
                s.cosHeight[k] = s.sinHeight[k] = s.windowHeight / 2;
            }
            else
            {
                s.cosWidth[k] = s.sinWidth[k] = s.windowWidth;
                s.cosHeight[k] = s.sinHeight[k] = s.windowHeight;
            }
        }
    }

    if (s.coefficientMode == 2)
    {
        // Prepares this thread's state for the HE factor before any coefficient is requested.
        powerSeriesSetup (s.heFactor);

        for (int k = 1; k <= n; ++k)
            s.series[k] = powerSeriesCoefficient (k);
    }
    else if (s.coefficientMode == 0)
    {
        for (int k = 1; k <= n; ++k)
            s.series[k] = (double) (1.2732395f / (float) (2 * k - 1));
    }

    // Takes the ramp out of the series: the pass-through adds it back directly.
    for (int k = 1; k <= n; ++k)
        s.series[k] -= rampCoefficient ((double) s.passThrough, k);

    // Hamming weights fall from about 1 at k = 1 toward about 0.08 at k = n.
    if (s.hammingWindow)
        for (int k = 1; k <= n; ++k)
            s.weights[k] *= 0.54 + 0.46 * (double) std::cos (3.1415927f / (float) (2 * n) * (float) (2 * k - 1));

    if (s.gaussianWindow)
    {
        // Gaussian weights are exp(g (2k − 1)²), with g negative and proportional to prescale² ×
        // width², so higher terms are damped more. A width of 0 leaves all weights at 1.
        const double p = (double) s.prescale, sigma = (double) s.gaussianWidth;
        const double g = p * (-1.8972712322919827e-05) * p * sigma * sigma;

        for (int k = 1; k <= n; ++k)
        {
            const double odd = (double) (2 * k - 1);
            s.weights[k] *= std::exp (odd * g * odd);
        }
    }

    // A tolerance of zero selects a default, which is tighter for two-byte input.
    if (s.tolerance == 0.0f)
        s.tolerance = s.twoByteInput ? 1e-5f : 0.0025f;
}

void fourierHeComputeAddback (FourierHeSettings& s)
{
    const int n = s.termCount;

    // Mode 1 addback is taken from the unweighted series, and only afterward is the series
    // weighted. This function must therefore follow fourierHeComputeCoefficients.
    for (int k = 1; k <= n; ++k)
    {
        if (s.addbackMode == 1)
            s.addback[k] = (double) s.addbackFactor * s.series[k];
        else if (s.addbackMode == 2)
            s.addback[k] = rampCoefficient ((double) s.addbackFactor, k);
        else
            s.addback[k] = 0.0;

        s.series[k] *= s.weights[k];
    }
}

int fourierHeTabulate (const FourierHeSettings& s, juce::StringArray& lines)
{
    // The arrays must have been sized for the current term count; otherwise 99 is returned with no
    // lines.
    if (s.allocatedTerms != s.termCount)
        return 99;

    for (int i = 0; i < s.tabulatePoints; ++i)
    {
        // Points are spread evenly from tabulateFrom to tabulateTo, and a single point lies at
        // tabulateFrom.
        const float t = s.tabulatePoints > 1 ? (float) ((double) i / (double) (s.tabulatePoints - 1)) : 0.0f;
        const float x = (1.0f - t) * s.tabulateFrom + t * s.tabulateTo;

        // Compares the pass-through ramp plus the sine series at x with the target |2 × prescale ×
        // x|^HE, with the sign of x kept.
        float series = s.passThrough * 2.0f * x;

        for (int k = 1; k <= s.termCount; ++k)
            series += (float) (s.series[k] * std::sin (((double) k - 0.5) * piAsFloat * (double) x * (double) s.prescale));

        float target = 0.0f;

        if (x != 0.0f)
        {
            const float magnitude = std::pow (std::fabs (2.0f * s.prescale * x), s.heFactor);
            target = x < 0.0f ? -magnitude : magnitude;
        }

        lines.add (formatted ("%4g", (double) x) + formatted (" %6g", (double) series) + formatted (" %6g\n", (double) target));
    }

    return 0;
}

void fourierHeTruncateTerms (FourierHeContext& context)
{
    auto& s = context.settings;
    const int n = s.termCount;

    // Diagnostic and clipping output are grey, so colour kind 0 becomes 1 and the writer skips
    // colour restoration.
    if ((s.diagnosticMode != 0 || s.clippingDiagnostic) && s.inputKind == 0)
        s.inputKind = 1;

    // Gives the addback the same weights that the series received in fourierHeComputeAddback.
    if (s.windowAddback)
        for (int k = 1; k <= n; ++k)
            s.addback[k] *= s.weights[k];

    // Rounds every coefficient to single precision relative to 1.
    for (int k = 1; k <= n; ++k)
    {
        // 1 − float(1 − c) keeps only what a float holds near 1, so very small coefficients become
        // exactly 0.
        s.addback[k] = 1.0 - (double) (float) (1.0 - s.addback[k]);
        s.series[k] = 1.0 - (double) (float) (1.0 - s.series[k]);
    }

    int j = n;
    float tail = 0.0f;

    // Walks back from the last term, adding the larger of each term's two magnitudes, and stops
    // once the sum reaches the tolerance. The term that crosses the tolerance stays. For example,
    // three trailing 0.001 terms with tolerance 0.0025 give activeTerms n − 2.
    while (j >= 1 && tail < s.tolerance)
    {
        const double c = std::fabs (s.series[j]), a = std::fabs (s.addback[j]);
        tail += (float) (c > a ? c : a);
        --j;
    }

    // With tolerance 0 the loop never runs, and min caps j + 1 at n.
    s.activeTerms = std::min (j + 1, n);

    if (s.verbose)
        for (auto& line : fourierHeSummaryReport (s))
            context.say (line);
}

juce::StringArray fourierHeSummaryReport (const FourierHeSettings& s)
{
    juce::StringArray lines;

    if (s.coefficientMode == 2)
        lines.add (formatted ("HE factor: %f.\n", (double) s.heFactor));

    if (s.inputKind == 2)
        lines.add (s.twoByteInput ? "Two-byte gray input; " : "Gray input; ");
    else
        lines.add ("Colour input; ");

    if (s.twoByteOutput)
        lines.add ("two-byte gray output.\n");
    else
        lines.add (s.inputKind == 0 ? "colour output.\n" : "gray output.\n");

    lines.add (s.twoByteInput ? "Two-byte precision process.\n" : "Standard precision process.\n");

    if (s.gaussianWindow)
        lines.add (formatted ("Gaussian smoother width: %f.\n", (double) s.gaussianWidth));

    if (s.hammingWindow)
        lines.add ("Hamming windowing of HE series.\n");

    if (s.separateReference == 1)
        lines.add ("Using separate histogram reference image.\n");

    if (s.dimensionMode == 1)
        lines.add ("Filter dimensions from listfile.\n");

    if (s.coefficientMode == 1)
        lines.add ("HE series coefficients from listfile.\n");

    {
        char text[160];
        std::snprintf (text, sizeof (text), "Prescale: %f\tInput offset: %f.\n", (double) s.prescale, (double) s.inputOffset);
        lines.add (text);
    }

    if (s.passThrough > 0.0f)
        lines.add (formatted ("Pass-thru, factor %f.\n", (double) s.passThrough));

    if (s.addbackMode == 1)
        lines.add (formatted ("Addback: zero-input, factor %f, ", (double) s.addbackFactor));
    else if (s.addbackMode == 2)
        lines.add (formatted ("Addback: local-mean, factor %f, ", (double) s.addbackFactor));

    if (s.addbackMode != 0)
        lines.add (s.windowAddback ? "coefficients windowed/blurred.\n" : "coefficients NOT windowed/blurred.\n");

    {
        char text[160];
        std::snprintf (text, sizeof (text), "Coefficient tolerance %f; active terms %d.\n", (double) s.tolerance, s.activeTerms);
        lines.add (text);
    }

    switch (s.diagnosticMode)
    {
        case 3:  lines.add ("DIAGNOSTIC OUTPUT: Raw sine field.\n"); break;
        case 1:  lines.add ("DIAGNOSTIC OUTPUT: Raw cosine field.\n"); break;
        case 4:  lines.add ("DIAGNOSTIC OUTPUT: Filtered sine field.\n"); break;
        case 2:  lines.add ("DIAGNOSTIC OUTPUT: Filtered cosine field.\n"); break;
        default:
            if (s.clippingDiagnostic)
                lines.add ("DIAGNOSTIC OUTPUT: Clipping field.\n");
            break;
    }

    lines.add (s.biasedDiffusion != 0 ? "Biased diffusion filtering.\nTerm:  cos-d sin-d; series; addback.\n"
                                      : "Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n");
    return lines;
}

void fourierHeAllocateBuffers (FourierHeContext& context)
{
    const auto& s = context.settings;
    auto& b = context.buffers;
    const size_t pixels = (size_t) b.width * (size_t) b.height;

    // The accumulator also receives a diagnostic run's field, so it always exists.
    fourierHeEnsureCapacity (b.accumulator, pixels * 2, 0.9);

    // Cleared when the run asks for it and for every diagnostic run; otherwise new passes add onto
    // earlier contents.
    if (b.accumulator.data != nullptr && (s.clearAccumulator || s.diagnosticMode != 0))
        std::memset (b.accumulator.data.get(), 0, pixels * 2);

    // Two-byte elements use factor 0.45, so a block sized for 32-bit work, about twice the need,
    // can be reused.
    const double factor = b.elementSize == 4 ? 0.9 : (double) b.elementSize * 0.9 * 0.25;
    // The spare row and column let the filters write one row or column off the image.
    fourierHeEnsureCapacity (b.working, (size_t) (b.width + b.extraColumns) * (size_t) (b.height + b.extraRows) * (size_t) b.elementSize, factor);

    // The output is the accumulator itself, read as 16-bit values.
    b.output = reinterpret_cast<int16_t*> (b.accumulator.data.get());
}

//==============================================================================
void fourierHePassThroughInit (FourierHeContext& context)
{
    const auto& s = context.settings;
    auto& b = context.buffers;

    // Re-centres the ramp. With offset 127.5 the addback part vanishes, leaving −64 × 255 ×
    // passThrough, for example −8976 at 0.55.
    const float k = 64.0f * (-(255.0f - 2.0f * s.inputOffset) * s.addbackFactor - 255.0f * s.passThrough);
    const auto offset = (int16_t) (int) k;
    const float scale = (float) (s.passThrough / 2.0f);
    const size_t pixels = (size_t) b.width * (size_t) b.height;
    auto* acc = b.output;

    for (size_t i = 0; i < pixels; ++i)
    {
        // A byte v counts as 256 v, plus the low byte for two-byte input. At passThrough 0.55,
        // byte 0 adds −8976 and byte 255 adds 8976.
        const int value = s.twoByteInput ? 256 * b.input[i] + b.inputLow[i] : 256 * b.input[i];
        acc[i] = (int16_t) (int) ((float) value * scale + (float) offset + (float) acc[i]);
    }
}

juce::String fourierHeWindowCheck (const FourierHeSettings& s, int width, int height)
{
    for (int k = s.firstTerm; k <= s.termCount; ++k)
    {
        // Each half-size is tested against the dimension it spans. It is too large when 2h + 1
        // exceeds that dimension and too small when h is below 2. Only the first problem found is
        // reported.
        const int sizes[4]   = { s.sinWidth[k], s.cosHeight[k], s.sinHeight[k], s.cosWidth[k] };
        const int extents[4] = { width, height, height, width };
        static const char* const large[4] = { "Sine window width (%3d:%5d) too large for image.",
                                               "Cosine window height (%3d:%5d) too large for image.",
                                               "Sine window height (%3d:%5d) too large for image.",
                                               "Cosine window width (%3d:%5d) too large for image." };
        static const char* const small[4] = { "Sine window width (%3d:%5d) too small.",
                                               "Cosine window height (%3d:%5d) too small.",
                                               "Sine window height (%3d:%5d) too small.",
                                               "Cosine window width (%3d:%5d) too small." };

        for (int i = 0; i < 4; ++i)
            if (2 * (int64_t) sizes[i] >= extents[i])
                return windowMessage (large[i], k, sizes[i]);

        for (int i = 0; i < 4; ++i)
            if (2 * (int64_t) sizes[i] < 3)
                return windowMessage (small[i], k, sizes[i]);
    }

    return {};
}

void fourierHeScaleTerm (const FourierHeSettings& s, FourierHeTerm& term, int k, bool isCosine)
{
    term.index = (uint32_t) k;
    term.isCosine = isCosine ? 1 : 0;

    // Window filtering applies unless the run is a raw diagnostic or uses diffusion, and the two
    // branches set different fixed-point scales.
    const bool windowFiltering = ! (s.diagnosticMode == 1 || s.diagnosticMode == 3 || s.biasedDiffusion != 0);
    const double c = s.series[k], a = s.addback[k];
    int e2 = 0, e3 = 0;
    double m2, m3;

    if (windowFiltering)
    {
        const int hw = isCosine ? s.cosWidth[k] : s.sinWidth[k];
        const int hh = isCosine ? s.cosHeight[k] : s.sinHeight[k];
        // Half-sizes of 60 × 60 give area 14641, and frexp of its reciprocal gives e1 = −13. The
        // mantissa sets fieldScale, and areaShift 13 divides the window sum back down.
        const int area = (2 * hw + 1) * (2 * hh + 1);
        int e1 = 0;
        const double m1 = std::frexp (1.0 / (double) (float) area, &e1);
        term.fieldScale = (float) (m1 * 255.0 * 8388608.0);
        term.areaShift = -e1;

        // The smallest normal float makes a zero coefficient give exponent −125 rather than 0. The
        // shift below then becomes 103, and fourierHeProcessTerm skips the pass.
        m2 = std::frexp (c * 255.0 / (255.0 * 8388608.0) / (255.0 * 64.0) + smallestNormalFloat, &e2);
        m3 = std::frexp (a * 255.0 / (255.0 * 8388608.0) / (255.0 * 64.0) + smallestNormalFloat, &e3);
    }
    else
    {
        term.fieldScale = 32640.0f;
        term.areaShift = 0;
        m2 = std::frexp (c * 255.0 / (255.0 * 128.0) / (255.0 * 64.0), &e2);
        m3 = std::frexp (a * 255.0 / (255.0 * 128.0) / (255.0 * 64.0), &e3);
    }

    // Mantissas in [0.5, 1) become scales of up to 255 × 64 = 16320.
    term.seriesScale = (float) (m2 * 255.0 * 64.0);
    term.addbackScale = (float) (m3 * 255.0 * 64.0);
    term.addbackExponent = (float) e3;
    // For k = 1 and prescale 1, omega is π/510 per grey level, so levels 0..255 around offset
    // 127.5 span ±π/4.
    term.omega = (double) ((float) (2 * k - 1) * 3.1415927f / 255.0f * s.prescale * 0.5f);

    // A sine pass folds the addback into the same table. Both scales are brought to the larger
    // exponent by shifting the smaller one down.
    if (isCosine)
    {
        term.exponent = e2;
    }
    else if (e3 < e2)
    {
        term.addbackScale = (float) std::ldexp ((double) term.addbackScale, e3 - e2);
        term.exponent = e2;
    }
    else
    {
        term.seriesScale = (float) std::ldexp ((double) term.seriesScale, e2 - e3);
        term.exponent = e3;
    }

    // With a shift of 0 or less, scaledProduct and fourierHeWindowAccumulate leave the product
    // unshifted.
    term.shift = (windowFiltering ? -22 : -6) - term.exponent;
}

void fourierHeBuildCombineTable (const FourierHeSettings& s, const FourierHeTerm& term, int32_t table[256])
{
    for (int i = 0; i < 256; ++i)
    {
        const double angle = term.omega * (double) ((float) i - s.inputOffset);

        // A cosine pass pairs its field with sin of the pixel's angle. A sine pass uses −cos ×
        // seriesScale + addbackScale, rounded.
        if (term.isCosine != 0)
            table[i] = (int32_t) (std::sin (angle) * (double) term.seriesScale + 0.5);
        else
            table[i] = (int32_t) (0.5 - (std::cos (angle) * (double) term.seriesScale - (double) term.addbackScale));
    }
}

namespace
{
    /** (c x f + 2^(shift - 1)) >> shift as a 32-bit wrapping product and arithmetic shift. */
    inline int16_t scaledProduct (int32_t combine, int32_t field, int shift) noexcept
    {
        const auto product = (uint32_t) ((int64_t) combine * (int64_t) field);
        const auto rounded = (int32_t) (product + (shift > 0 ? (uint32_t) 1 << (shift - 1) : 0u));
        return (int16_t) (shift > 0 ? rounded >> shift : rounded);
    }

    /** The combine value of a two-byte input pixel (h + l / 256). */
    inline int32_t fineCombine (const FourierHeTerm& term, int h, int l) noexcept
    {
        // Uses angle addition to get cos and sin of omega(h + l/256 − offset) from the four
        // tables.
        const double cosL = term.fineTables[0][l], sinL = term.fineTables[1][l];
        const double cosH = term.fineTables[2][h], sinH = term.fineTables[3][h];
        const double sinV = sinH * cosL + cosH * sinL, cosV = cosH * cosL - sinH * sinL;

        if (term.isCosine != 0)
            return (int32_t) (sinV * (double) term.seriesScale + 0.5);

        return (int32_t) (0.5 - (cosV * (double) term.seriesScale - (double) term.addbackScale));
    }
}

void fourierHeProcessTerm (FourierHeContext& context)
{
    auto& s = context.settings;
    auto& term = context.term;
    auto& b = context.buffers;

    // A pass with a shift of 32 or more, or a term past the active count, would add nothing, so it
    // is skipped.
    if (term.shift >= 32 || (int) term.index > s.activeTerms)
        return;

    if (s.biasedDiffusion == 0 && ! s.twoByteInput && b.elementSize == 4)
    {
        // The common case: the field is summed and accumulated row by row, never stored.
        // The combine table needs the pass's scales only, so it can come first.
        int32_t combine[256];
        fourierHeBuildCombineTable (s, term, combine);
        const int k = (int) term.index;
        fourierHeWindowAccumulate (s, b.fieldSource, b.input, reinterpret_cast<int32_t*> (b.working.data.get()), b.width, b.height, term,
                                   term.isCosine != 0 ? s.cosWidth[k] : s.sinWidth[k],
                                   term.isCosine != 0 ? s.cosHeight[k] : s.sinHeight[k], combine, b.output);
        return;
    }

    // Every other case first stores the whole filtered field in the working buffer and then
    // combines it pixel by pixel.
    fourierHeFilterField (s, term, b);

    const size_t pixels = (size_t) b.width * (size_t) b.height;
    auto* acc = b.output;
    const int shift = term.shift;

    if (s.twoByteInput)
    {
        for (size_t i = 0; i < pixels; ++i)
        {
            // 32-bit window sums keep their top 16 bits, and 16-bit diffusion values are used as
            // they are.
            const int32_t field = b.elementSize == 4 ? (reinterpret_cast<const int32_t*> (b.working.data.get())[i] >> 16)
                                                     : (int32_t) reinterpret_cast<const int16_t*> (b.working.data.get())[i];
            // Two-byte input computes each combine value directly instead of looking it up in a
            // 256-entry table.
            acc[i] = (int16_t) (acc[i] + scaledProduct (fineCombine (term, b.input[i], b.inputLow[i]), field, shift));
        }
        return;
    }

    int32_t combine[256];
    fourierHeBuildCombineTable (s, term, combine);
    const uint8_t* v = b.input;

    if (b.elementSize == 4)
    {
        const auto* field = reinterpret_cast<const int32_t*> (b.working.data.get());

        for (size_t i = 0; i < pixels; ++i)
            acc[i] = (int16_t) (acc[i] + scaledProduct (combine[v[i]], field[i] >> 16, shift));
    }
    else
    {
        const auto* field = reinterpret_cast<const int16_t*> (b.working.data.get());

        for (size_t i = 0; i < pixels; ++i)
            acc[i] = (int16_t) (acc[i] + scaledProduct (combine[v[i]], field[i], shift));
    }
}

//==============================================================================
bool fourierHeStep (FourierHeContext& context)
{
    auto& s = context.settings;
    auto& io = context.io;

    // currentTerm 0 marks the start of a run, so the window check and pass-through seeding happen
    // once, before the first term.
    if (io.currentTerm == 0)
    {
        if (s.biasedDiffusion == 0)
        {
            const auto message = fourierHeWindowCheck (s, context.buffers.width, context.buffers.height);

            if (message.isNotEmpty())
            {
                // The filters cannot run on a window that does not fit: the image stays as it was.
                context.say (message);
                context.windowCheckFailed = true;
                return false;
            }
        }

        if (s.diagnosticMode == 0)
            fourierHePassThroughInit (context);

        // A diagnostic run starts at the last term, so it takes a single step.
        io.currentTerm = s.firstTerm;
    }

    // After the last term the accumulator is written and currentTerm returns to 0, so a further
    // call would start a new run.
    if (io.currentTerm > s.termCount)
    {
        fourierHeWriteOutput (s, context.buffers);
        io.currentTerm = 0;
        return false;
    }

    const int k = io.currentTerm;

    if (s.diagnosticMode != 0)
    {
        fourierHeDiagnosticField (context);
    }
    else
    {
        // Both passes share context.term. Each scale call must directly precede its own
        // processing, because the sine call overwrites the cosine values.
        fourierHeScaleTerm (s, context.term, k, true);
        fourierHeProcessTerm (context);
        fourierHeScaleTerm (s, context.term, k, false);
        fourierHeProcessTerm (context);
    }

    io.currentTerm = k + 1;
    return true;
}

bool fourierHeRun (FourierHeContext& context)
{
    auto& s = context.settings;
    const auto& d = context.derived;

    // Missing, null or mismatched images end the run before anything is changed.
    if (context.io.source == nullptr || context.io.destination == nullptr
         || context.io.source->isNull() || context.io.destination->isNull()
         || context.io.source->width != context.io.destination->width
         || context.io.source->height != context.io.destination->height)
        return false;

    fourierHeChooseElementSize (context);
    fourierHeLoadLuminance (context);

    // A negative derived count becomes 0, and then only the pass-through ramp is written.
    s.termCount = std::max (0, d.termCount);
    s.windowWidth = s.windowHeight = d.windowSide;
    s.heFactor = d.heFactor;
    s.passThrough = d.passThrough;
    s.gaussianWidth = d.gaussianWidth;
    s.tolerance = d.tolerance;
    s.colourMode = d.colourMode;

    // The element size follows the mode that is in force now (a diagnostic or diffusion
    // run set before the call keeps its element size).
    fourierHeChooseElementSize (context);
    fourierHeSizeTermArrays (s, s.termCount);
    fourierHeComputeCoefficients (s);
    fourierHeComputeAddback (s);

    // The tabulated lines are built here and then discarded.
    if (s.tabulate != 0)
    {
        juce::StringArray lines;
        fourierHeTabulate (s, lines);
    }

    fourierHeTruncateTerms (context);
    fourierHeAllocateBuffers (context);

    // Reset so that the first step does the one-time setup, even after an earlier run on this
    // context.
    context.io.currentTerm = 0;
    context.windowCheckFailed = false;

    while (fourierHeStep (context))
    {
    }

    // False means the images were rejected, or the window check stopped the run before anything
    // was written.
    return ! context.windowCheckFailed;
}

bool equalizeHistogramFourier (SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, float windowSize,
                               float shape, float precision, float smoothing, float amount,
                               const FourierHeReport& report)
{
    auto context = createFourierHeContext (dst, src);
    context->report = report;
    fourierHeDeriveParameters (*context, windowSize, shape, precision, smoothing, amount);
    return fourierHeRun (*context);
}

bool equalizeHistogramDefault (SxImageRgbaBytes& image, const FourierHeReport& report)
{
    // Equalises in place with windowSize 0.5, shape 1 (HE factor 0), precision 3 (45 terms), no
    // smoothing and amount 0.45 (pass-through 0.55).
    return equalizeHistogramFourier (image, image, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f, report);
}

//==============================================================================
void powerSeriesSetup (float alpha)
{
    auto& st = powerState();
    // a is alpha + 1 rounded to float. gamma is an eighth-degree polynomial in a − 1, equal to 1
    // when a = 1.
    const float aFloat = alpha + 1.0f;
    const double a = (double) aFloat, b = a - 1.0;

    st.a = a;
    st.gamma = 1.0 + b * (-0.577191652 + b * (0.988205891 + b * (-0.897056937 + b * (0.918206857
                  + b * (-0.756704078 + b * (0.482199394 + b * (-0.193527818 + b * 0.035868343)))))));
    st.p = std::pow (2.0, a);
    st.q = std::sin (a * 1.5707963705062866);

    // s sums a series that starts at 1/a, each term the last times a fixed negative ratio over (e
    // + 1)(e + 2). Summing stops when a term falls below 2.22e−15 of the total.
    double t = 1.0 / a, sum = t, e = a;

    while (std::fabs (t) > std::fabs (sum) * 2.220446049250313e-15)
    {
        t = t * (-2.4674012660980225 / (e + 1.0)) / (e + 2.0);
        e += 2.0;
        sum += t;
    }

    st.s = std::fabs (sum);
}

double powerSeriesCoefficient (int k)
{
    const auto& st = powerState();

    // A negative k returns −1000000 without touching the state.
    if (k < 0)
        return -1000000.0;

    // Term 1 is s × p directly, without iteration.
    if (k == 1)
        return st.s * st.p;

    const double c = ((double) k - 0.5) * piAsFloat;
    const double tol = st.s * 2.220446049250313e-15;
    double d = 1.0;

    // The recurrence runs only when tol is below 1, and for at most 299 steps. It refines d until
    // two successive values differ by at most tol; otherwise d stays 1.
    if (tol < 1.0)
    {
        double p1 = c, p2 = 0.0, q1 = 1.0, q2 = 0.0, r1 = 1.0, r2 = 0.0, g1 = 0.0, g2 = 0.0, sc = 1.0;

        for (int h = 1; h < 300; ++h)
        {
            const double m = (double) h - st.a;
            const double ng1 = m * g1 * sc + r1, ng2 = m * g2 * sc + r2;
            const double nq2 = m * q2 * sc + p1, nq1 = m * q1 * sc + p2;
            g1 = ng1; g2 = ng2; q2 = nq2; q1 = nq1;

            p2 = (double) h * p2 - q2 * c;
            p1 = (double) h * p1 + q1 * c;
            // sc scales the p pair, together with r, back to unit length at each step, keeping
            // magnitudes bounded across iterations.
            sc = 1.0 / std::sqrt (p1 * p1 + p2 * p2);

            const double nr1 = ((double) h * r1 - g2 * c) * sc;
            const double nr2 = ((double) h * r2 + g1 * c) * sc;
            r1 = nr1; r2 = nr2;
            p1 *= sc;
            p2 *= sc;

            const double dNew = (p1 * r2 + p2 * r1) / (p1 * p1 + p2 * p2);

            if (std::fabs (d - dNew) <= tol)
                break;

            d = dNew;
        }
    }

    // 1 − 2 × (k mod 2) is +1 for even k and −1 for odd k. The result is that sign times d, plus
    // c^(−a) × q × gamma, all times p.
    return ((1.0 - 2.0 * std::fmod ((double) k, 2.0)) * d + std::pow (c, -st.a) * st.q * st.gamma) * st.p;
}
