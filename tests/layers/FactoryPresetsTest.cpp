/*
 * Tests the factory preset tables of the three effect styles, the reading of legacy preset text,
 * and the installing of preset files into the user's folders. commonLines builds a 19-line text
 * whose layout the crafted cases extend line by line, makeStyle seeds the random generator before
 * creating a style so start values repeat, and styleTables gives each style's expected entry
 * count, first and last names and line count. The legacy-text tests feed crafted, malformed, short
 * and very long texts to loadLegacySettings and check each field; the table tests check that
 * previews and texts pair up, decode, differ and keep their values within bounds. The install
 * tests run inside a ScopedHome and cover version rules at start-up, a blocked file, stale staging
 * folders, a preset folder linked elsewhere, folder modes and a full disk.
 */
#include "LayerTestSupport.h"
#include "styles/StyleTestArchive.h"

#include "core/images/SxImageLoader.h"
#include "core/resources/SxResourceStore.h"
#include "core/resources/SxResourceTables.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxRandom.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyle.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <set>

using styletest::TestArchive;

namespace
{
    // sxPackColour takes alpha first: the lines "150", "130", "90", "255" read as sxPackColour
    // (255, 150, 130, 90).
    constexpr uint32_t opaqueBlack = sxPackColour (255, 0, 0, 0);
    constexpr uint32_t opaqueWhite = sxPackColour (255, 255, 255, 255);

    std::unique_ptr<EffectStyle> makeStyle (const char* className)
    {
        // The same seed before every creation, so two styles made here start with identical random
        // values.
        seedRandomFloat (12345);
        return std::unique_ptr<EffectStyle> (createEffectStyle (className));
    }

    /** Lines 0..18 of a text: six floats, an overlay, ageColor, four discarded, paperColor. */
    juce::StringArray commonLines()
    {
        // Indexes 0 to 5 are floats (0 strength, 2 textureStrength, 3 imageFadeOut, 5 imageFade),
        // 6 is the overlay file, 7 to 10 ageColor with alpha on 10, 11 to 14 are discarded and 15
        // to 18 paperColor; each style's own lines follow from index 19.
        return { "0.6", "1", "0.8", "0.55", "0.25", "0.7", "grunge-01.PNG",
                 "150", "130", "90", "255", "170", "130", "0", "255",
                 "10", "20", "30", "255" };
    }

    juce::StringArray firstLines (int count)
    {
        auto lines = commonLines();
        // Keeps the first count lines: firstLines (10) holds indexes 0 to 9.
        lines.removeRange (count, lines.size());
        return lines;
    }

    juce::String tableText (const SxResourceTableData& table, int i)
    {
        // Decodes entry i with its stored size, so the text ends where the table says.
        return juce::String::fromUTF8 (table.data[i], table.sizes[i]);
    }

    /** The shipped content archive beside the test executable, for the factory texts' names. */
    struct ShippedArchive
    {
        ShippedArchive()
        {
            // Points the content loader at the archive beside the executable and reads its index,
            // so overlay and border names can be listed.
            setContentArchiveFile (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                       .getSiblingFile ("Ostrelle.bin"));
            readContentArchiveIndex();
        }

        ~ShippedArchive()   { setContentArchiveFile ({}); }
    };

    struct StyleTable
    {
        const char* className;
        const char* folder;
        const SxResourceTableData& table;
        // The table's total entry count; each preset is a .jpg and a .pre entry, so half of it is
        // the number of presets.
        int entries;
        const char* first;
        const char* last;
        // How many lines every .pre text of the style splits into, counting an empty last line
        // after a final break.
        int lineCount;
    };

    // 30 + 33 + 15 = 78 presets in all, the total the content and preview tests expect.
    const StyleTable styleTables[] =
    {
        { "Patinelle", "Ostrelle", PatinellePresetResources::getTable(), 60, "Patinelle 01.jpg", "Patinelle 30.pre", 21 },
        { "Antique", "Antique Photo", AntiquePresetResources::getTable(), 66, "Antique 01.jpg", "Retro Border 3.pre", 26 },
        { "Faded", "Faded Time", FadedPresetResources::getTable(), 30, "Faded Time 01.jpg", "Faded Time 15.pre", 25 },
    };
}

