/*
 * Builds painterly texture effects on images. Pencil-stroke masks come from a grey copy. Paper,
 * gouache and realism reliefs mix two archive alpha textures and apply the mix as a lit relief. An
 * oil pass also hands back an outline mask, and two functions build grain masks. The relief
 * functions seed the shared random generator before pickTextures, so the same seed gives the same
 * textures and mix. The generated grain sits in one function-local cache until
 * releaseCachedGrainTexture runs or a mask of another size is requested.
 */
#include "SxPaintTextures.h"

#include "algorithms/lighting/SxBumpEmboss.h"
#include "algorithms/lighting/SxHeightFieldUtils.h"
#include "algorithms/masks/SxOutlineMasks.h"
#include "core/resources/SxContentArchive.h"
#include "core/util/SxRandom.h"
#include "filters/SxBlur.h"
#include "filters/SxGrain.h"
#include "filters/SxNoiseTextures.h"
#include "filters/SxOilPaint.h"
#include "filters/SxSketchMasks.h"
#include "filters/SxToneCurves.h"
#include "filters/SxUnsharpMask.h"

#include <algorithm>
#include <memory>

namespace
{
    using MaskPtr = std::unique_ptr<SxImageAlphaByte>;

    /** Two variant indices 1 .. 4 and the mix amount, from the seeded shared generator. */
    struct TexturePick
    {
        int first, second;
        float mix;
    };

    TexturePick pickTextures()
    {
        // A draw of 0.6 becomes 3.4 and truncates to variant 3.
        auto index = [] { return (int) (sharedRandomFloat() * 4.0f + 1.0f); };
        TexturePick pick;
        pick.first = index();
        pick.second = index();

        // The second index is redrawn only once, so the two can still match.
        if (pick.second == pick.first)
            pick.second = index();

        pick.mix = sharedRandomFloat();
        return pick;
    }

    MaskPtr loadTexture (const juce::String& folder, const juce::String& name)
    {
        MaskPtr t (loadContentAlphaImage (folder, name));
        // A texture that loads but is empty counts as missing.
        return t != nullptr && ! t->isNull() ? std::move (t) : nullptr;
    }

    /** The texture's top-left part (zoom z of it) resampled over a mask of the image's
        size, inverted; null when the texture is missing. */
    MaskPtr loadZoomedTexture (const juce::String& folder, const juce::String& name, int width, int height, float zoom)
    {
        auto texture = loadTexture (folder, name);

        if (texture == nullptr)
            return nullptr;

        // Zoom is capped at 1 so the source rectangle stays inside the texture. Zoom 0.5 on a
        // 1024-wide texture takes x 0..511 and stretches it across the mask.
        const float z = std::min (1.0f, zoom);
        auto mask = std::make_unique<SxImageAlphaByte> (width, height);

        if (mask->isNull())
            return nullptr;

        mask->copyResampled (*texture, SxRect (0.0f, 0.0f, (float) texture->width * z - 1.0f, (float) texture->height * z - 1.0f),
                             SxRect (0.0f, 0.0f, (float) width - 1.0f, (float) height - 1.0f), 4);
        mask->invertInRect (nullptr);
        return mask;
    }

    /** The texture stretched bilinearly over the image's size, inverted; null when missing. */
    MaskPtr loadStretchedTexture (const juce::String& folder, const juce::String& name, int width, int height)
    {
        auto texture = loadTexture (folder, name);

        // A failed resize is treated like a missing texture.
        if (texture == nullptr || ! texture->resize (width, height, 1))
            return nullptr;

        texture->invertInRect (nullptr);
        return texture;
    }

    std::unique_ptr<SxImageAlphaByte>& grainCache()
    {
        // One cached grain for the whole process, shared by every caller and owned here until
        // released.
        static std::unique_ptr<SxImageAlphaByte> cached;
        return cached;
    }
}

//==============================================================================
void pencilStrokeMask (const SxImageAlphaByte& source, SxImageAlphaByte& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float contrast)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height)
        return;

    // The result is built in work and copied only at the end. The destination is therefore
    // untouched on failure and may be the same image as source.
    SxImageAlphaByte work (destination.width, destination.height);

    if (work.isNull())
        return;

    pencilSketchAlpha (source, work, radius, contrast);
    work.invertInRect (nullptr);
    brightnessContrastAlpha (work, work, 0.4f, 0.985f);

    if (blur > 0.0f)
        fastBlurAlpha (work, work, blur);

    // A mask of another size is ignored rather than applied.
    if (mask != nullptr && mask->width == work.width && mask->height == work.height)
        multiplyMaskByMask (work, *mask);

    destination.copyFrom (work);
}

