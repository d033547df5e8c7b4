/*
 * Oil-paint filters, plus a random pixel scatter. Each pixel takes a weighted average colour of
 * its neighbours, grouped by intensity; each intensity weighs (its count / the largest count)
 * raised to an exponent. oilPaintShape keeps a 256-bin histogram of counts and colour sums for any
 * neighbourhood shape. It slides that histogram along each row by removing and adding only the
 * edge offsets, reading from a raw copy while writing into the image. oilify uses a disc and
 * oilifyWithMask a thresholded, resampled brush, and the threaded variant runs oilifyWithMask over
 * two bands.
 */
#include "SxOilPaint.h"

#include "SxRowBands.h"
#include "SxTwoBands.h"

#include "core/util/SxRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    /** Weight of one intensity: (count / maxCount)^exponent, by repeated squaring for a
        whole exponent. */
    struct IntensityWeight
    {
        explicit IntensityWeight (float exponent) noexcept
            : power (exponent)
        {
            const float whole = std::floor (exponent);
            // An exponent within 0.001 above a whole number from 0 to 255 counts as whole, so
            // 8.0005 is raised as 8; anything else goes through std::pow.
            whole_ = exponent - whole < 0.001f && exponent <= 255.0f && whole >= 0.0f;
            wholePower = whole_ ? (int) whole : 0;
        }

        float operator() (float x) const noexcept
        {
            if (! whole_)
                return std::pow (x, power);

            float result = 1.0f, base = x;

            // Binary exponentiation: for 8 the base is squared to x^2, x^4 and x^8, and only the
            // last bit multiplies it into the result. An exponent of 0 returns 1.
            for (int n = wholePower; n != 0; n >>= 1)
            {
                if ((n & 1) != 0)
                    result *= base;

                base *= base;
            }

            return result;
        }

        float power;
        bool whole_ = false;
        int wholePower = 0;
    };

    /** Accumulates the weighted channel means over the intensities forEach visits (in
        ascending order) and writes the channel bytes. */
    template <typename ForEachIntensity>
    void writeWeightedAverage (const int* counts, const int* const* sums, int maxCount, const IntensityWeight& weightOf,
                               uint8_t* destination, int channels, ForEachIntensity&& forEach)
    {
        float accumulators[3] {};
        // The tiny starting divisor keeps a total weight of 0 from dividing by zero.
        float divisor = 0.000001f;
        const float maximum = (float) std::max (1, maxCount);

        forEach ([&] (int i)
        {
            // The weight is added to the divisor even for an empty intensity. It adds nothing for
            // a positive exponent, but adds 1 for an exponent of 0.
            const float weight = weightOf ((float) counts[i] / maximum);

            if (counts[i] > 0)
                for (int c = 0; c < channels; ++c)
                    accumulators[c] += weight * (float) sums[c][i] / (float) counts[i];

            divisor += weight;
        });

        for (int c = 0; c < channels; ++c)
            destination[c + 1] = SxPixel::clampToByte (accumulators[c] / divisor);
    }

    //==============================================================================
    /** The neighbourhood histogram, with a bitmap of the intensities present so the
        weighted average visits only those (every empty intensity weighs 0 for the oil
        filters' positive exponent, so skipping it changes nothing). */
    struct NeighbourHistogram
    {
        int counts[256] {};
        int red[256] {}, green[256] {}, blue[256] {};
        uint64_t present[4] {};

        void add (uint8_t intensity, const SxPixel& p) noexcept
        {
            // The presence bit is set when an intensity's count rises from 0 and cleared when it
            // falls back to 0, so the bitmap always matches the non-zero counts.
            if (counts[intensity]++ == 0)
                present[intensity >> 6] |= (uint64_t) 1 << (intensity & 63);

            red[intensity] += p.r;
            green[intensity] += p.g;
            blue[intensity] += p.b;
        }

        void remove (uint8_t intensity, const SxPixel& p) noexcept
        {
            if (--counts[intensity] == 0)
                present[intensity >> 6] &= ~((uint64_t) 1 << (intensity & 63));

            red[intensity] -= p.r;
            green[intensity] -= p.g;
            blue[intensity] -= p.b;
        }

        template <typename Fn>
        void forEachPresent (Fn&& fn) const
        {
            for (int word = 0; word < 4; ++word)
                for (uint64_t bits = present[word]; bits != 0; bits &= bits - 1)
                    fn (word * 64 + __builtin_ctzll (bits));
        }

        void clear() noexcept
        {
            // Only the intensities present are zeroed, rather than all 1024 counters.
            forEachPresent ([this] (int i) { counts[i] = red[i] = green[i] = blue[i] = 0; });
            std::fill (std::begin (present), std::end (present), (uint64_t) 0);
        }

        void write (uint8_t* pixelBytes, const IntensityWeight& weightOf) const
        {
            // Starting at 1 keeps the weights' divisor positive for an empty histogram.
            int maxCount = 1;
            forEachPresent ([&] (int i) { maxCount = std::max (maxCount, counts[i]); });
            const int* const sums[3] = { red, green, blue };
            writeWeightedAverage (counts, sums, maxCount, weightOf, pixelBytes, 3,
                                  [this] (auto&& visit) { forEachPresent (visit); });
        }
    };

    struct Offset { int dx, dy; };

    /** Replaces every pixel's colour by the weighted average of the neighbours at the
        offsets (any shape), sliding the histogram along each row: moving one column right
        drops the offsets whose left neighbour is not in the shape and adds those whose
        right neighbour is not. */
    void oilPaintShape (SxImageRgbaBytes& image, const std::vector<Offset>& shape, const std::vector<bool>& inShape,
                        int reach)
    {
        const int w = image.width, h = image.height;
        // Results go into image while later pixels still need the original colours, so both
        // colours and intensities come from this copy.
        const SxImageRgbaBytes copy (image, SxImageRgbaBytes::RawCopy {});
        std::vector<uint8_t> intensities ((size_t) w * (size_t) h);

        for (int y = 0; y < h; ++y)
        {
            const auto* p = copy.getLinePointer (y);
            auto* out = intensities.data() + (size_t) y * (size_t) w;

            for (int x = 0; x < w; ++x)
                out[x] = (uint8_t) (0.2126 * p[x].r + 0.7152 * p[x].g + 0.0722 * p[x].b);
        }

        const int side = 2 * reach + 1;
        auto contains = [&] (int dx, int dy)
        {
            // Only dx is range-checked, since callers pass a shape offset's dy and move dx by just
            // one.
            return dx >= -reach && dx <= reach && inShape[(size_t) (dy + reach) * (size_t) side + (size_t) (dx + reach)];
        };

        std::vector<Offset> leaving, entering;

        for (const auto& o : shape)
        {
            // For a reach-1 cross, the middle row gives dx = -1 as leaving and dx = +1 as
            // entering, while the top and bottom offsets are both. Moving from x - 1 to x thus
            // drops the left end of each run and adds its new right end.
            if (! contains (o.dx - 1, o.dy))
                leaving.push_back (o);

            if (! contains (o.dx + 1, o.dy))
                entering.push_back (o);
        }

        const IntensityWeight weight (8.0f);
        // The histogram is on the heap; its counts and sums alone take 4 KB.
        auto histogram = std::make_unique<NeighbourHistogram>();

        auto apply = [&] (const std::vector<Offset>& offsets, int x, int y, bool adding)
        {
            for (const auto& o : offsets)
            {
                const int nx = x + o.dx, ny = y + o.dy;

                // Neighbours outside the image are skipped, so pixels near the edges average over
                // fewer pixels.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;

                const uint8_t intensity = intensities[(size_t) ny * (size_t) w + (size_t) nx];

                if (adding)
                    histogram->add (intensity, copy.getLinePointer (ny)[nx]);
                else
                    histogram->remove (intensity, copy.getLinePointer (ny)[nx]);
            }
        };

        for (int y = 0; y < h; ++y)
        {
            // Each row starts from an empty histogram rebuilt from the whole shape at x = 0; only
            // later columns slide.
            histogram->clear();
            apply (shape, 0, y, true);
            auto* row = image.getLinePointer (y);

            for (int x = 0; x < w; ++x)
            {
                if (x > 0)
                {
                    apply (leaving, x - 1, y, false);
                    apply (entering, x, y, true);
                }

                histogram->write (&row[x].a, weight);
            }
        }
    }

    /** The offsets of a square of +-reach for which keep (dx, dy) holds, leaving out those
        that can never reach into the image. */
    template <typename Keep>
    void makeShape (int reach, int width, int height, Keep&& keep, std::vector<Offset>& shape, std::vector<bool>& inShape)
    {
        const int side = 2 * reach + 1;
        inShape.assign ((size_t) side * (size_t) side, false);

        for (int dy = -reach; dy <= reach; ++dy)
        {
            for (int dx = -reach; dx <= reach; ++dx)
            {
                // An offset as large as the image's side can never land inside it, so leaving it
                // out shortens every add and remove pass.
                if (std::abs (dx) >= width || std::abs (dy) >= height || ! keep (dx, dy))
                    continue;

                shape.push_back ({ dx, dy });
                inShape[(size_t) (dy + reach) * (size_t) side + (size_t) (dx + reach)] = true;
            }
        }
    }

    /** A neighbourhood reach beyond the image's larger side reaches nothing more. */
    int limitReach (int64_t reach, const SxImageRgbaBytes& image) noexcept
    {
        return (int) std::min<int64_t> (reach, std::max (image.width, image.height));
    }

    int truncSize (float size) noexcept
    {
        // Truncates toward zero. Sizes beyond plus or minus 1e9 become 1e9 or -1, and NaN becomes
        // -1, which callers refuse.
        return size > -1.0e9f && size < 1.0e9f ? (int) size : (size > 0.0f ? 1000000000 : -1);
    }
}

