/*
 * Implements the speech-bubble item and the popup look that shows each font-list entry in its own
 * typeface. The look scans the installed fonts once into a shared list, tests whether a face
 * really has its own glyphs for a text, and narrows the list to the faces that can draw a phrase.
 * The bubble picks its face from that narrowed list, and getTextFont falls back to the default
 * font when the chosen face cannot draw the text. The edit panel's controls report changes through
 * the listener callbacks, each of which updates a field and redraws the text into a copy of the
 * bubble picture through renderText. The font combo box is owned by the item and moved into each
 * new panel, while the pointers to the other controls are dropped by releasePanelControls before
 * their panel goes.
 */
#include "SxBubbleItem.h"

#include "SxPlacementHost.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxComboBox.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxThreeImageButton.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Eight phrases; the constructor clamps its pick to 0..7, so that limit must change with this
    // list.
    const char* const phrases[] = { "Aha!", "Yes!", "Huh?", "Hey", "Hi", "Whats Up?", "Cool Beans", "Sup?" };

    /** The font the popup items of the look are being drawn in (message thread only). */
    thread_local const juce::Font* itemFontBeingDrawn = nullptr;

    // Icons let mouse clicks through to the button or segment controller they sit on.
    SxImageComponent* makeIcon (const juce::String& imageName)
    {
        auto* icon = new SxImageComponent ({});
        icon->setImage (SxUiImages::get (imageName));
        icon->setImagePlacement (juce::RectanglePlacement::stretchToFit);
        icon->setInterceptsMouseClicks (false, false);
        return icon;
    }

    juce::Label* makeCaption (const juce::String& name, const juce::String& caption)
    {
        auto* label = new juce::Label (name, caption);
        label->setFont (juce::Font (12.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }
}

//==============================================================================
const juce::Array<juce::Font>& SxBubbleLookAndFeel::getInstalledFonts()
{
    // The lambda runs once, on first use; fonts installed later never join the list.
    static const juce::Array<juce::Font> fonts = []
    {
        juce::Array<juce::Font> found;
        juce::Font::findFonts (found);
        return found;
    }();
    return fonts;
}

bool SxBubbleLookAndFeel::canDraw (const juce::Font& font, const juce::String& text)
{
    const auto typeface = font.getTypefacePtr();

    if (typeface == nullptr)
        return false;

    // The outline of the first glyph the face maps the character to; an empty path when the face
    // gives no glyph.
    const auto outlineOf = [&typeface] (juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

        juce::Path outline;
        if (! glyphs.isEmpty())
            typeface->getOutlineForGlyph (glyphs.getFirst(), outline);

        return outline;
    };

    // The framework's font loader takes a face's "missing" glyph for a character the
    // face does not have, as if it were that character's own (the framework's fallback
    // face is never asked); U+FFFF is no character, so every face answers it with that
    // glyph. In dingbats and symbol faces it is empty.
    const auto missing = outlineOf (0xffff);
    // A character counts as present only when its outline is non-empty and differs from the
    // missing glyph's. Whitespace has an empty outline, which is why the loop below skips it.
    const auto has = [&] (juce::juce_wchar c)
    {
        const auto outline = outlineOf (c);
        return ! outline.isEmpty() && (missing.isEmpty() || outline != missing);
    };

    // A face whose character map is not Unicode is read through its first map, often
    // byte codes: the URW dingbats OpenType file has its symbols on the Latin letters'
    // codes. Such a map has nothing above 0xff, while every face with a Unicode map
    // and Latin letters has one of these marks, so a face without any is trusted only
    // for the characters above 0xff it has.
    bool unicodeMap = false;

    // One mark is enough to treat the face's map as Unicode.
    for (const juce::juce_wchar mark : { 0x2019, 0x2013, 0x201c, 0x2022, 0x20ac, 0x0131 })
        unicodeMap = unicodeMap || has (mark);

    // An empty text leaves the loop unrun, so every face with a typeface passes.
    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();

        if (juce::CharacterFunctions::isWhitespace (c))
            continue;

        // Example: "Hi" in a face with none of the marks fails on 'H' (0x48 <= 0xff), even when
        // the face has a glyph there.
        if (! has (c) || (c <= 0xff && ! unicodeMap))
            return false;
    }

    return true;
}

