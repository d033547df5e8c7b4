#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "filters/SxBlur.h"
#include "filters/SxUnsharpMask.h"

#include <cmath>
#include <limits>

using namespace blurtest;

// Bands on several threads start from window sums built in other ways than one band
// running down the image: from pieces of rows summed once and shared, or (two passes at
// once) from a ring of first-pass rows made per band. Every shape where a band start or a
// window edge could fall wrongly: images smaller than the window, bands shorter than the
// half window, bands of a single row, windows just over a band, and very tall windows.
TEST (BlurBands, EveryBandLayoutGivesTheOneBandBytes)
{
    struct Case { int w, h, s; };

    const Case cases[] = {
        { 3, 2, 1 }, { 1, 1, 4 }, { 7, 5, 30 },        // one band, windows past the image
        { 160, 3300, 1 }, { 160, 3300, 50 },            // eight tall bands, small windows
        { 160, 3300, 205 }, { 160, 3300, 600 },         // windows about a band, and several bands tall
        { 160, 3300, 3400 },                            // the window covers the whole image
        { 2000, 270, 100 }, { 2000, 270, 17 },          // bands of 33 rows, half windows past them
        { 70000, 3, 2 }, { 44000, 5, 1 },               // bands of a row or two
        { 41, 3203, 770 }                               // an odd band split, windows of most of the image
    };

    for (const auto& c : cases)
    {
        auto image = randomImage (c.w, c.h, (uint64_t) (c.w * 7 + c.h + c.s));

        auto render = [&] (int threads, auto&& operation)
        {
            ScopedThreads scoped (threads);
            auto out = std::make_unique<SxImageRgbaBytes> (c.w, c.h);
            operation (*out);
            return out;
        };

        auto box = [&] (SxImageRgbaBytes& out) { boxBlur (*image, out, (float) c.s); };
        auto fast = [&] (SxImageRgbaBytes& out) { fastBlur (*image, out, 2.0f * (float) c.s + 0.5f); };
        auto sharpen = [&] (SxImageRgbaBytes& out) { fastUnsharpMask (out, *image, (double) c.s / 1.75, 0.8); };
        // An odd floor radius: the blend with the ceiling's blur runs on each finished row.
        auto smooth = [&] (SxImageRgbaBytes& out) { fastBlurSmooth (*image, out, 2.0f * (float) c.s + 1.6f); };

        const auto where = ::testing::Message() << c.w << " x " << c.h << " half window " << c.s;

        const auto oneBandBox = render (1, box);
        const auto oneBandFast = render (1, fast);
        EXPECT_TRUE (render (8, box)->equals (*oneBandBox)) << where;
        EXPECT_TRUE (render (3, box)->equals (*oneBandBox)) << where;
        EXPECT_TRUE (render (8, fast)->equals (*oneBandFast)) << where;
        EXPECT_TRUE (render (8, sharpen)->equals (*render (1, sharpen))) << where;
        EXPECT_TRUE (render (8, smooth)->equals (*render (1, smooth))) << where;

        // Two passes at once equal the two box passes one after the other (from a half
        // window of 2: below a radius of 3 the fast blur is one box pass).
        if (c.s < 2)
            continue;

        auto twice = [&] (SxImageRgbaBytes& out)
        {
            SxImageRgbaBytes first (c.w, c.h);
            boxBlur (*image, first, (float) c.s + 0.25f);
            boxBlur (first, out, (float) c.s + 0.25f);
        };

        EXPECT_TRUE (oneBandFast->equals (*render (8, twice))) << where;
    }
}

// The unsharp mask's bytes follow the double arithmetic of the plain formula against the
// blurred byte on a banded image, at amounts that push values past both limits and at
// amounts that are not numbers at all.
TEST (BlurBands, UnsharpBytesKeepTheFormulaAtExtremeAmounts)
{
    const int w = 300, h = 700;
    auto image = randomImage (w, h, 91);
    SxImageRgbaBytes blur (w, h);
    boxBlur (*image, blur, (float) (9.0 * 1.75));

    for (const double amount : { 0.45, 3.0, -2.5, 1e9, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN() })
    {
        SxImageRgbaBytes out (w, h);
        fastUnsharpMask (out, *image, 9.0, amount);
        int wrong = 0;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const int s = byteOf (image->getPixel (x, y), c), b = byteOf (blur.getPixel (x, y), c);
                    const double v = (double) s + (double) (s - b) * amount;
                    const int expected = (int) (uint8_t) std::max (0.0, std::min (255.0, v));
                    wrong += byteOf (out.getPixel (x, y), c) != expected ? 1 : 0;
                }

        EXPECT_EQ (wrong, 0) << amount;
    }
}

