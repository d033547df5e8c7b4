#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <utility>
#include <vector>

class SxTool;
class ColorHistoryAddon;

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

    /** The document view: the busy box of the activity window sits in it, it takes the
        keyboard focus when a naming dialog finishes, and overlays with pass-through let
        its mouse events through. Null when there is none. */
    virtual juce::Component* getDocumentView()                       { return nullptr; }

    /** The application's top-level window, the parent of call-out boxes. */
    virtual juce::Component* getMainWindow()                         { return nullptr; }

    /** Set once the user confirmed quitting: closing overlays then leave the modal
        overlay alone. */
    virtual bool isQuitPending() const                               { return false; }

    /** Removes and deletes the main component's own busy box, when it shows one. */
    virtual void hideActivityOverlay()                               {}

    /** The main component's control callback, reached by the top-bar buttons. */
    virtual void controlChanged (juce::Component* sender)            { juce::ignoreUnused (sender); }

    /** The main component's own tools, in order (not owned by the caller). */
    virtual std::vector<SxTool*> getTools()                          { return {}; }

    /** The main component's pan tool, or null. */
    virtual SxTool* getPanTool()                                     { return nullptr; }

    /** Makes the tool current (the active layer may refuse) and deselects the previous
        one; null resets the cursor. */
    virtual void toolSelected (SxTool* tool)                         { juce::ignoreUnused (tool); }

    /** Whether the tools' two-finger zoom-and-pan gesture runs (inside some image
        hosts only). */
    virtual bool runsToolHostGesture() const                         { return false; }

    /** A bool of the user's settings, or defaultValue when it is not stored. */
    virtual bool getSettingBool (const juce::String& key, bool defaultValue)   { juce::ignoreUnused (key); return defaultValue; }

    /** Stores a bool in the user's settings and saves the settings file at once. */
    virtual void setSettingBool (const juce::String& key, bool value)          { juce::ignoreUnused (key, value); }

    /** An int of the user's settings, or defaultValue when it is not stored. */
    virtual int getSettingInt (const juce::String& key, int defaultValue)     { juce::ignoreUnused (key); return defaultValue; }

    /** Stores ints in the user's settings, then saves the settings file once. */
    virtual void setSettingInts (const std::vector<std::pair<juce::String, int>>& values)   { juce::ignoreUnused (values); }

    /** The user's colour history (the main component's), or null. */
    virtual ColorHistoryAddon* getColorHistory()                              { return nullptr; }

    /** Whether the window shows tools in a tool strip with their options beside them. */
    virtual bool usesToolStrip() const                                        { return false; }

    //==============================================================================
    /** The registered host's main component, or null. */
    static juce::Component* mainComponent() noexcept;

    /** The registered host's enterModalOverlay / exitModalOverlay; nothing without a host. */
    static void enterOverlay (juce::Component* component, bool alertSound);
    static void exitOverlay (juce::Component* component);

    /** Deletes a component from the message queue unless it is gone by then: an overlay
        must never die inside a notification of an animator or timer it owns. */
    static void deleteLater (juce::Component* component);

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (SxToolkitHost* host) noexcept;

    /** The registered host, or null. */
    static SxToolkitHost* getInstance() noexcept;
};
