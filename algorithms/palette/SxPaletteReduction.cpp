/*
 * Wraps libimagequant to reduce an RGBA byte image to a palette, to compute a palette, or to
 * impose a given one. Each entry point checks its image and colour count and builds quantizer
 * options with makeOptions. It then feeds the library rows of an image that RgbaOrder holds in
 * RGBA byte order for the duration of the calls. quantize builds a histogram from a full copy or
 * from a 250 x 250 resample made by histogramImage. remapInto maps the full-size target onto the
 * result's palette and writes red, green and blue back. Library objects sit in unique_ptr owners
 * bound to the library's destroy functions, so early returns release them.
 */
#include "SxPaletteReduction.h"

#include <libimagequant.h>

#include <algorithm>
#include <memory>

namespace
{
    // Passed as the gamma of every image and fixed colour given to the library, so analysis, fixed
    // colours and remapping all use the same value.
    constexpr double quantGamma = 0.45455;
    // Speed used by the reduction and remapping entry points; computePalette takes the caller's
    // speed instead.
    constexpr int defaultSpeed = 6;

    /** Owners of the library's objects, so every return path releases them. */
    struct AttrDeleter      { void operator() (liq_attr* p) const noexcept      { liq_attr_destroy (p); } };
    struct ImageDeleter     { void operator() (liq_image* p) const noexcept     { liq_image_destroy (p); } };
    struct HistogramDeleter { void operator() (liq_histogram* p) const noexcept { liq_histogram_destroy (p); } };
    struct ResultDeleter    { void operator() (liq_result* p) const noexcept    { liq_result_destroy (p); } };

    using AttrPtr = std::unique_ptr<liq_attr, AttrDeleter>;
    using ImagePtr = std::unique_ptr<liq_image, ImageDeleter>;
    using HistogramPtr = std::unique_ptr<liq_histogram, HistogramDeleter>;
    using ResultPtr = std::unique_ptr<liq_result, ResultDeleter>;

    /** Keeps an image in red, green, blue, alpha byte order while it lives. */
    class RgbaOrder
    {
    public:
        // Converts on construction and back in the destructor, so the pointers from rows are in
        // RGBA order only while this object lives; library calls that read them must finish inside
        // its scope.
        explicit RgbaOrder (SxImageRgbaBytes& i) : image (i)  { image.convertToRgbaOrder(); }
        ~RgbaOrder()                                          { image.convertFromRgbaOrder(); }

        // One pointer per row into the image's own pixels, in the form liq_image_create_rgba_rows
        // takes; no pixel data is copied here.
        std::vector<void*> rows() const
        {
            std::vector<void*> list ((size_t) image.height);

            for (int y = 0; y < image.height; ++y)
                list[(size_t) y] = image.getLinePointer (y);

            return list;
        }

    private:
        SxImageRgbaBytes& image;
    };

    /** The quantizer settings: no quality limit, n colours, the speed. */
    AttrPtr makeOptions (int n, int speed)
    {
        // Any failing setter returns an empty pointer, and attr's deleter frees the partly set
        // options. A quality range of 0 to 100 sets no minimum, so quantizing is not refused for
        // low quality. Speed is clamped, so 0 becomes 1 and 12 becomes 10.
        AttrPtr attr (liq_attr_create());

        if (attr == nullptr
             || liq_set_max_colors (attr.get(), n) != LIQ_OK
             || liq_set_speed (attr.get(), std::clamp (speed, 1, 10)) != LIQ_OK
             || liq_set_quality (attr.get(), 0, 100) != LIQ_OK)
            return {};

        return attr;
    }

    // Null or zero-sized images are refused before any library call or row list is built.
    bool usable (const SxImageRgbaBytes& image) noexcept
    {
        return ! image.isNull() && image.width > 0 && image.height > 0;
    }

    /** The image analysed for the histogram: a copy of source when the size test passes,
        else source resampled to 250 x 250 with the given sampling type. */
    std::unique_ptr<SxImageRgbaBytes> histogramImage (const SxImageRgbaBytes& source, int testWidth, int testHeight, int type)
    {
        // The test uses the width and height passed in, not always source's. For example 499 x 499
        // keeps a full copy, while 640 x 480 or 300 x 500 is resampled to 250 x 250 whatever the
        // aspect ratio.
        if (testWidth < 500 && testHeight < 500)
            return std::make_unique<SxImageRgbaBytes> (source, SxImageRgbaBytes::RawCopy {});

        auto reduced = std::make_unique<SxImageRgbaBytes> (250, 250);
        // Both rectangles end at the last pixel's coordinates, so the whole source maps onto the
        // whole 250 x 250 grid.
        reduced->copyResampled (source, SxRect { 0.0f, 0.0f, (float) (source.width - 1), (float) (source.height - 1) },
                                SxRect { 0.0f, 0.0f, 249.0f, 249.0f }, type);
        return reduced;
    }

