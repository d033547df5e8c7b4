#include "SxStylePipeline.h"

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
#include <memory>
#include <vector>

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

    void fillBanded (SxImageRgbaBytes& image, uint32_t colour)
    {
        forEachBand (image.width, image.height, [&] (const SxRect&, int y0, int y1) { rowView (image, y0, y1).fill (colour); });
    }

    void lerpTowardsColourBanded (SxImageRgbaBytes& image, uint32_t colour, float amount)
    {
        forEachBand (image.width, image.height, [&] (const SxRect&, int y0, int y1)
        {
            rowView (image, y0, y1).lerpTowardsColour (colour, amount);
        });
    }

    void fadeAlphaBanded (SxImageRgbaBytes& image, float amount)
    {
        forEachBand (image.width, image.height, [&] (const SxRect& area, int, int) { image.fadeAlpha (amount, &area); });
    }

    void blendOverBanded (SxImageRgbaBytes& image, const SxImageRgbaBytes& source)
    {
        forEachBand (image.width, image.height, [&] (const SxRect& area, int, int) { image.blendOver (source, &area); });
    }

    void resampleWhole (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source)
    {
        destination.copyResampled (source, { 0.0f, 0.0f, (float) source.width, (float) source.height },
                                   { 0.0f, 0.0f, (float) destination.width, (float) destination.height }, 1);
    }

    /** Rows per chunk of a picture resampled a few rows at a time: small enough to stay
        in cache and on the calling thread (runInRowBands keeps work under 2^17 pixels
        there). */
    int chunkRowsFor (int width) noexcept
    {
        return std::max (1, std::min (32, 131072 / std::max (1, width)));
    }

    /** The destination rectangle of resampleWhole for a W x H image, moved up by the
        chunk's first row: a chunk of rows then gets the bytes those rows of the whole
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

    /** Calls fn (firstRow, endRow, rows) over chunks of rows, the chunks of a band on its
        thread; rows: a colour buffer of the chunk's size, reused within the band. */
    template <typename Fn>
    void forEachChunk (int width, int height, Fn&& fn)
    {
        const int chunk = chunkRowsFor (width);

        runInRowBands (height, width, [&] (int y0, int y1)
        {
            std::unique_ptr<SxImageRgbaBytes> buffer (sxCreateUninitialisedImage (width, chunk));

            if (buffer == nullptr)
                return;

            for (int c0 = y0; c0 < y1; c0 += chunk)
            {
                const int c1 = std::min (c0 + chunk, y1);
                SxImageRgbaBytes rows (width, c1 - c0, reinterpret_cast<uint32_t*> (buffer->getLinePointer (0)));
                fn (c0, c1, rows);
            }
        });
    }

    /** The paper of the overlay and the border (whichever are given, at least one):
        the overlay resampled, soft-lit by the resampled border, or the border alone.
        The resampled border is made a few rows at a time beside the rows it lights,
        never as a whole image. */
    bool buildPaperComposite (SxImageRgbaBytes& paper, const EffectStyleSources& sources)
    {
        if (sources.border == nullptr)
        {
            resampleWhole (paper, *sources.overlay);
            return true;
        }

        if (sources.overlay == nullptr)
        {
            resampleWhole (paper, *sources.border);
            return true;
        }

        resampleWhole (paper, *sources.overlay);

        const auto& border = *sources.border;
        const int w = paper.width, h = paper.height;

        forEachChunk (w, h, [&] (int c0, int c1, SxImageRgbaBytes& lit)
        {
            lit.copyResampled (border, wholeSource (border), chunkDestination (w, h, c0), 1);
            auto rows = rowView (paper, c0, c1);
            softLightBlend (rows, rows, lit);
        });

        return true;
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

            for (int x = 0; x < width; ++x)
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

    /** applyPaperColourThroughBorder with the border's alpha resampled to the image's
        size a few rows at a time, as makeBorderAlphaMask would make it whole. */
    void applyPaperColourThroughResampledBorder (SxImageRgbaBytes& image, const SxImageRgbaBytes& border,
                                                 uint32_t paperColor)
    {
        const int w = image.width, h = image.height;
        const auto paper = SxPixel::fromWord (paperColor);

        forEachChunk (w, h, [&] (int c0, int c1, SxImageRgbaBytes&)
        {
            SxImageAlphaByte alpha (w, c1 - c0);

            if (alpha.isNull())
                return;

            alpha.copyAlphaFromRgba (border, wholeSource (border), chunkDestination (w, h, c0), 1);
            paperColourThroughBorderRows (image, w, c0, c1, [&] (int y) { return alpha.getLinePointer (y - c0); }, paper);
        });
    }

    void applyGrainBanded (SxImageRgbaBytes& image, const SxImageAlphaByte& grain, float scale, float amount)
    {
        forEachBand (image.width, image.height, [&] (const SxRect& area, int, int)
        {
            applyGrain (image, &grain, grainSize, scale, grainSeed, amount, &area);
        });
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

    /** The photograph's alpha step: faded by fade, then multiplied by the vignette's
        mask, which is made a few rows at a time beside the rows it multiplies (bytes as
        fadeAlpha and multiplyAlphaByMask over the whole mask). */
    void fadeAlphaThroughVignette (SxImageRgbaBytes& image, const StyleVignetteDraw& vignette, float fade)
    {
        const int w = image.width;
        const int chunk = chunkRowsFor (w);

        runInRowBands (image.height, w, [&] (int y0, int y1)
        {
            auto random = vignette.generatorAtRow (y0);
            std::vector<uint8_t> mask ((size_t) w * (size_t) chunk);

            for (int c0 = y0; c0 < y1; c0 += chunk)
            {
                const int c1 = std::min (c0 + chunk, y1);
                vignette.ellipse.renderMaskRowsInto (mask.data(), w, vignette.height, true, c0, c1, random);

                const SxRect area (0.0f, (float) c0, (float) (w - 1), (float) (c1 - 1));
                image.fadeAlpha (fade, &area);

                for (int y = c0; y < c1; ++y)
                    sxrows::multiplyAlphaByMask (image.getLinePointer (y), mask.data() + (size_t) (y - c0) * (size_t) w, w);
            }
        });
    }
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

    // Full-size buffers freed during the render are handed to its next allocations
    // instead of going back to the system and faulting in again.
    const SxPixelMemory::ReuseScope reuse;

    // The vignette's draws are taken first; its mask is made where the photograph's
    // alpha needs it, a few rows at a time.
    const StyleVignetteDraw vignette (w, h, settings.imageFadeOut);
    step ("vignette");

    // Every step below writes each pixel of the buffer it makes before reading it.

    // The sharpened photograph goes straight into its own buffer; the output is not read
    // before the paper step fills it.
    std::unique_ptr<SxImageRgbaBytes> photo (sxCreateUninitialisedImage (w, h));
    if (photo == nullptr)
        return false;

    fastUnsharpMask (*photo, input, 80.0 * (double) scale, (double) settings.contrast);
    step ("unsharp");

    tintByLuminance (*photo, settings.ageColor, 0.75f * settings.strength + 0.25f);
    step ("photo tint");

    fadeAlphaThroughVignette (*photo, vignette, 0.65f * (1.0f - settings.imageFade) + 0.05f);
    step ("photo alpha");

    if (kind == EffectStyleKind::faded)
    {
        // The blur writes every pixel of its destination: the output, free until the
        // paper step, holds it instead of a fourth full-size image.
        fastBlurSmooth (*photo, output, 18.0f * scale);
        forEachBand (w, h, [&] (const SxRect& area, int, int) { photo->lerpTowards (output, 0.45f, &area); });
        step ("soften");
    }

    // The paper. Where the separate paper composite would only be copied into the output,
    // the output itself holds it: the same bytes without a third full-size image.
    std::unique_ptr<SxImageAlphaByte> textureGrey;
    const bool hasPaperSource = sources.overlay != nullptr || sources.border != nullptr;

    if (kind == EffectStyleKind::faded)
    {
        if (hasPaperSource)
        {
            textureGrey.reset (SxImageAlphaByte::create (w, h));

            if (textureGrey != nullptr)
            {
                if (sources.border == nullptr)
                    textureGrey->copyGreyFromRgba (*sources.overlay, { 0.0f, 0.0f, (float) sources.overlay->width, (float) sources.overlay->height },
                                                   { 0.0f, 0.0f, (float) w, (float) h }, 1);
                else if (buildPaperComposite (output, sources))
                    textureGrey->setFromRgbaGrey (output);
            }
        }

        fillBanded (output, paperPullColour (settings.paperAgeColor, settings.paperAge));
        step ("paper");
    }
    else if (! hasPaperSource)
    {
        fillBanded (output, settings.ageColor);
        step ("paper");
    }
    else
    {
        buildPaperComposite (output, sources);
        step ("paper");

        if (kind == EffectStyleKind::antique)
        {
            tintByLuminance (output, settings.paperAgeColor, 0.75f * settings.paperAge + 0.25f);
            lerpTowardsColourBanded (output, paperPullColour (settings.paperAgeColor, settings.paperAge),
                                     0.85f * (1.0f - settings.textureStrength));
        }
        else
        {
            tintByLuminance (output, settings.ageColor, 1.0f);
            lerpTowardsColourBanded (output, settings.ageColor, 0.85f * (1.0f - settings.textureStrength));
        }

        step ("paper tint");
    }

    // The photograph onto the paper.
    if (kind == EffectStyleKind::faded || settings.mergeStyle == 0)
    {
        blendOverBanded (output, *photo);
    }
    else
    {
        fadeAlphaBanded (*photo, 0.5f);
        blendOverBanded (output, *photo);
        forEachBand (w, h, [&] (const SxRect& area, int, int) { multiplyBlend (output, output, *photo, &area); });
    }

    photo.reset();
    step ("merge");

    bool grainApplied = false;

    if (kind == EffectStyleKind::faded)
    {
        if (textureGrey != nullptr)
        {
            applyGrainBanded (output, *textureGrey, scale, 0.45f * settings.textureStrength + 0.125f);

            if (sources.grain != nullptr)
            {
                applyGrainBanded (output, *sources.grain, scale, 0.25f * settings.textureStrength + 0.05f);
                grainApplied = true;
            }

            textureGrey.reset();
        }
    }
    else if (sources.grain != nullptr)
    {
        applyGrainBanded (output, *sources.grain, scale, 0.175f);
        grainApplied = true;
    }

    step ("grain");

    // The border's alpha, resampled to the image's size as the border colour needs it.
    if (sources.border != nullptr)
        applyPaperColourThroughResampledBorder (output, *sources.border, settings.paperColor);

    step ("border colour");

    forEachBand (w, h, [&] (const SxRect& area, int, int) { output.multiplyAlphaByImageAlpha (input, &area); });
    step ("alpha");

    return grainApplied;
}
