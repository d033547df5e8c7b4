/*
 * Runs the tool: static SxToolCommand objects fill a name-keyed registry, and main looks up the
 * first argument and hands the rest to that command, whose return is the exit code. Also defines
 * the helpers the commands share: strict number parsing built in layers (parseInt on parseInt64,
 * parsePackedColour on parseIntList), image loading into unique_ptrs whose deleters call the
 * images' own release, and saving through a temporary file. No command gives exit code 2, an
 * unknown command or any fail gives 1.
 */
#include "SxToolCommon.h"
#include "OstrelleVersion.h"
#include "core/images/SxImageLoader.h"
#include "core/images/exif/SxExifReader.h"
#include "core/images/formats/SxImageFormats.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <map>

namespace sxtool
{
    namespace
    {
        struct Entry
        {
            std::function<juce::String()> usage;
            CommandFunction fn;
        };

        std::map<juce::String, Entry>& registry()
        {
            static std::map<juce::String, Entry> commands;
            return commands;
        }

        // Images are freed through their release method rather than delete.
        void releaseImage (SxImageRgbaBytes* image)   { if (image != nullptr) image->release(); }
        void releaseGrey (SxImageAlphaByte* image)     { if (image != nullptr) image->release(); }
    }

    SxToolCommand::SxToolCommand (const char* name, const char* usage, CommandFunction fn)
    {
        const juce::String text (usage);
        // The fixed text is wrapped in a function so both constructors store the same form of
        // usage.
        registry()[name] = { [text] { return text; }, std::move (fn) };
    }

    SxToolCommand::SxToolCommand (const char* name, std::function<juce::String()> usage, CommandFunction fn)
    {
        // Called only when the command list is printed, after every static registration has run.
        registry()[name] = { std::move (usage), std::move (fn) };
    }

    int fail (const juce::String& message)
    {
        std::cerr << "sxtool: " << message << std::endl;
        return 1;
    }

    void print (const juce::String& key, const juce::String& value)
    {
        std::cout << key << ": " << value << "\n";
    }

