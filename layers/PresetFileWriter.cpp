/*
 * Saves property sets as containers that carry their own preview image. savePreset checks the kind
 * and the name, makes the folder when it is missing, then calls writeFile. writeFile builds the
 * square preview with makePreview and writes through a temporary file that replaces the target
 * only after the stream finished cleanly. writeContainer writes the tag and two zero locator
 * fields, then the set and the JPEG, and finally seeks back to patch the locator. Files of the
 * same name but the other kind are deleted only after the new file is in place.
 */
#include "PresetFileWriter.h"
#include "PresetFile.h"

#include "core/geometry/SxGeometry.h"
#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxSafeFile.h"

#include <limits>

SxImageRgbaBytes* PresetFileWriter::makePreview (const SxImageRgbaBytes& render)
{
    // An empty render gives null, and writeFile then writes a container whose preview length is 0.
    if (render.isNull() || render.width <= 0 || render.height <= 0)
        return nullptr;

    // Rectangles here use inclusive edges, so a 400-pixel side spans 0 to 399.
    const SxRect square (0.0f, 0.0f, (float) previewSide - 1.0f, (float) previewSide - 1.0f);
    SxRect cover (0.0f, 0.0f, (float) render.width - 1.0f, (float) render.height - 1.0f);
    // The untouched source rectangle is the region read by copyResampled, while cover becomes
    // where that region lands on the square.
    const SxRect whole = cover;
    // Per the header, an 800 x 400 render becomes roughly 800 x 400 centred on the square, so
    // about 200 pixels overhang on each side and are cut off.
    cover.fitAround (square);

    auto framed = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (previewSide, previewSide));
    auto backed = SxRetained<SxImageRgbaBytes>::adopt (SxImageRgbaBytes::create (previewSide, previewSide));

    // If either allocation fails the function gives null, and the holders drop whatever was made.
    if (framed == nullptr || backed == nullptr)
        return nullptr;

    // The frame starts opaque black and the render is resampled over it into the cover rectangle.
    framed->fill (SxPixel { 255, 0, 0, 0 }.toWord());
    framed->copyResampled (render, whole, cover, 3);

    // Laying the framed image over opaque grey makes any transparent parts show grey.
    backed->fill (SxPixel { 255, 127, 127, 127 }.toWord());
    backed->blendOver (*framed);
    // release hands ownership to the caller, who must adopt the pointer, as writeFile does.
    return backed.release();
}

bool PresetFileWriter::writeContainer (juce::OutputStream& out, const SxPropertySet& set,
                                       const SxImageRgbaBytes* preview, Layout* layout)
{
    // Every offset is taken relative to start, so the container may begin part way into the
    // stream.
    const auto start = out.getPosition();
    Layout written;

    // Placeholders for the locator, filled in once the preview's place is known.
    if (! (out.writeInt ((int) PresetFile::ver3Tag) && out.writeInt (0) && out.writeInt (0)))
        return false;

    if (! set.writeToStream (out))
        return false;

    // The stream is flushed so that getPosition counts every byte of the set.
    out.flush();
    written.previewOffset = out.getPosition() - start;
    written.pairCount = const_cast<SxPropertySet&> (set).getAllProperties().size();

    // With no preview the offset points at the end of the set and the length works out as 0.
    if (preview != nullptr)
    {
        SxJpegImageFormat jpeg;
        jpeg.setQuality (previewQuality);

        if (! jpeg.writeImageToStream (preview->toJuceImage(), out))
            return false;

        out.flush();
    }

    const auto end = out.getPosition();
    // Example: start 0, set ending at 1000, stream ending at 36000 gives previewOffset 1000,
    // previewLength 35000 and fileSize 36000.
    written.previewLength = end - start - written.previewOffset;
    written.fileSize = end - start;

    // The locator holds 32-bit values: a larger container cannot be described.
    if (written.previewOffset > std::numeric_limits<juce::int32>::max()
         || written.previewLength > std::numeric_limits<juce::int32>::max())
        return false;

    // start + 4 skips the tag and lands on the two locator fields, which are overwritten in place.
    if (! out.setPosition (start + 4)
         || ! out.writeInt ((int) written.previewOffset)
         || ! out.writeInt ((int) written.previewLength))
        return false;

    out.flush();

    // Returning to the end leaves the stream after the container, as if it had been written
    // straight through.
    if (! out.setPosition (end))
        return false;

    // The caller's layout is filled only on full success, so a failed write leaves it as it was.
    if (layout != nullptr)
        *layout = written;

    return true;
}

