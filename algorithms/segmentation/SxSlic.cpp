/*
 * Divides an image into superpixels with SLIC. Pixel words are converted to CIELAB arrays held on
 * the object, and seeds are laid on a square or hexagonal grid. Each seed is nudged to the
 * lowest-gradient pixel around it. K-means iterations then give each pixel to the nearest seed
 * inside a window, using a colour-plus-distance measure, and move each seed to its cluster's mean.
 * A flood-fill pass renumbers the labels so regions are 4-connected and folds small fragments into
 * a neighbour. segment sets width and height before anything reads the Lab arrays, and every later
 * step depends on that order.
 */
#include "SxSlic.h"

#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace
{
    constexpr int neighbourDx[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
    constexpr int neighbourDy[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };

    // Maps a 0..255 channel to linear light with the sRGB transfer curve: a straight segment for
    // the darkest values and a power curve above them.
    double linearise (int value)
    {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    }

    // CIELAB companding: a cube root above a small threshold and a linear segment below it, so the
    // slope stays finite near zero.
    double labCurve (double t)
    {
        return t > 0.008856 ? std::cbrt (t) : (903.3 * t + 16.0) / 116.0;
    }

    /** In-image neighbours of (x, y) with another label, skipping those flagged in skip
        (when given). */
    int differingNeighbours (const int* labels, int width, int height, int x, int y, const uint8_t* skip)
    {
        const size_t i = (size_t) y * (size_t) width + (size_t) x;
        int differing = 0;

        // Off-image neighbours are skipped, so a corner pixel can count at most three neighbours
        // and an edge pixel at most five.
        for (int k = 0; k < 8; ++k)
        {
            const int nx = x + neighbourDx[k], ny = y + neighbourDy[k];

            if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            {
                const size_t j = (size_t) ny * (size_t) width + (size_t) nx;

                if ((skip == nullptr || ! skip[j]) && labels[i] != labels[j])
                    ++differing;
            }
        }

        return differing;
    }

    /** A segmentation needs a picture, and the label array must fit in an int index. */
    bool sizeIsUsable (const uint32_t* pixels, const int* labels, int width, int height)
    {
        return pixels != nullptr && labels != nullptr && sxIsValidImageSize (width, height);
    }
}

SLIC::SLIC() = default;

// The slice tables are freed row by row using depth, so depth must still equal the row count of
// each table when the object is destroyed.
SLIC::~SLIC()
{
    releaseArrays();

    for (double** table : { lSlices, aSlices, bSlices })
        if (table != nullptr)
        {
            for (int d = 0; d < depth; ++d)
                delete[] table[d];

            delete[] table;
        }
}

void SLIC::releaseArrays()
{
    delete[] lValues;
    delete[] aValues;
    delete[] bValues;
    // Nulling the pointers lets imageToLab and the destructor both call this without freeing an
    // array twice.
    lValues = aValues = bValues = nullptr;
}

void SLIC::Seeds::add (double L, double A, double B, double X, double Y)
{
    l.push_back (L);
    a.push_back (A);
    b.push_back (B);
    x.push_back (X);
    y.push_back (Y);
}

//==============================================================================
void SLIC::pixelToXyz (int red, int green, int blue, double& X, double& Y, double& Z)
{
    const double r = linearise (red), g = linearise (green), b = linearise (blue);
    X = r * 0.4124564 + g * 0.3575761 + b * 0.1804375;
    Y = r * 0.2126729 + g * 0.7151522 + b * 0.0721750;
    Z = r * 0.0193339 + g * 0.1191920 + b * 0.9503041;
}

void SLIC::pixelToLab (int red, int green, int blue, double& L, double& a, double& b)
{
    double X, Y, Z;
    pixelToXyz (red, green, blue, X, Y, Z);

    // X and Z are divided by the D65 white point before companding; the white point's Y is 1.
    const double fx = labCurve (X / 0.950456), fy = labCurve (Y / 1.0), fz = labCurve (Z / 1.088754);
    L = 116.0 * fy - 16.0;
    a = 500.0 * (fx - fy);
    b = 200.0 * (fy - fz);
}

void SLIC::imageToLab (const uint32_t* pixels)
{
    releaseArrays();
    // Relies on width and height already being set for this image; segment assigns them before
    // calling here.
    const size_t n = (size_t) width * (size_t) height;
    lValues = new double[n];
    aValues = new double[n];
    bValues = new double[n];

    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t p = pixels[i];
        // Red comes from bits 16-23, green from 8-15 and blue from 0-7; the top byte is dropped.
        pixelToLab ((int) ((p >> 16) & 0xff), (int) ((p >> 8) & 0xff), (int) (p & 0xff), lValues[i], aValues[i], bValues[i]);
    }
}

