/*
 * Tests the full Fourier equalisation through equalizeHistogramDefault and
 * equalizeHistogramFourier, along with the settings-level helpers the run relies on. The helpers
 * are the power series coefficients, the window size checks, term truncation, parameter
 * derivation, tabulation and two-byte input. flatImage builds test images, and Messages collects
 * what a run reports through a FourierHeReport sink. AgreesWithTheRealValuedFormula recomputes the
 * whole transform in doubles from the luminance bytes and bounds the difference from the byte
 * output.
 */
#include <gtest/gtest.h>

#include "algorithms/equalise/SxFourierEqualise.h"
#include "algorithms/SyntheticPhoto.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double pi = 3.14159265358979323846;
    // This is pi rounded to single precision and widened again, for comparing with values the
    // library computes from a float pi.
    constexpr double piAsFloat = 3.1415927410125732;

    SxImageRgbaBytes flatImage (int w, int h, uint8_t grey)
    {
        SxImageRgbaBytes image (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel (sxPackColour ((uint8_t) ((x * 7 + y * 3) & 255), grey, grey, grey), x, y);

        return image;
    }

    struct Messages
    {
        juce::StringArray lines;
        // The lambda captures this, so the Messages object must outlive every run that reports
        // through the sink.
        FourierHeReport sink() { return [this] (const juce::String& t) { lines.add (t); }; }
    };
}

// On a flat image each window mean of cos and sin equals the pixel's own value, so every term
// cancels and only the pass-through remains: 127.5 + 0.55 x (200 - 127.5) = 167.375, which
// truncates to 167.
TEST (FourierEqualise, FlatGreyGoesTo167AndKeepsAlpha)
{
    auto image = flatImage (200, 150, 200);
    const SxImageRgbaBytes before (image);
    Messages messages;

    ASSERT_TRUE (equalizeHistogramDefault (image, messages.sink()));
    // A run whose windows fit reports nothing unless verbose is set.
    EXPECT_TRUE (messages.lines.isEmpty());

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const auto p = image.getPixel (x, y);
            ASSERT_NEAR (p.r, 167, 1) << x << "," << y;
            ASSERT_EQ (p.r, p.g);
            ASSERT_EQ (p.r, p.b);
            ASSERT_EQ (p.a, before.getPixel (x, y).a);
        }
}

TEST (FourierEqualise, SourceAndDestinationMayDiffer)
{
    SxImageRgbaBytes source (160, 120), inPlace (160, 120), dest (160, 120);
    fillSyntheticPhoto (source, false, true);
    inPlace.copyFrom (source);
    dest.fill (sxPackColour (77, 1, 2, 3));

    // These are the same factors the default run uses, so the separate destination must receive
    // the same colour bytes as the in-place run.
    ASSERT_TRUE (equalizeHistogramFourier (dest, source, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f));
    ASSERT_TRUE (equalizeHistogramDefault (inPlace));

    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
        {
            const auto d = dest.getPixel (x, y), i = inPlace.getPixel (x, y);
            ASSERT_EQ (d.a, 77);                         // alpha of the destination is never written
            ASSERT_EQ (i.a, source.getPixel (x, y).a);
            ASSERT_TRUE (d.r == i.r && d.g == i.g && d.b == i.b) << x << "," << y;
        }
}

TEST (FourierEqualise, PowerSeriesCoefficients)
{
    powerSeriesSetup (0.0f);

    // The first coefficient is 2 sin (x) / x at x^2 = (pi/2)^2 rounded to single precision:
    // 4/pi to the precision of that constant.
    const double x = std::sqrt (2.4674012660980225);
    EXPECT_NEAR (powerSeriesCoefficient (1), 2.0 * std::sin (x) / x, 1e-12);
    EXPECT_NEAR (powerSeriesCoefficient (1), 4.0 / pi, 1e-7);
    EXPECT_NEAR (powerSeriesCoefficient (2), 4.0 / (3.0 * piAsFloat), 1e-9);
    EXPECT_NEAR (powerSeriesCoefficient (2), 4.0 / (3.0 * pi), 1e-7);

    // From k = 3 the coefficients follow the square wave's sine series, 4 / (pi (2k - 1)).
    for (int k = 3; k <= 45; ++k)
        EXPECT_NEAR (powerSeriesCoefficient (k), 4.0 / (pi * (2 * k - 1)), 1e-6) << k;

    // An index below 1 returns the sentinel -1000000.
    EXPECT_EQ (powerSeriesCoefficient (-1), -1000000.0);

    // A softer step (alpha 0.5) has smaller high-order terms than the square wave.
    powerSeriesSetup (0.5f);
    const double soft = powerSeriesCoefficient (9);
    powerSeriesSetup (0.0f);
    EXPECT_LT (std::fabs (soft), powerSeriesCoefficient (9));
}

