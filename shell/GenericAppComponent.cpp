#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/SxUrlLauncher.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxLookAndFeels.h"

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

    // A tool strip only shows the component's tools and lets go of them when it goes;
    // a tool left without a parent then is deleted here, as no child deletes it.
    if (toolTabController != nullptr)
    {
        delete toolTabController;
        toolTabController = nullptr;

        for (auto* tool : tools)
            if (tool->getParentComponent() == nullptr)
                delete tool;

        tools.clear();
        panTool = currentTool = nullptr;
    }

    // Children first (they may call back while going), then the layer stack: its
    // prototypes belong to the application and are only detached.
    deleteAllChildren();
    setLookAndFeel (nullptr);
    documentView = topBar = styleBrowser = effectPanel = nullptr;
    notificationPresenter = nullptr;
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

void GenericAppComponent::quit()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void GenericAppComponent::buildUI()
{
    windowLayout.build();
    buildNotificationPresenter();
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
void GenericAppComponent::clearCurrentTool (SxTool* tool)
{
    if (currentTool == tool)
        currentTool = nullptr;
}

void GenericAppComponent::controlChanged (juce::Component* sender)
{
    // The crop controls are known by identity, before the dispatch by ID.
    if (sender != nullptr && ! crop.dispatch (sender))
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
