/*
 * Drives SxSlideInComponent in a small fake scene to check where it attaches, what it blocks, and
 * which callback each way of closing reaches. Scene builds a 500 x 300 window containing an effect
 * panel with the component ID effectControlComponent on the right, plus a document view and a
 * second clickable area on the left. While shown, the panel sits inside the effect panel and the
 * host's controls are disabled. After closing, the panel deletes itself later, which the tests
 * follow through SafePointers and pumpMessagesUntil.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxSlideInComponent.h"

namespace
{
    // Records each panel passed to either callback, so a test can tell a close from a dismiss.
    struct Owner  : SxSlideInComponentCallback
    {
        void slideInClosed (SxSlideInComponent* p) override       { closed.add (p); }
        void slideInDismissed (SxSlideInComponent* p) override    { dismissed.add (p); }

        juce::Array<SxSlideInComponent*> closed, dismissed;
    };

    struct ClickCounter  : juce::Component
    {
        // Counts presses, so a test can see whether a click got past the modal panel.
        void mouseDown (const juce::MouseEvent&) override    { ++presses; }
        int presses = 0;
    };

    /** A main component with an effect panel on the right and a document view on the left. */
    struct Scene
    {
        // The host gets the window at construction, and the document is set as its documentView,
        // which the DocumentActive variant lets clicks through to.
        Scene() : host (&window)
        {
            window.addAndMakeVisible (effectPanel);
            effectPanel.setComponentID ("effectControlComponent");
            effectPanel.setBounds (300, 0, 200, 300);
            window.addAndMakeVisible (document);
            document.setBounds (0, 0, 150, 300);
            window.addAndMakeVisible (other);
            other.setBounds (150, 0, 150, 300);
            host.documentView = &document;
        }

        DesktopWindow window { 500, 300 };
        FakeToolkitHost host;
        juce::Component effectPanel;
        ClickCounter document, other;
    };

    // Counts the panel as fully in once it still exists, has reached x 0 and has a positioner. It
    // pumps messages for up to 3000 ms and returns false on timeout.
    bool waitUntilIn (juce::Component* panel)
    {
        juce::Component::SafePointer<juce::Component> safe (panel);
        return pumpMessagesUntil ([safe] { return safe != nullptr && safe->getX() == 0 && safe->getPositioner() != nullptr; }, 3000);
    }
}

TEST (SlideIn, CloseButtonAndOutsideClickCloseItDifferently)
{
    for (bool viaButton : { true, false })
    {
        Scene scene;
        MouseDriver mouse (scene.window);
        Owner owner;

        // Created with new, because the panel deletes itself after closing.
        auto* panel = new SxSlideInComponent ("panel", &owner);
        juce::Component::SafePointer<juce::Component> safe (panel);
        panel->slideIn ("Options", nullptr, "Close");
        EXPECT_EQ (panel->getParentComponent(), &scene.effectPanel);
        // The panel starts at x 200, just outside the 200-wide effect panel, and slides to x 0.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (200, 0, 200, 300));
        EXPECT_EQ (panel->getInsideComponent()->getNumChildComponents(), 0);
        ASSERT_TRUE (waitUntilIn (panel));
        // The host's controls stay disabled while the panel is shown.
        EXPECT_FALSE (scene.host.controlsEnabled);

        // The close button's centre, converted into window coordinates.
        if (viaButton)
            mouse.click (scene.window.getLocalPoint (panel->getCloseButton(), panel->getCloseButton()->getLocalBounds().getCentre()));
        else
            mouse.click ({ 50, 50 });

        // The close button reports closed, and the outside click reports dismissed. In neither
        // case does the click reach the document underneath.
        EXPECT_EQ (owner.closed.size(), viaButton ? 1 : 0);
        EXPECT_EQ (owner.dismissed.size(), viaButton ? 0 : 1);
        EXPECT_EQ (scene.document.presses, 0);
        EXPECT_TRUE (scene.host.controlsEnabled);

        // Deletion must come at least 900 ms after the close, within a 4000 ms wait.
        const auto closedAt = juce::Time::getMillisecondCounter();
        ASSERT_TRUE (pumpMessagesUntil ([safe] { return safe == nullptr; }, 4000));
        EXPECT_GE (juce::Time::getMillisecondCounter() - closedAt, 900u);
    }
}

TEST (SlideIn, DocumentActiveVariantLetsOnlyTheDocumentThrough)
{
    Scene scene;
    MouseDriver mouse (scene.window);
    Owner owner;

    // The content is created with new, and after slideIn its parent is the inside component.
    auto* panel = new SxSlideInComponentDocumentActive ("panel", &owner);
    auto* content = new juce::Component();
    panel->slideIn ("Options", content, "Close");
    EXPECT_EQ (content->getParentComponent(), panel->getInsideComponent());
    ASSERT_TRUE (waitUntilIn (panel));

    // The document is the only other component the modal panel leaves unblocked.
    EXPECT_FALSE (scene.document.isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_TRUE (scene.other.isCurrentlyBlockedByAnotherModalComponent());
    // A click on the document reaches it and does not dismiss the panel.
    mouse.click ({ 50, 50 });
    EXPECT_EQ (scene.document.presses, 1);
    EXPECT_TRUE (owner.dismissed.isEmpty());

    // Anything else outside is blocked, and a release there dismisses the panel.
    mouse.click ({ 200, 50 });
    EXPECT_EQ (scene.other.presses, 0);
    EXPECT_EQ (owner.dismissed.size(), 1);

    panel->slideOut();    // closing again changes nothing
    EXPECT_TRUE (owner.closed.isEmpty());
    // Even after the extra slideOut, the panel still deletes itself within 4000 ms.
    juce::Component::SafePointer<juce::Component> safe (panel);
    EXPECT_TRUE (pumpMessagesUntil ([safe] { return safe == nullptr; }, 4000));
}

TEST (SlideIn, NothingWithoutTheEffectPanel)
{
    DesktopWindow window (300, 200);
    FakeToolkitHost host (&window);
    // No effect panel exists and the callback is null, so slideIn must do nothing: no parent, and
    // the controls stay enabled.
    SxSlideInComponent panel ("panel", nullptr);
    panel.slideIn ("Options", nullptr, "Close");
    EXPECT_EQ (panel.getParentComponent(), nullptr);
    EXPECT_TRUE (host.controlsEnabled);
}
