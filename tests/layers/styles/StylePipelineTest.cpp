/*
 * Tests the effect-style pipeline and its vignette. The vignette checks cover three things: the
 * banded vignette equals one whole ellipse mask, it leaves the shared random generator at the same
 * point, and skipping draws equals drawing them. The pipeline checks cover renderEffectStyle:
 * paper and age colours at the corners, transparent and opaque areas kept, a grain of the wrong
 * size or an empty input refused, merge style mattering only for Antique, and identical bytes at
 * any thread count. Every compared render is preceded by seedRandomFloat with the same seed, so
 * both draw the same random sequence. ThreadCount changes the filter thread count for a scope
 * only.
 */
#include "StyleTestImages.h"

#include "core/geometry/SxEllipse.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/styles/SxStylePipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace styletest;

namespace
{
    /** Restores the thread count the other tests expect. */
    struct ThreadCount
    {
        // Setting the count in the constructor and 0 in the destructor ties it to a scope, so an
        // ASSERT that returns early still restores it.
        explicit ThreadCount (int n)  { setFilterThreadCount (n); }
        ~ThreadCount()                { setFilterThreadCount (0); }
    };

    // Fixed settings shared by the pipeline tests; each test copies them and changes single fields
    // such as mergeStyle, imageFadeOut, imageFade or paperColor.
    EffectStyleSettings plainSettings()
    {
        EffectStyleSettings s;
        s.ageColor = sxPackColour (255, 160, 140, 100);
        s.paperAgeColor = sxPackColour (255, 170, 130, 0);
        s.paperAge = 0.5f;
        s.paperColor = sxPackColour (255, 255, 255, 255);
        s.textureStrength = 0.8f;
        s.strength = 0.6f;
        s.imageFadeOut = 0.5f;
        s.imageFade = 0.7f;
        s.mergeStyle = 1;
        s.contrast = 0.3f;
        return s;
    }

    const EffectStyleKind allKinds[] = { EffectStyleKind::antique, EffectStyleKind::faded, EffectStyleKind::patinelle };

    // Bit 0 of i picks the right column and bit 1 the bottom row, so 0 is top-left, 1 top-right, 2
    // bottom-left and 3 bottom-right.
    SxPixel corner (const SxImageRgbaBytes& image, int i)
    {
        const int x = (i & 1) != 0 ? image.width - 1 : 0;
        const int y = (i & 2) != 0 ? image.height - 1 : 0;
        return image.getPixel (x, y);
    }
}

//==============================================================================
TEST (StyleVignette, SplitRowsGiveTheBytesAndTheDrawsOfOneMask)
{
    // 1100 x 1000 pixels split into four bands, each starting its dither where one
    // raster-order pass would be.
    for (int threads : { 1, 4 })
    {
        ThreadCount count (threads);
        SxImageAlphaByte split (1100, 1000), whole (1100, 1000);

        seedRandomFloat (77);
        renderStyleVignette (split, 0.3f);
        // Reading one more random value after each render checks that the split pass used exactly
        // as many draws as the single pass, so later steps see the same sequence.
        const float nextAfterSplit = randomFloat();

        seedRandomFloat (77);
        SxEllipse e;
        e.centre = SxPoint (550.0f, 500.0f);
        // Amount 0.3 gives a factor of 0.95 × 0.3 + 0.25 = 0.535, so the radii are 588.5 by 535
        // around the centre (550, 500).
        const float f = 0.95f * 0.3f + 0.25f;
        e.radius = SxPoint (f * 1100.0f, f * 1000.0f);
        e.renderMask (whole, true, false);
        const float nextAfterWhole = randomFloat();

        EXPECT_EQ (0, std::memcmp (split.data, whole.data, (size_t) 1100 * 1000)) << threads;
        EXPECT_EQ (nextAfterSplit, nextAfterWhole);
    }
}

