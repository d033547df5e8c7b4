/*
 * Implements the main component's own operations and its lifetime. Construction registers it as
 * the process-wide instance and as host of the lower libraries, hooks the command manager's key
 * mappings and installs the main look and feel. Destruction unwinds in a fixed order: workers and
 * renders stop, the shown style's pages go, timers stop, children are deleted, then the raw
 * pointers, the layer stack and the host registrations are cleared. Most other methods are short
 * calls into the session or a part, and the settings accessors fall back to the given default when
 * there are no user settings.
 */
#include "GenericAppComponent.h"
#include "DocumentView.h"

#include "core/images/SxImage.h"
#include "core/util/SxUtilities.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/SxUrlLauncher.h"
#include "services/SxHostExchange.h"
#include "services/SxNotifications.h"
#include "services/SxOnlineAddresses.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxLookAndFeels.h"

namespace
{
    // Set by every registerAsInstance call, so the last component to register is the one
    // getInstance returns. The destructor clears it only while it still points at this component.
    GenericAppComponent* instance = nullptr;

    const juce::String makerSite ("https://www.quorvant.com");
}

//==============================================================================
GenericAppComponent::GenericAppComponent()
{
    registerAsInstance();
    commands.registerWith (*this);
    // The same manager's key mappings are removed in the destructor, before the commands part
    // goes.
    addKeyListener (commands.getManager().getKeyMappings());
    setApplicationCommandManagerToWatch (&commands.getManager());
    mainLook = std::make_unique<SxMainLookAndFeel>();
    setLookAndFeel (mainLook.get());
    setOpaque (true);
    // Listening with wantsEventsForAllNestedChildComponents set also delivers the children's mouse
    // events here. The listener is removed before the children are deleted.
    addMouseListener (this, true);
}

