// gen_ui_images OUTDIR [SIZE_TABLE]
//
// Draws every interface picture the size table lists into OUTDIR (NAME.png, or
// NAME.jpg for the table's JPEG rows), the application icon at its sizes and the
// entitlements text. The output depends on nothing but this program and the table,
// so two runs write identical bytes.

#include "UiArt.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace
{
    // One size-table line: the stored pixel size, and the output file name, whose extension makes
    // writeImage choose JPEG or PNG.
    struct Row
    {
        int width = 0, height = 0;
        juce::String file;
    };

    // Reads "WIDTHxHEIGHT<tab>FILE" lines and skips blank lines and lines that start with '#'. The
    // first bad line stops the read, and the error gives its 1-based line number. For example,
    // "640x0\ta.png" fails because the height is 0, and "5000x10\ta.png" fails because each side
    // must be 1 to 4096. A table with no usable lines, including an empty or unreadable file, also
    // returns false. Rows pushed before a bad line stay in rows.
    bool readSizeTable (const juce::File& table, std::vector<Row>& rows, juce::String& error)
    {
        juce::StringArray lines;
        lines.addLines (table.loadFileAsString());

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i];
            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;

            const auto size = line.upToFirstOccurrenceOf ("\t", false, false);
            Row row;
            // Without a tab the file part is empty, so the check below rejects the line.
            row.file = line.fromFirstOccurrenceOf ("\t", false, false);
            // getIntValue gives 0 for text that is not a number. A size with no "x", such as
            // "640", gets width 640 and height 0, and the check rejects it.
            row.width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            row.height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();

            if (row.file.isEmpty() || row.width <= 0 || row.height <= 0 || row.width > 4096 || row.height > 4096)
            {
                error = table.getFileName() + " line " + juce::String (i + 1) + ": '" + line + "' is not WIDTHxHEIGHT<tab>FILE";
                return false;
            }
            rows.push_back (row);
        }

        if (rows.empty())
            error = table.getFullPathName() + " lists no picture";

        return ! rows.empty();
    }

    // A stem of "icon_" followed only by digits draws the application icon, square at the row's
    // width. For example, "icon_512.png" has the stem "icon_512" and calls drawAppIcon (512),
    // while "icon_big.png" goes to drawPicture like every other stem.
    juce::Image drawRow (const Row& row)
    {
        const auto stem = row.file.upToLastOccurrenceOf (".", false, false);

        if (stem.startsWith ("icon_") && stem.substring (5).containsOnly ("0123456789"))
            return UiArt::drawAppIcon (row.width);

        return UiArt::drawPicture (stem, row.width, row.height);
    }

    // Encodes the whole file in memory first, so the comparison below can run on the exact bytes.
    // Returns false when encoding or writing fails.
    bool writeImage (const juce::Image& image, const juce::File& file)
    {
        juce::MemoryOutputStream bytes;

        if (file.hasFileExtension ("jpg"))
        {
            // JPEG has no alpha channel, so the picture is converted to RGB before it is encoded
            // at quality 0.92.
            juce::JPEGImageFormat jpeg;
            jpeg.setQuality (0.92f);
            if (! jpeg.writeImageToStream (image.convertedToFormat (juce::Image::RGB), bytes))
                return false;
        }
        else
        {
            juce::PNGImageFormat png;
            if (! png.writeImageToStream (image, bytes))
                return false;
        }

        // Rewrite only what changed, so the embedding step sees stable files.
        if (file.existsAsFile() && file.getSize() == (juce::int64) bytes.getDataSize())
        {
            juce::MemoryBlock old;
            // Loads the old file only when its size already matches. When the bytes are the same,
            // the file is left untouched.
            if (file.loadFileAsData (old) && old == bytes.getMemoryBlock())
                return true;
        }
        return file.replaceWithData (bytes.getData(), bytes.getDataSize());
    }

    // An application-sandbox entitlements property list, exactly 369 bytes.
    const char* const entitlements =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>com.apple.security.app-sandbox</key>\n"
        "\t<true />\n"
        "\t<key>com.apple.security.files.user-selected.read-write</key>\n"
        "\t<true />\n"
        "\t<key>com.apple.security.network.client</key>\n"
        "\t<true />\n"
        "</dict>\n"
        "</plist>\n";
}

