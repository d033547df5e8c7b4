/*
 * Lights an RGBA image with the relief of an 8-bit texture. tileTextureMask first scales and wraps
 * the texture to the image's size. bumpLightTexture takes a 3 × 3 slope of that tiled texture at
 * each pixel and passes it, as a normal, to lightPixelWithLight, which adds or removes the colour
 * of a white light. applyTextureRelief forwards to the bump shader unchanged. embossWithTexture
 * works in integers with its own light vector and scales each channel by the slope's shade over
 * the shade of a flat surface.
 */
#include "SxBumpEmboss.h"
#include "SxHeightFieldUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

void tileTextureMask (SxImageAlphaByte& destination, const SxImageAlphaByte& texture, float s, SxPoint offset)
{
    // A NaN scale also fails the s > 0 test and returns here.
    if (destination.isNull() || texture.isNull() || ! (s > 0.0f))
        return;

    // fmod keeps the sign of negative positions: fold them back into the tile.
    auto wrap = [] (double v, double period)
    {
        // Example: v = −3 with period 10 gives fmod −3, folded to 7.
        const double m = std::fmod (v, period);
        return m < 0.0 ? m + period : m;
    };

    if (s < 0.5f)
    {
        // The texture is shrunk once to cw × ch, e.g. 256 wide at s 0.25 gives 64, and is then
        // tiled one to one.
        const int cw = std::max (1, (int) ((float) texture.width * s));
        const int ch = std::max (1, (int) ((float) texture.height * s));
        SxImageAlphaByte reduced (cw, ch);
        reduced.copyResampled (texture, SxRect (0.0f, 0.0f, (float) (texture.width - 1), (float) (texture.height - 1)),
                               SxRect (0.0f, 0.0f, (float) (cw - 1), (float) (ch - 1)), 1);

        for (int y = 0; y < destination.height; ++y)
        {
            uint8_t* out = destination.getLinePointer (y);
            // min keeps the index below ch when a tiny negative remainder plus the period rounds
            // up to ch.
            const int ty = std::min (ch - 1, (int) wrap ((double) y + offset.y, ch));
            const uint8_t* in = reduced.getLinePointer (ty);

            for (int x = 0; x < destination.width; ++x)
                out[x] = in[std::min (cw - 1, (int) wrap ((double) x + offset.x, cw))];
        }

        return;
    }

    for (int y = 0; y < destination.height; ++y)
    {
        uint8_t* out = destination.getLinePointer (y);
        // Positions are divided by s, so at s 2 image pixel 10 reads texture position 5,
        // bilinearly.
        const float v = (float) wrap (((double) y + offset.y) / s, texture.height);

        for (int x = 0; x < destination.width; ++x)
            out[x] = texture.getSample ((float) wrap (((double) x + offset.x) / s, texture.width), v, 1);
    }
}

void lightPixelWithLight (SxPixel& pixel, const float n[3], float weight, const SxLight& light,
                          float brightness, float highlight) noexcept
{
    const float* dv = light.directionVector;
    const float length = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float h = dv[2];

    // A level surface faces the light exactly as a flat one does, without rounding.
    const float d = n[0] == 0.0f && n[1] == 0.0f && n[2] > 0.0f ? h
                                                                : (n[0] * dv[0] + n[1] * dv[1] + n[2] * dv[2]) / length;
    const float lift = brightness * 255.0f;
    uint8_t* channels[3] = { &pixel.r, &pixel.g, &pixel.b };
    const uint8_t colours[3] = { light.lightColour.r, light.lightColour.g, light.lightColour.b };

    for (int i = 0; i < 3; ++i)
    {
        float c = (float) *channels[i] + lift;
        const float lc = (float) colours[i];

        // Example: h 0.5, d 0.7, light 255, weight 1 adds 51; a highlight of 1 adds a further 255
        // × 0.04 × 16 ≈ 163.
        if (d > h)
        {
            const float f = d - h;
            c += lc * f * weight;

            if (highlight > 0.0f)
                c += lc * (f * f * 16.0f * highlight) * weight;
        }
        else
        {
            c -= lc * (h - d) * weight;
        }

        *channels[i] = SxPixel::clampToByte (c);
    }
}

