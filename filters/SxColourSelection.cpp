/*
 * Builds selection masks from colour images: by distance to one colour, by HSV hue, by L*a*b*
 * distance to a list of colours, and by a soft flood fill from a seed point. Each selector first
 * checks that the mask has pixel data and is at least the image's size, then walks the image row
 * by row and writes each mask byte at the same position. Some selectors first fill the mask with
 * the complement of the selection value, and others only raise or set the matching bytes.
 * Smooth-step brightness weights and threshold and ramp passes over a mask finish the group.
 */
#include "SxColourSelection.h"
#include "SxBlendSupport.h"
#include "SxColourConversions.h"
#include "SxColourSpaces.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace sxblend;

namespace
{
    template <typename Image>
    bool maskCovers (const SxImageAlphaByte& mask, const Image& image) noexcept
    {
        // The mask may be larger than the image; only the image's area is visited.
        return ! image.isNull() && ! mask.isNull() && mask.width >= image.width && mask.height >= image.height;
    }

    void fillMask (SxImageAlphaByte& mask, uint8_t v) noexcept
    {
        // Fills `width` times `height` bytes from `data` as one block.
        std::fill (mask.data, mask.data + (size_t) mask.width * (size_t) mask.height, v);
    }

    /** HSV hue (degrees) and saturation (0..255) of a pixel. */
    void hueAndSaturation (int r, int g, int b, int& hue, int& saturation) noexcept
    {
        rgbToHsvInt (r, g, b);
        hue = r;
        saturation = g;
    }

    bool hueWithin (int h, int target, int tolerance) noexcept
    {
        const int d = h - target;
        // Hue distance around the circle. Example: hue 355, target 5 gives d 350 and |d − 360| 10,
        // inside a tolerance of 15. The test is strict, so a tolerance of 0 matches nothing.
        return std::min ({ std::abs (d), std::abs (d - 360), std::abs (d + 360) }) < tolerance;
    }

    struct Lab { float l, a, b; };

    /** L*a*b* of a byte colour: each channel / 255, then rgbToXyz and xyzToLab. */
    Lab labOf (int r, int g, int b) noexcept
    {
        float x, y, z;
        rgbToXyz (&x, &y, &z, (float) r / 255.0f, (float) g / 255.0f, (float) b / 255.0f);
        Lab lab;
        xyzToLab (&lab.l, &lab.a, &lab.b, x, y, z);
        return lab;
    }

    bool nearAny (const Lab& p, const std::vector<Lab>& targets, float distance) noexcept
    {
        for (const auto& t : targets)
        {
            const float dl = p.l - t.l, da = p.a - t.a, db = p.b - t.b;

            if (std::sqrt (dl * dl + da * da + db * db) < distance)
                return true;
        }

        return false;
    }

    std::vector<Lab> labTargets (const std::vector<uint32_t>& colours)
    {
        std::vector<Lab> targets;
        targets.reserve (colours.size());

        for (auto c : colours)
        {
            const auto p = SxPixel::fromWord (c);
            targets.push_back (labOf (p.r, p.g, p.b));
        }

        return targets;
    }

    inline int meanOf (const SxPixel& p) noexcept    { return ((int) p.r + (int) p.g + (int) p.b) / 3; }

    inline float smoothStep (float t) noexcept       { return (3.0f - 2.0f * t) * t * t; }
}

//==============================================================================
void selectByColourDistance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, uint32_t colour,
                             int tolerance, uint8_t value)
{
    if (! maskCovers (mask, image))
        return;

    // Every mask byte gets 255 − value first, so only pixels within the tolerance end up holding
    // `value`.
    fillMask (mask, (uint8_t) (255 - value));
    const auto c = SxPixel::fromWord (colour);

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);
        auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // The largest per-channel difference is used. Example: colour (100, 100, 100) against
            // pixel (110, 95, 100) gives 10, which is selected with a tolerance of 12.
            const int d = std::max ({ std::abs ((int) p[x].r - (int) c.r), std::abs ((int) p[x].g - (int) c.g),
                                      std::abs ((int) p[x].b - (int) c.b) });
            if (d < tolerance)
                m[x] = value;
        }
    }
}

void selectByHue (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, int hue, int tolerance, uint8_t value)
{
    if (! maskCovers (mask, image))
        return;

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);
        auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            int h, s;
            hueAndSaturation (p[x].r, p[x].g, p[x].b, h, s);

            // `rgbToHsvInt` gives hue 0 to greys, so without the saturation floor every grey pixel
            // would match a target hue near 0. Unmatched bytes keep whatever the mask held.
            if (s > 50 && hueWithin (h, hue, tolerance))
                m[x] = value;
        }
    }
}