TEST (FactoryPresets, TablesAreSeparateFromTheInterfaceStore)
{
    // These images are released with release() rather than deleted.
    struct Releaser { void operator() (SxSmartPtr* p) const { if (p != nullptr) p->release(); } };
    using RgbaPtr = std::unique_ptr<SxImageRgbaBytes, Releaser>;

    // The preset table holds the factory files; the store of interface images does not.
    const char* data = "x";
    int size = 5;
    AntiquePresetResources::getResource ("Antique 01.pre", data, size);
    EXPECT_GT (size, 0);
    // The preset table decodes its own preview, while the interface image store knows neither the
    // file name nor the bare name.
    EXPECT_NE (RgbaPtr (AntiquePresetResources::loadImage ("Antique 01.jpg")), nullptr);
    EXPECT_EQ (RgbaPtr (SxResourceStore::getInstance().loadImage ("Antique 01.jpg")), nullptr);
    EXPECT_EQ (RgbaPtr (SxResourceStore::getInstance().loadImage ("Antique 01")), nullptr);

    // Every table of a preset style pairs ".jpg" then ".pre".
    for (const auto* t : { &AntiquePresetResources::getTable(), &FadedPresetResources::getTable(), &PatinellePresetResources::getTable() })
    {
        // Entries come in pairs, so the count is even and each .pre follows its .jpg: "Antique
        // 01.jpg" then "Antique 01.pre".
        ASSERT_EQ (t->numEntries % 2, 0);
        for (int i = 0; i < t->numEntries; i += 2)
        {
            const juce::String jpg (t->names[i]), pre (t->names[i + 1]);
            EXPECT_TRUE (jpg.endsWith (".jpg"));
            EXPECT_EQ (pre, jpg.dropLastCharacters (4) + ".pre");
        }
    }
}

//==============================================================================
TEST (LegacyPresetText, SplitsAsTheFrameworkDoes)
{
    // A final break yields an empty last line, "\r\n" counts as one break, and an empty text gives
    // no lines at all.
    EXPECT_EQ (juce::StringArray ({ "a", "b", "" }), splitLegacyPresetText ("a\nb\n"));
    EXPECT_EQ (juce::StringArray ({ "a", "b" }), splitLegacyPresetText ("a\r\nb"));
    EXPECT_EQ (0, splitLegacyPresetText ("").size());
}

TEST (LegacyPresetText, AntiqueExampleReadsAsGiven)
{
    TestArchive archive;
    auto style = makeStyle ("Antique");
    style->contrast = 0.4f;
    // Both are set before loading: a 26-line Antique text has no contrast line, so contrast must
    // stay 0.4, while its last line is the empty border line after the final break, which clears
    // border-01.
    style->borderFileName = "border-01";
    const auto lines = splitLegacyPresetText ("0.7773109\n1\n0.5\n0.5\n0.25\n0.75\ngrunge-02.png\n125\n125\n125\n255\n170\n130\n0\n255\n"
                                              "0\n0\n0\n255\n1\n170\n130\n0\n255\n0.5\n");
    // 25 values plus the empty line after the final break.
    ASSERT_EQ (26, lines.size());
    style->loadLegacySettings (lines);

    EXPECT_FLOAT_EQ (0.7773109f, style->strength);
    // The overlay's extension is dropped: "grunge-02.png" is stored as "grunge-02".
    EXPECT_EQ (juce::String ("grunge-02"), style->backGroundFileName);
    EXPECT_EQ (sxPackColour (255, 125, 125, 125), style->ageColor);
    EXPECT_EQ (opaqueBlack, style->paperColor);
    // For Antique, index 19 is mergeStyle, 20 to 23 paperAgeColor and 24 paperAge.
    EXPECT_EQ (1, style->mergeStyle);
    EXPECT_EQ (sxPackColour (255, 170, 130, 0), style->paperAgeColor);
    EXPECT_EQ (0.5f, style->paperAge);
    EXPECT_TRUE (style->borderFileName.isEmpty());
    EXPECT_EQ (0.4f, style->contrast);
    EXPECT_TRUE (style->needsRender());
}

