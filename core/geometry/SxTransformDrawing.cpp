/*
 * Draws an SxTransform into RGBA and 8-bit alpha images. Each public method first calls
 * getVisitedArea, which refreshes the mapping and gives the grown, clipped pixel area.
 * Source-drawing methods walk that area with forEachInside, which maps each pixel into the unit
 * square and samples the source there. Coverage methods read getCoverage directly with
 * forEachVisited. Source alpha passes through scaleByCoverageAndOpacity before compositing, so
 * every path clamps alpha to 0..255 the same way.
 */
#include "SxTransform.h"
#include "core/images/SxImage.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Coverage is applied first, then opacity, and each step truncates: alpha 200 with coverage
    // 0.5 and opacity 0.5 gives 100, then 50. The clamp keeps an opacity above 1 from overflowing
    // the byte.
    int scaleByCoverageAndOpacity (int alpha, const SxTransform& t, int x, int y, bool softEdges, float opacity) noexcept
    {
        if (softEdges)
            alpha = (int) (t.getCoverage ((float) x, (float) y, true) * (float) alpha);
        if (opacity != 1.0f)
            alpha = (int) ((float) alpha * opacity);
        return std::clamp (alpha, 0, 255);
    }

    // The nearest source position; u x width can round up to width, so it is kept inside.
    int nearestIndex (float t, int extent) noexcept
    {
        return std::clamp ((int) (t * (float) extent), 0, extent - 1);
    }

    uint8_t sampleAlpha (const SxImageAlphaByte& source, float u, float v, bool bilinear) noexcept
    {
        // Bilinear reads take continuous source coordinates; nearest reads index the row pointer,
        // then the column.
        if (bilinear)
            return source.getSample (u * (float) source.width, v * (float) source.height, 1);
        return source.getLinePointer (nearestIndex (v, source.height))[nearestIndex (u, source.width)];
    }

    SxPixel sampleColour (const SxImageRgbaBytes& source, float u, float v, bool bilinear) noexcept
    {
        if (bilinear)
            return source.getSample (u * (float) source.width, v * (float) source.height, 1);
        return source.getPixel (nearestIndex (u, source.width), nearestIndex (v, source.height));
    }

    bool insideUnit (float u, float v) noexcept
    {
        // The range is half-open, so a pixel mapping exactly to 1 on either axis is outside,
        // matching the range of nearestIndex.
        return u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f;
    }
}

SxRect SxTransform::getVisitedArea (int width, int height, const SxRect* clip) noexcept
{
    // update() must run first, because the bounds here and the getCoverage and mapToUnitSquare
    // calls that follow all read the corners and mapping coefficients.
    update();

    SxRect area = getBounds();
    // Growing by 2 leaves room for the one-pixel soft-edge ramp and for the truncated bounds. An
    // empty sentinel is left ungrown, so it stays empty.
    if (! area.isEmpty())
    {
        area.left -= 2.0f;
        area.top -= 2.0f;
        area.right += 2.0f;
        area.bottom += 2.0f;
    }

    // Right and bottom are inclusive, since forEachVisited loops while x <= right, so the image
    // limit is width - 1 and height - 1.
    area.clipTo (SxRect (0.0f, 0.0f, (float) (width - 1), (float) (height - 1)));
    if (clip != nullptr)
        area.clipTo (*clip);
    return area;
}

// Visits the area's pixels row by row: int (top) while y <= bottom, int (left) while x <= right.
template <typename Visit>
static void forEachVisited (const SxRect& area, int width, int height, Visit&& visit)
{
    if (area.isEmpty())
        return;

    // The start is floored at 0 and the loops also stop at width and height, so an area reaching
    // past the image never indexes outside it.
    for (int y = std::max (0, (int) area.top); (float) y <= area.bottom && y < height; ++y)
        for (int x = std::max (0, (int) area.left); (float) x <= area.right && x < width; ++x)
            visit (x, y);
}

// Visits the pixels whose unit-square position lies inside [0, 1) x [0, 1).
template <typename Visit>
static void forEachInside (const SxTransform& t, const SxRect& area, int width, int height, Visit&& visit)
{
    forEachVisited (area, width, height, [&] (int x, int y)
    {
        float u = (float) x, v = (float) y;
        // The pixel's integer position is mapped, not its centre.
        t.mapToUnitSquare (u, v);
        if (insideUnit (u, v))
            visit (x, y, u, v);
    });
}

void SxTransform::drawImage (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxRect* clip,
                             bool softEdges, bool bilinear, float opacity)
{
    if (destination.isNull() || source.isNull())
        return;

    const auto area = getVisitedArea (destination.width, destination.height, clip);
    forEachInside (*this, area, destination.width, destination.height, [&] (int x, int y, float u, float v)
    {
        auto sample = sampleColour (source, u, v, bilinear);
        sample.a = (uint8_t) scaleByCoverageAndOpacity (sample.a, *this, x, y, softEdges, opacity);
        destination.getLinePointer (y)[x].blendOver (sample.toWord());
    });
}

