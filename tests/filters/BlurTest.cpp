/*
 * Checks the blur filters byte for byte against references built in the test: exact box means,
 * float running sums kept by hand, triangle-weighted passes, direct Gaussian convolution, and
 * per-byte mixes of two blurs. The helpers blurred and mixed build those outputs so each check is
 * one equals call. Further tests cover thread counts, in-place calls, uniform images that must not
 * drift, area rectangles, size mismatches, fractional radii and NaN, negative or huge radii.
 * Images come from randomImage with a fixed seed, so every run compares the same bytes.
 */
#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "filters/SxBlur.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace blurtest;

namespace
{
    // Runs a blur into a new image of the input's size and returns it, so a test can blur and
    // compare in one expression. Any free function with the (source, destination, radius) shape
    // fits, such as boxBlur, fastBlur or stackBlur.
    std::unique_ptr<SxImageRgbaBytes> blurred (const SxImageRgbaBytes& in, float radius,
                                               void (*blur) (const SxImageRgbaBytes&, SxImageRgbaBytes&, float))
    {
        auto out = std::make_unique<SxImageRgbaBytes> (in.width, in.height);
        blur (in, *out, radius);
        return out;
    }

    /** trunc (b x f + a x (1 - f)) per byte, the SxPixel::lerpTowards mix. */
    std::unique_ptr<SxImageRgbaBytes> mixed (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, float f)
    {
        // The output starts as a copy of a. Each pixel is then moved toward b, which is read at
        // a's coordinates, so b must be at least as large as a.
        auto out = std::make_unique<SxImageRgbaBytes> (a, SxImageRgbaBytes::RawCopy {});

        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
            {
                SxPixel& p = out->getLinePointer (y)[x];
                const SxPixel& q = b.getLinePointer (y)[x];
                // The cast truncates. For example, from 100 toward 200 at f = 0.25 gives 200 x
                // 0.25 + 100 x 0.75 = 125.
                auto mix = [f] (uint8_t from, uint8_t to) { return (uint8_t) ((float) to * f + (float) from * (1.0f - f)); };
                // Brace order is a, r, g, b, the field order of SxPixel, so all four channels,
                // alpha included, are mixed the same way.
                p = { mix (p.a, q.a), mix (p.r, q.r), mix (p.g, q.g), mix (p.b, q.b) };
            }

        return out;
    }
}

TEST (Blur, WhiteCentrePixelAtRadiusOne)
{
    SxImageRgbaBytes image (3, 3);
    image.setPixel (0xffffffffu, 1, 1);

    auto out = blurred (image, 1.0f, boxBlur);
    const int expected[3][3] = { { 63, 42, 63 }, { 42, 28, 42 }, { 63, 42, 63 } };

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const auto p = out->getPixel (x, y);
            const auto e = (uint8_t) expected[y][x];
            EXPECT_TRUE (p.a == e && p.r == e && p.g == e && p.b == e) << x << "," << y << " got " << (int) p.r;
        }
}

TEST (Blur, HalfWindowRounding)
{
    // On a 5 x 5 image the centre covers everything only once the half window is 2.
    SxImageRgbaBytes image (5, 5);
    // A white pixel in the corner reaches the centre (2, 2) only when the half window is at least
    // 2. With a half window of 1 the centre's window spans columns and rows 1..3 and misses it.
    image.setPixel (0xffffffffu, 0, 0);

    struct Case { float radius; int centre; };
    // Radii 1.0 and 1.4 keep a half window of 1, while 1.5 and 2.49 reach 2, where all 25 pixels
    // are covered: 255 / 25 = 10.2 -> 10.
    const Case cases[] = { { 0.99f, 0 }, { 1.0f, 0 }, { 1.4f, 0 }, { 1.5f, 255 / 25 }, { 2.49f, 10 } };

    for (auto& c : cases)
    {
        auto out = blurred (image, c.radius, boxBlur);
        EXPECT_EQ (out->getPixel (2, 2).r, c.centre) << c.radius;
    }

    // A radius under 1 gives an exact copy rather than a blur.
    auto copy = blurred (image, 0.99f, boxBlur);
    EXPECT_TRUE (copy->equals (image));
}

TEST (Blur, BoxBlurMatchesExactMeansAtSmallRadii)
{
    auto image = randomImage (23, 17, 1);

    // Half windows 1..5 one by one, then 6, 18 and 30. The last two are wider than the 23 x 17
    // image, so every window is clipped.
    for (int s = 1; s <= 30; s += (s < 6 ? 1 : 12))
    {
        auto out = blurred (*image, (float) s, boxBlur);
        auto exact = exactBoxMean (*image, s);
        EXPECT_TRUE (out->equals (*exact)) << "half window " << s;
    }
}

