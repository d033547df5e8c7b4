#include "SxStylePipeline.h"
#include "StyleGrainPicture.h"

#include "core/geometry/SxEllipse.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/SxPixelRows.h"
#include "core/util/SxRandom.h"
#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxGrain.h"
#include "filters/SxRowBands.h"
#include "filters/SxTint.h"
#include "filters/SxUnsharpMask.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    constexpr uint32_t midGrey = sxPackColour (255, 127, 127, 127);
    constexpr float grainSize = 6.0f;
    constexpr int grainSeed = 0;

    /** Runs fn (area, firstRow, endRow) over row bands of a W x H image; the area is the
        band's inclusive rectangle. */
    template <typename Fn>
    void forEachBand (int width, int height, Fn&& fn)
    {
        runInRowBands (height, width, [&] (int y0, int y1)
        {
            const SxRect area (0.0f, (float) y0, (float) (width - 1), (float) (y1 - 1));
            fn (area, y0, y1);
        });
    }

    /** A view of rows [y0, y1) of an image, for operations that take no area. */
    SxImageRgbaBytes rowView (const SxImageRgbaBytes& image, int y0, int y1)
    {
        return SxImageRgbaBytes (image.width, y1 - y0, reinterpret_cast<uint32_t*> (image.getLinePointer (y0)));
    }

    /** Rows per chunk of a picture resampled a few rows at a time: small enough to stay
        in cache and on the calling thread (runInRowBands keeps work under 2^17 pixels
        there). */
    int chunkRowsFor (int width) noexcept
    {
        return std::max (1, std::min (32, 131072 / std::max (1, width)));
    }

    /** The destination rectangle of a whole W x H image's resample ({0, 0, W, H}), moved
        up by the chunk's first row: a chunk of rows then gets the bytes those rows of the whole
        image get (row numbers stay whole in float, so each maps to the same source
        position, and the extents are the same). */
    SxRect chunkDestination (int width, int height, int firstRow) noexcept
    {
        return { 0.0f, (float) -firstRow, (float) width, (float) (height - firstRow) };
    }

    SxRect wholeSource (const SxImageRgbaBytes& source) noexcept
    {
        return { 0.0f, 0.0f, (float) source.width, (float) source.height };
    }

    /** Calls fn (firstRow, endRow) over chunks of rows, the chunks of a band on its thread. */
    template <typename Fn>
    void forEachChunk (int width, int height, Fn&& fn)
    {
        const int chunk = chunkRowsFor (width);

        runInRowBands (height, width, [&] (int y0, int y1)
        {
            for (int c0 = y0; c0 < y1; c0 += chunk)
                fn (c0, std::min (c0 + chunk, y1));
        });
    }

    /** Whether sixteen alpha bytes are all 255. */
    inline bool allOpaque16 (const uint8_t* m) noexcept
    {
       #if defined (__SSE2__)
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (m));
        return _mm_movemask_epi8 (_mm_cmpeq_epi8 (v, _mm_set1_epi8 (-1))) == 0xffff;
       #else
        for (int i = 0; i < 16; ++i)
            if (m[i] != 255)
                return false;

        return true;
       #endif
    }

    /** Where the border is not opaque, the paper colour shows under the image (see
        applyPaperColourThroughBorder) over rows [y0, y1), with m the border's alpha rows. */
    template <typename AlphaRow>
    void paperColourThroughBorderRows (SxImageRgbaBytes& image, int width, int y0, int y1,
                                       AlphaRow&& alphaRow, const SxPixel& paper)
    {
        for (int y = y0; y < y1; ++y)
        {
            auto* p = image.getLinePointer (y);
            const auto* m = alphaRow (y);

            // Most of a border is opaque: sixteen columns at a time are looked at first.
            for (int x0 = 0; x0 < width; x0 += 16)
            {
                const int x1 = std::min (width, x0 + 16);

                if (x1 - x0 == 16 && allOpaque16 (m + x0))
                    continue;

                for (int x = x0; x < x1; ++x)
                {
                    if (m[x] == 255)
                        continue;

                    auto taken = p[x];
                    taken.a = m[x];
                    p[x] = paper;
                    p[x].blendOver (taken.toWord());
                }
            }
        }
    }

    bool usableSource (const SxImageRgbaBytes* image) noexcept
    {
        return image != nullptr && ! image->isNull();
    }
}

