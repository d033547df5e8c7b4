#include "SxSettingsFile.h"
#include "SxSafeFile.h"
#include "SxBase64.h"
#include "SxFileRead.h"
#include "SxXmlText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    void tell (juce::String* reason, const juce::String& text)
    {
        if (reason != nullptr)
            *reason = text;
    }

    SxSettingsFile::Status refuse (juce::String* reason, const juce::String& text)
    {
        tell (reason, text);
        return SxSettingsFile::Status::unreadable;
    }

    bool failWith (juce::String* error, const juce::String& text)
    {
        tell (error, text);
        return false;
    }

    /** A value the parser gives back in an attribute: the plain one, or the base-64
        one this writer uses for text XML cannot carry. */
    bool attributeText (const juce::XmlElement& e, const char* plain, const char* encoded, juce::String& out)
    {
        if (e.hasAttribute (encoded))
        {
            juce::MemoryBlock bytes;

            if (! SxBase64::decode (e.getStringAttribute (encoded), bytes))
                return false;

            out = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
            return true;
        }

        out = e.getStringAttribute (plain);
        return true;
    }

    /** Whether XML 1.0 can hold the text, escaped where needed: valid UTF-8 without
        control characters other than tab, line feed and carriage return, and without
        the two non-characters U+FFFE and U+FFFF. */
    bool fitsXml (const char* utf8, size_t size)
    {
        if (! juce::CharPointer_UTF8::isValidString (utf8, (int) size))
            return false;

        for (size_t i = 0; i < size; ++i)
        {
            const auto c = (uint8_t) utf8[i];

            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;

            if (c == 0xEF && i + 2 < size && (uint8_t) utf8[i + 1] == 0xBF
                 && ((uint8_t) utf8[i + 2] == 0xBE || (uint8_t) utf8[i + 2] == 0xBF))
                return false;
        }

        return true;
    }

    /** Appends name="text" (or nameBase64="..." when XML cannot carry the text). Every
        character that an attribute would not keep as it is goes in as a reference:
        the parser turns a literal tab or line break inside an attribute into a blank. */
    void appendAttribute (juce::MemoryOutputStream& out, const char* name, const char* encodedName, const juce::String& text)
    {
        const char* utf8 = text.toRawUTF8();
        const size_t size = std::strlen (utf8);

        if (! fitsXml (utf8, size))
        {
            out << ' ' << encodedName << "=\"" << SxBase64::encode (utf8, size) << '"';
            return;
        }

        out << ' ' << name << "=\"";

        for (size_t i = 0; i < size; ++i)
        {
            switch (utf8[i])
            {
                case '&':   out << "&amp;"; break;
                case '<':   out << "&lt;"; break;
                case '>':   out << "&gt;"; break;
                case '"':   out << "&quot;"; break;
                case '\t':  out << "&#9;"; break;
                case '\n':  out << "&#10;"; break;
                case '\r':  out << "&#13;"; break;
                default:    out.writeByte (utf8[i]); break;
            }
        }

        out << '"';
    }

    bool fsyncFolder (const juce::File& folder)
    {
        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (fd < 0)
            return false;

        const bool ok = ::fsync (fd) == 0;
        ::close (fd);
        return ok;
    }

    /** Renames without ever replacing what is at the target; false with errno EEXIST
        when the name is taken. */
    bool renameWithoutReplacing (const char* from, const char* to)
    {
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return true;

        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // A file system without the flag: a hard link claims the name atomically (not
        // for folders, which are rare enough here to take the small race).
        if (::link (from, to) == 0)
        {
            ::unlink (from);
            return true;
        }

        if (errno == EEXIST)
            return false;

        struct stat st {};

        if (::lstat (to, &st) == 0)
        {
            errno = EEXIST;
            return false;
        }

        return ::rename (from, to) == 0;
    }
}