juce::Array<int> SxBubbleLookAndFeel::getFontsThatCanDraw (const juce::String& text)
{
    const auto& fonts = getInstalledFonts();

    // Two passes. The text itself comes first, and then a Latin sample; the first pass that finds
    // any face wins. A text with a character no face has therefore falls back to the faces that
    // draw Latin letters and digits.
    for (const auto& sample : { text, juce::String ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789") })
    {
        juce::Array<int> found;

        for (int i = 0; i < fonts.size(); ++i)
            if (canDraw (fonts.getReference (i), sample))
                found.add (i);

        if (! found.isEmpty())
            return found;
    }

    return {};
}

juce::Font SxBubbleLookAndFeel::getFontForItem (const juce::String& typefaceName, float height)
{
    // The first face with that exact name wins.
    for (const auto& f : getInstalledFonts())
        if (f.getTypefaceName() == typefaceName)
            return f.withHeight (height);

    return juce::Font (height);
}

void SxBubbleLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::LookAndFeel_V2::drawPopupMenuBackground (g, width, height);
}

void SxBubbleLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);
}

void SxBubbleLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                             bool hasSubMenu, const juce::String& text,
                                             const juce::String& shortcutKeyText,
                                             const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A separator is a dark line with a light line one pixel below it, inset 5.5 px from each
    // side.
    if (isSeparator)
    {
        const float y = (float) area.getY() + (float) area.getHeight() * 0.5f;
        const float x0 = (float) area.getX() + 5.5f, x1 = (float) area.getRight() - 5.5f;
        g.setColour (juce::Colour (0x33000000));
        g.drawLine (x0, y, x1, y);
        g.setColour (juce::Colour (0x66ffffff));
        g.drawLine (x0, y + 1.0f, x1, y + 1.0f);
        return;
    }

    // The framework's item drawing, with the font of the typeface the item names: it
    // reads the font through getPopupMenuFont, which answers this one while it draws.
    const auto font = getFontForItem (text, 15.0f);
    // The pointer refers to a local font, so it must be cleared straight after the call; otherwise
    // getPopupMenuFont would read a font that no longer exists.
    itemFontBeingDrawn = &font;
    // The separator case already returned above, so false is passed here.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
    itemFontBeingDrawn = nullptr;
}

juce::Font SxBubbleLookAndFeel::getPopupMenuFont()
{
    return itemFontBeingDrawn != nullptr ? *itemFontBeingDrawn : juce::LookAndFeel_V2::getPopupMenuFont();
}

//==============================================================================
SxBubbleItem::SxBubbleItem()
{
    // The item keeps its own copy of the shared list; fontIndex and the combo box IDs are
    // positions in it, the same positions getFontsThatCanDraw returns.
    allFonts = SxBubbleLookAndFeel::getInstalledFonts();

    if (image != nullptr)
        renderedTextImage = image->createCopy();

    // The font's random number comes first, the phrase's second; the face is then
    // chosen among those that can draw the phrase.
    const float fontRandom = allFonts.isEmpty() ? 0.0f : randomFloat();
    // The clamp keeps a random value of 1.0 (which would give 8) on the last phrase.
    text = phrases[juce::jlimit (0, 7, (int) (randomFloat() * 8.0f))];
    pickFont (fontRandom);

    // Item IDs are index + 1, because a combo box treats ID 0 as no selection.
    fontComboBox = std::make_unique<SxComboBox> ("textFontComboBox", 250, true);
    for (int i = 0; i < allFonts.size(); ++i)
        fontComboBox->addItem (allFonts.getReference (i).getTypefaceName(), i + 1);

    // No notification is sent, so the constructor draws no text.
    if (! allFonts.isEmpty())
        fontComboBox->setSelectedItemId (fontIndex + 1, juce::dontSendNotification);
}

SxBubbleItem::~SxBubbleItem()
{
    // The controls call back into this item: they go while it is still whole.
    releasePanelControls();
    // The font list goes before the panel, after releasePanelControls has taken it out of the
    // panel.
    fontComboBox.reset();
    editPanel.reset();

    // renderedTextImage is owned here and released with the item.
    if (renderedTextImage != nullptr)
        renderedTextImage->release();
}

