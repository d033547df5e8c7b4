/*
 * Runs the real main component in a desktop window and drives it with the automated test addon for
 * a set number of actions, printing each action and the totals. DrivenComponent answers save
 * requests with fresh files in a scratch folder and can shrink the preview. DrivenHost registers
 * itself as the addon's static host and forwards each query to the component. LoggingAddon
 * remembers the last action code for printing, and Driver, a timer, steps the addon once per tick
 * and records when progress was last made. runUiDrive parses the arguments, waits for startup and
 * the first render by pumping the message loop, drives until the step count is reached or nothing
 * moves for a minute, then tears down in order: host instance, modal components, component,
 * window.
 */
#include "SxToolMainWindow.h"

#include "drawing/addons/TestAutomatedAddon.h"
#include "core/util/SxRandom.h"
#include "presets/PresetImageList.h"
#include "presets/PresetManager.h"
#include "shell/CropController.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxUiImages.h"

#include <iostream>

namespace sxtool
{
    /** Keeps X errors from ending the process (defined at the end of this file, after
        the X headers). */
    void tolerateXErrors();

    namespace
    {
        /** The application's main component, with the save chooser answering a new file
            in the scratch home, so a save runs unattended all the way to the written file.
            A working-image side other than the product's (0) makes every preview render
            cheaper while every path stays the same. */
        class DrivenComponent  : public OstrelleAppComponent
        {
        public:
            // A side of 0 keeps the product's own preview bounds; any other side replaces them.
            DrivenComponent (juce::File folder, int side)  : saveFolder (std::move (folder)), workingSide (side) {}

            // The bounds' edges are inclusive: a side of N pixels ends at N - 1.
            juce::Rectangle<int> getPreviewBounds() const override
            {
                // With --working-size 512 this returns (0, 0, 511, 511), a 512-pixel square by the
                // inclusive-edge convention.
                return workingSide > 0 ? juce::Rectangle<int> (0, 0, workingSide - 1, workingSide - 1)
                                       : OstrelleAppComponent::getPreviewBounds();
            }

            juce::File chooseSaveFile (const juce::File&) override
            {
                // Counts every request to choose a file, printed as "saves" at the end.
                ++saves;
                // A fresh numbered name each time (no brackets around the number), so repeated
                // saves never overwrite each other.
                return saveFolder.getNonexistentChildFile ("saved", ".jpg", false);
            }

            bool isRenderBusy() const noexcept      { return renderBusy; }

            int saves = 0;

        private:
            juce::File saveFolder;
            const int workingSide;
        };

        /** The main component as the automated test addon reaches it. */
        class DrivenHost  : public TestAutomatedAddonHost
        {
        public:
            // Registers itself as the one host the addon reaches; the destructor clears it, and
            // runUiDrive also clears it explicitly before destroying the component.
            explicit DrivenHost (DrivenComponent& c)  : component (c)   { setInstance (this); }
            ~DrivenHost() override                                      { setInstance (nullptr); }

            bool isRenderBusy() override                                { return component.isRenderBusy(); }
            juce::ApplicationCommandTarget* getCommandTarget() override { return &component; }
            void randomizeEffect() override                             { component.randomizeEffect(); }
            LayerManager* getLayerManager() override                    { return component.getLayerManager(); }
            void undo() override                                        { component.undo(); }
            void redo() override                                        { component.redo(); }

            juce::Button* findTopBarButton (const juce::String& id) override
            {
                auto& c = component;

                // Searches this fixed set of top-bar buttons by component ID and returns the first
                // match; unset buttons are skipped, and no match gives nullptr.
                for (auto* b : { c.openButton, c.saveButton, c.zoomInButton, c.undoButton, c.cropButton, c.zoomOutButton,
                                 c.redoButton, c.originalButton, c.infoButton, c.productsButton, c.randomizeButton,
                                 c.randomizeEffectButton })
                    if (b != nullptr && b->getComponentID() == id)
                        return b;

                return nullptr;
            }

