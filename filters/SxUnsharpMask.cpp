/*
 * Sharpens RGBA and alpha images by unsharp masking: every path first leaves a blurred copy in the
 * destination, then pushes each source byte away from its blurred byte and stores the result over
 * it. The fast forms blur with boxBlurRows or boxBlurAlpha and sharpen through SharpenTable, which
 * uses AVX2 blocks, a 65536-entry lookup table or plain double arithmetic. unsharpMask blurs rows
 * and then columns itself, through two line buffers, with convolveLine and a makeConvolveMatrix
 * kernel or with three boxBlurLine passes. The fractional forms blend the blurs at a radius and at
 * its ceiling, then sharpen in float.
 */
#include "SxUnsharpMask.h"
#include "SxBlur.h"
#include "SxBoxBlurRows.h"
#include "SxColourConversions.h"
#include "SxReadableSource.h"
#include "SxRowBands.h"
#include "core/util/SxProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    /** trunc (s + (s - b) x amount) in double, limited to 0..255 (a NaN gives 255). */
    inline uint8_t sharpenByte (int s, int b, double amount) noexcept
    {
        // The product comes first and then the sum; the cast truncates after the clamp, e.g. s
        // 100, b 80, amount 0.5 gives 110, and s 10, b 40, amount 1 gives -20, which is clamped to
        // 0.
        const double v = (double) s + (double) (s - b) * amount;
        return (uint8_t) std::max (0.0, std::min (255.0, v));
    }

    // Float arithmetic in the order (s - b) x amount + s, so rounding can differ from sharpenByte;
    // only the fractional forms use it.
    inline uint8_t sharpenByteFloat (int s, int b, float amount) noexcept
    {
        const float v = (float) (s - b) * amount + (float) s;
        return (uint8_t) std::max (0.0f, std::min (255.0f, v));
    }

   #if defined (SX_RUNTIME_AVX2)
    /** sharpenByte of four source bytes s and differences d in its double arithmetic (the
        product, then the sum, no fused step; min and max as std::min and std::max take
        them, a NaN giving 255), as four integers. */
    __attribute__ ((target ("avx2"))) inline __m128i sharpenFourAvx2 (__m128i s, __m128i d, __m256d amount) noexcept
    {
        const __m256d v = _mm256_add_pd (_mm256_cvtepi32_pd (s), _mm256_mul_pd (_mm256_cvtepi32_pd (d), amount));
        // Operand order matters: on a NaN the min intrinsic returns its second operand, 255, which
        // then passes the max unchanged, matching std::min (255.0, v).
        return _mm256_cvttpd_epi32 (_mm256_max_pd (_mm256_min_pd (v, _mm256_set1_pd (255.0)), _mm256_setzero_pd()));
    }

    /** sharpenByte over bytes eight at a time. Returns the first byte left for the
        caller's loop. */
    __attribute__ ((target ("avx2"))) size_t sharpenBytesAvx2 (uint8_t* dst, const uint8_t* src, size_t n, double amount) noexcept
    {
        const __m256d a = _mm256_set1_pd (amount);
        size_t i = 0;

        // Whole blocks of eight only; the remaining n % 8 bytes stay for the caller.
        for (; i + 8 <= n; i += 8)
        {
            const __m256i s = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src + i)));
            // The blurred bytes are read from dst itself, which each block then overwrites in
            // place.
            const __m256i b = _mm256_cvtepu8_epi32 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (dst + i)));
            const __m256i d = _mm256_sub_epi32 (s, b);
            const __m128i low = sharpenFourAvx2 (_mm256_castsi256_si128 (s), _mm256_castsi256_si128 (d), a);
            const __m128i high = sharpenFourAvx2 (_mm256_extracti128_si256 (s, 1), _mm256_extracti128_si256 (d, 1), a);
            // Values are already 0..255, so neither saturating pack changes them; storing the low
            // 64 bits writes back exactly the eight bytes loaded.
            const __m128i words = _mm_packs_epi32 (low, high);
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (dst + i), _mm_packus_epi16 (words, words));
        }

        // This is n rounded down to a multiple of 8, e.g. n 21 returns 16 and the caller finishes
        // bytes 16 to 20.
        return i;
    }
   #endif

    /** sharpenByte for every pair of source and blurred byte at one amount: eight bytes
        at a time where the processor has AVX2, else from a table made once, so that a large
        image costs one table read per byte instead of double arithmetic. */
    class SharpenTable
    {
    public:
        SharpenTable (double amount, size_t bytesToSharpen) : amount (amount)
        {
           #if defined (SX_RUNTIME_AVX2)
            // With AVX2 the table is never built, so apply takes AVX2 blocks and falls back to
            // sharpenByte only for the tail.
            if (sxProcessorHasAvx2())
                return;
           #endif

            // The table costs 65536 evaluations, so it is built only when at least four uses per
            // entry are due, e.g. a 256 x 256 RGBA image (262144 bytes) qualifies and a 255 x 256
            // one does not.
            if (bytesToSharpen < table.max_size() && bytesToSharpen >= 4 * 65536)
            {
                table.resize (65536);

                // Entry s x 256 + b puts the source byte high, matching apply's src << 8 | dst
                // lookup.
                for (int s = 0; s < 256; ++s)
                    for (int b = 0; b < 256; ++b)
                        table[(size_t) (s * 256 + b)] = sharpenByte (s, b, amount);
            }
        }

        /** dst[i] = sharpen (src[i], dst[i]) over n bytes. */
        void apply (uint8_t* dst, const uint8_t* src, size_t n) const noexcept
        {
            size_t i = 0;

           #if defined (SX_RUNTIME_AVX2)
            if (sxProcessorHasAvx2())
                i = sharpenBytesAvx2 (dst, src, n, amount);
           #endif

            // An empty table means AVX2 was taken or the job was too small; the remaining bytes
            // are computed directly.
            if (table.empty())
            {
                for (; i < n; ++i)
                    dst[i] = sharpenByte (src[i], dst[i], amount);

                return;
            }

            const uint8_t* t = table.data();

            for (; i < n; ++i)
                dst[i] = t[(size_t) src[i] << 8 | dst[i]];
        }

    private:
        // Kept for the AVX2 blocks and the direct arithmetic; the table path does not read it.
        double amount;
        // Either empty or exactly 65536 entries.
        std::vector<uint8_t> table;
    };
}

