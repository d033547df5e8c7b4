#pragma once

#include "StyleTestImages.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentArchiveWriter.h"
#include "core/resources/SxContentImageCache.h"

namespace styletest
{
    inline juce::MemoryBlock encodePng (const SxImageRgbaBytes& image)
    {
        juce::MemoryOutputStream out;
        SxPngImageFormat png;
        png.writeImageToStream (image.toJuceImage(), out);
        return out.getMemoryBlock();
    }

    /** A content archive written into a temporary file and used by the content reader
        (its caches emptied) until the object goes. */
    struct ArchiveInUse
    {
        void use (const SxContentArchiveWriter& writer)
        {
            writer.writeTo (file.getFile());
            setContentArchiveFile (file.getFile());
            getContentGrayImageCache().clear();
            getContentColorImageCache().clear();
        }

        ~ArchiveInUse()
        {
            setContentArchiveFile ({});
            getContentGrayImageCache().clear();
            getContentColorImageCache().clear();
        }

        juce::TemporaryFile file { ".bin" };
    };

    /** A small content archive with two overlays, two borders (one with a fully
        transparent edge) and a grain picture. */
    struct TestArchive  : ArchiveInUse
    {
        explicit TestArchive (bool withContent = true)
        {
            SxContentArchiveWriter writer;

            if (withContent)
            {
                writer.addEntry ("Patinelle_Overlays", "grunge-01.jpg", encodePng (*makeOverlay (48, 36)));
                writer.addEntry ("Patinelle_Overlays", "grunge-02.png", encodePng (*makeGrainPicture (64, 40)));
                writer.addEntry ("Patinelle_OldBorders", "border-01.png", encodePng (*makeBorder (80, 60, 6)));
                writer.addEntry ("Patinelle_OldBorders", "border-02.png", encodePng (*makeBorder (60, 80, 3)));
                writer.addEntry ("OstrelleSupport", "PatinelleGrain.png", encodePng (*makeGrainPicture (100, 70)));
            }
            else
            {
                writer.setGroupText ("Unrelated", "nothing here");
            }

            use (writer);
        }
    };
}
