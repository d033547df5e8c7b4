#include "ContentCatalogue.h"

#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"

#include <iostream>
#include <malloc.h>
#include <thread>

/*
    gen_content_archive OUT.bin [--threads N] [--preview FOLDER]

    Draws every picture of the content archive and writes it (version 1) through a
    temporary file, so an interrupted build never leaves a truncated archive. With
    --preview the full-size pictures are also written as PNG files for inspection.
*/
namespace
{
    int failWith (const juce::String& message)
    {
        std::cerr << "gen_content_archive: " << message << std::endl;
        return 1;
    }

    /** Reads the written index back and checks that every thumbnail group lists its
        full-size group's names in the same order. */
    bool thumbnailsMatch (const juce::File& archive, juce::String& error)
    {
        setContentArchiveFile (archive);
        readContentArchiveIndex();
        bool ok = ! isContentArchiveDamaged();

        for (const auto& e : content::makeCatalogue())
            if (ok && e.thumbnailGroup.isNotEmpty()
                && getContentImageNames (e.group, false) != getContentImageNames (e.thumbnailGroup, true))
            {
                error = e.thumbnailGroup + " does not match " + e.group;
                ok = false;
            }

        setContentArchiveFile ({});
        return ok;
    }
}

int main (int argc, char* argv[])
{
    // The procedures allocate and free many picture-sized planes. Keep freed memory in
    // the heap instead of handing it back to the system: fresh pages cost a fault each,
    // which otherwise dominates the run.
    // One arena for all threads: the others are trimmed back to the system as their
    // planes are freed, so every new plane faulted its pages in again.
    mallopt (M_MMAP_THRESHOLD, 32 * 1024 * 1024);   // the largest value it accepts
    mallopt (M_TRIM_THRESHOLD, 1 << 30);
    mallopt (M_ARENA_MAX, 1);

    juce::ScopedJuceInitialiser_GUI juce;   // the codecs use the framework's image types
    juce::String out;
    juce::File preview;
    int threads = (int) std::max (1u, std::thread::hardware_concurrency());

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--threads" && i + 1 < argc)
            threads = std::max (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--preview" && i + 1 < argc)
            preview = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (out.isEmpty() && ! arg.startsWith ("--"))
            out = arg;
        else
            return failWith ("usage: gen_content_archive OUT.bin [--threads N] [--preview FOLDER]");
    }

    if (out.isEmpty())
        return failWith ("usage: gen_content_archive OUT.bin [--threads N] [--preview FOLDER]");

    if (preview != juce::File() && ! preview.createDirectory())
        return failWith ("cannot create " + preview.getFullPathName());

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    SxContentArchiveWriter writer (1);
    juce::String error;

    if (! content::buildArchive (writer, threads, error, preview))
        return failWith (error);

    if (! writer.writeTo (target))
        return failWith ("cannot write " + target.getFullPathName());

    if (! thumbnailsMatch (target, error))
    {
        target.deleteFile();
        return failWith (error);
    }

    std::cout << "archive: " << target.getFullPathName() << "\n"
              << "bytes: " << target.getSize() << "\n"
              << "ms: " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << std::endl;
    return 0;
}
