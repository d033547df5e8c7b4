/*
 * Builds three colour-history controls over a shared ColorHistoryAddon, whose entries pack alpha
 * in the low byte and red, green and blue in the higher bytes. Each control creates its children
 * with new, lays them out with relative-bounds strings, frees them with deleteAllChildren, and
 * sends every click through one buttonClicked that dispatches on the button's name. History cells
 * are named colorButtonN so the index can be read back from the name.
 * SxLabelColorPickerWithColorHistory edits the caller's packed value and loads and saves named
 * palettes; ColorHistoryComponent hands add, remove and pick to its owner; SxColorSelectorPro
 * keeps a selector, three RGB slider rows and the value in step.
 */
#include "SxColorHistoryPickers.h"

#include "SxColorButton.h"
#include "SxColorPalettes.h"
#include "SxColourSelectorBase.h"
#include "SxImageButton.h"
#include "SxImageComponent.h"
#include "SxSliderLookAndFeel.h"
#include "SxThreeImageButton.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Near-white text colour for the label picker's two captions and its palette name label.
    const juce::Colour historyCaptionColour (250, 250, 250);

    // Packs a colour the way the history stores it: alpha in bits 0-7, red 8-15, green 16-23, blue
    // 24-31. Opaque pure red (r 255, g 0, b 0, a 255) packs to 0x0000FFFF.
    uint32_t packedHistoryColour (juce::Colour c) noexcept
    {
        return (uint32_t) c.getAlpha() | ((uint32_t) c.getRed() << 8) | ((uint32_t) c.getGreen() << 16)
             | ((uint32_t) c.getBlue() << 24);
    }

    // Inverse of packedHistoryColour; 0 unpacks to transparent black, which refreshCells treats as
    // an empty slot.
    juce::Colour historyColour (uint32_t packed) noexcept
    {
        return juce::Colour ((juce::uint8) (packed >> 8), (juce::uint8) (packed >> 16), (juce::uint8) (packed >> 24),
                             (juce::uint8) packed);
    }

    // Packed colour at index, or 0 when there is no history or the index is outside the list, so
    // callers can ask for every cell without checking the list length. Each call fetches the whole
    // list.
    uint32_t historyEntry (const ColorHistoryAddon* history, int index)
    {
        const auto colours = history != nullptr ? history->getColors() : std::vector<uint32_t>();
        return index >= 0 && index < (int) colours.size() ? colours[(size_t) index] : 0;
    }

    /** Fourteen cells, seven to a row, at (x0 + 26 column, y0 + 28 row). */
    std::vector<SxColorButton*> addFourteenCells (juce::Component& parent, juce::Button::Listener* listener,
                                                  const ColorHistoryAddon* history, int x0, int y0)
    {
        std::vector<SxColorButton*> cells;

        for (int i = 0; i < 14; ++i)
        {
            // The name carries the index for cellIndexOf; the cell starts with the history's
            // colour, or transparent black past the end of the list.
            auto* cell = new SxColorButton (juce::String::formatted ("colorButton%d", i),
                                            historyColour (historyEntry (history, i)), juce::Colours::black, true);
            parent.addAndMakeVisible (cell);
            // Each cell is 23 px square; cell 9 is column 2, row 1, so its top-left corner is (x0
            // + 52, y0 + 28).
            cell->setBounds (juce::String::formatted ("%d, %d, left + 23, top + 23", x0 + 26 * (i % 7), y0 + 28 * (i / 7)));
            cell->addListener (listener);
            cells.push_back (cell);
        }

        // The parent frees these children in its destructor with deleteAllChildren; the vector
        // only indexes them.
        return cells;
    }

    // Returns the number after the colorButton prefix, e.g. colorButton12 gives 12. Callers check
    // the prefix with startsWith before calling this.
    int cellIndexOf (const juce::String& name)
    {
        return name.fromFirstOccurrenceOf ("colorButton", false, false).getIntValue();
    }

    bool askOkCancel (const juce::String& title, const juce::String& message)
    {
        // With no associated component and no callback, the native box runs modally, so the call
        // waits and returns true only when OK is pressed.
        return juce::NativeMessageBox::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                                        nullptr, nullptr);
    }

    /** The popover of the palette buttons: "Load Palette" and "Save Palette". */
    SxPopoverComboBox* showPaletteChoices (SxPopoverComboBoxCallback* owner, juce::Component* anchor)
    {
        // The caller owns the returned box and keeps it in a unique_ptr. Item 0 is Load and item 1
        // is Save, the indexes that itemChosen tests.
        auto* box = new SxPopoverComboBox ("popoverBox", 125, 200, 1);
        box->callback = owner;
        box->addItem ("Load Palette");
        box->addItem ("Save Palette");
        box->showPopover (anchor);
        return box;
    }

    void askForPaletteName (SxNamingDialogCallback* owner)
    {
        // The dialog is not kept here; the entered name comes back through the owner's
        // namingDialogFinished.
        new SxNamingDialog ("saveDialog", owner, "Save Color Palette", SxToolkitHost::mainComponent());
    }
}

