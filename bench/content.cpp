/*
 * Times decoding pictures from the built archive beside the executable: the grain as an alpha
 * image, and the largest entry of each of two groups. BuiltArchive points the global archive at
 * Ostrelle.bin, reads its index before any load and clears the setting on destruction. A missing
 * entry stops the benchmark with an error instead of timing empty loops.
 */
#include <benchmark/benchmark.h>

#include "core/resources/SxContentArchive.h"

// Decoding the generated content beside the executable: the grain on every style render,
// an overlay and a border when the user picks or randomises them.
namespace
{
    struct BuiltArchive
    {
        BuiltArchive()
        {
            // The file beside the running executable, so the benchmark has to run from the folder
            // that holds Ostrelle.bin.
            setContentArchiveFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                       .getSiblingFile ("Ostrelle.bin"));
            readContentArchiveIndex();
        }

        ~BuiltArchive()   { setContentArchiveFile ({}); }
    };

    /** The entry of the group with the most bytes (the slowest to decode). */
    juce::String largestEntry (const juce::String& group)
    {
        juce::String name;
        // Starting at -1 lets the first entry win even at size 0. An absent or empty group leaves
        // the name empty.
        int largest = -1;

        for (const auto& g : getContentGroups())
            if (g.groupName == group)
                for (int j = 0; j < g.count; ++j)
                    if (g.sizes[(size_t) j] > largest)
                    {
                        largest = g.sizes[(size_t) j];
                        name = g.names[(size_t) j];
                    }

        return name;
    }
}

static void BM_DecodeGrain (benchmark::State& state)
{
    BuiltArchive archive;

    for (auto _ : state)
    {
        auto* grain = loadContentAlphaImage ("OstrelleSupport", "PatinelleGrain");

        if (grain == nullptr)
        {
            state.SkipWithError ("no PatinelleGrain in the archive");
            break;
        }

        // Each decoded image is released in its own iteration, so the loop holds one image at a
        // time.
        grain->release();
    }
}
BENCHMARK (BM_DecodeGrain)->Unit (benchmark::kMillisecond);

static void BM_DecodeLargest (benchmark::State& state)
{
    BuiltArchive archive;
    // Argument 0 measures the overlays group and argument 1 the borders group.
    const juce::String group = state.range (0) == 0 ? "Patinelle_Overlays" : "Patinelle_OldBorders";
    const auto name = largestEntry (group);

    for (auto _ : state)
    {
        auto* image = loadContentImage (group, name);

        if (image == nullptr)
        {
            state.SkipWithError ("no picture in the archive");
            break;
        }

        image->release();
    }

    // The label records which entry was decoded, since the entry is chosen at run time.
    state.SetLabel ((group + "/" + name).toStdString());
}
BENCHMARK (BM_DecodeLargest)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