TEST (LegacyPresetText, CraftedTextsReadLineByLine)
{
    TestArchive archive;

    struct Case
    {
        const char* what;
        const char* className;
        juce::StringArray lines;
        const char* borderBefore;
        const char* borderAfter;
        int mergeStyle;             // -1: not checked
        uint32_t paperAgeColor;     // 0: not checked
        float contrast;             // contrast set before: 0.4
    };

    auto with = [] (juce::StringArray lines, juce::StringArray more)
    {
        lines.addArray (more);
        return lines;
    };

    // Layouts after index 18 differ: Antique reads mergeStyle at 19, paperAgeColor at 20 to 23,
    // paperAge at 24, border at 25 and contrast at 26; Faded reads paperAgeColor at 19 to 22 and
    // border at 24; Patinelle reads mergeStyle at 19, border at 20 and contrast at 21.
    const Case cases[] =
    {
        // 25 lines: no border line, so the border set before stays.
        { "antique 25 lines", "Antique", with (commonLines(), { "0", "100", "90", "80", "255", "0.3" }),
          "border-01", "border-01", 0, sxPackColour (255, 100, 90, 80), 0.4f },
        { "antique with border and contrast", "Antique", with (commonLines(), { "1", "100", "90", "80", "255", "0.3", "border-02.jpg", "0.2" }),
          "border-01", "border-02", 1, sxPackColour (255, 100, 90, 80), 0.2f },
        { "faded border on line 24", "Faded", with (commonLines(), { "100", "90", "80", "255", "0.3", "border-02.png" }),
          "border-01", "border-02", -1, sxPackColour (255, 100, 90, 80), 0.4f },
        { "faded final break: empty border", "Faded", with (commonLines(), { "100", "90", "80", "255", "0.3", "" }),
          "border-01", "", -1, sxPackColour (255, 100, 90, 80), 0.4f },
        // Patinelle: 20 lines without a final break read mergeStyle and clear the border.
        { "patinelle 20 lines", "Patinelle", with (commonLines(), { "1" }), "border-01", "", 1, 0, 0.4f },
        { "patinelle border and contrast", "Patinelle", with (commonLines(), { "1", "border-01.png", "0.7" }), "", "border-01", 1, 0, 0.7f },
        { "patinelle 19 lines", "Patinelle", commonLines(), "border-01", "", 0, 0, 0.4f },
        { "patinelle 17 lines", "Patinelle", firstLines (17), "border-01", "", 0, 0, 0.4f },
    };

    // A missing border line acts differently per style: Antique with 25 lines keeps the border set
    // before, while Patinelle with 17, 19 or 20 lines clears it and reads mergeStyle as 0 when
    // index 19 is absent.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto style = makeStyle (c.className);
        style->borderFileName = c.borderBefore;
        style->contrast = 0.4f;
        style->loadLegacySettings (c.lines);

        // These fields come from commonLines for every style: 0.6 from index 0, 0.8 from 2, 0.55
        // from 3 and 0.7 from 5.
        EXPECT_EQ (0.6f, style->strength);
        EXPECT_EQ (0.8f, style->textureStrength);
        EXPECT_EQ (0.55f, style->imageFadeOut);
        EXPECT_EQ (0.7f, style->imageFade);
        EXPECT_EQ (juce::String ("grunge-01"), style->backGroundFileName);
        EXPECT_EQ (sxPackColour (255, 150, 130, 90), style->ageColor);

        // The 17-line text ends at index 16, inside paperColor's lines, so paperColor is checked
        // only when all four are present.
        if (c.lines.size() >= 19)
        {
            EXPECT_EQ (sxPackColour (255, 10, 20, 30), style->paperColor);
        }

        EXPECT_EQ (juce::String (c.borderAfter), style->borderFileName);
        EXPECT_EQ (c.contrast, style->contrast);

        if (c.mergeStyle >= 0)
        {
            EXPECT_EQ (c.mergeStyle, style->mergeStyle);
        }

        if (c.paperAgeColor != 0)
        {
            EXPECT_EQ (c.paperAgeColor, style->paperAgeColor);
        }
    }
}

TEST (LegacyPresetText, BadValuesReadAsZeroOrLimited)
{
    TestArchive archive;

    // A colour line of 300 keeps its low eight bits; -1 gives 255.
    auto lines = commonLines();
    // Whole-number colour lines keep their low eight bits: 300 is 256 + 44, giving 44, and -1
    // gives 255.
    lines.set (7, "300");
    lines.set (8, "-1");
    // Not numbers, and numbers outside what a slider can hold.
    lines.set (0, "old");
    lines.set (2, "nan");
    lines.set (3, "inf");
    lines.set (5, "7.5");
    // Appended Antique lines: "x" for mergeStyle reads as 0, 1 to 4 give paperAgeColor (4, 1, 2,
    // 3), "-0.5" for paperAge is limited to 0, and "1e40" for contrast is limited to 1.
    lines.addArray ({ "x", "1", "2", "3", "4", "-0.5", "border-01.png", "1e40" });

    auto style = makeStyle ("Antique");
    style->loadLegacySettings (lines);
    // Non-numbers, "nan" and "inf" read as 0, while 7.5 at index 5 is limited to 1.
    EXPECT_EQ (sxPackColour (255, 44, 255, 90), style->ageColor);
    EXPECT_EQ (0.0f, style->strength);
    EXPECT_EQ (0.0f, style->textureStrength);
    EXPECT_EQ (0.0f, style->imageFadeOut);
    EXPECT_EQ (1.0f, style->imageFade);
    EXPECT_EQ (0, style->mergeStyle);
    EXPECT_EQ (sxPackColour (4, 1, 2, 3), style->paperAgeColor);
    EXPECT_EQ (0.0f, style->paperAge);
    EXPECT_EQ (1.0f, style->contrast);
}

