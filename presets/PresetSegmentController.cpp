/*
 * Builds and drives a row of image tiles with captions, one of them shown as selected. addButton
 * makes the tiles and keeps them only in buttons. layoutButtons then moves them into a transparent
 * row container and hangs a Caption label on each. selectButton gives the chosen tile its down
 * image in every state and restores the previous tile from the three saved images. It also
 * detaches the chosen tile's listener, so a click on the selected tile is ignored. Caption colours
 * are stored packed and converted each time they are applied, so selectButton and setEnabled must
 * pick the same colour for each state.
 */
#include "PresetSegmentController.h"

juce::Colour packedToColour (juce::uint32 packed) noexcept
{
    // The bytes are read in memory order, so the result does not depend on byte order: bytes {255,
    // 72, 72, 72} give opaque (72, 72, 72).
    const auto* b = reinterpret_cast<const juce::uint8*> (&packed);
    return juce::Colour (b[1], b[2], b[3], b[0]);
}

juce::uint32 colourToPacked (juce::Colour colour) noexcept
{
    juce::uint32 packed = 0;
    auto* b = reinterpret_cast<juce::uint8*> (&packed);
    // Written byte by byte in memory order, the mirror of packedToColour, so a value packed here
    // always reads back as the same colour.
    b[0] = colour.getAlpha();
    b[1] = colour.getRed();
    b[2] = colour.getGreen();
    b[3] = colour.getBlue();
    return packed;
}

namespace
{
    /** A tile owns its caption: whoever deletes the tile deletes the label with it. */
    struct Tile  : juce::ImageButton
    {
        // The placeholder name is replaced by the tile's index in layoutButtons, and buttonClicked
        // depends on that index.
        Tile() : juce::ImageButton ("newButton") {}
        // Deletes the Caption label that layoutButtons attached to this tile.
        ~Tile() override    { deleteAllChildren(); }
    };

    /** A tile's caption, drawn in its colour whether or not the strip is enabled: the
        framework's label halves a disabled text's alpha, which left the captions of a
        disabled strip at about 1.5:1 against their tiles. The strip picks a colour that
        reads in each state instead. */
    struct Caption  : juce::Label
    {
        using juce::Label::Label;

        void paint (juce::Graphics& g) override
        {
            // Uses textColourId as it is, with no alpha reduction for a disabled state.
            g.setColour (findColour (textColourId));
            g.setFont (getFont());
            // One line at most, with a minimum horizontal scale of 1.0, so the text is never
            // squeezed to fit.
            g.drawFittedText (getText(), getLocalBounds(), getJustificationType(), 1, 1.0f);
        }
    };

    /** Captions of a disabled strip: at least 3:1 against its dimmed tiles. */
    const juce::Colour disabledCaptionColour (222, 222, 222);
}

// Unselected captions default to dark grey and selected ones to white; layoutButtons copies
// textColour into each label.
PresetSegmentController::PresetSegmentController (bool shouldCentre)
    : selectedTextColour (colourToPacked (juce::Colours::white)),
      textColour (colourToPacked (juce::Colour (72, 72, 72))),
      centred (shouldCentre)
{
}

PresetSegmentController::~PresetSegmentController()
{
    // The tiles live in rowContainer until layoutButtons; before that they are only ours.
    if (rowContainer == nullptr)
        for (auto* b : buttons)
            delete b;

    deleteAllChildren();
}

void PresetSegmentController::giveImages (juce::ImageButton& tile, const juce::Image& normal,
                                          const juce::Image& over, const juce::Image& down)
{
    // Images rescale to the tile's bounds, which is how a 380-pixel image fills a 190-pixel tile.
    // The 0.5 threshold makes only pixels at least half opaque take clicks.
    tile.setImages (false, true, false,
                    normal, 1.0f, juce::Colours::transparentBlack,
                    over, 1.0f, juce::Colours::transparentBlack,
                    down, 1.0f, juce::Colours::transparentBlack,
                    0.5f);
}

void PresetSegmentController::addButton (const juce::Image& normal, const juce::Image& over,
                                         const juce::Image& down, const juce::String& caption)
{
    auto* tile = new Tile();
    giveImages (*tile, normal, over, down);
    buttons.push_back (tile);
    captions.add (caption);

    // Recomputed on every add but always from the first tile: a 380-pixel-wide first image gives
    // 190-wide tiles for all of them.
    tileWidth = buttons.front()->getNormalImage().getWidth() / 2;
    // Read at each call, so the strip must already have its height before the tiles are added.
    tileHeight = getHeight();
}

