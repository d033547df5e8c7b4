/*
 * Registers the segmentation subcommands, each as a lambda that checks its arguments and returns
 * fail(...) on the first problem or 0 on success. Most of them follow the same path: load the
 * input with loadImage, run one algorithm inside timed, write the changed image with saveImage,
 * then report results as key/value lines through print. superpixels and segment-graph seed their
 * random sources from --seed before the algorithm runs, so two runs with the same seed draw the
 * same random sequence. relabel and adler32 take no image: relabel reads a label grid from the
 * arguments, and adler32 streams a file in 64 KiB pieces.
 */
#include "SxToolCommon.h"

#include "algorithms/segmentation/SxGraphSegmentation.h"
#include "algorithms/segmentation/SxLabelMaps.h"
#include "algorithms/segmentation/SxRegionMap.h"
#include "algorithms/segmentation/SxSeeds.h"
#include "algorithms/segmentation/SxSlic.h"
#include "core/util/SxRandom.h"

#include <algorithm>
#include <cstdlib>
#include <set>

/*  Subcommands of the segmentation family: superpixels, region maps, relabelling and
    the Adler-32 checksum. */
namespace sxtool
{
    namespace
    {
        // Shared by the usage line and every usage failure below, so the two always match.
        const char* superpixelsUsage = "superpixels slic|seeds|seeds-mean IN.png OUT.png COUNT [--iterations N] [--seed N] "
                                       "[--bins N] [--random-colours]";

        const SxToolCommand superpixels ("superpixels", superpixelsUsage, [] (const Args& a)
        {
            // These defaults apply when an option is absent: 4 iterations, seed 1 and 5 bins.
            int count = 0, iterations = 4, seed = 1, bins = 5;
            bool randomColours = false;

            // a[0] to a[3] are the method, input, output and COUNT, so fewer than four arguments,
            // or a COUNT that does not parse, goes straight to usage.
            if (a.size() < 4 || ! parseInt (a[3], count))
                return fail (juce::String ("usage: ") + superpixelsUsage);

            // A valued option takes its value by the extra ++i. A value that does not parse, a
            // missing value or bins outside 1..64 falls through to the usage failure; for example,
            // "--bins 70" parses but fails the range check.
            for (size_t i = 4; i < a.size(); ++i)
            {
                if (a[i] == "--random-colours")
                    randomColours = true;
                else if (i + 1 < a.size() && a[i] == "--iterations" && parseInt (a[i + 1], iterations))
                    ++i;
                else if (i + 1 < a.size() && a[i] == "--seed" && parseInt (a[i + 1], seed))
                    ++i;
                else if (i + 1 < a.size() && a[i] == "--bins" && parseInt (a[i + 1], bins) && bins >= 1 && bins <= 64)
                    ++i;
                else
                    return fail (juce::String ("usage: ") + superpixelsUsage);
            }

            // The method is checked only after the options, so a bad option reports usage even
            // when the method is also unknown.
            const auto method = a[0];

            if (method != "slic" && method != "seeds" && method != "seeds-mean")
                return fail ("unknown method '" + method + "' (slic|seeds|seeds-mean)");

            if (count < 1)
                return fail ("COUNT must be at least 1");

            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            bool ok = false;
            int superpixelCount = 0;
            // Both std::rand and seedRandomFloat are seeded from the same value before any
            // algorithm runs.
            std::srand ((unsigned) seed);
            seedRandomFloat (seed);

            timed ([&]
            {
                if (method == "slic")
                {
                    SLIC slic;
                    // paintRandomSuperpixels both paints the image and writes the superpixel count
                    // through the pointer.
                    ok = paintRandomSuperpixels (slic, *image, count, &superpixelCount);
                }
                else if (method == "seeds")
                {
                    // If initialize returns false, nothing is iterated or painted, and the command
                    // reports the image as too small.
                    SEEDSRevised seeds (*image, count, bins, 1, 0.1f);
                    ok = seeds.initialize();

                    if (ok)
                    {
                        seeds.iterate (iterations);
                        // Labels are renumbered in scan order before they are counted and painted.
                        relabelByFirstAppearance (seeds.getLabels(), image->height, image->width);
                        superpixelCount = (int) countLabels (seeds.getLabels(), image->height, image->width);
                        // Plain seeds always paints random colours, so --random-colours only
                        // changes the seeds-mean result.
                        paintRandomLabelColours (seeds.getLabels(), image.get());
                    }
                }
                else
                {
                    SEEDSRevisedMeanPixels seeds (*image, count, bins, 1, 0.1f, 0.25f);
                    ok = seeds.initialize();

                    if (ok)
                    {
                        seeds.iterate (iterations);
                        relabelByFirstAppearance (seeds.getLabels(), image->height, image->width);
                        superpixelCount = (int) countLabels (seeds.getLabels(), image->height, image->width);

                        // seeds-mean paints each label with its mean colour unless
                        // --random-colours is given.
                        if (randomColours)
                            paintRandomLabelColours (seeds.getLabels(), image.get());
                        else
                            paintMeanLabelColours (seeds.getLabels(), image.get());
                    }
                }
            });

            // ok is false when initialize or paintRandomSuperpixels failed; in that case the
            // output file is never written.
            if (! ok)
                return fail ("the image is too small for superpixels");

            if (! saveImage (*image, a[2]))
                return fail ("cannot write '" + a[2] + "'");

            print ("method", method);
            print ("superpixels", juce::String (superpixelCount));
            return 0;
        });

