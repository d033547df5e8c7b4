/*
 * Passes each press and release, and each exit while held, to the toolkit host's controlChanged,
 * with pressed already updated so the receiver can read which one happened. Move, enter and drag
 * only forward to the image button.
 */
#include "SxOriginalButton.h"

#include "toolkit/base/SxToolkitHost.h"

SxOriginalButton::SxOriginalButton (juce::String name)
{
    setName (name);
}

SxOriginalButton::~SxOriginalButton()
{
    // Deletes any child components the button holds.
    deleteAllChildren();
}

void SxOriginalButton::update() {}

void SxOriginalButton::tellMainComponent()
{
    // With no host, the event reaches nobody.
    if (auto* host = SxToolkitHost::getInstance())
        host->controlChanged (this);
}

void SxOriginalButton::mouseMove (const juce::MouseEvent& e)    { juce::ImageButton::mouseMove (e); }
void SxOriginalButton::mouseEnter (const juce::MouseEvent& e)   { juce::ImageButton::mouseEnter (e); }
void SxOriginalButton::mouseDrag (const juce::MouseEvent& e)    { juce::ImageButton::mouseDrag (e); }

void SxOriginalButton::mouseExit (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseExit (e);

    // The flag stays set: the owner sees a leave while still pressed.
    if (pressed && isEnabled())
        tellMainComponent();
}

void SxOriginalButton::mouseDown (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseDown (e);

    // A disabled button neither changes pressed nor reports.
    if (isEnabled())
    {
        pressed = true;
        tellMainComponent();
    }
}

void SxOriginalButton::mouseUp (const juce::MouseEvent& e)
{
    juce::ImageButton::mouseUp (e);

    if (isEnabled())
    {
        pressed = false;
        tellMainComponent();
    }
}