// Exit codes: 2 for wrong arguments and 1 for any failure. The steps run in order: read the table,
// create the directory, write the entitlements, then draw the pictures.
int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: gen_ui_images OUTDIR [SIZE_TABLE]" << std::endl;
        return 2;
    }

    // Relative paths resolve against the working directory. Without a second argument, the table
    // path is the OSTRELLE_UI_SIZE_TABLE value fixed at build time.
    const juce::File outDir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File table (argc == 3 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                      : juce::File (OSTRELLE_UI_SIZE_TABLE));

    std::vector<Row> rows;
    juce::String error;

    if (! readSizeTable (table, rows, error))
    {
        std::cerr << "gen_ui_images: " << error << std::endl;
        return 1;
    }

    if (! outDir.createDirectory())
    {
        std::cerr << "gen_ui_images: cannot create " << outDir.getFullPathName() << std::endl;
        return 1;
    }

    const juce::String plist (entitlements);
    // The length check must pass before anything is written. A text of any other length counts as
    // a write failure and ends the run before any picture is drawn.
    if (plist.getNumBytesAsUTF8() != 369
        || ! outDir.getChildFile ("Ostrelle.entitlements").replaceWithData (plist.toRawUTF8(), plist.getNumBytesAsUTF8()))
    {
        std::cerr << "gen_ui_images: cannot write the 369-byte entitlements" << std::endl;
        return 1;
    }

    // Every picture is independent: draw them on a few threads; the bytes do not depend
    // on which thread drew them.
    const bool timing = juce::SystemStats::getEnvironmentVariable ("OSTRELLE_GEN_TIMING", {}).isNotEmpty();
    // next gives each worker the index of its next row by atomic post-increment, so each row is
    // drawn exactly once. Once failed is set, workers stop taking new rows, but a row already
    // being drawn is finished.
    std::atomic<size_t> next { 0 };
    std::atomic<bool> failed { false };
    std::vector<std::thread> workers;
    // hardware_concurrency may report 0, so the count is clamped to between 1 and 4 workers.
    const auto threads = (size_t) juce::jlimit (1, 4, (int) std::thread::hardware_concurrency());

    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back ([&] {
            // Indices handed out past the end stop the loop. Each worker leaves as soon as it
            // draws an index of rows.size() or more.
            for (auto i = next++; i < rows.size() && ! failed; i = next++)
            {
                const auto& row = rows[i];
                const auto start = juce::Time::getMillisecondCounterHiRes();
                const auto image = drawRow (row);

                // Measures only the drawing, not the encoding or writing, and prints only when
                // OSTRELLE_GEN_TIMING is set to a non-empty value.
                if (timing)
                    std::cerr << row.file << ": " << juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start) << " ms\n";

                // A picture drawn at a size other than the row's counts as a failure, the same as
                // a write error.
                if (image.getWidth() != row.width || image.getHeight() != row.height
                    || ! writeImage (image, outDir.getChildFile (row.file)))
                {
                    std::cerr << "gen_ui_images: cannot draw or write " << row.file << std::endl;
                    failed = true;
                }
            }
        });

    // All workers must finish before deleteAll below frees the fonts and caches they draw text
    // with.
    for (auto& w : workers)
        w.join();

    // The renderer's glyph cache and the fonts live until the framework's shutdown list goes.
    juce::DeletedAtShutdown::deleteAll();

    // Files written before a failure stay in OUTDIR.
    if (failed)
        return 1;

    std::cout << "gen_ui_images: " << rows.size() << " pictures in " << outDir.getFullPathName() << std::endl;
    return 0;
}