// Empty defaults, so an owner overrides only the notices it handles.
void ColorHistoryComponentCallback::colorHistoryComponentShown() {}
void ColorHistoryComponentCallback::addCurrentColorToHistory() {}
void ColorHistoryComponentCallback::removeCurrentColorFromHistory() {}
void ColorHistoryComponentCallback::historyColorChosen (uint32_t) {}

juce::ImageButton* addColorHistoryButton (juce::Component& parent, juce::Button::Listener* listener, const char* name,
                                          const char* normal, const char* pressed, const char* bounds)
{
    auto* button = new juce::ImageButton (name);
    parent.addAndMakeVisible (button);
    const auto up = SxUiImages::get (normal), down = SxUiImages::get (pressed);
    // The over state reuses the normal image. Images rescale with the button and do not keep their
    // proportions.
    button->setImages (false, true, false, up, 1.0f, {}, up, 1.0f, {}, down, 1.0f, {});
    button->setBounds (juce::String (bounds));
    // The tooltip is cleared here; callers that want one set it after this returns.
    button->setTooltip ({});
    button->addListener (listener);
    return button;
}

//==============================================================================
SxLabelColorPickerWithColorHistory::SxLabelColorPickerWithColorHistory (juce::String name, juce::String caption,
                                                                        ColorHistoryAddon* colourHistory,
                                                                        uint32_t* valuePointer, bool dialogForm)
    : SxComponent ({}),
      paletteFolder (SxColorPalettes::getPaletteFolder()),
      history (colourHistory),
      value (valuePointer)
{
    // Both prompts are plain std::function members, so a holder can replace them; the defaults
    // block on a native OK/Cancel box.
    confirmOverwrite = [] { return askOkCancel ("Overwrite Color Palette?", "This palette already exists. Do you want to replace it?"); };
    confirmReset = [] { return askOkCancel ("Reset Color Palettes?", "This will clear your current color palette selection"); };

    setBounds (juce::String ("0, 0, left + parent.width, top + 200"));

    // The container covers the whole row and holds the cells and the palette name label, so
    // colorPaletteChosen can fade them together. It passes clicks through to its children and
    // takes none itself.
    cellContainer = new SxComponent ("colorButtonContainerComp");
    addAndMakeVisible (cellContainer);
    cellContainer->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    cellContainer->setInterceptsMouseClicks (false, true);

    auto addCaption = [this] (const char* labelName, const juce::String& text, const char* bounds)
    {
        auto* label = new juce::Label (labelName, text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, historyCaptionColour);
        label->setJustificationType (juce::Justification::left);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
        label->setBounds (juce::String (bounds));
    };

    addCaption ("SxLabelColorPickerWithColorHistoryLabel", caption, "0, 0, left + 150, top + 23");
    addCaption ("SxLabelColorPickerWithColorHistoryPaletteLabel", "Color Palettes", "100, 0, left + 150, top + 23");

    picker = new SxColorPicker (name + "Color", juce::Colours::black, juce::Colours::black, dialogForm);
    addAndMakeVisible (picker);
    picker->setBounds (juce::String ("10, 23, left + 35, top + 35"));

    paletteNameLabel = new SxLabel ("brushSize", "Color Palette : ");
    paletteNameLabel->setFont (juce::Font (12.0f));
    paletteNameLabel->setColour (juce::Label::textColourId, historyCaptionColour);
    cellContainer->addAndMakeVisible (paletteNameLabel);
    paletteNameLabel->setSize (190, 23);
    paletteNameLabel->setBounds (juce::String ("0, 64, left + 190, top + 23"));
    paletteNameLabel->setJustificationType (juce::Justification::left);

    // One cell per history slot, nine to a row on a 24 x 28 px pitch from (10, 90). Cell 10 is
    // column 1, row 1, at (34, 118). Cells start transparent and get their colours in
    // refreshCells.
    for (int i = 0; i < ColorHistoryAddon::capacity; ++i)
    {
        auto* cell = new SxColorButton (juce::String::formatted ("colorButton%d", i), juce::Colours::transparentBlack,
                                        juce::Colours::black, true);
        cellContainer->addAndMakeVisible (cell);
        cell->setBounds (juce::String::formatted ("%d, %d, left + 20, top + 20", 10 + 24 * (i % 9), 90 + 28 * (i / 9)));
        cell->addListener (this);
        cells.push_back (cell);
    }

    auto* add = addColorHistoryButton (*this, this, "addColorButton", "tool_M_add_lessSpace", "tool_M_add_lessSpace_down",
                                       "55, 17, left + 22, top + 28");
    add->setTooltip ("Add the chosen color to the color palette");
    // Kept because its enabled state shows whether the current colour was taken from the history;
    // it starts disabled.
    removeButton = addColorHistoryButton (*this, this, "removeColorButton", "tool_M_delete_lessSpace",
                                          "tool_M_delete_lessSpace_down", "55, 40, left + 22, top + 22");
    removeButton->setTooltip ("Erase the selected color from the palette");
    removeButton->setEnabled (false);

    auto* load = new SxThreeImageButton ("loadButton", "Load", false);
    addAndMakeVisible (load);
    load->setBounds (juce::String ("90, 29, left + 50, top + 23"));
    load->setTooltip ("Load in a color palette");
    load->addListener (this);

    auto* save = new SxThreeImageButton ("saveButton", "Save", false);
    addAndMakeVisible (save);
    save->setBounds (juce::String ("150, 29, left + 50, top + 23"));
    save->setTooltip ("Save a color palette to use later");
    save->addListener (this);

    auto* reset = new SxImageButton ("resetToolButton");
    addAndMakeVisible (reset);
    const auto resetUp = SxUiImages::get ("icon_Mtab_reset"), resetDown = SxUiImages::get ("icon_Mtab_reset_active");
    reset->setImages (false, true, true, resetUp, 1.0f, {}, resetUp, 1.0f, {}, resetDown, 1.0f, {});
    reset->setBounds (juce::String ("210, 27, left + 24, top + 24"));
    reset->setTooltip ("Reset the color palette. This removes the palette to allow for a new one to be created.");
    reset->addListener (this);

    // A 22 px border drawn one pixel outside a 20 px cell to mark the picked cell. It is shown and
    // hidden through alpha, never removed, and ignores clicks.
    selectionFrame = new SxImageComponent ({});
    selectionFrame->setImage (SxUiImages::get ("ImageListBorder"));
    selectionFrame->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible (selectionFrame);
    selectionFrame->setBounds (0, 0, 22, 22);
    selectionFrame->setInterceptsMouseClicks (false, false);

    // From here until the destructor clears it, the history reports its changes to
    // colorHistoryChanged.
    if (history != nullptr)
        history->setListener (this);

    // Sends the chip's edits back to colorPickerChanged.
    picker->owner = this;

    if (value != nullptr)
        picker->setColor (*value);

    selectionFrame->setAlpha (0.0f);
    // Fills the cells from the history and hides the palette label if every entry is empty.
    refreshCells();
}