GenericAppComponent::~GenericAppComponent()
{
    stopPresetPreviewThread();

    // A worker of this component's still running is dropped; its completion message
    // finds no current render and does nothing.
    if (previewRenderer.abandon())
        renderBusy = false;

    // exchange nulls the member before release runs, so nothing can reach the released result
    // through the session afterwards.
    if (session.fullSizeResult != nullptr)
        std::exchange (session.fullSizeResult, nullptr)->release();

    // The shown style's pages go before the panel does.
    effects.rows.release();
    stopTimer (repaintDocumentTimer);

    // The casts give the braced list a single element type, so the range-for can deduce int and
    // stop each one-shot timer. This keeps any of them from firing into a half-destroyed
    // component.
    for (int id : { (int) hideEffectPanelTimer, (int) showEffectPanelTimer, (int) initialiseCompleteTimer,
                    (int) fitImageTimer, (int) presetPreviewTimer, (int) closePreferencesTimer })
        stopTimer (id);

    hideActivityOverlay();
    controls.deleteTooltipWindow();
    removeMouseListener (this);

    // A tool strip only shows the component's tools and lets go of them when it goes;
    // a tool left without a parent then is deleted here, as no child deletes it.
    if (windowLayout.getToolTabController() != nullptr)
    {
        // Deleting the strip lets go of its tools, so the current tool is forgotten right after
        // instead of being left dangling.
        windowLayout.deleteToolStrip();
        commands.forgetCurrentTool();
    }

    // Children first (they may call back while going), then the layer stack: its
    // prototypes belong to the application and are only detached.
    deleteAllChildren();
    // The component must not keep pointing at mainLook, which the unique_ptr member destroys after
    // this body ends.
    setLookAndFeel (nullptr);
    // These point at children that deleteAllChildren has just deleted, so they are nulled before
    // anything later can use them.
    documentView = nullptr;
    windowLayout.forgetParts();
    notificationPresenter = nullptr;
    effects.browser = nullptr;
    commands.forgetCurrentTool();
    removeKeyListener (commands.getManager().getKeyMappings());
    setApplicationCommandManagerToWatch (nullptr);
    session.layerManager.reset();

    // A component constructed after this one has already replaced the registration, and that
    // registration must survive this one's destruction.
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
bool GenericAppComponent::confirmQuit()
{
    // Set first, so isQuitPending already reports true while the swap file is deleted.
    quitting = true;
    SxImageRgbaBytes::deleteDataFile (DocumentSession::uneditedSwapFileName);
    return true;
}

bool GenericAppComponent::shouldShowRenderOverlay()
{
    // Returns the old flag and clears it. After suppressRenderOverlayOnce the first call returns
    // false, and every later call returns true.
    return ! std::exchange (suppressOverlayOnce, false);
}

bool GenericAppComponent::isHost (int kind) const
{
    // Kind 1 matches any of six host types and kind 7 either of two; any other kind must equal
    // hostType exactly. Example: with hostType 3, isHost(1) and isHost(3) are true and isHost(7)
    // is false.
    if (kind == 1)
        return hostType == 2 || hostType == 3 || hostType == 4 || hostType == 8 || hostType == 9 || hostType == 10;

    if (kind == 7)
        return hostType == 5 || hostType == 6;

    return hostType == kind;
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
void GenericAppComponent::undo()
{
    // Without a working image the undo history is not touched at all.
    if (session.workingImage != nullptr)
        documents.applyUndoSnapshot (session.undoHistory.undo());
}

void GenericAppComponent::redo()
{
    if (session.workingImage != nullptr)
        documents.applyUndoSnapshot (session.undoHistory.redo());
}

bool GenericAppComponent::confirmReplacePreset (const juce::String& name)
{
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Replace Preset?",
                                               "You already have a preset named \"" + name + "\". Would you like to replace it?",
                                               {}, {}, this, nullptr);
}

void GenericAppComponent::controlChanged (juce::Component* sender)
{
    // The crop controls are known by identity, before the dispatch by ID.
    if (sender != nullptr && ! crop.dispatch (sender))
        windowLayout.dispatch (sender);
}

void GenericAppComponent::parametersChanged (bool showOverlay, const SxRect* area)
{
    auto* user = getUserSettings();

    // Skips the render only when all four hold: settings exist, "manualRedraw" is on, and both
    // product answers are true. With this class's answers (both false) every change renders.
    if (user == nullptr || ! user->getBoolValue ("manualRedraw", false) || ! supportsManualRender() || ! usesToolStrip())
        requestRender (showOverlay, area);
}

void GenericAppComponent::renderFinished()
{
    logTimingB ("Render Complete");
    presets.applyWaitingForRender();
}

//==============================================================================
GenericAppDocument* GenericAppComponent::makeDocumentView()
{
    auto* view = new GenericAppDocument (this);
    documentView = view;
    return view;
}

GenericAppDocument* GenericAppComponent::getDocument() const noexcept
{
    // Null both when there is no view and when the view is of another type.
    return dynamic_cast<GenericAppDocument*> (documentView);
}

bool GenericAppComponent::hasDocumentImage()
{
    // Only when there is no document view does the session's working image decide.
    if (auto* document = getDocument())
        return document->getDocumentImage() != nullptr;

    return session.workingImage != nullptr;
}

Layer* GenericAppComponent::getEffectLayer()
{
    return session.layerManager != nullptr ? session.layerManager->getEffectLayer() : nullptr;
}

void GenericAppComponent::savePresetSettings()
{
    if (settings != nullptr)
        settings->save();
}

void GenericAppComponent::clearCurrentTool (SxTool* tool)
{
    commands.clearCurrentTool (tool);
}

// Returns a reference to the member, so the window layout can store the button it creates. The
// randomizeEffect case breaks out of the switch so that every path ends in a return.
juce::Button*& GenericAppComponent::topBarButton (TopBarButton which)
{
    switch (which)
    {
        case TopBarButton::open:            return openButton;
        case TopBarButton::save:            return saveButton;
        case TopBarButton::zoomIn:          return zoomInButton;
        case TopBarButton::undo:            return undoButton;
        case TopBarButton::crop:            return cropButton;
        case TopBarButton::zoomOut:         return zoomOutButton;
        case TopBarButton::redo:            return redoButton;
        case TopBarButton::original:        return originalButton;
        case TopBarButton::info:            return infoButton;
        case TopBarButton::products:        return productsButton;
        case TopBarButton::randomize:       return randomizeButton;
        case TopBarButton::randomizeEffect: break;
    }

    return randomizeEffectButton;
}

void GenericAppComponent::fitDocumentToView()
{
    if (auto* view = getDocument())
        view->zoomToFit (true);
}

void GenericAppComponent::repaintDocument()
{
    if (documentView != nullptr)
        documentView->repaint();
}

bool GenericAppComponent::getSettingBool (const juce::String& key, bool fallback)
{
    auto* user = getUserSettings();
    // Without a settings store the fallback is returned unchanged.
    return user != nullptr ? user->getBoolValue (key, fallback) : fallback;
}

void GenericAppComponent::setSettingBool (const juce::String& key, bool value)
{
    if (auto* user = getUserSettings())
    {
        user->setValue (key, value);
        // Saves at once. settings is non-null here, because getUserSettings only answers non-null
        // when it is.
        settings->save();
    }
}

int GenericAppComponent::getSettingInt (const juce::String& key, int fallback)
{
    auto* user = getUserSettings();
    return user != nullptr ? user->getIntValue (key, fallback) : fallback;
}

void GenericAppComponent::setSettingInts (const std::vector<std::pair<juce::String, int>>& values)
{
    if (auto* user = getUserSettings())
    {
        // Every pair is written first, then the file is saved once for the whole batch.
        for (auto& v : values)
            user->setValue (v.first, v.second);
        settings->save();
    }
}

//==============================================================================
void GenericAppComponent::buildNotificationPresenter()
{
    // Made only once; repeated buildUI calls keep the existing presenter.
    if (notificationPresenter != nullptr)
        return;

    notificationPresenter = new SxAdvertisementClass();
    addAndMakeVisible (notificationPresenter);
    // showNotification sets the anchor again, so a products button assigned after this call is
    // still used.
    notificationPresenter->setAnchor (productsButton);
}

void GenericAppComponent::showNotification()
{
    if (notificationPresenter == nullptr)
        return;

    if (auto* user = getUserSettings())
        notificationPresenter->setFeedAddress (user->getValue (SxOnlineAddresses::notificationFeedKey,
                                                               SxOnlineAddresses::defaultNotificationFeed));

    notificationPresenter->setApplicationIdentifier (getBundleIdentifier());
    notificationPresenter->setAnchor (productsButton);
    notificationPresenter->showNotifications();
}

void GenericAppComponent::showNotificationForNewDocument()
{
    if (SxAdvertisementClass::isWantedForNewDocument (getUserSettings(), false))
        showNotification();
}

bool GenericAppComponent::writeHostImage (SxImageRgbaBytes& result, const SxImageRgbaBytes& received, const SxImageAlphaByte& mask)
{
    // Short-circuits: for other host types nothing is combined and result is left untouched.
    return isHost (1) && SxHostExchange::combineWithReceived (result, received, mask);
}
