/*
 * Implements the pixel storage and whole-image operations of the image family: an 8-bit
 * straight-alpha colour image, a one-byte mask, a float colour image and two plain grey images.
 * Buffers for the byte images come from SxPixelMemory through two helpers, takeNewPixels and
 * takeNewData, which check the size with sxIsValidImageSize and leave an empty image (null buffer,
 * width and height 0) on refusal or failure. The rest of the code relies on that invariant,
 * because a loop over width x height then does nothing on an empty image. The images are shared
 * through the atomic count in SxSmartPtr, and each colour image takes a process-wide name from an
 * atomic counter. The mask grey conversion has an SSE2 path for eight pixels at a time and a
 * scalar loop for the rest.
 */
#include "SxImage.h"
#include "SxPixelMemory.h"

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

#include <cstring>
#include <new>

namespace
{
    // Names are unique for the whole process; images are made on several threads.
    std::atomic<int> imageNameCounter { 1 };

    /** Gives the image a new owned buffer of w x h from the pixel memory, zero-filled or
        not; the image stays empty when the size is refused or no memory can be had. The
        caller has freed any buffer it owned. */
    void takeNewPixels (SxImageRgbaBytes& image, int w, int h, bool zeroed)
    {
        // The image is reset to empty before any check, so every early return below leaves a
        // consistent null image of size 0 x 0.
        image.pixels = nullptr;
        image.width = image.height = 0;
        image.ownsPixels = false;

        if (! sxIsValidImageSize (w, h))
            return;

        // The byte count is formed in size_t after the size check. For the largest accepted size,
        // 2^28 pixels of 4 bytes, that is 1 GiB.
        auto* buffer = static_cast<SxPixel*> (SxPixelMemory::allocate ((size_t) w * (size_t) h * sizeof (SxPixel), zeroed));

        if (buffer == nullptr)
            return;

        image.pixels = buffer;
        image.width = w;
        image.height = h;
        image.ownsPixels = true;
    }

    // Unlike takeNewPixels, this releases the mask's current buffer itself, so allocate and
    // setFromRgbaGrey can be called again on a mask that already holds data.
    void takeNewData (SxImageAlphaByte& image, int w, int h, bool zeroed)
    {
        SxPixelMemory::release (image.data);
        image.data = nullptr;
        image.width = image.height = 0;

        if (! sxIsValidImageSize (w, h))
            return;

        auto* buffer = static_cast<uint8_t*> (SxPixelMemory::allocate ((size_t) w * (size_t) h, zeroed));

        if (buffer == nullptr)
            return;

        image.data = buffer;
        image.width = w;
        image.height = h;
    }

    // Shared by both uninitialised factories: the caller gets either a usable image or nullptr,
    // never an empty heap object.
    template <typename Image>
    Image* keepUnlessEmpty (Image* image)
    {
        if (image->isNull())
        {
            delete image;
            return nullptr;
        }

        return image;
    }
}

// Unlike the sized constructor, the buffer is not zero-filled, so the caller must write every
// pixel before reading any.
SxImageRgbaBytes* sxCreateUninitialisedImage (int width, int height)
{
    auto* image = new SxImageRgbaBytes();
    takeNewPixels (*image, width, height, false);
    return keepUnlessEmpty (image);
}

SxImageAlphaByte* sxCreateUninitialisedMask (int width, int height)
{
    auto* image = new SxImageAlphaByte();
    takeNewData (*image, width, height, false);
    return keepUnlessEmpty (image);
}

// fetch_add returns the value before the increment, so the first image is named "1" and each later
// image gets the next number, across threads.
juce::String SxImageRgbaBytes::nextUniqueName()
{
    return juce::String (imageNameCounter.fetch_add (1));
}

//==============================================================================
void SxSmartPtr::retain() noexcept
{
    // Relaxed ordering is enough here, because whoever retains already holds a reference that
    // keeps the object alive.
    refCount.fetch_add (1, std::memory_order_relaxed);
}

void SxSmartPtr::release() noexcept
{
    // fetch_sub returns the count before the decrement, so 1 means this call removed the last
    // owner. acq_rel makes the other owners' writes visible before the delete.
    if (refCount.fetch_sub (1, std::memory_order_acq_rel) == 1)
        delete this;
}

