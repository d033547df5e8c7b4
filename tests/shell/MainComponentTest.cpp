/*
 * Tests the main component: its fixed product answers and host hooks, the instance pointer, the
 * single effect group and its three styles, when factory presets are installed at start-up, how
 * the settings store handles damaged or unreadable files, and how the built window acts before and
 * after a photograph is open. Each test first creates a TemporaryHome, whose app folder and
 * settings file the checks then read or damage. The component is constructed, then initialise is
 * called, and for UI tests buildUI and placement in a DesktopWindow follow. TestComponent swaps in
 * counting styles so the start-up preset decision shows up as install counts. BuiltComponentTest
 * shares that UI set-up and detaches the component when a test ends.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"
#include "common/UnprivilegedUser.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "shell/GenericApplication.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxMainTabComponent.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A style that counts its factory-preset installations. */
    struct CountingStyle  : Layer
    {
        // The name is what getEffectName reports, so it is how the tests tell the three counting
        // styles apart.
        explicit CountingStyle (juce::String n) : name (std::move (n)) {}
        juce::String getEffectName() const override   { return name; }
        // Counts instead of writing preset files, so a test reads each style's start-up decision
        // from installs: 0 means start-up skipped it, 1 means it installed once.
        void installFactoryPresets() override         { ++installs; }
        juce::String name;
        int installs = 0;
    };

    /** The product component with counting styles and a way to pretend a photograph
        is open. */
    struct TestComponent  : OstrelleAppComponent
    {
        // Registers the three counting styles in place of the product's own. styles keeps
        // ownership, and only raw pointers are handed to addEffect.
        void registerEffects() override
        {
            for (auto& s : styles)
                addEffect (s.get());
        }

        // Gives the session an 8 by 8 working image without reading any file. The UI tests below
        // show that this, followed by refreshUI, is enough to enable save and the controls.
        void pretendPhotographOpen()
        {
            session.workingImage = std::make_unique<SxImageRgbaBytes> (8, 8);
        }

        // Built by an immediately invoked lambda because an initialiser list holds const elements,
        // and a std::unique_ptr cannot be moved out of one. The order A, B, C fixes the indices
        // that installsOf uses.
        std::vector<std::unique_ptr<CountingStyle>> styles = [] {
            std::vector<std::unique_ptr<CountingStyle>> s;
            for (auto n : { "StyleA", "StyleB", "StyleC" })
                s.push_back (std::make_unique<CountingStyle> (n));
            return s;
        }();
    };

    // Reads one style's counter by its index in styles, so 0 is StyleA and 2 is StyleC. The cast
    // to size_t matches the vector's index type.
    int installsOf (const TestComponent& c, int i)  { return c.styles[(size_t) i]->installs; }
}

