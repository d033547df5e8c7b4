/*
 * Tests the colour chip picker and its labelled rows. A stub document view serves a four-quadrant
 * image and passes its mouse events to whatever interceptor the picker installs, and an Owner
 * records every colorPickerChanged call in order. A click on the chip opens a modal callout whose
 * loop returns only once the picker closes, so the eyedropper tests queue their steps with
 * runLater before that click; the steps then run inside the loop and record what they see. Later
 * tests cover the selector's alpha rule, slider naming, chip painting pixel by pixel, and how rows
 * spread their chips across the width.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/controls/SxLabelColorPicker.h"

#include <functional>

namespace
{
    // Equal to packed (255, 0, 0, 255): alpha 0xff in the low byte plus red 0xff shifted left by 8
    // gives 0x0000ffff.
    constexpr uint32_t opaqueRed = 0x0000ffffu;

    uint32_t packed (int r, int g, int b, int a)
    {
        // Alpha goes in bits 0–7, red in 8–15, green in 16–23 and blue in 24–31; for example,
        // packed (10, 20, 30, 255) gives 0x1e140aff.
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    /** A document view showing a 100 x 100 image at zoom 1 in its top-left corner:
        red, green, blue and transparent quadrants. Without an interceptor its mouse
        events go to its "tool". */
    struct StubDocumentView  : juce::Component,
                               SxColorPickerDocument
    {
        // Registers the view as the document the picker samples from; the destructor clears the
        // registration so it never points at a destroyed view.
        StubDocumentView()              { SxColorPickerDocument::setInstance (this); }
        ~StubDocumentView() override    { SxColorPickerDocument::setInstance (nullptr); }

        void setMouseInterceptor (GenericAppDocumentMouseInterceptCallback* i) override   { interceptor = i; }
        juce::Point<float> viewToImage (juce::Point<float> p) const override
        {
            // At zoom 0, a positive view coordinate divides to infinity, which fails the image
            // bounds check below, so the pick counts as outside the image.
            return { p.x / zoom, p.y / zoom };
        }

        uint32_t getPixelAtViewPoint (juce::Point<float> p) const override
        {
            const auto ip = viewToImage (p);

            // Returns 0 both before the first render and outside the 100 x 100 image, which is the
            // same value the transparent quadrant gives.
            if (! rendered || ip.x < 0 || ip.y < 0 || ip.x >= 100 || ip.y >= 100)
                return 0;

            const bool right = ip.x >= 50, bottom = ip.y >= 50;
            // Image point (10, 10) is top-left, giving opaqueRed; (60, 10) is top-right, giving
            // green; (80, 80) is bottom-right, giving 0.
            return bottom ? (right ? 0u : packed (0, 0, 255, 255)) : (right ? packed (0, 255, 0, 255) : opaqueRed);
        }

        bool getRenderedImageSize (int& w, int& h) const override
        {
            // The size is filled in even when nothing is rendered; only the return value says
            // whether it is usable.
            w = h = 100;
            return rendered;
        }

        void route (const juce::MouseEvent& e, void (GenericAppDocumentMouseInterceptCallback::*op) (const juce::MouseEvent&))
        {
            // While the picker has installed itself, each event goes to the matching interceptor
            // method through the member pointer, and the tool count stays unchanged.
            if (interceptor != nullptr)
                (interceptor->*op) (e);
            else
                ++toolEvents;
        }

        void mouseDown (const juce::MouseEvent& e) override  { route (e, &GenericAppDocumentMouseInterceptCallback::documentMouseDown); }
        void mouseUp (const juce::MouseEvent& e) override    { route (e, &GenericAppDocumentMouseInterceptCallback::documentMouseUp); }
        void mouseDrag (const juce::MouseEvent& e) override  { route (e, &GenericAppDocumentMouseInterceptCallback::documentMouseDrag); }
        void mouseMove (const juce::MouseEvent& e) override  { route (e, &GenericAppDocumentMouseInterceptCallback::documentMouseMove); }

        // Set and cleared by the picker through setMouseInterceptor; the tests compare it with the
        // picker's address.
        GenericAppDocumentMouseInterceptCallback* interceptor = nullptr;
        // Tests change zoom and rendered between cases to drive the outside-the-image paths.
        float zoom = 1.0f;
        bool rendered = true;
        // Counts the events that reach the tool; it must stay 0 while the eyedropper is open.
        int toolEvents = 0;
    };

    struct Owner  : SxColorPickerCallback
    {
        void colorPickerChanged (juce::Component* s, uint32_t c) override
        {
            // Senders and colours are appended together, so matching indexes belong to the same
            // report.
            senders.add (s);
            colors.push_back (c);
        }

        juce::Array<juce::Component*> senders;
        std::vector<uint32_t> colors;
    };

    /** Runs the steps one after another from the message queue, so each runs inside
        whatever modal loop is running then, after the messages posted before it. */
    void runLater (std::vector<std::function<void()>> steps, size_t index = 0)
    {
        // An empty list posts nothing.
        if (index >= steps.size())
            return;

        // The lambda captures the steps by value because the caller's temporary vector is gone
        // when it runs. The next step is posted only after the current one has run, so it queues
        // behind any messages that the current step's clicks posted.
        juce::MessageManager::callAsync ([steps, index]
        {
            steps[index]();
            runLater (steps, index + 1);
        });
    }

    struct PickerTest  : ::testing::Test
    {
        PickerTest()
        {
            // The main area fills the window. The view sits 100 px down, which is why overView
            // adds 100, and the chip covers window x 400–422 and y 20–42, so (410, 30) falls on
            // it.
            window.addAndMakeVisible (mainArea);
            mainArea.setBounds (window.getLocalBounds());
            mainArea.addAndMakeVisible (view);
            view.setBounds (0, 100, 200, 200);
            mainArea.addAndMakeVisible (picker);
            picker.setBounds (400, 20, 23, 23);
            picker.owner = &owner;
            picker.valuePointer = &bound;
            // This starting colour does not reach bound: the tests that pick nothing still expect
            // bound to be 0 at the end.
            picker.setColor (packed (10, 20, 30, 255));
            host.mainWindow = &mainArea;
            host.documentView = &view;
        }

        /** A window point over the view at a view position. */
        static juce::Point<int> overView (int x, int y)    { return { x, 100 + y }; }

        /** Releases the mouse at a window point, as a click there. */
        void clickAt (juce::Point<int> p)
        {
            // The pointer moves to the point first, so the press and release land there rather
            // than wherever the pointer was before.
            mouse.move (p, 1000);
            mouse.down (p);
            mouse.up (p);
        }

        DesktopWindow window { 600, 400 };
        FakeToolkitHost host { &mainArea };
        juce::Component mainArea;
        StubDocumentView view;
        SxColorPicker picker { "chip", juce::Colours::white, juce::Colours::white, false };
        Owner owner;
        uint32_t bound = 0;
        MouseDriver mouse { window };
    };
}

