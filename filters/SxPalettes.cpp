/*
 * Recolours RGBA images from lists of colours, writing the results back into the image. The
 * palette filters share one nearest-colour search, and the threaded variant runs that same row
 * loop on two disjoint halves of the rows, so its bytes match the single-thread path. The path,
 * hue and gradient filters each work per pixel with no state kept between pixels. Posterize builds
 * a 256-entry lookup table per call. The colour-collection and swatch helpers create or draw
 * palettes, and fillCell clips every swatch rectangle to the image.
 */
#include "SxPalettes.h"
#include "SxBlendSupport.h"
#include "SxColourConversions.h"
#include "SxUnsharpMask.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>

using namespace sxblend;

namespace
{
    double luminanceOf (uint32_t colour) noexcept
    {
        const auto p = SxPixel::fromWord (colour);
        return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
    }

    void sortByLuminance (std::vector<uint32_t>& palette) noexcept
    {
        const size_t n = palette.size();

        // Exchange sort: each pass leaves the smallest remaining luminance at position i. It
        // recomputes luminance on every comparison, and equal-luminance entries may change order.
        for (size_t i = 0; i + 1 < n; ++i)
            for (size_t k = i + 1; k < n; ++k)
                if (luminanceOf (palette[k]) < luminanceOf (palette[i]))
                    std::swap (palette[i], palette[k]);
    }

    void replaceRows (SxImageRgbaBytes& image, const std::vector<uint32_t>& palette) noexcept
    {
        for (int y = 0; y < image.height; ++y)
        {
            // The whole palette word is written, so alpha comes from the palette entry, not from
            // the pixel.
            auto* p = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
                p[x] = SxPixel::fromWord (palette[(size_t) nearestPaletteIndex (palette, p[x])]);
        }
    }

    /** Fills the inclusive rectangle, clipped to the image; an empty one fills nothing. */
    void fillCell (SxImageRgbaBytes& image, int left, int top, int right, int bottom, uint32_t colour) noexcept
    {
        // Clipping can leave right < left or bottom < top; then the row loop does not run, or
        // std::max (left, right + 1) makes each row's range empty.
        left = std::max (left, 0);
        top = std::max (top, 0);
        right = std::min (right, image.width - 1);
        bottom = std::min (bottom, image.height - 1);
        const auto c = SxPixel::fromWord (colour);

        for (int y = top; y <= bottom; ++y)
            std::fill (image.getLinePointer (y) + left, image.getLinePointer (y) + std::max (left, right + 1), c);
    }

    std::vector<SxPixel> gradientTable (const std::vector<uint32_t>& colours, int steps)
    {
        std::vector<SxPixel> table;
        table.reserve ((size_t) (4 * steps + 1));

        // Four segments between colours 0..4 of steps entries each, at fractions 0, 1/steps, ...,
        // (steps-1)/steps, then colour 4 itself, giving 4 x steps + 1 entries. Colours after the
        // fifth are never read.
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < steps; ++i)
            {
                auto c = SxPixel::fromWord (colours[(size_t) j]);
                c.lerpTowards (colours[(size_t) j + 1], (float) i / (float) steps);
                table.push_back (c);
            }

        table.push_back (SxPixel::fromWord (colours[4]));
        return table;
    }

    inline int limitIndex (float v, size_t size) noexcept
    {
        // Truncates, then clamps to 0 .. size-1, so a value at or above the table size maps to its
        // last entry.
        const int i = truncToInt (v);
        return std::max (0, std::min (i, (int) size - 1));
    }

    void posterizeBytes (uint8_t* bytes, size_t count, size_t stride, int levels) noexcept
    {
        // levels 4: b = 64 and step = 85, so c = 100 becomes 85 and c = 200 becomes 255. levels
        // 256: b = step = 1, which is the identity. levels 2 gives 0 below 128 and 255 from there
        // on.
        const int b = truncToInt (256.0f / (float) levels);
        const int step = truncToInt (255.0f / (float) (levels - 1));
        uint8_t table[256];

        for (int c = 0; c < 256; ++c)
            table[c] = (uint8_t) (step * std::min (c / b, levels - 1));

        for (size_t i = 0; i < count; ++i)
            bytes[i * stride] = table[bytes[i * stride]];
    }
}