void SxBubbleItem::releasePanelControls()
{
    if (fontComboBox != nullptr)
    {
        // The box is taken out of the old panel, so it can be added to the next one.
        fontComboBox->removeListener (this);
        if (auto* parent = fontComboBox->getParentComponent())
            parent->removeChildComponent (fontComboBox.get());
    }

    if (textEditor != nullptr)
        textEditor->removeListener (this);
    if (dateButton != nullptr)
        dateButton->removeListener (this);
    if (textColorPicker != nullptr)
        textColorPicker->owner = nullptr;
    if (alignmentSegments != nullptr)
        alignmentSegments->callback = nullptr;

    // Deleting the icons also removes them from the segment controller they sit on.
    alignmentIcons.clear();
    textEditor = nullptr;
    textColorPicker = nullptr;
    dateButton = nullptr;
    alignmentSegments = nullptr;
}

void SxBubbleItem::clampFontIndex()
{
    // With no fonts the index is 0; otherwise it is clamped to the last valid position.
    fontIndex = allFonts.isEmpty() ? 0 : juce::jlimit (0, allFonts.size() - 1, fontIndex);
}

void SxBubbleItem::pickFont (float random)
{
    const auto candidates = SxBubbleLookAndFeel::getFontsThatCanDraw (text);

    if (! candidates.isEmpty())
        fontIndex = candidates[juce::jlimit (0, candidates.size() - 1, (int) (random * (float) (candidates.size() - 1)))];

    clampFontIndex();
}

juce::Font SxBubbleItem::getTextFont (float height) const
{
    if (fontIndex >= 0 && fontIndex < allFonts.size())
    {
        // The check is cached per face and text, because canDraw walks every character's glyph
        // outline. The cache is mutable so this const method can refresh it.
        if (fontCheckedIndex != fontIndex || fontCheckedText != text)
        {
            const auto& face = allFonts.getReference (fontIndex);
            // The second test accepts a face from the Latin fallback, used when no face draws the
            // whole text.
            fontCheckedDraws = SxBubbleLookAndFeel::canDraw (face, text)
                            || SxBubbleLookAndFeel::getFontsThatCanDraw (text).contains (fontIndex);
            fontCheckedIndex = fontIndex;
            fontCheckedText = text;
        }

        if (fontCheckedDraws)
            return allFonts.getReference (fontIndex).withHeight (height);
    }

    return juce::Font (height);
}

//==============================================================================
void SxBubbleItem::copyFrom (const SxFunItem& other)
{
    // Copying from itself would release the rendered picture and then copy it.
    if (&other == this)
        return;

    SxFunItem::copyFrom (other);

    // Only another bubble adds its alignment, text area and rendered picture; any other item gives
    // just the base fields.
    if (auto* bubble = dynamic_cast<const SxBubbleItem*> (&other))
    {
        alignmentMode = bubble->alignmentMode;
        textArea = bubble->textArea;

        if (renderedTextImage != nullptr)
            renderedTextImage->release();

        // A deep copy, so that each item releases only its own picture.
        renderedTextImage = bubble->renderedTextImage != nullptr ? bubble->renderedTextImage->createCopy() : nullptr;
    }
}

SxFunItem* SxBubbleItem::createInstance() const
{
    return new SxBubbleItem();
}

void SxBubbleItem::createEditPanel()
{
    // The old panel's control pointers are dropped before the base class builds the new panel.
    releasePanelControls();
    SxFunItem::createEditPanel();
}

