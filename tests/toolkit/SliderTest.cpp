/*
 * Tests the slider toolkit in four parts. SxSliderBase is checked for its text conversions and its
 * float and byte bindings. The SxSlider and label-slider rows are checked for setup and layout,
 * and SxSliderLookAndFeel for its drawing and thumb image caching. Mouse handling is checked
 * inside a scroller. Rendering tests register thumb images through SxUiImages, or supply them
 * through a provider, and clear them afterwards so no image carries into another test. The mouse
 * tests build SliderRig and drive it with MouseDriver, pumping the message loop where listener
 * calls arrive later. A rule seen throughout is that the bound value is written only when a change
 * is reported, never on each drag step.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "ToolkitTestSupport.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxColorButton.h"
#include "toolkit/controls/SxLabelSlider.h"

namespace
{
    /** The solid magenta 38 x 38 thumb stand-in, registered while it lives. */
    struct ThumbStandIn
    {
        // Registers a solid magenta 38 x 38 image under the look's thumb name for the object's
        // lifetime. The destructor clears every registered image, not only this one.
        ThumbStandIn()    { SxUiImages::registerImage (SxSliderLookAndFeel::thumbImageName, solidImage (38, 38, { 255, 0, 255 })); }
        ~ThumbStandIn()   { SxUiImages::clearRegisteredImages(); }
    };

    juce::Image render (juce::Component& c)
    {
        // Converting to ARGB means getPixelAt results compare in one format whatever format the
        // snapshot had.
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
    }

    struct Counter  : juce::Slider::Listener
    {
        // If watched is given, the first change callback reads it, to show what the bound float
        // held at that moment.
        explicit Counter (const float* v = nullptr) : watched (v) {}

        void sliderValueChanged (juce::Slider*) override
        {
            ++changes;
            // Only the first call records; later calls keep the earlier value.
            seenAtFirstCall = changes == 1 && watched != nullptr ? *watched : seenAtFirstCall;
        }

        const float* watched;
        int changes = 0;
        float seenAtFirstCall = -1.0f;
    };
}

//==============================================================================
TEST (SxSliderBase, TextFromValue)
{
    // In the 0..1 and -1..1 ranges the text is the value times 100, and so is 1.5 in 0..2.99,
    // which reads 150, while 0..3 and 0..255 show the value itself. Halves round to even: 12.5
    // gives 12, 37.5 gives 38, 2.5 gives 2 and 3.5 gives 4.
    struct Case { double lo, hi, value; const char* suffix; const char* text; };
    const Case cases[] = {
        { 0, 1, 0.125, "", "12" }, { 0, 1, 0.375, "", "38" }, { 0, 1, 1.0, "", "100" }, { 0, 1, 0.5, "%", "50%" },
        { 0, 3, 1.5, "", "2" }, { 0, 2.99, 1.5, "", "150" }, { -1, 1, -0.5, "", "-50" }, { 0, 255, 127.6, "", "128" },
        { 0, 255, 2.5, "", "2" }, { 0, 255, 3.5, "", "4" },
    };

    for (auto& c : cases)
    {
        SxSliderBase slider ("s");
        slider.setRange (c.lo, c.hi);
        slider.setTextValueSuffix (c.suffix);
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text) << c.lo << ".." << c.hi << " at " << c.value;
    }
}

TEST (SxSliderBase, ValueFromText)
{
    // Leading spaces and pluses are skipped, and reading stops at the first character that is not
    // part of a plain decimal. So "50%" and "50 px" read 50, "12.5e3" reads 12.5, and text with no
    // number reads 0. In the percent-style ranges the result is divided by 100, so "-50" gives
    // -0.5.
    struct Case { double lo, hi; const char* suffix; juce::String text; double value; };
    const Case cases[] = {
        { 0, 1, "%", "50%", 0.5 }, { 0, 1, "%", "+ 75", 0.75 }, { 0, 1, "%", "50 px", 0.5 }, { 0, 1, "%", "abc", 0.0 },
        { -1, 1, "", "-50", -0.5 }, { 0, 255, "", "  ++ 200", 200.0 }, { 0, 255, "", "", 0.0 },
        { 0, 1, "%", "%", 0.0 }, { 0, 255, "", "12.5e3", 12.5 },
    };

    for (auto& c : cases)
    {
        SxSliderBase slider ("s");
        slider.setRange (c.lo, c.hi);
        slider.setTextValueSuffix (c.suffix);
        EXPECT_DOUBLE_EQ (slider.getValueFromText (c.text), c.value) << c.text;
    }

    // Hostile texts read without trouble.
    SxSliderBase slider ("s");
    slider.setRange (0, 1);
    // Very long digit and plus runs, a jumble of signs and commas, and a non-ASCII string must
    // each return without a fatal failure.
    for (auto& text : { juce::String::repeatedString ("9", 10000), juce::String ("-,-,+,,--"),
                        juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\x35\x30 \xc3\xa9")),
                        juce::String::repeatedString ("+", 5000) })
        EXPECT_NO_FATAL_FAILURE (slider.getValueFromText (text));
}

