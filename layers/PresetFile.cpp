/*
 * Recognises preset and project files from their bytes and reads them into property sets or legacy
 * text lines that a layer can load. readFromMemory tries the forms in a fixed order: a container
 * tag first, then XML parsing, then the legacy text checks, so bytes that fail all three come back
 * unreadable. The embedded preview of a container is located from the offset in its header and
 * decoded as a bounded JPEG. Projects are read through a stream with an all-or-nothing rule:
 * results reach the caller only after the whole file has read.
 */
#include "PresetFile.h"

#include "FactoryPresets.h"
#include "Layer.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxXmlText.h"
#include "core/util/SxUtf8.h"

#include "core/storage/SxFileRead.h"

namespace
{
    // Reads a little-endian 32-bit value at offset, or 0 when fewer than four bytes remain there;
    // 0 equals neither container tag.
    juce::uint32 readTag (const void* data, size_t size, size_t offset)
    {
        if (size < offset + 4)
            return 0;

        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + offset);
    }

    /** The property set of a container, starting at the given position. Only a set
        whose announced pairs all read whole counts: a cut file gives none. */
    bool readContainerSet (const void* data, size_t size, size_t start, SxPropertySet& result)
    {
        if (start > size)
            return false;

        // The stream reads the caller's bytes in place, without a copy, so they must outlive it.
        juce::MemoryInputStream in (static_cast<const char*> (data) + start, size - start, false);
        SxPropertySet parsed;

        // Parsed into a local set first, so result keeps what it held when the stream does not
        // read whole.
        if (! parsed.readFromStream (in))
            return false;

        result = parsed;
        return true;
    }

    bool isNumberText (const juce::String& line)
    {
        const auto t = line.trim();

        if (t.isEmpty())
            return false;

        bool digits = false;

        // Only digits, signs, points and exponent letters are allowed, in any order: "-1.5e3"
        // passes, and "e" alone fails for want of a digit.
        for (auto c : t)
        {
            if (juce::CharacterFunctions::isDigit (c))
                digits = true;
            else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
                return false;
        }

        return digits;
    }

    /** The lines of a legacy preset text, or none when the bytes are not one: such a
        text is small, well-formed UTF-8 without control characters other than tabs
        and line breaks, and starts with a number (its first value is the strength).
        Markup that did not parse as XML is not a text preset either. */
    bool readLegacyLines (const void* data, size_t size, juce::StringArray& lines)
    {
        if (size == 0 || (juce::int64) size > PresetFile::maxLegacyTextBytes)
            return false;

        auto* bytes = static_cast<const unsigned char*> (data);
        size_t start = 0;

        if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
            start = 3;

        for (size_t i = start; i < size; ++i)
        {
            const auto b = bytes[i];

            // Control bytes other than tab, line feed and carriage return mark binary data, as
            // does DEL below.
            if (b < 0x20 && b != '\t' && b != '\n' && b != '\r')
                return false;

            if (b == 0x7f)
                return false;
        }

        if (! SxUtf8::isValid (reinterpret_cast<const char*> (bytes + start), size - start))
            return false;

        const auto text = SxUtf8::toString (reinterpret_cast<const char*> (bytes + start), size - start);

        // Reached only after the XML parse failed in readFromMemory, so markup here is broken XML,
        // not text.
        if (text.trimStart().startsWithChar ('<'))
            return false;

        auto split = splitLegacyPresetText (text);

        if (split.isEmpty() || ! isNumberText (split[0]))
            return false;

        // Swapped out only on success, so lines stays as it was on every rejection.
        lines.swapWith (split);
        return true;
    }
}

//==============================================================================
bool PresetFile::Contents::hasSettings() const
{
    // The text form counts its lines; every other readable form needs at least one property, and
    // an unreadable result never has settings.
    if (form == Form::text)
        return ! legacyLines.isEmpty();

    return form != Form::unreadable
            && const_cast<SxPropertySet&> (settings).getAllProperties().size() > 0;
}

juce::String PresetFile::getFormName (Form form)
{
    switch (form)
    {
        case Form::ver3:        return "VER3";
        case Form::ver2:        return "VER2";
        case Form::xml:         return "XML";
        case Form::text:        return "text";
        case Form::unreadable:  break;
    }

    return "none";
}

bool PresetFile::isTooLarge (const juce::File& file)
{
    return file.existsAsFile() && file.getSize() > maxFileBytes;
}