void PresetSegmentController::layoutButtons()
{
    // For example, 4 tiles of 190 give a row 760 wide.
    const int rowWidth = tileWidth * (int) buttons.size();

    rowContainer = new ColorComponent();
    rowContainer->colour = juce::Colours::transparentBlack;
    addAndMakeVisible (rowContainer);
    // A relative position: left and top 0, right at left plus the row width, and bottom following
    // the parent's height.
    rowContainer->setBounds ("0, 0, left + " + juce::String (rowWidth) + ", top + parent.height");

    int x = 0;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto* tile = buttons[i];
        // buttonClicked turns this name back into the index with getIntValue.
        tile->setName (juce::String ((int) i));
        tile->setBounds (x, 0, tileWidth, tileHeight);
        // Every tile listens at first; selectButton removes the listener from the tile it selects.
        tile->addListener (this);
        rowContainer->addAndMakeVisible (tile);
        tile->toFront (false);

        // The name and ID captionName are how setCaptionColour finds this label among the tile's
        // children.
        auto* label = new Caption (captionName, captions[(int) i]);
        label->setComponentID (captionName);
        label->setFont (juce::Font (13.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, packedToColour (textColour));
        // A fixed 190 by 23, whatever the tile width, centred on the tile below.
        label->setSize (190, 23);
        label->setJustificationType (juce::Justification::centred);
        // Clicks pass through the caption to its tile.
        label->setInterceptsMouseClicks (false, false);
        tile->addAndMakeVisible (label);
        label->setCentreRelative (0.5f, 0.5f);

        x += tileWidth;
    }

    // Recentres the row: with a parent 1000 wide and a row of 760, the left edge lands at 120.
    if (centred)
        rowContainer->setBounds ("(parent.width / 2) - (width / 2), 0, left + " + juce::String (rowWidth)
                                 + ", top + parent.height");

    // Selecting tile 0 of an empty strip would show a selection that does not exist.
    if (! buttons.empty())
        selectButton (0);
}

void PresetSegmentController::setCaptionColour (juce::ImageButton& tile, juce::uint32 packedColour)
{
    // Only children with the caption ID that are also Labels change, so a tile without a caption
    // is left as it is.
    for (auto* child : tile.getChildren())
        if (child->getComponentID() == captionName)
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setColour (juce::Label::textColourId, packedToColour (packedColour));
}

void PresetSegmentController::selectButton (int index)
{
    auto* tile = getTile (index);

    // An index outside the tiles, or any index before addButton, keeps the current selection.
    if (tile == nullptr)
        return;

    // Gives the old tile back its own images, its listener and its unselected caption colour.
    if (selected != nullptr)
    {
        giveImages (*selected, savedNormal, savedOver, savedDown);
        selected->addListener (this);
        setCaptionColour (*selected, enabled ? textColour : colourToPacked (disabledCaptionColour));
    }

    // Saved before they are overwritten, so the next selection can restore this tile.
    savedNormal = tile->getNormalImage();
    savedOver = tile->getOverImage();
    savedDown = tile->getDownImage();

    // The down image in all three states, so hovering over or pressing the selected tile shows no
    // change.
    giveImages (*tile, savedDown, savedDown, savedDown);
    setCaptionColour (*tile, enabled ? selectedTextColour : colourToPacked (disabledCaptionColour));

    // The selected tile no longer reports: a click on it changes nothing.
    tile->removeListener (this);
    selected = tile;
}

int PresetSegmentController::getSelectedIndex() const
{
    // A linear search; -1 while nothing is selected, as with an empty strip or before
    // layoutButtons.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == selected)
            return (int) i;

    return -1;
}

void PresetSegmentController::setEnabled (bool on)
{
    juce::Component::setEnabled (on);
    // Kept separately because buttonClicked and the caption colours read this flag.
    enabled = on;

    // Disabled: every caption gets the light grey. Enabled: the selected tile gets
    // selectedTextColour and the others textColour.
    for (auto* tile : buttons)
        setCaptionColour (*tile, ! on ? colourToPacked (disabledCaptionColour)
                                      : tile == selected ? selectedTextColour : textColour);
}

void PresetSegmentController::paint (juce::Graphics&) {}

void PresetSegmentController::buttonClicked (juce::Button* tile)
{
    if (! enabled)
        return;

    // The index comes from the name that layoutButtons gave the tile.
    const int index = tile->getName().getIntValue();
    // Selected before the callback runs, so the callback already sees the new selection.
    selectButton (index);

    if (callback != nullptr)
        callback->segmentSelected (index, this, tile);
}
