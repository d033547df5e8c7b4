/*
 * Checks the content archive the build places beside the test executable. UseBuiltArchive points
 * the global archive setting at that file and reads its index, then clears the setting on
 * destruction, so each test creates one before loading. Images come through loadContentImage and
 * loadContentAlphaImage into unique_ptrs whose deleter calls release. The tests cover group and
 * name listings, thumbnail size and aspect, the alpha layout and tone of borders, border sides
 * across print shapes, grain neutrality, and that every picture is distinct and textured.
 */
#include <gtest/gtest.h>

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentShapes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

// Checks the content archive the build generates beside the executables, read through
// the same reader the application uses.
namespace
{
    juce::File builtArchive()
    {
        // The archive is looked up next to the running executable, not in the working folder.
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Ostrelle.bin");
    }

    struct UseBuiltArchive
    {
        UseBuiltArchive()
        {
            // The file must be set before its index is read.
            setContentArchiveFile (builtArchive());
            readContentArchiveIndex();
        }

        // An empty File clears the setting, so later tests do not read the archive by accident.
        ~UseBuiltArchive()  { setContentArchiveFile ({}); }
    };

    using RgbaPtr = std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)>;
    using GreyPtr = std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)>;

    RgbaPtr loadColour (const juce::String& group, const juce::String& name)
    {
        // The deleter skips null, so a failed load becomes a null pointer that tests compare with
        // nullptr.
        return RgbaPtr (loadContentImage (group, name), [] (SxImageRgbaBytes* i) { if (i != nullptr) i->release(); });
    }

    GreyPtr loadGrey (const juce::String& group, const juce::String& name)
    {
        return GreyPtr (loadContentAlphaImage (group, name), [] (SxImageAlphaByte* i) { if (i != nullptr) i->release(); });
    }

    /** Deviation of the grey level, and the mean second difference along rows: a flat
        picture has neither, a smooth gradient no second difference. */
    void measureTexture (const SxImageRgbaBytes& image, double& deviation, double& roughness)
    {
        // sum and squares give the variance as mean of squares minus squared mean; bends sums
        // |g(x−1) − 2g(x) + g(x+1)|, which is zero on any straight ramp.
        double sum = 0.0, squares = 0.0, bends = 0.0;
        int64_t n = 0, nb = 0;

        // Every second row halves the work; x runs from 1 to width − 2, so both neighbours exist.
        for (int y = 0; y < image.height; y += 2)
        {
            const auto* line = image.getLinePointer (y);
            auto grey = [line] (int x) { return (line[x].r + line[x].g + line[x].b) / 3.0; };

            for (int x = 1; x + 1 < image.width; ++x)
            {
                const double v = grey (x);
                sum += v;
                squares += v * v;
                ++n;
                bends += std::abs (grey (x - 1) - 2.0 * v + grey (x + 1));
                ++nb;
            }
        }

        const double mean = sum / (double) n;
        // max with 0 absorbs a tiny negative from rounding; for greys 10, 20, 30 the mean is 20,
        // the mean square 466.67 and the deviation about 8.16, while the bend 10 − 40 + 30 is 0.
        deviation = std::sqrt (std::max (0.0, squares / (double) n - mean * mean));
        roughness = bends / (double) nb;
    }

    // The two arrays are parallel: entry g of one is the thumbnail group of entry g of the other.
    const char* const fullGroups[] = { "Patinelle_Overlays", "Patinelle_OldBorders", "ScrapbookPapers" };
    const char* const thumbnailGroups[] = { "Patinelle_Thumbnail_Overlays", "Patinelle_Thumbnail_OldBorders", "Thumbnail_ScrapbookPapers" };
}

