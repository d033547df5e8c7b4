/*
 * Times segmentation work on a 3000 x 2000 image: SLIC superpixels by count or by grid step, SEEDS
 * through the random-colour routine and directly, a region map built from a label image of flat
 * cells, relabelling followed by mean-colour painting, and adler32Update over a buffer the size of
 * the image's pixels. Inputs are built outside the timed loops. Any data a run works on in place,
 * such as the copied image or the label grid, is rebuilt inside the loop, so every iteration
 * starts from the same values.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include <cstdlib>
#include <memory>

#include "algorithms/segmentation/SxLabelMaps.h"
#include "algorithms/segmentation/SxRegionMap.h"
#include "algorithms/segmentation/SxSeeds.h"
#include "algorithms/segmentation/SxSlic.h"

// Superpixels, region maps and label utilities on a 6-megapixel photograph, one core.

namespace
{
    // 3000 x 2000 is 6,000,000 pixels.
    constexpr int segWidth = 3000, segHeight = 2000;

    // Each call builds a new filled image, owned by its caller.
    std::unique_ptr<SxImageRgbaBytes> photo()
    {
        auto image = std::make_unique<SxImageRgbaBytes> (segWidth, segHeight);
        fillPhoto (*image);
        return image;
    }

    /** A label image of flat rectangles, as a segmentation paints it. */
    std::unique_ptr<SxImageRgbaBytes> labelImage (int cellsX, int cellsY)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (segWidth, segHeight);

        for (int y = 0; y < segHeight; ++y)
            for (int x = 0; x < segWidth; ++x)
            {
                // Cell indices run row by row. With 40 x 25 cells, x = 2999 gives 39 and y = 1999
                // gives 24, so the last cell is 24 * 40 + 39 = 999: 1000 cells of 75 x 80 pixels.
                const int cell = (y * cellsY / segHeight) * cellsX + x * cellsX / segWidth;
                // The index is split over the three colour arguments with alpha 255, so labels
                // below 2^24 stay distinct.
                image->setPixel (sxPackColour (255, (uint8_t) (cell >> 16), (uint8_t) (cell >> 8), (uint8_t) cell), x, y);
            }

        return image;
    }
}

/** Argument 0: by count (range 1 the count), 1: by grid step (range 1 the step). */
static void BM_Slic (benchmark::State& state)
{
    const auto image = photo();
    // The pixel words and the label buffer are made once and reused by every iteration.
    const auto words = slicPixelWords (*image);
    std::vector<int> labels (words.size());

    for (auto _ : state)
    {
        SLIC slic;
        int count = 0;

        // The argument sets run once each: 1000 superpixels by count, and a grid step of 80.
        if (state.range (0) == 0)
            slic.segmentByCount (words.data(), segWidth, segHeight, labels.data(), count, (int) state.range (1));
        else
            slic.segmentByStep (words.data(), segWidth, segHeight, labels.data(), count, (int) state.range (1));

        benchmark::DoNotOptimize (count);
    }
}
BENCHMARK (BM_Slic)->Args ({ 0, 1000 })->Args ({ 1, 80 })->Unit (benchmark::kMillisecond)->Iterations (1);

static void BM_SeedsRandomColours (benchmark::State& state)
{
    const auto source = photo();
    SxImageRgbaBytes image (segWidth, segHeight);

    for (auto _ : state)
    {
        // The photo is restored first, since the routine is handed the image itself to work on.
        image.copyFrom (*source);
        seedsRandomColourImage (image, 1000, (int) state.range (0), 4, 1, 0.1f, 0.25f);
    }
}
BENCHMARK (BM_SeedsRandomColours)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_SeedsHistogramPixels (benchmark::State& state)
{
    const auto image = photo();

    for (auto _ : state)
    {
        SEEDSRevised seeds (*image, 1000, 4, 1, 0.1f);
        seeds.initialize();
        seeds.iterate ((int) state.range (0));
        benchmark::DoNotOptimize (seeds.getLabels());
    }
}
BENCHMARK (BM_SeedsHistogramPixels)->Arg (2)->Unit (benchmark::kMillisecond)->Iterations (2);

static void BM_RegionMapBuild (benchmark::State& state)
{
    const auto labels = labelImage (40, 25);

    for (auto _ : state)
    {
        // Each iteration gets a fresh copy, because the build takes a non-const label image.
        SxImageRgbaBytes work (*labels);
        RegionMap map;
        buildRegionsFromLabelImage (work, map);
        benchmark::DoNotOptimize (map.ids.data());
    }
}
BENCHMARK (BM_RegionMapBuild)->Unit (benchmark::kMillisecond)->Iterations (3);

static void BM_RelabelAndPaintMeans (benchmark::State& state)
{
    const auto source = photo();
    SxImageRgbaBytes image (segWidth, segHeight);
    std::vector<int> values ((size_t) segWidth * segHeight);
    // The row pointers all point into one contiguous buffer, in the row-array form that the label
    // routines take.
    std::vector<int*> rows;

    for (int y = 0; y < segHeight; ++y)
        rows.push_back (values.data() + (size_t) y * segWidth);

    for (auto _ : state)
    {
        for (int y = 0; y < segHeight; ++y)
            for (int x = 0; x < segWidth; ++x)
                rows[(size_t) y][x] = (y / 60) * 1000 + x / 60;

        image.copyFrom (*source);
        relabelByFirstAppearance (rows.data(), segHeight, segWidth);
        paintMeanLabelColours (rows.data(), &image);
    }
}
BENCHMARK (BM_RelabelAndPaintMeans)->Unit (benchmark::kMillisecond);

static void BM_Adler32 (benchmark::State& state)
{
    // 24,000,000 bytes, all set to 7.
    std::vector<uint8_t> data ((size_t) segWidth * segHeight * 4, 7);

    for (auto _ : state)
        benchmark::DoNotOptimize (adler32Update (1, data.data(), (unsigned) data.size(), false));

    // Recording the bytes processed lets the report show throughput.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) data.size());
}
BENCHMARK (BM_Adler32)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
