/*
 * Tests the automated-testing addon, which runs numbered actions one per step against the main
 * component through the TestAutomatedAddonHost interface. FakeHost stands in for that component:
 * it registers itself as the instance, owns counted buttons found by component ID, answers the
 * save command, records undo, redo and randomising, lists preset thumbnails and holds a two-layer
 * stack whose effect layer can show a test page. Rig builds the host before the addon, fixes the
 * random seed and hands the addon its two labels. Its step pumps messages so the clicks an action
 * triggers are delivered before the next check.
 */
#include "AddonTestSupport.h"
#include "common/MessagePumps.h"

#include "core/util/SxRandom.h"
#include "drawing/addons/TestAutomatedAddon.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxSlider.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
    /** A layer whose first page is one the test fills. */
    struct PageLayer  : public Layer
    {
        std::vector<SxMainTabComponent*> getTabComponents() const override
        {
            // Without a page the layer offers no tab components, which leaves the slider action
            // nothing to move.
            return page != nullptr ? std::vector<SxMainTabComponent*> { page } : std::vector<SxMainTabComponent*> {};
        }

        SxMainTabComponent* page = nullptr;
    };

    /** The main component as far as the addon sees it: counted buttons, commands,
        undo, redo and randomising, thumbnails and a two-layer stack. */
    struct FakeHost  : public TestAutomatedAddonHost,
                       public juce::ApplicationCommandTarget
    {
        FakeHost()
        {
            // Top-bar buttons are found by component ID; the apply button is kept aside so it is
            // reached only through getCropApplyButton.
            for (auto id : { "randomizeButton", "cropButton", "zoomInButton", "zoomOutButton", "savePhotoButton" })
                addButton (id);

            applyButton = addButton ("applyButton");

            for (auto name : { "Amber Dusk", "Cold Silver", "Tea Stain" })
            {
                auto* b = addButton (name);
                // Each thumbnail pairs a counted button with a preset file, so a preset click
                // shows up under the thumbnail's name.
                thumbnails.push_back ({ b, juce::File ("/presets/Antique/" + juce::String (name) + ".pre") });
            }

            base = new Layer();
            effect = new PageLayer();
            manager.addLayer (base);
            manager.addLayer (effect);
            // Registers as the instance the addon reaches; the destructor clears it so no later
            // addon reaches a destroyed host.
            setInstance (this);
        }

        ~FakeHost() override
        {
            setInstance (nullptr);
        }

        juce::Button* addButton (const juce::String& id)
        {
            auto* b = buttons.add (new juce::TextButton (id));
            b->setComponentID (id);
            // Counts clicks per ID and remembers the last one, which the preset test compares with
            // the action label.
            b->onClick = [this, id] { ++clicks[id]; lastClicked = id; };
            return b;
        }

        bool isRenderBusy() override                                    { return busy; }
        juce::ApplicationCommandTarget* getCommandTarget() override     { return this; }
        void randomizeEffect() override                                 { ++randomized; }
        LayerManager* getLayerManager() override                        { return &manager; }
        void undo() override                                            { ++undos; }
        void redo() override                                            { ++redos; }
        std::vector<PresetThumbnail> getPresetThumbnails() override     { return thumbnails; }
        // The apply button exists only while the crop panel is open, as it would once a crop has
        // started.
        juce::Button* getCropApplyButton() override                     { return cropPanelOpen ? applyButton : nullptr; }

        // The apply button is excluded, so asking the top bar for it gives nothing.
        juce::Button* findTopBarButton (const juce::String& id) override
        {
            for (auto* b : buttons)
                if (b->getComponentID() == id && id != "applyButton")
                    return b;
            return nullptr;
        }

        juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override    { ids.add (TestAutomatedAddon::savePhotoCommand); }
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Save Photo...", "Saves your current photo", "File", 0);
            // The save command's active flag follows saveDisabled, and the addon waits while it is
            // off.
            info.setActive (! saveDisabled);
            juce::ignoreUnused (id);
        }
        bool perform (const InvocationInfo& info) override
        {
            // Records each performed command and reports success.
            commands.push_back (info.commandID);
            return true;
        }

        int clicksOf (const juce::String& id)     { return clicks[id]; }

        juce::OwnedArray<juce::Button> buttons;
        juce::Button* applyButton = nullptr;
        std::vector<PresetThumbnail> thumbnails;
        std::map<juce::String, int> clicks;
        juce::String lastClicked;
        std::vector<int> commands;
        LayerManager manager;
        Layer* base = nullptr;
        PageLayer* effect = nullptr;
        bool busy = false, cropPanelOpen = true, saveDisabled = false;
        int randomized = 0, undos = 0, redos = 0;
    };

    // The host is declared before the addon, so it is registered before the addon is built and
    // outlives it.
    struct Rig
    {
        Rig()
        {
            useEmbeddedPictures();
            // A fixed seed makes the random choices (presets, sliders, random-mode actions) repeat
            // from run to run.
            seedRandomFloat (7);
            addon.countLabel = &countLabel;
            addon.actionLabel = &actionLabel;
        }

        /** One step, with its clicks delivered. */
        void step()
        {
            addon.step();
            pumpPendingMessages();
        }

        FakeHost host;
        juce::Label countLabel, actionLabel;
        TestAutomatedAddon addon;
    };
}

