/*
 * Diffuses masks and colour channels along tensor fields, and traces streamlines through them.
 * tensorDiffuseAlpha takes a field of the image's size or builds one, moves the mask into a 16-bit
 * copy, and runs diffuse for a number of sweeps that grows with strength and image size. It then
 * keeps the high byte of each value. tensorDiffuseRgba computes one field from the grey image and
 * reuses it for the three colour channels. streamlineSmoothRgba accepts a field of any size and
 * has streamlineSmooth average source samples along paths traced through it, over a ring of
 * directions.
 */
#include "SxTensorDiffusion.h"

#include "SxCImgLibrary.h"

#include <algorithm>
#include <cmath>

namespace
{
    float scaleOf (int width, int height) noexcept
    {
        // The same 1 / 1024 factor, so a 2048-pixel side gives 2.
        return (float) std::max (width, height) * 0.0009765625f;
    }

    /** The image fitted into side x side, plus one pixel each way. */
    void fittedSize (int width, int height, int side, int& w, int& h) noexcept
    {
        if (width >= height)
        {
            w = side + 1;
            // 1400 x 700 fitted into 700 gives 701 x 351.
            h = (int) ((int64_t) side * height / width) + 1;
        }
        else
        {
            w = (int) ((int64_t) side * width / height) + 1;
            h = side + 1;
        }
    }

    CImg<float> greyAsFloat (const SxImageAlphaByte& grey)
    {
        // Keeps the raw byte values 0..255, not scaled to 0..1.
        CImg<float> f ((unsigned) grey.width, (unsigned) grey.height, 1, 1);

        for (int y = 0; y < grey.height; ++y)
            for (int x = 0; x < grey.width; ++x)
                f (x, y) = grey.getLinePointer (y)[x];

        return f;
    }

    /** The raster sweeps over the 16-bit copy, in place. */
    void diffuse (Gray16Image& q, const SxTensorField& t, int sweeps)
    {
        const int w = q.width, h = q.height;
        uint16_t* v = q.pixels.data();

        // Each row is updated in place, so the pixels to the left and the row above already carry
        // this sweep's values when a pixel is computed.
        for (int sweep = 0; sweep < sweeps; ++sweep)
            for (int y = 0; y < h; ++y)
            {
                // Neighbours are clamped at the edges, so at x = 0 the term ixx reduces to row[1]
                // - row[0].
                const int up = std::max (y - 1, 0), down = std::min (y + 1, h - 1);
                const uint16_t* rowUp = v + (size_t) up * (size_t) w;
                uint16_t* row = v + (size_t) y * (size_t) w;
                const uint16_t* rowDown = v + (size_t) down * (size_t) w;

                for (int x = 0; x < w; ++x)
                {
                    const int left = std::max (x - 1, 0), right = std::min (x + 1, w - 1);
                    const float i = row[x];
                    const float ixx = (float) row[right] + (float) row[left] - 2.0f * i;
                    const float iyy = (float) rowDown[x] + (float) rowUp[x] - 2.0f * i;
                    // The cross derivative comes from the four diagonal neighbours, divided by 4.
                    const float ixy = ((float) rowDown[right] + (float) rowUp[left] - (float) rowUp[right] - (float) rowDown[left]) * 0.25f;
                    // An explicit step of 0.3 times a ixx + 2 b ixy + c iyy, the trace of the
                    // tensor times the Hessian.
                    const float next = i + 0.3f * (t.a (x, y) * ixx + 2.0f * t.b (x, y) * ixy + t.c (x, y) * iyy);
                    // The result is clamped to 0..65535, and NaN fails next > 0 and becomes 0.
                    row[x] = ! (next > 0.0f) ? (uint16_t) 0 : (next >= 65535.0f ? (uint16_t) 65535 : (uint16_t) next);
                }
            }
    }

    /** The mean of R, G and B. */
    SxImageAlphaByte meanGrey (const SxImageRgbaBytes& image)
    {
        return SxImageAlphaByte (image);
    }
}

SxTensorField diffusionTensorsOfGrey (const SxImageAlphaByte& grey)
{
    // Eight values per pixel are budgeted for the working copies.
    if (grey.isNull() || ! cimgSizeIsUsable (grey.width, grey.height, 8))
        return {};

    try
    {
        const float d = scaleOf (grey.width, grey.height);
        // alpha d and sigma 1.1 d grow with the size: a 2048-wide image gives 2 and 2.2.
        return toTensorField (greyAsFloat (grey).get_diffusion_tensors (0.0f, 1.0f, d, 1.1f * d, false));
    }
    catch (...)
    {
        return {};
    }
}