//==============================================================================
uint32_t paperPullColour (uint32_t paperAgeColor, float paperAge) noexcept
{
    auto pull = SxPixel::fromWord (midGrey);
    pull.lerpTowards (paperAgeColor, paperAge);
    return pull.toWord();
}

namespace
{
    /** The vignette of a W x H image as drawn: its ellipse and the generator state its
        first pixel's dither is drawn from. Making one takes the mask's draws from
        randomFloat's generator at once, so its rows can be made later, in any order. */
    struct StyleVignetteDraw
    {
        StyleVignetteDraw (int w, int h, float imageFadeOut) : width (w), height (h)
        {
            const float f = 0.95f * imageFadeOut + 0.25f;
            ellipse.centre = SxPoint (0.5f * (float) w, 0.5f * (float) h);
            ellipse.radius = SxPoint (f * (float) w, f * (float) h);
            ellipse.orientation = 0.0;
            ellipse.innerRatio = 0.0;
            ellipse.prepare();

            auto& generator = getRandomFloatGenerator();
            start = generator.getSeed();

            if (&generator == &juce::Random::getSystemRandom())
                generator.nextInt();   // not repeatable anyway; just let the next mask differ
            else
                skipRandomDraws (generator, (uint64_t) w * (uint64_t) h);
        }

        /** A generator at the dither of row y's first pixel. */
        juce::Random generatorAtRow (int y) const
        {
            juce::Random random (start);
            skipRandomDraws (random, (uint64_t) y * (uint64_t) width);
            return random;
        }

        SxEllipse ellipse;
        int width, height;
        juce::int64 start = 0;
    };

}

void renderStyleVignette (SxImageAlphaByte& mask, float imageFadeOut)
{
    if (mask.isNull())
        return;

    const StyleVignetteDraw vignette (mask.width, mask.height, imageFadeOut);

    runInRowBands (mask.height, mask.width, [&] (int y0, int y1)
    {
        auto band = vignette.generatorAtRow (y0);
        vignette.ellipse.renderMaskRows (mask, true, y0, y1, band);
    });
}

void applyPaperColourThroughBorder (SxImageRgbaBytes& image, const SxImageAlphaByte& borderAlpha,
                                    uint32_t paperColor)
{
    const int w = std::min (image.width, borderAlpha.width);
    const int h = std::min (image.height, borderAlpha.height);

    if (w <= 0 || h <= 0)
        return;

    const auto paper = SxPixel::fromWord (paperColor);

    forEachBand (w, h, [&] (const SxRect&, int y0, int y1)
    {
        paperColourThroughBorderRows (image, w, y0, y1, [&] (int y) { return borderAlpha.getLinePointer (y); }, paper);
    });
}

//==============================================================================
namespace
{
    /** Rows [c0, c1) of the paper of the overlay and the border (whichever are given,
        at least one) into rows, as buildPaperComposite makes them for the whole image. */
    void paperCompositeRows (SxImageRgbaBytes& rows, int c0, int w, int h, const EffectStyleSources& sources)
    {
        const auto destination = chunkDestination (w, h, c0);

        if (sources.border == nullptr || sources.overlay == nullptr)
        {
            const auto& only = sources.border != nullptr ? *sources.border : *sources.overlay;
            rows.copyResampled (only, wholeSource (only), destination, 1);
            return;
        }

        rows.copyResampled (*sources.overlay, wholeSource (*sources.overlay), destination, 1);

        std::unique_ptr<SxImageRgbaBytes> lit (sxCreateUninitialisedImage (rows.width, rows.height));

        if (lit == nullptr)
            return;

        lit->copyResampled (*sources.border, wholeSource (*sources.border), destination, 1);
        softLightBlend (rows, rows, *lit);
    }

    /** The photograph's alpha step over rows [c0, c1): faded, then multiplied by the
        vignette's mask made for those rows (bytes as fadeAlpha and multiplyAlphaByMask
        over the whole mask). */
    void fadeAlphaThroughVignetteRows (SxImageRgbaBytes& image, const StyleVignetteDraw& vignette, float fade,
                                       int c0, int c1, std::vector<uint8_t>& mask)
    {
        const int w = image.width;
        mask.resize ((size_t) w * (size_t) (c1 - c0));

        auto random = vignette.generatorAtRow (c0);
        vignette.ellipse.renderMaskRowsInto (mask.data(), w, vignette.height, true, c0, c1, random);

        // fadeAlpha's keep, as it forms it
        const float keep = 1.0f - fade;

        for (int y = c0; y < c1; ++y)
            sxrows::scaleAlphaThenMask (image.getLinePointer (y), mask.data() + (size_t) (y - c0) * (size_t) w, w, keep);
    }