// Every answer is read through a const GenericAppComponent reference, so the checks go through the
// base interface that the shell code calls, not through the product class.
TEST (MainComponent, ProductAnswers)
{
    // Declared before the component, so the component is constructed inside this home and
    // destroyed before the home is.
    TemporaryHome home;
    OstrelleAppComponent c;
    const GenericAppComponent& g = c;

    EXPECT_EQ (g.getApplicationName(), "Ostrelle");
    EXPECT_EQ (g.getContentName(), "Ostrelle");
    EXPECT_EQ (g.getHashtag(), "#OSTRELLE");
    EXPECT_EQ (g.getDefaultPresetsVersion(), 0x040B00);
    EXPECT_EQ (g.getClearDataVersion(), -1);
    EXPECT_EQ (g.getProjectExtension(), "vzp");
    EXPECT_EQ (g.getMaximumLayerCount(), 10);
    EXPECT_EQ (g.getMaximumImageSize(), 4096);
    EXPECT_EQ (g.getPreviewBounds(), juce::Rectangle<int> (0, 0, 1300, 1300));
    EXPECT_EQ (g.getMaximumDocumentBounds(), juce::Rectangle<float> (0, 0, 3199, 3199));
    EXPECT_EQ (g.getCompanyName(), "Quorvant");
    // Only the scheme and non-emptiness are checked, so the exact page address and the bundle
    // identifier can change without failing the test.
    EXPECT_TRUE (g.getInfoPageURL().startsWith ("https://"));
    EXPECT_TRUE (g.getBundleIdentifier().isNotEmpty());

    // Each row carries its own name so that a failing check in the loop below says which answer
    // differed. The answers are taken when the array is built, before the loop runs.
    const struct { const char* name; bool answer, expected; } flags[] = {
        { "isLayerMode", g.isLayerMode(), false },
        { "usesStartupSettings", g.usesStartupSettings(), false },
        { "hasToolBarPanel", g.hasToolBarPanel(), false },
        { "showsSpinnerAfterUndo", g.showsSpinnerAfterUndo(), true },
        { "usesCategoryBrowser", g.usesCategoryBrowser(), false },
        { "hasProjects", g.hasProjects(), false },
        { "rendersPresetPreviews", g.rendersPresetPreviews(), false },
        { "supportsManualRender", g.supportsManualRender(), false },
        { "hasCropButton", g.hasCropButton(), true },
        { "hasOriginalButton", g.hasOriginalButton(), true },
        { "usesToolStrip", g.usesToolStrip(), false },
        { "limitsImageSize", g.limitsImageSize(), false },
        { "usesBoxResample", g.usesBoxResample(), false },
        { "sharpensWorkingImage", g.sharpensWorkingImage(), false },
        { "drawsDocumentBackground", g.drawsDocumentBackground(), true },
        { "showsOverlayAfterLayerLoad", g.showsOverlayAfterLayerLoad(), true },
        { "cropResetsLayers", g.cropResetsLayers(), false },
        { "canRevealPresetFolder", g.canRevealPresetFolder(), false },
        { "hasLayerRandomizeButton", g.hasLayerRandomizeButton(), false },
        { "usesFullHeightEffectPanel", g.usesFullHeightEffectPanel(), false },
        { "detectsHostApplication", g.detectsHostApplication(), false },
        { "randomizesLoadedPresets", g.randomizesLoadedPresets(), false },
        { "hasNewProjectCommand", g.hasNewProjectCommand(), false },
        { "isHost (1)", g.isHost (1), false },
        { "isHost (0)", g.isHost (0), true },
    };

    for (auto& f : flags)
        EXPECT_EQ (f.answer, f.expected) << f.name;

    // The lower libraries reach the same answers through their host interfaces.
    EXPECT_EQ (SxAppHost::applicationName(), "Ostrelle");
    // The lower libraries ask through their static host accessors and get the same values, and the
    // toolkit's host instance is this very component.
    EXPECT_EQ (LayerHost::maximumLayerCount(), 10);
    EXPECT_EQ (SxToolkitHost::getInstance(), &c);
}

// Two components are alive at once. The instance pointer follows the later construction, and it is
// null once both have left the scope; second is destroyed first, then first.
TEST (MainComponent, InstanceIsTheLastConstructedAndRenderOverlaySuppressionIsOneShot)
{
    TemporaryHome home;
    {
        OstrelleAppComponent first;
        OstrelleAppComponent second;
        EXPECT_EQ (GenericAppComponent::getInstance(), &second);

        // Before any suppression the overlay is wanted.
        EXPECT_TRUE (second.shouldShowRenderOverlay());
        second.suppressRenderOverlayOnce();
        // suppressRenderOverlayOnce affects only the next query: it returns false once, and every
        // query after that returns true again.
        EXPECT_FALSE (second.shouldShowRenderOverlay());
        EXPECT_TRUE (second.shouldShowRenderOverlay());
        EXPECT_TRUE (second.shouldShowRenderOverlay());
    }
    EXPECT_EQ (GenericAppComponent::getInstance(), nullptr);
}

