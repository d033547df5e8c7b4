#pragma once

#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxLookAndFeels.h"

#include <memory>
#include <vector>

/*
    The framework's one-time tips. Each is shown at most once per name (a key of the
    user settings: a class prefix followed directly by the name) unless the caller
    forces it. They add themselves to the main component, enter its modal overlay and
    remove themselves when dismissed, or at once when not to be shown; they are then
    deleted from the message queue, so the caller creates one with new and keeps no
    pointer.
*/

/** What the wizards share. */
namespace SxWizardParts
{
    /** Takes a shown wizard away once (closing guards a second call): leaves the
        modal overlay, ends a modal loop the host left running, hides it and deletes
        it from the message queue. */
    void close (juce::Component& wizard, bool& closing);
}

//==============================================================================
/**
    One picture over the main component, drawn at half its pixel size, centred or a
    given distance above the bottom edge. Returns from construction while shown.
*/
class SxSingleWizardController  : public juce::Component
{
public:
    SxSingleWizardController (const juce::Image& picture, const juce::String& name, bool forceOpen, bool fadeIn,
                              int bottomOffset, bool centred);
    ~SxSingleWizardController() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override                 {}
    void mouseUpWhenModal() override;

    static constexpr const char* settingPrefix = "SxSingleWizardShouldOpen_";

private:
    juce::Image picture;
    EaseComponentAnimator animator;
    bool closing = false;

    void close();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSingleWizardController)
};

//==============================================================================
/**
    One picture, at half its pixel size, on a dimmed backdrop over the whole main
    component; construction runs a modal loop until a mouse press anywhere.
*/
class SxWizardController  : public SxComponent
{
public:
    SxWizardController (const juce::Image& picture, const juce::String& name, bool forceOpen);
    ~SxWizardController() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    static constexpr const char* settingPrefix = "SxWizardControllerShouldOpen_";

private:
    juce::Image picture;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxWizardController)
};

//==============================================================================
/** The look of the tips' labels: the text wrapped onto several lines. */
class SxPopupWizardControllerLookAndFeel  : public SxMainWindowLookAndFeel
{
public:
    SxPopupWizardControllerLookAndFeel() = default;

    void drawLabel (juce::Graphics&, juce::Label&) override;
};

//==============================================================================
/**
    The bubble of a tip: the toolkit's call-out in the tips' colours, opening only
    below or above its target (placeAboveOrBelow), else only right or left of it.
*/
class SxWizardCallOutBox  : public SxCallOutBox
{
public:
    SxWizardCallOutBox (juce::Component* content, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                        bool placeAboveOrBelow);

    void paint (juce::Graphics&) override;
    void updatePosition (const juce::Rectangle<int>& areaToPointTo, const juce::Rectangle<int>& areaToFitIn) override;

private:
    bool aboveOrBelow;
};

//==============================================================================
/** One tip: its text, the control it points at, and on which sides it may open. */
struct SxPopupWizardTip
{
    juce::String text;
    juce::Component* target = nullptr;
    bool placeAboveOrBelow = true;
};

/**
    A sequence of text tips, one bubble at a time, each pointing at its control.
    Construction runs the whole sequence: each bubble is modal until a click outside
    it or Escape, then the next one opens.
*/
class SxPopupWizardController  : public SxComponent
{
public:
    SxPopupWizardController (const juce::String& name, std::vector<SxPopupWizardTip> tips, bool forceOpen);
    ~SxPopupWizardController() override;

    /** Opens the next tip and waits for its dismissal; after the last one the
        controller goes. Returns false when there was no tip left. */
    bool showNextTip();

    /** The bubble on screen (null between tips), for tests. */
    SxWizardCallOutBox* getCurrentCallOut() const noexcept  { return currentCallOut; }

    static constexpr const char* settingPrefix = "SxPopupWizardController";

private:
    std::unique_ptr<SxPopupWizardControllerLookAndFeel> tipLookAndFeel;
    int tipIndex = -1;
    std::vector<SxPopupWizardTip> tips;
    SxWizardCallOutBox* currentCallOut = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPopupWizardController)
};
