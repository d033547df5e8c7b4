/*
 * Drives the product component, with a generated photo open in a window on the virtual desktop,
 * through choosing an effect, a preset file or a preset thumbnail, and checks the active style and
 * how many undo snapshots and render requests each choice causes. CountingComponent counts those
 * two calls and then forwards them, and the fixture zeroes the counters after the photo's own
 * render has settled, so each test counts only its own work. Helpers write preset files in the
 * binary, XML, text and broken forms, and the last test runs the sxtool executable as a child
 * process on such files and reads what it prints.
 */
#include "ShellTestSupport.h"

#include "core/storage/SxPropertySet.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"
#include "layers/styles/EffectStyle.h"
#include "presets/PresetManager.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <unistd.h>

namespace
{
    /** The product component counting what the style browser's calls cause. */
    struct CountingComponent  : OstrelleAppComponent
    {
        void saveUndoState() override
        {
            // Counting before forwarding leaves the base behaviour untouched, so a count is
            // exactly how many times the shell asked for a snapshot.
            ++snapshots;
            OstrelleAppComponent::saveUndoState();
        }

        using OstrelleAppComponent::requestRender;

        // The using declaration above keeps the base's other requestRender overloads callable on
        // this type; without it this override would hide them, and the no-argument call in the
        // render-delay test relies on one.
        void requestRender (bool showOverlay, const SxRect* area) override
        {
            ++renderRequests;
            OstrelleAppComponent::requestRender (showOverlay, area);
        }

        EffectStyle* activeStyle() const
        {
            // Null when the effect layer is not an EffectStyle, which is why several tests assert
            // it first.
            return dynamic_cast<EffectStyle*> (getLayerManager()->getEffectLayer());
        }

        int snapshots = 0, renderRequests = 0;
    };

    juce::File writePhoto (const juce::File& folder)
    {
        // A gradient rather than a flat fill, so the opened photo has varied pixels to render.
        juce::Image image (juce::Image::RGB, 64, 48, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::navy, 64, 48, false));
        g.fillAll();

        auto file = folder.getChildFile ("photo.png");
        // The stream is closed when the function ends, so the PNG is complete by the time the
        // caller opens it.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    SxPropertySet presetSet (float strength)
    {
        SxPropertySet set;
        // Only strength varies between callers, so a test can tell which preset was applied by
        // reading the style's strength.
        set.setFloatValue ("strength", strength);
        set.setFloatValue ("paperStrength", 0.5f);
        set.setIntValue ("mergeStyle", 1);
        return set;
    }

    /** A "VER2" preset padded with bytes the reader never reaches to exactly size bytes. */
    juce::File writeVer2 (const juce::File& file, float strength, juce::int64 size = 0)
    {
        juce::MemoryOutputStream out;
        // The layout is a 4-byte tag followed directly by the set's stream; the padding after it
        // is never read.
        out.writeInt ((int) PresetFile::ver2Tag);
        presetSet (strength).writeToStream (out);

        // With size 5120000 the zero bytes bring the file to exactly 5120000 bytes; the default 0
        // writes no padding.
        if (size > 0)
            out.writeRepeatedByte (0, (size_t) (size - (juce::int64) out.getDataSize()));

        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    struct OpenedComponentTest  : ::testing::Test
    {
        // The component is initialised, built and added to the window before it gets bounds, and
        // only then is a photo opened.
        OpenedComponentTest()
        {
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());

            EXPECT_TRUE (component.getDocuments().open (writePhoto (home.temp.getFolder()), false));
            settle();
            // Opening the photo takes its own snapshots and renders, so the counters restart here
            // and each test sees only what it causes.
            component.snapshots = component.renderRequests = 0;
        }

        ~OpenedComponentTest() override
        {
            // Waiting for the render to end first means no render is still running when the
            // component leaves the window.
            settle();
            window.removeChildComponent (&component);
        }

        void settle()
        {
            EXPECT_TRUE (pumpMessagesUntil ([&] { return ! component.isRenderRunning(); }));
        }

        // Members are destroyed in reverse order (mouse, component, window, then home), so the
        // component goes before the window it sat in and the temporary folder goes last.
        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        CountingComponent component;
        MouseDriver mouse { window };
    };
}

