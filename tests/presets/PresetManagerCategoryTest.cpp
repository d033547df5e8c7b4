/*
 * Tests the category preset browser, which turns each sub-folder of the presets root into a tab
 * and can put a "Projects" category first. FakeCategoryHost installs itself as the shared project
 * host for its lifetime, records overlays, questions, writes and opens, and gives preset answers.
 * CategoryScene makes the folders first; build() then creates the browser, wires the recorder,
 * enables projects as asked, places it along the bottom of the window, builds its UI and pumps
 * until painted. The tests cover tab order and naming, storing the chosen category, layer-mode
 * restore, project listing order, the add button, project name checks, project saves and opens
 * that run later behind an activity overlay, and the change-app button.
 */
#include "PresetTestSupport.h"

#include "presets/PresetCategoryHost.h"
#include "presets/PresetManagerCategory.h"

namespace
{
    /** The main component's projects: written and opened files are recorded; the
        "Replace Project?" question is answered by the test. */
    struct FakeCategoryHost  : PresetCategoryHost
    {
        // Registers itself as the single host instance on construction and unregisters on
        // destruction, so every scene's browser talks to this fake.
        FakeCategoryHost()                                      { PresetCategoryHost::setInstance (this); }
        ~FakeCategoryHost() override                            { PresetCategoryHost::setInstance (nullptr); }

        bool hasProjects() const override                       { return projects; }
        juce::String getProjectExtension() const override       { return "vzp"; }
        void showActivityOverlay (const juce::String& m) override   { overlays.add (m); }
        void hideActivityOverlay() override                     { ++hidden; }
        void openProject (const juce::File& f) override         { opened.add (f); }
        bool confirmReplaceProject (const juce::String& name) override  { questions.add (name); return replace; }

        juce::String writeProject (const juce::File& f) override
        {
            written.add (f);
            // An empty string means the project was written; a non-empty one carries the error
            // text.
            return f.replaceWithText ("project") ? juce::String() : juce::String ("cannot write");
        }

        // By default projects are off and a replace question is declined.
        bool projects = false, replace = false;
        juce::StringArray overlays, questions;
        juce::Array<juce::File> written, opened;
        int hidden = 0;
    };

    /** A window with the category browser along its bottom, over a presets root in the
        test's home. Folders are made before the browser is built. */
    struct CategoryScene
    {
        // Folders are created here, before build(), because the tab row is fixed when the browser
        // is built.
        explicit CategoryScene (juce::StringArray folders = {}, bool projects = false, bool layerMode = false)
            : window (1024, 500)
        {
            registerBrowserImages();
            categoryHost.projects = projects;
            host.layerModeAnswer = layerMode;

            for (auto& f : folders)
                root().getChildFile (f).createDirectory();
        }

        // The browser is detached before its unique_ptr member is destroyed; any alerts or dialogs
        // it added to the window are deleted one at a time from the front.
        ~CategoryScene()
        {
            if (browser != nullptr)
                window.removeChildComponent (browser.get());

            // Alerts and naming dialogs left open belong to nobody once the window goes.
            while (window.getNumChildComponents() > 0)
                delete window.getChildComponent (0);
        }

        juce::Component* findChild (const juce::String& name) const
        {
            for (auto* c : window.getChildren())
                if (c->getName() == name)
                    return c;

            return nullptr;
        }

        // The host is set before buildUI. Hover previews are turned off only afterwards because
        // the preset list is created by buildUI. Pumping until painted lets layout settle before
        // any bounds are checked.
        PresetManagerCategory& build()
        {
            browser = std::make_unique<PresetManagerCategory>();
            browser->host = &recorder;
            browser->setProjectsCategoryEnabled (categoryHost.projects);
            window.addAndMakeVisible (*browser);
            browser->setComponentID ("presetControlComponent");
            // Relative bounds: a 140-px band across the full width at the bottom, which is y = 360
            // in the 500-px window.
            browser->setBounds ("0, parent.height - 140, left + parent.width, top + 140");
            browser->buildUI();
            browser->getPresetList()->hoverPreviewsEnabled = false;
            EXPECT_TRUE (pumpUntilPainted (window));
            return *browser;
        }

        juce::File root() const         { return home.config().getChildFile ("Ostrelle/EffectPresets"); }

        juce::StringArray tabs() const
        {
            return browser->getTabStrip()->getCaptions();
        }

        juce::StringArray shown() const
        {
            juce::StringArray names;
            for (auto& f : browser->getPresetList()->getPresetFiles())
                names.add (f.getFileName());
            return names;
        }

        void clickTab (int index)
        {
            auto* tile = browser->getTabStrip()->getTile (index);
            mouse.click (window.getLocalPoint (tile, tile->getLocalBounds().getCentre()));
            waitUntilIdle (*browser);
        }