TEST (MainComponent, EffectGroupsAndTheRegisteredStyles)
{
    TemporaryHome home;
    OstrelleAppComponent c;
    // initialise registers the styles and, because this first start runs in an empty home, writes
    // their factory presets into their folders.
    c.initialise();

    ASSERT_EQ (c.getEffectGroups().size(), 1u);
    EXPECT_EQ (c.getCurrentEffectGroupName(), "Ostrelle");
    ASSERT_EQ (c.getCurrentEffectGroup()->effects.size(), 3u);
    const char* names[] = { "Ostrelle", "Antique Photo", "Faded Time" };   // Patinelle shows the product's name

    // effects keeps the three styles in the order expected by names, so index i matches names[i].
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (c.getCurrentEffectGroup()->effects[i]->getEffectName(), names[i]);
    EXPECT_TRUE (c.getLayerManager()->isSingleEffectMode());

    // First start: every style's folder holds its factory presets.
    juce::File changed;

    // Only direct children ending in .pre are counted, since the false argument stops recursion.
    // The first file found in any folder is remembered as the one the user "changes" below.
    for (auto* style : c.getCurrentEffectGroup()->effects)
    {
        const auto files = style->getPresetFolder().findChildFiles (juce::File::findFiles, false, "*.pre");
        EXPECT_GT (files.size(), 0) << style->getEffectName();

        // changed stays a default juce::File until the first folder that has files, so later
        // folders never replace the pick.
        if (changed == juce::File() && ! files.isEmpty())
            changed = files.getFirst();
    }

    // Saving the store writes the last run version to disk, so the next component starts as a
    // repeat run of the same version.
    ASSERT_TRUE (changed.replaceWithText ("changed by the user"));
    c.getSettingsStore()->save();

    {
        // Same version again: the changed factory file stays changed.
        OstrelleAppComponent again;
        // A second component in the same home reads the version saved above. By the rule in
        // FactoryPresetRule, a same-version run with user presets present does not reinstall, so
        // the edited file keeps its text.
        again.initialise();
        EXPECT_EQ (again.getLastRunVersion(), 0x024F00);
        EXPECT_EQ (changed.loadFileAsString(), "changed by the user");
    }

    // Adding a group with no effects makes it the current one at index 1, and that current group
    // is empty.
    c.addEffectGroup ("Second", {});
    EXPECT_EQ (c.getCurrentEffectGroupIndex(), 1);
    EXPECT_TRUE (c.getCurrentEffectGroup()->effects.empty());
}

TEST (MainComponent, FactoryPresetRule)
{
    // hasUser is the rule's first argument (false for the missing-folder case), last is the stored
    // run version, presets is the default presets version, and install is the expected answer. The
    // current version is fixed at 0x024F00 in the call below.
    const struct { bool hasUser; int last; int presets; bool install; } cases[] = {
        { false, 0x024F00, 0x040B00, true },      // missing folder: always
        { true, 0, 0x040B00, true },              // first run with presets present
        { true, 0x024E00, 0x040B00, true },       // after 2.78
        { true, 0x024F00, 0x040B00, false },      // same version
        { true, 0x030000, 0x040B00, false },      // newer run than this one
        { true, 0, -1, false },                   // no default presets version
    };

    // Worked through the table: last 0x024E00 is below the current 0x024F00 and presets is set, so
    // install is true. A last version equal to or above the current one gives false. presets -1
    // gives false even when last is 0, and hasUser false gives true whatever the versions. The
    // streamed values label a failing row.
    for (auto& c : cases)
        EXPECT_EQ (DocumentSession::shouldInstallFactoryPresets (c.hasUser, c.last, c.presets, 0x024F00), c.install)
            << c.hasUser << " " << c.last << " " << c.presets;
}