TEST (Blur, BoxBlurLargeWindowsStayWithinOneOfExact)
{
    // Windows of 281 x 281 pixels: the float sums pass 2^24 and may round.
    auto image = randomImage (320, 300, 2);
    // 281 x 281 = 78961 pixels x 255 = 20135055, which is above 2^24 = 16777216, so a float sum
    // can no longer hold every whole number.
    auto out = blurred (*image, 140.0f, boxBlur);
    auto exact = exactBoxMean (*image, 140);
    EXPECT_LE (maxByteDifference (*out, *exact), 1);
}

TEST (Blur, BoxBlurLargeWindowsFollowTheFloatRunningSums)
{
    // Bytes of 0 and 255 put many window means on whole numbers, where the rounding of
    // float sums above 2^24 decides the truncated byte. The reference keeps the running
    // sums literally: per column the row y + s added and then the row y - s - 1 removed,
    // along the row the column x + s added and then the column x - s - 1 removed.
    const int w = 600, h = 290, s = 140;
    auto image = randomImage (w, h, 1);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            SxPixel& p = image->getLinePointer (y)[x];
            // Every byte becomes 0 or 255. Alpha and red split on the top bit, about half each;
            // green is mostly 255 and blue mostly 0, so the channels reach different sum sizes.
            p = { (uint8_t) (p.a & 0x80 ? 255 : 0), (uint8_t) (p.r & 0x80 ? 255 : 0),
                  (uint8_t) (p.g > 10 ? 255 : 0), (uint8_t) (p.b > 245 ? 255 : 0) };
        }

    SxImageRgbaBytes expected (w, h);
    // One running float sum per column and channel, indexed x * 4 + c, over the rows currently in
    // the vertical window.
    std::vector<float> columns ((size_t) w * 4, 0.0f);
    int rows = 0;

    // A sign of 1 adds row y's bytes to the column sums and -1 takes them out again. It is the
    // same loop either way, so the float rounding is the same on removal as on addition.
    auto addRow = [&] (int y, float sign)
    {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                columns[(size_t) x * 4 + (size_t) c] += sign * (float) byteOf (image->getLinePointer (y)[x], c);
    };

    // Rows 0..s-1 are summed before the first output row. At y = 0 the loop then adds row s,
    // giving the window 0..s. rows counts the rows inside the window, so edge windows are divided
    // by their clipped height.
    for (int y = 0; y < s; ++y, ++rows)
        addRow (y, 1.0f);

    for (int y = 0; y < h; ++y)
    {
        // Adding before removing keeps the window at rows y - s .. y + s. Both steps are skipped
        // where the window runs past the top or bottom.
        if (y + s < h)     { addRow (y + s, 1.0f); ++rows; }
        if (y - s - 1 >= 0) { addRow (y - s - 1, -1.0f); --rows; }

        // The horizontal sum restarts from zero on each row and is primed with columns 0..s-1, in
        // the same add-then-remove order as the vertical pass.
        float run[4] = {};
        int covered = 0;

        for (int x = 0; x < s; ++x, ++covered)
            for (int c = 0; c < 4; ++c)
                run[c] += columns[(size_t) x * 4 + (size_t) c];

        for (int x = 0; x < w; ++x)
        {
            if (x + s < w)      { for (int c = 0; c < 4; ++c) run[c] += columns[(size_t) (x + s) * 4 + (size_t) c]; ++covered; }
            if (x - s - 1 >= 0) { for (int c = 0; c < 4; ++c) run[c] -= columns[(size_t) (x - s - 1) * 4 + (size_t) c]; --covered; }

            uint8_t v[4];
            for (int c = 0; c < 4; ++c)
                v[c] = (uint8_t) (run[c] / (float) (covered * rows));

            expected.getLinePointer (y)[x] = { v[0], v[1], v[2], v[3] };
        }
    }

    auto out = blurred (*image, (float) s, boxBlur);
    EXPECT_TRUE (out->equals (expected));
    // The float-sum result must still be within one byte of the exact integer mean.
    EXPECT_LE (maxByteDifference (*out, *exactBoxMean (*image, s)), 1);
}

TEST (Blur, ThreadsGiveTheSameBytes)
{
    auto image = randomImage (640, 820, 3);

    // Radii 1, 7 and 140 under one thread and under five must give identical bytes. At 140 the
    // window is about half the 640 x 820 image.
    for (float radius : { 1.0f, 7.0f, 140.0f })
    {
        std::unique_ptr<SxImageRgbaBytes> one, many;
        {
            ScopedThreads threads (1);
            one = blurred (*image, radius, boxBlur);
        }
        {
            ScopedThreads threads (5);
            many = blurred (*image, radius, boxBlur);
        }
        EXPECT_TRUE (one->equals (*many)) << radius;
    }
}