SxLabelColorPickerWithColorHistory::~SxLabelColorPickerWithColorHistory()
{
    // Unhooked first, so the history cannot call back while the children are being deleted.
    if (history != nullptr)
        history->setListener (nullptr);

    deleteAllChildren();
}

// owner is a public field and may be left null; changes then go unreported.
void SxLabelColorPickerWithColorHistory::tellOwner()
{
    if (owner != nullptr)
        owner->controlChanged (this);
}

void SxLabelColorPickerWithColorHistory::refreshCells()
{
    // An entry with alpha 0 counts as an empty slot: its border becomes transparent so nothing is
    // drawn, and the palette name shows only if at least one slot has non-zero alpha.
    bool anyColour = false;

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const auto entry = historyEntry (history, (int) i);
        const auto c = historyColour (entry);
        cells[i]->setCellColour (c);
        cells[i]->setBorderColour (c.getAlpha() == 0 ? juce::Colours::transparentBlack : juce::Colours::black);
        anyColour = anyColour || c.getAlpha() != 0;
    }

    paletteNameLabel->setVisible (anyColour);
    repaint();
}

void SxLabelColorPickerWithColorHistory::update()
{
    // There is nothing to refresh while no cells exist.
    if (cells.empty())
        return;

    if (value != nullptr)
        picker->setColor (*value);

    picker->repaint();
    refreshCells();
}

