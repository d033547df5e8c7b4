/*
 * Times the content archive's read paths on a temporary archive that the fixture writes before any
 * timed loop: index parsing, lookup of a small and a large blob, and xorBytes over a 4 MiB buffer.
 * The fixture points the global archive file at the temporary file and clears that setting in its
 * destructor, so the fixture must outlive every read.
 */
#include <benchmark/benchmark.h>

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"

// An archive shaped like the shipped one: a few groups of textures, one of them large.
namespace
{
    struct ArchiveFixture
    {
        // juce::TemporaryFile removes the file when the fixture is destroyed.
        juce::TemporaryFile temp { ".bin" };

        ArchiveFixture()
        {
            SxContentArchiveWriter w (1);
            // Both blocks are zero-filled: 256 KiB per texture and 4 MiB for the one large entry.
            juce::MemoryBlock texture (256 * 1024, true), grain (4 * 1024 * 1024, true);

            // 4 groups of 50 give 200 textures, Group0 to Group3, named texture-000 to texture-049
            // through the three-digit padding.
            for (int g = 0; g < 4; ++g)
                for (int i = 0; i < 50; ++i)
                    w.addEntry ("Group" + juce::String (g), "texture-" + juce::String (i).paddedLeft ('0', 3) + ".png", texture);

            w.addEntry ("OstrelleSupport", "PatinelleGrain.png", grain);
            w.writeTo (temp.getFile());
            // Set only after writeTo, so every read sees the finished file.
            setContentArchiveFile (temp.getFile());
        }

        // An empty File resets the setting before the temporary file is removed.
        ~ArchiveFixture()   { setContentArchiveFile ({}); }
    };
}

static void BM_ReadIndex (benchmark::State& state)
{
    ArchiveFixture f;

    for (auto _ : state)
    {
        // Each iteration parses the index again; the Group3 count keeps its result in use.
        readContentArchiveIndex();
        benchmark::DoNotOptimize (getContentImageCount ("Group3"));
    }
}
BENCHMARK (BM_ReadIndex)->Unit (benchmark::kMicrosecond);

static void BM_ReadBlob (benchmark::State& state)
{
    ArchiveFixture f;
    // Argument 0 picks the last 256 KiB texture and argument 1 the 4 MiB entry.
    const juce::String name = state.range (0) == 0 ? "texture-049" : "PatinelleGrain";
    const juce::String group = state.range (0) == 0 ? "Group3" : "OstrelleSupport";
    SxContentBytes data;
    int size = 0;

    for (auto _ : state)
    {
        readContentBlob (group, name, data, size);
        benchmark::DoNotOptimize (data.get());
    }

    // size holds what the last readContentBlob call reported, so the throughput is that entry's
    // size per iteration.
    state.SetBytesProcessed ((int64_t) state.iterations() * size);
}
BENCHMARK (BM_ReadBlob)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

static void BM_XorBytes (benchmark::State& state)
{
    // 4 MiB, every byte 7.
    std::vector<uint8_t> bytes ((size_t) state.range (0), 7);

    for (auto _ : state)
    {
        xorBytes (sxContentScrambleKey, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * state.range (0));
}
BENCHMARK (BM_XorBytes)->Arg (4 * 1024 * 1024)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
