#pragma once

#include "toolkit/base/SxComponent.h"

class SxImageButton;
class SxImageComponent;

//==============================================================================
/**
    A row of equally sized image buttons side by side, each with a centred caption,
    optionally centred in its parent. Every tile takes half the size of the first
    button's normal image; the buttons are named by their position ("0", "1", ...).

    Usage: add every button, then call buildButtons once. With no button added the
    row stays empty. A click on a tile changes nothing here: owners listen to the
    buttons themselves.
*/
class SxTiledButtons  : public SxComponent,
                        public juce::Button::Listener
{
public:
    explicit SxTiledButtons (bool centred);
    ~SxTiledButtons() override;

    /** Keeps the image in a component that is never placed. */
    void addImage (juce::Image image);

    /** Adds a button with its three images and its caption. */
    void addButton (juce::Image normal, juce::Image over, juce::Image down, juce::String caption);

    /** Lays the row out (see the class notes). */
    void buildButtons();

    /** Does nothing. */
    void buttonClicked (juce::Button*) override;

    int getNumButtons() const noexcept                      { return (int) buttons.size(); }
    SxImageButton* getButton (int index) const              { return buttons[(size_t) index]; }
    juce::Component* getRowContainer() const noexcept       { return rowContainer; }

private:
    bool centred;
    std::vector<SxImageButton*> buttons;
    juce::StringArray captions;
    std::vector<SxImageComponent*> images;
    SxComponent* rowContainer = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTiledButtons)
};