TEST (LegacyPresetText, ShortAndLongTextsReadOnlyTheirLines)
{
    TestArchive archive;

    for (const char* cls : { "Antique", "Faded", "Patinelle" })
    {
        SCOPED_TRACE (cls);

        // Ten lines: everything beyond reads as 0 or empty; paperColor keeps its value.
        auto style = makeStyle (cls);
        // A ten-line text has none of paperColor's lines, and paperColor keeps the value it had.
        const auto paperBefore = style->paperColor;
        style->borderFileName = "border-01";
        style->loadLegacySettings (firstLines (10));
        EXPECT_EQ (0.7f, style->imageFade);
        EXPECT_EQ (sxPackColour (0, 150, 130, 90), style->ageColor);
        EXPECT_EQ (paperBefore, style->paperColor);

        // With nothing from index 19 on, Patinelle clears its border and reads mergeStyle as 0;
        // the other styles read paperAgeColor as 0 and keep the border.
        if (juce::String (cls) == "Patinelle")
        {
            EXPECT_TRUE (style->borderFileName.isEmpty());
            EXPECT_EQ (0, style->mergeStyle);
        }
        else
        {
            EXPECT_EQ (0u, style->paperAgeColor);
            EXPECT_EQ (juce::String ("border-01"), style->borderFileName);
        }

        // No lines at all, and a text far longer than any style reads.
        style->loadLegacySettings ({});
        // An empty text leaves no overlay name.
        EXPECT_TRUE (style->backGroundFileName.isEmpty());

        // 100000 copies of "0.5" reach far past every style's last line; only the style's own
        // lines are read, and contrast takes 0.5 from its line.
        juce::StringArray many;
        for (int i = 0; i < 100000; ++i)
            many.add ("0.5");
        style->loadLegacySettings (many);
        EXPECT_EQ (0.5f, style->contrast);
    }
}

//==============================================================================
TEST (FactoryPresets, TablesPairPreviewsAndTexts)
{
    // For each style: the table's size, its first and last names, and the .jpg/.pre pairing of
    // every entry.
    for (const auto& t : styleTables)
    {
        SCOPED_TRACE (t.className);
        ASSERT_EQ (t.entries, t.table.numEntries);
        EXPECT_STREQ (t.first, t.table.names[0]);
        EXPECT_STREQ (t.last, t.table.names[t.entries - 1]);

        for (int i = 0; i < t.entries; i += 2)
        {
            const juce::String preview (t.table.names[i]);
            EXPECT_TRUE (preview.endsWith (".jpg"));
            EXPECT_EQ (preview.dropLastCharacters (4) + ".pre", juce::String (t.table.names[i + 1]));
        }

        auto style = makeStyle (t.className);
        // getFactoryPresetTable must return the very table object of the style, compared by
        // address; a plain layer gets none.
        EXPECT_EQ (&t.table, getFactoryPresetTable (*style));
    }

    FakeLayer plain;
    EXPECT_EQ (nullptr, getFactoryPresetTable (plain));

    // The one text given value by value, byte for byte.
    const juce::String antique01 ("0.7773109\n1\n0.5\n0.5\n0.25\n0.75\ngrunge-02.png\n125\n125\n125\n255\n170\n130\n0\n255\n"
                                  "0\n0\n0\n255\n1\n170\n130\n0\n255\n0.5\n");
    // Entry 1 is "Antique 01.pre", the text whose fields AntiqueExampleReadsAsGiven checks.
    EXPECT_EQ (antique01, tableText (AntiquePresetResources::getTable(), 1));
}