//==============================================================================
TEST_F (OpenedComponentTest, EffectPanelRowsShowTheActiveStyle)
{
    auto* title = component.getEffectTitleLabel();
    auto* tabs = component.getEffectTabController();
    ASSERT_NE (title, nullptr);
    ASSERT_NE (tabs, nullptr);

    auto* style = component.activeStyle();
    ASSERT_NE (style, nullptr);
    EXPECT_EQ (title->getText(), style->getEffectName());
    EXPECT_EQ (tabs->getPages().size(), style->getTabComponents().size());
    EXPECT_EQ (tabs->getParentComponent(), component.findChildWithID ("effectControlComponent"));
    // The tab pages start at y 30, directly under the title row, which is 30 pixels high.
    EXPECT_EQ (tabs->getBounds().getY(), 30);
    EXPECT_EQ (title->getParentComponent()->getHeight(), 30);
}

TEST_F (OpenedComponentTest, ReChoosingTheActiveStyleDoesNothingAndAnotherTakesOneSnapshot)
{
    const auto& effects = component.getCurrentEffectGroup()->effects;
    // The active effect's index in the current group, found by comparing pointers with the effect
    // layer.
    const auto active = (int) (std::find (effects.begin(), effects.end(), component.getLayerManager()->getEffectLayer()) - effects.begin());

    component.effectChosen (active);
    // Choosing the effect that is already active must neither snapshot nor render.
    EXPECT_EQ (component.snapshots, 0);
    EXPECT_EQ (component.renderRequests, 0);

    // Wraps to the first effect: with three effects and the third active, other is 0.
    const int other = (active + 1) % (int) effects.size();
    component.effectChosen (other);
    EXPECT_EQ (component.getLayerManager()->getEffectLayer(), effects[(size_t) other]);
    EXPECT_EQ (component.snapshots, 1);
    EXPECT_EQ (component.getEffectTitleLabel()->getText(), effects[(size_t) other]->getEffectName());
    settle();

    // Switching back and forth rebuilds the pages each time (the sanitizers watch).
    for (int i = 0; i < 10; ++i)
    {
        // i % size cycles through every effect, so the active one is chosen again too, and the
        // page count is checked after each rebuild.
        component.effectChosen (i % (int) effects.size());
        settle();
        EXPECT_EQ (component.getEffectTabController()->getPages().size(),
                   component.getLayerManager()->getEffectLayer()->getTabComponents().size());
    }
}

TEST_F (OpenedComponentTest, EveryPresetFormChangesTheActiveStyle)
{
    const auto folder = home.temp.getFolder();
    // Four forms: binary VER2, the set's stored XML text, plain text lines whose first value
    // becomes the strength, and a truncated plist that cannot be parsed.
    const auto ver2 = writeVer2 (folder.getChildFile ("a.pre"), 0.2f);
    const auto xml = folder.getChildFile ("b.pre");
    xml.replaceWithText (SxPropertySet::storedXmlText (*presetSet (0.3f).createXml()));
    const auto text = folder.getChildFile ("c.pre");
    text.replaceWithText ("0.4\n0.5\n0.6\n");
    const auto broken = folder.getChildFile ("d.pre");
    broken.replaceWithText ("<plist><dict><key>strength");

    struct Case { juce::File file; float strength; };

    for (const auto& c : { Case { ver2, 0.2f }, Case { xml, 0.3f }, Case { text, 0.4f } })
    {
        SCOPED_TRACE (c.file.getFileName());
        component.snapshots = component.renderRequests = 0;
        component.presetChosen (c.file);
        EXPECT_FLOAT_EQ (component.activeStyle()->strength, c.strength);
        // Every readable form costs exactly one snapshot and one render.
        EXPECT_EQ (component.snapshots, 1);
        EXPECT_EQ (component.renderRequests, 1);
        settle();
    }

    // Unreadable, and too large to be read at all: the style stays, the user is told of the size.
    const auto huge = folder.getChildFile ("huge.pre");
    writeVer2 (huge, 0.8f);
    // Extends the file with zero bytes to one byte past the reader's limit.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) PresetFile::maxFileBytes + 1), 0);

    for (const auto& file : { broken, huge })
    {
        SCOPED_TRACE (file.getFileName());
        component.snapshots = component.renderRequests = 0;
        component.presetChosen (file);
        // 0.4 is still the strength left by the text preset, so neither failure changed the style.
        EXPECT_FLOAT_EQ (component.activeStyle()->strength, 0.4f);
        EXPECT_EQ (component.snapshots, 0);
        EXPECT_EQ (component.renderRequests, 0);
    }

    juce::AlertWindow* alert = nullptr;
    // The size warning comes as a modal AlertWindow, found by polling the currently modal
    // component.
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        return alert != nullptr;
    }));

    if (alert != nullptr)
    {
        EXPECT_EQ (alert->getName(), "Preset Too Large");
        // Closing it here leaves no modal window behind for the fixture's destructor.
        alert->exitModalState (0);
        pumpPendingMessages();
    }
}

