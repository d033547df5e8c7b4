#pragma once

#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <cstdint>

#include "core/geometry/SxGeometry.h"

class SxPropertySet;

//==============================================================================
/**
    Intrusive reference count shared by the image types, so one image can be held
    by several owners (layers, property sets, the undo history).

    The count starts at 1 for the creator. It is atomic because the preview render
    thread and the message thread hold the same images.
*/
class SxSmartPtr
{
public:
    SxSmartPtr() = default;
    virtual ~SxSmartPtr() = default;

    /** Adds one owner. */
    virtual void retain() noexcept;

    /** Removes one owner; deletes the object when none is left. */
    virtual void release() noexcept;

    /** The current count (for tests and diagnostics). */
    int getReferenceCount() const noexcept       { return refCount.load(); }

private:
    std::atomic<int> refCount { 1 };

    SxSmartPtr (const SxSmartPtr&) = delete;
    SxSmartPtr& operator= (const SxSmartPtr&) = delete;
};

//==============================================================================
/**
    One straight-alpha pixel: bytes in memory alpha, red, green, blue. Read as a
    little-endian 32-bit word, alpha is the low byte. Every 32-bit colour that an
    image operation takes uses this packing.
*/
struct SxPixel
{
    uint8_t a, r, g, b;

    static SxPixel fromWord (uint32_t w) noexcept
    {
        return { (uint8_t) w, (uint8_t) (w >> 8), (uint8_t) (w >> 16), (uint8_t) (w >> 24) };
    }

    uint32_t toWord() const noexcept
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    //==============================================================================
    /** Moves every byte toward the colour's: trunc (colourByte x t + byte x (1 - t)),
        in single-precision float, clamped to 0..255. */
    void lerpTowards (uint32_t colour, float t) noexcept
    {
        const auto c = fromWord (colour);
        const float u = 1.0f - t;
        a = clampToByte ((float) c.a * t + (float) a * u);
        r = clampToByte ((float) c.r * t + (float) r * u);
        g = clampToByte ((float) c.g * t + (float) g * u);
        b = clampToByte ((float) c.b * t + (float) b * u);
    }

    /** Straight-alpha colour over this pixel: alpha 0 changes nothing, 255 replaces it,
        otherwise D = div255 ((255 - a) x A), alpha a + D, each colour byte
        trunc ((c x a + C x D) x (1 / (a + D))). */
    void blendOver (uint32_t colour) noexcept
    {
        const auto c = fromWord (colour);
        blendOverWithAlpha (c, c.a);
    }

    /** The source over this pixel with its alpha scaled by opacity (0..255) through div255. */
    void blendOverWithOpacity (const SxPixel& source, int opacity) noexcept
    {
        blendOverWithAlpha (source, div255 ((int) source.a * opacity));
    }

    /** (v + 128 + ((v + 128) >> 8)) >> 8: v / 255 rounded, for 0 <= v <= 255 x 255. */
    static int div255 (int v) noexcept               { return (v + 128 + ((v + 128) >> 8)) >> 8; }

    /** trunc toward zero, limited to 0..255 (NaN gives 0). */
    static uint8_t clampToByte (float v) noexcept
    {
        return ! (v > 0.0f) ? (uint8_t) 0 : (v >= 255.0f ? (uint8_t) 255 : (uint8_t) v);
    }

private:
    void blendOverWithAlpha (const SxPixel& c, int alpha) noexcept
    {
        if (alpha <= 0)
            return;

        if (alpha >= 255)
        {
            *this = c;
            this->a = 255;
            return;
        }

        const int d = div255 ((255 - alpha) * (int) a);
        const int total = alpha + d;
        const float reciprocal = (float) (1.0 / (double) total);
        r = (uint8_t) ((float) ((int) c.r * alpha + (int) r * d) * reciprocal);
        g = (uint8_t) ((float) ((int) c.g * alpha + (int) g * d) * reciprocal);
        b = (uint8_t) ((float) ((int) c.b * alpha + (int) b * d) * reciprocal);
        a = (uint8_t) total;
    }

public:
    // -- section: pixel operations --

    // -- end of section: pixel operations --
};

static_assert (sizeof (SxPixel) == 4, "SxPixel must be four bytes");

