/*
 * Exposes the JPEG section reader and Exif routines as tool commands: listing sections, printing
 * an Exif report, editing sections into a new file, saving the thumbnail and parsing an Exif date.
 * Each file command takes a JpegExifReadLock and installs a CollectingSink for its duration. It
 * then reads the file with a mode mask before working on the section state that the library keeps
 * between calls. Listings go straight to standard output while messages are buffered, so a failure
 * is reported as a single reason line through fail.
 */
#include "SxToolCommon.h"
#include "core/images/exif/SxExifReport.h"
#include "core/images/exif/SxJpegSections.h"

#include <cstring>

namespace sxtool
{
    namespace
    {
        /** Listings go to standard output; messages are kept, so a failure can be told
            in one line. Set for the life of a command. */
        class CollectingSink  : public JpegExifSink
        {
        public:
            CollectingSink()    { setJpegExifSink (this); }
            ~CollectingSink() override  { setJpegExifSink (nullptr); }

            void writeListing (const char* text) override   { fputs (text, stdout); }
            void writeMessage (const char* text) override   { messages += text; }

            /** The reason of a failure: the fatal error, else the first message line. */
            juce::String reason (const char* fallback) const
            {
                if (const char* fatal = getLastExifFatalError())
                    return fatal;

                for (auto& line : juce::StringArray::fromLines (juce::String (messages)))
                    if (line.trim().isNotEmpty())
                        return line.trim();

                return fallback;
            }

            // Appended to for the sink's whole life and never cleared between library calls.
            std::string messages;
        };

        // Named types print as words and others as two upper-case hex digits of the low byte; 0xE1
        // gives "E1" and 0x5 gives "05".
        juce::String typeName (int type)
        {
            if (type == jpegSectionXmp)        return "XMP";
            if (type == jpegSectionImageData)  return "IMAGE";
            return juce::String::toHexString (type & 0xFF).paddedLeft ('0', 2).toUpperCase();
        }

        // Mode for the commands that need both metadata and image data, which are listing and
        // editing; the report and the thumbnail read metadata only.
        const int editMode = jpegReadMetadata | jpegReadImage;

        //==============================================================================
        SxToolCommand sectionsCommand ("jpeg-sections", "jpeg-sections FILE", [] (const Args& args)
        {
            if (args.size() != 1)
                return fail ("usage: jpeg-sections FILE");

            // The lock is declared before the sink, so the sink uninstalls itself before the lock
            // is released.
            const JpegExifReadLock lock;
            CollectingSink sink;

            // A return of 0 means failure; the sink then supplies the reason.
            if (readJpegFile (args[0].toRawUTF8(), editMode) == 0)
                return fail (sink.reason ("Not a readable JPEG file"));

            print ("count", juce::String (getJpegSectionCount()));

            // The count and the section array come from the library state set by the read above.
            for (int i = 0; i < getJpegSectionCount(); ++i)
                print ("section", typeName (getJpegSections()[i].type) + " " + juce::String ((juce::int64) getJpegSections()[i].size));

            return 0;
        });

        SxToolCommand reportCommand ("exif-report", "exif-report FILE [concise]", [] (const Args& args)
        {
            if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "concise"))
                return fail ("usage: exif-report FILE [concise]");

            const JpegExifReadLock lock;
            CollectingSink sink;

            if (readJpegFile (args[0].toRawUTF8(), jpegReadMetadata) == 0)
                return fail (sink.reason ("Not a readable JPEG file"));

            // Flushing before and after the report keeps its text in order with the lines printed
            // around it.
            fflush (stdout);

            // A second argument has already been checked to be "concise"; without it the full
            // report is printed at level 1.
            if (args.size() == 2)
                printConciseImageInfo();
            else
                printImageInfo (1);

