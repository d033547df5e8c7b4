/*
 * Tests the separate stages of the Fourier histogram equalisation, each against a double-precision
 * reference written in the test. The stages are the per-term window filter, the biased diffusion
 * smoother, colour restoration from the grey accumulator, settings reset and argument messages,
 * and the fused filter-and-accumulate pass. Most tests follow the same order. oneTerm sizes and
 * fills the term arrays of a FourierHeSettings, fourierHeScaleTerm turns one term into a
 * fixed-point FourierHeTerm, and only then is a filter run with that term.
 */
#include <gtest/gtest.h>

#include "algorithms/equalise/SxFourierEqualise.h"
#include "algorithms/SyntheticPhoto.h"

#include <cmath>
#include <vector>

namespace
{
    /** Settings for one term with the given half sizes, window filtering. */
    void oneTerm (FourierHeSettings& s, int halfWidth, int halfHeight, int k = 3)
    {
        // Sizing has to come first, because the next lines write the arrays at index k.
        fourierHeSizeTermArrays (s, k);
        s.termCount = k;
        // Only term k gets a coefficient, so the filter output depends on that one term alone.
        s.series[k] = 1.0;
        s.cosWidth[k] = s.sinWidth[k] = halfWidth;
        s.cosHeight[k] = s.sinHeight[k] = halfHeight;
    }

    // Builds repeatable noise from a linear congruential generator, so each seed always gives the
    // same bytes. Each byte is the top 8 bits of the state, because the low bits of this generator
    // cycle quickly.
    std::vector<uint8_t> noiseBytes (int w, int h, uint32_t seed)
    {
        std::vector<uint8_t> v ((size_t) (w * h));

        for (auto& b : v)
        {
            seed = seed * 1664525u + 1013904223u;
            b = (uint8_t) (seed >> 24);
        }

        return v;
    }
}

TEST (EqualiseFields, WindowMeansMatchClampedBoxMeans)
{
    struct Case { int w, h, hw, hh; };
    // The second case has width 2 hw + 2, which leaves two valid window centres per row. The third
    // case makes the window exactly the image, so every pixel clamps to centre (4, 2). The last
    // case, with hw 0, gives a one-column window.
    const Case cases[] = { { 40, 30, 4, 3 }, { 10, 12, 4, 2 } /* 2 hw + 2 = width */, { 9, 5, 4, 2 } /* windows fill the image */,
                           { 64, 48, 0, 1 } };

    for (const auto& c : cases)
        for (bool cosine : { true, false })
        {
            FourierHeSettings s;
            oneTerm (s, c.hw, c.hh);
            FourierHeTerm term;
            fourierHeScaleTerm (s, term, 3, cosine);

            const auto source = noiseBytes (c.w, c.h, (uint32_t) (c.w * 31 + c.hw));
            // The buffer has one spare row and column. The 0x55555555 fill means any pixel the
            // filter leaves unwritten shows up as a large mismatch.
            std::vector<int32_t> buffer ((size_t) ((c.w + 1) * (c.h + 1)), 0x55555555);
            fourierHeWindowFilter (s, source.data(), nullptr, buffer.data(), c.w, c.h, term, c.hw, c.hh);

            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                {
                    // The reference keeps every window inside the image by clamping its centre.
                    // For example, with w 40 and hw 4, pixel x 1 uses centre 4 and averages
                    // columns 0 to 8.
                    const int cx = std::clamp (x, c.hw, c.w - 1 - c.hw), cy = std::clamp (y, c.hh, c.h - 1 - c.hh);
                    double mean = 0.0;

                    for (int yy = cy - c.hh; yy <= cy + c.hh; ++yy)
                        for (int xx = cx - c.hw; xx <= cx + c.hw; ++xx)
                        {
                            // Pixel values are centred on 127.5 before scaling by omega, so 0 to
                            // 255 maps to -127.5 to 127.5.
                            const double angle = term.omega * ((double) source[(size_t) (yy * c.w + xx)] - 127.5);
                            mean += cosine ? std::cos (angle) : std::sin (angle);
                        }

                    mean /= (2.0 * c.hw + 1.0) * (2.0 * c.hh + 1.0);
                    // 8388608 is 2^23, so the filter stores a mean in -1 to 1 as that mean times
                    // 255 times 2^23.
                    const double field = (double) buffer[(size_t) (y * c.w + x)] / (255.0 * 8388608.0);
                    ASSERT_NEAR (field, mean, 2e-3) << c.w << "x" << c.h << " at " << x << "," << y;
                }
        }
}

