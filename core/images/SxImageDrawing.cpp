#include "SxImage.h"
#include "SxImageBridge.h"
#include "SxDrawingSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using sxdraw::truncPinned;
using sxdraw::clipSpan;

namespace
{
    // Where a copy of an area lands once it is cut to both images.
    struct CopySpan
    {
        int sourceX, sourceY, destX, destY, width, height;
    };

    // Cuts the truncated source area and its destination position to the source and
    // destination sizes, shifting the other side along; false when nothing is left.
    bool clipCopy (const SxRect& area, const SxPoint& position, int sourceW, int sourceH,
                   int destW, int destH, CopySpan& out) noexcept
    {
        int64_t sx0 = truncPinned (area.left), sy0 = truncPinned (area.top);
        int64_t sx1 = truncPinned (area.right), sy1 = truncPinned (area.bottom);
        int64_t dx = truncPinned (position.x), dy = truncPinned (position.y);

        if (sx0 < 0) { dx -= sx0; sx0 = 0; }
        if (sy0 < 0) { dy -= sy0; sy0 = 0; }
        if (dx < 0)  { sx0 -= dx; dx = 0; }
        if (dy < 0)  { sy0 -= dy; dy = 0; }

        sx1 = std::min<int64_t> (sx1, sourceW - 1);
        sy1 = std::min<int64_t> (sy1, sourceH - 1);

        const int64_t w = std::min<int64_t> (sx1 - sx0 + 1, destW - dx);
        const int64_t h = std::min<int64_t> (sy1 - sy0 + 1, destH - dy);

        if (w <= 0 || h <= 0)
            return false;

        out = { (int) sx0, (int) sy0, (int) dx, (int) dy, (int) w, (int) h };
        return true;
    }

    // The midpoint circle walk: offsets (x, y) of the first octant with x from 1 while
    // x < y, y starting at the radius and stepping down when the decision value is not
    // negative. The radius is pinned so an absurd one cannot stall the caller.
    template <typename Octant>
    void walkCircle (int radius, Octant&& octant)
    {
        int64_t x = 0, y = std::min (radius, 1 << 24);
        int64_t decision = 1 - y;

        while (x < y)
        {
            if (decision >= 0)
            {
                --y;
                decision -= 2 * y;
            }

            ++x;
            decision += 2 * x + 1;
            octant ((int) x, (int) y);
        }
    }

    // Turns a straight-alpha word into the framework's colour.
    juce::Colour toFrameworkColour (uint32_t colour) noexcept
    {
        const auto p = SxPixel::fromWord (colour);
        return juce::Colour (p.r, p.g, p.b, p.a);
    }

    // Fills and outlines the area on a framework image, rounded when cornerSize > 0.
    void paintRoundedRectangle (juce::Image& image, const SxRect& area, juce::Colour fill,
                                juce::Colour outline, float cornerSize, float t)
    {
        juce::Graphics g (image);
        g.setOpacity (1.0f);

        const float w = (float) truncPinned (area.right - area.left + 1.0f);
        const float h = (float) truncPinned (area.bottom - area.top + 1.0f);

        if (cornerSize > 0.0f)
        {
            const juce::Rectangle<float> r (area.left + t / 2.0f, area.top + t / 2.0f, w - t, h - t);
            g.setColour (fill);
            g.fillRoundedRectangle (r, cornerSize);
            g.setColour (outline);
            g.drawRoundedRectangle (r, cornerSize, t);
        }
        else
        {
            const juce::Rectangle<float> r (area.left, area.top, w, h);
            g.setColour (fill);
            g.fillRect (r);
            g.setColour (outline);
            g.drawRect (r, t);
        }
    }

    template <typename IsAbove>
    SxRect boundsAbove (int width, int height, IsAbove&& isAbove)
    {
        int minX = width, minY = height, maxX = 0, maxY = 0;

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (isAbove (x, y))
                {
                    minX = std::min (minX, x);
                    maxX = std::max (maxX, x);
                    minY = std::min (minY, y);
                    maxY = std::max (maxY, y);
                }

        return { (float) minX, (float) minY, (float) maxX, (float) maxY };
    }
}

