/*
 * Runs the window's timer, controls and share parts against small recording hosts instead of a
 * main component, so each test compares the exact sequence of host calls. RecordingTimers derives
 * from GenericAppTimers itself and overrides its step hooks, so firing a timer id records what the
 * part stops and runs. RecordingControlsHost records the enable flags it is given and counts
 * command-state changes. RecordingShareHost answers with fixed names and addresses, serves every
 * callback interface itself, and notes each operation it is asked for.
 */
#include <gtest/gtest.h>

#include "shell/ShareFlows.h"
#include "shell/WindowControls.h"
#include "shell/WindowTimers.h"
#include "document/DocumentSession.h"

#include "core/images/SxImage.h"

#include <memory>
#include <string>
#include <vector>

// The window's parts run against their narrow hosts alone: these hosts write down
// what they are asked, with no main component and no display behind them.

namespace
{
    struct RecordingTimers  : GenericAppTimers
    {
        std::vector<std::string> calls;
        // Returned by rendersPresetPreviews and isQuietForPresetPreviews, and set per case in the
        // thumbnail test.
        bool previews = false, quiet = false;

        void note (std::string s)                               { calls.push_back (std::move (s)); }

        // Records the id and the delay, so a restarted preview timer shows up as "start <id> 100".
        void startTimedStep (int id, int ms) override           { note ("start " + std::to_string (id) + " " + std::to_string (ms)); }
        void stopTimedStep (int id) override                    { note ("stop " + std::to_string (id)); }
        void finishEffectPanelSlide (bool opened) override      { note (opened ? "slide open" : "slide closed"); }
        void applyChosenPreset() override                       { note ("apply preset"); }
        void reloadPresetList() override                        { note ("reload presets"); }
        void showSavePresetDialog() override                    { note ("name preset"); }
        void showSaveLayerPresetDialog() override               { note ("name layer preset"); }
        void closePreferences() override                        { note ("close preferences"); }
        void initialiseComplete() override                      { note ("initialise complete"); }
        void saveImage() override                               { note ("save image"); }
        // Reports success, so the part can go on as it would after a real save.
        bool saveProjectWithChooser (bool openPending) override { note (openPending ? "save project, open" : "save project"); return true; }
        // These two flags decide which of the three thumbnail cases the part takes.
        bool rendersPresetPreviews() const override             { return previews; }
        bool isQuietForPresetPreviews() override                { return quiet; }
        void startPresetPreviewThread() override                { note ("thumbnails"); }
        void fitDocumentToView() override                       { note ("fit"); }
        void loadHostImage() override                           { note ("host image"); }
        void repaintDocument() override                         { note ("repaint"); }
    };

    struct RecordingControlsHost  : GenericAppControls::Host
    {
        juce::Component window, toolStrip;
        // Null until a test creates it; the controls treat a null working image as having no
        // photograph.
        std::unique_ptr<SxImageRgbaBytes> working;
        bool toolStripShown = false, topBarEnabled = false, browserEnabled = false;
        int commandChanges = 0;

        juce::Component& getControlsWindow() override                       { return window; }
        juce::Component* getDocumentView() override                         { return nullptr; }
        // The tool strip exists only while toolStripShown is set; the const_cast is needed because
        // the method is const but returns a non-const pointer.
        juce::Component* getToolTabController() const noexcept override     { return toolStripShown ? const_cast<juce::Component*> (&toolStrip) : nullptr; }
        bool usesToolStrip() const override                                 { return toolStripShown; }
        SxImageRgbaBytes* getWorkingImage() const noexcept override         { return working.get(); }
        // Every setting reads back as its fallback, so no settings file is needed.
        bool getSettingBool (const juce::String&, bool fallback) override   { return fallback; }
        void repaintDocument() override                                     {}
        void setTopBarEnabled (bool on) override                            { topBarEnabled = on; }
        void setStyleBrowserEnabled (bool on) override                      { browserEnabled = on; }
        // Counted so the test can see that enabling reports exactly one change.
        void commandStatesChanged() override                                { ++commandChanges; }
    };

