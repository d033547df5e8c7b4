#pragma once

#include "DocumentSession.h"
#include "GenericAppCommands.h"
#include "GenericAppControls.h"
#include "GenericAppCrop.h"
#include "GenericAppDocuments.h"
#include "GenericAppEffects.h"
#include "GenericAppPresets.h"
#include "GenericAppProjects.h"
#include "GenericAppStartup.h"
#include "GenericAppTimers.h"
#include "GenericAppWindowLayout.h"
#include "PreviewRenderer.h"
#include "SxProductAnswers.h"
#include "SxSettingsStore.h"
#include "SxUndo.h"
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
#include "toolkit/controls/ColorHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class GenericAppDocument;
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
    GenericAppCrop, GenericAppControls and GenericAppStartup. The component keeps the
    members, operations and hooks the other parts, products and tests call, and
    forwards; a product or test overrides a hook here and the classes call it.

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
                             public GenericAppTimers
{
public:
    /** A group of effect styles offered together. */
    using EffectGroup = GenericAppEffectGroup;

    /** Version numbers hold major, minor and patch in three bytes. */
    static constexpr int runningVersionNumber = 0x024F00;   // = framework().runningVersion

    /** The framework's own answers (SxProductAnswers.h); the product's component
        answers from its own record, the one getProductAnswers gives. */
    static const SxProductAnswers& framework() noexcept     { return getFrameworkProductAnswers(); }
    virtual const SxProductAnswers& getProductAnswers() const   { return framework(); }

    GenericAppComponent();
    ~GenericAppComponent() override;

    /** The one main component (the last constructed), or null before there is one. */
    static GenericAppComponent* getInstance() noexcept;

    //==============================================================================
    // Virtual operations, with the framework's answers.
    virtual void shutdown()                                 { stopPresetPreviewThread(); }
    virtual juce::String getHashtag() const                 { return framework().hashtag; }
    virtual int getDefaultPresetsVersion() const            { return framework().defaultPresetsVersion; }
    virtual int getClearDataVersion() const                 { return framework().clearDataVersion; }
    virtual bool usesFullHeightEffectPanel() const          { return false; }
    juce::String getContentName() const override            { return getApplicationName(); }
    virtual juce::StringArray getRandomPresetCategories() const  { return {}; }

    /** The settings of a preset file in the XML form; an empty set for any other file. */
    virtual SxPropertySet parsePropertySetXml (const juce::File& file)  { return GenericAppPresets::parsePropertySetXml (file); }
    virtual int getRandomEffectIndex()                      { return effects.getRandomEffectIndex(); }
    virtual void randomizeStyle()                           { effects.randomizeStyle(); }
    virtual void loadRandomPreset()                         {}
    virtual bool hasLayerRandomizeButton() const            { return false; }
    virtual void runCommandLineRender()                     { documents.runCommandLineRender(); }
    virtual void saveStartupLayerSettings()                 { presets.saveStartupSettings(); }
    virtual void initialise()                               { GenericAppStartup::initialise (*this); }
    virtual void applicationNotified()                      {}
    virtual void applicationResumed()                       {}
    virtual bool detectsHostApplication() const             { return false; }
    virtual void setHostExchangePaths()                     {}
    virtual void readHostExchangeFiles()                    {}
    virtual void initialiseComplete()                       { GenericAppStartup::initialiseComplete (*this); }

    /** Says once (an alert, or a line on stderr in batch mode) that the settings file
        could not be read and was reset, and where the old file was kept. */
    void tellSettingsReset()                                { GenericAppStartup::tellSettingsReset (*this); }
    virtual void loadHostImage()                            {}

    /** Deletes the swap file and answers true. */
    virtual bool confirmQuit();

    /** 1: any plug-in host; 7: the tablet hosts; otherwise whether the host type is kind. */
    virtual bool isHost (int kind) const;
    virtual void registerEffects()                          {}
    virtual bool isLayerMode() const                        { return false; }
    virtual bool randomizesLoadedPresets() const            { return false; }
    virtual bool usesStartupSettings() const                { return false; }
    virtual bool hasProjects() const                        { return false; }
    virtual bool hasNewProjectCommand() const               { return false; }
    virtual void rebuildDefaultPresets (bool reinstall)     { juce::ignoreUnused (reinstall); }
    virtual bool usesCategoryBrowser() const                { return false; }
    virtual bool usesCategoryPresetOption() const           { return false; }
    int getMaximumLayerCount() const override               { return framework().maximumLayerCount; }
    virtual bool hasCropButton() const                      { return true; }
    juce::String getApplicationName() const override        { return framework().applicationName; }
    virtual juce::String getBundleIdentifier() const        { return framework().bundleIdentifier; }
    virtual bool canRevealPresetFolder() const              { return false; }
    virtual bool cropResetsLayers() const                   { return isLayerMode(); }
    virtual bool drawsDocumentBackground() const            { return true; }
    virtual juce::String getProjectExtension() const        { return framework().projectExtension; }

    /** False exactly once after suppressRenderOverlayOnce. */
    virtual bool shouldShowRenderOverlay();
    virtual bool showsOverlayAfterLayerLoad() const         { return true; }
    virtual bool rendersPresetPreviews() const              { return false; }
    virtual bool supportsManualRender() const               { return false; }
    virtual void openImageWithChooser()                     { documents.openWithChooser(); }

    /** The "Apply to Photo" button a photo-library host shows in place of saving; the
        standalone application never makes it. */
    virtual juce::Button* createApplyToHostButton()         { return windowLayout.createApplyToHostButton(); }
    virtual void openFiles (std::vector<juce::String> paths) { juce::ignoreUnused (paths); }
    virtual bool limitsImageSize() const                    { return false; }
    virtual int getMaximumImageSize() const                 { return framework().maximumImageSize; }
    virtual juce::Rectangle<float> getMaximumDocumentBounds() const { return framework().maximumDocumentBounds; }
    virtual void openImage (const juce::File& file, bool fitLater)  { documents.open (file, fitLater); }
    virtual juce::Rectangle<int> getPreviewBounds() const   { return framework().previewBounds; }
    virtual bool usesBoxResample() const                    { return framework().usesBoxResample; }
    virtual bool sharpensWorkingImage() const               { return framework().sharpensWorkingImage; }
    virtual void saveImage()                                { documents.save(); }
    virtual void refreshUI()                                { GenericAppControls::refresh (*this); }
    virtual void undo();
    virtual void redo();
    virtual bool hasOriginalButton() const                  { return true; }
    virtual bool usesToolStrip() const                      { return false; }
    SxTool* getPanTool() override                           { return panTool; }
    virtual void deleteTooltipWindow()                      { GenericAppControls::deleteTooltipWindow (*this); }
    juce::TooltipWindow* getTooltipWindow() const noexcept  { return tooltipWindow.get(); }
    virtual void createTooltipWindow()                      { GenericAppControls::createTooltipWindow (*this); }
    virtual void enableControls()                           { GenericAppControls::enable (*this); }
    virtual void disableControls()                          { GenericAppControls::disable (*this); }
    virtual void quit();
    virtual void buildUI();
    virtual void setTooltips()                              {}
    void enterModalOverlay (juce::Component* c, bool updates) override  { GenericAppControls::enterModalOverlay (*this, c, updates); }
    void exitModalOverlay (juce::Component* c) override     { GenericAppControls::exitModalOverlay (*this, c); }
    virtual void beginExclusivePanel (juce::Component* p)   { GenericAppControls::beginExclusivePanel (*this, p); }
    virtual void endExclusivePanel()                        { GenericAppControls::endExclusivePanel (*this); }
    virtual void openProductsPage();
    virtual void openInfoPage()                             {}
    virtual bool hasProductTips() const                     { return false; }
    virtual void showProductTips()                          {}
    virtual bool hasProductTipsAlternate() const            { return false; }
    virtual void showProductTipsAlternate()                 {}
    virtual void openProjectWithChooser()                   {}
    virtual void createNewProject()                         {}
    virtual juce::String getInfoPageURL() const             { return framework().infoPageURL; }
    void showSavePresetDialog() override                    { presets.showNamingDialog (0); }
    virtual void showPreferences()                          { windowLayout.showPreferences(); }
    virtual void openProject (const juce::File& file)       { projects.open (file); }

    /** Called after a project has replaced the document; nothing to do here. */
    virtual void projectOpened()                            {}
    virtual bool saveProjectWithChooser (bool openPending = false)  { return projects.saveWithChooser (openPending); }

    //==============================================================================
    // Projects and saving presets (GenericAppProjects, GenericAppPresets).

    /** False (reported, the document as it was) when nothing opened. */
    bool openProjectFile (const juce::File& file)           { return projects.open (file); }

    /** Any thread; empty on success, otherwise the reason. */
    virtual juce::String writeProject (const juce::File& target)    { return projects.write (target); }

    /** The full-size photograph and the resolution. */
    void writeDocumentProperties (SxPropertySet& set)       { session.writeDocumentProperties (set); }
    void readDocumentProperties (const SxPropertySet& set)  { session.readDocumentProperties (set); }
    juce::String getProjectFileSuffix() const               { return "." + getProjectExtension(); }

    /** Hooks: "Save Image?" (1 yes, 2 no, 0 cancel), the project save chooser (a null
        file when cancelled), "Replace Preset?" (true for OK). Tests answer them. */
    virtual int askToSaveChanges()                          { return GenericAppProjects::askToSaveChanges (this); }
    virtual juce::File chooseProjectSaveFile (const juce::File& startFile)  { return GenericAppProjects::chooseSaveFile (startFile, getProjectFileSuffix()); }
    virtual bool confirmReplacePreset (const juce::String& name);
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override  { presets.namingDialogFinished (name, dialog); }

    /** Kind 0 effect ".pre", 1 layers ".prel"; false (reason shown) when refused or not written. Any thread. */
    bool savePreset (const juce::String& name, int kind) override   { return presets.save (name, kind); }
    void showSaveLayerPresetDialog()                        { presets.showNamingDialog (1); }
    juce::File getPresetSaveFolder()                        { return presets.getSaveFolder(); }
    virtual void rebuildPresets()                           { presets.rebuildPresets(); }

    /** Refuses, deleting nothing, when the folder is not the application's own. */
    virtual bool clearAppData()                             { return presets.clearAppData(); }
    SxNamingDialog* getNamingDialog() const noexcept        { return namingDialog.getComponent(); }
    virtual juce::String getCompanyName() const             { return framework().companyName; }

    //==============================================================================
    // Effect groups, the style browser's host, effect selection and chosen presets
    // (GenericAppEffects, GenericAppPresets).
    void addEffectGroup (const juce::String& name, const juce::Image& icon)  { effects.addGroup (name, icon); }
    void addEffect (Layer* prototype)                       { effects.addEffect (prototype); }
    const EffectGroup* getCurrentEffectGroup() const        { return effects.getCurrentGroup(); }
    const std::vector<EffectGroup>& getEffectGroups() const noexcept    { return effectGroups; }
    int getCurrentEffectGroupIndex() const noexcept                     { return currentGroupIndex; }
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
    virtual void applyChosenPreset()                        { presets.applyChosen(); }
    virtual Layer* addLayer (Layer* layer, bool render)     { return effects.addLayer (layer, render); }
    void buildEffectPanelRows()                             { effects.buildPanelRows(); }
    PresetManager* getPresetManager() const noexcept        { return presetManager; }
    const juce::File& getChosenPresetFile() const noexcept  { return chosenPresetFile; }
    bool isPresetWaitingForRender() const noexcept          { return presetWaitingForRender; }
    SxLabel* getEffectTitleLabel() const noexcept           { return effectPanelRows.titleLabel; }
    SxMainTabController* getEffectTabController() const noexcept { return effectPanelRows.tabController; }

    // PresetBrowserHost
    juce::PropertiesFile* getPresetSettings() override      { return getUserSettings(); }
    void savePresetSettings() override;
    bool hasSourceImage() override                          { return workingImage != nullptr; }
    bool hasDocumentImage() override;
    std::vector<Layer*> getCurrentGroupEffects() override   { return effects.getCurrentGroupEffects(); }
    Layer* getEffectLayer() override;

    //==============================================================================
    // The activity overlay, notifications and web pages.
    void showActivityOverlay (const juce::String& text, bool spinning, bool show)  { GenericAppControls::showActivityOverlay (*this, text, spinning, show); }
    void hideActivityOverlay() override                     { GenericAppControls::hideActivityOverlay (*this); }
    bool openURL (const juce::String& address);

    /** Asks the notification presenter for the maker's current notification; a new
        document asks when the settings say so (never in batch mode). */
    virtual void showNotification();
    void showNotificationForNewDocument();
    SxAdvertisementClass* getNotificationPresenter() const noexcept    { return notificationPresenter; }

    //==============================================================================
    // SxToolkitHost, LayerHost, callbacks.
    juce::Component* getMainComponent() override            { return this; }
    bool isAlertSoundEnabled() const override               { return alertSoundEnabled; }
    juce::Component* getDocumentView() override             { return documentView; }
    juce::Component* getMainWindow() override               { return getTopLevelComponent(); }
    bool isQuitPending() const override                     { return quitting; }
    bool getSettingBool (const juce::String& key, bool fallback) override;
    void setSettingBool (const juce::String& key, bool value) override;
    int getSettingInt (const juce::String& key, int fallback) override;
    void setSettingInts (const std::vector<std::pair<juce::String, int>>& values) override;
    ColorHistoryAddon* getColorHistory() override           { return this; }
    SxTool* getCurrentTool() override                       { return currentTool; }
    void clearCurrentTool (SxTool* tool) override;

    /** Makes the tool current (null: none); the layers' and the toolkit's request alike. */
    void toolSelected (SxTool* tool) override               { commands.selectTool (tool); }
    std::vector<SxTool*> getTools() override                { return tools; }
    bool runsToolHostGesture() const override               { return isHost (7); }
    void renderRegion (const SxRect& area, bool flag) override  { previewRenderer.renderRegion (area, flag); }
    bool hasToolBarPanel() const override                   { return false; }
    bool showsSpinnerAfterUndo() const override             { return true; }

    /** The crop's controls by identity, then the dispatch by component ID. */
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button* button) override      { controlChanged (button); }
    void buttonStateChanged (juce::Button*) override        {}
    SxImageRgbaBytes* getSourceImage() override             { return workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override           { return fullSizeImage.get(); }
    void repaintDocument() override;

    /** Pushes a snapshot of the active effect's settings onto the undo history. */
    void saveUndoState() override                           { documents.saveUndoState(); }

    //==============================================================================
    void timerCallback (int timerId) override               { fire (*this, timerId); }
    void paint (juce::Graphics& g) override                 { g.fillAll (juce::Colour (120, 120, 120)); }
    bool keyPressed (const juce::KeyPress& key) override      { return commands.keyPressed (key); }
    bool keyStateChanged (bool isKeyDown) override          { return commands.keyStateChanged (isKeyDown); }
    void mouseUp (const juce::MouseEvent&) override         {}

    /** true: the view shows the working image (the unedited photograph); false: the
        layer manager's result again. */
    void showOriginal (bool show)                           { commands.showOriginal (show); }
    bool isShowingOriginal() const noexcept                 { return showingOriginal; }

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
    virtual void selectAllInTool()                          { commands.selectAllInTool(); }
    juce::StringArray getExtraStringList()                  { return {}; }
    void useExtraStringList()                               { getExtraStringList(); }

    /** The window's arrangement: panels, slides, dispatch and the about box. */
    GenericAppWindowLayout& getWindowLayout() noexcept      { return windowLayout; }
    bool isExclusivePanelOpen() const noexcept              { return exclusivePanelActive; }

    /** The crop panel and the remembered crop; the preferences sheet (null when closed)
        and where the save chooser starts (the sheet's choice). */
    GenericAppCrop& getCrop() noexcept                      { return crop; }
    juce::Component* getPreferencesDialog() const noexcept  { return preferencesDialog; }
    void setUseImageLocation (bool on) noexcept             { useImageLocation = on; }
    bool usesImageLocation() const noexcept                 { return useImageLocation; }

    //==============================================================================
    // Preview rendering (PreviewRenderer).

    /** Renders the area (null: the whole working image) on a worker behind the
        "Rendering..." overlay; a request while one runs is kept (areas united) and
        started when that one has been shown. Dropped in batch mode. */
    void requestRender (bool showOverlay, const SxRect* area) override  { previewRenderer.request (showOverlay, area); }
    void requestRender()                                    { requestRender (true, nullptr); }
    void parametersChanged (bool showOverlay, const SxRect* area) override;

    /** 1 without a full-size photograph; otherwise the base layer's image's longer side / 1024. */
    float getRenderScale() override                         { return session.getRenderScale(); }
    void layerSelectionChanged() override                   {}

    /** The finished render becomes the preview result and is shown. */
    virtual void applyRenderResult()                        { previewRenderer.applyResult(); }

    /** Writes "Render Complete" + "Total : " + seconds to the logger. */
    virtual void renderFinished();
    virtual void showRenderedImage (SxImageRgbaBytes* image)    { previewRenderer.show (image); }

    /** Over the full-size photograph; the caller owns the result (release()). Null when
        nothing is open or the render made nothing. */
    /** Inside a plug-in host: the received picture over the result through the host
        mask (all one size), the result's alpha times the received alpha. False
        otherwise, the result untouched. */
    virtual bool writeHostImage (SxImageRgbaBytes& result, const SxImageRgbaBytes& received, const SxImageAlphaByte& mask);
    virtual SxImageRgbaBytes* renderFullResolution (bool flag)  { juce::ignoreUnused (flag); return previewRenderer.renderFullResolution(); }
    virtual bool rerendersPreviewAfterFullSizeRender() const    { return framework().rerendersPreviewAfterFullSizeRender; }
    void previewRenderCompleted (int serial)                { previewRenderer.handOver (serial); }

    /** Waits for a running preview render and shows its result at once. */
    void finishRunningRender()                              { previewRenderer.finish(); }
    bool isRenderRunning() const noexcept                   { return PreviewRenderer::isRunning(); }
    static void setRenderDelayForTesting (int milliseconds) noexcept    { PreviewRenderer::setDelayForTesting (milliseconds); }
    int getCompletedRenderCount() const noexcept            { return previewRenderer.getCompletedCount(); }

    //==============================================================================
    // Opening, new documents, saving and closing (GenericAppDocuments).
    bool isInterestedInFileDrag (const juce::StringArray& files) override  { return documents.isInterestedInFileDrag (files); }
    void filesDropped (const juce::StringArray& files, int, int) override   { documents.filesDropped (files); }

    /** False (reported) when the photograph could not be read; the document as it was. */
    bool openImageFile (const juce::File& file, bool fitLater)  { return documents.open (file, fitLater); }
    virtual void newProject (bool fresh)                    { documents.newProject (fresh); }

    /** Makes effect index of the current group the active layer (panel steps aside). */
    virtual void selectEffect (int index, bool render)      { effects.selectEffect (index, render); }
    virtual void selectFirstEffect()                        { effects.selectFirstEffect(); }

    /** The active effect's panel: its pages, the title, the browser's tab and the tool bar. */
    virtual void showEffectControls (Layer* layer)          { effects.showControls (layer); }

    /** Reports, or prints in batch mode, an error about a document file (the last one
        kept); a damaged photograph is shown as far as it goes and told. */
    virtual void reportDocumentError (const juce::String& title, const juce::String& message)   { documents.reportError (title, message); }
    const juce::String& getLastDocumentError() const noexcept  { return documents.getLastError(); }
    void reportDamagedPhotograph (const juce::File& file)   { documents.reportDamaged (file); }
    const juce::String& getLastDocumentNotice() const noexcept { return documents.getLastNotice(); }

    /** The save chooser (an empty file when cancelled); the write after it, which takes
        over the result (false, reported, when nothing could be written). */
    virtual juce::File chooseSaveFile (const juce::File& startFile)    { return GenericAppDocuments::chooseSaveFile (startFile); }
    bool writeSavedImage (SxImageRgbaBytes* result, juce::File file)    { return documents.writeSavedImage (result, file); }

    /** Unsaved: settings changed since opened or saved (an undo back counts as unchanged). */
    bool hasUnsavedChanges() const                          { return documents.hasUnsavedChanges(); }
    void markDocumentSaved()                                { session.markSaved (isLayerMode()); }

    /** "Save", "Discard" or "Cancel"; onDone (true) when the window may close. */
    void askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone)  { documents.askAboutUnsavedChanges (onDone); }

    /** Every way out of the document (quit, close, another photograph) goes through here:
        asks first about unsaved changes; goOn runs unless the user cancels. */
    void leaveDocument (const juce::String& action, std::function<void()> goOn)  { documents.leaveDocument (action, std::move (goOn)); }

    //==============================================================================
    // Document state.
    SxImageRgbaBytes* getWorkingImage() const noexcept      { return workingImage.get(); }
    SxImageRgbaBytes* getFullSizeImage() const noexcept     { return fullSizeImage.get(); }
    SxImageRgbaBytes* getPreviewResult() const noexcept     { return previewResult; }
    float getDocumentResolutionX() const noexcept           { return documentResolutionX; }
    float getDocumentResolutionY() const noexcept           { return documentResolutionY; }
    const juce::NamedValueSet& getImageProperties() const noexcept { return imageProperties; }
    StaticImageLayer* getBaseLayer() const                  { return session.getBaseLayer(); }
    GenericAppDocument* getDocument() const noexcept;
    const SxUndo& getUndoHistory() const noexcept           { return undoHistory; }
    DocumentSession& getSession() noexcept                  { return session; }

    //==============================================================================
    // State read by the application object, the window and tests.
    juce::PropertiesFile* getUserSettings() const noexcept  { return settings != nullptr ? &settings->getUserSettings() : nullptr; }
    SxSettingsStore* getSettingsStore() const noexcept      { return settings.get(); }
    LayerManager* getLayerManager() const noexcept          { return layerManager.get(); }
    int getLastRunVersion() const noexcept                  { return lastRunVersion; }
    bool areControlsEnabled() const noexcept                { return controlsEnabled; }
    bool isQuitting() const noexcept                        { return quitting; }
    const juce::File& getCurrentFile() const noexcept       { return currentFile; }
    SxActivityContainer* getActivityOverlay() const noexcept{ return activityOverlay.get(); }
    void setCommandLineRender (const juce::File& input, const juce::File& output);
    bool isCommandLineRender() const noexcept               { return batchMode; }

    /** Makes the next render overlay invisible (a layer row needs no visible render). */
    void suppressRenderOverlayOnce() noexcept               { suppressOverlayOnce = true; }

    /** The start-up rule for factory presets (DocumentSession::shouldInstallFactoryPresets). */
    static bool shouldInstallFactoryPresets (bool hasUserPresets, int lastRunVersion, int defaultPresetsVersion, int runningVersion)
                                                            { return DocumentSession::shouldInstallFactoryPresets (hasUserPresets, lastRunVersion, defaultPresetsVersion, runningVersion); }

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
    /** A newly opened photograph or project: first undo step, saved state, render and (once) the interface refresh. */
    void startDocumentRender()                              { documents.startDocumentRender(); }

    int hostType = 0;
    bool quitting = false;
    int lastRunVersion = 0;
    int runningVersion = runningVersionNumber;
    bool useImageLocation = true;
    bool batchMode = false;
    bool settingsResetTold = false;
    juce::File batchInput, batchOutput;

    // Makes the layers' pages and rows; declared before the session, so it outlives the
    // layers that hold them.
    LayerPanelControls layerPanelControls;

    // The document lives in the session, and the flows in classes of their own; these
    // names refer to their state.
    DocumentSession session;
    GenericAppEffects effects { *this };
    GenericAppPresets presets { *this };
    GenericAppProjects projects { *this };
    GenericAppDocuments documents { *this };
    std::unique_ptr<SxImageRgbaBytes>& fullSizeImage = session.fullSizeImage;
    std::unique_ptr<SxImageRgbaBytes>& workingImage = session.workingImage;
    SxImageRgbaBytes*& previewResult = session.previewResult;       // owned by the layer that made it
    SxImageRgbaBytes*& fullSizeResult = session.fullSizeResult;     // owned; lives during a save
    juce::File& currentFile = session.currentFile;
    float& documentResolutionX = session.resolutionX;
    float& documentResolutionY = session.resolutionY;
    juce::NamedValueSet& imageProperties = session.imageProperties;

    juce::Component* documentView = nullptr;
    std::unique_ptr<SxActivityContainer> activityOverlay;
    bool renderBusy = false, suppressOverlayOnce = false, suppressPreview = false;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<juce::LookAndFeel> mainLook;

    juce::Component* topBar = nullptr;
    juce::Component* styleBrowser = nullptr;
    juce::Component* effectPanel = nullptr;
    juce::Component* toolTabController = nullptr;
    SxTool* panTool = nullptr;
    SxTool* currentTool = nullptr;
    juce::Component* preferencesDialog = nullptr;
    SxAdvertisementClass* notificationPresenter = nullptr;     ///< a child

    /** Makes the notification presenter, pointing at the products button. */
    void buildNotificationPresenter();

    bool interfaceRefreshed = false;
    bool controlsEnabled = false;
    bool exclusivePanelActive = false;
    juce::Component* exclusivePanel = nullptr;
    bool showingOriginal = false;
    bool alertSoundEnabled = true;      ///< the system beep sounds only while true

    std::vector<EffectGroup>& effectGroups = effects.groups;
    int& currentGroupIndex = effects.currentIndex;

    std::unique_ptr<LayerManager>& layerManager = session.layerManager;
    std::unique_ptr<SxSettingsStore> settings;

    // The preview render workers and the request kept while one runs.
    PreviewRenderer previewRenderer { *this };
    SxUndo& undoHistory = session.undoHistory;
    juce::String factoryPresetNotice;                   ///< a failed factory install, shown once the window is up

    PresetManager*& presetManager = effects.browser;    ///< the style browser, a child
    juce::Component::SafePointer<SxNamingDialog>& namingDialog = presets.namingDialog;  ///< the last naming dialog made
    void rebuildPresetList()                                { presets.reloadList(); }

