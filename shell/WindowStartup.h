#pragma once

#include <vector>

class GenericAppComponent;
class Layer;

//==============================================================================
/**
    The main component's start-up: initialise (settings, version, layer manager,
    styles, document view, colour history, factory presets) before the interface is
    built, and initialiseComplete (focus, panels reopened as they were, the notices)
    once the message loop runs. The main component keeps both operations and forwards.
*/
struct GenericAppStartup
{
    static void initialise (GenericAppComponent& c);
    static void initialiseComplete (GenericAppComponent& c);

    /** Says once that the settings file could not be read and was reset. */
    static void tellSettingsReset (GenericAppComponent& c);

    /** From now on a settings, colour history or swap-file write that fails is told in
        one alert per file (the window calls this once it shows). */
    static void tellWriteFailuresInAlerts();

    static void installFactoryPresets (GenericAppComponent& c);
};
