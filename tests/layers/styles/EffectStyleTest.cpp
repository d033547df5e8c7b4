/*
 * Tests the Antique, Faded and Patinelle styles from creation to rendered pixels. It covers class
 * and folder names, which settings are saved and in what order, the exact sequence of random draws
 * made at creation, the tint tables, how loadSettings treats malformed or out-of-range stored
 * values, choosing content by position, and rendering through StyleRenderSession. Most tests open
 * a TestArchive so content names resolve. They seed the shared random generator before creating a
 * style or rendering, since both draw from it. Renders are compared by a byte hash, which lets
 * repeatability across thread counts and sessions, and a golden hash per class, be checked without
 * stored pictures.
 */
#include "StyleTestArchive.h"

#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "layers/styles/EffectStyle.h"
#include "layers/styles/EffectStyleParameters.h"
#include "layers/styles/StyleRenderSession.h"

#include <gtest/gtest.h>

using namespace styletest;

namespace
{
    // Seeds before construction because creating a style draws its settings from the shared
    // generator, so the same seed gives the same style.
    std::unique_ptr<EffectStyle> makeStyle (const char* className, int64_t seed)
    {
        seedRandomFloat (seed);
        return std::unique_ptr<EffectStyle> (createEffectStyle (className));
    }

    // Returns keys in the order saveSettings wrote them, which the fixed-order test compares
    // element by element.
    juce::StringArray savedKeys (EffectStyle& style)
    {
        SxPropertySet set;
        style.saveSettings (set, false);
        return set.getAllProperties().getAllKeys();
    }

    juce::String hashOf (const SxImageRgbaBytes& image)
    {
        // FNV-1a over the pixel bytes: enough to tell renders apart.
        uint64_t h = 1469598103934665603ULL;
        // Treats the pixels as width × height × 4 contiguous bytes, e.g. a 160 by 120 render
        // hashes 76800 bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*> (image.pixels);

        for (size_t i = 0, n = (size_t) image.width * (size_t) image.height * 4; i < n; ++i)
            h = (h ^ bytes[i]) * 1099511628211ULL;

        // The golden hashes below are written in this hex form.
        return juce::String::toHexString ((juce::int64) h);
    }

    /** A set holding the keys every test below needs, the rest missing. */
    SxPropertySet minimalSettings()
    {
        SxPropertySet set;
        set.setValue ("ageColor.red", 150);    set.setValue ("ageColor.green", 130);
        set.setValue ("ageColor.blue", 90);    set.setValue ("ageColor.alpha", 255);
        set.setValue ("paperColor.red", 10);   set.setValue ("paperColor.green", 20);
        set.setValue ("paperColor.blue", 30);  set.setValue ("paperColor.alpha", 255);
        set.setValue ("strength", 0.6);        set.setValue ("imageFadeOut", 0.5);
        set.setValue ("imageFade", 0.7);       set.setValue ("textureStrength", 0.8);
        set.setValue ("contrast", 0.3);        set.setValue ("mergeStyle", 1);
        return set;
    }
}

//==============================================================================
TEST (EffectStyle, NamesFoldersAndClassNames)
{
    // Held for the whole test so that creating a style can find content names.
    TestArchive archive;
    struct Row { const char* cls; const char* effect; const char* folder; };
    const Row rows[] = { { "Antique", "Antique Photo", "Antique Photo" },
                         { "Faded", "Faded Time", "Faded Time" },
                         { "Patinelle", "Ostrelle", "Ostrelle" } };

    for (const auto& row : rows)
    {
        auto style = makeStyle (row.cls, 1);
        ASSERT_NE (nullptr, style);
        EXPECT_EQ (juce::String (row.cls), style->getClassName());
        EXPECT_EQ (juce::String (row.effect), style->getEffectName());
        EXPECT_EQ (juce::String (row.folder), style->getPresetFolderName());

        // The copy made by createInstance must report the same class name as the style it came
        // from.
        std::unique_ptr<Layer> other (style->createInstance());
        EXPECT_EQ (juce::String (row.cls), other->getClassName());
    }

    // A class name outside the styles yields null.
    EXPECT_EQ (nullptr, createEffectStyle ("Layer"));
}