            fflush (stdout);
            return 0;
        });

        /** The section bytes of a comment: two length bytes and the text. */
        uint8_t* commentSection (const juce::String& text, int& size)
        {
            // The length is in UTF-8 bytes, not characters, so "é" counts as 2.
            const size_t length = strlen (text.toRawUTF8());

            if (length > 65533)
                return nullptr;

            size = (int) length + 2;
            auto* data = (uint8_t*) malloc ((size_t) size);

            if (data != nullptr)
            {
                data[0] = (uint8_t) (size >> 8);
                data[1] = (uint8_t) size;
                memcpy (data + 2, text.toRawUTF8(), length);
            }

            return data;
        }

        SxToolCommand editCommand ("jpeg-edit",
                                   "jpeg-edit IN OUT OP [ARG]... (OP: strip | remove HEX | comment TEXT | minimal-exif | "
                                   "clear-orientation | replace-thumbnail FILE | remove-thumbnail)",
                                   [] (const Args& args)
        {
            if (args.size() < 3)
                return fail ("usage: jpeg-edit IN OUT OP [ARG]...");

            const JpegExifReadLock lock;
            CollectingSink sink;

            if (readJpegFile (args[0].toRawUTF8(), editMode) == 0)
                return fail (sink.reason ("Not a readable JPEG file"));

            // Operations apply in command-line order to the one loaded image, each consuming its
            // argument when it has one, as in "remove E1 comment hi strip".
            for (size_t i = 2; i < args.size(); ++i)
            {
                const auto& op = args[i];
                // hasArg only checks that another word follows; an operation that needs an
                // argument but comes last falls through to the unknown-or-incomplete error.
                const bool hasArg = i + 1 < args.size();

                if (op == "strip")
                {
                    removeUnlistedSections();
                }
                else if (op == "remove" && hasArg)
                {
                    const auto hex = args[++i];

                    // Only one or two hex digits are accepted, so "e1" and "FE" pass while "0xE1"
                    // and "123" fail.
                    if (hex.isEmpty() || hex.length() > 2 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
                        return fail ("bad section type '" + hex + "'");

                    // A negative result means the section type is required for decoding.
                    if (removeSectionType (hex.getHexValue32()) < 0)
                        return fail ("section type " + hex.toUpperCase() + " is needed to decode the picture and cannot be removed");
                }
                else if (op == "comment" && hasArg)
                {
                    int size = 0;
                    auto* data = commentSection (args[++i], size);

                    if (data == nullptr)
                        return fail ("comment too long");

                    // 0xFE is the JPEG comment (COM) marker.
                    if (createSection (0xFE, data, size) == nullptr)
                        return fail (sink.reason ("Could not insert the comment"));
                }
                else if (op == "minimal-exif")
                {
                    if (createMinimalExif() == 0)
                        return fail (sink.reason ("Could not create the Exif section"));
                }
                else if (op == "clear-orientation")
                {
                    // Prints the cleared orientation's name, or "none" when null comes back.
                    const char* name = clearOrientation();
                    print ("orientation", name != nullptr ? name : "none");
                }
                else if (op == "replace-thumbnail" && hasArg)
                {
                    if (replaceThumbnail (args[++i].toRawUTF8()) == 0)
                        return fail (sink.reason ("Could not replace the thumbnail"));
                }
                else if (op == "remove-thumbnail")
                {
                    // A null path removes the thumbnail instead of replacing it.
                    replaceThumbnail (nullptr);
                }
                else
                {
                    return fail ("unknown or incomplete operation '" + op + "'");
                }
            }

            // OUT is written only after every operation has succeeded, so any failing operation
            // leaves OUT unwritten.
            if (writeJpegFile (args[1].toRawUTF8()) == 0)
                return fail (sink.reason ("Could not write the file"));

            // The count reflects the edited section list.
            print ("sections", juce::String (getJpegSectionCount()));
            return 0;
        });

        SxToolCommand thumbnailCommand ("jpeg-thumbnail", "jpeg-thumbnail IN OUT", [] (const Args& args)
        {
            if (args.size() != 2)
                return fail ("usage: jpeg-thumbnail IN OUT");

            const JpegExifReadLock lock;
            CollectingSink sink;

            if (readJpegFile (args[0].toRawUTF8(), jpegReadMetadata) == 0)
                return fail (sink.reason ("Not a readable JPEG file"));

            if (saveThumbnail (args[1].toRawUTF8()) == 0)
                return fail (sink.reason ("Could not save the thumbnail"));

            // Reports the thumbnail size recorded in the image info read from IN.
            print ("bytes", juce::String ((juce::int64) getJpegImageInfo().thumbnailSize));
            return 0;
        });

        SxToolCommand dateCommand ("exif-date", "exif-date TEXT", [] (const Args& args)
        {
            if (args.size() != 1)
                return fail ("usage: exif-date TEXT");

            // Zero-initialised, so fields the parser does not set print as zero.
            struct tm t {};

            if (parseExifDateTime (&t, args[0].toRawUTF8()) == 0)
                return fail ("not a date: '" + args[0] + "'");

            // 96 bytes is more than six int fields need even at their widest.
            char text[96];
            // tm_year counts from 1900 and tm_mon from 0, so both offsets are added back before
            // printing.
            snprintf (text, sizeof (text), "%04d-%02d-%02d %02d:%02d:%02d",
                      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            print ("date", text);
            return 0;
        });
    }
}
