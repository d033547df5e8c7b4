#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class LayerManager;

//==============================================================================
/**
    What the automated test addon needs of the application's main component: its
    render-busy flag, its command target, the top bar's buttons, the style browser's
    thumbnails, the active style's randomiser, the layer stack, undo and redo, and the
    open crop panel's apply button.

    The owner that runs the addon registers an implementation over the main component;
    tests register a fake. With nothing registered the addon does nothing.
    Every call runs on the message thread.
*/
class TestAutomatedAddonHost
{
public:
    virtual ~TestAutomatedAddonHost() = default;

    /** One preset thumbnail of the style browser and the preset file it applies. */
    struct PresetThumbnail
    {
        juce::Button* button = nullptr;
        juce::File presetFile;
    };

    /** Whether a preview or full-size render runs (the render-busy flag). */
    virtual bool isRenderBusy() = 0;

    /** The main component as a command target (the save command goes through it). */
    virtual juce::ApplicationCommandTarget* getCommandTarget() = 0;

    /** The top bar's button with that component ID, or null. */
    virtual juce::Button* findTopBarButton (const juce::String& componentID) = 0;

    /** The style browser's thumbnails in list order (empty when it shows none). */
    virtual std::vector<PresetThumbnail> getPresetThumbnails() = 0;

    /** Randomises the active style, as the style browser's randomise button does. */
    virtual void randomizeEffect() = 0;

    /** The layer stack; may be null. */
    virtual LayerManager* getLayerManager() = 0;

    virtual void undo() = 0;
    virtual void redo() = 0;

    /** The apply button of the open crop panel, or null when no crop panel is open. */
    virtual juce::Button* getCropApplyButton() = 0;

    //==============================================================================
    /** Registers the host (null unregisters). Not owned. */
    static void setInstance (TestAutomatedAddonHost* host) noexcept;

    /** The registered host, or null. */
    static TestAutomatedAddonHost* getInstance() noexcept;
};

//==============================================================================
/**
    Drives the application's own interface unattended, one action per step: saving,
    clicking presets, randomising, cropping, moving sliders, undoing and redoing, from
    a fixed queue that refills itself, or at random. Two labels the owner provides
    show the last action and the number of actions done.

    The owner calls step() periodically (for example from a timer), provides both
    labels and sets paused, randomMode and waitSteps. Every click is the button's
    asynchronous triggerClick, delivered later by the message loop; a crop opens the
    crop panel in one step and applies it in the next.

    Message thread only.
*/
class TestAutomatedAddon
{
public:
    /** The action codes that do something. */
    enum Action
    {
        saveHires = 0,
        imageLoad = 1,
        clickPreset = 2,
        randomizeGlobal = 3,
        randomizeLocal = 4,
        crop = 5,
        moveSlider = 6,
        undoAction = 7,
        redoAction = 8,
        zoomIn = 14,
        zoomOut = 15
    };

    /** The application command the save action performs ("Save Photo..."). */
    static constexpr int savePhotoCommand = 0x2001;

    TestAutomatedAddon() = default;
    virtual ~TestAutomatedAddon();

    /** The fixed list of 21 codes, followed by getExtraActions. */
    virtual std::vector<int> buildActionList();

    /** Codes a subclass appends to the fixed list; none here. */
    virtual std::vector<int> getExtraActions();

    /** Runs one queued code (performAction). */
    virtual void runAction (int code);

    /** Performs the action of that code and shows its name; unknown codes do nothing. */
    virtual void performAction (int code);

    /** A save click or a slider move of the selected layer, at even odds. */
    virtual void performRandomAction();

    /** Marks the run as started; nothing reads it. */
    void start() noexcept                                   { started = true; }

    /** One step: nothing while a render runs or while paused; otherwise a wait step,
        the pending crop's apply, or one action (which is counted). The crop's apply
        waits until the crop panel is open, and a queued save while the save command is
        disabled (the command would refuse it), each for up to maxWaitSteps steps. */
    void step();

    //==============================================================================
    /** Set by the owner. */
    bool paused = false;
    int waitSteps = 0;
    bool randomMode = false;
    juce::Label* countLabel = nullptr;      ///< not owned; "Testing Action Count : " and the count
    juce::Label* actionLabel = nullptr;     ///< not owned; the last action's name

    //==============================================================================
    bool isStarted() const noexcept                         { return started; }
    bool isCropApplyPending() const noexcept                { return cropApplyPending; }
    int getActionCount() const noexcept                     { return actionCount; }
    const std::vector<int>& getActionQueue() const noexcept { return actionQueue; }

private:
    bool started = false;
    bool cropApplyPending = false;
    int actionCount = 0;
    int saveWaits = 0, cropApplyWaits = 0;
    std::vector<int> actionQueue;

    /** Steps a queued save waits at most for the save command to be enabled, and a
        crop's apply for the crop panel to open. */
    static constexpr int maxWaitSteps = 1000;

    void showAction (const juce::String& text);
    void clickTopBarButton (TestAutomatedAddonHost& host, const juce::String& componentID);
    void clickRandomPreset (TestAutomatedAddonHost& host);
    void moveRandomSlider (TestAutomatedAddonHost& host, bool effectLayerFallback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestAutomatedAddon)
};
