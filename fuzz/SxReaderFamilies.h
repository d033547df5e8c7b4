#pragma once

/**
    Every reader of outside bytes, by family, behind one entry point: the fuzz
    targets feed mutated bytes through it, and the test suite runs the regression
    corpus (tests/data/corpus/FAMILY/) through it under the sanitizers.

    A reader may refuse anything; it must never crash, hang, leak or read outside
    its buffers. Readers that only take files get the bytes through a scratch file.
*/

#include "core/images/SxImage.h"
#include "core/images/SxImageLoader.h"
#include "core/images/exif/SxExifReader.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/storage/SxPlistDictionary.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSettingsFile.h"
#include "core/storage/SxXmlText.h"
#include "core/util/SxAppHost.h"
#include "core/util/SxUtf8.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Targets and tests that link the layers library also get the preset family.
#if SX_READERS_WITH_LAYERS
 #include "layers/PresetFile.h"
#endif

namespace sxreaders
{
    /** The reader families, named as the corpus folders and fuzz targets are. */
    inline const std::vector<juce::String>& familyNames()
    {
        static const std::vector<juce::String> names {
            "exif", "jpeg", "png", "gif", "tiff", "jra", "propset-stream", "propset-xml",
            "plist", "archive", "datafile", "xml-text", "settings"
           #if SX_READERS_WITH_LAYERS
            , "preset-preview"
           #endif
        };
        return names;
    }

    /** A private folder for the readers that take files, and the application's
        folder while a reader runs (data files live there). */
    struct ScratchFolder : SxAppHost
    {
        ScratchFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("sxreaders-" + juce::String ((int) getpid()))),
              previous (SxAppHost::getInstance())
        {
            folder.createDirectory();
            SxAppHost::setInstance (this);
        }

        ~ScratchFolder() override
        {
            SxAppHost::setInstance (previous);
            folder.deleteRecursively();
        }

        juce::String getApplicationName() const override      { return "sxreaders"; }
        juce::File getApplicationDataFolder() const override   { return folder; }

        juce::File write (const juce::String& name, const uint8_t* data, size_t size) const
        {
            auto file = folder.getChildFile (name);
            file.replaceWithData (data, size);
            return file;
        }