/** Packs a colour in SxPixel word order. */
constexpr uint32_t sxPackColour (uint8_t a, uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
}

/** Largest number of pixels an image may hold. Sizes above it (or negative,
    or with a zero side) are refused: the image stays empty. 2^28 pixels is a
    1 GiB colour buffer, far above any photograph. */
constexpr int64_t sxMaxImagePixels = (int64_t) 1 << 28;

/** True when width x height, formed in 64 bits, is positive and within the cap. */
bool sxIsValidImageSize (int64_t width, int64_t height) noexcept;

/** Deletes the swap file that the swap writer made for the image of this name. */
void deleteSwapFileFor (const juce::String& uniqueName);

class SxImageAlphaByte;
struct GrayFloatImage;

//==============================================================================
/**
    The working colour image of the whole system: 8 bits per channel, straight
    alpha, rows top to bottom without gaps.

    A size that cannot be held (see sxMaxImagePixels) gives an empty image
    (isNull() true, width and height 0) instead of a wrapped, too small buffer;
    use create() where a null pointer is the clearer answer.
*/
class SxImageRgbaBytes : public SxSmartPtr
{
public:
    /** No pixels, width and height 0. */
    SxImageRgbaBytes() noexcept;

    /** A zero-filled owned buffer; empty when the size is refused. */
    SxImageRgbaBytes (int width, int height);

    /** Wraps the caller's buffer without copying; the caller keeps it alive and frees it. */
    SxImageRgbaBytes (int width, int height, uint32_t* pixelsToWrap) noexcept;

    /** Converts a framework image into a new owned buffer (un-premultiplied). */
    explicit SxImageRgbaBytes (const juce::Image& image);

    /** Zero-filled buffer of the other's size, then copyFrom the other. */
    SxImageRgbaBytes (const SxImageRgbaBytes& other);

    /** Tag type for the plain memory-copy constructor. */
    struct RawCopy {};

    /** Copies the other's buffer with one plain memory copy. */
    SxImageRgbaBytes (const SxImageRgbaBytes& other, RawCopy);

    ~SxImageRgbaBytes() override;

    /** A new image, or nullptr when the size is refused. */
    static SxImageRgbaBytes* create (int width, int height);

    bool isNull() const noexcept                         { return pixels == nullptr; }

    //==============================================================================
    /** The pixel at (x, y), or 0 outside the image. */
    SxPixel getPixel (int x, int y) const noexcept;

    /** Copies the pixel at (x, y) into out; out is left unchanged outside the image. */
    void readPixel (SxPixel& out, int x, int y) const noexcept;

    /** Stores a packed colour without a bounds check. */
    void setPixel (uint32_t colour, int x, int y) noexcept
    {
        pixels[(size_t) y * (size_t) width + (size_t) x] = SxPixel::fromWord (colour);
    }

    SxPixel* getLinePointer (int y) const noexcept       { return pixels + (size_t) y * (size_t) width; }
    int getLineStride() const noexcept                   { return width * 4; }

    /** {0, 0, width, height}: right and bottom are the width and height themselves. */
    SxRect getBounds() const noexcept;

    /** A new heap image made by the copy constructor. */
    SxImageRgbaBytes* createCopy() const;

    /** Same size: one memory copy; otherwise the area both images cover. */
    void copyFrom (const SxImageRgbaBytes& other) noexcept;

    /** True when sizes and every byte of every pixel are equal. */
    bool equals (const SxImageRgbaBytes& other) const noexcept;

    void clear() noexcept;
    void fill (uint32_t colour) noexcept;

    /** Red, green and blue become 255 minus their value; alpha unchanged. */
    void invertColours() noexcept;

    /** Writes the mask as opaque grey over the area both images cover. */
    void setFromAlphaImage (const SxImageAlphaByte& mask) noexcept;

    /** Channel 0 alpha, 1 red, 2 green, any other blue. The mask must have this size. */
    void copyChannelTo (SxImageAlphaByte& mask, int channel) const noexcept;
    void copyChannelFrom (const SxImageAlphaByte& mask, int channel) noexcept;

    /** Rotates every pixel word so its bytes read red, green, blue, alpha, and back. */
    void convertToRgbaOrder() noexcept;
    void convertFromRgbaOrder() noexcept;

