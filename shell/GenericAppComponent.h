#pragma once

#include "document/DocumentSession.h"
#include "WindowCommands.h"
#include "WindowControls.h"
#include "CropFlow.h"
#include "DocumentFlows.h"
#include "EffectFlows.h"
#include "PresetFlows.h"
#include "ProjectFlows.h"
#include "WindowStartup.h"
#include "WindowTimers.h"
#include "WindowLayout.h"
#include "SaveProjectActivityWindow.h"
#include "SxPreferenceComponent.h"
#include "DocumentView.h"
#include "document/PreviewRenderer.h"
#include "document/SxProductAnswers.h"
#include "document/SxSettingsStore.h"
#include "document/SxUndo.h"
#include "core/util/SxAppHost.h"
#include "layers/LayerCallbacks.h"
#include "layers/LayerHost.h"
#include "presets/PresetBrowserHost.h"
#include "presets/LayerPanelControls.h"
#include "presets/PresetManagerCallback.h"
#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "core/util/ColorHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class Layer;
class LayerManager;
class StaticImageLayer;
class SxActivityContainer;
class SxAdvertisementClass;
class PresetManager;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxLabel;
class SxMainTabController;
class SxTool;

//==============================================================================
/**
    The application's main content component and the hub every subsystem hangs on: it
    owns the settings store, the document session with the layer stack, the document
    view, the panels and buttons, and answers the product questions that switch the
    framework's optional features on or off.

    The work lives in classes of its own, each owned here: DocumentSession (the
    document without a window), PreviewRenderer (renders), GenericAppDocuments (open,
    new, save, undo), GenericAppEffects (effect groups, style browser, effect panel),
    GenericAppPresets, GenericAppProjects, GenericAppWindowLayout, GenericAppCommands,
    GenericAppCrop, GenericAppControls and GenericAppStartup. The component is their
    composition: it keeps its own operations, each a short call into the session or a
    part, and the hooks a product or a test answers otherwise; other callers reach a part through its accessor (getDocuments,
    getEffects, getPresets, getProjects, getWindowLayout, getCrop, getSession). The
    parts get the session and a narrow host each (their ...::Host, with the questions
    products and tests answer apart where a part has many): the component implements
    them, mostly by its own operations of the same names, so no part includes this
    header (the layer mode's parts have hosts of their own, which GenericAppComponentLayers
    implements).

    It registers itself as the application host of the lower libraries (SxAppHost,
    SxToolkitHost, LayerHost, PresetBrowserHost) and as the process-wide instance; the
    last component constructed is the one getInstance answers. Deferred steps run on
    numbered one-shot timers (GenericAppTimers). Everything runs on the message thread.
*/
class GenericAppComponent  : public juce::ImageComponent,
                             public LayerManagerCallback,
                             public LayerCallback,
                             public juce::MultiTimer,
                             public juce::Button::Listener,
                             public juce::FileDragAndDropTarget,
                             public SegmentControllerCallback,
                             public SxControlChangedCallback,
                             public SxModelInputCallback,
                             public ColorHistoryAddon,
                             public SxAppHost,
                             public SxToolkitHost,
                             public LayerHost,
                             public PresetManagerCallback,
                             public PresetBrowserHost,
                             public SxNamingDialogCallback,
                             public juce::ComponentListener,
                             public juce::MenuBarModel,
                             public juce::ApplicationCommandTarget,
                             public GenericAppTimers,
                             public PreviewRenderer::Listener,
                             private GenericAppCrop::Host,
                             private GenericAppStartup::Host,
                             private GenericAppStartup::Product,
                             private GenericAppControls::Host,
                             public SaveProjectActivityWindow::Host,
                             public SxPreferenceComponent::Host,
                             private GenericAppDocument::Host,
                             private GenericAppCommands::Host,
                             private GenericAppCommands::Actions,
                             private GenericAppEffects::Host,
                             private GenericAppProjects::Host,
                             private GenericAppProjects::Questions,
                             private GenericAppPresets::Host,
                             private GenericAppPresets::Questions,
                             private GenericAppDocuments::Host,
                             private GenericAppDocuments::Questions,
                             private GenericAppWindowLayout::Host,
                             private GenericAppWindowLayout::Product,
                             private GenericAppWindowLayout::Actions
{
public:
    /** A group of effect styles offered together. */
    using EffectGroup = GenericAppEffectGroup;

    /** Version numbers hold major, minor and patch in three bytes. */
    static constexpr int runningVersionNumber = GenericAppStartup::runningVersionNumber;   // = framework().runningVersion

    /** The framework's own answers (SxProductAnswers.h); the product's component
        answers from its own record, the one getProductAnswers gives. */
    static const SxProductAnswers& framework() noexcept     { return getFrameworkProductAnswers(); }
    virtual const SxProductAnswers& getProductAnswers() const   { return framework(); }

    GenericAppComponent();
    ~GenericAppComponent() override;

    /** The one main component (the last constructed), or null before there is one. */
    static GenericAppComponent* getInstance() noexcept;

    //==============================================================================
    // Operations and product questions with the framework's answers; the overridable ones
    // are the hooks a product or a test answers otherwise.
    void shutdown()                                         { stopPresetPreviewThread(); }
    virtual juce::String getHashtag() const                 { return framework().hashtag; }
    int getDefaultPresetsVersion() const override           { return framework().defaultPresetsVersion; }
    int getClearDataVersion() const override                { return framework().clearDataVersion; }
    bool usesFullHeightEffectPanel() const override         { return false; }
    juce::String getContentName() const override            { return getApplicationName(); }
    juce::StringArray getRandomPresetCategories() const     { return {}; }

    /** The settings of a preset file in the XML form; an empty set for any other file. */
    SxPropertySet parsePropertySetXml (const juce::File& file)  { return GenericAppPresets::parsePropertySetXml (file); }
    int getRandomEffectIndex()                              { return effects.getRandomEffectIndex(); }
    void randomizeStyle() override                          { effects.randomizeStyle(); }
    void loadRandomPreset() override                        {}
    bool hasLayerRandomizeButton() const override           { return false; }
    void saveStartupLayerSettings() override            { presets.saveStartupSettings(); }
    void initialise()                                       { startup.initialise(); }
    void applicationNotified()                              {}
    void applicationResumed()                               {}
    bool detectsHostApplication() const                     { return false; }
    void setHostExchangePaths() override                    {}
    void readHostExchangeFiles() override                   {}
    void initialiseComplete() override                      { startup.initialiseComplete(); }

    /** Says once in an alert (the batch says it on stderr itself) that the settings file
        could not be read and was reset, and where the old file was kept. */
    void tellSettingsReset()                                { startup.tellSettingsReset(); }
    void loadHostImage() override                           {}

    /** Deletes the swap file and answers true. */
    bool confirmQuit();

    /** 1: any plug-in host; 7: the tablet hosts; otherwise whether the host type is kind. */
    bool isHost (int kind) const override;
    void registerEffects() override                         {}
    bool isLayerMode() const override                   { return false; }
    bool randomizesLoadedPresets() const                    { return false; }
    bool usesStartupSettings() const override           { return false; }
    bool hasProjects() const override                   { return false; }
    bool hasNewProjectCommand() const override          { return false; }
    void rebuildDefaultPresets (bool reinstall) override    { juce::ignoreUnused (reinstall); }
    bool usesCategoryBrowser() const                        { return false; }
    bool usesCategoryPresetOption() const                   { return false; }
    int getMaximumLayerCount() const override               { return framework().maximumLayerCount; }
    bool hasCropButton() const override                     { return true; }
    juce::String getApplicationName() const override        { return framework().applicationName; }
    virtual juce::String getBundleIdentifier() const        { return framework().bundleIdentifier; }
    bool canRevealPresetFolder() const override         { return false; }
    bool cropResetsLayers() const                           { return isLayerMode(); }
    bool drawsDocumentBackground() const override           { return true; }
    juce::String getProjectExtension() const override       { return framework().projectExtension; }

    /** False exactly once after suppressRenderOverlayOnce. */
    bool shouldShowRenderOverlay() override;
    bool showsOverlayAfterLayerLoad() const                 { return true; }
    bool rendersPresetPreviews() const override             { return false; }
    bool supportsManualRender() const override              { return false; }
    void openImageWithChooser() override                { documents.openWithChooser(); }

    /** The "Apply to Photo" button a photo-library host shows in place of saving; the
        standalone application never makes it. */
    juce::Button* createApplyToHostButton()                 { return windowLayout.createApplyToHostButton(); }
    void openFiles (std::vector<juce::String> paths) { juce::ignoreUnused (paths); }
    bool limitsImageSize() const                            { return false; }
    int getMaximumImageSize() const                         { return framework().maximumImageSize; }
    juce::Rectangle<float> getMaximumDocumentBounds() const { return framework().maximumDocumentBounds; }
    void openImage (const juce::File& file, bool fitLater) override { documents.open (file, fitLater); }
    juce::Rectangle<int> getPreviewBounds() const override  { return framework().previewBounds; }
    bool usesBoxResample() const override                   { return framework().usesBoxResample; }
    bool sharpensWorkingImage() const                       { return framework().sharpensWorkingImage; }
    void saveImage() override                               { documents.save(); }
    void refreshUI() override                       { controls.refresh(); }
    void undo() override;
    void redo() override;
    bool hasOriginalButton() const override                 { return true; }
    bool usesToolStrip() const override                     { return false; }
    SxTool* getPanTool() override                           { return windowLayout.getPanTool(); }
    void deleteTooltipWindow() override             { controls.deleteTooltipWindow(); }
    juce::TooltipWindow* getTooltipWindow() const noexcept  { return controls.getTooltipWindow(); }
    void createTooltipWindow() override             { controls.createTooltipWindow(); }
    void enableControls()                           { controls.enable(); }
    void disableControls() override                 { controls.disable(); }
    void quit();
    virtual void buildUI();
    virtual void setTooltips()                              {}
    void enterModalOverlay (juce::Component* c, bool updates) override  { controls.enterModalOverlay (c, updates); }
    void exitModalOverlay (juce::Component* c) override     { controls.exitModalOverlay (c); }
    void beginExclusivePanel (juce::Component* p)   { controls.beginExclusivePanel (p); }
    void endExclusivePanel()                        { controls.endExclusivePanel(); }
    void openProductsPage() override;
    void openInfoPage() override                        {}
    bool hasProductTips() const override                { return false; }
    void showProductTips() override                     {}
    bool hasProductTipsAlternate() const override       { return false; }
    void showProductTipsAlternate() override            {}
    void openProjectWithChooser() override              {}
    void createNewProject() override                    {}
    virtual juce::String getInfoPageURL() const             { return framework().infoPageURL; }
    void showSavePresetDialog() override                    { presets.showNamingDialog (0); }
    void showPreferences() override                     { windowLayout.showPreferences(); }
    void openProject (const juce::File& file) override      { projects.open (file); }

    /** Called after a project has replaced the document; nothing to do here. */
    void projectOpened() override                           {}
    bool saveProjectWithChooser (bool openPending = false) override { return projects.saveWithChooser (openPending); }

    //==============================================================================
    // Projects and saving presets (GenericAppProjects, GenericAppPresets).

    /** Any thread; empty on success, otherwise the reason. */
    juce::String writeProject (const juce::File& target) override  { return projects.write (target); }

    /** The full-size photograph and the resolution. */
    void writeDocumentProperties (SxPropertySet& set)       { session.writeDocumentProperties (set); }
    void readDocumentProperties (const SxPropertySet& set)  { session.readDocumentProperties (set); }
    juce::String getProjectFileSuffix() const               { return "." + getProjectExtension(); }

    /** Hooks: "Save Image?" (1 yes, 2 no, 0 cancel), the project save chooser (a null
        file when cancelled), "Replace Preset?" (true for OK). Tests answer them. */
    int askToSaveChanges() override                         { return GenericAppProjects::askToSaveChanges (this); }
    juce::File chooseProjectSaveFile (const juce::File& startFile) override { return GenericAppProjects::chooseSaveFile (startFile, getProjectFileSuffix()); }
    bool confirmReplacePreset (const juce::String& name) override;
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override  { presets.namingDialogFinished (name, dialog); }

    /** Kind 0 effect ".pre", 1 layers ".prel"; false (reason shown) when refused or not written. Any thread. */
    bool savePreset (const juce::String& name, int kind) override   { return presets.save (name, kind); }
    void showSaveLayerPresetDialog() override               { presets.showNamingDialog (1); }
    void rebuildPresets() override                          { presets.rebuildPresets(); }

    /** Refuses, deleting nothing, when the folder is not the application's own. */
    bool clearAppData() override                            { return presets.clearAppData(); }
    juce::String getCompanyName() const                     { return framework().companyName; }

    //==============================================================================
    // Effect groups, the style browser's host, effect selection and chosen presets
    // (GenericAppEffects, GenericAppPresets).
    void addEffectGroup (const juce::String& name, const juce::Image& icon)  { effects.addGroup (name, icon); }
    void addEffect (Layer* prototype)                       { effects.addEffect (prototype); }
    const EffectGroup* getCurrentEffectGroup() const override   { return effects.getCurrentGroup(); }
    const std::vector<EffectGroup>& getEffectGroups() const noexcept    { return effects.groups; }
    int getCurrentEffectGroupIndex() const noexcept                     { return effects.currentIndex; }
    juce::String getCurrentEffectGroupName() const          { return effects.getCurrentGroupName(); }
    juce::Image getCurrentEffectGroupIcon() const           { return effects.getCurrentGroupIcon(); }

    /** Small files apply at once, 5000 KB or more behind "Loading Preset" 100 ms later;
        a choice during a render applies once it has been shown (the last one wins). */
    void presetChosen (const juce::File& presetFile) override   { presets.chosen (presetFile); }
    void presetsChanged (const juce::File&) override        { presets.previewsChanged (1000); }
    void randomizeEffect() override                         { effects.randomizeEffect(); }

    /** With an undo snapshot; the active style again does nothing. */
    void effectChosen (int effectIndex) override            { effects.effectChosen (effectIndex); }
    std::vector<juce::Image> getEffectGroupIcons() override { return effects.getGroupIcons(); }
    std::vector<juce::String> getEffectGroupNames() override    { return effects.getGroupNames(); }
    void selectEffectGroup (int groupIndex, int effectIndex, bool render) override  { effects.selectGroup (groupIndex, effectIndex, render); }
    void selectEffectGroupByName (const juce::String& name, int effectIndex, bool render) override  { effects.selectGroupByName (name, effectIndex, render); }
    void presetFolderChanged (int, int, bool) override      { presets.previewsChanged (500); }

    /** Timer 300: one undo snapshot and one render; a file that gives nothing changes nothing. */
    void applyChosenPreset() override                       { presets.applyChosen(); }
    Layer* addLayer (Layer* layer, bool render)             { return effects.addLayer (layer, render); }
    PresetManager* getPresetManager() const noexcept override { return effects.browser; }
    const juce::File& getChosenPresetFile() const noexcept  { return presets.chosenPresetFile; }
    bool isPresetWaitingForRender() const noexcept          { return presets.waitingForRender; }
    SxLabel* getEffectTitleLabel() const noexcept           { return effects.rows.titleLabel; }
    SxMainTabController* getEffectTabController() const noexcept { return effects.rows.tabController; }

    // PresetBrowserHost
    juce::PropertiesFile* getPresetSettings() override      { return getUserSettings(); }
    void savePresetSettings() override;
    bool hasSourceImage() override                          { return session.workingImage != nullptr; }
    bool hasDocumentImage() override;
    std::vector<Layer*> getCurrentGroupEffects() override   { return effects.getCurrentGroupEffects(); }
    Layer* getEffectLayer() override;

    //==============================================================================
    // The activity overlay, notifications and web pages.
    void showActivityOverlay (const juce::String& text, bool spinning, bool show) override { controls.showActivityOverlay (text, spinning, show); }
    void hideActivityOverlay() override                     { controls.hideActivityOverlay(); }
    bool openURL (const juce::String& address);

    /** Asks the notification presenter for the maker's current notification; a new
        document asks when the settings say so. */
    void showNotification();
    void showNotificationForNewDocument() override;
    SxAdvertisementClass* getNotificationPresenter() const noexcept    { return notificationPresenter; }

    //==============================================================================
    // SxToolkitHost, LayerHost, callbacks.
    juce::Component* getMainComponent() override            { return this; }
    bool isAlertSoundEnabled() const override               { return controls.isAlertSoundEnabled(); }
    juce::Component* getDocumentView() override             { return documentView; }
    juce::Component* getMainWindow() override               { return getTopLevelComponent(); }
    bool isQuitPending() const override                     { return quitting; }
    bool getSettingBool (const juce::String& key, bool fallback) override;
    void setSettingBool (const juce::String& key, bool value) override;
    int getSettingInt (const juce::String& key, int fallback) override;
    void setSettingInts (const std::vector<std::pair<juce::String, int>>& values) override;
    ColorHistoryAddon* getColorHistory() override           { return this; }
    SxTool* getCurrentTool() override                       { return commands.getCurrentTool(); }
    void clearCurrentTool (SxTool* tool) override;

    /** Makes the tool current (null: none); the layers' and the toolkit's request alike. */
    void toolSelected (SxTool* tool) override               { commands.selectTool (tool); }
    std::vector<SxTool*> getTools() override                { return windowLayout.getTools(); }
    bool runsToolHostGesture() const override               { return isHost (7); }
    void renderRegion (const SxRect& area, bool flag) override  { previewRenderer.renderRegion (area, flag); }
    bool hasToolBarPanel() const override                   { return false; }
    bool showsSpinnerAfterUndo() const override             { return true; }

    /** The crop's controls by identity, then the dispatch by component ID. */
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button* button) override      { controlChanged (button); }
    void buttonStateChanged (juce::Button*) override        {}
    SxImageRgbaBytes* getSourceImage() override             { return session.workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override           { return session.fullSizeImage.get(); }
    void repaintDocument() override;

    /** Pushes a snapshot of the active effect's settings onto the undo history. */
    void saveUndoState() override                           { documents.saveUndoState(); }

    //==============================================================================
    void timerCallback (int timerId) override               { fire (timerId); }
    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colour (120, 120, 120)); }
    bool keyPressed (const juce::KeyPress& key) override      { return commands.keyPressed (key); }
    bool keyStateChanged (bool isKeyDown) override          { return commands.keyStateChanged (isKeyDown); }
    void mouseUp (const juce::MouseEvent&) override         {}

    /** true: the view shows the working image (the unedited photograph); false: the
        layer manager's result again. */
    void showOriginal (bool show) override                  { commands.showOriginal (show); }
    bool isShowingOriginal() const noexcept                 { return commands.isShowingOriginal(); }

    //==============================================================================
    // Menus and commands (GenericAppCommands).
    juce::StringArray getMenuBarNames() override            { return GenericAppCommands::menuNames(); }
    juce::PopupMenu getMenuForIndex (int index, const juce::String&) override  { return commands.getMenuForIndex (index); }
    void menuItemSelected (int, int) override               {}
    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return findFirstTargetParentComponent(); }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override    { GenericAppCommands::addAllIds (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override  { commands.getCommandInfo (id, info); }
    bool perform (const InvocationInfo& info) override      { return commands.perform (info.commandID); }
    juce::ApplicationCommandManager& getCommandManager() noexcept       { return commands.getManager(); }

    /** Hands ctrl+A to the selected tool when nothing else is going on. */
    void selectAllInTool() override                     { commands.selectAllInTool(); }
    juce::StringArray getExtraStringList()                  { return {}; }
    void useExtraStringList()                               { getExtraStringList(); }

    /** The window's arrangement: panels, slides, dispatch and the about box. */
    GenericAppWindowLayout& getWindowLayout() noexcept      { return windowLayout; }
    bool isExclusivePanelOpen() const noexcept override { return controls.isExclusivePanelActive(); }

    /** The crop panel and the remembered crop; the preferences sheet (null when closed)
        and where the save chooser starts (the sheet's choice). */
    GenericAppCrop& getCrop() noexcept                      { return crop; }
    juce::Component* getPreferencesDialog() const noexcept  { return windowLayout.getPreferencesDialog(); }
    void setUseImageLocation (bool on) noexcept override    { useImageLocation = on; }
    bool usesImageLocation() const noexcept override        { return useImageLocation; }

    //==============================================================================
    // Preview rendering (PreviewRenderer).

    /** Renders the area (null: the whole working image) on a worker behind the
        "Rendering..." overlay; a request while one runs is kept (areas united) and
        started when that one has been shown. */
    void requestRender (bool showOverlay, const SxRect* area) override  { previewRenderer.request (showOverlay, area); }
    void requestRender() override                           { requestRender (true, nullptr); }
    void parametersChanged (bool showOverlay, const SxRect* area) override;

    /** 1 without a full-size photograph; otherwise the base layer's image's longer side / 1024. */
    float getRenderScale() override                         { return session.getRenderScale(); }
    void layerSelectionChanged() override                   {}

    /** The finished render becomes the preview result and is shown. */
    void applyRenderResult() override;

    /** Writes "Render Complete" + "Total : " + seconds to the logger. */
    void renderFinished();
    void showRenderedImage (SxImageRgbaBytes* image) override;

    /** Over the full-size photograph; the caller owns the result (release()). Null when
        nothing is open or the render made nothing. */
    /** Inside a plug-in host: the received picture over the result through the host
        mask (all one size), the result's alpha times the received alpha. False
        otherwise, the result untouched. */
    bool writeHostImage (SxImageRgbaBytes& result, const SxImageRgbaBytes& received, const SxImageAlphaByte& mask);
    SxImageRgbaBytes* renderFullResolution (bool flag)      { juce::ignoreUnused (flag); return previewRenderer.renderFullResolution (rerendersPreviewAfterFullSizeRender() || isLayerMode()); }
    bool rerendersPreviewAfterFullSizeRender() const override   { return framework().rerendersPreviewAfterFullSizeRender; }
    void previewRenderCompleted (int serial)                { previewRenderer.handOver (serial); }

    /** Waits for a running preview render and shows its result at once. */
    void finishRunningRender() override                     { previewRenderer.finish(); }
    bool isRenderRunning() const noexcept override          { return PreviewRenderer::isRunning(); }
    static void setRenderDelayForTesting (int milliseconds) noexcept    { PreviewRenderer::setDelayForTesting (milliseconds); }
    int getCompletedRenderCount() const noexcept            { return previewRenderer.getCompletedCount(); }

    //==============================================================================
    // Opening, new documents, saving and closing (GenericAppDocuments).
    bool isInterestedInFileDrag (const juce::StringArray& files) override  { return documents.isInterestedInFileDrag (files); }
    void filesDropped (const juce::StringArray& files, int, int) override   { documents.filesDropped (files); }

    void newProject (bool fresh) override                   { documents.newProject (fresh); }

    /** Makes effect index of the current group the active layer (panel steps aside). */
    void selectEffect (int index, bool render) override     { effects.selectEffect (index, render); }
    void selectFirstEffect()                                { effects.selectFirstEffect(); }

    /** Reports, or logs without a showing window, an error about a document file (the last one
        kept); a damaged photograph is shown as far as it goes and told. */
    void reportDocumentError (const juce::String& title, const juce::String& message) override { documents.reportError (title, message); }

    /** The save chooser (an empty file when cancelled). */
    juce::File chooseSaveFile (const juce::File& startFile) override   { return GenericAppDocuments::chooseSaveFile (startFile); }

    void markDocumentSaved() override                       { session.markSaved (isLayerMode()); }

    //==============================================================================
    // Document state.
    SxImageRgbaBytes* getWorkingImage() const noexcept override { return session.workingImage.get(); }
    SxImageRgbaBytes* getFullSizeImage() const noexcept override { return session.fullSizeImage.get(); }
    SxImageRgbaBytes* getPreviewResult() const noexcept     { return session.previewResult; }
    float getDocumentResolutionX() const noexcept           { return session.resolutionX; }
    float getDocumentResolutionY() const noexcept           { return session.resolutionY; }
    const juce::NamedValueSet& getImageProperties() const noexcept { return session.imageProperties; }
    StaticImageLayer* getBaseLayer() const                  { return session.getBaseLayer(); }
    GenericAppDocument* getDocument() const noexcept override;
    const SxUndo& getUndoHistory() const noexcept           { return session.undoHistory; }
    DocumentSession& getSession() noexcept                  { return session; }

    /** The window's parts: the effect groups and style browser, presets, projects and
        the document flows (open, new, save, undo). */
    GenericAppEffects& getEffects() noexcept                { return effects; }
    const GenericAppEffects& getEffects() const noexcept    { return effects; }
    GenericAppPresets& getPresets() noexcept                { return presets; }
    GenericAppProjects& getProjects() noexcept              { return projects; }
    GenericAppDocuments& getDocuments() noexcept            { return documents; }
    const GenericAppDocuments& getDocuments() const noexcept { return documents; }

    //==============================================================================
    // State read by the application object, the window and tests.
    juce::PropertiesFile* getUserSettings() const noexcept override { return settings != nullptr ? &settings->getUserSettings() : nullptr; }
    SxSettingsStore* getSettingsStore() const noexcept override { return settings.get(); }
    LayerManager* getLayerManager() const noexcept override { return session.layerManager.get(); }
    int getLastRunVersion() const noexcept                  { return startup.getLastRunVersion(); }
    bool areControlsEnabled() const noexcept override   { return controls.areEnabled(); }

    /** True while a preview or full-size render runs. */
    bool isRenderBusy() const noexcept override         { return renderBusy; }

    /** The top bar and the effect panel at the right (null before buildUI). */
    juce::Component* getTopBar() const noexcept override    { return windowLayout.getTopBar(); }
    juce::Component* getEffectPanel() const noexcept override  { return windowLayout.getEffectPanel(); }
    juce::Component* getToolTabController() const noexcept override    { return windowLayout.getToolTabController(); }
    bool isQuitting() const noexcept                        { return quitting; }
    const juce::File& getCurrentFile() const noexcept       { return session.currentFile; }
    SxActivityContainer* getActivityOverlay() const noexcept{ return controls.getActivityOverlay(); }

    /** Makes the next render overlay invisible (a layer row needs no visible render). */
    void suppressRenderOverlayOnce() noexcept               { suppressOverlayOnce = true; }

    /** The plain interface's buttons, for the enabling rules and tests. */
    juce::Button* openButton = nullptr;
    juce::Button* saveButton = nullptr;
    juce::Button* zoomInButton = nullptr;
    juce::Button* undoButton = nullptr;
    juce::Button* cropButton = nullptr;
    juce::Button* zoomOutButton = nullptr;
    juce::Button* redoButton = nullptr;
    juce::Button* originalButton = nullptr;
    juce::Button* infoButton = nullptr;
    juce::Button* productsButton = nullptr;
    juce::Button* randomizeButton = nullptr;
    juce::Button* randomizeEffectButton = nullptr;

protected:
    int hostType = 0;
    bool quitting = false;
    bool useImageLocation = true;

    // Makes the layers' pages and rows; declared before the session, so it outlives the
    // layers that hold them.
    LayerPanelControls layerPanelControls;

    // The document lives in the session, and the flows in classes of their own.
    DocumentSession session;
    GenericAppEffects effects { session, *this };
    GenericAppPresets presets { session, *this, *this };
    GenericAppProjects projects { session, *this, *this };
    GenericAppDocuments documents { session, previewRenderer, *this, *this };

    juce::Component* documentView = nullptr;
    GenericAppControls controls { *this };
    bool renderBusy = false, suppressOverlayOnce = false;
    std::unique_ptr<juce::LookAndFeel> mainLook;

    SxAdvertisementClass* notificationPresenter = nullptr;     ///< a child

    /** Makes the notification presenter, pointing at the products button. */
    void buildNotificationPresenter();

    std::unique_ptr<SxSettingsStore> settings;

    // The preview render workers and the request kept while one runs.
    PreviewRenderer previewRenderer { session, *this };
    SxRetained<SxImageRgbaBytes> viewCopyDuringRender;  ///< what the view shows while a full-size render replaces the layers' outputs

public:
    /** The preset-thumbnail worker: start stops a running one first; both wait for
        it without limit. */
    void startPresetPreviewThread() override                { presets.startPreviewThread(); }
    void stopPresetPreviewThread() override                 { presets.stopPreviewThread(); }

protected:
    /** Layer mode only: the splitter follows the effect panel. */
    void componentMovedOrResized (juce::Component&, bool, bool) override   {}

    /** Makes this the process-wide instance and the registered host of the lower
        libraries (also called again by subclasses' constructors). */
    void registerAsInstance();

    GenericAppWindowLayout windowLayout { *this, *this, *this };
    GenericAppCommands commands { session, *this, *this };
    GenericAppCrop crop { session, *this };
    GenericAppStartup startup { session, *this, *this };

private:
    // GenericAppCrop::Host
    juce::Component& getCropParent() override               { return *this; }
    SxControlChangedCallback& getCropControlTarget() override   { return *this; }
    juce::Component* getCropButton() override               { return cropButton; }
    bool cropStartsLayersAgain() override                   { return cropResetsLayers(); }
    void enterCropOverlay (juce::Component* callOut) override   { enterModalOverlay (callOut, false); }
    void settleBeforeCrop() override                        { finishRunningRender(); stopPresetPreviewThread(); }
    void startCroppedDocument() override                    { newProject (true); }
    void reportCropError (const juce::String& title, const juce::String& message) override  { reportDocumentError (title, message); }

    // GenericAppStartup::Host
    void adoptSettingsStore (std::unique_ptr<SxSettingsStore> store) override   { settings = std::move (store); }
    GenericAppDocument* makeDocumentView() override;
    juce::Component& getStartupWindow() override            { return *this; }
    LayerManagerCallback& getLayerManagerCallback() override    { return *this; }
    bool isStyleBrowserOpen() const override                { return windowLayout.isStyleBrowserOpen(); }
    bool isEffectPanelOpen() const override                 { return windowLayout.isEffectPanelOpen(); }
    void openEffectPanel() override                         { windowLayout.openEffectPanel(); }

    // GenericAppControls::Host
    juce::Component& getControlsWindow() override           { return *this; }
    void setTopBarEnabled (bool on) override                { windowLayout.setTopBarEnabled (on); }
    void setStyleBrowserEnabled (bool on) override          { effects.enableStyleBrowser (on); }
    void commandStatesChanged() override                    { menuItemsChanged(); }

    // GenericAppTimers
    void startTimedStep (int timerId, int delayMs) override { startTimer (timerId, delayMs); }
    void stopTimedStep (int timerId) override               { stopTimer (timerId); }
    void finishEffectPanelSlide (bool opened) override      { windowLayout.finishEffectPanelSlide (opened); }
    void reloadPresetList() override                        { presets.reloadList(); }
    void closePreferences() override                        { windowLayout.closePreferences(); }
    bool isQuietForPresetPreviews() override                { return getWorkingImage() != nullptr && areControlsEnabled() && ! isRenderBusy(); }
    void fitDocumentToView() override;

    // GenericAppCommands::Actions
    void showAboutBox() override                            { windowLayout.showAboutBox(); }
    void toggleSidePanels() override                        { windowLayout.toggleSidePanels(); }

    // GenericAppEffects::Host
    juce::Component& getEffectsWindow() override            { return *this; }
    LayerCallback& getStyleCallback() override              { return *this; }
    PresetManagerCallback& getBrowserCallback() override    { return *this; }

    // GenericAppProjects::Host
    juce::Component& getProjectsWindow() override           { return *this; }
    std::vector<Layer*> getAllStyles() const override       { return effects.getAllEffects(); }
    void showStyleControls (Layer* style) override          { effects.showControls (style); }
    void photographReplaced (const juce::File& file, const SxImageRgbaBytes* keepCopyOf) override  { documents.photographReplaced (file, keepCopyOf); }
    void startDocumentRender() override                     { documents.startDocumentRender(); }
    SaveProjectActivityWindow::Host& getProjectWriter() override    { return *this; }

    // GenericAppPresets::Host
    juce::Component& getPresetsWindow() override            { return *this; }
    PresetBrowserHost& getPresetSaver() override            { return *this; }
    SxNamingDialogCallback& getNamingCallback() override    { return *this; }
    bool isTimedStepPending (int timerId) const override    { return isTimerRunning (timerId); }
    void fireTimedStep (int timerId) override               { timerCallback (timerId); }

    // GenericAppDocuments::Host
    juce::Component& getDocumentsWindow() override          { return *this; }
    void forgetCrop() override                              { crop.forget(); }

    // GenericAppWindowLayout::Host
    juce::Component& getLayoutWindow() override             { return *this; }
    juce::Button::Listener& getButtonListener() override    { return *this; }
    juce::Button*& topBarButton (TopBarButton which) override;
    void buildStyleBrowser() override                       { effects.buildStyleBrowser(); }
    void buildPanelRows() override                          { effects.buildPanelRows(); }
    SxPreferenceComponent::Host& getPreferencesHost() override  { return *this; }

    // SxPreferenceComponent::Host
    juce::Component& getPreferencesParent() override        { return *this; }

    // PreviewRenderer::Listener: the busy indication and the view's picture.
    void previewRenderRequested() override;
    void previewRenderStarted (bool showIndicator) override;
    void previewRendered (SxImageRgbaBytes* image) override;
    void previewRegionRendered (SxImageRgbaBytes* image, const SxRect& region, bool newImage) override;
    void fullSizeRenderStarted() override;
    void waitForFullSizeRender (const std::function<bool()>& finished, const juce::String& message) override;
    void fullSizeRenderEnded (bool previewRendered, SxImageRgbaBytes* image) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponent)
};
