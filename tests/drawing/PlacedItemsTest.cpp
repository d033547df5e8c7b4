/*
 * Tests the placed-item classes SxFunItem and SxBubbleItem while a FakeHost, or in one test a
 * FakeToolkitHost, supplies the working image size, main window height, clock, document view and a
 * record of renders. The save and restore tests write items into SxPropertySet records and read
 * them back at other working sizes or from damaged values. The bubble tests cover font choice,
 * clamping and fallback, date and line-break handling in the edit panel, text rendering onto a
 * picture, and the modal edit callout. Other tests cover deep copies, default sizes, room for the
 * edit panel, the lock toggle, the font look, and the embedded UI images.
 */
#include "PlacementTestSupport.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "drawing/placement/SxBubbleItem.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxComboBox.h"
#include "toolkit/controls/SxThreeImageButton.h"

#include <cmath>

using namespace placementtest;

namespace
{
    // The caller receives a heap image; every use in this file hands it to setImage with true, so
    // the item owns and later releases it.
    SxImageRgbaBytes* makePicture (int w, int h, uint32_t colour)
    {
        auto* image = new SxImageRgbaBytes (w, h);
        image->fill (colour);
        return image;
    }

    // Counts pixels with nonzero alpha, used as evidence that text was actually drawn.
    int countOpaque (const SxImageRgbaBytes& image)
    {
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                n += image.getPixel (x, y).a > 0 ? 1 : 0;
        return n;
    }

    bool allFinite (const SxFunItem& item)
    {
        // Checks that restoring never leaves NaN or infinity in position, size or angle.
        return std::isfinite (item.centre.x) && std::isfinite (item.centre.y)
            && std::isfinite (item.size.x) && std::isfinite (item.size.y) && std::isfinite (item.orientation);
    }
}

//==============================================================================
TEST (PlacedItems, SizesAreStoredInPixelsAndFitAnotherWorkingImage)
{
    FakeHost host;
    host.sourceSize = { 400.0f, 300.0f };

    SxFunItem item;
    item.centre = { 100.0f, 50.0f };
    item.size = { 120.0f, 80.0f };
    item.orientation = 0.5;
    item.imageFileName = "star.png";
    item.isCurrentlyLocked = true;

    SxPropertySet set;
    // Saving records the size in pixels as scaleX and scaleY, and records the host's working size
    // as imageSize. The default of 7 proves isFreeFormAspect was written as 0 rather than missing.
    item.saveItemToPropertySet (set);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("scaleX", 0.0), 120.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("scaleY", 0.0), 80.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("imageSize.x", 0.0), 400.0f);
    EXPECT_EQ (set.getValue ("placementImageFileName"), "star.png");
    EXPECT_EQ (set.getIntValue ("isFreeFormAspect", 7), 0);

    struct Case { SxPoint working; SxPoint size; SxPoint centre; };
    // Stored size is 120×80 at a 400×300 working image. At 800×600 the factor is 2, so size
    // becomes 240×160 and centre (200, 100). At 800×300 the fit factor is min(800 / 400, 300 /
    // 300) = 1, so size stays 120×80. The picture is then centred horizontally: x shifts by (800 −
    // 400) / 2 = 200, giving centre x = 100 + 200 = 300.
    const Case cases[] = {
        { { 800.0f, 600.0f }, { 240.0f, 160.0f }, { 200.0f, 100.0f } },   // twice the size
        { { 400.0f, 300.0f }, { 120.0f, 80.0f },  { 100.0f, 50.0f } },    // the same
        { { 800.0f, 300.0f }, { 120.0f, 80.0f },  { 300.0f, 50.0f } },    // wider: fit and centre
    };

    for (const auto& c : cases)
    {
        host.sourceSize = c.working;
        SxFunItem restored;
        // The same record is restored each time; only the host's working size changes between
        // cases.
        restored.restoreItem (set);
        EXPECT_FLOAT_EQ (restored.size.x, c.size.x);
        EXPECT_FLOAT_EQ (restored.size.y, c.size.y);
        EXPECT_FLOAT_EQ (restored.centre.x, c.centre.x);
        EXPECT_FLOAT_EQ (restored.centre.y, c.centre.y);
        EXPECT_NEAR (restored.orientation, 0.5, 1.0e-6);
        EXPECT_TRUE (restored.isCurrentlyLocked);
        EXPECT_FALSE (restored.isFreeFormAspect);
        EXPECT_EQ (restored.imageFileName, "star.png");
    }
}