void SxLabelColorPickerWithColorHistory::colorPickerChanged (juce::Component*, uint32_t packedColor)
{
    // An unchanged colour is ignored, so setting the same value again sends no notice. Without a
    // value pointer the chip's edits are dropped.
    if (value == nullptr || *value == packedColor)
        return;

    *value = packedColor;
    // A colour set in the chip is no longer a history pick, so the selection mark and the remove
    // button go.
    selectionFrame->setAlpha (0.0f);
    removeButton->setEnabled (false);
    tellOwner();
    update();
}

void SxLabelColorPickerWithColorHistory::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name.startsWith ("colorButton"))
    {
        const int index = cellIndexOf (name);
        const auto entry = historyEntry (history, index);

        // entry & 0xff is the alpha byte, so clicks on empty slots, or with no bound value, do
        // nothing.
        if ((entry & 0xff) == 0 || value == nullptr)
            return;

        *value = entry;
        // Offset by one pixel so the 22 px frame surrounds the 20 px cell.
        selectionFrame->setTopLeftPosition (button->getPosition() - juce::Point<int> (1, 1));
        selectionFrame->setAlpha (1.0f);
        update();
        tellOwner();
        removeButton->setEnabled (true);
    }
    else if (name == "addColorButton" && history != nullptr && value != nullptr)
    {
        history->addColor (*value);
        // The frame then marks the first cell, and remove is enabled for the colour just added.
        selectionFrame->setTopLeftPosition (cells.front()->getPosition() - juce::Point<int> (1, 1));
        selectionFrame->setAlpha (1.0f);
        removeButton->setEnabled (true);
    }
    else if (name == "removeColorButton" && history != nullptr && value != nullptr)
    {
        // Removes by colour value, using the current colour and not the index of a clicked cell.
        history->removeColor (*value);
        selectionFrame->setAlpha (0.0f);
        removeButton->setEnabled (false);
    }
    else if (name == "loadButton")
    {
        showPaletteList();
    }
    else if (name == "saveButton")
    {
        askForPaletteName (this);
    }
    else if (name == "resetToolButton" && confirmReset && confirmReset())
    {
        // Runs only when confirmReset is set and returns true; a declined reset leaves the frame
        // and the history untouched.
        selectionFrame->setAlpha (0.0f);

        if (history != nullptr)
            history->reset();
    }
}

void SxLabelColorPickerWithColorHistory::showPaletteList()
{
    auto* list = new SxColorPaletteList();
    // The list gets the same folder that savePalette writes to.
    list->paletteFolder = paletteFolder;
    list->showPalettes (this);
}

bool SxLabelColorPickerWithColorHistory::savePalette (juce::String name)
{
    juce::File paletteFile, previewFile;
    juce::String message;
    // Saves whatever the history holds now, or an empty list when there is no history.
    const auto colours = history != nullptr ? history->getColors() : std::vector<uint32_t>();
    // confirmOverwrite is asked when the name already exists. The file paths and message that the
    // save fills in are discarded, so the only result is whether the outcome was saved.
    return SxColorPalettes::savePalette (paletteFolder, name, colours, confirmOverwrite, paletteFile, previewFile,
                                         message) == SxColorPalettes::SaveResult::saved;
}

