#pragma once

#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/controls/SxColorPicker.h"

#include <functional>

class SxCheckbox;
class SxSettingsStore;
class SxLabelColorPicker;

//==============================================================================
/**
    The preferences sheet that slides down from the top of the main window: where the
    save chooser starts ("Use Image Location" or "Last Saved Location"), tooltips, the
    background colour behind the photograph, rebuilding the default presets, "Done".

    Every change is written to the settings and the settings file is saved at once.
    The main component shows it, closes it after "Done" and deletes it.
*/
class SxPreferenceComponent  : public SxComponent,
                               public juce::Button::Listener,
                               public SxControlChangedCallback,
                               public SxColorPickerCallback
{
public:
    /** What the sheet changes in the main component. */
    class Host
    {
    public:
        virtual ~Host() = default;

        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual SxSettingsStore* getSettingsStore() const noexcept = 0;
        virtual void createTooltipWindow() = 0;
        virtual void deleteTooltipWindow() = 0;
        virtual void setUseImageLocation (bool on) noexcept = 0;

        /** The window the sheet sits in: repainted after every change, with the document. */
        virtual juce::Component& getPreferencesParent() = 0;
        virtual void repaintDocument() = 0;

        /** Receives "Done" and cancel, which close the sheet. */
        virtual void controlChanged (juce::Component* sender) = 0;
        virtual void rebuildPresets() = 0;
    };

    /** Builds the sheet for the main component (not owned). */
    explicit SxPreferenceComponent (Host& owner);
    ~SxPreferenceComponent() override;

    /** A checkbox changed. */
    void controlChanged (juce::Component* control) override;

    /** The colour chip changed (the bound colour holds the new value). */
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;

    /** "savePreferenceDoneButton" and "cancelPreferenceButton" go to the main component,
        which closes the sheet; "rebuildButton" rebuilds the default presets once the
        user has agreed. */
    void buttonClicked (juce::Button* button) override;

    /** Asks before the default presets are rebuilt; true to go on. By default an
        OK / Cancel box; tests answer it themselves. */
    std::function<bool()> confirmRebuild;

    SxCheckbox* getImageLocationCheckbox() const noexcept   { return imageLocation; }
    SxCheckbox* getSaveLocationCheckbox() const noexcept    { return saveLocation; }
    SxCheckbox* getTooltipsCheckbox() const noexcept        { return tooltips; }
    SxLabelColorPicker* getColourChip() const noexcept      { return colourChip; }
    juce::Button* getRebuildButton() const noexcept         { return rebuildButton; }
    juce::Button* getDoneButton() const noexcept            { return doneButton; }

    /** The sheet's size and its place before it slides in. */
    static constexpr int sheetWidth = 450, sheetHeight = 235;
    static constexpr const char* startPlace = "(parent.width / 2) - (width / 2), -236, left+450, top+235";

private:
    void saveAndRepaint();

    Host& owner;
    uint32_t backgroundColour = 0;      // alpha, red, green, blue as the chip packs them
    SxCheckbox* imageLocation = nullptr;
    SxCheckbox* saveLocation = nullptr;
    SxCheckbox* tooltips = nullptr;
    SxLabelColorPicker* colourChip = nullptr;
    juce::Button* rebuildButton = nullptr;
    juce::Button* doneButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPreferenceComponent)
};
