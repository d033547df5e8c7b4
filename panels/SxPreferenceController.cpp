/*
 * Builds the settings panel once and keeps the image quality in the user settings. buildUI reads
 * the stored value into imageQuality, and the segment controller is given that field's address.
 * controlChanged and closePreferences both store and save it. Buttons are told apart by name,
 * Escape takes the Done path, and the panel never removes itself.
 */
#include "SxPreferenceController.h"

#include "SxPanelHost.h"
#include "SxPanelImages.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxLabelSegmentController.h"

namespace
{
    /** The centred caption inside a picture button. */
    void addButtonCaption (juce::Component& button, const juce::String& name, const juce::String& text)
    {
        auto* label = new juce::Label (name, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centred);
        // Lets clicks pass through the caption to the button beneath it.
        label->setInterceptsMouseClicks (false, false);
        label->setSize (190, 23);
        button.addAndMakeVisible (label);
        label->setCentreRelative (0.5f, 0.45f);
    }
}

SxPreferenceController::SxPreferenceController()
    : SxComponent ({})
{
}

void SxPreferenceController::buildUI()
{
    // Only buildUI sets qualityControl, so a second call returns early instead of adding a second
    // set of controls.
    if (qualityControl != nullptr)
        return;

    auto* panel = new SxPanelComponent (false, false);
    addAndMakeVisible (panel);
    panel->setBounds (0, 0, getWidth(), getHeight());
    panel->setComponentID ("preferenceControllerPanelComponent");
    panel->setTitle ("Settings");
    panel->buildPanel();

    // Falls back to 2 when the host, the file or the key is missing; the segment controller below
    // works on this field through its address.
    imageQuality = SxPanelHost::getIntSetting (imageQualityKey, 2);

    qualityControl = new SxLabelSegmentController ("imageQualitySegmentController", "Image Quality", &imageQuality,
                                                   false, false);
    qualityControl->setName ("imageQualitySegmentController");
    addAndMakeVisible (qualityControl);
    qualityControl->setBounds (10, 35, getWidth() - 20, 50);
    qualityControl->addSegments ("Low", 1);
    qualityControl->addSegments ("Medium", 1);
    qualityControl->addSegments ("High", 1);
    qualityControl->owner = this;
    qualityControl->buildSegments();
    qualityControl->update();

    const auto none = juce::Colours::transparentBlack;
    const auto wide = SxPanelImages::get (rebuildImageName);
    const auto wideDown = SxPanelImages::get (rebuildDownImageName);
    rebuildButton = new SxImageButton ("rebuildButton");
    rebuildButton->setImages (false, true, true, wide, 0.9f, none, wide, 1.0f, none, wideDown, 1.0f, none, 0.0f);
    addAndMakeVisible (rebuildButton);
    // Pictures are stored at twice their shown size, so the height is halved: a 62-pixel-high
    // picture gives 31, the same as the fallback.
    rebuildButton->setBounds (10, 95, getWidth() - 20, wide.isValid() ? wide.getHeight() / 2 : 31);
    rebuildButton->setTooltip ("Click to rebuild the default presets, will not overwrite custom ones.");
    rebuildButton->addListener (this);
    addButtonCaption (*rebuildButton, "rebuildLabel", "Rebuild Default Presets");

    const auto close = SxPanelImages::get (closeImageName);
    const auto closeDown = SxPanelImages::get (closeDownImageName);
    // The same halving applies here: a 194 x 62 picture gives a 97 x 31 button, matching the
    // fallback sizes.
    const int cw = close.isValid() ? close.getWidth() / 2 : 97, ch = close.isValid() ? close.getHeight() / 2 : 31;
    doneButton = new SxImageButton ("sxPreferenceControllerCloseButton");
    doneButton->setSize (cw, ch);
    doneButton->setImages (false, true, true, close, 0.9f, none, close, 1.0f, none, closeDown, 1.0f, none, 0.0f);
    addAndMakeVisible (doneButton);
    // The relative bounds keep the button horizontally centred, with its bottom edge 20 pixels
    // above the parent's bottom.
    doneButton->setBounds ("(parent.width / 2) - (width / 2), parent.height - " + juce::String (ch) + " - 20, left + "
                           + juce::String (cw) + ", top + " + juce::String (ch));
    doneButton->addListener (this);
    addButtonCaption (*doneButton, "doneLabel", "Done");

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void SxPreferenceController::closePreferences (juce::Component*)
{
    SxPanelHost::setSetting (imageQualityKey, imageQuality);
    SxPanelHost::saveSettings();
}

bool SxPreferenceController::keyPressed (const juce::KeyPress& key)
{
    // Escape reuses the Done click path; before buildUI, doneButton is null and the key goes to
    // the base class.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && doneButton != nullptr)
    {
        buttonClicked (doneButton);
        return true;
    }

    return SxComponent::keyPressed (key);
}

void SxPreferenceController::controlChanged (juce::Component*)
{
    // Saved on every change, so the choice is kept even if Done is never pressed.
    SxPanelHost::setSetting (imageQualityKey, imageQuality);
    SxPanelHost::saveSettings();
}

void SxPreferenceController::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // These names must match the ones given to the buttons in buildUI.
    if (button->getName() == "sxPreferenceControllerCloseButton")
    {
        closePreferences (button);
    }
    else if (button->getName() == "rebuildButton")
    {
        // Without a registered host, the presets are not rebuilt, but the setting is still stored.
        if (auto* host = SxPanelHost::getInstance())
            host->rebuildPresets();

        closePreferences (button);
    }
}
