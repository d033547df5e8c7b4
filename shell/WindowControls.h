#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class SxActivityContainer;
class SxImageRgbaBytes;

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
    /** What the controls need of the window they sit in. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window itself: repainted on a refresh, its look given to the tooltips. */
        virtual juce::Component& getControlsWindow() = 0;
        virtual juce::Component* getDocumentView() = 0;
        virtual juce::Component* getToolTabController() const noexcept = 0;
        virtual bool usesToolStrip() const = 0;
        virtual SxImageRgbaBytes* getWorkingImage() const noexcept = 0;
        virtual bool getSettingBool (const juce::String& key, bool fallback) = 0;
        virtual void repaintDocument() = 0;

        /** The top bar's buttons, the style browser and the menus' command states. */
        virtual void setTopBarEnabled (bool on) = 0;
        virtual void setStyleBrowserEnabled (bool on) = 0;
        virtual void commandStatesChanged() = 0;
    };

    explicit GenericAppControls (Host& owner) noexcept;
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
    Host& owner;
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