//==============================================================================
void SxImageRgbaBytes::fillRect (SxRect& area, uint32_t colour) noexcept
{
    if (isNull())
        return;

    area.clipTo ({ 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) });

    int x0, x1, y0, y1;

    if (! clipSpan (area.left, area.right, width, x0, x1) || ! clipSpan (area.top, area.bottom, height, y0, y1))
        return;

    const auto p = SxPixel::fromWord (colour);

    for (int y = y0; y <= y1; ++y)
        std::fill (getLinePointer (y) + x0, getLinePointer (y) + x1 + 1, p);
}

void SxImageRgbaBytes::clearRect (const SxRect& area) noexcept
{
    int x0, x1, y0, y1;

    if (isNull() || ! clipSpan (area.left, area.right, width, x0, x1) || ! clipSpan (area.top, area.bottom, height, y0, y1))
        return;

    for (int y = y0; y <= y1; ++y)
        std::memset (getLinePointer (y) + x0, 0, (size_t) (x1 - x0 + 1) * sizeof (SxPixel));
}

void SxImageRgbaBytes::drawLine (const SxPoint& from, const SxPoint& to, uint32_t colour) noexcept
{
    if (isNull())
        return;

    const auto x0 = truncPinned (from.x), y0 = truncPinned (from.y);
    const auto x1 = truncPinned (to.x), y1 = truncPinned (to.y);
    const auto p = SxPixel::fromWord (colour);

    if (x0 == x1 && y0 == y1)
    {
        if (x0 >= 0 && y0 >= 0 && x0 < width && y0 < height)
            getLinePointer ((int) y0)[x0] = p;

        return;
    }

    sxdraw::rasteriseLine (x0, y0, x1, y1, width, height, [this, p] (int x, int y) { getLinePointer (y)[x] = p; });
}

void SxImageRgbaBytes::drawCircle (const SxPoint& centre, float radius, uint32_t colour) noexcept
{
    if (isNull())
        return;

    const auto p = SxPixel::fromWord (colour);

    auto plot = [&] (int ox, int oy)
    {
        const auto x = truncPinned (centre.x + (float) ox), y = truncPinned (centre.y + (float) oy);

        if (x >= 0 && y >= 0 && x < width && y < height)
            getLinePointer ((int) y)[x] = p;
    };

    const int r = (int) std::clamp<int64_t> (truncPinned (radius), -(1 << 24), 1 << 24);

    plot (0, -r);
    plot (0, r);
    plot (-r, 0);
    plot (r, 0);

    walkCircle (r, [&] (int x, int y)
    {
        plot (x, y);   plot (-x, y);  plot (x, -y);  plot (-x, -y);
        plot (y, x);   plot (-y, x);  plot (y, -x);  plot (-y, -x);
    });
}

void SxImageRgbaBytes::fillCircle (const SxPoint& centre, float radius, uint32_t colour) noexcept
{
    if (isNull())
        return;

    const float cx = centre.x, cy = centre.y;
    const int r = (int) std::clamp<int64_t> (truncPinned (radius), -(1 << 24), 1 << 24);
    const float fr = (float) r;

    drawLine ({ cx, cy - fr }, { cx, cy + fr }, colour);
    drawLine ({ cx - fr, cy }, { cx + fr, cy }, colour);

    walkCircle (r, [&] (int x, int y)
    {
        const float fx = (float) x, fy = (float) y;
        drawLine ({ cx - fx, cy + fy }, { cx + fx, cy + fy }, colour);
        drawLine ({ cx - fx, cy - fy }, { cx + fx, cy - fy }, colour);
        drawLine ({ cx - fy, cy + fx }, { cx + fy, cy + fx }, colour);
        drawLine ({ cx - fy, cy - fx }, { cx + fy, cy - fx }, colour);
    });
}

void SxImageRgbaBytes::drawRoundedRectangle (const SxRect& area, uint32_t fillColour, uint32_t outlineColour,
                                             float cornerSize, float lineThickness)
{
    if (isNull())
        return;

    juce::Image image (new ImageRGBAPixelData (*this));
    paintRoundedRectangle (image, area, toFrameworkColour (fillColour), toFrameworkColour (outlineColour),
                           cornerSize, lineThickness);

    for (int y = 0; y < height; ++y)
    {
        auto* line = getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            line[x] = { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
        }
    }
}

