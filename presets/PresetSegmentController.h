#pragma once

#include "toolkit/base/SxSimpleComponents.h"

class PresetSegmentController;

//==============================================================================
/** Told when the user selects a tile of a PresetSegmentController. */
class PresetSegmentControllerCallback
{
public:
    /** Tile index of strip was clicked and is now the selected one. Empty by default. */
    virtual void segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile)
                                                                        { juce::ignoreUnused (index, strip, tile); }

protected:
    ~PresetSegmentControllerCallback() = default;
};

//==============================================================================
/**
    The style browser's tab strip: a row of equally wide image tiles with centred
    captions, exactly one of which shows as selected (its down image, its caption in
    selectedTextColour).

    The owner sets the callback, adds every tile with addButton and calls layoutButtons
    once; a click on an unselected tile selects it and reports it, selectButton selects
    one without a report. A strip is never rebuilt in place: the owner makes a new one.

    Message thread only.
*/
class PresetSegmentController  : public juce::Component,
                                 public juce::Button::Listener
{
public:
    explicit PresetSegmentController (bool centred);
    ~PresetSegmentController() override;

    /** Appends a tile showing the images and the caption. The tile width becomes half
        the first tile's normal image width (the images are drawn at half size), the
        tile height the strip's current height. */
    void addButton (const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                    const juce::String& caption);

    /** Places the tiles side by side (centred in the strip when asked) and selects tile
        0 without telling anyone. With no tiles nothing is selected. */
    void layoutButtons();

    /** Shows tile index as selected without telling the owner; an index outside the
        tiles does nothing. */
    void selectButton (int index);

    /** Enables or disables the strip (a disabled strip ignores clicks). */
    void setEnabled (bool on);

    /** Draws nothing: the tiles draw themselves. */
    void paint (juce::Graphics&) override;

    /** A tile click: selects it and reports it, unless the strip is disabled. */
    void buttonClicked (juce::Button* tile) override;

    int getTileWidth() const noexcept                       { return tileWidth; }
    int getTileHeight() const noexcept                      { return tileHeight; }
    int getNumTiles() const noexcept                        { return (int) buttons.size(); }
    juce::ImageButton* getTile (int index) const            { return juce::isPositiveAndBelow (index, buttons.size()) ? buttons[(size_t) index] : nullptr; }
    juce::ImageButton* getSelectedTile() const noexcept     { return selected; }
    int getSelectedIndex() const;
    juce::String getCaption (int index) const               { return captions[index]; }
    const juce::StringArray& getCaptions() const noexcept   { return captions; }
    juce::Component* getRowContainer() const noexcept       { return rowContainer; }
    bool isStripEnabled() const noexcept                    { return enabled; }

    /** Caption colours (packed: bytes alpha, red, green, blue in memory); change them
        before layoutButtons. */
    juce::uint32 selectedTextColour, textColour;

    /** Told of user selections (not owned). */
    PresetSegmentControllerCallback* callback = nullptr;

    /** The name of every caption label, also its component ID. */
    static constexpr const char* captionName = "SxTiledButtonsLabel";

private:
    void giveImages (juce::ImageButton& tile, const juce::Image& normal, const juce::Image& over,
                     const juce::Image& down);
    void setCaptionColour (juce::ImageButton& tile, juce::uint32 packedColour);

    bool centred;
    int tileWidth = 0, tileHeight = 0;
    std::vector<juce::ImageButton*> buttons;
    juce::StringArray captions;
    juce::ImageButton* selected = nullptr;
    juce::Image savedNormal, savedOver, savedDown;
    ColorComponent* rowContainer = nullptr;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSegmentController)
};

/** A packed colour (bytes alpha, red, green, blue in memory) as a framework colour. */
juce::Colour packedToColour (juce::uint32 packedColour) noexcept;

/** A framework colour packed as bytes alpha, red, green, blue in memory. */
juce::uint32 colourToPacked (juce::Colour colour) noexcept;
