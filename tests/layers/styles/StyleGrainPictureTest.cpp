#include "StyleTestArchive.h"
#include "StyleTestImages.h"

#include "core/resources/SxContentImageCache.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/StyleGrainPicture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace styletest;

namespace
{
    SxImageAlphaByte greyTile (int w, int h)
    {
        SxImageAlphaByte tile (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tile.getLinePointer (y)[x] = (uint8_t) ((x * 37 + y * 101 + x * y) % 251);

        return tile;
    }
}

// The grain keeps the tile's own pixels at every output size and shape: the tile repeats
// across the picture, which is the output's size, so nothing is enlarged, stretched or
// resampled (an enlarged tile drew its grains longer on wide photographs, and where a
// source pixel's edge met an output pixel's edge exactly, at a quarter or a half of some
// widths, it left a line of sharper grain).
TEST (StyleGrainPicture, TheTileRepeatsAtTheOutputsOwnSize)
{
    const auto tile = greyTile (13, 7);
    const std::pair<int, int> sizes[] = { { 5, 3 }, { 13, 7 }, { 40, 9 }, { 9, 40 }, { 5964, 4 } };

    for (const auto& [w, h] : sizes)
    {
        auto picture = grainPictureForOutput (tile, w, h);
        ASSERT_NE (nullptr, picture.get());
        ASSERT_EQ (w, picture->width);
        ASSERT_EQ (h, picture->height);
        bool same = true;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                same = same && picture->getLinePointer (y)[x] == tile.getLinePointer (y % 7)[x % 13];

        EXPECT_TRUE (same) << w << " x " << h;

        // The styles resize the grain to the output: at its own size that is a copy.
        SxImageAlphaByte resized (*picture);
        ASSERT_TRUE (resized.resize (w, h, 4));
        EXPECT_EQ (0, std::memcmp (resized.getLinePointer (0), picture->getLinePointer (0), (size_t) w * (size_t) h)) << w;
    }

    EXPECT_EQ (nullptr, grainPictureForOutput (SxImageAlphaByte(), 10, 10).get());
    EXPECT_EQ (nullptr, grainPictureForOutput (tile, 0, 10).get());
}

// A full-size render grains with the archive's tile repeated at the output's size, kept
// while the size stays and made anew when it changes.
TEST (StyleGrainPicture, AFullSizeRenderTakesTheArchiveGrainAtItsSize)
{
    TestArchive archive;
    auto style = std::unique_ptr<EffectStyle> (createEffectStyle ("Patinelle"));
    ASSERT_NE (nullptr, style.get());

    const auto* tile = loadContentAlphaImageCached (EffectStyle::supportGroup, EffectStyle::grainName);
    ASSERT_NE (nullptr, tile);

    const auto* first = style->grainPictureFor (230, 150);
    ASSERT_NE (nullptr, first);
    EXPECT_EQ (230, first->width);
    EXPECT_EQ (150, first->height);
    EXPECT_EQ (tile->getLinePointer (149 % tile->height)[229 % tile->width], first->getLinePointer (149)[229]);
    EXPECT_EQ (first, style->grainPictureFor (230, 150));

    const auto* second = style->grainPictureFor (150, 230);
    ASSERT_NE (nullptr, second);
    EXPECT_EQ (150, second->width);
    EXPECT_EQ (230, second->height);
}