// When a window check fails, the run returns false, reports exactly one line and leaves every byte
// of the image as it was.
TEST (FourierEqualise, WindowsThatDoNotFitLeaveTheImageUnchanged)
{
    struct Case { int w, h; const char* message; };
    const Case cases[] = {
        { 64, 64, "Sine window width (  1:    1) too small." },
        { 1000, 50, "Cosine window height (  1:   29) too large for image." },
        { 4, 300, "Sine window width (  1:    1) too small." },
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (c.w, c.h);
        fillSyntheticPhoto (image, false, true);
        const SxImageRgbaBytes before (image);
        Messages messages;

        EXPECT_FALSE (equalizeHistogramDefault (image, messages.sink()));
        ASSERT_EQ (messages.lines.size(), 1) << c.w << "x" << c.h;
        EXPECT_EQ (messages.lines[0], juce::String (c.message));
        EXPECT_TRUE (image.equals (before));
    }
}

TEST (FourierEqualise, WindowCheckOrderAndBounds)
{
    FourierHeSettings s;
    fourierHeSizeTermArrays (s, 2);
    s.termCount = 2;
    s.firstTerm = 1;

    auto set = [&] (int k, int sw, int ch, int sh, int cw) { s.sinWidth[k] = sw; s.cosHeight[k] = ch; s.sinHeight[k] = sh; s.cosWidth[k] = cw; };
    set (1, 5, 5, 5, 5);
    set (2, 5, 5, 5, 5);
    // Both half sizes here are 5, and the tests show that 2 x 5 must be under the image side for a
    // window to fit.
    EXPECT_TRUE (fourierHeWindowCheck (s, 11, 11).isEmpty());      // 2 x 5 < 11: a side-filling window fits
    // Term 1 is checked before term 2, and the sine width is reported before the cosine height.
    EXPECT_EQ (fourierHeWindowCheck (s, 10, 11), "Sine window width (  1:    5) too large for image.");
    EXPECT_EQ (fourierHeWindowCheck (s, 11, 10), "Cosine window height (  1:    5) too large for image.");

    set (2, 5, 5, 1, 5);
    EXPECT_EQ (fourierHeWindowCheck (s, 11, 11), "Sine window height (  2:    1) too small.");
    set (2, 5, 5, 20, 0);                                          // too large is tested before too small
    EXPECT_EQ (fourierHeWindowCheck (s, 11, 11), "Sine window height (  2:   20) too large for image.");
}

TEST (FourierEqualise, SideFillingWindowStaysInsideTheImage)
{
    // 51 wide: the side is bounded to 50, the half window 25 fills the width exactly.
    SxImageRgbaBytes image (51, 300);
    fillSyntheticPhoto (image, false);
    EXPECT_TRUE (equalizeHistogramDefault (image));
}

