/*
 * Segments an image by merging a pixel graph greedily in edge-weight order, then returns or paints
 * the segments. buildSegments splits the RGB grid into three channels and blurs each with
 * smoothImage, which runs two transposing convolveEven passes. It weights edges to four neighbours
 * by the Euclidean distance of the blurred channels, runs segmentGraph on a DisjointSetForest, and
 * then merges components smaller than minSize. Roots carry segment colours: segmentToForest stores
 * random or mean colours there, and the painters copy each pixel's root colour into a new grid.
 * The SxImageRgbaBytes entry points convert with gridOf and write back with copyBack; raw pointers
 * returned are the caller's to delete.
 */
#include "SxGraphSegmentation.h"

#include "algorithms/cimg/SxCImgEdges.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

//==============================================================================
DisjointSetForest::DisjointSetForest (int count)
    : elements ((size_t) std::max (0, count)), setCount (std::max (0, count)), elementCount (std::max (0, count))
{
    // Every element starts as its own root with rank 0 and size 1; a negative count gives an empty
    // forest.
    for (int i = 0; i < elementCount; ++i)
        elements[(size_t) i].parent = i;
}

// Walks parent links to the root, then points only x at it, so elements in between keep their
// longer paths and later finds on them walk again.
int DisjointSetForest::find (int x)
{
    int root = x;

    while (elements[(size_t) root].parent != root)
        root = elements[(size_t) root].parent;

    elements[(size_t) x].parent = root;
    return root;
}

// Callers pass two distinct roots, since only the roots' sizes and ranks are updated and setCount
// drops by one on every call.
void DisjointSetForest::join (int x, int y)
{
    auto& ex = elements[(size_t) x];
    auto& ey = elements[(size_t) y];

    // Union by rank: the lower-ranked root hangs under the other. On equal ranks y becomes the
    // root and its rank grows, so two singletons give root y with rank 1 and size 2.
    if (ex.rank > ey.rank)
    {
        ey.parent = x;
        ex.size += ey.size;
    }
    else
    {
        ex.parent = y;
        ey.size += ex.size;

        if (ex.rank == ey.rank)
            ++ey.rank;
    }

    --setCount;
}

//==============================================================================
FloatGridImage::FloatGridImage (int w, int h, bool zeroFill)
    : width (w), height (h)
{
    // Every buffer here is written before it is read, so the flag only saves the fill.
    juce::ignoreUnused (zeroFill);
    data.assign ((size_t) w * (size_t) h, 0.0f);
    rows.resize ((size_t) h);

    // rows point into data's buffer. Moving the object keeps that buffer, but a copy would keep
    // pointers into the original.
    for (int y = 0; y < h; ++y)
        rows[(size_t) y] = data.data() + (size_t) y * (size_t) w;
}

RgbGridImage::RgbGridImage (int w, int h, bool zeroFill)
    : width (w), height (h)
{
    juce::ignoreUnused (zeroFill);
    // Three bytes per pixel, so each row starts 3 x w bytes after the one before.
    data.assign ((size_t) w * (size_t) h * 3, 0);
    rows.resize ((size_t) h);

    for (int y = 0; y < h; ++y)
        rows[(size_t) y] = data.data() + (size_t) y * (size_t) w * 3;
}

//==============================================================================
std::vector<float> makeGaussianMask (float sigma)
{
    // Sigma is floored at 0.01 so the division below never sees zero. For example sigma 0.5 gives
    // length ceil(2) + 1 = 3 and entries 1, about 0.135 and about 0.00034.
    sigma = std::max (sigma, 0.01f);
    const int length = (int) std::ceil (sigma * 4.0f) + 1;
    std::vector<float> mask ((size_t) length);

    for (int i = 0; i < length; ++i)
        mask[(size_t) i] = std::exp (-0.5f * ((float) i / sigma) * ((float) i / sigma));

    return mask;
}

void normalizeMask (std::vector<float>& mask)
{
    if (mask.empty())
        return;

    float sum = 0.0f;

    for (size_t i = 1; i < mask.size(); ++i)
        sum += std::fabs (mask[i]);

    // The tail counts twice because the mask mirrors about entry 0. For entries 1, 0.135 and
    // 0.00034 the sum is about 1.271, so the centre becomes about 0.787 and the full kernel sums
    // to 1.
    sum = 2.0f * sum + std::fabs (mask[0]);

    for (auto& m : mask)
        m /= sum;
}

