/*
 * Tests when SxColourSelectorBase sends change messages, how it treats alpha, its layout, and its
 * swatches. SelectorScene puts a selector with all four flag bits in a desktop window and counts
 * its change messages. dragAcross presses inside a component, drags in equal steps and releases;
 * it records the count just before the release in afterDrag, so each test can tell messages sent
 * during the drag from messages sent at the release. The other tests build bare selectors and call
 * them directly.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/controls/SxColourSelectorBase.h"

namespace
{
    struct MessageCounter  : juce::ChangeListener
    {
        // Counts every broadcast, whichever broadcaster sent it.
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++messages; }
        int messages = 0;
    };

    /** A selector with every section in a desktop window, its messages counted. */
    struct SelectorScene
    {
        SelectorScene() : window (300, 360), mouse (window)
        {
            window.addAndMakeVisible (selector);
            selector.setBounds (0, 0, 240, 340);
            selector.addChangeListener (&counter);
            // Messages from construction and the first layout are flushed and then zeroed, so only
            // the test's own actions are counted.
            pumpPendingMessages();
            counter.messages = 0;
        }

        ~SelectorScene()
        {
            // The counter is declared after the selector and so is destroyed first; removing it
            // here keeps the selector from holding a dangling listener.
            selector.removeChangeListener (&counter);
            window.removeChildComponent (&selector);
        }

        juce::Point<int> inWindow (juce::Component& c, int x, int y)
        {
            // Turns a point in the component's coordinates into window coordinates for the mouse
            // driver.
            return window.getLocalPoint (&c, juce::Point<int> (x, y));
        }

        /** Presses in the component, drags in steps and releases. */
        void dragAcross (juce::Component& c, juce::Point<int> from, juce::Point<int> to, int steps)
        {
            mouse.move (inWindow (c, from.x, from.y), 1000);
            mouse.down (inWindow (c, from.x, from.y));

            for (int i = 1; i <= steps; ++i)
            {
                // Integer interpolation: from (30, 40) to (120, 120) in 6 steps, step 1 gives (30
                // + 90/6, 40 + 80/6) = (45, 53), and step 6 lands exactly on the target.
                const auto p = from + (to - from) * i / steps;
                mouse.drag (inWindow (c, p.x, p.y));
                // Messages are pumped after each step, so any message sent during the drag is
                // counted before afterDrag is read.
                pumpPendingMessages();
            }

            afterDrag = counter.messages;
            mouse.up (inWindow (c, to.x, to.y));
            pumpPendingMessages();
        }

        DesktopWindow window;
        MouseDriver mouse;
        SxColourSelectorBase selector { 1 | 2 | 4 | 8, 4, 4 };
        MessageCounter counter;
        int afterDrag = 0;
    };
}

TEST (SxColourSelectorBase, AGestureSendsOneMessageAtRelease)
{
    SelectorScene scene;
    auto& space = *scene.selector.getColourSpace();
    const auto before = scene.selector.getCurrentColour();

    // A drag across the colour space, the hue strip or a slider sends nothing during the drag and
    // exactly one message at the release.
    scene.dragAcross (space, { 30, 40 }, { 120, 120 }, 6);
    EXPECT_EQ (scene.afterDrag, 0);
    EXPECT_EQ (scene.counter.messages, 1);
    EXPECT_NE (scene.selector.getCurrentColour(), before);

    scene.counter.messages = 0;
    scene.dragAcross (*scene.selector.getHueStrip(), { 20, 20 }, { 20, 120 }, 5);
    EXPECT_EQ (scene.afterDrag, 0);
    EXPECT_EQ (scene.counter.messages, 1);

    scene.counter.messages = 0;
    auto& red = *scene.selector.getSlider (0);
    // The red slider is dragged 40 px leftwards along its middle, starting 20 px in from the right
    // edge.
    scene.dragAcross (red, { red.getWidth() - 20, red.getHeight() / 2 }, { red.getWidth() - 60, red.getHeight() / 2 }, 4);
    EXPECT_EQ (scene.afterDrag, 0);
    EXPECT_EQ (scene.counter.messages, 1);
}