//==============================================================================
int nearestPaletteIndex (const std::vector<uint32_t>& palette, const SxPixel& pixel) noexcept
{
    // The largest reachable distance is 255^2 x (0.09 + 0.3481 + 0.0121), about 29 274, so the
    // first entry always beats the start value.
    int best = 16581375, index = 0;

    for (size_t k = 0; k < palette.size(); ++k)
    {
        const auto e = SxPixel::fromWord (palette[k]);
        // Each weight scales the difference before squaring, so the effective weights are 0.09,
        // 0.3481 and 0.0121. For example, pure red against black gives 76.5^2, which truncates to
        // 5852.
        const double dr = ((int) pixel.r - (int) e.r) * 0.3;
        const double dg = ((int) pixel.g - (int) e.g) * 0.59;
        const double db = ((int) pixel.b - (int) e.b) * 0.11;
        const int d = (int) (dr * dr + dg * dg + db * db);

        // A strict comparison keeps the earliest of equally distant entries.
        if (d < best)
        {
            best = d;
            index = (int) k;
        }
    }

    return index;
}

void replaceWithPalette (SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst)
{
    if (palette.empty() || image.isNull())
        return;

    // With sortFirst the caller's vector is reordered and stays sorted after the call.
    if (sortFirst)
        sortByLuminance (palette);

    replaceRows (image, palette);
}

ReplaceColorsInImageThread::ReplaceColorsInImageThread (SxImageRgbaBytes* v, const std::vector<uint32_t>* p)
    : juce::Thread ("ReplaceColorsInImageThread"), view (v), palette (p)
{
}

void ReplaceColorsInImageThread::run()
{
    replaceRows (*view, *palette);
}

void replaceWithPaletteThreaded (SxImageRgbaBytes& image, std::vector<uint32_t>& palette, bool sortFirst)
{
    if (palette.empty() || image.isNull())
        return;

    if (sortFirst)
        sortByLuminance (palette);

    // With one row, half would be 0 and the top view empty, so the single row is done here.
    if (image.height < 2)
    {
        replaceRows (image, palette);
        return;
    }

    // height 5: half = 2, so the top view gets rows 0-1 and the bottom rows 2-4. The two views
    // never share a row, so the workers never write the same pixel.
    const int half = image.height / 2;
    SxImageRgbaBytes top (image.width, half, reinterpret_cast<uint32_t*> (image.getLinePointer (0)));
    SxImageRgbaBytes bottom (image.width, image.height - half, reinterpret_cast<uint32_t*> (image.getLinePointer (half)));

    // The palette is sorted before either worker starts, and both only read it.
    ReplaceColorsInImageThread first (&top, &palette), second (&bottom, &palette);

    // A worker that cannot start runs here instead, so the result never depends on it.
    for (auto* worker : { &first, &second })
        if (! worker->startThread())
            worker->run();

    // A timeout of -1 waits without limit, so both workers finish before the views and the thread
    // objects go out of scope.
    first.waitForThreadToExit (-1);
    second.waitForThreadToExit (-1);
}

//==============================================================================
int nearestOnPalettePath (const std::vector<uint32_t>& palette, SxPixel& pixel) noexcept
{
    if (palette.size() < 2)
        return 0;

    int best = 16581375, chosen = 0;
    float br = 0, bg = 0, bb = 0;
    const float r = pixel.r, g = pixel.g, b = pixel.b;

    // Segment i runs from entry i-1 to entry i. The result is the closest point over all
    // consecutive segments, unweighted.
    for (size_t i = 1; i < palette.size(); ++i)
    {
        const auto p0 = SxPixel::fromWord (palette[i - 1]), p1 = SxPixel::fromWord (palette[i]);
        float cr = p0.r, cg = p0.g, cb = p0.b;

        // A zero-length segment has no direction, so its point is just p0, which avoids dividing
        // by zero.
        if (p0.r != p1.r || p0.g != p1.g || p0.b != p1.b)
        {
            const float er = (float) p1.r - p0.r, eg = (float) p1.g - p0.g, eb = (float) p1.b - p0.b;
            // t is the projection clamped to the segment. From black to white with pixel (255, 0,
            // 0): t = 1/3, the point is (85, 85, 85) and d = 170^2 + 2 x 85^2 = 43 350.
            float t = ((r - p0.r) * er + (g - p0.g) * eg + (b - p0.b) * eb) / (er * er + eg * eg + eb * eb);
            t = std::min (std::max (t, 0.0f), 1.0f);
            cr = (float) p0.r + t * er;
            cg = (float) p0.g + t * eg;
            cb = (float) p0.b + t * eb;
        }

        const int d = truncToInt ((r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb));

        if (d < best)
        {
            best = d;
            chosen = (int) i;
            br = cr;
            bg = cg;
            bb = cb;
        }
    }

    if (chosen > 0)
        pixel = { 255, toByte (br), toByte (bg), toByte (bb) };

    return chosen;
}

