#pragma once

#include <vector>

class GenericAppComponent;
class Layer;

//==============================================================================
/**
    The main component's start-up: initialise (settings, version, layer manager,
    styles, document view, colour history, factory presets) before the interface is
    built, and initialiseComplete (focus, panels reopened as they were, the batch)
    once the message loop runs. The main component keeps both operations and forwards.
*/
struct GenericAppStartup
{
    static void initialise (GenericAppComponent& c);
    static void initialiseComplete (GenericAppComponent& c);

    /** Says once that the settings file could not be read and was reset. */
    static void tellSettingsReset (GenericAppComponent& c);

    static void installFactoryPresets (GenericAppComponent& c);
};
