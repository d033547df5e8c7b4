#pragma once

#include <juce_core/juce_core.h>

/**
    The per-user properties files (the settings and the colour history): XML with a
    "PROPERTIES" root holding one "VALUE" element per key, its "name" and its "val"
    attributes, the layout the framework's properties files use.

    These files are the user's, but anything may have been put in their place, so
    reading trusts nothing:
    - only a regular file is read (a FIFO, a device or a folder in its place is
      refused without opening it for longer than a look), its size is checked
      against maxFileBytes before a byte is read;
    - the text goes through the project's XML parser with tight limits (shallow
      nesting, a bounded number of values), never the framework's;
    - the values are gathered in time linear in their number.
    A file refused for any of these reasons is Unreadable; the caller keeps it aside
    (keepAside) before anything could replace it.

    Writing is this system's own, never the framework's element writer: every key and
    value goes into an attribute exactly as it is, so what is read back equals what was
    written byte for byte and nothing is re-indented or grows from save to save. A key
    or value holding characters XML 1.0 cannot carry even escaped is stored base-64
    encoded in a "name64" or "val64" attribute instead. The file is written to a
    private temporary file in the same folder, flushed to disk, renamed over the
    target and the folder flushed, so a failure or a crash leaves the old file whole.
*/
namespace SxSettingsFile
{
    /** What a read found. */
    enum class Status
    {
        ok,             ///< read; the values are the file's
        missing,        ///< no file of that name, or a link to a file not there yet:
                        ///< the defaults apply, nothing to keep (a save writes through the link)
        unreadable      ///< something is there that is not a settings file we can read
    };

    /** The largest file read (far beyond any real settings file). */
    constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** The most values one file may hold. */
    constexpr int maxValues = 1 << 20;

    /** Reads the file's values into out (replaced only on success; case-sensitive
        keys). reason, when given, is told why a file was refused. */
    Status read (const juce::File& file, juce::StringPairArray& out, juce::String* reason = nullptr);

    /** The same for bytes already in memory (tests and the fuzz targets). */
    Status parse (const void* data, size_t size, juce::StringPairArray& out, juce::String* reason = nullptr);

    /** The file text for the values, in their order. */
    juce::MemoryBlock format (const juce::StringPairArray& values);

    /** Writes the values as described above, the new file readable by its owner only
        (0600). Through a symbolic link (dangling or not) the file it names is written and
        the link stays; where that file's folder cannot take a new file the write is
        refused, naming the link. False, with the old file untouched and no temporary file left, when any
        step failed; error, when given, says which. */
    bool write (const juce::File& file, const juce::StringPairArray& values, juce::String* error = nullptr);

    /** Moves whatever is at file (a damaged file, a link, a FIFO, a folder) aside to the
        first free name of "<name>.bad", "<name>.bad.1", "<name>.bad.2" ..., never
        replacing an earlier kept copy. The new name, or a null file when nothing could
        be moved (then the caller must not write over it). */
    juce::File keepAside (const juce::File& file);
}
