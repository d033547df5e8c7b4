#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class GenericAppComponent;
class SxActivityContainer;

//==============================================================================
/**
    The main component's controls as a group: enabling and disabling them, the modal
    overlay that blocks them while a dialog, call-out or render is up, the exclusive
    panel, the tooltip window and the activity overlay in the document view. It keeps
    their state; the main component's operations of the same names call it.
*/
class GenericAppControls
{
public:
    explicit GenericAppControls (GenericAppComponent& owner) noexcept;
    ~GenericAppControls();

    void refresh();
    void enable();
    void disable();
    void enterModalOverlay (juce::Component* component, bool alertSound);
    void exitModalOverlay (juce::Component* component);
    void beginExclusivePanel (juce::Component* panel);
    void endExclusivePanel();
    void createTooltipWindow();
    void deleteTooltipWindow();
    void showActivityOverlay (const juce::String& text, bool spinning, bool show);
    void hideActivityOverlay();

    bool areEnabled() const noexcept                        { return enabled; }
    bool isExclusivePanelActive() const noexcept            { return exclusivePanelActive; }
    bool isAlertSoundEnabled() const noexcept               { return alertSoundEnabled; }
    juce::TooltipWindow* getTooltipWindow() const noexcept  { return tooltipWindow.get(); }
    SxActivityContainer* getActivityOverlay() const noexcept { return activityOverlay.get(); }

private:
    GenericAppComponent& owner;
    std::unique_ptr<SxActivityContainer> activityOverlay;  ///< "Rendering..." on the document view while it exists
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    bool enabled = false;
    bool exclusivePanelActive = false;
    juce::Component* exclusivePanel = nullptr;
    bool alertSoundEnabled = true;      ///< the system beep sounds only while true

    /** The group switch: top-bar buttons, style browser, tool strip, menu states. */
    void setControls (bool on);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppControls)
};