TEST_F (PickerTest, EyedropperPicksFromTheImageInANestedLoopAndClosesOutsideIt)
{
    // These values are filled in by the queued steps inside the modal loop and checked only after
    // the loop returns.
    bool wasModal = false, sawTransparent = false;
    int toolEventsWhileOpen = -1;
    size_t heardAfterRed = 0;

    runLater ({
        [&]
        {
            // Captured during the first step, while the callout should be modal and the picker
            // should be the view's interceptor.
            wasModal = picker.getCallOut() != nullptr && picker.getCallOut()->isCurrentlyModal (false)
                    && view.interceptor == &picker;
            // View (10, 10) maps to image (10, 10) at zoom 1, the red quadrant.
            clickAt (overView (10, 10));        // red
        },
        [&]
        {
            // Storing the count here lets the next step detect whether the transparent pick was
            // reported.
            heardAfterRed = owner.colors.size();
            clickAt (overView (80, 80));        // transparent
        },
        [&]
        {
            sawTransparent = owner.colors.size() != heardAfterRed;
            toolEventsWhileOpen = view.toolEvents;
            // View (150, 150) is inside the 200 x 200 view but beyond the 100 x 100 image; the
            // checks after the loop expect this click to close the picker.
            clickAt (overView (150, 150));      // inside the view, outside the image
        },
    });

    // This click opens the callout and does not return until the picker has closed, so every step
    // above runs before the checks below.
    clickAt ({ 410, 30 });

    EXPECT_TRUE (wasModal);
    EXPECT_EQ (heardAfterRed, 1u);
    EXPECT_FALSE (sawTransparent);
    EXPECT_EQ (toolEventsWhileOpen, 0);
    ASSERT_EQ (owner.colors.size(), 1u);
    EXPECT_EQ (owner.colors[0], opaqueRed);
    EXPECT_EQ (owner.senders[0], &picker);
    EXPECT_EQ (bound, opaqueRed);
    EXPECT_EQ (picker.getCallOut(), nullptr);
    EXPECT_EQ (view.interceptor, nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // Once the picker is closed, clicks on the view reach the tool again and no further colour is
    // reported.
    clickAt (overView (10, 10));
    EXPECT_GT (view.toolEvents, 0);
    pumpPendingMessages();
    EXPECT_EQ (owner.colors.size(), 1u);
}

TEST_F (PickerTest, NoImageOrAZeroZoomCountsAsOutsideAndEscapeCloses)
{
    struct Case { const char* name; bool rendered; float zoom; bool escape; };
    // Each case opens the picker and must close it from inside the loop without reporting a
    // colour.
    const Case cases[] = { { "before the first render", false, 1.0f, false },
                           { "zero zoom", true, 0.0f, false },
                           { "escape", true, 1.0f, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view.rendered = c.rendered;
        view.zoom = c.zoom;
        // Reset for each case so that a pass in one case cannot carry over to the next.
        bool closedInside = false;

        runLater ({ [&]
        {
            if (c.escape)
                pressKey (window, juce::KeyPress::escapeKey);
            else
                clickAt (overView (10, 10));

            // Taken inside the step, so it shows the picker closed before its modal loop returned.
            closedInside = picker.getCallOut() == nullptr || picker.getCallOut()->isClosed();
        } });

        clickAt ({ 410, 30 });
        EXPECT_TRUE (closedInside);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }

    // Flushes any notification still queued before checking that no case reported a colour or
    // wrote bound.
    pumpPendingMessages();
    EXPECT_TRUE (owner.colors.empty());
    EXPECT_EQ (bound, 0u);
}

TEST_F (PickerTest, NotifyOnCloseTellsTheOwnerOnceAtClose)
{
    // Reports are switched from each change to a single report when the picker closes.
    picker.setNotifyOnChange (false);
    picker.setNotifyOnClose (true);
    size_t heardWhileOpen = 99;

    // View (60, 10) is in the top-right quadrant, which is green.
    runLater ({ [&] { clickAt (overView (60, 10)); },   // green
                [&] { heardWhileOpen = owner.colors.size(); pressKey (window, juce::KeyPress::escapeKey); } });

    clickAt ({ 410, 30 });
    // Delivers anything the close posted before the report count is checked.
    pumpPendingMessages();

    EXPECT_EQ (heardWhileOpen, 0u);
    ASSERT_EQ (owner.colors.size(), 1u);
    EXPECT_EQ (owner.colors[0], packed (0, 255, 0, 255));
}

TEST_F (PickerTest, SelectorChangesFollowTheAlphaRuleAndADisabledPickerIgnoresEverything)
{
    auto* selector = picker.getSelector();
    // Alpha is disabled by default here, so the 0x80 alpha is reported as 255 while red, green and
    // blue stay as given.
    selector->setCurrentColour (colourFromPacked (packed (1, 2, 3, 0x80)), juce::sendNotification);
    pumpPendingMessages();
    ASSERT_EQ (owner.colors.size(), 1u);
    EXPECT_EQ (owner.colors.back(), packed (1, 2, 3, 255));

    // The selector is fetched again after this call because the alpha setting may replace it.
    picker.setAlphaEnabled (true);
    EXPECT_NE (picker.getSelector(), nullptr);
    picker.getSelector()->setCurrentColour (colourFromPacked (packed (4, 5, 6, 0x80)), juce::sendNotification);
    pumpPendingMessages();
    ASSERT_EQ (owner.colors.size(), 2u);
    EXPECT_EQ (owner.colors.back(), packed (4, 5, 6, 0x80));
    EXPECT_EQ (bound, packed (4, 5, 6, 0x80));

    // Once the picker is disabled, setColor leaves the chip colour unchanged, selector changes go
    // unreported, and a click on the chip opens no callout.
    picker.setPickerEnabled (false);
    picker.setColor (packed (9, 9, 9, 255));
    EXPECT_EQ (picker.getChipColour(), colourFromPacked (packed (4, 5, 6, 0x80)));
    picker.getSelector()->setCurrentColour (juce::Colours::white, juce::sendNotification);
    pumpPendingMessages();
    EXPECT_EQ (owner.colors.size(), 2u);
    clickAt ({ 410, 30 });
    EXPECT_EQ (picker.getCallOut(), nullptr);
}

TEST (ColorSelector, NamesItsSlidersAndShowsHexTextBoxes)
{
    // Builds a fresh picker for each alpha setting, so the two runs share no selector.
    for (bool alpha : { false, true })
    {
        SxColorPicker picker ("chip", juce::Colours::white, juce::Colours::white, false);
        picker.setAlphaEnabled (alpha);
        // 200 shows as C8, 0 as 00 and 15 as 0F in the sliders' hex text boxes.
        picker.setColor (packed (200, 0, 15, 255));
        auto* selector = picker.getSelector();
        selector->setBounds (0, 0, 300, 300);
        juce::StringArray shown;

        // Only visible sliders are collected, so the alpha slider appears in the list only when
        // alpha is enabled.
        for (auto* child : selector->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child); slider != nullptr && slider->isVisible())
            {
                shown.add (slider->getName() + " " + slider->getTextFromValue (slider->getValue()));
                EXPECT_EQ (slider->getTextBoxWidth(), 40);
                EXPECT_EQ (slider->getTextBoxHeight(), 20);
            }

        juce::StringArray expected { "Red C8", "Green 00", "Blue 0F" };

        if (alpha)
            expected.add ("Alpha FF");

        EXPECT_EQ (shown, expected) << shown.joinIntoString (", ");
    }

    // On, off and on again: the alpha slider follows; a second call with the same flag
    // keeps the selector.
    SxColorPicker picker ("chip", juce::Colours::white, juce::Colours::white, false);
    picker.setAlphaEnabled (true);
    auto* first = picker.getSelector();
    // Calling again with the same flag keeps the same selector object, which the pointer
    // comparison checks.
    picker.setAlphaEnabled (true);
    EXPECT_EQ (picker.getSelector(), first);
    picker.setAlphaEnabled (false);
    EXPECT_EQ ((picker.getSelector()->getFlags() & juce::ColourSelector::showAlphaChannel), 0);
}

TEST (ColorChip, PaintsFillCheckerboardDimGreyAndBorders)
{
    struct Case
    {
        const char* name;
        juce::Colour colour, border;
        bool alphaEnabled, enabled;
        std::vector<std::pair<juce::Point<int>, juce::Colour>> pixels;
    };

    const auto white = juce::Colours::white, black = juce::Colours::black;
    // Each case gives a colour, a border colour, the alpha and enabled flags, and the exact ARGB
    // values expected at a few pixels.
    const Case cases[] = {
        { "transparent with alpha", juce::Colour (0x00ff0000), white, true, true,
          { { { 2, 2 }, white }, { { 3, 2 }, black }, { { 2, 3 }, black }, { { 3, 3 }, white }, { { 4, 2 }, black },
            { { 5, 2 }, white }, { { 0, 0 }, white }, { { 1, 1 }, black } } },
        { "transparent without alpha", juce::Colour (0x00ff0000), white, false, true,
          { { { 5, 5 }, juce::Colour (255, 0, 0) } } },
        { "disabled", juce::Colour (10, 200, 30), white, false, false,
          { { { 5, 5 }, juce::Colour (105, 105, 105) } } },
        { "black border: outer ring only", juce::Colour (10, 200, 30), black, false, true,
          { { { 0, 5 }, black }, { { 1, 5 }, juce::Colour (10, 200, 30) } } },
        { "white border: black inside it", juce::Colour (10, 200, 30), white, false, true,
          { { { 0, 5 }, white }, { { 1, 5 }, black }, { { 2, 5 }, juce::Colour (10, 200, 30) } } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SxColorPicker chip ("chip", white, c.border, false);
        chip.setSize (20, 12);
        chip.setAlphaEnabled (c.alphaEnabled);
        chip.setColor (packedFromColour (c.colour));
        chip.setPickerEnabled (c.enabled);
        // The snapshot is taken at scale 1, so image pixel coordinates equal component
        // coordinates.
        const auto image = chip.createComponentSnapshot (chip.getLocalBounds(), true, 1.0f);

        for (auto& [p, expected] : c.pixels)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), expected.getARGB()) << p.x << "," << p.y;
    }
}

