/*
 * Moves a document's project data between property sets and files. fillProjectSet puts the layer
 * stack, the colour history and then the document keys into one set, and writeProject hands that
 * set to PresetFileWriter. Reading goes the other way: PresetFile parses the file, then
 * readProject takes the photograph either from the XML form's separate image or from the set's
 * keys. It accepts the result only when that photograph has a positive width and height.
 */
#include "document/SxProjectFiles.h"

#include "layers/LayerManager.h"
#include "core/util/ColorHistory.h"

#include <cmath>

namespace
{
    // Key names stored in project files: readDocumentProperties looks up the photograph and both
    // resolutions by these same strings.
    const juce::String photographKey ("ORIG_IMAGE");
    const juce::String widthResolutionKey ("doc_WidthDPI");
    const juce::String heightResolutionKey ("doc_HeightDPI");

    // Falls back to defaultResolution when the key is missing or the value is not a positive
    // finite number; a stored 0 or -300, for example, reads as 72.
    float readResolution (const SxPropertySet& set, const juce::String& key)
    {
        const auto value = (float) set.getDoubleValue (key, SxProjectFiles::defaultResolution);

        // A stored resolution of 0, a negative one or text that is no number would end
        // up in every saved image's header.
        return std::isfinite (value) && value > 0.0f ? value : SxProjectFiles::defaultResolution;
    }
}

bool SxProjectFiles::writeDocumentProperties (SxPropertySet& set, const SxImageRgbaBytes* photograph,
                                              float resolutionX, float resolutionY)
{
    // This is the only failure reported; the two resolutions below are written whether or not the
    // photograph was stored.
    const bool stored = photograph != nullptr && photograph->saveToPropertySet (set, photographKey, false);
    set.setValue (widthResolutionKey, (double) resolutionX);
    set.setValue (heightResolutionKey, (double) resolutionY);
    return stored;
}

SxProjectFiles::DocumentProperties SxProjectFiles::readDocumentProperties (const SxPropertySet& set)
{
    DocumentProperties result;
    // adopt takes ownership of the returned pointer; a missing or damaged entry leaves photograph
    // null, which readProject then rejects.
    result.photograph = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::createFromPropertySet (set, photographKey, false));
    result.resolutionX = readResolution (set, widthResolutionKey);
    result.resolutionY = readResolution (set, heightResolutionKey);
    return result;
}

//==============================================================================
bool SxProjectFiles::readProject (const juce::File& file, Project& result, juce::String& reason)
{
    PresetFile::Project read;

    if (! PresetFile::readProject (file, read, reason))
        return false;

    // Built in a local first so that result is assigned only after every check passes; a failing
    // file leaves the caller's project untouched.
    Project parsed;
    parsed.form = read.form;

    if (read.form == PresetFile::Form::xml)
    {
        // The older form keeps the photograph after the text and no resolution.
        parsed.photograph = std::move (read.image);
    }
    else
    {
        // The container forms keep the photograph and both resolutions inside the settings set,
        // under the document keys.
        auto properties = readDocumentProperties (read.settings);
        parsed.photograph = std::move (properties.photograph);
        parsed.resolutionX = properties.resolutionX;
        parsed.resolutionY = properties.resolutionY;
        parsed.hasResolution = true;
    }

    // Both branches meet this check: a null pointer, an image whose isNull() is true or a side of
    // zero or less rejects the whole project.
    if (parsed.photograph == nullptr || parsed.photograph->isNull()
         || parsed.photograph->width <= 0 || parsed.photograph->height <= 0)
    {
        reason = "the project holds no photograph, or a damaged one";
        return false;
    }

    // Copied only after the checks; for the container form the set still holds the document keys
    // alongside the stack.
    parsed.settings = read.settings;
    result = std::move (parsed);
    return true;
}

juce::String SxProjectFiles::openErrorMessage (const juce::File& file, const juce::String& reason)
{
    // For photo.vzp and the reason above, this gives: The project "photo.vzp" could not be opened:
    // the project holds no photograph, or a damaged one.
    return "The project " + file.getFileName().quoted() + " could not be opened: " + reason + ".";
}

bool SxProjectFiles::isProjectPath (const juce::String& path, const juce::String& extension)
{
    // The product's extension is tried only when it is not empty, but ".vxp" always matches:
    // "Trip.VXP" is a project path with any extension, and "a.vzp" only when the extension is
    // "vzp".
    return (extension.isNotEmpty() && path.endsWithIgnoreCase ("." + extension))
         || path.endsWithIgnoreCase (".vxp");
}

//==============================================================================
bool SxProjectFiles::fillProjectSet (SxPropertySet& set, LayerManager& manager, const ColorHistoryAddon* colours,
                                     const SxImageRgbaBytes& photograph, float resolutionX, float resolutionY)
{
    // Order: stack first, then colours when given, then the document properties; only that last
    // step decides the result.
    manager.saveState (set, false);

    if (colours != nullptr)
        colours->saveToPropertySet (set);

    return writeDocumentProperties (set, &photograph, resolutionX, resolutionY);
}

juce::String SxProjectFiles::writeProject (const juce::File& target, LayerManager& manager, const ColorHistoryAddon* colours,
                                           const SxImageRgbaBytes& photograph, float resolutionX, float resolutionY,
                                           const SxImageRgbaBytes* render, PresetFileWriter::Layout* layout)
{
    SxPropertySet set;

    // On false nothing is written, so the target stays as it was.
    if (! fillProjectSet (set, manager, colours, photograph, resolutionX, resolutionY))
        return "the photograph cannot be stored in a project (a side of 32768 pixels or more)";

    // writeFile's empty string or reason is passed on unchanged as this function's result.
    return PresetFileWriter::writeFile (target, set, render, layout);
}
