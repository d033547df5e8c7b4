/*
 * Slides a titled panel in from the right over the effect control panel and back out again, using
 * three one-shot timers and an easing animator. slideIn parents the panel and builds its content,
 * then the slide-in timer animates it inward and the rest timer adds a relative positioner. The
 * close button and a click outside both go through close. close runs once, tells the callback,
 * animates the panel out and leaves the overlay, and the delete timer then deletes the object.
 */
#include "SxSlideInComponent.h"
#include "SxPanelComponent.h"
#include "SxToolkitHost.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    enum TimerIds { slideInTimer = 50, restTimer = 51, deleteTimer = 200 };

    juce::Component* effectControlPanel()
    {
        auto* main = SxToolkitHost::mainComponent();
        // Null when there is no main component or it has no child with that ID; slideIn then does
        // nothing.
        return main != nullptr ? main->findChildWithID ("effectControlComponent") : nullptr;
    }
}

SxSlideInComponent::SxSlideInComponent (juce::String name, SxSlideInComponentCallback* owner)
    : SxComponent ({}), callback (owner)
{
    setName (name);
}

SxSlideInComponent::~SxSlideInComponent()
{
    // Stops every timer and animation, so none of them reaches this object after it is deleted.
    for (int id : { (int) slideInTimer, (int) restTimer, (int) deleteTimer })
        stopTimer (id);

    animator.cancelAllAnimations (false);
}

void SxSlideInComponent::slideIn (juce::String title, juce::Component* content, juce::String closeButtonText)
{
    auto* effectPanel = effectControlPanel();

    if (effectPanel == nullptr)
        return;

    effectPanel->addAndMakeVisible (this, -1);
    // Starts just off the parent's right edge: x is the parent's width, and the width equals it.
    setBounds (juce::String ("parent.width, 0, left + parent.width, top+parent.height"));

    panel = new SxPanelComponent (false, true);
    addAndMakeVisible (panel);
    panel->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    panel->setTitle (title);
    panel->buildPanel();

    inside = new SxComponent ("PanelInsideComponent");
    addAndMakeVisible (inside);
    inside->setBounds (juce::String ("0, 33, parent.width, parent.height - 33"));

    if (content != nullptr)
        inside->addAndMakeVisible (content, -1);

    closeButton = new SxThreeImageButton ("closeButton", closeButtonText, false);
    addAndMakeVisible (closeButton);
    closeButton->setBounds (juce::String ("(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23"));
    closeButton->addListener (this);

    // The inward animation is not started here; the slide-in timer starts it 100 ms later.
    startTimer (slideInTimer, 100);
    SxToolkitHost::enterOverlay (this, false);
}

void SxSlideInComponent::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button->getName() == "closeButton")
        slideOut();
}

void SxSlideInComponent::slideOut()
{
    close (false);
}

void SxSlideInComponent::mouseUpWhenModal()
{
    close (true);
}

void SxSlideInComponent::close (bool dismissed)
{
    // Once: a second click while it slides out changes nothing.
    if (closing || getParentComponent() == nullptr)
        return;

    closing = true;
    stopTimer (slideInTimer);
    stopTimer (restTimer);

    if (callback != nullptr)
    {
        if (dismissed)
            callback->slideInDismissed (this);
        else
            callback->slideInClosed (this);
    }

    // The relative positioner would recompute the string bounds on layout, so it is dropped to let
    // the animated bounds hold.
    setPositioner (nullptr);
    // The target x is width + 1, one pixel past the parent's right edge when the panel is as wide
    // as the parent. The 1000 ms delete timer outlasts the 500 ms slide.
    animator.animateComponent (this, { getWidth() + 1, 0, getWidth(), getHeight() }, 1.0f, 500, false, 0.5, 0.5, easeBackOut);
    startTimer (deleteTimer, 1000);
    SxToolkitHost::exitOverlay (this);
}

void SxSlideInComponent::timerCallback (int timerID)
{
    // Each timer is one-shot: it is stopped before its case is handled.
    stopTimer (timerID);

    switch (timerID)
    {
        case slideInTimer:
            setPositioner (nullptr);
            // Slides to x 0 over 300 ms. The rest timer fires at 350 ms, after that slide has
            // finished.
            animator.animateComponent (this, { 0, 0, getWidth(), getHeight() }, 1.0f, 300, false, 0.5, 0.5, easeBackOut);
            startTimer (restTimer, 350);
            break;

        case restTimer:
            // Writes the parent's current width into the expression, so the positioner gives x 0
            // now and the width follows the parent.
            if (auto* effectPanel = getParentComponent())
                setBounds (juce::String::formatted ("parent.width - %d, 0, left + parent.width, top+parent.height",
                                                    effectPanel->getWidth()));
            break;

        case deleteTimer:
            // A timer callback of its own, not the animator's: deleting here is safe.
            delete this;
            break;

        default:
            break;
    }
}

bool SxSlideInComponentDocumentActive::canModalEventBeSentToComponent (const juce::Component* target)
{
    auto* host = SxToolkitHost::getInstance();
    // False without a host; a null target never matches.
    return host != nullptr && target != nullptr && target == host->getDocumentView();
}
