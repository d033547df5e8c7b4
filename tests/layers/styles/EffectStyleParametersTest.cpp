#include "core/storage/SxPropertySet.h"
#include "layers/styles/EffectStyleParameters.h"

#include <gtest/gtest.h>

namespace
{
    const EffectStyleKind allKinds[] = { EffectStyleKind::antique, EffectStyleKind::faded, EffectStyleKind::patinelle };

    /** Settings far from every built-in value, inside every range. */
    EffectStyleSettings unusualSettings()
    {
        EffectStyleSettings s;
        s.ageColor = sxPackColour (255, 11, 22, 33);
        s.paperAgeColor = sxPackColour (200, 44, 55, 66);
        s.paperAge = 0.125f;
        s.paperColor = sxPackColour (0, 1, 2, 3);
        s.paperStrength = 0.375f;
        s.textureStrength = 0.625f;
        s.strength = 0.875f;
        s.imageFadeOut = 0.25f;
        s.outlineStrength = 0.75f;
        s.imageFade = 0.0625f;
        s.mergeStyle = 0;
        s.backGroundFileName = "grunge-07";
        s.borderFileName = "border-03";
        s.contrast = 0.3125f;
        return s;
    }
}

// Every entry names exactly the field its kind stores, and every row shows once.
TEST (EffectStyleParameters, EachEntryBindsOneFieldOfItsKindAndRowsAreUnique)
{
    for (auto kind : allKinds)
    {
        juce::StringArray keys, rows;

        for (const auto& p : getStyleParameters (kind))
        {
            SCOPED_TRACE (p.key);
            const int fields = (p.floatField != nullptr) + (p.colourField != nullptr)
                             + (p.choiceField != nullptr) + (p.nameField != nullptr);
            EXPECT_EQ (fields, 1);
            EXPECT_EQ (p.floatField != nullptr, p.kind == StyleParameterKind::unitFloat);
            EXPECT_EQ (p.colourField != nullptr, p.kind == StyleParameterKind::colour);
            EXPECT_FALSE (keys.contains (p.key));
            keys.add (p.key);
            EXPECT_LE (p.minimum, p.maximum);

            // A colour shows on the row whose value it accompanies.
            if (p.kind == StyleParameterKind::colour && p.row.name != nullptr)
            {
                EXPECT_NE (findRowParameter (kind, p.row.name), nullptr);
            }
        }

        for (const auto* p : getStyleRows (kind))
        {
            EXPECT_FALSE (rows.contains (p->row.name)) << p->row.name;
            rows.add (p->row.name);
        }
    }
}

// Saving and loading give the settings back; the older text gives back all it holds
// (it has no contrast line, so contrast is kept).
TEST (EffectStyleParameters, SavedSetsAndOlderTextsReadBackWhatWasWritten)
{
    for (auto kind : allKinds)
    {
        const auto written = unusualSettings();

        SxPropertySet set;
        saveStyleParameters (kind, written, set);
        EffectStyleSettings read;
        loadStyleParameters (kind, read, set);

        EffectStyleSettings fromText;
        fromText.contrast = 0.5f;
        loadStyleLegacyLines (kind, fromText, writeStyleLegacyLines (kind, written));

        for (auto* loaded : { &read, &fromText })
        {
            EXPECT_EQ (loaded->ageColor, written.ageColor);
            EXPECT_EQ (loaded->paperColor, written.paperColor);
            EXPECT_EQ (loaded->strength, written.strength);
            EXPECT_EQ (loaded->imageFade, written.imageFade);
            EXPECT_EQ (loaded->backGroundFileName, written.backGroundFileName);
            EXPECT_EQ (loaded->borderFileName, written.borderFileName);

            if (kind != EffectStyleKind::patinelle)
            {
                EXPECT_EQ (loaded->paperAgeColor, written.paperAgeColor);
                EXPECT_EQ (loaded->paperAge, written.paperAge);
            }

            if (kind != EffectStyleKind::faded || loaded == &read)
            {
                EXPECT_EQ (loaded->mergeStyle, written.mergeStyle);
            }
        }

        EXPECT_EQ (read.contrast, written.contrast);
        EXPECT_EQ (fromText.contrast, 0.5f);
    }
}