TEST (EffectStyle, FreshSettingsKeepOnlyTheUndrawnBuiltIns)
{
    TestArchive archive;

    for (const char* cls : { "Antique", "Faded", "Patinelle" })
    {
        auto style = makeStyle (cls, 2);
        // These two values are not drawn at creation, so they hold the built-ins whatever the
        // seed.
        EXPECT_EQ (1.0f, style->paperStrength);
        EXPECT_EQ (0.25f, style->outlineStrength);

        SxPropertySet set;
        style->saveSettings (set, false);
        EXPECT_EQ (juce::String ("1.0"), set.getValue ("paperStrength"));
        EXPECT_EQ (juce::String ("0.25"), set.getValue ("outlineStrength"));

        // Patinelle saves no paper age keys at all; the other two save the built-in 0.5 as text.
        if (juce::String (cls) == "Patinelle")
        {
            EXPECT_FALSE (set.containsKey ("paperAge"));
            EXPECT_FALSE (set.containsKey ("paperAgeColor.red"));
        }
        else
        {
            EXPECT_EQ (juce::String ("0.5"), set.getValue ("paperAge"));
        }
    }
}

TEST (EffectStyle, SavedKeysComeInTheirFixedOrder)
{
    TestArchive archive;
    auto style = makeStyle ("Antique", 3);
    style->backGroundFileName = "grunge-01";
    style->borderFileName = "border-01";

    // The content names follow the base layer keys, and each colour is saved as four channel keys.
    const juce::StringArray expected { "layerName", "layerOpacity", "visible", "backGroundFileName", "borderFileName",
        "ageColor.red", "ageColor.green", "ageColor.blue", "ageColor.alpha",
        "paperAgeColor.red", "paperAgeColor.green", "paperAgeColor.blue", "paperAgeColor.alpha", "paperAge",
        "paperColor.red", "paperColor.green", "paperColor.blue", "paperColor.alpha",
        "paperStrength", "textureStrength", "strength", "imageFadeOut", "outlineStrength", "imageFade",
        "mergeStyle", "contrast" };
    EXPECT_EQ (expected, savedKeys (*style));

    // Empty names are left out.
    style->borderFileName = {};
    // Only the border key drops out; every other key keeps its place.
    EXPECT_FALSE (savedKeys (*style).contains ("borderFileName"));
}

TEST (EffectStyle, RandomizeDrawsInItsFixedOrder)
{
    TestArchive archive;

    for (const char* cls : { "Antique", "Patinelle" })
        for (int64_t seed : { 4, 5, 6, 7, 8, 9 })
        {
            // Reseeding with the same value before creating the style replays this sequence, so r
            // predicts each of the style's draws in order.
            seedRandomFloat (seed);
            std::vector<float> r;
            for (int i = 0; i < 16; ++i)
                r.push_back (randomFloat());

            auto style = makeStyle (cls, seed);
            size_t k = 0;

            // Border presence is drawn first; with no border no index is drawn, so with a border
            // the overlay index is r[2], without one r[1].
            const bool withBorder = r[k++] > 0.65f;
            const juce::String borders[] = { "border-01", "border-02" };
            const juce::String overlays[] = { "grunge-01", "grunge-02" };

            // Indices scale by two because the test archive holds two borders and two overlays;
            // e.g. r = 0.7 picks index 1.
            EXPECT_EQ (withBorder ? borders[(int) (r[k++] * 2.0f)] : juce::String(), style->borderFileName);
            EXPECT_EQ (overlays[(int) (r[k++] * 2.0f)], style->backGroundFileName);
            // Each range maps a draw linearly, e.g. r = 0.2 gives strength 0.2 × 0.45 + 0.45 =
            // 0.54.
            EXPECT_EQ (r[k++] * 0.45f + 0.45f, style->strength);
            EXPECT_EQ (r[k++] * 0.45f + 0.45f, style->imageFadeOut);
            EXPECT_EQ (r[k++] * 0.55f + 0.4f, style->imageFade);
            EXPECT_EQ (r[k++] * 0.25f + 0.75f, style->textureStrength);
            // Draws up to 0.5 give merge style 1, and larger draws give 0.
            EXPECT_EQ (r[k++] <= 0.5f ? 1 : 0, style->mergeStyle);
            EXPECT_EQ (r[k++] * 0.75f, style->contrast);
            EXPECT_EQ (r[k++] > 0.75f ? sxPackColour (255, 0, 0, 0) : sxPackColour (255, 255, 255, 255), style->paperColor);

            if (juce::String (cls) == "Antique")
            {
                // Antique draws two tint indices, age then paper age; Patinelle draws one and
                // takes its age colour from the paper table.
                EXPECT_EQ (EffectStyle::ageTint ((int) (r[k++] * 10.0f)), style->ageColor);
                EXPECT_EQ (EffectStyle::paperTint ((int) (r[k++] * 10.0f)), style->paperAgeColor);
            }
            else
            {
                EXPECT_EQ (EffectStyle::paperTint ((int) (r[k++] * 10.0f)), style->ageColor);
            }

            // Nothing else was drawn.
            EXPECT_EQ (r[k], randomFloat());
        }
}