//==============================================================================
SxSettingsFile::Status SxSettingsFile::parse (const void* data, size_t size, juce::StringPairArray& out, juce::String* reason)
{
    if (data == nullptr || size == 0)
        return refuse (reason, "the file is empty");

    // Values stored by the framework as XML sit in child elements, so some nesting is
    // real; nothing a settings file holds comes near this.
    SxXmlText::Limits limits;
    limits.maxNestingDepth = 128;
    limits.maxAttributes = 8;
    limits.maxNodes = (size_t) maxValues * 4;
    limits.maxTextBytes = (size_t) maxFileBytes;

    const auto xml = SxXmlText::parse (data, size, limits);

    if (xml == nullptr)
        return refuse (reason, "the file is not well-formed XML within the limits of a settings file");

    if (! xml->hasTagName ("PROPERTIES"))
        return refuse (reason, "the file is not a settings file");

    // Gathered in a map, then added at once: adding one by one searches every key
    // held so far each time.
    std::map<juce::String, juce::String> values;
    int count = 0;

    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
    {
        if (++count > maxValues)
            return refuse (reason, "the file holds too many values");

        juce::String name, value;

        if (! attributeText (*e, "name", "name64", name))
            return refuse (reason, "a key's encoded text does not decode");

        if (name.isEmpty())
            continue;

        if (auto* child = e->getFirstChildElement())
            value = SxXmlText::toSingleLine (*child);
        else if (! attributeText (*e, "val", "val64", value))
            return refuse (reason, "a value's encoded text does not decode");

        values[name] = value;
    }

    juce::StringPairArray result (false);
    result.addMap (values);
    out = result;
    return Status::ok;
}

SxSettingsFile::Status SxSettingsFile::read (const juce::File& file, juce::StringPairArray& out, juce::String* reason)
{
    const auto path = file.getFullPathName();
    struct stat st {};

    if (path.isEmpty() || (::lstat (path.toRawUTF8(), &st) != 0 && errno == ENOENT))
        return Status::missing;

    // A link to a file not there yet (the user keeps the settings elsewhere and that
    // copy is gone, or was never made) holds no values: nothing to keep aside. The
    // link stays; a save writes its target, or is refused naming the link when the
    // target's folder is not there either. A loop of links is still refused below.
    if (S_ISLNK (st.st_mode))
    {
        struct stat target {};

        if (::stat (path.toRawUTF8(), &target) != 0 && errno == ENOENT)
            return Status::missing;
    }

    juce::MemoryBlock data;
    const auto read = SxFileRead::readWhole (file, maxFileBytes, data);

    if (! read.ok())
        return refuse (reason, read.outcome == SxFileRead::Outcome::tooLarge
                                   ? "the file is larger than any settings file (" + juce::String (file.getSize()) + " bytes)"
                                   : read.reason);

    return parse (data.getData(), data.getSize(), out, reason);
}

juce::MemoryBlock SxSettingsFile::format (const juce::StringPairArray& values)
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

    const auto& keys = values.getAllKeys();
    const auto& texts = values.getAllValues();

    for (int i = 0; i < keys.size(); ++i)
    {
        out << "  <VALUE";
        appendAttribute (out, "name", "name64", keys[i]);
        appendAttribute (out, "val", "val64", texts[i]);
        out << "/>\n";
    }

    out << "</PROPERTIES>\n";
    return out.getMemoryBlock();
}

bool SxSettingsFile::write (const juce::File& file, const juce::StringPairArray& values, juce::String* error)
{
    const auto folder = file.getParentDirectory();

    if (auto problem = SxSafeFile::makePrivateFolder (folder); problem.isNotEmpty())
        return failWith (error, "the folder " + folder.getFullPathName() + " cannot be made (" + problem + ")");

    // Asked of the system itself: the framework's isDirectory also holds for a socket,
    // which the writer refuses as what it is.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode))
        return failWith (error, file.getFullPathName() + " is a folder");

    const auto text = format (values);

    // Through the one writer of application files: a private temporary under the
    // application's temporary prefix (found and removed after a crash), synced, then
    // renamed over the old file, the folder synced after.
    const auto failure = SxSafeFile::writeBytes (file, text.getData(), text.getSize(), SxSafeFile::NewFileMode::privateFile);

    if (failure.isNotEmpty())
        return failWith (error, file.getFullPathName() + " could not be written (" + failure + ")");

    return true;
}

juce::File SxSettingsFile::keepAside (const juce::File& file)
{
    const auto path = file.getFullPathName();

    for (int n = 0; n < 1000; ++n)
    {
        const auto target = path + ".bad" + (n == 0 ? juce::String() : "." + juce::String (n));

        if (renameWithoutReplacing (path.toRawUTF8(), target.toRawUTF8()))
        {
            fsyncFolder (file.getParentDirectory());
            return juce::File (target);
        }

        if (errno != EEXIST && errno != ENOTEMPTY)
            return {};
    }

    return {};
}