void pencilStrokeMaskFromRgba (const SxImageRgbaBytes& source, SxImageAlphaByte& destination,
                               const SxImageAlphaByte* mask, float radius, float blur, float contrast)
{
    if (source.isNull())
        return;

    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (source);
    // out has the source's size, so the size check in pencilStrokeMask passes.
    SxImageAlphaByte out (source.width, source.height);
    pencilStrokeMask (grey, out, mask, radius, blur, contrast);

    // A destination of another size takes the source's size first.
    if (destination.width != out.width || destination.height != out.height)
        destination.setFromRgbaGrey (source);

    destination.copyFrom (out);
}

void pencilStrokeRgba (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxImageAlphaByte* mask,
                       float radius, float blur, float contrast)
{
    if (source.isNull())
        return;

    SxImageAlphaByte out (source.width, source.height);
    pencilStrokeMaskFromRgba (source, out, mask, radius, blur, contrast);
    // The destination is rebuilt from the grey stroke mask.
    destination.setFromAlphaImage (out);
}

//==============================================================================
void paperReliefTexture (SxImageRgbaBytes& image, int seed, float depth, const juce::String& folder,
                         const juce::String& prefix, float zoom)
{
    if (image.isNull())
        return;

    // Seeding before the pick makes the texture choice repeatable for a given seed.
    setSharedRandomSeed (seed);
    const auto pick = pickTextures();
    auto a = loadZoomedTexture (folder, prefix + juce::String (pick.first), image.width, image.height, zoom);
    auto b = loadZoomedTexture (folder, prefix + juce::String (pick.second), image.width, image.height, zoom);

    if (a == nullptr || b == nullptr)
        return;

    blendAlphaImages (*a, *b, pick.mix);
    // The second texture is released once mixed, before the relief pass.
    b.reset();
    // The relief depth grows with depth: 0 gives 10 and 1 gives 55.
    applyTextureRelief (image, *a, nullptr, 1.0f, -45.0f, 55.0f, depth * 45.0f + 10.0f, 0.0f, 0.0f, nullptr);
}

void gouacheTexture (SxImageRgbaBytes& image, int seed, float depth, float strength, const juce::String& folder,
                     bool lighter, float zoom)
{
    if (image.isNull())
        return;

    setSharedRandomSeed (seed);
    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (image);
    grey.invertInRect (nullptr);
    // The sharpening radius scales with the larger side: 1024 px gives 0.8 and 2048 px gives 1.6.
    sharpenAlpha (grey, grey, 2.2f, (float) std::max (image.width, image.height) / 1024.0f * 0.8f);

    const auto pick = pickTextures();
    auto a = loadZoomedTexture (folder, "Gouche" + juce::String (pick.first), image.width, image.height, zoom);
    auto b = loadZoomedTexture (folder, "Gouche" + juce::String (pick.second), image.width, image.height, zoom);

    if (a == nullptr || b == nullptr)
        return;

    blendAlphaImages (*a, *b, pick.mix);
    // lighter gives the 0.35 weight instead of 0.65 when mixing the inverted grey with the
    // texture.
    blendAlphaImages (grey, *a, lighter ? 0.35f : 0.65f);
    applyTextureRelief (image, grey, nullptr, 1.0f, -45.0f, 55.0f, (depth * 45.0f + 15.0f) * strength, 0.0f, 0.35f, nullptr);
}

void realismTexture (SxImageRgbaBytes& image, int seed, float depth, float strength, const juce::String& folder)
{
    if (image.isNull())
        return;

    setSharedRandomSeed (seed);
    const auto pick = pickTextures();
    auto a = loadStretchedTexture (folder, "Realism-" + juce::String (pick.first), image.width, image.height);
    auto b = loadStretchedTexture (folder, "Realism-" + juce::String (pick.second), image.width, image.height);

    if (a == nullptr || b == nullptr)
        return;

    blendAlphaImages (*a, *b, pick.mix);
    applyTextureRelief (image, *a, nullptr, 1.0f, -45.0f, 55.0f, depth * 50.0f * strength, 0.0f, 0.35f, nullptr);
}

