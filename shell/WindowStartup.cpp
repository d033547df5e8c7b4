/*
 * Starts the window in two phases. initialise() creates the settings store, swaps the stored
 * last-run version for the running one, builds the layer manager and document view, and installs
 * or rebuilds presets. initialiseComplete() then focuses the window, reopens the style browser and
 * effect panel as last saved, and shows pending notices. The factory-preset notice is kept between
 * the phases, so initialise() must run first for it to reach the alert.
 */
#include "WindowStartup.h"
#include "document/BatchRender.h"
#include "document/DocumentSession.h"
#include "document/SxSettingsStore.h"
#include "core/util/ColorHistory.h"
#include "DocumentView.h"

#include "layers/LayerManager.h"
#include "platform/SxSpecialFolders.h"
#include "presets/PresetManager.h"
#include "core/storage/SxWriteErrors.h"
#include "toolkit/base/SxAlerts.h"

#include <iostream>

GenericAppStartup::GenericAppStartup (DocumentSession& s, Host& h, Product& p) noexcept
    : session (s), host (h), product (p), runningVersion (runningVersionNumber)
{
}

void GenericAppStartup::installFactoryPresets()
{
    // One line for the whole install, and a notice once the window is up.
    factoryPresetNotice = DocumentSession::installFactoryPresets (host.getAllStyles(), lastRunVersion,
                                                                  product.getDefaultPresetsVersion(), runningVersion);

    // A non-empty notice goes to standard error now and becomes a "Presets Not Installed" alert
    // once the window is showing.
    if (factoryPresetNotice.isNotEmpty())
        std::cerr << "Ostrelle: " << factoryPresetNotice << std::endl;
}

void GenericAppStartup::initialise()
{
    host.adoptSettingsStore (std::make_unique<SxSettingsStore> (SxSpecialFolders::settingsFile (product.getApplicationName())));
    auto& user = *host.getUserSettings();

    host.setUseImageLocation (user.getBoolValue ("useImageLocation", true));
    // Read before the overwrite below, so lastRunVersion holds the previous run's number (0 on a
    // first run) and the version checks further down can compare it.
    lastRunVersion = user.getIntValue ("lastVersionNumber", 0);
    runningVersion = runningVersionNumber;
    user.setValue ("lastVersionNumber", runningVersion);

    session.layerManager = std::make_unique<LayerManager>();
    session.layerManager->callback = &host.getLayerManagerCallback();
    // Without layer mode the layer stack is limited to a single effect.
    session.layerManager->setSingleEffectMode (! product.isLayerMode());

    product.registerEffects();

    auto& window = host.getStartupWindow();
    auto* view = host.makeDocumentView();
    view->setComponentID ("documentView");
    view->setCurrentTool (host.getCurrentTool());
    window.addAndMakeVisible (view);
    // The view's size is kept non-negative. For example, a 1000×800 window gives a 700×650 view at
    // (30, 34), and a window narrower than 300 gives width 0.
    view->setBounds (30, 34, juce::jmax (0, window.getWidth() - 300), juce::jmax (0, window.getHeight() - 150));

    host.getColorHistory()->loadFromSettingsFile();

    // Data clearing: never here, where the answer is -1.
    if (product.getClearDataVersion() != -1 && lastRunVersion < product.getClearDataVersion())
        product.clearAppData();

    // Rebuilds only when a defaults version is set and the last run is older than both it and this
    // run. For example, last 3, defaults 5, running 6 gives true.
    if (product.isLayerMode())
        product.rebuildDefaultPresets (product.getDefaultPresetsVersion() != -1
                                       && lastRunVersion < product.getDefaultPresetsVersion()
                                       && lastRunVersion < runningVersion);
    else
        installFactoryPresets();

    product.setHostExchangePaths();
    product.readHostExchangeFiles();
}

void GenericAppStartup::initialiseComplete()
{
    auto& window = host.getStartupWindow();
    window.setWantsKeyboardFocus (true);
    window.grabKeyboardFocus();

    if (auto* parent = window.getParentComponent())
        parent->toFront (true);

    auto* user = host.getUserSettings();
    // With no user settings, or a missing key, both panels open by default.
    const bool browserOpened = user == nullptr || user->getBoolValue ("PresetManagerOpened", true);
    const bool panelOpened = user == nullptr || user->getBoolValue ("effectControlComponentOpened", true);

    if (browserOpened && host.getPresetManager() != nullptr && ! host.isStyleBrowserOpen())
        host.getPresetManager()->openBrowser();

    if (host.getEffectPanel() != nullptr && ! host.isEffectPanelOpen() && panelOpened)
        host.openEffectPanel();

    tellSettingsReset();
    tellWriteFailuresInAlerts();

    if (factoryPresetNotice.isNotEmpty() && window.isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets Not Installed",
                                                factoryPresetNotice);
}

void GenericAppStartup::tellSettingsReset()
{
    auto* settings = host.getSettingsStore();

    // settingsResetTold limits the alert to once per startup object.
    if (settings == nullptr || ! settings->wasReset() || settingsResetTold)
        return;

    settingsResetTold = true;
    new SxAlertComponent ("settingsResetAlert", "Settings Reset",
                          "Your settings file could not be read, so the settings were reset to their defaults. "
                            + BatchRender::describeKeptAsideSettings (*settings),
                          nullptr);
}


void GenericAppStartup::tellWriteFailuresInAlerts()
{
    // The teller posts each message to the message thread, so the alert is built there whichever
    // thread reports the failure.
    SxWriteErrors::setUnattendedFailureTeller ([] (const juce::String& message)
    {
        juce::MessageManager::callAsync ([message]
        {
            new SxAlertComponent ("writeFailedAlert", "Could Not Save", message, nullptr);
        });
    });
}