// destination must be source.height wide and source.width high. Writing (y, x) stores each result
// row as a column, so two calls blur both directions and restore the orientation.
void convolveEven (const FloatGridImage& source, FloatGridImage& destination, const std::vector<float>& mask)
{
    const int w = source.width, h = source.height;
    const int length = (int) mask.size();

    for (int y = 0; y < h; ++y)
    {
        const float* row = source.rows[(size_t) y];

        for (int x = 0; x < w; ++x)
        {
            float sum = mask[0] * row[x];

            for (int i = 1; i < length; ++i)
                sum += mask[(size_t) i] * (row[std::max (x - i, 0)] + row[std::min (x + i, w - 1)]);

            destination (y, x) = sum;
        }
    }
}

FloatGridImage* smoothImage (const FloatGridImage& source, float sigma)
{
    auto mask = makeGaussianMask (sigma);
    normalizeMask (mask);

    // The intermediate is transposed, height by width; the second pass transposes back into a new
    // image the caller owns.
    FloatGridImage transposed (source.height, source.width, false);
    convolveEven (source, transposed, mask);

    auto* result = new FloatGridImage (source.width, source.height, false);
    convolveEven (transposed, *result, mask);
    return result;
}

//==============================================================================
DisjointSetForest* segmentGraph (int vertexCount, int edgeCount, GraphEdge* edges, float k)
{
    // Sorts the caller's array in place, so afterwards edges stays in ascending weight order.
    std::sort (edges, edges + edgeCount, [] (const GraphEdge& a, const GraphEdge& b) { return a.weight < b.weight; });

    auto* forest = new DisjointSetForest (vertexCount);
    // Each vertex's threshold starts at k, so two single pixels join on any edge weighing at most
    // k.
    std::vector<float> threshold ((size_t) std::max (0, vertexCount), k);

    for (int i = 0; i < edgeCount; ++i)
    {
        const auto& e = edges[i];
        int a = forest->find (e.a);
        const int b = forest->find (e.b);

        // Both components must accept the edge: its weight may not exceed either threshold, where
        // a threshold is the last merging weight plus k over the component size.
        if (a != b && e.weight <= threshold[(size_t) a] && e.weight <= threshold[(size_t) b])
        {
            forest->join (a, b);
            // Either root may win the join, so the new root is looked up before its threshold is
            // set. For example, with k = 300, two single pixels joined by weight 5 give size 2 and
            // threshold 5 + 150 = 155.
            a = forest->find (a);
            threshold[(size_t) a] = e.weight + k / (float) forest->size (a);
        }
    }

    return forest;
}

namespace
{
    /** Steps 1 to 5 of every graph segmentation: smoothed channels, the edge list, the
        greedy merge and the small-component pass. */
    std::unique_ptr<DisjointSetForest> buildSegments (const RgbGridImage& image, float sigma, float k, int minSize,
                                                      int* componentCount)
    {
        const int w = image.width, h = image.height;
        std::unique_ptr<FloatGridImage> smoothed[3];

        for (int c = 0; c < 3; ++c)
        {
            // Each channel is copied to floats and blurred; only the blurred copy is kept.
            FloatGridImage channel (w, h, true);

            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    channel (x, y) = image (x, y)[c];

            smoothed[c].reset (smoothImage (channel, sigma));
        }

        // The edge weight is the Euclidean distance of the three blurred values; for example
        // differences 3, 4 and 0 give 5.
        auto weight = [&smoothed] (int x1, int y1, int x2, int y2)
        {
            float sum = 0.0f;

            for (const auto& s : smoothed)
            {
                const float d = (*s) (x1, y1) - (*s) (x2, y2);
                sum += d * d;
            }

            return std::sqrt (sum);
        };

        std::vector<GraphEdge> edges;
        // Each pixel adds its right, lower, lower-right and upper-right neighbours when they lie
        // inside the grid, so each neighbouring pair is listed once and four per pixel is an upper
        // bound.
        edges.reserve ((size_t) w * (size_t) h * 4);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const int a = y * w + x;

                if (x < w - 1)
                    edges.push_back ({ weight (x, y, x + 1, y), a, y * w + x + 1 });

                if (y < h - 1)
                    edges.push_back ({ weight (x, y, x, y + 1), a, (y + 1) * w + x });

                if (x < w - 1 && y < h - 1)
                    edges.push_back ({ weight (x, y, x + 1, y + 1), a, (y + 1) * w + x + 1 });

                if (x < w - 1 && y > 0)
                    edges.push_back ({ weight (x, y, x + 1, y - 1), a, (y - 1) * w + x + 1 });
            }

