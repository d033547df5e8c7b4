/*
 * Checks the preset strip's ordering rules, first as plain functions and then through a reloaded
 * PresetImageList. The rules are natural name comparison, parsing of the stored favourites string,
 * and a placement order that puts favourites ahead of everything else. Each list reads its
 * favourites from the settings of the FakePresetHost, which registers itself as the instance on
 * construction, so the host must exist before the list reloads.
 */
#include "PresetTestSupport.h"

TEST (PresetOrder, NaturalNameOrderComparesDigitRunsByValueAndIgnoresCase)
{
    struct Case { const char* a; const char* b; int sign; };
    // sign is the expected sign of compareNatural; Antique 01 equals antique 1 because both
    // leading zeros and case drop out.
    const Case cases[] = {
        { "Antique 2",   "Antique 10",  -1 },
        { "antique 1",   "Antique 2",   -1 },
        { "Antique 01",  "antique 1",    0 },
        { "Warm",        "Warm 2",      -1 },      // the name that ends first sorts first
        { "a1",          "ab",          -1 },      // a digit before a letter
        { "x9",          "x10",         -1 },
        { "x100000000000000000000", "x99999999999999999999", 1 },   // runs longer than any integer
        { "B",           "a",            1 },
        { "",            "",             0 },
    };

    for (auto& c : cases)
    {
        const int r = PresetImageList::compareNatural (c.a, c.b);
        // Only the sign is compared, so any magnitude is accepted; the reversed call must give the
        // opposite sign, which keeps the order antisymmetric.
        EXPECT_EQ (c.sign, (r > 0) - (r < 0)) << c.a << " vs " << c.b;
        const int back = PresetImageList::compareNatural (c.b, c.a);
        EXPECT_EQ (-c.sign, (back > 0) - (back < 0)) << c.b << " vs " << c.a;
    }
}

TEST (PresetOrder, StoredFavouritesKeepOnlyNamesThatASemicolonEnds)
{
    struct Case { const char* stored; std::vector<juce::String> names; };
    // Only text that a semicolon ends counts: surrounding spaces are trimmed, empty entries are
    // dropped, and a trailing name without a semicolon is discarded.
    const Case cases[] = {
        { "Warm;Warm 2;",        { "Warm", "Warm 2" } },
        { "Warm;Warm 2",         { "Warm" } },
        { "  Antique 01;Warm; ", { "Antique 01", "Warm" } },
        { ";;Warm;;",            { "Warm" } },
        { "Warm",                {} },
        { "",                    {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.names, PresetImageList::parseFavourites (c.stored)) << c.stored;
}

TEST (PresetOrder, StripListsEveryPreFileInNaturalOrderWithFavouritesFirst)
{
    ScopedHome home;
    const auto folder = home.config().getChildFile ("Ostrelle/EffectPresets/Antique Photo");
    ASSERT_TRUE (folder.createDirectory());

    // x.pre.bak and x.preset end up in the strip with the .pre files, notes.txt does not, and
    // Antique 2.jpg counts as a preview instead.
    for (auto name : { "Antique 10.pre", "Antique 2.pre", "antique 1.pre", "x.pre.bak", "x.preset",
                       "notes.txt", "Antique 2.jpg" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("1"));

    // A directory with a .pre name must not become a thumbnail.
    ASSERT_TRUE (folder.getChildFile ("sub.pre").createDirectory());

    auto names = [] (const PresetImageList& list)
    {
        juce::StringArray result;
        // placementOrder returns indices into getPresetFiles, and names maps them back to file
        // names.
        for (int i : PresetImageList::placementOrder (list.getPresetFiles(), list.getFavourites()))
            result.add (list.getPresetFiles()[i].getFileName());
        return result;
    };

    struct Case { const char* favourites; juce::StringArray order; int starsShown; };
    const Case cases[] = {
        { "",            { "antique 1.pre", "Antique 2.pre", "Antique 10.pre", "x.pre.bak", "x.preset" }, 0 },
        { "Antique 10;", { "Antique 10.pre", "antique 1.pre", "Antique 2.pre", "x.pre.bak", "x.preset" }, 1 },
    };

    int run = 0;

    for (auto& c : cases)
    {
        // Each case gets its own settings file, so one case's favourites cannot leak into the
        // next.
        FakePresetHost host (home.config().getChildFile ("Ostrelle/settings" + juce::String (run++) + ".plist"));
        host.settings->setValue ("presetFavString", c.favourites);
        PresetImageList list ("presetImageList", false);
        list.setSize (800, 113);
        list.folderName = "Antique Photo";
        list.reload();

        EXPECT_EQ (c.order, names (list)) << c.favourites;
        ASSERT_EQ (5u, list.getButtons().size());
        // The one preview is Antique 2.jpg.
        EXPECT_EQ (1, list.getPreviewFiles().size());

        // The first thumbnail on screen is the first in that order; outside edit mode
        // only a favourite's star shows.
        const auto* first = list.getButtons().front();
        EXPECT_EQ (c.order[0], first->presetFile.getFileName());
        // The first thumbnail sits 5 pixels in from the list's left edge.
        EXPECT_EQ (5, first->getX());

        int starsShown = 0;
        // Counts stars with a non-zero alpha: one for the Antique 10 favourite, none when there
        // are no favourites.
        for (auto* star : list.getFavouriteStars())
            starsShown += star->getAlpha() > 0.0f ? 1 : 0;
        EXPECT_EQ (c.starsShown, starsShown);
    }
}

TEST (PresetOrder, MissingOrUnnamedFolderGivesAnEmptyStripWithoutDecorations)
{
    ScopedHome home;
    FakePresetHost host (home.config().getChildFile ("Ostrelle/settings.plist"));

    // A folder that does not exist and an empty name both give no files, buttons or marks, though
    // the scroller is still created.
    for (auto folderName : { "No Such Style", "" })
    {
        PresetImageList list ("presetImageList", false);
        list.setSize (800, 113);
        list.folderName = folderName;
        list.reload();

        EXPECT_TRUE (list.getPresetFiles().isEmpty());
        EXPECT_TRUE (list.getButtons().empty());
        EXPECT_TRUE (list.getDeleteMarks().isEmpty());
        EXPECT_NE (nullptr, list.getScroller());
        // Edit mode refuses to switch on when there is nothing to edit.
        list.toggleEditMode();
        EXPECT_FALSE (list.isEditModeOn());
    }
}
