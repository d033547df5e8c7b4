#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "layers/styles/EffectStyleParameters.h"

#include <gtest/gtest.h>

#include <algorithm>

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

//==============================================================================
// The settings all three styles have are one list: the same key, kind, field, range,
// saving order and draw in every table; only the places that tell the styles apart
// (rows, older-text lines, the built-in paper colour, the age colour's tint table) vary.
TEST (EffectStyleParameters, SharedSettingsAgreeAcrossTheStyles)
{
    const auto& shared = getStyleParameters (EffectStyleKind::patinelle);

    for (auto kind : allKinds)
    {
        const auto& table = getStyleParameters (kind);
        juce::StringArray order;

        for (const auto& p : table)
            if (findStyleParameter (EffectStyleKind::patinelle, p.key) != nullptr)
                order.add (p.key);

        juce::StringArray sharedOrder;

        for (const auto& p : shared)
        {
            SCOPED_TRACE (p.key);
            sharedOrder.add (p.key);
            const auto* q = findStyleParameter (kind, p.key);
            ASSERT_NE (q, nullptr);
            EXPECT_EQ (q->kind, p.kind);
            EXPECT_EQ (q->floatField, p.floatField);
            EXPECT_EQ (q->colourField, p.colourField);
            EXPECT_EQ (q->choiceField, p.choiceField);
            EXPECT_EQ (q->nameField, p.nameField);
            EXPECT_EQ (q->minimum, p.minimum);
            EXPECT_EQ (q->maximum, p.maximum);
            EXPECT_EQ (q->random.position, p.random.position);
            EXPECT_EQ (q->random.form, p.random.form);
            EXPECT_EQ (q->random.low, p.random.low);
            EXPECT_EQ (q->random.span, p.random.span);
            EXPECT_EQ (std::vector<juce::String> (q->choiceLabels.begin(), q->choiceLabels.end()),
                       std::vector<juce::String> (p.choiceLabels.begin(), p.choiceLabels.end()));
        }

        EXPECT_EQ (order, sharedOrder);
    }

    // The merge style's values are named in the table, in value order.
    const auto* merge = findStyleParameter (EffectStyleKind::antique, "mergeStyle");
    ASSERT_NE (merge, nullptr);
    ASSERT_EQ (merge->choiceLabels.size(), 2u);
    EXPECT_STREQ (merge->choiceLabels[0], "Normal");
    EXPECT_STREQ (merge->choiceLabels[1], "Strong");
    EXPECT_EQ ((float) merge->choiceLabels.size() - 1.0f, merge->maximum);
}

// Whatever the generator gives, every drawn setting lies inside its table range (so a
// randomised style saves and loads unchanged), the draw positions of a style are
// distinct, and settings without a draw keep their values.
TEST (EffectStyleParameters, RandomDrawsStayInsideTheTableRanges)
{
    for (auto kind : allKinds)
    {
        std::vector<int> positions;

        for (const auto& p : getStyleParameters (kind))
            if (p.random.position >= 0)
                positions.push_back (p.random.position);

        std::sort (positions.begin(), positions.end());
        EXPECT_TRUE (std::adjacent_find (positions.begin(), positions.end()) == positions.end());

        for (int64_t seed = 0; seed < 200; ++seed)
        {
            seedRandomFloat (seed);
            auto s = unusualSettings();
            randomizeStyleParameters (kind, s);

            for (const auto& p : getStyleParameters (kind))
            {
                SCOPED_TRACE (p.key);

                if (p.kind == StyleParameterKind::unitFloat)
                {
                    const float v = s.*p.floatField;

                    if (p.random.form == StyleRandomDraw::Form::none)
                    {
                        EXPECT_EQ (v, unusualSettings().*p.floatField);
                    }
                    else
                    {
                        EXPECT_GE (v, p.random.low);
                        EXPECT_LE (v, p.random.low + p.random.span);
                        EXPECT_GE (v, p.minimum);
                        EXPECT_LE (v, p.maximum);
                    }
                }
                else if (p.kind == StyleParameterKind::choice)
                {
                    EXPECT_GE ((float) (s.*p.choiceField), p.minimum);
                    EXPECT_LE ((float) (s.*p.choiceField), p.maximum);
                }
            }
        }
    }
}

//==============================================================================
// The form a stored set names: absent or unreadable reads as the first form.
TEST (EffectStyleParameters, StoredFormVersionIsReadSafely)
{
    const struct { const char* text; int version; } cases[] = {
        { nullptr, 1 }, { "1", 1 }, { "2", 2 }, { "7", 7 }, { "0", 1 }, { "-3", 1 },
        { "1.5", 1 }, { "nan", 1 }, { "inf", 1 }, { "1e30", 1 }, { "two", 1 }, { "", 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? c.text : "(none)");
        SxPropertySet set;

        if (c.text != nullptr)
            set.setValue (styleSettingsVersionKey, c.text);

        EXPECT_EQ (getStyleSettingsVersion (set), c.version);
    }
}

// A set of the first form (every set stored before the key) loads as it always did:
// names lose ".jpg"/".png" in any case; migrating names the current form and leaves
// the stored set alone. A current set's names are read as they stand, and a set of a
// newer form gives the settings this code knows and passes over the rest.
TEST (EffectStyleParameters, OlderFormsAreMigratedAndNewerOnesLoadWhatIsKnown)
{
    for (auto kind : allKinds)
    {
        SxPropertySet old;
        saveStyleParameters (kind, unusualSettings(), old);
        old.setStringValue ("backGroundFileName", "grunge-07.PNG");
        old.setStringValue ("borderFileName", "border-03.jpg");

        const auto migrated = migrateStyleSettings (old);
        EXPECT_EQ (getStyleSettingsVersion (migrated), styleSettingsVersion);
        EXPECT_FALSE (old.containsKey (styleSettingsVersionKey));
        EXPECT_EQ (migrated.getValue ("backGroundFileName", {}), juce::String ("grunge-07"));

        EffectStyleSettings read;
        loadStyleParameters (kind, read, old);
        EXPECT_EQ (read.backGroundFileName, juce::String ("grunge-07"));
        EXPECT_EQ (read.borderFileName, juce::String ("border-03"));
        EXPECT_EQ (read.strength, unusualSettings().strength);

        auto current = old;
        current.setIntValue (styleSettingsVersionKey, styleSettingsVersion);
        loadStyleParameters (kind, read, current);
        EXPECT_EQ (read.backGroundFileName, juce::String ("grunge-07.PNG"));

        auto newer = old;
        newer.setIntValue (styleSettingsVersionKey, styleSettingsVersion + 5);
        newer.setStringValue ("backGroundFileName", "grunge-07");
        newer.setValue ("aSettingOfLaterForms", 0.5);
        EffectStyleSettings fromNewer;
        loadStyleParameters (kind, fromNewer, newer);
        EXPECT_EQ (fromNewer.backGroundFileName, juce::String ("grunge-07"));
        EXPECT_EQ (fromNewer.ageColor, unusualSettings().ageColor);
        EXPECT_EQ (fromNewer.contrast, unusualSettings().contrast);
        EXPECT_EQ (migrateStyleSettings (newer).getValue (styleSettingsVersionKey, {}),
                   juce::String (styleSettingsVersion + 5));
    }
}
