/*
 * Implements the print-check command, which measures every factory preset against a set of
 * photographs. It reads the photographs and shrinks them, opens the content archive, and builds
 * the preset list from the resource tables, where a preset folder can override each text. Each
 * preset is loaded into a fresh style and rendered over every photograph, with the random
 * generator reseeded before each render. Each render is measured for tones and structure and kept
 * as a thumbnail. Afterwards, every pair of thumbnails is compared, the per-photo table and
 * contact sheets are written, and summary counts across all presets are printed.
 */
#include "SxToolCommon.h"
#include "SxPrintMeasures.h"

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentImageCache.h"
#include "core/resources/SxContentShapes.h"
#include "core/resources/SxResourceTables.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/StyleRenderSession.h"

#include <algorithm>
#include <cmath>
#include <map>

/*
    print-check IN... --out DIR [--archive A.bin] [--size N] [--presets FOLDER] [--grain-mp N]

    Renders every factory preset over each photograph and measures what a print
    looks like: the black point (lightness of the darkest 1 % inside the frame: the
    border and the outer 3 % do not count), the white point (of the lightest 1 %), the
    structure similarity of the print to the photograph (the lowest over the inputs), the mean cast of the midtones (a*, b* of pixels with lightness
    25..75, and its change from the photograph), and how far each preset lies from
    the preset nearest to it (mean absolute RGB difference over all photographs, on
    renders shrunk to 192 pixels so grain does not count). Each preset is also rendered
    once over a 16:9 picture of N megapixels made from the first photograph (default 24;
    0 leaves it out) for the size and aspect of its grain in pixels, and each border is
    laid on a 2:3 and a 16:9 print for its distortion (the picture drawn nearest each
    print's shape, as a render takes it): the ratio of its side to its top thickness on
    the 16:9 print over the same on the 2:3 (1 when the stretch does not show). DIR receives one contact
    sheet per photograph and a table of every figure (print-check.tsv). --presets
    reads each preset's text from "NAME.pre" in FOLDER instead of the built-in tables
    (the generator's output), so a retuned set is measured without building again.
*/
namespace sxtool
{
    namespace
    {
        // Shared by the registration below and every usage error.
        const char* printCheckUsage = "print-check IN... --out DIR [--archive A.bin] [--size N] [--presets FOLDER] [--grain-mp N]";

        // Long side of the thumbnails used for distances, structure similarity and contact-sheet
        // cells.
        constexpr int distanceSide = 192;
        // Reseeded before each render, so every render starts from the same random sequence
        // whatever ran before it.
        constexpr int64_t renderSeed = 0x4F535452;

        struct Lab { double l, a, b; };

        // Inverts the sRGB transfer curve. For example, byte 128 gives c = 0.502, then ((0.502 +
        // 0.055) / 1.055)^2.4 ≈ 0.216.
        double linearOf (int byte)
        {
            const double c = byte / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        }

        /** sRGB bytes to CIE L*a*b* (D65) through a table of the 256 linear values. */
        Lab labOf (const SxPixel& p)
        {
            // Built once, on first use, as a function-local static.
            static const auto table = []
            {
                std::vector<double> t (256);

                for (int i = 0; i < 256; ++i)
                    t[(size_t) i] = linearOf (i);

                return t;
            }();

            const double r = table[p.r], g = table[p.g], b = table[p.b];
            // X and Z are divided by the D65 white, so white (1, 1, 1) maps to about 1 on every
            // axis, giving L* 100 and a* = b* = 0.
            const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
            const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
            // Above the threshold f is a cube root; below it, f is a line that meets the cube
            // root. Black gives f = 16/116, so L* = 0.
            auto f = [] (double t) { return t > 0.008856 ? std::cbrt (t) : 7.787 * t + 16.0 / 116.0; };
            const double fx = f (x), fy = f (y), fz = f (z);
            return { 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz) };
        }

        // black and white are L* values from 0 to 100; castA and castB are mean midtone a* and b*.
        struct Measures
        {
            double black = 0, white = 0, castA = 0, castB = 0;
        };

