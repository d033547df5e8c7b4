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

    /** A flat, labelled button of the plain top bar. */
    juce::TextButton* makeTopBarButton (juce::Component& parent, const juce::String& text,
                                        const juce::String& id, juce::Button::Listener& listener)
    {
        auto* button = new juce::TextButton (text);
        button->setComponentID (id);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (85, 85, 85));
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->setColour (juce::ComboBox::outlineColourId, juce::Colour (40, 40, 40));
        button->addListener (&listener);
        parent.addAndMakeVisible (button);
        return button;
    }
}

//==============================================================================
GenericAppComponent::GenericAppComponent()
{
    registerAsInstance();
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
    openButton = saveButton = undoButton = redoButton = randomizeButton = nullptr;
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

    // Data clearing: never here, where the answer is -1.
    if (getClearDataVersion() != -1 && lastRunVersion < getClearDataVersion())
        clearAppData();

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

    if (browserOpened && styleBrowser != nullptr && ! isStyleBrowserOpen())
        placeStyleBrowser (true);

    if (effectPanel != nullptr && ! isEffectPanelOpen() && panelOpened)
        startTimer (showEffectPanelTimer, panelSlideDelayMs);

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

    for (auto* b : { openButton, saveButton, zoomInButton, undoButton, cropButton, zoomOutButton,
                     redoButton, originalButton, randomizeButton, randomizeEffectButton })
        if (b != nullptr)
            b->setEnabled (true);

    enableStyleBrowser (true);
    if (toolTabController != nullptr)   toolTabController->setEnabled (true);
}

void GenericAppComponent::disableControls()
{
    controlsEnabled = false;

    for (auto* b : { saveButton, zoomInButton, undoButton, cropButton, zoomOutButton,
                     redoButton, originalButton, randomizeButton, randomizeEffectButton })
        if (b != nullptr)
            b->setEnabled (false);

    enableStyleBrowser (false);
    if (toolTabController != nullptr)   toolTabController->setEnabled (false);
}

void GenericAppComponent::quit()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void GenericAppComponent::buildUI()
{
    setSize (1024, 768);

    if (auto* user = getUserSettings())
    {
        user->setValue ("freshProject", true);
        settings->save();

        if (user->getBoolValue ("showToolTips", true))
            createTooltipWindow();
        else
            deleteTooltipWindow();
    }

    auto* bar = new SxColorComponent();
    bar->setComponentID ("topBar");
    bar->setColor (colourToPacked (juce::Colour (65, 65, 65)));
    topBar = bar;
    addAndMakeVisible (bar);

    openButton      = makeTopBarButton (*bar, "Open", "openButton", *this);
    saveButton      = makeTopBarButton (*bar, "Save", "saveButton", *this);
    undoButton      = makeTopBarButton (*bar, "Undo", "undoButton", *this);
    redoButton      = makeTopBarButton (*bar, "Redo", "redoButton", *this);
    randomizeButton = makeTopBarButton (*bar, "Random", "randomizeButton", *this);

    buildStyleBrowser();

    auto* panel = new SxColorComponent();
    panel->setComponentID ("effectControlComponent");
    panel->setColor (colourToPacked (juce::Colour (52, 52, 52)));
    effectPanel = panel;
    addAndMakeVisible (panel);
    buildEffectPanelRows();

    // Both panels start closed; the end of start-up opens them as they were.
    placeStyleBrowser (false);
    placeEffectPanel (false);
    resized();

    if (styleBrowser != nullptr)
        styleBrowser->toFront (false);

    topBar->toFront (false);
    disableControls();
    repaint();
    repaintDocument();
    startTimer (repaintDocumentTimer, repaintDocumentDelayMs);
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

void GenericAppComponent::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    if (sender == openButton)               openImageWithChooser();
    else if (sender == saveButton)          saveImage();
    else if (sender == undoButton)          undo();
    else if (sender == redoButton)          redo();
    else if (sender == randomizeButton)     randomizeStyle();
    else if (sender == infoButton)          openInfoPage();
    else if (sender == productsButton)      openProductsPage();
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
void GenericAppComponent::timerCallback (int timerId)
{
    stopTimer (timerId);

    switch (timerId)
    {
        case hideEffectPanelTimer:      placeEffectPanel (false); break;
        case showEffectPanelTimer:      placeEffectPanel (true); break;
        case applyPresetTimer:          applyChosenPreset(); break;
        case hostPresetTimer:           break;  // host exchange only
        case rebuildPresetsTimer:       rebuildPresetList(); break;
        case savePresetDialogTimer:     showSavePresetDialog(); break;
        case saveLayerPresetDialogTimer: showSaveLayerPresetDialog(); break;

        case closePreferencesTimer:
            if (preferencesDialog != nullptr)
            {
                exitModalOverlay (preferencesDialog);
                preferencesDialog->deleteAllChildren();
                delete preferencesDialog;
                preferencesDialog = nullptr;
            }
            break;

        case initialiseCompleteTimer:   initialiseComplete(); break;
        case saveImageTimer:            saveImage(); break;
        case saveProjectTimer:          saveProjectWithChooser(); break;

        case presetPreviewTimer:
            // Preset thumbnails are never rendered here (the stored previews show).
            if (rendersPresetPreviews() && (workingImage == nullptr || ! controlsEnabled || renderBusy))
                startTimer (presetPreviewTimer, 100);
            break;

        case defaultSettingsTimer:
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Default Settings",
                "Your current layers and effects have been saved as a default setting. The next time you "
                "open an image these settings will be applied automatically");
            break;

        case fitImageTimer:
            if (auto* view = getDocument())
                view->zoomToFit (true);
            break;
        case hostImageTimer:            loadHostImage(); break;
        case repaintDocumentTimer:      repaintDocument(); break;
        default:                        break;
    }
}

void GenericAppComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (120, 120, 120));
}

void GenericAppComponent::resized()
{
    const int w = getWidth(), h = getHeight();

    if (topBar != nullptr)
    {
        topBar->setBounds (0, 0, w, topBarHeight);

        int x = 8;

        for (auto* b : { openButton, saveButton, undoButton, redoButton, randomizeButton })
        {
            if (b != nullptr)
            {
                b->setBounds (x, 4, 72, topBarHeight - 8);
                x += 80;
            }
        }
    }

    if (effectPanel != nullptr)
        placeEffectPanel (isEffectPanelOpen());

    // The style browser places itself by its own expression.
    if (styleBrowser != nullptr && presetManager == nullptr)
        placeStyleBrowser (isStyleBrowserOpen());

    if (documentView != nullptr && topBar != nullptr)
    {
        const int right = effectPanel != nullptr && isEffectPanelOpen() ? effectPanel->getX() : w;
        const int bottom = styleBrowser != nullptr && isStyleBrowserOpen() ? styleBrowser->getY() : h;
        documentView->setBounds (0, topBarHeight, juce::jmax (0, right), juce::jmax (0, bottom - topBarHeight));
    }
}

//==============================================================================
bool GenericAppComponent::isEffectPanelOpen() const
{
    return effectPanel != nullptr && effectPanel->getProperties().getWithDefault ("open", false);
}

bool GenericAppComponent::isStyleBrowserOpen() const
{
    if (presetManager != nullptr)
        return presetManager->getY() < getHeight();

    return styleBrowser != nullptr && styleBrowser->getProperties().getWithDefault ("open", false);
}

void GenericAppComponent::placeEffectPanel (bool open)
{
    if (effectPanel == nullptr)
        return;

    effectPanel->getProperties().set ("open", open);
    const int bottom = styleBrowserTop();
    effectPanel->setBounds (open ? getWidth() - effectPanelWidth : getWidth(), topBarHeight,
                            effectPanelWidth, juce::jmax (0, bottom - topBarHeight));

    if (documentView != nullptr && topBar != nullptr)
        documentView->setSize (open ? effectPanel->getX() : getWidth(), documentView->getHeight());
}

void GenericAppComponent::placeStyleBrowser (bool open)
{
    if (styleBrowser == nullptr)
        return;

    if (presetManager != nullptr)
    {
        // Slides as its own arrow buttons would (not when already there: a slide
        // under way drops the next one); the panels follow its moves.
        if (open == isStyleBrowserOpen())
            return;

        if (open)
            presetManager->openBrowser();
        else
            presetManager->closeBrowser();

        return;
    }

    styleBrowser->getProperties().set ("open", open);
    styleBrowser->setBounds (0, open ? getHeight() - styleBrowserHeight : getHeight(), getWidth(), styleBrowserHeight);

    if (effectPanel != nullptr)
        effectPanel->setSize (effectPanelWidth, juce::jmax (0, styleBrowser->getY() - topBarHeight));

    if (documentView != nullptr && topBar != nullptr)
        documentView->setSize (documentView->getWidth(), juce::jmax (0, styleBrowser->getY() - topBarHeight));
}

void GenericAppComponent::setCommandLineRender (const juce::File& input, const juce::File& output)
{
    batchMode = true;
    batchInput = input;
    batchOutput = output;
}