// A saved set without one of a style's keys (an older or hand-made set) gives that
// setting its built-in value and every other setting what was saved; a name is left out
// when empty, so a missing name stays empty. A colour missing one channel takes that
// channel of its built-in colour.
TEST (EffectStyleParameters, AMissingKeyLoadsItsBuiltInValue)
{
    const auto asText = [] (EffectStyleKind kind, const EffectStyleSettings& settings)
    {
        SxPropertySet set;
        saveStyleParameters (kind, settings, set);
        return set.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    };

    for (auto kind : allKinds)
    {
        EffectStyleSettings builtIn;
        resetStyleParameters (kind, builtIn);

        for (const auto& p : getStyleParameters (kind))
        {
            SCOPED_TRACE (p.key);
            const auto written = unusualSettings();
            SxPropertySet set;
            saveStyleParameters (kind, written, set);
            const juce::String key (p.key);

            // The whole setting missing.
            auto expected = written;

            switch (p.kind)
            {
                case StyleParameterKind::unitFloat:
                    set.removeValue (key);
                    expected.*p.floatField = builtIn.*p.floatField;
                    break;

                case StyleParameterKind::colour:
                    for (const char* channel : { ".red", ".green", ".blue", ".alpha" })
                        set.removeValue (key + channel);
                    expected.*p.colourField = builtIn.*p.colourField;
                    break;

                case StyleParameterKind::choice:
                    set.removeValue (key);
                    expected.*p.choiceField = builtIn.*p.choiceField;
                    break;

                case StyleParameterKind::contentName:
                    set.removeValue (key);
                    expected.*p.nameField = {};
                    break;
            }

            auto read = unusualSettings();
            read.backGroundFileName = "stale";
            loadStyleParameters (kind, read, set);
            EXPECT_EQ (asText (kind, read), asText (kind, expected));

            if (p.kind == StyleParameterKind::unitFloat)
            {
                EXPECT_EQ (read.*p.floatField, p.defaultValue);
            }

            // One channel of a colour missing.
            if (p.kind == StyleParameterKind::colour)
            {
                saveStyleParameters (kind, written, set);
                set.removeValue (key + ".green");
                loadStyleParameters (kind, read, set);
                const auto got = SxPixel::fromWord (read.*p.colourField);
                const auto was = SxPixel::fromWord (written.*p.colourField);
                EXPECT_EQ (got.g, SxPixel::fromWord (p.defaultColour).g);
                EXPECT_EQ (got.r, was.r);
                EXPECT_EQ (got.b, was.b);
                EXPECT_EQ (got.a, was.a);
            }
        }

        // An empty set: the built-in settings throughout.
        auto read = unusualSettings();
        loadStyleParameters (kind, read, SxPropertySet());
        auto expected = builtIn;
        expected.backGroundFileName = {};
        EXPECT_EQ (asText (kind, read), asText (kind, expected));
    }
}

// Stored numbers are limited to their ranges, the merge style included.
TEST (EffectStyleParameters, LoadingLimitsEveryNumberToItsRange)
{
    const struct { const char* value; int merge; float strength; } cases[] = {
        { "7", 1, 1.0f }, { "-2", 0, 0.0f }, { "1", 1, 1.0f }, { "nan", 0, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        SxPropertySet set;
        set.setValue ("mergeStyle", c.value);
        set.setValue ("strength", c.value);

        EffectStyleSettings s;
        loadStyleParameters (EffectStyleKind::antique, s, set);
        EXPECT_EQ (s.mergeStyle, c.merge);
        EXPECT_EQ (s.strength, c.strength);

        juce::StringArray lines;
        lines.add (c.value);
        for (int i = 1; i < 20; ++i)
            lines.add ("0");
        lines.set (19, c.value);

        EffectStyleSettings fromText;
        loadStyleLegacyLines (EffectStyleKind::antique, fromText, lines);
        EXPECT_EQ (fromText.mergeStyle, c.merge);
        EXPECT_EQ (fromText.strength, c.strength);
    }
}