        /** The tones of a print; only where inside is set when it is given. */
        Measures measure (const SxImageRgbaBytes& image, const std::vector<uint8_t>* inside = nullptr)
        {
            // Bins of L* × 10, in steps of 0.1. For example, L* 53.27 rounds to bin 533.
            std::vector<int> histogram (1001, 0);
            double sumA = 0, sumB = 0;
            int64_t mid = 0, total = 0;

            for (int y = 0; y < image.height; ++y)
            {
                const auto* row = image.getLinePointer (y);

                for (int x = 0; x < image.width; ++x)
                {
                    // Skips pixels whose alpha is below 128. The mask is read row-major, so it
                    // must hold width × height entries.
                    if (row[x].a < 128 || (inside != nullptr && (*inside)[(size_t) y * (size_t) image.width + (size_t) x] == 0))
                        continue;

                    const auto lab = labOf (row[x]);
                    ++histogram[(size_t) std::clamp ((int) std::lround (lab.l * 10.0), 0, 1000)];
                    ++total;

                    // The midtone band includes both ends, 25 and 75.
                    if (lab.l >= 25.0 && lab.l <= 75.0)
                    {
                        sumA += lab.a;
                        sumB += lab.b;
                        ++mid;
                    }
                }
            }

            Measures m;

            // An image with no counted pixel measures all zeros.
            if (total == 0)
                return m;

            // Returns the first bin whose running count reaches ceil(fraction × total), and at
            // least 1. For example, with 1000 pixels, 0.01 stops at the 10th darkest pixel's bin
            // and 0.99 at the 990th.
            auto percentile = [&] (double fraction)
            {
                const auto wanted = (int64_t) std::ceil (fraction * (double) total);
                int64_t seen = 0;

                for (size_t i = 0; i < histogram.size(); ++i)
                    if ((seen += histogram[i]) >= std::max<int64_t> (1, wanted))
                        return (double) i / 10.0;

                return 100.0;
            };

            m.black = percentile (0.01);
            m.white = percentile (0.99);
            // The casts fall to 0 when no counted pixel lies in the midtone band.
            m.castA = mid > 0 ? sumA / (double) mid : 0.0;
            m.castB = mid > 0 ? sumB / (double) mid : 0.0;
            return m;
        }

        /** A copy shrunk so its long side is at most side pixels, by area averaging. */
        SxRetained<SxImageRgbaBytes> shrunk (const SxImageRgbaBytes& image, int side)
        {
            // A copy is always made, so the caller can change it without touching the source.
            auto copy = SxRetained<SxImageRgbaBytes>::adopt (image.createCopy());
            // fit is capped at 1, so images are never enlarged. For example, 640×480 with side 192
            // gives fit 0.3, and so 192×144.
            const double fit = std::min (1.0, (double) side / std::max (image.width, image.height));
            // Each side is kept at least 1 pixel.
            const int w = std::max (1, (int) std::lround (image.width * fit)), h = std::max (1, (int) std::lround (image.height * fit));

            if (w != image.width || h != image.height)
                copy->resize (w, h, 3);

            return copy;
        }

