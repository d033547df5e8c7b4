/*
 * Lays image buttons out as one row of equal tiles inside a container child, with a centred
 * caption label on each tile. addButton only collects buttons and captions in parallel lists.
 * buildButtons detaches the buttons from any earlier row, deletes the old captions and container,
 * then places every button again. The destructor deletes any button that was never placed, and the
 * components made by addImage stay in their own list until then.
 */
#include "SxTiledButtons.h"

#include "SxImageButton.h"
#include "SxImageComponent.h"

SxTiledButtons::SxTiledButtons (bool shouldCentre)
    : SxComponent ({}),
      centred (shouldCentre)
{
}

SxTiledButtons::~SxTiledButtons()
{
    // Buttons not built into a row yet are nobody's children.
    for (auto* button : buttons)
        if (button->getParentComponent() == nullptr)
            delete button;

    // buildButtons adds the container as this component's only child, so this call deletes it.
    deleteAllChildren();

    for (auto* image : images)
        delete image;
}

void SxTiledButtons::addImage (juce::Image image)
{
    auto* component = new SxImageComponent ("newComp");
    component->setImage (image);
    component->setInterceptsMouseClicks (false, false);
    images.push_back (component);
}

void SxTiledButtons::addButton (juce::Image normal, juce::Image over, juce::Image down, juce::String caption)
{
    auto* button = new SxImageButton ("newButton");
    button->setImages (true, true, true, normal, 0.9f, {}, over, 1.0f, {}, down, 1.0f, {}, 0.5f);
    buttons.push_back (button);
    captions.add (caption);
}

void SxTiledButtons::buttonClicked (juce::Button*) {}

void SxTiledButtons::buildButtons()
{
    // Detach without deleting: the buttons are kept and go into the new row; the
    // captions and the row of an earlier build go with it.
    for (auto* button : buttons)
    {
        // Counting down keeps the remaining indices valid while captions are deleted; only labels
        // with the name that buildButtons gives them are removed.
        for (int i = button->getNumChildComponents(); --i >= 0;)
            if (button->getChildComponent (i)->getName() == "SxTiledButtonsLabel")
                delete button->getChildComponent (i);

        if (auto* parent = button->getParentComponent())
            parent->removeChildComponent (button);
    }

    removeAllChildren();
    delete rowContainer;
    rowContainer = nullptr;

    if (buttons.empty())
        return;

    // Example: a first normal image of 200 x 80 gives 100 x 40 tiles, and three buttons make
    // rowWidth "300".
    const auto firstImage = buttons.front()->getNormalImage();
    const int tileWidth = firstImage.getWidth() / 2, tileHeight = firstImage.getHeight() / 2;
    const auto rowWidth = juce::String (tileWidth * (int) buttons.size());

    rowContainer = new SxComponent ({});
    addAndMakeVisible (rowContainer);
    rowContainer->setBounds (juce::String ("0, 0, left + ") + rowWidth + ", top + parent.height");

    int x = 0;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        // On a rebuild, each button is renamed after its new position.
        button->setName (juce::String ((int) i));
        button->setBounds (x, 0, tileWidth, tileHeight);
        // Removing before adding keeps a single registration per button across repeated builds.
        button->removeListener (this);
        button->addListener (this);
        rowContainer->addAndMakeVisible (button);
        button->toFront (false);

        auto* caption = new juce::Label ("SxTiledButtonsLabel", captions[(int) i]);
        caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        button->addAndMakeVisible (caption);
        caption->setSize (190, 23);
        caption->setCentreRelative (0.5f, 0.5f);
        caption->setJustificationType (juce::Justification::centred);
        caption->setInterceptsMouseClicks (false, false);

        x += tileWidth;
    }

    // The container moves to half the parent width less half its own, so a 300 wide row in a 500
    // wide parent starts at x 100.
    if (centred)
        rowContainer->setBounds (juce::String ("(parent.width / 2) - (width / 2), 0, left + ") + rowWidth
                                 + ", top + parent.height");
}