TEST (EffectStyle, ColourTablesHoldTheirEntries)
{
    // Pins entries of both tables so any edit or reordering shows; ageTint also answers for index
    // 10.
    EXPECT_EQ (sxPackColour (255, 139, 180, 146), EffectStyle::ageTint (0));
    EXPECT_EQ (sxPackColour (255, 162, 172, 129), EffectStyle::ageTint (9));
    EXPECT_EQ (sxPackColour (255, 133, 130, 55), EffectStyle::ageTint (10));
    EXPECT_EQ (sxPackColour (255, 70, 109, 55), EffectStyle::paperTint (0));
    EXPECT_EQ (sxPackColour (255, 171, 91, 36), EffectStyle::paperTint (4));
    EXPECT_EQ (sxPackColour (255, 104, 80, 102), EffectStyle::paperTint (9));
}

TEST (EffectStyle, AnEmptyArchiveKeepsTheDrawOrder)
{
    // The same seed with and without archive content must give the same numbers: the empty names
    // still use up their draws, so the later values do not shift.
    std::unique_ptr<EffectStyle> withContent, without;
    {
        TestArchive archive (true);
        withContent = makeStyle ("Faded", 21);
    }
    {
        TestArchive archive (false);
        without = makeStyle ("Faded", 21);
    }

    EXPECT_TRUE (without->backGroundFileName.isEmpty());
    EXPECT_TRUE (without->borderFileName.isEmpty());
    EXPECT_EQ (withContent->strength, without->strength);
    EXPECT_EQ (withContent->contrast, without->contrast);
    EXPECT_EQ (withContent->paperAgeColor, without->paperAgeColor);
}

TEST (EffectStyle, LoadingSettingsTreatsStoredValuesAsUntrusted)
{
    TestArchive archive;
    auto style = makeStyle ("Antique", 12);

    SxPropertySet set;
    // Extensions are stripped from stored names whatever their case.
    set.setValue ("backGroundFileName", "grunge-02.PNG");
    set.setValue ("borderFileName", "border-01.Jpg");
    set.setValue ("ageColor.red", 300);          // low eight bits: 44
    set.setValue ("ageColor.green", -1);         // 255
    // Non-finite text loads as 0, and finite values are clamped, so contrast 7.5 becomes 1 and
    // texture strength -2 becomes 0.
    set.setValue ("strength", "nan");
    set.setValue ("imageFade", "inf");
    set.setValue ("contrast", 7.5);
    set.setValue ("textureStrength", -2);
    set.setValue ("mergeStyle", 0);
    style->loadSettings (set, false);

    EXPECT_EQ (juce::String ("grunge-02"), style->backGroundFileName);
    EXPECT_EQ (juce::String ("border-01"), style->borderFileName);
    const auto age = SxPixel::fromWord (style->ageColor);
    EXPECT_EQ (44, age.r);
    EXPECT_EQ (255, age.g);
    EXPECT_EQ (125, age.b);                      // missing channels: the built-in grey's
    EXPECT_EQ (255, age.a);
    EXPECT_EQ (0.0f, style->strength);
    EXPECT_EQ (0.0f, style->imageFade);
    EXPECT_EQ (1.0f, style->contrast);
    EXPECT_EQ (0.0f, style->textureStrength);
    EXPECT_EQ (0.5f, style->paperAge);           // missing keys read as the built-in values
    EXPECT_EQ (sxPackColour (255, 170, 130, 0), style->paperAgeColor);
    EXPECT_EQ (0, style->mergeStyle);
    // Loading these settings leaves the style marked as needing a render.
    EXPECT_TRUE (style->needsRender());
}

