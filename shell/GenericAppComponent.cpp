#include "GenericAppComponent.h"
#include "BatchRender.h"
#include "GenericApplication.h"
#include "GenericAppDocument.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/SxSpecialFolders.h"
#include "presets/PresetManager.h"
#include "platform/SxUrlLauncher.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxLookAndFeels.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <iostream>

namespace
{
    GenericAppComponent* instance = nullptr;

    const juce::String makerSite ("https://www.quorvant.com");
}

//==============================================================================
GenericAppComponent::GenericAppComponent()
{
    registerAsInstance();
    commands.registerWith (*this);
    addKeyListener (commands.getManager().getKeyMappings());
    setApplicationCommandManagerToWatch (&commands.getManager());
    mainLook = std::make_unique<SxMainLookAndFeel>();
    setLookAndFeel (mainLook.get());
    setOpaque (true);
    addMouseListener (this, true);
}

GenericAppComponent::~GenericAppComponent()
{
    // A worker of this component's still running is dropped; its completion message
    // finds no current render and does nothing.
    if (previewRenderer.abandon())
        renderBusy = false;

    if (fullSizeResult != nullptr)
        std::exchange (fullSizeResult, nullptr)->release();

    releaseEffectControls();
    stopTimer (repaintDocumentTimer);

    for (int id : { (int) hideEffectPanelTimer, (int) showEffectPanelTimer, (int) initialiseCompleteTimer,
                    (int) fitImageTimer, (int) presetPreviewTimer, (int) closePreferencesTimer })
        stopTimer (id);

    hideActivityOverlay();
    tooltipWindow.reset();
    removeMouseListener (this);

    // Children first (they may call back while going), then the layer stack: its
    // prototypes belong to the application and are only detached.
    deleteAllChildren();
    setLookAndFeel (nullptr);
    documentView = topBar = styleBrowser = effectPanel = nullptr;
    presetManager = nullptr;
    panTool = currentTool = nullptr;
    tools.clear();
    removeKeyListener (commands.getManager().getKeyMappings());
    setApplicationCommandManagerToWatch (nullptr);
    layerManager.reset();

    if (instance == this)
        instance = nullptr;

    if (SxAppHost::getInstance() == this)       SxAppHost::setInstance (nullptr);
    if (SxToolkitHost::getInstance() == this)   SxToolkitHost::setInstance (nullptr);
    if (LayerHost::getInstance() == this)       LayerHost::setInstance (nullptr);
    if (PresetBrowserHost::getInstance() == this)   PresetBrowserHost::setInstance (nullptr);
}

GenericAppComponent* GenericAppComponent::getInstance() noexcept
{
    return instance;
}

void GenericAppComponent::registerAsInstance()
{
    instance = this;
    SxAppHost::setInstance (this);
    SxToolkitHost::setInstance (this);
    LayerHost::setInstance (this);
    LayerControls::setInstance (&layerPanelControls);
    PresetBrowserHost::setInstance (this);
}

//==============================================================================
void GenericAppComponent::shutdown()
{
    // No preset-thumbnail worker runs in this application.
}

bool GenericAppComponent::shouldInstallFactoryPresets (bool hasUserPresets, int lastRunVersion,
                                                       int defaultPresetsVersion, int runningVersion)
{
    return DocumentSession::shouldInstallFactoryPresets (hasUserPresets, lastRunVersion, defaultPresetsVersion, runningVersion);
}

std::vector<Layer*> GenericAppComponent::getAllEffects() const
{
    std::vector<Layer*> styles;

    for (auto& group : effectGroups)
        styles.insert (styles.end(), group.effects.begin(), group.effects.end());

    return styles;
}

void GenericAppComponent::installFactoryPresets()
{
    // One line for the whole install, and a notice once the window is up.
    factoryPresetNotice = DocumentSession::installFactoryPresets (getAllEffects(), lastRunVersion,
                                                                  getDefaultPresetsVersion(), runningVersion);

    if (factoryPresetNotice.isNotEmpty())
        std::cerr << "Ostrelle: " << factoryPresetNotice << std::endl;
}

void GenericAppComponent::initialise()
{
    settings = std::make_unique<SxSettingsStore> (SxSpecialFolders::settingsFile (getApplicationName()));
    auto& user = settings->getUserSettings();

    useImageLocation = user.getBoolValue ("useImageLocation", true);
    lastRunVersion = user.getIntValue ("lastVersionNumber", 0);
    runningVersion = runningVersionNumber;
    user.setValue ("lastVersionNumber", runningVersion);

    layerManager = std::make_unique<LayerManager>();
    layerManager->callback = this;
    layerManager->setSingleEffectMode (! isLayerMode());

    registerEffects();

    auto* view = new GenericAppDocument();
    view->setComponentID ("documentView");
    view->setCurrentTool (currentTool);
    documentView = view;
    addAndMakeVisible (view);
    view->setBounds (30, 34, juce::jmax (0, getWidth() - 300), juce::jmax (0, getHeight() - 150));

    loadFromSettingsFile();

    // Data clearing (getClearDataVersion) never applies here: the answer is -1.

    if (isLayerMode())
        rebuildDefaultPresets (getDefaultPresetsVersion() != -1
                                && lastRunVersion < getDefaultPresetsVersion()
                                && lastRunVersion < runningVersion);
    else
        installFactoryPresets();

    setHostExchangePaths();
    readHostExchangeFiles();
}

