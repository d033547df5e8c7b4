/*
 * Declares the product's main component, which owns two helpers, share and layerMode. Both are
 * built on the session, with this component as their host. Calls from the layer panel, popovers,
 * share list and send-to-app dialog arrive through the inherited callback interfaces and are
 * handed to one of the helpers. The helpers call back through their Host interfaces, which this
 * class answers mostly by forwarding to GenericAppComponent. Layer-mode operations such as
 * newProject, selectEffect, undo and redo choose between the layer mode and the base by
 * isLayerMode. The members are built in the order share, layerMode, stackEditor, and destroyed in
 * reverse.
 */
#pragma once

#include "GenericAppComponent.h"
#include "LayerModeFlows.h"
#include "LayerSplitterLayout.h"
#include "ShareFlows.h"
#include "document/SessionLayerStackEditor.h"

#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "services/SxProShareController.h"
#include "services/SxProShareSendToAppController.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

// Named only by pointer in getShareCallOut, so a declaration is enough here.
class SxCallOutBox;

/**
    The product's extension of the main component: finishes start-up through timer
    1000, hosts the layer panel of the layer mode (GenericAppLayerMode) and the
    save-and-share call-out of the save button with the open and save popovers of a
    product with projects (GenericAppShare). Both are classes of their own; this keeps
    the operations the other parts call and forwards.
*/
class GenericAppComponentLayers  : public GenericAppComponent,
                                   public LayerControllerDelegate,
                                   public LayerPanelHost,
                                   public SxPopoverComboBoxCallback,
                                   public SxProShareDialogCallback,
                                   public SxSendToAppHost,
                                   public GenericAppLayerMode::Host,
                                   public GenericAppShare::Host
{
public:
    // Makes itself the panel host instance, then wires stackEditor's hooks before installing it as
    // the stack editor instance. Each recorded step notes a snapshot in the user settings. Each
    // edit first finishes the running render and, when it removes a layer, makes the layer mode
    // let go of its shown result.
    GenericAppComponentLayers();
    // Clears the panel host instance only while it still points here, stops listening to the
    // effect panel, and releases share's call-out early.
    ~GenericAppComponentLayers() override;

    /** The one main component (the panel host's accessor of the same name is the same
        object in a window). */
    using GenericAppComponent::getInstance;

    // The base's initialiseComplete is deferred to initialiseCompleteTimer, while share starts its
    // search at once.
    void initialiseComplete() override;
    // Each timer handled here is one-shot and is stopped before it acts. layerProjectSaveTimer
    // does nothing beyond stopping, and any other id goes to the base.
    void timerCallback (int timerId) override;

    //==============================================================================
    // Layer mode (GenericAppLayerMode).
    void buildUI() override                                     { GenericAppComponent::buildUI(); layerMode.build(); }
    // Chooses the layer mode when isLayerMode is true; startNewDocument is the route to the base
    // that skips this dispatch.
    void newProject (bool fresh) override;
    void selectEffect (int index, bool render) override;
    // The base's applyUndoSnapshot ignores snapshots in layer mode, so layer mode has its own
    // path: the session's history is stepped only while a working image exists, and layerMode
    // applies the snapshot.
    void undo() override;
    void redo() override;
    LayerController* getLayerPanel() const noexcept             { return layerMode.getLayerPanel(); }
    GenericAppLayerSplitter& getLayerSplitter() noexcept        { return layerMode.getSplitter(); }
    // The base lays out first; the layer mode then adjusts to the result.
    void resized() override                                     { GenericAppComponent::resized(); layerMode.windowResized(); }
    // This component is the listener handed out by getEffectPanelListener; moves arrive here too,
    // with wasResized false.
    void componentMovedOrResized (juce::Component& c, bool, bool wasResized) override  { layerMode.effectPanelResized (c, wasResized); }

    // LayerControllerDelegate
    Layer* createLayer (Layer* prototype) override              { return layerMode.createLayer (prototype); }
    void buildLayerPanel (Layer* layer) override                { layerMode.buildLayerPanel (layer); }
    void addLayerItems (SxPopoverComboBox* box) override        { layerMode.addLayerItems (box); }
    // The box is dropped; only the index reaches the layer mode.
    void addLayerFromGroup (SxPopoverComboBox*, int index) override  { layerMode.addLayerFromGroup (index); }
    // Goes straight to the base, which opens the naming dialog only when a layer manager exists
    // and no other naming dialog is up.
    void showSaveLayerPresetDialog() override                   { GenericAppComponent::showSaveLayerPresetDialog(); }

    // LayerPanelHost
    LayerCallback* getLayerCallback() override                  { return this; }
    // Goes through the overriding newProject with fresh set, so it follows the current mode.
    void resetLayers() override                                 { newProject (true); }
    // Stores the whole stack in layer mode, otherwise the effect layer's settings, as the user's
    // startup layer settings.
    void saveLayersAsDefaults() override                        { saveStartupLayerSettings(); }
    bool usesStartupLayerSettings() const override              { return usesStartupSettings(); }
    void suppressNextRenderOverlay() override                   { suppressRenderOverlayOnce(); }

    //==============================================================================
    // The save-and-share call-out, popovers and tooltips (GenericAppShare).
    void setTooltips() override                                 { GenericAppShare::setTooltips (*this); }
    // share sees each change first; only senders it does not take reach the base.
    void controlChanged (juce::Component* sender) override;

    /** Asks about unsaved changes first: the project's question when the product wants
        that (not this one), else the close button's. */
    void openImage (const juce::File& file, bool fitLater) override;

    /** Whether opening a photograph over an edited document asks to save it first. */
    virtual bool asksAboutUnsavedChanges() const                            { return false; }
    void openProjectWithChooser() override                      { projects.openWithChooser(); }
    // The layer mode answers first; the tool's own select-all runs only when it declines.
    void selectAllInTool() override;
    void createShareController() override                       { share.createShareController(); }
    void showShareCallOut (juce::Component* button)             { share.showCallOut (button); }
    juce::String getSupportMailLink() const                     { return share.getSupportMailLink(); }
    // Static, so a share list can be filled without an instance of this class.
    static void fillShareList (SxProShareController& list, juce::Component* anchor, bool withProjectItem,
                               const SxProShareSendToAppController* applications)
                                                                { GenericAppShare::fillShareList (list, anchor, withProjectItem, applications); }

    /** The maker's newsletter and social pages and support address ("Newsletter
        Signup", "Follow Us", "Email Support"). */
    juce::String getNewsletterPageURL() const override                      { return "https://www.quorvant.com/newsletter-signup.html"; }
    juce::String getSocialPageURL() const override                          { return "https://www.quorvant.com/follow-us.html"; }
    juce::String getSupportEmail() const override                           { return "support@quorvant.com"; }
    juce::File getSendToSearchFolder()                                      { return share.getSendToSearchFolder(); }
    SxProShareController* getShareController() const noexcept              { return share.getShareController(); }
    SxCallOutBox* getShareCallOut() const noexcept                          { return share.getCallOut(); }
    SxProShareSendToAppController* getSendToAppController() const noexcept  { return share.getSendToAppController(); }

    // SxPopoverComboBoxCallback
    void itemChosen (SxPopoverComboBox* box, int index) override           { share.popoverItemChosen (box, index); }
    // Closing needs no action here; choices arrive through itemChosen.
    void popoverClosed (SxPopoverComboBox*) override                       {}

    // SxProShareDialogCallback
    void shareItemChosen (int id) override                                  { share.itemChosen (id); }
    void closeShareDialog() override                                        { share.close(); }

    // SxSendToAppHost
    juce::File getCurrentPhotographFile() override                          { return getCurrentFile(); }
    SxImageRgbaBytes* renderFullSizeForSend() override                      { return renderFullResolution (false); }
    juce::String writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) override  { return share.writeImageForSend (result, file); }
    // Shows the activity overlay with both flags set, as the base does for "Loading Preset".
    void showSendOverlay (const juce::String& text) override                { showActivityOverlay (text, true, true); }
    void hideSendOverlay() override                                         { hideActivityOverlay(); }
    void enterSendOverlay (juce::Component* c) override                     { enterModalOverlay (c, true); }
    void exitSendOverlay (juce::Component* c) override                      { exitModalOverlay (c); }
    // Send errors take the document error path: the message is remembered as the last error, shown
    // as an alert while the window is showing, and logged otherwise.
    void reportSendError (const juce::String& title, const juce::String& message) override  { reportDocumentError (title, message); }

    //==============================================================================
    // What the layer mode and the share list ask of the window (their hosts): the
    // component's own operations and answers.
    using GenericAppComponent::requestRender;
    // Both the base and the Host interfaces declare these; each override pins the call to the
    // base's implementation.
    bool isHost (int kind) const override                                   { return GenericAppComponent::isHost (kind); }
    bool isLayerMode() const override                                       { return GenericAppComponent::isLayerMode(); }
    bool hasProjects() const override                                       { return GenericAppComponent::hasProjects(); }
    bool hasProductTips() const override                                    { return GenericAppComponent::hasProductTips(); }
    juce::String getApplicationName() const override                        { return GenericAppComponent::getApplicationName(); }
    juce::PropertiesFile* getUserSettings() const noexcept override         { return GenericAppComponent::getUserSettings(); }
    juce::Component* getEffectPanel() const noexcept override               { return GenericAppComponent::getEffectPanel(); }
    juce::Component* getDocumentView() override                             { return GenericAppComponent::getDocumentView(); }
    void finishRunningRender() override                                     { GenericAppComponent::finishRunningRender(); }
    void showRenderedImage (SxImageRgbaBytes* image) override               { GenericAppComponent::showRenderedImage (image); }
    void toolSelected (SxTool* tool) override                               { GenericAppComponent::toolSelected (tool); }
    // Declaring requestRender() here would hide the base's other overloads, such as requestRender
    // (true, nullptr); the using declaration above keeps them visible.
    void requestRender() override                                           { GenericAppComponent::requestRender(); }
    void showProductTips() override                                         { GenericAppComponent::showProductTips(); }
    void openImageWithChooser() override                                    { GenericAppComponent::openImageWithChooser(); }
    void saveImage() override                                               { GenericAppComponent::saveImage(); }
    // The default argument follows the static type, so timerCallback's call with no argument
    // passes false.
    bool saveProjectWithChooser (bool openPending = false) override         { return GenericAppComponent::saveProjectWithChooser (openPending); }
    void showSavePresetDialog() override                                    { GenericAppComponent::showSavePresetDialog(); }
    void openInfoPage() override                                            { GenericAppComponent::openInfoPage(); }
    void openProductsPage() override                                        { GenericAppComponent::openProductsPage(); }
    bool openURL (const juce::String& address) override                     { return GenericAppComponent::openURL (address); }
    // Helpers start timers on this component, so their ids arrive in timerCallback:
    // layerProjectSaveTimer is only stopped there, and ids not listed there go to the base.
    void startTimedStep (int timerId, int delayMs) override                 { startTimer (timerId, delayMs); }
    void enterModalOverlay (juce::Component* c, bool updates) override      { GenericAppComponent::enterModalOverlay (c, updates); }

private:
    // GenericAppLayerMode::Host
    juce::Component& getLayerModeWindow() override                          { return *this; }
    LayerControllerDelegate& getLayerPanelDelegate() override               { return *this; }
    juce::ComponentListener& getEffectPanelListener() override              { return *this; }
    // Calls the base directly, because this class's newProject would, in layer mode, hand the call
    // back to the layer mode.
    void startNewDocument (bool fresh) override                             { GenericAppComponent::newProject (fresh); }

    // GenericAppShare::Host
    juce::Component& getShareWindow() override                              { return *this; }
    SxSendToAppHost& getSendToHost() override                               { return *this; }
    SxProShareDialogCallback& getShareListCallback() override               { return *this; }
    SxPopoverComboBoxCallback& getPopoverCallback() override                { return *this; }
    SxControlChangedCallback& getCallOutCloseTarget() override              { return *this; }

    // Declared before layerMode, so it is built first and destroyed last; both use the inherited
    // session, which is constructed before any member here.
    GenericAppShare share { session, *this };
    GenericAppLayerMode layerMode { session, effects, *this };

    // The layer panel's stack edits, each an undo step of the session's history.
    SessionLayerStackEditor stackEditor { getSession() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