        double meanDifference (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
        {
            int64_t sum = 0;
            const size_t n = (size_t) a.width * (size_t) a.height;
            const auto* p = a.getLinePointer (0);
            const auto* q = b.getLinePointer (0);

            for (size_t i = 0; i < n; ++i)
                sum += std::abs (p[i].r - q[i].r) + std::abs (p[i].g - q[i].g) + std::abs (p[i].b - q[i].b);

            return (double) sum / (3.0 * (double) n);
        }

        // perInput, structure and small are indexed in photograph order. nearest starts huge, so
        // the first pair compared always replaces it.
        struct Preset
        {
            juce::String name, className, text, overlay, border;
            std::vector<Measures> perInput;
            std::vector<double> structure;
            printmeasures::GrainShape grain;
            double borderDistortion = 0;
            std::vector<SxRetained<SxImageRgbaBytes>> small;
            double nearest = 1.0e9;
            juce::String nearestName;
        };

        // Returns each preset named in the tables, with the table's class name and its text.
        std::vector<Preset> factoryPresets (const juce::File& folder)
        {
            std::vector<Preset> list;
            const std::pair<const char*, const SxResourceTableData*> tables[] =
            {
                { "Antique", &AntiquePresetResources::getTable() },
                { "Faded", &FadedPresetResources::getTable() },
                { "Patinelle", &PatinellePresetResources::getTable() },
            };

            // Entries come in pairs and only the second of each pair is read. A trailing unpaired
            // entry is skipped by the i + 1 bound.
            for (const auto& [className, table] : tables)
                for (int i = 0; i + 1 < table->numEntries; i += 2)
                {
                    Preset p;
                    // The preset name is the entry name without its last four characters.
                    p.name = juce::String (table->names[i + 1]).dropLastCharacters (4);
                    p.className = className;
                    p.text = juce::String::fromUTF8 (table->data[i + 1], table->sizes[i + 1]);

                    // A default File means no folder was given. A preset without its own file in
                    // the folder silently keeps the built-in text.
                    if (folder != juce::File() && folder.getChildFile (p.name + ".pre").existsAsFile())
                        p.text = folder.getChildFile (p.name + ".pre").loadFileAsString();

                    list.push_back (std::move (p));
                }

            return list;
        }

        /** Every preview of one photograph at a quarter of the render size, named. */
        juce::Image contactSheet (const std::vector<Preset>& presets, size_t input, const SxImageRgbaBytes& photo)
        {
            // Cell 0 holds the photograph and cells 1 onward the presets, ten to a row. For
            // example, 25 presets make 26 cells and so 3 rows.
            constexpr int columns = 10, label = 16, gap = 6;
            // Cell size comes from the first preset's thumbnail for this photograph. Every image
            // is scaled to fit that cell.
            const auto& first = *presets.front().small[input];
            const int cw = first.width, ch = first.height;
            const int cells = (int) presets.size() + 1;
            const int rows = (cells + columns - 1) / columns;
            juce::Image sheet (juce::Image::RGB, columns * (cw + gap) + gap, rows * (ch + label + gap) + gap, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff2b2b2e));
            g.setFont (11.0f);

            auto place = [&] (int i, const juce::Image& image, const juce::String& caption)
            {
                const int x = gap + (i % columns) * (cw + gap), y = gap + (i / columns) * (ch + label + gap);
                g.drawImage (image, x, y, cw, ch, 0, 0, image.getWidth(), image.getHeight());
                g.setColour (juce::Colour (0xffd8d8dc));
                g.drawText (caption, x, y + ch, cw, label, juce::Justification::centred);
            };

            place (0, shrunk (photo, distanceSide)->toJuceImage(), "(photograph)");

            for (size_t k = 0; k < presets.size(); ++k)
                place ((int) k + 1, presets[k].small[input]->toJuceImage(), presets[k].name);

            return sheet;
        }

