/*
 * Drawing on the two image types: rectangle fills and clears, lines, thick lines, circles, rounded
 * rectangles, coverage bounds, colour angles and a nine-piece frame. Rectangle fills share
 * forEachClippedRow, straight lines go through sxdraw::rasteriseLine with a writer for one pixel,
 * and both circle routines share the midpoint walk in walkCircle. Rounded rectangles are painted
 * by the framework's Graphics onto a framework image made from the pixels, and every pixel is then
 * read back into the image. Pixels are written as given, with no blending over what was there.
 */
#include "SxImage.h"
#include "SxImageBridge.h"
#include "SxImageDrawing.h"
#include "SxDrawingSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using sximage::truncToInt;

namespace
{
    // Calls fillRow (first pixel, count) for each row of the area cut to the image.
    template <typename Image, typename FillRow>
    void forEachClippedRow (const Image& image, const SxRect& area, FillRow&& fillRow)
    {
        if (image.isNull())
            return;

        // The clipped area has inclusive corners: the row loop runs y0..y1 and each row holds x1 -
        // x0 + 1 pixels.
        const auto a = sxdraw::clippedArea (area, image.width, image.height);

        if (a.isEmpty())
            return;

        // Example: x0 = 2 and x1 = 5 pass a count of 4 pixels starting at column 2.
        for (int y = a.y0; y <= a.y1; ++y)
            fillRow (image.getLinePointer (y) + a.x0, (size_t) (a.x1 - a.x0 + 1));
    }

    // The midpoint circle walk: offsets (x, y) of the first octant with x from 1 while
    // x < y, y starting at the radius and stepping down when the decision value is not
    // negative. The radius is pinned so an absurd one cannot stall the caller.
    template <typename Octant>
    void walkCircle (int radius, Octant&& octant)
    {
        // Worked for radius 3: x = 0, y = 3, decision = -2. Step one: decision < 0, so x = 1,
        // decision = 1, giving (1, 3). Step two: decision >= 0, so y = 2, decision = -3, then x =
        // 2, decision = 2, giving (2, 2). The loop then stops because x is no longer below y. A
        // radius of 0 or less never enters the loop.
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
        // The red, green, blue and alpha bytes that SxPixel::fromWord reads from the word become
        // the colour, with alpha left unpremultiplied.
        const auto p = SxPixel::fromWord (colour);
        return juce::Colour (p.r, p.g, p.b, p.a);
    }