    /** Chunks of rows that become ready one row at a time on several threads: the
        thread that completes a chunk's last row runs the chunk's work. */
    class ChunksByRow
    {
    public:
        ChunksByRow (int rowsToCount, int rowsPerChunk)
            : rows (rowsToCount), chunk (std::max (1, rowsPerChunk)),
              counts ((size_t) ((rowsToCount + chunk - 1) / chunk))
        {
            for (auto& c : counts)
                c.store (0, std::memory_order_relaxed);
        }

        /** Notes row y as ready; true (with the chunk's rows) for the one call that
            completes its chunk. */
        bool rowReady (int y, int& c0, int& c1) noexcept
        {
            const int k = y / chunk;
            c0 = k * chunk;
            c1 = std::min (rows, c0 + chunk);
            return counts[(size_t) k].fetch_add (1, std::memory_order_acq_rel) + 1 == c1 - c0;
        }

    private:
        const int rows, chunk;
        std::vector<std::atomic<int>> counts;
    };

    SxRect rowsArea (int w, int c0, int c1) noexcept
    {
        return { 0.0f, (float) c0, (float) (w - 1), (float) (c1 - 1) };
    }

    /** Rows [c0, c1) of the grain tile enlarged to W x H as SxImageAlphaByte::resize
        (type 4) makes the whole. */
    void grainTileRows (SxImageAlphaByte& rows, const SxImageAlphaByte& tile, int w, int h, int c0)
    {
        int type = 4;

        if (w != tile.width)
            type = w > tile.width ? 3 : 1;

        rows.copyResampled (tile, SxRect (0.0f, 0.0f, (float) tile.width, (float) tile.height),
                            chunkDestination (w, h, c0), type);
    }

    /** The steps after the merge over rows [c0, c1) of the output: the grain (when grain
        is set: the full-size grain, or else the tile's rows, enlarged or repeated), the
        paper colour through the border and the photograph's own alpha. */
    void finishRows (SxImageRgbaBytes& output, const SxImageRgbaBytes& input, const EffectStyleSources& sources,
                     bool grain, float grainAmount, float scale, uint32_t paperColor, int c0, int c1)
    {
        const int w = output.width, h = output.height;
        const auto area = rowsArea (w, c0, c1);

        if (grain && sources.grain != nullptr)
        {
            applyGrain (output, sources.grain, grainSize, scale, grainSeed, grainAmount, &area);
        }
        else if (grain && (sources.grainTile != nullptr || sources.grainRepeat != nullptr))
        {
            SxImageAlphaByte rows (w, c1 - c0);

            if (! rows.isNull())
            {
                if (sources.grainTile != nullptr)
                    grainTileRows (rows, *sources.grainTile, w, h, c0);
                else
                    repeatGrainTileRows (*sources.grainRepeat, c0, rows);

                auto view = rowView (output, c0, c1);
                applyGrain (view, &rows, grainSize, scale, grainSeed, grainAmount);
            }
        }

        if (sources.border != nullptr)
        {
            SxImageAlphaByte alpha (w, c1 - c0);

            if (! alpha.isNull())
            {
                alpha.copyAlphaFromRgba (*sources.border, wholeSource (*sources.border), chunkDestination (w, h, c0), 1);
                paperColourThroughBorderRows (output, w, c0, c1, [&] (int y) { return alpha.getLinePointer (y - c0); },
                                              SxPixel::fromWord (paperColor));
            }
        }

        output.multiplyAlphaByImageAlpha (input, &area);
    }
}

