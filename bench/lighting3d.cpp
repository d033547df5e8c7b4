/*
 * Times the relief passes on a benchWidth x benchHeight photograph and height field, each
 * benchmark run with argument 1 (one filter thread) and 0 (every processor). fixture() builds the
 * image and field once, on the first benchmark, and all of them share it. Threads sets the thread
 * count for one benchmark and sets it back to 0 when that benchmark returns, so a one-thread run
 * never carries over into the next.
 */
#include <benchmark/benchmark.h>

#include "FilterBenchImages.h"

#include <cmath>

#include "algorithms/lighting/SxCastShadows.h"
#include "algorithms/lighting/SxIlluminate3D.h"
#include "algorithms/lighting/SxPerspective.h"
#include "algorithms/lighting/SxShadowPaper.h"
#include "core/util/SxRowBands.h"

// The threaded relief passes on a 24-megapixel photograph, on one thread (argument 1)
// and on every processor (argument 0); the two figures of one run give the speed-up.

namespace
{
    /** Rolling hills with a raised plate in the middle, heights 0..30. */
    SxHeightField* makeField()
    {
        // Heights are 5 ± 5 from the hills plus 20 inside the plate, giving 0..30; the plate spans
        // the middle half of each axis.
        auto* field = new SxHeightField (benchWidth, benchHeight);

        for (int y = 0; y < benchHeight; ++y)
        {
            float* row = field->getLinePointer (y);

            for (int x = 0; x < benchWidth; ++x)
            {
                const bool plate = std::abs (x - benchWidth / 2) < benchWidth / 4 && std::abs (y - benchHeight / 2) < benchHeight / 4;
                row[x] = 5.0f + 5.0f * std::sin ((float) x / 150.0f) * std::cos ((float) y / 120.0f) + (plate ? 20.0f : 0.0f);
            }
        }

        return field;
    }

    struct Fixture
    {
        // The unique_ptr owns the field, so it is deleted with the static fixture at exit.
        Fixture() : image (benchWidth, benchHeight), field (makeField())
        {
            fillPhoto (image);
        }

        SxImageRgbaBytes image;
        std::unique_ptr<SxHeightField> field;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    struct Threads
    {
        // The destructor's 0 is the same value the every-processor runs pass.
        explicit Threads (const benchmark::State& state)   { setFilterThreadCount ((int) state.range (0)); }
        ~Threads()                                          { setFilterThreadCount (0); }
    };
}

static void BM_Illuminate3D (benchmark::State& state)
{
    Threads threads (state);
    auto& f = fixture();
    SxImageRgbaBytes target (f.image);
    SxShading shading;
    // Shading and material are prepared once before the loop; only illuminate3D is timed, writing
    // into target each pass.
    shading.prepare (target, true);
    SxMaterial material;
    material.prepare (f.field.get(), false);

    for (auto _ : state)
        shading.illuminate3D (&f.image, &target, nullptr, f.field.get(), &material, 1.0f);
}
BENCHMARK (BM_Illuminate3D)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_ShadowPaper (benchmark::State& state)
{
    Threads threads (state);
    auto& f = fixture();
    SxImageRgbaBytes target (f.image);
    // The paper field is allocated once and reused on every pass.
    SxHeightField paper (benchWidth, benchHeight);
    SxShading shading;

    for (auto _ : state)
        renderShadowPaper (shading, target, nullptr, *f.field, paper, 1.0f);
}
BENCHMARK (BM_ShadowPaper)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_Perspective (benchmark::State& state)
{
    Threads threads (state);
    auto& f = fixture();
    SxImageRgbaBytes target (f.image);
    SxMaterial material;
    material.textureWarp = 0.5f;

    for (auto _ : state)
        renderPerspective (target, *f.field, material, SxPoint (benchWidth / 2.0f, benchHeight / 2.0f));
}
BENCHMARK (BM_Perspective)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

// Cast shadows run on the calling thread; the argument only keeps the table alike.
static void BM_CastShadows (benchmark::State& state)
{
    Threads threads (state);
    auto& f = fixture();
    SxImageRgbaBytes layer (benchWidth, benchHeight);

    // Only the middle half of each axis is copied from the photograph; that region is what casts
    // the shadows.
    for (int y = benchHeight / 4; y < benchHeight * 3 / 4; ++y)
        for (int x = benchWidth / 4; x < benchWidth * 3 / 4; ++x)
            layer.getLinePointer (y)[x] = f.image.getLinePointer (y)[x];

    SxShading shading;

    for (auto _ : state)
    {
        // A fresh copy each pass so every cast starts from the same layer; the copy is inside the
        // timing.
        SxImageRgbaBytes target (layer);
        castShadowsOfImage (shading, target, *f.field, nullptr, (float) benchWidth / 1024.0f, 0.1f);
    }
}
BENCHMARK (BM_CastShadows)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