void SxTransform::drawImageClipped (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                    SxTransform other, const SxRect* clip, bool softEdges)
{
    if (destination.isNull() || source.isNull())
        return;

    const auto area = getVisitedArea (destination.width, destination.height, clip);
    forEachInside (*this, area, destination.width, destination.height, [&] (int x, int y, float, float)
    {
        float ou = (float) x, ov = (float) y;
        // other's unit position selects the source pixel. Pixels outside other are skipped, so the
        // source shows only where both transforms overlap, and this transform's coverage softens
        // the edges.
        other.mapToUnitSquare (ou, ov);
        if (! insideUnit (ou, ov))
            return;

        auto sample = sampleColour (source, ou, ov, false);
        sample.a = (uint8_t) scaleByCoverageAndOpacity (sample.a, *this, x, y, softEdges, 1.0f);
        destination.getLinePointer (y)[x].blendOver (sample.toWord());
    });
}

void SxTransform::drawAlphaImage (SxImageAlphaByte& destination, const SxImageAlphaByte& source, const SxRect* clip,
                                  bool softEdges, bool bilinear, float opacity)
{
    if (destination.isNull() || source.isNull())
        return;

    const auto area = getVisitedArea (destination.width, destination.height, clip);
    forEachInside (*this, area, destination.width, destination.height, [&] (int x, int y, float u, float v)
    {
        const int s = scaleByCoverageAndOpacity (sampleAlpha (source, u, v, bilinear), *this, x, y, softEdges, opacity);
        auto& d = destination.getLinePointer (y)[x];
        // Accumulates like a screen blend: d 128 and s 128 give 128 + 127 x 128 / 255 = 191. An s
        // of 0 leaves d unchanged.
        d = (uint8_t) (d + (255 - d) * s / 255);
    });
}

void SxTransform::drawColourThroughAlpha (SxImageRgbaBytes& destination, const SxImageAlphaByte& source, uint32_t colour,
                                          const SxRect* clip, bool softEdges, bool bilinear, float opacity)
{
    if (destination.isNull() || source.isNull())
        return;

    const auto base = SxPixel::fromWord (colour);
    const auto area = getVisitedArea (destination.width, destination.height, clip);
    forEachInside (*this, area, destination.width, destination.height, [&] (int x, int y, float u, float v)
    {
        const int s = scaleByCoverageAndOpacity (sampleAlpha (source, u, v, bilinear), *this, x, y, softEdges, opacity);
        // m is the colour's alpha times the coverage byte, and the shifts divide it by 255 with
        // rounding: for 255 x 255 = 65025, (65025 + 254 + 128) >> 8 = 255.
        const int m = (int) base.a * s;
        auto c = base;
        c.a = (uint8_t) ((m + ((m + 128) >> 8) + 128) >> 8);
        destination.getLinePointer (y)[x].blendOver (c.toWord());
    });
}

void SxTransform::renderCoverage (SxImageAlphaByte& destination, const SxRect* clip, bool softEdges)
{
    if (destination.isNull())
        return;

    const auto area = getVisitedArea (destination.width, destination.height, clip);
    forEachVisited (area, destination.width, destination.height, [&] (int x, int y)
    {
        const float c = getCoverage ((float) x, (float) y, softEdges);
        // Zero coverage leaves the byte untouched. Otherwise the formula matches drawAlphaImage,
        // with c x 255 truncated.
        if (c == 0.0f)
            return;

        auto& d = destination.getLinePointer (y)[x];
        d = (uint8_t) (d + (int) (c * 255.0f) * (255 - d) / 255);
    });
}

void SxTransform::renderBorderMask (SxImageAlphaByte& destination, float amount, const SxRect* clip)
{
    if (destination.isNull())
        return;

    // 20 x 0.004 is the header's 0.08, so a 500 x 300 transform at amount 1 gets a 40-pixel band.
    const float band = std::max (size.x, size.y) * 20.0f * 0.004f * amount;
    const auto area = getVisitedArea (destination.width, destination.height, clip);

    forEachVisited (area, destination.width, destination.height, [&] (int x, int y)
    {
        const float c = getCoverage ((float) x, (float) y, true);
        float u = (float) x, v = (float) y;
        mapToUnitSquare (u, v);

        // The distance to the nearer side on each axis, scaled from unit units to pixels by the
        // size.
        const float du = std::min (u, 1.0f - u) * size.x;
        const float dv = std::min (v, 1.0f - v) * size.y;

        int j = 0;
        // With amount at 0.05 or less, j stays 0 and the whole visited area is cleared.
        if (amount > 0.05f)
        {
            // Inside the band j is full. In the pixel just past the band it ramps down: du - band
            // of 0.25 gives j = 191.
            if (band > du || band > dv)
                j = 255;
            else if ((du - band >= 0.0f && du - band < 1.0f) || (dv - band >= 0.0f && dv - band < 1.0f))
                j = (int) ((1.0f - std::min (du - band, dv - band)) * 255.0f);
        }

        // Soft coverage fades the band across the outer ramp. Outside the transform c is 0, so
        // those bytes are written as 0.
        destination.getLinePointer (y)[x] = (uint8_t) std::clamp ((int) ((float) j * c), 0, 255);
    });
}
