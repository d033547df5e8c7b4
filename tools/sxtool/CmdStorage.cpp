/*
 * Registers command-line subcommands for property-set and image data-file storage: building a
 * property set from KEY=VALUE arguments and printing it as hex or XML, reading one back from any
 * of its file forms, and writing or reading images through property sets and data files. Each
 * command is a static SxToolCommand whose lambda checks its arguments, reports failures through
 * fail and prints results as key/value lines. readAnyForm looks at a file's leading bytes to
 * choose a parser and reports which form it tried, so propset-read can name a damaged form. The
 * data-file commands rely on FolderHost pointing the global application host at the file
 * argument's folder, because the image calls take only a file name.
 */
#include "SxToolCommon.h"
#include "core/storage/SxFileRead.h"

#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"
#include "core/util/SxAppHost.h"

#include <algorithm>

namespace sxtool
{
    namespace
    {
        juce::File fileArgument (const juce::String& path)
        {
            // Relative paths resolve against the current working directory; JUCE returns an
            // absolute path unchanged.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** KEY=VALUE arguments (split at the first "=") into a set, in argument order. */
        bool setFromArguments (const Args& args, SxPropertySet& set)
        {
            for (auto& a : args)
            {
                // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; an empty
                // value after the '=' is kept as an empty string.
                const int equals = a.indexOfChar ('=');

                // -1 means no '=' at all and 0 means an empty key; either rejects the whole list,
                // though pairs stored before it stay in the set. With no arguments the loop never
                // runs and an empty set is accepted.
                if (equals <= 0)
                    return false;

                set.setStringValue (a.substring (0, equals), a.substring (equals + 1));
            }

            return true;
        }

        /** Reads a whole stream form from the stream: every announced pair and nothing after it. */
        bool readWholeStreamForm (juce::InputStream& in, SxPropertySet& set)
        {
            // The exhaustion test rejects data with trailing bytes after the announced pairs,
            // which matters because the unmarked stream form is the last fallback and must not
            // accept arbitrary files.
            return set.readFromStream (in) && in.isExhausted();
        }

        /** Tries the file form, the XML form and the stream form in turn. */
        bool readAnyForm (const juce::File& file, SxPropertySet& set, juce::String& form)
        {
            juce::MemoryBlock data;

            // The read is capped at maxFileBytes; a failed read makes the file unrecognised with
            // form left empty.
            if (! SxFileRead::readWhole (file, SxPropertySet::maxFileBytes, data).ok())
                return false;

            const auto* bytes = static_cast<const char*> (data.getData());

            // A "PROP" mark is followed directly by stream-form data, parsed from the fifth byte
            // on.
            if (data.getSize() >= 4 && std::memcmp (bytes, "PROP", 4) == 0)
            {
                juce::MemoryInputStream in (bytes + 4, data.getSize() - 4, false);
                form = "file";
                return readWholeStreamForm (in, set);
            }

            if (data.getSize() >= 4 && std::memcmp (bytes, "CPRP", 4) == 0)
            {
                juce::MemoryInputStream zipped (bytes + 4, data.getSize() - 4, false);
                juce::GZIPDecompressorInputStream inflated (zipped);
                // The subregion caps how many inflated bytes the parser can pull, so a small
                // compressed file cannot expand without bound.
                juce::SubregionStream limited (&inflated, 0, SxPropertySet::maxInflatedFileBytes, false);
                form = "compressed file";
                return readWholeStreamForm (limited, set);
            }

            size_t start = 0;

            // Whitespace is skipped only to recognise XML; the parser below still gets the whole
            // buffer from its first byte.
            while (start < data.getSize() && juce::CharacterFunctions::isWhitespace (bytes[start]))
                ++start;

            if (start < data.getSize() && bytes[start] == '<')
            {
                // Parsed from the bytes: the file's declaration decides the encoding.
                auto xml = SxXmlText::parse (bytes, data.getSize());
                auto* dict = xml != nullptr ? xml->getChildByName ("dict") : nullptr;
                form = "xml";

                // form is already "xml" here, so a parse failure is still reported as a damaged
                // XML form. The root's first child must be the dict element; a dict that comes
                // later, or none, rejects the file.
                if (dict == nullptr || xml->getFirstChildElement() != dict)
                    return false;

                // restoreFromXml is given the root element, not the dict found above.
                set.restoreFromXml (*xml);
                return true;
            }

            // The stream form has no mark of its own: it either reads whole or is not one.
            juce::MemoryInputStream in (data, false);
            // On failure form stays empty, so the caller's message carries no damaged-form suffix.
            return readWholeStreamForm (in, set);
        }

        /** Points the application's folder at the folder of a file given on the command line. */
        struct FolderHost : SxAppHost
        {
            // Saves the current global host and installs this one; the destructor puts the saved
            // one back, so hosts nest in stack order and this object must outlive the storage call
            // that reads the folder.
            explicit FolderHost (const juce::File& f)  : folder (f), previous (SxAppHost::getInstance())
            {
                SxAppHost::setInstance (this);
            }

            ~FolderHost() override                                 { SxAppHost::setInstance (previous); }

            // The application name is taken from the folder's own name.
            juce::String getApplicationName() const override       { return folder.getFileName(); }
            juce::File getApplicationDataFolder() const override   { return folder; }

            juce::File folder;
            SxAppHost* previous;
        };
    }