void SLIC::volumeToLab (const uint32_t* const* sliceBuffers, double** L, double** a, double** b) const
{
    // Nothing is allocated here: the caller's arrays must each have depth rows of width x height
    // values.
    const size_t n = (size_t) width * (size_t) height;

    for (int d = 0; d < depth; ++d)
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t p = sliceBuffers[d][i];
            pixelToLab ((int) ((p >> 16) & 0xff), (int) ((p >> 8) & 0xff), (int) (p & 0xff), L[d][i], a[d][i], b[d][i]);
        }
}

//==============================================================================
void SLIC::computeGradient (std::vector<double>& gradient) const
{
    gradient.assign ((size_t) width * (size_t) height, 0.0);

    // Only interior pixels get a value, because the central differences need both neighbours on
    // each axis; the one-pixel border stays 0.
    for (int y = 1; y < height - 1; ++y)
        for (int x = 1; x < width - 1; ++x)
        {
            const size_t i = (size_t) y * (size_t) width + (size_t) x;
            double sum = 0.0;

            for (const double* v : { lValues, aValues, bValues })
            {
                const double dx = v[i - 1] - v[i + 1];
                const double dy = v[i - (size_t) width] - v[i + (size_t) width];
                // The squared differences are summed over L, a and b. For example, L differing by
                // 4 across and 3 down, with a and b flat, gives 25.
                sum += dx * dx + dy * dy;
            }

            gradient[i] = sum;
        }
}

void SLIC::seedsOnSquareGrid (Seeds& seeds, int step) const
{
    // Strip counts round width/step to the nearest whole number, and the surplus or shortfall is
    // spread as xErr/yErr per strip. Width 100 at step 30 gives 3 strips, xErr 10/3 and offset 15,
    // so the seeds sit at x = 15, 48 and 81.
    const int xStrips = (int) (width / (double) step + 0.5), yStrips = (int) (height / (double) step + 0.5);
    const double xErr = (width - step * xStrips) / (double) xStrips;
    const double yErr = (height - step * yStrips) / (double) yStrips;
    const int offset = step / 2;

    for (int j = 0; j < yStrips; ++j)
        for (int i = 0; i < xStrips; ++i)
        {
            // The leftover spread over the strips can push the last seed past the edge on
            // odd sizes; keep it on the image.
            const int x = std::min (width - 1, i * step + (int) (i * xErr) + offset);
            // With height 3 and step 2 there are two strips, yErr is -0.5 and the offset is 1, so
            // j = 1 would give y = 3; it is clamped to 2.
            const int y = std::min (height - 1, j * step + (int) (j * yErr) + offset);
            const size_t k = (size_t) y * (size_t) width + (size_t) x;
            seeds.add (lValues[k], aValues[k], bValues[k], x, y);
        }
}