void SxBubbleItem::buildEditControls (SxComponent* content)
{
    if (content == nullptr)
        return;

    textEditor = new juce::TextEditor ("SxBubbleItemTextEditor", 0);
    content->addAndMakeVisible (textEditor);
    textEditor->setBounds (8, 10, 304, 176);
    textEditor->setTextToShowWhenEmpty ("Bubble Text....", juce::Colour (0xff696969));
    textEditor->setMultiLine (true, true);
    textEditor->addListener (this);
    textEditor->setText (text, true);

    auto* bar = makeIcon ("ui_butn-bar");
    content->addAndMakeVisible (bar);
    bar->setBounds (0, 194, 320, 44);

    auto* fontLabel = makeCaption ("textFontLabel", "Text Font : ");
    content->addAndMakeVisible (fontLabel);
    fontLabel->setBounds (5, 245, 72, 17);

    popupLookAndFeel = std::make_unique<SxBubbleLookAndFeel>();

    content->addAndMakeVisible (fontComboBox.get());
    fontComboBox->setBounds (74, 240, 240, 26);
    fontComboBox->addListener (this);
    // Every new panel picks a random face again among those that can draw the text.
    if (allFonts.isEmpty())
        fontIndex = 0;
    else
        pickFont (randomFloat());
    // The notification makes comboBoxChanged apply the face and redraw the text.
    fontComboBox->setSelectedItemId (fontIndex + 1, juce::sendNotification);
    textEditor->applyFontToAllText (getTextFont (40.0f));

    auto* colourLabel = makeCaption ("SxLabelColorPickerLabel", "Text Color : ");
    content->addAndMakeVisible (colourLabel);
    colourLabel->setBounds (5, 205, 80, 17);

    textColorPicker = new SxColorPicker ("SxBubbleItemColorPicker", juce::Colours::white, juce::Colours::white, false);
    content->addAndMakeVisible (textColorPicker);
    textColorPicker->setBounds (74, 201, 26, 25);
    textColorPicker->owner = this;

    dateButton = new SxThreeImageButton ("SxBubbleItemDateButton", {}, false);
    content->addAndMakeVisible (dateButton);
    dateButton->setBounds (134, 201, 59, 25);
    dateButton->addListener (this);
    auto* calendar = makeIcon ("butn_calender");
    dateButton->addAndMakeVisible (calendar);
    // The calendar icon is centred within the button's 59 x 25 area.
    calendar->setBounds (juce::Rectangle<int> (25, 20).withCentre ({ 59 / 2, 25 / 2 }));

    alignmentSegments = new SegmentController (true);
    alignmentSegments->setName ("componentSegController");
    content->addAndMakeVisible (alignmentSegments);
    alignmentSegments->setBounds (223, 200, 95, 27);
    alignmentSegments->callback = this;
    // Three segments, matching alignmentMode 0 (left), 1 (centred) and 2 (right).
    for (int i = 0; i < 3; ++i)
        alignmentSegments->addSegments (" ", 1);
    alignmentSegments->buildSegments();

    const struct { const char* name; float cx, cy; } icons[] = {
        { "align_left", 0.16f, 0.52f }, { "align_center", 0.48f, 0.52f }, { "align_right", 0.82f, 0.52f } };

    // The segment controller does not delete what is put on it: the item keeps them.
    for (const auto& i : icons)
    {
        auto* icon = makeIcon (i.name);
        alignmentIcons.emplace_back (icon);
        alignmentSegments->addAndMakeVisible (icon);
        // Example: align_left is centred at (roundToInt (95 * 0.16) = 15, roundToInt (27 * 0.52) =
        // 14).
        icon->setBounds (juce::Rectangle<int> (16, 16).withCentre ({ juce::roundToInt (95.0f * i.cx),
                                                                     juce::roundToInt (27.0f * i.cy) }));
    }

    // The new controls take the item's current values.
    syncControls();
}

SxPoint SxBubbleItem::getDefaultSize()
{
    // The height is scale x 200, and the width follows the picture's aspect. Example: a 300 x 150
    // picture at scale 1 gives {400, 200}.
    const float s = SxPlacementView::getImageScale (documentView) * 200.0f;
    const auto* picture = image;
    const float w = picture != nullptr && picture->height > 0 ? (float) picture->width : 200.0f;
    const float h = picture != nullptr && picture->height > 0 ? (float) picture->height : 200.0f;
    return { s * w / h, s };
}

juce::String SxBubbleItem::formatDate (const juce::Time& time)
{
    // getMonth is zero-based, hence the + 1.
    return juce::String::formatted ("%d-%d-%d", time.getMonth() + 1, time.getDayOfMonth(), time.getYear());
}