        // The blurred channels are freed before segmenting, since only the weights are needed from
        // here on.
        for (auto& s : smoothed)
            s.reset();

        // segmentGraph sorts edges in place, so the minimum-size pass below visits them lightest
        // first.
        std::unique_ptr<DisjointSetForest> forest (segmentGraph (w * h, (int) edges.size(), edges.data(), k));

        for (const auto& e : edges)
        {
            const int a = forest->find (e.a), b = forest->find (e.b);

            // A pair joins when either side is below minSize, checked on current root sizes, so a
            // small segment joins across the lightest edge it meets first; minSize 0 or 1 merges
            // nothing here.
            if (a != b && (forest->size (a) < minSize || forest->size (b) < minSize))
                forest->join (a, b);
        }

        // Counted after the minimum-size pass, so it gives the final number of segments.
        if (componentCount != nullptr)
            *componentCount = forest->numSets();

        return forest;
    }

    /** Three `rand` low bytes per vertex, in vertex order. */
    std::vector<uint8_t> randomColourTable (int count)
    {
        // Three bytes per vertex; a negative count gives an empty table.
        std::vector<uint8_t> table ((size_t) std::max (0, count) * 3);

        for (auto& c : table)
            c = (uint8_t) std::rand();

        return table;
    }

    /** A new grid whose every pixel takes the colour of its component's root. */
    RgbGridImage* paintComponents (DisjointSetForest& forest, int w, int h, const std::vector<uint8_t>& rgbByVertex)
    {
        auto* out = new RgbGridImage (w, h, true);

        for (int i = 0; i < w * h; ++i)
        {
            // Indexed by the pixel's root, so every pixel of a component takes the triple stored
            // at its root's vertex index.
            const auto* c = &rgbByVertex[(size_t) forest.find (i) * 3];
            std::copy (c, c + 3, (*out) (i % w, i / w));
        }

        return out;
    }

    RgbGridImage gridOf (const SxImageRgbaBytes& image)
    {
        // Only red, green and blue are taken; alpha plays no part in segmenting.
        RgbGridImage grid (image.width, image.height, false);

        for (int y = 0; y < image.height; ++y)
        {
            const auto* row = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
            {
                auto* p = grid (x, y);
                p[0] = row[x].r;
                p[1] = row[x].g;
                p[2] = row[x].b;
            }
        }

        return grid;
    }

    // The grid must have the image's size; alpha stays as it was.
    void copyBack (const RgbGridImage& grid, SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            auto* row = image.getLinePointer (y);

            for (int x = 0; x < image.width; ++x)
            {
                const auto* p = grid (x, y);
                row[x].r = p[0];
                row[x].g = p[1];
                row[x].b = p[2];
            }
        }
    }
}

DisjointSetForest* segmentToForest (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                                    bool randomColours)
{
    auto forest = buildSegments (image, sigma, k, minSize, componentCount);
    const int w = image.width, n = image.width * image.height;

    if (randomColours)
    {
        // One triple is drawn per vertex, but only the entries at root indices are used.
        const auto table = randomColourTable (n);

        for (int i = 0; i < n; ++i)
        {
            const int r = forest->find (i);
            auto& colour = forest->elements[(size_t) r].colour;
            colour.r = table[(size_t) r * 3];
            colour.g = table[(size_t) r * 3 + 1];
            colour.b = table[(size_t) r * 3 + 2];
        }
    }
    else
    {
        // Four sums per vertex index: red, green, blue and a pixel count, each accumulated at the
        // pixel's root.
        std::vector<int64_t> sums ((size_t) n * 4, 0);

        for (int i = 0; i < n; ++i)
        {
            auto* s = &sums[(size_t) forest->find (i) * 4];
            const auto* p = image (i % w, i / w);
            s[0] += p[0];
            s[1] += p[1];
            s[2] += p[2];
            s[3] += 1;
        }

        for (int i = 0; i < n; ++i)
            if (const auto* s = &sums[(size_t) i * 4]; s[3] > 0)
                forest->elements[(size_t) i].colour = { 255, (uint8_t) (s[0] / s[3]), (uint8_t) (s[1] / s[3]), (uint8_t) (s[2] / s[3]) };
    }

    // The caller takes ownership of the forest.
    return forest.release();
}