TEST (MainComponent, StartUpRecordsTheVersionAndInstallsPresetsByTheRule)
{
    TemporaryHome home;
    // Each counting style's preset folder is named after the style and sits under EffectPresets in
    // the app folder.
    const auto presets = home.appFolder().getChildFile ("EffectPresets");

    // Each call builds a fresh component in the same home, runs the check on it, saves the
    // settings, and returns the settings file's text. Each start therefore sees what the previous
    // start stored.
    auto start = [&home] (auto check)
    {
        TestComponent c;
        c.initialise();
        check (c);
        // Saved before reading so that the returned text includes what this start recorded.
        c.getSettingsStore()->save();
        return home.settingsFile().loadFileAsString();
    };

    // First start: every style installs; the version is stored.
    const auto text = start ([] (TestComponent& c)
    {
        // No settings file exists yet, so the last run version reads 0, and every style installs
        // once.
        EXPECT_EQ (c.getLastRunVersion(), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (installsOf (c, i), 1);
    });
    // 151296 is 0x024F00 in decimal. The store writes the version as a plain integer under
    // lastVersionNumber.
    EXPECT_TRUE (text.contains ("<VALUE name=\"lastVersionNumber\" val=\"151296\"/>")) << text;

    // Same version: a folder of two files stays; one of a single file is refilled.
    for (auto name : { "StyleA", "StyleB", "StyleC" })
    {
        // Gives every style folder a preset and its image, then removes StyleB's image so that
        // only StyleB's folder is left with a single file.
        presets.getChildFile (name).getChildFile ("one.pre").create();
        presets.getChildFile (name).getChildFile ("one.jpg").create();
    }
    presets.getChildFile ("StyleB/one.jpg").deleteFile();

    start ([] (TestComponent& c)
    {
        // The version stored by the first start comes back. Only StyleB, whose folder holds one
        // file, installs again, while the two-file folders keep their contents.
        EXPECT_EQ (c.getLastRunVersion(), 151296);
        EXPECT_EQ (installsOf (c, 0), 0);
        EXPECT_EQ (installsOf (c, 1), 1);
        EXPECT_EQ (installsOf (c, 2), 0);
    });

    // After a run of 2.78: every style reinstalls over its presets.
    presets.getChildFile ("StyleB/one.jpg").create();
    {
        // Writes an older version straight into the settings file through juce::PropertiesFile,
        // using the store's own options so the component reads it back as a previous run.
        juce::PropertiesFile file (home.settingsFile(), SxSettingsStore::makeOptions ("Ostrelle"));
        file.setValue ("lastVersionNumber", 151040);
        file.save();
    }

    start ([] (TestComponent& c)
    {
        // 151040 is 0x024E00 in decimal, below the current version. Every style therefore installs
        // again, even though all three folders now hold two files.
        EXPECT_EQ (c.getLastRunVersion(), 151040);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (installsOf (c, i), 1);
    });
}

TEST (SettingsStore, UnreadableFileIsKeptAndAKeyReachesTheDiskAfterTheDelay)
{
    TemporaryHome home;
    ASSERT_TRUE (home.appFolder().createDirectory());
    // A truncated XML text that cannot be parsed as a properties file.
    ASSERT_TRUE (home.settingsFile().replaceWithText ("<PROPERTIES><VALUE name="));

    TestComponent c;
    c.initialise();
    // The unreadable text is moved aside unchanged under the .bad name next to the settings file,
    // and start-up still goes on.
    EXPECT_EQ (home.appFolder().getChildFile ("Ostrelle.plist.bad").loadFileAsString(), "<PROPERTIES><VALUE name=");
    EXPECT_TRUE (c.getUserSettings()->getBoolValue ("useImageLocation", true));

    // setValue alone does not write the file: right after the call the key is absent from disk,
    // and it appears only once the message loop has run, within the limit of 8000 passed to
    // pumpMessagesUntil.
    c.getUserSettings()->setValue ("probeKey", "written");
    EXPECT_FALSE (home.settingsFile().loadFileAsString().contains ("probeKey"));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return home.settingsFile().loadFileAsString().contains ("probeKey"); }, 8000));
}