void SxImageRgbaBytes::copyRectUnclipped (const SxImageRgbaBytes& source, const SxRect& sourceArea,
                                          const SxPoint& position) noexcept
{
    CopySpan s;

    if (isNull() || source.isNull() || ! clipCopy (sourceArea, position, source.width, source.height, width, height, s))
        return;

    // memmove: the source may be this image with overlapping areas.
    for (int row = 0; row < s.height; ++row)
        std::memmove (getLinePointer (s.destY + row) + s.destX,
                      source.getLinePointer (s.sourceY + row) + s.sourceX,
                      (size_t) s.width * sizeof (SxPixel));
}

void SxImageRgbaBytes::copyRectFromAlphaImage (const SxImageAlphaByte& source, const SxRect& sourceArea,
                                               const SxPoint& position) noexcept
{
    CopySpan s;

    if (isNull() || source.isNull() || ! clipCopy (sourceArea, position, source.width, source.height, width, height, s))
        return;

    for (int row = 0; row < s.height; ++row)
    {
        const auto* in = source.getLinePointer (s.sourceY + row) + s.sourceX;
        auto* out = getLinePointer (s.destY + row) + s.destX;

        for (int x = 0; x < s.width; ++x)
            out[x] = { in[x], in[x], in[x], in[x] };
    }
}

SxRect SxImageRgbaBytes::getAlphaBoundsAbove (uint8_t threshold) const noexcept
{
    return boundsAbove (width, height, [this, threshold] (int x, int y)
    {
        return getLinePointer (y)[x].a > threshold;
    });
}

float SxImageRgbaBytes::getColourAngle (float x, float y) const noexcept
{
    const auto px = truncPinned (x), py = truncPinned (y);
    const auto p = (px >= 0 && py >= 0 && px < width && py < height) ? getPixel ((int) px, (int) py)
                                                                      : SxPixel::fromWord (0);

    const float greenMinusAlpha = (float) p.g - (float) p.a;
    const float redMinusBlue = (float) p.r - (float) p.b;
    const float length = std::sqrt (greenMinusAlpha * greenMinusAlpha + redMinusBlue * redMinusBlue);

    // Both differences 0: the colour has no direction, and dividing by the zero
    // length would give a result that is not a number.
    if (length == 0.0f)
        return 0.0f;

    return std::atan2 (greenMinusAlpha / length, redMinusBlue / length);
}

//==============================================================================
void SxImageAlphaByte::fillRect (const SxRect& area, uint8_t value) noexcept
{
    int x0, x1, y0, y1;

    if (isNull() || ! clipSpan (area.left, area.right, width, x0, x1) || ! clipSpan (area.top, area.bottom, height, y0, y1))
        return;

    for (int y = y0; y <= y1; ++y)
        std::memset (getLinePointer (y) + x0, value, (size_t) (x1 - x0 + 1));
}

void SxImageAlphaByte::drawLine (const SxPoint& from, const SxPoint& to, uint8_t value) noexcept
{
    if (isNull())
        return;

    const auto x0 = truncPinned (from.x), y0 = truncPinned (from.y);
    const auto x1 = truncPinned (to.x), y1 = truncPinned (to.y);

    if (x0 == x1 && y0 == y1)
    {
        // Judged on the start point itself, so (-0.5, 0) does not reach column 0.
        if (from.x >= 0.0f && from.y >= 0.0f && from.x < (float) width && from.y < (float) height)
            getLinePointer ((int) y0)[x0] = value;

        return;
    }

    sxdraw::rasteriseLine (x0, y0, x1, y1, width, height, [this, value] (int x, int y) { getLinePointer (y)[x] = value; });
}

