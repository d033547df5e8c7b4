/*
 * Times effect-style renders on synthetic inputs: whole pipelines at 4900 x 3675 on all cores,
 * each pipeline with per-step timings at 1301 x 975 and at full size on one thread and on all, and
 * a JPEG decode and re-encode of the full-size photo as the reference. runStyle sets the filter
 * thread count from the arguments and renders into a fresh output each iteration, reseeding the
 * random source first. When steps are wanted, it adds the time between successive step callbacks
 * to a total for each step, then resets the thread count to 0.
 */
#include <benchmark/benchmark.h>

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/styles/SxStylePipeline.h"

#include <chrono>
#include <map>
#include <memory>

// The effect-style renders: whole pipelines at 18 megapixels against a plain JPEG
// decode + encode (quality 85) of the same photograph, and each step of a pipeline on
// the 1301 x 975 working image and at 18 megapixels, on one core and on all cores.
//
// Arguments: style (0 Antique, 1 Faded, 2 Patinelle), width, height, threads (0 = all).

namespace
{
    // 4900 x 3675 is 18,007,500 pixels.
    constexpr int fullWidth = 4900, fullHeight = 3675;   // 18.0 megapixels

    // Each pixel is opaque, with values ramping across and down plus the low byte of x ^ y. At w =
    // 1301, x = 1300 gives 1300 * 255 / 1301 = 254, so the ramps run from 0 to 254.
    std::unique_ptr<SxImageRgbaBytes> makePhoto (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
        {
            auto* p = image->getLinePointer (y);

            for (int x = 0; x < w; ++x)
                p[x] = SxPixel::fromWord (sxPackColour (255, (uint8_t) (x * 255 / w), (uint8_t) (y * 255 / h),
                                                        (uint8_t) ((x ^ y) & 0xff)));
        }

        return image;
    }