void SLIC::seedsOnHexagonalGrid (Seeds& seeds, int count) const
{
    // The spacing makes step² x count about equal to the image area, and odd rows are shifted by
    // half a step. At 100x100 with count 100, step is 10 and offset 5. Even rows hold 10 seeds (x
    // = 5..95) and odd rows 9 (x = 10..90), so there are 95 seeds in all.
    const double step = std::sqrt ((double) width * (double) height / (double) count);
    const int offset = (int) (step / 2.0);

    for (int r = 0;; ++r)
    {
        // Both loops stop at the first row or column past the image rather than at a precomputed
        // count.
        const int Y = (int) (r * step + offset);

        if (Y > height - 1)
            break;

        for (int c = 0;; ++c)
        {
            const int X = (r & 1) == 0 ? (int) (c * step + offset) : (int) (c * step + 2 * offset);

            if (X > width - 1)
                break;

            const size_t k = (size_t) Y * (size_t) width + (size_t) X;
            seeds.add (lValues[k], aValues[k], bValues[k], X, Y);
        }
    }
}

// Each seed moves at most one pixel, to the 8-neighbour with the smallest gradient. The strict
// comparison keeps the seed in place on a tie. Seeds still sit on whole pixels here, so the int
// casts lose nothing.
void SLIC::moveSeeds (Seeds& seeds, const std::vector<double>& gradient) const
{
    for (size_t n = 0; n < seeds.size(); ++n)
    {
        const int ox = (int) seeds.x[n], oy = (int) seeds.y[n];
        const int own = oy * width + ox;
        int best = own;

        for (int k = 0; k < 8; ++k)
        {
            const int nx = ox + neighbourDx[k], ny = oy + neighbourDy[k];

            if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            {
                const int i = ny * width + nx;

                if (gradient[(size_t) i] < gradient[(size_t) best])
                    best = i;
            }
        }

        if (best != own)
        {
            // The position is decoded from the flat index, and the colour is re-read there so
            // colour and position stay matched.
            seeds.x[n] = best % width;
            seeds.y[n] = best / width;
            seeds.l[n] = lValues[best];
            seeds.a[n] = aValues[best];
            seeds.b[n] = bValues[best];
        }
    }
}

