/*
 * Draws a button from three image slices, a left cap, a stretched middle and a right cap, choosing
 * a plain or an active set and an opacity from the pressed, hover and selection state. The
 * constructor loads both sets and adds a click-through caption when text is given. setEnabled
 * reloads the sets, because the alternate style's plain set depends on being enabled. paintButton
 * asks chooseLook for the set and opacity, then paintSlices lays them out for the current size.
 * The arrow variant paints the same slices, then an arrow, and moves its caption clear of it.
 */
#include "SxThreeImageButton.h"

#include "toolkit/base/SxUiImages.h"

// Index 0 is the left cap, 1 the middle and 2 the right cap, the same order paintSlices uses for
// its areas.
const char* const SxThreeImageButton::plainSliceNames[3]  = { "Button_Cyan_Left", "Button_Cyan_Center", "Button_Cyan_Right" };
const char* const SxThreeImageButton::activeSliceNames[3] = { "Button_Cyan_Left_Active", "Button_Cyan_Center_Active",
                                                              "Button_Cyan_Right_Active" };

namespace
{
    juce::Label* makeCaption (juce::Component& owner, const juce::String& name, const juce::String& text)
    {
        auto* label = new juce::Label (name + "label", text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        owner.addAndMakeVisible (label);
        // The relative bounds expression keeps the label at the owner's full size as the owner is
        // resized.
        label->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }
}

SxThreeImageButton::SxThreeImageButton (juce::String name, juce::String captionText, bool alternate)
    : juce::Button (name),
      alternateStyle (alternate),
      text (captionText)
{
    setName (name);
    loadSlices();

    if (text.isNotEmpty())
        label = makeCaption (*this, name, text);

    repaint();
}

SxThreeImageButton::~SxThreeImageButton()
{
    deleteAllChildren();
}

void SxThreeImageButton::update() {}

juce::Label* SxThreeImageButton::getLabel()
{
    return label;
}

void SxThreeImageButton::loadSlices()
{
    // The images come decoded from the interface image cache, so reloading is cheap.
    plainIsActive = alternateStyle && isEnabled();

    // Example: with the alternate style and the button enabled, plainIsActive is true, so
    // plainSlices shares the active images and the button looks lit at rest; once disabled, the
    // plain names are loaded instead.
    for (int i = 0; i < 3; ++i)
    {
        activeSlices[i] = SxUiImages::get (activeSliceNames[i]);
        plainSlices[i] = plainIsActive ? activeSlices[i] : SxUiImages::get (plainSliceNames[i]);
    }
}

void SxThreeImageButton::setEnabled (bool shouldBeEnabled)
{
    juce::Button::setEnabled (shouldBeEnabled);
    // The reload comes after the base call so that isEnabled already reports the new state when
    // loadSlices reads it.
    loadSlices();
    repaint();
}

SxThreeImageButton::Look SxThreeImageButton::chooseLook (bool isMouseOverButton, bool isButtonDown) const noexcept
{
    // Pressed always shows the active set, at full opacity only when selected and at 0.9
    // otherwise.
    if (isButtonDown)
        return { true, selected ? 1.0f : 0.9f };

    // Hovering keeps the set that the selection chooses but lifts the opacity to 1, so an
    // unselected button brightens from its resting 0.9.
    if (isMouseOverButton)
        return { selected, 1.0f };

    return selected ? Look { true, 1.0f } : Look { false, 0.9f };
}

void SxThreeImageButton::paintSlices (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    const auto look = chooseLook (isMouseOverButton, isButtonDown);
    const auto* slices = look.activeSet ? activeSlices : plainSlices;
    const int w = getWidth(), h = getHeight();

    // Caps take half their image's pixel width, so a 24 px wide left slice gives a 12 px cap;
    // every slice spans the full height.
    const int leftWidth = slices[0].getWidth() / 2;
    const int rightWidth = slices[2].getWidth() / 2;
    const juce::Rectangle<int> areas[3] = { { 0, 0, leftWidth, h },
                                            { leftWidth, 0, w - 12, h },
                                            { w - rightWidth, 0, rightWidth, h } };

    g.setOpacity (look.opacity);

    // The order is left, middle, right, so the right cap paints over whatever part of the middle
    // area reaches under it.
    for (int i = 0; i < 3; ++i)
    {
        const auto& image = slices[i];

        // A slice that failed to load, or an area with no width or height, is skipped.
        if (image.isValid() && ! areas[i].isEmpty())
            g.drawImage (image, areas[i].getX(), areas[i].getY(), areas[i].getWidth(), areas[i].getHeight(),
                         0, 0, image.getWidth(), image.getHeight());
    }
}

void SxThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    paintSlices (g, isMouseOverButton, isButtonDown);
}

//==============================================================================
SxRightArrowThreeImageButton::SxRightArrowThreeImageButton (juce::String name, juce::String captionText)
    : SxThreeImageButton (name, captionText, false)
{
    arrow = SxUiImages::get ("buttonArrowR");
    arrowDown = SxUiImages::get ("buttonArrowR-down");

    if (auto* caption = getLabel())
    {
        caption->setColour (juce::Label::textColourId, juce::Colour::fromFloatRGBA (0.95f, 0.81f, 0.3f, 1.0f));
        // The caption's right edge moves in by half the arrow image's width and its bottom rises 2
        // px; a 30 px wide arrow leaves the caption 15 px short of the edge.
        caption->setBounds ("0, 0, left + parent.width - " + juce::String (arrow.getWidth() / 2)
                            + ", top + parent.height - 2");
    }

    repaint();
}

juce::Rectangle<int> SxRightArrowThreeImageButton::getArrowArea() const
{
    // Example: a 120 x 40 button with a 30 x 24 arrow image gives aw 15 and ah 12, and the area is
    // at 100, 14 with size 15 x 12: 5 px from the right edge and centred vertically.
    const int aw = arrow.getWidth() / 2, ah = arrow.getHeight() / 2;
    return { getWidth() - aw - 5, (getHeight() - ah) / 2, aw, ah };
}

void SxRightArrowThreeImageButton::paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown)
{
    paintSlices (g, isMouseOverButton, isButtonDown);

    const auto& image = (isButtonDown || isSelected()) ? arrowDown : arrow;

    // Without the chosen arrow image the button shows only its slices.
    if (! image.isValid())
        return;

    const auto area = getArrowArea();
    g.setOpacity (isEnabled() ? 1.0f : 0.5f);
    g.drawImage (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                 0, 0, image.getWidth(), image.getHeight());
}