TEST (PlacedItems, RecordsWithMissingOrDamagedValuesRestoreFiniteDefaults)
{
    FakeHost host;
    host.sourceSize = { 800.0f, 600.0f };

    // No "imageSize": nothing to adapt from, so the stored values stand.
    SxPropertySet noReference;
    noReference.setFloatValue ("scaleX", 50.0f);
    noReference.setFloatValue ("scaleY", 40.0f);
    noReference.setFloatValue ("centerX", 10.0f);
    noReference.setFloatValue ("centerY", 20.0f);

    SxFunItem a;
    a.restoreItem (noReference);
    EXPECT_TRUE (allFinite (a));
    // Without a stored reference size, both size and centre come back exactly as written.
    EXPECT_FLOAT_EQ (a.size.x, 50.0f);
    EXPECT_FLOAT_EQ (a.centre.y, 20.0f);
    EXPECT_TRUE (a.isFreeFormAspect);       // a missing key reads as true
    EXPECT_FALSE (a.isCurrentlyLocked);
    EXPECT_TRUE (a.imageFileName.isEmpty());

    // No working image either, and text that is no number.
    host.sourceSize = { 0.0f, 0.0f };
    SxPropertySet damaged;
    damaged.setStringValue ("imageSize.x", "400");
    damaged.setStringValue ("imageSize.y", "300");
    damaged.setStringValue ("scaleX", "inf");
    damaged.setStringValue ("scaleY", "nan");
    damaged.setStringValue ("orientation", "1e400");

    SxFunItem b;
    b.restoreItem (damaged);
    EXPECT_TRUE (allFinite (b));

    // A name is written only when there is one.
    SxFunItem unnamed;
    SxPropertySet out;
    unnamed.saveItemToPropertySet (out);
    EXPECT_FALSE (out.containsKey ("placementImageFileName"));
}

TEST (PlacedItems, BubbleFontIndexFromAFileIsClampedAndMissingColourReadsTransparent)
{
    FakeHost host;
    SxBubbleItem bubble;
    // The clamping test below needs at least one installed font.
    ASSERT_FALSE (bubble.allFonts.isEmpty());

    // An index far too large, a negative one and zero must each land within the font list. The
    // same bubble is restored every round, so text, colour and alignment must be reset from the
    // record each time.
    for (int stored : { 99999, -5, 0 })
    {
        SxPropertySet set;
        set.setIntValue ("currentSelectedFont", stored);
        set.setStringValue ("text", "Hello");
        bubble.restoreItem (set);
        EXPECT_GE (bubble.fontIndex, 0);
        EXPECT_LT (bubble.fontIndex, bubble.allFonts.size());
        EXPECT_EQ (bubble.text, "Hello");
        // With no colour keys in the record, the colour reads as the all-zero word.
        EXPECT_EQ (bubble.textColor, 0u);
        EXPECT_EQ (bubble.alignmentMode, 0);
    }

    SxPropertySet saved;
    // The saved keys show which component is which: 200 comes back as alpha and 20 as green.
    bubble.textColor = SxPixel { 200, 10, 20, 30 }.toWord();
    bubble.alignmentMode = 2;
    bubble.saveItemToPropertySet (saved);
    EXPECT_EQ (saved.getIntValue ("textColorGreen"), 20);
    EXPECT_EQ (saved.getIntValue ("textColorAlpha"), 200);

    SxBubbleItem other;
    other.restoreItem (saved);
    // A second bubble restored from the saved record matches both colour and alignment.
    EXPECT_EQ (other.textColor, bubble.textColor);
    EXPECT_EQ (other.alignmentMode, 2);
}

