#pragma once

#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"

class SxCheckbox;
class SxGenericSlideLayoutComponent;
class SxImageButton;
class SxLayoutController;
class SxScroller;
class SxThreeImageButton;

/** The sliding panel of an SxGenericSlideLayoutComponent: while it is modal, a mouse
    release outside it closes the panel. */
class SxGenericSlideLayoutComponentModalContainer  : public juce::Component
{
public:
    SxGenericSlideLayoutComponentModalContainer();

    /** Asks the owner to close the panel. */
    void mouseUpWhenModal() override;

    /** Set right after construction (not owned). */
    SxGenericSlideLayoutComponent* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxGenericSlideLayoutComponentModalContainer)
};

//==============================================================================
/**
    One wide toggle button that slides a panel in from the right-hand edge of the main
    component: a title, a vertically scrolling stack of the owner's items, "Close" and
    a "Check to Auto-Close" box bound to the setting "shouldCloseImageList".

    Owners add their items to getLayoutController() before buildPanel, register this
    component as the listener of their item buttons, and read the choice in their
    override of handleAsyncUpdate, which runs after an item was clicked (350 ms later
    when the panel closes on the click, at once when it stays open).
*/
class SxGenericSlideLayoutComponent  : public SxComponent,
                                       public juce::Button::Listener,
                                       public juce::MultiTimer,
                                       public juce::ChangeListener,
                                       public juce::AsyncUpdater,
                                       public SxControlChangedCallback
{
public:
    SxGenericSlideLayoutComponent (const juce::String& name, const juce::String& buttonText);
    ~SxGenericSlideLayoutComponent() override;

    bool isOpen() const noexcept                          { return panelOpen; }

    /** Opens a closed panel, closes an open one. */
    void clickToggleButton();

    /** Builds the toggle button and the panel once; items already in the controller
        are laid out. */
    void buildPanel();

    /** Slides the panel out (ignored while it is moving). */
    void closePanel();

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}

    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void handleAsyncUpdate() override {}
    void controlChanged (juce::Component* sender) override;

    SxLayoutController* getLayoutController() const noexcept     { return layoutController; }
    SxScroller* getScroller() const noexcept                      { return scroller; }
    juce::Component* getInsideComponent() const noexcept          { return insideComponent; }
    juce::Component* getPanelContainer() const noexcept           { return panelContainer; }
    SxThreeImageButton* getToggleButton() const noexcept          { return toggleButton; }
    SxImageButton* getCloseButton() const noexcept                { return closeButton; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept             { return autoCloseCheckbox; }
    EaseComponentAnimator& getAnimator() noexcept                 { return animator; }
    juce::Point<int> getSavedViewPosition() const noexcept        { return savedViewPosition; }

    enum { openedTimerId = 100, closedTimerId = 101, reportTimerId = 102, exitOverlayTimerId = 103 };
    static constexpr int slideMs = 300, reportDelayMs = 350, panelWidth = 256, hangingWidth = 50;
    static constexpr const char* autoCloseKey = "shouldCloseImageList";

    /** The panel's title; "null" unless an owner sets it before buildPanel. */
    juce::String title { "null" };

private:
    void openPanel();
    juce::Component* getEffectControlComponent() const;
    juce::String openBoundsExpression (const juce::String& x) const;

    SxLayoutController* layoutController = nullptr;
    juce::String buttonText;
    SxScroller* scroller = nullptr;
    juce::Component* insideComponent = nullptr;
    SxGenericSlideLayoutComponentModalContainer* panelContainer = nullptr;
    bool panelOpen = false;
    SxThreeImageButton* toggleButton = nullptr;
    SxImageButton* closeButton = nullptr;
    SxCheckbox* autoCloseCheckbox = nullptr;
    juce::Point<int> savedViewPosition;
    EaseComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxGenericSlideLayoutComponent)
};
