/*
 * Builds the preferences sheet and keeps the user settings in step with it. The constructor reads
 * each setting, falling back to defaults when the host has no settings. It then builds the
 * backgrounds, the three checkboxes, the colour chip and the two buttons, with the sheet as their
 * callback or listener. Checkbox changes arrive in controlChanged, colour changes in
 * colorPickerChanged and clicks in buttonClicked; the first two write the settings and then call
 * saveAndRepaint, which saves the store and repaints the host's window and document. The
 * destructor deletes the sheet's children.
 */
#include "SxPreferenceComponent.h"
#include "document/SxSettingsStore.h"
#include "core/images/SxImage.h"

#include "panels/SxPanelImages.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxLabelColorPicker.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // Settings keys of the four background channels, in red, green, blue, alpha order; the
    // constructor's defaults and colorPickerChanged's values use the same order.
    const char* const colourKeys[4] = { "backgroundColor.red", "backgroundColor.green", "backgroundColor.blue",
                                        "backgroundColor.alpha" };

    // Every label gets the same 12-point near-white text and ignores mouse clicks, so a label laid
    // over a button, as on the rebuild button, lets clicks reach the button.
    juce::Label* addLabel (juce::Component& parent, const juce::String& name, const juce::String& text,
                           juce::Justification justification)
    {
        auto* label = new juce::Label (name, text);
        label->setComponentID (name);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        label->setSize (190, 23);
        parent.addAndMakeVisible (label);
        return label;
    }

    // Makes a checkbox that reports to the sheet, uses its name as component ID, and sits at fixed
    // bounds with its starting state.
    SxCheckbox* addCheckbox (SxPreferenceComponent& panel, const char* name, const char* caption,
                             juce::Rectangle<int> place, bool checked)
    {
        auto* box = new SxCheckbox (name, caption, &panel);
        box->setComponentID (name);
        panel.addAndMakeVisible (box);
        box->setBounds (place);
        box->setChecked (checked);
        return box;
    }

    // The default confirmRebuild: it returns true only when the user picks "Rebuild".
    bool askBeforeRebuilding()
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Rebuild Default Presets?",
                                                   "The default presets will be installed again where they are missing. "
                                                   "Presets you saved under your own names are kept.",
                                                   "Rebuild", "Cancel");
    }
}

SxPreferenceComponent::SxPreferenceComponent (Host& o)
    : SxComponent ("preferenceDialog"), confirmRebuild (askBeforeRebuilding), owner (o)
{
    setSize (sheetWidth, sheetHeight);
    auto* user = owner.getUserSettings();

    auto* frame = new ColorComponent();
    frame->colour = juce::Colour (45, 45, 45);
    frame->setOpaque (true);
    addAndMakeVisible (frame);
    frame->setBounds ("0, 0, left + parent.width, top + parent.height");

    auto* face = new ColorComponent();
    face->colour = juce::Colour (65, 65, 65);
    face->setOpaque (true);
    addAndMakeVisible (face);
    face->setBounds ("4, 0, left + parent.width - 8, top + parent.height - 4");

    addLabel (*this, "SxPreferenceComponentLabel", "Save Info:", juce::Justification::centredLeft)
        ->setBounds ("5, 30, left + 190, top + 23");

    // Without settings the sheet shows the defaults, image location and tooltips on; the two
    // location boxes always start opposite each other.
    const bool useImage = user == nullptr || user->getBoolValue ("useImageLocation", true);
    imageLocation = addCheckbox (*this, "useImageLocationCheckbox", "Use Image Location", { 25, 55, 180, 15 }, useImage);
    saveLocation = addCheckbox (*this, "useSaveLocationCheckbox", "Last Saved Location", { 25, 73, 180, 15 }, ! useImage);
    tooltips = addCheckbox (*this, "showTooltips", "Show Tooltips", { 25, 100, 180, 15 },
                            user == nullptr || user->getBoolValue ("showToolTips", true));

    // Channels missing from the settings default to white with alpha 0, and every stored value is
    // clamped to 0..255 before the byte cast, so an out-of-range value cannot wrap.
    const int defaults[4] = { 255, 255, 255, 0 };
    int channel[4];

    for (int i = 0; i < 4; ++i)
        channel[i] = juce::jlimit (0, 255, user != nullptr ? user->getIntValue (colourKeys[i], defaults[i]) : defaults[i]);

    // Packed alpha first, then red, green, blue, the order the header gives for the chip's bound
    // colour.
    backgroundColour = sxPackColour ((uint8_t) channel[3], (uint8_t) channel[0], (uint8_t) channel[1], (uint8_t) channel[2]);
    // The chip edits backgroundColour through its address, which is why colorPickerChanged reads
    // the new colour from that field.
    colourChip = new SxLabelColorPicker ("backgroundColorChip", "Background Color", &backgroundColour, false, false);
    colourChip->setComponentID ("backgroundColorChip");
    addAndMakeVisible (colourChip);
    // The chip sits where a 120-px row at x 170 puts it; the row starts further left so
    // its right-aligned caption is not cut off.
    colourChip->setPositioner (nullptr);
    // With the positioner cleared, these fixed bounds are the chip's final place.
    colourChip->setBounds (130, 52, 160, 35);
    colourChip->owner = this;
    colourChip->update();

    const auto wide = SxPanelImages::get ("panel_butn-wide"), wideDown = SxPanelImages::get ("panel_butn-wide-down");
    // The button is half the wide image's pixel width and height, or 193×31 when that image is
    // missing.
    const int rw = wide.isValid() ? wide.getWidth() / 2 : 193, rh = wide.isValid() ? wide.getHeight() / 2 : 31;
    const auto none = juce::Colours::transparentBlack;
    auto* rebuild = new SxImageButton ("rebuildButton");
    rebuild->setComponentID ("rebuildButton");
    rebuild->setImages (false, true, true, wide, 0.9f, none, wide, 1.0f, none, wideDown, 1.0f, none);
    rebuild->setSize (rw, rh);
    addAndMakeVisible (rebuild);
    // Centred across the sheet and 72 px above its bottom edge; the button's width and height go
    // into the expression as numbers.
    rebuild->setBounds ("(parent.width / 2) - (width / 2), parent.height - 72, left + " + juce::String (rw)
                        + ", top + " + juce::String (rh));
    rebuild->setTooltip ("Click to rebuild the default presets, will not overwrite custom ones.");
    rebuild->addListener (this);
    // The caption is a child of the button, centred across it at 45% of its height.
    addLabel (*rebuild, "rebuildLabel", "Rebuild Default Presets", juce::Justification::centred)
        ->setCentrePosition ((int) (0.5f * (float) rw), (int) (0.45f * (float) rh));
    rebuildButton = rebuild;

    auto* done = new SxThreeImageButton ("savePreferenceDoneButton", "Done", false);
    done->setComponentID ("savePreferenceDoneButton");
    done->setSize (92, 23);
    addAndMakeVisible (done);
    done->setBounds ("(parent.width / 2) - (width / 2), parent.height - 33, left + 92, top + 23");
    done->addListener (this);
    doneButton = done;
}

