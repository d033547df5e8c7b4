#include "SxStylePipeline.h"

#include "core/geometry/SxEllipse.h"
#include "core/images/SxPixelMemory.h"
#include "core/util/SxRandom.h"
#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxGrain.h"
#include "filters/SxRowBands.h"
#include "filters/SxTint.h"
#include "filters/SxUnsharpMask.h"

#include <memory>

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

    /** multiplyAlphaByMask by rows: alpha = trunc (mask / 255 x alpha) in float. */
    void multiplyAlphaByMaskBanded (SxImageRgbaBytes& image, const SxImageAlphaByte& mask)
    {
        if (mask.width != image.width || mask.height != image.height)
        {
            image.multiplyAlphaByMask (mask);
            return;
        }

        forEachBand (image.width, image.height, [&] (const SxRect&, int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                auto* p = image.getLinePointer (y);
                const auto* m = mask.getLinePointer (y);

                for (int x = 0; x < image.width; ++x)
                    p[x].a = (uint8_t) ((float) m[x] / 255.0f * (float) p[x].a);
            }
        });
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

    /** The paper of the overlay and the border (whichever are given, at least one):
        the overlay resampled, soft-lit by the resampled border, or the border alone. */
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

        std::unique_ptr<SxImageRgbaBytes> scratch (SxImageRgbaBytes::create (paper.width, paper.height));

        if (scratch == nullptr)
            return false;

        resampleWhole (*scratch, *sources.border);
        forEachBand (paper.width, paper.height, [&] (const SxRect& area, int, int)
        {
            softLightBlend (paper, paper, *scratch, &area);
        });
        return true;
    }

    std::unique_ptr<SxImageAlphaByte> makeBorderAlphaMask (const SxImageRgbaBytes& border, int width, int height)
    {
        std::unique_ptr<SxImageAlphaByte> mask (SxImageAlphaByte::create (width, height));

        if (mask != nullptr)
            mask->copyAlphaFromRgba (border, { 0.0f, 0.0f, (float) border.width, (float) border.height },
                                     { 0.0f, 0.0f, (float) width, (float) height }, 1);
        return mask;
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

void renderStyleVignette (SxImageAlphaByte& mask, float imageFadeOut)
{
    if (mask.isNull())
        return;

    const float f = 0.95f * imageFadeOut + 0.25f;
    SxEllipse ellipse;
    ellipse.centre = SxPoint (0.5f * (float) mask.width, 0.5f * (float) mask.height);
    ellipse.radius = SxPoint (f * (float) mask.width, f * (float) mask.height);
    ellipse.orientation = 0.0;
    ellipse.innerRatio = 0.0;
    ellipse.prepare();

    auto& generator = getRandomFloatGenerator();
    const auto start = generator.getSeed();
    const auto width = (uint64_t) mask.width;

    runInRowBands (mask.height, mask.width, [&] (int y0, int y1)
    {
        juce::Random band (start);
        skipRandomDraws (band, (uint64_t) y0 * width);
        ellipse.renderMaskRows (mask, true, y0, y1, band);
    });

    if (&generator == &juce::Random::getSystemRandom())
    {
        generator.nextInt();   // not repeatable anyway; just let the next mask differ
        return;
    }

    skipRandomDraws (generator, width * (uint64_t) mask.height);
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
        for (int y = y0; y < y1; ++y)
        {
            auto* p = image.getLinePointer (y);
            const auto* m = borderAlpha.getLinePointer (y);

            for (int x = 0; x < w; ++x)
            {
                if (m[x] == 255)
                    continue;

                auto taken = p[x];
                taken.a = m[x];
                p[x] = paper;
                p[x].blendOver (taken.toWord());
            }
        }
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

    // Every step below writes each pixel of the buffer it makes before reading it.
    std::unique_ptr<SxImageAlphaByte> vignette (sxCreateUninitialisedMask (w, h));
    if (vignette == nullptr)
        return false;

    renderStyleVignette (*vignette, settings.imageFadeOut);
    step ("vignette");

    // The sharpened photograph goes straight into its own buffer; the output is not read
    // before the paper step fills it.
    std::unique_ptr<SxImageRgbaBytes> photo (sxCreateUninitialisedImage (w, h));
    if (photo == nullptr)
        return false;

    fastUnsharpMask (*photo, input, 80.0 * (double) scale, (double) settings.contrast);
    step ("unsharp");

    tintByLuminance (*photo, settings.ageColor, 0.75f * settings.strength + 0.25f);
    step ("photo tint");

    fadeAlphaBanded (*photo, 0.65f * (1.0f - settings.imageFade) + 0.05f);
    multiplyAlphaByMaskBanded (*photo, *vignette);
    step ("photo alpha");

    if (kind == EffectStyleKind::faded)
    {
        // The blur writes every pixel of its destination: the output, free until the
        // paper step, holds it instead of a fourth full-size image.
        fastBlurSmooth (*photo, output, 18.0f * scale);
        forEachBand (w, h, [&] (const SxRect& area, int, int) { photo->lerpTowards (output, 0.45f, &area); });
        step ("soften");
    }

    // The paper. Where the Parts' paper composite would only be copied into the output,
    // the output itself holds it: the same bytes without a third full-size image.
    std::unique_ptr<SxImageAlphaByte> borderAlpha;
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

            if (sources.border != nullptr)
                borderAlpha = makeBorderAlphaMask (*sources.border, w, h);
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

        if (sources.border != nullptr)
            borderAlpha = makeBorderAlphaMask (*sources.border, w, h);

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
    vignette.reset();

    if (borderAlpha != nullptr)
    {
        applyPaperColourThroughBorder (output, *borderAlpha, settings.paperColor);
        borderAlpha.reset();
    }

    step ("border colour");

    forEachBand (w, h, [&] (const SxRect& area, int, int) { output.multiplyAlphaByImageAlpha (input, &area); });
    step ("alpha");

    return grainApplied;
}
