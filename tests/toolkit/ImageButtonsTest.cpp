#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ToolkitTestSupport.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxOriginalButton.h"
#include "toolkit/controls/SxToolHoldingComponent.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxColorButton.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    /** Solid slices: plain ones blue, active ones green, so a pixel tells the set. */
    struct SliceStandIns
    {
        SliceStandIns()
        {
            for (auto* name : SxThreeImageButton::plainSliceNames)
                SxUiImages::registerImage (name, solidImage (12, 54, plain));

            for (auto* name : SxThreeImageButton::activeSliceNames)
                SxUiImages::registerImage (name, solidImage (12, 54, active));

            SxUiImages::registerImage ("buttonArrowR", solidImage (24, 28, juce::Colours::white));
            SxUiImages::registerImage ("buttonArrowR-down", solidImage (24, 28, juce::Colours::black));
        }

        ~SliceStandIns()   { SxUiImages::clearRegisteredImages(); }

        const juce::Colour plain { 0, 0, 255 }, active { 0, 255, 0 };
    };

    template <typename ButtonType>
    juce::Image paint (ButtonType& b, bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        b.paintButton (g, over, down);
        return image;
    }
}

TEST (ThreeImageButton, PicksSetAndOpacityByStateAndStyle)
{
    SliceStandIns art;

    struct Case { bool alternate, enabled, selected, over, down; bool activeSet; float opacity; };
    const Case cases[] = {
        { false, true,  false, false, false, false, 0.9f },
        { false, true,  false, true,  false, false, 1.0f },
        { false, true,  false, false, true,  true,  0.9f },
        { false, true,  true,  false, false, true,  1.0f },
        { false, true,  true,  true,  false, true,  1.0f },
        { false, true,  true,  false, true,  true,  1.0f },
        { true,  true,  false, false, false, true,  0.9f },    // the alternate plain set is the active slices
        { true,  false, false, false, false, false, 0.9f },    // ... until disabled
    };

    for (auto& c : cases)
    {
        SxThreeImageButton button ("b", {}, c.alternate);
        button.setSize (120, 27);
        button.setEnabled (c.enabled);
        button.setSelected (c.selected);

        const auto pixel = paint (button, c.over, c.down).getPixelAt (60, 13);
        const auto expected = c.activeSet ? art.active : art.plain;
        const int line = (int) (&c - cases);
        EXPECT_NEAR (pixel.getAlpha(), c.opacity * 255.0f, 1.0f) << line;
        EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), expected) << line;
    }
}

TEST (ThreeImageButton, CapsTakeHalfTheSliceWidthAndTheMiddleTheRest)
{
    SliceStandIns art;
    SxUiImages::registerImage ("Button_Cyan_Left", solidImage (12, 54, juce::Colours::red));
    SxUiImages::registerImage ("Button_Cyan_Right", solidImage (12, 54, juce::Colours::yellow));

    SxThreeImageButton button ("b", {}, false);
    button.setSize (120, 27);
    const auto image = paint (button, true, false);

    const auto rgb = [&] (int x) { return image.getPixelAt (x, 20).withAlpha ((juce::uint8) 255); };
    EXPECT_EQ (rgb (0), juce::Colours::red);
    EXPECT_EQ (rgb (5), juce::Colours::red);
    EXPECT_EQ (rgb (6), art.plain);
    EXPECT_EQ (rgb (113), art.plain);
    EXPECT_EQ (rgb (114), juce::Colours::yellow);
    EXPECT_EQ (rgb (119), juce::Colours::yellow);
}

TEST (ThreeImageButton, AlternateStyleFollowsEnablement)
{
    SliceStandIns art;
    SxThreeImageButton button ("b", "OK", true);
    EXPECT_TRUE (button.plainSetIsActive());
    button.setEnabled (false);
    EXPECT_FALSE (button.plainSetIsActive());
    button.setEnabled (true);
    EXPECT_TRUE (button.plainSetIsActive());

    // Disabled by a parent's walk the framework calls the override too.
    juce::Component parent;
    parent.addChildComponent (button);
    parent.setEnabled (false);
    EXPECT_FALSE (button.isEnabled());
    parent.removeChildComponent (&button);
}