TEST (SxSliderBase, BindingsWriteOnReportedChangesAndClampTheByte)
{
    struct Case { double lo, hi, value; int byte; };
    // byte is what the byte binding receives: clamped to 0..255 (300 gives 255, -5 gives 0) and
    // truncated (200.7 gives 200).
    const Case cases[] = { { 0, 300, 300, 255 }, { 0, 255, 200.7, 200 }, { -10, 10, -5, 0 }, { 0, 255, 255, 255 } };

    for (auto& c : cases)
    {
        SxSliderBase slider ("s");
        slider.setRange (c.lo, c.hi);
        float f = 1234.0f;
        juce::uint8 b = 77;
        // Binding the float after the byte keeps both bound; the reverse order, further down,
        // drops the float.
        slider.setByteValuePointer (&b);
        slider.setValuePointer (&f);    // the byte stays bound

        // A set without notification writes neither binding.
        slider.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (f, 1234.0f);
        EXPECT_EQ (b, 77);

        // Moving to a third of the range first makes the next set a real change. Its synchronous
        // notification then writes both bindings.
        slider.setValue (c.lo + (c.hi - c.lo) / 3, juce::dontSendNotification);
        slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (f, (float) c.value);
        EXPECT_EQ (b, c.byte) << c.value;

        slider.setValue (c.lo, juce::dontSendNotification);
        // With both bound, refreshing reads the byte, so the slider shows c.byte, not the float.
        slider.refreshFromValuePointer();    // the byte wins
        EXPECT_EQ (slider.getValue(), (double) c.byte);
        EXPECT_EQ (f, (float) c.value);    // refreshing writes nothing back
    }

    SxSliderBase slider ("s");
    float f = 0.25f;
    juce::uint8 b = 0;
    slider.setValuePointer (&f);
    slider.setByteValuePointer (&b);
    // Binding the byte after the float clears the float pointer.
    EXPECT_EQ (slider.getValuePointer(), nullptr);

    SxSliderBase unbound ("s");
    unbound.setValue (3.0, juce::dontSendNotification);
    // With nothing bound, refreshing leaves the slider's value as it was.
    unbound.refreshFromValuePointer();
    EXPECT_EQ (unbound.getValue(), 3.0);
}

