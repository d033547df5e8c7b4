/*
 * Builds a brush's circular dab and serves scaled copies of it. buildDab fills an n x n mask from
 * each pixel's distance to the centre: opacity inside the hard core, falloff times opacity in the
 * soft ring, 0 beyond. SxBrush and SxPencilBrush differ only in the falloff they pass. getDab
 * records what it returns in lastDab, which getDabValue then reads.
 */
#include "SxBrush.h"

#include <cmath>

SxBrush::SxBrush (float d, float s, float o)
    : diameter (d), softness (s), opacity (o)
{
}

template <typename Falloff>
void SxBrush::buildDab (Falloff falloff)
{
    dab.reset();
    scaledDab.reset();
    lastDab = nullptr;

    // Diameters beyond the stroke range (or NaN) would ask for absurd dabs.
    const float d = std::isnan (diameter) ? 1.0f : juce::jlimit (0.0f, sxMaxBrushDiameter, diameter);
    // Rounds up unless the fraction is below 0.01: diameter 10.3 gives 11, and 10.005 gives 10.
    const int n = juce::jmax ((int) (d + 0.99f), 1);
    dab.reset (new SxImageAlphaByte (n, n));

    const float cx = (float) n * 0.5f, cy = (float) n * 0.5f;
    const float r = d * 0.5f;
    // r0 is the hard core's radius. Diameter 10 and softness 0.3 give r = 5, r0 = 3.5 and q = 1 /
    // 1.5, so a pixel at distance 4 gets t = 0.667 and a smoothstep share of about 0.74.
    const float r0 = r - r * softness;
    const float q = 1.0f / (r - r0);

    for (int j = 0; j < n; ++j)
    {
        uint8_t* row = dab->getLinePointer (j);

        for (int i = 0; i < n; ++i)
        {
            const float dx = (float) i - cx, dy = (float) j - cy;
            const float dist = std::sqrt (dx * dx + dy * dy);
            float f = 0.0f;

            if (dist < r0)
                f = opacity;
            else if (dist < r)
                f = falloff ((r - dist) * q) * opacity;

            row[i] = SxPixel::clampToByte (f * 255.0f);
        }
    }
}

void SxBrush::createDab()
{
    buildDab ([] (float t) { return (3.0f - 2.0f * t) * t * t; });
}

void SxPencilBrush::createDab()
{
    buildDab ([] (float t) { const float t2 = t * t; return t2 * t2; });
}

SxImageAlphaByte* SxBrush::getDab (float scale, float)
{
    if (dab == nullptr)
        createDab();

    // Sizes are truncated: scale 0.5 on a 21-pixel dab gives 10. Any scale still gives at least 1
    // x 1.
    const int w = juce::jmax ((int) ((float) dab->width * scale), 1);
    const int h = juce::jmax ((int) ((float) dab->height * scale), 1);

    if (dab->width == w && dab->height == h)
    {
        lastDab = dab.get();
        return dab.get();
    }

    // The scaled dab is rebuilt only when the size changes, so repeated calls at one scale reuse
    // it.
    if (scaledDab == nullptr || scaledDab->width != w || scaledDab->height != h)
    {
        scaledDab.reset (new SxImageAlphaByte (w, h));
        scaledDab->copyResampled (*dab, SxRect (0.0f, 0.0f, (float) (dab->width - 1), (float) (dab->height - 1)),
                                  SxRect (0.0f, 0.0f, (float) (w - 1), (float) (h - 1)), 1);
    }

    lastDab = scaledDab.get();
    return scaledDab.get();
}

uint8_t SxBrush::getDabValue (float x, float y) const noexcept
{
    // Coordinates are truncated to ints and index whatever lastDab points to, so getDab must have
    // run first.
    return lastDab->data[(size_t) (int) y * (size_t) lastDab->width + (size_t) (int) x];
}