TEST (GeneratedArchive, HoldsEveryGroupAndNameThePartsRead)
{
    ASSERT_TRUE (builtArchive().existsAsFile()) << "build the content_archive target first";
    UseBuiltArchive use;
    ASSERT_FALSE (isContentArchiveDamaged());
    EXPECT_EQ (getContentArchiveVersion(), 1);

    EXPECT_GE (getContentImageCount ("Patinelle_Overlays"), 16);
    EXPECT_GE (getContentImageCount ("Patinelle_OldBorders"), 14);

    const std::pair<const char*, const char*> required[] =
    {
        { "Patinelle_Overlays", "grunge-02" },       { "OstrelleSupport", "PatinelleGrain" },
        { "Oil_Effect_General", "Canvas" },          { "Oil_Effect_General", "Fibers" },
        { "Generic_Shared_Content", "Newsprint_t" }, { "General_Tindral_Content", "GrainF_t" },
        { "General_Tindral_Content", "Gouche1" },    { "General_Tindral_Content", "Gouche4" },
        { "General_Tindral_Content", "Realism-1" },  { "General_Tindral_Content", "Realism-4" },
        { "ScrapbookPapers", "sketch00" },           { "Thumbnail_ScrapbookPapers", "sketch00" },
    };

    for (const auto& [group, name] : required)
    {
        auto grey = loadGrey (group, name);
        EXPECT_NE (grey, nullptr) << group << " / " << name;
    }

    for (int i = 1; i <= 4; ++i)
    {
        EXPECT_NE (loadGrey ("General_Tindral_Content", "Gouche" + juce::String (i)), nullptr);
        EXPECT_NE (loadGrey ("General_Tindral_Content", "Realism-" + juce::String (i)), nullptr);
    }

    // Thumbnail groups list the same names in the same order, without extensions, and
    // show the whole picture at 136 pixels on the long side with its aspect and alpha.
    for (size_t g = 0; g < 3; ++g)
    {
        const auto full = getContentImageNames (fullGroups[g], false);
        const auto withExtension = getContentImageNames (fullGroups[g], true);
        // Full names without extension equal thumbnail names with extension, so thumbnails are
        // stored without one.
        ASSERT_EQ (full, getContentImageNames (thumbnailGroups[g], true)) << thumbnailGroups[g];

        for (size_t j = 0; j < full.size(); ++j)
        {
            EXPECT_NE (withExtension[j], full[j]) << "full-size names keep their extension";
            auto big = loadColour (fullGroups[g], full[j]);
            auto thumb = loadColour (thumbnailGroups[g], full[j]);
            ASSERT_NE (big, nullptr);
            ASSERT_NE (thumb, nullptr);
            // The long side is 136 pixels, and the aspect matches the full picture within 0.02.
            EXPECT_EQ (std::max (thumb->width, thumb->height), 136) << full[j];
            EXPECT_NEAR ((double) thumb->width / thumb->height, (double) big->width / big->height, 0.02) << full[j];

            // Only the borders group (index 1) has a transparent corner and an opaque centre.
            if (g == 1)
            {
                EXPECT_EQ (thumb->getPixel (0, 0).a, 0) << full[j];
                EXPECT_EQ (thumb->getPixel (thumb->width / 2, thumb->height / 2).a, 255) << full[j];
            }
        }
    }
}

TEST (GeneratedArchive, BordersAreOpaquePaperInsideASoftTransparentEdge)
{
    UseBuiltArchive use;
    const juce::String first ("Patinelle_OldBorders");
    const auto names = getContentImageNames (first, false);
    ASSERT_FALSE (names.empty());

    // Every border is drawn in every shape too, under the same names, at the first
    // picture's long side.
    std::vector<std::pair<juce::String, double>> groups { { first, 1.0 } };

    for (const auto& shape : sxContentShapes)
    {
        // A shape's group is the base name plus its suffix, with across / down as its aspect.
        groups.emplace_back (first + shape.suffix, (double) shape.across / shape.down);
        EXPECT_EQ (getContentImageNames (groups.back().first, false), names) << groups.back().first;
    }

    for (const auto& [group, aspect] : groups)
    {
        for (const auto& name : names)
        {
            auto border = loadColour (group, name);
            ASSERT_NE (border, nullptr) << group << " / " << name;
            EXPECT_EQ (std::max (border->width, border->height), 1800) << group << " / " << name;
            EXPECT_NEAR ((double) border->width / border->height, aspect, 0.01) << group << " / " << name;
            int64_t transparent = 0, opaque = 0, between = 0, greySum = 0;

            for (int y = 0; y < border->height; ++y)
                for (int x = 0; x < border->width; ++x)
                {
                    const auto p = border->getLinePointer (y)[x];
                    (p.a == 0 ? transparent : p.a == 255 ? opaque : between)++;

                    // Tone is averaged over opaque pixels only, so the transparent edge does not
                    // darken it.
                    if (p.a == 255)
                        greySum += (p.r + p.g + p.b) / 3;
                }

            const auto total = (double) border->width * border->height;
            EXPECT_GT (transparent, 0) << name;
            EXPECT_GT (between, 0) << name;
            EXPECT_GT (opaque / total, 0.75) << name << ": the photograph lies on most of the picture";
            EXPECT_EQ (border->getPixel (border->width / 2, border->height / 2).a, 255) << name;

            // The paper's own tone lies between mid-grey and light.
            const double tone = (double) greySum / (double) opaque;
            EXPECT_GT (tone, 110.0) << name;
            EXPECT_LT (tone, 230.0) << name;
        }
    }
}

