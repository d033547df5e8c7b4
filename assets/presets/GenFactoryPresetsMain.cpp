// The framework first: this build tool does not use the shared precompiled header.
#include <juce_graphics/juce_graphics.h>

#include "PresetScene.h"
#include "PresetTexts.h"
#include "StructureSimilarity.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentImageCache.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/StyleGrainPicture.h"
#include "layers/styles/SxStylePipeline.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <iostream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include <sys/mman.h>

#if defined (__x86_64__)
 #include <immintrin.h>
#elif defined (__SSE2__)
 #include <emmintrin.h>
#endif

/*
    gen_factory_presets OUTDIR --archive A.bin --manifests DIR [--scene SCENE.png] [--sheet SHEET.png]
                        [--scenes FOLDER] [--threads N] [--report]

    Writes, for every preset the three table manifests in DIR list, its text
    ("NAME.pre") and its preview ("NAME.jpg": the scene aged by the text's settings,
    400 x 400, JPEG quality 85) into OUTDIR. Everything is seeded, so every build
    writes the same bytes. For inspection, --scene writes the unaged scene and --sheet
    a contact sheet of every preview with its name, both as PNG; --scenes writes every
    generated photograph (1500 x 1000, upright ones 1000 x 1500) as JPEG, as inputs for
    `sxtool print-check`. --threads sets how many threads render (default: one per
    core); the output is the same for every count. --report prints, for judging the
    picks, each variant field's black points, the nearest pairs and the previews'
    nearest neighbours as the preview test measures them.
*/
namespace
{
    constexpr int previewSize = 400;
    constexpr float previewQuality = 0.85f;
    constexpr int64_t renderSeed = 0x4F535452;      // the vignette's dither

    int failWith (const juce::String& message)
    {
        std::cerr << "gen_factory_presets: " << message << std::endl;
        return 1;
    }

    const char* classNameOf (EffectStyleKind kind)
    {
        return kind == EffectStyleKind::antique ? "Antique" : kind == EffectStyleKind::faded ? "Faded" : "Patinelle";
    }

    /** The named content image from the process-wide cache, so each overlay and border
        is decoded once for all presets. */
    SxImageRgbaBytes* cachedContent (const char* group, const juce::String& name)
    {
        return name.isEmpty() ? nullptr : loadContentImageCached (group, name);
    }

    /** Straight-alpha pixels over white, for a format without alpha. */
    void flattenOverWhite (SxImageRgbaBytes& image)
    {
        auto* p = image.getLinePointer (0);

        for (size_t i = 0, n = (size_t) image.width * (size_t) image.height; i < n; ++i)
        {
            const int a = p[i].a;
            auto over = [a] (uint8_t c) { return (uint8_t) ((c * a + 255 * (255 - a) + 127) / 255); };
            p[i] = SxPixel { 255, over (p[i].r), over (p[i].g), over (p[i].b) };
        }
    }

    /** Runs fn (i) for i in 0..count-1 on up to `threads` threads. */
    void parallelFor (size_t count, int threads, const std::function<void (size_t)>& fn)
    {
        std::atomic<size_t> next { 0 };
        auto work = [&] { for (size_t i = next++; i < count; i = next++) fn (i); };
        std::vector<std::thread> pool;

        for (int t = 1; t < std::min (threads, (int) count); ++t)
            pool.emplace_back (work);

        work();

        for (auto& t : pool)
            t.join();
    }

    /** Work on a thread of its own beside the caller's; joined at the latest when it
        goes out of scope, so an early return never leaves the thread running. */
    class Beside
    {
    public:
        explicit Beside (std::function<void()> work) : thread (std::move (work)) {}
        ~Beside()               { join(); }
        void join()             { if (thread.joinable()) thread.join(); }

    private:
        std::thread thread;
    };

    /** The pictures a look is rendered with at one size: the overlays and borders by
        name, and the grain, all at that size or full size. */
    struct RenderSources
    {
        std::map<juce::String, const SxImageRgbaBytes*> overlays, borders;
        const SxImageAlphaByte* grain = nullptr;
    };

    /** Styles draw from the process-wide seeded generator twice: when made (their
        random start values, overwritten by the text) and in the vignette, right after
        the render is seeded. Both happen under this lock, so every render sees the
        same draws whatever runs beside it; the rest of the render runs in parallel. */
    std::mutex randomDraws;

    /** The settings a preset text gives a fresh style of its kind with contrast 0. */
    EffectStyleSettings settingsOf (const presets::PresetEntry& entry, const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (randomDraws);
        std::unique_ptr<EffectStyle> style (createEffectStyle (classNameOf (entry.kind)));
        style->contrast = 0.0f;
        style->loadLegacySettings (splitLegacyPresetText (text));
        return *style;
    }