SxPreferenceComponent::~SxPreferenceComponent()
{
    deleteAllChildren();
}

void SxPreferenceComponent::controlChanged (juce::Component* control)
{
    auto* user = owner.getUserSettings();

    // The setting is written first and then read back, so without settings the tooltip window is
    // always created.
    if (control == tooltips && tooltips != nullptr)
    {
        if (user != nullptr)
            user->setValue ("showToolTips", tooltips->isChecked());

        if (user == nullptr || user->getBoolValue ("showToolTips", true))
            owner.createTooltipWindow();
        else
            owner.deleteTooltipWindow();
    }
    else if (control == imageLocation || control == saveLocation)
    {
        // The two choices work as a pair: a click on the checked one keeps it checked.
        const bool useImage = control == imageLocation;
        // Example: clicking the already checked image-location box leaves image checked and save
        // unchecked, so exactly one box stays checked after every click.
        imageLocation->setChecked (useImage);
        saveLocation->setChecked (! useImage);
        owner.setUseImageLocation (useImage);

        if (user != nullptr)
            user->setValue ("useImageLocation", useImage);
    }

    // Runs for every control, including one neither branch matched.
    saveAndRepaint();
}

// Settings are written only for the chip and only when the host has settings; the colour is split
// from backgroundColour into the four keys in colourKeys order.
void SxPreferenceComponent::colorPickerChanged (juce::Component* sender, uint32_t)
{
    if (sender == colourChip)
    {
        if (auto* user = owner.getUserSettings())
        {
            const auto c = colourFromPacked (backgroundColour);
            const int values[4] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };

            for (int i = 0; i < 4; ++i)
                user->setValue (colourKeys[i], values[i]);
        }
    }

    saveAndRepaint();
}

// Saves at once instead of waiting for the store's delayed save; with no store only the two
// repaints happen.
void SxPreferenceComponent::saveAndRepaint()
{
    if (auto* store = owner.getSettingsStore())
        store->save();

    owner.getPreferencesParent().repaint();
    owner.repaintDocument();
}

// Dispatches by component ID rather than by pointer.
void SxPreferenceComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto id = button->getComponentID();

    if (id == "cancelPreferenceButton" || id == "savePreferenceDoneButton")
        owner.controlChanged (button);
    else if (id == "rebuildButton" && (confirmRebuild == nullptr || confirmRebuild()))
        owner.rebuildPresets();
}