        // Overrides only isLayerMode, so each scene can choose whether the browser restores the
        // stored category.
        struct LayerModeHost  : FakePresetHost
        {
            using FakePresetHost::FakePresetHost;
            bool isLayerMode() const override      { return layerModeAnswer; }
            bool layerModeAnswer = false;
        };

        ScopedHome home;
        DesktopWindow window;
        FakeToolkitHost toolkit { &window };
        // Declared after home because its settings file lives under the test's config folder.
        LayerModeHost host { home.config().getChildFile ("Ostrelle/Ostrelle.plist") };
        FakeCategoryHost categoryHost;
        struct CategoryRecorder  : RecordingBrowserHost
        {
            // Every folder change is expected to arrive with value 0 and flag true; only the index
            // varies and is recorded.
            void presetFolderChanged (int index, int value, bool flag) override
            {
                folderChanges.add (index);
                EXPECT_EQ (0, value);
                EXPECT_TRUE (flag);
            }

            juce::Array<int> folderChanges;
        };

        CategoryRecorder recorder;
        MouseDriver mouse { window };
        std::unique_ptr<PresetManagerCategory> browser;
    };
}

TEST (PresetManagerCategory, NoCategoryFolderGivesOneUserPresetsTab)
{
    CategoryScene scene;
    auto& b = scene.build();

    EXPECT_EQ (juce::StringArray ({ "User Presets" }), scene.tabs());
    EXPECT_EQ (juce::String ("User Presets"), b.getPresetList()->folderName);
    EXPECT_TRUE (scene.shown().isEmpty());
    EXPECT_EQ (b.getTabStrip()->getTileWidth(), b.getTabsContainer()->getWidth());

    // The category variant of the panel: wider room right of the tabs, no group strip.
    EXPECT_EQ (1024 - 60 - 150, b.getScrollerParent()->getWidth());
    EXPECT_EQ (nullptr, b.getGroupStrip());
    EXPECT_EQ (nullptr, b.getChangeAppButton());
}

TEST (PresetManagerCategory, CategoriesAreTheSubFoldersInNameOrderWithProjectsFirst)
{
    CategoryScene scene ({ "beta", "Alpha", "gamma" }, true);
    // A loose preset at the root makes no tab; only directories become categories.
    scene.root().getChildFile ("loose.pre").create();
    auto& b = scene.build();

    EXPECT_EQ (juce::StringArray ({ "Projects", "Alpha", "beta", "gamma" }), scene.tabs());
    // With projects on, building creates the Projects folder and selects it first.
    EXPECT_TRUE (scene.root().getChildFile ("Projects").isDirectory());
    EXPECT_EQ (juce::String ("Projects"), b.getPresetList()->folderName);

    // Off, "Projects" is just another folder in name order.
    CategoryScene off ({ "beta", "Projects", "Alpha" }, false);
    off.build();
    EXPECT_EQ (juce::StringArray ({ "Alpha", "beta", "Projects" }), off.tabs());
}

TEST (PresetManagerCategory, AFolderWithADotIsListedUnderItsFullName)
{
    CategoryScene scene ({ "v1.5", "Warm" });
    for (auto name : { "One.pre", "Two.pre" })
        scene.root().getChildFile ("v1.5").getChildFile (name).create();
    scene.root().getChildFile ("Warm").getChildFile ("Sun.pre").create();

    auto& b = scene.build();
    EXPECT_EQ (juce::StringArray ({ "v1.5", "Warm" }), scene.tabs());
    EXPECT_EQ (juce::StringArray ({ "One.pre", "Two.pre" }), scene.shown());
    // The preset folder is the full path of the selected category with a trailing separator.
    EXPECT_EQ (scene.root().getChildFile ("v1.5").getFullPathName() + juce::File::getSeparatorString(), b.getPresetFolder());

    b.selectEffectTab (1);
    EXPECT_EQ (juce::StringArray ({ "Sun.pre" }), scene.shown());

    // The host's style changes leave the categories alone; a name selects like a click.
    b.selectEffectByName ("v1.5");
    EXPECT_EQ (1, b.getTabStrip()->getSelectedIndex());
    // Tab names are matched case-sensitively: "V1.5" selects nothing, while "v1.5" selects tab 0
    // and its presets.
    b.selectTabByName ("V1.5");
    EXPECT_EQ (1, b.getTabStrip()->getSelectedIndex());
    b.selectTabByName ("v1.5");
    EXPECT_EQ (0, b.getTabStrip()->getSelectedIndex());
    EXPECT_EQ (juce::StringArray ({ "One.pre", "Two.pre" }), scene.shown());

    // An index outside the tabs changes nothing.
    b.selectEffectTab (5);
    EXPECT_EQ (0, b.getTabStrip()->getSelectedIndex());
}