bool sxIsValidImageSize (int64_t width, int64_t height) noexcept
{
    // The values are 64-bit and each side is at most 2^28 before the multiply, so the product
    // cannot overflow. Example: 16384 x 16384 = 2^28 is accepted; 20000 x 20000 = 4e8 is refused.
    return width > 0 && height > 0 && width <= sxMaxImagePixels && height <= sxMaxImagePixels
            && width * height <= sxMaxImagePixels;
}

//==============================================================================
SxImageRgbaBytes::SxImageRgbaBytes() noexcept
    : uniqueName (nextUniqueName())
{
}

SxImageRgbaBytes::SxImageRgbaBytes (int w, int h)
    : uniqueName (nextUniqueName())
{
    allocate (w, h);
}

// ownsPixels stays false, so the destructor never releases the wrapped buffer. A null buffer gives
// size 0 x 0, which keeps the empty-image invariant.
SxImageRgbaBytes::SxImageRgbaBytes (int w, int h, uint32_t* pixelsToWrap) noexcept
    : pixels (reinterpret_cast<SxPixel*> (pixelsToWrap)),
      width (pixelsToWrap != nullptr ? w : 0),
      height (pixelsToWrap != nullptr ? h : 0),
      uniqueName (nextUniqueName())
{
}

SxImageRgbaBytes::SxImageRgbaBytes (const SxImageRgbaBytes& other)
    : SxSmartPtr(), uniqueName (nextUniqueName())
{
    // Every pixel is copied over; a copy of an image without pixels stays zero-filled.
    takeNewPixels (*this, other.width, other.height, other.pixels == nullptr);
    // takeNewPixels gave this image the other's exact size, so copyFrom takes its single-memcpy
    // path. If allocation failed, pixels is null and copyFrom does nothing.
    copyFrom (other);
}

SxImageRgbaBytes::SxImageRgbaBytes (const SxImageRgbaBytes& other, RawCopy)
    : SxSmartPtr(), uniqueName (nextUniqueName())
{
    takeNewPixels (*this, other.width, other.height, other.pixels == nullptr);

    // Both checks are needed: the allocation may have been refused, and a source without pixels
    // has nothing to copy.
    if (pixels != nullptr && other.pixels != nullptr)
        std::memcpy (pixels, other.pixels, (size_t) width * (size_t) height * sizeof (SxPixel));
}

SxImageRgbaBytes::~SxImageRgbaBytes()
{
    if (ownsPixels)
        SxPixelMemory::release (pixels);

    // Only a swapped image that still carries a name owns a swap file, and swap files are keyed by
    // that name.
    if (swappedToFile && uniqueName.isNotEmpty())
        deleteSwapFileFor (uniqueName);
}

void SxImageRgbaBytes::allocate (int w, int h)
{
    takeNewPixels (*this, w, h, true);
}

SxImageRgbaBytes* SxImageRgbaBytes::create (int w, int h)
{
    auto* image = new SxImageRgbaBytes (w, h);

    // The constructor reports a refused size only through isNull, so the empty object is deleted
    // here and the caller sees nullptr.
    if (image->isNull())
    {
        delete image;
        return nullptr;
    }

    return image;
}

SxPixel SxImageRgbaBytes::getPixel (int x, int y) const noexcept
{
    // The check also covers empty images, where width and height are 0 and every coordinate is
    // outside.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return SxPixel::fromWord (0);

    return pixels[(size_t) y * (size_t) width + (size_t) x];
}

void SxImageRgbaBytes::readPixel (SxPixel& out, int x, int y) const noexcept
{
    // Unlike getPixel, an outside position leaves out as the caller set it, so the caller can
    // choose the fallback value.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;

    out = pixels[(size_t) y * (size_t) width + (size_t) x];
}

SxRect SxImageRgbaBytes::getBounds() const noexcept
{
    return { 0.0f, 0.0f, (float) width, (float) height };
}

SxImageRgbaBytes* SxImageRgbaBytes::createCopy() const
{
    return new SxImageRgbaBytes (*this);
}