RgbGridImage* segmentToRgb (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                            bool randomColours)
{
    std::unique_ptr<DisjointSetForest> forest (segmentToForest (image, sigma, k, minSize, componentCount, randomColours));
    const int n = image.width * image.height;

    // The painted colours come from a newly drawn table indexed by root, not from the colours
    // stored in the forest.
    if (randomColours)
        return paintComponents (*forest, image.width, image.height, randomColourTable (n));

    // Each element's stored colour, by vertex index; the root entries hold the mean colours, and
    // those are the only ones paintComponents reads.
    std::vector<uint8_t> rootColours ((size_t) n * 3);

    for (int i = 0; i < n; ++i)
    {
        const auto& c = forest->elements[(size_t) i].colour;
        rootColours[(size_t) i * 3] = c.r;
        rootColours[(size_t) i * 3 + 1] = c.g;
        rootColours[(size_t) i * 3 + 2] = c.b;
    }

    return paintComponents (*forest, image.width, image.height, rootColours);
}

RgbGridImage* segmentToPaletteRgb (const RgbGridImage& image, float sigma, float k, int minSize, int* componentCount,
                                   const std::vector<SxPixel>& palette)
{
    auto forest = buildSegments (image, sigma, k, minSize, componentCount);
    const int n = image.width * image.height;
    std::vector<uint8_t> colours ((size_t) n * 3, 0);

    // An empty palette has nothing to draw from: the grid stays black.
    if (! palette.empty())
        for (int j = 0; j < n; ++j)
        {
            // A draw is made for every vertex, and each component takes the one at its root. The
            // min keeps the index inside the palette even when the product reaches its size.
            const auto index = std::min ((size_t) (sharedRandomFloat() * (float) palette.size()), palette.size() - 1);
            const auto& entry = palette[index];
            colours[(size_t) j * 3] = entry.r;
            colours[(size_t) j * 3 + 1] = entry.g;
            colours[(size_t) j * 3 + 2] = entry.b;
        }

    return paintComponents (*forest, image.width, image.height, colours);
}

//==============================================================================
DisjointSetForest* segmentImageForest (const SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                       int* componentCount)
{
    // minSize is truncated toward zero, so 20.7 becomes 20; the caller owns the returned forest.
    return segmentToForest (gridOf (image), sigma, k, (int) minSize, componentCount, false);
}

void segmentImageMeanColours (SxImageRgbaBytes& image, float sigma, float k, float minSize, int* componentCount)
{
    if (image.isNull())
        return;

    // The grid from gridOf is a temporary that lives until this call returns.
    std::unique_ptr<RgbGridImage> result (segmentToRgb (gridOf (image), sigma, k, (int) minSize, componentCount, false));
    copyBack (*result, image);
}

void segmentImagePaletteColours (SxImageRgbaBytes& image, float sigma, float k, float minSize,
                                 const std::vector<SxPixel>& palette, int* componentCount)
{
    // An empty palette returns early, so the black grid from segmentToPaletteRgb never reaches the
    // image.
    if (image.isNull() || palette.empty())
        return;

    std::unique_ptr<RgbGridImage> result (segmentToPaletteRgb (gridOf (image), sigma, k, (int) minSize, componentCount, palette));
    copyBack (*result, image);
}

bool segmentWatershed (SxImageRgbaBytes& image, float blur)
{
    // The seed threshold of 10 is fixed; the flag returned is the watershed's own.
    return watershedRgba (image, 10.0f, blur, false);
}
