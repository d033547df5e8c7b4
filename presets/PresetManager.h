#pragma once

#include "PresetImageList.h"
#include "PresetManagerCallback.h"
#include "PresetSegmentController.h"
#include "toolkit/base/EaseComponentAnimator.h"

class SxImageRgbaBytes;
class Layer;

//==============================================================================
/**
    The style browser: the panel across the bottom of the main window with one tab per
    effect style of the current effect group and, below, the thumbnails of the chosen
    style's presets.

    A tab click asks the host to make that style active (after the tab row has scrolled
    into place); a thumbnail click hands the preset file to the host. Buttons slide the
    browser up and down, open the save-preset dialog and switch the thumbnails into
    delete mode. Buttons are told apart by their component name, so the host can drive
    the slide with buttons of its own ("upArrowButton", "presetArrowDownButton").

    The host constructs it, adds it to itself, sets host and calls buildUI; the browser
    reaches the rest of the application through PresetBrowserHost, SxToolkitHost and
    SxAppHost.

    Message thread only.
*/
class PresetManager  : public juce::Component,
                       public PresetImageListCallback,
                       public PresetSegmentControllerCallback,
                       public juce::Button::Listener,
                       public juce::MultiTimer,
                       public SxScrollerCallback
{
public:
    PresetManager();
    ~PresetManager() override;

    //==============================================================================
    virtual void selectEffectGroupTab (int index);
    virtual void selectEffectByName (const juce::String& name);

    /** <data>/<app>/EffectPresets/ as a path ending in a separator. */
    virtual juce::String getPresetsRoot();

    /** The folder new presets are saved into: the root in layer mode, else the root and
        the effect layer's preset folder name. Empty without an effect layer: callers
        must refuse an empty path. */
    virtual juce::String getPresetFolder();

    /** <data>/<app>/Layer_Presets/ in layer mode; empty otherwise. */
    virtual juce::String getLayerPresetsFolder();

    virtual void cacheRenderedPreview (const juce::String& presetPath, SxImageRgbaBytes* image);
    virtual std::vector<juce::String> getTabNames();
    virtual void updateLayout();
    virtual void buildUI();
    virtual void selectEffectTab (int index);

    void clearPresets();
    void setTitle (const juce::String& text);
    bool hasEffectGroupStrip();
    void openBrowser();
    void closeBrowser();

    /** Pass-throughs to the thumbnail list. */
    bool isEditModeOn() const;
    bool isSelectionFrameVisible() const;
    void hideSelectionFrame();
    void toggleEditMode();
    void setEnabledWithList (bool on);

    //==============================================================================
    /** Enables or disables the tabs and the buttons; the browser itself, its slide
        buttons and the thumbnails stay enabled. */
    void setEnabled (bool on);
    void resized() override;
    void mouseUpWhenModal() override;

    void presetImageClicked (const juce::File& file) override;
    void presetImageListChanged (const juce::File& file) override;
    void segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile) override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerID) override;
    void scrollerVisibleAreaChanged (SxScroller* scroller, const juce::Rectangle<int>& newVisibleArea) override;

    /** The host's answers to the user (not owned); set before buildUI. */
    PresetManagerCallback* host = nullptr;

    /** Timers: 200 closing finished, 201 opening finished, 350 a pending tab report,
        351 a pending group report. */
    enum { closedTimerId = 200, openedTimerId = 201, tabTimerId = 350, groupTimerId = 351,
           slideMs = 150, scrollWaitMs = 400, rowHeight = 28 };

    //==============================================================================
    // Parts read by the host and tests.
    PresetImageList* getPresetList() const noexcept             { return presetList; }
    PresetSegmentController* getTabStrip() const noexcept       { return tabStrip; }
    PresetSegmentController* getGroupStrip() const noexcept     { return groupStrip; }
    SxScroller* getTabScroller() const noexcept                 { return tabScroller; }
    SxScroller* getGroupScroller() const noexcept               { return groupScroller; }
    juce::Component* getTabsContainer() const noexcept          { return tabsContainer; }
    juce::Component* getScrollerParent() const noexcept         { return scrollerParent; }
    juce::Button* getUpArrowButton() const noexcept             { return upArrowButton.getComponent(); }
    juce::Button* getAddPresetButton() const noexcept           { return addPresetButton; }
    juce::Button* getRemovePresetButton() const noexcept        { return removePresetButton; }
    juce::Button* getRandomizeEffectButton() const noexcept     { return randomizeEffectButton; }
    juce::Button* getArrowDownButton() const noexcept           { return presetArrowDownButton; }
    juce::Button* getLeftArrowButton() const noexcept           { return leftArrowButton.get(); }
    juce::Button* getRightArrowButton() const noexcept          { return rightArrowButton.get(); }
    bool isBrowserEnabled() const noexcept                      { return enabled; }
    bool isSliding() const noexcept                             { return animator.isAnimating (const_cast<PresetManager*> (this)); }

protected:
    /** Makes the thumbnail list that buildUI adds; a subclass may list another folder. */
    virtual PresetImageList* createPresetList();

    /** What a variant of the browser changes in the panel that buildUI makes. */
    struct PanelVariant
    {
        int tabRowRightMargin = 110;    ///< room right of the tab row without the group strip
        bool arrowHoverImages = false;  ///< the tab arrows show "-hover" images under the pointer
        bool layerModeCaption = true;   ///< layer mode hides the tabs behind a "PRESETS" caption
        bool effectGroupStrip = true;   ///< the group strip is built when its condition holds
    };

    virtual PanelVariant getPanelVariant() const                { return {}; }

    /** Called once, at the end of the first buildUI, with the group-strip condition. */
    virtual void panelBuilt (bool effectGroupStrip)             { juce::ignoreUnused (effectGroupStrip); }

    /** Opens the effect-group menu when clicked; enabled with the tabs. Made by a variant. */
    juce::Button* changeAppButton = nullptr;

private:
    void fillTabRow();
    void placeCentred (juce::Component* scroller, juce::Component* content, juce::Component* frame);
    void effectGroupMenuFinished (int result);
    juce::ImageButton* makeButton (const juce::String& name, const juce::String& normalAndOver,
                                   const juce::String& down, bool resizeToImage, bool keepProportions);
    juce::ImageButton* makeButton (const juce::String& name, const juce::String& normal, const juce::String& over,
                                   const juce::String& down, bool resizeToImage, bool keepProportions);
    std::vector<Layer*> currentEffects() const;

    juce::Component* background = nullptr;
    juce::Component* mainInsideComponent = nullptr;
    juce::Component* scrollerParent = nullptr;
    SxScroller* tabScroller = nullptr;
    juce::Component* tabsContainer = nullptr;
    std::unique_ptr<juce::ImageButton> leftArrowButton, rightArrowButton;
    PresetImageList* presetList = nullptr;
    PresetSegmentController* tabStrip = nullptr;
    PresetSegmentController* groupStrip = nullptr;
    juce::Component* groupStripParent = nullptr;
    SxScroller* groupScroller = nullptr;
    juce::Component::SafePointer<juce::ImageButton> upArrowButton;
    juce::ImageButton* presetArrowDownButton = nullptr;
    juce::ImageButton* addPresetButton = nullptr;
    juce::ImageButton* removePresetButton = nullptr;
    juce::ImageButton* randomizeEffectButton = nullptr;
    EaseComponentAnimator animator;
    bool enabled = true;
    bool built = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
