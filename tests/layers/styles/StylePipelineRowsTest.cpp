#include "StyleTestImages.h"

#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/styles/StyleGrainPicture.h"
#include "layers/styles/SxStylePipeline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

    /** Every kind rendered over the same photograph, overlay and border, once with the
        whole grain and once with the grain given as setGrain puts it: both grained, the
        same bytes. */
    void expectGrainedAlike (const SxImageAlphaByte& whole, const std::function<void (EffectStyleSources&)>& setGrain,
                             int mergeStyle, float contrast, const std::string& label)
    {
        const int w = whole.width, h = whole.height;
        auto photo = makePhoto (w, h);
        auto overlay = makeOverlay (300, 200);
        auto border = makeBorder (400, 300, 20);

        for (auto kind : everyKind)
        {
            EffectStyleSources withWhole, withOther;
            withWhole.overlay = withOther.overlay = overlay.get();
            withWhole.border = withOther.border = border.get();
            withWhole.grain = &whole;
            setGrain (withOther);

            SxImageRgbaBytes a (w, h), b (w, h);
            seedRandomFloat (5);
            const bool grainedWhole = renderEffectStyle (kind, rowSettings (mergeStyle, contrast), withWhole, *photo, a, 1.1f);
            seedRandomFloat (5);
            const bool grainedOther = renderEffectStyle (kind, rowSettings (mergeStyle, contrast), withOther, *photo, b, 1.1f);

            EXPECT_TRUE (grainedWhole);
            EXPECT_EQ (grainedWhole, grainedOther);
            EXPECT_TRUE (a.equals (b)) << (int) kind << " " << label;
        }
    }
}

// A full-size render enlarges the grain a few rows at a time where it applies it; the
// result must be the render with the grain enlarged whole, whether the tile grows,
// shrinks or keeps its width.
TEST (StylePipelineRows, AGrainTileGivesTheBytesOfTheWholeEnlargedGrain)
{
    for (const auto& size : { std::make_pair (300, 200), std::make_pair (1500, 1000), std::make_pair (1200, 700) })
    {
        auto picture = makeGrainPicture (size.first, size.second);
        const SxImageAlphaByte tile (*picture);
        SxImageAlphaByte whole (tile);
        ASSERT_TRUE (whole.resize (1200, 900, 4));

        expectGrainedAlike (whole, [&tile] (EffectStyleSources& s) { s.grainTile = &tile; }, 1, 0.3f,
                            "tile " + std::to_string (size.first) + " x " + std::to_string (size.second));
    }
}

// A full-size render repeats the archive's tile a few rows at a time where it applies
// it: the bytes of the render grained with the whole repeated picture, for tiles smaller
// than the output, wider, taller, and one that divides it evenly.
TEST (StylePipelineRows, ARepeatedTileGivesTheBytesOfTheWholeRepeatedPicture)
{
    for (const auto& size : { std::make_pair (173, 97), std::make_pair (1500, 64), std::make_pair (100, 1000), std::make_pair (300, 300) })
    {
        auto picture = makeGrainPicture (size.first, size.second);
        const SxImageAlphaByte tile (*picture);
        auto whole = grainPictureForOutput (tile, 1200, 900);
        ASSERT_NE (whole.get(), nullptr);

        expectGrainedAlike (*whole, [&tile] (EffectStyleSources& s) { s.grainRepeat = &tile; }, 0, 0.4f,
                            "repeated " + std::to_string (size.first) + " x " + std::to_string (size.second));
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
