#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    The document's files without a window: reading a photograph with its print
    resolution and kept markers, building the working image, writing the saved image
    (JPEG, PNG or TIFF) and choosing the batch mode's output name.

    The main component, the batch mode and the developer tool all go through these
    functions, so what a script sees is what the window does.

    Reading never touches anything but its result; writing goes to a temporary file in
    the target's folder that is renamed over the target only when it is complete, so a
    failure leaves whatever was there before.
*/
namespace SxDocumentFiles
{
    /** A photograph as read: upright pixels, resolution in dots per inch, and the
        decoder's properties (resolution, kept markers; empty for TIFF). */
    struct Photograph
    {
        SxRetained<SxImageRgbaBytes> image;
        float resolutionX = 72.0f, resolutionY = 72.0f;
        juce::NamedValueSet properties;
        bool damaged = false;       ///< the file ended early: part of the picture is missing
    };

    /** Photographs larger than this are refused before anything is read: no picture the
        application can hold takes more (the pixel cap in 8-bit RGBA). */
    constexpr juce::int64 maximumPhotographFileBytes = sxMaxImagePixels * 4;

    /** Reads the file. TIFF (a name ending in TIF or TIFF, or an extension holding
        "tif") through libtiff with its resolution tags (centimetres become inches,
        partly transparent pixels are un-premultiplied); everything else through the
        decoders by content, with the decoder's "resX"/"resY"; a JPEG name also turns
        the pixels by the Exif orientation (3, 6, 8) and takes the Exif resolution when
        the block has one. Only a regular file within maximumPhotographFileBytes is
        read (a pipe, a device or a huge sparse file is refused before reading). On
        failure returns false and sets error to a sentence naming the reason; out is
        left as it was. */
    bool readPhotograph (const juce::File& file, Photograph& out, juce::String& error);

    /** The message shown or printed when a photograph cannot be opened. */
    juce::String openErrorMessage (const juce::File& file, const juce::String& reason);

    /** The working image's rectangle: the image's (0, 0, w - 1, h - 1) fitted inside
        the preview bounds (SxRect::fitInside). */
    SxRect workingRectFor (int width, int height, const SxRect& previewBounds);

    /** A new working image (caller owns it) resampled from the whole photograph into
        workingRectFor's extent + 1 (type 1 bilinear, or 3 box average); null when the
        photograph is empty or the size cannot be held. */
    SxImageRgbaBytes* createWorkingImage (const SxImageRgbaBytes& photograph, const SxRect& previewBounds, bool boxResample);

    //==============================================================================
    enum class Format { none, jpeg, png, tiff };

    /** The format a path's end names, ignoring case: "jpg"/"jpeg", "png", "tif"/"tiff". */
    Format formatForPath (const juce::String& path);

    juce::String formatName (Format format);

    /** The batch mode's request for writeImage: the output and input paths as given;
        the image is written under the first of the output's names (see
        freeBatchOutputFile) that is free when the finished file is moved into place,
        never over a file that appeared during the render. written gets that name. */
    struct BatchOutput
    {
        juce::File output, input, written;
    };

    /** Writes the image to the file in the format its name ends with. JPEG is
        flattened onto opaque white first and written at quality 85 with the JFIF
        density and the kept markers of the properties; PNG carries the resolution as
        pHYs; TIFF is written by writeTiff. The image itself is consumed (it is turned
        into the encoder's pixel order in place, to avoid a second full-size copy).
        A file that exists is replaced only when it may be written, keeping its mode
        and owner. Returns an empty string on success, otherwise the reason. */
    juce::String writeImage (SxRetained<SxImageRgbaBytes> image, const juce::File& file,
                             float resolutionX, float resolutionY, const juce::NamedValueSet& properties,
                             BatchOutput* batch = nullptr);

    /** Writes an uncompressed 8-bit RGBA TIFF scanline by scanline (straight alpha,
        declared as unassociated so other readers see it) with XResolution and
        YResolution in inches. Empty string on success, otherwise the reason. */
    juce::String writeTiff (const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY);

    //==============================================================================
    /** The batch mode's output file: the output path's stem (the path minus its final
        extension only) with " (n)" inserted before the extension for n = 1, 2, ... while
        the name is taken. An output without an extension takes the input's. An
        extension other than png, jpg, jpeg, tif and tiff is refused: returns false with
        the reason in error. */
    bool freeBatchOutputFile (const juce::File& output, const juce::File& input, juce::File& result, juce::String& error);

    /** The first of the batch output's names, the one it asks for: the output path, with
        the input's extension when it has none (a null file when the output is refused).
        Only a file there makes the batch take another name. */
    juce::File requestedBatchOutputFile (const juce::File& output, const juce::File& input);

    /** The file the save chooser starts with: the "ImagePath" file with the opened
        photograph's extension when one was opened; a ".png" of the "ImagePath" file when
        that extension is none of tiff, tif, jpg, jpeg and png. */
    juce::File saveChooserStartFile (const juce::String& imagePath, const juce::File& currentFile);
}