TEST (SxColourSelectorBase, AlwaysSendChangeMessageSendsOnePerStep)
{
    SelectorScene scene;
    // With this flag set, each drag step sends its own message, so at least 6 arrive before the
    // release.
    scene.selector.alwaysSendChangeMessage = true;
    scene.dragAcross (*scene.selector.getColourSpace(), { 30, 40 }, { 120, 120 }, 6);
    EXPECT_GE (scene.afterDrag, 6);
}

TEST (SxColourSelectorBase, OwnerCallsNotifyAsAskedAndAlphaFollowsTheFlag)
{
    MessageCounter counter;
    // A selector built without bit 1 drops alpha: the 100 alpha in the colour below is read back
    // as opaque.
    SxColourSelectorBase opaque (2 | 4 | 8, 4, 4);
    opaque.addChangeListener (&counter);
    pumpPendingMessages();
    counter.messages = 0;

    // The second argument decides whether a message is sent: false sends none, and true sends one.
    opaque.setCurrentColour (juce::Colour (10, 20, 30).withAlpha ((juce::uint8) 100), false);
    pumpPendingMessages();
    EXPECT_EQ (counter.messages, 0);
    EXPECT_EQ (opaque.getCurrentColour(), juce::Colour (10, 20, 30));

    opaque.setCurrentColour (juce::Colour (40, 50, 60), true);
    pumpPendingMessages();
    EXPECT_EQ (counter.messages, 1);
    opaque.removeChangeListener (&counter);

    // The selector built with bit 1 keeps the 100 alpha.
    SxColourSelectorBase withAlpha (1 | 4 | 8, 4, 4);
    withAlpha.setCurrentColour (juce::Colour (10, 20, 30).withAlpha ((juce::uint8) 100), false);
    EXPECT_EQ (withAlpha.getCurrentColour().getAlpha(), 100);
}

TEST (SxColourSelectorBase, TheColourSpaceBlockHasAFixedLayout)
{
    for (int width : { 300, 200 })
    {
        SxColourSelectorBase selector (2 | 4 | 8, 4, 4);
        selector.setBounds (0, 0, width, 300);
        // The colour space keeps the same bounds at widths 300 and 200, while the hue strip stays
        // 40 px wide against the right edge.
        EXPECT_EQ (selector.getColourSpace()->getBounds(), juce::Rectangle<int> (35, 0, 153, 158));
        EXPECT_EQ (selector.getHueStrip()->getBounds(), juce::Rectangle<int> (width - 40, 0, 40, 158));
        EXPECT_EQ (selector.getPreviewArea(), juce::Rectangle<int> (0, 7, 30, 144));
        // With this flag set, slider 3 stays hidden.
        EXPECT_FALSE (selector.getSlider (3)->isVisible());
    }
}

TEST (SxColourSelectorBase, SwatchChoiceChangesTheColourWithoutAMessage)
{
    struct WithSwatches  : SxColourSelectorBase
    {
        WithSwatches() : SxColourSelectorBase (2 | 4 | 8, 4, 4) {}
        int getNumSwatches() override                               { return 2; }
        juce::Colour getSwatchColour (int i) override               { return swatches[i]; }
        void setSwatchColour (int i, juce::Colour c) override       { swatches[i] = c; }
        juce::Colour swatches[2] { juce::Colours::orange, juce::Colours::teal };
    };

    WithSwatches selector;
    selector.setBounds (0, 0, 240, 340);
    MessageCounter counter;
    selector.addChangeListener (&counter);
    pumpPendingMessages();
    counter.messages = 0;

    // The swatch component is taken as the selector's last child; the assertion stops the test if
    // it is not.
    auto* swatch = dynamic_cast<SxColourSelectorBase::SwatchComponent*> (selector.getChildComponent (selector.getNumChildComponents() - 1));
    ASSERT_NE (swatch, nullptr);
    // Choosing swatch 1 sets its teal colour without a change message.
    swatch->chosen (1);
    pumpPendingMessages();
    EXPECT_EQ (selector.getCurrentColour(), juce::Colours::teal);
    EXPECT_EQ (counter.messages, 0);

    selector.setCurrentColour (juce::Colours::red, false);
    // After the current colour is set to red, this call stores red into swatches[1].
    swatch->chosen (2);
    EXPECT_EQ (selector.swatches[1], juce::Colours::red);
    selector.removeChangeListener (&counter);
}