PresetFile::Form PresetFile::detectForm (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return Form::unreadable;

    const auto tag = readTag (data, size, 0);

    // Only the tag is compared here; whether the set after it reads is not checked.
    if (tag == ver3Tag)   return Form::ver3;
    if (tag == ver2Tag)   return Form::ver2;

    auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        i = 3;

    // After a byte order mark and leading whitespace, a '<' means XML and anything else, binary
    // bytes included, means text: "\n <a/>" gives xml, and "0.5" gives text.
    while (i < size && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;

    return i < size && bytes[i] == '<' ? Form::xml : Form::text;
}

PresetFile::Contents PresetFile::readFromMemory (const void* data, size_t size)
{
    Contents result;

    if (data == nullptr || size == 0 || (juce::int64) size > maxFileBytes)
        return result;

    const auto tag = readTag (data, size, 0);

    if (tag == ver3Tag || tag == ver2Tag)
    {
        // The locator fields of "VER3" play no part in reading the settings.
        const size_t start = tag == ver3Tag ? (size_t) ver3HeaderBytes : 4;

        // form is set only when the set read whole; otherwise settings stay empty and form stays
        // unreadable.
        if (readContainerSet (data, size, start, result.settings))
            result.form = tag == ver3Tag ? Form::ver3 : Form::ver2;

        return result;
    }

    // Bytes that do not parse as XML fall through to the legacy text checks.
    if (auto xml = SxXmlText::parse (data, size))
    {
        SxPropertySet parsed;
        parsed.restoreFromXml (*xml);
        result.settings = parsed;
        result.form = Form::xml;
        return result;
    }

    if (readLegacyLines (data, size, result.legacyLines))
        result.form = Form::text;

    return result;
}

PresetFile::Contents PresetFile::readFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // Any failure of the bounded whole-file read gives default Contents, which are unreadable.
    if (! SxFileRead::readWhole (file, maxFileBytes, bytes).ok())
        return {};

    return readFromMemory (bytes.getData(), bytes.getSize());
}

bool PresetFile::applyTo (Layer& layer, const Contents& contents)
{
    if (! contents.hasSettings())
        return false;

    // The text form goes to the legacy loader; every other form loads its property set.
    if (contents.form == Form::text)
        layer.loadLegacySettings (contents.legacyLines);
    else
        layer.loadSettings (contents.settings, false);

    return true;
}

//==============================================================================
namespace
{
    bool previewExtent (const char* header, size_t headerSize, juce::int64 fileSize,
                        juce::int64& start, juce::int64& length)
    {
        // Needs the whole header and the "VER3" tag; every other form has no preview.
        if (headerSize < (size_t) PresetFile::ver3HeaderBytes
             || readTag (header, headerSize, 0) != PresetFile::ver3Tag)
            return false;

        // Unsigned: an offset with the top bit set is far past any file we read.
        const auto offset = (juce::int64) readTag (header, headerSize, 4);

        // The preview must start after the header and inside the file: for a 1000-byte file, an
        // offset of 200 gives start 200 and length 800, while 1000 or 8 is refused.
        if (offset < PresetFile::ver3HeaderBytes || offset >= fileSize)
            return false;

        start = offset;
        length = fileSize - offset;
        return true;
    }
}

bool PresetFile::findEmbeddedPreview (const void* data, size_t size, juce::int64& start, juce::int64& length)
{
    if (data == nullptr)
        return false;

    // The buffer's size stands for the file size, so the preview runs to the end of the data.
    return previewExtent (static_cast<const char*> (data), size, (juce::int64) size, start, length);
}

bool PresetFile::findEmbeddedPreview (const juce::File& file, juce::int64& start, juce::int64& length)
{
    juce::MemoryBlock bytes;

    // The whole file is read within maxFileBytes and searched as memory.
    if (! SxFileRead::readWhole (file, maxFileBytes, bytes).ok())
        return false;

    return findEmbeddedPreview (bytes.getData(), bytes.getSize(), start, length);
}

juce::Image PresetFile::decodePreview (juce::InputStream& input)
{
    SxJpegImageFormat format;
    const auto start = input.getPosition();

    // canUnderstand reads from the stream, so it must rewind to start; a stream that cannot seek
    // back gives an invalid image.
    if (! format.canUnderstand (input) || ! input.setPosition (start))
        return {};

    // Decoded from the stream with a preview's bound on its sides, so a preview that
    // declares a huge picture is refused before its pixels exist.
    format.setMaximumSide (maxPreviewSide);
    return format.decodeImage (input);
}

juce::Image PresetFile::loadEmbeddedPreview (const juce::File& file)
{
    juce::MemoryBlock bytes;
    juce::int64 start = 0, length = 0;

    if (! SxFileRead::readWhole (file, maxFileBytes, bytes).ok()
         || ! findEmbeddedPreview (bytes.getData(), bytes.getSize(), start, length))
        return {};

    // A view over the preview bytes from start to the end of the file, without copying them.
    juce::MemoryInputStream preview (static_cast<const char*> (bytes.getData()) + start, (size_t) length, false);
    return decodePreview (preview);
}