TEST_F (OpenedComponentTest, AThumbnailClickAppliesWithOneSnapshotAndOneRender)
{
    auto* style = component.activeStyle();
    ASSERT_NE (style, nullptr);
    // The style's preset folder may not exist yet, so it is created before the preset is written
    // into it.
    style->getPresetFolder().createDirectory();
    writeVer2 (style->getPresetFolder().getChildFile ("Aaa Clicked.pre"), 0.66f);

    auto* browser = component.getPresetManager();
    ASSERT_NE (browser, nullptr);
    browser->openBrowser();
    // The browser slides in; its buttons are not in their final place until it stops and lies
    // inside the component.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! browser->isSliding() && browser->getBottom() <= component.getHeight(); }));
    browser->selectEffectByName (style->getEffectName());

    // The panels end where the open browser begins.
    EXPECT_EQ (component.findChildWithID ("effectControlComponent")->getBottom(), browser->getY());

    // Stays at (0, 0) when no button matches, which the assertion below catches.
    juce::Point<int> target;

    for (auto* b : browser->getPresetList()->getButtons())
        if (b->presetFile.getFileNameWithoutExtension() == "Aaa Clicked")
            target = window.getLocalPoint (b, b->getLocalBounds().getCentre());

    ASSERT_NE (target, juce::Point<int>());
    mouse.click (target);

    EXPECT_FLOAT_EQ (style->strength, 0.66f);
    EXPECT_EQ (component.snapshots, 1);
    EXPECT_EQ (component.renderRequests, 1);
    EXPECT_EQ (component.getChosenPresetFile().getFileName(), "Aaa Clicked.pre");

    // Away from the thumbnails, so no hover preview is up when the window goes.
    settle();
    mouse.move ({ 500, 100 }, 1000);
    EXPECT_TRUE (pumpMessagesUntil ([] { return PresetImageListButton::getOpenHoverCallOut() == nullptr; }));
    // Drains posted messages so nothing from the hover preview runs after the window is gone.
    EXPECT_TRUE (pumpPostedMessages());
}

TEST_F (OpenedComponentTest, LargePresetsWaitBehindTheLoadingOverlay)
{
    const auto folder = home.temp.getFolder();
    // 5119999 bytes is applied at once while 5120000 is deferred, so the limit lies between these
    // two sizes.
    const auto small = writeVer2 (folder.getChildFile ("small.pre"), 0.25f, 5119999);
    const auto large = writeVer2 (folder.getChildFile ("large.pre"), 0.75f, 5120000);

    component.presetChosen (small);
    EXPECT_FLOAT_EQ (component.activeStyle()->strength, 0.25f);
    settle();

    component.presetChosen (large);
    // Right after the call the large preset has not been applied; the overlay shows while it
    // loads.
    EXPECT_FLOAT_EQ (component.activeStyle()->strength, 0.25f);
    ASSERT_NE (component.getActivityOverlay(), nullptr);
    EXPECT_EQ (component.getActivityOverlay()->getMessage(), "Loading Preset");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return component.activeStyle()->strength == 0.75f; }));
}

TEST_F (OpenedComponentTest, APresetChosenDuringARenderIsAppliedWhenItEnds)
{
    const auto folder = home.temp.getFolder();
    const auto first = writeVer2 (folder.getChildFile ("first.pre"), 0.2f);
    const auto last = writeVer2 (folder.getChildFile ("last.pre"), 0.9f);

    // The delay keeps the render running long enough for both presets to be chosen during it.
    GenericAppComponent::setRenderDelayForTesting (300);
    component.requestRender();
    ASSERT_TRUE (component.isRenderRunning());

    component.presetChosen (first);
    component.presetChosen (last);
    // Neither choice is applied while the render runs; once it ends the last one chosen wins.
    EXPECT_NE (component.activeStyle()->strength, 0.9f);

    EXPECT_TRUE (pumpMessagesUntil ([&] { return component.activeStyle()->strength == 0.9f; }));
    settle();

    // A large preset's pending apply that a starting render cancels waits for it too.
    const auto large = writeVer2 (folder.getChildFile ("large.pre"), 0.35f, 5120000);
    component.presetChosen (large);
    // Here the preset's deferred apply is pending when the render starts, and the render cancels
    // it.
    component.requestRender();
    ASSERT_TRUE (component.isRenderRunning());
    EXPECT_TRUE (component.isPresetWaitingForRender());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return component.activeStyle()->strength == 0.35f; }));

    // The delay is set through a static call, so it is put back to 0 before later tests render.
    GenericAppComponent::setRenderDelayForTesting (0);
    settle();
}