//==============================================================================
bool renderEffectStyle (EffectStyleKind kind, const EffectStyleSettings& settings,
                        const EffectStyleSources& givenSources, const SxImageRgbaBytes& input,
                        SxImageRgbaBytes& output, float scale,
                        const EffectStyleStepCallback& stepDone)
{
    if (input.isNull() || output.width != input.width || output.height != input.height)
        return false;

    auto step = [&stepDone] (const char* name) { if (stepDone) stepDone (name); };

    const int w = output.width, h = output.height;

    EffectStyleSources sources;
    sources.overlay = usableSource (givenSources.overlay) ? givenSources.overlay : nullptr;
    sources.border = usableSource (givenSources.border) ? givenSources.border : nullptr;
    sources.grain = givenSources.grain != nullptr && givenSources.grain->width == w && givenSources.grain->height == h
                      ? givenSources.grain : nullptr;
    sources.grainTile = sources.grain == nullptr && givenSources.grainTile != nullptr && ! givenSources.grainTile->isNull()
                          ? givenSources.grainTile : nullptr;
    sources.grainRepeat = sources.grain == nullptr && sources.grainTile == nullptr && givenSources.grainRepeat != nullptr
                            && ! givenSources.grainRepeat->isNull() ? givenSources.grainRepeat : nullptr;
    const bool hasGrain = sources.grain != nullptr || sources.grainTile != nullptr || sources.grainRepeat != nullptr;

    // Full-size buffers freed during the render are handed to its next allocations
    // instead of going back to the system and faulting in again.
    const SxPixelMemory::ReuseScope reuse;

    // The vignette's draws are taken first; its mask is made where the photograph's
    // alpha needs it, a few rows at a time.
    const StyleVignetteDraw vignette (w, h, settings.imageFadeOut);
    step ("vignette");

    const bool faded = kind == EffectStyleKind::faded;
    const bool hasPaperSource = sources.overlay != nullptr || sources.border != nullptr;
    const float photoFade = 0.65f * (1.0f - settings.imageFade) + 0.05f;
    const int chunk = chunkRowsFor (w);

    // Every step after the unsharp works pixel by pixel, so each runs over a few rows at
    // a time as soon as the unsharp has finished them, while they are in cache: one pass
    // over the image instead of one per step, with the same bytes. The photograph is made
    // in the output itself, so a render holds two full-size images (input and output):
    // Patinelle and Antique lay each chunk of it onto a chunk of paper; Faded softens it
    // a chunk at a time from the output itself, then lays it onto the paper.
    const auto photoRows = [&] (int c0, int c1)
    {
        const auto area = rowsArea (w, c0, c1);
        tintByLuminance (output, settings.ageColor, 0.75f * settings.strength + 0.25f, &area);

        std::vector<uint8_t> mask;
        fadeAlphaThroughVignetteRows (output, vignette, photoFade, c0, c1, mask);
    };

    // The paper under rows [c0, c1), tinted (Patinelle and Antique).
    const auto tintedPaperRows = [&] (SxImageRgbaBytes& paper, int c0)
    {
        if (! hasPaperSource)
        {
            paper.fill (settings.ageColor);
            return;
        }

        paperCompositeRows (paper, c0, w, h, sources);

        if (kind == EffectStyleKind::antique)
        {
            tintByLuminance (paper, settings.paperAgeColor, 0.75f * settings.paperAge + 0.25f);
            paper.lerpTowardsColour (paperPullColour (settings.paperAgeColor, settings.paperAge),
                                     0.85f * (1.0f - settings.textureStrength));
        }
        else
        {
            tintByLuminance (paper, settings.ageColor, 1.0f);
            paper.lerpTowardsColour (settings.ageColor, 0.85f * (1.0f - settings.textureStrength));
        }
    };

    // Patinelle and Antique: the photograph's rows [c0, c1) onto their paper, the result
    // in the output's rows, finished.
    const auto photoOnPaperRows = [&] (int c0, int c1)
    {
        std::unique_ptr<SxImageRgbaBytes> paper (sxCreateUninitialisedImage (w, c1 - c0));

        if (paper == nullptr)
            return;

        tintedPaperRows (*paper, c0);
        auto photoView = rowView (output, c0, c1);

        if (settings.mergeStyle == 0)
        {
            for (int y = 0; y < c1 - c0; ++y)
                sxrows::blendOverInto (photoView.getLinePointer (y), paper->getLinePointer (y), photoView.getLinePointer (y), w);
        }
        else
        {
            photoView.fadeAlpha (0.5f);
            paper->blendOver (photoView);
            multiplyBlend (*paper, *paper, photoView);
            std::memcpy (output.getLinePointer (c0), paper->getLinePointer (0), (size_t) w * (size_t) (c1 - c0) * sizeof (SxPixel));
        }

        finishRows (output, input, sources, hasGrain, 0.175f, scale, settings.paperColor, c0, c1);
    };

    {
        ChunksByRow ready (h, chunk);

        fastUnsharpMaskRows (output, input, 80.0 * (double) scale, (double) settings.contrast, [&] (int y)
        {
            int c0 = 0, c1 = 0;

            if (! ready.rowReady (y, c0, c1))
                return;

            photoRows (c0, c1);

            if (! faded)
                photoOnPaperRows (c0, c1);
        });
    }

    if (! faded)
    {
        step ("unsharp, paper, merge, grain, border colour, alpha");
        return hasGrain;
    }

    step ("unsharp, photo tint, photo alpha");

    // The paper: the grey of the overlay (or of the composite with the border) grains it.
    const uint32_t pull = paperPullColour (settings.paperAgeColor, settings.paperAge);
    const bool grainApplied = hasPaperSource && hasGrain;

    // Rows [c0, c1) of the photograph mixed with its soften, laid on the paper into the
    // output's rows and finished. The photograph's rows are changed on the way.
    const auto softenedOnPaper = [&] (int c0, int c1, SxImageRgbaBytes& photoView, const SxImageRgbaBytes& blurView)
    {
        std::unique_ptr<SxImageAlphaByte> grey;

        if (hasPaperSource)
        {
            grey.reset (sxCreateUninitialisedMask (w, c1 - c0));

            if (grey != nullptr)
            {
                if (sources.border == nullptr)
                {
                    grey->copyGreyFromRgba (*sources.overlay, wholeSource (*sources.overlay), chunkDestination (w, h, c0), 1);
                }
                else
                {
                    std::unique_ptr<SxImageRgbaBytes> composite (sxCreateUninitialisedImage (w, c1 - c0));

                    if (composite == nullptr)
                    {
                        grey.reset();
                    }
                    else
                    {
                        paperCompositeRows (*composite, c0, w, h, sources);
                        grey->setFromRgbaGrey (*composite);
                    }
                }
            }
        }

        // The soften's mix of the photograph and its blur, then the paper under it.
        photoView.lerpTowards (blurView, 0.45f);
        auto outputView = rowView (output, c0, c1);

        const std::vector<SxPixel> pullRow ((size_t) w, SxPixel::fromWord (pull));

        for (int y = 0; y < c1 - c0; ++y)
            sxrows::blendOverInto (outputView.getLinePointer (y), pullRow.data(), photoView.getLinePointer (y), w);

        if (grey != nullptr)
            applyGrain (outputView, grey.get(), grainSize, scale, grainSeed, 0.45f * settings.textureStrength + 0.125f);

        finishRows (output, input, sources, grey != nullptr && hasGrain,
                    0.25f * settings.textureStrength + 0.05f, scale, settings.paperColor, c0, c1);
    };

    const float softenRadius = 18.0f * scale;

    const bool softenedInPlace = fastBlurSmoothInChunks (output, softenRadius, chunk, [&] (int c0, int c1, const SxPixel* blurRows)
    {
        auto photoView = rowView (output, c0, c1);
        const SxImageRgbaBytes blurView (w, c1 - c0, const_cast<uint32_t*> (reinterpret_cast<const uint32_t*> (blurRows)));
        softenedOnPaper (c0, c1, photoView, blurView);
    });

    if (! softenedInPlace)
    {
        // A soften that cannot be made from the output itself: the photograph moves to an
        // image of its own and the output holds the blur until the paper step.
        std::unique_ptr<SxImageRgbaBytes> photoCopy (output.createCopy());

        if (photoCopy == nullptr || photoCopy->isNull())
            return false;

        fastBlurSmooth (*photoCopy, output, softenRadius);

        forEachChunk (w, h, [&] (int c0, int c1)
        {
            auto photoView = rowView (*photoCopy, c0, c1);
            const auto blurView = rowView (output, c0, c1);
            softenedOnPaper (c0, c1, photoView, blurView);
        });
    }

    step ("soften, mix, paper, merge, grain, border colour, alpha");
    return grainApplied;
}
