/*
 * Drives a PresetManager inside a desktop window through fake hosts and checks its layout, its
 * reports, its slide and its preset thumbnails. BrowserScene builds the setup: it registers the
 * interface images, fills the fake host with styles, writes two empty .pre files into each of the
 * first two style folders, builds the browser's interface and waits for a paint so that clicks
 * land. Each test then clicks through MouseDriver and reads what RecordingBrowserHost and
 * FakePresetHost recorded. Slides and tab scrolls run asynchronously, so tests pump messages until
 * waitUntilIdle finds nothing pending.
 */
#include "PresetTestSupport.h"

namespace
{
    /** The main component's side: a window with the browser along its bottom. */
    struct BrowserScene
    {
        // numStyles indexes the ten-row names table, so it must lie between 1 and 10; the styles
        // vector also has to be non-empty before front() is used below.
        explicit BrowserScene (int numStyles = 3, int width = 1024)
            : window (width, 500)
        {
            registerBrowserImages();
            // Each pair is an effect name and a preset folder name for NamedStyle; only the first
            // two folders get preset files.
            const char* names[][2] = { { "Patinelle", "Ostrelle" }, { "Antique", "Antique Photo" }, { "Faded", "Faded Time" },
                                       { "Four", "Four" }, { "Five", "Five" }, { "Six", "Six" }, { "Seven", "Seven" },
                                       { "Eight", "Eight" }, { "Nine", "Nine" }, { "Ten", "Ten" } };

            for (int i = 0; i < numStyles; ++i)
                host.styles.push_back (std::make_unique<NamedStyle> (names[i][0], names[i][1]));

            // The first style is the active layer, so getPresetFolder resolves to its folder,
            // Ostrelle.
            host.effectLayer = host.styles.front().get();

            // Two folders with two files each: the first two styles get two thumbnails, and the
            // third style, Faded Time, has no folder at all.
            for (auto folder : { "Ostrelle", "Antique Photo" })
                for (auto preset : { "One", "Two" })
                    presetsRoot().getChildFile (folder).getChildFile (juce::String (preset) + ".pre").create();

            // The recorder is wired in before buildUI and collects every effectChosen,
            // presetChosen and presetsChanged report that the tests read.
            browser.host = &recorder;
            window.addAndMakeVisible (browser);
            browser.setComponentID ("presetControlComponent");
            // Relative bounds keep the browser 140 pixels tall with its top 140 above the window's
            // bottom edge; the slide test takes this position as open.
            browser.setBounds ("0, parent.height - 140, left + parent.width, top + 140");
            browser.buildUI();
            browser.getPresetList()->hoverPreviewsEnabled = false;

            // What the host does whenever the active style changes.
            browser.selectEffectByName (host.styles.front()->getEffectName());

            // Image buttons hit-test against where they last painted their image.
            EXPECT_TRUE (pumpUntilPainted (window));
        }

        // Detaches the browser before the members are destroyed in reverse order, browser first,
        // so the window never keeps a child that has gone.
        ~BrowserScene()
        {
            window.removeChildComponent (&browser);
        }

        // Preset folders sit under the scoped home's config directory, one per style folder name.
        juce::File presetsRoot() const      { return home.config().getChildFile ("Ostrelle/EffectPresets"); }

        // Returns the centre of tab tile index in window coordinates, the form that MouseDriver
        // clicks in.
        juce::Point<int> tab (int index)
        {
            auto* tile = browser.getTabStrip()->getTile (index);
            return window.getLocalPoint (tile, tile->getLocalBounds().getCentre());
        }

        ScopedHome home;
        DesktopWindow window;
        // The order of declaration matters: home must exist before host builds its settings path,
        // and window before toolkit and mouse take its address.
        FakeToolkitHost toolkit { &window };
        FakePresetHost host { home.config().getChildFile ("Ostrelle/Ostrelle.plist") };
        RecordingBrowserHost recorder;
        MouseDriver mouse { window };
        PresetManager browser;
    };
}