TEST (FactoryPresets, TextsAreWarmAgedLooksSharingTheContentOut)
{
    // Lists the overlay and border names the shipped archive holds, so every name a preset uses
    // can be checked against them.
    ShippedArchive archive;
    const auto overlays = getContentImageNames (EffectStyle::overlayGroup, false);
    const auto borders = getContentImageNames (EffectStyle::borderGroup, false);
    ASSERT_FALSE (overlays.empty());
    ASSERT_FALSE (borders.empty());
    auto contains = [] (const std::vector<juce::String>& names, const juce::String& name)
    {
        return std::find (names.begin(), names.end(), name) != names.end();
    };

    // A tint no print takes on: more green than red, or more blue than green by a margin
    // (green, teal, blue and purple casts).
    auto isCold = [] (uint32_t colour)
    {
        const auto p = SxPixel::fromWord (colour);
        // For r 150, g 130, b 90 the tests 130 > 154, 90 > 138 and 90 > 154 all fail, so that
        // colour is not cold.
        return p.g > p.r + 4 || p.b > p.g + 8 || p.b > p.r + 4;
    };

    int withBorder = 0, total = 0;
    std::map<juce::String, int> overlayUse, borderUse;

    for (const auto& t : styleTables)
    {
        // Odd entries are the .pre texts.
        for (int i = 1; i < t.table.numEntries; i += 2)
        {
            const juce::String name (t.table.names[i]);
            SCOPED_TRACE (name);
            const auto text = tableText (t.table, i);
            const auto lines = splitLegacyPresetText (text);
            // Every text of a style splits into that style's lineCount.
            ASSERT_EQ (t.lineCount, lines.size());

            // The border line is last; a named border ends the text without a break.
            EXPECT_EQ (lines[lines.size() - 1].isEmpty(), text.endsWith ("\n"));
            // Index 6, the overlay, is always named with ".png".
            EXPECT_TRUE (lines[6].endsWith (".png"));

            auto style = makeStyle (t.className);
            // lineCount stops short of Antique's contrast at index 26 and Patinelle's at 21, so
            // the value set here must survive loading.
            style->contrast = 0.3f;
            style->loadLegacySettings (lines);
            EXPECT_EQ (0.3f, style->contrast);     // factory presets keep "Enhance Image"
            EXPECT_TRUE (contains (overlays, style->backGroundFileName)) << style->backGroundFileName;
            // A border, when named, must exist in the archive.
            EXPECT_TRUE (style->borderFileName.isEmpty() || contains (borders, style->borderFileName));
            withBorder += style->borderFileName.isNotEmpty() ? 1 : 0;
            ++total;
            ++overlayUse[style->backGroundFileName];

            if (style->borderFileName.isNotEmpty())
                ++borderUse[style->borderFileName];

            for (const auto& line : lines)
                if (line.containsOnly ("0123456789.-e") && line.containsChar ('.'))
                {
                    // A decimal line has at most seven significant digits: "0.7773109" keeps
                    // "07773109", drops the leading zero and leaves 7.
                    EXPECT_LE (line.retainCharacters ("0123456789").trimCharactersAtStart ("0").length(), 7) << line;
                }

            // These two fields are expected at fixed values after every factory text.
            EXPECT_EQ (1.0f, style->paperStrength);
            EXPECT_EQ (0.25f, style->outlineStrength);

            // Antique 01.pre is exempt from the checks below.
            if (name == "Antique 01.pre")
                continue;

            for (float v : { style->strength, style->imageFadeOut, style->imageFade, style->textureStrength })
            {
                EXPECT_GE (v, 0.0f);
                EXPECT_LE (v, 1.0f);
            }

            EXPECT_TRUE (style->paperColor == opaqueBlack || style->paperColor == opaqueWhite);
            // Indexes 11 to 14, the discarded lines, hold the same four values in every remaining
            // text.
            EXPECT_EQ (juce::StringArray ({ "170", "130", "0", "255" }), juce::StringArray (lines.begin() + 11, 4));
            EXPECT_EQ (255, SxPixel::fromWord (style->ageColor).a);
            EXPECT_FALSE (isCold (style->ageColor)) << juce::String::toHexString ((int) style->ageColor);
            EXPECT_TRUE (style->mergeStyle == 0 || style->mergeStyle == 1);

            // Patinelle texts carry no paper age lines, so these checks apply only to the other
            // styles.
            if (style->getStyleKind() != EffectStyleKind::patinelle)
            {
                EXPECT_EQ (255, SxPixel::fromWord (style->paperAgeColor).a);
                EXPECT_FALSE (isCold (style->paperAgeColor)) << juce::String::toHexString ((int) style->paperAgeColor);
                EXPECT_GE (style->paperAge, 0.0f);
                EXPECT_LE (style->paperAge, 1.0f);
            }
        }
    }

    // Some presets have a border, not all; no overlay is met on more than three presets
    // and no border on more than six, so one blemish does not sit on every photograph.
    EXPECT_EQ (78, total);
    // total is the 78 presets of the three tables; the number with a border must lie between 11
    // and 59.
    EXPECT_GT (withBorder, 10);
    EXPECT_LT (withBorder, 60);

    for (const auto& [overlay, count] : overlayUse)
        EXPECT_LE (count, 3) << overlay;

    for (const auto& [border, count] : borderUse)
        EXPECT_LE (count, 6) << border;

    // At least 14 different borders and 26 different overlays must be in use.
    EXPECT_GE (borderUse.size(), 14u);
    EXPECT_GE (overlayUse.size(), 26u);
}

TEST (FactoryPresets, PreviewsAreDistinctAgedPictures)
{
    std::set<std::string> seen;
    // Each decoded preview is kept with its name for the pairwise comparison below.
    std::vector<std::pair<juce::String, std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)>>> previews;

    for (const auto& t : styleTables)
    {
        for (int i = 0; i < t.table.numEntries; i += 2)
        {
            SCOPED_TRACE (t.table.names[i]);
            // Decodes the JPEG bytes of entry i; the deleter releases the image with release().
            std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> image (
                createRgbaImageFromData (t.table.data[i], t.table.sizes[i], nullptr),
                [] (SxImageRgbaBytes* p) { if (p != nullptr) p->release(); });
            ASSERT_NE (nullptr, image);
            EXPECT_EQ (400, image->width);
            EXPECT_EQ (400, image->height);

            // The spread of the green channel over all 160000 pixels must exceed 60, so no preview
            // is nearly flat.
            int lo = 255, hi = 0;
            const auto* p = image->getLinePointer (0);

            for (int k = 0; k < 400 * 400; ++k)
            {
                lo = std::min (lo, (int) p[k].g);
                hi = std::max (hi, (int) p[k].g);
            }

            EXPECT_GT (hi - lo, 60);
            // The raw bytes go into a set, so 78 members there means no two previews are
            // byte-identical.
            seen.insert (std::string (t.table.data[i], (size_t) t.table.sizes[i]));
            previews.emplace_back (t.table.names[i], std::move (image));
        }
    }

    EXPECT_EQ (78u, seen.size());

    // No preset repeats another: every preview differs from its nearest neighbour by at
    // least 12 in the mean absolute RGB difference (on 100-pixel copies, so the grain does
    // not count).
    for (auto& p : previews)
        p.second->resize (100, 100, 3);

    // Each preview is compared with every other one, 78 × 77 pairs, keeping the closest.
    for (size_t a = 0; a < previews.size(); ++a)
    {
        double nearest = 1.0e9;
        juce::String nearestName;

        for (size_t b = 0; b < previews.size(); ++b)
        {
            if (a == b)
                continue;

            int64_t sum = 0;
            const auto* p = previews[a].second->getLinePointer (0);
            const auto* q = previews[b].second->getLinePointer (0);

            for (int k = 0; k < 100 * 100; ++k)
                sum += std::abs (p[k].r - q[k].r) + std::abs (p[k].g - q[k].g) + std::abs (p[k].b - q[k].b);

            // Mean absolute difference per channel: if every channel of every pixel differed by
            // 12, sum is 12 × 3 × 10000 = 360000 and d is 12.
            const double d = (double) sum / (3.0 * 100 * 100);

            if (d < nearest)
            {
                nearest = d;
                nearestName = previews[b].first;
            }
        }

        // A failure names both previews of the closest pair.
        EXPECT_GE (nearest, 12.0) << previews[a].first << " is near " << nearestName;
    }
}