void SLIC::cluster (Seeds& seeds, int* labels, int step, int iterations) const
{
    const size_t n = (size_t) width * (size_t) height;
    const size_t count = seeds.size();
    // The search window is the step itself, or 1.5 x step below 10, spanning [seed - window, seed
    // + window) clipped to the image. segmentByCount passes 60 for seeds about 10 apart on a
    // 100x100 image, so windows overlap widely.
    const int window = step >= 10 ? step : (int) (1.5 * step);
    // The distance is d = colour² / scale + position² / step². At step 60, a pixel 30 px away with
    // identical colour scores 900 / 3600 = 0.25.
    const double spatialWeight = 1.0 / ((double) step * step);
    const double largest = std::numeric_limits<double>::max();

    std::vector<double> colourDistance (n, largest), bestDistance (n);
    // Each cluster's colour normaliser starts at 100 and is only raised. After each assignment it
    // becomes the largest recorded colour distance among pixels carrying that label, so clusters
    // with a wide colour spread weigh colour less.
    std::vector<double> scale (count, 100.0);
    std::vector<double> sumL (count), sumA (count), sumB (count), sumX (count), sumY (count), pixelCount (count);

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // Labels are not reset per iteration. A pixel no window reaches this time keeps its
        // earlier label, or -1 from segment if none ever reached it.
        std::fill (bestDistance.begin(), bestDistance.end(), largest);

        for (size_t s = 0; s < count; ++s)
        {
            const int y0 = (int) std::max (0.0, seeds.y[s] - window), y1 = (int) std::min ((double) height, seeds.y[s] + window);
            const int x0 = (int) std::max (0.0, seeds.x[s] - window), x1 = (int) std::min ((double) width, seeds.x[s] + window);
            const double sl = seeds.l[s], sa = seeds.a[s], sb = seeds.b[s], sx = seeds.x[s], sy = seeds.y[s];
            const double colourScale = scale[s];

            for (int y = y0; y < y1; ++y)
            {
                const size_t rowStart = (size_t) y * (size_t) width;
                const double dy = y - sy;

                for (int x = x0; x < x1; ++x)
                {
                    const size_t i = rowStart + (size_t) x;
                    const double dl = lValues[i] - sl, da = aValues[i] - sa, db = bValues[i] - sb;
                    const double colour = dl * dl + da * da + db * db;
                    const double dx = x - sx;
                    const double d = colour / colourScale + (dx * dx + dy * dy) * spatialWeight;
                    colourDistance[i] = colour;

                    // With the strict comparison, on equal distance the seed visited first keeps
                    // the pixel.
                    if (d < bestDistance[i])
                    {
                        bestDistance[i] = d;
                        labels[i] = (int) s;
                    }
                }
            }
        }

        for (size_t i = 0; i < n; ++i)
            if (const int l = labels[i]; l >= 0 && colourDistance[i] > scale[(size_t) l])
                scale[(size_t) l] = colourDistance[i];

        // The sums are cleared each iteration because they hold the means of this iteration's
        // labels only.
        std::fill (sumL.begin(), sumL.end(), 0.0);
        std::fill (sumA.begin(), sumA.end(), 0.0);
        std::fill (sumB.begin(), sumB.end(), 0.0);
        std::fill (sumX.begin(), sumX.end(), 0.0);
        std::fill (sumY.begin(), sumY.end(), 0.0);
        std::fill (pixelCount.begin(), pixelCount.end(), 0.0);

        // Each centroid is the mean L, a, b and pixel coordinates of the pixels with that label;
        // pixels labelled -1 are skipped.
        for (size_t i = 0; i < n; ++i)
            if (const int l = labels[i]; l >= 0)
            {
                const auto s = (size_t) l;
                sumL[s] += lValues[i];
                sumA[s] += aValues[i];
                sumB[s] += bValues[i];
                sumX[s] += (double) (i % (size_t) width);
                sumY[s] += (double) (i / (size_t) width);
                pixelCount[s] += 1.0;
            }

        for (size_t s = 0; s < count; ++s)
        {
            // A seed that won no pixel stays where it is, instead of jumping to black at
            // the origin and pulling the pixels around the origin out of their clusters.
            if (pixelCount[s] < 1.0)
                continue;

            const double inverse = 1.0 / pixelCount[s];
            seeds.l[s] = sumL[s] * inverse;
            seeds.a[s] = sumA[s] * inverse;
            seeds.b[s] = sumB[s] * inverse;
            seeds.x[s] = sumX[s] * inverse;
            seeds.y[s] = sumY[s] * inverse;
        }
    }
}

// Scans in row order. Each pixel not yet relabelled starts a breadth-first flood over 4-neighbours
// with the same input label, and the fragment takes the label next. Fragments of at most limit/4
// pixels, where limit is pixels/count, take adjacent instead, and next is not advanced. With 10000
// pixels and count 100, limit is 100, so fragments of 25 pixels or fewer are merged.
void SLIC::enforceConnectivity (const int* labels, std::vector<int>& newLabels, int& labelCount, int count) const
{
    static constexpr int dx4[4] = { -1, 0, 1, 0 };
    static constexpr int dy4[4] = { 0, -1, 0, 1 };

    const size_t n = (size_t) width * (size_t) height;
    // count must be positive: segmentByStep refuses step² above the area, and segmentByCount
    // passes a count of at least 1.
    const int64_t limit = (int64_t) n / count;
    newLabels.assign (n, -1);

    std::vector<int> segment;
    segment.reserve (1024);
    // adjacent is the label of the last already-relabelled 4-neighbour of the start pixel, checked
    // left, up, right, down. When none is found it keeps the value from an earlier start, 0 at
    // first.
    int next = 0, adjacent = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t start = (size_t) y * (size_t) width + (size_t) x;

            if (newLabels[start] >= 0)
                continue;

            newLabels[start] = next;

            for (int k = 0; k < 4; ++k)
            {
                const int nx = x + dx4[k], ny = y + dy4[k];

                if (nx >= 0 && nx < width && ny >= 0 && ny < height)
                    if (const int l = newLabels[(size_t) ny * (size_t) width + (size_t) nx]; l >= 0)
                        adjacent = l;
            }

            segment.clear();
            segment.push_back ((int) start);

            // segment grows while it is read, and head walks it as a queue. Marking newLabels on
            // push keeps each pixel from being queued twice.
            for (size_t head = 0; head < segment.size(); ++head)
            {
                const int px = segment[head] % width, py = segment[head] / width;

                for (int k = 0; k < 4; ++k)
                {
                    const int nx = px + dx4[k], ny = py + dy4[k];

                    if (nx < 0 || nx >= width || ny < 0 || ny >= height)
                        continue;

                    const size_t i = (size_t) ny * (size_t) width + (size_t) nx;

                    if (newLabels[i] < 0 && labels[i] == labels[start])
                    {
                        newLabels[i] = next;
                        segment.push_back ((int) i);
                    }
                }
            }

            if ((int64_t) segment.size() <= (limit >> 2))
            {
                for (int i : segment)
                    newLabels[(size_t) i] = adjacent;
            }
            else
            {
                ++next;
            }
        }

    // Only fragments kept as their own region are counted; merged ones reuse existing labels.
    labelCount = next;
}

