/*
 * Tests SxRetained, a holder that keeps an intrusive reference count on images. adopt takes over a
 * reference the caller already has, while share adds one. Copying adds a reference, and moving
 * transfers the held reference without changing the count. release hands the reference back to the
 * caller, and destruction, reset and reassignment give it up. The test keeps its own extra
 * reference so it can read the count until the end.
 */
#include <gtest/gtest.h>

#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"

#include <vector>

TEST (Retained, CountsFollowTheHolders)
{
    auto* image = SxImageRgbaBytes::create (2, 2);
    ASSERT_NE (image, nullptr);
    image->retain();   // the test's own reference, so the image can be watched to the end
    EXPECT_EQ (image->getReferenceCount(), 2);

    {
        auto owner = SxRetained<SxImageRgbaBytes>::adopt (image);
        EXPECT_EQ (image->getReferenceCount(), 2);   // adopting takes the creator's reference

        auto shared = SxRetained<SxImageRgbaBytes>::share (image);
        // share retains, so the count goes from 2 to 3.
        EXPECT_EQ (image->getReferenceCount(), 3);

        SxRetained<SxImageRgbaBytes> copy (owner);
        EXPECT_EQ (image->getReferenceCount(), 4);

        SxRetained<SxImageRgbaBytes> moved (std::move (copy));
        // Moving transfers the reference, so the count stays at 4 and the source becomes empty.
        EXPECT_EQ (image->getReferenceCount(), 4);
        EXPECT_FALSE (copy);
        EXPECT_TRUE (moved == image);

        moved = owner;            // assigning the same image keeps the count
        EXPECT_EQ (image->getReferenceCount(), 4);

        moved.reset();
        // After the reset the holders are the test, owner and shared: 3.
        EXPECT_EQ (image->getReferenceCount(), 3);

        std::vector<SxRetained<SxImageRgbaBytes>> many (3, shared);
        // Three copies of shared each add one reference: 3 + 3 = 6. Clearing the vector takes them
        // away again.
        EXPECT_EQ (image->getReferenceCount(), 6);
        many.clear();
        EXPECT_EQ (image->getReferenceCount(), 3);

        // release empties the holder without decrementing the count. The returned pointer carries
        // the reference from here on.
        auto* handedOver = shared.release();
        EXPECT_EQ (handedOver, image);
        EXPECT_FALSE (shared);
        EXPECT_EQ (image->getReferenceCount(), 3);   // the caller now owns that reference
        handedOver->release();
        EXPECT_EQ (image->getReferenceCount(), 2);
    }

    // Only the test's own reference remains once owner has gone out of scope. The final release
    // drops the count to 0.
    EXPECT_EQ (image->getReferenceCount(), 1);
    image->release();
}

TEST (Retained, EmptyHoldersAndSelfAssignment)
{
    SxRetained<SxImageAlphaByte> empty;
    EXPECT_FALSE (empty);
    EXPECT_EQ (empty.get(), nullptr);
    // Sharing null gives an empty holder rather than a retain on null.
    EXPECT_EQ (SxRetained<SxImageAlphaByte>::share (nullptr).get(), nullptr);
    // Resetting a holder that is already empty is expected to do nothing.
    empty.reset();

    auto grey = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (1, 1));
    ASSERT_TRUE (grey);
    auto& alias = grey;
    // Self-assignment through an alias must neither release the image nor retain it a second time.
    grey = alias;
    EXPECT_EQ (grey->getReferenceCount(), 1);

    auto other = SxRetained<SxImageAlphaByte>::adopt (SxImageAlphaByte::create (1, 1));
    auto* first = grey.get();
    // This extra reference keeps the first image alive so its count can still be read once grey
    // lets go of it.
    first->retain();
    grey = std::move (other);        // the first image's holder reference is given back
    EXPECT_EQ (first->getReferenceCount(), 1);
    // Drops the test's reference, which was the last one, so the first image is freed.
    first->release();
}