TEST (FourierEqualise, AgreesWithTheRealValuedFormula)
{
    const int w = 320, h = 240;
    SxImageRgbaBytes image (w, h);
    fillSyntheticPhoto (image, true);

    std::vector<uint8_t> lum ((size_t) (w * h));
    uint8_t* lumData = lum.data();
    computeLuminanceBytes (image, w * h * 4, lumData);

    ASSERT_TRUE (equalizeHistogramDefault (image));

    // Independent transcription: 45 terms of the step's sine series with the ramp taken
    // out, Hamming-weighted, box means over the (2h + 1)^2 window, pass-through 0.55.
    const int n = 45, side = std::min ((int) (60.0 * w / 1024.0), w - 1), half = side / 2;
    const double passThrough = 0.55, offset = 127.5;
    std::vector<double> expected ((size_t) (w * h), 127.5);

    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] += passThrough * (lum[i] - 127.5);

    std::vector<double> sc ((size_t) ((w + 1) * (h + 1))), ss (sc.size());

    for (int k = 1; k <= n; ++k)
    {
        // omega is (2k - 1) pi / 510, the k-th odd harmonic of a step spread over twice the 255
        // range.
        const double odd = 2.0 * k - 1.0, omega = odd * pi / 510.0;
        const double sign = (k & 1) ? 1.0 : -1.0;
        // The square wave's term 4 / (pi odd) loses the pass-through share of the ramp's series,
        // plus or minus 16 / (pi^2 odd^2) with a sign that alternates with k. The result is then
        // weighted by the Hamming factor 0.54 + 0.46 cos(pi odd / 2n).
        const double c = (4.0 / (pi * odd) - passThrough * sign * 16.0 / (pi * pi * odd * odd))
                       * (0.54 + 0.46 * std::cos (pi / (2.0 * n) * odd));

        std::fill (sc.begin(), sc.end(), 0.0);
        std::fill (ss.begin(), ss.end(), 0.0);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const double u = lum[(size_t) (y * w + x)] - offset;
                const size_t at = (size_t) ((y + 1) * (w + 1) + x + 1);
                // These are summed-area tables with a zero first row and column, so entry (x + 1,
                // y + 1) holds the sum over pixels 0 to x and 0 to y.
                sc[at] = std::cos (omega * u) + sc[at - 1] + sc[at - (size_t) (w + 1)] - sc[at - (size_t) (w + 2)];
                ss[at] = std::sin (omega * u) + ss[at - 1] + ss[at - (size_t) (w + 1)] - ss[at - (size_t) (w + 2)];
            }

        auto boxMean = [&] (const std::vector<double>& t, int x, int y)
        {
            const int x0 = x - half, x1 = x + half + 1, y0 = y - half, y1 = y + half + 1;
            auto at = [&] (int xx, int yy) { return t[(size_t) (yy * (w + 1) + xx)]; };
            // The four corner lookups give the box sum, which is divided by the pixel count of the
            // box.
            return (at (x1, y1) - at (x0, y1) - at (x1, y0) + at (x0, y0)) / ((2.0 * half + 1) * (2.0 * half + 1));
        };

        // Only pixels whose whole window lies inside the image get terms, and only those are
        // compared.
        for (int y = half; y < h - half; ++y)
            for (int x = half; x < w - half; ++x)
            {
                const double v = lum[(size_t) (y * w + x)] - offset;
                // sin(omega v) times the mean of cos(omega u), minus cos(omega v) times the mean
                // of sin(omega u), is the window mean of sin(omega (v - u)). Summed over the
                // series, this approximates the step that ranks v against its neighbours.
                expected[(size_t) (y * w + x)] += 127.5 * c * (boxMean (sc, x, y) * std::sin (omega * v)
                                                                - boxMean (ss, x, y) * std::cos (omega * v));
            }
    }

    double worst = 0.0, total = 0.0;
    int count = 0;

    for (int y = half; y < h - half; ++y)
        for (int x = half; x < w - half; ++x)
        {
            // Output bytes truncate: compare with the truncated real value.
            const double e = std::floor (std::clamp (expected[(size_t) (y * w + x)], 0.0, 255.0));
            const double d = std::fabs ((double) image.getPixel (x, y).r - e);
            worst = std::max (worst, d);
            total += d;
            ++count;
        }

    // The worst and mean differences are recorded as test properties, so the accuracy appears in
    // the report.
    RecordProperty ("worst", juce::String (worst).toStdString());
    RecordProperty ("mean", juce::String (total / count, 4).toStdString());
    EXPECT_LE (worst, 2.0);
}