//==============================================================================
namespace
{
    struct LabelPickerTest  : ::testing::Test
    {
        LabelPickerTest()
        {
            // The 256-pixel-wide holder gives the row the width from which the bounds in the first
            // test are derived.
            holder.setSize (256, 100);
            holder.addAndMakeVisible (row);
            row.owner = &owner;
        }

        ~LabelPickerTest() override     { holder.removeChildComponent (&row); }

        void broadcastFromSelector (juce::Colour c)
        {
            // The colour is set silently and then one change message is sent by hand, so the row
            // receives exactly one broadcast. The pump is needed because change messages are
            // delivered asynchronously.
            row.getPicker()->getSelector()->setCurrentColour (c, juce::dontSendNotification);
            row.getPicker()->getSelector()->sendChangeMessage();
            pumpPendingMessages();
        }

        // Starts with alpha 0x80, so an opaque broadcast of the same red, green and blue counts as
        // a change.
        uint32_t bound = packed (10, 20, 30, 0x80);
        juce::Component holder;
        SxLabelColorPicker row { "backgroundColorChip", "Background Color", &bound, false, false };
        Owner owner;
    };
}

TEST_F (LabelPickerTest, ReportsOnlyRealChangesAndTheFirstChangeWithoutAlphaWrites255)
{
    // The picker's name is the row's name with "Color" appended.
    EXPECT_EQ (row.getPicker()->getName(), "backgroundColorChipColor");
    // The chip ends at x = 255 inside the 256-wide holder, and the caption spans x 39–228 to the
    // left of it.
    EXPECT_EQ (row.getPicker()->getBounds(), juce::Rectangle<int> (232, 0, 23, 23));
    EXPECT_EQ (row.getCaption()->getBounds(), juce::Rectangle<int> (39, 0, 190, 23));
    EXPECT_EQ (row.getHeight(), 35);

    // Alpha off: the chip paints the bound colour opaque.
    EXPECT_EQ (row.getPicker()->getChipColour().getAlpha(), 0x80);
    // The broadcast has alpha 255 and bound has 0x80, so this is a real change: it is reported
    // once, and bound gets alpha 255.
    broadcastFromSelector (juce::Colour (10, 20, 30));
    ASSERT_EQ (owner.colors.size(), 1u);
    EXPECT_EQ (bound, packed (10, 20, 30, 255));
    EXPECT_EQ (owner.senders[0], &row);

    // The same colour again, as the bound value holds it: nothing.
    broadcastFromSelector (juce::Colour (10, 20, 30));
    EXPECT_EQ (owner.colors.size(), 1u);

    // An owner's own change shows without a report.
    bound = packed (1, 2, 3, 255);
    // update reads bound back into the chip without sending a report.
    row.update();
    pumpPendingMessages();
    EXPECT_EQ (row.getPicker()->getColor(), packed (1, 2, 3, 255));
    EXPECT_EQ (owner.colors.size(), 1u);
}

