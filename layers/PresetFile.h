#pragma once

#include "core/images/SxRetained.h"
#include "core/storage/SxPropertySet.h"

#include <juce_graphics/juce_graphics.h>

class Layer;

//==============================================================================
/**
    Reading preset files: the container the application writes and the older forms
    users still have.

    The current form starts with the tag "VER3" (as a little-endian int32), the file
    position of an embedded JPEG preview and its length (int32 each), then the
    settings as a property set in its binary stream form and the JPEG to the end of
    the file. "VER2" files hold the tag and the property set only. Any other file is
    the property set's XML form, or else a legacy text of one value per line.

    Preset files come from users and strangers, so everything here treats them as
    hostile: files above maxFileBytes are refused before a byte is read, every offset
    and count is checked in 64-bit arithmetic against what the file holds, and a file
    that cannot be read whole gives nothing to apply rather than half a preset. The
    caller's style is touched only by applyTo, and only with contents that read whole.

    Message thread or any worker: nothing here keeps state.
*/
struct PresetFile
{
    /** What a file turned out to be. */
    enum class Form
    {
        unreadable,     ///< missing, too large, empty, or none of the forms below
        ver3,           ///< the current container
        ver2,           ///< the older container without a preview
        xml,            ///< the property set's XML form
        text            ///< one value per line
    };

    /** The first int32 of the two containers ("VER3" and "VER2" in file order). */
    static constexpr juce::uint32 ver3Tag = 0x33524556;
    static constexpr juce::uint32 ver2Tag = 0x32524556;

    /** Tag, preview offset and preview length. */
    static constexpr int ver3HeaderBytes = 12;

    /** Files above this size are refused before reading: no preset comes near it. */
    static constexpr juce::int64 maxFileBytes = (juce::int64) 64 * 1024 * 1024;

    /** Legacy texts are a few hundred bytes; larger text is not one. */
    static constexpr juce::int64 maxLegacyTextBytes = 1024 * 1024;

    /** What a file offers to a style. */
    struct Contents
    {
        Form form = Form::unreadable;
        SxPropertySet settings;             ///< the containers' and the XML form's pairs
        juce::StringArray legacyLines;      ///< the text form's lines

        /** True when applyTo would change a style. */
        bool hasSettings() const;
    };

    /** "VER3", "VER2", "XML", "text", or "none" for an unreadable file. */
    static juce::String getFormName (Form form);

    /** Whether the file is larger than maxFileBytes (a missing file is not). */
    static bool isTooLarge (const juce::File& file);

    /** The form a file's bytes announce (the tag or the shape of the text), without
        checking that the rest reads. */
    static Form detectForm (const void* data, size_t size);

    /** Reads a preset file. Missing, unreadable and too large files give an
        unreadable result; so does a container whose property set does not read whole
        (a count beyond the data included), XML that does not parse, and text that is
        not a legacy preset (binary bytes, markup, no number on its first line). */
    static Contents readFile (const juce::File& file);

    /** The same rules over bytes in memory. */
    static Contents readFromMemory (const void* data, size_t size);

    /** Loads the contents into a style: the set through Layer::loadSettings when it
        holds at least one property, else the lines through Layer::loadLegacySettings.
        False, with the layer untouched, when there is nothing to apply. */
    static bool applyTo (Layer& layer, const Contents& contents);

    //==============================================================================
    /** Projects carry the photograph, so they may be far larger than presets: files
        above this are refused before a byte is read (the locator fields are 32-bit,
        so no container the application writes comes near it). */
    static constexpr juce::int64 maxProjectBytes = (juce::int64) 3 << 29;

    /** The XML text of the older project form holds settings only (the photograph
        follows it in the image stream form); longer text is refused. */
    static constexpr juce::int64 maxProjectXmlBytes = (juce::int64) 64 * 1024 * 1024;

    /** What a project file holds. */
    struct Project
    {
        Form form = Form::unreadable;
        SxPropertySet settings;                 ///< the layer stack, colours and document properties
        SxRetained<SxImageRgbaBytes> image;     ///< the XML form's photograph (the containers keep theirs in the set)
    };

    /** Reads a project: "VER3" (locator skipped) and "VER2" give the property set,
        which must read whole; any other first int32 is the older form, 4 bytes then a
        NUL-terminated XML text of at most maxProjectXmlBytes and the photograph in
        the image stream form. Everything goes into the result only when the whole
        file read; otherwise false with the reason for the user and result as it was. */
    static bool readProject (const juce::File& file, Project& result, juce::String& reason);

    /** The same rules over a stream (the file reader's work). */
    static bool readProject (juce::InputStream& input, Project& result, juce::String& reason);

    //==============================================================================
    /** Where the embedded preview of a "VER3" file lies: from the stored offset to the
        end of the file. The offset must lie past the header and before the end of the
        file; otherwise, and for every other form, false. The stored length is not
        trusted (the JPEG runs to the end of the file). */
    static bool findEmbeddedPreview (const void* data, size_t size, juce::int64& start, juce::int64& length);

    /** The same from a file's header and size; files above maxFileBytes have none. */
    static bool findEmbeddedPreview (const juce::File& file, juce::int64& start, juce::int64& length);

    /** Decodes the embedded preview of a "VER3" file; an invalid image when it has
        none or it does not decode as JPEG within decodePreview's bounds. */
    static juce::Image loadEmbeddedPreview (const juce::File& file);

    /** The sides a preview picture may have at most; larger ones are refused. */
    static constexpr int maxPreviewSide = 4096;

    /** Decodes a preview JPEG from the stream's position: JPEG only, refused before
        its pixels are allocated when a side is above maxPreviewSide or its data
        cannot hold the picture it declares. */
    static juce::Image decodePreview (juce::InputStream& input);
};