    // Fills and outlines the area on a framework image, rounded when cornerSize > 0.
    void paintRoundedRectangle (juce::Image& image, const SxRect& area, juce::Colour fill,
                                juce::Colour outline, float cornerSize, float t)
    {
        juce::Graphics g (image);
        // Full opacity leaves each colour's own alpha as the only transparency.
        g.setOpacity (1.0f);

        // The area's edges are inclusive, so one is added. Left 2 and right 5.7 give a width of
        // 4.7, which truncates to 4.
        const float w = (float) truncToInt (area.right - area.left + 1.0f);
        const float h = (float) truncToInt (area.bottom - area.top + 1.0f);

        if (cornerSize > 0.0f)
        {
            // The rectangle is inset by half the line thickness, so the outline, centred on the
            // rectangle's edge, stays inside the w by h box. A 10 by 10 area with t = 2 gives an 8
            // by 8 rectangle starting one pixel in.
            const juce::Rectangle<float> r (area.left + t / 2.0f, area.top + t / 2.0f, w - t, h - t);
            g.setColour (fill);
            g.fillRoundedRectangle (r, cornerSize);
            g.setColour (outline);
            g.drawRoundedRectangle (r, cornerSize, t);
        }
        else
        {
            // No inset is used here, because the framework's drawRect draws its lines inside the
            // rectangle.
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
        // When no pixel passes, the result stays {width, height, 0, 0}, with left beyond right.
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

    // The caller's rectangle is clipped in place, so it comes back as the part that was actually
    // filled.
    area.clipTo ({ 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) });
    const auto p = SxPixel::fromWord (colour);
    forEachClippedRow (*this, area, [p] (SxPixel* row, size_t count) { std::fill (row, row + count, p); });
}

void SxImageRgbaBytes::clearRect (const SxRect& area) noexcept
{
    // Zeroing all four bytes leaves fully transparent black.
    forEachClippedRow (*this, area, [] (SxPixel* row, size_t count) { std::memset (row, 0, count * sizeof (SxPixel)); });
}

void SxImageRgbaBytes::drawLine (const SxPoint& from, const SxPoint& to, uint32_t colour) noexcept
{
    if (isNull())
        return;

    const auto x0 = truncToInt (from.x), y0 = truncToInt (from.y);
    const auto x1 = truncToInt (to.x), y1 = truncToInt (to.y);
    const auto p = SxPixel::fromWord (colour);

    // A line whose two ends truncate to the same pixel skips the rasteriser and sets that one
    // pixel, but only if it lies inside the image.
    if (x0 == x1 && y0 == y1)
    {
        if (x0 >= 0 && y0 >= 0 && x0 < width && y0 < height)
            getLinePointer ((int) y0)[x0] = p;

        return;
    }

    // The writer does no bounds check of its own. The image size goes to rasteriseLine along with
    // the endpoints.
    sxdraw::rasteriseLine (x0, y0, x1, y1, width, height, [this, p] (int x, int y) { getLinePointer (y)[x] = p; });
}

void SxImageRgbaBytes::drawCircle (const SxPoint& centre, float radius, uint32_t colour) noexcept
{
    if (isNull())
        return;

    const auto p = SxPixel::fromWord (colour);

    // Offsets are added to the unrounded centre and then truncated, and each point is checked
    // against the image, so the parts of the circle off the image are dropped pixel by pixel.
    auto plot = [&] (int ox, int oy)
    {
        const auto x = truncToInt (centre.x + (float) ox), y = truncToInt (centre.y + (float) oy);

        if (x >= 0 && y >= 0 && x < width && y < height)
            getLinePointer ((int) y)[x] = p;
    };

    // The clamp matches walkCircle's cap of 2^24, so the conversion to int cannot overflow.
    const int r = (int) std::clamp<int64_t> (truncToInt (radius), -(1 << 24), 1 << 24);

    // The walk starts at x = 1, so the four points on the axes are plotted here. A negative radius
    // still plots these four points and nothing more.
    plot (0, -r);
    plot (0, r);
    plot (-r, 0);
    plot (r, 0);

    // Each offset from the first octant is mirrored into all eight. For radius 3 this gives (±1,
    // ±3), (±3, ±1) and (±2, ±2), and the diagonal points are set twice.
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
    const int r = (int) std::clamp<int64_t> (truncToInt (radius), -(1 << 24), 1 << 24);
    const float fr = (float) r;

    // The two diameters come first. Each offset from the walk then adds four horizontal spans. For
    // radius 3 there are spans at dy = ±3 with half-width 1, at dy = ±1 with half-width 3, and
    // twice at dy = ±2 with half-width 2.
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

    // The pixels are copied into a premultiplied framework image, the shape is painted on that
    // copy, and the loop below writes the copy back.
    juce::Image image (new ImageRGBAPixelData (*this));
    paintRoundedRectangle (image, area, toFrameworkColour (fillColour), toFrameworkColour (outlineColour),
                           cornerSize, lineThickness);

    // Every pixel of the image is rewritten, not only those inside the area.
    for (int y = 0; y < height; ++y)
    {
        auto* line = getLinePointer (y);

        for (int x = 0; x < width; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Judging by this brace order, SxPixel's members run alpha, red, green, blue.
            line[x] = { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
        }
    }
}

void SxImageRgbaBytes::copyRectUnclipped (const SxImageRgbaBytes& source, const SxRect& sourceArea,
                                          const SxPoint& position) noexcept
{
    // The plain copy already skips what falls outside either image, which is all the
    // safety this form needs beyond the caller's promise.
    copyRect (source, sourceArea, position.x, position.y);
}

void SxImageRgbaBytes::copyRectFromAlphaImage (const SxImageAlphaByte& source, const SxRect& sourceArea,
                                               const SxPoint& position) noexcept
{
    // When clip succeeds, s holds the source and destination origins and the size of the overlap.
    // When it returns false, nothing is copied.
    sximage::CopyBlock s;

    if (isNull() || source.isNull()
         || ! s.clip (truncToInt (sourceArea.left), truncToInt (sourceArea.top), truncToInt (sourceArea.right),
                      truncToInt (sourceArea.bottom), truncToInt (position.x), truncToInt (position.y),
                      source.width, source.height, width, height))
        return;

    for (int row = 0; row < s.height; ++row)
    {
        const auto* in = source.getLinePointer (s.sourceY + row) + s.sourceX;
        auto* out = getLinePointer (s.destY + row) + s.destX;

        // Each alpha byte goes into all four channels. A value of 128 becomes a = r = g = b = 128.
        for (int x = 0; x < s.width; ++x)
            out[x] = { in[x], in[x], in[x], in[x] };
    }
}

SxRect SxImageRgbaBytes::getAlphaBoundsAbove (uint8_t threshold) const noexcept
{
    return boundsAbove (width, height, [this, threshold] (int x, int y)
    {
        // The test is strictly greater than, so a threshold of 0 finds every pixel that is not
        // fully transparent.
        return getLinePointer (y)[x].a > threshold;
    });
}

float SxImageRgbaBytes::getColourAngle (float x, float y) const noexcept
{
    const auto px = truncToInt (x), py = truncToInt (y);
    // A point outside the image is read as the pixel made from word 0.
    const auto p = (px >= 0 && py >= 0 && px < width && py < height) ? getPixel ((int) px, (int) py)
                                                                      : SxPixel::fromWord (0);

    // The angle comes from two differences, g - a and r - b. With g = a + 100 and r = b, the
    // result is atan2 (1, 0), which is π/2. With g = a and r > b, the result is 0.
    const float greenMinusAlpha = (float) p.g - (float) p.a;
    const float redMinusBlue = (float) p.r - (float) p.b;
    const float length = std::sqrt (greenMinusAlpha * greenMinusAlpha + redMinusBlue * redMinusBlue);

    // Both differences 0: the colour has no direction, and dividing by the zero
    // length would give a result that is not a number.
    if (length == 0.0f)
        return 0.0f;

    // Dividing both arguments by the same positive length does not change what atan2 returns.
    return std::atan2 (greenMinusAlpha / length, redMinusBlue / length);
}

//==============================================================================
void SxImageAlphaByte::fillRect (const SxRect& area, uint8_t value) noexcept
{
    // The area is const here and is left unchanged. Clipping happens only inside
    // forEachClippedRow.
    forEachClippedRow (*this, area, [value] (uint8_t* row, size_t count) { std::memset (row, value, count); });
}

void SxImageAlphaByte::drawLine (const SxPoint& from, const SxPoint& to, uint8_t value) noexcept
{
    if (isNull())
        return;

    const auto x0 = truncToInt (from.x), y0 = truncToInt (from.y);
    const auto x1 = truncToInt (to.x), y1 = truncToInt (to.y);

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
    // A thickness of exactly 1 uses the thin line, which has its own rules for a single point.
    if (thickness == 1.0f)
    {
        drawLine (from, to, value);
        return;
    }

    // A NaN thickness is the one value that is not equal to itself, so it draws nothing.
    if (isNull() || ! (thickness == thickness))
        return;

    // The rasteriser walks every step of the line; ends far beyond any image are
    // pinned so the walk stays short and its error terms stay inside 64 bits.
    auto pin = [] (float v) { return std::clamp<int64_t> (truncToInt (v), -(1 << 20), 1 << 20); };

    int64_t x0 = pin (from.x), y0 = pin (from.y);
    const int64_t x1 = pin (to.x), y1 = pin (to.y);
    // The thickness cap keeps reach and the other float terms finite, however large the request.
    thickness = std::min (thickness, (float) (1 << 22));

    const int64_t dx = std::abs (x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int64_t dy = std::abs (y1 - y0), sy = y0 < y1 ? 1 : -1;
    // Length is the line's Euclidean length: dx = 3 and dy = 4 give 5. A line that is a single
    // point uses 1, so plot never divides by zero.
    const float length = dx + dy == 0 ? 1.0f : std::sqrt ((float) dx * (float) dx + (float) dy * (float) dy);
    // Thickness 3 gives a half-width of 2, and with length 5 the reach is 10.
    const float halfWidth = (thickness + 1.0f) / 2.0f;
    const float reach = length * halfWidth;
    const int w = width, h = height;

    // A visited pixel is set unless its intensity truncates to exactly 255 (no coverage).
    auto plot = [&] (int64_t x, int64_t y, int64_t e)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;

        // |e| / length is the pixel's distance from the line. With half-width 2, a distance of 1
        // gives intensity 0 and the pixel is set. A distance of 2 gives exactly 255 and the pixel
        // is skipped.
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
        // Skip counts the positions before the image. With p = -5 and step 1, skip is 4, so p
        // becomes -1 and the first put is at 0. With step -1 and p = size + 3, skip is 3, so p
        // becomes size and the first put is at size - 1.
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

    // This is a Bresenham error term that steps x and y in the same pass. The perpendicular runs
    // below are what give the line its width.
    int64_t err = dx - dy;

    for (;;)
    {
        // The centre pixel is passed err - dx + dy, which is 0 on the first pass, so the first
        // pixel is always set if it lies on the image.
        plot (x0, y0, err - dx + dy);
        int64_t e2 = err;
        const int64_t x2 = x0;

        // Before x moves, a vertical run from this pixel thickens the line. The run is free, not
        // held by y1, when the line is mostly horizontal.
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

        // The y decision uses e2 from before any x step, and the horizontal run starts from x2,
        // the column before that step. The run is free when the line is mostly vertical.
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
    // Fill and outline are opaque greys, so the red channel of each painted pixel is the grey
    // level. The whole image is then read back from red.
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

//==============================================================================
void drawNinePatchFrame (SxImageRgbaBytes& destination, const std::vector<const SxImageRgbaBytes*>& pieces,
                         float scale, const SxRect& area)
{
    // Any count other than nine draws nothing.
    if (pieces.size() != 9)
        return;

    // Index 4 is the centre, the one piece allowed to be null or empty.
    for (size_t i = 0; i < 9; ++i)
        if (i != 4 && (pieces[i] == nullptr || pieces[i]->isNull()))
            return;

    const float l = area.left, t = area.top, r = area.right, b = area.bottom;
    // Piece sizes are scaled into destination units. A 4-pixel-wide corner at scale 2 spans 8.
    auto w = [&pieces, scale] (size_t i) { return (float) pieces[i]->width * scale; };
    auto h = [&pieces, scale] (size_t i) { return (float) pieces[i]->height * scale; };

    auto place = [&destination, &pieces] (size_t i, float left, float top, float right, float bottom)
    {
        const auto& piece = *pieces[i];
        // The source rectangle is the whole piece with inclusive corners.
        const SxRect whole { 0.0f, 0.0f, (float) (piece.width - 1), (float) (piece.height - 1) };
        const SxRect target { (float) truncToInt (left), (float) truncToInt (top),
                              (float) truncToInt (right), (float) truncToInt (bottom) };
        destination.copyResampled (piece, whole, target, 1);
    };

    enum { topLeft, topEdge, topRight, leftEdge, centre, rightEdge, bottomLeft, bottomEdge, bottomRight };

    // In list order, so where neighbouring rectangles share a row or column the later
    // piece is the one that shows.
    place (topLeft,     l,                   t,                   l + w (topLeft),     t + h (topLeft));
    // Worked for area 0..100 at scale 2, with both top corners 8 pixels wide: the top-left corner
    // covers 0..16, the top edge covers 16..84 and the top-right corner covers 84..100.
    place (topEdge,     l + w (topLeft),     t,                   r - w (topRight),    t + h (topEdge));
    place (topRight,    r - w (topRight),    t,                   r,                   t + h (topRight));
    place (leftEdge,    l,                   t + h (topLeft),     l + w (leftEdge),    b - h (bottomLeft));

    if (pieces[centre] != nullptr && ! pieces[centre]->isNull())
        place (centre,  l + w (leftEdge),    t + h (topEdge),     r - w (rightEdge),   b - h (bottomEdge));

    place (rightEdge,   r - w (rightEdge),   t + h (topRight),    r,                   b - h (bottomRight));
    place (bottomLeft,  l,                   b - h (bottomLeft),  l + w (bottomLeft),  b);
    place (bottomEdge,  l + w (bottomLeft),  b - h (bottomEdge),  r - w (bottomRight), b);
    place (bottomRight, r - w (bottomRight), b - h (bottomRight), r,                   b);
}