    /** The library's palette as list entries (alpha 255, red, green, blue). */
    std::vector<uint32_t> paletteList (const liq_palette* colours)
    {
        std::vector<uint32_t> list;

        // A null palette gives an empty list, which the callers treat as failure.
        if (colours != nullptr)
            for (unsigned i = 0; i < colours->count; ++i)
                list.push_back (sxPackColour (255, colours->entries[i].r, colours->entries[i].g, colours->entries[i].b));

        return list;
    }

    /** The library's palette of the histogram image, as a quantization result. */
    ResultPtr quantize (liq_attr* attr, SxImageRgbaBytes& analysed)
    {
        if (! usable (analysed))
            return {};

        // Pixels are read only while order is alive; the histogram keeps its own colour counts
        // taken from them.
        RgbaOrder order (analysed);
        auto rows = order.rows();
        HistogramPtr histogram (liq_histogram_create (attr));
        ImagePtr image (liq_image_create_rgba_rows (attr, rows.data(), analysed.width, analysed.height, quantGamma));

        if (histogram == nullptr || image == nullptr
             || liq_histogram_add_image (histogram.get(), attr, image.get()) != LIQ_OK)
            return {};

        // The histogram already holds the colours, so the image handle is released before
        // quantizing.
        image.reset();
        liq_result* result = nullptr;

        // Both a failing status and a null result count as failure; on success the returned owner
        // takes the result.
        if (liq_histogram_quantize (histogram.get(), attr, &result) != LIQ_OK || result == nullptr)
            return {};

        return ResultPtr (result);
    }

    /** Remaps image to the result's palette; on success writes the palette colours back
        (alpha kept), the indices into indexImage when given, and returns the palette. */
    bool remapInto (liq_attr* attr, liq_result* result, SxImageRgbaBytes& target, bool dither,
                    SxImageAlphaByte* indexImage, std::vector<uint32_t>& palette)
    {
        // Dithering is all or nothing: level 1 when dither is set, else 0.
        if (liq_set_dithering_level (result, dither ? 1.0f : 0.0f) != LIQ_OK)
            return false;

        // One index byte per pixel; size_t arithmetic keeps width times height from overflowing
        // int.
        const size_t count = (size_t) target.width * (size_t) target.height;
        std::vector<unsigned char> indices (count);
        const liq_palette* colours = nullptr;

        {
            // The inner scope restores the image's byte order before the write-back below, which
            // sets fields by name and so does not depend on the byte order.
            RgbaOrder order (target);
            auto rows = order.rows();
            ImagePtr image (liq_image_create_rgba_rows (attr, rows.data(), target.width, target.height, quantGamma));

            if (image == nullptr || liq_write_remapped_image (result, image.get(), indices.data(), indices.size()) != LIQ_OK)
                return false;

            // Taken after remapping, so it is the palette the written indices refer to.
            colours = liq_get_palette (result);
        }

        // An empty palette would make count - 1 wrap below, so it fails here before any pixel is
        // written.
        if (colours == nullptr || colours->count == 0)
            return false;

        palette = paletteList (colours);

        for (size_t i = 0; i < count; ++i)
        {
            // Each index is clamped to the last entry, so no byte can read past the palette; each
            // pixel's alpha is never touched.
            const unsigned index = std::min<unsigned> (indices[i], colours->count - 1);
            auto& p = target.pixels[i];
            p.r = colours->entries[index].r;
            p.g = colours->entries[index].g;
            p.b = colours->entries[index].b;

            if (indexImage != nullptr)
                indexImage->data[i] = (uint8_t) index;
        }

        return true;
    }

    std::vector<uint32_t> reduceWith (SxImageRgbaBytes& target, int n, bool dither, const SxImageRgbaBytes& source,
                                      SxImageAlphaByte* indexImage)
    {
        // n outside 2..256 fails before any library object exists; for example n = 1 or 300
        // returns an empty palette and leaves the image unchanged.
        if (! usable (target) || ! usable (source) || n < 2 || n > 256)
            return {};

        if (indexImage != nullptr && (indexImage->width != target.width || indexImage->height != target.height))
            return {};

        auto attr = makeOptions (n, defaultSpeed);

        if (attr == nullptr)
            return {};

        // The analysis copy is taken before remapping changes target, which matters when source
        // and target are the same image, as in reducePalette. Sampling type 1 is passed through.
        auto analysed = histogramImage (source, target.width, target.height, 1);
        auto result = quantize (attr.get(), *analysed);
        // The analysis image is not needed once the result exists, so it is freed before the
        // full-size remap.
        analysed.reset();

        std::vector<uint32_t> palette;

        if (result == nullptr || ! remapInto (attr.get(), result.get(), target, dither, indexImage, palette))
            return {};

        return palette;
    }
}

std::vector<uint32_t> reducePalette (SxImageRgbaBytes& image, int n, bool dither, SxImageAlphaByte* indexImage)
{
    // Same image as source and target: the histogram comes from a copy taken before remapping.
    return reduceWith (image, n, dither, image, indexImage);
}

