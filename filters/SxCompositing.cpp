/*
 * Per-pixel compositing over RGBA byte images and byte masks. Each operation first checks that
 * every other image it reads or writes is at least as large as the image it walks, and returns
 * unchanged if not. The placing functions clip the placed rectangle with placedSpan, box-resize a
 * copy of the source when its size differs, then map each destination pixel back to a source
 * pixel. glowByBrightness builds a coloured glow layer, blurs it and composites it over the image.
 */
#include "SxCompositing.h"
#include "SxBlendSupport.h"
#include "SxBlur.h"
#include "SxPixelBlends.h"
#include "SxTint.h"
#include "SxToneCurves.h"

#include <memory>

using namespace sxblend;

namespace
{
    // True when other is non-null and at least as wide and as tall as walked, so every position of
    // walked can be read in other.
    template <typename A, typename B>
    bool coversImage (const A& other, const B& walked) noexcept
    {
        return ! other.isNull() && other.width >= walked.width && other.height >= walked.height;
    }

    /** The glow's combine of one channel: p of the image, b of the blurred copy. */
    uint8_t glowChannel (float p, float b) noexcept
    {
        const float t = p / 255.0f;
        // For example, p = 255 and b = 100 give t = 1 and s = 150. p = 0 gives 2b - 255, which is
        // negative for b below 128 and goes through toByte.
        const float s = t > 0.5f ? b + (t - 0.5f) * b : b - (255.0f - b) * (1.0f - 2.0f * t);
        return toByte (std::trunc (s));
    }

    /** GIMP's integer soft light of base b and layer l, the sum kept as a byte. */
    inline uint8_t softLight (int b, int l) noexcept
    {
        // Adding the two intMult terms can exceed a byte; the uint8_t cast keeps the low 8 bits.
        return (uint8_t) (intMult (255 - b, intMult (b, l)) + intMult (b, 255 - intMult (255 - b, 255 - l)));
    }

    inline uint8_t softLightThreeTimes (int b, int l) noexcept
    {
        return softLight (softLight (softLight (b, l), l), l);
    }

    /** The placed rectangle of drawImageAt clipped to the destination: rows and columns
        from trunc (position) while below position + size. */
    Span placedSpan (const SxPoint& position, int width, int height, int destWidth, int destHeight) noexcept
    {
        if (! (std::isfinite (position.x) && std::isfinite (position.y)) || width <= 0 || height <= 0)
            return {};

        // The far edges are found in double and rounded up. For example, x 2.5 and width 4 give
        // columns 2 up to but excluding ceil (6.5) = 7.
        const double right = (double) position.x + width, bottom = (double) position.y + height;
        Span s;
        s.x0 = truncToInt (position.x);
        s.y0 = truncToInt (position.y);
        s.x1 = truncToInt (std::ceil (right));
        s.y1 = truncToInt (std::ceil (bottom));
        s.limitTo (destWidth, destHeight);
        return s;
    }
}

//==============================================================================
void softGlowCombine (SxImageRgbaBytes& image, SxImageRgbaBytes& blurred, float mix, uint32_t colour, float amount)
{
    // The loop walks the blurred image, so it is the image that must cover it.
    if (blurred.isNull() || ! coversImage (image, blurred))
        return;

    for (int y = 0; y < blurred.height; ++y)
    {
        auto* ip = image.getLinePointer (y);
        auto* bp = blurred.getLinePointer (y);

        for (int x = 0; x < blurred.width; ++x)
        {
            SxPixel& pixel = ip[x];
            SxPixel& blur = bp[x];
            // Saved before the blurred pixel is changed, so that the later lerp pulls the image
            // back toward the blurred value as it was, not toward the combined one.
            const SxPixel oldBlur = blur;

            // glowChannel is applied twice: the second call feeds the first result in as both the
            // image and the blurred value.
            auto combine = [] (uint8_t p, uint8_t b)
            {
                const uint8_t s = glowChannel ((float) p, (float) b);
                return glowChannel ((float) s, (float) s);
            };

            const SxPixel combined { pixel.a, combine (pixel.r, blur.r), combine (pixel.g, blur.g), combine (pixel.b, blur.b) };
            // An opaque image pixel moves the blurred pixel halfway toward the combination; a
            // transparent one leaves it as it was.
            blur.lerpTowards (combined.toWord(), (float) pixel.a / 255.0f * 0.5f);

            const uint8_t alpha = pixel.a;
            pixel = blur;
            pixel.a = alpha;
            pixel.lerpTowards (oldBlur.toWord(), mix);
            tintPixelByLuminance (pixel, colour, amount);
        }
    }
}

