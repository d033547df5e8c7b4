#pragma once

#include "SxFunItem.h"

#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/controls/SxColorPicker.h"

class SxComboBox;
class SxThreeImageButton;
class SegmentController;

//==============================================================================
/**
    The look of font lists: every popup-menu item is drawn in the installed typeface
    its text names (the default font when none does), at most item height / 1.3 high.
    One process-wide list of the installed typefaces serves every instance; it is
    filled on first use.
*/
class SxBubbleLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    SxBubbleLookAndFeel() = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;

    /** The font of the item being drawn; the framework's otherwise. */
    juce::Font getPopupMenuFont() override;

    /** The font the item text names, or the default font, at the given height. */
    static juce::Font getFontForItem (const juce::String& typefaceName, float height);

    /** The process-wide list of installed typefaces (filled on first use). */
    static const juce::Array<juce::Font>& getInstalledFonts();

    /** Whether the font has a glyph of its own for every visible character of the text.
        A face without a character draws its "missing" glyph instead, which in dingbats
        and icon faces is empty: their text would vanish. */
    static bool canDraw (const juce::Font& font, const juce::String& text);

    /** The positions in getInstalledFonts() of the faces a bubble may draw the text in:
        those that draw all of it, else those that draw at least the Latin letters and
        digits; none when no face does. */
    static juce::Array<int> getFontsThatCanDraw (const juce::String& text);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBubbleLookAndFeel)
};

//==============================================================================
/**
    A speech bubble: a fun item whose picture is a bubble shape into which a text is
    drawn in a chosen installed typeface, colour and alignment. Its edit panel holds a
    text editor, a font list, a colour picker, a date button and alignment segments.

    The text is drawn into a copy of the picture (renderedTextImage) after every change
    made through the controls; loading values does not redraw it.
*/
class SxBubbleItem  : public SxFunItem,
                      public juce::ComboBox::Listener,
                      public SxColorPickerCallback,
                      public juce::Button::Listener,
                      public SegmentControllerCallback,
                      public juce::TextEditor::Listener
{
public:
    /** A random installed typeface that can draw the text and one of eight short
        phrases. */
    SxBubbleItem();
    ~SxBubbleItem() override;

    //==============================================================================
    /** Also takes the other's alignment, text area and rendered picture; the copy's
        own text, font and colour stay as made. */
    void copyFrom (const SxFunItem& other) override;
    SxFunItem* createInstance() const override;
    void createEditPanel() override;
    SxPoint getEditPanelSize() const override           { return { 340.0f, 330.0f }; }
    void buildEditControls (SxComponent* content) override;

    /** 200 x the view's image scale high; a bubble without a picture counts as square. */
    SxPoint getDefaultSize() override;

    /** The date button inserts today's date; a button named
        "sxParvelloFunCloseButton" closes the panel. */
    void itemButtonClicked (juce::Button* button) override;

    /** Selects the alignment segment, draws the text when not yet drawn and shows the
        edit panel in a modal call-out. */
    void itemClicked() override;

    void restoreItemFromPropertySet (const SxPropertySet& set) override;
    void saveItemToPropertySet (SxPropertySet& set) const override;
    juce::String getTypeName() const override           { return "BubbleItem"; }

    /** The picture with the text when drawn, else the plain picture. */
    SxImageRgbaBytes* getImage() const override;

    //==============================================================================
    /** Shows alignmentMode on the segments. */
    virtual void selectAlignmentSegment();

    /** Draws the text into a copy of the picture (without a picture, into a clear one
        of the text area's size) and has the item's area rendered again. */
    virtual void renderText();

    /** Takes the controls' values, then removes the edit panel from its parent. */
    virtual void closeEditPanel();

    /** Brings the controls in line with the values. */
    void syncControls();

    /** Today's date as month-day-year without leading zeros ("7-4-2024"). */
    static juce::String formatDate (const juce::Time& time);

    //==============================================================================
    void comboBoxChanged (juce::ComboBox*) override;
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override    {}
    void segmentChanged (int index, juce::Component* controller) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    //==============================================================================
    SxImageRgbaBytes* renderedTextImage = nullptr;      ///< owned
    int fontIndex = 0;                                  ///< "currentSelectedFont", always a valid index or 0;
                                                        ///< a face that cannot draw the text draws it in the default sans face
    int alignmentMode = 1;                              ///< 0 left, 1 centred, 2 right
    uint32_t textColor = 0x000000ffu;                   ///< packed SxPixel: opaque black
    juce::String text;
    SxRect textArea;                                    ///< picture coordinates; empty at construction
    juce::Array<juce::Font> allFonts;

    // The controls live in the edit panel (which deletes them), except the font list,
    // which exists from construction and is owned here.
    juce::TextEditor* textEditor = nullptr;
    SxColorPicker* textColorPicker = nullptr;
    SxThreeImageButton* dateButton = nullptr;
    SegmentController* alignmentSegments = nullptr;

    SxComboBox* getFontComboBox() const noexcept                { return fontComboBox.get(); }
    SxBubbleLookAndFeel* getPopupLookAndFeel() const noexcept   { return popupLookAndFeel.get(); }

private:
    /** Forgets the control pointers of the panel about to go and takes the font list
        out of it (it is owned here). */
    void releasePanelControls();

    /** fontIndex kept inside the font list. */
    void clampFontIndex();

    /** A random face among those that can draw the text (fontIndex unchanged when none
        can). The random number is drawn even then, so the sequence stays the same. */
    void pickFont (float random);

    /** The chosen face when it can draw the text, else the framework's default sans. */
    juce::Font getTextFont (float height) const;

    // Whether the chosen face can draw the text, for the text and face it was asked for.
    mutable juce::String fontCheckedText;
    mutable int fontCheckedIndex = -1;
    mutable bool fontCheckedDraws = false;

    std::unique_ptr<SxComboBox> fontComboBox;
    std::unique_ptr<SxBubbleLookAndFeel> popupLookAndFeel;
    std::vector<std::unique_ptr<juce::Component>> alignmentIcons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBubbleItem)
};