void selectByHueList (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                      int tolerance, float maxBrightness, uint8_t value)
{
    if (! maskCovers (mask, image))
        return;

    fillMask (mask, (uint8_t) (255 - value));
    std::vector<int> hues;

    for (auto c : colours)
    {
        const auto p = SxPixel::fromWord (c);
        int h, s;
        hueAndSaturation (p.r, p.g, p.b, h, s);
        hues.push_back (h);
    }

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);
        auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // Written as a negation so that a NaN `maxBrightness` skips every pixel. Brightness is
            // the mean channel over 255, and the pixel must be below the limit.
            if (! (maxBrightness > (float) meanOf (p[x]) / 255.0f))
                continue;

            int h, s;
            hueAndSaturation (p[x].r, p[x].g, p[x].b, h, s);

            for (int target : hues)
            {
                if (hueWithin (h, target, tolerance))
                {
                    m[x] = value;
                    break;
                }
            }
        }
    }
}

void selectByLabDistance (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                          float distance)
{
    if (! maskCovers (mask, image) || colours.empty())
        return;

    const auto targets = labTargets (colours);

    // Neighbouring pixels often repeat a colour; reusing the last conversion saves the
    // powers without changing any result.
    uint32_t lastRgb = 0xffffffffu;
    // The mask clears the low byte of the word, while the sentinel has it set, so the first pixel
    // always gets converted.
    Lab last {};

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);
        auto* m = mask.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t rgb = p[x].toWord() & 0xffffff00u;

            if (rgb != lastRgb)
            {
                last = labOf (p[x].r, p[x].g, p[x].b);
                lastRgb = rgb;
            }

            // Matches are set to 255 rather than a chosen value, and other bytes are left as they
            // were.
            if (nearAny (last, targets, distance))
                m[x] = 255;
        }
    }
}

void selectByLabDistanceFloat (const SxImageRgbaFloat& labImage, SxImageAlphaByte& mask, std::vector<uint32_t> colours,
                               float distance)
{
    if (! maskCovers (mask, labImage) || colours.empty())
        return;

    const auto targets = labTargets (colours);

    for (int y = 0; y < labImage.height; ++y)
    {
        const auto* p = labImage.getLinePointer (y);
        auto* m = mask.getLinePointer (y);

        for (int x = 0; x < labImage.width; ++x)
            if (nearAny (Lab { p[x].g, p[x].b, p[x].a }, targets, distance))
                m[x] = 255;
    }
}