TEST (TestAutomatedAddon, RunsTheFixedQueueInOrderAndRefillsIt)
{
    Rig rig;
    std::vector<int> ran;

    // A second addon that logs each code it runs before running it; it gets the rig's labels since
    // a step without them does nothing.
    struct Recorder  : TestAutomatedAddon
    {
        void runAction (int code) override  { codes->push_back (code); TestAutomatedAddon::runAction (code); }
        std::vector<int>* codes = nullptr;
    } recorder;

    recorder.codes = &ran;
    recorder.countLabel = &rig.countLabel;
    recorder.actionLabel = &rig.actionLabel;

    // The fixed queue of 21 codes run in order, refilled once it is empty.
    const std::vector<int> fixed { 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 };
    EXPECT_EQ (recorder.buildActionList(), fixed);

    int steps = 0;
    // Runs until two full passes have run, with 200 steps as a guard.
    while (ran.size() < 2 * fixed.size() && ++steps < 200)
    {
        recorder.step();
        pumpPendingMessages();
    }

    // The crop spans two steps (the second applies it), so 42 actions take 44 steps.
    EXPECT_EQ (steps, 44);
    ASSERT_EQ (ran.size(), 2 * fixed.size());
    EXPECT_EQ (std::vector<int> (ran.begin(), ran.begin() + 21), fixed);
    EXPECT_EQ (std::vector<int> (ran.begin() + 21, ran.end()), fixed);
    EXPECT_EQ (recorder.getActionCount(), 42);
    EXPECT_EQ (rig.countLabel.getText(), "Testing Action Count : 42");

    // What one pass did to the main component.
    EXPECT_EQ (rig.host.commands, (std::vector<int> { 0x2001, 0x2001 }));
    // Per pass, five 4s call randomizeEffect, two 3s click the randomize button, five 2s click
    // thumbnails, and one each of 5, 7 and 8 crop, undo and redo, hence the doubled counts.
    EXPECT_EQ (rig.host.randomized, 2 * 5);
    EXPECT_EQ (rig.host.undos, 2);
    EXPECT_EQ (rig.host.redos, 2);
    EXPECT_EQ (rig.host.clicksOf ("randomizeButton"), 2 * 2);
    EXPECT_EQ (rig.host.clicksOf ("cropButton"), 2);
    EXPECT_EQ (rig.host.clicksOf ("applyButton"), 2);
    EXPECT_EQ (rig.host.clicksOf ("Amber Dusk") + rig.host.clicksOf ("Cold Silver") + rig.host.clicksOf ("Tea Stain"), 2 * 5);
}