            std::vector<PresetThumbnail> getPresetThumbnails() override
            {
                std::vector<PresetThumbnail> thumbnails;

                // Each level may be absent, in which case the addon gets an empty list.
                if (auto* browser = component.getPresetManager())
                    if (auto* list = browser->getPresetList())
                        for (auto* button : list->getButtons())
                            thumbnails.push_back ({ button, button->presetFile });

                return thumbnails;
            }

            juce::Button* getCropApplyButton() override
            {
                // Null when no crop panel exists, or when its "applyButton" child is not a button,
                // since dynamic_cast then fails.
                if (auto* panel = component.getCrop().getPanel())
                    return dynamic_cast<juce::Button*> (panel->findChildWithID ("applyButton"));

                return nullptr;
            }

        private:
            DrivenComponent& component;
        };

        /** The addon with a log: each counted action prints its code and the name it
            showed (codes that name nothing print the code alone). */
        struct LoggingAddon  : public TestAutomatedAddon
        {
            void runAction (int code) override
            {
                // Kept so Driver can print the code; the label is cleared first so an action that
                // names nothing does not print the previous name.
                lastCode = code;

                if (actionLabel != nullptr)
                    actionLabel->setText ({}, juce::dontSendNotification);

                TestAutomatedAddon::runAction (code);
            }

            void performRandomAction() override
            {
                // -1 marks a random action until a call to runAction, if one follows, records the
                // chosen code.
                lastCode = -1;

                if (actionLabel != nullptr)
                    actionLabel->setText ({}, juce::dontSendNotification);

                TestAutomatedAddon::performRandomAction();
            }

            /** Codes appended to the fixed list (--extra), e.g. the zoom codes it lacks. */
            std::vector<int> getExtraActions() override     { return extra; }

            int lastCode = -1;
            std::vector<int> extra;
        };

        /** Steps the addon from a timer, one step per tick, and prints what each step
            did. A step never runs inside another (the save's activity window runs a
            modal loop in which the timer keeps ticking). */
        struct Driver  : public juce::Timer
        {
            Driver (LoggingAddon& a, int total)  : addon (a), steps (total) {}

            void timerCallback() override
            {
                // A tick during a step or after the target is simply dropped, so no step runs past
                // the requested count.
                if (insideStep || finished())
                    return;

                // These values are taken before the step so that afterwards the code can tell an
                // action from a finished crop apply from a step that only waited.
                const int before = addon.getActionCount();
                const bool cropPending = addon.isCropApplyPending();
                const int waiting = addon.waitSteps;

                insideStep = true;
                addon.step();
                insideStep = false;

                // A counted action prints count, code and label; for example, count 3 with code 5
                // and an empty label prints "3 5".
                if (addon.getActionCount() != before)
                {
                    const auto label = addon.actionLabel->getText();
                    print ("action", juce::String (addon.getActionCount()) + " " + juce::String (addon.lastCode)
                                       + (label.isNotEmpty() ? " " + label : juce::String()));
                    // Flushed at once so progress is visible live even when output goes to a pipe.
                    std::cout << std::flush;
                    // Resetting this feeds the one-minute stall check in runUiDrive.
                    lastProgress = juce::Time::getMillisecondCounter();
                }
                else if (cropPending && ! addon.isCropApplyPending() && waiting == addon.waitSteps)
                {
                    print ("crop-apply", juce::String (addon.getActionCount()));
                    std::cout << std::flush;
                    lastProgress = juce::Time::getMillisecondCounter();
                }
            }

            // Finished once the addon's action count reaches the requested steps.
            bool finished() const noexcept    { return addon.getActionCount() >= steps; }

            LoggingAddon& addon;
            const int steps;
            bool insideStep = false;
            // Starts at construction, so the stall check measures from when the driver is made
            // until its first progress.
            juce::uint32 lastProgress = juce::Time::getMillisecondCounter();
        };

