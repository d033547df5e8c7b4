#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/SxPixelRows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// The row loops must give the bytes of the pixel operations they stand for, whatever the
// row length (the four-at-a-time part and the rest) and whatever the values.

namespace
{
    std::vector<SxPixel> scrambled (size_t n, uint32_t seed)
    {
        std::vector<SxPixel> pixels (n);

        for (auto& p : pixels)
        {
            seed = seed * 1103515245u + 12345u;
            p = SxPixel::fromWord (seed ^ (seed >> 15));
        }

        return pixels;
    }

    /** Every (source alpha, destination alpha) pair once, with scrambled colours. */
    void everyAlphaPair (std::vector<SxPixel>& under, std::vector<SxPixel>& over)
    {
        under = scrambled (65536, 3);
        over = scrambled (65536, 4);

        for (int i = 0; i < 65536; ++i)
        {
            over[(size_t) i].a = (uint8_t) (i >> 8);
            under[(size_t) i].a = (uint8_t) i;
        }
    }

    ::testing::AssertionResult sameBytes (const std::vector<SxPixel>& got, const std::vector<SxPixel>& expected)
    {
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].toWord() != expected[i].toWord())
                return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex << got[i].toWord()
                                                     << " instead of " << expected[i].toWord();

        return ::testing::AssertionSuccess();
    }

    const float amounts[] = { 0.0f, 1.0f, 0.3f, 0.45f, 0.85f * 0.37f, -0.5f, 1.7f, 1.0e30f, -1.0e30f,
                              std::numeric_limits<float>::quiet_NaN() };
    const int lengths[] = { 0, 1, 3, 4, 5, 7, 8, 1301 };
}

TEST (PixelRows, BlendOverGivesThePixelBlendForEveryAlphaPair)
{
    std::vector<SxPixel> under, over;
    everyAlphaPair (under, over);

    auto expected = under;

    for (size_t i = 0; i < expected.size(); ++i)
        expected[i].blendOver (over[i].toWord());

    auto got = under;
    sxrows::blendOver (got.data(), over.data(), (int) got.size());
    EXPECT_TRUE (sameBytes (got, expected));

    // Row lengths that leave pixels over after the groups of four.
    for (int n : lengths)
    {
        auto part = std::vector<SxPixel> (under.begin() + 1000, under.begin() + 1000 + n);
        auto partExpected = std::vector<SxPixel> (expected.begin() + 1000, expected.begin() + 1000 + n);
        sxrows::blendOver (part.data(), over.data() + 1000, n);
        EXPECT_TRUE (sameBytes (part, partExpected)) << "length " << n;
    }

    // The result written over the source row (the photograph laid on paper in place).
    for (int n : lengths)
    {
        auto onto = std::vector<SxPixel> (over.begin() + 1000, over.begin() + 1000 + n);
        auto partExpected = std::vector<SxPixel> (expected.begin() + 1000, expected.begin() + 1000 + n);
        sxrows::blendOverInto (onto.data(), under.data() + 1000, onto.data(), n);
        EXPECT_TRUE (sameBytes (onto, partExpected)) << "into the source, length " << n;
    }
}

TEST (PixelRows, LerpsGiveThePixelLerpForAnyAmount)
{
    const auto base = scrambled (1301, 11);
    const auto other = scrambled (1301, 12);

    for (float t : amounts)
        for (int n : lengths)
        {
            auto expected = base;
            auto towardsColour = base;

            for (int i = 0; i < n; ++i)
            {
                expected[(size_t) i].lerpTowards (other[(size_t) i].toWord(), t);
                towardsColour[(size_t) i].lerpTowards (0x80ff2a07u, t);
            }

            auto got = base;
            sxrows::lerpTowards (got.data(), other.data(), n, t);
            EXPECT_TRUE (sameBytes (got, expected)) << "amount " << t << ", length " << n;

            // Written into a third row, which keeps its bytes past n.
            auto into = other;
            sxrows::lerpTowardsInto (into.data(), base.data(), other.data(), n, t);
            std::copy (other.begin() + n, other.end(), expected.begin() + n);
            EXPECT_TRUE (sameBytes (into, expected)) << "into, amount " << t << ", length " << n;

            got = base;
            sxrows::lerpTowardsColour (got.data(), n, 0x80ff2a07u, t);
            EXPECT_TRUE (sameBytes (got, towardsColour)) << "colour, amount " << t << ", length " << n;
        }

    // In place: the other row is the row itself.
    auto same = base, sameExpected = base;

    for (auto& p : sameExpected)
        p.lerpTowards (p.toWord(), 0.45f);

    sxrows::lerpTowards (same.data(), same.data(), (int) same.size(), 0.45f);
    EXPECT_TRUE (sameBytes (same, sameExpected));
}

TEST (PixelRows, AlphaStepsGiveThePixelArithmetic)
{
    std::vector<SxPixel> under, over;
    everyAlphaPair (under, over);
    std::vector<uint8_t> mask (over.size());

    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = over[i].a;

    auto expected = under;

    for (size_t i = 0; i < expected.size(); ++i)
        expected[i].a = (uint8_t) ((float) over[i].a / 255.0f * (float) expected[i].a);

    auto byAlpha = under, byMask = under;
    sxrows::multiplyAlphaByAlpha (byAlpha.data(), over.data(), (int) byAlpha.size());
    sxrows::multiplyAlphaByMask (byMask.data(), mask.data(), (int) byMask.size());
    EXPECT_TRUE (sameBytes (byAlpha, expected));
    EXPECT_TRUE (sameBytes (byMask, expected));

    for (float keep : amounts)
        for (int n : { 5, 256 })
        {
            auto faded = std::vector<SxPixel> (under.begin(), under.begin() + n);
            auto fadedExpected = faded;

            for (auto& p : fadedExpected)
                p.a = SxPixel::clampToByte ((float) p.a * keep);

            sxrows::scaleAlpha (faded.data(), n, keep);
            EXPECT_TRUE (sameBytes (faded, fadedExpected)) << "keep " << keep;

            // Faded and masked in one pass: the two steps one after the other.
            auto both = std::vector<SxPixel> (under.begin(), under.begin() + n);
            sxrows::multiplyAlphaByMask (fadedExpected.data(), mask.data(), n);
            sxrows::scaleAlphaThenMask (both.data(), mask.data(), n, keep);
            EXPECT_TRUE (sameBytes (both, fadedExpected)) << "keep and mask " << keep;
        }
}

// The grey of a colour image is trunc ((r + g + b) / 3) for every sum the channels can
// make (the eight-at-a-time loop divides by multiplying), on a width that leaves a
// remainder for the one-at-a-time loop.
TEST (PixelRows, GreyOfColourIsTheTruncatedThirdOfEverySum)
{
    const int w = 13, h = 60;
    SxImageRgbaBytes image (w, h);
    auto pixels = scrambled ((size_t) (w * h), 5);

    for (int sum = 0; sum <= 765; ++sum)
    {
        auto& p = pixels[(size_t) sum];
        p.r = (uint8_t) std::min (sum, 255);
        p.g = (uint8_t) std::min (sum - p.r, 255);
        p.b = (uint8_t) (sum - p.r - p.g);
    }

    std::copy (pixels.begin(), pixels.end(), image.pixels);

    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (image);
    ASSERT_EQ (grey.width, w);

    for (int i = 0; i < w * h; ++i)
    {
        const auto& p = pixels[(size_t) i];
        ASSERT_EQ (grey.data[i], (uint8_t) (((int) p.r + (int) p.g + (int) p.b) / 3)) << "pixel " << i;
    }
}