    /** The settings rendered over the scene at the scene's scale with the generator
        seeded, flattened over white; null on failure. With the full-size sources and the
        grain at the scene's size this is the render the application makes of the preset
        over the scene. */
    SxRetained<SxImageRgbaBytes> renderLook (const presets::PresetEntry& entry, const EffectStyleSettings& settings,
                                             const SxImageRgbaBytes& scene, const RenderSources& sources)
    {
        auto find = [] (const std::map<juce::String, const SxImageRgbaBytes*>& from, const juce::String& name)
        {
            const auto it = from.find (name);
            return it == from.end() ? nullptr : it->second;
        };

        EffectStyleSources given;
        given.overlay = find (sources.overlays, settings.backGroundFileName);
        given.border = find (sources.borders, settings.borderFileName);
        given.grain = sources.grain;

        if ((settings.backGroundFileName.isNotEmpty() && given.overlay == nullptr)
             || (settings.borderFileName.isNotEmpty() && given.border == nullptr))
            return {};

        auto result = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (scene.width, scene.height));
        std::unique_lock<std::mutex> lock (randomDraws);
        seedRandomFloat (renderSeed);
        auto afterVignette = [&lock] (const char*) { if (lock.owns_lock()) lock.unlock(); };

        if (result->isNull())
            return {};

        renderEffectStyle (entry.kind, settings, given, scene, *result, (float) scene.width / 1024.0f, afterVignette);

