#include "StyleTestImages.h"

#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/styles/StyleGrainPicture.h"
#include "layers/styles/SxStylePipeline.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace
{
    EffectStyleSettings rowSettings (int mergeStyle, float contrast)
    {
        EffectStyleSettings s;
        s.ageColor = sxPackColour (255, 150, 150, 110);
        s.paperAgeColor = sxPackColour (255, 160, 120, 20);
        s.paperAge = 0.4f;
        s.paperColor = sxPackColour (255, 0, 0, 0);
        s.textureStrength = 0.85f;
        s.strength = 0.7f;
        s.imageFadeOut = 0.6f;
        s.imageFade = 0.5f;
        s.mergeStyle = mergeStyle;
        s.contrast = contrast;
        return s;
    }

    const EffectStyleKind everyKind[] = { EffectStyleKind::antique, EffectStyleKind::faded, EffectStyleKind::patinelle };
}

// A full-size render enlarges the grain a few rows at a time where it applies it; the
// result must be the render with the grain enlarged whole, whether the tile grows,
// shrinks or keeps its width.
TEST (StylePipelineRows, AGrainTileGivesTheBytesOfTheWholeEnlargedGrain)
{
    const int w = 1200, h = 900;
    auto photo = makePhoto (w, h);
    auto overlay = makeOverlay (300, 200);
    auto border = makeBorder (400, 300, 20);

    for (const auto& size : { std::make_pair (300, 200), std::make_pair (1500, 1000), std::make_pair (1200, 700) })
    {
        auto picture = makeGrainPicture (size.first, size.second);
        const SxImageAlphaByte tile (*picture);
        SxImageAlphaByte whole (tile);
        ASSERT_TRUE (whole.resize (w, h, 4));

        for (auto kind : everyKind)
        {
            EffectStyleSources withWhole, withTile;
            withWhole.overlay = withTile.overlay = overlay.get();
            withWhole.border = withTile.border = border.get();
            withWhole.grain = &whole;
            withTile.grainTile = &tile;

            SxImageRgbaBytes a (w, h), b (w, h);
            seedRandomFloat (5);
            const bool grainedWhole = renderEffectStyle (kind, rowSettings (1, 0.3f), withWhole, *photo, a, 1.1f);
            seedRandomFloat (5);
            const bool grainedTile = renderEffectStyle (kind, rowSettings (1, 0.3f), withTile, *photo, b, 1.1f);

            EXPECT_TRUE (grainedWhole);
            EXPECT_EQ (grainedWhole, grainedTile);
            EXPECT_TRUE (a.equals (b)) << (int) kind << " tile " << size.first << " x " << size.second;
        }
    }
}

// A full-size render repeats the archive's tile a few rows at a time where it applies
// it: the bytes of the render grained with the whole repeated picture, for tiles smaller
// than the output, wider, taller, and one that divides it evenly.
TEST (StylePipelineRows, ARepeatedTileGivesTheBytesOfTheWholeRepeatedPicture)
{
    const int w = 1200, h = 900;
    auto photo = makePhoto (w, h);
    auto overlay = makeOverlay (300, 200);
    auto border = makeBorder (400, 300, 20);

    for (const auto& size : { std::make_pair (173, 97), std::make_pair (1500, 64), std::make_pair (100, 1000), std::make_pair (300, 300) })
    {
        auto picture = makeGrainPicture (size.first, size.second);
        const SxImageAlphaByte tile (*picture);
        auto whole = grainPictureForOutput (tile, w, h);
        ASSERT_NE (whole.get(), nullptr);

        for (auto kind : everyKind)
        {
            EffectStyleSources withWhole, withRepeat;
            withWhole.overlay = withRepeat.overlay = overlay.get();
            withWhole.border = withRepeat.border = border.get();
            withWhole.grain = whole.get();
            withRepeat.grainRepeat = &tile;

            SxImageRgbaBytes a (w, h), b (w, h);
            seedRandomFloat (9);
            const bool grainedWhole = renderEffectStyle (kind, rowSettings (0, 0.4f), withWhole, *photo, a, 1.1f);
            seedRandomFloat (9);
            const bool grainedRepeat = renderEffectStyle (kind, rowSettings (0, 0.4f), withRepeat, *photo, b, 1.1f);

            EXPECT_TRUE (grainedWhole);
            EXPECT_EQ (grainedWhole, grainedRepeat);
            EXPECT_TRUE (a.equals (b)) << (int) kind << " tile " << size.first << " x " << size.second;
        }
    }
}

// The steps after the unsharp run over chunks of rows as bands finish them: odd sizes
// (a short last chunk), no sharpening (the copy road) and every paper source must give
// the same bytes on one thread and on several.
TEST (StylePipelineRows, ChunksGiveTheBytesOfOneThreadForOddSizesAndEveryPaper)
{
    const int w = 1001, h = 1037;
    auto photo = makePhoto (w, h);
    auto overlay = makeOverlay (250, 180);
    auto border = makeBorder (333, 251, 15);

    const struct { bool overlay, border; } papers[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (auto kind : everyKind)
    {
        for (const auto& paper : papers)
        {
            for (const float contrast : { 0.0f, 0.5f })
            {
                EffectStyleSources sources;
                sources.overlay = paper.overlay ? overlay.get() : nullptr;
                sources.border = paper.border ? border.get() : nullptr;

                const auto settings = rowSettings (paper.overlay ? 0 : 1, contrast);
                SxImageRgbaBytes one (w, h), many (w, h);

                setFilterThreadCount (1);
                seedRandomFloat (77);
                renderEffectStyle (kind, settings, sources, *photo, one, 0.9f);

                setFilterThreadCount (5);
                seedRandomFloat (77);
                renderEffectStyle (kind, settings, sources, *photo, many, 0.9f);
                setFilterThreadCount (0);

                EXPECT_TRUE (one.equals (many)) << (int) kind << " overlay " << paper.overlay << " border "
                                                << paper.border << " contrast " << contrast;
            }
        }
    }
}
