#pragma once

#include "core/util/ColorHistory.h"

#include <functional>
#include <vector>

/**
    The user's saved colour palettes: one XML property-set file per palette ("NAME.zwl",
    with "totalColors" and the four colour keys of every entry) and a 200 x 200 JPEG
    preview of its colour grid ("NAME.jpg") in the "ColorPalettes" folder of the
    application's data folder.

    A typed name becomes a file name only when it is plainly one name: no separators,
    no "..", no control characters, no leading dot, not absolute. Files are replaced
    through temporary files, so a failed save leaves the old palette whole. Message
    thread only.
*/
namespace SxColorPalettes
{
    /** The palette folder of the running application. */
    juce::File getPaletteFolder();

    /** The palette file a typed name gives in the folder (an extension the name carries
        is replaced by ".zwl"), or a null file with the reason when the name is refused. */
    juce::File paletteFileForName (const juce::File& folder, const juce::String& name, juce::String& whyRefused);

    /** The preview picture of a palette file: the same name with ".jpg". */
    juce::File previewFileFor (const juce::File& paletteFile);

    /** The palette files of the folder, as the file system lists them (none when the
        folder is missing). */
    juce::Array<juce::File> listPaletteFiles (const juce::File& folder);

    /** The colours of a palette file: "totalColors" entries (27 when missing, bounded
        as the colour history bounds it), each key missing giving 255. A file that is
        too large, does not parse or is refused by the XML reader gives none. */
    std::vector<uint32_t> readPaletteFile (const juce::File& file);

    /** Largest palette file read. */
    constexpr juce::int64 maxPaletteFileBytes = 1 << 20;

    /** What a save did. */
    enum class SaveResult { saved, refused, cancelled, failed };

    /** Saves the colours (a colour history's list) under the name: the preview, then the palette file,
        each through a temporary file. When the palette exists, confirmOverwrite decides
        (no function: not replaced). paletteFile and previewFile receive the paths;
        message the reason when not saved. */
    SaveResult savePalette (const juce::File& folder, const juce::String& name, const std::vector<uint32_t>& colours,
                            const std::function<bool()>& confirmOverwrite, juce::File& paletteFile,
                            juce::File& previewFile, juce::String& message);

    /** The side of the preview picture and its JPEG quality. */
    constexpr int previewSide = 200;
    constexpr float previewQuality = 0.8f;
}