TEST (PresetManagerCategory, EveryTabClickStoresTheCategoryAndTellsTheHost)
{
    CategoryScene scene ({ "A", "B", "C" });
    scene.build();

    scene.clickTab (2);
    EXPECT_EQ (juce::String ("2"), scene.host.storedValue ("LastPresetCategory"));
    EXPECT_EQ (juce::String ("C"), scene.browser->getPresetList()->folderName);

    scene.clickTab (1);
    EXPECT_EQ (juce::String ("1"), scene.host.storedValue ("LastPresetCategory"));
    EXPECT_EQ (juce::String ("B"), scene.browser->getPresetList()->folderName);

    // The effect tabs' host call never comes: the categories report a folder change.
    EXPECT_TRUE (scene.recorder.effects.isEmpty());
    // The changes arrive in click order, 2 then 1, with no effect-tab call.
    EXPECT_EQ (juce::Array<int> ({ 2, 1 }), scene.recorder.folderChanges);

    // The row is fixed when built: a folder made since shifts no tab.
    scene.root().getChildFile ("AB").createDirectory();
    scene.clickTab (2);
    EXPECT_EQ (juce::String ("C"), scene.browser->getPresetList()->folderName);

    // A disabled browser ignores its tabs.
    scene.browser->setEnabled (false);
    // Calling segmentSelected directly as a click would; nothing is stored and no folder change is
    // recorded.
    scene.browser->segmentSelected (0, scene.browser->getTabStrip(), scene.browser->getTabStrip()->getTile (0));
    EXPECT_EQ (juce::String ("2"), scene.host.storedValue ("LastPresetCategory"));
    EXPECT_EQ (3, scene.recorder.folderChanges.size());
}

TEST (PresetManagerCategory, LayerModeReopensTheStoredCategory)
{
    // Each pair is a stored index and the tab expected: 2 is restored, while out-of-range 9 and
    // negative -1 both fall back to tab 0.
    for (auto [stored, expected] : { std::pair<int, int> { 2, 2 }, { 9, 0 }, { -1, 0 } })
    {
        CategoryScene scene ({ "A", "B", "C" }, false, true);
        scene.host.settings->setValue ("LastPresetCategory", stored);
        auto& b = scene.build();

        EXPECT_EQ (expected, b.getTabStrip()->getSelectedIndex()) << stored;
        EXPECT_EQ (scene.tabs()[expected], b.getPresetList()->folderName);

        // No "PRESETS" caption hides the tabs in the category browser.
        EXPECT_TRUE (b.getScrollerParent()->isVisible());
    }
}

TEST (PresetManagerCategory, TheProjectsCategoryListsProjectsBeforePresets)
{
    CategoryScene scene ({}, true);
    auto projects = scene.root().getChildFile ("Projects");
    projects.createDirectory();
    for (auto name : { "b.pre", "c.vzp", "a.pre", "d 10.vzp", "d 9.vzp" })
        projects.getChildFile (name).create();

    scene.build();
    // Projects come first, then presets, each in natural order, so "d 9" precedes "d 10".
    EXPECT_EQ (juce::StringArray ({ "c.vzp", "d 9.vzp", "d 10.vzp", "a.pre", "b.pre" }), scene.shown());
}

TEST (PresetManagerCategory, TheAddButtonSavesProjectsOnlyWithProjectsOn)
{
    {
        CategoryScene off ({ "A" });
        off.build();
        // With projects off, the add button opens neither the host's dialog nor the browser's own
        // naming dialog.
        off.browser->buttonClicked (off.browser->getAddPresetButton());
        EXPECT_EQ (0, off.host.saveDialogs);
        EXPECT_EQ (nullptr, off.window.findChildWithID ("PresetSaveDialog"));
    }

    CategoryScene scene ({ "A" }, true);
    auto& b = scene.build();

    // Another category: the host's save-preset dialog.
    b.selectEffectTab (1);
    b.buttonClicked (b.getAddPresetButton());
    EXPECT_EQ (1, scene.host.saveDialogs);

    // "Projects": the browser asks for the project's name itself.
    b.selectEffectTab (0);
    b.buttonClicked (b.getAddPresetButton());
    EXPECT_EQ (1, scene.host.saveDialogs);
    EXPECT_NE (nullptr, scene.window.findChildWithID ("PresetSaveDialog"));
}

