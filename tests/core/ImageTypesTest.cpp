/*
 * Tests the in-memory image types and the pixel memory behind them: word packing, size limits,
 * copying, premultiplication, channels, grey conversions, blending, reference counting and how
 * SxPixelMemory hands out, keeps and clears big blocks. Refused sizes give a null image from the
 * constructor and nullptr from create. Big blocks freed inside a ReuseScope are kept and handed to
 * later requests, cleared when the image must start zero-filled; outside a scope, as the tests
 * show, nothing is kept. The last tests depend on blocks from smallestFreshFill up being mappings
 * of their own, which can be cleared without writing every byte.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/SxPixelMemory.h"

#include <algorithm>
#include <memory>

namespace
{
    // Builds a pixel with its fields in the order a, r, g, b.
    SxPixel px (uint8_t a, uint8_t r, uint8_t g, uint8_t b)    { return { a, r, g, b }; }

    // Compares all four fields at once through the packed word.
    bool samePixel (SxPixel p, SxPixel q)                         { return p.toWord() == q.toWord(); }
}

TEST (ImageTypes, PixelWordPacking)
{
    // The word holds a in its low byte and b in its high byte, and sxPackColour takes its
    // arguments in the same a, r, g, b order.
    const auto p = SxPixel::fromWord (0x44332211u);
    EXPECT_EQ (p.a, 0x11);
    EXPECT_EQ (p.r, 0x22);
    EXPECT_EQ (p.g, 0x33);
    EXPECT_EQ (p.b, 0x44);
    EXPECT_EQ (sxPackColour (0x11, 0x22, 0x33, 0x44), 0x44332211u);
}

TEST (ImageTypes, NewImageIsZeroAndNamesCount)
{
    SxImageRgbaBytes a (3, 2);
    SxImageRgbaBytes b (1, 1);

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (a.getPixel (x, y).toWord(), 0u);

    // Unique names are decimal numbers that go up by one per image made, so b, made right after a,
    // has a's number plus one.
    EXPECT_EQ (b.uniqueName.getIntValue(), a.uniqueName.getIntValue() + 1);
    EXPECT_TRUE (a.ownsPixels);
    EXPECT_FALSE (a.swappedToFile);
}

TEST (ImageTypes, OutOfRangeReads)
{
    SxImageRgbaBytes image (4, 3);
    image.fill (0xffffffffu);

    // getPixel gives a zero word for any coordinate outside the 4x3 image.
    EXPECT_EQ (image.getPixel (-1, 0).toWord(), 0u);
    EXPECT_EQ (image.getPixel (4, 0).toWord(), 0u);
    EXPECT_EQ (image.getPixel (0, 3).toWord(), 0u);

    auto out = px (1, 2, 3, 4);
    // readPixel leaves its output untouched when out of range; (3, 2) is the last pixel in range.
    image.readPixel (out, -1, 0);
    EXPECT_TRUE (samePixel (out, px (1, 2, 3, 4)));
    image.readPixel (out, 4, 0);
    EXPECT_TRUE (samePixel (out, px (1, 2, 3, 4)));
    image.readPixel (out, 3, 2);
    EXPECT_EQ (out.toWord(), 0xffffffffu);
}

TEST (ImageTypes, RefusesSizesThatCannotBeHeld)
{
    // 65536 x 65536 wraps to 0 in 32 bits; 46341^2 wraps negative; both must be refused.
    const int cases[][2] = { { 65536, 65536 }, { 46341, 46341 }, { -1, 10 }, { 0, 10 }, { 10, 0 }, { 1 << 15, 1 << 14 } };

    for (auto& c : cases)
    {
        SxImageRgbaBytes image (c[0], c[1]);
        EXPECT_TRUE (image.isNull()) << c[0] << " x " << c[1];
        EXPECT_EQ (image.width, 0);
        EXPECT_EQ (SxImageRgbaBytes::create (c[0], c[1]), nullptr);
        EXPECT_EQ (SxImageAlphaByte::create (c[0], c[1]), nullptr);
    }

    // 16384 x 16384 = 2^28 pixels is the largest square accepted, and one more row is refused. { 1
    // << 15, 1 << 14 } above is 2^29 pixels.
    EXPECT_TRUE (sxIsValidImageSize (1 << 14, 1 << 14));
    EXPECT_FALSE (sxIsValidImageSize (1 << 14, (1 << 14) + 1));
}

TEST (ImageTypes, CopyFromDifferentSizesCopiesCommonArea)
{
    SxImageRgbaBytes big (4, 4), small (2, 2);

    // Each word is (index + 1) << 8 | 0xff, so r holds the row-major index plus one and a is 255.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            big.setPixel ((uint32_t) (y * 4 + x + 1) << 8 | 0xffu, x, y);

    // Only the overlapping top-left area is copied. (1, 1) has index 5 in the 4-wide image, so its
    // r is 6.
    small.copyFrom (big);
    EXPECT_EQ (small.getPixel (0, 0).r, 1);
    EXPECT_EQ (small.getPixel (1, 1).r, 6);

    SxImageRgbaBytes target (4, 4);
    target.fill (0x000000ffu);
    SxImageRgbaBytes source (2, 2);
    source.fill (0xffffffffu);
    // Copying from a smaller image leaves every target pixel outside the source's 2x2 unchanged.
    target.copyFrom (source);

    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (target.getPixel (x, y).toWord(), (x < 2 && y < 2) ? 0xffffffffu : 0x000000ffu);
}

TEST (ImageTypes, PremultiplyAndUnpremultiplyRounding)
{
    SxImageRgbaBytes image (3, 1);
    image.setPixel (px (128, 64, 0, 0).toWord(), 0, 0);
    image.setPixel (px (0, 200, 100, 50).toWord(), 1, 0);
    image.setPixel (px (10, 255, 255, 255).toWord(), 2, 0);
    // Each colour is divided by alpha and rounded down: 64 * 255 / 128 = 127.5 gives 127. Alpha 0
    // sets the whole word to 0.
    image.unpremultiply();
    EXPECT_EQ (image.getPixel (0, 0).r, 127);       // 64 * 255 / 128
    EXPECT_EQ (image.getPixel (1, 0).toWord(), 0u);
    EXPECT_EQ (image.getPixel (2, 0).r, 255);       // clamped

    SxImageRgbaBytes p (1, 1);
    p.setPixel (px (128, 255, 0, 0).toWord(), 0, 0);
    // 255 * 128 / 255 = 128.
    p.premultiply();
    EXPECT_EQ (p.getPixel (0, 0).r, 128);

    SxImageRgbaBytes s (1, 1);
    s.setPixel (px (128, 64, 10, 32).toWord(), 0, 0);
    // r and b also trade places. The new r comes from b: 32 * 255 / 128 = 63.75, so 63. g is 10 *
    // 255 / 128, so 19, and the new b from r is 127.
    s.unpremultiplyAndSwapColours();
    EXPECT_TRUE (samePixel (s.getPixel (0, 0), px (128, 63, 19, 127)));
}

TEST (ImageTypes, ChannelsOrderAndInversion)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (px (1, 2, 3, 4).toWord(), 0, 0);
    image.setPixel (px (255, 0, 128, 255).toWord(), 1, 0);

    SxImageAlphaByte mask (2, 1);

    // Channel 0 is alpha, 1 red, 2 green and 3 blue, so channel n of the first pixel is n + 1.
    for (int channel = 0; channel < 4; ++channel)
    {
        image.copyChannelTo (mask, channel);
        EXPECT_EQ (mask.data[0], channel + 1);
    }

    image.copyChannelTo (mask, 7);   // any other value is blue
    EXPECT_EQ (mask.data[0], 4);

    mask.data[0] = 99;
    // mask.data[1] still holds blue 255 from the call with 7, so the second pixel's green becomes
    // 255.
    image.copyChannelFrom (mask, 2);
    EXPECT_EQ (image.getPixel (0, 0).g, 99);

    // Puts each pixel's bytes in r, g, b, a order in memory, so byte 0 is r (2) and byte 3 is
    // alpha (1). convertFromRgbaOrder undoes this.
    image.convertToRgbaOrder();
    const auto* bytes = reinterpret_cast<const uint8_t*> (image.pixels);
    EXPECT_EQ (bytes[0], 2);
    EXPECT_EQ (bytes[3], 1);
    image.convertFromRgbaOrder();
    EXPECT_TRUE (samePixel (image.getPixel (0, 0), px (1, 2, 99, 4)));

    // Inverts r, g and b but not alpha, so (255, 0, 255, 255) becomes (255, 255, 0, 0).
    image.invertColours();
    EXPECT_TRUE (samePixel (image.getPixel (1, 0), px (255, 255, 0, 0)));   // green was set to 255 above
}

TEST (ImageTypes, GreyConversions)
{
    SxImageRgbaBytes image (2, 1);
    image.setPixel (px (255, 1, 1, 2).toWord(), 0, 0);
    image.setPixel (px (0, 255, 255, 254).toWord(), 1, 0);

    // Alpha plays no part: the second pixel has alpha 0 and still gives 254.
    SxImageAlphaByte grey (image);
    EXPECT_EQ (grey.data[0], 1);
    EXPECT_EQ (grey.data[1], 254);

    SxImageRgbaBytes back (3, 1);
    // Makes opaque grey pixels from the mask; the column past the mask's width is set to 0.
    back.setFromAlphaImage (grey);
    EXPECT_TRUE (samePixel (back.getPixel (0, 0), px (255, 1, 1, 1)));
    EXPECT_EQ (back.getPixel (2, 0).toWord(), 0u);

    // Each byte v widens to v * 256 + 255, so 1 gives 511, 0 gives 255 and 255 gives 65535.
    Gray16Image g16 (grey);
    EXPECT_EQ (g16.pixels[0], 1 * 256 + 255);

    SxImageAlphaByte ends (2, 1);
    ends.data[1] = 255;
    Gray16Image e (ends);
    EXPECT_EQ (e.pixels[0], 255);
    EXPECT_EQ (e.pixels[1], 65535);
}

TEST (ImageTypes, InvertInRectClipsToImage)
{
    SxImageAlphaByte mask (4, 3);
    // Fractional and out-of-range edges are clipped: columns from 2 and rows 0 and 1 are inverted,
    // and nothing else.
    const SxRect area { 2.7f, -5.0f, 10.0f, 1.0f };
    mask.invertInRect (&area);

    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (mask.getValue (x, y), (x >= 2 && y <= 1) ? 255 : 0) << x << "," << y;

    // A null rect inverts the whole mask, so untouched pixels become 255 and inverted ones go back
    // to 0.
    mask.invertInRect (nullptr);
    EXPECT_EQ (mask.getValue (0, 2), 255);
    EXPECT_EQ (mask.getValue (3, 0), 0);
}

TEST (ImageTypes, ReferenceCounting)
{
    // A tracker that notes its own deletion.
    struct Tracked : SxSmartPtr
    {
        explicit Tracked (bool& f) : flag (f) {}
        ~Tracked() override { flag = true; }
        bool& flag;
    };

    bool deleted = false;
    // A new object starts with one reference. The release that brings the count to zero deletes
    // it, and each retain needs one more release.
    auto* t = new Tracked (deleted);
    t->release();
    EXPECT_TRUE (deleted);

    deleted = false;
    t = new Tracked (deleted);
    t->retain();
    t->release();
    EXPECT_FALSE (deleted);
    t->release();
    EXPECT_TRUE (deleted);
}

TEST (ImageTypes, FloatImageCopyRect)
{
    SxImageRgbaFloat source (3, 3), target (3, 3);
    source.setPixel ({ 1, 2, 3, 4 }, 1, 1);
    // Source (1, 1) lands at target (2, 2); the rest of the 5x5 rect lies outside both images.
    target.copyRect (source, { 1, 1, 5, 5 }, 2, 2);   // the part outside is skipped
    EXPECT_EQ (target.getPixel (2, 2).g, 2.0f);
    // Out-of-range reads give zero.
    EXPECT_EQ (target.getPixel (-1, 0).r, 0.0f);

    // createCopy returns a new object for the caller to delete, hence unique_ptr.
    std::unique_ptr<SxImageRgbaFloat> copy (target.createCopy());
    EXPECT_EQ (copy->getPixel (2, 2).a, 4.0f);
}

TEST (ImageTypes, PixelBlendOverAndLerp)
{
    auto black = px (255, 0, 0, 0);
    // Red at alpha 128 over opaque black gives r = 255 * 128 / 255 = 128, and the result stays
    // opaque.
    black.blendOver (sxPackColour (128, 255, 0, 0));
    EXPECT_TRUE (samePixel (black, px (255, 128, 0, 0)));

    auto p = px (10, 20, 30, 40);
    // A source with alpha 0 leaves the pixel as it is; one with alpha 255 replaces it.
    p.blendOver (sxPackColour (0, 255, 255, 255));
    EXPECT_TRUE (samePixel (p, px (10, 20, 30, 40)));
    p.blendOver (sxPackColour (255, 1, 2, 3));
    EXPECT_TRUE (samePixel (p, px (255, 1, 2, 3)));

    auto clear = px (0, 0, 0, 0);
    // Opacity 0 leaves the pixel as it is; 255 applies the source in full.
    clear.blendOverWithOpacity (px (255, 200, 100, 50), 0);
    EXPECT_EQ (clear.toWord(), 0u);
    clear.blendOverWithOpacity (px (255, 200, 100, 50), 255);
    EXPECT_TRUE (samePixel (clear, px (255, 200, 100, 50)));

    auto l = px (0, 0, 100, 255);
    // Each field moves halfway and rounds down: a 0 to 255 gives 127, r 127, g 100 to 0 gives 50
    // and b 255 to 0 gives 127.
    l.lerpTowards (sxPackColour (255, 255, 0, 0), 0.5f);
    EXPECT_TRUE (samePixel (l, px (127, 127, 50, 127)));

    // div255 is exact on multiples of 255.
    EXPECT_EQ (SxPixel::div255 (255 * 255), 255);
    EXPECT_EQ (SxPixel::div255 (127 * 255), 127);
    EXPECT_EQ (SxPixel::div255 (0), 0);
}

TEST (ImageTypes, BigBuffersAreReusedOnlyWhileARenderKeepsThem)
{
    const int w = 1024, h = 512;   // 2 MB of pixels: big enough to be kept

    {
        // While the scope lives, a freed big block goes to the idle list instead of being
        // released.
        const SxPixelMemory::ReuseScope scope;
        std::unique_ptr<SxImageRgbaBytes> first (sxCreateUninitialisedImage (w, h));
        ASSERT_NE (first, nullptr);
        // Every byte is set to ones, so the zero check below shows that the reused block was
        // cleared.
        first->fill (0xffffffffu);
        const auto* block = first->pixels;
        first.reset();
        EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 1u);

        // The kept block comes back, cleared for an image that starts zero-filled.
        std::unique_ptr<SxImageRgbaBytes> second (SxImageRgbaBytes::create (w, h));
        ASSERT_NE (second, nullptr);
        EXPECT_EQ (second->pixels, block);
        EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 0u);
        EXPECT_TRUE (second->equals (SxImageRgbaBytes (w, h)));   // its buffer is kept in turn

        // A copy copies every pixel; a mask of the same bytes takes the block, cleared.
        second->setPixel (0x11223344u, 5, 7);
        const SxImageRgbaBytes copy (*second);
        EXPECT_TRUE (copy.equals (*second));
        const auto* secondBlock = reinterpret_cast<const uint8_t*> (second->pixels);
        second.reset();

        // 2w x 2h one-byte pixels take the same 2 MB as w x h colour pixels, so the mask gets
        // second's block with every byte zero.
        std::unique_ptr<SxImageAlphaByte> mask (SxImageAlphaByte::create (2 * w, 2 * h));
        ASSERT_NE (mask, nullptr);
        EXPECT_EQ (mask->data, secondBlock);
        EXPECT_EQ (std::count (mask->data, mask->data + 4 * w * h, 0), 4 * w * h);
    }

    // Outside a scope nothing is kept.
    EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 0u);
    // Ending the scope emptied the idle list, and a block freed now is not kept.
    std::unique_ptr<SxImageRgbaBytes> alone (SxImageRgbaBytes::create (w, h));
    alone.reset();
    EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 0u);
}

TEST (ImageTypes, BlocksToFillAreFreshMappingsOrKeptBlocks)
{
    // A block a read fills: from smallestFreshFill up a mapping of its own (never a piece
    // of the heap, whose pages may be split small), below it the C library's.
    const size_t big = SxPixelMemory::smallestFreshFill + 12345, small = SxPixelMemory::smallestFreshFill - 1;

    // Every size gives a block that can be written, at least one byte even for 0.
    // zeroWithoutTouching returns true only for the big block, the one mapped on its own.
    for (const size_t bytes : { big, small, (size_t) 0 })
    {
        auto* block = static_cast<uint8_t*> (SxPixelMemory::allocateToFill (bytes));
        ASSERT_NE (block, nullptr);
        std::fill (block, block + std::max<size_t> (bytes, 1), (uint8_t) 0x5a);
        EXPECT_EQ (block[std::max<size_t> (bytes, 1) - 1], 0x5a);
        EXPECT_EQ (SxPixelMemory::zeroWithoutTouching (block), bytes == big) << bytes;
        SxPixelMemory::release (block);
    }

    // Inside a scope a kept block serves it.
    {
        const SxPixelMemory::ReuseScope scope;
        std::unique_ptr<SxImageRgbaBytes> image (sxCreateUninitialisedImage (1024, 512));
        ASSERT_NE (image, nullptr);
        const auto* kept = image->pixels;
        image.reset();
        ASSERT_EQ (SxPixelMemory::getIdleBlockCount(), 1u);

        // The Release deleter hands the block back through SxPixelMemory when filled leaves scope.
        // The kept 2 MB block is what serves this request.
        const std::unique_ptr<uint8_t[], SxPixelMemory::Release> filled (static_cast<uint8_t*> (SxPixelMemory::allocateToFill (big)));
        EXPECT_EQ (static_cast<const void*> (filled.get()), static_cast<const void*> (kept));
        EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 0u);
    }

    EXPECT_EQ (SxPixelMemory::getIdleBlockCount(), 0u);
}

TEST (ImageTypes, BigZeroedMasksAreClearedWithoutWritingThem)
{
    // A mask that starts zero-filled gets pages of its own, which can be given back to be
    // cleared; a small block or one from the C library is left to be cleared by hand.
    std::unique_ptr<SxImageAlphaByte> mask (SxImageAlphaByte::create (2048, 1024));
    ASSERT_NE (mask, nullptr);
    // Marks the first byte, the last byte and one in the middle.
    mask->data[0] = 7;
    mask->data[2048 * 1024 - 1] = 9;
    mask->data[1 << 20] = 3;

    // The block is cleared without writing it, and all its bytes then read as zero.
    ASSERT_TRUE (SxPixelMemory::zeroWithoutTouching (mask->data));
    EXPECT_EQ (std::count (mask->data, mask->data + 2048 * 1024, 0), 2048 * 1024);

    mask->data[5] = 1;   // still the image's own memory, writable as before
    EXPECT_EQ (mask->data[5], 1);

    SxImageAlphaByte small (64, 64);
    // 64 x 64 = 4096 bytes is too small for a mapping of its own.
    EXPECT_FALSE (SxPixelMemory::zeroWithoutTouching (small.data));

    std::unique_ptr<SxImageRgbaBytes> uninitialised (sxCreateUninitialisedImage (512, 512));
    ASSERT_NE (uninitialised, nullptr);
    // An image made uninitialised is not cleared this way, and null is refused.
    EXPECT_FALSE (SxPixelMemory::zeroWithoutTouching (uninitialised->pixels));
    EXPECT_FALSE (SxPixelMemory::zeroWithoutTouching (nullptr));
}

// Faulting a block in from its end while it is written from its start never changes a
// byte: not those written before it starts, not those written while it runs, in a
// block mapped here (32 MB) or one from the C library (3 MB), with the writer behind,
// ahead of or level with it.
TEST (ImageTypes, FaultingInFromTheEndLeavesEveryByteAsWritten)
{
    for (const size_t bytes : { (size_t) 32 << 20, (size_t) 3 << 20 })
    {
        // The writer starts with none, half or all of the block already written.
        for (const size_t writtenFirst : { (size_t) 0, bytes / 2, bytes })
        {
            auto* block = static_cast<uint8_t*> (SxPixelMemory::allocate (bytes, false));
            ASSERT_NE (block, nullptr);

            // Each byte comes from a multiplicative hash of its index, so any byte that was moved
            // or cleared shows up as a mismatch.
            auto expected = [] (size_t i) { return (uint8_t) ((i * 2654435761u) >> 13); };

            for (size_t i = 0; i < writtenFirst; ++i)
                block[i] = expected (i);

            {
                // faultIn works through the block's pages from the end while filledUpTo reports
                // how far the writer has got. It ends with the scope, before any byte is checked.
                SxPixelMemory::FaultInFromTheEnd faultIn (block, bytes);
                // The bytes written before faultIn started are reported first.
                faultIn.filledUpTo (writtenFirst);

                // The rest in rows of 64 KB, reported as a decoder reports its rows.
                for (size_t row = writtenFirst; row < bytes; row += 65536)
                {
                    // Each 64 KB row is reported before it is written.
                    faultIn.filledUpTo (row);

                    for (size_t i = row; i < std::min (bytes, row + 65536); ++i)
                        block[i] = expected (i);
                }
            }

            // Counts every wrong byte instead of stopping at the first one.
            size_t wrong = 0;

            for (size_t i = 0; i < bytes; ++i)
                wrong += block[i] != expected (i) ? 1 : 0;

            EXPECT_EQ (wrong, 0u) << bytes << " bytes, " << writtenFirst << " written first";
            SxPixelMemory::release (block);
        }
    }
}
