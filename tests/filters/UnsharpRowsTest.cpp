#include <gtest/gtest.h>

#include "filters/SxRowBands.h"
#include "filters/SxUnsharpMask.h"

#include <atomic>
#include <memory>
#include <vector>

namespace
{
    std::unique_ptr<SxImageRgbaBytes> busyPicture (int w, int h)
    {
        auto image = std::make_unique<SxImageRgbaBytes> (w, h);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getLinePointer (y)[x] = { (uint8_t) (200 + (x * 3 + y) % 56), (uint8_t) ((x * 7) % 256),
                                                 (uint8_t) ((y * 5 + x / 9) % 256), (uint8_t) (((x / 40 + y / 30) & 1) * 180) };

        return image;
    }
}

// The hook is where a render takes each sharpened row for its later steps: every row
// must come exactly once, already final, with the bytes of the plain call.
TEST (UnsharpMaskRows, EveryRowComesOnceFinalWithThePlainBytes)
{
    const int w = 1200, h = 901;   // several bands on four threads; an odd last band
    auto source = busyPicture (w, h);

    for (const double amount : { 0.0, 0.45 })
    {
        for (const int threads : { 1, 4 })
        {
            setFilterThreadCount (threads);

            SxImageRgbaBytes plain (w, h), hooked (w, h), seen (w, h);
            fastUnsharpMask (plain, *source, 40.0, amount);

            std::vector<std::atomic<int>> calls ((size_t) h);

            for (auto& c : calls)
                c = 0;

            fastUnsharpMaskRows (hooked, *source, 40.0, amount, [&] (int y)
            {
                ++calls[(size_t) y];
                std::memcpy (seen.getLinePointer (y), hooked.getLinePointer (y), (size_t) w * sizeof (SxPixel));
            });

            setFilterThreadCount (0);

            EXPECT_TRUE (hooked.equals (plain)) << amount << " " << threads;
            EXPECT_TRUE (seen.equals (plain)) << amount << " " << threads;

            int wrong = 0;

            for (auto& c : calls)
                wrong += c.load() != 1 ? 1 : 0;

            EXPECT_EQ (wrong, 0) << amount << " " << threads;
        }
    }
}