TEST (Blur, FastBlurFractionalAndTwoPassForms)
{
    auto image = randomImage (31, 24, 4);
    auto box = [&] (float r) { return blurred (*image, r, boxBlur); };

    // Below 3 a fractional radius mixes the floor and ceiling box blurs.
    EXPECT_TRUE (blurred (*image, 2.25f, fastBlur)->equals (*mixed (*box (2.0f), *box (3.0f), 0.25f)));
    // Below 1 the mix is between the image itself and the box blur of radius 1.
    EXPECT_TRUE (blurred (*image, 0.5f, fastBlur)->equals (*mixed (*image, *box (1.0f), 0.5f)));
    EXPECT_TRUE (blurred (*image, 2.0f, fastBlur)->equals (*box (2.0f)));
    // Radius 2.0 has no fraction and matches the plain box blur, and radius 0 copies the image.
    EXPECT_TRUE (blurred (*image, 0.0f, fastBlur)->equals (*image));

    // From 3 upwards: two box passes at half the radius (3.6 -> 1.8 -> half window 2).
    auto twice = [&] (float r) { auto first = box (r); return blurred (*first, r, boxBlur); };
    // 6 halves to exactly 3, so each of the two passes is a box blur of half window 3.
    EXPECT_TRUE (blurred (*image, 6.0f, fastBlur)->equals (*twice (3.0f)));
    EXPECT_TRUE (blurred (*image, 3.6f, fastBlur)->equals (*twice (2.0f)));
    EXPECT_TRUE (blurred (*image, 4.0f, fastBlur)->equals (*twice (2.0f)));
}

TEST (Blur, FastBlurSmoothBlendsEveryFraction)
{
    auto image = randomImage (29, 26, 5);
    auto fast = [&] (float r) { return blurred (*image, r, fastBlur); };

    // Whole radii need no blend, so the smooth blur equals fastBlur at radii 1, 3 and 8.
    for (float r : { 1.0f, 3.0f, 8.0f })
        EXPECT_TRUE (blurred (*image, r, fastBlurSmooth)->equals (*fast (r))) << r;

    // 7.25 blends fastBlur 7 toward fastBlur 8 by the fraction 0.25, using the same truncating mix
    // as mixed.
    EXPECT_TRUE (blurred (*image, 7.25f, fastBlurSmooth)->equals (*mixed (*fast (7.0f), *fast (8.0f), 0.25f)));

    // An odd floor shares its half window with the ceiling (the blend then runs against
    // the floor's blur itself); an even floor does not.
    EXPECT_TRUE (blurred (*image, 11.6f, fastBlurSmooth)->equals (*mixed (*fast (11.0f), *fast (12.0f), 0.6f)));
    // Floor 8 gives passes of half window 4 and ceiling 9 gives 4.5 -> 5, so the two blurs differ.
    EXPECT_TRUE (blurred (*image, 8.5f, fastBlurSmooth)->equals (*mixed (*fast (8.0f), *fast (9.0f), 0.5f)));
    EXPECT_TRUE (blurred (*image, 0.75f, fastBlurSmooth)->equals (*mixed (*image, *fast (1.0f), 0.75f)));
    // A negative radius copies the image.
    EXPECT_TRUE (blurred (*image, -1.0f, fastBlurSmooth)->equals (*image));
}

TEST (Blur, InPlaceEqualsSeparateDestination)
{
    using Blur = std::function<void (const SxImageRgbaBytes&, SxImageRgbaBytes&)>;
    // One entry per blur path: plain box, fractional fast blur (2.5), two-pass fast blur (5.0),
    // smooth, alpha-weighted, stack and motion. Each is wrapped to one signature so the same loop
    // drives them all.
    const std::pair<const char*, Blur> blurs[] = {
        { "box", [] (auto& s, auto& d) { boxBlur (s, d, 2.0f); } },
        { "fast", [] (auto& s, auto& d) { fastBlur (s, d, 2.5f); } },
        { "fast two pass", [] (auto& s, auto& d) { fastBlur (s, d, 5.0f); } },
        { "smooth", [] (auto& s, auto& d) { fastBlurSmooth (s, d, 4.5f); } },
        { "weighted", [] (auto& s, auto& d) { boxBlurAlphaWeighted (s, d, 2.0f); } },
        { "stack", [] (auto& s, auto& d) { stackBlur (s, d, 3.0f); } },
        { "motion", [] (auto& s, auto& d) { motionBlur (s, d, 4.0f, 0.6f, true); } },
    };

    auto image = randomImage (19, 14, 6);

    for (auto& [name, blur] : blurs)
    {
        SxImageRgbaBytes separate (image->width, image->height);
        blur (*image, separate);

        SxImageRgbaBytes inPlace (*image);
        // Source and destination are the same image here. Each blur must give the same bytes as
        // when its output goes to a separate image, so no path may overwrite pixels before it has
        // read them.
        blur (inPlace, inPlace);
        EXPECT_TRUE (inPlace.equals (separate)) << name;
    }
}

