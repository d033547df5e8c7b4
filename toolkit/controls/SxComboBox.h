#pragma once

#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/base/SxComponent.h"

class SxLabel;

//==============================================================================
/**
    The combo box's dark look: a flat box with the two arrows, a plain popup in
    grey 65 with the highlighted item in grey 119. In font mode every popup item is
    drawn in the installed typeface its text names (the default font where none
    does): a font chooser.
*/
class SxComboBoxLookAndFeel  : public juce::LookAndFeel_V2
{
public:
    SxComboBoxLookAndFeel() = default;

    void drawComboBox (juce::Graphics&, int width, int height, bool isMouseButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    /** The colour the shown text takes: the box's own text colour. */
    virtual juce::Colour getComboBoxTextColour (juce::ComboBox&);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    /** The font a popup item is drawn in: in font mode the installed typeface named
        by the text (height 15), else the popup font. */
    juce::Font getItemFont (const juce::String& itemText);

    /** Whether an installed typeface carries this name (the list is read once). */
    static bool isInstalledTypeface (const juce::String& name);

    bool fontMode = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComboBoxLookAndFeel)
};

//==============================================================================
/**
    The framework's combo box in the toolkit's dark colours, with its own look.

    setSelectedItemId shows the item's text in the typeface of that name and tells
    the listeners only when something changed and an item was selected before: the
    first selection and a repeated one notify nobody. A choice from the popup takes
    the same way.

    popupParameter: the most columns the popup spreads its items over (0: as many as
    the framework likes).
*/
class SxComboBox  : public juce::ComboBox,
                    public SxUpdateComponent
{
public:
    SxComboBox (juce::String name, int popupParameter, bool fontMode);
    ~SxComboBox() override;

    /** See the class notes. */
    virtual void setSelectedItemId (int itemId, juce::NotificationType notification);

    /** Does nothing. */
    void update() override;

    /** The framework's popup, with the choice going through setSelectedItemId. */
    void showPopup() override;

    /** The label that shows the selected text. */
    juce::Label* getShownLabel() const;

    bool isFontMode() const noexcept                        { return fontMode; }
    int getPopupParameter() const noexcept                  { return popupParameter; }
    SxComboBoxLookAndFeel& getLook() noexcept               { return look; }

private:
    SxComboBoxLookAndFeel look;
    bool fontMode;
    int popupParameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComboBox)
};

//==============================================================================
/** A caption and a combo box filling the rest of the row; tells its owner of changes. */
class SxLabelComboBox  : public SxComponent,
                         public juce::ComboBox::Listener
{
public:
    SxLabelComboBox (juce::String name, juce::String labelText, SxComboBoxCallback* owner, int popupParameter);
    ~SxLabelComboBox() override;

    /** The framework's addItem: empty texts and id 0 are ignored. */
    virtual void addItem (juce::String text, int itemId);
    virtual void setSelectedItemId (int itemId, juce::NotificationType notification);
    virtual int getSelectedItemId();

    /** Tells the owner with the box as sender. */
    void comboBoxChanged (juce::ComboBox*) override;

    SxLabel* getCaption() const noexcept                    { return caption; }
    SxComboBox* getBox() const noexcept                     { return box; }

    SxComboBoxCallback* owner;

private:
    SxLabel* caption = nullptr;
    SxComboBox* box = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelComboBox)
};