TEST_F (LabelPickerTest, AlphaOnThenOffHidesTheAlphaSliderAgain)
{
    const auto alphaSliderVisible = [this]
    {
        // The alpha slider is found by its child name; if no child is named "Alpha", it counts as
        // hidden.
        for (auto* child : row.getPicker()->getSelector()->getChildren())
            if (child->getName() == "Alpha")
                return child->isVisible();

        return false;
    };

    row.getPicker()->setAlphaEnabled (true);
    EXPECT_TRUE (alphaSliderVisible());
    // With alpha enabled, the 0x40 alpha is kept when written to bound.
    broadcastFromSelector (juce::Colour (10, 20, 30).withAlpha ((juce::uint8) 0x40));
    EXPECT_EQ (bound, packed (10, 20, 30, 0x40));

    row.getPicker()->setAlphaEnabled (false);
    EXPECT_FALSE (alphaSliderVisible());
    broadcastFromSelector (juce::Colour (11, 20, 30));
    // With alpha disabled again, the written value has alpha 255.
    EXPECT_EQ (bound, packed (11, 20, 30, 255));
}

TEST (ColorPickerRows, SpreadTheirChipsOverTheRowWidth)
{
    uint32_t v[6] = {};
    SxLabelFiveColorPickers five ("tones", "Tones", &v[0], &v[1], &v[2], &v[3], &v[4], false);
    SxLabelSixColorPickers six ("tones", "Tones", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], false);
    // The positioners are removed so the setSize calls below alone decide each row's width.
    five.setPositioner (nullptr);
    six.setPositioner (nullptr);

    struct Case { SxLabelColorPickerRow* row; int width; std::vector<int> xs; };
    // The five-chip row steps 22 px at width 125 and 27 px at width 145. The six-chip row steps 23
    // or 25 px, but its last chip sits 2 px short of the step: 124 rather than 126, and 134 rather
    // than 136.
    const Case cases[] = { { &five, 125, { 11, 33, 55, 77, 99 } },
                           { &five, 145, { 11, 38, 65, 92, 119 } },
                           { &six, 148, { 11, 34, 57, 80, 103, 124 } },
                           { &six, 158, { 11, 36, 61, 86, 111, 134 } } };

    for (auto& c : cases)
    {
        c.row->setSize (c.width, 50);

        for (int i = 0; i < c.row->getNumPickers(); ++i)
        {
            // Every chip is 23 x 23 at y = 25 and shares the row's "tonesColor" name.
            EXPECT_EQ (c.row->getPicker (i)->getBounds(), juce::Rectangle<int> (c.xs[(size_t) i], 25, 23, 23))
                << c.width << " chip " << i;
            EXPECT_EQ (c.row->getPicker (i)->getName(), "tonesColor");
        }
    }

    // Only the sending chip's value is compared and written.
    Owner owner;
    five.owner = &owner;
    v[2] = packed (1, 1, 1, 255);
    // Chip 2 reports the value v[2] already holds, so nothing is reported.
    five.colorPickerChanged (five.getPicker (2), packed (1, 1, 1, 255));
    EXPECT_TRUE (owner.colors.empty());
    // Chip 3 reports a new value: only v[3] is written, and the report names the row as sender.
    five.colorPickerChanged (five.getPicker (3), packed (7, 7, 7, 255));
    EXPECT_EQ (v[3], packed (7, 7, 7, 255));
    EXPECT_EQ (v[2], packed (1, 1, 1, 255));
    EXPECT_EQ (owner.senders, juce::Array<juce::Component*> { &five });
}