    /** Each colour byte becomes byte x (alpha / 255) in float, truncated. */
    void premultiply() noexcept;

    /** Alpha 0 makes the pixel 0; otherwise min (255, byte x 255 / alpha) in integers. */
    void unpremultiply() noexcept;

    /** As unpremultiply, with red and blue exchanged. */
    void unpremultiplyAndSwapColours() noexcept;

    //==============================================================================
    // Framework image bridge.

    /** A framework image on a premultiplied copy of this image. */
    juce::Image toJuceImage() const;

    /** Converts this buffer to the framework's premultiplied order and wraps it without
        copying: from then on this image is used only through the returned image. */
    juce::Image toJuceImageInPlace();

    /** Writes the area (clipped to this image and to the target; empty means all)
        into the same area of an ARGB target, premultiplying with (c x a + 127) >> 8. */
    void writeToJuceImage (juce::Image& target, SxRect area, bool notify) const;

    /** Reads the area of an ARGB framework image back into this image, un-premultiplied. */
    void readFromJuceImage (const juce::Image& source, SxRect area) noexcept;

    //==============================================================================
    // Sampling and resampling.
    // -- section: sampling --

    /** The pixel at a float position. The position is first clamped into the image.
        Types: 0 nearest; 1 bilinear, three lerpTowards steps that each truncate to bytes;
        2 bicubic (cubicKernel weights, + 0.5, truncated); any other the smooth four-point
        interpolation of interpolateFourPoints. An empty image gives transparent black. */
    SxPixel getSample (float x, float y, int type) const noexcept;

    /** Fills destRect of this image (inclusive edges, clipped to this image) from
        sourceRect of source.

        Equal extents (trunc (right - left) and trunc (bottom - top) of both) make it a
        copyRect. Otherwise column x samples the source at
        (x - destRect.left) x trunc (srcSpan + 1) / trunc (destSpan + 1) + sourceRect.left,
        rows alike. Types: 0 nearest (transparent outside the source), 1, 2 and 5 bilinear,
        3 box average (positions outside the source count as transparent black),
        4 bilinear when the destination is wider than the source, else box; any other
        type writes nothing. The source may be this image. */
    void copyResampled (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                        const SxRect& destRect, int type);

    /** Copies the source pixels inside sourceRect (inclusive, truncated) so that its top-left
        corner lands on (destX, destY) truncated; whatever falls outside either image is
        skipped. Rows go by memory copy; the source may be this image. */
    void copyRect (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                   float destX, float destY) noexcept;

    /** Replaces the pixels by a newWidth x newHeight copyResampled of the whole image.
        Type 4 becomes box when the image shrinks in width, else bilinear; type 50 leaves the
        new pixels transparent black. A size that cannot be held leaves the image unchanged
        and returns false. A wrapped (not owned) buffer is left to its owner. */
    bool resize (int newWidth, int newHeight, int type);

    /** Becomes an image of the target's pixel size covered by this image with its aspect
        ratio kept: the image's bounds are grown around the target (SxRect::fitAround) and
        resampled into it, the overhang cut off. The target's own position shifts the cover,
        so a target at the origin gives a centred crop. False when the size cannot be held. */
    bool resizeToFill (const SxRect& target, int type);

    /** Resizes (type 4) to shrinkRectToBounds of the image's bounds; never enlarges. */
    bool resizeToFit (const SxRect& bounds);

    /** Resizes (type 4) to the image's spans fitted inside the bounds' spans
        (SxRect::fitInside) plus one; an image that would grow keeps its size. */
    bool resizeToRectSize (const SxRect& bounds);

    /** Every pixel (x, y) becomes the source's bilinear sample at
        (fmod (x / scale, source width), fmod (y / scale, source height)).
        A scale that is not above 0 or an empty source writes nothing. */
    void fillWithTiledScaled (const SxImageRgbaBytes& source, float scale) noexcept;

    // -- end of section: sampling --

    //==============================================================================
    // Transforms and compositing.
    // -- section: transforms --

    // Areas are optional inclusive rectangles, truncated to whole pixels; no area means the
    // whole image. Every area is clipped to all the images (and masks) an operation touches,
    // each of which is addressed at the same (x, y) as this image.

