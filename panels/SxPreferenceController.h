#pragma once

#include "toolkit/base/SxComponent.h"

class SxImageButton;
class SxLabelSegmentController;

/**
    A compact "Settings" panel: the "Image Quality" choice (Low, Medium, High, kept in
    the user setting "sxPreferenceControllerImageQuality"), a "Rebuild Default Presets"
    button and a "Done" button. Escape acts as "Done".

    The owner sizes it, calls buildUI, and shows and removes it; the panel's own close
    step only stores the setting.
*/
class SxPreferenceController  : public SxComponent,
                                public SxControlChangedCallback,
                                public juce::Button::Listener
{
public:
    SxPreferenceController();

    /** Builds the controls for the current size and takes the keyboard focus. */
    virtual void buildUI();

    /** Stores the image quality and saves the settings file. */
    virtual void closePreferences (juce::Component* sender);

    /** Escape clicks "Done". */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The quality segment changed: stored at once. */
    void controlChanged (juce::Component* sender) override;

    void buttonClicked (juce::Button* button) override;

    int getImageQuality() const noexcept                         { return imageQuality; }
    SxImageButton* getDoneButton() const noexcept                { return doneButton; }
    SxImageButton* getRebuildButton() const noexcept             { return rebuildButton; }
    SxLabelSegmentController* getQualityControl() const noexcept { return qualityControl; }

    static constexpr const char* imageQualityKey = "sxPreferenceControllerImageQuality";

    /** The pictures of the wide rebuild button (386 x 62) and of "Done" (194 x 62). */
    static constexpr const char* rebuildImageName = "panel_butn-wide";
    static constexpr const char* rebuildDownImageName = "panel_butn-wide-down";
    static constexpr const char* closeImageName = "butn_iphone-dialog";
    static constexpr const char* closeDownImageName = "butn_iphone-dialog-down";

private:
    int imageQuality = 2;
    SxImageButton* doneButton = nullptr;
    SxImageButton* rebuildButton = nullptr;
    SxLabelSegmentController* qualityControl = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPreferenceController)
};