void SxImageRgbaBytes::copyFrom (const SxImageRgbaBytes& other) noexcept
{
    // A self-copy returns early, because memcpy on overlapping ranges is undefined.
    if (pixels == nullptr || other.pixels == nullptr || &other == this)
        return;

    if (width == other.width && height == other.height)
    {
        std::memcpy (pixels, other.pixels, (size_t) width * (size_t) height * sizeof (SxPixel));
        return;
    }

    // Images of different sizes copy only the top-left area they share, row by row, because the
    // row strides differ. The rest of this image is left as it was.
    const int w = juce::jmin (width, other.width);
    const int h = juce::jmin (height, other.height);

    for (int y = 0; y < h; ++y)
        std::memcpy (getLinePointer (y), other.getLinePointer (y), (size_t) w * sizeof (SxPixel));
}

bool SxImageRgbaBytes::equals (const SxImageRgbaBytes& other) const noexcept
{
    if (width != other.width || height != other.height)
        return false;

    // With equal sizes, two empty images compare equal, and an empty image never equals one with
    // pixels.
    if (pixels == nullptr || other.pixels == nullptr)
        return pixels == other.pixels;

    return std::memcmp (pixels, other.pixels, (size_t) width * (size_t) height * sizeof (SxPixel)) == 0;
}

void SxImageRgbaBytes::clear() noexcept
{
    if (pixels != nullptr)
        std::memset (pixels, 0, (size_t) width * (size_t) height * sizeof (SxPixel));
}

void SxImageRgbaBytes::fill (uint32_t colour) noexcept
{
    // The colour is unpacked once with alpha in the low byte. The loop does nothing on an empty
    // image because n is 0.
    const auto p = SxPixel::fromWord (colour);
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
        pixels[i] = p;
}

void SxImageRgbaBytes::invertColours() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        auto& p = pixels[i];
        p.r = (uint8_t) (255 - p.r);
        p.g = (uint8_t) (255 - p.g);
        p.b = (uint8_t) (255 - p.b);
    }
}

// Each mask value v becomes the opaque pixel {a 255, r v, g v, b v}. Only the top-left area common
// to both sizes is written.
void SxImageRgbaBytes::setFromAlphaImage (const SxImageAlphaByte& mask) noexcept
{
    if (pixels == nullptr || mask.data == nullptr)
        return;

    const int w = juce::jmin (width, mask.width);
    const int h = juce::jmin (height, mask.height);

    for (int y = 0; y < h; ++y)
    {
        auto* dst = getLinePointer (y);
        const auto* src = mask.getLinePointer (y);

        for (int x = 0; x < w; ++x)
            dst[x] = { 255, src[x], src[x], src[x] };
    }
}

namespace
{
    // Returns a reference, so one helper serves both reading (copyChannelTo) and writing
    // (copyChannelFrom). Any channel number above 2 selects blue.
    inline uint8_t& channelOf (SxPixel& p, int channel) noexcept
    {
        switch (channel)
        {
            case 0:  return p.a;
            case 1:  return p.r;
            case 2:  return p.g;
            default: return p.b;
        }
    }
}

void SxImageRgbaBytes::copyChannelTo (SxImageAlphaByte& mask, int channel) const noexcept
{
    // The sizes must match exactly, because the loop indexes both buffers with the same flat
    // index.
    if (mask.width != width || mask.height != height || pixels == nullptr)
        return;

    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
        mask.data[i] = channelOf (pixels[i], channel);
}

void SxImageRgbaBytes::copyChannelFrom (const SxImageAlphaByte& mask, int channel) noexcept
{
    if (mask.width != width || mask.height != height || pixels == nullptr)
        return;

    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
        channelOf (pixels[i], channel) = mask.data[i];
}

void SxImageRgbaBytes::convertToRgbaOrder() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        // The pixel is copied first because the byte writes below overwrite the same four bytes in
        // place. Without the copy, bytes[0] = p.r would destroy alpha before it is read.
        const auto p = pixels[i];
        auto* bytes = reinterpret_cast<uint8_t*> (pixels + i);
        bytes[0] = p.r; bytes[1] = p.g; bytes[2] = p.b; bytes[3] = p.a;
    }
}

void SxImageRgbaBytes::convertFromRgbaOrder() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (pixels + i);
        // Reads the bytes in red, green, blue, alpha order back into SxPixel's alpha-first layout,
        // undoing convertToRgbaOrder.
        const SxPixel p { bytes[3], bytes[0], bytes[1], bytes[2] };
        pixels[i] = p;
    }
}