void SxImageAlphaByte::drawThickLine (const SxPoint& from, const SxPoint& to, uint8_t value, float thickness) noexcept
{
    if (thickness == 1.0f)
    {
        drawLine (from, to, value);
        return;
    }

    if (isNull() || ! (thickness == thickness))
        return;

    // The rasteriser walks every step of the line; ends far beyond any image are
    // pinned so the walk stays short and its error terms stay inside 64 bits.
    auto pin = [] (float v) { return std::clamp<int64_t> (truncPinned (v), -(1 << 20), 1 << 20); };

    int64_t x0 = pin (from.x), y0 = pin (from.y);
    const int64_t x1 = pin (to.x), y1 = pin (to.y);
    thickness = std::min (thickness, (float) (1 << 22));

    const int64_t dx = std::abs (x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int64_t dy = std::abs (y1 - y0), sy = y0 < y1 ? 1 : -1;
    const float length = dx + dy == 0 ? 1.0f : std::sqrt ((float) dx * (float) dx + (float) dy * (float) dy);
    const float halfWidth = (thickness + 1.0f) / 2.0f;
    const float reach = length * halfWidth;
    const int w = width, h = height;

    // A visited pixel is set unless its intensity truncates to exactly 255 (no coverage).
    auto plot = [&] (int64_t x, int64_t y, int64_t e)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;

        const float intensity = std::max (0.0f, (float) std::abs (e) / length - halfWidth + 1.0f) * 255.0f;

        if (! (intensity >= 255.0f && intensity < 256.0f))
            getLinePointer ((int) y)[x] = value;
    };

    // Runs one perpendicular run of the rasteriser: positions p + step, p + 2 step ...
    // with the error e growing by 'grow', while e < reach and (p != stop || free).
    // Positions before the mask (on the near side) are skipped in one jump and the run
    // ends once it leaves the mask on the far side; neither changes what is written.
    auto run = [&] (int64_t p, int64_t step, int64_t e, int64_t grow, int64_t stop, bool free, int size, auto&& put)
    {
        int64_t skip = step > 0 ? -p - 1 : p - size;

        if (skip > 0)
        {
            if (! free)
                skip = std::min (skip, std::abs (stop - p));

            p += step * skip;
            e += grow * skip;
        }

        for (; (float) e < reach && (p != stop || free); e += grow)
        {
            p += step;

            if ((step > 0 && p >= size) || (step < 0 && p < 0))
                break;

            put (p, e);
        }
    };

    int64_t err = dx - dy;

    for (;;)
    {
        plot (x0, y0, err - dx + dy);
        int64_t e2 = err;
        const int64_t x2 = x0;

        if (2 * e2 >= -dx)
        {
            if (x0 >= 0 && x0 < w)
                run (y0, sy, e2 + dy, dx, y1, dx > dy, h, [&] (int64_t y, int64_t e) { plot (x0, y, e); });

            if (x0 == x1)
                break;

            e2 = err;
            err -= dy;
            x0 += sx;
        }

        if (2 * e2 <= dy)
        {
            if (y0 >= 0 && y0 < h)
                run (x2, sx, dx - e2, dy, x1, dx < dy, w, [&] (int64_t x, int64_t e) { plot (x, y0, e); });

            if (y0 == y1)
                break;

            err += dx;
            y0 += sy;
        }
    }
}

void SxImageAlphaByte::drawRoundedRectangle (const SxRect& area, uint8_t fillValue, uint8_t outlineValue,
                                             float cornerSize, float lineThickness)
{
    if (isNull())
        return;

    auto image = toJuceImage();
    paintRoundedRectangle (image, area, juce::Colour (fillValue, fillValue, fillValue, (uint8_t) 255),
                           juce::Colour (outlineValue, outlineValue, outlineValue, (uint8_t) 255),
                           cornerSize, lineThickness);

    for (int y = 0; y < height; ++y)
    {
        auto* line = getLinePointer (y);

        for (int x = 0; x < width; ++x)
            line[x] = image.getPixelAt (x, y).getRed();
    }
}

SxRect SxImageAlphaByte::getBoundsAbove (uint8_t threshold) const noexcept
{
    return boundsAbove (width, height, [this, threshold] (int x, int y)
    {
        return getLinePointer (y)[x] > threshold;
    });
}
