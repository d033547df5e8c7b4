/*
 * Checks the small toolkit widgets by rendering them into snapshots and probing pixels, bounds and
 * callbacks. Image buttons are tested for which file drags they accept and for how they scale an
 * image into their bounds. Colour swatches, labels, round-rectangle buttons, rounded panels and
 * titled panels are tested for their colours and layout. The overlays (naming dialog, call-out
 * box, activity container, input-close component) run inside a DesktopWindow with a
 * FakeToolkitHost. Tests that register images or create modal components clear or delete them
 * before returning, so later tests start from an empty state.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

namespace
{
    // Snapshots the whole component at scale 1, children included, so snapshot pixel coordinates
    // are the component's local coordinates.
    juce::Image render (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    // Builds a fully opaque colour, so comparing it with a rendered pixel also checks that the
    // pixel's alpha is 255.
    juce::Colour opaque (juce::uint8 r, juce::uint8 g, juce::uint8 b)    { return juce::Colour (r, g, b); }

    // Keeps every path passed to fileDropped, in order, so a test can check which path arrived and
    // that only one did.
    struct DropListener  : SxFileDropListener
    {
        void fileDropped (const juce::String& path) override    { paths.add (path); }
        juce::StringArray paths;
    };
}

TEST (ImageButtons, DropsAcceptOnlyImagePathsAndHandOnTheFirstAcceptedOne)
{
    DropListener listener;
    // Both buttons share one listener. The one built with false must refuse every drag whatever
    // the files, so the listener's final list shows which button passed a path on.
    SxScaleToFillImageButton on ("thumb", &listener, true), off ("thumb", &listener, false);

    struct Case { juce::StringArray files; bool accepted; };
    // Matching ignores case (B.JPG), a list counts as soon as any entry is an image, a name that
    // merely ends in jpeg with no dot is accepted, and the empty case {} is an empty file list,
    // which is refused.
    const Case cases[] = { { { "/p/a.tiff" }, true }, { { "/p/B.JPG" }, true }, { { "/p/c.txt" }, false },
                           { { "/p/c.txt", "/p/d.png" }, true }, { { "/p/archivejpeg" }, true }, {}, };

    for (auto& c : cases)
    {
        EXPECT_EQ (on.isInterestedInFileDrag (c.files), c.accepted) << c.files.joinIntoString (",");
        EXPECT_FALSE (off.isInterestedInFileDrag (c.files));
    }

    // The mixed drop passes on only d.png, the first image. The off button's drop and the drop
    // with no image pass nothing, so the listener ends with exactly one path.
    on.filesDropped ({ "/p/c.txt", "/p/d.png" }, 0, 0);
    off.filesDropped ({ "/p/e.png" }, 0, 0);
    on.filesDropped ({ "/p/c.txt" }, 0, 0);
    EXPECT_EQ (listener.paths, juce::StringArray ("/p/d.png"));

    // With a null listener the drop has no one to tell, and the test only requires that it
    // returns.
    SxScaleToFillImageButton nobody ("thumb", nullptr, true);
    nobody.filesDropped ({ "/p/d.png" }, 0, 0);    // nothing to tell, nothing happens
}

TEST (ImageButtons, FillCoversAndFitFitsTheButton)
{
    // Each expected rectangle is the image area of a 100 x 50 image in a 40 x 40 button. Fill
    // scales by 40/50 = 0.8 to 80 x 40, centred at x (40 - 80) / 2 = -20. Fit scales by 40/100 =
    // 0.4 to 40 x 20, centred at y (40 - 20) / 2 = 10.
    struct Case { bool fill; juce::Rectangle<int> expected; };

    for (auto c : { Case { true, { -20, 0, 80, 40 } }, Case { false, { 0, 10, 40, 20 } } })
    {
        std::unique_ptr<SxImageButton> button;
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        image.clear (image.getBounds(), juce::Colours::red);

        if (c.fill)
            button = std::make_unique<SxScaleToFillImageButton> ("b", nullptr, false);
        else
            button = std::make_unique<SxCheckboxImageButton> ("b");

        button->setSize (40, 40);
        const auto none = juce::Colours::transparentBlack;
        button->setImages (false, true, true, image, 1.0f, none, image, 1.0f, none, image, 1.0f, none);
        const auto snapshot = render (*button);
        // The fill area overhangs the button on both sides, so it is clipped to the button before
        // its corners are probed.
        const auto e = c.expected.getIntersection ({ 0, 0, 40, 40 });

        // Probes one pixel inside opposite corners of the visible area, so a misplaced or
        // undersized image shows up as a non-red pixel.
        EXPECT_EQ (snapshot.getPixelAt (e.getX() + 1, e.getY() + 1), juce::Colours::red) << c.fill;
        EXPECT_EQ (snapshot.getPixelAt (e.getRight() - 2, e.getBottom() - 2), juce::Colours::red) << c.fill;

        if (! c.fill)
        {
            // Row 5 lies above the fitted image, which starts at y 10, so the fit button leaves it
            // transparent there.
            EXPECT_EQ (snapshot.getPixelAt (20, 5).getAlpha(), 0);
        }

        // getImageArea is called through each concrete type, since fill and fit work out the area
        // differently.
        const auto area = c.fill ? static_cast<SxScaleToFillImageButton&> (*button).getImageArea (100, 50)
                                 : static_cast<SxCheckboxImageButton&> (*button).getImageArea (100, 50);
        EXPECT_EQ (area, c.expected);
    }
}

TEST (SimpleComponents, ColoursLabelsAndCaptions)
{
    SxColorComponent colour;
    colour.setSize (4, 4);
    // The bytes are copied into the uint32 in memory order. The checks below show that the first
    // byte is read as alpha (0x80) and the second as red.
    const juce::uint8 bytes[4] = { 0x80, 0xff, 0, 0 };
    juce::uint32 packed;
    std::memcpy (&packed, bytes, 4);
    colour.setColor (packed);
    const auto pixel = render (colour).getPixelAt (1, 1);
    EXPECT_EQ (pixel.getAlpha(), 0x80);
    EXPECT_NEAR (pixel.getRed(), 255, 3);   // premultiplied storage rounds
    EXPECT_EQ (pixel.getGreen(), 0);

    SxLabel empty ("caption", {});
    // A label with no text reports only its left and right border as its text width.
    EXPECT_EQ (empty.getTextWidth(), empty.getBorderSize().getLeftAndRight());
    SxLabel text ("caption", "Grain amount");
    // Real text must add well over 40 pixels to the border width.
    EXPECT_GT (text.getTextWidth(), empty.getTextWidth() + 40);

    // With no caption the button makes no label child. With a caption the label is named after the
    // button plus "label", the name also becomes the component ID, and the third string becomes
    // the tooltip.
    SxRoundRectangleButton bare ("plain", {}, {}, 3, 0, 0, 0, 0);
    EXPECT_EQ (bare.getNumChildComponents(), 0);
    EXPECT_EQ (bare.getLabel(), nullptr);
    SxRoundRectangleButton captioned ("saveButton", "Save", "Save the picture", 3, 0, 0, 0, 0);
    ASSERT_NE (captioned.getLabel(), nullptr);
    EXPECT_EQ (captioned.getLabel()->getName(), "saveButtonlabel");
    EXPECT_EQ (captioned.getComponentID(), "saveButton");
    EXPECT_EQ (captioned.getTooltip(), "Save the picture");
}

TEST (SimpleComponents, RoundedPanelColoursAndItsFirstShadowStays)
{
    // Subclassed only to read the protected shadowImage.
    struct Rounded  : SxRoundedComponent
    {
        // Only the fifth constructor argument varies between the two instances, and it turns the
        // shadow on.
        Rounded (bool shadowOn) : SxRoundedComponent ("box", 0.0f, true, false, shadowOn, true) {}
        juce::Image shadow() const    { return shadowImage; }
    };

    Rounded plain (false);
    plain.setSize (200, 120);
    const auto image = render (plain);
    // The fill gets lighter upwards: rows 90, 70 and 12 read greys of 53, 61 and 77, while row 0
    // stays transparent.
    EXPECT_EQ (image.getPixelAt (100, 90), opaque (53, 53, 53));
    EXPECT_EQ (image.getPixelAt (100, 70), opaque (61, 61, 61));
    EXPECT_EQ (image.getPixelAt (100, 12), opaque (77, 77, 77));
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);

    Rounded shadowed (true);
    shadowed.setSize (200, 160);
    // The shadow made at the first size is kept. After resizing to 300 x 200 it is still the same
    // image and still 200 wide.
    const auto first = shadowed.shadow();
    ASSERT_TRUE (first.isValid());
    shadowed.setSize (300, 200);
    EXPECT_TRUE (shadowed.shadow() == first);
    EXPECT_EQ (shadowed.shadow().getWidth(), 200);
}

TEST (Panels, BodyColourAndTheExtraBottomMargin)
{
    // lastBodyRow is the lowest row still filled with body grey. The extra margin lifts it by 10,
    // from 172 to 162.
    struct Case { bool margin; int lastBodyRow; };

    for (auto c : { Case { false, 172 }, Case { true, 162 } })
    {
        SxPanelComponent panel (false, c.margin);
        panel.setSize (300, 200);
        panel.setTitle ("Adjust");
        panel.buildPanel();
        const auto image = render (panel);
        // Probes the body near its top left, its last row at the right, the row just below it, and
        // x 4, which lies outside the body.
        EXPECT_EQ (image.getPixelAt (5, 27), opaque (32, 32, 32));
        EXPECT_EQ (image.getPixelAt (294, c.lastBodyRow), opaque (32, 32, 32));
        EXPECT_NE (image.getPixelAt (150, c.lastBodyRow + 1), opaque (32, 32, 32));
        EXPECT_NE (image.getPixelAt (4, 100), opaque (32, 32, 32));
        ASSERT_NE (panel.getTitleLabel(), nullptr);
        // The title label's place is the same with or without the margin.
        EXPECT_EQ (panel.getTitleLabel()->getBounds(), juce::Rectangle<int> (55, 3, 190, 23));
        EXPECT_EQ (panel.getTitleLabel()->getText(), "Adjust");
    }
}

TEST (Overlays, DialogButtonsCallOutFillAndBusyBoxArt)
{
    DesktopWindow window { 600, 400 };
    FakeToolkitHost host { &window };
    // A SafePointer lets the test delete the dialog explicitly. cancelAllAnimations(true) moves
    // animated components to their final positions, so the snapshot shows the settled dialog.
    juce::Component::SafePointer<SxNamingDialog> dialog (new SxNamingDialog ("d", nullptr, "Name"));
    dialog->getAnimator().cancelAllAnimations (true);
    const auto dialogImage = render (*dialog);
    // Two points in the dialog must read these exact blues.
    EXPECT_EQ (dialogImage.getPixelAt (210, 100), opaque (81, 196, 212));
    EXPECT_EQ (dialogImage.getPixelAt (130, 100), opaque (79, 195, 212));
    delete dialog.getComponent();

    juce::Component parent, content;
    parent.setSize (400, 300);
    content.setSize (120, 80);

    for (float alpha : { 1.0f, 0.5f })
    {
        // The box places itself in parent, pointing at the 40 x 20 area at (50, 40), and is
        // destroyed at the end of each pass.
        SxCallOutBox box (&content, { 50, 40, 40, 20 }, &parent, false);
        box.backgroundAlpha = alpha;
        const auto pixel = render (parent).getPixelAt (80, 120);
        // backgroundAlpha scales the fill's alpha: 1.0 gives 255 and 0.5 gives 128 (127.5
        // rounded), while red stays near 58 either way.
        EXPECT_EQ (pixel.getAlpha(), alpha == 1.0f ? 255 : 128);
        EXPECT_NEAR (pixel.getRed(), 58, 1);
        // The corner at (5, 5) is outside the box and stays transparent.
        EXPECT_EQ (render (parent).getPixelAt (5, 5).getAlpha(), 0);
    }

    // The registered image is 472 x 338, and the container comes out at exactly half of that, 236
    // x 169.
    registerTestImage ("activity-window2", 472, 338);
    SxActivityContainer busy;
    EXPECT_EQ (busy.getBounds(), juce::Rectangle<int> (0, 0, 236, 169));
    // The 100 x 100 spinner at (65, 15) has its centre at (115, 65), the pivot used for the
    // rotation check.
    EXPECT_EQ (busy.getSpinner()->getBounds(), juce::Rectangle<int> (65, 15, 100, 100));
    // The 300-wide title is wider than the 236-wide container, so it is centred at x (236 - 300) /
    // 2 = -32.
    EXPECT_EQ (busy.getTitleLabel()->getBounds(), juce::Rectangle<int> (-32, 124, 300, 23));

    // Step 4 is step 0 turned a quarter clockwise.
    busy.getSpinner()->showStep (0);
    const auto still = render (busy);
    busy.getSpinner()->showStep (4);
    const auto turned = render (busy);
    // compared counts samples, equal counts samples matching their rotated partner, and unmoved
    // counts samples matching the same spot unrotated.
    int compared = 0, equal = 0, unmoved = 0;

    for (int y = 20; y < 110; y += 3)
        for (int x = 70; x < 160; x += 3)
        {
            // (x, y) turned clockwise about (115, 65) lands at (115 - (y - 65), 65 + (x - 115)).
            const auto a = still.getPixelAt (x, y);
            const auto b = turned.getPixelAt (115 - (y - 65), 65 + (x - 115));
            ++compared;
            // A brightness difference under 0.08 counts as a match, which tolerates antialiasing
            // differences.
            equal += std::abs (a.getBrightness() - b.getBrightness()) < 0.08f ? 1 : 0;
            unmoved += std::abs (a.getBrightness() - turned.getPixelAt (x, y).getBrightness()) < 0.08f ? 1 : 0;
        }

    // More than 90% must match once rotated, and fewer than that count minus 5% of samples may
    // match unrotated, so a spinner that did not change fails.
    EXPECT_GT (equal, compared * 9 / 10);
    EXPECT_LT (unmoved, equal - compared / 20);     // it did turn
    // Clears the registered image so no later test sees it.
    SxUiImages::clearRegisteredImages();
}

TEST (Overlays, InputCloseComponentGoesAtTheFirstReleaseOutside)
{
    DesktopWindow window { 300, 200 };
    FakeToolkitHost host { &window };
    MouseDriver mouse { window };

    struct Listener  : SxModelInputCallback
    {
        void modelInputClosed (SxComponent*) override    { ++calls; }
        int calls = 0;
    } listener;

    // The SafePointer turns null when the component deletes itself, which is how the test sees
    // that it went.
    juce::Component::SafePointer<SxInputCloseComponent> about (new SxInputCloseComponent ("aboutBox"));
    window.addAndMakeVisible (about.getComponent());
    about->setBounds (50, 50, 100, 100);
    about->setCloseListener (&listener);
    // Once added to the window, the component is already modal.
    EXPECT_TRUE (about->isCurrentlyModal (false));

    mouse.click ({ 100, 100 });     // inside: nothing
    EXPECT_NE (about, nullptr);
    // A click outside deletes the component, tells the listener once, and leaves no modal
    // component behind.
    mouse.click ({ 250, 20 });
    EXPECT_EQ (about, nullptr);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}