TEST (Blur, UniformImagesStayUniform)
{
    SxImageRgbaBytes colour (21, 13);
    // sxPackColour takes alpha first, so this is an opaque colour with distinct r, g and b.
    colour.fill (sxPackColour (255, 10, 120, 240));

    using Blur = std::function<void (const SxImageRgbaBytes&, SxImageRgbaBytes&)>;
    // The mean of equal values is the value itself, so any drift here would come from the sums or
    // weights, not the input. Radius 300 is far wider than the 21 x 13 image.
    const Blur blurs[] = {
        [] (auto& s, auto& d) { boxBlur (s, d, 3.0f); },
        [] (auto& s, auto& d) { boxBlur (s, d, 300.0f); },
        [] (auto& s, auto& d) { fastBlur (s, d, 1.3f); },
        [] (auto& s, auto& d) { fastBlur (s, d, 9.0f); },
        [] (auto& s, auto& d) { fastBlurSmooth (s, d, 6.7f); },
        [] (auto& s, auto& d) { boxBlurAlphaWeighted (s, d, 4.0f); },
        [] (auto& s, auto& d) { stackBlur (s, d, 5.0f); },
        [] (auto& s, auto& d) { motionBlur (s, d, 6.0f, 2.0f, false); },
    };

    for (size_t i = 0; i < std::size (blurs); ++i)
    {
        SxImageRgbaBytes out (colour.width, colour.height);
        blurs[i] (colour, out);
        EXPECT_TRUE (out.equals (colour)) << "colour blur " << i;
    }

    SxImageAlphaByte alpha (17, 11);
    std::memset (alpha.data, 77, 17 * 11);

    using AlphaBlur = std::function<void (const SxImageAlphaByte&, SxImageAlphaByte&)>;
    // gaussianBlurAlpha works in place, so its entry copies the source into the destination first.
    const AlphaBlur alphaBlurs[] = {
        [] (auto& s, auto& d) { boxBlurAlpha (s, d, 2.0f); },
        [] (auto& s, auto& d) { fastBlurAlpha (s, d, 2.5f); },
        [] (auto& s, auto& d) { fastBlurSmoothAlpha (s, d, 5.5f); },
        [] (auto& s, auto& d) { d.copyFrom (s); gaussianBlurAlpha (d, 3.0f); },
    };

    for (size_t i = 0; i < std::size (alphaBlurs); ++i)
    {
        SxImageAlphaByte out (alpha.width, alpha.height);
        alphaBlurs[i] (alpha, out);
        EXPECT_EQ (std::memcmp (out.data, alpha.data, 17 * 11), 0) << "alpha blur " << i;
    }

    GrayFloatImage grey (9, 8);
    std::fill (grey.pixels, grey.pixels + 72, 0.5f);

    for (int i = 0; i < 2; ++i)
    {
        GrayFloatImage out (9, 8);
        (i == 0 ? boxBlurGrayFloat : cosineBlurGrayFloat) (grey, out, 3.0f, nullptr);
        EXPECT_TRUE (std::all_of (out.pixels, out.pixels + 72, [] (float v) { return v == 0.5f; })) << "grey blur " << i;
    }

    Gray16Image sixteen;
    sixteen.width = 9; sixteen.height = 8;
    sixteen.pixels.assign (72, 40000);
    Gray16Image out16;
    out16.width = 9; out16.height = 8;
    out16.pixels.assign (72, 0);
    // 40000 in 16-bit samples must come back unchanged from the integer box blur.
    boxBlurGray16 (sixteen, out16, 2.0f);
    EXPECT_EQ (out16.pixels, sixteen.pixels);
}

TEST (Blur, AlphaBoxBlurWithAreaWritesOnlyTheArea)
{
    auto source = randomAlpha (9, 7, 7);
    SxImageAlphaByte whole (9, 7);
    boxBlurAlpha (*source, whole, 2.0f);

    SxImageAlphaByte part (9, 7);
    // The destination is filled with 200 so that any pixel written outside the area shows up.
    std::memset (part.data, 200, 63);
    const SxRect area (2.6f, 1.2f, 5.9f, 30.0f);   // columns 2..5, rows 1..6
    boxBlurAlpha (*source, part, 2.0f, &area);

    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            // The area's rows run from 1 to its 30, clipped to the image's last row 6, so only x
            // and the top edge decide what is inside.
            const bool inside = x >= 2 && x <= 5 && y >= 1;
            EXPECT_EQ (part.getValue (x, y), inside ? whole.getValue (x, y) : 200) << x << "," << y;
        }

    // The alpha twin agrees with the colour blur on every channel.
    SxImageRgbaBytes asColour (9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const uint8_t v = source->getValue (x, y);
            asColour.getLinePointer (y)[x] = { v, v, v, v };
        }

    auto colourBlur = blurred (asColour, 2.0f, boxBlur);

    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ (colourBlur->getPixel (x, y).g, whole.getValue (x, y));
}

TEST (Blur, AlphaFractionalBlurUsesAlphaBlend)
{
    auto source = randomAlpha (15, 12, 8);
    SxImageAlphaByte lower (15, 12), upper (15, 12), out (15, 12);
    boxBlurAlpha (*source, lower, 2.0f);
    boxBlurAlpha (*source, upper, 3.0f);
    // blendAlphaImages writes into its first image, so lower now holds box 2 moved toward box 3 by
    // 0.25. That is what fastBlurAlpha must produce at radius 2.25.
    blendAlphaImages (lower, upper, 0.25f);
    fastBlurAlpha (*source, out, 2.25f);
    EXPECT_EQ (std::memcmp (out.data, lower.data, 15 * 12), 0);
}

