#pragma once

#include "SxSimpleComponents.h"
#include "toolkit/controls/SxImageComponent.h"

//==============================================================================
/**
    A small bubble with a tab's name above a clicked tab button: it fades in, stays a
    second, fades out and then deletes itself together with the object. The caller
    constructs it with new, calls setText, positionAbove and show, and forgets it.

    The bubble is a child of the main component; this object is never shown itself,
    it only drives the bubble.
*/
class SxTabTextAnimationComponent  : public SxComponent,
                                     public juce::MultiTimer
{
public:
    SxTabTextAnimationComponent();
    ~SxTabTextAnimationComponent() override;

    /** The label's text, without change notification. */
    virtual void setText (juce::String text);

    /** Fades the bubble in over ms from its current alpha; it hides after the display
        time. Cancels a pending hide. */
    virtual void show (int ms);

    /** Fades the bubble out over ms; the bubble and this object go 50 ms later. */
    virtual void hide (int ms);

    /** Centres the bubble above target (its width the text's + 30), yOffset + 4 px
        above its top, kept inside the main component's width. */
    virtual void positionAbove (juce::Component* target, int yOffset);

    /** @internal */
    void timerCallback (int timerID) override;

    SxImageComponent* getBubble() const noexcept     { return bubble; }
    SxLabel* getLabel() const noexcept               { return label; }

private:
    juce::Component::SafePointer<SxImageComponent> bubble;
    SxLabel* label = nullptr;
    int displayTime = 1000;
    juce::ComponentAnimator animator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTabTextAnimationComponent)
};
