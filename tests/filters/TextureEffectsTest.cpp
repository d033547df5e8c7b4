/*
 * Tests the texture effects, several of which read their textures from a content archive file
 * chosen process-wide with setContentArchiveFile. TextureArchive writes such a file with or
 * without the canvas and fibre textures and selects it for the life of a scope. Each test can then
 * check both the texture-present and the texture-missing behaviour. The other tests cover the
 * fibre tone curve, displacement, seeded jitter of pixels and grid points, noise erosion of bright
 * edges and the pencil option call, mostly through which inputs leave an image unchanged.
 */
#include <gtest/gtest.h>

#include "filters/SxTextureEffects.h"
#include "EffectsTestImages.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"

using namespace effectstest;

namespace
{
    juce::MemoryBlock encodePng (const SxImageRgbaBytes& image)
    {
        // Encodes the image as PNG bytes for an archive entry.
        juce::MemoryOutputStream out;
        SxPngImageFormat png;
        png.writeImageToStream (image.toJuceImage(), out);
        return out.getMemoryBlock();
    }

    /** A content archive in a temporary file, read until the object goes; with the
        canvas and fibre textures or with an unrelated entry only. */
    struct TextureArchive
    {
        explicit TextureArchive (bool withTextures)
        {
            SxContentArchiveWriter writer;
            SxImageRgbaBytes texture (24, 24);
            paintPattern (texture, 3);

            if (withTextures)
            {
                writer.addEntry ("Oil_Effect_General", "Canvas.png", encodePng (texture));
                writer.addEntry ("Paper", "Fibers.png", encodePng (texture));
            }

            // Paper/Other.png and the undecodable Damaged/Fibers.png are written in both cases, so
            // the texture-less archive still has entries, one of them broken.
            writer.addEntry ("Paper", "Other.png", encodePng (texture));
            writer.addEntry ("Damaged", "Fibers.png", juce::MemoryBlock ("not an image", 12));
            writer.writeTo (file.getFile());
            // Selects the finished file as the content archive for every texture call until the
            // destructor runs.
            setContentArchiveFile (file.getFile());
        }

        // Clears the selection before the member file is destroyed, since a destructor body runs
        // ahead of member destruction.
        ~TextureArchive()     { setContentArchiveFile ({}); }

        // juce::TemporaryFile deletes its file when it is destroyed.
        juce::TemporaryFile file { ".bin" };
    };

    bool samePixels (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.equals (b);
    }
}

TEST (TextureEffects, FiberToneCurveTable)
{
    SxImageAlphaByte mask (256, 1);

    for (int v = 0; v < 256; ++v)
        mask.data[v] = (uint8_t) v;

    fiberToneCurve (mask);
    // Pinned values: 0 stays 0, 19 and 20 rise to 183 and 193, and every input from 50 up becomes
    // 128.
    const std::pair<int, int> cases[] { { 0, 0 }, { 19, 183 }, { 20, 193 }, { 49, 130 }, { 50, 128 }, { 255, 128 } };

    for (auto [in, out] : cases)
        EXPECT_EQ (mask.data[in], out) << in;
}

TEST (TextureEffects, MissingContentCopiesOrLeavesAlone)
{
    SxImageRgbaBytes source (40, 30), destination (40, 30);
    paintPattern (source);
    SxImageAlphaByte mask (40, 30);
    paintMask (mask);
    const SxImageAlphaByte maskBefore (mask);

    {
        TextureArchive archive (false);
        // The archive lacks Oil_Effect_General/Canvas.png, so the effect copies the source
        // unchanged.
        oilCanvasEffect (source, destination, 5.0f);
        EXPECT_TRUE (samePixels (source, destination));

        // There is no Fibers.png under Paper, so the mask keeps its bytes.
        fiberTexture (mask, "Paper", 1.5f);
        EXPECT_TRUE (sameBytes (mask, maskBefore));

        // An entry that does not decode counts as missing.
        fiberTexture (mask, "Damaged", 1.5f);
        EXPECT_TRUE (sameBytes (mask, maskBefore));
    }

    {
        TextureArchive archive (true);
        destination.clear();
        oilCanvasEffect (source, destination, 5.0f);
        // With the canvas texture present, the destination must differ from the source.
        EXPECT_FALSE (samePixels (source, destination));

        // Tone curve, then the texture: 128 stays 128, lighter values never pass 255.
        SxImageAlphaByte curved (maskBefore);
        fiberToneCurve (curved);
        fiberTexture (mask, "Paper", 1.0f);
        EXPECT_FALSE (sameBytes (mask, maskBefore));

        // After the tone curve, 128 must stay 128 through the texture and darker values must stay
        // below 128.
        for (int i = 0; i < 40 * 30; ++i)
        {
            if (curved.data[i] == 128)
            {
                EXPECT_EQ (mask.data[i], 128);
            }
            else if (curved.data[i] < 128)
            {
                EXPECT_LT (mask.data[i], 128);
            }
        }
    }
}

TEST (TextureEffects, DisplaceCases)
{
    SxImageRgbaBytes source (32, 24), destination (32, 24);
    paintPattern (source);
    SxImageAlphaByte texture (16, 16);
    paintMask (texture);

    // An amount of 0 gives an exact copy, and so does an all-zero texture with amount 30.
    displaceByTexture (source, destination, texture, 1.0f, 0.0f);
    EXPECT_TRUE (samePixels (source, destination));

    SxImageAlphaByte zero (16, 16);
    displaceByTexture (source, destination, zero, 1.0f, 30.0f);
    EXPECT_TRUE (samePixels (source, destination));

    // Texture sizes of 0 pixels or beyond the cap give a copy.
    for (float scale : { 0.0f, -2.0f, 1.0e7f, std::nanf ("") })
    {
        destination.clear();
        displaceByTexture (source, destination, texture, scale, 9.0f);
        EXPECT_TRUE (samePixels (source, destination)) << scale;
    }

    destination.clear();
    displaceByTexture (source, destination, texture, 1.0f, 9.0f);
    EXPECT_FALSE (samePixels (source, destination));

    SxImageRgbaBytes wrong (5, 5);
    // A destination of another size is left as it was, so its pixel stays 0.
    displaceByTexture (source, wrong, texture, 1.0f, 9.0f);
    EXPECT_EQ (wrong.getPixel (2, 2).toWord(), 0u);
}