void GenericAppComponent::initialiseComplete()
{
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();

    if (auto* parent = getParentComponent())
        parent->toFront (true);

    auto* user = getUserSettings();
    const bool browserOpened = user == nullptr || user->getBoolValue ("PresetManagerOpened", true);
    const bool panelOpened = user == nullptr || user->getBoolValue ("effectControlComponentOpened", true);

    if (browserOpened && presetManager != nullptr && ! isStyleBrowserOpen())
        presetManager->openBrowser();

    if (effectPanel != nullptr && ! isEffectPanelOpen() && panelOpened)
        windowLayout.openEffectPanel();

    // The batch says itself that the settings were reset.
    if (batchMode)
    {
        runCommandLineRender();
        juce::JUCEApplicationBase::quit();
        return;
    }

    tellSettingsReset();

    if (factoryPresetNotice.isNotEmpty() && isShowing())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Presets Not Installed",
                                                factoryPresetNotice);
}

void GenericAppComponent::tellSettingsReset()
{
    if (settings == nullptr || ! settings->wasReset() || settingsResetTold)
        return;

    settingsResetTold = true;
    new SxAlertComponent ("settingsResetAlert", "Settings Reset",
                          "Your settings file could not be read, so the settings were reset to their defaults. "
                            + BatchRender::describeKeptAsideSettings (*settings),
                          nullptr);
}

bool GenericAppComponent::confirmQuit()
{
    quitting = true;
    SxImageRgbaBytes::deleteDataFile ("origBeforeEdit.tmp");
    return true;
}

bool GenericAppComponent::isHost (int kind) const
{
    if (kind == 1)
        return hostType == 2 || hostType == 3 || hostType == 4 || hostType == 8 || hostType == 9 || hostType == 10;

    if (kind == 7)
        return hostType == 5 || hostType == 6;

    return hostType == kind;
}

bool GenericAppComponent::shouldShowRenderOverlay()
{
    if (suppressOverlayOnce)
    {
        suppressOverlayOnce = false;
        return false;
    }

    return true;
}

void GenericAppComponent::openImageWithChooser()
{
    auto chooser = std::make_shared<juce::FileChooser> ("Image Selection", juce::File(), "*.jpg;*.jpeg;*.png;*.tiff;*.tif");
    juce::Component::SafePointer<GenericAppComponent> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, chooser] (const juce::FileChooser& fc)
    {
        if (safe == nullptr)
            return;

        const auto result = fc.getResult();

        if (result.existsAsFile())
            safe->openImage (result, false);

        if (safe->useImageLocation)
            if (auto* user = safe->getUserSettings())
                user->setValue ("ImagePath", result.getFullPathName());
    });
}

void GenericAppComponent::showRenderedImage (SxImageRgbaBytes* image)
{
    if (auto* view = getDocument())
        view->setDocumentImage (image);

    viewCopyDuringRender.reset();
}

void GenericAppComponent::refreshUI()
{
    enableControls();
    repaint();

    enableStyleBrowser (true);

    repaintDocument();
}

void GenericAppComponent::deleteTooltipWindow()
{
    tooltipWindow.reset();
}

void GenericAppComponent::createTooltipWindow()
{
    auto* user = getUserSettings();

    if ((user == nullptr || user->getBoolValue ("showToolTips", true)) && tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        tooltipWindow->setMillisecondsBeforeTipAppears (800);
        tooltipWindow->setLookAndFeel (&getLookAndFeel());
    }
}

void GenericAppComponent::enableControls()
{
    if (workingImage == nullptr || exclusivePanelActive)
        return;

    controlsEnabled = true;
    windowLayout.setTopBarEnabled (true);
    enableStyleBrowser (true);
    if (toolTabController != nullptr)   toolTabController->setEnabled (true);
    menuItemsChanged();
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;
    windowLayout.setTopBarEnabled (false);
    enableStyleBrowser (false);
    if (toolTabController != nullptr)   toolTabController->setEnabled (false);
    menuItemsChanged();
}

void GenericAppComponent::quit()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void GenericAppComponent::buildUI()
{
    windowLayout.build();
}

//==============================================================================
void GenericAppComponent::enterModalOverlay (juce::Component* component, bool updates)
{
    backgroundUpdates = updates ? 1 : 0;

    if (component != nullptr)
        component->enterModalState (false, nullptr, false);

    disableControls();
}

void GenericAppComponent::exitModalOverlay (juce::Component* component)
{
    if (component != nullptr)
        component->exitModalState (1);

    if (juce::Component::getCurrentlyModalComponent() != nullptr)
    {
        backgroundUpdates = 0;
        return;
    }

    backgroundUpdates = 1;
    enableControls();
}