bool tensorDiffuseAlpha (SxImageAlphaByte& image, float strength, bool flag, const SxTensorField* tensors)
{
    juce::ignoreUnused (flag);

    if (image.isNull() || ! cimgSizeIsUsable (image.width, image.height, 8))
        return false;

    // A field of another size would be read out of its bounds.
    if (tensors != nullptr && (tensors->width != image.width || tensors->height != image.height || tensors->isEmpty()))
        return false;

    SxTensorField own;

    if (tensors == nullptr)
    {
        try
        {
            int fw, fh;
            // The field is built on a copy fitted into 700, so 1400 x 700 works at 701 x 351.
            fittedSize (image.width, image.height, 700, fw, fh);
            auto f = greyAsFloat (image);
            f.resize (fw, fh, -100, -100, 1);
            auto t = f.get_diffusion_tensors (0.0f, 1.0f, 1.1f, 1.1f, false);
            // Scaled by the width ratio: 1400 / 701 is about 2.0.
            t *= (float) image.width / (float) fw;
            t.resize (image.width, image.height, -100, -100, 1);
            own = toTensorField (t);
        }
        catch (...)
        {
            // Nothing has been written yet, so this failure leaves the image unchanged.
            return false;
        }

        // own lives to the end of the function, so the pointer stays valid through the sweeps.
        tensors = &own;
    }

    Gray16Image q (image);
    // Strength 1 on a 2048-pixel side gives n = 24, so 25 sweeps. There are no sweeps only when 12
    // x strength x f reaches -1 or below.
    const int n = (int) (strength * 12.0f * scaleOf (image.width, image.height));

    if (n >= 0)
        diffuse (q, *tensors, n + 1);

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);
        const uint16_t* v = q.pixels.data() + (size_t) y * (size_t) image.width;

        for (int x = 0; x < image.width; ++x)
            row[x] = (uint8_t) (v[x] >> 8);
    }

    return true;
}

bool tensorDiffuseRgba (SxImageRgbaBytes& image, float strength, bool flag)
{
    if (image.isNull())
        return false;

    // One field from the grey image serves all three channels, so they diffuse along the same
    // structure.
    const auto tensors = diffusionTensorsOfGrey (meanGrey (image));

    if (tensors.isEmpty())
        return false;

    SxImageAlphaByte channel (image.width, image.height);

    for (const int c : { 1, 2, 3 })
    {
        image.copyChannelTo (channel, c);

        // A failure returns false after earlier channels have already been written back.
        if (! tensorDiffuseAlpha (channel, strength, flag, &tensors))
            return false;

        image.copyChannelFrom (channel, c);
    }

    return true;
}