std::vector<uint32_t> reducePaletteFrom (SxImageRgbaBytes& target, int n, bool dither, SxImageRgbaBytes& source)
{
    // No index image is written when the palette comes from another image.
    return reduceWith (target, n, dither, source, nullptr);
}

bool reduceAlphaLevels (SxImageAlphaByte& mask, int n, bool dither)
{
    if (mask.data == nullptr || mask.width <= 0 || mask.height <= 0)
        return false;

    // The mask is carried as a grey RGBA image so the colour quantizer can group its levels;
    // reducePalette checks n.
    SxImageRgbaBytes grey (mask.width, mask.height);
    grey.setFromAlphaImage (mask);

    if (reducePalette (grey, n, dither, nullptr).empty())
        return false;

    // Written back only after a non-empty palette, so a failed reduction leaves the mask
    // unchanged.
    mask.setFromRgbaGrey (grey);
    return true;
}

std::vector<uint32_t> computePalette (const SxImageRgbaBytes& image, int n, bool sortByBrightness, int speed)
{
    if (! usable (image) || n < 2 || n > 256)
        return {};

    auto attr = makeOptions (n, speed);

    if (attr == nullptr)
        return {};

    // Sampling type 0 here, unlike the type 1 the reductions pass.
    auto analysed = histogramImage (image, image.width, image.height, 0);
    auto result = quantize (attr.get(), *analysed);

    if (result == nullptr)
        return {};

    auto palette = paletteList (liq_get_palette (result.get()));

    if (sortByBrightness)
    {
        // Brightness is the plain sum r + g + b, from 0 to 765; alpha is ignored.
        auto brightness = [] (uint32_t c) { const auto p = SxPixel::fromWord (c); return (int) p.r + (int) p.g + (int) p.b; };

        // Exchange sort: any later entry darker than position i swaps in, so position i ends with
        // the darkest remaining. For example sums 300, 60, 120 become 60, 300, 120 and then 60,
        // 120, 300. Equal sums may change their relative order.
        for (size_t i = 0; i + 1 < palette.size(); ++i)
            for (size_t j = i + 1; j < palette.size(); ++j)
                if (brightness (palette[j]) < brightness (palette[i]))
                    std::swap (palette[i], palette[j]);
    }

    return palette;
}

bool remapToPalette (SxImageRgbaBytes& image, const std::vector<uint32_t>& palette, bool dither)
{
    // An empty palette or one of more than 256 entries fails and leaves the image unchanged.
    if (! usable (image) || palette.empty() || palette.size() > 256)
        return false;

    // Colours given twice would leave a palette place free for the quantizer to fill.
    std::vector<uint32_t> unique;

    // Quadratic, but bounded, since at most 256 entries are compared.
    for (auto entry : palette)
        if (std::find (unique.begin(), unique.end(), entry) == unique.end())
            unique.push_back (entry);

    if (unique.size() == 1)
    {
        // The library wants room for two colours at least; one colour needs no search.
        const auto c = SxPixel::fromWord (unique.front());
        const size_t count = (size_t) image.width * (size_t) image.height;

        // Only red, green and blue are set, as in remapInto.
        for (size_t i = 0; i < count; ++i)
        {
            image.pixels[i].r = c.r;
            image.pixels[i].g = c.g;
            image.pixels[i].b = c.b;
        }

        return true;
    }

    auto attr = makeOptions ((int) unique.size(), defaultSpeed);
    // A failed option setup gives a null histogram, so both failures take the same return.
    HistogramPtr histogram (attr != nullptr ? liq_histogram_create (attr.get()) : nullptr);

    if (histogram == nullptr)
        return false;

    {
        // The quantizer needs the image's colours besides the fixed ones; with as many
        // places as fixed colours, the fixed colours are the whole palette.
        RgbaOrder order (image);
        auto rows = order.rows();
        ImagePtr analysed (liq_image_create_rgba_rows (attr.get(), rows.data(), image.width, image.height, quantGamma));

        if (analysed == nullptr || liq_histogram_add_image (histogram.get(), attr.get(), analysed.get()) != LIQ_OK)
            return false;
    }

    for (auto entry : unique)
    {
        const auto p = SxPixel::fromWord (entry);

        // Each fixed colour keeps its own alpha and the shared gamma.
        if (liq_histogram_add_fixed_color (histogram.get(), liq_color { p.r, p.g, p.b, p.a }, quantGamma) != LIQ_OK)
            return false;
    }

    liq_result* raw = nullptr;

    if (liq_histogram_quantize (histogram.get(), attr.get(), &raw) != LIQ_OK || raw == nullptr)
        return false;

    ResultPtr result (raw);
    std::vector<uint32_t> used;
    // The palette list is discarded; only success is reported.
    return remapInto (attr.get(), result.get(), image, dither, nullptr, used);
}