        juce::File folder;
        SxAppHost* previous;
    };

    inline void releaseImage (SxImageRgbaBytes* image)
    {
        if (image != nullptr)
            image->release();
    }

    inline void decodeWith (juce::ImageFileFormat& format, const uint8_t* data, size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        format.decodeImage (in);
    }

    inline void readExif (const uint8_t* data, size_t size)
    {
        // The reader keeps process-wide state, read from a stdio stream.
        if (FILE* f = fmemopen (const_cast<uint8_t*> (data), size, "rb"))
        {
            resetJpegExifInfo();
            readJpegSectionList (f, jpegReadMetadata | jpegReadAny);
            const auto& info = getJpegImageInfo();
            SxUtf8::toString (info.comments, sizeof (info.comments));
            SxUtf8::toString (info.cameraMake, sizeof (info.cameraMake));
            discardJpegExifInfo();
            fclose (f);
        }
    }

    inline void readArchive (const ScratchFolder& scratch, const uint8_t* data, size_t size)
    {
        setContentArchiveFile (scratch.write ("archive.bin", data, size));
        readContentArchiveIndex();

        for (auto& group : getContentGroups())
        {
            getContentOption (group.groupName, "x");

            for (auto& name : getContentImageNames (group.groupName, true))
            {
                SxContentBytes blob;
                int blobSize = 0;
                readContentBlob (group.groupName, name, blob, blobSize);
                break;
            }
        }

        setContentArchiveFile ({});
    }

    /** The settings reader, from memory and from a file, and the writer's promise:
        whatever it read, written and read again, gives the same keys and values. A
        broken promise aborts, so the fuzzer reports it. */
    inline void readSettings (const ScratchFolder& scratch, const uint8_t* data, size_t size)
    {
        juce::StringPairArray values (false);

        if (SxSettingsFile::parse (data, size, values) == SxSettingsFile::Status::ok)
        {
            const auto text = SxSettingsFile::format (values);
            juce::StringPairArray again (false);

            if (SxSettingsFile::parse (text.getData(), text.getSize(), again) != SxSettingsFile::Status::ok
                 || again.getAllKeys() != values.getAllKeys() || again.getAllValues() != values.getAllValues()
                 || text.getSize() > (size_t) SxSettingsFile::maxFileBytes * 8)
                std::abort();
        }

        SxSettingsFile::read (scratch.write ("settings.plist", data, size), values);
    }

    /** Runs the bytes through every reader of the family; false for an unknown family. */
    inline bool runFamily (const juce::String& family, const uint8_t* data, size_t size)
    {
        static ScratchFolder scratch;

        if (family == "exif")
        {
            readExif (data, size);
        }
        else if (family == "jpeg")
        {
            SxJpegImageFormat jpeg;
            decodeWith (jpeg, data, size);
            juce::MemoryInputStream in (data, size, false);
            releaseImage (SxJpegImageFormat::decodeToRgbaImage (in));
            juce::MemoryInputStream again (data, size, false);
            SxJpegImageFormat::decodesWhole (again);
        }
        else if (family == "png")
        {
            SxPngImageFormat png;
            decodeWith (png, data, size);

            // Bytes held in memory (the archive's pictures) take the whole-buffer road.
            juce::MemoryInputStream in (data, size, false);
            releaseImage (SxPngImageFormat::decodeToRgbaImage (in));
        }
        else if (family == "gif")
        {
            SxGifImageFormat gif;
            decodeWith (gif, data, size);
        }
        else if (family == "jra")
        {
            juce::RAWJuceImageFormat jra;
            decodeWith (jra, data, size);
        }
        else if (family == "tiff")
        {
            releaseImage (loadTiffImage (scratch.write ("image.tif", data, size)));
        }
        else if (family == "propset-stream")
        {
            SxPropertySet set;
            juce::MemoryInputStream in (data, size, false);
            set.readFromStream (in);
            SxPropertySet::loadFromBinaryFile (scratch.write ("set.prop", data, size));
        }
        else if (family == "propset-xml")
        {
            if (auto xml = SxXmlText::parse (data, size))
            {
                SxPropertySet set;
                set.restoreFromXml (*xml);
            }
        }
        else if (family == "plist")
        {
            SxPlistDictionary plist;

            if (plist.loadFromFile (scratch.write ("d.plist", data, size).getFullPathName()))
                for (int i = 0; i < plist.getNumPairs(); ++i)
                    plist.getBoolAt (i);
        }
        else if (family == "archive")
        {
            readArchive (scratch, data, size);
        }
        else if (family == "datafile")
        {
            scratch.write ("image.dat", data, size);
            SxImageRgbaBytes image;
            image.loadFromDataFile ("image.dat", true);
            juce::MemoryInputStream in (data, size, false);
            releaseImage (SxImageRgbaBytes::createFromStream (in));
        }
        else if (family == "settings")
        {
            readSettings (scratch, data, size);
        }
       #if SX_READERS_WITH_LAYERS
        else if (family == "preset-preview")
        {
            // A preset file whose embedded preview is decoded, and the bytes as a
            // preview picture of their own.
            PresetFile::loadEmbeddedPreview (scratch.write ("p.pre", data, size));
            juce::MemoryInputStream in (data, size, false);
            PresetFile::decodePreview (in);
        }
       #endif
        else if (family == "xml-text")
        {
            // Bytes that were read into a string first, as settings values are.
            SxPropertySet set;
            set.setValue ("k", SxUtf8::toString (reinterpret_cast<const char*> (data), size));
            set.getPropertySetValue ("k");
        }
        else
        {
            return false;
        }

        return true;
    }
}