// A save whose command is disabled (the window's controls off for a moment) waits in the
// queue instead of being refused by the command and counted as done.
TEST (TestAutomatedAddon, AQueuedSaveWaitsForTheSaveCommand)
{
    Rig rig;
    rig.host.saveDisabled = true;

    // The fixed queue's save is its twentieth action.
    for (int steps = 0; rig.addon.getActionCount() < 19 && steps < 100; ++steps)
        rig.step();

    ASSERT_EQ (rig.addon.getActionCount(), 19);

    // While the command is inactive, five more steps neither count the save nor perform it.
    for (int i = 0; i < 5; ++i)
        rig.step();

    EXPECT_EQ (rig.addon.getActionCount(), 19);
    EXPECT_TRUE (rig.host.commands.empty());

    rig.host.saveDisabled = false;
    // Once the command is active again, the waiting save runs on the next step and is counted.
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 20);
    EXPECT_EQ (rig.host.commands, (std::vector<int> { 0x2001 }));
}

// The crop's apply waits for the crop panel, which opens a while after the crop button's
// click: an apply sent before it would be lost and leave the panel open.
TEST (TestAutomatedAddon, TheCropsApplyWaitsForTheCropPanel)
{
    Rig rig;
    rig.host.cropPanelOpen = false;

    // The fixed queue's crop is its fifth action.
    for (int steps = 0; rig.addon.getActionCount() < 5 && steps < 100; ++steps)
        rig.step();

    ASSERT_TRUE (rig.addon.isCropApplyPending());

    // With the panel still closed, further steps keep the apply pending and count nothing.
    for (int i = 0; i < 5; ++i)
        rig.step();

    EXPECT_TRUE (rig.addon.isCropApplyPending());
    EXPECT_EQ (rig.addon.getActionCount(), 5);

    // Once the panel opens, the next step clicks apply without counting another action.
    rig.host.cropPanelOpen = true;
    rig.step();
    EXPECT_FALSE (rig.addon.isCropApplyPending());
    EXPECT_EQ (rig.host.clicksOf ("applyButton"), 1);
    EXPECT_EQ (rig.addon.getActionCount(), 5);
}

TEST (TestAutomatedAddon, EachActionShowsItsName)
{
    struct Case { int code; juce::String label; };
    // Each code shows its own label; codes 2 and 6 add the chosen item to theirs and are tested
    // separately.
    const Case cases[] = {
        { 0, "Image Save Hires" }, { 1, "Image Load" }, { 3, "Randomized Global" }, { 4, "Randomized Local" },
        { 5, "Crop" }, { 7, "Undo" }, { 8, "Redo" }, { 14, "Zoom In" }, { 15, "Zoom Out" },
    };

    for (auto& c : cases)
    {
        Rig rig;
        rig.actionLabel.setText ("before", juce::dontSendNotification);
        rig.addon.performAction (c.code);
        pumpPendingMessages();
        EXPECT_EQ (rig.actionLabel.getText(), c.label) << c.code;
    }

    // Codes that name nothing change nothing.
    for (int code : { 9, 10, 11, 12, 13, 16, -1, 0x2001 })
    {
        Rig rig;
        rig.actionLabel.setText ("before", juce::dontSendNotification);
        rig.addon.performAction (code);
        pumpPendingMessages();
        EXPECT_EQ (rig.actionLabel.getText(), "before") << code;
        EXPECT_TRUE (rig.host.clicks.empty()) << code;
        EXPECT_TRUE (rig.host.commands.empty()) << code;
        EXPECT_EQ (rig.host.randomized + rig.host.undos + rig.host.redos, 0) << code;
    }

    // The zoom buttons are reached by their IDs.
    Rig rig;
    rig.addon.performAction (14);
    rig.addon.performAction (15);
    rig.addon.performAction (15);
    pumpPendingMessages();
    EXPECT_EQ (rig.host.clicksOf ("zoomInButton"), 1);
    EXPECT_EQ (rig.host.clicksOf ("zoomOutButton"), 2);
}