        flattenOverWhite (*result);
        return result;
    }

    /** The preview: the look over the preview scene as a JPEG. */
    bool renderPreview (const presets::PresetEntry& entry, const juce::String& text,
                        const SxImageRgbaBytes& scene, const RenderSources& sources, juce::MemoryBlock& jpeg)
    {
        auto result = renderLook (entry, settingsOf (entry, text), scene, sources);

        if (result == nullptr)
            return false;

        juce::MemoryOutputStream out (jpeg, false);
        SxJpegImageFormat format;
        format.setQuality (previewQuality);
        return format.writeImageToStream (result->toJuceImage(), out);
    }

    /** sRGB byte to linear light. */
    double linearOf (int byte)
    {
        static const auto table = []
        {
            std::array<double, 256> t {};

            for (int i = 0; i < 256; ++i)
            {
                const double c = i / 255.0;
                t[(size_t) i] = c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
            }

            return t;
        }();

        return table[(size_t) byte];
    }

    double luminanceOf (const SxPixel& p)
    {
        return 0.2126 * linearOf (p.r) + 0.7152 * linearOf (p.g) + 0.0722 * linearOf (p.b);
    }

    double lightnessOf (double luminance)
    {
        return luminance > 0.008856 ? 116.0 * std::cbrt (luminance) - 16.0 : 903.3 * luminance;
    }

    /** Lightness (CIE L*) below which the darkest 1 % of the pixels inside the inner
        70 % of the pictures lie: the photograph's shadows, not a border's. (Lightness
        rises with luminance, so the luminances are ranked.) */
    double blackPoint (const std::vector<const SxImageRgbaBytes*>& images)
    {
        // Thousands of looks are judged: each thread keeps its list of luminances, sized
        // once, instead of growing a fresh one per look.
        thread_local std::vector<double> luminance;
        luminance.clear();

        for (const auto* image : images)
        {
            const int x0 = image->width * 15 / 100, x1 = image->width - x0;
            const int y0 = image->height * 15 / 100, y1 = image->height - y0;

            for (int y = y0; y < y1; ++y)
            {
                const auto* p = image->getLinePointer (y);

                for (int x = x0; x < x1; ++x)
                    luminance.push_back (luminanceOf (p[x]));
            }
        }

        const auto k = luminance.size() / 100;
        std::nth_element (luminance.begin(), luminance.begin() + (long) k, luminance.end());
        return lightnessOf (luminance[k]);
    }

    /** The mean a* and b* of the pixels with lightness 25..75 (every other pixel of
        every other row is enough for a mean). */
    std::pair<double, double> midtoneCast (const SxImageRgbaBytes& image)
    {
        double sumA = 0, sumB = 0;
        int count = 0;

        for (int y = 0; y < image.height; y += 2)
        {
            const auto* p = image.getLinePointer (y);

            for (int x = 0; x < image.width; x += 2)
            {
                const double r = linearOf (p[x].r), g = linearOf (p[x].g), b = linearOf (p[x].b);
                const double l = lightnessOf (0.2126 * r + 0.7152 * g + 0.0722 * b);

                if (l < 25.0 || l > 75.0)
                    continue;

                auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
                const double fy = (l + 16.0) / 116.0;
                sumA += 500.0 * (f ((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047) - fy);
                sumB += 200.0 * (fy - f ((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883));
                ++count;
            }
        }

        return count == 0 ? std::make_pair (0.0, 0.0) : std::make_pair (sumA / count, sumB / count);
    }

    /** Where the judged looks keep their bytes: a quarter of a gigabyte, written once and
        kept to the end. Handed out from large blocks the system may back with huge
        pages, so they cost a few page faults instead of one per 4 KB page. */
    class LookBytes
    {
    public:
        static uint8_t* take (size_t bytes)
        {
            static LookBytes store;
            const std::lock_guard<std::mutex> lock (store.mutex);

            if (store.blocks.empty() || store.used + bytes > store.blockSize)
            {
                const size_t size = std::max (store.blockSize, (bytes + hugePage - 1) / hugePage * hugePage);
                auto* block = static_cast<uint8_t*> (std::aligned_alloc (hugePage, size));

                if (block == nullptr)
                    throw std::bad_alloc();

               #if defined (MADV_HUGEPAGE)
                madvise (block, size, MADV_HUGEPAGE);
               #endif
                store.blocks.emplace_back (block);
                store.used = 0;
                store.blockSize = std::max (store.blockSize, size);
            }

            auto* start = store.blocks.back().get() + store.used;
            store.used += (bytes + 63) / 64 * 64;
            return start;
        }

    private:
        static constexpr size_t hugePage = 2 << 20;
        struct Free { void operator() (uint8_t* p) const noexcept { std::free (p); } };
        std::mutex mutex;
        std::vector<std::unique_ptr<uint8_t, Free>> blocks;
        size_t used = 0, blockSize = 32 * hugePage;
    };

    /** The standard allocator's interface over LookBytes; nothing is given back before
        the end. */
    template <typename T>
    struct LookBytesAllocator
    {
        using value_type = T;

        LookBytesAllocator() = default;
        template <typename U> LookBytesAllocator (const LookBytesAllocator<U>&) noexcept {}

        T* allocate (size_t n)                  { return reinterpret_cast<T*> (LookBytes::take (n * sizeof (T))); }
        void deallocate (T*, size_t) noexcept   {}

        template <typename U> bool operator== (const LookBytesAllocator<U>&) const noexcept { return true; }
        template <typename U> bool operator!= (const LookBytesAllocator<U>&) const noexcept { return false; }
    };

    using RgbBytes = std::vector<uint8_t, LookBytesAllocator<uint8_t>>;

    /** A judged look: its renders over the judging scenes as packed RGB bytes. */
    struct Look
    {
        juce::String text;
        EffectStyleSettings settings;   ///< as designed (the text keeps them to 7 digits)
        RgbBytes rgb;
        double black = 0;
        double cast = 0;    ///< the lower of the midtones' mean a* and b* over the scenes
        double structure = 0;   ///< how much of the dark scene's structure the print keeps
    };

    template <typename Bytes>
    void appendRgb (const SxImageRgbaBytes& image, Bytes& rgb)
    {
        const auto* p = image.getLinePointer (0);

        for (size_t i = 0, n = (size_t) image.width * (size_t) image.height; i < n; ++i)
        {
            rgb.push_back (p[i].r);
            rgb.push_back (p[i].g);
            rgb.push_back (p[i].b);
        }
    }

    /** Means of 2 x 2 blocks as packed RGB: what a look is compared by (its broad tones,
        not its grain), at a quarter of the bytes. */
    void appendHalvedRgb (const SxImageRgbaBytes& image, RgbBytes& rgb)
    {
        for (int y = 0; y + 1 < image.height; y += 2)
        {
            const auto* p = image.getLinePointer (y);
            const auto* q = image.getLinePointer (y + 1);

            for (int x = 0; x + 1 < image.width; x += 2)
            {
                rgb.push_back ((uint8_t) ((p[x].r + p[x + 1].r + q[x].r + q[x + 1].r + 2) / 4));
                rgb.push_back ((uint8_t) ((p[x].g + p[x + 1].g + q[x].g + q[x + 1].g + 2) / 4));
                rgb.push_back ((uint8_t) ((p[x].b + p[x + 1].b + q[x].b + q[x + 1].b + 2) / 4));
            }
        }
    }

   #if defined (__x86_64__)
    /** Sum of absolute differences of n bytes, 32 at a time (the processor checked
        before it is called); integer sums, so the same result as the plain loop. */
    __attribute__ ((target ("avx2"))) uint64_t sumOfDifferencesAvx2 (const uint8_t* a, const uint8_t* b, size_t n, size_t& done) noexcept
    {
        __m256i sums = _mm256_setzero_si256();
        size_t i = 0;

        for (; i + 32 <= n; i += 32)
            sums = _mm256_add_epi64 (sums, _mm256_sad_epu8 (_mm256_loadu_si256 ((const __m256i*) (a + i)),
                                                            _mm256_loadu_si256 ((const __m256i*) (b + i))));

        done = i;
        const __m128i half = _mm_add_epi64 (_mm256_castsi256_si128 (sums), _mm256_extracti128_si256 (sums, 1));
        return (uint64_t) _mm_cvtsi128_si64 (half) + (uint64_t) _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (half, half));
    }
   #endif

    /** Mean absolute difference per channel. */
    template <typename A, typename B>
    double meanDifference (const A& a, const B& b)
    {
        // The picks measure millions of pairs: many bytes at a time where the processor
        // has a sum of absolute differences.
        uint64_t sum = 0;
        const size_t n = std::min (a.size(), b.size());
        size_t i = 0;

       #if defined (__x86_64__)
        static const bool hasAvx2 = __builtin_cpu_supports ("avx2") != 0;

        if (hasAvx2)
            sum = sumOfDifferencesAvx2 (a.data(), b.data(), n, i);
       #endif

       #if defined (__SSE2__)
        __m128i sums = _mm_setzero_si128();

        for (; i + 16 <= n; i += 16)
            sums = _mm_add_epi64 (sums, _mm_sad_epu8 (_mm_loadu_si128 ((const __m128i*) (a.data() + i)),
                                                      _mm_loadu_si128 ((const __m128i*) (b.data() + i))));

        sum += (uint64_t) _mm_cvtsi128_si64 (sums) + (uint64_t) _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (sums, sums));
       #endif

        for (; i < n; ++i)
            sum += (uint64_t) std::abs ((int) a[i] - (int) b[i]);

        return n == 0 ? 0.0 : (double) sum / (double) n;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream stream (file);
        SxPngImageFormat png;
        return stream.openedOk() && png.writeImageToStream (image, stream);
    }

    /** Every preview at half size in rows of ten, each with its name below. */
    juce::Image makeContactSheet (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& previews)
    {
        constexpr int cell = previewSize / 2, label = 18, gap = 8, columns = 10;
        const int rows = ((int) previews.size() + columns - 1) / columns;
        juce::Image sheet (juce::Image::RGB, columns * (cell + gap) + gap, rows * (cell + label + gap) + gap, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (52, 52, 52));
        g.setFont (12.0f);

        for (size_t i = 0; i < previews.size(); ++i)
        {
            const int x = gap + (int) (i % columns) * (cell + gap), y = gap + (int) (i / columns) * (cell + label + gap);
            juce::MemoryInputStream in (previews[i].second, false);
            SxJpegImageFormat jpeg;
            g.drawImage (jpeg.decodeImage (in), x, y, cell, cell, 0, 0, previewSize, previewSize);
            g.setColour (juce::Colours::white);
            g.drawText (previews[i].first, x, y + cell, cell, label, juce::Justification::centred);
        }

        return sheet;
    }

    bool writeIfChanged (const juce::File& file, const void* data, size_t size)
    {
        // Unchanged files keep their time stamps, so the tables are not rebuilt for nothing.
        if (file.existsAsFile() && file.getSize() == (juce::int64) size)
        {
            juce::MemoryBlock old;

            if (file.loadFileAsData (old) && old.getSize() == size && std::memcmp (old.getData(), data, size) == 0)
                return true;
        }

        return file.replaceWithData (data, size);
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;   // the codecs use the framework's image types
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::String out, archive, manifests, scenePath, sheetPath, scenesPath;
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());
    bool report = false;
    const juce::String usage ("usage: gen_factory_presets OUTDIR --archive A.bin --manifests DIR [--scene SCENE.png] [--sheet SHEET.png] [--scenes FOLDER] [--threads N] [--report]");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--archive" && i + 1 < argc)         archive = argv[++i];
        else if (arg == "--manifests" && i + 1 < argc)  manifests = argv[++i];
        else if (arg == "--scene" && i + 1 < argc)      scenePath = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)      sheetPath = argv[++i];
        else if (arg == "--scenes" && i + 1 < argc)     scenesPath = argv[++i];
        else if (arg == "--threads" && i + 1 < argc)    threads = std::max (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--report")                     report = true;
        else if (out.isEmpty() && ! arg.startsWith ("--")) out = arg;
        else return failWith (usage);
    }

    if (out.isEmpty() || archive.isEmpty() || manifests.isEmpty())
        return failWith (usage);

    const auto outDir = cwd.getChildFile (out);

    if (! outDir.createDirectory())
        return failWith ("cannot create " + outDir.getFullPathName());

    setContentArchiveFile (cwd.getChildFile (archive));
    readContentArchiveIndex();

    if (isContentArchiveDamaged() || getContentImageCount (EffectStyle::overlayGroup) == 0
         || getContentImageCount (EffectStyle::borderGroup) == 0)
        return failWith ("the content archive " + archive + " is missing, damaged or without overlays and borders");

    std::vector<presets::PresetEntry> entries;
    const std::pair<const char*, EffectStyleKind> tables[] = { { "AntiquePresetResources.manifest", EffectStyleKind::antique },
                                                               { "FadedPresetResources.manifest", EffectStyleKind::faded },
                                                               { "PatinellePresetResources.manifest", EffectStyleKind::patinelle } };

    for (const auto& [file, kind] : tables)
    {
        juce::String error;

        if (! presets::readPresetManifest (cwd.getChildFile (manifests).getChildFile (file), kind,
                                           (int) entries.size(), entries, error))
            return failWith (error);
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();

    // Every overlay and border, decoded once on all threads into the shared cache, and
    // shrunk once to a small square while it is fresh (as resizing a copy would, without
    // copying the full-size picture first). This runs beside the drawing of the scenes.
    std::vector<std::pair<const char*, juce::String>> contentNames;

    for (const auto* group : { EffectStyle::overlayGroup, EffectStyle::borderGroup })
        for (const auto& name : getContentImageNames (group, false))
            contentNames.emplace_back (group, name);

    std::vector<SxImageRgbaBytes*> decoded (contentNames.size());
    std::vector<SxRetained<SxImageRgbaBytes>> small (contentNames.size());

    Beside decoding ([&]
    {
        parallelFor (contentNames.size(), threads, [&] (size_t i)
        {
            decoded[i] = cachedContent (contentNames[i].first, contentNames[i].second);

            if (const auto* full = decoded[i])
            {
                small[i] = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (128, 128));
                small[i]->copyResampled (*full, { 0.0f, 0.0f, (float) (full->width - 1), (float) (full->height - 1) },
                                         { 0.0f, 0.0f, 127.0f, 127.0f }, 3);
            }
        });
    });

    // The judging scenes (see below), drawn beside the decoding too.
    struct JudgeScene { SxImageRgbaBytes image; RenderSources sources; std::vector<SxRetained<SxImageRgbaBytes>> shrunk; };
    std::vector<JudgeScene> judgeSceneList;

    Beside drawingJudgeScenes ([&]
    {
        judgeSceneList.push_back ({ SxImageRgbaBytes (presets::drawPresetScene (100)), {}, {} });
        judgeSceneList.push_back ({ SxImageRgbaBytes (presets::drawScene (presets::SceneKind::portrait, 40, 60)), {}, {} });
        judgeSceneList.push_back ({ SxImageRgbaBytes (presets::drawScene (presets::SceneKind::dusk, 60, 40)), {}, {} });
    });

    const auto sceneImage = presets::drawPresetScene (previewSize);
    SxImageRgbaBytes scene (sceneImage);

    if (scenePath.isNotEmpty() && ! writePng (sceneImage, cwd.getChildFile (scenePath)))
        return failWith ("cannot write " + scenePath);

    if (scenesPath.isNotEmpty())
    {
        const auto folder = cwd.getChildFile (scenesPath);

        if (! folder.createDirectory())
            return failWith ("cannot create " + folder.getFullPathName());

        for (auto kind : presets::allSceneKinds)
        {
            const bool upright = kind == presets::SceneKind::portrait;
            const auto picture = presets::drawScene (kind, upright ? 1000 : 1500, upright ? 1500 : 1000);
            const auto file = folder.getChildFile (juce::String (presets::sceneName (kind)) + ".jpg");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            SxJpegImageFormat jpeg;
            jpeg.setQuality (0.92f);

            if (! stream.openedOk() || ! jpeg.writeImageToStream (picture, stream))
                return failWith ("cannot write " + file.getFullPathName());
        }
    }

    drawingJudgeScenes.join();
    decoding.join();
    RenderSources fullSources;

    for (size_t i = 0; i < contentNames.size(); ++i)
    {
        if (decoded[i] == nullptr)
            return failWith ("cannot decode " + contentNames[i].second + " from the content archive");

        auto& into = juce::String (contentNames[i].first) == EffectStyle::overlayGroup ? fullSources.overlays : fullSources.borders;
        into[contentNames[i].second] = decoded[i];
    }

    // The grain at the preview's size, resized as the styles resize it.
    SxRetained<SxImageAlphaByte> previewGrain;

    if (auto* grain = loadContentAlphaImageCached (EffectStyle::supportGroup, EffectStyle::grainName))
    {
        previewGrain = grainPictureForOutput (*grain, previewSize, previewSize);

        if (previewGrain == nullptr || ! previewGrain->resize (previewSize, previewSize, 4))
            return failWith ("cannot resize the grain");
    }

    fullSources.grain = previewGrain.get();

    // Each preset's look is picked from a field of variants of its design: judged on
    // small renders over three scenes (the preview's meadow, an upright portrait and a
    // dark dusk), the picks keep every preset as far from its nearest neighbour as the
    // field allows, and its shadows dark where the look wants them. The small renders
    // use overlays and borders shrunk once to their size, and no grain: close enough
    // to judge a look by, far cheaper than the full pictures.
    constexpr int variants = 64, extraStages = 3, extraVariants = 48, lastVariants = 256;
    // The previews (rendered at full size, stored as JPEG, then compared as the preview
    // test compares them) come out up to about 0.6 nearer than the judged looks, and real
    // photographs bring a few pairs up to about 1.5 nearer still, so the judged looks aim
    // at 14 for 12 everywhere.
    constexpr double wanted = 14.0;
    constexpr double enough = 16.0;     // a preset this far from every other need not move
    auto& judgeScenes = judgeSceneList;

    // From the small squares to each judging size.
    for (auto& j : judgeScenes)
    {
        j.shrunk.resize (contentNames.size());
        parallelFor (contentNames.size(), threads, [&] (size_t i)
        {
            j.shrunk[i] = SxRetained<SxImageRgbaBytes>::adopt (small[i]->createCopy());
            j.shrunk[i]->resize (j.image.width, j.image.height, 3);
        });

        for (size_t i = 0; i < contentNames.size(); ++i)
        {
            auto& into = juce::String (contentNames[i].first) == EffectStyle::overlayGroup ? j.sources.overlays : j.sources.borders;
            into[contentNames[i].second] = j.shrunk[i].get();
        }
    }

    // Shadows count as kept when they stay within this much of the unaged scenes'.
    const double blackLimit = blackPoint ({ &judgeScenes[0].image, &judgeScenes[1].image, &judgeScenes[2].image }) + 22.0;

    // The texts of every variant (the style's start values come from the shared
    // generator: one at a time, in order).
    std::vector<std::vector<Look>> looks (entries.size());
    std::vector<int> positionOf (entries.size());
    std::vector<bool> deepShadows (entries.size());
    std::vector<int> bordersBefore (entries.size());
    std::vector<std::pair<size_t, size_t>> jobs;

    // Adds the variants first..first+count-1 of preset i to its field, to be judged.
    auto addVariants = [&] (size_t i, int first, int count)
    {
        for (auto& [text, settings] : presets::makeVariantTexts (entries[i], positionOf[i], bordersBefore[i], first, count))
        {
            settings.contrast = 0.0f;   // as a text read into a fresh style
            jobs.emplace_back (i, looks[i].size());
            looks[i].push_back ({ text, settings, {}, 0.0 });
        }
    };

    {
        std::map<EffectStyleKind, int> positions;
        int withBorder = 0;

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const int position = positionOf[i] = positions[entries[i].kind]++;
            deepShadows[i] = presets::wantsDeepShadows (entries[i], position);
            bordersBefore[i] = withBorder;
            addVariants (i, 0, variants);
            withBorder += presets::hasBorder (entries[i], position) ? 1 : 0;
        }
    }

    const auto texts = juce::Time::getMillisecondCounterHiRes();
    std::atomic<bool> failed { false };
    int judgedCount = 0;

    auto judge = [&]
    {
        judgedCount += (int) jobs.size();
    parallelFor (jobs.size(), threads, [&] (size_t n)
    {
        auto& look = looks[jobs[n].first][jobs[n].second];
        const auto& settings = look.settings;
        std::vector<SxRetained<SxImageRgbaBytes>> renders;
        size_t bytes = 0;

        for (auto& j : judgeScenes)
            bytes += bytes == 0 ? (size_t) j.image.width * (size_t) j.image.height * 3
                                : (size_t) (j.image.width / 2) * (size_t) (j.image.height / 2) * 3;

        look.rgb.reserve (bytes);

        for (auto& j : judgeScenes)
        {
            renders.push_back (renderLook (entries[jobs[n].first], settings, j.image, j.sources));

            if (renders.back() == nullptr)
            {
                failed = true;
                return;
            }

            // The preview's scene at the size the preview test compares at, whole.
            if (renders.size() == 1)
                appendRgb (*renders.back(), look.rgb);
            else
                appendHalvedRgb (*renders.back(), look.rgb);
        }

        look.black = blackPoint ({ renders[0].get(), renders[1].get(), renders[2].get() });
        look.structure = structureSimilarity (*renders[2], judgeScenes[2].image);

        for (auto& r : renders)
        {
            const auto [a, b] = midtoneCast (*r);
            look.cast = std::min ({ look.cast, a, b });
        }
    });
        jobs.clear();
    };

    judge();

    if (failed)
        return failWith ("cannot render the looks of the presets");

    const auto judged = juce::Time::getMillisecondCounterHiRes();

    if (report)
        std::cout << "texts " << (texts - start) << " ms, judging " << (judged - texts) << " ms\n";

    if (report)
        for (size_t i = 0; i < entries.size(); ++i)
        {
            int dark = 0; double lo = 100, hi = 0;
            for (auto& l : looks[i]) { dark += l.black <= blackLimit ? 1 : 0; lo = std::min (lo, l.black); hi = std::max (hi, l.black); }
            std::cout << entries[i].name << " limit " << blackLimit << " deep " << deepShadows[i] << " dark " << dark << "/" << looks[i].size() << " black " << lo << ".." << hi << "\n";
        }

    // Pick: first each preset in order against those before it, then rounds in which
    // each preset moves to the variant farthest from all the others, until none moves.
    // Distances are remembered, so a round only measures what changed.
    std::vector<int> chosen (entries.size(), -1);
    // Remembered per pair of variants (flat numbers), measured when first asked for; the
    // threads of one pick ask for pairs of different variants of that preset.
    // Each variant remembers its distance to the variant each other preset has chosen,
    // measured again only when that choice changes; the threads of one pick fill the
    // rows of different variants of that preset.
    struct Remembered { int variant = -1; float distance = 0.0f; };
    std::vector<size_t> firstOf (entries.size() + 1, 0);
    std::vector<Remembered> remembered;

    // Lays the rows out for the variants judged so far. Rows of variants judged before
    // keep what they remember: a distance depends only on the two renders, so a later
    // stage need not measure it again.
    auto layOutDistances = [&]
    {
        const auto oldFirstOf = firstOf;

        for (size_t i = 0; i < entries.size(); ++i)
            firstOf[i + 1] = firstOf[i] + looks[i].size();

        std::vector<Remembered> kept (firstOf.back() * entries.size());

        for (size_t i = 0; i < entries.size() && ! remembered.empty(); ++i)
            std::copy (remembered.begin() + (long) (oldFirstOf[i] * entries.size()),
                       remembered.begin() + (long) (oldFirstOf[i + 1] * entries.size()),
                       kept.begin() + (long) (firstOf[i] * entries.size()));

        remembered.swap (kept);
    };

    layOutDistances();

    auto distance = [&] (size_t i, int v, size_t j, int w)
    {
        auto& r = remembered[(firstOf[i] + (size_t) v) * entries.size() + j];

        if (r.variant != w)
            r = { w, (float) meanDifference (looks[i][(size_t) v].rgb, looks[j][(size_t) w].rgb) };

        return (double) r.distance;
    };

    // No overlay may sit on more than three presets, no border on more than six (there
    // are fewer borders, and fewer presets wear one).
    constexpr int maxOverlayUses = 3, maxBorderUses = 6;

    auto pick = [&] (size_t i)
    {
        std::vector<double> scores (looks[i].size());
        std::map<juce::String, int> overlayUse, borderUse;

        for (size_t j = 0; j < entries.size(); ++j)
            if (j != i && chosen[j] >= 0)
            {
                const auto& other = looks[j][(size_t) chosen[j]].settings;
                ++overlayUse[other.backGroundFileName];

                if (other.borderFileName.isNotEmpty())
                    ++borderUse[other.borderFileName];
            }

        auto usesOf = [] (const std::map<juce::String, int>& use, const juce::String& name)
        {
            const auto it = use.find (name);
            return it == use.end() ? 0 : it->second;
        };

        // Most picks find every distance remembered: threads then cost more than they
        // save, so they are started only for enough distances still to measure.
        size_t toMeasure = 0;

        for (size_t v = 0; v < looks[i].size(); ++v)
            for (size_t j = 0; j < entries.size(); ++j)
                if (j != i && chosen[j] >= 0 && remembered[(firstOf[i] + v) * entries.size() + j].variant != chosen[j])
                    ++toMeasure;

        parallelFor (looks[i].size(), toMeasure >= 64 ? threads : 1, [&] (size_t v)
        {
            double nearest = 100.0;

            for (size_t j = 0; j < entries.size(); ++j)
                if (j != i && chosen[j] >= 0)
                    nearest = std::min (nearest, distance (i, (int) v, j, chosen[j]));

            const auto& look = looks[i][v];
            const bool overused = usesOf (overlayUse, look.settings.backGroundFileName) >= maxOverlayUses
                                  || (look.settings.borderFileName.isNotEmpty() && usesOf (borderUse, look.settings.borderFileName) >= maxBorderUses);
            scores[v] = std::min (nearest, enough) - (deepShadows[i] ? 3.0 * std::max (0.0, look.black - blackLimit) : 0.0)
                        - 3.0 * std::max (0.0, -3.0 - look.cast) - (overused ? 1000.0 : 0.0);
        });

        // The first best wins: the planned look (variant 0) where it is as good.
        return (int) (std::max_element (scores.begin(), scores.end()) - scores.begin());
    };

    for (size_t i = 0; i < entries.size(); ++i)
        chosen[i] = pick (i);

    int rounds = 0;
    constexpr int roundsPerStage = 6;
    int maxRounds = 0;

    auto pickRounds = [&]
    {
        maxRounds = rounds + roundsPerStage;

        for (bool moved = true; moved && rounds < maxRounds; ++rounds)
        {
            moved = false;

            for (size_t i = 0; i < entries.size(); ++i)
            {
                const int before = chosen[i];
                chosen[i] = -1;
                chosen[i] = pick (i);
                moved = moved || chosen[i] != before;
            }
        }
    };

    auto nearestOf = [&] (size_t i)
    {
        double nearest = 100.0;

        for (size_t j = 0; j < entries.size(); ++j)
            if (j != i)
                nearest = std::min (nearest, distance (i, chosen[i], j, chosen[j]));

        return nearest;
    };

    pickRounds();

    // The presets still nearer than wanted to another get a further field of variants
    // each (both of a near pair), and the rounds go on.
    for (int stage = 1; stage <= extraStages; ++stage)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            if (! presets::isFixedText (entries[i]) && nearestOf (i) < wanted)
                addVariants (i, variants + (stage - 1) * extraVariants, extraVariants);

        if (jobs.empty())
            break;

        judge();

        if (failed)
            return failWith ("cannot render the looks of the presets");

        layOutDistances();
        pickRounds();
    }

    // A last field for the looks that wash the dark scene out and those still too near
    // another: the structure pass below finds a look that keeps the dark scene only
    // among what was judged.
    constexpr double keptStructure = 0.5, keptApart = 12.4;

    for (size_t i = 0; i < entries.size(); ++i)
        if (! presets::isFixedText (entries[i])
             && (looks[i][(size_t) chosen[i]].structure < keptStructure || nearestOf (i) < keptApart))
            addVariants (i, variants + extraStages * extraVariants, lastVariants);

    if (! jobs.empty())
    {
        judge();

        if (failed)
            return failWith ("cannot render the looks of the presets");

        layOutDistances();
        pickRounds();
    }

    // Last, a look that washes the dark scene out moves to the variant of its field
    // that keeps enough of the scene's structure and lies farthest from the others,
    // where one lies far enough and is no worse in its shadows, cast or content use;
    // nothing moves after it. (Asked of the rounds, the wish pulled presets together.)
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& current = looks[i][(size_t) chosen[i]];

        if (current.structure >= keptStructure || presets::isFixedText (entries[i]))
            continue;

        std::map<juce::String, int> overlayUse, borderUse;

        for (size_t j = 0; j < entries.size(); ++j)
            if (j != i)
            {
                const auto& other = looks[j][(size_t) chosen[j]].settings;
                ++overlayUse[other.backGroundFileName];

                if (other.borderFileName.isNotEmpty())
                    ++borderUse[other.borderFileName];
            }

        int best = -1;
        double farthest = keptApart;

        for (size_t v = 0; v < looks[i].size(); ++v)
        {
            const auto& look = looks[i][v];
            const auto& border = look.settings.borderFileName;

            if (look.structure < keptStructure || overlayUse[look.settings.backGroundFileName] >= maxOverlayUses
                 || (border.isNotEmpty() && borderUse[border] >= maxBorderUses)
                 || (deepShadows[i] && look.black > std::max (blackLimit, current.black))
                 || look.cast < std::min (-3.0, current.cast))
                continue;

            double nearest = 100.0;

            for (size_t j = 0; j < entries.size(); ++j)
                if (j != i)
                    nearest = std::min (nearest, distance (i, (int) v, j, chosen[j]));

            if (nearest > farthest)
            {
                farthest = nearest;
                best = (int) v;
            }
        }

        if (best >= 0)
            chosen[i] = best;
    }

    double nearestOverall = 100.0;
    int below12 = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const double nearest = nearestOf (i);
        nearestOverall = std::min (nearestOverall, nearest);
        below12 += nearest < 12.0 ? 1 : 0;
    }

    std::map<juce::String, int> overlaysUsed, bordersUsed;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& settings = looks[i][(size_t) chosen[i]].settings;
        ++overlaysUsed[settings.backGroundFileName];

        if (settings.borderFileName.isNotEmpty())
            ++bordersUsed[settings.borderFileName];
    }

    auto mostUses = [] (const std::map<juce::String, int>& use)
    {
        int most = 0;

        for (const auto& u : use)
            most = std::max (most, u.second);

        return most;
    };

    for (size_t i = 0; i < entries.size() && report; ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (distance (i, chosen[i], j, chosen[j]) < 12.0)
                std::cout << "  near: " << entries[i].name << " (" << chosen[i] << ") - " << entries[j].name << " (" << chosen[j] << ") "
                          << juce::String (distance (i, chosen[i], j, chosen[j]), 1) << std::endl;

    for (size_t i = 0; i < entries.size() && report; ++i)
        if (looks[i][(size_t) chosen[i]].structure < 0.55)
            std::cout << "  dark scene kept: " << entries[i].name << " (" << chosen[i] << ") "
                      << juce::String (looks[i][(size_t) chosen[i]].structure, 2) << std::endl;

    if (report)
        std::cout << "picked after " << (juce::Time::getMillisecondCounterHiRes() - start) << " ms\n";

    // The previews of the picks, through the full pipeline at full size.
    std::vector<juce::MemoryBlock> jpegs (entries.size());

    parallelFor (entries.size(), threads, [&] (size_t i)
    {
        if (! renderPreview (entries[i], looks[i][(size_t) chosen[i]].text, scene, fullSources, jpegs[i]))
            failed = true;
    });

    if (failed)
        return failWith ("cannot render the previews");

    if (report)
    {
        // As the preview test measures: the JPEGs shrunk to 100 pixels.
        std::vector<std::vector<uint8_t>> small (entries.size());

        for (size_t i = 0; i < entries.size(); ++i)
        {
            juce::MemoryInputStream in (jpegs[i], false);
            SxJpegImageFormat jpeg;
            SxImageRgbaBytes image (jpeg.decodeImage (in));
            image.resize (100, 100, 3);
            appendRgb (image, small[i]);
        }

        for (size_t i = 0; i < entries.size(); ++i)
        {
            double nearest = 100; size_t which = 0;

            for (size_t j = 0; j < entries.size(); ++j)
                if (j != i && meanDifference (small[i], small[j]) < nearest)
                {
                    nearest = meanDifference (small[i], small[j]);
                    which = j;
                }

            if (nearest < 13.0)
                std::cout << "  preview near: " << entries[i].name << " - " << entries[which].name << " " << nearest << std::endl;
        }
    }

    std::vector<std::pair<juce::String, juce::MemoryBlock>> previews;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto& text = looks[i][(size_t) chosen[i]].text;

        if (! writeIfChanged (outDir.getChildFile (entry.name + ".pre"), text.toRawUTF8(), text.getNumBytesAsUTF8())
             || ! writeIfChanged (outDir.getChildFile (entry.name + ".jpg"), jpegs[i].getData(), jpegs[i].getSize()))
            return failWith ("cannot write the files of " + entry.name + " into " + outDir.getFullPathName());

        if (sheetPath.isNotEmpty())
            previews.emplace_back (entry.name, jpegs[i]);
    }

    std::cout << "gen_factory_presets: judged " << judgedCount << " variants in "
              << juce::roundToInt (judged - start) << " ms; " << rounds << " rounds of picks; nearest "
              << juce::String (nearestOverall, 1) << ", " << below12 << " presets nearer than 12 to another (judged); "
              << overlaysUsed.size() << " overlays (at most " << mostUses (overlaysUsed) << " uses), "
              << bordersUsed.size() << " borders (at most " << mostUses (bordersUsed) << " uses)" << std::endl;

    if (sheetPath.isNotEmpty() && ! writePng (makeContactSheet (previews), cwd.getChildFile (sheetPath)))
        return failWith ("cannot write " + sheetPath);

    getContentColorImageCache().clear();
    std::cout << "gen_factory_presets: " << entries.size() << " presets in "
              << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << " ms" << std::endl;
    return 0;
}