TEST (FourierEqualise, TruncationKeepsOnlyTermsAboveTolerance)
{
    FourierHeContext context;
    context.settings.termCount = 5;
    fourierHeSizeTermArrays (context.settings, 5);
    context.settings.tolerance = 0.0025f;

    const double values[] = { 0, 0.5, 0.3, 0.002, 0.0001, 0.0001 };

    for (int k = 1; k <= 5; ++k)
        context.settings.series[k] = values[k];

    fourierHeTruncateTerms (context);
    EXPECT_EQ (context.settings.activeTerms, 2);   // the tail 0.0001 + 0.0001 + 0.002 stays below 0.0025

    for (int k = 1; k <= 5; ++k)
        context.settings.series[k] = 1e-5;

    fourierHeTruncateTerms (context);
    // Even when every coefficient is below the tolerance, one term stays active.
    EXPECT_EQ (context.settings.activeTerms, 1);
}

TEST (FourierEqualise, DefaultCoefficientsAndScaling)
{
    SxImageRgbaBytes image (300, 200);
    fillSyntheticPhoto (image, false);
    auto context = createFourierHeContext (image, image);
    fourierHeDeriveParameters (*context, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);

    EXPECT_EQ (context->settings.termCount, 10);
    EXPECT_EQ (context->settings.colourMode, 0);
    EXPECT_EQ (context->derived.termCount, 45);
    EXPECT_EQ (context->derived.windowSide, 17);           // trunc (60 x 300 / 1024)
    EXPECT_FLOAT_EQ (context->derived.passThrough, 0.55f);

    auto& s = context->settings;
    s.termCount = 45;
    s.passThrough = 0.55f;
    s.windowWidth = s.windowHeight = 17;
    fourierHeSizeTermArrays (s, 45);
    fourierHeComputeCoefficients (s);
    fourierHeComputeAddback (s);

    // Every half size is the window size 17 halved by integer division, 8.
    EXPECT_EQ (s.cosWidth[7], 8);
    EXPECT_EQ (s.sinHeight[45], 8);
    EXPECT_FLOAT_EQ (s.tolerance, 0.0025f);

    // This is the Hamming weight of term 1 out of 45, computed with a float pi as the library
    // does.
    const double w1 = 0.54 + 0.46 * (double) std::cos (3.1415927f / 90.0f * 1.0f);
    powerSeriesSetup (0.0f);
    const double c1 = (powerSeriesCoefficient (1) - (double) 0.55f * 16.0 / piAsFloat / piAsFloat) * w1;
    EXPECT_NEAR (s.series[1], c1, 1e-12);

    // Fixed point: C[v] x (F >> 16) >> shift gives 16320 c_k per unit of both means.
    FourierHeTerm term;
    fourierHeScaleTerm (s, term, 1, true);
    EXPECT_EQ (term.areaShift, 8);                          // 1/289 = 0.886 x 2^-8
    // seriesScale x 32640 x 2^-shift must equal 16320 x c_1 to within a relative 1e-6.
    EXPECT_NEAR (term.seriesScale * 32640.0 * std::ldexp (1.0, -term.shift), 16320.0 * s.series[1], 16320.0 * s.series[1] * 1e-6);

    // A zero coefficient scales to a shift of at least 32: its pass adds nothing.
    s.series[3] = 0.0;
    fourierHeScaleTerm (s, term, 3, false);
    EXPECT_GE (term.shift, 32);
}