TEST (EqualiseFields, ConstantImageGivesConstantField)
{
    FourierHeSettings s;
    oneTerm (s, 6, 5);
    FourierHeTerm term;
    fourierHeScaleTerm (s, term, 3, true);

    const int w = 30, h = 20;
    std::vector<uint8_t> source ((size_t) (w * h), 180);
    std::vector<int32_t> buffer ((size_t) ((w + 1) * (h + 1)));
    fourierHeWindowFilter (s, source.data(), nullptr, buffer.data(), w, h, term, 6, 5);

    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ (buffer[(size_t) i], buffer[0]);

    // On a flat image of value 180 every window holds the same value, so the field is cos(omega
    // (180 - 127.5)) everywhere.
    EXPECT_NEAR ((double) buffer[0] / (255.0 * 8388608.0), std::cos (term.omega * 52.5), 1e-4);
}

TEST (EqualiseFields, BiasedDiffusionFollowsTheStencil)
{
    const int w = 7, h = 6;
    const auto source = noiseBytes (w, h, 99);
    const auto horizontal = noiseBytes (w, h, 7), vertical = noiseBytes (w, h, 8);

    FourierHeSettings s;
    // Half sizes of zero are enough here, because the diffusion path does not use the window sizes
    // this test checks.
    oneTerm (s, 0, 0);
    s.biasedDiffusion = 1;
    FourierHeTerm term;
    fourierHeScaleTerm (s, term, 3, false);
    // 32640 is 255 x 128, the scale of the 16-bit field table.
    EXPECT_EQ (term.fieldScale, 32640.0f);

    for (int iterations : { 0, 1, 2, 3 })
    {
        // The buffer is int16 and has one spare row.
        std::vector<int16_t> buffer ((size_t) (w * (h + 1)));
        fourierHeBiasedDiffusion (s, source.data(), buffer.data(), w, h, term, horizontal.data(), vertical.data(), iterations);

        // Reference: plain Jacobi iterations on a copy.
        std::vector<int> field ((size_t) (w * h));

        for (int i = 0; i < w * h; ++i)
            field[(size_t) i] = (int16_t) term.fieldTable[source[(size_t) i]];

        for (int it = 0; it < iterations; ++it)
        {
            // Each pass writes into a copy, so every update reads only the previous pass (a Jacobi
            // step, not an in-place sweep).
            auto next = field;

            // Border pixels are never updated and keep their table values.
            for (int y = 1; y < h - 1; ++y)
                for (int x = 1; x < w - 1; ++x)
                {
                    // The bias arrays are read one pixel to the left of the updated pixel.
                    const int bh = horizontal[(size_t) (y * w + x - 1)], bv = vertical[(size_t) (y * w + x - 1)];
                    auto at = [&] (int xx, int yy) { return field[(size_t) (yy * w + xx)]; };
                    // The centre weight is 1024, the horizontal pair sums to 512 and the vertical
                    // pair to 512, so >> 11 divides by 2048. A bias of 0 puts 511/512 of its
                    // pair's weight on the left or upper neighbour; a bias of 255 puts it on the
                    // right or lower one.
                    next[(size_t) (y * w + x)] = (1024 * at (x, y) + (511 - 2 * bh) * at (x - 1, y) + (2 * bh + 1) * at (x + 1, y)
                                                   + (511 - 2 * bv) * at (x, y - 1) + (2 * bv + 1) * at (x, y + 1)) >> 11;
                }

            field = next;
        }

        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ (buffer[(size_t) i], field[(size_t) i]) << iterations << " iterations, pixel " << i;
    }
}