TEST (FactoryPresets, StartUpRuleInstallsAndReinstalls)
{
    ScopedHome home;
    auto antique = makeStyle ("Antique");
    const auto folder = antique->getPresetFolder();

    // First start: no folder, everything is written.
    auto result = installFactoryPresetsAtStartUp (*antique, 0);
    // lastRun 0 with no folder yet installs all 66 files.
    EXPECT_FALSE (result.failed);
    EXPECT_EQ (66, result.filesWritten);
    EXPECT_EQ (66, folder.getNumberOfChildFiles (juce::File::findFiles));
    // Entry 1 is "Antique 01.pre"; the written file holds exactly its text.
    EXPECT_EQ (tableText (AntiquePresetResources::getTable(), 1), folder.getChildFile ("Antique 01.pre").loadFileAsString());

    // A run after a run of this version writes nothing; one of an older version (or
    // one whose settings were lost, reading the last run as 0) writes the factory
    // files that are missing and never replaces a user's file, not even one saved
    // under a factory name.
    folder.getChildFile ("Mine.pre").replaceWithText ("mine");
    // Now Mine.pre is a user file, Antique 02.pre holds user text under a factory name, and
    // Antique 05.pre is missing.
    folder.getChildFile ("Antique 02.pre").replaceWithText ("saved over a factory name");
    ASSERT_TRUE (folder.getChildFile ("Antique 05.pre").deleteFile());
    // A last run equal to runningApplicationVersion or factoryPresetsVersion writes nothing, even
    // with a file missing.
    EXPECT_EQ (0, installFactoryPresetsAtStartUp (*antique, runningApplicationVersion).filesWritten);
    EXPECT_EQ (0, installFactoryPresetsAtStartUp (*antique, factoryPresetsVersion).filesWritten);

    // The pass with 0x024E00 restores the one missing file; the pass with 0 then finds nothing
    // missing and writes none, and both count Antique 02.pre as one kept user file.
    for (const int lastRun : { 0x024E00, 0 })
    {
        result = installFactoryPresetsAtStartUp (*antique, lastRun);
        EXPECT_FALSE (result.failed);
        EXPECT_EQ (lastRun == 0 ? 0 : 1, result.filesWritten);
        EXPECT_EQ (1, result.userFilesKept);
    }

    EXPECT_EQ (juce::String ("mine"), folder.getChildFile ("Mine.pre").loadFileAsString());
    EXPECT_EQ (juce::String ("saved over a factory name"), folder.getChildFile ("Antique 02.pre").loadFileAsString());
    // Entry 9, the text of the fifth pair, is the one restored as "Antique 05.pre".
    EXPECT_EQ (tableText (AntiquePresetResources::getTable(), 9), folder.getChildFile ("Antique 05.pre").loadFileAsString());
    // 66 factory files plus Mine.pre.
    EXPECT_EQ (67, folder.getNumberOfChildFiles (juce::File::findFiles));

    // A folder left with one file counts as empty whatever the versions.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        if (f.getFileName() != "Mine.pre")
            f.deleteFile();

    // With only Mine.pre left, the folder counts as empty, so all 66 are written even for the
    // current version.
    EXPECT_EQ (66, installFactoryPresetsAtStartUp (*antique, runningApplicationVersion).filesWritten);
    EXPECT_EQ (67, folder.getNumberOfChildFiles (juce::File::findFiles));
}

