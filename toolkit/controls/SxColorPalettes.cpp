/*
 * Stores and loads the user's palettes as an XML property-set file plus a JPEG preview of its
 * colour grid. paletteFileForName turns a typed name into a file directly inside the folder or
 * refuses it with a reason. savePalette builds the property set and encodes the preview in memory
 * first, then writes both to temporary files and replaces the targets only after both writes
 * succeed. readPaletteFile does the reverse and packs each entry as alpha in the low byte, then
 * red, green and blue.
 */
#include "SxColorPalettes.h"

#include "core/storage/SxFileRead.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "filters/SxPalettes.h"

namespace
{
    /** Writes the bytes into the (empty) temporary file. */
    juce::String writePaletteBytes (const juce::File& file, const void* data, size_t size)
    {
        // Returns the stream's error text; the callers treat an empty string as success.
        SxSafeFile::FileStream out (file);
        out.write (data, size);
        return out.finish();
    }

    // Red 255, green 0, blue 0, alpha 255 packs to 0x0000FFFF. The uint8 casts keep only the low 8
    // bits of each channel.
    uint32_t packedPaletteColour (int r, int g, int b, int a) noexcept
    {
        return (uint32_t) (juce::uint8) a | ((uint32_t) (juce::uint8) r << 8) | ((uint32_t) (juce::uint8) g << 16)
             | ((uint32_t) (juce::uint8) b << 24);
    }
}

juce::File SxColorPalettes::getPaletteFolder()
{
    return SxAppHost::applicationDataFolder().getChildFile ("ColorPalettes");
}

// The tests run in order and the first failure is returned. "Sunset" and "Sunset.txt" both give
// "Sunset.zwl", and "a..b" is refused by the ".." test.
juce::File SxColorPalettes::paletteFileForName (const juce::File& folder, const juce::String& name,
                                                juce::String& whyRefused)
{
    whyRefused.clear();
    const auto trimmed = name.trim();

    auto refuse = [&whyRefused] (const char* why) { whyRefused = why; return juce::File(); };

    if (trimmed.isEmpty())
        return refuse ("the name is empty");

    if (trimmed.containsAnyOf ("/\\") || juce::File::isAbsolutePath (trimmed))
        return refuse ("the name must not contain a path");

    if (trimmed.contains (".."))
        return refuse ("the name must not contain \"..\"");

    if (trimmed.startsWithChar ('.'))
        return refuse ("the name must not start with a dot");

    for (auto c : trimmed)
        if (c < 0x20 || c == 0x7f)
            return refuse ("the name must not contain control characters");

    auto base = trimmed;

    // Only the last extension is dropped: "My.Palette.v" gives "My.Palette.zwl".
    if (base.containsChar ('.'))
        base = base.upToLastOccurrenceOf (".", false, false);

    const auto file = folder.getChildFile (base + ".zwl");

    // Refuses any name whose joined path does not land directly in the folder.
    if (file.getParentDirectory() != folder || ! file.isAChildOf (folder))
        return refuse ("the name does not stay in the palette folder");

    return file;
}

juce::File SxColorPalettes::previewFileFor (const juce::File& paletteFile)
{
    return paletteFile.withFileExtension (".jpg");
}

// A missing folder gives an empty list rather than an error.
juce::Array<juce::File> SxColorPalettes::listPaletteFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    return SxFileRead::listRegularFiles (folder, "*.zwl");
}

std::vector<uint32_t> SxColorPalettes::readPaletteFile (const juce::File& file)
{
    // The read is bounded by maxPaletteFileBytes. Text that does not parse gives a null element
    // and an empty palette.
    const auto xml = SxPropertySet::parseStoredXml (SxFileRead::readText (file, maxPaletteFileBytes));

    if (xml == nullptr)
        return {};

    SxPropertySet set;
    set.restoreFromXml (*xml);
    const int count = ColorHistoryAddon::boundedEntryCount (set, ColorHistoryAddon::capacity);
    std::vector<uint32_t> colours;
    colours.reserve ((size_t) count);

    // Each channel whose key is missing defaults to 255, so an entry with no keys becomes opaque
    // white.
    for (int i = 0; i < count; ++i)
    {
        const juce::String index (i);
        colours.push_back (packedPaletteColour (set.getIntValue ("ColorRed" + index, 255),
                                                set.getIntValue ("ColorGreen" + index, 255),
                                                set.getIntValue ("ColorBlue" + index, 255),
                                                set.getIntValue ("ColorAlpha" + index, 255)));
    }

    return colours;
}

// The result follows the first step that stops: an invalid name is refused; an existing file the
// callback does not confirm is cancelled; a folder that cannot be created, a preview that cannot
// be encoded or a write that fails give failed.
SxColorPalettes::SaveResult SxColorPalettes::savePalette (const juce::File& folder, const juce::String& name,
                                                          const std::vector<uint32_t>& colours,
                                                          const std::function<bool()>& confirmOverwrite,
                                                          juce::File& paletteFile, juce::File& previewFile,
                                                          juce::String& message)
{
    juce::String why;
    paletteFile = paletteFileForName (folder, name, why);
    previewFile = juce::File();

    // paletteFileForName signals a refusal with a null file.
    if (paletteFile == juce::File())
    {
        message = "refused: " + why;
        return SaveResult::refused;
    }

    previewFile = previewFileFor (paletteFile);

    // The callback is asked only when the palette already exists; an empty function counts as a
    // refusal to replace.
    if (paletteFile.exists() && ! (confirmOverwrite && confirmOverwrite()))
    {
        message = "not replaced: " + paletteFile.getFileName() + " exists";
        return SaveResult::cancelled;
    }

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        message = "cannot create " + folder.getFullPathName();
        return SaveResult::failed;
    }

    SxPropertySet set;
    ColorHistoryAddon::writeColorsToPropertySet (colours, set);

    SxImageRgbaBytes grid (previewSide, previewSide);
    drawColourGrid (grid, colours);
    juce::MemoryOutputStream jpeg;
    juce::JPEGImageFormat format;
    format.setQuality (previewQuality);

    if (! format.writeImageToStream (grid.toJuceImage(), jpeg))
    {
        message = "cannot encode the preview";
        return SaveResult::failed;
    }

    juce::XmlElement::TextFormat textFormat;
    textFormat.lineWrapLength = 60;
    const auto xmlText = set.createXml()->toString (textFormat);

    // Both are written out in full before either replaces anything, so a failure
    // leaves the old palette and its preview as they were.
    SxSafeFile::Writer previewWriter (previewFile), paletteWriter (paletteFile);

    // The first problem wins. The JPEG is written to the preview's temporary file only when both
    // writers opened.
    juce::String problem = ! previewWriter.isOpen() ? previewWriter.getError()
                         : ! paletteWriter.isOpen() ? paletteWriter.getError()
                         : writePaletteBytes (previewWriter.getFile(), jpeg.getData(), jpeg.getDataSize());

    if (problem.isEmpty())
        problem = writePaletteBytes (paletteWriter.getFile(), xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());

    // The targets are replaced preview first, then palette, and only after both temporary files
    // were written.
    if (problem.isEmpty() && ! previewWriter.replaceTarget())
        problem = previewWriter.getError();

    if (problem.isEmpty() && ! paletteWriter.replaceTarget())
        problem = paletteWriter.getError();

    if (problem.isNotEmpty())
    {
        message = "cannot write the palette: " + problem;
        return SaveResult::failed;
    }

    message.clear();
    return SaveResult::saved;
}