    /** A new image turned 90 degrees clockwise: (x, y) goes to (height - 1 - y, x). */
    SxImageRgbaBytes* createRotatedClockwise() const;

    /** A new image turned 90 degrees anticlockwise: (x, y) goes to (y, width - 1 - x). */
    SxImageRgbaBytes* createRotatedAntiClockwise() const;

    /** A new image turned half round: (x, y) goes to (width - 1 - x, height - 1 - y). */
    SxImageRgbaBytes* createRotated180() const;

    /** Mirrors in place: left-right when horizontally is true, else top-bottom. */
    void flip (bool horizontally) noexcept;

    /** Each pixel: SxPixel::blendOver with the source pixel at the same place. */
    void blendOver (const SxImageRgbaBytes& source, const SxRect* area = nullptr) noexcept;

    /** Each pixel: SxPixel::blendOverWithOpacity with opacity trunc (opacity x 255),
        opacity limited to 0..1. */
    void blendOverWithOpacity (const SxImageRgbaBytes& source, float opacity,
                               const SxRect* area = nullptr) noexcept;

    /** The source over this image with the source alpha scaled by the mask:
        c = mask x sourceAlpha / 255 (integers); c = 0 changes nothing; otherwise, in double,
        e = (255 - A) x c / 255 + A, alpha trunc (e), each colour byte
        trunc ((sourceByte x c + C x (e - c)) x (1 / e) + 0.5). */
    void blendOverThroughMask (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                               const SxRect* area = nullptr) noexcept;

    /** As blendOverThroughMask with c = trunc (mask x opacity x sourceAlpha / 255) in float. */
    void blendOverThroughMaskWithOpacity (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                          float opacity, const SxRect* area = nullptr) noexcept;

    /** As blendOverThroughMask with 255 - mask in place of the mask. */
    void blendOverThroughInvertedMask (const SxImageRgbaBytes& source, const SxImageAlphaByte& mask,
                                       const SxRect* area = nullptr) noexcept;

    /** Each pixel: SxPixel::blendOver with the colour whose alpha is
        trunc (colourAlpha / 255 x mask) in float. */
    void fillThroughMask (uint32_t colour, const SxImageAlphaByte& mask,
                          const SxRect* area = nullptr) noexcept;

    /** fillThroughMask over the whole image with 255 - mask. */
    void fillThroughInvertedMask (uint32_t colour, const SxImageAlphaByte& mask) noexcept;

    /** Mask position (x, y) inside the area (in mask coordinates; none means this image's
        size) colours this image's pixel (x + offsetX, y + offsetY) as fillThroughMask does;
        positions outside the mask or landing outside this image are skipped. */
    void fillThroughMaskAt (uint32_t colour, const SxImageAlphaByte& mask, int offsetX, int offsetY,
                            const SxRect* area = nullptr) noexcept;

    /** Puts every pixel over the colour. Pixel alpha A 0 takes the colour, 255 stays;
        otherwise f = div255 ((255 - A) x colourAlpha), g = A + f, alpha g, each colour byte
        trunc ((f x colourByte + A x pixelByte) x (1 / g)) with a float reciprocal. */
    void flattenOntoColour (uint32_t colour) noexcept;

    /** flattenOntoColour over rows [y0, y1) only, on the calling thread. */
    void flattenRowsOntoColour (uint32_t colour, int y0, int y1) noexcept;

    /** alpha = trunc (mask / 255 x alpha) in float, over the area both images cover. */
    void multiplyAlphaByMask (const SxImageAlphaByte& mask) noexcept;

    /** alpha = trunc (otherAlpha / 255 x alpha) in float. */
    void multiplyAlphaByImageAlpha (const SxImageRgbaBytes& other, const SxRect* area = nullptr) noexcept;

    /** alpha = trunc (alpha x (1 - amount)), limited to 0..255. */
    void fadeAlpha (float amount, const SxRect* area = nullptr) noexcept;

    /** alpha = trunc (alpha x (1 - amount) + amount x 255), limited to 0..255, every pixel. */
    void raiseAlpha (float amount) noexcept;