TEST (Blur, BlendAlphaImages)
{
    struct Case { uint8_t d, o; float amount; uint8_t expected; };
    // The destination moves toward the other image by the amount and is truncated. For example, 0
    // toward 255 at 0.5 gives 127.5 -> 127, and 100 toward 200 at 0.25 gives 125. An amount of 0
    // keeps the destination and 1 takes the other image's value.
    const Case cases[] = { { 0, 255, 0.5f, 127 }, { 255, 0, 0.5f, 127 }, { 90, 10, 0.0f, 90 },
                           { 90, 10, 1.0f, 10 }, { 100, 200, 0.25f, 125 } };

    for (auto& c : cases)
    {
        SxImageAlphaByte d (1, 1), o (1, 1);
        d.data[0] = c.d;
        o.data[0] = c.o;
        blendAlphaImages (d, o, c.amount);
        EXPECT_EQ (d.data[0], c.expected) << (int) c.d << " " << (int) c.o << " " << c.amount;
    }

    // A smaller other image cannot cover the destination: nothing happens.
    SxImageAlphaByte d (3, 3), small (2, 3);
    std::memset (d.data, 9, 9);
    std::memset (small.data, 200, 6);
    blendAlphaImages (d, small, 1.0f);
    // Checking the last pixel, column 2, which lies past the narrower image's columns.
    EXPECT_EQ (d.data[8], 9);
}

TEST (Blur, GaussianCurve)
{
    int half = -1;
    // half is an output argument, and -1 makes sure it is actually written.
    const auto curve = makeGaussianCurve (1.0, half);
    EXPECT_EQ (half, 4);
    // The values equal 255 x exp (-x^2 / 2) truncated, for sigma 1: 154.6 -> 154, 34.5 -> 34, 2.8
    // -> 2, 0.09 -> 0. The half width of 4 is ceil (sqrt (2 ln 255)) = ceil (3.33).
    EXPECT_EQ (curve, (std::vector<int> { 0, 2, 34, 154, 255, 154, 34, 2, 0 }));

    const auto wide = makeGaussianCurve (3.0, half);
    EXPECT_EQ ((int) wide.size(), 2 * half + 1);
    EXPECT_EQ (half, 10);   // ceil (sqrt (18 ln 255)) = ceil (9.99)
}

TEST (Blur, GaussianAlphaMatchesDirectConvolution)
{
    auto image = randomAlpha (23, 19, 9);
    // Runs of equal values exercise the run-length path.
    for (int x = 3; x < 15; ++x)
        image->getLinePointer (5)[x] = 180;

    for (float radius : { 0.6f, 2.0f, 7.5f })
    {
        SxImageAlphaByte expected (*image);
        // The reference picks sigma so that the curve's half width comes out as ceil (r). For
        // radius 2.0, r = 3.7 and the half width is 4.
        const double r = std::abs (radius * 1.35) + 1.0;
        int half = 0;
        const auto curve = makeGaussianCurve (std::sqrt (r * r / (-2.0 * std::log (1.0 / 255.0))), half);
        int64_t total = 0;
        for (int v : curve) total += v;

        // A one-dimensional integer convolution. Indices past either end are clamped, so edge
        // values repeat, and the weighted sum is divided by the curve total with truncation.
        auto convolve = [&] (std::vector<int> line)
        {
            std::vector<int> out (line.size());
            const int n = (int) line.size();
            for (int p = 0; p < n; ++p)
            {
                int64_t sum = 0;
                for (int i = -half; i <= half; ++i)
                    sum += (int64_t) curve[(size_t) (i + half)] * line[(size_t) std::min (std::max (p + i, 0), n - 1)];
                out[(size_t) p] = (int) (sum / total);
            }
            return out;
        };

        // Columns first, each result stored as a byte, then rows. That is the order and per-pass
        // truncation the blur must match.
        for (int x = 0; x < expected.width; ++x)
        {
            std::vector<int> column;
            for (int y = 0; y < expected.height; ++y) column.push_back (expected.getValue (x, y));
            column = convolve (column);
            for (int y = 0; y < expected.height; ++y) expected.getLinePointer (y)[x] = (uint8_t) column[(size_t) y];
        }

        for (int y = 0; y < expected.height; ++y)
        {
            std::vector<int> row (expected.getLinePointer (y), expected.getLinePointer (y) + expected.width);
            row = convolve (row);
            for (int x = 0; x < expected.width; ++x) expected.getLinePointer (y)[x] = (uint8_t) row[(size_t) x];
        }

        SxImageAlphaByte out (*image);
        gaussianBlurAlpha (out, radius);
        EXPECT_EQ (std::memcmp (out.data, expected.data, (size_t) (23 * 19)), 0) << radius;
    }

    SxImageAlphaByte untouched (*image);
    // Radius 0 must leave the alpha image exactly as it was.
    gaussianBlurAlpha (untouched, 0.0f);
    EXPECT_EQ (std::memcmp (untouched.data, image->data, (size_t) (23 * 19)), 0);
}