void SxImageRgbaBytes::premultiply() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        auto& p = pixels[i];
        // Example: red 200 with alpha 128 gives f = 0.50196 and 200 x f = 100.39, stored as 100.
        const float f = (float) p.a / 255.0f;
        p.r = (uint8_t) ((float) p.r * f);
        p.g = (uint8_t) ((float) p.g * f);
        p.b = (uint8_t) ((float) p.b * f);
    }
}

namespace
{
    // Integer division truncates. Example: c 100 with a 128 gives 25500 / 128 = 199. A channel
    // above its alpha would exceed 255, hence the clamp. Callers must pass a above 0.
    inline uint8_t unpremultiplyChannel (int c, int a) noexcept
    {
        return (uint8_t) juce::jmin (255, c * 255 / a);
    }
}

void SxImageRgbaBytes::unpremultiply() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        auto& p = pixels[i];

        // Alpha 0 carries no colour, and dividing by it is undefined, so the whole pixel becomes
        // transparent black.
        if (p.a == 0)
        {
            p = SxPixel::fromWord (0);
            continue;
        }

        p.r = unpremultiplyChannel (p.r, p.a);
        p.g = unpremultiplyChannel (p.g, p.a);
        p.b = unpremultiplyChannel (p.b, p.a);
    }
}

void SxImageRgbaBytes::unpremultiplyAndSwapColours() noexcept
{
    const size_t n = (size_t) width * (size_t) height;

    for (size_t i = 0; i < n; ++i)
    {
        auto& p = pixels[i];

        if (p.a == 0)
        {
            p = SxPixel::fromWord (0);
            continue;
        }

        // All three channels are computed from the original bytes before red and blue are written
        // back exchanged.
        const auto r = unpremultiplyChannel (p.r, p.a);
        const auto g = unpremultiplyChannel (p.g, p.a);
        const auto b = unpremultiplyChannel (p.b, p.a);
        p.r = b;
        p.g = g;
        p.b = r;
    }
}

//==============================================================================
SxImageAlphaByte::SxImageAlphaByte (int w, int h)
{
    allocate (w, h);
}

SxImageAlphaByte::SxImageAlphaByte (const SxImageAlphaByte& other)
    : SxSmartPtr()
{
    // As with the colour image, the new buffer has the other's size, so copyFrom makes one memcpy.
    takeNewData (*this, other.width, other.height, other.data == nullptr);
    copyFrom (other);
}

// The default member values leave data null, so the release inside setFromRgbaGrey's allocate
// starts from an empty mask.
SxImageAlphaByte::SxImageAlphaByte (const SxImageRgbaBytes& image)
{
    setFromRgbaGrey (image);
}

SxImageAlphaByte::~SxImageAlphaByte()
{
    SxPixelMemory::release (data);
}

void SxImageAlphaByte::allocate (int w, int h)
{
    takeNewData (*this, w, h, true);
}

SxImageAlphaByte* SxImageAlphaByte::create (int w, int h)
{
    auto* image = new SxImageAlphaByte (w, h);

    if (image->isNull())
    {
        delete image;
        return nullptr;
    }

    return image;
}

void SxImageAlphaByte::copyFrom (const SxImageAlphaByte& other) noexcept
{
    if (data == nullptr || other.data == nullptr || &other == this)
        return;

    if (width == other.width && height == other.height)
    {
        std::memcpy (data, other.data, (size_t) width * (size_t) height);
        return;
    }

    const int w = juce::jmin (width, other.width);
    const int h = juce::jmin (height, other.height);

    for (int y = 0; y < h; ++y)
        std::memcpy (getLinePointer (y), other.getLinePointer (y), (size_t) w);
}