    /** Each pixel: SxPixel::lerpTowards the other image's pixel by amount. */
    void lerpTowards (const SxImageRgbaBytes& other, float amount, const SxRect* area = nullptr) noexcept;

    /** Each pixel: SxPixel::lerpTowards the colour by amount. */
    void lerpTowardsColour (uint32_t colour, float amount) noexcept;

    /** Each pixel: SxPixel::lerpTowards the other image's pixel by mask / 255 x amount (float). */
    void lerpTowardsThroughMask (const SxImageRgbaBytes& other, const SxImageAlphaByte& mask,
                                 float amount) noexcept;

    // -- end of section: transforms --

    //==============================================================================
    // Persistence forms.
    // -- section: persistence --
    /** Stores the image under key + "_data" of the set: the zlib (level 9) payload of
        a flag byte 0, width and height as 16-bit little-endian values and the pixel
        bytes (alpha, red, green, blue), in the framework's base-64 text form. With raw
        set, three values instead: key + "_width" and key + "_height" as numbers and
        the uncompressed pixel bytes in base-64 under key + "_data".
        The compressed form has 16-bit sizes: an image of 32768 or more pixels in
        either direction, or one whose pixels are swapped out, is refused (false,
        nothing stored). */
    virtual bool saveToPropertySet (SxPropertySet& set, const juce::String& key, bool raw) const;

    /** A new image (reference count 1) from either form, or null when the data key is
        missing or empty, or the data is corrupt or truncated. A stored size of 0
        gives an empty image. */
    static SxImageRgbaBytes* createFromPropertySet (const SxPropertySet& set, const juce::String& key, bool raw);

    /** Writes the tagged stream form: "IMAG" as an int32 tag, the int32 length of the
        compressed data, and the zlib (level 1) payload. False when a write failed or
        a side is 32768 or more. */
    bool writeToStream (juce::OutputStream& output) const;

    /** Reads the tagged stream form (a zero size gives null), or when the tag is
        missing the older untagged zlib payload at the current position (a zero size
        gives an empty image). Null for corrupt or truncated data. The payload's
        byte-order flag is read but not used: the pixel bytes are taken as they are. */
    static SxImageRgbaBytes* createFromStream (juce::InputStream& input);

    /** The data file of that name in the application's folder. */
    static juce::File getDataFile (const juce::String& name);

    /** Writes the data file: width and height as 16-bit little-endian values, then the
        pixel bytes, uncompressed. An existing file of that name is deleted first; the
        new one is written beside it and renamed into place, so no partial file is left.
        False when anything failed, for an image without pixels and for sides of 32768
        or more; error (when given) then holds the reason for the user. */
    bool saveToDataFile (const juce::String& name, juce::String* error = nullptr) const;

    /** Reads the data file into this image. On success the image owns the new buffer,
        has an empty uniqueName and is no longer swapped out; the file is deleted when
        asked. A missing, empty, corrupt or partial file gives false and leaves the
        image as it was. */
    bool loadFromDataFile (const juce::String& name, bool deleteAfterReading);

    static void deleteDataFile (const juce::String& name);

    /** Writes the pixels to this image's swap file (uniqueName + ".tmp", same layout
        as a data file) when not yet swapped or when forced, and frees the buffer when
        asked and written. Only an image that owns its pixels and has a name can be
        swapped. When already swapped and not forced, only frees the buffer when asked
        and returns false. */
    bool swapOut (bool force, bool freePixels);

    /** Frees the buffer of a swapped-out image that owns it. */
    void freeSwappedPixels();

    /** Reads the swap file back into a swapped-out image without a buffer; with
        deleteFile the file is removed and the image is no longer swapped out. */
    bool swapIn (bool deleteFile);

    /** The swap file of an image of that name. */
    static juce::File getSwapFile (const juce::String& uniqueName);

    // -- end of section: persistence --

    //==============================================================================
    // Drawing into the image.
    // -- section: drawing --

    /** Clips the area, in place, to the image with SxRect::clipTo (so an empty area
        becomes the whole image) and sets every pixel of it to the colour. */
    void fillRect (SxRect& area, uint32_t colour) noexcept;

    /** Sets the pixels of the area to 0; the part outside the image is skipped. */
    void clearRect (const SxRect& area) noexcept;