    std::unique_ptr<SxImageRgbaBytes> makeTexture (int w, int h, bool frame)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // d is the distance to the nearest edge: 0 on the border and growing inward.
                const int d = std::min (std::min (x, w - 1 - x), std::min (y, h - 1 - y));
                // v spans 120..179, so v - 15 and v - 30 never wrap below zero.
                const auto v = (uint8_t) (120 + (x * 7 + y * 13) % 60);
                // In a frame, alpha is 0 within 40 pixels of an edge and rises by 8 per pixel. At
                // d = 71 it is 248, and from d = 72 it clamps to 255.
                const auto a = frame ? (uint8_t) std::min (255, std::max (0, (d - 40) * 8)) : (uint8_t) 255;
                image->setPixel (sxPackColour (a, v, (uint8_t) (v - 15), (uint8_t) (v - 30)), x, y);
            }

        return image;
    }

    EffectStyleSettings benchSettings (int style)
    {
        EffectStyleSettings s;
        s.ageColor = sxPackColour (255, 162, 162, 180);
        s.paperAgeColor = sxPackColour (255, 171, 133, 46);
        s.paperAge = 0.5f;
        s.paperColor = sxPackColour (255, 255, 255, 255);
        s.textureStrength = 0.85f;
        s.strength = 0.6f;
        s.imageFadeOut = 0.7f;
        s.imageFade = 0.7f;
        // Only style 0 uses merge style 1.
        s.mergeStyle = style == 0 ? 1 : 0;
        s.contrast = 0.4f;
        return s;
    }

    /** The photo, overlay, border and grain of one size, made once per size. */
    struct Inputs
    {
        std::unique_ptr<SxImageRgbaBytes> photo, overlay, border;
        std::unique_ptr<SxImageAlphaByte> grain;
    };

    Inputs& inputsFor (int w, int h)
    {
        // The width goes in the high 32 bits and the height in the low bits, so 1301 x 975 and
        // 4900 x 3675 get separate entries. Entries are never removed.
        static std::map<int64_t, Inputs> cache;
        auto& in = cache[(int64_t) w << 32 | h];

        if (in.photo == nullptr)
        {
            in.photo = makePhoto (w, h);
            // The overlay and border stay at 1800 x 1350 for every size; only the photo and the
            // grain follow w and h.
            in.overlay = makeTexture (1800, 1350, false);   // content textures are preview-sized
            in.border = makeTexture (1800, 1350, true);
            auto grainColour = makeTexture (w, h, false);
            in.grain = std::make_unique<SxImageAlphaByte> (*grainColour);
        }

        return in;
    }

    void runStyle (benchmark::State& state, bool withSteps)
    {
        const auto kind = (EffectStyleKind) state.range (0);
        const int w = (int) state.range (1), h = (int) state.range (2);
        // An argument of 0 means all cores, per the argument list above.
        setFilterThreadCount ((int) state.range (3));

        auto& in = inputsFor (w, h);
        EffectStyleSources sources;
        sources.overlay = in.overlay.get();
        sources.border = in.border.get();
        sources.grain = in.grain.get();

        const auto settings = benchSettings ((int) kind);
        // Scale is the longer side over 1024: 1301 gives about 1.27 and 4900 about 4.79.
        const float scale = (float) std::max (w, h) / 1024.0f;
        std::map<std::string, double> stepSeconds;

        for (auto _ : state)
        {
            SxImageRgbaBytes output (w, h);
            // Reseeding before every render gives each iteration the same random draws.
            seedRandomFloat (1);
            // The clock restarts with each render, so the first step's time includes everything
            // since the render began.
            auto last = std::chrono::steady_clock::now();

            renderEffectStyle (kind, settings, sources, *in.photo, output, scale, withSteps ? EffectStyleStepCallback ([&] (const char* step)
            {
                const auto now = std::chrono::steady_clock::now();
                stepSeconds[step] += std::chrono::duration<double> (now - last).count();
                last = now;
            }) : EffectStyleStepCallback());

            benchmark::ClobberMemory();
        }

        for (const auto& [step, seconds] : stepSeconds)
            state.counters[step + " ms"] = benchmark::Counter (seconds * 1000.0 / (double) state.iterations());

        // The thread count is reset to 0 so that the next benchmark does not inherit this run's
        // setting.
        setFilterThreadCount (0);
    }

    void BM_StyleRender (benchmark::State& state)    { runStyle (state, false); }
    void BM_StyleSteps (benchmark::State& state)     { runStyle (state, true); }

    // The reference: decode an 18-megapixel JPEG and encode it again at quality 85.
    void BM_JpegDecodeEncode (benchmark::State& state)
    {
        // The JPEG is encoded once, before timing, and the source photo is freed, so only the
        // encoded bytes remain while the loop runs.
        auto photo = makePhoto (fullWidth, fullHeight);
        juce::MemoryOutputStream encoded;
        SxJpegImageFormat jpeg;
        jpeg.setQuality (0.85f);
        jpeg.writeImageToStream (photo->toJuceImage(), encoded);
        photo.reset();

        for (auto _ : state)
        {
            juce::MemoryInputStream in (encoded.getData(), encoded.getDataSize(), false);
            std::unique_ptr<SxImageRgbaBytes> decoded (SxJpegImageFormat::decodeToRgbaImage (in));
            juce::MemoryOutputStream out;
            // Each iteration decodes into a new image and encodes it into a new stream, so both
            // directions are timed.
            jpeg.writeImageToStream (decoded->toJuceImage(), out);
            benchmark::DoNotOptimize (out.getDataSize());
        }
    }
}

BENCHMARK (BM_JpegDecodeEncode)->Unit (benchmark::kMillisecond);

// Three runs: one for each style, at full size on all cores.
BENCHMARK (BM_StyleRender)
    ->ArgsProduct ({ { 0, 1, 2 }, { fullWidth }, { fullHeight }, { 0 } })
    ->Unit (benchmark::kMillisecond);

// Twelve runs: three styles at two sizes, each on one thread and on all cores.
BENCHMARK (BM_StyleSteps)
    ->ArgsProduct ({ { 0, 1, 2 }, { 1301 }, { 975 }, { 1, 0 } })
    ->ArgsProduct ({ { 0, 1, 2 }, { fullWidth }, { fullHeight }, { 1, 0 } })
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
