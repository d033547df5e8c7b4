#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class GenericAppComponent;
class GenericAppDocument;
class SxSettingsStore;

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
    };

    GenericAppStartup (GenericAppComponent& component, Host& host) noexcept;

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
    GenericAppComponent& c;
    Host& host;
    int lastRunVersion = 0;
    int runningVersion = 0;
    bool settingsResetTold = false;
    juce::String factoryPresetNotice;   // a failed factory install, shown once the window is up

    JUCE_DECLARE_NON_COPYABLE (GenericAppStartup)
};
