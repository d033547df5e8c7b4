#pragma once

#include "EaseComponentAnimator.h"
#include "SxComponent.h"

class SxSlideInComponent;
class SxPanelComponent;

//==============================================================================
/** The owner of a slide-in panel: told how it was closed. */
class SxSlideInComponentCallback
{
public:
    virtual ~SxSlideInComponentCallback() = default;

    /** Never called by the panel. */
    virtual void slideInShown (SxSlideInComponent* panel)        { juce::ignoreUnused (panel); }

    /** The close button closed the panel. */
    virtual void slideInClosed (SxSlideInComponent* panel)       { juce::ignoreUnused (panel); }

    /** A click outside the modal panel closed it. */
    virtual void slideInDismissed (SxSlideInComponent* panel)    { juce::ignoreUnused (panel); }
};

//==============================================================================
/**
    A titled panel that slides in from the right edge over the main component's effect
    control panel (component ID "effectControlComponent") with a content component and
    a close button, modal while shown. The close button or a click outside slide it out
    again; it deletes itself a second later. The owner never deletes it.
*/
class SxSlideInComponent  : public SxComponent,
                            public juce::Button::Listener,
                            public juce::MultiTimer
{
public:
    /** callback may be null (nobody told). */
    SxSlideInComponent (juce::String name, SxSlideInComponentCallback* callback);
    ~SxSlideInComponent() override;

    /** Shows the panel with the title, the content (owned from now on, may be null) and
        a close button with the text. Without the effect control panel nothing happens. */
    virtual void slideIn (juce::String title, juce::Component* content, juce::String closeButtonText);

    /** Closes it as the close button does. */
    virtual void slideOut();

    /** A click outside the modal panel: closes it as dismissed. */
    void mouseUpWhenModal() override;

    /** @internal */
    void buttonClicked (juce::Button*) override;
    /** @internal */
    void timerCallback (int timerID) override;

    SxComponent* getInsideComponent() const noexcept       { return inside; }
    juce::Button* getCloseButton() const noexcept          { return closeButton; }

private:
    void close (bool dismissed);

    SxSlideInComponentCallback* callback = nullptr;
    EaseComponentAnimator animator;
    SxPanelComponent* panel = nullptr;
    SxComponent* inside = nullptr;
    juce::Button* closeButton = nullptr;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSlideInComponent)
};

//==============================================================================
/** The slide-in that lets mouse events through to the document view while modal. */
class SxSlideInComponentDocumentActive  : public SxSlideInComponent
{
public:
    using SxSlideInComponent::SxSlideInComponent;

    /** True exactly for the main component's document view. */
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
};