TEST (SxSlider, SetUpAndUpdate)
{
    // The row's slider starts at 0.5 on a 0..1 range in steps of 0.01, with no text box, no scroll
    // wheel and the shared slider look.
    SxSlider row ("amount");
    auto* s = row.getSlider();
    EXPECT_EQ (s->getMinimum(), 0.0);
    EXPECT_EQ (s->getMaximum(), 1.0);
    EXPECT_EQ (s->getInterval(), 0.01);
    EXPECT_EQ (s->getValue(), 0.5);
    EXPECT_EQ (s->getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (s->isScrollWheelEnabled());
    EXPECT_EQ (&s->getLookAndFeel(), (juce::LookAndFeel*) getSharedSliderLookAndFeel());

    float v = 0.3f;
    row.setValuePointer (&v);
    EXPECT_EQ (s->getValue(), 0.5);    // binding alone moves nothing
    row.update();
    EXPECT_DOUBLE_EQ (s->getValue(), 0.3);

    // A null listener is accepted. Disabling the control disables only the inner slider, while the
    // row itself stays enabled.
    row.addListener (nullptr);
    row.setControlEnabled (false);
    EXPECT_FALSE (s->isEnabled());
    EXPECT_TRUE (row.isEnabled());
}

//==============================================================================
TEST (SliderLook, LabelSliderPixels)
{
    // The magenta thumb is registered for this test only.
    ThumbStandIn thumb;
    juce::Component parent;
    parent.setSize (256, 100);
    auto row = std::make_unique<SxLabelSlider> ("row", nullptr, "Amount", false);
    parent.addAndMakeVisible (row.get());
    // The row is 44 high, and its slider sits 5 in and 10 down with a height of 34.
    EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 0, 256, 44));
    EXPECT_EQ (row->getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 251, 34));

    auto image = render (*row);
    const juce::Colour blue (79, 195, 212), grey (168, 173, 176), magenta (255, 0, 255);
    // The filled track left of the thumb is blue only on rows 25 and 26, since rows 23 and 28 are
    // not. Past the thumb the track is grey.
    EXPECT_EQ (image.getPixelAt (20, 25), blue);
    EXPECT_EQ (image.getPixelAt (20, 26), blue);
    EXPECT_EQ (image.getPixelAt (230, 25), grey);
    EXPECT_NE (image.getPixelAt (20, 23), blue);
    EXPECT_NE (image.getPixelAt (20, 28), blue);

    // The thumb covers x 121..139, y 17..35.
    EXPECT_EQ (image.getPixelAt (121, 17), magenta);
    EXPECT_EQ (image.getPixelAt (139, 35), magenta);
    // Each edge is also probed one pixel outside, so a thumb drawn wider or taller fails.
    EXPECT_NE (image.getPixelAt (120, 26), magenta);
    EXPECT_NE (image.getPixelAt (140, 26), magenta);
    EXPECT_NE (image.getPixelAt (130, 36), magenta);

    // When disabled, both track colours darken and the thumb draws at about half alpha.
    row->setControlEnabled (false);
    image = render (*row);
    EXPECT_EQ (image.getPixelAt (20, 25), juce::Colour (28, 112, 131));
    EXPECT_EQ (image.getPixelAt (230, 25), juce::Colour (115, 120, 122));
    EXPECT_NEAR (image.getPixelAt (130, 20).getAlpha(), 128, 1);
}

TEST (SliderLook, MissingThumbKeepsTheTrackAndBarsAreFlat)
{
    // Clearing the registry and using a fresh look means no thumb image exists or has been cached.
    SxUiImages::clearRegisteredImages();
    SxSliderLookAndFeel look;    // its own instance: nothing cached yet

    SxSliderBase slider ("s");
    slider.setSliderLookAndFeel (&look);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0, 1);
    slider.setValue (0.5);
    slider.setSize (200, 34);
    auto image = render (slider);
    // Without a thumb the track still draws blue before the middle and grey after it, with nothing
    // above it at row 8.
    EXPECT_EQ (image.getPixelAt (20, 15), juce::Colour (79, 195, 212));
    EXPECT_EQ (image.getPixelAt (180, 15), juce::Colour (168, 173, 176));
    EXPECT_EQ (image.getPixelAt (100, 8).getAlpha(), 0);

    // A bar: one flat colour up to the thumb, nothing after it.
    slider.setSliderStyle (juce::Slider::LinearBar);
    image = render (slider);
    // fill is sampled low in the bar. The same colour at (90, 5) shows the bar spans the height,
    // and x 120 lies past the 0.5 point.
    const auto fill = image.getPixelAt (10, 17);
    EXPECT_EQ (fill.getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (90, 5), fill);
    EXPECT_EQ (image.getPixelAt (120, 17).getAlpha(), 0);

    // The vertical bar fills from the bottom up to the thumb.
    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setSize (34, 200);
    image = render (slider);
    EXPECT_EQ (image.getPixelAt (17, 190).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (17, 10).getAlpha(), 0);
    // Detaches the local look so the slider no longer points to it.
    slider.setLookAndFeel (nullptr);
}

TEST (SliderLook, ThumbIsDecodedOnce)
{
    SxUiImages::clearRegisteredImages();
    static juce::MemoryBlock png;    // the image cache keys on these bytes: they must outlive it
    {
        juce::MemoryOutputStream out (png, false);
        // Writes a PNG of a 38 x 38 orange square into the static block that the provider returns.
        juce::PNGImageFormat().writeImageToStream (solidImage (38, 38, juce::Colours::orange), out);
    }

    int lookups = 0;
    // The provider counts lookups of the thumb name and returns the PNG bytes for it. Any other
    // name reports not found.
    SxUiImages::setProvider ([&] (const juce::String& name, const void*& data, size_t& size)
    {
        if (name != SxSliderLookAndFeel::thumbImageName)
            return false;

        ++lookups;
        data = png.getData();
        size = png.getSize();
        return true;
    });

    SxSliderLookAndFeel look;
    SxSliderBase slider ("s");
    slider.setSliderLookAndFeel (&look);
    slider.setSize (200, 34);

    // Five renders at different values must still look the thumb up only once.
    for (int i = 0; i < 5; ++i)
    {
        slider.setValue (i * 2.0, juce::dontSendNotification);
        render (slider);
    }

    EXPECT_EQ (lookups, 1);
    // Removes the provider and detaches the look before both go away.
    SxUiImages::setProvider (nullptr);
    slider.setLookAndFeel (nullptr);
}

