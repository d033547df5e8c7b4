#include "StyleTestArchive.h"

#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyle.h"

#include <gtest/gtest.h>

#include <memory>

using namespace styletest;

namespace
{
    bool samePictureAsDecoded (const SxImageRgbaBytes* image, const char* group, const juce::String& name)
    {
        std::unique_ptr<SxImageRgbaBytes> decoded (loadContentImage (group, name));
        return image != nullptr && decoded != nullptr && image->equals (*decoded);
    }
}

// The batch decodes the pictures its draw will choose before it draws: the generator
// must be left exactly where it was, and whatever loadResources ends up with must be the
// pictures the real draw names, whether the guess was right or not.
TEST (EffectStylePrefetch, TheDrawIsUntouchedAndTheResourcesAreThoseDrawn)
{
    TestArchive archive;

    for (const char* className : { "Patinelle", "Antique", "Faded" })
    {
        for (const juce::int64 seed : { (juce::int64) 3000009, (juce::int64) 55555, (juce::int64) 31337, (juce::int64) 12 })
        {
            for (const bool guessRight : { true, false })
            {
                std::unique_ptr<EffectStyle> style (createEffectStyle (className));
                ASSERT_NE (style, nullptr);

                seedRandomFloat (seed);
                const auto before = getRandomFloatGenerator().getSeed();
                style->prefetchContentOfNextDraw();
                EXPECT_EQ (before, getRandomFloatGenerator().getSeed()) << className << " " << seed;

                if (! guessRight)
                    seedRandomFloat (seed + 1);

                style->randomize();
                style->loadResources();

                if (style->backGroundFileName.isNotEmpty())
                {
                    EXPECT_TRUE (samePictureAsDecoded (style->overlayImage.get(), EffectStyle::overlayGroup, style->backGroundFileName));
                }

                if (style->borderFileName.isNotEmpty())
                {
                    EXPECT_TRUE (samePictureAsDecoded (style->borderImage.get(), EffectStyle::borderGroup, style->borderFileName));
                }

                EffectStyle::dropPrefetchedContent();
            }
        }
    }
}