//==============================================================================
bool SLIC::segmentByStep (const uint32_t* pixels, int w, int h, int* labels, int& labelCount, int step)
{
    // Cleared first so that a refused call reports 0.
    labelCount = 0;

    if (! sizeIsUsable (pixels, labels, w, h) || step < 1)
        return false;

    // Both strip counts must be at least one and the connectivity divisor positive.
    if ((int) (w / (double) step + 0.5) < 1 || (int) (h / (double) step + 0.5) < 1
        || (int64_t) step * step > (int64_t) w * h)
        return false;

    // Uses a square grid with step serving as both the seed spacing and the cluster step, 10
    // iterations, and area/step² for connectivity; 200x100 at step 20 gives 50.
    segment (pixels, w, h, labels, labelCount, false, step, step, 10, (int) ((int64_t) w * h / ((int64_t) step * step)));
    return true;
}

bool SLIC::segmentByCount (const uint32_t* pixels, int w, int h, int* labels, int& labelCount, int superpixelCount)
{
    labelCount = 0;

    if (! sizeIsUsable (pixels, labels, w, h) || superpixelCount < 1)
        return false;

    // More superpixels than pixels cannot be asked for: one pixel each at most.
    const int count = (int) std::min<int64_t> (superpixelCount, (int64_t) w * h);

    // For a 100x100 image with count 100: sqrt(100) = 10, plus 2 is 12, times 5 gives a step of
    // 60.
    const int step = 5 * (int) (std::sqrt ((double) w * (double) h / (double) count) + 2.0);
    segment (pixels, w, h, labels, labelCount, true, count, step, 5, count);
    return true;
}

void SLIC::segment (const uint32_t* pixels, int w, int h, int* labels, int& labelCount, bool hexagonal, int grid,
                    int clusterStep, int iterations, int connectivityCount)
{
    width = w;
    height = h;
    // Starting at -1 lets the clustering passes recognise pixels that no window has reached.
    std::fill (labels, labels + (size_t) w * (size_t) h, -1);
    imageToLab (pixels);

    std::vector<double> gradient;
    computeGradient (gradient);

    Seeds seeds;

    if (hexagonal)
        seedsOnHexagonalGrid (seeds, grid);
    else
        seedsOnSquareGrid (seeds, grid);

    moveSeeds (seeds, gradient);
    // The gradient is freed once the seeds have moved, before the clustering allocates its
    // per-pixel buffers.
    gradient = {};

    cluster (seeds, labels, clusterStep, iterations);

    std::vector<int> newLabels;
    // The flood fill compares against the original labels while relabelling, so the result goes to
    // a separate vector and is copied back afterwards.
    enforceConnectivity (labels, newLabels, labelCount, connectivityCount);
    std::copy (newLabels.begin(), newLabels.end(), labels);
}