TEST (SliderLook, TextBoxAndPopupPlacement)
{
    SxSliderLookAndFeel look;
    SxSliderBase slider ("s");
    // The look builds the text box as an SxSliderLabelComp with an 11-point font.
    std::unique_ptr<juce::Label> box (look.createSliderTextBox (slider));
    ASSERT_NE (dynamic_cast<SxSliderLabelComp*> (box.get()), nullptr);
    EXPECT_EQ (box->getFont().getHeight(), 11.0f);
    EXPECT_EQ (look.getSliderPopupPlacement (slider), 15);
    EXPECT_EQ (look.findColour (juce::ColourSelector::labelTextColourId), juce::Colours::white);

    // The wheel over a text box changes nothing.
    slider.setRange (0, 10, 1);
    slider.setValue (5);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    slider.setSize (200, 20);
    juce::Label* text = nullptr;
    // Finds the text box among the slider's children; the last match wins.
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<SxSliderLabelComp*> (child))
            text = label;

    ASSERT_NE (text, nullptr);
    juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
    // A hand-built wheel event sent straight to the label, so only the label's own wheel handling
    // is tested.
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              text, text, juce::Time(), {}, juce::Time(), 0, false);
    text->mouseWheelMove (e, wheel);
    EXPECT_EQ (slider.getValue(), 5.0);
    slider.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (SliderRows, LayoutsFollowTheirExpressions)
{
    juce::Component parent;
    parent.setSize (300, 200);

    // Each row takes its width from the 300 x 200 parent once added, and the expected bounds
    // follow from that width.
    SxLabelThreeSliders three ("three", nullptr, "A", "B", "C");
    parent.addAndMakeVisible (three);
    EXPECT_EQ (three.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 100, 34));
    EXPECT_EQ (three.getSecondSlider()->getBounds(), juce::Rectangle<int> (105, 10, 95, 34));    // tab read as blank
    EXPECT_EQ (three.getThirdSlider()->getBounds(), juce::Rectangle<int> (200, 10, 100, 34));

    // The RGB row places three 75-wide sliders 105 apart, starting at x 15. Disabling the row
    // disables all three.
    SxRGBSlider rgb ("rgb", nullptr, {}, true);
    rgb.setSize (300, 44);
    parent.addAndMakeVisible (rgb);
    EXPECT_EQ (rgb.getSlider()->getBounds(), juce::Rectangle<int> (15, 0, 75, 34));
    EXPECT_EQ (rgb.getGreenSlider()->getBounds(), juce::Rectangle<int> (120, 0, 75, 34));
    EXPECT_EQ (rgb.getBlueSlider()->getBounds(), juce::Rectangle<int> (225, 0, 75, 34));
    rgb.setControlEnabled (false);
    EXPECT_FALSE (rgb.getSlider()->isEnabled() || rgb.getGreenSlider()->isEnabled() || rgb.getBlueSlider()->isEnabled());

    // Compact mode puts label and slider on one line, with the slider starting at the label's text
    // width. Non-compact mode puts the slider at (5, 10), under the label at y 0.
    SxLabelSlider compact ("compact", nullptr, "Amount", true);
    parent.addAndMakeVisible (compact);
    const int textWidth = compact.getLabel()->getTextWidth();
    EXPECT_EQ (compact.getHeight(), 34);
    EXPECT_EQ (compact.getSlider()->getBounds(), juce::Rectangle<int> (textWidth, 2, 300 - textWidth, 34));
    compact.setCompact (false);
    EXPECT_EQ (compact.getHeight(), 34);
    EXPECT_EQ (compact.getSlider()->getBounds(), juce::Rectangle<int> (5, 10, 295, 34));
    EXPECT_EQ (compact.getLabel()->getY(), 0);

    // Without a caption the row has a single child. With one, the white and black buttons are 44 x
    // 23, at x 206 and x 255, and the white one is named after the row plus "white".
    SxBlackAndWhiteButtonSlider bare ("bw", nullptr, {}), full ("bw", nullptr, "Tone");
    EXPECT_EQ (bare.getNumChildComponents(), 1);
    parent.addAndMakeVisible (full);
    ASSERT_NE (full.getWhiteButton(), nullptr);
    EXPECT_EQ (full.getWhiteButton()->getName(), "bwwhite");
    EXPECT_EQ (full.getWhiteButton()->getBounds(), juce::Rectangle<int> (206, 12, 44, 23));
    EXPECT_EQ (full.getBlackButton()->getBounds(), juce::Rectangle<int> (255, 12, 44, 23));

    for (auto* c : { (juce::Component*) &three, (juce::Component*) &rgb, (juce::Component*) &compact, (juce::Component*) &full })
        parent.removeChildComponent (c);
}