//==============================================================================
void fastUnsharpMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                      double radius, double amount)
{
    fastUnsharpMaskRows (destination, source, radius, amount, nullptr);
}

void fastUnsharpMaskRows (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          double radius, double amount, const std::function<void (int)>& rowDone)
{
    // A null image on either side leaves the destination untouched and reports no rows.
    if (source.isNull() || destination.isNull())
        return;

    // s + (s - b) x 0 is s whatever the blur: the blur would change nothing.
    if (amount == 0.0)
    {
        // Without a callback, or with mismatched sizes, a plain copy is made and rows are reported
        // only afterwards, up to the smaller height.
        if (! rowDone || source.width != destination.width || source.height != destination.height)
        {
            destination.copyFrom (source);

            if (rowDone)
                for (int y = 0; y < std::min (source.height, destination.height); ++y)
                    rowDone (y);

            return;
        }

        const size_t rowBytes = (size_t) source.width * sizeof (SxPixel);
        // When both images share pixels the copy is skipped, but rowDone is still called for every
        // row.
        const bool same = source.pixels == destination.pixels;

        runInRowBands (source.height, source.width, [&] (int y0, int y1)
        {
            for (int y = y0; y < y1; ++y)
            {
                if (! same)
                    std::memcpy (destination.getLinePointer (y), source.getLinePointer (y), rowBytes);

                rowDone (y);
            }
        });

        return;
    }

    // The sharpen step reads src after the blur has written destination, so src must hold the
    // original bytes even when both arguments are the same image.
    const SxReadableColourSource readable (source, destination);
    const SxImageRgbaBytes* src = &readable.get();

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);


    // The byte count only decides whether SharpenTable builds its table.
    const SharpenTable sharpen (amount, (size_t) w * (size_t) h * 4);

    // Each row is sharpened as soon as its blur is final, while it is still in cache.
    boxBlurRows (*src, destination, (float) (radius * 1.75), [&] (int y)
    {
        // Destination row y holds the blur at this point; it is replaced in place by the sharpened
        // bytes over the shared width.
        sharpen.apply (reinterpret_cast<uint8_t*> (destination.getLinePointer (y)),
                       reinterpret_cast<const uint8_t*> (src->getLinePointer (y)), (size_t) w * 4);

        if (rowDone)
            rowDone (y);
    });
}

void fastUnsharpMaskAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                           double radius, double amount)
{
    if (source.isNull() || destination.isNull())
        return;

    const SxReadableAlphaSource readable (source, destination);
    const SxImageAlphaByte* src = &readable.get();

    // Unlike the RGBA form, the whole image is blurred before any row is sharpened.
    boxBlurAlpha (*src, destination, (float) (radius * 1.75));

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);

    // One byte per pixel, so the count is w x h rather than w x h x 4.
    const SharpenTable sharpen (amount, (size_t) w * (size_t) h);

    for (int y = 0; y < h; ++y)
        sharpen.apply (destination.getLinePointer (y), src->getLinePointer (y), (size_t) w);
}

//==============================================================================
int makeConvolveMatrix (double radius, std::vector<double>& kernel)
{
    // Worked case: radius 0 gives sigma 1, reach 2, lengthTerm ceil (1.5) = 2, n 5 and centre c 2.
    const double sigma = std::abs (radius) + 1.0;
    const double reach = 2.0 * sigma;
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    const double lengthTerm = std::ceil (2.0 * sigma - 0.5);
    // A length term that is negative, NaN or not below 2^20 falls back to one tap, which
    // normalises to 1.
    const int n = lengthTerm >= 0.0 && lengthTerm < (double) (1 << 20) ? std::max (1, 2 * (int) lengthTerm + 1) : 1;
    const int c = n / 2;

    kernel.assign ((size_t) n, 0.0);

    // Samples beyond two sigma count as zero, which trims the outer taps.
    auto sample = [&] (double x) { return x > reach ? 0.0 : std::exp (-x * x / twoSigmaSquared); };

    for (int i = c + 1; i < n; ++i)
    {
        // Tap i covers the distances i - c ± 0.5, and its 50 samples run from base + 0.02 to base
        // + 1.0. For radius 0, tap 4 samples 1.52 to 2.5, and those past 2 add nothing.
        const double base = (double) (i - c) - 0.5;
        double sum = 0.0;

        for (int k = 1; k <= 50; ++k)
            sum += sample (base + 0.02 * k);

        kernel[(size_t) i] = sum / 50.0;
        // The kernel is symmetric, so each right-hand tap is mirrored to the left.
        kernel[(size_t) (2 * c - i)] = kernel[(size_t) i];
    }

    double centre = 0.0;

    // The centre takes 51 samples from -0.5 to +0.5 with both ends included, hence the divisor 51.
    for (int k = 0; k <= 50; ++k)
        centre += sample (-0.5 + 0.02 * k);

    kernel[(size_t) c] = centre / 51.0;

    double total = 0.0;

    for (double v : kernel)
        total += v;

    // Dividing by the total makes the taps sum to 1, so a flat area keeps its value.
    for (double& v : kernel)
        v /= total;

    return n;
}

void convolveLine (const double* kernel, int kernelLength, const uint8_t* source,
                   uint8_t* destination, int lineLength, int bytesPerPixel)
{
    const int c = kernelLength / 2;

    for (int p = 0; p < lineLength; ++p)
    {
        // Taps k whose source position p - c + k lies on the line.
        const int k0 = std::max (0, c - p);
        // For example, kernel length 5 (c 2) at p 0 gives k0 2, so only taps 2 to 4 reach pixels 0
        // to 2.
        const int k1 = std::min (kernelLength - 1, lineLength - 1 - p + c);
        // Whole-kernel positions skip renormalisation because the taps already sum to 1.
        const bool whole = k0 == 0 && k1 == kernelLength - 1;
        double weight = 0.0;

        if (! whole)
            for (int k = k0; k <= k1; ++k)
                weight += kernel[k];

        for (int b = 0; b < bytesPerPixel; ++b)
        {
            double sum = 0.0;

            for (int k = k0; k <= k1; ++k)
                sum += kernel[k] * source[(size_t) (p - c + k) * (size_t) bytesPerPixel + (size_t) b];

            if (! whole)
                sum /= weight;

            // Adding 0.5 and truncating rounds halves up for non-negative sums; the clamp keeps
            // ringing from negative taps in range.
            destination[(size_t) p * (size_t) bytesPerPixel + (size_t) b]
                = (uint8_t) std::max (0.0, std::min (255.0, sum + 0.5));
        }
    }
}