TEST (PlacedItems, ANewBubbleHasAPhraseCentredBlackTextAndAnInstalledFont)
{
    FakeHost host;
    const juce::StringArray phrases { "Aha!", "Yes!", "Huh?", "Hey", "Hi", "Whats Up?", "Cool Beans", "Sup?" };

    // Several fresh bubbles guard against a lucky pick: each must choose one of the eight phrases,
    // alignment 1, and opaque black.
    for (int i = 0; i < 5; ++i)
    {
        SxBubbleItem bubble;
        EXPECT_TRUE (phrases.contains (bubble.text)) << bubble.text;
        EXPECT_EQ (bubble.alignmentMode, 1);
        EXPECT_EQ (bubble.textColor, (SxPixel { 255, 0, 0, 0 }.toWord()));
        ASSERT_NE (bubble.getFontComboBox(), nullptr);
        // Combo box IDs count from 1, so the selected ID is the font index plus one.
        EXPECT_EQ (bubble.getFontComboBox()->getSelectedId(), bubble.fontIndex + 1);
        EXPECT_EQ (bubble.getTypeName(), "BubbleItem");
    }

    // DejaVu is always installed, and the font look finds it by name.
    const auto font = SxBubbleLookAndFeel::getFontForItem ("DejaVu Sans", 15.0f);
    EXPECT_EQ (font.getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
}

TEST (PlacedItems, ABubbleDrawsItsTextOnlyInAFaceThatHasItsLetters)
{
    FakeHost host;
    const auto& fonts = SxBubbleLookAndFeel::getInstalledFonts();
    // Returns -1 when no installed face has the name, which makes the ASSERT_GE below fail with
    // its message.
    const auto indexOf = [&fonts] (const juce::String& name)
    {
        for (int i = 0; i < fonts.size(); ++i)
            if (fonts.getReference (i).getTypefaceName() == name)
                return i;
        return -1;
    };

    // The tests' fixed font set (JUCE_FONT_PATH): DejaVu and the URW dingbats face,
    // whose character map has no Latin letters or digits and whose missing glyph is empty.
    const int dingbats = indexOf ("D050000L");
    const int sans = indexOf ("DejaVu Sans");
    ASSERT_GE (dingbats, 0) << "the tests' font set lacks the dingbats face (fonts-urw-base35)";
    ASSERT_GE (sans, 0);
    EXPECT_FALSE (SxBubbleLookAndFeel::canDraw (fonts[dingbats], "Hello"));
    EXPECT_FALSE (SxBubbleLookAndFeel::canDraw (fonts[dingbats], "7"));
    // The two code points here are ones the dingbats face covers, so that face qualifies for this
    // text.
    EXPECT_TRUE (SxBubbleLookAndFeel::canDraw (fonts[dingbats], juce::String::charToString (0x2708) + " " + juce::String::charToString (0x2709)));
    EXPECT_TRUE (SxBubbleLookAndFeel::canDraw (fonts[sans], "Hello 42"));
    EXPECT_FALSE (SxBubbleLookAndFeel::getFontsThatCanDraw ("Hello").contains (dingbats));
    EXPECT_TRUE (SxBubbleLookAndFeel::getFontsThatCanDraw ("Hello").contains (sans));

    // A character no face has: the faces with Latin letters and digits still qualify.
    const auto unknown = "Hi " + juce::String::charToString (0x10fff0);
    EXPECT_TRUE (SxBubbleLookAndFeel::getFontsThatCanDraw (unknown).contains (sans));
    EXPECT_FALSE (SxBubbleLookAndFeel::getFontsThatCanDraw (unknown).contains (dingbats));

    // The random pick lands only on faces that draw the phrase.
    for (int i = 0; i < 20; ++i)
    {
        SxBubbleItem bubble;
        SCOPED_TRACE (bubble.text);
        EXPECT_NE (bubble.fontIndex, dingbats);
        EXPECT_TRUE (SxBubbleLookAndFeel::canDraw (fonts[bubble.fontIndex], bubble.text));
    }

    // Builds a bubble from a record holding only a font index and text, forces black text and
    // renders it. The bubble is returned in a unique_ptr so its image stays alive for comparisons.
    const auto render = [] (int stored, const juce::String& text)
    {
        SxPropertySet set;
        set.setIntValue ("currentSelectedFont", stored);
        set.setStringValue ("text", text);
        auto bubble = std::make_unique<SxBubbleItem>();
        bubble->restoreItem (set);
        bubble->textColor = SxPixel { 255, 0, 0, 0 }.toWord();
        bubble->renderText();
        return bubble;
    };

    // A bubble stored with the dingbats face (as another machine may have saved it)
    // shows its letters, in the default sans face, and keeps its stored face.
    const auto stored = render (dingbats, "Hello");
    EXPECT_EQ (stored->fontIndex, dingbats);
    ASSERT_NE (stored->renderedTextImage, nullptr);
    EXPECT_GT (countOpaque (*stored->renderedTextImage), 50);
    // Pixel equality with the DejaVu Sans render shows the fallback face was used, while fontIndex
    // still keeps the stored face.
    EXPECT_TRUE (stored->renderedTextImage->equals (*render (sans, "Hello")->renderedTextImage));

    // Text the dingbats face has is drawn in it.
    const auto symbols = juce::String::charToString (0x2708) + juce::String::charToString (0x2709);
    const auto inDingbats = render (dingbats, symbols);
    EXPECT_GT (countOpaque (*inDingbats->renderedTextImage), 50);
    // Here the image must differ from the sans render, showing the dingbats face itself was used.
    EXPECT_FALSE (inDingbats->renderedTextImage->equals (*render (sans, symbols)->renderedTextImage));
}

TEST (PlacedItems, TheDateButtonInsertsMonthDayYearWithoutLeadingZeros)
{
    FakeHost host;
    host.now = juce::Time (2024, 6, 4, 12, 0);     // months count from 0: 4 July 2024
    // The month is shown one-based and neither month nor day has a leading zero.
    EXPECT_EQ (SxBubbleItem::formatDate (host.now), "7-4-2024");

    SxBubbleItem bubble;
    bubble.createEditPanel();
    ASSERT_NE (bubble.textEditor, nullptr);
    ASSERT_NE (bubble.dateButton, nullptr);
    // The bubble's edit panel is 340 pixels wide.
    EXPECT_EQ (bubble.getEditPanel()->getWidth(), 340);

    bubble.textEditor->setText ("Party ", false);
    bubble.textEditor->moveCaretToEnd();
    // The click is delivered asynchronously, so the test pumps messages until the text matches or
    // the 5000 limit runs out.
    bubble.dateButton->triggerClick();

    ASSERT_TRUE (pumpMessagesUntil ([&bubble] { return bubble.text == "Party 7-4-2024"; }, 5000)) << bubble.text;
    EXPECT_NE (bubble.renderedTextImage, nullptr);
}

TEST (PlacedItems, LineBreaksTypedIntoTheBubbleAreDropped)
{
    FakeHost host;
    SxBubbleItem bubble;
    bubble.createEditPanel();
    ASSERT_NE (bubble.textEditor, nullptr);

    // Passing true sends the change notification. Both the "\r\n" pair and the lone "\n" must
    // vanish from the bubble's text.
    bubble.textEditor->setText ("one\r\ntwo\nthree", true);
    ASSERT_TRUE (pumpMessagesUntil ([&bubble] { return bubble.text == "onetwothree"; }, 5000)) << bubble.text;
}

TEST (PlacedItems, RenderedTextLiesOnThePictureOrAloneWithoutOne)
{
    FakeHost host;

    SxBubbleItem alone;
    alone.text = "Hello";
    alone.renderText();
    ASSERT_NE (alone.renderedTextImage, nullptr);
    EXPECT_GT (countOpaque (*alone.renderedTextImage), 50);
    // With no picture, the rendered text image itself is what the item shows.
    EXPECT_EQ (alone.getImage(), alone.renderedTextImage);

    SxBubbleItem onPicture;
    onPicture.setImage (makePicture (200, 120, SxPixel { 255, 255, 255, 255 }.toWord()), true);
    // The inside check below uses <= on 189 and 109, so the area's corners are inclusive pixel
    // coordinates.
    onPicture.textArea = { 10.0f, 10.0f, 189.0f, 109.0f };
    onPicture.text = "Hi there";
    onPicture.textColor = SxPixel { 255, 200, 0, 0 }.toWord();
    const auto rendersBefore = host.renders.size();
    onPicture.renderText();
    ASSERT_NE (onPicture.renderedTextImage, nullptr);
    EXPECT_EQ (onPicture.renderedTextImage->width, 200);
    EXPECT_FALSE (onPicture.renderedTextImage->equals (*onPicture.image));
    // Rendering onto a picture adds at least one entry to the host's render record.
    EXPECT_GT (host.renders.size(), rendersBefore);

    // Red text lies only inside the text area.
    int redOutside = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
        {
            const auto p = onPicture.renderedTextImage->getPixel (x, y);
            const bool inside = x >= 10 && x <= 189 && y >= 10 && y <= 109;
            // The picture is white, with green at 255, and the text colour has green 0. A green
            // value below 250 therefore marks any drawn or blended text pixel.
            redOutside += (! inside && p.g < 250) ? 1 : 0;
        }
    EXPECT_EQ (redOutside, 0);
}

TEST (PlacedItems, CopiesOwnTheirPicturesAndPanels)
{
    FakeHost host;

    SxBubbleItem original;
    original.setImage (makePicture (40, 20, 0xff00ffffu), true);
    original.alignmentMode = 2;
    original.textArea = { 1.0f, 2.0f, 30.0f, 15.0f };
    original.text = "Original";
    original.renderText();
    original.createEditPanel();
    original.centre = { 50.0f, 60.0f };
    original.showCloneButton = true;

    // createInstance makes a blank bubble and copyFrom fills it in. The dynamic_cast below
    // confirms the copy's type is SxBubbleItem.
    std::unique_ptr<SxFunItem> copy (original.createInstance());
    copy->copyFrom (original);
    auto* bubbleCopy = dynamic_cast<SxBubbleItem*> (copy.get());
    ASSERT_NE (bubbleCopy, nullptr);

    // An owned picture is copied deeply: the pointer differs but the pixels match. The copy gets
    // its own edit panel, but no callout.
    EXPECT_NE (copy->image, original.image);
    EXPECT_TRUE (copy->image->equals (*original.image));
    EXPECT_NE (copy->getEditPanel(), nullptr);
    EXPECT_NE (copy->getEditPanel(), original.getEditPanel());
    EXPECT_EQ (copy->editCallout, nullptr);
    EXPECT_FLOAT_EQ (copy->centre.x, 50.0f);
    EXPECT_TRUE (copy->showCloneButton);
    EXPECT_EQ (bubbleCopy->alignmentMode, 2);
    EXPECT_EQ (bubbleCopy->textArea, original.textArea);
    ASSERT_NE (bubbleCopy->renderedTextImage, nullptr);
    // The rendered text is also copied deeply rather than shared.
    EXPECT_NE (bubbleCopy->renderedTextImage, original.renderedTextImage);
    EXPECT_TRUE (bubbleCopy->renderedTextImage->equals (*original.renderedTextImage));

    // A picture the item does not own is shared by its copy.
    SxImageRgbaBytes shared (10, 10);
    SxFunItem lender;
    lender.setImage (&shared, false);
    SxFunItem borrower;
    borrower.copyFrom (lender);
    EXPECT_EQ (borrower.image, &shared);
    EXPECT_FALSE (borrower.ownsImage);
}

TEST (PlacedItems, RoomForTheEditPanelAndDefaultSizes)
{
    FakeHost host;
    SxFunItem item;
    SxBubbleItem bubble;

    struct Case { int height; bool itemFits, bubbleFits; };
    // A plain item fits its edit panel from a main height of 470 upward; a bubble needs 480.
    for (const auto c : { Case { 469, false, false }, Case { 470, true, false }, Case { 480, true, true } })
    {
        host.mainHeight = c.height;
        EXPECT_EQ (item.hasRoomForEditPanel(), c.itemFits) << c.height;
        EXPECT_EQ (bubble.hasRoomForEditPanel(), c.bubbleFits) << c.height;
    }

    TestView view (200, 200, { 2048.0f, 1024.0f });     // image scale 2
    item.documentView = &view;
    item.setImage (makePicture (300, 100, 0xffffffffu), true);
    const auto s = item.getDefaultSize();
    EXPECT_FLOAT_EQ (s.y, 300.0f);
    // The default size keeps the picture's 3:1 aspect: 900 × 300 against 300 × 100.
    EXPECT_FLOAT_EQ (s.x, 900.0f);

    bubble.documentView = &view;
    const auto b = bubble.getDefaultSize();
    // A bubble's default size is square, at 400 × 400 in this view.
    EXPECT_FLOAT_EQ (b.x, 400.0f);
    EXPECT_FLOAT_EQ (b.y, 400.0f);
}

TEST (PlacedItems, LockTogglesAndTheFontLookDrawsItemsInTheirTypeface)
{
    SxFunItem item;
    // toggleLocked returns the new state: an item starts unlocked, so the first call gives true
    // and the second gives false.
    EXPECT_TRUE (item.toggleLocked());
    EXPECT_FALSE (item.toggleLocked());

    // An item naming a typeface is drawn in it, unlike the framework's own look.
    SxBubbleLookAndFeel look;
    juce::LookAndFeel_V2 plain;
    auto drawItem = [] (juce::LookAndFeel& l, const juce::String& text)
    {
        juce::Image image (juce::Image::ARGB, 200, 24, true);
        juce::Graphics g (image);
        const juce::Colour white (juce::Colours::white);
        // The same item is drawn in white, highlighted, into a transparent 200×24 image for each
        // look.
        l.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, false, text, {}, nullptr, &white);
        return image;
    };

    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    };

    // The typeface name drawn by the bubble look must differ from the plain framework look. An
    // unknown name drawn twice by the same look must give identical images.
    EXPECT_GT (differingPixels (drawItem (look, "DejaVu Serif"), drawItem (plain, "DejaVu Serif")), 0);
    EXPECT_EQ (differingPixels (drawItem (look, "No Such Typeface"), drawItem (look, "No Such Typeface")), 0);
}