void SxBubbleItem::itemButtonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == dateButton)
    {
        if (textEditor != nullptr)
        {
            // The date is inserted at the caret; the editor's listener then takes the new text and
            // redraws.
            textEditor->insertTextAtCaret (formatDate (SxPlacementHost::now()));
            textEditor->repaint();
        }
    }
    else if (button->getName() == "sxParvelloFunCloseButton")
    {
        closeEditPanel();
    }
}

void SxBubbleItem::itemClicked()
{
    // The segment is selected and a drawn picture made sure of before the call-out shows the
    // panel.
    selectAlignmentSegment();

    if (renderedTextImage == nullptr)
        renderText();

    runEditCallout();
    editCalloutClosed();
}

SxImageRgbaBytes* SxBubbleItem::getImage() const
{
    // Until the text has been drawn, the plain bubble picture is shown.
    return renderedTextImage != nullptr ? renderedTextImage : image;
}

void SxBubbleItem::selectAlignmentSegment()
{
    if (alignmentSegments != nullptr)
        alignmentSegments->setSelectedSegment (alignmentMode);
}

void SxBubbleItem::renderText()
{
    // Each call replaces the previous drawn copy and releases it.
    if (renderedTextImage != nullptr)
    {
        renderedTextImage->release();
        renderedTextImage = nullptr;
    }

    // Without a picture the text is drawn alone, on a clear picture of the text area
    // (or of the default bubble size when there is no text area either).
    SxRect box = textArea;
    juce::Image canvas;

    if (image != nullptr && ! image->isNull())
    {
        canvas = image->toJuceImage();
        // An empty or inverted text area means the whole picture; the coordinates are inclusive,
        // hence width - 1.
        if (box.isEmpty() || box.right < box.left || box.bottom < box.top)
            box = { 0.0f, 0.0f, (float) image->width - 1.0f, (float) image->height - 1.0f };
    }
    else
    {
        if (box.isEmpty() || box.right < box.left || box.bottom < box.top)
            box = { 0.0f, 0.0f, 199.0f, 199.0f };

        // Example: the default box 0..199 gives a 200 x 200 canvas; the size is clamped to 1..8192
        // per side.
        const int w = juce::jlimit (1, 8192, (int) (box.right + 1.0f));
        const int h = juce::jlimit (1, 8192, (int) (box.bottom + 1.0f));
        canvas = juce::Image (juce::Image::ARGB, w, h, true);
    }

    {
        juce::Graphics g (canvas);
        // Only r, g and b are used: the text is drawn opaque, whatever alpha textColor holds.
        const auto c = SxPixel::fromWord (textColor);
        g.setOpacity (1.0f);
        g.setColour (juce::Colour (c.r, c.g, c.b));

        // Any mode other than 0 or 2 centres the text.
        const auto justification = alignmentMode == 0 ? juce::Justification::topLeft
                                 : alignmentMode == 2 ? juce::Justification::topRight
                                                      : juce::Justification::centredTop;

        // The box edges are inclusive, so one is added to each extent.
        const int w = (int) (box.right - box.left + 1.0f);
        const int h = (int) (box.bottom - box.top + 1.0f);

        // The framework shrinks the font only to wrap several words: a single word wider
        // than the box would be cut to an ellipsis. The height starts at 225 and shrinks
        // until the widest word and one line fit.
        const float boxWidth = 0.9f * (float) w, boxHeight = 0.9f * (float) h;
        float height = juce::jmin (225.0f, boxHeight);
        juce::StringArray words;
        words.addTokens (text, " \t", {});

        for (const auto& word : words)
        {
            // Each word is measured at the current height. Example: with boxWidth 180, a word 360
            // wide halves the height, and later words are measured at the halved height.
            const float wordWidth = getTextFont (height).getStringWidthFloat (word);
            if (wordWidth > boxWidth && wordWidth > 0.0f)
                height *= boxWidth / wordWidth;
        }

        juce::GlyphArrangement glyphs;
        // The text gets a 5% margin on the left and top within the box, at most 8 lines, and no
        // horizontal squeezing (minimum scale 1.0).
        glyphs.addFittedText (getTextFont (juce::jmax (1.0f, height)), text,
                              box.left + 0.05f * (float) w, box.top + 0.05f * (float) h,
                              boxWidth, boxHeight, justification, 8, 1.0f);
        glyphs.draw (g);
    }

    // The item's bounds are rendered again so the new picture shows.
    renderedTextImage = new SxImageRgbaBytes (canvas);
    SxPlacementHost::requestRender (getBounds(), false);
}