TEST (FactoryPresets, FailedFileIsReportedAndOthersStillArrive)
{
    ScopedHome home;
    auto faded = makeStyle ("Faded");
    const auto folder = faded->getPresetFolder();

    // Something that cannot be replaced by a file stands under one preset's name.
    ASSERT_TRUE (folder.getChildFile ("Faded Time 03.pre").createDirectory());
    // A folder with a file in it now stands where one preset should go.
    folder.getChildFile ("Faded Time 03.pre").getChildFile ("keep.txt").replaceWithText ("keep");

    const auto result = installFactoryPresets (*faded);
    // The failure names the blocked file, yet the other 29 of 30 files are written and the
    // folder's content is left as it was.
    EXPECT_TRUE (result.failed);
    EXPECT_TRUE (result.error.contains ("Faded Time 03.pre")) << result.error;
    EXPECT_EQ (29, result.filesWritten);
    EXPECT_EQ (juce::String ("keep"), folder.getChildFile ("Faded Time 03.pre/keep.txt").loadFileAsString());
    EXPECT_EQ (29, folder.getNumberOfChildFiles (juce::File::findFiles));

    // The style's own operation does the same.
    folder.deleteRecursively();
    // After the whole folder is removed, the style's own method installs all 30.
    faded->installFactoryPresets();
    EXPECT_EQ (30, folder.getNumberOfChildFiles (juce::File::findFiles));
}