void GenericAppComponent::beginExclusivePanel (juce::Component* panel)
{
    disableControls();
    backgroundUpdates = 0;
    exclusivePanelActive = true;
    exclusivePanel = panel;

    if (usesToolStrip() && toolTabController != nullptr)
        toolTabController->setVisible (false);

    enableStyleBrowser (false);
}

void GenericAppComponent::endExclusivePanel()
{
    backgroundUpdates = 0;
    exclusivePanelActive = false;
    exclusivePanel = nullptr;
    enableControls();

    if (usesToolStrip() && toolTabController != nullptr)
        toolTabController->setVisible (true);

    enableStyleBrowser (true);
}

void GenericAppComponent::openProductsPage()
{
    openURL (makerSite + "/products.html");
}

bool GenericAppComponent::openURL (const juce::String& address)
{
    return SxUrlLauncher::openURL (address);
}

//==============================================================================
void GenericAppComponent::addEffectGroup (const juce::String& name, const juce::Image& icon)
{
    effectGroups.push_back ({ {}, name, icon });
    currentGroupIndex = (int) effectGroups.size() - 1;
}

void GenericAppComponent::addEffect (Layer* prototype)
{
    if (effectGroups.empty())
    {
        // The application's own icon, once the generated interface art carries it.
        addEffectGroup (getApplicationName(), juce::Image());
    }

    effectGroups[(size_t) currentGroupIndex].effects.push_back (prototype);
}

const GenericAppComponent::EffectGroup* GenericAppComponent::getCurrentEffectGroup() const
{
    if (currentGroupIndex < 0 || currentGroupIndex >= (int) effectGroups.size())
        return nullptr;

    return &effectGroups[(size_t) currentGroupIndex];
}

juce::String GenericAppComponent::getCurrentEffectGroupName() const
{
    const auto* group = getCurrentEffectGroup();
    return group != nullptr ? group->name : juce::String();
}

juce::Image GenericAppComponent::getCurrentEffectGroupIcon() const
{
    const auto* group = getCurrentEffectGroup();
    return group != nullptr ? group->icon : juce::Image();
}

//==============================================================================
void GenericAppComponent::showActivityOverlay (const juce::String& text, bool spinning, bool show)
{
    if (activityOverlay == nullptr)
    {
        activityOverlay = std::make_unique<SxActivityContainer>();

        if (! show)
            return;

        if (documentView != nullptr)
            documentView->addAndMakeVisible (activityOverlay.get());
    }

    if (show)
    {
        if (auto* parent = activityOverlay->getParentComponent())
            activityOverlay->setCentrePosition (parent->getWidth() / 2, parent->getHeight() / 2);

        activityOverlay->setMessage (text);
        activityOverlay->setSpinnerImage (! spinning);

        if (spinning)
            activityOverlay->startSpinner();
    }
}

void GenericAppComponent::hideActivityOverlay()
{
    if (activityOverlay == nullptr)
        return;

    if (auto* parent = activityOverlay->getParentComponent())
        parent->removeChildComponent (activityOverlay.get());

    activityOverlay.reset();
}

//==============================================================================
void GenericAppComponent::clearCurrentTool (SxTool* tool)
{
    if (currentTool == tool)
        currentTool = nullptr;
}

void GenericAppComponent::toolSelected (SxTool* tool)
{
    if (tool == currentTool)
        return;

    if (auto* layer = layerManager != nullptr ? layerManager->getSelectedLayer() : nullptr)
        if (! layer->allowToolChange (tool))
            return;

    auto* view = getDocument();

    if (currentTool != nullptr)
        currentTool->setSelected (false);

    currentTool = tool;

    if (view != nullptr)
        view->setCurrentTool (tool);

    if (tool != nullptr)
    {
        tool->setDocument (view);
        tool->setSelected (true);
    }
    else if (view != nullptr)
    {
        view->setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    repaintDocument();
}

void GenericAppComponent::showOriginal (bool show)
{
    auto* view = getDocument();

    if (view == nullptr)
        return;

    if (show)
        view->setDocumentImage (workingImage.get());
    else if (previewResult != nullptr || layerManager != nullptr)
        view->setDocumentImage (previewResult != nullptr ? previewResult : layerManager->render (nullptr, false, false));

    showingOriginal = show;
}

void GenericAppComponent::controlChanged (juce::Component* sender)
{
    // The crop controls come first once the crop panel exists.
    if (sender != nullptr)
        windowLayout.dispatch (sender);
}

void GenericAppComponent::buttonClicked (juce::Button* button)
{
    controlChanged (button);
}

void GenericAppComponent::repaintDocument()
{
    if (documentView != nullptr)
        documentView->repaint();
}

//==============================================================================
void GenericAppComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (120, 120, 120));
}

void GenericAppComponent::setCommandLineRender (const juce::File& input, const juce::File& output)
{
    batchMode = true;
    batchInput = input;
    batchOutput = output;
}
