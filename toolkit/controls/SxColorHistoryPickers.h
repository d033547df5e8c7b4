#pragma once

#include "core/util/ColorHistory.h"
#include "EditableNumber.h"
#include "SxColorPaletteList.h"
#include "SxColorPicker.h"
#include "SxPopoverComboBox.h"
#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxPanelComponent.h"

#include <functional>

class SxColorButton;
class SxColourSelectorBase;
class SxImageComponent;
class SxLabel;
class SxSliderLookAndFeel;

/** What a colour-history grid asks of its owner (ColorHistoryComponent). */
class ColorHistoryComponentCallback
{
public:
    virtual ~ColorHistoryComponentCallback() = default;

    /** Not called by the grid; for owners that share it with other grids. */
    virtual void colorHistoryComponentShown();
    virtual void addCurrentColorToHistory();
    virtual void removeCurrentColorFromHistory();
    virtual void historyColorChosen (uint32_t packedColour);
};

/** An image button of the history grids: the images stretched with the button at
    opacity 1 in every state, no tooltip. */
juce::ImageButton* addColorHistoryButton (juce::Component& parent, juce::Button::Listener* listener, const char* name,
                                          const char* normal, const char* pressed, const char* bounds);

//==============================================================================
/**
    A caption, a colour chip and a 27-cell grid showing the whole colour history, with
    buttons to add and remove the chip's colour, Load and Save of named palettes and
    Reset. The chip writes a packed colour of the owner (bytes alpha, red, green, blue),
    which must outlive the row, as must the history.
*/
class SxLabelColorPickerWithColorHistory  : public SxComponent,
                                            public juce::Button::Listener,
                                            public SxColorPickerCallback,
                                            public ColorHistoryChangedCallback,
                                            public SxNamingDialogCallback,
                                            public SxColorPaletteListCallback
{
public:
    SxLabelColorPickerWithColorHistory (juce::String name, juce::String caption, ColorHistoryAddon* history,
                                        uint32_t* valuePointer, bool dialogForm);
    ~SxLabelColorPickerWithColorHistory() override;

    virtual void showPaletteList();

    /** Saves the history as the named palette (see SxColorPalettes); false when nothing
        was written. */
    virtual bool savePalette (juce::String name);

    void update() override;
    void setValuePointer (uint32_t* valuePointer)       { value = valuePointer; }

    void buttonClicked (juce::Button*) override;
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void colorHistoryChanged (std::vector<uint32_t> colors, bool byUser) override;
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override;
    void colorPaletteChosen (juce::String name, std::vector<uint32_t> colours) override;

    /** Closes the chip's open call-out (the selector's delegate hook). */
    void closePickerCallOut();

    SxColorPicker* getPicker() const noexcept               { return picker; }
    SxColorButton* getCell (int index) const                { return cells[(size_t) index]; }
    juce::ImageButton* getRemoveButton() const noexcept     { return removeButton; }
    SxImageComponent* getSelectionFrame() const noexcept    { return selectionFrame; }
    SxLabel* getPaletteNameLabel() const noexcept           { return paletteNameLabel; }
    juce::Component* getCellContainer() const noexcept      { return cellContainer; }

    /** Asked before an existing palette is replaced (default: an OK/Cancel box). */
    std::function<bool()> confirmOverwrite;

    /** Asked before the history is reset (default: an OK/Cancel box). */
    std::function<bool()> confirmReset;

    /** Where palettes are saved (the application's palette folder by default). */
    juce::File paletteFolder;

    SxControlChangedCallback* owner = nullptr;

private:
    void refreshCells();
    void tellOwner();

    SxColorPicker* picker = nullptr;
    EaseComponentAnimator animator;
    ColorHistoryAddon* history;
    std::vector<SxColorButton*> cells;
    juce::ImageButton* removeButton = nullptr;
    SxImageComponent* selectionFrame = nullptr;
    SxComponent* cellContainer = nullptr;
    SxLabel* paletteNameLabel = nullptr;
    uint32_t* value;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelColorPickerWithColorHistory)
};

//==============================================================================
/** The 14-cell history grid with add, remove and palette buttons; adding and
    removing are left to its owner. */
class ColorHistoryComponent  : public SxComponent,
                               public juce::Button::Listener,
                               public SxPopoverComboBoxCallback,
                               public SxNamingDialogCallback,
                               public ColorHistoryChangedCallback,
                               public SxColorPaletteListCallback
{
public:
    ColorHistoryComponent (juce::String name, ColorHistoryAddon* history, ColorHistoryComponentCallback* owner);
    ~ColorHistoryComponent() override;

    virtual void setColors (std::vector<uint32_t> colours);
    virtual void showPaletteList();

    /** Does nothing. */
    virtual void savePalette (juce::String name);

    void update() override;
    void buttonClicked (juce::Button*) override;
    void itemChosen (SxPopoverComboBox* box, int index) override;
    void popoverClosed (SxPopoverComboBox* box) override;
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override;

    SxColorButton* getCell (int index) const                { return cells[(size_t) index]; }
    juce::ImageButton* getRemoveButton() const noexcept     { return removeButton; }
    SxPopoverComboBox* getPopover() const noexcept          { return popover.get(); }

private:
    ColorHistoryAddon* history;
    ColorHistoryComponentCallback* owner;
    std::vector<SxColorButton*> cells;
    juce::ImageButton* loadButton = nullptr;
    juce::ImageButton* removeButton = nullptr;
    std::unique_ptr<SxPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorHistoryComponent)
};

//==============================================================================
/**
    A colour selector with red, green and blue slider rows and the 14-cell history
    grid, bound to a packed colour of the owner. The owner hears of every colour the
    selector takes.
*/
class SxColorSelectorPro  : public SxComponent,
                            public juce::ChangeListener,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public ColorHistoryChangedCallback,
                            public SxPopoverComboBoxCallback,
                            public SxNamingDialogCallback,
                            public SxColorPaletteListCallback
{
public:
    SxColorSelectorPro (juce::String name, ColorHistoryAddon* history, SxControlChangedCallback* owner,
                        uint32_t* valuePointer, int selectorFlags, int edgeGap, int gapAroundColourSpace);
    ~SxColorSelectorPro() override;

    virtual void setColors (std::vector<uint32_t> colours);

    void update() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void itemChosen (SxPopoverComboBox* box, int index) override;
    void popoverClosed (SxPopoverComboBox* box) override;
    void namingDialogFinished (juce::String name, SxNamingDialog* dialog) override;

    SxColourSelectorBase* getSelector() const noexcept      { return selector; }
    SxLabelSliderPro* getSliderRow (int index) const        { return rows[index]; }
    SxColorButton* getCell (int index) const                { return cells[(size_t) index]; }
    juce::ImageButton* getRemoveButton() const noexcept     { return removeButton; }

private:
    ColorHistoryAddon* history;
    SxColourSelectorBase* selector = nullptr;
    std::unique_ptr<SxSliderLookAndFeel> selectorLook;
    SxControlChangedCallback* owner;
    uint32_t* value;
    std::vector<SxColorButton*> cells;
    SxLabelSliderPro* rows[3] = {};
    juce::ImageButton* loadButton = nullptr;
    juce::ImageButton* removeButton = nullptr;
    float channelValues[3] = {};
    bool cellPicked = false;
    std::unique_ptr<SxPopoverComboBox> popover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorSelectorPro)
};