void SxImageAlphaByte::setFromRgbaGrey (const SxImageRgbaBytes& image)
{
    // Reallocates at the colour image's size, so any previous mask data is released and replaced
    // even when the source has no pixels.
    allocate (image.width, image.height);

    if (data == nullptr || image.pixels == nullptr)
        return;

    const size_t n = (size_t) width * (size_t) height;
    size_t i = 0;

   #if defined (__SSE2__)
    // Eight pixels at a time: r + g + b (at most 765) in 16-bit lanes, divided by 3 as
    // (sum x 43691) >> 17. As 43691 x 3 = 2^17 + 1, the product is over sum / 3 by
    // sum / (3 x 2^17), under 0.002 for these sums: never enough to reach the next
    // whole number, so the truncated quotients are the same.
    const __m128i lowByte = _mm_set1_epi32 (0xff);
    // The cast only sets the 16-bit pattern; _mm_mulhi_epu16 reads the lanes as unsigned, so the
    // multiplier is 43691.
    const __m128i third = _mm_set1_epi16 ((short) 43691);

    auto sums = [&] (__m128i v)
    {
        // The low byte of each 32-bit word is alpha, so shifts of 8 and 16 (masked) give red and
        // green. The shift of 24 leaves blue alone in the low bits with no mask needed.
        return _mm_add_epi32 (_mm_add_epi32 (_mm_and_si128 (_mm_srli_epi32 (v, 8), lowByte),
                                             _mm_and_si128 (_mm_srli_epi32 (v, 16), lowByte)),
                              _mm_srli_epi32 (v, 24));
    };

    // Only whole groups of eight are done here. Example: 13 pixels give one SIMD group, and the
    // scalar loop below finishes the last 5.
    for (; i + 8 <= n; i += 8)
    {
        const __m128i a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (image.pixels + i));
        const __m128i b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (image.pixels + i + 4));
        // The sums are at most 765, so the signed 32-to-16 pack never saturates. mulhi keeps the
        // high 16 bits, (sum x 43691) >> 16, and the further shift by 1 makes it >> 17. Example:
        // 765 gives 255.
        const __m128i quotients = _mm_srli_epi16 (_mm_mulhi_epu16 (_mm_packs_epi32 (sums (a), sums (b)), third), 1);
        // The quotients fit in 0..255, so the unsigned pack is exact. Only the low eight bytes,
        // one per pixel, are stored.
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (data + i), _mm_packus_epi16 (quotients, quotients));
    }
   #endif

    for (; i < n; ++i)
    {
        const auto& p = image.pixels[i];
        data[i] = (uint8_t) (((int) p.r + (int) p.g + (int) p.b) / 3);
    }
}

void SxImageAlphaByte::invertInRect (const SxRect* area) noexcept
{
    if (data == nullptr)
        return;

    SxRect r = area != nullptr ? *area : emptyRect;
    // The clip rectangle ends at the last pixel index, width - 1 and height - 1, because the loops
    // below include both edges.
    r.clipTo ({ 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) });

    const int x0 = (int) r.left, x1 = (int) r.right;
    const int y0 = (int) r.top, y1 = (int) r.bottom;

    for (int y = y0; y <= y1; ++y)
    {
        auto* line = getLinePointer (y);

        for (int x = x0; x <= x1; ++x)
            line[x] = (uint8_t) (255 - line[x]);
    }
}

void SxImageAlphaByte::clear() noexcept
{
    if (data != nullptr)
        std::memset (data, 0, (size_t) width * (size_t) height);
}

//==============================================================================
SxImageRgbaFloat::SxImageRgbaFloat (int w, int h)
{
    // A refused size leaves the default empty state. The nothrow new turns an allocation failure
    // into the same empty state rather than an exception.
    if (! sxIsValidImageSize (w, h))
        return;

    // Pixel has default member values, so each element of the new array starts as all zeros.
    pixels = new (std::nothrow) Pixel[(size_t) w * (size_t) h];

    if (pixels == nullptr)
        return;

    width = w;
    height = h;
    ownsPixels = true;
}

SxImageRgbaFloat::SxImageRgbaFloat (const SxImageRgbaFloat& other)
    : SxImageRgbaFloat (other.width, other.height)
{
    // The delegated constructor has already made the other's size, so the common area copied here
    // is the whole image, or nothing if allocation failed.
    copyFrom (other);
}

SxImageRgbaFloat::~SxImageRgbaFloat()
{
    if (ownsPixels)
        delete[] pixels;
}

SxImageRgbaFloat::Pixel SxImageRgbaFloat::getPixel (int x, int y) const noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {};

    return pixels[(size_t) y * (size_t) width + (size_t) x];
}

void SxImageRgbaFloat::readPixel (Pixel& out, int x, int y) const noexcept
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        out = pixels[(size_t) y * (size_t) width + (size_t) x];
}