    /** One-pixel line between the truncated end points, drawn only inside the image.
        Shallow lines step over the columns, steep ones over the rows, each position
        taken with truncating integer division. */
    void drawLine (const SxPoint& from, const SxPoint& to, uint32_t colour) noexcept;

    /** Midpoint circle outline of radius trunc (radius); points outside the image
        are skipped. */
    void drawCircle (const SxPoint& centre, float radius, uint32_t colour) noexcept;

    /** The disc of drawCircle, filled with horizontal spans of drawLine. */
    void fillCircle (const SxPoint& centre, float radius, uint32_t colour) noexcept;

    /** Fills and outlines the area through juce::Graphics (rounded when cornerSize > 0);
        the whole image is rewritten from the framework's un-premultiplied result. */
    void drawRoundedRectangle (const SxRect& area, uint32_t fillColour, uint32_t outlineColour,
                               float cornerSize, float lineThickness);

    /** Copies the source area row by row to the position. The caller keeps the area
        inside both images; any part that falls outside either is skipped. */
    void copyRectUnclipped (const SxImageRgbaBytes& source, const SxRect& sourceArea,
                            const SxPoint& position) noexcept;

    /** Writes each mask value v of the area as a pixel with all four bytes v, starting at
        the position; parts outside either image are skipped. */
    void copyRectFromAlphaImage (const SxImageAlphaByte& source, const SxRect& sourceArea,
                                 const SxPoint& position) noexcept;

    /** {smallest column, smallest row, largest column, largest row} of the pixels whose
        alpha is above the threshold; {width, height, 0, 0} when there is none. */
    SxRect getAlphaBoundsAbove (uint8_t threshold) const noexcept;

    /** atan2 (G - A, R - B) of the pixel at the truncated position (0 outside), with the
        two differences normalised first. A pixel whose differences are both 0 has no
        direction and gives 0. */
    float getColourAngle (float x, float y) const noexcept;

    // -- end of section: drawing --

    //==============================================================================
    SxPixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool ownsPixels = false;
    bool swappedToFile = false;
    juce::String uniqueName;

private:
    void allocate (int w, int h);
    static juce::String nextUniqueName();

    SxImageRgbaBytes& operator= (const SxImageRgbaBytes&) = delete;
    JUCE_LEAK_DETECTOR (SxImageRgbaBytes)
};

//==============================================================================
/**
    Single-channel companion of SxImageRgbaBytes: masks, grey images and alpha
    channels, one byte per pixel, rows without gaps. Always owns its buffer.
*/
class SxImageAlphaByte : public SxSmartPtr
{
public:
    SxImageAlphaByte() noexcept = default;

    /** Zero-filled buffer; empty when the size is refused. */
    SxImageAlphaByte (int width, int height);

    SxImageAlphaByte (const SxImageAlphaByte& other);

    /** Every byte is (red + green + blue) / 3 of the colour image. */
    explicit SxImageAlphaByte (const SxImageRgbaBytes& image);

    /** From a framework image: grey of RGB, of premultiplied ARGB (0 where alpha is 0),
        or the single channel itself. */
    explicit SxImageAlphaByte (const juce::Image& image);

    ~SxImageAlphaByte() override;

    /** A new image, or nullptr when the size is refused. */
    static SxImageAlphaByte* create (int width, int height);

    bool isNull() const noexcept                         { return data == nullptr; }

    uint8_t* getLinePointer (int y) const noexcept       { return data + (size_t) y * (size_t) width; }
    uint8_t getValue (int x, int y) const noexcept
    {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0 : data[(size_t) y * (size_t) width + (size_t) x];
    }

    /** Same size: one copy; otherwise the area both cover. */
    void copyFrom (const SxImageAlphaByte& other) noexcept;

    /** Takes the colour image's size and sets every byte to its grey. */
    void setFromRgbaGrey (const SxImageRgbaBytes& image);

    /** Every byte inside the area (clipped; null means all) becomes 255 minus itself. */
    void invertInRect (const SxRect* area) noexcept;

    /** Every byte over the area both images cover becomes trunc (value x 255), clamped
        to 0..255 (float values nominally 0..1). */
    void setFromFloatImage (const GrayFloatImage& floatGrey) noexcept;