TEST (TextureEffects, JitterRepeatsAndDistanceZeroKeeps)
{
    SxImageRgbaBytes source (30, 20), a (30, 20), b (30, 20);
    paintPattern (source);
    // Distance 0 copies. The same distance and seed give identical results, and distance 6 changes
    // the image.
    jitterPixels (source, a, 0.0f, 4);
    EXPECT_TRUE (samePixels (source, a));

    jitterPixels (source, a, 6.0f, 4);
    jitterPixels (source, b, 6.0f, 4);
    EXPECT_TRUE (samePixels (a, b));
    EXPECT_FALSE (samePixels (source, a));

    SxImageAlphaByte mask (30, 20), m1 (30, 20), m2 (30, 20);
    paintMask (mask);
    // Distance 5 changes the mask, and distance 0 copies it.
    jitterAlpha (mask, m1, 5.0f, 9);
    m2.copyFrom (mask);
    jitterAlpha (m2, m2, 5.0f, 9);
    EXPECT_FALSE (sameBytes (m1, mask));
    jitterAlpha (mask, m1, 0.0f, 9);
    EXPECT_TRUE (sameBytes (m1, mask));
}

TEST (TextureEffects, JitteredGrid)
{
    // Spacing 10 over 100 pixels gives nodes 0, 10, ..., 110: twelve per row, twelve rows, 144
    // points in row-major order. Each point lies at most 5, half the spacing, from its node, with
    // aux1 set to 1.
    const auto points = jitteredGridPoints (100, 100, 10, 21);
    ASSERT_EQ (points.size(), 144u);

    for (size_t i = 0; i < points.size(); ++i)
    {
        const int r = (int) i / 12, c = (int) i % 12;
        EXPECT_LE (std::abs (points[i].x - (float) (c * 10)), 5.0f);
        EXPECT_LE (std::abs (points[i].y - (float) (r * 10)), 5.0f);
        EXPECT_EQ (points[i].aux1, 1.0f);
    }

    // The same seed gives the same points. A spacing of 0 or below, or a size far too large, gives
    // no points.
    EXPECT_EQ (jitteredGridPoints (100, 100, 10, 21)[37].x, points[37].x);
    EXPECT_TRUE (jitteredGridPoints (100, 100, 0, 1).empty());
    EXPECT_TRUE (jitteredGridPoints (100, 100, -3, 1).empty());
    EXPECT_TRUE (jitteredGridPoints (2000000000, 2000000000, 1, 1).empty());
}

TEST (TextureEffects, ErodeNibblesOnlyAtBrightEdges)
{
    SxImageAlphaByte soft (40, 40);
    paintMask (soft);

    // Capping every value at 254 leaves no pixel at 255, and the mask then comes back unchanged.
    for (int i = 0; i < 40 * 40; ++i)
        soft.data[i] = (uint8_t) std::min<int> (soft.data[i], 254);

    SxImageAlphaByte out (soft);
    erodeEdgesWithNoise (soft, out, 8, 3, 20.0);
    EXPECT_TRUE (sameBytes (out, soft));

    SxImageAlphaByte blob (40, 40);
    blob.fillRect (SxRect (10, 10, 29, 29), 255);
    SxImageAlphaByte eroded (blob);
    // A solid 255 square loses some edge pixels to 0, the background stays 0 and the centre (20,
    // 20) keeps 255.
    erodeEdgesWithNoise (blob, eroded, 6, 3, 12.0);

    int cleared = 0;

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            if (blob.getValue (x, y) == 0)
                EXPECT_EQ (eroded.getValue (x, y), 0);
            else if (eroded.getValue (x, y) == 0)
                ++cleared;
        }

    EXPECT_GT (cleared, 0);
    EXPECT_EQ (eroded.getValue (20, 20), 255);      // the middle stays

    // In place equals two images; a bad scale or strength erodes nothing.
    SxImageAlphaByte inPlace (blob);
    // Eroding in place must match the two-image call with the same arguments.
    erodeEdgesWithNoise (inPlace, inPlace, 6, 3, 12.0);
    EXPECT_TRUE (sameBytes (inPlace, eroded));

    // A scale of 0 or below, a negative strength or a NaN strength must leave the output equal to
    // the input.
    for (auto [scale, strength] : { std::pair<int, double> { 0, 12.0 }, { -4, 12.0 }, { 6, -1.0 }, { 6, std::nan ("") } })
    {
        SxImageAlphaByte untouched (blob);
        erodeEdgesWithNoise (blob, untouched, scale, 3, strength);
        EXPECT_TRUE (sameBytes (untouched, blob));
    }
}

TEST (TextureEffects, PencilOptionsForwardToPencilSketch)
{
    SxImageAlphaByte grey (12, 12), out (12, 12);
    grey.fillRect (SxRect (0, 0, 11, 11), 40);
    // A uniform grey of 40 must come out 255 everywhere with these options.
    pencilSketchAlphaWithOptions (grey, out, 2.0f, 7.0f, -3.0f, 0.5f);

    for (int i = 0; i < 144; ++i)
        EXPECT_EQ (out.data[i], 255);
}