    bool parseInt (const juce::String& text, int& out)
    {
        juce::int64 v = 0;

        // Example: "3000000000" parses as a 64-bit value but exceeds 2147483647, so the result is
        // false and out is left unchanged.
        if (! parseInt64 (text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;

        out = (int) v;
        return true;
    }

    bool parseInt64 (const juce::String& text, juce::int64& out)
    {
        const auto t = text.trim();
        // The digit check comes before strtoll, which would otherwise skip leading blanks and
        // accept "+5", "0x10" or trailing text; a lone "-" leaves no digits and fails.
        const auto digits = t.substring (t.startsWithChar ('-') ? 1 : 0);

        if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
            return false;

        // strtoll reports a number beyond 64 bits instead of wrapping it.
        errno = 0;
        char* end = nullptr;
        const auto v = std::strtoll (t.toRawUTF8(), &end, 10);

        // ERANGE catches values such as "99999999999999999999" that no 64-bit integer holds.
        if (errno == ERANGE || end == nullptr || *end != 0)
            return false;

        out = (juce::int64) v;
        return true;
    }

    bool parseFloat (const juce::String& text, float& out)
    {
        const auto t = text.trim();

        // The character filter turns away words such as "nan" or "inf"; a value too large for a
        // float becomes infinite and is rejected by isfinite below.
        if (t.isEmpty() || ! t.containsOnly ("0123456789.-+eE"))
            return false;

        out = t.getFloatValue();
        return std::isfinite (out);
    }

    bool parsePoint (const juce::String& text, SxPoint& out)
    {
        // Splits at the first comma, so "1,2,3" puts "2,3" into y, which fails parseFloat because
        // of its comma.
        const auto comma = text.indexOfChar (',');

        if (comma < 0)
            return false;

        return parseFloat (text.substring (0, comma), out.x) && parseFloat (text.substring (comma + 1), out.y);
    }

    bool parseIntList (const juce::String& text, int count, std::vector<int>& out)
    {
        auto parts = juce::StringArray::fromTokens (text, ",", {});

        // The count must match exactly: "1,2" with count 3 fails before out is cleared.
        if (parts.size() != count)
            return false;

        out.clear();

        for (auto& p : parts)
        {
            int v = 0;

            if (! parseInt (p, v))
                return false;

            out.push_back (v);
        }

        return true;
    }

    bool parsePackedColour (const juce::String& text, int parts, uint32_t& colour)
    {
        std::vector<int> c;

        if ((parts != 3 && parts != 4) || ! parseIntList (text, parts, c))
            return false;

        for (int v : c)
            if (v < 0 || v > 255)
                return false;

        // Alpha goes first in sxPackColour's argument order; "10,20,30" with parts 3 packs alpha
        // 255 with red 10, green 20, blue 30.
        colour = sxPackColour ((uint8_t) (parts == 4 ? c[3] : 255), (uint8_t) c[0], (uint8_t) c[1], (uint8_t) c[2]);
        return true;
    }

    std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> loadImage (const juce::String& path)
    {
        // Through the system's own loader: TIFF by name, the rest by content, JPEGs upright.
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        // A null result from the loader makes the returned pointer null, which callers test.
        return { loadImageFileWithOrientation (file), releaseImage };
    }

    std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> loadGreyImage (const juce::String& path)
    {
        auto colour = loadImage (path);

        if (colour == nullptr)
            return { nullptr, releaseGrey };

        // The colour image is released when it goes out of scope at return, after the grey copy is
        // made.
        auto* grey = new SxImageAlphaByte (*colour);

        // A grey image that comes out null is released here and reported as a failed load.
        if (grey->isNull())
        {
            grey->release();
            return { nullptr, releaseGrey };
        }

        return { grey, releaseGrey };
    }

    namespace
    {
        bool writeFrameworkImage (const juce::Image& image, const juce::String& path)
        {
            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
            std::unique_ptr<juce::ImageFileFormat> format;

            // Any extension other than jpg or jpeg gets PNG bytes, so "out.bmp" holds a PNG.
            if (file.hasFileExtension ("jpg;jpeg"))
                format = std::make_unique<SxJpegImageFormat>();
            else
                format = std::make_unique<SxPngImageFormat>();

            // Written beside the target and renamed over it, so a failed write leaves
            // any earlier file as it was.
            juce::TemporaryFile temp (file);

            {
                juce::FileOutputStream out (temp.getFile());

                // On an early return the temporary file is deleted with the TemporaryFile and the
                // target is untouched.
                if (! out.openedOk() || ! format->writeImageToStream (image, out))
                    return false;

                // Flushing first lets a buffered write error show in the status.
                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            // The stream was closed by leaving its scope, so the finished file is what replaces
            // the target.
            return temp.overwriteTargetFileWithTemporary();
        }
    }

    bool saveImage (const SxImageRgbaBytes& image, const juce::String& path)
    {
        return writeFrameworkImage (image.toJuceImage(), path);
    }

    bool saveGreyImage (const SxImageAlphaByte& image, const juce::String& path)
    {
        return writeFrameworkImage (image.toJuceImage(), path);
    }

    //==============================================================================
    static SxToolCommand versionCommand ("version", "version", [] (const Args&)
    {
        print ("name", "sxtool");
        print ("version", OSTRELLE_VERSION_STRING);
        print ("juce", juce::SystemStats::getJUCEVersion());
        return 0;
    });
}

int main (int argc, char* argv[])
{
    // The framework stays initialised for the whole run, before any command executes.
    juce::ScopedJuceInitialiser_GUI juceInit;
    auto& commands = sxtool::registry();

    // The Exif reader's listings and warnings belong on this tool's own streams.
    static JpegExifStreamSink exifSink (stdout, stderr);
    // The sink is static so it outlives every command that may read Exif data.
    setJpegExifSink (&exifSink);

    if (argc < 2 || commands.find (argv[1]) == commands.end())
    {
        std::cerr << "usage: sxtool COMMAND [ARGS...]\ncommands:\n";

        for (auto& [name, entry] : commands)
            std::cerr << "  " << entry.usage() << "\n";

        // With no command the list is printed and 2 returned; an unknown command prints the list
        // and then the error, returning 1.
        return argc < 2 ? 2 : sxtool::fail ("unknown command '" + juce::String (argv[1]) + "'");
    }

    sxtool::Args args;

    // The program name and the command name are left out, so a command's arguments start at index
    // 0.
    for (int i = 2; i < argc; ++i)
        args.push_back (juce::CharPointer_UTF8 (argv[i]));

    // The lookup above has already proved the name is present, so operator[] inserts nothing.
    return commands[argv[1]].fn (args);
}