//==============================================================================
void oilOutlineTexture (SxImageRgbaBytes& image, SxImageAlphaByte*& outlineOut, const SxImageAlphaByte& brushMask,
                        float detail, float strength, float oil, float spread, bool limitSize)
{
    outlineOut = nullptr;

    if (image.isNull() || image.width <= 0 || image.height <= 0)
        return;

    // With limitSize the working copy is fitted inside a 1500 square; otherwise the limit is the
    // image's own width.
    const float limit = limitSize ? 1500.0f : (float) image.width;
    SxRect fitted (0.0f, 0.0f, (float) image.width, (float) image.height);
    fitted.fitInside (SxRect (0.0f, 0.0f, limit, limit));
    // The scale comes from the fitted rectangle's width against the image width, and both working
    // dimensions use it.
    const float scale = (float) (int) (fitted.right - fitted.left + 1.0f) / (float) image.width;

    const int workWidth = (int) ((float) image.width * scale), workHeight = (int) ((float) image.height * scale);
    SxImageRgbaBytes work (workWidth, workHeight);

    if (work.isNull())
        return;

    work.copyResampled (image, image.getBounds(), work.getBounds(), 1);

    {
        const SxImageRgbaBytes painted (work);
        // The copy is laid over an opaque fill so that transparent areas are flattened before the
        // oil pass.
        work.fill (sxPackColour (255, 127, 127, 127));
        work.blendOver (painted);
    }

    // u relates the working size to the limit and scales brush and edge sizes. v inverts oil: oil
    // 0 gives a brush of 19u and oil 1 gives 9u.
    const float u = (float) std::max (work.width, work.height) / limit;
    const float v = 1.0f - oil;
    oilifyWithMaskThreaded (work, brushMask, (v * 10.0f + 9.0f) * u);

    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (work);
    auto outline = std::make_unique<SxImageAlphaByte> (grey);
    outlineEdgesAlpha (grey, *outline, strength * 0.45f + 0.1f, (1.0f - detail) * 0.9f + 0.1f, 0.0f, true, u);

    // The outline is brought back to full image size before being spread by v x spread.
    outline->resize (image.width, image.height, 1);
    spreadAlpha (*outline, v * spread, 0);

    image.copyResampled (work, work.getBounds(), image.getBounds(), 1);
    // Ownership of the outline passes to the caller through the raw pointer, which stays null on
    // every early return.
    outlineOut = outline.release();
}

//==============================================================================
void cachedGrainTexture (SxImageAlphaByte& mask, int seed, float scale)
{
    if (mask.isNull())
        return;

    auto& cached = grainCache();

    // The cache is matched on size alone, so seed and scale take effect only when a new grain is
    // built.
    if (cached != nullptr && cached->width == mask.width && cached->height == mask.height)
    {
        mask.copyFrom (*cached);
        return;
    }

    // The old grain is dropped before building, so a failed allocation leaves the cache empty and
    // mask unchanged.
    cached.reset();

    SxImageAlphaByte noise (mask.width, mask.height);
    auto grain = std::make_unique<SxImageAlphaByte> (mask.width, mask.height);

    if (noise.isNull() || grain->isNull())
        return;

    fillWithValueNoise (noise, 6.0f, scale, seed);
    brightnessContrastAlpha (noise, noise, -0.06f, 1.0f);
    generateGrainThreaded (*grain, 60.0f, scale, seed);
    brightnessContrastAlpha (*grain, *grain, -0.06f, 0.45f);
    // Value noise is subtracted from the grain before the final contrast step.
    subtractAlphaMask (*grain, noise);
    brightnessContrastAlpha (*grain, *grain, 0.04f, 0.0f);

    // The cache keeps the grain and mask receives a copy.
    cached = std::move (grain);
    mask.copyFrom (*cached);
}

void releaseCachedGrainTexture()
{
    grainCache().reset();
}

void contentGrainTexture (SxImageAlphaByte& mask, int tileOffset, float scale)
{
    if (mask.isNull())
        return;

    auto texture = loadTexture ("General_Tindral_Content", "GrainF_t");

    if (texture == nullptr)
        return;

    const float w = (float) texture->width, h = (float) texture->height;
    // Tile scale is 4500 / texture width x 0.15 x scale, so a 1500-wide texture at scale 1 gives
    // 0.45. The offset moves by tileOffset whole texture sizes.
    tileTextureMask (mask, *texture, 4500.0f / w * 0.15f * scale, SxPoint ((float) tileOffset * w, (float) tileOffset * h));
}