TEST (PresetManager, BuildsCentredTabsOverTheActiveStylesPresets)
{
    BrowserScene scene;
    auto& b = scene.browser;

    ASSERT_NE (nullptr, b.getTabStrip());
    EXPECT_EQ (3, b.getTabStrip()->getNumTiles());
    // Each tab is half its 214-pixel artwork, 107 pixels wide, so three tabs make 321.
    EXPECT_EQ (321, b.getTabsContainer()->getWidth());
    EXPECT_EQ (juce::Rectangle<int> ((b.getScrollerParent()->getWidth() - 321) / 2, 0, 321, 28), b.getTabScroller()->getBounds());
    // The thumbnail list starts right under the 28-pixel tab row and spans the full 1024-pixel
    // width.
    EXPECT_EQ (juce::Rectangle<int> (0, 28, 1024, 113), b.getPresetList()->getBounds());
    EXPECT_EQ (0, b.getTabStrip()->getSelectedIndex());
    // Neither building nor the host's own selectEffectByName call reports back; only a click does.
    EXPECT_TRUE (scene.recorder.effects.isEmpty());

    // Only the host's call moves the thumbnails (names match ignoring case).
    EXPECT_EQ (juce::String ("Ostrelle"), b.getPresetList()->folderName);
    EXPECT_EQ (2, b.getPresetList()->getPresetFiles().size());
    // Upper-case ANTIQUE still matches the Antique style, moving both the tab and the folder to
    // index 1.
    b.selectEffectByName ("ANTIQUE");
    EXPECT_EQ (1, b.getTabStrip()->getSelectedIndex());
    EXPECT_EQ (juce::String ("Antique Photo"), b.getPresetList()->folderName);
    b.selectEffectByName ("Faded");
    // Faded Time has no folder on disk, so the list comes up empty.
    EXPECT_EQ (0, b.getPresetList()->getPresetFiles().size());

    // The randomise button and the arrows never show; the up arrow sits on the main component.
    EXPECT_FALSE (b.getRandomizeEffectButton()->isVisible());
    // A null parent shows that the left arrow is never added anywhere.
    EXPECT_EQ (nullptr, b.getLeftArrowButton()->getParentComponent());
    EXPECT_EQ (&scene.window, b.getUpArrowButton()->getParentComponent());
    EXPECT_EQ (nullptr, b.getGroupStrip());
    EXPECT_FALSE (b.hasEffectGroupStrip());

    // The folder path is the presets root, then the active style's folder, then a trailing slash;
    // with no effect layer it is empty.
    EXPECT_EQ (scene.presetsRoot().getFullPathName() + "/Ostrelle/", b.getPresetFolder());
    scene.host.effectLayer = nullptr;
    EXPECT_EQ (juce::String (""), b.getPresetFolder());
}

TEST (PresetManager, TabClicksReportAtOnceOrAfterTheScrollAndNotWhileDisabled)
{
    {
        BrowserScene scene;
        scene.mouse.click (scene.tab (2));
        EXPECT_EQ (juce::Array<int> ({ 2 }), scene.recorder.effects);

        // Disabling leaves the browser itself enabled and the down arrow usable, but disables the
        // tab strip and the add button, so the tab click below reports nothing.
        scene.browser.setEnabled (false);
        EXPECT_TRUE (scene.browser.isEnabled());
        EXPECT_FALSE (scene.browser.getTabStrip()->isEnabled());
        EXPECT_FALSE (scene.browser.getAddPresetButton()->isEnabled());
        EXPECT_TRUE (scene.browser.getArrowDownButton()->isEnabled());
        scene.mouse.click (scene.tab (1));
        EXPECT_EQ (juce::Array<int> ({ 2 }), scene.recorder.effects);
        scene.browser.setEnabled (true);
    }

    {
        // Ten tabs do not fit a 600-pixel browser: the row must scroll first.
        BrowserScene scene (10, 600);
        // Confirms the premise: the row is wider than its viewport, so tabs can sit off centre.
        ASSERT_GT (scene.browser.getTabsContainer()->getWidth(), scene.browser.getScrollerParent()->getWidth());

        // Tabs 3 and 2 show but are off centre: each click starts a scroll.
        scene.mouse.click (scene.tab (3));
        // Two quick clicks lead to a single report, for the tab that was clicked last.
        scene.mouse.click (scene.tab (2));
        EXPECT_TRUE (scene.recorder.effects.isEmpty());
        // The report waits for the eased scroll to end, so messages are pumped with a 2000
        // timeout.
        pumpMessagesUntil ([&] { return ! scene.recorder.effects.isEmpty(); }, 2000);
        // Waiting until idle afterwards shows that no second report is still pending.
        EXPECT_TRUE (waitUntilIdle (scene.browser));
        EXPECT_EQ (juce::Array<int> ({ 2 }), scene.recorder.effects);
    }
}