public:
    /** The preset-thumbnail worker: start stops a running one first; both wait for
        it without limit. */
    void startPresetPreviewThread()                         { presets.startPreviewThread(); }
    void stopPresetPreviewThread()                          { presets.stopPreviewThread(); }
    bool isPresetPreviewThreadRunning() const               { return presets.isPreviewThreadRunning(); }

protected:
    juce::File& chosenPresetFile = presets.chosenPresetFile;
    bool& presetWaitingForRender = presets.waitingForRender;
    EffectPanelRows& effectPanelRows = effects.rows;    ///< the effect panel's rows and the layer on them

    void buildStyleBrowser()                                { effects.buildStyleBrowser(); }
    void enableStyleBrowser (bool on)                       { effects.enableStyleBrowser (on); }

    /** Layer mode only: the splitter follows the effect panel. */
    void componentMovedOrResized (juce::Component&, bool, bool) override   {}

    /** Lets go of the shown style's pages before the panel goes. */
    void releaseEffectControls()                            { effectPanelRows.release(); }


    /** Makes this the process-wide instance and the registered host of the lower
        libraries (also called again by subclasses' constructors). */
    void registerAsInstance();

    bool isEffectPanelOpen() const                          { return windowLayout.isEffectPanelOpen(); }
    bool isStyleBrowserOpen() const                         { return windowLayout.isStyleBrowserOpen(); }

    std::vector<SxTool*> tools;                             ///< the component's own tools (children)
    GenericAppWindowLayout windowLayout { *this };
    GenericAppCommands commands { *this };
    GenericAppCrop crop { *this };

private:
    friend class RenderHiResActivityThread;
    friend class GenericAppWindowLayout;
    friend class GenericAppCommands;
    friend class GenericAppCrop;
    friend class GenericAppTimers;
    friend struct GenericAppControls;
    friend struct GenericAppStartup;
    friend class GenericAppLayerMode;
    friend class GenericAppEffects;
    friend class GenericAppPresets;
    friend class GenericAppProjects;
    friend class GenericAppDocuments;
    friend class PreviewRenderer;

    /** Every effect of every group, in order. */
    std::vector<Layer*> getAllEffects() const               { return effects.getAllEffects(); }

    void applyUndoSnapshot (SxPropertySet snapshot)         { documents.applyUndoSnapshot (std::move (snapshot)); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponent)
};