void mapToPalettePath (SxImageRgbaBytes& image, const std::vector<uint32_t>& palette)
{
    if (palette.size() < 2 || image.isNull())
        return;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // Works on a copy so that only R, G and B are copied back; the alpha of 255 set on q
            // never reaches the image.
            SxPixel q = p[x];
            nearestOnPalettePath (palette, q);
            p[x].r = q.r;
            p[x].g = q.g;
            p[x].b = q.b;
        }
    }
}

//==============================================================================
int nearestHue (const std::vector<int>& hues, int hue) noexcept
{
    int best = 720, chosen = hue;

    for (int h : hues)
    {
        const int d = hue - h;
        // Wraps around 360: hue 350 against 10 gives d = 340, but |d - 360| = 20 is taken. Start
        // value 720 lies above every candidate distance, so the first list entry always replaces
        // it, and the first of equals wins.
        const int distance = std::min ({ std::abs (d), std::abs (d - 360), std::abs (d + 360) });

        if (distance < best)
        {
            best = distance;
            chosen = h;
        }
    }

    return chosen;
}

void replaceHues (const std::vector<int>& hues, SxImageRgbaBytes& image)
{
    if (hues.empty() || image.isNull())
        return;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // rgbToHsvInt turns the three ints into H, S, V in place; only H is replaced before
            // converting back.
            int h = p[x].r, s = p[x].g, v = p[x].b;
            rgbToHsvInt (h, s, v);
            h = nearestHue (hues, h);
            hsvToRgbInt (h, s, v);
            p[x].r = (uint8_t) h;
            p[x].g = (uint8_t) s;
            p[x].b = (uint8_t) v;
        }
    }
}

void replaceHuesFromColours (const std::vector<uint32_t>& colours, SxImageRgbaBytes& image)
{
    // An empty colour list gives an empty hue list, which replaceHues returns on.
    std::vector<int> hues;

    for (auto c : colours)
    {
        const auto p = SxPixel::fromWord (c);
        int h = p.r, s = p.g, v = p.b;
        rgbToHsvInt (h, s, v);
        hues.push_back (h);
    }

    replaceHues (hues, image);
}

//==============================================================================
void gradientMap (const std::vector<uint32_t>& colours, SxImageRgbaBytes& image)
{
    if (colours.size() < 5 || image.isNull())
        return;

    // With exactly five colours, steps = 51, so the table has 205 entries and scale = 205 / 255,
    // about 0.804. Each extra colour shrinks steps (six give 42 and 169 entries).
    const auto table = gradientTable (colours, 255 / (int) colours.size());
    const float scale = (float) table.size() / 255.0f;

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            // The weights sum to 1, so white gives 255 x scale = 205, which is clamped to entry
            // 204 (colour 4); black gives entry 0. Pixels take all four bytes from the table.
            const float v = ((float) p[x].r * 0.32f + (float) p[x].g * 0.39f + (float) p[x].b * 0.29f) * scale;
            p[x] = table[(size_t) limitIndex (v, table.size())];
        }
    }
}

