#pragma once

#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "core/storage/SxPropertySet.h"
#include "layers/PresetFile.h"
#include "layers/PresetFileWriter.h"

class ColorHistoryAddon;
class LayerManager;

//==============================================================================
/**
    Projects without a window: what a project file stores of a document (the layer
    stack, the recent colours, the full-size photograph and its resolution), writing it
    as a "VER3" container and reading any of the project forms into temporaries.

    The main component, the developer tool and the tests go through these functions,
    so a script sees what the window does. The container itself is PresetFileWriter's
    and PresetFile's; this adds the document's part.
*/
namespace SxProjectFiles
{
    /** Document resolution when a project stores none. */
    constexpr float defaultResolution = 72.0f;

    /** Stores the document properties: the full-size photograph under "ORIG_IMAGE" in
        the compressed form, the resolutions as doubles under "doc_WidthDPI" and
        "doc_HeightDPI". False when the photograph cannot be stored (a side of 32768 or
        more); the resolutions are stored all the same. */
    bool writeDocumentProperties (SxPropertySet& set, const SxImageRgbaBytes* photograph,
                                  float resolutionX, float resolutionY);

    /** What readDocumentProperties finds. */
    struct DocumentProperties
    {
        SxRetained<SxImageRgbaBytes> photograph;        ///< null when the set holds none (or a damaged one)
        float resolutionX = defaultResolution, resolutionY = defaultResolution;
    };

    /** The document properties of a set: the photograph from "ORIG_IMAGE" (none when
        missing or damaged), the resolutions as floats with 72 by default. A resolution
        that is not a positive finite number reads as 72. */
    DocumentProperties readDocumentProperties (const SxPropertySet& set);

    //==============================================================================
    /** A project read whole, ready to replace the open document. */
    struct Project
    {
        PresetFile::Form form = PresetFile::Form::unreadable;
        SxPropertySet settings;                     ///< the stack, colours (and the containers' document properties)
        SxRetained<SxImageRgbaBytes> photograph;    ///< the full-size image
        float resolutionX = defaultResolution, resolutionY = defaultResolution;
        bool hasResolution = false;                 ///< false for the XML form, which keeps the document's
    };

    /** Reads the project file into result only when it gives a whole document: a
        readable container or XML project with a photograph. Otherwise false with the
        reason for the user and result untouched. */
    bool readProject (const juce::File& file, Project& result, juce::String& reason);

    /** The message shown when a project cannot be opened. */
    juce::String openErrorMessage (const juce::File& file, const juce::String& reason);

    /** Whether the path names a project: it ends in "." + the extension or ".vxp",
        ignoring case. */
    bool isProjectPath (const juce::String& path, const juce::String& extension);

    //==============================================================================
    /** Fills the set a project stores: the stack (both flags false), the colour history
        when given, then the document properties. False when the photograph could not
        be stored. */
    bool fillProjectSet (SxPropertySet& set, LayerManager& manager, const ColorHistoryAddon* colours,
                         const SxImageRgbaBytes& photograph, float resolutionX, float resolutionY);

    /** Writes a project: the set of fillProjectSet and the preview of render (none when
        null) through a temporary file beside the target. Empty on success, otherwise
        the reason; the target is then as it was. */
    juce::String writeProject (const juce::File& target, LayerManager& manager, const ColorHistoryAddon* colours,
                               const SxImageRgbaBytes& photograph, float resolutionX, float resolutionY,
                               const SxImageRgbaBytes* render, PresetFileWriter::Layout* layout = nullptr);
}