//==============================================================================
void softFloodSelect (const SxImageRgbaBytes& image, SxImageAlphaByte& mask, const SxPoint& seed,
                      int redTolerance, int greenTolerance, int blueTolerance, int alphaTolerance)
{
    // The negated test also rejects a NaN seed coordinate.
    if (! maskCovers (mask, image) || ! (seed.x >= 0.0f && seed.y >= 0.0f))
        return;

    const int sx = truncToInt (seed.x), sy = truncToInt (seed.y);

    if (sx >= image.width || sy >= image.height)
        return;

    SxPixel reference {};
    image.readPixel (reference, sx, sy);

    float tables[4][256];
    const int tolerances[4] = { redTolerance, greenTolerance, blueTolerance, alphaTolerance };
    const int references[4] = { reference.r, reference.g, reference.b, reference.a };

    for (int c = 0; c < 4; ++c)
    {
        // Squared distance, in units of tolerance, from the seed pixel, one table per channel. A
        // tolerance of 0 becomes 0.0001 so the division is defined, which makes any difference on
        // that channel count as very far.
        const float tolerance = tolerances[c] == 0 ? 0.0001f : (float) tolerances[c];

        for (int v = 0; v < 256; ++v)
        {
            const float q = (float) (v - references[c]) / tolerance;
            tables[c][v] = q * q;
        }
    }

    auto similarity = [&] (int x, int y) noexcept
    {
        const SxPixel& p = image.getLinePointer (y)[x];
        const float sum = tables[0][p.r] + tables[1][p.g] + tables[2][p.b] + tables[3][p.a];
        // Example: a reference red of 100, a tolerance of 20 and a pixel red of 110 give 0.25. If
        // the other channels match, that is 255 − 255 * 0.5 = 127.5 before truncation. Farther
        // pixels go negative and can never raise the mask.
        return truncToInt (255.0f - 255.0f * std::sqrt (sum));
    };

    auto raises = [&] (int x, int y) noexcept
    {
        return (int) mask.getLinePointer (y)[x] < similarity (x, y);
    };

    std::vector<SxPoint> stack;
    stack.emplace_back ((float) sx, (float) sy);
    int taken = 0;

    // Fills one row from `x` in direction `step`, and stops at the first pixel whose similarity
    // does not exceed its mask byte. Raising each byte before looking at neighbours is what ends
    // the walk, since a filled pixel no longer qualifies.
    auto walk = [&] (int x, int y, int step)
    {
        bool pushedAbove = false, pushedBelow = false;

        for (int column = x; column >= 0 && column < image.width; column += step)
        {
            const int f = similarity (column, y);
            uint8_t& m = mask.getLinePointer (y)[column];

            if (! ((int) m < f))
                break;

            m = (uint8_t) f;

            auto examine = [&] (int row, bool& pushed)
            {
                if (raises (column, row))
                {
                    // Only the first pixel of each run of raisable neighbours above or below is
                    // pushed; a non-raisable pixel resets the flag so the next run gets its own
                    // seed.
                    if (! pushed)
                        stack.emplace_back ((float) column, (float) row);

                    pushed = true;
                }
                else
                {
                    pushed = false;
                }
            };

            if (y > 0)
                examine (y - 1, pushedAbove);

            if (y < image.height - 1)
                examine (y + 1, pushedBelow);
        }
    };

    // At most 99999 points are popped, which bounds the work for large regions; any points left on
    // the stack are dropped.
    while (! stack.empty() && taken < 99999)
    {
        const SxPoint point = stack.back();
        stack.pop_back();
        ++taken;

        const int x = (int) point.x, y = (int) point.y;
        walk (x, y, 1);

        // The rightward walk already covered `x`, so the leftward one starts one pixel further
        // left.
        if (x > 0)
            walk (x - 1, y, -1);
    }
}

//==============================================================================
float brightnessOf (uint32_t colour) noexcept
{
    return std::fabs ((float) meanOf (SxPixel::fromWord (colour)) / 255.0f);
}

float brightnessBandWeight (uint32_t colour, float low, float high) noexcept
{
    const float d = brightnessOf (colour);

    if (d >= high || d <= low)
        return 0.0f;

    const float m = (high - low) * 0.5f;
    // The weight rises from 0 at `low` to 1 at the middle of the band and falls back. Example: low
    // 0.2, high 0.6 gives m 0.2; d 0.3 and d 0.5 both give 0.5, and d 0.4 gives 1.
    return d - low > m ? 1.0f - smoothStep ((d - low - m) / m) : smoothStep ((d - low) / m);
}

float brightnessHighWeight (uint32_t colour, float high, float width) noexcept
{
    const float d = brightnessOf (colour);

    if (d >= high)
        return 1.0f;

    if (d <= high - width)
        return 0.0f;

    // Example: high 0.8, width 0.2 and brightness 0.7 give 1 − smoothStep(0.5) = 0.5.
    return 1.0f - smoothStep ((high - d) / width);
}

void thresholdAlphaRange (SxImageAlphaByte& mask, int low, int high, uint8_t value)
{
    if (mask.isNull())
        return;

    const size_t count = (size_t) mask.width * (size_t) mask.height;

    for (size_t i = 0; i < count; ++i)
        mask.data[i] = ((int) mask.data[i] >= low && (int) mask.data[i] < high) ? value : (uint8_t) (255 - value);
}

void ditheredRamp (SxImageAlphaByte& mask, int low, int high)
{
    if (mask.isNull() || high <= low)
        return;

    // Computed in 64 bits, so that a large gap between high and low cannot overflow the
    // subtraction.
    const float span = (float) ((int64_t) high - (int64_t) low);
    const size_t count = (size_t) mask.width * (size_t) mask.height;

    for (size_t i = 0; i < count; ++i)
    {
        const float x = std::min (std::max (1.0f - (float) mask.data[i] / span, 0.0f), 1.0f);
        // An ease-out curve of the inverted, normalised byte, plus random noise scaled by 3.
        // Example: span 255 turns a byte of 0 into about 255 and a byte of 255 into about 0.
        const float v = (randomFloat() - 0.5f) * 3.0f + (1.0f - (1.0f - x) * (1.0f - x)) * 255.0f;
        mask.data[i] = toByte (std::trunc (v));
    }
}