// The style renders the vignette a few rows at a time where the photograph's alpha
// needs it: chunks written to rows of their own equal those rows of the whole mask.
TEST (StyleVignette, RowsWrittenApartEqualTheWholeMask)
{
    const int w = 333, h = 250;
    SxImageAlphaByte whole (w, h);
    seedRandomFloat (5);
    renderStyleVignette (whole, 0.6f);

    SxEllipse e;
    e.centre = SxPoint (0.5f * (float) w, 0.5f * (float) h);
    const float f = 0.95f * 0.6f + 0.25f;
    e.radius = SxPoint (f * (float) w, f * (float) h);
    e.prepare();

    seedRandomFloat (5);
    // A separate generator started from the shared one's seed, right after reseeding, draws what
    // the whole render drew; passing it to every chunk carries the dither on from where the
    // previous chunk stopped.
    juce::Random random (getRandomFloatGenerator().getSeed());
    // One 32-row buffer is reused; only w × (c1 − c0) bytes are compared, so the last chunk of 250
    // − 224 = 26 rows ignores the stale rows behind it.
    std::vector<uint8_t> rows ((size_t) w * 32);

    for (int c0 = 0; c0 < h; c0 += 32)
    {
        const int c1 = std::min (c0 + 32, h);
        e.renderMaskRowsInto (rows.data(), w, h, true, c0, c1, random);
        ASSERT_EQ (0, std::memcmp (rows.data(), whole.getLinePointer (c0), (size_t) w * (size_t) (c1 - c0))) << c0;
    }
}

TEST (StyleVignette, SkippingDrawsMatchesDrawing)
{
    // Two generators with the same seed: one is advanced a million and three single draws, the
    // other by one skip call, and equal seeds afterwards mean both moved the same number of steps.
    juce::Random drawn (12345), skipped (12345);

    for (int i = 0; i < 1000003; ++i)
        drawn.nextInt();

    skipRandomDraws (skipped, 1000003);
    EXPECT_EQ (drawn.getSeed(), skipped.getSeed());
}

//==============================================================================
TEST (StylePipeline, FadedWithoutPaperSourcesIsFlatPaperColour)
{
    auto photo = makePhoto (120, 90);
    SxImageRgbaBytes out (120, 90);
    auto settings = plainSettings();
    settings.imageFadeOut = 0.0f;

    // A grain is offered but Faded applies none without an overlay or a border.
    auto grainPicture = makeGrainPicture (120, 90);
    // The grain matches the 120 × 90 output, so only the missing overlay and border can explain an
    // ungrained result.
    SxImageAlphaByte grain (*grainPicture);

    EffectStyleSources sources;
    sources.grain = &grain;

    seedRandomFloat (5);
    // renderEffectStyle returns whether grain was applied.
    EXPECT_FALSE (renderEffectStyle (EffectStyleKind::faded, settings, sources, *photo, out, 0.2f));

    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (near (corner (out, i), sxPackColour (255, 148, 128, 63), 1)) << describe (corner (out, i));

    // Flat: no grain pattern along the top row, outside the vignette.
    for (int x = 0; x < 20; ++x)
        EXPECT_TRUE (near (out.getPixel (x, 0), sxPackColour (255, 148, 128, 63), 1)) << x;
}

TEST (StylePipeline, WithoutPaperSourcesCornersShowTheAgeColourInBothMerges)
{
    auto photo = makePhoto (120, 90);

    for (auto kind : { EffectStyleKind::antique, EffectStyleKind::patinelle })
        for (int merge : { 0, 1 })
        {
            auto settings = plainSettings();
            settings.imageFadeOut = 0.0f;
            settings.mergeStyle = merge;
            SxImageRgbaBytes out (120, 90);

            seedRandomFloat (9);
            // An empty source set has no overlay, border or grain; the corners must still match
            // the age colour within 1 in both merge styles.
            renderEffectStyle (kind, settings, {}, *photo, out, 0.2f);

            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE (near (corner (out, i), settings.ageColor, 1))
                    << (int) kind << " merge " << merge << " " << describe (corner (out, i));
        }
}