        int printCheckCommand (const Args& a)
        {
            std::vector<juce::String> inputs;
            juce::String out, archive, presetFolder;
            // A 640-pixel long side and a 24-megapixel grain picture when no option is given.
            int size = 640, grainMegapixels = 24;

            for (size_t i = 0; i < a.size(); ++i)
            {
                // An option given as the last word, with no value, reaches the startsWith("--")
                // branch and gets the usage error.
                if (a[i] == "--out" && i + 1 < a.size())            out = a[++i];
                else if (a[i] == "--archive" && i + 1 < a.size())   archive = a[++i];
                else if (a[i] == "--presets" && i + 1 < a.size())   presetFolder = a[++i];
                else if (a[i] == "--size" && i + 1 < a.size())
                {
                    if (! parseInt (a[++i], size) || size < 64 || size > 8192)
                        return fail ("--size needs a whole number from 64 to 8192");
                }
                else if (a[i] == "--grain-mp" && i + 1 < a.size())
                {
                    if (! parseInt (a[++i], grainMegapixels) || grainMegapixels < 0 || grainMegapixels > 64)
                        return fail ("--grain-mp needs a whole number from 0 to 64");
                }
                else if (a[i].startsWith ("--"))
                    return fail (juce::String ("usage: ") + printCheckUsage);
                else
                    inputs.push_back (a[i]);
            }

            if (inputs.empty() || out.isEmpty())
                return fail (juce::String ("usage: ") + printCheckUsage);

            // A relative archive path resolves against the working directory. The default archive
            // sits beside the executable.
            const auto archiveFile = archive.isNotEmpty()
                ? juce::File::getCurrentWorkingDirectory().getChildFile (archive)
                : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle.bin");

            if (const auto error = openContentArchive (archiveFile.getFullPathName()); error.isNotEmpty())
                return fail (error);

            const auto outDir = juce::File::getCurrentWorkingDirectory().getChildFile (out);

            if (! outDir.createDirectory())
                return fail ("cannot create '" + out + "'");

            std::vector<SxRetained<SxImageRgbaBytes>> photos;
            std::vector<Measures> photoMeasures;

            for (const auto& path : inputs)
            {
                auto photo = loadImage (path);

                if (photo == nullptr || photo->isNull())
                    return fail ("cannot read image '" + path + "'");

                // Photographs are shrunk once, to the --size long side, and never enlarged. Their
                // own measures are the baseline for the shift columns.
                photos.push_back (shrunk (*photo, size));
                photoMeasures.push_back (measure (*photos.back()));
            }

            if (presetFolder.isNotEmpty() && ! juce::File::getCurrentWorkingDirectory().getChildFile (presetFolder).isDirectory())
                return fail ("no folder '" + presetFolder + "'");

            auto presets = factoryPresets (presetFolder.isEmpty() ? juce::File()
                                                                  : juce::File::getCurrentWorkingDirectory().getChildFile (presetFolder));

            // The list is empty only when the tables hold no entry pairs.
            if (presets.empty())
                return fail ("this build carries no factory presets");

            // The large 16:9 picture: the middle of the first photograph at that shape, enlarged.
            SxRetained<SxImageRgbaBytes> large;

            if (grainMegapixels > 0)
            {
                // Width and height come from area and shape. For example, 24 gives sqrt(24e6 × 16
                // / 9) ≈ 6532 wide, and 6532 × 9 / 16 = 3674 high.
                const int lw = (int) std::lround (std::sqrt (grainMegapixels * 1.0e6 * 16.0 / 9.0)), lh = lw * 9 / 16;
                // The first input is reloaded at full size, because photos[0] has already been
                // shrunk.
                auto first = loadImage (inputs.front());
                // Takes the largest centred 16:9 crop. For example, a 4000×3000 image gives cropH
                // = min(3000, 2250) = 2250, cropW = 4000 and top = 375.
                const float cropH = std::min ((float) first->height, (float) first->width * 9.0f / 16.0f);
                const float cropW = cropH * 16.0f / 9.0f;
                const float left = ((float) first->width - cropW) / 2, top = ((float) first->height - cropH) / 2;
                large = SxRetained<SxImageRgbaBytes>::adopt (new SxImageRgbaBytes (lw, lh));
                large->copyResampled (*first, { left, top, left + cropW, top + cropH }, { 0.0f, 0.0f, (float) lw, (float) lh }, 1);
            }

            // The timer covers rendering and measuring only, not loading or writing.
            const auto started = juce::Time::getMillisecondCounterHiRes();

            for (auto& p : presets)
            {
                seedRandomFloat (renderSeed);
                std::unique_ptr<EffectStyle> style (createEffectStyle (p.className));
                style->contrast = 0.0f;
                style->loadLegacySettings (splitLegacyPresetText (p.text));
                // Recorded after loading, for the table and the usage counts of overlays and
                // borders.
                p.overlay = style->backGroundFileName;
                p.border = style->borderFileName;
                // One session per preset is reused for every photograph and for the grain picture.
                StyleRenderSession session (*style);
                // The border picture a render of that size lays on the print: the one drawn
                // nearest the print's shape.
                const auto borderFor = [&p] (int width, int height) -> const SxImageRgbaBytes*
                {
                    return p.border.isNotEmpty() ? loadContentImageCached (contentGroupForShape (EffectStyle::borderGroup, p.border, width, height), p.border)
                                                 : nullptr;
                };

                for (size_t k = 0; k < photos.size(); ++k)
                {
                    auto& photo = photos[k];
                    seedRandomFloat (renderSeed);
                    // Scale is the long side over 1024. For example, 640 gives 0.625.
                    const float scale = (float) std::max (photo->width, photo->height) / 1024.0f;
                    auto result = session.render (photo.get(), scale);

                    // A failed render ends the whole command before any sheet or table is written.
                    if (result == nullptr)
                        return fail ("nothing rendered for " + p.name);

                    // borderFor returns null for a preset without a border, and insideFrame
                    // receives that null.
                    const auto inside = printmeasures::insideFrame (borderFor (result->width, result->height), result->width, result->height);
                    p.perInput.push_back (measure (*result, &inside));
                    p.small.push_back (shrunk (*result, distanceSide));
                    // Both sides are compared as 192-pixel thumbnails, so structure is judged at
                    // the same scale for every photograph.
                    p.structure.push_back (structureSimilarity (*p.small.back(), *shrunk (*photo, distanceSide)));
                }

                // The grain render is skipped when --grain-mp is 0. If it fails, grain keeps its
                // default.
                if (large != nullptr)
                {
                    seedRandomFloat (renderSeed);

                    if (auto result = session.render (large.get(), (float) large->width / 1024.0f))
                        p.grain = printmeasures::grainShape (*result);
                }

                // Uses a 2:3 print (1000×1500) and a 16:9 print (1600×900). Both border pictures
                // are needed. Without a border, distortion stays 0 and the preset's summary line
                // omits it.
                if (const auto* tall = borderFor (1000, 1500), * wideBorder = borderFor (1600, 900); tall != nullptr && wideBorder != nullptr)
                {
                    const double portrait = printmeasures::borderSideRatio (*tall, 1000, 1500);
                    const double wide = printmeasures::borderSideRatio (*wideBorder, 1600, 900);
                    p.borderDistortion = portrait > 0 && wide > 0 ? wide / portrait : 0.0;
                }
            }

            const auto renderMs = juce::Time::getMillisecondCounterHiRes() - started;

            // Every unordered pair is compared once, averaged over all photographs. Both members
            // are updated, so each preset ends holding its closest other preset. A lone preset
            // keeps 1e9.
            for (size_t i = 0; i < presets.size(); ++i)
                for (size_t j = i + 1; j < presets.size(); ++j)
                {
                    double d = 0;

                    for (size_t k = 0; k < photos.size(); ++k)
                        d += meanDifference (*presets[i].small[k], *presets[j].small[k]);

                    d /= (double) photos.size();

                    if (d < presets[i].nearest) { presets[i].nearest = d; presets[i].nearestName = presets[j].name; }
                    if (d < presets[j].nearest) { presets[j].nearest = d; presets[j].nearestName = presets[i].name; }
                }

            juce::String table ("preset\tinput\tblack\twhite\tcast_a\tcast_b\tshift_a\tshift_b\tstructure\tgrain_size\tgrain_aspect\tborder_distortion\toverlay\tborder\n");
            std::vector<double> medians;
            int darkEnough = 0, cold = 0, closePairs = 0, structureLost = 0;
            double grainSizeMax = 0, grainAspectMax = 0, distortionMax = 0, structureMin = 1.0;
            double nearestMin = 1.0e9;
            std::map<juce::String, int> overlayUse, borderUse;
            // Formats with one decimal place.
            auto fixed = [] (double v) { return juce::String (v, 1); };

            for (const auto& p : presets)
            {
                std::vector<double> blacks;
                double castA = 0, castB = 0, worstA = 1.0e9, worstB = 1.0e9;
                double white = 0;

                for (size_t k = 0; k < photos.size(); ++k)
                {
                    const auto& m = p.perInput[k];
                    blacks.push_back (m.black);
                    white += m.white;
                    castA += m.castA;
                    castB += m.castB;
                    worstA = std::min (worstA, m.castA);
                    worstB = std::min (worstB, m.castB);
                    // One row per preset and photograph. The shift columns are the print's cast
                    // minus the photograph's cast.
                    table << p.name << "\t" << juce::File (inputs[k]).getFileName() << "\t" << fixed (m.black) << "\t" << fixed (m.white)
                          << "\t" << fixed (m.castA) << "\t" << fixed (m.castB) << "\t" << fixed (m.castA - photoMeasures[k].castA)
                          << "\t" << fixed (m.castB - photoMeasures[k].castB) << "\t" << juce::String (p.structure[k], 2)
                          << "\t" << juce::String (p.grain.size(), 2) << "\t" << juce::String (p.grain.aspect(), 2)
                          << "\t" << juce::String (p.borderDistortion, 2) << "\t" << p.overlay << "\t" << p.border << "\n";
                }

                std::sort (blacks.begin(), blacks.end());
                // For an even count this takes the upper middle. For example, 4 photographs pick
                // index 2 of the sorted blacks.
                const double black = blacks[blacks.size() / 2];
                const double n = (double) photos.size();
                medians.push_back (black);
                darkEnough += black <= 35.0 ? 1 : 0;
                // Green, teal, blue and purple all lie at negative a* or negative b*.
                const bool isCold = worstA < -6.0 || worstB < -6.0;
                cold += isCold ? 1 : 0;
                nearestMin = std::min (nearestMin, p.nearest);
                // Each preset of a close pair counts separately, so one close pair adds 2.
                closePairs += p.nearest < 12.0 ? 1 : 0;

                // Structure is the lowest value over the photographs.
                const double structure = *std::min_element (p.structure.begin(), p.structure.end());
                structureMin = std::min (structureMin, structure);
                structureLost += structure < 0.3 ? 1 : 0;
                grainSizeMax = std::max (grainSizeMax, p.grain.size());
                grainAspectMax = std::max (grainAspectMax, p.grain.aspect());
                distortionMax = std::max (distortionMax, p.borderDistortion);

                if (p.overlay.isNotEmpty()) ++overlayUse[p.overlay];
                if (p.border.isNotEmpty()) ++borderUse[p.border];

                // black is the median; white and the casts are means over the photographs.
                print (p.name, "black " + fixed (black) + " white " + fixed (white / n) + " cast_a " + fixed (castA / n)
                                 + " cast_b " + fixed (castB / n) + " structure " + juce::String (structure, 2)
                                 + " grain " + juce::String (p.grain.size(), 2) + " aspect " + juce::String (p.grain.aspect(), 2)
                                 + (p.borderDistortion > 0 ? " border " + juce::String (p.borderDistortion, 2) : juce::String())
                                 + " nearest " + fixed (p.nearest) + " (" + p.nearestName + ")"
                                 + (isCold ? " COLD" : ""));
            }

            // Only a strictly greater count replaces the leader, so a tie keeps the name that
            // sorts first in the map. An empty map gives "0 ()".
            auto mostUsed = [] (const std::map<juce::String, int>& use)
            {
                std::pair<juce::String, int> top;

                for (const auto& [name, count] : use)
                    if (count > top.second)
                        top = { name, count };

                return juce::String (top.second) + " (" + top.first + ")";
            };

            // Sorted so that black_median below is the median of the per-preset medians.
            std::sort (medians.begin(), medians.end());

            for (size_t k = 0; k < photos.size(); ++k)
            {
                // Sheets are numbered from 1, in input order.
                const auto file = outDir.getChildFile ("print-check-" + juce::String ((int) k + 1) + ".png");
                SxImageRgbaBytes sheet (contactSheet (presets, k, *photos[k]));

                if (! saveImage (sheet, file.getFullPathName()))
                    return fail ("cannot write '" + file.getFullPathName() + "'");
            }

            // The table is written after the sheets, so a failure here still leaves the sheets on
            // disk.
            if (! outDir.getChildFile ("print-check.tsv").replaceWithText (table))
                return fail ("cannot write the table into '" + out + "'");

            print ("presets", juce::String ((int) presets.size()));
            print ("inputs", juce::String ((int) photos.size()));
            print ("black_median", fixed (medians[medians.size() / 2]));
            print ("black_at_most_35", juce::String (darkEnough));
            print ("cold_casts", juce::String (cold));
            print ("structure_min", juce::String (structureMin, 2));
            print ("structure_below_0.3", juce::String (structureLost));

            if (large != nullptr)
            {
                print ("grain_picture", juce::String (large->width) + "x" + juce::String (large->height));
                print ("grain_size_max", juce::String (grainSizeMax, 2));
                print ("grain_aspect_max", juce::String (grainAspectMax, 2));
            }

            print ("border_distortion_max", juce::String (distortionMax, 2));
            print ("nearest_min", fixed (nearestMin));
            print ("nearest_below_12", juce::String (closePairs));
            print ("overlays_used", juce::String ((int) overlayUse.size()));
            print ("overlay_max_use", mostUsed (overlayUse));
            print ("borders_used", juce::String ((int) borderUse.size()));
            print ("border_max_use", mostUsed (borderUse));
            // Covers only the render-and-measure loop timed above.
            print ("ms", juce::String (renderMs, 0));
            return 0;
        }

        SxToolCommand printCheckCmd ("print-check", printCheckUsage, printCheckCommand);
    }
}