TEST (SettingsStore, DamagedFilesAreKeptUnderNewNamesAndNeverReplaced)
{
    TemporaryHome home;
    ASSERT_TRUE (home.appFolder().createDirectory());
    const auto file = home.settingsFile();

    // Two damaged files in a row: two kept copies, each as it was.
    const char* damaged[] = { "<PROPERTIES><VALUE name=\"a\" val=", "<PROPERTIES><VALUE name=\"a\">" };

    for (int run = 0; run < 2; ++run)
    {
        // Each run writes a different damaged text, so the two kept copies can be told apart
        // afterwards.
        ASSERT_TRUE (file.replaceWithText (damaged[run]));
        SxSettingsStore store (file);
        EXPECT_TRUE (store.wasReset());
        EXPECT_TRUE (store.getUnreadableReason().isNotEmpty());
        // The first kept copy takes the plain .bad name. The second gets .bad.1 because .bad
        // already exists, so no kept copy is overwritten.
        EXPECT_EQ (store.getKeptAsideFile().getFileName(), run == 0 ? "Ostrelle.plist.bad" : "Ostrelle.plist.bad.1");
        store.getUserSettings().setValue ("run", run);
        // Saving after the reset writes a fresh, valid settings file in place, which the next run
        // then overwrites with its own damaged text.
        EXPECT_TRUE (store.save());
    }

    EXPECT_EQ (home.appFolder().getChildFile ("Ostrelle.plist.bad").loadFileAsString(), damaged[0]);
    EXPECT_EQ (home.appFolder().getChildFile ("Ostrelle.plist.bad.1").loadFileAsString(), damaged[1]);

    // A FIFO in the file's place: no wait, kept aside, then saved as a file.
    ASSERT_TRUE (file.deleteFile());
    // Puts a named pipe where the file was. Opening a FIFO for reading with no writer blocks, so
    // reaching the next line shows the store did not wait on it.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
    {
        SxSettingsStore store (file);
        EXPECT_TRUE (store.wasReset());
        // The numbering continues after .bad and .bad.1.
        EXPECT_EQ (store.getKeptAsideFile().getFileName(), "Ostrelle.plist.bad.2");
        store.getUserSettings().setValue ("k", "v");
    }
    // No save call was made in the scope above, yet a regular file exists once that store has been
    // destroyed, in place of the pipe.
    EXPECT_TRUE (file.existsAsFile());

    // What the store writes, it reads back byte for byte, and saving never grows it.
    const juce::String awkward = juce::String::fromUTF8 ("<a>&amp;\x01\ttab\nline \xe6\x97\xa5");
    {
        SxSettingsStore store (file);
        // This file was written by the store itself, so it loads without a reset.
        EXPECT_FALSE (store.wasReset());
        store.getUserSettings().setValue ("awkward", awkward);
        EXPECT_TRUE (store.save());
    }
    // The size after the first save is the reference. Rewriting the same value three times has to
    // keep it, which shows the escaping is not applied twice.
    const auto size = file.getSize();

    for (int run = 0; run < 3; ++run)
    {
        SxSettingsStore store (file);
        // Compares raw UTF-8 bytes rather than juce::String equality, so any change in the
        // encoding shows up.
        EXPECT_EQ (std::string (store.getUserSettings().getValue ("awkward").toRawUTF8()), std::string (awkward.toRawUTF8()));
        store.getUserSettings().setValue ("awkward", store.getUserSettings().getValue ("awkward"));
        EXPECT_TRUE (store.save());
        EXPECT_EQ (file.getSize(), size);
    }

    // A file this user cannot read is kept aside, never replaced by the defaults.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    runAsUnprivilegedUser (home.temp.getFolder(), [&]
    {
        SxSettingsStore store (file);
        EXPECT_TRUE (store.wasReset());
        EXPECT_TRUE (store.save());
        // The unreadable file becomes .bad.3, continuing the same count, while save still leaves a
        // settings file at the original path.
        EXPECT_EQ (store.getKeptAsideFile().getFileName(), "Ostrelle.plist.bad.3");
        EXPECT_TRUE (file.existsAsFile());
    });
}

