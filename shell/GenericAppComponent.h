#pragma once

#include "DocumentSession.h"
#include "GenericAppCommands.h"
#include "GenericAppControls.h"
#include "GenericAppCrop.h"
#include "GenericAppStartup.h"
#include "GenericAppTimers.h"
#include "GenericAppWindowLayout.h"
#include "PreviewRenderer.h"
#include "EffectPanelRows.h"
#include "SxProductAnswers.h"
#include "SxSettingsStore.h"
#include "SxUndo.h"
#include "core/util/SxAppHost.h"
#include "layers/LayerCallbacks.h"
#include "layers/LayerHost.h"
#include "presets/PresetBrowserHost.h"
#include "presets/LayerPanelControls.h"
#include "presets/PresetManagerCallback.h"
#include "core/util/SxControlCallbacks.h"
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
class RenderThread;
class StaticImageLayer;
class SxActivityContainer;
class SxAdvertisementClass;
class PresetManager;
class SxImageRgbaBytes;
class SxLabel;
class SxMainTabController;
class SxTabSegmentController;
class SxTool;

//==============================================================================
/**
    The application's main content component and the hub every subsystem hangs on: it
    owns the settings store, the layer manager with the effect styles, the document
    view, the panels and buttons, and answers the product questions that switch the
    framework's optional features on or off.

    It registers itself as the application host of the lower libraries (SxAppHost,
    SxToolkitHost, LayerHost) and as the process-wide instance; the last component
    constructed is the one getInstance answers.

    Deferred steps run on numbered one-shot timers (TimerIds); the modal overlay
    disables the controls while a dialog, call-out or render is up.

    Everything runs on the message thread.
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
    struct EffectGroup
    {
        std::vector<Layer*> effects;    /**< prototypes, owned by the application */
        juce::String name;
        juce::Image icon;
    };

    /** Version numbers hold major, minor and patch in three bytes. */
    static constexpr int runningVersionNumber = 0x024F00;   // = framework().runningVersion

    /** The framework's own answers (SxProductAnswers.h); the product's component
        answers from its own record. */
    static const SxProductAnswers& framework() noexcept     { return getFrameworkProductAnswers(); }

    /** The record this component's product answers from. */
    virtual const SxProductAnswers& getProductAnswers() const   { return framework(); }

    GenericAppComponent();
    ~GenericAppComponent() override;

    /** The one main component (the last constructed), or null before there is one. */
    static GenericAppComponent* getInstance() noexcept;

    //==============================================================================
    // Virtual operations, with the framework's answers.
    virtual void shutdown();
    virtual juce::String getHashtag() const                 { return framework().hashtag; }
    virtual int getDefaultPresetsVersion() const            { return framework().defaultPresetsVersion; }
    virtual int getClearDataVersion() const                 { return framework().clearDataVersion; }
    virtual bool usesFullHeightEffectPanel() const          { return false; }
    juce::String getContentName() const override            { return getApplicationName(); }
    virtual juce::StringArray getRandomPresetCategories() const  { return {}; }
    virtual int getRandomEffectIndex();
    virtual void randomizeStyle();
    virtual void loadRandomPreset()                         {}
    virtual bool hasLayerRandomizeButton() const            { return false; }
    virtual void runCommandLineRender();
    virtual void saveStartupLayerSettings();
    virtual void initialise()                               { GenericAppStartup::initialise (*this); }
    virtual void applicationNotified()                      {}
    virtual void applicationResumed()                       {}
    virtual bool detectsHostApplication() const             { return false; }
    virtual void setHostExchangePaths()                     {}
    virtual void readHostExchangeFiles()                    {}
    virtual void initialiseComplete()                       { GenericAppStartup::initialiseComplete (*this); }

    /** Says once (an alert in the window, a line on stderr in batch mode) that the
        settings file could not be read and the settings were reset, and where the
        old file was kept. */
    void tellSettingsReset()                                { GenericAppStartup::tellSettingsReset (*this); }
    virtual void loadHostImage()                            {}
    virtual bool confirmQuit();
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
    virtual bool shouldShowRenderOverlay();
    virtual bool showsOverlayAfterLayerLoad() const         { return true; }
    virtual bool rendersPresetPreviews() const              { return false; }
    virtual bool supportsManualRender() const               { return false; }
    virtual void openImageWithChooser();
    virtual void openFiles (std::vector<juce::String> paths) { juce::ignoreUnused (paths); }
    virtual bool limitsImageSize() const                    { return false; }
    virtual int getMaximumImageSize() const                 { return framework().maximumImageSize; }
    virtual juce::Rectangle<float> getMaximumDocumentBounds() const { return framework().maximumDocumentBounds; }
    virtual void openImage (const juce::File& file, bool fitLater);
    virtual juce::Rectangle<int> getPreviewBounds() const   { return framework().previewBounds; }
    virtual bool usesBoxResample() const                    { return framework().usesBoxResample; }
    virtual bool sharpensWorkingImage() const               { return framework().sharpensWorkingImage; }
    virtual void saveImage();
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
    void showSavePresetDialog() override;
    virtual void showPreferences()                          { windowLayout.showPreferences(); }
    virtual void openProject (const juce::File& file);
    virtual bool saveProjectWithChooser (bool openPending = false);

    //==============================================================================
    // Projects and saving presets (GenericAppComponentProjects.cpp, GenericAppComponentPresets.cpp).

    /** Opens a project (after the unsaved-changes question): read whole into
        temporaries first, so a file that cannot be read leaves the document, the
        settings and the title as they were and reports why. False when nothing opened. */
    bool openProjectFile (const juce::File& file);

    /** Writes the document as a project (any thread; the message thread waits behind
        the activity window meanwhile). Empty on success, otherwise the reason. */
    virtual juce::String writeProject (const juce::File& target);

    /** The document properties: the full-size photograph and the resolution. */
    void writeDocumentProperties (SxPropertySet& set);
    void readDocumentProperties (const SxPropertySet& set);

    /** "." + the project extension. */
    juce::String getProjectFileSuffix() const               { return "." + getProjectExtension(); }

    /** The "Save Image?" question before a project replaces unsaved changes: 1 yes,
        2 no, 0 cancel. The save chooser of the project save flow: a null file when
        cancelled. The "Replace Preset?" question: true for OK. (Tests answer them.) */
    virtual int askToSaveChanges();
    virtual juce::File chooseProjectSaveFile (const juce::File& startFile);
    virtual bool confirmReplacePreset (const juce::String& name);

    /** The second step of saving a preset: the typed name from the naming dialog. */
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override;

    /** Writes the preset of that name and kind (0 effect ".pre", 1 layer ".prel") with
        its preview into the preset folder, replacing one of that name. False (and the
        reason shown, on the message thread) when the name is refused or the file could
        not be written. Any thread. */
    bool savePreset (const juce::String& name, int kind) override;

    /** The layer-mode naming dialog for the selected layers. */
    void showSaveLayerPresetDialog();

    /** The folder presets are saved into (the style browser's, else the effect's own). */
    juce::File getPresetSaveFolder();

    /** Installs every style's factory presets again and rebuilds the browser's list. */
    virtual void rebuildPresets();

    /** Deletes the application's data files and folders (hidden ones kept). Refuses,
        deleting nothing, when the folder is not the application's own. */
    virtual bool clearAppData();

    /** The stored naming dialog (null when none is open). */
    SxNamingDialog* getNamingDialog() const noexcept        { return namingDialog.getComponent(); }
    virtual juce::String getCompanyName() const             { return framework().companyName; }

    //==============================================================================
    // Effect groups.
    void addEffectGroup (const juce::String& name, const juce::Image& icon);
    void addEffect (Layer* prototype);
    const EffectGroup* getCurrentEffectGroup() const;
    const std::vector<EffectGroup>& getEffectGroups() const noexcept    { return effectGroups; }
    int getCurrentEffectGroupIndex() const noexcept                     { return currentGroupIndex; }
    juce::String getCurrentEffectGroupName() const;
    juce::Image getCurrentEffectGroupIcon() const;

    //==============================================================================
    // The style browser's host, effect selection and chosen presets
    // (GenericAppComponentEffects.cpp, GenericAppComponentPresets.cpp).

    /** Applies a preset file to the active style: at once below 5000 KB, otherwise
        behind the "Loading Preset" overlay 100 ms later. A choice made while a render
        runs, or whose pending apply a starting render cancels, is applied when the
        render has been shown (the last choice wins). */
    void presetChosen (const juce::File& presetFile) override;
    void presetsChanged (const juce::File& file) override;
    void randomizeEffect() override;

    /** Makes the style active with an undo snapshot; the active style again does nothing. */
    void effectChosen (int effectIndex) override;

    std::vector<juce::Image> getEffectGroupIcons() override;
    std::vector<juce::String> getEffectGroupNames() override;
    void selectEffectGroup (int groupIndex, int effectIndex, bool render) override;
    void selectEffectGroupByName (const juce::String& groupName, int effectIndex, bool render) override;
    void presetFolderChanged (int index, int value, bool flag) override;

    /** The handler of timer 300: reads the chosen preset and applies what it holds,
        with one undo snapshot and one render; a file that gives nothing leaves the
        style alone. */
    virtual void applyChosenPreset();

    /** Adds a layer to the stack (layer mode) or makes it the effect layer. */
    virtual Layer* addLayer (Layer* layer, bool render);

    /** The effect panel's title strip, title, tab strip and tab host. */
    void buildEffectPanelRows();

    /** The style browser (null until the interface is built). */
    PresetManager* getPresetManager() const noexcept        { return presetManager; }

    const juce::File& getChosenPresetFile() const noexcept  { return chosenPresetFile; }
    bool isPresetWaitingForRender() const noexcept          { return presetWaitingForRender; }
    SxLabel* getEffectTitleLabel() const noexcept           { return effectPanelRows.titleLabel; }
    SxMainTabController* getEffectTabController() const noexcept { return effectPanelRows.tabController; }

    // PresetBrowserHost
    juce::PropertiesFile* getPresetSettings() override      { return getUserSettings(); }
    void savePresetSettings() override                      { if (settings != nullptr) settings->save(); }
    bool hasSourceImage() override                          { return workingImage != nullptr; }
    bool hasDocumentImage() override;
    std::vector<Layer*> getCurrentGroupEffects() override;
    Layer* getEffectLayer() override;

    //==============================================================================
    // The activity overlay, notifications and web pages.
    void showActivityOverlay (const juce::String& text, bool spinning, bool show)  { GenericAppControls::showActivityOverlay (*this, text, spinning, show); }
    void hideActivityOverlay() override                     { GenericAppControls::hideActivityOverlay (*this); }
    bool openURL (const juce::String& address);

    /** Asks the notification presenter for the maker's current notification
        (GenericAppComponentNotifications.cpp). */
    virtual void showNotification();

    /** A new document asks for a notification when the settings say so (never in
        batch mode). */
    void showNotificationForNewDocument();

    /** The zero-size child that shows downloaded notifications (null before the
        interface is built). */
    SxAdvertisementClass* getNotificationPresenter() const noexcept    { return notificationPresenter; }

    //==============================================================================
    // SxToolkitHost, LayerHost, callbacks.
    juce::Component* getMainComponent() override            { return this; }
    bool isAlertSoundEnabled() const override               { return backgroundUpdates != 0; }
    juce::Component* getDocumentView() override             { return documentView; }
    juce::Component* getMainWindow() override               { return getTopLevelComponent(); }
    bool isQuitPending() const override                     { return quitting; }
    bool getSettingBool (const juce::String& key, bool fallback) override  { auto* u = getUserSettings(); return u != nullptr ? u->getBoolValue (key, fallback) : fallback; }
    void setSettingBool (const juce::String& key, bool value) override     { if (auto* u = getUserSettings()) { u->setValue (key, value); settings->save(); } }
    int getSettingInt (const juce::String& key, int fallback) override     { auto* u = getUserSettings(); return u != nullptr ? u->getIntValue (key, fallback) : fallback; }
    void setSettingInts (const std::vector<std::pair<juce::String, int>>& values) override  { if (auto* u = getUserSettings()) { for (auto& v : values) u->setValue (v.first, v.second); settings->save(); } }
    ColorHistoryAddon* getColorHistory() override           { return this; }
    SxTool* getCurrentTool() override                       { return currentTool; }
    void clearCurrentTool (SxTool* tool) override;

    /** Makes the tool current (null: none); the layers' and the toolkit's request alike.
        The tool strip's own selection rules come with the tools. */
    void toolSelected (SxTool* tool) override               { commands.selectTool (tool); }
    std::vector<SxTool*> getTools() override                { return tools; }
    bool runsToolHostGesture() const override               { return isHost (7); }
    void renderRegion (const SxRect& area, bool flag) override;
    bool hasToolBarPanel() const override                   { return false; }
    bool showsSpinnerAfterUndo() const override             { return true; }
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override        {}
    SxImageRgbaBytes* getSourceImage() override             { return workingImage.get(); }
    SxImageRgbaBytes* getOriginalImage() override           { return fullSizeImage.get(); }
    void repaintDocument() override;

    /** Pushes a snapshot of the active effect's settings onto the undo history. */
    void saveUndoState() override;

    //==============================================================================
    void timerCallback (int timerId) override               { fire (*this, timerId); }
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override      { return commands.keyPressed (key); }
    bool keyStateChanged (bool isKeyDown) override          { return commands.keyStateChanged (isKeyDown); }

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
    void getAllCommands (juce::Array<juce::CommandID>& ids) override    { for (auto& c : GenericAppCommands::table()) ids.add (c.id); }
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
    // Preview rendering (GenericAppComponentRender.cpp).

    /** Renders the area (null: the whole working image) on a worker thread behind the
        "Rendering..." overlay. A request while a render runs is kept (areas united) and
        started when the running render has been shown. Dropped in batch mode. */
    void requestRender (bool showOverlay, const SxRect* area) override;

    /** A render of the whole image with the overlay. */
    void requestRender()                                    { requestRender (true, nullptr); }

    void parametersChanged (bool showOverlay, const SxRect* area) override;

    /** 1 without a full-size photograph; otherwise the base layer's current image's
        longer side / 1024 (so effect sizes follow the image being rendered). */
    float getRenderScale() override;

    void layerSelectionChanged() override                   {}

    /** The finished render becomes the preview result and is shown. */
    virtual void applyRenderResult();

    /** Writes "Render Complete" + "Total : " + seconds to the framework's logger. */
    virtual void renderFinished();

    /** Hands an image to the document view (null clears it). */
    virtual void showRenderedImage (SxImageRgbaBytes* image);

    /** Renders the stack over the full-size photograph (behind the activity window in
        the window, directly in batch mode) and answers the result, which the caller
        owns (release()). Null when nothing is open or the render made nothing. */
    virtual SxImageRgbaBytes* renderFullResolution (bool flag);

    virtual bool rerendersPreviewAfterFullSizeRender() const    { return framework().rerendersPreviewAfterFullSizeRender; }

    /** The completion message's work on the message thread (serial: the render's). */
    void previewRenderCompleted (int serial);

    /** Waits for a running preview render and shows its result at once (an open must
        not release the images the worker reads). */
    void finishRunningRender();

    bool isRenderRunning() const noexcept;

    /** Test hook: every preview render worker sleeps this long first (0: none). */
    static void setRenderDelayForTesting (int milliseconds) noexcept;

    /** How many preview renders have completed (for tests and tools). */
    int getCompletedRenderCount() const noexcept            { return previewRenderer.getCompletedCount(); }

    //==============================================================================
    // Opening and new documents (GenericAppComponentOpen.cpp).

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Opening with the outcome: false (and the error reported) when the photograph
        could not be read; the open document then stays as it was. */
    bool openImageFile (const juce::File& file, bool fitLater);

    /** Rebuilds the working image from the full-size image and starts a new document. */
    virtual void newProject (bool fresh);

    /** Makes effect index of the current group the active layer (panel steps aside). */
    virtual void selectEffect (int index, bool render);

    /** selectEffect (0), then a render. */
    virtual void selectFirstEffect();

    /** Builds the active effect's panel: its pages, the title, the browser's tab and the tool bar. */
    virtual void showEffectControls (Layer* layer);

    /** Shows the user, or prints in batch mode (and sets the exit code 1), an error
        about a document file. */
    virtual void reportDocumentError (const juce::String& title, const juce::String& message);

    /** The last error reported, for tests and tools. */
    const juce::String& getLastDocumentError() const noexcept  { return lastDocumentError; }

    /** Tells the user that the photograph just opened is damaged (cut short): it is
        shown as far as it goes. */
    void reportDamagedPhotograph (const juce::File& file);

    /** The last notice about an opened file, for tests and tools. */
    const juce::String& getLastDocumentNotice() const noexcept { return lastDocumentNotice; }

    //==============================================================================
    // Saving (GenericAppComponentSave.cpp).

    /** The save chooser; an empty file when cancelled. */
    virtual juce::File chooseSaveFile (const juce::File& startFile);

    /** Steps after the chooser: writes the full-size result to the file (extension of
        "ImagePath" appended when the name has none). Takes over the result. Returns
        false (error reported) when nothing could be written. */
    bool writeSavedImage (SxImageRgbaBytes* result, juce::File file);

    //==============================================================================
    // Closing with unsaved changes (GenericAppComponentQuit.cpp).

    /** Whether a document is open whose settings changed since it was opened or last
        saved (an undo back to that state counts as unchanged). */
    bool hasUnsavedChanges() const;

    /** The document as it is now counts as saved. */
    void markDocumentSaved();

    /** Asks "Save", "Discard" or "Cancel" about the unsaved changes; calls onDone with
        true when the window may close (saved or discarded), false to keep it. */
    void askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone);

    //==============================================================================
    // Document state.
    SxImageRgbaBytes* getWorkingImage() const noexcept      { return workingImage.get(); }
    SxImageRgbaBytes* getFullSizeImage() const noexcept     { return fullSizeImage.get(); }
    SxImageRgbaBytes* getPreviewResult() const noexcept     { return previewResult; }
    float getDocumentResolutionX() const noexcept           { return documentResolutionX; }
    float getDocumentResolutionY() const noexcept           { return documentResolutionY; }
    const juce::NamedValueSet& getImageProperties() const noexcept { return imageProperties; }
    StaticImageLayer* getBaseLayer() const;
    GenericAppDocument* getDocument() const noexcept;
    const SxUndo& getUndoHistory() const noexcept           { return undoHistory; }

    /** The document without the window's part: what the batch and the tools run too. */
    DocumentSession& getSession() noexcept                  { return session; }

    //==============================================================================
    // State read by the application object, the window and tests.
    juce::PropertiesFile* getUserSettings() const noexcept  { return settings != nullptr ? &settings->getUserSettings() : nullptr; }
    SxSettingsStore* getSettingsStore() const noexcept      { return settings.get(); }
    LayerManager* getLayerManager() const noexcept          { return layerManager.get(); }
    int getLastRunVersion() const noexcept                  { return lastRunVersion; }
    bool areControlsEnabled() const noexcept                { return controlsEnabled; }
    juce::uint8 getBackgroundUpdates() const noexcept       { return backgroundUpdates; }
    bool isQuitting() const noexcept                        { return quitting; }
    const juce::File& getCurrentFile() const noexcept       { return currentFile; }
    SxActivityContainer* getActivityOverlay() const noexcept{ return activityOverlay.get(); }

    /** Sets the batch request found on the command line. */
    void setCommandLineRender (const juce::File& input, const juce::File& output);
    bool isCommandLineRender() const noexcept               { return batchMode; }

    /** Makes the next render overlay invisible (a layer row needs no visible render). */
    void suppressRenderOverlayOnce() noexcept               { suppressOverlayOnce = true; }

    /** Whether a factory-preset folder is (re)installed at start-up: when the style has
        no user presets, or when the last run predates both the presets' version and
        the running version. */
    static bool shouldInstallFactoryPresets (bool hasUserPresets, int lastRunVersion,
                                             int defaultPresetsVersion, int runningVersion);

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
    /** A newly opened photograph or project: its first undo step, saved state, render
        and (once) the interface refresh. */
    void startDocumentRender();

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

    // The document lives in the session; these names refer to its state.
    DocumentSession session;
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
    juce::uint8 backgroundUpdates = 1;

    std::vector<EffectGroup> effectGroups;
    int currentGroupIndex = 0;

    std::unique_ptr<LayerManager>& layerManager = session.layerManager;
    std::unique_ptr<SxSettingsStore> settings;

    // The preview render workers and the request kept while one runs.
    PreviewRenderer previewRenderer { *this };
    juce::String lastDocumentError;
    SxUndo& undoHistory = session.undoHistory;
    juce::String savedDocumentState;                    ///< the settings when last opened or saved
    SxRetained<SxImageRgbaBytes> viewCopyDuringRender;  ///< what the view shows while a full-size render replaces the layers' outputs
    juce::String lastDocumentNotice;
    juce::String factoryPresetNotice;                   ///< a failed factory install, shown once the window is up

    PresetManager* presetManager = nullptr;             ///< the style browser, a child
    juce::Component::SafePointer<SxNamingDialog> namingDialog;  ///< the last naming dialog made
    void reportPresetSaveError (const juce::String& name, const juce::String& reason);
    void rebuildPresetList();
    juce::File chosenPresetFile;                        ///< the last preset chosen
    bool presetWaitingForRender = false;                ///< apply it when the render is shown
    EffectPanelRows effectPanelRows;                    ///< the effect panel's rows and the layer on them

    /** Builds the style browser into the bottom slot. */
    void buildStyleBrowser();

    /** A render is starting: a pending preset apply waits for its end. */
    void holdPresetForRender();

    /** Applies the preset that waited for the render just shown. */
    void applyPresetWaitingForRender();

    void reportPresetTooLarge (const juce::File& file);


    /** The browser's own enable operation (its tiles and buttons), or the framework's. */
    void enableStyleBrowser (bool on);

    /** Layer mode only: the splitter follows the effect panel. */
    void componentMovedOrResized (juce::Component&, bool, bool) override   {}

    /** Lets go of the shown style's pages before the panel goes. */
    void releaseEffectControls();

    /** No preset-thumbnail worker runs in this application; the hook stops one. */
    void stopPresetPreviewWorker()                          {}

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

    /** Every effect of every group, in order. */
    std::vector<Layer*> getAllEffects() const               { return GenericAppStartup::allEffects (*this); }

    void applyUndoSnapshot (SxPropertySet snapshot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponent)
};
