#include "StyleTestArchive.h"

#include "core/resources/SxContentShapes.h"
#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/StyleRenderSession.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace
{
    /** An archive with the border "frame-01" square in its group and drawn 16:9 and
        2:3 in the shape groups; with shapes false, the 16:9 picture alone, in the
        first group. */
    struct ShapedArchive  : ArchiveInUse
    {
        explicit ShapedArchive (bool shapes)
        {
            SxContentArchiveWriter writer;
            writer.addEntry ("Patinelle_Overlays", "grunge-01.png", encodePng (*makeOverlay (48, 36)));
            writer.addEntry ("OstrelleSupport", "PatinelleGrain.png", encodePng (*makeGrainPicture (100, 70)));

            if (shapes)
            {
                writer.addEntry (EffectStyle::borderGroup, "frame-01.png", encodePng (*makeBorder (60, 60, 3)));
                writer.addEntry (juce::String (EffectStyle::borderGroup) + "_16x9", "frame-01.png", encodePng (*makeBorder (64, 36, 3)));
                writer.addEntry (juce::String (EffectStyle::borderGroup) + "_2x3", "frame-01.png", encodePng (*makeBorder (40, 60, 3)));
            }
            else
            {
                writer.addEntry (EffectStyle::borderGroup, "frame-01.png", encodePng (*makeBorder (64, 36, 3)));
            }

            use (writer);
        }
    };

    std::unique_ptr<EffectStyle> framedStyle (const char* className)
    {
        seedRandomFloat (21);
        std::unique_ptr<EffectStyle> style (createEffectStyle (className));
        style->backGroundFileName = "grunge-01";
        style->borderFileName = "frame-01";
        style->contrast = 0.0f;
        return style;
    }

    SxRetained<SxImageRgbaBytes> renderOnce (StyleRenderSession& session, SxImageRgbaBytes& photo)
    {
        seedRandomFloat (22);
        return session.render (&photo, 0.1f);
    }
}

// A border stored in several shapes is laid on a render from the picture of the nearest
// shape, under the name the settings hold; a style kept from a render of another shape
// decodes the border again.
TEST (StyleBorderShape, EachRenderTakesTheBorderDrawnNearestItsShape)
{
    auto wide = makePhoto (96, 54);
    auto tall = makePhoto (40, 60);
    auto square = makePhoto (50, 50);

    SxRetained<SxImageRgbaBytes> fromShapes;

    for (const char* className : { "Antique", "Faded", "Patinelle" })
    {
        {
            ShapedArchive archive (true);
            auto style = framedStyle (className);
            StyleRenderSession session (*style);

            fromShapes = renderOnce (session, *wide);
            ASSERT_NE (style->borderImage, nullptr) << className;
            EXPECT_EQ (style->borderImage->width, 64) << className;
            EXPECT_EQ (style->borderImage->height, 36) << className;

            ASSERT_NE (renderOnce (session, *tall), nullptr);
            ASSERT_NE (style->borderImage, nullptr);
            EXPECT_EQ (style->borderImage->width, 40) << className;

            ASSERT_NE (renderOnce (session, *square), nullptr);
            ASSERT_NE (style->borderImage, nullptr);
            EXPECT_EQ (style->borderImage->width, 60) << className;
            EXPECT_EQ (juce::String ("frame-01"), style->borderFileName) << "the stored name stays";
        }

        // The 16:9 render is the render of the 16:9 picture itself.
        ShapedArchive plain (false);
        auto style = framedStyle (className);
        StyleRenderSession session (*style);
        auto direct = renderOnce (session, *wide);
        ASSERT_NE (fromShapes, nullptr);
        ASSERT_NE (direct, nullptr);
        EXPECT_TRUE (fromShapes->equals (*direct)) << className;
    }
}
