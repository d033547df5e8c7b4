/*
 * Checks the integer colour converters against hand-worked values, checks round trips over a
 * sampled RGB grid, and checks the pixel, row and column copy helpers on a small random image.
 * Every converter rewrites its int arguments in place. convert wraps the three-argument ones into
 * a value-in, value-out call, so cases can be listed as tables and nested for round trips. CMYK
 * takes a fourth argument that goes in as a pullout and comes back as black.
 */
#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "filters/SxColourConversions.h"

#include <array>

using namespace blurtest;

namespace
{
    using Triple = std::array<int, 3>;

    // The triple is taken by value, so the function's in-place edits never reach the caller's
    // table.
    Triple convert (void (*fn) (int&, int&, int&), Triple in)
    {
        fn (in[0], in[1], in[2]);
        return in;
    }
}

TEST (ColourConversion, WorkedValues)
{
    struct Case { const char* name; void (*fn) (int&, int&, int&); Triple in, out; };
    // In the HSV results the third value is the largest channel and saturation is 255 whenever the
    // smallest channel is 0: green (0, 128, 0) gives (120, 255, 128).
    const Case cases[] = {
        { "hsv red",     rgbToHsvInt, { 255, 0, 0 },     { 0, 255, 255 } },
        { "hsv blue",    rgbToHsvInt, { 0, 0, 255 },     { 240, 255, 255 } },
        { "hsv black",   rgbToHsvInt, { 0, 0, 0 },       { 0, 0, 0 } },
        { "hsv green",   rgbToHsvInt, { 0, 128, 0 },     { 120, 255, 128 } },
        { "hsv wraps",   rgbToHsvInt, { 255, 0, 1 },     { 0, 255, 255 } },    // 359.76 rounds to 360 -> 0
        { "hsv grey",    hsvToRgbInt, { 0, 0, 200 },     { 200, 200, 200 } },
        { "hsv to red",  hsvToRgbInt, { 0, 255, 255 },   { 255, 0, 0 } },
        { "hsv 360",     hsvToRgbInt, { 360, 255, 255 }, { 255, 0, 0 } },
        { "hsv sector",  hsvToRgbInt, { 720, 255, 255 }, { 720, 255, 255 } },  // outside 0..5: left as passed
        { "hsl red",     rgbToHslInt, { 255, 0, 0 },     { 0, 255, 128 } },
        { "hsl grey",    rgbToHslInt, { 90, 90, 90 },    { 0, 0, 90 } },
        { "hsl dark",    rgbToHslInt, { 0, 0, 100 },     { 240, 255, 50 } },
        { "hsl flat",    hslToRgbInt, { 77, 0, 123 },    { 123, 123, 123 } },
        { "hsl to red",  hslToRgbInt, { 0, 255, 128 },   { 255, 1, 1 } },
        { "hsl to blue", hslToRgbInt, { 240, 255, 50 },  { 0, 0, 100 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (convert (c.fn, c.in), c.out) << c.name;

    // Lightness is the rounded mean of the largest and smallest channel: (255 + 0) / 2 = 127.5
    // gives 128, and (10 + 30) / 2 gives 20.
    EXPECT_EQ (rgbToLightnessInt (255, 0, 0), 128);
    EXPECT_EQ (rgbToLightnessInt (10, 20, 30), 20);
    EXPECT_EQ (rgbToLightnessInt (10, 20, 31), 21);   // 20.5 rounds up
}

TEST (ColourConversion, Cmyk)
{
    struct Case { std::array<int, 4> in, out; };
    // The fourth input is the pullout and the fourth output is black; pure white always comes back
    // with no ink.
    const Case toCmyk[] = {
        { { 255, 255, 255, 100 }, { 0, 0, 0, 0 } },
        { { 0, 0, 0, 100 },       { 0, 0, 0, 255 } },
        { { 0, 0, 0, 0 },         { 255, 255, 255, 0 } },       // no pullout: complements, black stays
        { { 255, 128, 0, 50 },    { 0, 127, 255, 0 } },
        { { 100, 150, 200, 100 }, { 127, 63, 0, 55 } },
        { { 100, 150, 200, 250 }, { 127, 63, 0, 55 } },          // pullout limited to 100
    };

    for (auto& c : toCmyk)
    {
        auto v = c.in;
        rgbToCmykInt (v[0], v[1], v[2], v[3]);
        EXPECT_EQ (v, c.out) << c.in[0] << "," << c.in[1] << "," << c.in[2] << " pullout " << c.in[3];
    }

    // With black at 255, every cyan, magenta and yellow input maps to black RGB, including
    // non-zero ones.
    for (auto cmy : { Triple { 0, 0, 0 }, Triple { 255, 17, 200 } })
    {
        int k = 255;
        cmykToRgbInt (cmy[0], cmy[1], cmy[2], k);
        EXPECT_EQ (cmy, (Triple { 0, 0, 0 }));
    }

    // Without black the conversion is the complement both ways; with black it comes back within 1.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51)
                for (int pullout : { 0, 60, 100 })
                {
                    // Steps of 15, 17 and 51 give 18, 16 and 6 values in 0..255, so with three
                    // pullouts this runs 5184 round trips.
                    int c = r, m = g, y = b, k = pullout;
                    rgbToCmykInt (c, m, y, k);
                    cmykToRgbInt (c, m, y, k);
                    // Without pullout the round trip must be exact; with any pullout it may drift
                    // by one step per channel.
                    EXPECT_LE (std::max ({ std::abs (c - r), std::abs (m - g), std::abs (y - b) }), pullout == 0 ? 0 : 1)
                        << r << "," << g << "," << b << " " << pullout;
                }
}

TEST (ColourConversion, RoundTrips)
{
    // Steps of 5, 7 and 11 sample 52, 37 and 24 values per channel; only the worst difference over
    // all of them is kept.
    int worstHsv = 0, worstHsl = 0;

    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 11)
            {
                const Triple rgb { r, g, b };
                // The inner convert's output feeds the outer one, so each triple goes out and back
                // through the converter pair.
                const auto hsv = convert (hsvToRgbInt, convert (rgbToHsvInt, rgb));
                const auto hsl = convert (hslToRgbInt, convert (rgbToHslInt, rgb));

                for (int i = 0; i < 3; ++i)
                {
                    worstHsv = std::max (worstHsv, std::abs (hsv[(size_t) i] - rgb[(size_t) i]));
                    worstHsl = std::max (worstHsl, std::abs (hsl[(size_t) i] - rgb[(size_t) i]));
                }
            }

    // Hue is kept in whole degrees and saturation in bytes, so a round trip can move a
    // component by a few steps but never further.
    EXPECT_LE (worstHsv, 2);
    // HSL is allowed one step more than HSV.
    EXPECT_LE (worstHsl, 3);
}

TEST (ColourConversion, PixelRowAndColumnCopies)
{
    // A 5 x 4 image from seed 41; its row 1 and column 3 are the reference bytes below.
    auto image = randomImage (5, 4, 41);
    uint8_t bytes[4];

    getImagePixelBytes (*image, bytes, 2, 3);
    EXPECT_EQ (std::memcmp (bytes, image->getLinePointer (3) + 2, 4), 0);
    // Column 5 is one past the last, and the out-of-range read fills all four bytes with zero.
    getImagePixelBytes (*image, bytes, 5, 0);
    EXPECT_EQ (bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);

    const uint8_t four[] = { 1, 2, 3, 4 };
    setImagePixelBytes (*image, four, 0, 0);
    // Pixels are compared as words so one check covers all four channels.
    EXPECT_EQ (image->getPixel (0, 0).toWord(), SxPixel ({ 1, 2, 3, 4 }).toWord());
    setImagePixelBytes (*image, four, -1, 0);   // outside: nothing happens

    // Rows hold 5 pixels of 4 bytes and columns 4 pixels of 4 bytes.
    std::vector<uint8_t> row (5 * 4), column (4 * 4), columnBytes (4 * 4);
    getImageRow (*image, row.data(), 1);
    EXPECT_EQ (std::memcmp (row.data(), image->getLinePointer (1), 20), 0);

    getImageColumn (*image, column.data(), 3);
    getImageColumnBytes (*image, columnBytes.data(), 3);
    // Both column readers give the same bytes for a four-byte-per-pixel image.
    EXPECT_EQ (column, columnBytes);

    for (int y = 0; y < 4; ++y)
        EXPECT_EQ (std::memcmp (&column[(size_t) y * 4], image->getLinePointer (y) + 3, 4), 0);

    // Out-of-range columns on either side, 9 and -1, zero the whole buffer.
    getImageColumn (*image, column.data(), 9);
    EXPECT_TRUE (std::all_of (column.begin(), column.end(), [] (uint8_t v) { return v == 0; }));
    getImageColumnBytes (*image, columnBytes.data(), -1);
    EXPECT_TRUE (std::all_of (columnBytes.begin(), columnBytes.end(), [] (uint8_t v) { return v == 0; }));

    // Writing back: the row into row 0, the column bytes into column 4.
    SxImageRgbaBytes copy (*image);
    // Writes go into copy, so *image stays the reference for every check that follows.
    setImageRow (copy, row.data(), 0);
    EXPECT_EQ (std::memcmp (copy.getLinePointer (0), image->getLinePointer (1), 20), 0);

    getImageColumn (*image, column.data(), 0);
    // Column 0 is read back first, so both setters below write the same bytes, into columns 4 and
    // 3.
    setImageColumn (copy, column.data(), 4);
    setImageColumnBytes (copy, column.data(), 3);

    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ (copy.getPixel (4, y).toWord(), image->getPixel (0, y).toWord());
        EXPECT_EQ (copy.getPixel (3, y).toWord(), image->getPixel (0, y).toWord());
    }

    auto alpha = randomAlpha (6, 2, 42);
    std::vector<uint8_t> alphaRow (6);
    getAlphaRow (*alpha, alphaRow.data(), 1);
    // Row 1 of the alpha image is copied over row 0, so the two rows must then match byte for
    // byte.
    setAlphaRow (*alpha, alphaRow.data(), 0);
    EXPECT_EQ (std::memcmp (alpha->getLinePointer (0), alpha->getLinePointer (1), 6), 0);
}