//==============================================================================
void weightedAverageColour (const int* counts, const int* const* sums, float exponent,
                            uint8_t* destination, int bytesPerPixel)
{
    // Example: 4 bytes per pixel give 3 channels written.
    const int channels = std::clamp (bytesPerPixel - 1, 0, 3);
    const int maxCount = *std::max_element (counts, counts + 256);
    // This public form visits all 256 intensities, since it has no presence bitmap; a maxCount of
    // 0 is raised to 1 inside.
    writeWeightedAverage (counts, sums, maxCount, IntensityWeight (exponent), destination, channels,
                          [] (auto&& visit) { for (int i = 0; i < 256; ++i) visit (i); });
}

void oilify (SxImageRgbaBytes& image, float size)
{
    const int s = truncSize (size);

    if (image.isNull() || s < 0)
        return;

    // Example: size 9 gives reach 4, and the disc keeps offsets with dx^2 + dy^2 <= 16.
    const int r = limitReach (s / 2, image);
    std::vector<Offset> shape;
    std::vector<bool> inShape;
    makeShape (r, image.width, image.height, [r] (int dx, int dy) { return dx * dx + dy * dy <= r * r; }, shape, inShape);
    oilPaintShape (image, shape, inShape, r);
}

void oilifyWithMask (SxImageRgbaBytes& image, const SxImageAlphaByte& brush, float size)
{
    const int a = truncSize (size);

    if (image.isNull() || brush.isNull() || a < 0 || ! sxIsValidImageSize ((int64_t) a + 1, (int64_t) a + 1))
        return;

    SxImageAlphaByte resampled (a + 1, a + 1);
    // The whole brush is resampled onto an (a + 1)-square grid, one brush sample per offset of the
    // square.
    resampled.copyResampled (brush, SxRect (0.0f, 0.0f, (float) (brush.width - 1), (float) (brush.height - 1)),
                             SxRect (0.0f, 0.0f, (float) a, (float) a), 1);

    const int g = a / 2;
    std::vector<Offset> shape;
    std::vector<bool> inShape;
    makeShape (g, image.width, image.height,
               [&] (int dx, int dy) { return resampled.getLinePointer (dy + g)[dx + g] >= 128; }, shape, inShape);
    oilPaintShape (image, shape, inShape, g);
}