void boxBlurLine (int boxWidth, int evenOffset, const uint8_t* source, uint8_t* destination,
                  int lineLength, int bytesPerPixel)
{
    // More than 16 bytes per pixel would overrun the sum array.
    if (boxWidth < 1 || lineLength <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 16)
        return;

    // Past twice the line a box covers the whole line at every position; a wider box
    // of the same parity gives the same result.
    if (boxWidth > 2 * lineLength + 2)
        boxWidth = 2 * lineLength + 2 + (boxWidth & 1);

    // The output trails the leading edge by back, so the box covers lead - boxWidth + 1 to lead.
    // Width 5 gives back 2, centred. With width 4, a non-negative offset gives back 1 (output - 2
    // to output + 1, leaning back) and a negative one gives back 2 (output - 1 to output + 2,
    // leaning forward).
    const int back = (boxWidth & 1) != 0 ? (boxWidth - 1) / 2
                                         : (evenOffset >= 0 ? boxWidth / 2 - 1 : boxWidth / 2);
    int64_t sum[16] = {};

    // The lead runs past the line end until the last output is made; those positions add nothing.
    for (int lead = 0; lead - back < lineLength; ++lead)
    {
        const int trail = lead - boxWidth;
        const int output = lead - back;

        for (int b = 0; b < bytesPerPixel; ++b)
        {
            if (lead < lineLength)
                sum[b] += source[(size_t) lead * (size_t) bytesPerPixel + (size_t) b];

            if (trail >= 0)
                sum[b] -= source[(size_t) trail * (size_t) bytesPerPixel + (size_t) b];
        }

        if (output >= 0)
        {
            // This is the count of real positions under the box, e.g. line length 10, width 5,
            // output 0: lead 2, trail -3, giving 2 - (-1) = 3 (pixels 0 to 2).
            const int64_t coverage = std::min (lead, lineLength - 1) - std::max (trail, -1);

            for (int b = 0; b < bytesPerPixel; ++b)
                destination[(size_t) output * (size_t) bytesPerPixel + (size_t) b]
                    = (uint8_t) ((sum[b] + coverage / 2) / coverage);
        }
    }
}

//==============================================================================
void unsharpMask (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                  double radius, double amount)
{
    if (source.isNull() || destination.isNull())
        return;

    // s + (s - b) x 0 is s whatever the blur: the blur would change nothing.
    if (amount == 0.0)
    {
        destination.copyFrom (source);
        return;
    }

    const SxReadableColourSource readable (source, destination);
    const SxImageRgbaBytes* src = &readable.get();

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);

    // A NaN radius gives no usable blur, so the source is copied unchanged.
    if (std::isnan (radius))
    {
        destination.copyFrom (*src);
        return;
    }

    std::vector<double> kernel;
    int boxWidth = 0;

    // Negative radii also take the kernel path; makeConvolveMatrix uses their magnitude.
    if (radius < 10.0)
    {
        makeConvolveMatrix (radius, kernel);
    }
    else
    {
        // For example, radius 10 gives 2.5066 x 3 x 10 / 4 + 0.5 = 19.3, so width 19.
        const double width = (double) std::sqrt (6.2831855f) * 3.0 * radius / 4.0 + 0.5;
        // The cap keeps the conversion to int in range for huge radii; boxBlurLine narrows it
        // further per line.
        boxWidth = (int) std::min (width, (double) (4 * std::max (w, h) + 8));
    }

    const size_t longest = (size_t) std::max (w, h);
    // Both buffers are sized for the longer side at 4 bytes a pixel and serve both rows and
    // columns.
    std::vector<uint8_t> a (longest * 4), b (longest * 4);

    // Blurs line a (n pixels) and leaves the result in b.
    auto blurLine = [&] (int n)
    {
        // boxWidth stays 0 only on the kernel path, since radii from 10 up give widths of at least
        // 19.
        if (boxWidth == 0)
        {
            convolveLine (kernel.data(), (int) kernel.size(), a.data(), b.data(), n, 4);
        }
        else if ((boxWidth & 1) != 0)
        {
            // Three passes alternate between the buffers a to b, b to a and a to b, so the result
            // ends in b as blurLine promises.
            boxBlurLine (boxWidth, 0, a.data(), b.data(), n, 4);
            boxBlurLine (boxWidth, 0, b.data(), a.data(), n, 4);
            boxBlurLine (boxWidth, 0, a.data(), b.data(), n, 4);
        }
        else
        {
            // The first pass leans forward and the second leans back; the third, one wider and
            // odd, is centred, so the shifts cancel.
            boxBlurLine (boxWidth, -1, a.data(), b.data(), n, 4);
            boxBlurLine (boxWidth, 1, b.data(), a.data(), n, 4);
            boxBlurLine (boxWidth + 1, 0, a.data(), b.data(), n, 4);
        }
    };

    // Horizontal pass: each source row is blurred into the destination.
    for (int y = 0; y < h; ++y)
    {
        std::memcpy (a.data(), src->getLinePointer (y), (size_t) w * 4);
        blurLine (w);
        std::memcpy (destination.getLinePointer (y), b.data(), (size_t) w * 4);
    }

    // Vertical pass: column x is gathered pixel by pixel into a, blurred, and scattered back.
    for (int x = 0; x < w; ++x)
    {
        for (int y = 0; y < h; ++y)
            std::memcpy (&a[(size_t) y * 4], destination.getLinePointer (y) + x, 4);

        blurLine (h);

        for (int y = 0; y < h; ++y)
            std::memcpy (destination.getLinePointer (y) + x, &b[(size_t) y * 4], 4);
    }

    // Only now is destination the full two-dimensional blur, so sharpening must come after both
    // passes.
    const SharpenTable sharpen (amount, (size_t) w * (size_t) h * 4);

    for (int y = 0; y < h; ++y)
        sharpen.apply (reinterpret_cast<uint8_t*> (destination.getLinePointer (y)),
                       reinterpret_cast<const uint8_t*> (src->getLinePointer (y)), (size_t) w * 4);
}

