/*
 * Checks the texture effects that read grey images from a content archive: paper relief, gouache,
 * realism, content grain, the size-keyed cached grain, pencil strokes and the oil outline.
 * TextureArchive writes a temporary archive of PNG textures, installs it as the content archive
 * and clears the grey image cache, so each test sees only its own textures; its destructor undoes
 * both. Effects run on a synthetic photo and are judged by comparison. The same seed must give
 * equal results, another seed a different one, and missing textures no change.
 */
#include <gtest/gtest.h>

#include "algorithms/texture/SxPaintTextures.h"
#include "algorithms/SyntheticPhoto.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentImageCache.h"
#include "filters/SxSketchMasks.h"
#include "filters/SxToneCurves.h"

namespace
{
    // Encodes through the PNG writer into memory, the form the archive writer takes as an entry.
    juce::MemoryBlock encodePng (const SxImageRgbaBytes& image)
    {
        juce::MemoryOutputStream out;
        SxPngImageFormat png;
        png.writeImageToStream (image.toJuceImage(), out);
        return out.getMemoryBlock();
    }

    /** A grey texture with its own pattern per variant. */
    SxImageRgbaBytes texture (int w, int h, int variant)
    {
        SxImageRgbaBytes t (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The variant changes the x and y steps, and & 255 wraps the sum into one byte, so
                // each variant is a different repeating grey pattern.
                const auto v = (uint8_t) ((x * (7 + variant * 3) + y * (11 + variant * 5) + ((x ^ y) & 7) * 9) & 255);
                t.getLinePointer (y)[x] = SxPixel { 255, v, v, v };
            }

        return t;
    }

    /** A content archive with the texture sets (or without them), read until the object goes. */
    struct TextureArchive
    {
        // The file member is created before this body runs, so the archive can be written to it at
        // once. The cache is cleared after installing the archive so that textures decoded from an
        // earlier archive are not served.
        explicit TextureArchive (bool withTextures)
        {
            SxContentArchiveWriter writer;

            if (withTextures)
            {
                for (int i = 1; i <= 4; ++i)
                {
                    writer.addEntry ("General_Tindral_Content", "Gouche" + juce::String (i) + ".png", encodePng (texture (40, 30, i)));
                    writer.addEntry ("General_Tindral_Content", "Realism-" + juce::String (i) + ".png", encodePng (texture (36, 36, i + 4)));
                    writer.addEntry ("Papers", "Laid" + juce::String (i) + ".png", encodePng (texture (48, 40, i + 8)));
                }

                writer.addEntry ("General_Tindral_Content", "GrainF_t.png", encodePng (texture (32, 32, 13)));
            }
            else
            {
                // One unrelated entry keeps the archive valid while every texture name the effects
                // look for is absent.
                writer.addEntry ("General_Tindral_Content", "Other.png", encodePng (texture (8, 8, 1)));
            }

            writer.writeTo (file.getFile());
            setContentArchiveFile (file.getFile());
            getContentGrayImageCache().clear();
        }

        // Uninstalls the archive and clears the cache again, so no decoded texture outlives the
        // temporary file.
        ~TextureArchive()
        {
            setContentArchiveFile ({});
            getContentGrayImageCache().clear();
        }

        juce::TemporaryFile file { ".bin" };
    };

    SxImageRgbaBytes photo (int w, int h)
    {
        SxImageRgbaBytes image (w, h);
        fillSyntheticPhoto (image, false);
        return image;
    }
}

TEST (PaintTextures, ReliefEffectsRepeatWithOneSeedAndDifferWithAnother)
{
    TextureArchive archive (true);
    const auto original = photo (90, 70);

    using Effect = std::function<void (SxImageRgbaBytes&, int)>;
    // Each effect runs twice with seed 11 and once with 12345. The first two results must match
    // each other, differ from the photo, and differ from the third.
    const std::pair<const char*, Effect> effects[] = {
        { "paper", [] (SxImageRgbaBytes& i, int seed) { paperReliefTexture (i, seed, 0.5f, "Papers", "Laid", 0.7f); } },
        { "gouache", [] (SxImageRgbaBytes& i, int seed) { gouacheTexture (i, seed, 0.5f, 1.0f, "General_Tindral_Content", false, 1.0f); } },
        { "gouache-lighter", [] (SxImageRgbaBytes& i, int seed) { gouacheTexture (i, seed, 0.4f, 0.8f, "General_Tindral_Content", true, 0.5f); } },
        { "realism", [] (SxImageRgbaBytes& i, int seed) { realismTexture (i, seed, 0.5f, 1.0f, "General_Tindral_Content"); } },
    };

    for (const auto& [name, effect] : effects)
    {
        SxImageRgbaBytes a (original), b (original), c (original);
        effect (a, 11);
        effect (b, 11);
        effect (c, 12345);
        EXPECT_TRUE (a.equals (b)) << name;
        EXPECT_FALSE (a.equals (original)) << name;
        EXPECT_FALSE (a.equals (c)) << name;
    }
}

// Zoom 3 must give exactly what zoom 1 gives.
TEST (PaintTextures, ZoomAboveOneActsAsOne)
{
    TextureArchive archive (true);
    auto one = photo (64, 48), three = photo (64, 48);
    paperReliefTexture (one, 3, 0.6f, "Papers", "Laid", 1.0f);
    paperReliefTexture (three, 3, 0.6f, "Papers", "Laid", 3.0f);
    EXPECT_TRUE (one.equals (three));
}