TEST (SettingsStore, TheWindowSaysOnceThatTheSettingsWereReset)
{
    TemporaryHome home;
    ASSERT_TRUE (home.appFolder().createDirectory());
    // The damaged file makes the store reset at initialise, which the window reports with one
    // component named settingsResetAlert.
    ASSERT_TRUE (home.settingsFile().replaceWithText ("<PROPERTIES><VALUE name="));

    DesktopWindow window { 1024, 700 };
    TestComponent component;
    component.initialise();
    component.buildUI();
    window.addAndMakeVisible (component);
    component.setBounds (window.getLocalBounds());

    // Counts components named settingsResetAlert anywhere under the window with a recursive walk.
    // std::function is used so the lambda can call itself.
    const auto alerts = [&]
    {
        int n = 0;
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            n += c.getName() == "settingsResetAlert" ? 1 : 0;

            for (auto* child : c.getChildren())
                visit (*child);
        };
        visit (window);
        return n;
    };

    // The layered window finishes its start a moment after the message loop runs.
    component.initialiseComplete();
    // The alert only appears after initialiseComplete and a run of the message loop, so the test
    // waits for it and then requires exactly one.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return alerts() > 0; }));
    EXPECT_EQ (alerts(), 1);
    component.tellSettingsReset();
    // Reporting the reset again adds no second alert.
    EXPECT_EQ (alerts(), 1);
    window.removeChildComponent (&component);
}

TEST (SettingsStore, UnusableWindowStatesAreIgnored)
{
    // The first case is built from the current displays' total bounds, so its position lies on
    // screen whatever the desktop looks like.
    const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
    const struct { juce::String state; bool usable; } cases[] = {
        { juce::String (area.getX() + 10) + " " + juce::String (area.getY() + 10) + " 1024 601", true },
        { "fs 0 0 1024 601", true },
        { "50000 50000 1024 601", false },
        { "0 0 0 601", false },
        { "a b c d", false },
        { "10 10", false },
        { "", false },
    };

    // As the cases show, a usable state is four numbers, optionally after fs, that place a window
    // of non-zero width inside the displays. Text that is off screen, has a zero width, is not
    // numeric, has too few fields, or is empty is rejected.
    for (auto& c : cases)
        EXPECT_EQ (isUsableWindowState (c.state), c.usable) << c.state;
}

//==============================================================================
namespace
{
    // Fixture for the tests that need the built UI. Members are constructed in declaration order,
    // so the home exists before the component, and the window exists before the MouseDriver that
    // drives it.
    struct BuiltComponentTest  : ::testing::Test
    {
        // Runs after all members are built. initialiseComplete is not called, so the panels stay
        // closed until a test ends start-up itself.
        BuiltComponentTest()
        {
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());
        }

        // Detaches the component from the window before the members are destroyed in reverse
        // order.
        ~BuiltComponentTest() override
        {
            window.removeChildComponent (&component);
        }

        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        TestComponent component;
        MouseDriver mouse { window };
    };
}

TEST_F (BuiltComponentTest, PlainInterfaceStartsDisabledAndEnablingWaitsForAPhotograph)
{
    EXPECT_EQ (component.findChildWithID ("topBar")->getBounds(), juce::Rectangle<int> (0, 0, 1024, 33));
    auto* panel = component.findChildWithID ("effectControlComponent");
    auto* browser = component.findChildWithID ("presetControlComponent");
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (browser, nullptr);
    // Until start-up ends, the effect panel lies beyond the right edge and the style browser lies
    // below the bottom edge.
    EXPECT_GE (panel->getX(), component.getWidth());       // closed until start-up ends
    EXPECT_GE (browser->getY(), component.getHeight());

    // Opening works without a photograph; saving does not.
    EXPECT_TRUE (component.openButton->isEnabled());
    EXPECT_FALSE (component.saveButton->isEnabled());

    // Enabling without a working image leaves both save and the controls disabled.
    component.enableControls();
    EXPECT_FALSE (component.saveButton->isEnabled());
    EXPECT_FALSE (component.areControlsEnabled());

    // The end of start-up opens both panels as the settings say.
    component.initialiseComplete();
    // The panel is 256 wide, so a left edge at 768 means it is fully open against the right edge.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return panel->getX() == 1024 - 256; }));
    EXPECT_EQ (panel->getWidth(), 256);
    // The style browser slides up on its own (150 ms), then pins its open place.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return browser->getBounds() == juce::Rectangle<int> (0, 700 - 140, 1024, 140); }));
    // The effect panel ends exactly where the browser starts, so the two do not overlap.
    EXPECT_EQ (panel->getBottom(), browser->getY());

    // The grounds are opaque greys: the packed colours go in as packed, not as ARGB.
    const auto groundAt = [] (juce::Component& c, int x, int y)
    {
        // Takes a snapshot of the component's own area and returns one pixel, so the check sees
        // the painted ground.
        return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (x, y);
    };
    // Pixels are read two in from the top bar's corner and three up from the panel's bottom, away
    // from buttons and edges.
    EXPECT_EQ (groundAt (*component.findChildWithID ("topBar"), 2, 2), juce::Colour (65, 65, 65));
    EXPECT_EQ (groundAt (*panel, 2, panel->getHeight() - 3), juce::Colour (52, 52, 52));

    component.pretendPhotographOpen();
    component.refreshUI();
    // With a working image present, refreshUI enables save and the controls without a further
    // enableControls call.
    EXPECT_TRUE (component.saveButton->isEnabled());
    EXPECT_TRUE (component.areControlsEnabled());
}

