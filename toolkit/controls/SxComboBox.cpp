/*
 * Styles combo boxes in dark grey. A look-and-feel draws the box as two stacked arrows, draws
 * popup items (optionally each in the typeface it names), scroll arrows and bubbles. SxComboBox
 * owns one such look-and-feel and installs it on itself and on each popup it shows, and its
 * destructor detaches it. The popup opens asynchronously, and its answer comes back through
 * setSelectedItemId, which sends nothing for a selection made while the id is 0. SxLabelComboBox
 * pairs a caption with an SxComboBox and forwards the box's changes to an owner callback.
 */
#include "SxComboBox.h"

#include "toolkit/base/SxSimpleComponents.h"

namespace
{
    const juce::Colour comboGrey65 (65, 65, 65);
    const juce::Colour comboGrey119 (119, 119, 119);
    const juce::Colour comboArrowGrey (180, 180, 180);

    /** The names of the installed typefaces, read once per process. */
    const juce::StringArray& installedTypefaceNames()
    {
        // A function-local static is filled on the first call only, so drawing many items does not
        // query the typeface list again.
        static const juce::StringArray names = juce::Font::findAllTypefaceNames();
        return names;
    }
}

//==============================================================================
void SxComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int buttonX, int buttonY,
                                          int buttonW, int buttonH, juce::ComboBox& box)
{
    // The background is always filled; a disabled box draws no arrows.
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    if (! box.isEnabled())
        return;

    const float arrowX = 0.3f, arrowH = 0.2f;
    const auto x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;

    juce::Path p;
    // An up triangle ending at 45% of the button height and a down one starting at 55%, each 40%
    // of its width; e.g. a 20-high button puts the tips at 5 and 15 and the bases at 9 and 11.
    p.addTriangle (x + w * 0.5f, y + h * (0.45f - arrowH), x + w * (1.0f - arrowX), y + h * 0.45f,
                   x + w * arrowX, y + h * 0.45f);
    p.addTriangle (x + w * 0.5f, y + h * (0.55f + arrowH), x + w * (1.0f - arrowX), y + h * 0.55f,
                   x + w * arrowX, y + h * 0.55f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (p);
}

juce::Font SxComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox&)      { return juce::Font (13.0f); }
juce::Font SxComboBoxLookAndFeel::getPopupMenuFont()                     { return juce::Font (13.0f); }

juce::Label* SxComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // An empty label; positionComboBoxText later sets its font and colour.
    return new juce::Label ({}, {});
}

void SxComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves about the box's height at the right for the arrows; e.g. a 120×24 box gives a label
    // 99 wide.
    label.setBounds (1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, getComboBoxTextColour (box));
}

juce::Colour SxComboBoxLookAndFeel::getComboBoxTextColour (juce::ComboBox& box)
{
    return box.findColour (juce::ComboBox::textColourId);
}

void SxComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
}

bool SxComboBoxLookAndFeel::isInstalledTypeface (const juce::String& name)
{
    return installedTypefaceNames().contains (name);
}

juce::Font SxComboBoxLookAndFeel::getItemFont (const juce::String& itemText)
{
    // With font mode off, every item uses the 13-point popup font.
    if (! fontMode)
        return getPopupMenuFont();

    // In font mode, an item named like an installed typeface is drawn in that face, and any other
    // item in the default face, both 15 high.
    if (isInstalledTypeface (itemText))
        return juce::Font (itemText, 15.0f, juce::Font::plain);

    return juce::Font (15.0f);
}

void SxComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                               bool hasSubMenu, const juce::String& text,
                                               const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                               const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        // A separator is a dark then a light 1-pixel line at mid-height, inset 5 pixels, with no
        // text.
        auto r = area.reduced (5, 0);
        r.removeFromTop (r.getHeight() / 2 - 1);
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // A highlight replaces the item's own text colour with the highlighted text colour.
    auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour);
    }

    // Disabled items draw at 30% opacity.
    if (! isActive)
        g.setOpacity (0.3f);

    auto font = getItemFont (text);
    // The font height is capped at the row height / 1.3; e.g. a 20-pixel row allows about 15.4, so
    // a 15-point font is kept.
    const float maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // A left column 5/4 of the row height wide, inset by 3, holds the icon or, failing that, the
    // tick.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (3).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    if (hasSubMenu)
    {
        // The submenu arrow is a right-pointing triangle 0.6 of the font ascent high, taken from
        // the right of the text area.
        const float arrowH = 0.6f * font.getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();
        juce::Path p;
        p.addTriangle (x, halfH - arrowH * 0.5f, x, halfH + arrowH * 0.5f, x + arrowH * 0.6f, halfH);
        g.fillPath (p);
    }

    r.removeFromRight (3);
    // One line of text, squeezed horizontally down to 70% before it is truncated.
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1, 0.7f);

    if (shortcutKeyText.isNotEmpty())
    {
        // Shortcut text is drawn at 75% height and slightly narrowed, right-aligned over the same
        // area as the item text.
        auto small = font;
        small.setHeight (small.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

void SxComboBoxLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    // The gradient is set up but, unlike the framework's arrow, not painted.
    const auto background = findColour (juce::PopupMenu::backgroundColourId);
    g.setGradientFill (juce::ColourGradient (background, 0.0f, (float) height * 0.5f, background.withAlpha (0.0f),
                                             0.0f, isScrollUpArrow ? (float) height : 0.0f, false));

    // A triangle 0.6 of the height wide; for the up arrow the base is at 60% and the tip at 30% of
    // the height, reversed for the down arrow, filled in a fixed colour.
    const float hw = (float) width * 0.5f, arrowW = (float) height * 0.3f;
    const float y1 = (float) height * (isScrollUpArrow ? 0.6f : 0.3f);
    const float y2 = (float) height * (isScrollUpArrow ? 0.3f : 0.6f);

    juce::Path p;
    p.addTriangle (hw - arrowW, y1, hw + arrowW, y1, hw, y2);
    g.setColour (juce::Colour (0, 255, 255));
    g.fillPath (p);
}

void SxComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                       int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        // A separator is 50 wide and half a standard row high, or 10 high without a standard
        // height.
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // The font shrinks to fit a given row height, as drawPopupMenuItem also does.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    // Without a standard height, the 13-point font gives round(16.9) = 17; the width adds two row
    // heights to the text width.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void SxComboBoxLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& comp, const juce::Point<float>& tip,
                                        const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The body is inset by half a pixel, with a pointer to tip whose base is at most 15 pixels and
    // at most 20% of either side; corner radius 5.
    p.addBubble (body.reduced (0.5f), body.getUnion (juce::Rectangle<float> (tip.x, tip.y, 1.0f, 1.0f)), tip, 5.0f,
                 juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));

    g.setColour (comp.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (p);
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    // A 2-pixel translucent white outline.
    g.strokePath (p, juce::PathStrokeType (2.0f));
}

//==============================================================================
SxComboBox::SxComboBox (juce::String name, int parameter, bool shouldUseFontMode)
    : juce::ComboBox (name),
      fontMode (shouldUseFontMode),
      popupParameter (parameter)
{
    // The member look carries the font mode into item drawing and holds the popup colours;
    // installing it makes it the box's look-and-feel.
    look.fontMode = fontMode;
    look.setColour (juce::PopupMenu::backgroundColourId, comboGrey65);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, comboGrey119);
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    look.setColour (juce::ComboBox::arrowColourId, comboArrowGrey);
    setLookAndFeel (&look);

    setColour (juce::ComboBox::backgroundColourId, comboGrey65);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::BubbleComponent::backgroundColourId, comboGrey65);
}

SxComboBox::~SxComboBox()
{
    // Detaches the member look before it is destroyed along with the box.
    setLookAndFeel (nullptr);
}

void SxComboBox::update() {}

juce::Label* SxComboBox::getShownLabel() const
{
    // The first Label child is taken as the box's shown text.
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;

    return nullptr;
}

void SxComboBox::setSelectedItemId (int itemId, juce::NotificationType notification)
{
    const int index = indexOfItemId (itemId);
    const auto text = index >= 0 ? getItemText (index) : juce::String();
    const int previousId = getSelectedId();
    auto* label = getShownLabel();

    // Nothing to do when the id is already selected and the label already shows its text, or there
    // is no label.
    if (itemId == previousId && (label == nullptr || label->getText() == text))
        return;

    // The label gets a 17-high font whose typeface and style are named by the item text, whatever
    // fontMode is.
    if (label != nullptr)
        label->setFont (juce::Font (text, text, 17.0f));

    // The first selection is a set-up, not a choice: nobody hears of it.
    const auto send = previousId != 0 ? notification : juce::dontSendNotification;

    // Going through id 0 makes the base call below see a new id, so it rewrites the label and
    // sends the notification.
    if (itemId == previousId)
        juce::ComboBox::setSelectedId (0, juce::dontSendNotification);   // the text alone changed

    juce::ComboBox::setSelectedId (itemId, send);
    repaint();
}