TEST (Blur, AlphaWeightedBoxBlur)
{
    // Opaque red beside a transparent pixel with a stray colour: the colour stays red.
    SxImageRgbaBytes image (2, 1);
    image.setPixel (sxPackColour (255, 255, 0, 0), 0, 0);
    image.setPixel (sxPackColour (0, 0, 250, 250), 1, 0);
    SxImageRgbaBytes out (2, 1);
    boxBlurAlphaWeighted (image, out, 1.0f);
    // With radius 1 each pixel averages both pixels. Alpha is (255 + 0) / 2 = 127, while the
    // colour is weighted by alpha: red (255 x 255 + 0 x 0) / 255 = 255 and green (0 x 255 + 250 x
    // 0) / 255 = 0. The transparent pixel's stray colour therefore never shows.
    EXPECT_EQ (out.getPixel (0, 0).toWord(), sxPackColour (127, 255, 0, 0));
    EXPECT_EQ (out.getPixel (1, 0).toWord(), sxPackColour (127, 255, 0, 0));

    SxImageRgbaBytes clear (4, 3);
    clear.fill (sxPackColour (0, 90, 90, 90));
    SxImageRgbaBytes clearOut (4, 3);
    clearOut.fill (0xffffffffu);
    boxBlurAlphaWeighted (clear, clearOut, 2.0f);
    // All weights are zero, and the result is a zero word, not the 90 colour and not the old fill.
    EXPECT_EQ (clearOut.getPixel (2, 1).toWord(), 0u);
}

TEST (Blur, StackBlurMatchesTriangleWeights)
{
    auto image = randomImage (13, 9, 10);

    // Radii 1..4. The blur is passed r + 0.7, which must act as radius r.
    for (int r = 1; r <= 4; ++r)
    {
        // Horizontal then vertical, each truncated, edges repeated.
        auto pass = [r] (const SxImageRgbaBytes& in, bool horizontal)
        {
            auto out = std::make_unique<SxImageRgbaBytes> (in.width, in.height);
            for (int y = 0; y < in.height; ++y)
                for (int x = 0; x < in.width; ++x)
                {
                    uint8_t v[4];
                    for (int c = 0; c < 4; ++c)
                    {
                        int64_t sum = 0;
                        for (int i = -r; i <= r; ++i)
                        {
                            const int px = horizontal ? std::min (std::max (x + i, 0), in.width - 1) : x;
                            const int py = horizontal ? y : std::min (std::max (y + i, 0), in.height - 1);
                            // Triangle weights r + 1 - |i| sum to (r + 1)^2. For r = 2 that is 1,
                            // 2, 3, 2, 1 = 9.
                            sum += (r + 1 - std::abs (i)) * byteOf (in.getLinePointer (py)[px], c);
                        }
                        v[c] = (uint8_t) (sum / ((r + 1) * (r + 1)));
                    }
                    out->getLinePointer (y)[x] = { v[0], v[1], v[2], v[3] };
                }
            return out;
        };

        auto expected = pass (*pass (*image, true), false);
        auto out = blurred (*image, (float) r + 0.7f, stackBlur);
        EXPECT_TRUE (out->equals (*expected)) << r;
    }
}

TEST (Blur, MotionBlurAlongARow)
{
    // Opaque greys 0, 30, 60, ... along one row; length 3 at angle 0 averages x, x + 1, x + 2.
    SxImageRgbaBytes image (6, 1);
    for (int x = 0; x < 6; ++x)
        image.setPixel (sxPackColour (255, (uint8_t) (30 * x), 0, 0), x, 0);

    SxImageRgbaBytes forward (6, 1), both (6, 1);
    motionBlur (image, forward, 3.0f, 0.0f, false);
    motionBlur (image, both, 3.0f, 0.0f, true);

    const int expectedForward[] = { 30, 60, 90, 120, 135, 150 };   // the walk stops at the edge
    // Both directions count the pixel once per walk and average only the samples inside the row.
    // At x = 1 that is 0 + 30 + 30 + 60 + 90 = 210 over 5 = 42. At x = 5 it is 90 + 120 + 150 +
    // 150 = 510 over 4 = 127.
    const int expectedBoth[] = { 22, 42, 60, 90, 108, 127 };   // the pixel counts twice

    for (int x = 0; x < 6; ++x)
    {
        EXPECT_EQ (forward.getPixel (x, 0).r, expectedForward[x]) << x;
        EXPECT_EQ (both.getPixel (x, 0).r, expectedBoth[x]) << x;
        EXPECT_EQ (both.getPixel (x, 0).a, 255);
    }
}

