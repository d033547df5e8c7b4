#include "WindowStartup.h"
#include "document/BatchRender.h"
#include "GenericAppComponent.h"
#include "DocumentView.h"

#include "layers/LayerManager.h"
#include "platform/SxSpecialFolders.h"
#include "presets/PresetManager.h"
#include "core/storage/SxWriteErrors.h"
#include "toolkit/base/SxAlerts.h"

#include <iostream>

GenericAppStartup::GenericAppStartup (GenericAppComponent& component, Host& h) noexcept
    : c (component), host (h), runningVersion (GenericAppComponent::runningVersionNumber)
{
}

void GenericAppStartup::installFactoryPresets()
{
    // One line for the whole install, and a notice once the window is up.
    factoryPresetNotice = DocumentSession::installFactoryPresets (c.getEffects().getAllEffects(), lastRunVersion,
                                                                  c.getDefaultPresetsVersion(), runningVersion);

    if (factoryPresetNotice.isNotEmpty())
        std::cerr << "Ostrelle: " << factoryPresetNotice << std::endl;
}

void GenericAppStartup::initialise()
{
    host.adoptSettingsStore (std::make_unique<SxSettingsStore> (SxSpecialFolders::settingsFile (c.getApplicationName())));
    auto& user = *c.getUserSettings();

    c.setUseImageLocation (user.getBoolValue ("useImageLocation", true));
    lastRunVersion = user.getIntValue ("lastVersionNumber", 0);
    runningVersion = GenericAppComponent::runningVersionNumber;
    user.setValue ("lastVersionNumber", runningVersion);

    c.getSession().layerManager = std::make_unique<LayerManager>();
    c.getSession().layerManager->callback = &c;
    c.getSession().layerManager->setSingleEffectMode (! c.isLayerMode());

    c.registerEffects();

    auto* view = host.makeDocumentView();
    view->setComponentID ("documentView");
    view->setCurrentTool (c.getCurrentTool());
    c.addAndMakeVisible (view);
    view->setBounds (30, 34, juce::jmax (0, c.getWidth() - 300), juce::jmax (0, c.getHeight() - 150));

    c.loadFromSettingsFile();

    // Data clearing: never here, where the answer is -1.
    if (c.getClearDataVersion() != -1 && lastRunVersion < c.getClearDataVersion())
        c.clearAppData();

    if (c.isLayerMode())
        c.rebuildDefaultPresets (c.getDefaultPresetsVersion() != -1
                                && lastRunVersion < c.getDefaultPresetsVersion()
                                && lastRunVersion < runningVersion);
    else
        installFactoryPresets();

    c.setHostExchangePaths();
    c.readHostExchangeFiles();
}

void GenericAppStartup::initialiseComplete()
{
    c.setWantsKeyboardFocus (true);
    c.grabKeyboardFocus();

    if (auto* parent = c.getParentComponent())
        parent->toFront (true);

    auto* user = c.getUserSettings();
    const bool browserOpened = user == nullptr || user->getBoolValue ("PresetManagerOpened", true);
    const bool panelOpened = user == nullptr || user->getBoolValue ("effectControlComponentOpened", true);

    if (browserOpened && c.getEffects().browser != nullptr && ! c.getWindowLayout().isStyleBrowserOpen())
        c.getEffects().browser->openBrowser();

    if (c.getEffectPanel() != nullptr && ! c.getWindowLayout().isEffectPanelOpen() && panelOpened)
        c.getWindowLayout().openEffectPanel();

    tellSettingsReset();
    tellWriteFailuresInAlerts();

    if (factoryPresetNotice.isNotEmpty() && c.isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets Not Installed",
                                                factoryPresetNotice);
}

void GenericAppStartup::tellSettingsReset()
{
    auto* settings = c.getSettingsStore();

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
    SxWriteErrors::setUnattendedFailureTeller ([] (const juce::String& message)
    {
        juce::MessageManager::callAsync ([message]
        {
            new SxAlertComponent ("writeFailedAlert", "Could Not Save", message, nullptr);
        });
    });
}