//==============================================================================
namespace
{
    /** The older project form's text: up to its NUL, at most the cap. False when the
        data ends first or the text is longer. */
    bool readProjectXmlText (juce::InputStream& input, juce::MemoryBlock& text)
    {
        // The text is read in 64 KiB chunks; a chunk may run past the NUL into the photograph.
        constexpr int chunk = 65536;
        juce::HeapBlock<char> buffer (chunk);

        for (;;)
        {
            // Remembered so that, once the NUL is found, the stream can be put back just after it.
            const auto position = input.getPosition();
            const int n = input.read (buffer.get(), chunk);

            // The data ended before any NUL, so the text is incomplete.
            if (n <= 0)
                return false;

            // Only the first NUL in the chunk ends the text; the bytes before it are kept.
            if (auto* zero = static_cast<const char*> (std::memchr (buffer.get(), 0, (size_t) n)))
            {
                const auto used = (size_t) (zero - buffer.get());

                // The bound counts the text already kept plus this chunk's part before the NUL, so
                // text that reaches the cap exactly is still accepted.
                if ((juce::int64) (text.getSize() + used) > PresetFile::maxProjectXmlBytes)
                    return false;

                text.append (buffer.get(), used);

                // The photograph starts just after the NUL.
                return input.setPosition (position + (juce::int64) used + 1);
            }

            // Without a NUL, the whole chunk is kept under the same bound.
            if ((juce::int64) (text.getSize() + (size_t) n) > PresetFile::maxProjectXmlBytes)
                return false;

            text.append (buffer.get(), (size_t) n);
        }
    }
}

bool PresetFile::readProject (juce::InputStream& input, Project& result, juce::String& reason)
{
    const auto total = input.getTotalLength();

    // getTotalLength answers -1 when the length is unknown; both size checks then pass and the
    // reads decide.
    if (total > maxProjectBytes)
    {
        reason = "the file is larger than a project can be";
        return false;
    }

    if (total >= 0 && total < 4)
    {
        reason = "the file is too short to be a project";
        return false;
    }

    const auto start = input.getPosition();
    // readInt reads four bytes as a little-endian int, the order in which the tags are compared.
    const auto tag = (juce::uint32) input.readInt();
    Project parsed;

    if (tag == ver3Tag || tag == ver2Tag)
    {
        // The locator fields of "VER3" play no part in reading the project.
        if (tag == ver3Tag && (input.readInt(), input.readInt(), input.isExhausted()))
        {
            reason = "the project is cut short";
            return false;
        }

        // The set is read into the local project, so result is untouched on failure.
        if (! parsed.settings.readFromStream (input))
        {
            reason = "the project's settings are cut short or damaged";
            return false;
        }

        parsed.form = tag == ver3Tag ? Form::ver3 : Form::ver2;
    }
    else
    {
        juce::MemoryBlock text;

        // Not a container: the first four bytes are skipped as they stand, which needs a stream
        // that can seek back to start + 4.
        if (! input.setPosition (start + 4) || ! readProjectXmlText (input, text))
        {
            reason = "the project is neither a container nor a complete XML project";
            return false;
        }

        auto xml = SxXmlText::parse (text.getData(), text.getSize());

        if (xml == nullptr)
        {
            reason = "the project is neither a container nor an XML project";
            return false;
        }

        parsed.settings.restoreFromXml (*xml);
        // The photograph is read from the bytes that follow the NUL.
        parsed.image = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::createFromStream (input));

        if (parsed.image == nullptr || parsed.image->isNull())
        {
            reason = "the photograph in the project is missing or damaged";
            return false;
        }

        parsed.form = Form::xml;
    }

    // Copied only now, after every part has read, so a failure anywhere leaves result as it was.
    result.form = parsed.form;
    result.settings = parsed.settings;
    result.image = std::move (parsed.image);
    return true;
}

bool PresetFile::readProject (const juce::File& file, Project& result, juce::String& reason)
{
    if (! file.existsAsFile())
    {
        reason = "the file does not exist";
        return false;
    }

    // A pipe or a device would block the open or never end. Projects carry whole
    // pictures, so they are read from the file as a stream once checked.
    const auto checked = SxFileRead::check (file, maxProjectBytes);

    // Too large gets the same message as the stream reader gives.
    if (checked.outcome == SxFileRead::Outcome::tooLarge)
    {
        reason = "the file is larger than a project can be";
        return false;
    }

    if (! checked.ok())
    {
        reason = checked.reason;
        return false;
    }

    juce::FileInputStream in (file);

    if (! in.openedOk())
    {
        reason = "the file cannot be read";
        return false;
    }

    // Buffered in 64 KiB blocks, since the reader asks for single ints as well as large chunks.
    juce::BufferedInputStream buffered (in, 1 << 16);
    return readProject (buffered, result, reason);
}