void SxLabelColorPickerWithColorHistory::namingDialogFinished (juce::String name, SxNamingDialog*)
{
    savePalette (name);
    paletteNameLabel->setText ("Color Palette : " + name, juce::dontSendNotification);
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::colorPaletteChosen (juce::String name, std::vector<uint32_t> colours)
{
    // The cells are made invisible and faded back in over 600 ms, so the loaded palette appears
    // gradually.
    selectionFrame->setAlpha (0.0f);
    cellContainer->setAlpha (0.0f);
    animator.fadeIn (cellContainer, 600);
    paletteNameLabel->setText ("Color Palette : " + name, juce::dontSendNotification);

    // The palette replaces the history; update then recolours the cells.
    if (history != nullptr)
        history->setColors (colours);

    update();
    tellOwner();
}

void SxLabelColorPickerWithColorHistory::colorHistoryChanged (std::vector<uint32_t> colors, bool byUser)
{
    // Writes the reported list back into the history before redrawing.
    if (history != nullptr)
        history->setColors (colors);

    // A change made by the user means the cells no longer match a named palette, so the name is
    // cut back to the bare prefix and the owner is told. Other changes only redraw.
    if (byUser)
    {
        paletteNameLabel->setText ("Color Palette : ", juce::dontSendNotification);
        tellOwner();
    }

    update();
}

void SxLabelColorPickerWithColorHistory::closePickerCallOut()
{
    // getCallOut is null when no call-out is open, and then nothing happens.
    if (auto* callOut = picker->getCallOut())
        callOut->mouseUpWhenModal();
}

//==============================================================================
ColorHistoryComponent::ColorHistoryComponent (juce::String name, ColorHistoryAddon* colourHistory,
                                              ColorHistoryComponentCallback* gridOwner)
    : SxComponent (name),
      history (colourHistory),
      owner (gridOwner)
{
    setBounds (juce::String ("0, 0, parent.width, top + 198"));
    // The cells sit at the origin. The add button is found only by name in buttonClicked, so it is
    // not stored; loadButton is kept as the popover's anchor.
    cells = addFourteenCells (*this, this, history, 0, 0);
    addColorHistoryButton (*this, this, "addColorButton", "tool_M_add", "tool_M_add_down", "parent.width - 55, -10, left + 35, top + 44");
    removeButton = addColorHistoryButton (*this, this, "removeColorButton", "tool_M_delete", "tool_M_delete_down",
                                          "parent.width - 27, -10, left + 35, top + 44");
    removeButton->setEnabled (false);
    loadButton = addColorHistoryButton (*this, this, "loadColorButton", "tool_M_layer_duplicate",
                                        "tool_M_layer_duplicate_down", "parent.width - 37, 19, left + 35, top + 44");

    if (history != nullptr)
        history->setListener (this);
}

ColorHistoryComponent::~ColorHistoryComponent()
{
    if (history != nullptr)
        history->setListener (nullptr);

    // The popover is destroyed first, while the load button it was shown from still exists.
    popover.reset();
    deleteAllChildren();
}

void ColorHistoryComponent::update()
{
    // Recolours each cell from the history, using 0 (transparent black) past the end of the list.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setCellColour (historyColour (historyEntry (history, (int) i)));

    repaint();
}

void ColorHistoryComponent::setColors (std::vector<uint32_t> colours)
{
    // Without a history this only redraws.
    if (history != nullptr)
        history->setColors (colours);

    update();
}

// No palette folder is assigned to the list here, unlike in the label picker.
void ColorHistoryComponent::showPaletteList()
{
    (new SxColorPaletteList())->showPalettes (this);
}

// Names from the naming dialog end here; subclasses can override this virtual to store them.
void ColorHistoryComponent::savePalette (juce::String) {}

void ColorHistoryComponent::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name.startsWith ("colorButton"))
    {
        update();

        // The owner gets the clicked cell's packed colour (0 for an empty or out-of-range slot)
        // and decides what to do with it; the grid itself changes nothing.
        if (owner != nullptr)
            owner->historyColorChosen (historyEntry (history, cellIndexOf (name)));

        removeButton->setEnabled (true);
    }
    else if (name == "addColorButton")
    {
        // The owner decides which colour to add; the grid only enables remove.
        if (owner != nullptr)
            owner->addCurrentColorToHistory();

        removeButton->setEnabled (true);
    }
    else if (name == "removeColorButton")
    {
        if (owner != nullptr)
            owner->removeCurrentColorFromHistory();

        removeButton->setEnabled (false);
    }
    else if (name == "loadColorButton")
    {
        // Resetting the unique_ptr destroys any popover left from an earlier click before it takes
        // the new one.
        popover.reset (showPaletteChoices (this, loadButton));
    }
}