TEST (SliderRows, ButtonRowsTellTheirCallbackAndTheHueRowCleansUp)
{
    struct Callback  : SxControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override    { senders.add (sender); }
        juce::Array<juce::Component*> senders;
    } callback;

    // The first click happens with no callback set, so nothing is recorded.
    SxBlackAndWhiteButtonSlider bw ("bw", nullptr, "Tone");
    bw.getBlackButton()->triggerClick();
    pumpPendingMessages();    // no callback yet: nothing told
    // Once the callback is set, the next click reports the black button as sender after pending
    // messages are pumped.
    bw.mControlChangedCallback = &callback;
    bw.getBlackButton()->triggerClick();
    pumpPendingMessages();
    ASSERT_EQ (callback.senders.size(), 1);
    EXPECT_EQ (callback.senders[0], (juce::Component*) bw.getBlackButton());

    {
        // Under the sanitizers a leaked or early-deleted look shows up here.
        SxHueSelectionSlider hue ("hue", nullptr, "Hue");
        // The hue row installs its own SxHueSelectSliderLookAndFeel on its slider. Rendering and
        // then leaving the block exercise creating and destroying it.
        EXPECT_NE (dynamic_cast<SxHueSelectSliderLookAndFeel*> (&hue.getSlider()->getLookAndFeel()), nullptr);
        hue.setSize (300, 67);
        hue.getSlider()->setSize (300, 48);
        render (hue);
    }
}

//==============================================================================
namespace
{
    // Counts mouse-up events that reach this listener.
    struct MouseUpCounter  : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override    { ++ups; }
        int ups = 0;
    };

    /** A 256-px label slider bound to a float, in a panel inside a vertical scroller,
        in a window whose peer takes the mouse; the window is the main component. */
    struct SliderRig
    {
        // The scroller owns the panel, because setViewedComponent is passed true. Mouse events
        // from the panel and all its children go to the scroller and deepUps, while sliderUps
        // hears only the slider itself.
        SliderRig()
        {
            scroller->setBounds (0, 0, 300, 200);
            window.addAndMakeVisible (scroller.get());
            panel->setSize (256, 1000);
            scroller->setViewedComponent (panel, true);
            panel->addMouseListener (scroller.get(), true);
            panel->addMouseListener (&deepUps, true);

            row = new SxLabelSlider ("amount", nullptr, "Amount", false);
            panel->addAndMakeVisible (row);
            // Binding and then calling update starts the slider at the float's 0.5.
            row->setValuePointer (&value);
            row->update();
            row->addListener (&counter);
            row->getSlider()->addMouseListener (&sliderUps, false);

            button->setBounds (20, 100, 80, 30);
            button->onClick = [this] { ++clicks; };
            panel->addAndMakeVisible (button);
        }

        /** The window point at a proportion of the track. */
        juce::Point<int> track (double proportion) const
        {
            auto* s = row->getSlider();
            const int x = juce::roundToInt (s->getPositionOfValue (proportion));
            // The range is 0..1, so the proportion is also the value. Row 17 is the middle of the
            // 34-high slider, and the point is converted to window coordinates through screen
            // positions.
            return s->localPointToGlobal (juce::Point<int> (x, 17)) - window.getScreenPosition();
        }

        juce::Point<int> buttonCentre() const
        {
            return button->localPointToGlobal (button->getLocalBounds().getCentre()) - window.getScreenPosition();
        }

        DesktopWindow window { 300, 200 };
        FakeToolkitHost host { &window };
        std::unique_ptr<SxScroller> scroller = std::make_unique<SxScroller> ("scroller");
        juce::Component* panel = new juce::Component();
        SxLabelSlider* row = nullptr;
        juce::TextButton* button = new juce::TextButton ("button");
        float value = 0.5f;
        Counter counter { &value };
        MouseUpCounter sliderUps, deepUps;
        int clicks = 0;
        MouseDriver mouse { window };
    };

    // Looks for a visible BubbleComponent among the direct children, which is where the value
    // popup appears.
    bool hasBubble (juce::Component& main)
    {
        for (auto* child : main.getChildren())
            if (dynamic_cast<juce::BubbleComponent*> (child) != nullptr && child->isVisible())
                return true;

        return false;
    }
}