    void clear() noexcept;

    /** A new ARGB framework image of opaque grey. */
    juce::Image toJuceImage() const;

    //==============================================================================
    // Sampling and resampling.
    // -- section: sampling --

    /** The value at a float position. Types: 0 nearest; 1 bilinear in 8.8 fixed point
        (weights trunc (fraction x 256), each step + 127 and >> 8); 3 nearest; 2 and any
        other bicubic as the colour image's. Positions are kept inside the image; an empty
        image gives 0. */
    uint8_t getSample (float x, float y, int type) const noexcept;

    /** Fills destRect of this image from sourceRect of source. Both rectangles are first
        truncated to whole numbers, in place (the const form works on copies).

        Equal extents make it a copyRect. Otherwise positions map by spans, so the first and
        last destination pixels meet the first and last source pixels:
        sx = (x - dest.left) x (source.right - source.left) / max (dest.right - dest.left, 1)
        + source.left, rows alike. Types: 0 nearest (0 outside the source), 1 bilinear,
        2 bicubic, 3 box average of float sums (positions outside count as 0), 4 bilinear
        when the destination span is wider, else box; 5 and any other write nothing. */
    void copyResampled (const SxImageAlphaByte& source, SxRect& sourceRect, SxRect& destRect, int type);
    void copyResampled (const SxImageAlphaByte& source, const SxRect& sourceRect,
                        const SxRect& destRect, int type);

    /** As copyResampled from a colour image, taking each source pixel's alpha. The
        rectangles are used as given, not truncated: extents compare by
        trunc (right - left) and fractional edges enter the span mapping. Types 0 and 3
        read the source pixels (transparent outside), 1 and 2 its getSample. */
    void copyAlphaFromRgba (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                            const SxRect& destRect, int type);

    /** As copyAlphaFromRgba, taking trunc ((red + green + blue) / 3) of each source pixel
        (computed in float). */
    void copyGreyFromRgba (const SxImageRgbaBytes& source, const SxRect& sourceRect,
                           const SxRect& destRect, int type);

    /** Copies the source values inside sourceRect (inclusive; truncated in place by the
        first form) to (destX, destY); whatever falls outside either image is skipped. */
    void copyRect (const SxImageAlphaByte& source, SxRect& sourceRect, int destX, int destY) noexcept;
    void copyRect (const SxImageAlphaByte& source, const SxRect& sourceRect, int destX, int destY) noexcept;

    /** Replaces the data by a newWidth x newHeight copyResampled from {0, 0, width, height}
        into {0, 0, newWidth, newHeight}. Type 4 becomes box when the image grows in width,
        bilinear when it shrinks, and stays 4 at equal widths; type 50 leaves the new values 0.
        A size that cannot be held leaves the image unchanged and returns false. */
    bool resize (int newWidth, int newHeight, int type);

    // -- end of section: sampling --

    //==============================================================================
    // Transforms and compositing.
    // -- section: transforms --

    /** In place: (x, y) goes to (height - 1 - y, x); width and height exchange. */
    void rotateClockwise();

    /** In place: (x, y) goes to (y, width - 1 - x); width and height exchange. */
    void rotateAntiClockwise();

    /** In place: (x, y) goes to (width - 1 - x, height - 1 - y). */
    void rotate180() noexcept;

    // -- end of section: transforms --

    //==============================================================================
    // Persistence forms.
    // -- section: persistence --
    /** As SxImageRgbaBytes::saveToPropertySet, one byte per pixel. */
    virtual bool saveToPropertySet (SxPropertySet& set, const juce::String& key, bool raw) const;

    /** As SxImageRgbaBytes::createFromPropertySet, one byte per pixel; the payload's
        byte-order flag changes nothing here. */
    static SxImageAlphaByte* createFromPropertySet (const SxPropertySet& set, const juce::String& key, bool raw);

    // -- end of section: persistence --

    //==============================================================================
    // Drawing into the image.
    // -- section: drawing --

    /** Sets every value of the area (rows top..bottom, columns left..right, truncated)
        to the value; the part outside the mask is skipped. */
    void fillRect (const SxRect& area, uint8_t value) noexcept;