TEST (Blur, MismatchedSizesAreLeftAlone)
{
    auto image = randomImage (8, 8, 11);
    SxImageRgbaBytes other (7, 8);
    other.fill (0x12345678u);
    SxImageRgbaBytes expected (other);

    // The destination is one column narrower than the source. Stack and motion blur must then
    // leave it untouched.
    stackBlur (*image, other, 2.0f);
    EXPECT_TRUE (other.equals (expected));
    motionBlur (*image, other, 3.0f, 1.0f, true);
    EXPECT_TRUE (other.equals (expected));
}

TEST (Blur, GreyFloatAndSixteenBitBlurs)
{
    GrayFloatImage grey (5, 4);
    grey.pixels[0] = 1.0f;

    // The half window is at least 1, so even a tiny radius averages 3 x 3 (2 x 2 at the corner).
    GrayFloatImage out (5, 4);
    // pixels[0] is the corner: 2 x 2 = 4 samples give 0.25. pixels[6] is (1, 1), the interior,
    // with 9 samples. pixels[2] is (2, 0), whose window of columns 1..3 misses the white pixel.
    boxBlurGrayFloat (grey, out, 0.1f);
    EXPECT_FLOAT_EQ (out.pixels[0], 0.25f);
    EXPECT_FLOAT_EQ (out.pixels[6], 1.0f / 9.0f);
    EXPECT_FLOAT_EQ (out.pixels[2], 0.0f);

    // The area is limited to the image.
    GrayFloatImage part (5, 4);
    std::fill (part.pixels, part.pixels + 20, -1.0f);
    // The rectangle lies mostly above and left of the image and is clipped down to pixel (0, 0).
    // That pixel is written and its neighbour keeps -1.
    const SxRect area (-4.0f, -4.0f, 0.0f, 0.0f);
    boxBlurGrayFloat (grey, part, 1.0f, &area);
    EXPECT_FLOAT_EQ (part.pixels[0], 0.25f);
    EXPECT_FLOAT_EQ (part.pixels[1], -1.0f);

    // Raised-cosine window: w(k) = (cos (pi k / (c + 1)) + 1) / 2.
    GrayFloatImage cosine (5, 4);
    cosineBlurGrayFloat (grey, cosine, 1.0f);
    const float w1 = (float) ((std::cos (3.141592 / 2.0) + 1.0) / 2.0);   // 0.5
    // At the corner the window per axis has weights 1 and w1, normalised by their sum. Pixel (0,
    // 0) gets 1 / 1.5^2 = 0.444, and (1, 1) sees the white pixel at distance 1 on both axes: 0.25
    // / 2^2 = 0.0625.
    EXPECT_NEAR (cosine.pixels[0], 1.0f / ((1.0f + w1) * (1.0f + w1)), 1e-6f);
    EXPECT_NEAR (cosine.pixels[6], w1 * w1 / ((1.0f + 2 * w1) * (1.0f + 2 * w1)), 1e-6f);

    Gray16Image sixteen;
    sixteen.width = 3; sixteen.height = 1;
    sixteen.pixels = { 65535, 0, 1000 };
    Gray16Image out16;
    out16.width = 3; out16.height = 1;
    out16.pixels.assign (3, 7);
    boxBlurGray16 (sixteen, out16, 1.0f);
    // Clipped integer means: (65535 + 0) / 2 = 32767, 66535 / 3 = 22178.3 -> 22178, and 1000 / 2 =
    // 500.
    EXPECT_EQ (out16.pixels, (std::vector<uint16_t> { 32767, 22178, 500 }));
    // Unlike the grey float blur above, a radius of 0.5 here copies rather than using a half
    // window of 1.
    boxBlurGray16 (sixteen, out16, 0.5f);
    EXPECT_EQ (out16.pixels, sixteen.pixels);
}

TEST (Blur, AreaSpansOfVeryWideImagesEndAtTheLastColumn)
{
    // (float) (w - 1) is w once w passes 2^24; guard values follow the destination's row.
    // Only the tail is read and written, so only the tail needs values.
    const int w = (1 << 24) + 40;
    std::unique_ptr<float[]> in (new float[(size_t) w]), out (new float[(size_t) w + 4]);
    std::fill (in.get() + w - 16, in.get() + w, 0.5f);
    std::fill (out.get() + w - 16, out.get() + w + 4, -7.0f);

    GrayFloatImage source (in.get(), w, 1), destination (out.get(), w, 1);
    // Columns w - 8 .. w - 1. The window at w - 8 reads w - 9, which holds 0.5, so every written
    // value is 0.5.
    const SxRect tail ((float) (w - 8), 0.0f, (float) (w - 1), 0.0f);
    boxBlurGrayFloat (source, destination, 1.0f, &tail);

    EXPECT_EQ (out[(size_t) w - 1], 0.5f);
    // w - 9 lies outside the area and keeps its guard, as do the four floats past the row's end.
    EXPECT_EQ (out[(size_t) w - 9], -7.0f);
    EXPECT_TRUE (std::all_of (out.get() + w, out.get() + w + 4, [] (float v) { return v == -7.0f; }));
}