void gradientMapSharpened (SxImageRgbaBytes& image, const std::vector<uint32_t>& colours)
{
    if (colours.size() < 5 || image.isNull())
        return;

    // With five colours, steps = 63, so the table has 253 entries and scale is about 0.992.
    const auto table = gradientTable (colours, 255 / ((int) colours.size() - 1));
    const float scale = (float) table.size() / 255.0f;

    SxImageAlphaByte grey;
    grey.setFromRgbaGrey (image);

    if (grey.isNull())
        return;

    // max (width, height) x 0.078125: a 1024-pixel side gives radius 80.
    const double radius = (double) std::max (image.width, image.height) * 0.0009765625 * 80.0;
    // Sharpens the grey in place, with the same image as source and destination.
    fastUnsharpMaskAlpha (grey, grey, radius, 1.0);

    for (int y = 0; y < image.height; ++y)
    {
        auto* p = image.getLinePointer (y);
        const auto* g = grey.getLinePointer (y);

        // Divides by scale, unlike gradientMap, which multiplies: g = 255 gives 257, clamped to
        // entry 252.
        for (int x = 0; x < image.width; ++x)
            p[x] = table[(size_t) limitIndex ((float) g[x] / scale, table.size())];
    }
}

void posterize (SxImageRgbaBytes& image, int levels)
{
    if (levels < 2 || levels > 256 || image.isNull())
        return;

    // Walks width x height pixels as one block from image.pixels with a stride of 4. Byte 0
    // (alpha) of each pixel is left alone, and channels 1..3 each get the same table.
    auto* bytes = reinterpret_cast<uint8_t*> (image.pixels);
    const size_t count = (size_t) image.width * (size_t) image.height;

    for (int channel = 1; channel < 4; ++channel)
        posterizeBytes (bytes + channel, count, 4, levels);
}

void posterizeAlpha (SxImageAlphaByte& mask, int levels)
{
    if (levels < 2 || levels > 256 || mask.isNull())
        return;

    posterizeBytes (mask.data, (size_t) mask.width * (size_t) mask.height, 1, levels);
}

//==============================================================================
std::vector<uint32_t> collectUniqueColours (const SxImageRgbaBytes& image)
{
    std::vector<uint32_t> colours;
    std::unordered_set<uint32_t> seen;

    for (int y = 0; y < image.height; ++y)
    {
        const auto* p = image.getLinePointer (y);

        // insert's second is true only on first sight, so the vector keeps first-appearance order
        // without duplicates.
        for (int x = 0; x < image.width; ++x)
            if (seen.insert (p[x].toWord()).second)
                colours.push_back (p[x].toWord());
    }

    return colours;
}

int indexOfColour (const std::vector<uint32_t>& colours, const SxPixel& colour) noexcept
{
    // Compares whole packed words, so alpha must match as well.
    const uint32_t word = colour.toWord();

    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == word)
            return (int) i;

    return -1;
}

void drawColourGrid (SxImageRgbaBytes& image, std::vector<uint32_t> colours)
{
    if (colours.empty() || image.isNull())
        return;

    const int n = (int) colours.size();
    // n = 7: rows = 2 and columns = 3; 6 < 7, so rows becomes 3. Because columns >= rows and the
    // remainder n - rows x columns is under rows, one extra row always holds the rest.
    int rows = (int) std::sqrt ((double) n);
    const int columns = n / rows;

    if (rows * columns < n)
        ++rows;

    // Cell sizes truncate, so leftover pixels at the right and bottom edges stay black; a width
    // smaller than columns gives zero-width cells that fillCell leaves empty.
    const int cellWidth = image.width / columns, cellHeight = image.height / rows;
    image.fill (sxPackColour (255, 0, 0, 0));

    for (int k = 0; k < n; ++k)
    {
        const int row = k / columns, column = k % columns;
        fillCell (image, column * cellWidth, row * cellHeight, (column + 1) * cellWidth - 1,
                  row * cellHeight + cellHeight - 1, colours[(size_t) k]);
    }
}

void drawColourColumns (SxImageRgbaBytes& image, const std::vector<int>& colours)
{
    if (image.isNull())
        return;

    const int s = image.width / 20;
    int x = 0, i = 0;

    for (int c : colours)
    {
        // The rectangle is inclusive, so each swatch is s + 1 pixels square and overlaps its
        // neighbour by one row or column, which the later swatch overwrites. Nothing else is
        // cleared.
        fillCell (image, x, s * i, x + s, s * (i + 1), (uint32_t) c);

        // After eleven swatches the next column starts s pixels to the right, back at the top.
        if (++i == 11)
        {
            x += s;
            i = 0;
        }
    }
}
