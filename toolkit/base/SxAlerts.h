#pragma once

#include "EaseComponentAnimator.h"
#include "SxComponent.h"

class SxImageButton;

//==============================================================================
/** Draws an alert's message: 17 px text in (250, 250, 250), up to 8 lines. */
class SxAlertPaintComponent  : public SxComponent
{
public:
    SxAlertPaintComponent();

    void paint (juce::Graphics&) override;

    juce::String text;

    /** The message as it is drawn in a box of that size: the font and its lines. */
    struct Layout
    {
        juce::Font font;
        juce::StringArray lines;
    };

    /** Lays the text out in lines: words wrap at spaces; a word too long for a line
        (a path) breaks only after a "/" and otherwise stays whole (drawn narrower),
        never inside a name. The font shrinks from 17 px when the lines do not fit the
        height (to 8 px, or the size at which maximumLines fill it, at the least); at most maximumLines lines, the last one
        ending in an ellipsis when text is left over. */
    static Layout layOut (const juce::String& text, float width, float height, int maximumLines = 8);

private:
    // The layout of the last paint: the alert repaints on every frame of its slide,
    // and laying the text out measures every line at each font size it tries.
    Layout laidOut;
    juce::String laidOutText;
    int laidOutWidth = -1, laidOutHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertPaintComponent)
};

//==============================================================================
/**
    The application's modal alert: a 600 x 200 panel that slides down from above the
    main component's top edge with the application icon, a title, a message and an
    "OK" button. "OK" slides it away, leaves the modal overlay, tells the owner (with
    the alert as sender, 300 ms after the click) and deletes it.

    It needs no reference from its creator: construct it with new and forget it.
*/
class SxAlertComponent  : public SxComponent,
                          public juce::Button::Listener,
                          public juce::MultiTimer,
                          public SxControlChangedCallback
{
public:
    /** Builds, shows and animates the alert at once. owner may be null (nobody told). */
    SxAlertComponent (juce::String name, juce::String title, juce::String message, SxControlChangedCallback* owner);
    ~SxAlertComponent() override;

    /** @internal */
    void buttonClicked (juce::Button*) override;
    /** @internal */
    void timerCallback (int timerID) override;

    SxImageButton* getDoneButton() const noexcept      { return doneButton; }

private:
    EaseComponentAnimator animator;
    SxControlChangedCallback* owner = nullptr;
    SxImageButton* doneButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertComponent)
};

//==============================================================================
/**
    The quit question of the plug-in mode: the alert panel with "Apply", "Quit" and
    "Cancel". Apply tells the owner at once (the Apply button as sender), Quit 300 ms
    later (the Quit button), Cancel 300 ms later (the alert) and then deletes it. After
    Apply or Quit it stays out of sight above the top edge.
*/
class SxPluginAlertComponent  : public SxComponent,
                                public juce::Button::Listener,
                                public juce::MultiTimer,
                                public SxControlChangedCallback
{
public:
    SxPluginAlertComponent (juce::String name, juce::String title, juce::String message, SxControlChangedCallback* owner);
    ~SxPluginAlertComponent() override;

    /** @internal */
    void buttonClicked (juce::Button*) override;
    /** @internal */
    void timerCallback (int timerID) override;

    SxImageButton* getApplyButton() const noexcept     { return applyButton; }
    SxImageButton* getQuitButton() const noexcept      { return quitButton; }
    SxImageButton* getCancelButton() const noexcept    { return cancelButton; }

private:
    EaseComponentAnimator animator;
    SxImageButton* applyButton = nullptr;
    SxImageButton* quitButton = nullptr;
    SxImageButton* cancelButton = nullptr;
    SxControlChangedCallback* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPluginAlertComponent)
};

//==============================================================================
/**
    A passing message over a parent: fades in, stays 1500 ms, fades out and deletes
    itself; a mouse press on it removes it at once. It reports nothing.
*/
class SxAlertFadeMessage  : public SxComponent,
                            public juce::MultiTimer,
                            public SxControlChangedCallback
{
public:
    /** parent null: the main component. owner is kept and never called. */
    SxAlertFadeMessage (juce::String name, juce::String message, void* owner, int fadeMs, juce::Component* parent);
    ~SxAlertFadeMessage() override;

    /** @internal */
    void mouseDown (const juce::MouseEvent&) override;
    /** @internal */
    void timerCallback (int timerID) override;

private:
    EaseComponentAnimator animator;
    int fadeMs = 0;
    void* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAlertFadeMessage)
};