TEST (TestAutomatedAddon, BusyPausedAndWaitingStepsDoNotCount)
{
    Rig rig;

    // A busy render makes a step do nothing, and so does a pause.
    rig.host.busy = true;
    rig.step();
    rig.host.busy = false;
    rig.addon.paused = true;
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 0);
    // Neither skipped step filled the queue.
    EXPECT_TRUE (rig.addon.getActionQueue().empty());

    rig.addon.paused = false;
    rig.addon.waitSteps = 3;

    // Each step while waiting lowers waitSteps by one and runs no action.
    for (int expectedWait : { 2, 1, 0 })
    {
        rig.step();
        EXPECT_EQ (rig.addon.waitSteps, expectedWait);
        EXPECT_EQ (rig.addon.getActionCount(), 0);
    }

    // The first real step fills the queue with 21 codes and runs one, leaving 20.
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 1);
    EXPECT_EQ (rig.addon.getActionQueue().size(), 20u);
    EXPECT_EQ (rig.countLabel.getText(), "Testing Action Count : 1");

    // Without its labels (or without a registered host) a step does nothing.
    rig.addon.countLabel = nullptr;
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 1);
}

TEST (TestAutomatedAddon, CropAppliesOnTheNextStepWithoutCounting)
{
    Rig rig;

    // Codes 2, 2, 4, 3 first; the fifth is the crop.
    for (int i = 0; i < 5; ++i)
        rig.step();

    EXPECT_EQ (rig.addon.getActionCount(), 5);
    EXPECT_TRUE (rig.addon.isCropApplyPending());
    EXPECT_EQ (rig.host.clicksOf ("cropButton"), 1);
    EXPECT_EQ (rig.host.clicksOf ("applyButton"), 0);

    // The step after the crop clicks apply and leaves the count and the "Crop" label as they were.
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 5);
    EXPECT_FALSE (rig.addon.isCropApplyPending());
    EXPECT_EQ (rig.host.clicksOf ("applyButton"), 1);
    EXPECT_EQ (rig.actionLabel.getText(), "Crop");

    // Codes 12 and 13 around the next 4 are counted and change nothing.
    const int randomizedBefore = rig.host.randomized;
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 6);
    EXPECT_EQ (rig.host.randomized, randomizedBefore);
    rig.step();
    rig.step();
    EXPECT_EQ (rig.addon.getActionCount(), 8);
    EXPECT_EQ (rig.host.randomized, randomizedBefore + 1);

    // A crop whose panel never opens: the apply waits for it a bounded number of steps,
    // then gives up without a click, and still counts nothing.
    Rig closed;
    closed.host.cropPanelOpen = false;
    closed.addon.performAction (5);

    // A thousand steps without pumping messages still leave the apply pending.
    for (int i = 0; i < 1000; ++i)
        closed.addon.step();

    EXPECT_TRUE (closed.addon.isCropApplyPending());
    // The next step gives up the apply without clicking it.
    closed.step();
    EXPECT_FALSE (closed.addon.isCropApplyPending());
    EXPECT_EQ (closed.addon.getActionCount(), 0);
    EXPECT_EQ (closed.host.clicksOf ("applyButton"), 0);
}

TEST (TestAutomatedAddon, PresetClickNamesTheClickedThumbnail)
{
    Rig rig;

    // With the fixed seed, thirty preset clicks reach all three thumbnails, each named in the
    // label.
    for (int i = 0; i < 30; ++i)
    {
        rig.addon.performAction (2);
        pumpPendingMessages();

        const auto label = rig.actionLabel.getText();
        ASSERT_TRUE (label.startsWith ("Clicking Preset : ")) << label;
        EXPECT_EQ (label.fromFirstOccurrenceOf ("Clicking Preset : ", false, false), rig.host.lastClicked);
    }

    int total = 0, distinct = 0;
    for (auto name : { "Amber Dusk", "Cold Silver", "Tea Stain" })
    {
        total += rig.host.clicksOf (name);
        distinct += rig.host.clicksOf (name) > 0 ? 1 : 0;
    }
    EXPECT_EQ (total, 30);
    EXPECT_EQ (distinct, 3);

    // An empty list clicks nothing and names nothing.
    Rig empty;
    empty.host.thumbnails.clear();
    empty.actionLabel.setText ("before", juce::dontSendNotification);
    empty.addon.performAction (2);
    pumpPendingMessages();
    EXPECT_EQ (empty.actionLabel.getText(), "before");
}