TEST (EqualiseOutput, GreyAndDarkPixelsBecomeTheEqualisedGrey)
{
    const int modes[] = { -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // The accumulator encodes grey g as g x 128 - 16320, and 16320 is 127.5 x 128. The extra 40 is
    // under 128, so it still truncates to grey 90.
    const int16_t acc = (int16_t) (90 * 128 - 16320 + 40);   // grey 90

    for (int mode : modes)
    {
        uint8_t r = 140, g = 140, b = 140;
        // Every mode from -1 to 9, including those outside 0 to 8, turns a neutral pixel into the
        // equalised grey.
        fourierHeRestoreColour (mode, acc, r, g, b);
        EXPECT_TRUE (r == 90 && g == 90 && b == 90) << mode;

        // A near-black coloured pixel also becomes plain grey in every mode.
        r = 4, g = 1, b = 13;
        fourierHeRestoreColour (mode, acc, r, g, b);
        EXPECT_TRUE (r == 90 && g == 90 && b == 90) << mode;
    }

    // Outside 0..8 a coloured pixel is left as it is; mode 4 is always grey.
    uint8_t r = 200, g = 30, b = 60;
    fourierHeRestoreColour (9, acc, r, g, b);
    EXPECT_TRUE (r == 200 && g == 30 && b == 60);
    fourierHeRestoreColour (4, acc, r, g, b);
    EXPECT_TRUE (r == 90 && g == 90 && b == 90);

    // The accumulator is clamped to the byte range for grey.
    r = g = b = 10;
    // Accumulators far beyond the encoded range clamp to 0 and 255 instead of wrapping.
    fourierHeRestoreColour (1, (int16_t) 30000, r, g, b);
    EXPECT_EQ (r, 255);
    fourierHeRestoreColour (1, (int16_t) -30000, r, g, b);
    EXPECT_EQ (r, 0);
}

TEST (EqualiseOutput, ColourKeepsItsChromaticityWithinTheGamut)
{
    // These weights are the Y row of the sRGB-to-XYZ matrix, so the check uses relative luminance.
    auto luminance = [] (int r, int g, int b) { return 0.212671 * r + 0.71516 * g + 0.072169 * b; };
    // This is the inverse of the accumulator encoding used by the grey test.
    auto accFor = [] (int grey) { return (int16_t) (grey * 128 - 16320); };

    // Within the gamut every chromaticity-keeping mode scales the colour.
    for (int mode : { 0, 1, 2, 3 })
    {
        uint8_t r = 180, g = 120, b = 90;
        fourierHeRestoreColour (mode, accFor (100), r, g, b);
        EXPECT_NEAR (luminance (r, g, b), 100.0, 1.5) << mode;
        EXPECT_NEAR ((double) g / r, 120.0 / 180.0, 0.04) << mode;   // X and Z are truncated
    }

    // A saturated red asked to be much lighter: mode 2 keeps the hue and lowers the
    // target to the gamut's limit, mode 0 keeps the target and moves towards white.
    uint8_t r = 200, g = 20, b = 20;
    fourierHeRestoreColour (2, accFor (150), r, g, b);
    EXPECT_GE (r, 250);
    EXPECT_NEAR ((double) g / r, 0.1, 0.04);
    EXPECT_LT (luminance (r, g, b), 100.0);

    r = 200, g = 20, b = 20;
    fourierHeRestoreColour (0, accFor (150), r, g, b);
    EXPECT_GE (r, 250);
    EXPECT_NEAR (luminance (r, g, b), 150.0, 2.0);
    EXPECT_GT (g, 100);

    r = 200, g = 20, b = 20;
    // A target beyond white saturates every channel in mode 0.
    fourierHeRestoreColour (0, accFor (255) + 100, r, g, b);
    EXPECT_TRUE (r >= 253 && g >= 253 && b >= 253) << (int) r << "," << (int) g << "," << (int) b;   // white up to truncation

    // Starting from the sRGB red primary with a target above 255, the call reports a change,
    // clamps the target to 255 and moves the chromaticity to the D65 white point.
    float x = 0.64f, y = 0.33f;
    int target = 300;
    EXPECT_GT (fourierHeLimitToGamut (x, y, target, true), 0);
    EXPECT_EQ (target, 255);
    EXPECT_FLOAT_EQ (x, 0.3128f);
    EXPECT_FLOAT_EQ (y, 0.329f);

    // The dark-pixel blend of mode 1 pulls a dark colour towards grey; mode 0 does not.
    uint8_t r0 = 60, g0 = 20, b0 = 10, r1 = 60, g1 = 20, b1 = 10;
    fourierHeRestoreColour (0, accFor (30), r0, g0, b0);
    fourierHeRestoreColour (1, accFor (30), r1, g1, b1);
    // The red minus blue spread measures saturation: a smaller spread in mode 1 means the colour
    // moved towards grey.
    EXPECT_LT (r1 - b1, r0 - b0);

    // Hue-scaling modes keep the order of the channels.
    for (int mode : { 5, 6, 7, 8 })
    {
        uint8_t rr = 180, gg = 120, bb = 90;
        fourierHeRestoreColour (mode, accFor (160), rr, gg, bb);
        EXPECT_TRUE (rr >= gg && gg >= bb) << mode;
        // The tolerance is wider here because hue scaling does not hold luminance exactly.
        EXPECT_NEAR (luminance (rr, gg, bb), 160.0, 12.0) << mode;
    }
}

// Diagnostic modes 1 to 4 write one term's field as grey instead of the equalised image, while
// alpha is kept.
TEST (EqualiseOutput, DiagnosticFieldsRenderAsGrey)
{
    SxImageRgbaBytes image (120, 100);
    image.fill (sxPackColour (33, 170, 170, 170));

    for (int mode : { 1, 2, 3, 4 })
    {
        SxImageRgbaBytes work (image);
        auto context = createFourierHeContext (work, work);
        fourierHeDeriveParameters (*context, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
        // The mode is set after fourierHeDeriveParameters and before fourierHeRun.
        context->settings.diagnosticMode = mode;
        ASSERT_TRUE (fourierHeRun (*context));

        // Term n's field of a flat image: cos or sin of omega_n (v - 127.5), -1..1 as 0..255.
        const int n = 45;
        // The omega arithmetic is done in float so it rounds as the library does. 45 is the number
        // of terms the default parameters derive.
        const double omega = (double) ((float) (2 * n - 1) * 3.1415927f / 255.0f * 1.0f * 0.5f);
        // 42.5 is 170 - 127.5. Modes 1 and 2 show the cosine field; modes 3 and 4 show the sine
        // field.
        const double f = mode <= 2 ? std::cos (omega * 42.5) : std::sin (omega * 42.5);
        const int expected = (int) (127.5 + 127.5 * f);

        for (int y = 0; y < work.height; ++y)
            for (int x = 0; x < work.width; ++x)
            {
                const auto p = work.getPixel (x, y);
                ASSERT_NEAR (p.r, expected, 1) << mode;
                ASSERT_EQ (p.r, p.b);
                ASSERT_EQ (p.a, 33);
            }
    }
}

TEST (EqualiseCommandLine, ResetMessageAndRemap)
{
    FourierHeSettings s;
    FourierHeIo io;
    s.io = &io;
    fourierHeSizeTermArrays (s, 12);
    s.passThrough = 0.3f;
    // The reset keeps the io pointer, releases the term arrays and restores the defaults checked
    // below, clearing the pass-through set just above.
    fourierHeResetSettings (s);

    EXPECT_EQ (s.io, &io);
    EXPECT_EQ (s.series, nullptr);
    EXPECT_TRUE (s.verbose && s.windowAddback && s.clearAccumulator);
    EXPECT_FALSE (s.hammingWindow);
    EXPECT_EQ (s.termCount, 240);
    EXPECT_EQ (s.inputOffset, 127.5f);
    EXPECT_EQ (s.passThrough, 0.0f);

    int result = 0;
    // The message gives the argument number and quotes the arguments from that index onward,
    // joined by spaces. result is set to 99.
    const auto message = fourierHeArgumentMessage ("bad value", { "equalise", "-w", "abc", "in.pgm" }, 2, result);
    EXPECT_EQ (result, 99);
    EXPECT_EQ (message, "bad value\nargument number: 2\n\t\"abc in.pgm\"");

    // Only the first three entries are non-zero, so a remapped byte b reads table[b] for b from 0
    // to 2.
    const int32_t table[256] = { 5, 6, 7 };
    const uint8_t in0[3] = { 2, 1, 0 }, in1[3] = { 0, 0, 1 };
    int32_t out0[3], out1[3];
    const uint8_t* inputs[2] = { in0, in1 };
    int32_t* outputs[2] = { out0, out1 };
    // Each of the 2 rows of 3 bytes maps through the table into its own output row: in0[0] = 2
    // gives 7 and in1[2] = 1 gives 6.
    fourierHeRemapRows (table, inputs, outputs, 2, 3);
    EXPECT_EQ (out0[0], 7);
    EXPECT_EQ (out1[2], 6);
}

TEST (EqualiseFields, AccumulatingAsYouSumEqualsFilteringFirst)
{
    struct Case { int w, h, hw, hh; };
    // In the second case the window height 2 x 4 + 1 equals the image height 9.
    const Case cases[] = { { 53, 41, 5, 4 }, { 12, 9, 5, 4 } /* one vertical sum */, { 30, 20, 2, 2 } };

    for (const auto& c : cases)
        for (bool cosine : { true, false })
        {
            FourierHeSettings s;
            oneTerm (s, c.hw, c.hh);
            s.series[3] = 0.7;
            // A non-zero addback together with a coefficient other than 1 makes the combine table
            // non-trivial.
            s.addback[3] = 0.05;
            FourierHeTerm term;
            fourierHeScaleTerm (s, term, 3, cosine);

            const auto source = noiseBytes (c.w, c.h, 5u + (uint32_t) c.w);
            const auto input = noiseBytes (c.w, c.h, 77u);
            int32_t combine[256];
            fourierHeBuildCombineTable (s, term, combine);

            std::vector<int32_t> buffer ((size_t) ((c.w + 1) * (c.h + 1)));
            // Both outputs start at 1234, so the test also checks that the pass adds to what is
            // already there instead of overwriting it.
            std::vector<int16_t> expected ((size_t) (c.w * c.h), 1234), fused (expected);
            fourierHeWindowFilter (s, source.data(), nullptr, buffer.data(), c.w, c.h, term, c.hw, c.hh);

            for (size_t i = 0; i < expected.size(); ++i)
            {
                // The reference takes the high 16 bits of the filtered field, multiplies by the
                // combine entry for the input byte in 64 bits and wraps to 32 bits. It then rounds
                // by adding half of 2^shift before shifting, and adds the result to the int16
                // output with wrap.
                const auto product = (int32_t) (uint32_t) ((int64_t) combine[input[i]] * (int64_t) (buffer[i] >> 16));
                expected[i] = (int16_t) (expected[i] + (int16_t) ((product + (1 << (term.shift - 1))) >> term.shift));
            }

            fourierHeWindowAccumulate (s, source.data(), input.data(), buffer.data(), c.w, c.h, term, c.hw, c.hh, combine, fused.data());
            ASSERT_EQ (fused, expected) << c.w << "x" << c.h << (cosine ? " cos" : " sin");
        }
}