SxImageRgbaFloat* SxImageRgbaFloat::createCopy() const
{
    return new SxImageRgbaFloat (*this);
}

void SxImageRgbaFloat::copyFrom (const SxImageRgbaFloat& other) noexcept
{
    if (pixels == nullptr || other.pixels == nullptr || &other == this)
        return;

    // Copies only the top-left area common to both sizes, row by row.
    const int w = juce::jmin (width, other.width);
    const int h = juce::jmin (height, other.height);

    for (int y = 0; y < h; ++y)
        std::memcpy (getLinePointer (y), other.getLinePointer (y), (size_t) w * sizeof (Pixel));
}

void SxImageRgbaFloat::clear() noexcept
{
    for (size_t i = 0, n = (size_t) width * (size_t) height; i < n; ++i)
        pixels[i] = {};
}

void SxImageRgbaFloat::copyRect (const SxImageRgbaFloat& source, const SxRect& sourceRect, int destX, int destY) noexcept
{
    // The rectangle edges are truncated and both are inclusive. Example: left 2, right 4 copies
    // three columns, and with destX 10 they land on columns 10 to 12.
    const int sx0 = (int) sourceRect.left, sy0 = (int) sourceRect.top;
    const int sx1 = (int) sourceRect.right, sy1 = (int) sourceRect.bottom;

    for (int sy = sy0; sy <= sy1; ++sy)
    {
        const int dy = destY + (sy - sy0);

        // Each row and each pixel is checked against both images, so a rectangle partly outside
        // either one copies only the overlap.
        if (sy < 0 || sy >= source.height || dy < 0 || dy >= height)
            continue;

        for (int sx = sx0; sx <= sx1; ++sx)
        {
            const int dx = destX + (sx - sx0);

            if (sx < 0 || sx >= source.width || dx < 0 || dx >= width)
                continue;

            pixels[(size_t) dy * (size_t) width + (size_t) dx] = source.pixels[(size_t) sy * (size_t) source.width + (size_t) sx];
        }
    }
}

//==============================================================================
Gray16Image::Gray16Image (const SxImageAlphaByte& source)
    : width (source.width), height (source.height)
{
    // The vector is sized from the mask, so an empty mask gives an empty vector and the loop below
    // never reads its null data.
    pixels.resize ((size_t) width * (size_t) height);

    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint16_t) (source.data[i] * 256 + 255);
}

//==============================================================================
GrayFloatImage::GrayFloatImage (int w, int h)
{
    if (! sxIsValidImageSize (w, h))
        return;

    // The trailing () value-initialises the array to zeros.
    pixels = new float[(size_t) w * (size_t) h]();
    width = w;
    height = h;
    ownsPixels = true;
}

GrayFloatImage::GrayFloatImage (float* valuesToWrap, int w, int h) noexcept
    : pixels (valuesToWrap), width (w), height (h), ownsPixels (false)
{
}

// The delegated constructor gives the other's size, so the memcpy below fills exactly the new
// buffer.
GrayFloatImage::GrayFloatImage (const GrayFloatImage& other)
    : GrayFloatImage (other.width, other.height)
{
    if (pixels != nullptr && other.pixels != nullptr)
        std::memcpy (pixels, other.pixels, (size_t) width * (size_t) height * sizeof (float));
}

GrayFloatImage::~GrayFloatImage()
{
    if (ownsPixels)
        delete[] pixels;
}

void SxImageAlphaByte::setFromFloatImage (const GrayFloatImage& floatGrey) noexcept
{
    if (data == nullptr || floatGrey.pixels == nullptr)
        return;

    // Images of different sizes convert over their common area exactly as equal sizes do:
    // a small value is never scaled by 255 a second time, which would turn near-black
    // values bright.
    const int w = std::min (width, floatGrey.width);
    // Example conversions: 0.5 gives 127.5, stored as 127; 1.2 is clamped to 255; a negative value
    // gives 0.
    const int h = std::min (height, floatGrey.height);

    for (int y = 0; y < h; ++y)
    {
        const float* in = floatGrey.getLinePointer (y);
        uint8_t* out = getLinePointer (y);

        for (int x = 0; x < w; ++x)
            out[x] = (uint8_t) std::min (255.0f, std::max (0.0f, in[x] * 255.0f));
    }
}
