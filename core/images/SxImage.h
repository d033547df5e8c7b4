#pragma once

#include <juce_graphics/juce_graphics.h>
#include <atomic>
#include <cstdint>

#include "../geometry/SxGeometry.h"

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

    /** trunc toward zero, limited to 0..255. */
    static uint8_t clampToByte (float v) noexcept
    {
        return v <= 0.0f ? (uint8_t) 0 : (v >= 255.0f ? (uint8_t) 255 : (uint8_t) v);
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

    // -- end of section: sampling --

    //==============================================================================
    // Transforms and compositing.
    // -- section: transforms --

    // -- end of section: transforms --

    //==============================================================================
    // Persistence forms.
    // -- section: persistence --

    // -- end of section: persistence --

    //==============================================================================
    // Drawing into the image.
    // -- section: drawing --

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
        to 0..255 (float values nominally 0..1). Defined with the blurs in filters/. */
    void setFromFloatImage (const GrayFloatImage& floatGrey) noexcept;

    void clear() noexcept;

    /** A new ARGB framework image of opaque grey. */
    juce::Image toJuceImage() const;

    //==============================================================================
    // Sampling and resampling.
    // -- section: sampling --

    // -- end of section: sampling --

    //==============================================================================
    // Transforms and compositing.
    // -- section: transforms --

    // -- end of section: transforms --

    //==============================================================================
    // Persistence forms.
    // -- section: persistence --

    // -- end of section: persistence --

    //==============================================================================
    // Drawing into the image.
    // -- section: drawing --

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