        void pump (int ms)
        {
            // Runs the message loop for up to the given milliseconds, letting timers, paints and
            // renders proceed.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        }

        template <typename Condition>
        bool pumpUntil (Condition condition, int maxMs)
        {
            // The condition is checked before each 20 ms pump; false means the deadline passed.
            // The calls here ignore the result and carry on.
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;

            while (! condition())
            {
                if (juce::Time::getMillisecondCounter() > end)
                    return false;

                pump (20);
            }

            return true;
        }

        int runUiDrive (const Args& a)
        {
            juce::int64 seed = 0;
            int steps = 0, interval = 20, workingSide = 0;
            bool random = false;
            juce::String input;
            std::vector<int> extra;

            for (size_t i = 0; i < a.size(); ++i)
            {
                // A flag with no value after it falls through to the last branches, so a trailing
                // "--seed" fails with the usage.
                const bool hasValue = i + 1 < a.size();

                if (a[i] == "--seed" && hasValue)           { if (! parseInt64 (a[++i], seed)) return fail ("--seed must be a whole number"); }
                else if (a[i] == "--steps" && hasValue)     { if (! parseInt (a[++i], steps) || steps < 1 || steps > 100000) return fail ("--steps must be 1..100000"); }
                else if (a[i] == "--interval" && hasValue)  { if (! parseInt (a[++i], interval) || interval < 1 || interval > 10000) return fail ("--interval must be 1..10000 ms"); }
                else if (a[i] == "--working-size" && hasValue)  { if (! parseInt (a[++i], workingSide) || workingSide < 64 || workingSide > 4096) return fail ("--working-size must be 64..4096"); }
                else if (a[i] == "--extra" && hasValue)
                {
                    // "--extra 3, 7" splits at commas and trims each part, giving codes 3 and 7;
                    // any part that is not an integer fails.
                    for (auto& part : juce::StringArray::fromTokens (a[++i], ",", {}))
                    {
                        int code = 0;

                        if (! parseInt (part.trim(), code))
                            return fail ("--extra takes action codes separated by commas");

                        extra.push_back (code);
                    }
                }
                else if (a[i] == "--random")                { random = true; }
                else if (a[i].startsWith ("--") || input.isNotEmpty())
                    return fail ("usage: ui-drive --seed N --steps K [--random] [--extra C,C...] [--interval MS] [--working-size N] IN.jpg");
                else
                    input = a[i];
            }

            // steps stays 0 when --steps is missing, so that case fails here.
            if (input.isEmpty() || steps < 1)
                return fail ("usage: ui-drive --seed N --steps K [--random] [--extra C,C...] [--interval MS] [--working-size N] IN.jpg");

            const auto photo = juce::File::getCurrentWorkingDirectory().getChildFile (input);

            if (! photo.existsAsFile())
                return fail ("cannot read '" + input + "'");

            // Checked before any window is made, since nothing below can run without a display.
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
                return fail ("ui-drive needs a display (run it under a virtual one, e.g. xvfb-run -a)");

            // The handler is installed before the first window exists, so errors raised while
            // creating it are already covered.
            tolerateXErrors();
            ScratchHome home;
            seedRandomFloat (seed);
            SxUiImages::useResourceStore();

            // The real main component in a window on the desktop, started as the
            // application starts it.
            juce::Component window;
            window.setOpaque (true);
            window.setSize (1024, 663);
            window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);

            // The same sequence in which the application starts it: initialise, build the UI,
            // attach and size it, then mark initialisation complete.
            auto component = std::make_unique<DrivenComponent> (home.folder, workingSide);
            component->initialise();
            component->buildUI();
            window.addAndMakeVisible (*component);
            component->setBounds (window.getLocalBounds());
            component->initialiseComplete();
            DrivenHost host (*component);

            // Waits up to 5 s for the startup timers and the effect-panel slide to end before the
            // photo is opened.
            pumpUntil ([&] { return ! component->isTimerRunning (GenericAppComponent::initialiseCompleteTimer)
                                      && ! component->isTimerRunning (GenericAppComponent::showEffectPanelTimer)
                                      && ! component->getWindowLayout().isEffectPanelSliding(); }, 5000);

            // Any open failure is reported with the documents' own last error.
            if (! component->getDocuments().open (photo, false))
                return fail ("cannot open '" + input + "': " + component->getDocuments().getLastError());

            // Waits up to a minute for the photo's first render.
            pumpUntil ([&] { return ! component->isRenderRunning(); }, 60000);

            if (auto* browser = component->getPresetManager())
                browser->openBrowser();

            pump (300);

            print ("image", photo.getFileName());
            print ("seed", juce::String (seed));
            print ("mode", random ? "random" : "queue");

            if (auto* working = component->getWorkingImage())
                print ("working", juce::String (working->width) + "x" + juce::String (working->height));

            std::cout << std::flush;

            // Off-screen labels into which the addon writes its count and the name of each action;
            // Driver and the final "label" line read them.
            juce::Label countLabel, actionLabel;
            LoggingAddon addon;
            addon.countLabel = &countLabel;
            addon.actionLabel = &actionLabel;
            addon.randomMode = random;
            addon.extra = extra;
            addon.start();

            const auto started = juce::Time::getMillisecondCounter();
            // The baseline, so "renders" counts only renders completed while driving.
            const int renderCountBefore = component->getCompletedRenderCount();
            Driver driver (addon, steps);
            driver.startTimer (interval);

            // A run that stops moving for a minute (a window left open that blocks every
            // action) is a fault, not a wait.
            bool stuck = false;

            // A step happens on the driver's timer while this loop pumps; a minute without any
            // action or crop apply marks the run as stuck.
            while (! driver.finished())
            {
                pump (50);

                if (juce::Time::getMillisecondCounter() - driver.lastProgress > 60000)
                {
                    stuck = true;
                    break;
                }
            }

            // Stopped before settling, so no new action starts while the last renders finish.
            driver.stopTimer();

            // Let the last clicks arrive and their renders end before the window goes.
            pump (300);
            pumpUntil ([&] { return ! component->isRenderRunning(); }, 60000);
            pump (200);

            // Read before teardown, while the component still exists.
            const auto error = component->getDocuments().getLastError();
            print ("actions", juce::String (addon.getActionCount()));
            print ("renders", juce::String (component->getCompletedRenderCount() - renderCountBefore));
            print ("saves", juce::String (component->saves));
            print ("label", countLabel.getText());
            print ("ms", juce::String (juce::Time::getMillisecondCounter() - started));

            if (error.isNotEmpty())
                print ("error", error);

            TestAutomatedAddonHost::setInstance (nullptr);     // the component goes first
            // Modal windows are closed before the component is removed, so no modal loop outlives
            // it.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pump (100);
            window.removeChildComponent (component.get());
            component.reset();
            window.removeFromDesktop();
            pump (100);

            // The stuck and error results are returned only after teardown, so the window is
            // closed either way.
            if (stuck)
                return fail ("the run stopped moving after " + juce::String (addon.getActionCount()) + " actions");

            if (error.isNotEmpty())
                return fail ("the run reported an error: " + error);

            return 0;
        }

        static SxToolCommand uiDriveCommand ("ui-drive", "ui-drive --seed N --steps K [--random] [--extra C,C...] [--interval MS] [--working-size N] IN.jpg", runUiDrive);
    }
}

// Last: the X headers define macros that clash with the framework's names.
#include <X11/Xlib.h>

namespace sxtool
{
    namespace
    {
        // Returning 0 ignores every X error and lets the process continue.
        int ignoreXError (Display*, XErrorEvent*)   { return 0; }
    }

    void tolerateXErrors()
    {
        // The framework installs a forgiving handler only inside an application object;
        // without it a bare virtual display (no window manager, so some window-manager
        // atoms do not exist) makes Xlib's default handler end the process.
        XSetErrorHandler (ignoreXError);
    }
}