TEST (EffectStyle, UnknownContentNamesAreClearedByTheNextRender)
{
    TestArchive archive;
    auto style = makeStyle ("Patinelle", 13);
    auto settings = minimalSettings();
    settings.setValue ("backGroundFileName", "x.tif");
    settings.setValue ("borderFileName", "border-02.png");
    style->loadSettings (settings, false);
    // loadSettings keeps an unknown name as stored; only the render, not finding it in the
    // archive, clears it.
    EXPECT_EQ (juce::String ("x.tif"), style->backGroundFileName);

    auto photo = makePhoto (90, 60);
    StyleRenderSession session (*style);
    auto result = session.render (photo.get(), 0.1f);

    ASSERT_NE (nullptr, result.get());
    EXPECT_EQ (90, result->width);
    EXPECT_TRUE (style->backGroundFileName.isEmpty());
    EXPECT_EQ (juce::String ("border-02"), style->borderFileName);
    // Once cleared, the name is no longer saved.
    EXPECT_FALSE (savedKeys (*style).contains ("backGroundFileName"));

    // Corners: border-02's fully transparent edge shows the paper colour (10, 20, 30).
    EXPECT_EQ (sxPackColour (255, 10, 20, 30), result->getPixel (0, 0).toWord());
}

TEST (EffectStyle, ChoosingByPositionSelectsNamesInArchiveOrder)
{
    TestArchive archive;
    auto style = makeStyle ("Antique", 14);

    // Positions index the archive's names in order: border 1 is border-02 and overlay 0 is
    // grunge-01.
    style->chooseBorder (1);
    EXPECT_EQ (juce::String ("border-02"), style->borderFileName);
    style->chooseOverlay (0);
    EXPECT_EQ (juce::String ("grunge-01"), style->backGroundFileName);

    // Positions outside the names change nothing.
    style->chooseOverlay (2);
    // Position 2, one past the two overlays, and -1 both leave the name unchanged.
    style->chooseOverlay (-1);
    EXPECT_EQ (juce::String ("grunge-01"), style->backGroundFileName);

    // Only the lists the panel registered are listened to.
    style->imageListSelectionChanged (nullptr, 1);
    // A null list was never registered, so this call leaves the overlay name as it was.
    EXPECT_EQ (juce::String ("grunge-01"), style->backGroundFileName);
}

TEST (EffectStyle, SessionRendersAreRepeatableAndIndependentOfThreads)
{
    TestArchive archive;
    auto photo = makePhoto (200, 150);

    for (const char* cls : { "Antique", "Faded", "Patinelle" })
    {
        // Runs 0 and 1 use thread count 0 and run 2 uses 1; all three hashes must match, so a
        // render can depend neither on how rows are split among threads nor on an earlier style.
        juce::String sums[3];

        for (int run = 0; run < 3; ++run)
        {
            setFilterThreadCount (run == 2 ? 1 : 0);
            auto style = makeStyle (cls, 31);
            style->borderFileName = "border-01";
            StyleRenderSession session (*style);
            // Reseeds after creation has drawn from the generator, so every run's render starts
            // from the same generator state.
            seedRandomFloat (31);
            auto result = session.render (photo.get(), 200.0f / 1024.0f);
            ASSERT_NE (nullptr, result.get());
            sums[run] = hashOf (*result);
        }

        // Restores thread count 0 for the tests that follow.
        setFilterThreadCount (0);
        EXPECT_EQ (sums[0], sums[1]) << cls;
        EXPECT_EQ (sums[0], sums[2]) << cls;
    }
}