TEST (ThreeImageButton, CaptionOnlyWithText)
{
    SliceStandIns art;
    SxThreeImageButton plain ("b", {}, false), titled ("b", "Apply", false);
    EXPECT_EQ (plain.getLabel(), nullptr);
    EXPECT_EQ (plain.getNumChildComponents(), 0);
    ASSERT_NE (titled.getLabel(), nullptr);
    EXPECT_EQ (titled.getLabel()->getName(), "blabel");
    bool self = true, children = true;
    titled.getLabel()->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);

    SxRightArrowThreeImageButton next ("n", "Next");
    next.setSize (120, 27);
    ASSERT_NE (next.getLabel(), nullptr);
    EXPECT_EQ (next.getLabel()->getBounds(), juce::Rectangle<int> (0, 0, 108, 25));
    EXPECT_EQ (next.getLabel()->findColour (juce::Label::textColourId),
               juce::Colour::fromFloatRGBA (0.95f, 0.81f, 0.3f, 1.0f));
}

TEST (ThreeImageButton, ArrowSitsRightAndDimsWhenDisabled)
{
    SliceStandIns art;
    SxRightArrowThreeImageButton next ("n", {});
    next.setSize (120, 27);
    EXPECT_EQ (next.getArrowArea(), juce::Rectangle<int> (103, 6, 12, 14));

    EXPECT_EQ (paint (next, false, false).getPixelAt (108, 12), juce::Colours::white);
    EXPECT_EQ (paint (next, false, true).getPixelAt (108, 12).withAlpha ((juce::uint8) 255), juce::Colours::black);

    next.setEnabled (false);
    const auto dim = paint (next, false, false).getPixelAt (108, 12);
    EXPECT_NEAR (dim.getRed(), 133, 3);       // white at half over the blue slice at 0.9
    EXPECT_EQ (dim.getBlue(), 255);
}

TEST (ColorButton, RestHoverAndPressColours)
{
    SxColorButton button ("cell", juce::Colour (30, 200, 100), juce::Colours::white, true);
    button.setSize (20, 20);

    struct Case { bool over, down; juce::Colour fill; };
    const Case cases[] = { { false, false, { 30, 200, 100 } },
                           { true,  false, { 120, 160, 150 } },
                           { false, true,  { 120, 110, 100 } },
                           { true,  true,  { 120, 110, 100 } } };

    for (auto& c : cases)
    {
        const auto image = paint (button, c.over, c.down);
        EXPECT_EQ (image.getPixelAt (10, 10), c.fill);
        EXPECT_EQ (image.getPixelAt (1, 10), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (0, 10), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (19, 19), juce::Colours::white);
    }

    EXPECT_EQ (SxColorButton::shiftedColour (juce::Colour (0, 255, 95), false), juce::Colour (90, 215, 145));
}

TEST (ColorButton, BorderRules)
{
    SxColorButton blackBorder ("cell", juce::Colour (200, 10, 10), juce::Colours::black, true);
    SxColorButton noBorder ("cell", juce::Colour (200, 10, 10), juce::Colours::white, false);
    SxColorButton clear ("cell", juce::Colours::transparentBlack, juce::Colours::white, true);

    for (auto* b : { &blackBorder, &noBorder, &clear })
        b->setSize (10, 10);

    auto image = paint (blackBorder, false, false);
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (1, 5), juce::Colour (200, 10, 10));

    image = paint (noBorder, false, false);
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colour (200, 10, 10));

    // A see-through cell has no outline and shows nothing on hover.
    EXPECT_EQ (paint (clear, false, false).getPixelAt (0, 5).getAlpha(), 0);
    EXPECT_EQ (paint (clear, true, false).getPixelAt (5, 5).getAlpha(), 0);
}