TEST (PresetManager, SlidingStoresWhetherTheBrowserIsOpen)
{
    BrowserScene scene;
    auto& b = scene.browser;
    const int openY = b.getY();

    // Clicking the down arrow slides the browser out until its top reaches the window's bottom
    // edge.
    scene.mouse.click (scene.window.getLocalPoint (b.getArrowDownButton(), b.getArrowDownButton()->getLocalBounds().getCentre()));
    pumpMessagesUntil ([&] { return b.getY() == scene.window.getHeight() && ! b.isSliding(); }, 2000);
    EXPECT_TRUE (waitUntilIdle (b));
    EXPECT_EQ (scene.window.getHeight(), b.getY());
    // storedValue reads the file on disk, where the closed flag is an empty string; through
    // PropertiesFile it still reads false, even with a true default.
    EXPECT_EQ (juce::String (""), scene.host.storedValue ("PresetManagerOpened"));
    EXPECT_FALSE (scene.host.settings->getBoolValue ("PresetManagerOpened", true));

    // buttonClicked is called directly with a separate button named upArrowButton, so the browser
    // reacts to the name and not to its own button's pointer.
    juce::ImageButton opener ("upArrowButton");
    b.buttonClicked (&opener);
    pumpMessagesUntil ([&] { return b.getY() == openY && ! b.isSliding(); }, 2000);
    EXPECT_TRUE (waitUntilIdle (b));
    EXPECT_EQ (openY, b.getY());
    // Either an integer 1 or the text true is accepted for the opened flag on disk.
    EXPECT_TRUE (scene.host.storedValue ("PresetManagerOpened").getIntValue() == 1
                 || scene.host.storedValue ("PresetManagerOpened") == "true");
    EXPECT_TRUE (scene.host.settings->getBoolValue ("PresetManagerOpened", false));
}

TEST (PresetManager, ThumbnailClickAppliesThroughTheHostOnceAndOnlyWithAPhotograph)
{
    BrowserScene scene;
    auto* list = scene.browser.getPresetList();
    // Two buttons, for One.pre and Two.pre in the active Ostrelle folder.
    ASSERT_EQ (2u, list->getButtons().size());
    auto* first = list->getButtons().front();
    const auto p = scene.window.getLocalPoint (first, first->getLocalBounds().getCentre());

    scene.mouse.click (p);
    ASSERT_EQ (1, scene.recorder.chosen.size());
    // One sorts before Two, so the first button belongs to One.pre.
    EXPECT_EQ (juce::String ("One.pre"), scene.recorder.chosen[0].getFileName());

    // Without a photograph loaded, a thumbnail click reports nothing.
    scene.host.sourceImage = false;
    scene.mouse.click (p);
    EXPECT_EQ (1, scene.recorder.chosen.size());
    scene.host.sourceImage = true;

    // The remove button switches the thumbnails into delete-only edit mode; a delete
    // reaches the host as a change of the preset set.
    auto* remove = scene.browser.getRemovePresetButton();
    scene.mouse.click (scene.window.getLocalPoint (remove, remove->getLocalBounds().getCentre()));
    EXPECT_TRUE (scene.browser.isEditModeOn());
    // The list's fades are left to finish before the first delete mark is clicked.
    EXPECT_TRUE (waitUntilIdle (*list));
    auto* mark = list->getDeleteMarks()[0];
    scene.mouse.click (scene.window.getLocalPoint (mark, mark->getLocalBounds().getCentre()));
    // The delete arrives as exactly one presetsChanged report and adds no presetChosen report.
    EXPECT_EQ (1, scene.recorder.changed.size());
    EXPECT_EQ (1, scene.recorder.chosen.size());

    juce::ImageButton save ("addPresetButton");
    // As with the up arrow, a button named addPresetButton is enough to open the host's save
    // dialog once.
    scene.browser.buttonClicked (&save);
    EXPECT_EQ (1, scene.host.saveDialogs);
}

// Builds the browser by hand instead of through BrowserScene, so the recorder can list two groups
// before buildUI runs.
TEST (PresetManager, SeveralEffectGroupsAddTheGroupStrip)
{
    ScopedHome home;
    registerBrowserImages();
    DesktopWindow window (1024, 400);
    FakeToolkitHost toolkit (&window);
    FakePresetHost host (home.config().getChildFile ("Ostrelle/Ostrelle.plist"));
    host.styles.push_back (std::make_unique<NamedStyle> ("Antique", "Antique Photo"));
    RecordingBrowserHost recorder;
    recorder.groups = { "Vintage", "Modern" };

    PresetManager browser;
    browser.host = &recorder;
    window.addAndMakeVisible (browser);
    browser.setBounds (0, 230, 1024, 170);
    browser.buildUI();
    EXPECT_TRUE (pumpUntilPainted (window));

    ASSERT_NE (nullptr, browser.getGroupStrip());
    // Group tiles are 89 by 30, unlike the 107 by 28 tabs.
    EXPECT_EQ (89, browser.getGroupStrip()->getTileWidth());
    EXPECT_EQ (30, browser.getGroupStrip()->getTileHeight());

    MouseDriver mouse (window);
    auto* tile = browser.getGroupStrip()->getTile (1);
    mouse.click (window.getLocalPoint (tile, tile->getLocalBounds().getCentre()));
    // Clicking group tile 1 reaches the host as group index 1 through selectEffectGroup.
    EXPECT_EQ (juce::Array<int> ({ 1 }), recorder.groupChoices);

    window.removeChildComponent (&browser);
}