TEST (Blur, GreyImageCopies)
{
    GrayFloatImage a (3, 2);
    a.pixels[5] = 0.75f;
    GrayFloatImage b (a);
    // The copy owns its own pixel buffer and does not share a's.
    EXPECT_TRUE (b.ownsPixels);
    EXPECT_EQ (b.pixels[5], 0.75f);
    EXPECT_NE (a.pixels, b.pixels);

    Gray16Image big, small;
    big.width = 3; big.height = 2; big.pixels = { 1, 2, 3, 4, 5, 6 };
    small.width = 2; small.height = 2; small.pixels = { 0, 0, 0, 0 };
    // The copy fills only the destination's 2 x 2 extent. It reads the first two columns of each
    // of big's rows, giving 1, 2 and then 4, 5.
    copyGray16Image (small, big);
    EXPECT_EQ (small.pixels, (std::vector<uint16_t> { 1, 2, 4, 5 }));
}

TEST (Blur, AlphaFromFloatImage)
{
    float values[] = { 0.0f, 0.5f, 1.0f, 2.0f, -1.0f, 0.002f };
    GrayFloatImage grey (values, 6, 1);
    // Values are scaled by 255, truncated and clamped: 0.5 -> 127.5 -> 127, 2 -> 255, -1 -> 0,
    // 0.002 -> 0.51 -> 0.
    const int expected[] = { 0, 127, 255, 255, 0, 0 };

    // Same size and a larger alpha image (only the common area is written) agree.
    for (int width : { 6, 8 })
    {
        SxImageAlphaByte alpha (width, 1);
        std::memset (alpha.data, 9, (size_t) width);
        alpha.setFromFloatImage (grey);

        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (alpha.data[x], expected[x]) << width << " " << x;

        if (width == 8)
        {
            EXPECT_EQ (alpha.data[7], 9);
        }
    }
}

TEST (Blur, HostileArgumentsNeverCrash)
{
    auto image = randomImage (12, 9, 12);
    // NaN, negative, huge and infinite radii. These calls make no checks on output, only that
    // every blur returns.
    const float radii[] = { std::nanf (""), -3.0f, 1.0e30f, std::numeric_limits<float>::infinity() };

    for (float radius : radii)
    {
        // Destinations smaller, equal and larger than the source.
        for (int w : { 7, 12, 15 })
        {
            SxImageRgbaBytes out (w, 9);
            boxBlur (*image, out, radius);
            fastBlur (*image, out, radius);
            fastBlurSmooth (*image, out, radius);
            boxBlurAlphaWeighted (*image, out, radius);
            stackBlur (*image, out, radius);
            motionBlur (*image, out, radius, radius, true);
        }

        SxImageAlphaByte alpha (12, 9);
        const SxRect nanArea (std::nanf (""), 0.0f, 5.0f, 5.0f);
        // The area's NaN left edge and the aliased source and destination go through the alpha
        // paths together.
        boxBlurAlpha (alpha, alpha, radius, &nanArea);
        fastBlurSmoothAlpha (alpha, alpha, radius);
        gaussianBlurAlpha (alpha, radius);
        blendAlphaImages (alpha, alpha, radius);

        GrayFloatImage grey (6, 5);
        boxBlurGrayFloat (grey, grey, radius);
        cosineBlurGrayFloat (grey, grey, radius);
    }

    // A huge radius covers the whole extent: every pixel is the image mean.
    SxImageRgbaBytes whole (12, 9);
    boxBlur (*image, whole, 1.0e30f);
    // With a half window of 12 the window covers the whole 12 x 9 image, the same result a radius
    // of 1e30 must give.
    auto exact = exactBoxMean (*image, 12);
    EXPECT_TRUE (whole.equals (*exact));

    // NaN and negative radii copy.
    SxImageRgbaBytes copied (12, 9);
    boxBlur (*image, copied, std::nanf (""));
    EXPECT_TRUE (copied.equals (*image));
}

TEST (Blur, LargerDestinationGetsTheCommonExtentOnly)
{
    auto image = randomImage (10, 8, 13);

    // Single box passes (and their blend) cover the common extent; the two-pass form
    // blurs the whole destination in its second pass, so it is not part of this rule.
    for (float radius : { 0.5f, 2.0f, 2.25f })
    {
        SxImageRgbaBytes same (10, 8), larger (13, 8);
        larger.fill (0x11223344u);
        fastBlur (*image, same, radius);
        // Columns 10..12 of the wider destination must keep the fill, while columns 0..9 match the
        // same-size result.
        fastBlur (*image, larger, radius);

        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ (larger.getPixel (x, y).toWord(), x < 10 ? same.getPixel (x, y).toWord() : 0x11223344u)
                    << radius << " " << x << "," << y;
    }
}