//==============================================================================
WeightedMaskThread::WeightedMaskThread (SxImageRgbaBytes* i, const SxImageAlphaByte* b, float s)
    : juce::Thread ("WeightedMaskThread"), image (i), brush (b), size (s)
{
}

void WeightedMaskThread::run()
{
    oilifyWithMask (*image, *brush, size);
}

void oilifyWithMaskThreaded (SxImageRgbaBytes& image, const SxImageAlphaByte& brush, float size)
{
    const int overlap = truncSize (size);

    // With one filter thread, a null image or a refused size, the call runs on the caller alone.
    if (getFilterThreadCount() <= 1 || image.isNull() || overlap < 0)
    {
        oilifyWithMask (image, brush, size);
        return;
    }

    // The worker reads its own copy of the brush while the calling thread reads the original.
    const SxImageAlphaByte brushCopy (brush);

    filterInTwoBands (image, overlap,
                      [&] (SxImageRgbaBytes* band) { return std::make_unique<WeightedMaskThread> (band, &brushCopy, size); },
                      [&] (SxImageRgbaBytes& band) { oilifyWithMask (band, brush, size); });
}

//==============================================================================
namespace
{
    template <typename Image>
    void scatter (Image& image, float distance, int seed, float turn)
    {
        if (image.isNull())
            return;

        // Seeding the shared generator makes the scatter repeat for the same seed.
        setSharedRandomSeed (seed);
        constexpr float pi = juce::MathConstants<float>::pi;

        for (int y = 0; y < image.height; ++y)
        {
            for (int x = 0; x < image.width; ++x)
            {
                // Three numbers are drawn for every pixel, even skipped ones, so each position
                // always gets the same draws for a seed.
                const float r1 = sharedRandomFloat(), r2 = sharedRandomFloat(), r3 = sharedRandomFloat();
                // A turn of pi gives angles from -pi to 0; twoPi gives the full circle.
                const float angle = r1 * turn - pi;
                // Each axis moves by floor (sin or cos of the angle x a value in
                // -distance..distance). For example, distance 4, r2 = 0.75 and an angle of -pi/2
                // give fx = -2.
                const float fx = std::floor (std::sin (angle) * (2.0f * r2 * distance - distance));
                const float fy = std::floor (std::cos (angle) * (2.0f * r3 * distance - distance));

                // Offsets as large as the image are skipped before the int cast, which also keeps
                // huge or NaN offsets out of it.
                if (! (std::abs (fx) < (float) image.width && std::abs (fy) < (float) image.height))
                    continue;

                const int tx = x + (int) fx, ty = y + (int) fy;

                if (tx >= 0 && ty >= 0 && tx < image.width && ty < image.height)
                    image.getLinePointer (ty)[tx] = image.getLinePointer (y)[x];
            }
        }
    }
}

void scatterColour (SxImageRgbaBytes& image, float distance, int seed)
{
    scatter (image, distance, seed, juce::MathConstants<float>::pi);
}

void spreadAlpha (SxImageAlphaByte& image, float distance, int seed)
{
    scatter (image, distance, seed, juce::MathConstants<float>::twoPi);
}