TEST_F (BuiltComponentTest, CallOutOverADialogKeepsTheControlsDisabledUntilTheDialogCloses)
{
    component.pretendPhotographOpen();
    component.refreshUI();
    ASSERT_TRUE (component.saveButton->isEnabled());

    juce::Component dialog;
    component.addAndMakeVisible (dialog);
    dialog.setBounds (200, 100, 400, 300);
    // The dialog enters the overlay with true. After that, save is disabled and alert sound stays
    // on.
    component.enterModalOverlay (&dialog, true);
    EXPECT_FALSE (component.saveButton->isEnabled());
    EXPECT_TRUE (component.isAlertSoundEnabled());

    juce::Component content;
    content.setSize (100, 60);
    // Heap-allocated because the call-out may delete itself when it closes. The SafePointer then
    // reads null, and otherwise the test deletes the call-out at the end.
    auto* box = new SxCallOutBox (&content, { 250, 150, 40, 20 }, &component, false);
    juce::Component::SafePointer<SxCallOutBox> safe (box);
    // The call-out enters with false, and alert sound goes off.
    component.enterModalOverlay (box, false);
    EXPECT_FALSE (component.isAlertSoundEnabled());

    // A release outside the call-out closes it through the framework's whole path.
    mouse.move ({ 900, 650 }, 1000);
    // The press and release fall far from the call-out's area, so the release counts as outside
    // it.
    mouse.down ({ 900, 650 });
    mouse.up ({ 900, 650 });
    // The call-out counts as closed when it is either deleted or hidden.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return safe == nullptr || ! safe->isVisible(); }, 5000));
    // The dialog is the modal component again, yet save stays disabled and alert sound stays off
    // until the dialog's own overlay is exited.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), &dialog);
    EXPECT_FALSE (component.saveButton->isEnabled());
    EXPECT_FALSE (component.isAlertSoundEnabled());

    component.exitModalOverlay (&dialog);
    EXPECT_TRUE (component.saveButton->isEnabled());
    EXPECT_TRUE (component.isAlertSoundEnabled());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // getComponent returns null if the call-out already deleted itself, and deleting null does
    // nothing.
    delete safe.getComponent();
    component.removeChildComponent (&dialog);
}

TEST_F (BuiltComponentTest, ExclusivePanelAndActivityOverlay)
{
    component.pretendPhotographOpen();
    juce::Component panel;
    // An exclusive panel keeps save disabled even through enableControls while a working image is
    // present. Ending the panel enables save with no refresh call.
    component.beginExclusivePanel (&panel);
    component.enableControls();
    EXPECT_FALSE (component.saveButton->isEnabled());
    component.endExclusivePanel();
    EXPECT_TRUE (component.saveButton->isEnabled());

    component.showActivityOverlay ("Rendering...", true, true);
    ASSERT_NE (component.getActivityOverlay(), nullptr);
    // The overlay is placed inside the document view rather than directly in the main component,
    // and hideActivityOverlay removes it so the getter reads null again.
    EXPECT_EQ (component.getActivityOverlay()->getParentComponent(), component.getDocumentView());
    component.hideActivityOverlay();
    EXPECT_EQ (component.getActivityOverlay(), nullptr);
}