void SxComboBox::showPopup()
{
    // Works on a copy, so the ticks and the placeholder never alter the box's own menu.
    auto menu = getRootMenu() != nullptr ? *getRootMenu() : juce::PopupMenu();
    const int selectedId = getSelectedId();

    // An empty menu shows one disabled placeholder item.
    if (menu.getNumItems() == 0)
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);

    // Walks submenus too; only real items (non-zero id) get a tick, and only the selected one.
    for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
    {
        auto& item = iterator.getItem();

        if (item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    }

    menu.setLookAndFeel (&look);

    // The popup is at least as wide as the box, with rows as high as the box and at most
    // popupParameter columns (1 if that is not positive); it opens on, and scrolls to, the
    // selection.
    const auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                                   .withItemThatMustBeVisible (selectedId)
                                                   .withInitiallySelectedItem (selectedId)
                                                   .withMinimumWidth (getWidth())
                                                   .withMaximumNumColumns (popupParameter > 0 ? popupParameter : 1)
                                                   .withStandardItemHeight (getHeight());

    juce::Component::SafePointer<SxComboBox> safe (this);
    menu.showMenuAsync (options, [safe] (int result)
    {
        if (safe == nullptr)
            return;

        safe->hidePopup();   // lets the next click open the popup again

        // 0 means dismissed; the item count check keeps the placeholder's id 1 from being selected
        // in an empty box. Because the pick goes through setSelectedItemId, a pick made while
        // nothing is selected sends no notification.
        if (result != 0 && safe->getRootMenu()->getNumItems() > 0)
            safe->setSelectedItemId (result, juce::sendNotificationAsync);
    });
}

//==============================================================================
SxLabelComboBox::SxLabelComboBox (juce::String name, juce::String labelText, SxComboBoxCallback* boxOwner,
                                  int popupParameter)
    : SxComponent (name),
      owner (boxOwner)
{
    // As a relative expression: at the origin, as wide as the parent, 20 high.
    setBounds (juce::String ("0, 0, left + parent.width, top + 20"));

    // The caption and the box are raw children owned by this component and freed by
    // deleteAllChildren in the destructor.
    caption = new SxLabel ("SxLabelSliderLabel", labelText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (caption);
    caption->setSize (190, 23);
    caption->setTopLeftPosition (0, 1);
    caption->setJustificationType (juce::Justification::left);
    // Clicks go through the caption.
    caption->setInterceptsMouseClicks (false, false);

    // Font mode is off, so items use the plain popup font.
    box = new SxComboBox (name, popupParameter, false);
    box->setColour (juce::PopupMenu::backgroundColourId, comboGrey65);
    addAndMakeVisible (box);
    box->setBounds (juce::String ("0, 0, left + parent.width, top + 24"));
    box->addListener (this);
    // Replaces the earlier bounds: the box starts 5 pixels after the caption's text width, reaches
    // the parent's right edge and is as high as the parent.
    box->setBounds (juce::String (caption->getTextWidth()) + " + 5, 0, left + parent.width - left, top + parent.height");
}

SxLabelComboBox::~SxLabelComboBox()
{
    // Stops listening before the children are deleted.
    box->removeListener (this);
    deleteAllChildren();
}

void SxLabelComboBox::addItem (juce::String text, int itemId)
{
    // Empty texts are ignored, and so is id 0, which the box reserves for no selection.
    if (text.isNotEmpty() && itemId != 0)
        box->juce::ComboBox::addItem (text, itemId);
}

void SxLabelComboBox::setSelectedItemId (int itemId, juce::NotificationType notification)
{
    // Goes through SxComboBox's override, so its rules on the first selection and the label font
    // apply.
    box->setSelectedItemId (itemId, notification);
}

int SxLabelComboBox::getSelectedItemId()        { return box->getSelectedId(); }

void SxLabelComboBox::comboBoxChanged (juce::ComboBox* changed)
{
    // Forwards the change with the inner box as sender; with no owner, the change is dropped.
    if (owner != nullptr)
        owner->comboBoxChanged (changed);
}