//==============================================================================
TEST (ImageFileLoaders, NeedBothFilesAndReadFromTheToolkitFolder)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE (folder.createDirectory());

    for (auto [name, colour] : { std::pair<const char*, juce::Colour> { "up.png", juce::Colours::red },
                                 { "down.png", juce::Colours::blue } })
    {
        juce::FileOutputStream out (folder.getChildFile (name));
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (solidImage (4, 4, colour), out));
    }

    SxImageFileFolder::set (folder);

    SxImageButton button ("b");
    button.setNormalImageFileName ("up.png");
    EXPECT_FALSE (button.getNormalImage().isValid());    // one name only: nothing yet
    button.setDownImageFileName ("missing.png");
    EXPECT_FALSE (button.getNormalImage().isValid());    // a file missing: unchanged
    button.setDownImageFileName ("down.png");
    ASSERT_TRUE (button.getNormalImage().isValid());
    EXPECT_EQ (button.getNormalImage().getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (button.getDownImage().getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_TRUE (button.scalesImage());
    EXPECT_FALSE (button.preservesProportions());

    button.setImageScaleToFit (false);
    EXPECT_FALSE (button.scalesImage());

    SxImageComponent component ("c");
    component.setImageFileName ("down.png");
    EXPECT_EQ (component.getImage().getPixelAt (0, 0), juce::Colours::blue);
    component.setImageFileName ("missing.png");
    EXPECT_EQ (component.getImageFileName(), "missing.png");
    EXPECT_EQ (component.getImage().getPixelAt (0, 0), juce::Colours::blue);

    SxImageFileFolder::set ({});
    EXPECT_EQ (SxImageFileFolder::get(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    folder.deleteRecursively();
}

TEST (ToolHolder, PlacesOneOrTwoToolsAndStaysEmptyWithoutAFirst)
{
    auto* lone = new juce::Component();
    SxToolHoldingComponent empty ("h", "Brush", nullptr, lone);
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int>());
    EXPECT_EQ (empty.getNumChildComponents(), 0);
    delete lone;

    juce::Component parent;
    parent.setSize (300, 60);

    auto* a = new juce::Component();
    auto* b = new juce::Component();
    SxToolHoldingComponent two ("h", "Brush", a, b);
    parent.addAndMakeVisible (two);
    EXPECT_EQ (two.getBounds(), juce::Rectangle<int> (0, 0, 300, 50));
    EXPECT_EQ (a->getParentComponent(), (juce::Component*) two.getDivider());
    EXPECT_EQ (two.getDivider()->getBounds(), juce::Rectangle<int> (5, 15, 251, 47));
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (71, 0, 50, 30));     // 251 * 0.385 - 25
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (128, 0, 50, 30));    // 251 * 0.61 - 25
    parent.removeChildComponent (&two);
}

TEST (OriginalButton, TellsTheMainComponentOnPressLeaveAndRelease)
{
    DesktopWindow window (200, 100);
    FakeToolkitHost host (&window);
    SxOriginalButton button ("original");
    button.setBounds (10, 10, 50, 50);
    window.addAndMakeVisible (button);
    MouseDriver mouse (window);

    juce::Array<bool> pressedStates;
    const auto record = [&] { for (int i = pressedStates.size(); i < host.controlsChanged.size(); ++i)
                                  pressedStates.add (button.isPressed()); };

    mouse.move ({ 30, 30 }, 1000);
    mouse.down ({ 30, 30 });
    record();
    mouse.drag ({ 150, 30 });    // leaves while pressed
    record();
    mouse.up ({ 150, 30 });
    record();

    ASSERT_GE (host.controlsChanged.size(), 2);
    EXPECT_EQ (host.controlsChanged.getFirst(), (juce::Component*) &button);
    EXPECT_TRUE (pressedStates.getFirst());
    EXPECT_FALSE (button.isPressed());

    button.setEnabled (false);
    const int before = host.controlsChanged.size();
    mouse.click ({ 30, 30 });
    EXPECT_EQ (host.controlsChanged.size(), before);
    window.removeChildComponent (&button);
}