void ColorHistoryComponent::itemChosen (SxPopoverComboBox*, int index)
{
    // The indexes follow showPaletteChoices: 0 is Load and 1 is Save. Any other index is ignored.
    if (index == 0)
        showPaletteList();
    else if (index == 1)
        askForPaletteName (this);
}

// The popover stays owned until the next load click or the destructor.
void ColorHistoryComponent::popoverClosed (SxPopoverComboBox*) {}

void ColorHistoryComponent::namingDialogFinished (juce::String name, SxNamingDialog*)
{
    // Forwards to the virtual savePalette, which does nothing in this class.
    savePalette (name);
}

//==============================================================================
SxColorSelectorPro::SxColorSelectorPro (juce::String name, ColorHistoryAddon* colourHistory,
                                        SxControlChangedCallback* selectorOwner, uint32_t* valuePointer,
                                        int selectorFlags, int edgeGap, int gapAroundColourSpace)
    : SxComponent (name),
      history (colourHistory),
      owner (selectorOwner),
      value (valuePointer)
{
    setBounds (juce::String ("0, 0, parent.width, top + 298"));

    selector = new SxColourSelectorBase (selectorFlags, edgeGap, gapAroundColourSpace);
    // The look-and-feel is owned here. The destructor detaches it from the selector before the
    // children are deleted.
    selectorLook = std::make_unique<SxSliderLookAndFeel>();
    selector->setLookAndFeel (selectorLook.get());
    addAndMakeVisible (selector);
    selector->setBounds (juce::String ("10, 0, parent.width, top + 200"));
    selector->addChangeListener (this);
    selector->alwaysSendChangeMessage = true;

    if (value != nullptr)
    {
        // Channel bytes come from the packed value: 0x204080FF gives red 128, green 64 and blue
        // 32. Without a value pointer the sliders start at 0.
        channelValues[0] = (float) ((*value >> 8) & 0xff);
        channelValues[1] = (float) ((*value >> 16) & 0xff);
        channelValues[2] = (float) ((*value >> 24) & 0xff);
    }

    // The grid sits under the selector, with its second row at y 188.
    cells = addFourteenCells (*this, this, history, 10, 160);

    const char* names[] = { "redSlider", "greenSlider", "blueSlider" };
    const char* captions[] = { "Red", "Green", "Blue" };
    const char* bounds[] = { "0, 220, parent.width, top + 23", "0, 248, parent.width, top + 23", "0, 276, parent.width, top + 23" };

    for (int i = 0; i < 3; ++i)
    {
        // Each row reads and writes its channelValues entry through the value pointer, over 0 to
        // 255 with no step, and reports while dragging.
        rows[i] = new SxLabelSliderPro (names[i], nullptr, captions[i]);
        addAndMakeVisible (rows[i]);
        rows[i]->setValuePointer (&channelValues[i]);
        rows[i]->addListener (this);
        rows[i]->getSlider()->setTooltip ({});
        rows[i]->setBounds (juce::String (bounds[i]));
        rows[i]->setRange (0.0, 255.0, 0.0);
        rows[i]->getSlider()->setChangeNotificationOnlyOnRelease (false);
        rows[i]->getSlider()->setPopupDisplayEnabled (false, false, nullptr);
        // The row keeps the owner's listener for the end of a drag; this selector
        // follows every step.
        rows[i]->getSlider()->addListener (this);
    }

    addColorHistoryButton (*this, this, "addColorButton", "tool_M_add", "tool_M_add_down", "parent.width - 50, 149, left + 35, top + 44");
    removeButton = addColorHistoryButton (*this, this, "removeColorButton", "tool_M_delete", "tool_M_delete_down",
                                          "parent.width - 27, 147, left + 35, top + 44");
    removeButton->setEnabled (false);
    loadButton = addColorHistoryButton (*this, this, "loadColorButton", "tool_M_layer_duplicate",
                                        "tool_M_layer_duplicate_down", "parent.width - 35, 176, left + 35, top + 44");
    // Pushes the starting value into the selector, the rows and the cells.
    update();
}