//==============================================================================
void sharpenFractional (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                        float amount, float radius)
{
    if (source.isNull() || destination.isNull())
        return;

    const SxReadableColourSource readable (source, destination);
    const SxImageRgbaBytes* src = &readable.get();

    if (! std::isfinite (radius))
        radius = 0.0f;   // no fraction can be formed from an infinite or undefined radius

    // The ceiling is at least 1, e.g. radius 2.3 gives ceiling 3; radius 0 gives ceiling 1.
    const float ceiling = std::max (std::ceil (radius), 1.0f);
    // The ceiling blur is done in place on a private copy so it cannot disturb src.
    std::unique_ptr<SxImageRgbaBytes> upper (src->createCopy());
    boxBlur (*upper, *upper, ceiling);
    boxBlur (*src, destination, radius);

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);
    // This is the weight of the ceiling blur: 1 - (3 - 2.3) = 0.3 for radius 2.3, 0 for radius 0,
    // and 1 for a whole radius such as 3.
    const float fraction = 1.0f - (ceiling - radius);

    for (int y = 0; y < h; ++y)
    {
        SxPixel* d = destination.getLinePointer (y);
        const SxPixel* u = upper->getLinePointer (y);
        const SxPixel* s = src->getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            // The pixel is blended toward the ceiling blur before sharpening, so the sharpen uses
            // the fractional blur.
            d[x].lerpTowards (u[x].toWord(), fraction);
            d[x].r = sharpenByteFloat (s[x].r, d[x].r, amount);
            d[x].g = sharpenByteFloat (s[x].g, d[x].g, amount);
            d[x].b = sharpenByteFloat (s[x].b, d[x].b, amount);
            // Alpha is taken from the source unchanged, not sharpened.
            d[x].a = s[x].a;
        }
    }
}

void sharpenAlpha (SxImageAlphaByte& destination, const SxImageAlphaByte& source,
                   float amount, float radius)
{
    if (source.isNull() || destination.isNull())
        return;

    const SxReadableAlphaSource readable (source, destination);
    const SxImageAlphaByte* src = &readable.get();

    if (! std::isfinite (radius))
        radius = 0.0f;

    const float ceiling = std::max (std::ceil (radius), 1.0f);
    std::unique_ptr<SxImageAlphaByte> upper (cloneAlphaImage (*src));
    boxBlurAlpha (*upper, *upper, ceiling);
    boxBlurAlpha (*src, destination, radius);
    // The same blend weight as sharpenFractional, applied to the whole image at once.
    blendAlphaImages (destination, *upper, 1.0f - (ceiling - radius));

    const int w = std::min (src->width, destination.width);
    const int h = std::min (src->height, destination.height);

    for (int y = 0; y < h; ++y)
    {
        uint8_t* d = destination.getLinePointer (y);
        const uint8_t* s = src->getLinePointer (y);

        for (int x = 0; x < w; ++x)
            d[x] = sharpenByteFloat (s[x], d[x], amount);
    }
}