TEST_F (BuiltComponentTest, QuitDeletesTheSwapFile)
{
    // A swap file in the app folder under this fixed name is removed when the quit is confirmed
    // and left pending.
    const auto swap = home.appFolder().getChildFile ("origBeforeEdit.tmp");
    ASSERT_TRUE (swap.replaceWithText ("pixels"));
    EXPECT_TRUE (component.confirmQuit());
    EXPECT_TRUE (component.isQuitPending());
    EXPECT_FALSE (swap.exists());
}

//==============================================================================
TEST (MainComponent, EveryAdjustPageReachesItsLastRowInTheDefaultWindow)
{
    TemporaryHome home;
    // A 1024 by 601 window, the default size named in the test title. Each style's first page has
    // to scroll its last row into view in this height.
    DesktopWindow window { 1024, 601 };
    OstrelleAppComponent component;
    component.initialise();
    component.buildUI();
    window.addAndMakeVisible (component);
    component.setBounds (window.getLocalBounds());
    MouseDriver mouse { window };

    // The style pages exist once a photograph is open.
    ASSERT_TRUE (component.getDocuments().open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 64, 48), false));
    // The pages exist once a photograph is open. writePhotograph makes a 64 by 48 file, and the
    // first render must end before styles are selected.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! component.isRenderRunning(); }));

    for (int i = 0; i < 3; ++i)
    {
        // Selecting a style starts a render, and its pages are only inspected after that render
        // ends.
        component.selectEffect (i, false);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! component.isRenderRunning(); }));
        auto* layer = component.getCurrentEffectGroup()->effects[(size_t) i];
        SCOPED_TRACE (layer->getEffectName());
        ASSERT_FALSE (layer->getTabComponents().empty());
        // The first tab page is the one checked. The last Viewport among its direct children is
        // taken as the page's scroller.
        auto* page = layer->getTabComponents()[0];

        juce::Viewport* scroller = nullptr;

        for (auto* child : page->getChildren())
            if (auto* v = dynamic_cast<juce::Viewport*> (child))
                scroller = v;

        ASSERT_NE (scroller, nullptr);
        // The viewed component's first child is the layout that stacks the rows.
        auto* layout = scroller->getViewedComponent()->getChildComponent (0);
        ASSERT_NE (layout, nullptr);
        // The visible child with the greatest bottom edge wins, and >= lets a later child win a
        // tie.
        juce::Component* lastRow = nullptr;

        // The last row the page stacks: the lowest child of the layout.
        for (auto* row : layout->getChildren())
            if (row->isVisible() && (lastRow == nullptr || row->getBottom() >= lastRow->getBottom()))
                lastRow = row;

        ASSERT_NE (lastRow, nullptr);

        // The scroller's bounds in window coordinates. Its bottom must not pass the window's
        // height, or part of the page would sit off screen.
        const auto visible = window.getLocalArea (scroller, scroller->getLocalBounds());
        EXPECT_LE (visible.getBottom(), window.getHeight()) << "the page reaches below the window";

        // Wheel down over the page through the window, as a user would, until it stops.
        const auto over = visible.getCentre().toFloat();
        // The mouse moves over the page first so the wheel events reach it.
        mouse.move (visible.getCentre(), 100);

        // Thirty wheel turns of -0.5 each scroll downward. Each event is stamped 20 later than the
        // last, because nextTime is advanced in place.
        for (int turn = 0; turn < 30; ++turn)
            window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, over,
                                            MouseDriver::nextTime() += 20, { 0.0f, -0.5f, false, false, false });

        const auto row = window.getLocalArea (lastRow, lastRow->getLocalBounds());
        // After scrolling, the last row must lie wholly inside the visible scroller: its bottom
        // not below the scroller's bottom, and its top not above the scroller's top.
        EXPECT_LE (row.getBottom(), visible.getBottom()) << lastRow->getName() << " stays cut off";
        EXPECT_GE (row.getY(), visible.getY());
    }
}
