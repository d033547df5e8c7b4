#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the toolkit needs of the application's main component: the component that
    overlays add themselves to, the modal overlay and the alert-sound flag.

    The main component implements this and registers itself at construction; tests
    register a fake. The application's name comes from SxAppHost.

    Every call runs on the message thread.
*/
class SxToolkitHost
{
public:
    virtual ~SxToolkitHost() = default;

    /** The main component; overlays add themselves to it as its topmost child. */
    virtual juce::Component* getMainComponent() = 0;

    /** Makes the component the modal overlay: it becomes modal without taking the
        keyboard focus, with no callback and without being deleted when dismissed, and
        the main window's controls are disabled. alertSound becomes the alert-sound
        flag. */
    virtual void enterModalOverlay (juce::Component* component, bool alertSound) = 0;

    /** Ends the component's modal state (when it is not null). While another modal
        component remains the controls stay disabled and the alert sound is off;
        otherwise the controls are enabled again and the alert sound is on. */
    virtual void exitModalOverlay (juce::Component* component) = 0;

    /** Whether the system beep may sound for a click on a blocked component. */
    virtual bool isAlertSoundEnabled() const = 0;

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (SxToolkitHost* host) noexcept;

    /** The registered host, or null. */
    static SxToolkitHost* getInstance() noexcept;
};