    //==============================================================================
    static SxToolCommand propsetStream ("propset-stream", "propset-stream KEY=VALUE...", [] (const Args& a)
    {
        SxPropertySet set;

        if (! setFromArguments (a, set))
            return fail ("usage: propset-stream KEY=VALUE... (keys must not be empty)");

        const auto data = set.toBinaryData();
        // A group size of 0 makes toHexString print the bytes as one unbroken hex run.
        print ("hex", juce::String::toHexString (data.getData(), (int) data.getSize(), 0));
        return 0;
    });

    static SxToolCommand propsetXml ("propset-xml", "propset-xml KEY=VALUE...", [] (const Args& a)
    {
        SxPropertySet set;

        if (! setFromArguments (a, set))
            return fail ("usage: propset-xml KEY=VALUE... (keys must not be empty)");

        print ("xml", SxPropertySet::storedXmlText (*set.createXml()));
        return 0;
    });

    static SxToolCommand propsetRead ("propset-read", "propset-read FILE", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: propset-read FILE");

        const auto file = fileArgument (a[0]);

        if (! file.existsAsFile())
            return fail ("cannot open '" + a[0] + "'");

        // The size and access check runs before parsing so an oversized or unreadable file is
        // reported with its reason rather than as an unrecognised form.
        if (const auto checked = SxFileRead::check (file, SxPropertySet::maxFileBytes); ! checked.ok())
            return fail ("cannot read '" + a[0] + "': " + checked.reason);

        SxPropertySet set;
        juce::String form;

        // A non-empty form means a mark or a leading '<' was found but the content failed, e.g.
        // "CPRP" with bad gzip data gives "(damaged compressed file form)".
        if (! readAnyForm (file, set, form))
            return fail ("'" + a[0] + "' is not a property set in stream, XML or file form"
                          + (form.isNotEmpty() ? " (damaged " + form + " form)" : juce::String()));

        auto& pairs = set.getAllProperties();
        // Indices are sorted by key with compare so the output order depends only on the keys;
        // each value is fetched by the same index as its key.
        std::vector<int> order ((size_t) pairs.size());

        for (int i = 0; i < pairs.size(); ++i)
            order[(size_t) i] = i;

        std::sort (order.begin(), order.end(), [&pairs] (int x, int y)
        {
            return pairs.getAllKeys()[x].compare (pairs.getAllKeys()[y]) < 0;
        });

        for (int i : order)
            print (pairs.getAllKeys()[i], pairs.getAllValues()[i]);

        return 0;
    });

    static SxToolCommand propsetImage ("propset-image", "propset-image IN.png KEY", [] (const Args& a)
    {
        if (a.size() != 2 || a[1].isEmpty())
            return fail ("usage: propset-image IN.png KEY");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        SxPropertySet set;
        bool stored = false;
        // Only the storing call is timed; the image lands under the key plus "_data", which is the
        // entry printed below.
        timed ([&] { stored = image->saveToPropertySet (set, a[1], false); });

        // Any false return from saveToPropertySet is reported as the side-length limit.
        if (! stored)
            return fail ("cannot store a " + juce::String (image->width) + " x " + juce::String (image->height)
                          + " image: sides must be below 32768");

        print (a[1] + "_data", set.getValue (a[1] + "_data"));
        return 0;
    });

    static SxToolCommand datafileWrite ("datafile-write", "datafile-write IN.png OUT", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: datafile-write IN.png OUT");

        auto image = loadImage (a[0]);

        if (image == nullptr)
            return fail ("cannot read image '" + a[0] + "'");

        const auto out = fileArgument (a[1]);
        // The host makes OUT's directory the application folder for the duration of the write,
        // while saveToDataFile is given only the bare file name.
        FolderHost host (out.getParentDirectory());
        bool written = false;
        timed ([&] { written = image->saveToDataFile (out.getFileName()); });

        if (! written)
            return fail ("cannot write data file '" + a[1] + "' (sides must be below 32768)");

        print ("width", juce::String (image->width));
        print ("height", juce::String (image->height));
        // The byte count is read back from disk after the write.
        print ("bytes", juce::String (out.getSize()));
        return 0;
    });

    static SxToolCommand datafileRead ("datafile-read", "datafile-read IN OUT.png", [] (const Args& a)
    {
        if (a.size() != 2)
            return fail ("usage: datafile-read IN OUT.png");

        const auto in = fileArgument (a[0]);
        // loadFromDataFile resolves the bare file name against the folder installed here, so IN
        // may sit in any directory.
        FolderHost host (in.getParentDirectory());
        SxImageRgbaBytes image;
        bool read = false;
        timed ([&] { read = image.loadFromDataFile (in.getFileName(), false); });

        if (! read)
            return fail ("'" + a[0] + "' is not a whole data file");

        if (! saveImage (image, a[1]))
            return fail ("cannot write '" + a[1] + "'");

        print ("width", juce::String (image.width));
        print ("height", juce::String (image.height));
        return 0;
    });
}