TEST (StylePipeline, TransparentBorderEdgeShowsExactlyThePaperColour)
{
    auto photo = makePhoto (160, 120);
    auto overlay = makeOverlay (64, 48);
    auto border = makeBorder (200, 150, 12);
    auto grainPicture = makeGrainPicture (160, 120);
    SxImageAlphaByte grain (*grainPicture);

    // One opaque paper colour and one fully transparent one; the corners must equal either word
    // exactly, so no blending reaches the fully transparent border edge.
    const uint32_t colours[] = { sxPackColour (255, 20, 40, 60), sxPackColour (0, 255, 255, 255) };

    for (auto kind : allKinds)
        for (bool withOverlay : { false, true })
            for (auto paper : colours)
            {
                auto settings = plainSettings();
                settings.paperColor = paper;
                EffectStyleSources sources;
                sources.overlay = withOverlay ? overlay.get() : nullptr;
                sources.border = border.get();
                sources.grain = &grain;
                SxImageRgbaBytes out (160, 120);

                seedRandomFloat (3);
                renderEffectStyle (kind, settings, sources, *photo, out, 0.2f);

                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ (paper, corner (out, i).toWord()) << (int) kind << " " << describe (corner (out, i));

                // The middle is the photograph on the paper, not the paper colour.
                EXPECT_EQ (255, out.getPixel (80, 60).a);
            }
}

TEST (StylePipeline, TransparentInputAreasStayTransparent)
{
    auto photo = makePhoto (100, 80);

    for (int y = 0; y < 80; ++y)
        for (int x = 50; x < 100; ++x)
            photo->getLinePointer (y)[x].a = 0;

    // Overlay runs are mixed with plain ones to check both paper roads keep the right half
    // transparent.
    auto overlay = makeOverlay (40, 40);

    for (auto kind : allKinds)
        for (bool withOverlay : { false, true })
        {
            SxImageRgbaBytes out (100, 80);
            EffectStyleSources sources;
            sources.overlay = withOverlay ? overlay.get() : nullptr;
            renderEffectStyle (kind, plainSettings(), sources, *photo, out, 0.1f);

            bool transparent = true, opaqueLeft = true;

            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 100; ++x)
                {
                    if (x >= 50) transparent = transparent && out.getPixel (x, y).a == 0;
                    else         opaqueLeft = opaqueLeft && out.getPixel (x, y).a >= 254;   // the Strong merge's float alpha may truncate
                }

            EXPECT_TRUE (transparent) << (int) kind;
            EXPECT_TRUE (opaqueLeft) << (int) kind;
        }
}

TEST (StylePipeline, ThreadCountDoesNotChangeABit)
{
    // Large enough for several row bands in every banded step.
    const int w = 1200, h = 900;
    auto photo = makePhoto (w, h);
    auto overlay = makeOverlay (300, 200);
    auto border = makeBorder (400, 300, 20);
    auto grainPicture = makeGrainPicture (w, h);
    SxImageAlphaByte grain (*grainPicture);

    EffectStyleSources sources;
    sources.overlay = overlay.get();
    sources.border = border.get();
    sources.grain = &grain;

    for (auto kind : allKinds)
    {
        SxImageRgbaBytes one (w, h), many (w, h);
        {
            // Each render sits in its own block, so ThreadCount's destructor resets the count
            // before the next render starts.
            ThreadCount count (1);
            seedRandomFloat (42);
            renderEffectStyle (kind, plainSettings(), sources, *photo, one, 1.2f);
        }
        {
            ThreadCount count (4);
            seedRandomFloat (42);
            renderEffectStyle (kind, plainSettings(), sources, *photo, many, 1.2f);
        }
        // The border, overlay and grain are all given, so every optional step is in both renders.
        EXPECT_TRUE (one.equals (many)) << (int) kind;
    }
}

