/*
 * Checks that the random tone curves are 256-entry per-channel tables fixed by their seed, and
 * that a zero third strength leaves blue as the identity. The per-pixel and whole-image forms must
 * give the same words. The brightness and contrast cases pin exact channel results for chosen
 * inputs, with alpha kept.
 */
#include <gtest/gtest.h>

#include "filters/SxRandomTone.h"
#include "EffectsTestImages.h"

using namespace effectstest;

TEST (RandomToneCurves, EndsFixedStrengthZeroIdentityAndRepeatable)
{
    for (int seed : { 1, 2, 77, -5, 123456 })
    {
        std::vector<uint8_t> r, g, b;
        // The red table starts with three stale entries yet must come back with 256, so its
        // contents are replaced rather than appended to.
        r.assign (3, 9);   // emptied first
        buildRandomToneCurves (seed, 1.0f, 2.0f, 0.0f, r, g, b);
        ASSERT_EQ (r.size(), 256u);
        ASSERT_EQ (g.size(), 256u);
        ASSERT_EQ (b.size(), 256u);

        // Red and green keep 0 and 255 at their ends for every seed tried.
        for (const auto* t : { &r, &g })
        {
            EXPECT_EQ ((*t)[0], 0);
            EXPECT_EQ ((*t)[255], 255);
        }

        for (int v = 0; v < 256; ++v)
            EXPECT_EQ (b[(size_t) v], v);

        std::vector<uint8_t> r2, g2, b2;
        // A second call with the same seed must rebuild the same red and green tables.
        buildRandomToneCurves (seed, 1.0f, 2.0f, 0.0f, r2, g2, b2);
        EXPECT_EQ (r, r2);
        EXPECT_EQ (g, g2);
    }

    // Different seeds give different offsets; the largest shift sits at mid-grey.
    std::vector<uint8_t> a1, a2, a3, b1, b2, b3;
    buildRandomToneCurves (1, 1.0f, 1.0f, 1.0f, a1, a2, a3);
    buildRandomToneCurves (2, 1.0f, 1.0f, 1.0f, b1, b2, b3);
    EXPECT_TRUE (a1 != b1 || a2 != b2 || a3 != b3);

    int largest = 0;

    // The largest difference from the identity is expected at index 127.
    for (int v = 0; v < 256; ++v)
        largest = std::max (largest, std::abs ((int) a1[(size_t) v] - v));

    EXPECT_EQ (std::abs ((int) a1[127] - 127), largest);
}

TEST (RandomToneCurves, PixelAndImageFormsAgree)
{
    SxImageRgbaBytes source (23, 17), destination (23, 17);
    paintPattern (source);
    // The destination comes first. Each of its pixels must equal the single-pixel function applied
    // to the source pixel with the same seed and strengths.
    applyRandomToneCurves (destination, source, 42, 0.8f, 0.5f, 1.0f);

    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
        {
            auto p = source.getPixel (x, y);
            pixelRandomToneCurves (p, 42, 0.8f, 0.5f, 1.0f);
            ASSERT_EQ (p.toWord(), destination.getPixel (x, y).toWord());
        }

    // A destination larger than the source reads transparent black beyond it.
    SxImageRgbaBytes larger (25, 17);
    applyRandomToneCurves (larger, source, 42, 0.8f, 0.5f, 1.0f);
    // Column 24 lies past the 23-pixel-wide source.
    EXPECT_EQ (larger.getPixel (24, 3).toWord(), 0u);
}

TEST (BrightnessContrast, PinnedCases)
{
    struct Case { float brightness, contrast; int in, expected; };
    // Brightness -0.5 takes 201 to 100, and contrast 5 gives the same result as 0.99.
    const Case cases[] = {
        { -1.0f, 0.0f, 200, 0 },
        { 1.0f, 0.0f, 13, 255 },
        { 0.0f, 0.0f, 77, 77 },
        { -0.5f, 0.0f, 201, 100 },
        { 0.5f, 0.0f, 100, 177 },      // trunc ((1 - 100/255) x 127.5 + 100)
        { 0.0f, 0.99f, 100, 0 },
        { 0.0f, 0.99f, 160, 255 },
        { 0.0f, 5.0f, 160, 255 },      // limited to 0.99
        { 0.0f, -0.99f, 100, 127 },    // flattened toward the pivot
        { 0.0f, -0.99f, 160, 127 },
        { 0.0f, -0.99f, 255, 255 },    // 0^x keeps the very ends
    };

    for (const auto& c : cases)
    {
        SxImageRgbaBytes image (2, 1);
        image.fill (argb (33, c.in, c.in, c.in));
        brightnessContrastDirect (image, c.brightness, c.contrast);
        // The image is two pixels wide and the second one is read, so the change must reach beyond
        // the first pixel.
        const auto p = image.getPixel (1, 0);
        EXPECT_EQ (p.r, c.expected) << c.brightness << " " << c.contrast << " " << c.in;
        EXPECT_EQ (p.b, c.expected);
        EXPECT_EQ (p.a, 33);
    }
}

TEST (BrightnessContrast, FullBrightnessIsWhiteForEveryValue)
{
    // The float sum falls a hair short of 255 for some inputs; full brightness is white.
    SxImageRgbaBytes image (256, 1);

    for (int v = 0; v < 256; ++v)
        image.setPixel (argb (255, v, (v * 7) & 255, 255 - v), v, 0);

    brightnessContrastDirect (image, 1.0f, 0.0f);

    for (int v = 0; v < 256; ++v)
    {
        const auto p = image.getPixel (v, 0);
        ASSERT_EQ (p.r, 255) << v;
        ASSERT_EQ (p.g, 255) << v;
        ASSERT_EQ (p.b, 255) << v;
    }
}