    struct RecordingShareHost  : GenericAppShare::Host,
                                 SxSendToAppHost,
                                 SxProShareDialogCallback,
                                 SxPopoverComboBoxCallback,
                                 SxControlChangedCallback
    {
        juce::Component window;
        std::vector<std::string> calls;
        bool projects = false, tips = false;

        void note (std::string s)                                           { calls.push_back (std::move (s)); }

        juce::Component& getShareWindow() override                          { return window; }
        // The host itself is the send-to host and every callback target, so this one object serves
        // all the share part's interfaces.
        SxSendToAppHost& getSendToHost() override                           { return *this; }
        SxProShareDialogCallback& getShareListCallback() override           { return *this; }
        SxPopoverComboBoxCallback& getPopoverCallback() override            { return *this; }
        SxControlChangedCallback& getCallOutCloseTarget() override          { return *this; }
        void createShareController() override                               { note ("share list"); }
        juce::String getApplicationName() const override                    { return "Tester"; }
        // No settings file exists behind this host.
        juce::PropertiesFile* getUserSettings() const noexcept override     { return nullptr; }
        // Only kind 0 counts as this host.
        bool isHost (int kind) const override                               { return kind == 0; }
        bool hasProjects() const override                                   { return projects; }
        bool hasProductTips() const override                                { return tips; }
        // This address appears both in the mail item and at the start of the support mail link.
        juce::String getSupportEmail() const override                       { return "help@example.com"; }
        juce::String getSocialPageURL() const override                      { return "social"; }
        juce::String getNewsletterPageURL() const override                  { return "newsletter"; }
        void showProductTips() override                                     { note ("tips"); }
        void openImageWithChooser() override                                { note ("open image"); }
        void openProjectWithChooser() override                              { note ("open project"); }
        void saveImage() override                                           { note ("save image"); }
        bool saveProjectWithChooser (bool) override                         { note ("save project"); return true; }
        void showSavePresetDialog() override                                { note ("name preset"); }
        void openInfoPage() override                                        { note ("info page"); }
        void openProductsPage() override                                    { note ("products page"); }
        // Only the part before "?" is recorded, so the mail link's query does not affect what the
        // test compares.
        bool openURL (const juce::String& address) override                 { note ("url " + address.upToFirstOccurrenceOf ("?", false, false).toStdString()); return true; }
        // Only the id is recorded; the delay is ignored.
        void startTimedStep (int id, int) override                          { note ("timer " + std::to_string (id)); }
        void enterModalOverlay (juce::Component*, bool) override            { note ("overlay"); }

        // The share list, popover and call-out callbacks go to the host itself.
        void shareItemChosen (int) override                                 {}
        // These callbacks do nothing; the tests only check the operations that are noted above.
        void closeShareDialog() override                                    {}
        void itemChosen (SxPopoverComboBox*, int) override                  {}
        void popoverClosed (SxPopoverComboBox*) override                    {}
        void controlChanged (juce::Component*) override                     {}
        juce::File getCurrentPhotographFile() override                      { return {}; }
        SxImageRgbaBytes* renderFullSizeForSend() override                  { return nullptr; }
        juce::String writeImageForSend (SxImageRgbaBytes*, const juce::File&) override  { return {}; }
        void showSendOverlay (const juce::String&) override                 {}
        void hideSendOverlay() override                                     {}
        void enterSendOverlay (juce::Component*) override                   {}
        void exitSendOverlay (juce::Component*) override                    {}
        void reportSendError (const juce::String&, const juce::String&) override {}
    };
}

TEST (PartHosts, EachTimerStopsItselfAndRunsItsStep)
{
    using T = GenericAppTimers;
    // Each timer id is paired with the step it should run once it has stopped.
    const struct { int id; const char* step; } cases[] = {
        { T::hideEffectPanelTimer, "slide closed" },        { T::showEffectPanelTimer, "slide open" },
        { T::applyPresetTimer, "apply preset" },            { T::rebuildPresetsTimer, "reload presets" },
        { T::savePresetDialogTimer, "name preset" },        { T::saveLayerPresetDialogTimer, "name layer preset" },
        { T::closePreferencesTimer, "close preferences" },  { T::initialiseCompleteTimer, "initialise complete" },
        { T::saveImageTimer, "save image" },                { T::saveProjectTimer, "save project" },
        { T::fitImageTimer, "fit" },                        { T::hostImageTimer, "host image" },
        { T::repaintDocumentTimer, "repaint" },
    };

    // A fresh host for each case, so calls holds what one fire produced and nothing more.
    for (auto& c : cases)
    {
        RecordingTimers timers;
        timers.fire (c.id);
        // The timer's own stop is recorded before its step, in that order.
        EXPECT_EQ (timers.calls, (std::vector<std::string> { "stop " + std::to_string (c.id), c.step })) << c.id;
    }

    RecordingTimers host;
    // hostPresetTimer only stops itself, and the expectation writes its id as the number 304.
    host.fire (T::hostPresetTimer);
    EXPECT_EQ (host.calls, std::vector<std::string> { "stop 304" });
}