SxColorSelectorPro::~SxColorSelectorPro()
{
    // Listeners are removed before the children are deleted, so no slider or selector message
    // reaches this object during teardown.
    selector->removeChangeListener (this);

    for (auto* row : rows)
        row->getSlider()->removeListener (this);

    popover.reset();
    // Detached before the selector is deleted; selectorLook itself is freed with the members after
    // this body.
    selector->setLookAndFeel (nullptr);
    deleteAllChildren();
}

void SxColorSelectorPro::update()
{
    // Without a value pointer the selector keeps its own colour. The rows re-read channelValues
    // and the cells re-read the history.
    if (value != nullptr)
        selector->setCurrentColour (historyColour (*value), false);

    for (auto* row : rows)
        row->update();

    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setCellColour (historyColour (historyEntry (history, (int) i)));

    repaint();
}

void SxColorSelectorPro::setColors (std::vector<uint32_t> colours)
{
    if (history != nullptr)
        history->setColors (colours);

    update();
}

void SxColorSelectorPro::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto c = selector->getCurrentColour();

    // Alpha is forced to 255 unless the selector shows an alpha channel, so a selector without
    // alpha always stores an opaque colour.
    if (value != nullptr)
        *value = packedHistoryColour ((selector->getFlags() & SxColourSelectorBase::showAlphaChannel) != 0
                                          ? c : c.withAlpha ((juce::uint8) 255));

    // The sliders follow the selector through channelValues, which the rows re-read inside update.
    channelValues[0] = (float) c.getRed();
    channelValues[1] = (float) c.getGreen();
    channelValues[2] = (float) c.getBlue();
    update();

    // cellPicked is set only by a cell click. A change that arrives after one leaves remove
    // enabled for the picked colour; any other change disables it.
    if (! cellPicked)
        removeButton->setEnabled (false);

    if (owner != nullptr)
        owner->controlChanged (this);

    // Cleared after each change, so only the first change after a cell click keeps remove enabled.
    cellPicked = false;
}

void SxColorSelectorPro::sliderValueChanged (juce::Slider*)
{
    // All three sliders are read, whichever one moved.
    for (int i = 0; i < 3; ++i)
        channelValues[i] = (float) rows[i]->getSlider()->getValue();

    // The alpha byte is kept and red, green and blue are replaced, each float cut to a byte.
    // Starting from 0x000000FF with sliders at 255, 128 and 0, the value becomes 0x0080FFFF.
    if (value != nullptr)
    {
        *value = (*value & 0xffu) | ((uint32_t) (juce::uint8) channelValues[0] << 8)
               | ((uint32_t) (juce::uint8) channelValues[1] << 16) | ((uint32_t) (juce::uint8) channelValues[2] << 24);
        // A colour made with the sliders is no longer a history pick.
        removeButton->setEnabled (false);
        selector->setCurrentColour (historyColour (*value), false);
    }
}

void SxColorSelectorPro::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name.startsWith ("colorButton"))
    {
        // Read and cleared by changeListenerCallback, which keeps remove enabled for the next
        // change.
        cellPicked = true;

        // An empty or out-of-range cell yields 0, which also becomes the value.
        if (value != nullptr)
            *value = historyEntry (history, cellIndexOf (name));

        update();

        if (owner != nullptr)
            owner->controlChanged (this);

        removeButton->setEnabled (true);
    }
    else if (name == "addColorButton" && history != nullptr && value != nullptr)
    {
        // Unlike ColorHistoryComponent, this control adds and removes on the history itself, using
        // the current value.
        history->addColor (*value);
        removeButton->setEnabled (true);
    }
    else if (name == "removeColorButton" && history != nullptr && value != nullptr)
    {
        history->removeColor (*value);
        removeButton->setEnabled (false);
    }
    else if (name == "loadColorButton")
    {
        popover.reset (showPaletteChoices (this, loadButton));
    }
}

void SxColorSelectorPro::itemChosen (SxPopoverComboBox*, int index)
{
    // Same indexes as ColorHistoryComponent::itemChosen: 0 opens the palette list and 1 opens the
    // naming dialog.
    if (index == 0)
        (new SxColorPaletteList())->showPalettes (this);
    else if (index == 1)
        askForPaletteName (this);
}

// Closing leaves the box in popover until the next load click or the destructor.
void SxColorSelectorPro::popoverClosed (SxPopoverComboBox*) {}
void SxColorSelectorPro::namingDialogFinished (juce::String, SxNamingDialog*) {}