        //==============================================================================
        const SxToolCommand regionMap ("region-map", "region-map IN.png", [] (const Args& a)
        {
            // The input is a label image, and nothing is written back.
            if (a.size() != 1)
                return fail ("usage: region-map IN.png");

            auto labels = loadImage (a[0]);

            if (labels == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            RegionMap map;
            timed ([&] { buildRegionsFromLabelImage (*labels, map); });

            size_t entries = 0, largest = 0;

            // Each region's neighbour list size is added to entries. When two regions list each
            // other, the division by two counts that pair once: two touching regions give 2
            // entries and 1 adjacent pair.
            for (const int id : map.ids)
            {
                entries += map.getNeighbours (id).size();
                // largest keeps the highest pixel count seen across all regions.
                largest = std::max (largest, map.findRegion (id)->pixels.size());
            }

            print ("regions", juce::String ((int) map.ids.size()));
            print ("adjacent-pairs", juce::String ((juce::int64) entries / 2));
            print ("neighbour-entries", juce::String ((juce::int64) entries));
            print ("largest-region", juce::String ((juce::int64) largest));
            return 0;
        });

        //==============================================================================
        const SxToolCommand relabel ("relabel", "relabel W H LABELS... (W x H labels >= 0, row by row)", [] (const Args& a)
        {
            int w = 0, h = 0;

            // W*H is computed in 64 bits so that large sizes cannot overflow before being compared
            // with the number of labels given; "relabel 2 2 a b c d" needs exactly four labels.
            if (a.size() < 2 || ! parseInt (a[0], w) || ! parseInt (a[1], h) || w < 1 || h < 1
                || (juce::int64) w * h != (juce::int64) a.size() - 2)
                return fail ("usage: relabel W H LABELS... (W x H labels >= 0, row by row)");

            std::vector<int> values;
            std::vector<int*> rows;

            for (size_t i = 2; i < a.size(); ++i)
            {
                int v = 0;

                // Labels index a table as large as the largest label.
                if (! parseInt (a[i], v) || v < 0 || v > 1 << 24)
                    return fail ("labels must be whole numbers 0..16777216");

                // values is filled completely before any row pointer is taken, so later pushes
                // cannot move the storage under those pointers.
                values.push_back (v);
            }

            // Row y points at values[y*w], giving the h-by-w row array the label helpers take.
            for (int y = 0; y < h; ++y)
                rows.push_back (values.data() + (size_t) y * (size_t) w);

            // The count is taken before relabelling. Labels "7 3 7" give a count of 2, and the
            // printed labels are the renumbered values written in place through rows.
            const unsigned before = countLabels (rows.data(), h, w);
            relabelByFirstAppearance (rows.data(), h, w);

            juce::StringArray text;

            for (int v : values)
                text.add (juce::String (v));

            print ("labels", text.joinIntoString (" "));
            print ("count", juce::String ((int) before));
            return 0;
        });

        //==============================================================================
        const SxToolCommand adler32 ("adler32", "adler32 FILE", [] (const Args& a)
        {
            if (a.size() != 1)
                return fail ("usage: adler32 FILE");

            // A relative path is resolved against the current working directory.
            juce::FileInputStream in (juce::File::getCurrentWorkingDirectory().getChildFile (a[0]));

            if (! in.openedOk())
                return fail ("cannot read '" + a[0] + "'");

            // Chained over pieces, as a caller reading a stream would.
            std::vector<uint8_t> buffer (65536);
            // Adler-32 starts from 1. An empty file never enters the update, so it prints bytes 0
            // and checksum 00000001.
            unsigned adler = 1;
            juce::int64 total = 0;

            for (;;)
            {
                // A read of zero or fewer bytes ends the loop, whether at end of file or on a read
                // failure.
                const int n = in.read (buffer.data(), (int) buffer.size());

                if (n <= 0)
                    break;

                // Each piece continues from the previous checksum, so the result covers the whole
                // file.
                adler = adler32Update (adler, buffer.data(), (unsigned) n, false);
                total += n;
            }

            print ("bytes", juce::String (total));
            // Padded to eight hex digits so small checksums keep a fixed width.
            print ("adler32", juce::String::toHexString ((juce::int64) adler).paddedLeft ('0', 8));
            return 0;
        });
        //==============================================================================
        const char* segmentGraphUsage = "segment-graph IN.png OUT.png SIGMA K MIN [--palette R,G,B ...] [--seed N]";

        const SxToolCommand segmentGraph ("segment-graph", segmentGraphUsage, [] (const Args& a)
        {
            // These three have no initial value, but every path that uses them has set them
            // through parseFloat first.
            float sigma, k, minSize;
            std::vector<SxPixel> palette;
            int seed = 1;

            if (a.size() < 5 || ! parseFloat (a[2], sigma) || ! parseFloat (a[3], k) || ! parseFloat (a[4], minSize))
                return fail (juce::String ("usage: ") + segmentGraphUsage);

            // --seed takes the next argument. --palette is only a marker and is skipped. Any other
            // argument must be an R,G,B triple with each part in 0..255, and it becomes an opaque
            // palette colour. So "--palette 255,0,0 0,0,255" gives two colours, and the triples
            // would work without the marker too.
            for (size_t i = 5; i < a.size(); ++i)
            {
                std::vector<int> c;

                if (a[i] == "--seed" && i + 1 < a.size() && parseInt (a[i + 1], seed))
                    ++i;
                else if (a[i] == "--palette")
                    continue;
                else if (parseIntList (a[i], 3, c) && std::all_of (c.begin(), c.end(), [] (int v) { return v >= 0 && v <= 255; }))
                    palette.push_back ({ 255, (uint8_t) c[0], (uint8_t) c[1], (uint8_t) c[2] });
                else
                    return fail (juce::String ("usage: ") + segmentGraphUsage);
            }

            auto image = loadImage (a[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            int components = 0;
            // The shared random source is seeded before segmentation.
            setSharedRandomSeed (seed);

            timed ([&]
            {
                // With no palette given, components are painted in their mean colours; otherwise
                // they are painted from the palette.
                if (palette.empty())
                    segmentImageMeanColours (*image, sigma, k, minSize, &components);
                else
                    segmentImagePaletteColours (*image, sigma, k, minSize, palette, &components);
            });

            if (! saveImage (*image, a[1]))
                return fail ("cannot write '" + a[1] + "'");

            print ("components", juce::String (components));
            return 0;
        });

        const SxToolCommand segmentWatershedCommand ("segment-watershed", "segment-watershed IN.png OUT.png BLUR", [] (const Args& a)
        {
            float blur;

            // BLUR must parse as a number, and exactly three arguments are allowed.
            if (a.size() != 3 || ! parseFloat (a[2], blur))
                return fail ("usage: segment-watershed IN.png OUT.png BLUR");

            auto image = loadImage (a[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            bool ok = false;
            timed ([&] { ok = segmentWatershed (*image, blur); });

            // A false result from segmentWatershed leaves no output file.
            if (! ok)
                return fail ("the watershed failed");

            if (! saveImage (*image, a[1]))
                return fail ("cannot write '" + a[1] + "'");

            // On success the saved image's dimensions are reported.
            print ("width", juce::String (image->width));
            print ("height", juce::String (image->height));
            return 0;
        });
    }
}