TEST (PaintTextures, MissingTexturesLeaveTheImageUnchanged)
{
    TextureArchive archive (false);
    const auto original = photo (50, 40);
    SxImageRgbaBytes image (original);
    paperReliefTexture (image, 1, 0.5f, "Papers", "Laid", 1.0f);
    gouacheTexture (image, 1, 0.5f, 1.0f, "General_Tindral_Content", false, 1.0f);
    realismTexture (image, 1, 0.5f, 1.0f, "General_Tindral_Content");
    EXPECT_TRUE (image.equals (original));

    // With no grain texture, the grain pass on a flat mask of 77 must leave every byte as it was.
    SxImageAlphaByte mask (50, 40);
    std::fill (mask.data, mask.data + 50 * 40, (uint8_t) 77);
    contentGrainTexture (mask, 1, 1.0f);

    for (int i = 0; i < 50 * 40; ++i)
        ASSERT_EQ (mask.data[i], 77);
}

// The same arguments twice give equal masks, and another seed and scale give a different one. A
// maximum above the minimum shows the grain is not flat.
TEST (PaintTextures, ContentGrainTilesTheGrainTexture)
{
    TextureArchive archive (true);
    SxImageAlphaByte a (60, 50), b (60, 50), shifted (60, 50);
    contentGrainTexture (a, 0, 1.0f);
    contentGrainTexture (b, 0, 1.0f);
    contentGrainTexture (shifted, 1, 0.5f);

    EXPECT_TRUE (std::equal (a.data, a.data + 3000, b.data));
    EXPECT_FALSE (std::equal (a.data, a.data + 3000, shifted.data));
    EXPECT_GT (*std::max_element (a.data, a.data + 3000), *std::min_element (a.data, a.data + 3000));
}

// Release first, so a grain kept by an earlier test cannot answer the first call. A second call of
// the same size returns the kept grain even with another seed and scale. A call of another size
// replaces it, so the next 64x48 call is built with seed 99 and differs. After release, seed 1 and
// scale 1 rebuild the first grain exactly.
TEST (PaintTextures, CachedGrainIsKeptPerSize)
{
    releaseCachedGrainTexture();
    SxImageAlphaByte first (64, 48), second (64, 48), other (50, 48), again (64, 48);
    cachedGrainTexture (first, 1, 1.0f);
    cachedGrainTexture (second, 99, 2.0f);
    EXPECT_TRUE (std::equal (first.data, first.data + 64 * 48, second.data));

    cachedGrainTexture (other, 99, 2.0f);       // another size replaces the kept grain
    cachedGrainTexture (again, 99, 2.0f);
    EXPECT_FALSE (std::equal (first.data, first.data + 64 * 48, again.data));

    releaseCachedGrainTexture();
    SxImageAlphaByte rebuilt (64, 48);
    cachedGrainTexture (rebuilt, 1, 1.0f);
    EXPECT_TRUE (std::equal (first.data, first.data + 64 * 48, rebuilt.data));
    // Released again so the kept grain does not reach later tests.
    releaseCachedGrainTexture();
}

// The expected mask is built by hand: sketch, invert over the whole image, then brightness and
// contrast. With zero blur, the mask form, the from-RGBA form and the RGBA form must all equal it,
// the last as opaque grey.
TEST (PaintTextures, PencilStrokesAreTheInvertedContrastAdjustedSketch)
{
    const auto image = photo (70, 50);
    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (image);

    SxImageAlphaByte expected (70, 50);
    pencilSketchAlpha (grey, expected, 4.0f, 0.6f);
    expected.invertInRect (nullptr);
    brightnessContrastAlpha (expected, expected, 0.4f, 0.985f);

    SxImageAlphaByte strokes (70, 50), fromRgba (70, 50);
    pencilStrokeMask (grey, strokes, nullptr, 4.0f, 0.0f, 0.6f);
    pencilStrokeMaskFromRgba (image, fromRgba, nullptr, 4.0f, 0.0f, 0.6f);
    EXPECT_TRUE (std::equal (strokes.data, strokes.data + 3500, expected.data));
    EXPECT_TRUE (std::equal (fromRgba.data, fromRgba.data + 3500, expected.data));

    SxImageRgbaBytes rgba (70, 50);
    pencilStrokeRgba (image, rgba, nullptr, 4.0f, 0.0f, 0.6f);
    EXPECT_EQ (rgba.getPixel (10, 10).toWord(), sxPackColour (255, expected.getValue (10, 10), expected.getValue (10, 10), expected.getValue (10, 10)));

    // A zero mask takes every stroke away; blur changes the result.
    SxImageAlphaByte zero (70, 50), masked (70, 50), blurred (70, 50);
    pencilStrokeMask (grey, masked, &zero, 4.0f, 0.0f, 0.6f);
    EXPECT_EQ (*std::max_element (masked.data, masked.data + 3500), 0);
    pencilStrokeMask (grey, blurred, nullptr, 4.0f, 2.0f, 0.6f);
    EXPECT_FALSE (std::equal (blurred.data, blurred.data + 3500, expected.data));
}

// The outline comes back through the pointer reference and is taken into a unique_ptr here. It
// must match the image size, the image must change, and some outline byte must be above zero.
TEST (PaintTextures, OilOutlineKeepsTheSizeAndGivesAnOutline)
{
    auto image = photo (120, 80);
    const SxImageRgbaBytes before (image);
    SxImageAlphaByte brush (9, 9);
    std::fill (brush.data, brush.data + 81, (uint8_t) 255);
    SxImageAlphaByte* outline = nullptr;
    oilOutlineTexture (image, outline, brush, 0.5f, 0.7f, 0.5f, 2.0f, true);
    const std::unique_ptr<SxImageAlphaByte> owned (outline);

    ASSERT_NE (owned, nullptr);
    EXPECT_EQ (owned->width, 120);
    EXPECT_EQ (owned->height, 80);
    EXPECT_EQ (image.width, 120);
    EXPECT_FALSE (image.equals (before));
    EXPECT_GT (*std::max_element (owned->data, owned->data + 9600), 0);
}