TEST (FactoryPresets, InstallGoesThroughOneStagingFolderAndLeavesNothingBehind)
{
    ScopedHome home;
    auto patinelle = makeStyle ("Patinelle");
    const auto folder = patinelle->getPresetFolder();
    const auto root = folder.getParentDirectory();
    const auto& table = PatinellePresetResources::getTable();

    // A staging folder of an install whose process is gone goes; one of a live process stays.
    const pid_t child = ::fork();

    // The child exits at once; waiting for it means its process id belongs to a finished process
    // when the stale staging name is built.
    if (child == 0)
        ::_exit (0);

    ASSERT_GT (child, 0);
    ::waitpid (child, nullptr, 0);
    // Staging names are ".ostrelle-tmp-" plus a process id and a suffix; stale uses the finished
    // child's id and holds a file, live uses this process's id.
    const auto stale = root.getChildFile (juce::String (".ostrelle-tmp-") + juce::String ((int) child) + "-0a");
    const auto live = root.getChildFile (juce::String (".ostrelle-tmp-") + juce::String ((int) ::getpid()) + "-0b");
    ASSERT_TRUE (stale.getChildFile ("Ostrelle 01.pre").create());
    ASSERT_TRUE (live.createDirectory());

    const auto result = installFactoryPresets (*patinelle);
    EXPECT_FALSE (result.failed) << result.error;
    EXPECT_EQ (table.numEntries, result.filesWritten);
    // The finished process's staging folder is removed, while the one named after this live
    // process is kept.
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (live.isDirectory());

    // Every entry arrived whole; the only other thing beside the preset folders is the live one.
    for (int i = 0; i < table.numEntries; ++i)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (folder.getChildFile (table.names[i]).loadFileAsData (bytes)) << table.names[i];
        EXPECT_TRUE (bytes.matches (table.data[i], (size_t) table.sizes[i])) << table.names[i];
    }

    // The preset folder holds exactly the table's entries and nothing else.
    EXPECT_EQ (table.numEntries, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
    // The root holds only the preset folder and the live staging folder.
    EXPECT_EQ (2, root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));

    // Into a folder that exists, only the missing files are moved, beside the user's.
    folder.getChildFile ("Mine.pre").replaceWithText ("mine");
    // Two factory files are removed beside the new Mine.pre, so the second install writes exactly
    // those 2 and leaves Mine.pre alone.
    ASSERT_TRUE (folder.getChildFile (table.names[0]).deleteFile());
    ASSERT_TRUE (folder.getChildFile (table.names[3]).deleteFile());
    const auto again = installFactoryPresets (*patinelle);
    EXPECT_FALSE (again.failed) << again.error;
    EXPECT_EQ (2, again.filesWritten);
    EXPECT_EQ (table.numEntries + 1, folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
    EXPECT_EQ (2, root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
    EXPECT_EQ (juce::String ("mine"), folder.getChildFile ("Mine.pre").loadFileAsString());
}

TEST (FactoryPresets, AFolderLinkedToAnotherFileSystemStillGetsEveryFile)
{
    // The staging folder sits beside the preset folders; a preset folder that is a link
    // to another file system cannot take renamed files and gets them written directly.
    ScopedHome home;
    // The target lives under /dev/shm when that directory exists, otherwise under the temp folder;
    // Elsewhere's destructor removes it when the test ends.
    const juce::File shm ("/dev/shm");
    const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    const struct Elsewhere
    {
        juce::File folder;
        ~Elsewhere()    { folder.deleteRecursively(); }
    } elsewhere { base.getNonexistentChildFile ("ostrelle-presets-elsewhere", "", false) };
    auto antique = makeStyle ("Antique");
    const auto folder = antique->getPresetFolder();
    const auto target = elsewhere.folder.getChildFile ("Antique Photo");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // The preset folder itself becomes a symbolic link to target.
    ASSERT_TRUE (target.createSymbolicLink (folder, true));

    const auto result = installFactoryPresets (*antique);
    EXPECT_FALSE (result.failed) << result.error;
    EXPECT_EQ (AntiquePresetResources::getTable().numEntries, result.filesWritten);
    // Every entry lands in target through the link.
    EXPECT_EQ (AntiquePresetResources::getTable().numEntries, target.getNumberOfChildFiles (juce::File::findFiles));
    EXPECT_TRUE (folder.isSymbolicLink());
    // The link stays a link and is the only entry in the root, so no staging folder is left.
    EXPECT_EQ (1, folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
}

TEST (LegacyPresetText, SignedAndOverlongWholeNumbers)
{
    TestArchive archive;

    // A colour line of "+300" is 300 (low eight bits 44), as "300" is; twenty digits
    // saturate instead of wrapping (low eight bits of 2147483647 are 255; of the
    // negative limit, 0).
    auto lines = commonLines();
    // "+300" reads as 300, whose low eight bits are 44.
    lines.set (7, "+300");
    // Twenty digits saturate: 2147483647 has low eight bits 255 and the negative limit 0, while
    // the alpha line at index 10 stays 255.
    lines.set (8, "99999999999999999999");
    lines.set (9, "-99999999999999999999");

    auto style = makeStyle ("Antique");
    style->loadLegacySettings (lines);
    // Alpha 255 from index 10, then 44, 255 and 0 from the three colour lines.
    EXPECT_EQ (sxPackColour (255, 44, 255, 0), style->ageColor);
}

// The presets are application data: their folders are private (0700) like every other
// folder of the application, whatever the umask, and a folder left wider by an older
// run is narrowed.
TEST (FactoryPresets, PresetFoldersArePrivateWhateverTheUmask)
{
    ScopedHome home;
    // With umask 022, new folders would usually get mode 0755; the previous mask is restored at
    // the end.
    const auto previousMask = ::umask (022);
    auto faded = makeStyle ("Faded");
    auto antique = makeStyle ("Antique");
    const auto root = faded->getPresetFolder().getParentDirectory();

    const auto modeOf = [] (const juce::File& f)
    {
        // lstat reports the path itself, not a link's target; only permission bits (07777) are
        // compared, and -1 means the path could not be read.
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    // A first install makes every folder up from the home folder.
    EXPECT_FALSE (installFactoryPresets (*faded).failed);

    // Every folder from the preset folder up to, but not including, the home folder must be 0700.
    for (auto f = faded->getPresetFolder(); f != home.folder.getFolder(); f = f.getParentDirectory())
        EXPECT_EQ (modeOf (f), 0700) << f.getFullPathName();

    // The folder of presets made 0755 by an older run.
    ::chmod (root.getFullPathName().toRawUTF8(), 0755);
    // A root widened to 0755 is narrowed back to 0700 by the next install, and the new preset
    // folder is made 0700 too.
    EXPECT_FALSE (installFactoryPresets (*antique).failed);
    EXPECT_EQ (modeOf (root), 0700);
    EXPECT_EQ (modeOf (antique->getPresetFolder()), 0700);
    ::umask (previousMask);
}

// A full disk says so: the install's message (the alert's text) carries the system's
// reason, wherever the disk fills, and nothing half-written is left.
TEST (FactoryPresets, AFullDiskIsToldWithItsReason)
{
    const auto& table = PatinellePresetResources::getTable();
    // A limit that runs out midway through the third entry: the first two entries' sizes plus half
    // of the third's.
    const juce::int64 firstFiles = (juce::int64) table.sizes[0] + table.sizes[1] + table.sizes[2] / 2;

    // Two limits: a disk full from the first byte, and one that fills partway through.
    for (const juce::int64 limit : { (juce::int64) 0, firstFiles })
    {
        SCOPED_TRACE (limit);
        ScopedHome home;
        auto patinelle = makeStyle ("Patinelle");
        const auto folder = patinelle->getPresetFolder();

        FactoryPresetInstall result;
        // The limit is set just around the install and set back to -1 right after it.
        SxSafeFile::FileStream::setDiskFullAfterForTests (limit);
        result = installFactoryPresets (*patinelle);
        SxSafeFile::FileStream::setDiskFullAfterForTests (-1);

        EXPECT_TRUE (result.failed);
        // The message reads cannot write "<name>" into <folder>: the disk is full, with the folder
        // named once.
        EXPECT_TRUE (result.error.startsWith ("cannot write \"")) << result.error;
        EXPECT_TRUE (result.error.contains ("\" into " + folder.getFullPathName() + ": the disk is full")) << result.error;
        EXPECT_FALSE (result.error.contains ("(folder")) << "the folder is named once: " << result.error;

        // What arrived is whole; nothing else is left beside it.
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        // Every entry left in the folder was counted as written.
        EXPECT_EQ (files.size(), result.filesWritten);

        for (auto& file : files)
        {
            for (int i = 0; i < table.numEntries; ++i)
            {
                if (file.getFileName() == table.names[i])
                {
                    // Each file that arrived has its table size, so none is cut short.
                    EXPECT_EQ (file.getSize(), (juce::int64) table.sizes[i]) << table.names[i];
                }
            }
        }

        // Only the preset folder remains in the root, so no staging folder is left behind.
        EXPECT_EQ (1, folder.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"));
    }
}