TEST (EffectStyle, ASecondPhotoOfAnotherSizeRendersAsInAFreshSession)
{
    TestArchive archive;
    auto first = makePhoto (80, 60);
    auto second = makePhoto (60, 80);

    auto noOverlay = minimalSettings();
    auto withOverlay = minimalSettings();
    withOverlay.setValue ("backGroundFileName", "grunge-01");

    // kept comes from a session that first rendered an 80 by 60 photo without an overlay, and
    // fresh from a new session; equal pictures show the earlier size and settings leave nothing in
    // the second render.
    SxRetained<SxImageRgbaBytes> kept, fresh;
    {
        auto style = makeStyle ("Faded", 40);
        StyleRenderSession session (*style);
        style->loadSettings (noOverlay, false);
        seedRandomFloat (40);
        ASSERT_NE (nullptr, session.render (first.get(), 0.1f).get());
        style->loadSettings (withOverlay, false);
        seedRandomFloat (40);
        kept = session.render (second.get(), 0.1f);
    }
    {
        auto style = makeStyle ("Faded", 40);
        StyleRenderSession session (*style);
        style->loadSettings (withOverlay, false);
        seedRandomFloat (40);
        fresh = session.render (second.get(), 0.1f);
    }

    ASSERT_NE (nullptr, kept.get());
    ASSERT_NE (nullptr, fresh.get());
    EXPECT_EQ (60, kept->width);
    EXPECT_TRUE (kept->equals (*fresh));
}

// The preview's worker renders from the settings captured on the message thread when the
// render was requested: a control moved meanwhile reaches the next render, not this one.
TEST (EffectStyle, ARenderReadsTheSettingsCapturedWhenItWasRequested)
{
    TestArchive archive;
    auto photo = makePhoto (80, 60);

    for (const char* cls : { "Antique", "Faded", "Patinelle" })
    {
        SCOPED_TRACE (cls);
        auto style = makeStyle (cls, 60);
        style->loadSettings (minimalSettings(), false);
        StyleRenderSession session (*style);

        // Reseeds to 60 on every call, so hashes differ only when the settings read by the render
        // differ.
        const auto renderNow = [&]
        {
            seedRandomFloat (60);
            auto result = session.render (photo.get(), 0.1f);
            return result != nullptr ? hashOf (*result) : juce::String();
        };

        const auto asRequested = renderNow();
        const float requestedStrength = style->strength;

        // Snapshots the fields, and the next render reads the snapshot even though strength
        // changes right after.
        style->captureRenderSettings();
        style->strength = 0.05f;                       // moved while the render runs
        EXPECT_EQ (renderNow(), asRequested);
        EXPECT_FLOAT_EQ (style->strength, 0.05f);     // the field keeps what was written

        // The snapshot served one render only: this one reads the current 0.05 and so differs.
        const auto moved = renderNow();                // nothing captured: the fields as they are
        EXPECT_NE (moved, asRequested);

        style->strength = requestedStrength;
        // Writing the requested value back reproduces the first hash, so the difference came from
        // strength alone.
        EXPECT_EQ (renderNow(), asRequested);
    }
}

TEST (EffectStyle, RenderWithoutPixelsOrArchiveCompletes)
{
    auto style = makeStyle ("Antique", 50);   // no archive beside the test: every name clears
    StyleRenderSession session (*style);
    SxImageRgbaBytes empty;
    // A picture without pixels gives a null result, and the same session still renders a real
    // photo afterwards.
    EXPECT_EQ (nullptr, session.render (&empty, 1.0f).get());

    auto photo = makePhoto (40, 30);
    auto result = session.render (photo.get(), 0.05f);
    ASSERT_NE (nullptr, result.get());
    EXPECT_EQ (40, result->width);
}