//==============================================================================
void streamlineSmooth (CImg<unsigned char>& u, const CImg<float>& t, float length, float step, float angleStep,
                       float lengthFactor, const SxImageAlphaByte* mask)
{
    const int w = u.width(), h = u.height(), channels = u.spectrum();
    const int tw = t.width(), th = t.height();
    // o = sqrt (2 length), so a length of 50 gives 10.
    const float o = std::sqrt (2.0f * length);
    // source keeps the input, while u is cleared and collects one share per angle.
    const CImg<unsigned char> source (u);
    u.fill (0);

    // n is the number of angles, and it is fractional when angleStep does not divide 360.
    const float n = 360.0f / angleStep;
    const float gx = (float) tw / (float) w, gy = (float) th / (float) h;
    CImg<unsigned char> direction ((unsigned) tw, (unsigned) th, 1, 3, 0);
    std::vector<float> sum ((size_t) channels);

    // Starting at half the remainder centres the angles. Step 45 gives 0, 45, ..., 315; step 50
    // gives 5, 55, ..., 305, which is seven angles with n = 7.2.
    for (float theta = (float) (360 % (int) angleStep) * 0.5f; theta < 360.0f; theta += angleStep)
    {
        const float rad = (float) (theta * 3.141592653589793 / 180.0);
        const float cs = std::cos (rad), sn = std::sin (rad);

        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x)
            {
                const float a = t (x, y, 0, 0), b = t (x, y, 0, 1), c = t (x, y, 0, 2);
                // (v, wv) is the tensor times the unit vector of theta.
                const float v = b * sn + a * cs, wv = c * sn + b * cs;
                // k rescales that vector to a length of about 1.1, and 0.00001 keeps the root
                // above zero.
                const float k = 1.1f / (float) std::sqrt (v * v + 0.00001f + wv * wv);
                // Stored as bytes around 128 at 64 per unit, so components of ±1.1 map to about
                // 58..198.
                direction (x, y, 0, 0) = (unsigned char) (int) (k * v * 64.0f + 128.0f);
                direction (x, y, 0, 1) = (unsigned char) (int) (k * wv * 64.0f + 128.0f);
            }

        auto directionAt = [&] (float px, float py, float& dx, float& dy)
        {
            // Image coordinates map onto the tensor grid by the size ratio and are clamped to its
            // last cell, so a field of any size can guide the trace.
            const int sx = std::min (tw - 1, (int) (px * gx)), sy = std::min (th - 1, (int) (py * gy));
            // 0.015625 is 1 / 64, which undoes the byte encoding.
            dx = ((float) direction (sx, sy, 0, 0) - 128.0f) * 0.015625f;
            dy = ((float) direction (sx, sy, 0, 1) - 128.0f) * 0.015625f;
        };

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float dx, dy;
                directionAt ((float) x, (float) y, dx, dy);
                // With a direction of length about 1.1, len is about 1.1 x o x lengthFactor.
                float len = (float) std::sqrt (dx * dx + 0.00001f + dy * dy) * o * lengthFactor;

                if (mask != nullptr)
                    len *= (float) mask->getValue (x, y) / 255.0f;

                // No length, no samples: the pixel keeps what the earlier angles gave it.
                if (! (len > 0.0f))
                    continue;

                std::fill (sum.begin(), sum.end(), 0.0f);
                float px = (float) x, py = (float) y, s = 0.0f;
                int count = 0;

                // The trace stops at the image edge, or once count x step reaches len: len 10 with
                // step 1 takes 10 samples.
                while (px >= 0.0f && px <= (float) (w - 1) && py >= 0.0f && py <= (float) (h - 1))
                {
                    // Positions round to the nearest pixel, both for sampling and for the next
                    // direction.
                    const int rx = (int) (px + 0.5f), ry = (int) (py + 0.5f);

                    for (int c = 0; c < channels; ++c)
                        sum[(size_t) c] += source (rx, ry, 0, c);

                    s += step;
                    ++count;
                    float sx, sy;
                    directionAt ((float) rx, (float) ry, sx, sy);
                    px += sx;
                    py += sy;

                    if (! (s < len))
                        break;
                }

                if (count == 0)
                    continue;

                for (int c = 0; c < channels; ++c)
                {
                    // Each angle adds mean / n, and the byte is clamped and truncated after every
                    // angle.
                    const float value = sum[(size_t) c] / (float) count / n + (float) u (x, y, 0, c);
                    u (x, y, 0, c) = ! (value > 0.0f) ? (unsigned char) 0 : (value >= 255.0f ? (unsigned char) 255 : (unsigned char) value);
                }
            }
    }
}

bool streamlineSmoothRgba (SxImageRgbaBytes& image, float length, float step, float angleStep, float lengthFactor,
                           const SxTensorField* tensors, const SxImageAlphaByte* mask)
{
    // Below one degree the angle loop never advances; without a positive step a
    // streamline that stays on the image never ends.
    if (image.isNull() || ! (angleStep >= 1.0f) || ! (step > 0.0f) || ! cimgSizeIsUsable (image.width, image.height, 8))
        return false;

    // The mask is read at each pixel's coordinates, so its size must equal the image's.
    if (mask != nullptr && (mask->width != image.width || mask->height != image.height))
        return false;

    SxTensorField own;

    if (tensors == nullptr)
    {
        // Without a given field one is built from the grey image; an empty result is refused
        // below.
        own = diffusionTensorsOfGrey (meanGrey (image));
        tensors = &own;
    }

    if (tensors->isEmpty() || tensors->width < 1 || tensors->height < 1)
        return false;

    try
    {
        auto u = toCImgRgb (image);
        // fromTensorField rebuilds the planar a, b, c image that streamlineSmooth reads.
        streamlineSmooth (u, fromTensorField (*tensors), length, step, angleStep, lengthFactor, mask);
        fromCImgRgb (u, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}
