#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

#include <vector>

class ColorHistoryAddon;
class DocumentSession;
class GenericAppDocument;
class Layer;
class LayerManagerCallback;
class PresetManager;
class SxSettingsStore;
class SxTool;

//==============================================================================
/**
    The main component's start-up: initialise (settings, version, layer manager,
    styles, document view, colour history, factory presets) before the interface is
    built, and initialiseComplete (focus, panels reopened as they were, the notices)
    once the message loop runs. The main component owns one, keeps both operations and
    forwards; what start-up alone learns (the versions, the factory-preset notice) is
    kept here.
*/
class GenericAppStartup
{
public:
    /** What start-up hands to the component it builds: the settings store it reads;
        and the document view, which the component makes for itself. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual void adoptSettingsStore (std::unique_ptr<SxSettingsStore> store) = 0;

        /** A new view kept as the component's document view (not yet a child). */
        virtual GenericAppDocument* makeDocumentView() = 0;

        /** The window itself: the view is its child, it takes the focus. */
        virtual juce::Component& getStartupWindow() = 0;
        virtual LayerManagerCallback& getLayerManagerCallback() = 0;
        virtual ColorHistoryAddon* getColorHistory() = 0;
        virtual SxTool* getCurrentTool() = 0;

        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual SxSettingsStore* getSettingsStore() const noexcept = 0;
        virtual void setUseImageLocation (bool on) noexcept = 0;

        /** The panels reopened as they were left. */
        virtual PresetManager* getPresetManager() const noexcept = 0;
        virtual bool isStyleBrowserOpen() const = 0;
        virtual juce::Component* getEffectPanel() const noexcept = 0;
        virtual bool isEffectPanelOpen() const = 0;
        virtual void openEffectPanel() = 0;
        virtual std::vector<Layer*> getAllStyles() const = 0;
    };

    /** The product's answers and the steps it takes at start-up. */
    class Product
    {
    public:
        virtual ~Product() = default;

        virtual juce::String getApplicationName() const = 0;
        virtual bool isLayerMode() const = 0;
        virtual int getDefaultPresetsVersion() const = 0;
        virtual int getClearDataVersion() const = 0;
        virtual void registerEffects() = 0;
        virtual bool clearAppData() = 0;
        virtual void rebuildDefaultPresets (bool reinstall) = 0;
        virtual void setHostExchangePaths() = 0;
        virtual void readHostExchangeFiles() = 0;
    };

    /** Version numbers hold major, minor and patch in three bytes. */
    static constexpr int runningVersionNumber = 0x024F00;

    GenericAppStartup (DocumentSession& session, Host& host, Product& product) noexcept;

    void initialise();
    void initialiseComplete();

    /** Says once that the settings file could not be read and was reset. */
    void tellSettingsReset();

    /** From now on a settings, colour history or swap-file write that fails is told in
        one alert per file (the window calls this once it shows). */
    static void tellWriteFailuresInAlerts();

    void installFactoryPresets();

    /** "lastVersionNumber" as it was before this run wrote its own. */
    int getLastRunVersion() const noexcept                  { return lastRunVersion; }

private:
    DocumentSession& session;
    Host& host;
    Product& product;
    int lastRunVersion = 0;
    int runningVersion = 0;
    bool settingsResetTold = false;
    juce::String factoryPresetNotice;   // a failed factory install, shown once the window is up

    JUCE_DECLARE_NON_COPYABLE (GenericAppStartup)
};