juce::String PresetFileWriter::writeFile (const juce::File& target, const SxPropertySet& set,
                                          const SxImageRgbaBytes* render, Layout* layout,
                                          SxSafeFile::NewFileMode mode)
{
    // The writability check runs before the preview is made, so a refused target costs no image
    // work.
    if (auto reason = SxSafeFile::checkWritable (target); reason.isNotEmpty())
        return reason;

    SxRetained<SxImageRgbaBytes> preview;

    if (render != nullptr)
        preview = SxRetained<SxImageRgbaBytes>::adopt (makePreview (*render));

    SxSafeFile::Writer temp (target, mode);

    if (! temp.isOpen())
        return temp.getError().isNotEmpty() ? temp.getError() : juce::String ("the file cannot be created");

    juce::String error;

    {
        // The block scope ends the stream before replaceTarget moves the temporary file over the
        // target.
        SxSafeFile::FileStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return out.getError();

        const bool ok = writeContainer (out, set, preview.get(), layout);

        // An error from finish takes precedence over the generic failure message below.
        if (auto problem = out.finish(); problem.isNotEmpty())
            return problem;

        if (! ok)
            return "the file could not be written";
    }

    if (! temp.replaceTarget())
        return temp.getError().isNotEmpty() ? temp.getError() : juce::String ("the file could not be put in place");

    return {};
}

//==============================================================================
juce::String PresetFileWriter::checkName (const juce::String& name)
{
    // A name of only blanks is refused, but surrounding blanks on an otherwise valid name are
    // kept.
    if (name.trim().isEmpty())
        return "the name is empty";

    if (name.length() > maxNameLength)
        return "the name is longer than " + juce::String (maxNameLength) + " characters";

    if (name.containsAnyOf ("/\\"))
        return "the name contains a folder separator";

    if (name.contains (".."))
        return "the name contains \"..\"";

    if (name.startsWithChar ('.'))
        return "the name starts with a dot";

    // Any character below 0x20, such as tab or newline, is refused, and so is DEL.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return "the name contains a control character";

    return {};
}

bool PresetFileWriter::fileForName (const juce::File& folder, const juce::String& name, const juce::String& extension,
                                    juce::File& result, juce::String& error)
{
    error = checkName (name);

    if (error.isNotEmpty())
        return false;

    // A default-constructed File stands for no folder at all.
    if (folder == juce::File())
    {
        error = "there is no preset folder";
        return false;
    }

    const auto candidate = folder.getChildFile (name + extension);

    // The name must give a file directly inside the folder, whatever the checks above
    // let through.
    if (candidate.getParentDirectory() != folder || candidate.getFileName() != name + extension)
    {
        error = "the name does not give a file in the preset folder";
        return false;
    }

    result = candidate;
    return true;
}

//==============================================================================
juce::String PresetFileWriter::extensionForKind (int kind)
{
    if (kind == 0)  return ".pre";
    if (kind == 1)  return ".prel";
    return {};
}

bool PresetFileWriter::presetExists (const juce::File& folder, const juce::String& name)
{
    // An unusable name simply counts as not existing, so no reason is reported.
    if (folder == juce::File() || checkName (name).isNotEmpty())
        return false;

    return folder.getChildFile (name + ".pre").existsAsFile() || folder.getChildFile (name + ".prel").existsAsFile();
}

bool PresetFileWriter::savePreset (const juce::File& folder, const juce::String& name, int kind,
                                   const SxPropertySet& set, const SxImageRgbaBytes* render,
                                   juce::File& written, juce::String& error, Layout* layout)
{
    const auto extension = extensionForKind (kind);

    if (extension.isEmpty())
    {
        error = "there is no preset kind " + juce::String (kind);
        return false;
    }

    juce::File target;

    // fileForName fills error itself when it fails.
    if (! fileForName (folder, name, extension, target, error))
        return false;

    if (! folder.isDirectory())
    {
        const auto made = SxSafeFile::makePrivateFolder (folder);

        if (made.isNotEmpty())
        {
            error = "the preset folder cannot be made: " + made;
            return false;
        }
    }

    // A preset is the application's own data: private, like the folder it lives in.
    error = writeFile (target, set, render, layout, SxSafeFile::NewFileMode::privateFile);

    if (error.isNotEmpty())
        return false;

    // Only now that the new preset is in place do the old ones of that name go.
    folder.getChildFile (name + extensionForKind (1 - kind)).deleteFile();
    folder.getChildFile (name + ".jpg").deleteFile();
    written = target;
    return true;
}
