#pragma once

#include "SxImage.h"

//==============================================================================
/**
    Turns image files and encoded bytes into the system's own image types. The
    chooser through which the user picks a photograph is the toolkit's
    (toolkit/base/SxImageChooser.h).

    Files whose name ends in TIF or TIFF (any case) are read with libtiff; everything
    else is decoded by content through the default format list (SxImageFormats). A
    file whose name ends in JPG or JPEG is turned upright by its Exif orientation
    (3, 6 and 8; the mirrored orientations are left as stored).

    Every image returned is new, with a reference count of 1, and belongs to the
    caller. A failure returns null and reports nothing. JPEG loading reads the
    orientation through the process-wide Exif reader under its lock, so photographs
    may be loaded on several threads at once.
*/

/** Loads a file upright (see above), or null. */
SxImageRgbaBytes* loadImageFileWithOrientation (const juce::File& file);

/** Decodes a stream (which wins when given) or bytes; null when neither is given or
    nothing valid decodes. */
SxImageRgbaBytes* createRgbaImageFromData (const void* data, int size, juce::InputStream* stream);

/** As createRgbaImageFromData, then the grey (integer mean of red, green and blue). */
SxImageAlphaByte* createAlphaImageFromData (const void* data, int size, juce::InputStream* stream);

/** A new colour image (owned by the caller) converted from a framework image; null
    when the image is null or too large. */
SxImageRgbaBytes* createImageFromJuceImage (const juce::Image& image);

/** A new grey image, (R + G + B) / 3 per pixel of a framework image; null when the
    image is null or too large. */
SxImageAlphaByte* createGreyImageFromJuceImage (const juce::Image& image);

/** True when the name (not just an extension) ends in TIF or TIFF, any case. */
bool isTiffFileName (const juce::String& fileName);

/** True when the name ends in JPG or JPEG, any case. */
bool isJpegFileName (const juce::String& fileName);

/** Reads a TIFF with libtiff's RGBA reader, top row first; null on any failure. */
SxImageRgbaBytes* loadTiffImage (const juce::File& file);

/** Reads a TIFF's tags 282, 283 and 296 into dots per inch; a tag that is missing,
    not finite or not above 0 leaves its value as it was. */
void readTiffResolution (const juce::File& file, float& resolutionX, float& resolutionY);

/** Writes an uncompressed 8-bit RGBA TIFF into the file (created or truncated; the
    caller makes it atomic) scanline by scanline: straight alpha, declared as
    unassociated so other readers see it, with XResolution and YResolution in inches.
    Empty string on success, otherwise the reason in the user's words. */
juce::String writeTiffImage (const SxImageRgbaBytes& image, const juce::File& file, float resolutionX, float resolutionY);
