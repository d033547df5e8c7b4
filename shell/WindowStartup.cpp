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

void GenericAppStartup::installFactoryPresets (GenericAppComponent& c)
{
    // One line for the whole install, and a notice once the window is up.
    c.factoryPresetNotice = DocumentSession::installFactoryPresets (c.getEffects().getAllEffects(), c.lastRunVersion,
                                                                  c.getDefaultPresetsVersion(), c.runningVersion);

    if (c.factoryPresetNotice.isNotEmpty())
        std::cerr << "Ostrelle: " << c.factoryPresetNotice << std::endl;
}

void GenericAppStartup::initialise (GenericAppComponent& c)
{
    c.settings = std::make_unique<SxSettingsStore> (SxSpecialFolders::settingsFile (c.getApplicationName()));
    auto& user = c.settings->getUserSettings();

    c.useImageLocation = user.getBoolValue ("useImageLocation", true);
    c.lastRunVersion = user.getIntValue ("lastVersionNumber", 0);
    c.runningVersion = GenericAppComponent::runningVersionNumber;
    user.setValue ("lastVersionNumber", c.runningVersion);

    c.session.layerManager = std::make_unique<LayerManager>();
    c.session.layerManager->callback = &c;
    c.session.layerManager->setSingleEffectMode (! c.isLayerMode());

    c.registerEffects();

    auto* view = new GenericAppDocument();
    view->setComponentID ("documentView");
    view->setCurrentTool (c.getCurrentTool());
    c.documentView = view;
    c.addAndMakeVisible (view);
    view->setBounds (30, 34, juce::jmax (0, c.getWidth() - 300), juce::jmax (0, c.getHeight() - 150));

    c.loadFromSettingsFile();

    // Data clearing: never here, where the answer is -1.
    if (c.getClearDataVersion() != -1 && c.lastRunVersion < c.getClearDataVersion())
        c.clearAppData();

    if (c.isLayerMode())
        c.rebuildDefaultPresets (c.getDefaultPresetsVersion() != -1
                                && c.lastRunVersion < c.getDefaultPresetsVersion()
                                && c.lastRunVersion < c.runningVersion);
    else
        installFactoryPresets (c);

    c.setHostExchangePaths();
    c.readHostExchangeFiles();
}

void GenericAppStartup::initialiseComplete (GenericAppComponent& c)
{
    c.setWantsKeyboardFocus (true);
    c.grabKeyboardFocus();

    if (auto* parent = c.getParentComponent())
        parent->toFront (true);

    auto* user = c.getUserSettings();
    const bool browserOpened = user == nullptr || user->getBoolValue ("PresetManagerOpened", true);
    const bool panelOpened = user == nullptr || user->getBoolValue ("effectControlComponentOpened", true);

    if (browserOpened && c.effects.browser != nullptr && ! c.getWindowLayout().isStyleBrowserOpen())
        c.effects.browser->openBrowser();

    if (c.getEffectPanel() != nullptr && ! c.getWindowLayout().isEffectPanelOpen() && panelOpened)
        c.windowLayout.openEffectPanel();

    tellSettingsReset (c);
    tellWriteFailuresInAlerts();

    if (c.factoryPresetNotice.isNotEmpty() && c.isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets Not Installed",
                                                c.factoryPresetNotice);
}

void GenericAppStartup::tellSettingsReset (GenericAppComponent& c)
{
    if (c.settings == nullptr || ! c.settings->wasReset() || c.settingsResetTold)
        return;

    c.settingsResetTold = true;
    new SxAlertComponent ("settingsResetAlert", "Settings Reset",
                          "Your settings file could not be read, so the settings were reset to their defaults. "
                            + BatchRender::describeKeptAsideSettings (*c.settings),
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
