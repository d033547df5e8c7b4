#pragma once

#include <juce_core/juce_core.h>
#include <limits>

//==============================================================================
/**
    The one way files from outside (presets and their previews, palettes, projects,
    property sets, shading, strokes, placed items, ellipses, crash dumps, colour
    history, event files, settings) are read into memory.

    A file handed to us may be a FIFO (whose open and read wait for a writer for
    ever), a device such as /dev/zero (read without end), a sparse file of gigabytes
    or a link to any of these. So every read:
    - opens without blocking (O_NONBLOCK), and without following a final link when
      the caller asks (Links::refuse);
    - checks with fstat on the opened file that it is a regular file;
    - refuses a file larger than the cap its caller gives, before a byte is read (each
      reader states its cap beside it);
    - reads in bounded pieces up to the size it saw and no further, whatever is
      appended meanwhile.
    Every refusal comes with a short reason a user can read.
*/
namespace SxFileRead
{
    enum class Links { follow, refuse };

    /** A cap for readers that bound what they read themselves and only need the
        regular-file check (decoders reading from a stream). */
    constexpr juce::int64 anySize = std::numeric_limits<juce::int64>::max();

    /** How a read ended. */
    enum class Outcome { ok, missing, cannotOpen, notRegular, tooLarge, readFailed };

    struct Result
    {
        Outcome outcome = Outcome::ok;
        juce::String reason;      ///< empty when the read succeeded
        juce::int64 size = 0;     ///< the file's size when it passed the checks

        bool ok() const noexcept    { return outcome == Outcome::ok; }
    };

    /** The whole file into out (emptied first), when it is a regular file of at most
        maxBytes bytes. */
    Result readWhole (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out,
                      Links links = Links::follow);

    /** The whole file as UTF-8 text (a byte-order mark or UTF-16 is decoded as the
        framework's loadFileAsString does); empty text on any refusal, with the reason
        in reason when given. */
    juce::String readText (const juce::File& file, juce::int64 maxBytes, juce::String* reason = nullptr,
                           Links links = Links::follow);

    /** A stream over the whole file's bytes (read through readWhole), or null with the
        reason. For readers that take a stream. */
    std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::int64 maxBytes,
                                                   juce::String* reason = nullptr, Links links = Links::follow);

    /** A stream that reads the opened, checked file itself, piece by piece as the
        caller asks (nothing is read ahead into memory): for readers of large files that
        bound what they take themselves. It ends at the size the check saw, whatever is
        appended meanwhile. Null with the reason on any refusal. */
    std::unique_ptr<juce::InputStream> openFileStream (const juce::File& file, juce::int64 maxBytes,
                                                       juce::String* reason = nullptr, Links links = Links::follow);

    /** A private view of a whole file's bytes in memory: pages are read from the
        system's file cache as they are touched, so a reader that looks at a few rows of a
        large picture pays for those rows only. Writing to the view changes this process's
        copy, never the file. Unmapped on destruction. */
    class Mapping
    {
    public:
        Mapping() = default;
        ~Mapping();
        Mapping (Mapping&&) noexcept;
        Mapping& operator= (Mapping&&) noexcept;

        uint8_t* getData() const noexcept               { return static_cast<uint8_t*> (data); }
        size_t getSize() const noexcept                 { return size; }
        bool isEmpty() const noexcept                   { return data == nullptr; }
        void reset() noexcept;

    private:
        friend Result mapWhole (const juce::File&, juce::int64, Mapping&, Links);
        void* data = nullptr;
        size_t size = 0;

        JUCE_DECLARE_NON_COPYABLE (Mapping)
    };

    /** Maps the whole file when it is a regular, non-empty file of at most maxBytes (the
        same checks as readWhole). Only for files the application itself writes into its
        private folders and replaces by renaming, never rewrites in place: a mapped file cut
        short by someone else would fault when the missing pages are touched. */
    Result mapWhole (const juce::File& file, juce::int64 maxBytes, Mapping& out, Links links = Links::follow);

    /** The same checks without reading, for readers that must seek in a large file
        (the content archive): opens the file without blocking, checks it is a regular
        file of at most maxBytes, and closes it again. The caller opens it afterwards. */
    Result check (const juce::File& file, juce::int64 maxBytes, Links links = Links::follow);
    Result check (const char* path, juce::int64 maxBytes, Links links = Links::follow);

    /** Whether the name is a regular file (following links): folder listings skip
        FIFOs, devices, sockets and folders by this. Never blocks. */
    bool isRegularFile (const juce::File& file);

    /** The regular files directly in the folder whose names match the wildcard
        pattern, in the order the framework lists them; FIFOs, devices, sockets,
        folders and links to any of them are left out. */
    juce::Array<juce::File> listRegularFiles (const juce::File& folder, const juce::String& pattern);
}