// The smooth blur made a chunk at a time from an image that is its own source: every
// chunk's rows are the blur's, whatever the chunk owner then writes over the source rows
// it was handed (here garbage), for whole radii, odd floors (one blur moved toward
// itself) and even floors (two blurs blended), one band and several.
TEST (BlurBands, SmoothBlurInChunksSurvivesHandedOnRowsBeingOverwritten)
{
    struct Case { int w, h; float radius; int threads, chunkRows; };

    const Case cases[] = {
        { 40, 30, 9.0f, 1, 7 },         // one band, a whole radius, a last short chunk
        { 40, 30, 9.4f, 1, 1 },         // one band, odd floor, chunks of a row
        { 40, 5, 20.0f, 1, 2 },         // rows fewer than a window: all first-pass rows made up front
        { 40, 9, 14.5f, 1, 3 },         // the same with two blurs
        { 160, 3300, 20.3f, 8, 23 },    // eight bands, even floor: two blurs
        { 160, 3300, 21.6f, 8, 23 },    // odd floor
        { 160, 3300, 64.0f, 3, 5 },     // a whole radius, an odd band split
        { 160, 3300, 41.25f, 8, 500 },  // chunks longer than a band
        { 160, 3300, 100.5f, 8, 1 },    // windows nearly the bands' limit, chunks of a row
    };

    for (const auto& c : cases)
    {
        const auto where = ::testing::Message() << c.w << " x " << c.h << " radius " << c.radius
                                                << " threads " << c.threads << " chunk " << c.chunkRows;
        ScopedThreads scoped (c.threads);
        auto source = randomImage (c.w, c.h, (uint64_t) (c.w + c.h * 3 + c.chunkRows));

        SxImageRgbaBytes expected (c.w, c.h);
        fastBlurSmooth (*source, expected, c.radius);

        std::unique_ptr<SxImageRgbaBytes> image (source->createCopy());
        SxImageRgbaBytes result (c.w, c.h);
        std::vector<int> handed ((size_t) c.h, 0);
        bool chunksFit = true;

        const bool made = fastBlurSmoothInChunks (*image, c.radius, c.chunkRows, [&] (int c0, int c1, const SxPixel* rows)
        {
            chunksFit = chunksFit && c1 > c0 && c1 - c0 <= c.chunkRows;
            std::memcpy (result.getLinePointer (c0), rows, (size_t) (c1 - c0) * (size_t) c.w * sizeof (SxPixel));
            std::memset (image->getLinePointer (c0), 0xa5, (size_t) (c1 - c0) * (size_t) c.w * sizeof (SxPixel));

            for (int y = c0; y < c1; ++y)
                ++handed[(size_t) y];
        });

        ASSERT_TRUE (made) << where;
        EXPECT_TRUE (chunksFit) << where;
        EXPECT_EQ (std::count (handed.begin(), handed.end(), 1), c.h) << where;
        EXPECT_TRUE (result.equals (expected)) << where;
    }

    // Where the blur is a copy or one small box, or the windows are too tall for the
    // bands, nothing is called and the caller blurs another way.
    ScopedThreads eight (8);
    auto image = randomImage (160, 3300, 5);
    int calls = 0;
    const auto count = [&calls] (int, int, const SxPixel*) { ++calls; };

    EXPECT_FALSE (fastBlurSmoothInChunks (*image, 0.0f, 8, count));
    EXPECT_FALSE (fastBlurSmoothInChunks (*image, 2.5f, 8, count));
    EXPECT_FALSE (fastBlurSmoothInChunks (*image, 420.0f, 8, count));
    EXPECT_EQ (calls, 0);
}