TEST (FourierEqualise, VerboseRunReportsTheSummary)
{
    SxImageRgbaBytes image (200, 200);
    fillSyntheticPhoto (image, false);
    auto context = createFourierHeContext (image, image);
    fourierHeDeriveParameters (*context, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    // verbose is set after the parameters are derived, and the report sink is attached before the
    // run.
    context->settings.verbose = true;
    Messages messages;
    context->report = messages.sink();

    ASSERT_TRUE (fourierHeRun (*context));
    const auto text = messages.lines.joinIntoString ("");
    EXPECT_TRUE (text.startsWith ("HE factor: 0.000000.\nColour input; colour output.\nStandard precision process.\n"
                                  "Gaussian smoother width: 0.000000.\nHamming windowing of HE series.\n"
                                  "Prescale: 1.000000\tInput offset: 127.500000.\nPass-thru, factor 0.550000.\n"
                                  "Coefficient tolerance 0.002500; active terms ")) << text;
    EXPECT_TRUE (text.endsWith ("Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n")) << text;
}

TEST (FourierEqualise, NoTermsLeavesThePassThroughShare)
{
    SxImageRgbaBytes image (90, 70);
    fillSyntheticPhoto (image, true);
    std::vector<uint8_t> lum ((size_t) (90 * 70));
    uint8_t* lumData = lum.data();
    computeLuminanceBytes (image, 90 * 70 * 4, lumData);

    // With the third factor 0 no term is applied, so each output is the pass-through share 127.5 +
    // 0.55 (lum - 127.5).
    ASSERT_TRUE (equalizeHistogramFourier (image, image, 0.5f, 1.0f, 0.0f, 0.0f, 0.45f));

    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            ASSERT_NEAR (image.getPixel (x, y).r, 127.5 + 0.55 * (lum[(size_t) (y * 90 + x)] - 127.5), 1.0);
}

TEST (FourierEqualise, TabulationComparesTheSeriesWithItsTarget)
{
    FourierHeSettings s;
    s.termCount = 200;
    s.passThrough = 0.0f;
    s.hammingWindow = false;
    fourierHeSizeTermArrays (s, 200);
    fourierHeComputeCoefficients (s);
    fourierHeComputeAddback (s);

    s.tabulateFrom = -0.5f;
    s.tabulateTo = 0.5f;
    // Five points from -0.5 to 0.5 give steps of 0.25. Each line holds the position, the series
    // sum and the target step.
    s.tabulatePoints = 5;
    juce::StringArray lines;
    ASSERT_EQ (fourierHeTabulate (s, lines), 0);
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[2], "   0      0      0\n");

    // The plain step: -1 left of zero, +1 right of it.
    auto fields = [] (const juce::String& line)
    {
        auto t = juce::StringArray::fromTokens (line, " \n", "");
        t.removeEmptyStrings();
        return t;
    };

    const auto right = fields (lines[4]), left = fields (lines[0]);
    ASSERT_EQ (right.size(), 3);
    EXPECT_EQ (right[0], "0.5");
    EXPECT_NEAR (right[1].getDoubleValue(), 1.0, 0.01);
    EXPECT_EQ (right[2], "1");
    EXPECT_NEAR (left[1].getDoubleValue(), -1.0, 0.01);
    EXPECT_EQ (left[2], "-1");

    // With fewer allocated terms than termCount, tabulation returns 99 and writes no lines.
    s.allocatedTerms = 10;
    lines.clear();
    EXPECT_EQ (fourierHeTabulate (s, lines), 99);
    EXPECT_TRUE (lines.isEmpty());
}

TEST (FourierEqualise, TwoByteInputFieldsMatchTheTables)
{
    FourierHeSettings s;
    fourierHeSizeTermArrays (s, 2);
    s.termCount = 2;
    s.series[2] = 1.0;
    s.twoByteInput = true;

    const int w = 20, h = 15, hw = 3, hh = 2;
    // The input is high bytes paired with all-zero low bytes, so the two-byte path sees the same
    // values as the one-byte path.
    std::vector<uint8_t> high ((size_t) (w * h)), zero ((size_t) (w * h), 0);

    for (size_t i = 0; i < high.size(); ++i)
        high[i] = (uint8_t) ((i * 37) & 255);

    for (bool cosine : { true, false })
    {
        FourierHeTerm term;
        fourierHeScaleTerm (s, term, 2, cosine);
        std::vector<int32_t> fine ((size_t) ((w + 1) * (h + 1))), standard (fine.size());
        fourierHeWindowFilter (s, high.data(), zero.data(), fine.data(), w, h, term, hw, hh);

        // The plain settings are zero-initialised and share only the input offset, so the two
        // filters differ only in their input width.
        FourierHeSettings plain = {};
        plain.inputOffset = s.inputOffset;
        plain.twoByteInput = false;
        fourierHeWindowFilter (plain, high.data(), nullptr, standard.data(), w, h, term, hw, hh);

        for (int i = 0; i < w * h; ++i)
            ASSERT_NEAR (fine[(size_t) i], standard[(size_t) i], 16) << i;
    }
}