TEST (StylePipeline, MergeStyleMattersForAntiqueOnly)
{
    auto photo = makePhoto (160, 120);
    auto overlay = makeOverlay (64, 48);
    EffectStyleSources sources;
    sources.overlay = overlay.get();

    // The same seed, 11, for every render, so any difference between two outputs comes from
    // mergeStyle alone.
    auto renderWith = [&] (EffectStyleKind kind, int merge)
    {
        auto settings = plainSettings();
        settings.mergeStyle = merge;
        auto out = std::make_unique<SxImageRgbaBytes> (160, 120);
        seedRandomFloat (11);
        renderEffectStyle (kind, settings, sources, *photo, *out, 0.2f);
        return out;
    };

    EXPECT_TRUE (renderWith (EffectStyleKind::faded, 0)->equals (*renderWith (EffectStyleKind::faded, 1)));
    EXPECT_FALSE (renderWith (EffectStyleKind::antique, 0)->equals (*renderWith (EffectStyleKind::antique, 1)));
}

TEST (StylePipeline, MismatchedGrainAndEmptyInputRenderSafely)
{
    auto photo = makePhoto (80, 60);
    auto overlay = makeOverlay (30, 30);
    // A 40 × 30 grain against an 80 × 60 photograph must not be applied, so each render reports no
    // grain.
    SxImageAlphaByte oldGrain (40, 30);   // another render's size: must be ignored

    EffectStyleSources sources;
    sources.overlay = overlay.get();
    sources.grain = &oldGrain;

    for (auto kind : allKinds)
    {
        SxImageRgbaBytes out (80, 60);
        EXPECT_FALSE (renderEffectStyle (kind, plainSettings(), sources, *photo, out, 0.1f));

        SxImageRgbaBytes empty, emptyOut;
        // An empty photograph and an empty output also return false instead of rendering.
        EXPECT_FALSE (renderEffectStyle (kind, plainSettings(), sources, empty, emptyOut, 0.1f));
    }
}

TEST (StylePipeline, AnOpaquePhotographStaysOpaqueThroughEveryStyleAndMerge)
{
    // The strong merge mixes a half-faded photograph back in: the float mix of two
    // opaque alphas once came out at 254 over a ring of the vignette.
    auto photo = makePhoto (200, 150);
    auto overlay = makeOverlay (64, 48);
    auto border = makeBorder (100, 75, 3);
    auto grainPicture = makeGrainPicture (50, 40);
    SxImageAlphaByte grain (*grainPicture);

    // 2 × 3 × 2 × 4 = 48 combinations, each labelled by SCOPED_TRACE, and every one must leave
    // each pixel at alpha 255.
    for (const bool withBorder : { false, true })
        for (auto kind : allKinds)
            for (int merge : { 0, 1 })
                for (float fade : { 0.0f, 0.35f, 0.7f, 1.0f })
                {
                    SCOPED_TRACE (juce::String ((int) kind) + " merge " + juce::String (merge) + " fade "
                                  + juce::String (fade) + (withBorder ? " border" : ""));
                    EffectStyleSources sources;
                    sources.overlay = overlay.get();
                    sources.border = withBorder ? border.get() : nullptr;
                    sources.grain = &grain;

                    auto settings = plainSettings();
                    settings.mergeStyle = merge;
                    settings.imageFade = fade;
                    settings.imageFadeOut = fade;

                    SxImageRgbaBytes out (200, 150);
                    seedRandomFloat (5);
                    renderEffectStyle (kind, settings, sources, *photo, out, 0.3f);

                    // Counting the translucent pixels gives one failure per combination instead of
                    // one per pixel.
                    int translucent = 0;

                    for (int y = 0; y < out.height; ++y)
                        for (int x = 0; x < out.width; ++x)
                            translucent += out.getPixel (x, y).a != 255 ? 1 : 0;

                    EXPECT_EQ (translucent, 0);
                }
}
