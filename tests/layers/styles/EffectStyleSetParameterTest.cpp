/*
 * Walks each style's parameter table and checks that setParameter and setColourParameter write
 * only the field that the key's entry points to, and that getParameter and getColourParameter read
 * it back. The fields are reached through member pointers on EffectStyleSettings. An entry is
 * handled by its first non-null pointer among float, choice and colour, and as a name entry
 * otherwise. A settings copy taken before each write lets an inner loop check every other entry's
 * field. Unknown keys are refused and read as zero.
 */
#include "layers/styles/EffectStyle.h"
#include "layers/styles/EffectStyleParameters.h"

#include <gtest/gtest.h>

#include <memory>

// The editors write a style's settings by key: every key of a style's table reaches
// exactly its own field, and a key of another kind or none changes nothing.
TEST (EffectStyleSetParameter, EveryKeyWritesAndReadsItsOwnField)
{
    for (auto* className : { "Antique", "Faded", "Patinelle" })
    {
        SCOPED_TRACE (className);
        std::unique_ptr<EffectStyle> style (createEffectStyle (className));
        ASSERT_NE (style, nullptr);

        // Steps by 1/16 from 1/32, giving 0.09375, then 0.15625 and so on, so each float key gets
        // its own value and exact float equality holds.
        float number = 0.03125f;
        uint32_t colour = sxPackColour (7, 8, 9, 10);

        for (const auto& p : getStyleParameters (style->getStyleKind()))
        {
            SCOPED_TRACE (p.key);
            const EffectStyleSettings before = *style;

            if (p.floatField != nullptr)
            {
                number += 0.0625f;
                EXPECT_TRUE (style->setParameter (p.key, number));
                EXPECT_EQ ((*style).*(p.floatField), number);
                EXPECT_EQ (style->getParameter (p.key), number);
                EXPECT_FALSE (style->setColourParameter (p.key, colour));
            }
            else if (p.choiceField != nullptr)
            {
                // Picks whichever of 0 and 1 differs from the current choice, so the write always
                // shows.
                const int32_t other = (*style).*(p.choiceField) == 0 ? 1 : 0;
                EXPECT_TRUE (style->setParameter (p.key, (float) other));
                EXPECT_EQ ((*style).*(p.choiceField), other);
                EXPECT_EQ (style->getParameter (p.key), (float) other);
            }
            else if (p.colourField != nullptr)
            {
                // Adds one to each of the four bytes, starting from 7 to 10, so each colour key
                // gets a distinct packed value.
                colour += 0x01010101u;
                EXPECT_TRUE (style->setColourParameter (p.key, colour));
                EXPECT_EQ ((*style).*(p.colourField), colour);
                EXPECT_EQ (style->getColourParameter (p.key), colour);
                EXPECT_FALSE (style->setParameter (p.key, 0.5f));
            }
            else
            {
                // A content name is chosen through its list, never set by value.
                EXPECT_FALSE (style->setParameter (p.key, 0.5f));
                EXPECT_FALSE (style->setColourParameter (p.key, colour));
            }

            // Every other field stayed as it was.
            for (const auto& q : getStyleParameters (style->getStyleKind()))
            {
                if (&q == &p)
                    continue;

                if (q.floatField != nullptr)   EXPECT_EQ ((*style).*(q.floatField), before.*(q.floatField)) << q.key;
                if (q.choiceField != nullptr)  EXPECT_EQ ((*style).*(q.choiceField), before.*(q.choiceField)) << q.key;
                if (q.colourField != nullptr)  EXPECT_EQ ((*style).*(q.colourField), before.*(q.colourField)) << q.key;
                if (q.nameField != nullptr)    EXPECT_EQ ((*style).*(q.nameField), before.*(q.nameField)) << q.key;
            }
        }

        // The snapshot is taken after the loop's writes, so only a change made by the unknown key
        // would show in strength.
        const EffectStyleSettings before = *style;
        EXPECT_FALSE (style->setParameter ("noSuchSetting", 0.5f));
        EXPECT_FALSE (style->setColourParameter ("noSuchSetting", colour));
        EXPECT_EQ (style->getParameter ("noSuchSetting"), 0.0f);
        EXPECT_EQ (style->getColourParameter ("noSuchSetting"), 0u);
        EXPECT_EQ (style->strength, before.strength);
    }
}
