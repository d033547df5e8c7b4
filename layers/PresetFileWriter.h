#pragma once

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSafeFile.h"

//==============================================================================
/**
    Writing the container that PresetFile reads: presets (".pre", ".prel") and
    projects share it.

    Layout (every integer 32-bit little-endian): the tag "VER3", the file position of
    the preview JPEG, the preview's length, the property set in its binary stream form
    and the 400 x 400 preview JPEG to the end of the file. The two locator fields are
    written as zeros first and filled in once the preview has been written, so the
    container is made in one pass over the stream.

    Files go to a temporary file beside the target that replaces it only when it was
    written whole: a failed save leaves the old file as it was.

    Names that users type become file names here, so checkName refuses anything that
    could leave the folder or hide the file.

    Any thread: nothing here keeps state.
*/
struct PresetFileWriter
{
    /** The preview's side in pixels and its JPEG quality. */
    static constexpr int previewSide = 400;
    static constexpr float previewQuality = 0.85f;

    /** Where the parts of a written container lie. */
    struct Layout
    {
        juce::int64 previewOffset = 0;      ///< file position of the JPEG (0: none written yet)
        juce::int64 previewLength = 0;
        juce::int64 fileSize = 0;
        int pairCount = 0;                  ///< the property set's pairs
    };

    /** The preview of a render: the render covers a 400 x 400 square with its aspect
        ratio kept (SxRect::fitAround, centred, the overhang cut off), box-averaged over
        opaque black, then laid over opaque grey (127) so transparent parts show grey.
        Null for an empty render. The caller owns the result (release()). */
    static SxImageRgbaBytes* makePreview (const SxImageRgbaBytes& render);

    /** Writes the container into a stream that can go back to patch the locator
        fields (a file or memory stream). preview null writes none (offset at the end of
        the set, length 0). False when a write failed or the stream cannot seek. */
    static bool writeContainer (juce::OutputStream& output, const SxPropertySet& set,
                                const SxImageRgbaBytes* preview, Layout* layout = nullptr);

    /** Writes the container file through a temporary file beside the target, which
        replaces it only when complete. The preview is made from render (none when
        render is null). Empty on success, otherwise the reason for the user. */
    static juce::String writeFile (const juce::File& target, const SxPropertySet& set,
                                   const SxImageRgbaBytes* render, Layout* layout = nullptr,
                                   SxSafeFile::NewFileMode mode = SxSafeFile::NewFileMode::document);

    //==============================================================================
    /** The extension of a preset kind: 0 ".pre" (an effect preset), 1 ".prel" (a layer
        preset); empty for any other kind. */
    static juce::String extensionForKind (int kind);

    /** Whether a preset of that name exists in the folder, of either kind. */
    static bool presetExists (const juce::File& folder, const juce::String& name);

    /** Saves a user preset into the folder (made when missing): name + the kind's
        extension is written as a container with the preview of render; once it is in
        place, the other kind's file of that name and a "name.jpg" are deleted (the
        preview lives inside the file). A failure leaves every file as it was. written
        gets the file; false with the reason otherwise. */
    static bool savePreset (const juce::File& folder, const juce::String& name, int kind,
                            const SxPropertySet& set, const SxImageRgbaBytes* render,
                            juce::File& written, juce::String& error, Layout* layout = nullptr);

    //==============================================================================
    /** Why a typed name cannot become a file name; empty when it can. Refused: the
        empty name, a name that is only blanks, separators ('/' and '\\'), "..",
        control characters, a leading dot, and names longer than maxNameLength. */
    static juce::String checkName (const juce::String& name);

    /** The file a typed name gives in the folder with the extension (".pre"): false
        with the reason when the name is refused or the result would not lie directly
        in the folder. */
    static bool fileForName (const juce::File& folder, const juce::String& name, const juce::String& extension,
                             juce::File& result, juce::String& error);

    /** Names longer than this are refused (the naming dialog takes 20 letters). */
    static constexpr int maxNameLength = 120;
};