TEST_F (OpenedComponentTest, AGroupNameInAnotherCaseSelectsThatGroupAndIsStored)
{
    component.addEffectGroup ("Second Group", {});
    component.addEffect (component.getEffectGroups()[0].effects[1]);
    component.selectEffectGroup (0, 0, false);
    ASSERT_EQ (component.getCurrentEffectGroupIndex(), 0);

    // Names match regardless of case, and the chosen index is stored under LastCategory.
    component.selectEffectGroupByName ("SECOND group", 0, false);
    EXPECT_EQ (component.getCurrentEffectGroupIndex(), 1);
    EXPECT_EQ (component.getUserSettings()->getIntValue ("LastCategory", -1), 1);

    // An unknown name falls back to group 0, which is stored too.
    component.selectEffectGroupByName ("no such group", 0, false);
    EXPECT_EQ (component.getCurrentEffectGroupIndex(), 0);
    EXPECT_EQ (component.getUserSettings()->getIntValue ("LastCategory", -1), 0);
    settle();
}

//==============================================================================
TEST (PresetApplyTool, PrintsTheFormThenTheStyleSettings)
{
    TemporaryHome home;
    const auto folder = home.temp.getFolder();
    // The tool is expected beside the test executable.
    const auto sxtool = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("sxtool");

    // Returns -1 when the process cannot start, otherwise its exit code; all output is read before
    // waiting, with a 30-second limit on the wait.
    auto run = [&] (const juce::File& preset, juce::String& output)
    {
        juce::ChildProcess child;

        if (! child.start (juce::StringArray { sxtool.getFullPathName(), "preset-apply", "--style", "Antique",
                                               preset.getFullPathName() },
                           juce::ChildProcess::wantStdOut))
            return -1;

        output = child.readAllProcessOutput();
        child.waitForProcessToFinish (30000);
        return (int) child.getExitCode();
    };

    // VER3 as the application writes it, with a preview after the set.
    juce::MemoryOutputStream ver3;
    const auto setBytes = presetSet (0.125f).toBinaryData();
    // Field order: tag, then 12 plus the set's byte count, then 4, then the set, then four preview
    // bytes.
    ver3.writeInt ((int) PresetFile::ver3Tag);
    ver3.writeInt (12 + (int) setBytes.getSize());
    ver3.writeInt (4);
    ver3.write (setBytes.getData(), setBytes.getSize());
    ver3.write ("\xff\xd8\xff\xd9", 4);
    const auto ver3File = folder.getChildFile ("v3.pre");
    ver3File.replaceWithData (ver3.getData(), ver3.getDataSize());

    juce::String out;
    ASSERT_EQ (run (ver3File, out), 0) << out;
    // The first line of output names the form read; the style settings follow as name: value
    // lines.
    const auto lines = juce::StringArray::fromLines (out.trim());
    EXPECT_EQ (lines[0], "form: VER3");
    EXPECT_TRUE (lines.contains ("strength: 0.125"));
    EXPECT_TRUE (lines.contains ("mergeStyle: 1"));

    const auto text = folder.getChildFile ("t.pre");
    text.replaceWithText ("0.5\n");
    ASSERT_EQ (run (text, out), 0) << out;
    EXPECT_TRUE (out.startsWith ("form: text"));
    EXPECT_TRUE (out.contains ("strength: 0.5"));

    const auto cut = folder.getChildFile ("cut.pre");
    // Keeps only the first 20 bytes: the three header ints and 8 bytes of the set, so the tool
    // must fail and print nothing.
    cut.replaceWithData (ver3.getData(), 20);
    EXPECT_NE (run (cut, out), 0);
    EXPECT_TRUE (out.isEmpty());
}
