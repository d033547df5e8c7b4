/*
 * Shows a bubble with a tab's name on the main component: it fades in, holds, fades out, and then
 * this object deletes itself. The constructor builds the bubble, transparent and click-through,
 * with a centred label. Callers set the text, position it and show it. show arms the hide timer,
 * hide fades out and arms the delete timer, and that timer's callback deletes this object, whose
 * destructor deletes the bubble.
 */
#include "SxTabTextAnimationComponent.h"
#include "SxSimpleComponents.h"
#include "SxToolkitHost.h"
#include "SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    enum TimerIds { hideTimer = 101, deleteTimer = 103 };
}

SxTabTextAnimationComponent::SxTabTextAnimationComponent()
    : SxComponent ({})
{
    auto* b = new SxImageComponent ({});
    b->setSize (150, 20);
    b->setImage (SxUiImages::get ("activity-window_small"), juce::RectanglePlacement::stretchToFit);
    // Alpha 0 makes the first show fade in from invisible. Not intercepting clicks lets them reach
    // the components below.
    b->setAlpha (0.0f);
    b->setInterceptsMouseClicks (false, false);
    bubble = b;

    label = new SxLabel ("SxTabControllerMessageLabel", {});
    label->setFont (juce::Font (12.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    b->addAndMakeVisible (label);
    label->setSize (190, 40);
    label->setCentreRelative (0.5f, 0.5f);
    label->setJustificationType (juce::Justification::centred);

    // Without a main component the bubble stays unparented, and only the destructor deletes it.
    if (auto* main = SxToolkitHost::mainComponent())
        main->addAndMakeVisible (b, -1);
}

SxTabTextAnimationComponent::~SxTabTextAnimationComponent()
{
    for (int id : { 100, (int) hideTimer, (int) deleteTimer })
        stopTimer (id);

    animator.cancelAllAnimations (false);

    // The bubble deletes its label with itself.
    delete bubble.getComponent();
}

void SxTabTextAnimationComponent::setText (juce::String text)
{
    label->setText (text, juce::dontSendNotification);
}

void SxTabTextAnimationComponent::show (int ms)
{
    // Cancels any running fade and any pending hide or delete, so a repeated show restarts the
    // hold time.
    animator.cancelAllAnimations (false);

    for (int id : { 100, (int) hideTimer, (int) deleteTimer })
        stopTimer (id);

    // When the bubble is already fully shown there is no new fade; only the hold restarts.
    if (bubble != nullptr && ! (bubble->isVisible() && bubble->getAlpha() >= 1.0f))
    {
        bubble->setVisible (true);
        animator.animateComponent (bubble, bubble->getBounds(), 1.0f, ms, false, 1.0, 1.0);
    }

    // For example, show (200) hides at 1200 ms, and hide (300) then deletes 350 ms later.
    startTimer (hideTimer, ms + displayTime);
}

void SxTabTextAnimationComponent::hide (int ms)
{
    if (bubble != nullptr)
        animator.fadeOut (bubble, ms);

    startTimer (deleteTimer, ms + 50);
}

void SxTabTextAnimationComponent::positionAbove (juce::Component* target, int yOffset)
{
    auto* main = SxToolkitHost::mainComponent();

    if (target == nullptr || bubble == nullptr || main == nullptr)
        return;

    const int w = label->getTextWidth();
    const auto r = main->getLocalArea (target->getParentComponent(), target->getBounds());

    // Centres a bubble of w + 30 over the target, shifts it left by any overflow past the main
    // component's right edge, then clamps at 0. With main 500 wide, w 60, and target x 460 width
    // 40: x = 480 - 45 = 435, overflow = 500 - 435 - 90 = -25, so x = 410.
    int x = r.getX() + r.getWidth() / 2 - (w + 30) / 2;
    x += juce::jmin (main->getWidth() - x - w - 30, 0);
    x = juce::jmax (0, x);

    bubble->setSize (w + 30, bubble->getHeight());
    bubble->setTopLeftPosition (x, r.getY() + yOffset - bubble->getHeight() - 4);
    label->setCentreRelative (0.5f, 0.5f);
}

void SxTabTextAnimationComponent::timerCallback (int timerID)
{
    // Each timer is one-shot.
    stopTimer (timerID);

    if (timerID == hideTimer)
    {
        hide (300);
    }
    else if (timerID == deleteTimer)
    {
        // A timer callback of its own, not the animator's: deleting here is safe.
        delete this;
    }
}