void bumpLightTexture (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* weight,
                       float s, float azimuth, float elevation, float depth, float brightness, float highlight,
                       const SxRect* rectangle)
{
    // A weight mask of another size draws nothing.
    if (image.isNull() || texture.isNull()
         || (weight != nullptr && (weight->width != image.width || weight->height != image.height)))
        return;

    const int w = image.width, h = image.height;
    std::unique_ptr<SxImageAlphaByte> tiled;
    const SxImageAlphaByte* t = &texture;

    // The texture is used directly only when it already has the image's size and the scale is 1;
    // otherwise a tiled copy is made.
    if (! (texture.width == w && texture.height == h && s == 1.0f))
    {
        tiled.reset (new SxImageAlphaByte (w, h));
        tileTextureMask (*tiled, texture, s, SxPoint (0.0f, 0.0f));
        t = tiled.get();
    }

    SxRect area (0.0f, 0.0f, (float) (w - 1), (float) (h - 1));

    if (rectangle != nullptr)
    {
        area = *rectangle;
        area.clipTo (SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)));
    }

    const float longest = (float) std::max (w, h);
    // For a 1024-pixel image at depth 1, steepness is 0.4 and nz 6375; the floor of 0.001 keeps nz
    // finite at depth 0.
    const float steepness = std::max (depth * ((longest / 1024.0f + 1.0f) * 0.5f) * 0.4f, 0.001f);
    const float nz = 2550.0f / steepness;
    const SxLight light (azimuth, elevation, sxPackColour (255, 255, 255, 255));

    for (int i = (int) area.top; i <= (int) area.bottom; ++i)
    {
        const uint8_t* rowI = t->getLinePointer (i);
        // Rows above and below are clamped at the image's edges, and so are columns j + 1 and j +
        // 2.
        const uint8_t* rowA = t->getLinePointer (std::max (i - 1, 0));
        const uint8_t* rowC = t->getLinePointer (std::min (i + 1, h - 1));
        const uint8_t* wRow = weight != nullptr ? weight->getLinePointer (i) : nullptr;
        SxPixel* out = image.getLinePointer (i);

        for (int j = (int) area.left; j <= (int) area.right; ++j)
        {
            const int j1 = std::min (j + 1, w - 1), j2 = std::min (j + 2, w - 1);
            // x compares column j with column j + 2, and y the row above with the row below; a
            // flat texture gives (0, 0, nz).
            const float n[3] = {
                (float) ((int) rowI[j] + rowA[j] + rowC[j] - rowI[j2] - rowA[j2] - rowC[j2]),
                (float) ((int) rowA[j] + rowA[j1] + rowA[j2] - rowC[j] - rowC[j1] - rowC[j2]),
                nz
            };
            // A weight byte of 255 removes the light entirely, but lightPixelWithLight still adds
            // the brightness lift.
            const float wt = wRow != nullptr ? 1.0f - (float) wRow[j] / 255.0f : 1.0f;
            lightPixelWithLight (out[j], n, wt, light, brightness, highlight);
        }
    }
}

void applyTextureRelief (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, const SxImageAlphaByte* weight,
                         float scale, float azimuth, float elevation, float depth, float brightness, float highlight,
                         const SxRect* rectangle)
{
    bumpLightTexture (image, texture, weight, scale, azimuth, elevation, depth, brightness, highlight, rectangle);
}

void embossWithTexture (SxImageRgbaBytes& image, const SxImageAlphaByte& texture, float s, float azimuth,
                        float elevation, float depth, float shadowLevel)
{
    if (image.isNull() || texture.isNull())
        return;

    // Non-finite angles return before anything is drawn.
    if (! std::isfinite (azimuth) || ! std::isfinite (elevation))
        return;

    // At 0 degrees the flat brightness would be 0, and every channel divided by it.
    if (! (elevation >= 1.0f))
        elevation = 1.0f;

    const int w = image.width, h = image.height;
    SxImageAlphaByte t (w, h);
    tileTextureMask (t, texture, s, SxPoint (0.0f, 0.0f));

    const double toRadians = 3.14159265358979323846 / 180.0;
    const double az = (double) azimuth * toRadians, el = (double) elevation * toRadians;
    // The light vector is scaled to integers of length about 255; at 90 degrees x and y truncate
    // to 0 and z to 255.
    const int64_t lx = (int64_t) (std::cos (az) * std::cos (el) * 255.9);
    const int64_t ly = (int64_t) (std::sin (az) * std::cos (el) * 255.9);
    const int64_t lz = (int64_t) (std::sin (el) * 255.9);
    const double imageScale = (double) std::max (w, h) / 1024.0;
    // A 1024-pixel image at depth 1 gives nz 1785; the floor of 0.001 avoids dividing by zero at
    // depth 0.
    const int64_t nz = (int64_t) (1785.0 / (imageScale * (double) depth > 0.001 ? imageScale * (double) depth : 0.001));
    // A pixel whose slope is zero gets lz, the shade of a flat surface.
    const uint8_t background = (uint8_t) lz;
    const float sinEl = std::sin ((float) el);
    const uint8_t shadowShade = lowByteOfTruncated (sinEl * shadowLevel);
    // Every channel is divided by this: at 30 degrees lz is 127 and flat 127.5, so a flat pixel
    // keeps about 99.6 % of its value.
    const float flat = sinEl * 255.0f;

    // The 3 × 3 window reads rows y to y + 2 and columns x to x + 2, so those loop bounds keep it
    // inside the image.
    for (int y = 1; y <= h - 3; ++y)
    {
        const uint8_t* r0 = t.getLinePointer (y);
        const uint8_t* r1 = t.getLinePointer (y + 1);
        const uint8_t* r2 = t.getLinePointer (y + 2);
        SxPixel* out = image.getLinePointer (y);

        for (int x = 0; x <= w - 3; ++x)
        {
            const int64_t nx = (int64_t) r0[x] + r1[x] + r2[x] - r0[x + 2] - r1[x + 2] - r2[x + 2];
            const int64_t ny = (int64_t) r2[x] + r2[x + 1] + r2[x + 2] - r0[x] - r0[x + 1] - r0[x + 2];
            uint8_t shade = background;

            if (nx != 0 || ny != 0)
            {
                const int64_t p = nx * lx + ny * ly + nz * lz;

                // A slope facing away from the light gets the fixed shadow shade instead of a dot
                // product.
                if (p < 0)
                    shade = shadowShade;
                else
                    shade = (uint8_t) (int64_t) ((double) p / std::sqrt ((double) (nx * nx + ny * ny + nz * nz)));
            }

            SxPixel& px = out[x];
            px.r = SxPixel::clampToByte ((float) px.r * (float) shade / flat);
            px.g = SxPixel::clampToByte ((float) px.g * (float) shade / flat);
            px.b = SxPixel::clampToByte ((float) px.b * (float) shade / flat);
        }
    }
}