TEST (SliderMouse, ReleaseWritesOnceThenTellsTheListenersOnce)
{
    SliderRig rig;
    pumpPendingMessages();

    rig.mouse.move (rig.track (0.25), 1000);
    rig.mouse.down (rig.track (0.25));
    EXPECT_TRUE (hasBubble (rig.window));    // the popup opens in the main component

    for (double p : { 0.4, 0.6, 0.75 })
        rig.mouse.drag (rig.track (p));

    // During the drag the slider follows the mouse, but the bound float keeps 0.5.
    EXPECT_EQ (rig.value, 0.5f);
    EXPECT_NEAR (rig.row->getSlider()->getValue(), 0.75, 0.01);

    rig.mouse.up (rig.track (0.75));
    // The release writes the float at once.
    EXPECT_NEAR (rig.value, 0.75f, 0.01f);
    EXPECT_EQ (rig.counter.changes, 0);    // listeners hear of it on the message loop
    pumpPendingMessages();
    EXPECT_EQ (rig.counter.changes, 1);
    // The listener reads the float on its first call and already sees 0.75, so the write comes
    // before listeners are told.
    EXPECT_NEAR (rig.counter.seenAtFirstCall, 0.75f, 0.01f);

    // The slider's own listener never sees the release; the scroller does and is
    // ready for the next click.
    EXPECT_EQ (rig.sliderUps.ups, 0);
    EXPECT_EQ (rig.deepUps.ups, 1);
    // A click on the button straight after the drag must work, showing the scroller did not keep
    // hold of the mouse.
    rig.mouse.click (rig.buttonCentre());
    pumpPendingMessages();
    EXPECT_EQ (rig.clicks, 1);
}

TEST (SliderMouse, DragBackToTheStartReportsNothing)
{
    // The drag ends at 0.5, the value before the press, so the release finds no change: the float
    // is not written and no listener is called.
    SliderRig rig;
    rig.mouse.move (rig.track (0.25), 1000);
    rig.mouse.down (rig.track (0.25));
    rig.mouse.drag (rig.track (0.4));
    rig.mouse.drag (rig.track (0.5));
    rig.mouse.up (rig.track (0.5));
    pumpPendingMessages();
    EXPECT_EQ (rig.value, 0.5f);
    EXPECT_EQ (rig.counter.changes, 0);
}

TEST (SliderMouse, WheelScrollsTheScrollerAndDisabledIgnoresTheMouse)
{
    SliderRig rig;
    const auto at = rig.track (0.5);
    rig.mouse.move (at, 1000);
    juce::MouseWheelDetails wheel { 0.0f, -0.5f, false, false, false };
    // The wheel event goes through the window's peer, so it is routed as a real one. It scrolls
    // the view while the slider keeps 0.5.
    rig.window.peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                        MouseDriver::nextTime() += 10, wheel);
    EXPECT_GT (rig.scroller->getViewPositionY(), 0);
    EXPECT_EQ (rig.row->getSlider()->getValue(), 0.5);

    // Back at the top, a full press, drag and release on the disabled row must change neither the
    // slider, the float nor the listener count.
    rig.scroller->setViewPosition (0, 0);
    rig.row->setControlEnabled (false);
    rig.mouse.move (rig.track (0.25), 1000);
    rig.mouse.down (rig.track (0.25));
    rig.mouse.drag (rig.track (0.9));
    rig.mouse.up (rig.track (0.9));
    pumpPendingMessages();
    EXPECT_EQ (rig.row->getSlider()->getValue(), 0.5);
    EXPECT_EQ (rig.value, 0.5f);
    EXPECT_EQ (rig.counter.changes, 0);
}