void softLightThrice (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& layer)
{
    if (base.isNull() || ! coversImage (layer, base) || ! coversImage (destination, base))
        return;

    for (int y = 0; y < base.height; ++y)
    {
        const auto* b = base.getLinePointer (y);
        const auto* l = layer.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < base.width; ++x)
        {
            const SxPixel bp = b[x], lp = l[x];
            // Each colour channel is soft-lit by the same layer value three times, and alpha comes
            // from the layer.
            d[x] = { lp.a, softLightThreeTimes (bp.r, lp.r), softLightThreeTimes (bp.g, lp.g), softLightThreeTimes (bp.b, lp.b) };
        }
    }
}

void softLightColourThroughMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& base,
                                 const SxImageAlphaByte& mask, uint32_t colour)
{
    if (base.isNull() || ! coversImage (mask, base) || ! coversImage (destination, base))
        return;

    const auto c = SxPixel::fromWord (colour);

    for (int y = 0; y < base.height; ++y)
    {
        const auto* b = base.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);
        auto* d = destination.getLinePointer (y);

        for (int x = 0; x < base.width; ++x)
        {
            // The layer starts as opaque mid-grey, and the colour is composited over it at a
            // strength set by the mask.
            SxPixel layer { 255, 128, 128, 128 };
            SxPixel over = c;
            // The shift divides by 256, so colour alpha 255 under mask 255 gives 254, not 255.
            over.a = (uint8_t) (((int) c.a * (int) m[x]) >> 8);
            layer.blendOver (over.toWord());

            const SxPixel bp = b[x];
            d[x] = { bp.a, softLightThreeTimes (bp.r, layer.r), softLightThreeTimes (bp.g, layer.g), softLightThreeTimes (bp.b, layer.b) };
        }
    }
}

void blendFourLevelsByMask (SxImageRgbaBytes& image, const SxImageRgbaBytes& levelFull,
                            const SxImageRgbaBytes& levelHalf, const SxImageRgbaBytes& levelQuarter,
                            const SxImageAlphaByte& mask)
{
    if (image.isNull() || ! coversImage (levelFull, image) || ! coversImage (levelHalf, image)
         || ! coversImage (levelQuarter, image) || ! coversImage (mask, image))
        return;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);
        const auto* full = levelFull.getLinePointer (y);
        const auto* half = levelHalf.getLinePointer (y);
        const auto* quarter = levelQuarter.getLinePointer (y);
        const auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const float v = (float) m[x] / 255.0f;
            SxPixel result;

            // Each band's coverage runs from 0 to 1, so the result is continuous at 0.25 and 0.5.
            // For example, mask 191 gives v ≈ 0.749 and full over half at ≈ 0.498. Mask 32 gives v
            // ≈ 0.125 and quarter over the image at 0.5.
            if (v >= 0.5f)
            {
                result = half[x];
                pixelBlendOverWithCoverage (result, full[x].toWord(), (v - 0.5f) * 2.0f);
            }
            else if (v >= 0.25f)
            {
                result = quarter[x];
                pixelBlendOverWithCoverage (result, half[x].toWord(), (v - 0.25f) * 4.0f);
            }
            else
            {
                result = p[x];
                pixelBlendOverWithCoverage (result, quarter[x].toWord(), v * 4.0f);
            }

            p[x] = result;
        }
    }
}

void glowByBrightness (SxImageRgbaBytes& image, uint32_t colour, float band, float blurRadius, float opacity)
{
    if (image.isNull())
        return;

    // Two full-size buffers: glow holds the coloured layer and scratch is the copy used by the
    // blur passes. If either allocation fails, the image is left unchanged.
    SxImageRgbaBytes glow (image.width, image.height);
    SxImageRgbaBytes scratch (image.width, image.height);

    if (glow.isNull() || scratch.isNull())
        return;

    const auto c = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);
        auto* g = glow.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // The mean is taken in integers before the division, so d moves in steps of 1/255.
            const float d = (float) (((int) p[x].r + (int) p[x].g + (int) p[x].b) / 3) / 255.0f;
            float e;

            // With band 0.2, d ≥ 0.8 gives 1 and d ≤ 0.6 gives 0. d = 0.7 gives t = 0.5 and e = 1
            // - 2 × 0.25 = 0.5. With band 0, every d below 1 takes the second branch, so the
            // division is never reached.
            if (d >= 1.0f - band)
                e = 1.0f;
            else if (d <= 1.0f - 2.0f * band)
                e = 0.0f;
            else
            {
                const float t = (1.0f - band - d) / band;
                e = 1.0f - (3.0f - 2.0f * t) * t * t;
            }

            SxPixel out = c;
            // The glow alpha is the colour alpha scaled by the pixel's alpha fraction, then by the
            // weight e.
            const int strength = truncToInt ((float) p[x].a / 255.0f * (float) c.a);
            out.a = toByte (std::trunc ((float) strength * e));
            g[x] = out;
        }
    }

    // For example, blurRadius 10 gives r = 6. Scratch is refilled from glow before the first two
    // passes. Before the third it is not refilled; instead glow is composited over it.
    const float r = blurRadius * 0.5f + 1.0f;
    scratch.copyFrom (glow);
    boxBlur (scratch, glow, r);
    scratch.copyFrom (glow);
    boxBlur (scratch, glow, r);
    scratch.blendOver (glow);
    boxBlur (scratch, glow, r);

    image.blendOverWithOpacity (glow, opacity);
}