TEST (PartHosts, PresetThumbnailsWaitForAQuietWindow)
{
    const auto stop = "stop " + std::to_string (GenericAppTimers::presetPreviewTimer);
    const auto again = "start " + std::to_string (GenericAppTimers::presetPreviewTimer) + " 100";
    // Without previews the timer only stops. With previews but no quiet window it restarts after
    // 100 ms. With both, it starts the thumbnail thread.
    const struct { bool previews, quiet; std::vector<std::string> expected; } cases[] = {
        { false, true,  { stop } },
        { true,  false, { stop, again } },
        { true,  true,  { stop, "thumbnails" } },
    };

    for (auto& c : cases)
    {
        RecordingTimers timers;
        timers.previews = c.previews;
        timers.quiet = c.quiet;
        timers.fire (GenericAppTimers::presetPreviewTimer);
        // On failure, prints the flags of the failing case.
        EXPECT_EQ (timers.calls, c.expected) << c.previews << c.quiet;
    }
}

TEST (PartHosts, ControlsSwitchTheWindowsGroupsThroughTheirHost)
{
    RecordingControlsHost host;
    GenericAppControls controls (host);

    // Without a photograph the controls stay off.
    controls.enable();
    EXPECT_FALSE (controls.areEnabled());
    EXPECT_FALSE (host.topBarEnabled);

    // A 4 x 4 working image counts as a photograph, so enable turns on the top bar and the browser
    // and reports one command change.
    host.working.reset (new SxImageRgbaBytes (4, 4));
    controls.enable();
    EXPECT_TRUE (controls.areEnabled());
    EXPECT_TRUE (host.topBarEnabled);
    EXPECT_TRUE (host.browserEnabled);
    EXPECT_EQ (host.commandChanges, 1);

    // An exclusive panel takes the tool strip and the browser away until it ends.
    host.toolStripShown = true;
    // The strip is made visible first so the test can see the panel hide it.
    host.toolStrip.setVisible (true);
    // A null panel is accepted, and beginning it still disables the controls, hides the strip and
    // turns the browser off.
    controls.beginExclusivePanel (nullptr);
    EXPECT_FALSE (controls.areEnabled());
    EXPECT_FALSE (host.toolStrip.isVisible());
    EXPECT_FALSE (host.browserEnabled);

    // Enabling while an exclusive panel is open has no effect.
    controls.enable();
    EXPECT_FALSE (controls.areEnabled());

    // Ending the panel restores the enabled state, the strip's visibility and enablement, and the
    // browser.
    controls.endExclusivePanel();
    EXPECT_TRUE (controls.areEnabled());
    EXPECT_TRUE (host.toolStrip.isVisible());
    EXPECT_TRUE (host.browserEnabled);
    EXPECT_TRUE (host.toolStrip.isEnabled());
}

TEST (PartHosts, ShareListItemsAndButtonsReachTheirHost)
{
    DocumentSession session;
    RecordingShareHost host;
    // The share part takes the document session and reaches the window only through host.
    GenericAppShare share (session, host);

    // Each numbered item of the share list is one operation of the window; 3 is an
    // empty hook and a send-to number without a controller does nothing.
    const std::pair<int, const char*> items[] = {
        { 0, "save image" }, { 1, "save project" }, { 2, "name preset" }, { 4, "info page" },
        { 5, "products page" }, { 8, "url social" }, { 9, "url newsletter" }, { 10, "url mailto:help@example.com" },
    };

    // Clears the record before each item, so calls holds only that item's operation.
    for (auto& [id, call] : items)
    {
        host.calls.clear();
        share.itemChosen (id);
        EXPECT_EQ (host.calls, std::vector<std::string> { call }) << id;
    }

    // Item 3 and item 150 record nothing.
    for (int id : { 3, 150 })
    {
        host.calls.clear();
        share.itemChosen (id);
        EXPECT_TRUE (host.calls.empty()) << id;
    }

    // The mail link names the application and the support address.
    EXPECT_TRUE (share.getSupportMailLink().startsWith ("mailto:help@example.com?Subject=Request%20For%20Service%20:%20Tester"));

    // The product tips button is the share part's only when the product has tips.
    juce::Component info;
    // dispatch recognises the button by its component ID, not by the object.
    info.setComponentID ("infoButton");
    host.calls.clear();
    // While the host has no tips, dispatch declines the button and records nothing.
    EXPECT_FALSE (share.dispatch (&info));
    host.tips = true;
    EXPECT_TRUE (share.dispatch (&info));
    EXPECT_EQ (host.calls, std::vector<std::string> { "tips" });
}