    /** One-pixel line of the value between the truncated end points, drawn only
        inside the mask. A line whose ends share a pixel sets it when the start point
        lies inside the mask. */
    void drawLine (const SxPoint& from, const SxPoint& to, uint8_t value) noexcept;

    /** Hard-edged thick line: the footprint of an anti-aliased thick-line rasteriser
        (pixels whose coverage is not nil) set to the value. A thickness of exactly 1
        is drawLine. Pixels outside the mask are skipped. */
    void drawThickLine (const SxPoint& from, const SxPoint& to, uint8_t value, float thickness) noexcept;

    /** drawRoundedRectangle of the colour image on a grey copy of this mask, taking
        back each pixel's red channel. */
    void drawRoundedRectangle (const SxRect& area, uint8_t fillValue, uint8_t outlineValue,
                               float cornerSize, float lineThickness);

    /** {smallest column, smallest row, largest column, largest row} of the values above
        the threshold; {width, height, 0, 0} when there is none. */
    SxRect getBoundsAbove (uint8_t threshold) const noexcept;

    // -- end of section: drawing --

    //==============================================================================
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;

private:
    void allocate (int w, int h);

    SxImageAlphaByte& operator= (const SxImageAlphaByte&) = delete;
    JUCE_LEAK_DETECTOR (SxImageAlphaByte)
};

//==============================================================================
/**
    Four floats per pixel (red, green, blue, alpha in that order). A member of the
    image family that the application itself never constructs.
*/
class SxImageRgbaFloat : public SxSmartPtr
{
public:
    struct Pixel { float r = 0, g = 0, b = 0, a = 0; };

    SxImageRgbaFloat() noexcept = default;
    SxImageRgbaFloat (int width, int height);
    SxImageRgbaFloat (const SxImageRgbaFloat& other);
    ~SxImageRgbaFloat() override;

    bool isNull() const noexcept                         { return pixels == nullptr; }

    Pixel getPixel (int x, int y) const noexcept;
    void readPixel (Pixel& out, int x, int y) const noexcept;
    void setPixel (const Pixel& p, int x, int y) noexcept  { pixels[(size_t) y * (size_t) width + (size_t) x] = p; }
    Pixel* getLinePointer (int y) const noexcept        { return pixels + (size_t) y * (size_t) width; }
    SxImageRgbaFloat* createCopy() const;
    void copyFrom (const SxImageRgbaFloat& other) noexcept;
    void clear() noexcept;

    /** Copies the source pixels inside the inclusive rectangle to (destX, destY) of
        this image; the part that falls outside either image is skipped. */
    void copyRect (const SxImageRgbaFloat& source, const SxRect& sourceRect, int destX, int destY) noexcept;

    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool ownsPixels = false;

private:
    SxImageRgbaFloat& operator= (const SxImageRgbaFloat&) = delete;
    JUCE_LEAK_DETECTOR (SxImageRgbaFloat)
};

//==============================================================================
/** Plain 16-bit grey image, for the bridge to the template image library. */
struct Gray16Image
{
    Gray16Image() = default;

    /** Each value v becomes v x 256 + 255. */
    explicit Gray16Image (const SxImageAlphaByte& source);

    std::vector<uint16_t> pixels;
    int width = 0;
    int height = 0;
};

//==============================================================================
/**
    A plain grey image of floats (nominally 0..1), rows top to bottom without gaps.
    A size that cannot be held (see sxMaxImagePixels) leaves it empty.
*/
struct GrayFloatImage
{
    GrayFloatImage() = default;

    /** A zero-filled owned buffer; empty when the size is refused. */
    GrayFloatImage (int width, int height);

    /** Wraps the caller's values without copying; the caller keeps them alive. */
    GrayFloatImage (float* valuesToWrap, int width, int height) noexcept;

    /** A zero-filled owned buffer of the other's size holding a copy of its values. */
    GrayFloatImage (const GrayFloatImage& other);

    ~GrayFloatImage();

    bool isNull() const noexcept                    { return pixels == nullptr; }
    float* getLinePointer (int y) const noexcept    { return pixels + (size_t) y * (size_t) width; }

    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool ownsPixels = false;

private:
    GrayFloatImage& operator= (const GrayFloatImage&) = delete;
};