void drawImageAt (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, int width, int height,
                  const SxPoint& position)
{
    const Span s = placedSpan (position, width, height, destination.width, destination.height);

    if (s.isEmpty() || source.isNull())
        return;

    const SxImageRgbaBytes* placed = &source;
    // The resized copy from createCopy is handed to its release() when the function leaves,
    // including the early return after a failed resize.
    std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> resized (nullptr, [] (SxImageRgbaBytes* i) { i->release(); });

    if (source.width != width || source.height != height)
    {
        resized.reset (source.createCopy());

        if (resized == nullptr || resized->isNull() || ! resized->resize (width, height, 3))
            return;

        placed = resized.get();
    }

    for (int row = s.y0; row < s.y1; ++row)
    {
        // A float guard that ends the row loop at the first row not strictly below the placed
        // bottom edge.
        if (! ((float) row < position.y + (float) height))
            break;

        // The source row is trunc (row - position.y), limited to 0..height - 1. For example,
        // position.y 2.5 maps rows 2 and 3 both to source row 0, because -0.5 truncates to 0.
        const int sy = juce::jlimit (0, height - 1, truncToInt ((float) row - position.y));
        auto* d = destination.getLinePointer (row);
        const auto* src = placed->getLinePointer (sy);

        for (int column = s.x0; column < s.x1; ++column)
        {
            if (! ((float) column < position.x + (float) width))
                break;

            const int sx = juce::jlimit (0, width - 1, truncToInt ((float) column - position.x));
            d[column].blendOver (src[sx].toWord());
        }
    }
}

void drawColourThroughMaskAt (SxImageRgbaBytes& destination, const SxImageAlphaByte& mask, uint32_t colour,
                              int width, int height, const SxPoint& position)
{
    const Span s = placedSpan (position, width, height, destination.width, destination.height);

    if (s.isEmpty() || mask.isNull())
        return;

    const SxImageAlphaByte* placed = &mask;
    std::unique_ptr<SxImageAlphaByte> resized;

    if (mask.width != width || mask.height != height)
    {
        // The mask is copied and the copy is resized, so the caller's mask keeps its size.
        resized = std::make_unique<SxImageAlphaByte> (mask);

        if (resized->isNull() || ! resized->resize (width, height, 3))
            return;

        placed = resized.get();
    }

    const auto c = SxPixel::fromWord (colour);

    for (int row = s.y0; row < s.y1; ++row)
    {
        if (! ((float) row < position.y + (float) height))
            break;

        const int sy = juce::jlimit (0, height - 1, truncToInt ((float) row - position.y));
        auto* d = destination.getLinePointer (row);
        const auto* m = placed->getLinePointer (sy);

        for (int column = s.x0; column < s.x1; ++column)
        {
            if (! ((float) column < position.x + (float) width))
                break;

            const int sx = juce::jlimit (0, width - 1, truncToInt ((float) column - position.x));
            SxPixel over = c;
            // This scaling is done in float, so colour alpha 255 and mask 255 give 255, unlike the
            // >> 8 in softLightColourThroughMask.
            over.a = (uint8_t) truncToInt ((float) c.a / 255.0f * (float) m[sx]);
            d[column].blendOver (over.toWord());
        }
    }
}

void fadeAlpha (SxImageAlphaByte& image, float fraction)
{
    if (image.isNull())
        return;

    const float keep = 1.0f - fraction;
    // All 256 results are computed once and each byte is then looked up. For example, fraction
    // 0.25 turns 200 into 150.
    uint8_t table[256];

    for (int v = 0; v < 256; ++v)
        table[v] = toByte (std::trunc ((float) v * keep));

    const size_t count = (size_t) image.width * (size_t) image.height;

    for (size_t i = 0; i < count; ++i)
        image.data[i] = table[image.data[i]];
}

void pixelShiftHue (SxPixel& pixel, float amount) noexcept
{
    pixelRgbToHsl (pixel);
    // The uint8_t cast keeps the low 8 bits, so the hue wraps. For example, hue 230 with amount
    // 0.5 gives 280, stored as 24.
    pixel.r = (uint8_t) truncToInt (amount * 100.0f + (float) pixel.r);
    pixelHslToRgb (pixel);
}

void shiftHue (SxImageRgbaBytes& image, SxImageRgbaBytes& copy, float amount)
{
    if (image.isNull() || ! coversImage (copy, image))
        return;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);
        auto* c = copy.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            pixelShiftHue (p[x], amount);
            // The copy receives the shifted pixel, not the original one.
            c[x] = p[x];
        }
    }
}