//==============================================================================
void SLIC::drawBoundaries (uint32_t* pixels, const int* labels, int width, int height, uint32_t colour)
{
    if (pixels == nullptr || labels == nullptr || width <= 0 || height <= 0)
        return;

    // Pixels this call has already coloured are ignored as neighbours, which thins the boundary
    // lines.
    std::vector<uint8_t> written ((size_t) width * (size_t) height, 0);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t) y * (size_t) width + (size_t) x;
            const int differing = differingNeighbours (labels, width, height, x, y, written.data());

            if (differing >= 2)
            {
                pixels[i] = colour;
                written[i] = 1;
            }
        }
}

void SLIC::drawBoundariesTwoTone (uint32_t* pixels, const int* labels, int width, int height)
{
    if (pixels == nullptr || labels == nullptr || width <= 0 || height <= 0)
        return;

    // Boundary pixels are all found before any writing. marked then stops a boundary pixel turned
    // white from being overwritten with black as another boundary pixel's neighbour.
    std::vector<uint8_t> marked ((size_t) width * (size_t) height, 0);
    std::vector<size_t> boundary;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = (size_t) y * (size_t) width + (size_t) x;
            const int differing = differingNeighbours (labels, width, height, x, y, nullptr);

            if (differing >= 2)
            {
                marked[i] = 1;
                boundary.push_back (i);
            }
        }

    for (const size_t i : boundary)
    {
        const int x = (int) (i % (size_t) width), y = (int) (i / (size_t) width);
        pixels[i] = 0xffffffu;

        for (int k = 0; k < 8; ++k)
        {
            const int nx = x + neighbourDx[k], ny = y + neighbourDy[k];

            if (nx >= 0 && nx < width && ny >= 0 && ny < height)
                if (const size_t j = (size_t) ny * (size_t) width + (size_t) nx; ! marked[j])
                    pixels[j] = 0;
        }
    }
}

//==============================================================================
std::vector<uint32_t> slicPixelWords (const SxImageRgbaBytes& image)
{
    // One word per pixel, read row by row through getLinePointer, with the top byte left at 0.
    std::vector<uint32_t> words ((size_t) image.width * (size_t) image.height);
    size_t k = 0;

    for (int y = 0; y < image.height; ++y)
    {
        const auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
            words[k++] = ((uint32_t) row[x].r << 16) | ((uint32_t) row[x].g << 8) | (uint32_t) row[x].b;
    }

    return words;
}

bool paintRandomSuperpixels (SLIC& slic, SxImageRgbaBytes& image, int superpixelCount, int* labelCountOut)
{
    // The count is refused before any conversion, so the image is not touched.
    if (image.isNull() || superpixelCount < 1)
        return false;

    const auto words = slicPixelWords (image);
    std::vector<int> labels (words.size());
    int labelCount = 0;

    if (! slic.segmentByCount (words.data(), image.width, image.height, labels.data(), labelCount, superpixelCount))
        return false;

    // One colour per label, drawn in label order, each fully opaque.
    std::vector<SxPixel> colours ((size_t) labelCount);

    for (auto& c : colours)
    {
        c.a = 255;
        // A draw of 0.5 gives 127.5, which truncates to 127.
        c.r = (uint8_t) (int) (randomFloat() * 255.0f);
        c.g = (uint8_t) (int) (randomFloat() * 255.0f);
        c.b = (uint8_t) (int) (randomFloat() * 255.0f);
    }

    size_t k = 0;

    for (int y = 0; y < image.height; ++y)
    {
        auto* row = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            const int l = labels[k++];

            // Every pixel carries a label after the connectivity pass; guard the index anyway.
            if (l >= 0 && l < labelCount)
                row[x] = colours[(size_t) l];
        }
    }

    // Written only on success.
    if (labelCountOut != nullptr)
        *labelCountOut = labelCount;

    return true;
}