void SxBubbleItem::closeEditPanel()
{
    // The controls' values are taken first, then shown back, before the call-out is told it
    // closed.
    updateControls();
    syncControls();
    editCalloutClosed();

    if (editPanel != nullptr)
        if (auto* parent = editPanel->getParentComponent())
            parent->removeChildComponent (editPanel.get());

    // Ends the call-out's modal state with result 0.
    if (editCallout != nullptr)
        editCallout->exitModalState (0);
}

void SxBubbleItem::syncControls()
{
    clampFontIndex();

    if (textColorPicker != nullptr)
    {
        textColorPicker->setColor (textColor);
        textColorPicker->repaint();
    }

    if (fontComboBox != nullptr && ! allFonts.isEmpty())
        fontComboBox->setSelectedItemId (fontIndex + 1, juce::sendNotification);

    if (textEditor != nullptr)
    {
        textEditor->setText (text, true);
        textEditor->setFont (getTextFont (40.0f));
        textEditor->applyFontToAllText (getTextFont (40.0f));
    }
}

//==============================================================================
void SxBubbleItem::comboBoxChanged (juce::ComboBox* box)
{
    // With no fonts the combo box has no items, so its ID means nothing.
    if (box == nullptr || allFonts.isEmpty())
        return;

    fontIndex = box->getSelectedId() - 1;
    clampFontIndex();

    if (textEditor != nullptr)
    {
        textEditor->setFont (getTextFont (40.0f));
        textEditor->applyFontToAllText (getTextFont (40.0f));
    }

    renderText();
}

void SxBubbleItem::colorPickerChanged (juce::Component*, uint32_t packedColor)
{
    // The same colour again neither syncs nor redraws.
    if (packedColor == textColor)
        return;

    textColor = packedColor;
    syncControls();
    renderText();
}

void SxBubbleItem::buttonClicked (juce::Button* button)
{
    itemButtonClicked (button);
}

void SxBubbleItem::segmentChanged (int index, juce::Component* controller)
{
    // The redraw runs even when another controller reports the change.
    if (controller == alignmentSegments)
        alignmentMode = index;

    renderText();
}

void SxBubbleItem::textEditorTextChanged (juce::TextEditor& editor)
{
    // Line breaks are stripped, so the stored text is a single line of words.
    text = editor.getText().removeCharacters ("\r\n");
    renderText();
    updateControls();
    syncControls();
}

//==============================================================================
void SxBubbleItem::saveItemToPropertySet (SxPropertySet& set) const
{
    SxFunItem::saveItemToPropertySet (set);

    // The colour is stored as four separate channels.
    const auto c = SxPixel::fromWord (textColor);
    set.setIntValue ("currentSelectedFont", fontIndex);
    set.setIntValue ("alignmentMode", alignmentMode);
    set.setStringValue ("text", text);
    set.setIntValue ("textColorRed", c.r);
    set.setIntValue ("textColorGreen", c.g);
    set.setIntValue ("textColorBlue", c.b);
    set.setIntValue ("textColorAlpha", c.a);
}

void SxBubbleItem::restoreItemFromPropertySet (const SxPropertySet& set)
{
    SxFunItem::restoreItemFromPropertySet (set);

    // A stored index from another machine may point past this machine's font list.
    fontIndex = set.getIntValue ("currentSelectedFont", 0);
    clampFontIndex();

    alignmentMode = set.getIntValue ("alignmentMode", 0);
    // Without a stored text, the current phrase stays.
    text = set.getValue ("text", text);

    SxPixel c;
    c.r = (uint8_t) set.getIntValue ("textColorRed", 0);
    c.g = (uint8_t) set.getIntValue ("textColorGreen", 0);
    c.b = (uint8_t) set.getIntValue ("textColorBlue", 0);
    c.a = (uint8_t) set.getIntValue ("textColorAlpha", 0);
    textColor = c.toWord();

    // The loaded values reach the controls, but the text is not redrawn here.
    syncControls();
    updateControls();
}