TEST (TestAutomatedAddon, SliderMoveTakesTheFirstPagesSlidersFromTheLast)
{
    Rig rig;

    // Two rows each holding a slider, and a slider of the page's own.
    SxMainTabComponent page (false, false);
    juce::Component rowA, rowB;
    SxSliderBase a ("a"), b ("b"), own ("own");
    for (auto* s : { &a, &b, &own })
        s->setRange (0.0, 1.0, 0.0);
    a.setValue (0.5, juce::dontSendNotification);
    b.setValue (0.5, juce::dontSendNotification);
    own.setValue (0.5, juce::dontSendNotification);
    rowA.addAndMakeVisible (a);
    rowB.addAndMakeVisible (b);
    // Calls juce::Component's addAndMakeVisible so the rows and slider become plain children of
    // the page.
    page.juce::Component::addAndMakeVisible (rowA);
    page.juce::Component::addAndMakeVisible (rowB);
    page.juce::Component::addAndMakeVisible (own);

    // No page yet: nothing moves and nothing is named.
    rig.actionLabel.setText ("before", juce::dontSendNotification);
    rig.addon.performAction (6);
    EXPECT_EQ (rig.actionLabel.getText(), "before");

    rig.host.effect->page = &page;
    // The label's index counts back from the last slider: 0 is the page's own slider added last, 1
    // is row B's and 2 is row A's.
    std::map<int, SxSliderBase*> byIndex { { 0, &own }, { 1, &b }, { 2, &a } };

    for (int i = 0; i < 20; ++i)
    {
        std::map<SxSliderBase*, double> before { { &a, a.getValue() }, { &b, b.getValue() }, { &own, own.getValue() } };
        rig.addon.performAction (6);
        pumpPendingMessages();

        const auto label = rig.actionLabel.getText();
        ASSERT_TRUE (label.startsWith ("Moved Slider : ")) << label;
        const int index = label.getTrailingIntValue();
        ASSERT_TRUE (byIndex.count (index) == 1) << label;

        // Only the named slider may have moved.
        for (auto& [slider, value] : before)
        {
            if (slider != byIndex[index])
            {
                EXPECT_EQ (slider->getValue(), value);
            }
        }
    }

    // The random action moves sliders of the selected layer only: with none selected
    // it saves (clicks the save button) or does nothing.
    rig.addon.randomMode = true;
    const double ownBefore = own.getValue(), aBefore = a.getValue(), bBefore = b.getValue();

    for (int i = 0; i < 20; ++i)
        rig.step();

    pumpPendingMessages();
    EXPECT_EQ (own.getValue(), ownBefore);
    EXPECT_EQ (a.getValue(), aBefore);
    EXPECT_EQ (b.getValue(), bBefore);
    EXPECT_EQ (rig.addon.getActionCount(), 20);
    EXPECT_GT (rig.host.clicksOf ("savePhotoButton"), 0);
    EXPECT_LT (rig.host.clicksOf ("savePhotoButton"), 20);
    EXPECT_TRUE (rig.addon.getActionQueue().empty());

    // Selected, the layer's sliders move at random too.
    rig.host.manager.selectLayer (rig.host.effect, true);
    int moved = 0;

    for (int i = 0; i < 20; ++i)
    {
        const double sum = own.getValue() + a.getValue() + b.getValue();
        rig.step();
        moved += (own.getValue() + a.getValue() + b.getValue()) != sum ? 1 : 0;
    }

    EXPECT_GT (moved, 0);
    // The page is a local destroyed before the rig, so the layer must stop pointing at it.
    rig.host.effect->page = nullptr;
}
