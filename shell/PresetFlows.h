#pragma once

#include "toolkit/base/SxPanelComponent.h"

#include "core/storage/SxPropertySet.h"
#include "presets/PresetPreviewHost.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include <vector>

class DocumentSession;
class GenericAppDocument;
class Layer;
class PresetBrowserHost;
class PresetManager;
class RenderPresetImagePreviewsThread;
class SxImageRgbaBytes;
class SxNamingDialogCallback;
class SxSettingsStore;
struct SxRect;

//==============================================================================
/**
    The main component's presets: applying the preset chosen in the style browser
    (at once when small, behind "Loading Preset" otherwise, or once a running render
    has been shown, the last choice winning), saving the document as a preset through
    the naming dialog ("Replace Preset?" first when the name is taken), installing the
    factory presets again, clearing the application's data and storing start-up
    settings.

    The main component owns one and keeps the operations, the timers and the
    questions (which products and tests answer) and forwards here. Message thread,
    except save (any thread; its reports come back on the message thread).
*/
class GenericAppPresets
{
public:
    /** The questions and hand-overs that products and tests answer. */
    class Questions
    {
    public:
        virtual ~Questions() = default;

        /** "Replace Preset?": true for OK. */
        virtual bool confirmReplacePreset (const juce::String& name) = 0;
        virtual bool savePreset (const juce::String& name, int kind) = 0;
        virtual void presetChosen (const juce::File& presetFile) = 0;
        virtual void rebuildDefaultPresets (bool reinstall) = 0;
        virtual void reportDocumentError (const juce::String& title, const juce::String& message) = 0;
    };

    /** What the presets read of the window and change in it. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual juce::String getApplicationName() const = 0;
        virtual bool isLayerMode() const = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual SxSettingsStore* getSettingsStore() const noexcept = 0;
        virtual PresetManager* getPresetManager() const noexcept = 0;
        virtual SxImageRgbaBytes* getWorkingImage() const noexcept = 0;
        virtual GenericAppDocument* getDocument() const noexcept = 0;
        virtual std::vector<Layer*> getAllStyles() const = 0;

        /** The window: what is left to do after a save is dropped once it has gone. */
        virtual juce::Component& getPresetsWindow() = 0;

        /** Saves a layer preset on the activity window's worker. */
        virtual PresetBrowserHost& getPresetSaver() = 0;

        /** The naming dialog reports to the window. */
        virtual SxNamingDialogCallback& getNamingCallback() = 0;

        /** The window's numbered timers; fire runs one's step at once. */
        virtual void startTimedStep (int timerId, int delayMs) = 0;
        virtual void stopTimedStep (int timerId) = 0;
        virtual bool isTimedStepPending (int timerId) const = 0;
        virtual void fireTimedStep (int timerId) = 0;

        virtual bool isRenderBusy() const noexcept = 0;
        virtual bool isRenderRunning() const noexcept = 0;
        virtual void finishRunningRender() = 0;
        virtual void requestRender (bool showOverlay, const SxRect* area) = 0;
        virtual void saveUndoState() = 0;
        virtual void stopPresetPreviewThread() = 0;

        virtual bool shouldShowRenderOverlay() = 0;
        virtual void showActivityOverlay (const juce::String& text, bool spinning, bool show) = 0;
        virtual void hideActivityOverlay() = 0;
    };

    GenericAppPresets (DocumentSession& s, Host& o, Questions& q) noexcept;

    /** Stops the thumbnail worker and lets go of the thumbnails' host. */
    ~GenericAppPresets();

    void chosen (const juce::File& presetFile);
    void applyChosen();

    /** The presets or their folder changed: previews are looked at after the delay. */
    void previewsChanged (int delayMs);

    /** A render is starting: a pending apply waits for its end. */
    void holdForRender();

    /** Applies the preset that waited for the render just shown. */
    void applyWaitingForRender();

    /** The naming dialog (kind 0 effect, 1 layers); one at a time. */
    void showNamingDialog (int kind);
    void namingDialogFinished (const juce::String& name, SxNamingDialog* dialog);
    bool save (const juce::String& name, int kind);
    juce::File getSaveFolder() const;

    void rebuildPresets();
    void reloadList();
    bool clearAppData();
    void saveStartupSettings();

    /** The thumbnail worker renders the style browser's presets over the working
        photograph; start stops a running one first (both wait without limit). A
        worker with nothing to render is not kept. */
    void startPreviewThread();
    void stopPreviewThread();
    bool isPreviewThreadRunning() const;

    /** The set of a preset file in the XML form; empty for any other file. */
    static SxPropertySet parsePropertySetXml (const juce::File& file);

    juce::File chosenPresetFile;                                ///< the last preset chosen
    bool waitingForRender = false;                              ///< apply it when the render is shown
    juce::Component::SafePointer<SxNamingDialog> namingDialog;  ///< the last naming dialog made
    SxNamingDialog* getNamingDialog() const noexcept            { return namingDialog.getComponent(); }

private:
    DocumentSession& session;
    Host& owner;
    Questions& questions;

    /** What the thumbnail worker and its messages ask of the main component. */
    struct PreviewHost  : PresetPreviewHost
    {
        explicit PreviewHost (Host& c) noexcept  : component (c) {}
        PresetManager* getStyleBrowser() override;
        SxImageRgbaBytes* getWorkingImage() override;
        Host& component;
    };

    PreviewHost previewHost { owner };
    std::unique_ptr<RenderPresetImagePreviewsThread> previewThread;

    void reportTooLarge (const juce::File& file);
    void reportSaveError (const juce::String& name, const juce::String& reason);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppPresets)
};
