#include "PresetScene.h"
#include "PresetTexts.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentImageCache.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/RenderParams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <map>
#include <thread>

/*
    gen_factory_presets OUTDIR --archive A.bin --manifests DIR [--scene SCENE.png] [--sheet SHEET.png]
                        [--scenes FOLDER]

    Writes, for every preset the three table manifests in DIR list, its text
    ("NAME.pre") and its preview ("NAME.jpg": the scene aged by the text's settings,
    400 x 400, JPEG quality 85) into OUTDIR. Everything is seeded, so every build
    writes the same bytes. For inspection, --scene writes the unaged scene and --sheet
    a contact sheet of every preview with its name, both as PNG; --scenes writes every
    generated photograph (1500 x 1000, upright ones 1000 x 1500) as JPEG, as inputs for
    `sxtool print-check`.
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

    /** The named content image from the process-wide cache, shared with the style, so
        each overlay and border is decoded once for all presets. */
    SxRetained<SxImageRgbaBytes> cachedContent (const char* group, const juce::String& name)
    {
        if (name.isEmpty())
            return {};

        return SxRetained<SxImageRgbaBytes>::share (loadContentImageCached (group, name));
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

    /** The text read into a fresh style with contrast 0, rendered over the scene at the
        scene's scale with the generator seeded, flattened over white; null on failure. */
    SxRetained<SxImageRgbaBytes> renderLook (const presets::PresetEntry& entry, const juce::String& text, SxImageRgbaBytes& scene)
    {
        std::unique_ptr<EffectStyle> style (createEffectStyle (classNameOf (entry.kind)));
        style->contrast = 0.0f;
        style->loadLegacySettings (splitLegacyPresetText (text));

        style->overlayImage = cachedContent (EffectStyle::overlayGroup, style->backGroundFileName);
        style->borderImage = cachedContent (EffectStyle::borderGroup, style->borderFileName);

        RenderParams params;
        params.scale = (float) scene.width / 1024.0f;
        params.inputImage = &scene;
        params.baseImage = &scene;
        params.fullSize = true;

        seedRandomFloat (renderSeed);
        auto* rendered = style->getRenderedImage (params);

        if (rendered == nullptr || rendered->width != scene.width || rendered->height != scene.height)
            return {};

        SxRetained<SxImageRgbaBytes> result = SxRetained<SxImageRgbaBytes>::adopt (rendered->createCopy());
        flattenOverWhite (*result);
        return result;
    }

    /** The preview: the look over the preview scene as a JPEG. */
    bool renderPreview (const presets::PresetEntry& entry, const juce::String& text,
                        SxImageRgbaBytes& scene, juce::MemoryBlock& jpeg)
    {
        auto result = renderLook (entry, text, scene);

        if (result == nullptr)
            return false;

        juce::MemoryOutputStream out (jpeg, false);
        SxJpegImageFormat format;
        format.setQuality (previewQuality);
        return format.writeImageToStream (result->toJuceImage(), out);
    }

    /** Lightness (CIE L*) below which the darkest 1 % of the pixels lie. */
    double blackPoint (const SxImageRgbaBytes& image)
    {
        std::vector<double> lightness;
        const auto* p = image.getLinePointer (0);

        for (size_t i = 0, n = (size_t) image.width * (size_t) image.height; i < n; ++i)
        {
            auto linear = [] (int v) { const double c = v / 255.0; return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4); };
            const double y = 0.2126 * linear (p[i].r) + 0.7152 * linear (p[i].g) + 0.0722 * linear (p[i].b);
            lightness.push_back (y > 0.008856 ? 116.0 * std::cbrt (y) - 16.0 : 903.3 * y);
        }

        const auto k = lightness.size() / 100;
        std::nth_element (lightness.begin(), lightness.begin() + (long) k, lightness.end());
        return lightness[k];
    }

    double meanDifference (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int64_t sum = 0;
        const auto* p = a.getLinePointer (0);
        const auto* q = b.getLinePointer (0);
        const size_t n = (size_t) a.width * (size_t) a.height;

        for (size_t i = 0; i < n; ++i)
            sum += std::abs (p[i].r - q[i].r) + std::abs (p[i].g - q[i].g) + std::abs (p[i].b - q[i].b);

        return (double) sum / (3.0 * (double) n);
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
    const juce::String usage ("usage: gen_factory_presets OUTDIR --archive A.bin --manifests DIR [--scene SCENE.png] [--sheet SHEET.png] [--scenes FOLDER]");

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--archive" && i + 1 < argc)         archive = argv[++i];
        else if (arg == "--manifests" && i + 1 < argc)  manifests = argv[++i];
        else if (arg == "--scene" && i + 1 < argc)      scenePath = argv[++i];
        else if (arg == "--sheet" && i + 1 < argc)      sheetPath = argv[++i];
        else if (arg == "--scenes" && i + 1 < argc)     scenesPath = argv[++i];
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

    std::vector<std::pair<juce::String, juce::MemoryBlock>> previews;

    // Decode every overlay and border once, on all cores, into the shared cache the
    // renders below read from (the renders themselves share the seeded generator, so
    // they run one at a time).
    {
        std::vector<std::pair<const char*, juce::String>> names;

        for (const auto* group : { EffectStyle::overlayGroup, EffectStyle::borderGroup })
            for (const auto& name : getContentImageNames (group, false))
                names.emplace_back (group, name);

        std::atomic<size_t> next { 0 };
        auto work = [&] { for (size_t i = next++; i < names.size(); i = next++) cachedContent (names[i].first, names[i].second); };
        std::vector<std::thread> pool;

        for (unsigned t = 1; t < std::max (1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back (work);

        work();

        for (auto& t : pool)
            t.join();
    }

    // Each preset takes, of a few variants of its planned look, the one that keeps its
    // shadows dark (where the look wants them) and lies farthest from every preset
    // chosen before it, judged on small renders over the same scene.
    constexpr int variants = 8, judgeSize = 96;
    SxImageRgbaBytes judgeScene (presets::drawPresetScene (judgeSize));
    std::vector<SxRetained<SxImageRgbaBytes>> chosen;
    std::map<EffectStyleKind, int> positions;
    int withBorder = 0;

    for (const auto& entry : entries)
    {
        const int position = positions[entry.kind]++;
        juce::String text;
        SxRetained<SxImageRgbaBytes> chosenLook;
        double bestScore = -1.0e9;

        for (int v = 0; v < (presets::isFixedText (entry) ? 1 : variants); ++v)
        {
            const auto candidate = presets::makePresetText (entry, position, withBorder, v);
            auto look = renderLook (entry, candidate, judgeScene);

            if (look == nullptr)
                return failWith ("cannot render the preview of " + entry.name);

            double nearest = 100.0;

            for (const auto& other : chosen)
                nearest = std::min (nearest, meanDifference (*look, *other));

            const double black = blackPoint (*look);
            const double score = nearest - (presets::wantsDeepShadows (entry, position) ? 3.0 * std::max (0.0, black - 32.0) : 0.0);

            if (score > bestScore)
            {
                bestScore = score;
                text = candidate;
                chosenLook = look;
            }
        }

        chosen.push_back (chosenLook);
        withBorder += presets::hasBorder (entry, position) ? 1 : 0;
        juce::MemoryBlock jpeg;

        if (! renderPreview (entry, text, scene, jpeg))
            return failWith ("cannot render the preview of " + entry.name);

        if (! writeIfChanged (outDir.getChildFile (entry.name + ".pre"), text.toRawUTF8(), text.getNumBytesAsUTF8())
             || ! writeIfChanged (outDir.getChildFile (entry.name + ".jpg"), jpeg.getData(), jpeg.getSize()))
            return failWith ("cannot write the files of " + entry.name + " into " + outDir.getFullPathName());

        if (sheetPath.isNotEmpty())
            previews.emplace_back (entry.name, std::move (jpeg));
    }

    if (sheetPath.isNotEmpty() && ! writePng (makeContactSheet (previews), cwd.getChildFile (sheetPath)))
        return failWith ("cannot write " + sheetPath);

    getContentColorImageCache().clear();
    std::cout << "gen_factory_presets: " << entries.size() << " presets in "
              << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << " ms" << std::endl;
    return 0;
}