TEST (EffectStyle, GoldenRendersOfTheTestArchive)
{
    // Reviewed once as pictures; any change to a pipeline step shows here. (Antique and
    // Patinelle changed once when blend mixes stopped taking opaque alpha to 254; all
    // three when the grain came to be repeated at the output's size instead of enlarged.)
    TestArchive archive;
    auto photo = makePhoto (160, 120);
    struct Row { const char* cls; const char* hash; };
    const Row rows[] = { { "Antique", "5dbb82325626c54" }, { "Faded", "683d56b3296c7f61" },
                         { "Patinelle", "a31dd9cdd9370e4d" } };

    for (const auto& row : rows)
    {
        auto style = makeStyle (row.cls, 60);
        auto settings = minimalSettings();
        settings.setValue ("backGroundFileName", "grunge-01");
        settings.setValue ("borderFileName", "border-01");
        settings.setValue ("paperAgeColor.red", 171);  settings.setValue ("paperAgeColor.green", 133);
        settings.setValue ("paperAgeColor.blue", 46);  settings.setValue ("paperAgeColor.alpha", 255);
        settings.setValue ("paperAge", 0.5);
        // The paper age keys are added here because minimalSettings omits them, so every drawn
        // value is overridden and the hash depends only on class and pipeline.
        style->loadSettings (settings, false);

        StyleRenderSession session (*style);
        seedRandomFloat (60);
        auto result = session.render (photo.get(), 160.0f / 1024.0f);
        ASSERT_NE (nullptr, result.get());
        EXPECT_EQ (juce::String (row.hash), hashOf (*result)) << row.cls;
    }
}

// Settings that go into files (projects and layer presets through the stack's state)
// name the form of the style's settings; the base layer's set and the style's own
// saveSettings (undo snapshots) carry no such key. What was written reads back the same.
TEST (EffectStyle, StoredStackSetsNameTheFormOfTheStyleSettings)
{
    TestArchive archive;
    LayerManager manager;
    // The base image layer comes first and the style second, matching the EffectDictionary1 name
    // read below.
    manager.addLayer (new StaticImageLayer());
    auto* style = makeStyle ("Faded", 21).release();
    style->backGroundFileName = "grunge-01";
    manager.addLayer (style);
    manager.selectLayer (style, true);

    // Both forms of saveState are checked: the style's set as a child set, and as an XML value
    // restored into a set.
    for (const bool asChildSets : { false, true })
    {
        SCOPED_TRACE (asChildSets);
        SxPropertySet set;
        manager.saveState (set, asChildSets);

        SxPropertySet stored;

        if (asChildSets)
            stored = set.getChildSet ("EffectDictionary1");
        else
            ASSERT_TRUE (stored.restoreFromXmlValue (set, "EffectDictionary1"));

        {
            EXPECT_EQ (stored.getIntValue (styleSettingsVersionKey, 0), styleSettingsVersion);

            // A style made with another seed loads the stored set; identical saveSettings XML
            // shows that every saved field read back.
            auto copy = makeStyle ("Faded", 22);
            copy->loadSettings (stored, false);
            SxPropertySet a, b;
            style->saveSettings (a, false);
            copy->saveSettings (b, false);
            EXPECT_EQ (a.createXml()->toString(), b.createXml()->toString());
        }
    }

    SxPropertySet selected;
    // With only the style selected, its preset is stored under EffectDictionary0, and that set
    // names the form too.
    manager.saveSelectedLayers (selected);
    SxPropertySet layerPreset;
    ASSERT_TRUE (layerPreset.restoreFromXmlValue (selected, "EffectDictionary0"));
    EXPECT_EQ (layerPreset.getIntValue (styleSettingsVersionKey, 0), styleSettingsVersion);

    SxPropertySet base;
    // Marking the base image layer's set adds no version key.
    markStyleSettingsVersion (*manager.getLayers()[0], base);
    EXPECT_FALSE (base.containsKey (styleSettingsVersionKey));

    SxPropertySet own;
    style->saveSettings (own, false);
    EXPECT_FALSE (own.containsKey (styleSettingsVersionKey));
}