// Names with path separators or "..", a leading dot, a newline, or nothing but blanks are all
// rejected before any save is scheduled.
TEST (PresetManagerCategory, ProjectNamesAreCheckedLikePresetNames)
{
    CategoryScene scene ({}, true);
    auto& b = scene.build();

    for (auto bad : { "../escape", "a/b", "a\\b", ".hidden", "bad\nname", "", "  " })
    {
        b.saveProject (bad);
        EXPECT_FALSE (b.isTimerRunning (PresetManagerCategory::saveProjectTimerId)) << bad;
    }

    // No overlay is ever shown; the rejection surfaces as an alert named projectNotSavedAlert.
    EXPECT_TRUE (scene.categoryHost.overlays.isEmpty());
    EXPECT_NE (nullptr, scene.findChild ("projectNotSavedAlert"));
    // The "../escape" name wrote nothing in the presets root itself.
    EXPECT_FALSE (scene.root().getParentDirectory().getChildFile ("escape.vzp").exists());
}

TEST (PresetManagerCategory, SavingAProjectRunsBehindTheOverlayAndAsksBeforeReplacing)
{
    CategoryScene scene ({}, true);
    auto& b = scene.build();
    const auto target = scene.root().getChildFile ("Projects/Trip.vzp");

    b.saveProject ("Trip");
    // The overlay is shown at once, and the write happens later on the save timer; hidden counts
    // finished saves.
    EXPECT_EQ (juce::StringArray ({ "Saving Project..." }), scene.categoryHost.overlays);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.categoryHost.hidden == 1; }));
    ASSERT_EQ (1, scene.categoryHost.written.size());
    EXPECT_EQ (target, scene.categoryHost.written[0]);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_TRUE (scene.categoryHost.questions.isEmpty());

    // The list was rebuilt and shows the new project.
    EXPECT_EQ (juce::StringArray ({ "Trip.vzp" }), scene.shown());

    // It exists now: declined, nothing is written.
    b.saveProject ("Trip");
    // An existing target asks the host once, with the bare name; declining starts no timer.
    EXPECT_EQ (juce::StringArray ({ "Trip" }), scene.categoryHost.questions);
    EXPECT_FALSE (b.isTimerRunning (PresetManagerCategory::saveProjectTimerId));

    scene.categoryHost.replace = true;
    b.saveProject ("Trip");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.categoryHost.hidden == 2; }));
    EXPECT_EQ (2, scene.categoryHost.written.size());

    // A second click while a save is pending does nothing.
    b.saveProject ("Other");
    b.buttonClicked (b.getAddPresetButton());
    EXPECT_EQ (nullptr, scene.window.findChildWithID ("PresetSaveDialog"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.categoryHost.hidden == 3; }));
}

TEST (PresetManagerCategory, AProjectThumbnailOpensTheProjectAPresetGoesToTheHost)
{
    CategoryScene scene ({ "Warm" }, true);
    scene.root().getChildFile ("Projects").createDirectory();
    const auto project = scene.root().getChildFile ("Projects/Trip.vzp");
    const auto other = scene.root().getChildFile ("Projects/Later.vzp");
    const auto preset = scene.root().getChildFile ("Warm/Sun.pre");
    project.create();
    preset.create();
    auto& b = scene.build();

    b.presetImageClicked (project);
    // While a load is pending, a second project click only swaps the file, so there is one overlay
    // and one open, of the later file.
    b.presetImageClicked (other);       // replaces the pending file only
    EXPECT_EQ (juce::StringArray ({ "Laoding Project..." }), scene.categoryHost.overlays);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return scene.categoryHost.opened.size() == 1; }));
    EXPECT_EQ (other, scene.categoryHost.opened[0]);
    // The pending project file stays set after the host has opened it.
    EXPECT_EQ (other, PresetManagerCategory::getPendingProjectFile());

    b.presetImageClicked (preset);
    // A preset thumbnail goes to the browser host's choice callback, not to the project host.
    EXPECT_EQ (juce::Array<juce::File> ({ preset }), scene.recorder.chosen);
}

TEST (PresetManagerCategory, WithTheGroupStripAChangeAppButtonTakesItsPlace)
{
    CategoryScene scene ({ "A" });
    // Group names from the host make the change-app button appear in place of the group strip and
    // its scroller.
    scene.recorder.groups = { "One", "Two" };
    auto& b = scene.build();

    EXPECT_EQ (nullptr, b.getGroupStrip());
    EXPECT_EQ (nullptr, b.getGroupScroller());
    auto* change = b.getChangeAppButton();
    ASSERT_NE (nullptr, change);
    EXPECT_EQ (juce::String ("changeAppButton"), change->getName());
    // The button sits at (50, 3), 120×22, and starts disabled until the browser is enabled.
    EXPECT_EQ (juce::Rectangle<int> (50, 3, 120, 22), change->getBounds());
    EXPECT_FALSE (change->isEnabled());
    b.setEnabled (true);
    EXPECT_TRUE (change->isEnabled());
}