namespace
{
    /** The median run of clear pixels (alpha below 128) inwards from the left edge along
        the middle half of the rows, and from the top along the middle half of the columns. */
    std::pair<double, double> clearEdgeRuns (const SxImageRgbaBytes& picture)
    {
        // The vector is taken by value and sorted; index size / 2 picks the upper middle when the
        // count is even.
        auto median = [] (std::vector<int> runs) { std::sort (runs.begin(), runs.end()); return (double) runs[runs.size() / 2]; };
        std::vector<int> left, top;

        // Rows from a quarter to three quarters of the height; a run stops at half the width, so a
        // fully clear row reads as width / 2.
        for (int y = picture.height / 4; y < picture.height * 3 / 4; ++y)
        {
            int x = 0;
            while (x < picture.width / 2 && picture.getPixel (x, y).a < 128) ++x;
            left.push_back (x);
        }

        for (int x = picture.width / 4; x < picture.width * 3 / 4; ++x)
        {
            int y = 0;
            while (y < picture.height / 2 && picture.getPixel (x, y).a < 128) ++y;
            top.push_back (y);
        }

        return { median (left), median (top) };
    }
}

// A border laid on a tall and on a wide print keeps its sides' proportion: the picture each
// print takes (the shape nearest it) is stretched over it a little at most.
TEST (GeneratedArchive, BordersKeepTheirSidesFromTallToWidePrints)
{
    UseBuiltArchive use;
    const juce::String group ("Patinelle_OldBorders");

    for (const auto& name : getContentImageNames (group, false))
    {
        // Left thickness over top thickness on a print of width x height.
        auto sideRatio = [&] (int width, int height)
        {
            // contentGroupForShape picks the group drawn for a print of this width and height.
            auto picture = loadColour (contentGroupForShape (group, name, width, height), name);
            EXPECT_NE (picture, nullptr) << name;

            if (picture == nullptr)
                return 0.0;

            const auto [left, top] = clearEdgeRuns (*picture);
            EXPECT_GT (left, 0.0) << name;
            EXPECT_GT (top, 0.0) << name;
            // Runs are rescaled from picture to print pixels: a 1200 by 1800 picture with left and
            // top runs of 60 on a 1000 by 1500 print gives 50 / 50 = 1.0.
            return top > 0 ? (left * width / picture->width) / (top * height / picture->height) : 0.0;
        };

        // A 2:3 tall print and a 16:9 wide print must have side ratios within a factor of 1.3 of
        // each other.
        const double tall = sideRatio (1000, 1500), wide = sideRatio (1600, 900);
        ASSERT_GT (tall, 0.0) << name;
        EXPECT_LE (std::max (wide / tall, tall / wide), 1.3) << name;
    }
}

TEST (GeneratedArchive, GrainIsNeutralAndEveryPictureShowsTexture)
{
    UseBuiltArchive use;
    auto grain = loadGrey ("OstrelleSupport", "PatinelleGrain");
    ASSERT_NE (grain, nullptr);
    EXPECT_EQ (grain->width, 1024);
    EXPECT_EQ (grain->height, 1024);
    double sum = 0.0;

    for (int y = 0; y < grain->height; ++y)
        for (int x = 0; x < grain->width; ++x)
            sum += grain->getLinePointer (y)[x];

    // Grain averages within 3 of 127, so laying it over a picture barely shifts its brightness.
    EXPECT_NEAR (sum / ((double) grain->width * grain->height), 127.0, 3.0);

    // Every picture of every group: decodable, textured (not flat, not a smooth
    // gradient), and no two alike.
    std::set<std::string> seen;

    for (const auto& group : getContentGroups())
        for (int j = 0; j < group.count; ++j)
        {
            const auto& name = group.names[(size_t) j];
            juce::MemoryBlock bytes;
            ASSERT_TRUE (loadContentData (group.groupName, name, bytes));
            // Raw encoded bytes go into the set; insert reports false for a repeat, so two
            // byte-identical entries fail.
            EXPECT_TRUE (seen.insert (std::string ((const char*) bytes.getData(), bytes.getSize())).second)
                << group.groupName << " / " << name << " repeats another entry";

            auto image = loadColour (group.groupName, name);
            ASSERT_NE (image, nullptr) << group.groupName << " / " << name;
            double deviation = 0.0, roughness = 0.0;
            measureTexture (*image, deviation, roughness);
            // Deviation above 1.5 rules out a flat picture, and roughness above 0.4 rules out a
            // smooth gradient.
            EXPECT_GT (deviation, 1.5) << group.groupName << " / " << name;
            EXPECT_GT (roughness, 0.4) << group.groupName << " / " << name;
        }
}