TEST (PlacedItems, ThePicturesOfItemsAndToolsAreEmbedded)
{
    // After this call, every name below must load from the embedded resources with its exact pixel
    // size.
    SxUiImages::useResourceStore();

    struct Case { const char* name; int w, h; };
    const Case cases[] = {
        { "butn_close", 46, 46 }, { "butn_edit", 46, 46 }, { "butn_clone", 46, 46 }, { "butn_lock", 46, 46 },
        { "butn_unlock", 46, 46 }, { "butn_reset", 46, 46 }, { "butn_calender", 50, 40 },
        { "align_left", 32, 32 }, { "align_center", 32, 32 }, { "align_right", 32, 32 }, { "ui_butn-bar", 216, 48 },
    };

    for (const auto& c : cases)
    {
        const auto image = SxUiImages::get (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.w) << c.name;
        EXPECT_EQ (image.getHeight(), c.h) << c.name;
    }
}

TEST (PlacedItems, TheEditCallOutRunsModallyAndHandsThePanelBack)
{
    FakeHost host;
    TestView view (500, 400, { 500.0f, 400.0f });
    host.view = &view;

    SxBubbleItem bubble;
    bubble.setImage (makePicture (100, 60, 0xffffffffu), true);
    bubble.centre = { 200.0f, 150.0f };
    bubble.size = { 100.0f, 60.0f };
    // update and createEditPanel run before the callout, and the item takes its document view from
    // the host.
    bubble.update();
    bubble.createEditPanel();
    EXPECT_TRUE (bubble.hasEditPanel);
    EXPECT_EQ (bubble.documentView, &view);     // picked up from the host

    for (int round = 0; round < 2; ++round)
    {
        bool sawCallOut = false;
        // The callback is queued before the callout opens. It runs inside the modal loop, records
        // whether the callout and panel are showing, then ends the modal state so the call below
        // returns.
        juce::MessageManager::callAsync ([&bubble, &sawCallOut]
        {
            sawCallOut = bubble.editCallout != nullptr && bubble.getEditPanel()->isShowing();
            if (bubble.editCallout != nullptr)
                bubble.editCallout->exitModalState (0);
        });

        if (round == 0)
            bubble.showEditCallout();
        else
            bubble.itemClicked();     // a bubble's click shows the panel the same way

        EXPECT_TRUE (sawCallOut) << round;
        // After each round the callout is gone and the panel is detached, so the second round can
        // show it again.
        EXPECT_EQ (bubble.editCallout, nullptr);
        ASSERT_NE (bubble.getEditPanel(), nullptr);
        EXPECT_EQ (bubble.getEditPanel()->getParentComponent(), nullptr);
    }

    EXPECT_NE (bubble.renderedTextImage, nullptr);   // the click drew the text first
}

TEST (PlacedItems, WithoutAHostOfTheirOwnItemsAskTheApplicationsHosts)
{
    // No FakeHost exists here, so the item must get the working size from the document view's
    // 640×480 image, through the toolkit host.
    TestView view (300, 200, { 640.0f, 480.0f });
    juce::Component main;
    main.setSize (800, 470);
    FakeToolkitHost toolkit (&main);
    toolkit.documentView = &view;

    SxFunItem item;
    item.size = { 30.0f, 20.0f };
    SxPropertySet set;
    item.saveItemToPropertySet (set);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("imageSize.x", 0.0), 640.0f);
    EXPECT_FLOAT_EQ ((float) set.getDoubleValue ("imageSize.y", 0.0), 480.0f);
    // The main window height of 470 meets the plain item's threshold from the edit panel room
    // test.
    EXPECT_TRUE (item.hasRoomForEditPanel());

    item.updateControls();
    // updateControls picks up the toolkit host's document view.
    EXPECT_EQ (item.documentView, &view);
}
