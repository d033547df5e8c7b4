/*
 * Tests the component-level hooks. With an overlay made modal through the host, the mouse tests
 * check where each release goes: the overlay's modal handler, the overlay or its child, or the
 * blocked component when the overlay lets events through. They also cover file drops and the
 * one-shot skip-listeners flag. Further tests check that framework calls reach the overridden
 * size, enable and add methods; that setBounds accepts layout expression text which follows the
 * parent and siblings; and that SxComponent walks, updates and deletes its descendants.
 */
#include <gtest/gtest.h>

#include "ToolkitTestSupport.h"
#include "toolkit/base/SxComponent.h"

namespace
{
    struct CountingComponent  : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override   { ++downs; }
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }

        int downs = 0, ups = 0;
    };

    struct CountingListener  : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }

        int ups = 0;
    };

    struct DropTarget  : CountingComponent, juce::FileDragAndDropTarget
    {
        bool isInterestedInFileDrag (const juce::StringArray&) override       { return true; }
        void filesDropped (const juce::StringArray& files, int, int) override  { ++drops; dropped = files; }

        int drops = 0;
        juce::StringArray dropped;
    };

    struct Overlay  : SxComponent
    {
        Overlay() : SxComponent ("overlay")
        {
            // The child is allocated with new and left attached; the tests rely on SxComponent
            // deleting attached children.
            inner = new CountingComponent();
            inner->setBounds (10, 10, 50, 50);
            addAndMakeVisible (inner);
        }

        void mouseUpWhenModal() override
        {
            // Counts the release first; the base call and an optional exit follow, so an overlay
            // that closes on release still records it.
            ++modalUps;
            SxComponent::mouseUpWhenModal();

            if (closeOnModalUp)
                SxToolkitHost::getInstance()->exitModalOverlay (this);
        }

        void inputAttemptWhenModal() override                            { ++inputAttempts; }
        // Returning true lets a modal event go to the blocked component instead of the overlay.
        bool canModalEventBeSentToComponent (const juce::Component*) override { return letThrough; }
        void mouseUp (const juce::MouseEvent&) override                  { ++ups; }

        CountingComponent* inner = nullptr;
        int modalUps = 0, inputAttempts = 0, ups = 0;
        bool letThrough = false, closeOnModalUp = false;
    };

    struct ClosedRecorder  : SxModelInputCallback
    {
        void modelInputClosed (SxComponent* c) override   { closed.add (c); }

        juce::Array<SxComponent*> closed;
    };

    // (60, 60) is inside blocked (x 10–110); (330, 140) is inside the overlay (x 200–350) but
    // outside its child (x 210–260, y 20–70); (230, 40) is inside the child.
    const juce::Point<int> overBlocked { 60, 60 };
    const juce::Point<int> overOverlay { 330, 140 };
    const juce::Point<int> overInner { 230, 40 };

    /** A window with a component that a modal overlay blocks and the overlay beside it. */
    struct ModalMouse  : ::testing::Test
    {
        ModalMouse()
        {
            blocked.setBounds (10, 10, 100, 100);
            window.addAndMakeVisible (blocked);
            // Separate listeners let the tests tell delivery to the component apart from delivery
            // to its mouse listeners.
            blocked.addMouseListener (&blockedListener, false);

            overlay->setBounds (200, 10, 150, 150);
            window.addAndMakeVisible (overlay.get());
            overlay->inner->addMouseListener (&innerListener, false);
        }

        ~ModalMouse() override
        {
            // A test that ends with the overlay still modal is undone here, so no modal component
            // is left behind.
            if (overlay->isCurrentlyModal (false))
                host.exitModalOverlay (overlay.get());
        }

        DesktopWindow window;
        FakeToolkitHost host { &window };
        DropTarget blocked;
        CountingListener blockedListener, innerListener;
        std::unique_ptr<Overlay> overlay = std::make_unique<Overlay>();
        MouseDriver mouse { window };
    };
}

//==============================================================================
TEST_F (ModalMouse, ReleaseReachesTheBlockedComponentOrTheOverlay)
{
    struct Case
    {
        const char* where;
        juce::Point<int> point;
        bool letThrough;
        int blockedUps, blockedListenerUps, overlayUps, innerUps, innerListenerUps, modalUps;
    };

    // Each case lists where the click lands, whether the overlay lets it through, and the release
    // count expected at each receiver.
    const Case cases[] =
    {
        { "blocked component",           overBlocked, false, 0, 0, 0, 0, 0, 1 },
        { "overlay",                     overOverlay, false, 0, 0, 1, 0, 0, 0 },
        { "overlay's child",             overInner,   false, 0, 0, 0, 1, 1, 0 },
        { "blocked, but let through",    overBlocked, true,  1, 1, 0, 0, 0, 0 },
    };

    host.enterModalOverlay (overlay.get(), true);
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), overlay.get());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        // All counters are reset before each case so that each expectation covers only that case's
        // click.
        blocked.ups = overlay->ups = overlay->inner->ups = 0;
        blockedListener.ups = innerListener.ups = 0;
        overlay->modalUps = 0;
        overlay->letThrough = c.letThrough;

        mouse.click (c.point);

        EXPECT_EQ (blocked.ups, c.blockedUps);
        EXPECT_EQ (blockedListener.ups, c.blockedListenerUps);
        EXPECT_EQ (overlay->ups, c.overlayUps);
        EXPECT_EQ (overlay->inner->ups, c.innerUps);
        EXPECT_EQ (innerListener.ups, c.innerListenerUps);
        EXPECT_EQ (overlay->modalUps, c.modalUps);
    }
}

TEST_F (ModalMouse, EachBlockedReleaseCallsTheOverlayOnceAndPressesKeepTheFrameworkPath)
{
    host.enterModalOverlay (overlay.get(), true);

    mouse.click (overBlocked);
    mouse.click (overBlocked);

    // Each blocked click counts one modal release and one input attempt from its press, while the
    // blocked component receives neither the press nor the release.
    EXPECT_EQ (overlay->modalUps, 2);
    EXPECT_EQ (overlay->inputAttempts, 2);   // one per blocked press
    EXPECT_EQ (blocked.downs, 0);
    EXPECT_EQ (blocked.ups, 0);
    EXPECT_TRUE (overlay->isCurrentlyModal (false));
}

TEST_F (ModalMouse, ReleaseAfterTheOverlayOpenedDuringThePressGoesToTheOverlay)
{
    mouse.move (overBlocked, 1000);
    // The press reaches the blocked component before any overlay is modal.
    mouse.down (overBlocked);
    EXPECT_EQ (blocked.downs, 1);

    // The overlay becomes modal between the press and the release; the release still goes to the
    // overlay's modal handler rather than to the pressed component.
    host.enterModalOverlay (overlay.get(), false);
    mouse.up (overBlocked);

    EXPECT_EQ (blocked.ups, 0);
    EXPECT_EQ (blockedListener.ups, 0);
    EXPECT_EQ (overlay->modalUps, 1);
}

TEST_F (ModalMouse, OverlayThatClosesOnReleaseLetsLaterClicksThrough)
{
    overlay->closeOnModalUp = true;
    host.enterModalOverlay (overlay.get(), false);
    // The host disables its controls while the overlay is modal and enables them again when it
    // exits.
    EXPECT_FALSE (host.controlsEnabled);

    mouse.click (overBlocked);
    EXPECT_EQ (overlay->modalUps, 1);
    EXPECT_EQ (blocked.ups, 0);            // the closing release itself is not delivered
    EXPECT_FALSE (overlay->isCurrentlyModal (false));
    EXPECT_TRUE (host.controlsEnabled);
    EXPECT_TRUE (host.isAlertSoundEnabled());

    // With the overlay gone, the next click reaches both the blocked component and its listener.
    mouse.click (overBlocked);
    EXPECT_EQ (overlay->modalUps, 1);
    EXPECT_EQ (blocked.ups, 1);
    EXPECT_EQ (blockedListener.ups, 1);
}

TEST_F (ModalMouse, SxComponentTellsItsCloseListenerAndStaysModal)
{
    host.enterModalOverlay (overlay.get(), true);

    // This release comes before any close listener is set, so it reports nothing.
    mouse.click (overBlocked);
    EXPECT_TRUE (overlay->isCurrentlyModal (false));   // no close listener: nothing happens

    ClosedRecorder recorder;
    overlay->setCloseListener (&recorder);
    // The close listener is called with the overlay, and the overlay stays modal.
    mouse.click (overBlocked);

    ASSERT_EQ (recorder.closed.size(), 1);
    EXPECT_EQ (recorder.closed[0], overlay.get());
    EXPECT_TRUE (overlay->isCurrentlyModal (false));
}

TEST_F (ModalMouse, FileDropOnABlockedComponent)
{
    struct Case { const char* what; bool modal; bool overlayCloses; int modalUps; int drops; };

    // Under a modal overlay a drop counts as one modal release, and the file is delivered only
    // when that release closes the overlay.
    const Case cases[] =
    {
        { "no overlay",                        false, false, 0, 1 },
        { "overlay stays open",                true,  false, 1, 0 },
        { "overlay closes on the drop",        true,  true,  1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        blocked.drops = 0;
        overlay->modalUps = 0;
        overlay->closeOnModalUp = c.overlayCloses;

        if (c.modal)
            host.enterModalOverlay (overlay.get(), true);

        juce::ComponentPeer::DragInfo info;
        info.files.add ("/tmp/photo.jpg");
        info.position = overBlocked;

        EXPECT_TRUE (window.peer().handleDragDrop (info));
        // The framework delivers a drop as a posted message.
        if (c.drops > 0)
            pumpMessagesUntil ([&] { return blocked.drops > 0; }, 20000);
        else
            EXPECT_TRUE (pumpPostedMessages());

        EXPECT_EQ (overlay->modalUps, c.modalUps);
        EXPECT_EQ (blocked.drops, c.drops);

        if (c.drops > 0)
        {
            EXPECT_EQ (blocked.dropped, juce::StringArray ("/tmp/photo.jpg"));
        }

        // Exits modal state so the next case starts without an overlay.
        if (overlay->isCurrentlyModal (false))
            host.exitModalOverlay (overlay.get());
    }
}

TEST_F (ModalMouse, SkipListenersFlagHoldsForOneMouseUp)
{
    CountingListener global;
    juce::Desktop::getInstance().addGlobalMouseListener (&global);

    // The flag covers one release only: the component and the global listener get the first
    // release, and the component's own listener does not.
    blocked.setSkipMouseListenersOnNextMouseUp (true);
    mouse.click (overBlocked);

    EXPECT_EQ (blocked.ups, 1);
    EXPECT_EQ (global.ups, 1);
    EXPECT_EQ (blockedListener.ups, 0);

    // The second click reaches all three receivers, so the flag cleared itself after one release.
    mouse.click (overBlocked);
    EXPECT_EQ (blocked.ups, 2);
    EXPECT_EQ (global.ups, 2);
    EXPECT_EQ (blockedListener.ups, 1);

    // The global listener is removed because the desktop outlives this local listener.
    juce::Desktop::getInstance().removeGlobalMouseListener (&global);
}

//==============================================================================
namespace
{
    /** Reports fixed sizes and records calls of the overridable operations. */
    struct Overriding  : juce::Component
    {
        // The fixed sizes reported here differ from the real bounds, which shows whether framework
        // code asks these methods or reads the bounds directly.
        int getWidth() const noexcept override                { return 77; }
        int getHeight() const noexcept override               { return 33; }
        void setSize (int w, int h) override                  { calls.add ("setSize"); juce::Component::setSize (w, h); }
        void setEnabled (bool e) override                     { calls.add ("setEnabled"); juce::Component::setEnabled (e); }
        void resized() override                               { ++resizes; }

        void addAndMakeVisible (juce::Component* c, int z) override
        {
            calls.add ("addAndMakeVisible");
            juce::Component::addAndMakeVisible (c, z);
        }

        juce::StringArray calls;
        int resizes = 0;
    };
}

TEST (ComponentHooks, FrameworkCodeReachesTheOverridableOperations)
{
    Overriding c;
    c.setBounds (0, 0, 10, 10);
    c.resizes = 0;

    // The framework's setBounds asks getWidth and getHeight whether the size changed.
    c.setBounds (0, 0, 77, 33);
    EXPECT_EQ (c.resizes, 0);
    EXPECT_EQ (c.getBounds().getWidth(), 10);

    // setTopLeftPosition keeps the size that getWidth and getHeight report.
    c.setTopLeftPosition (5, 6);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (5, 6, 77, 33));

    juce::Component& base = c;
    juce::Component child;
    // Each call goes through a base-class reference and still reaches the override, as the
    // recorded names show.
    base.setSize (20, 20);
    base.addAndMakeVisible (child);       // the reference form goes through the pointer form
    base.setEnabled (false);

    EXPECT_EQ (c.calls, juce::StringArray ({ "setSize", "addAndMakeVisible", "setEnabled" }));
    EXPECT_TRUE (child.isVisible());
    EXPECT_EQ (child.getParentComponent(), &c);
    c.removeChildComponent (&child);
}

//==============================================================================
TEST (LayoutExpression, FollowsTheParentSize)
{
    struct Case { const char* expression; juce::Rectangle<int> at300x200, at400x260; };

    // The third case with width 190 gives x = 300/2 - 190/2 = 55 at the first size and 400/2 - 95
    // = 105 at the second. The first case's height is parent.height - 54, so 146 and 206.
    const Case cases[] =
    {
        { "5, 27, left+parent.width - 10, top+parent.height - 27 - 27", { 5, 27, 290, 146 }, { 5, 27, 390, 206 } },
        { "0, 0, left + parent.width, top + parent.height",             { 0, 0, 300, 200 },  { 0, 0, 400, 260 } },
        { "(parent.width / 2) - (width / 2), 3, left + 190, top + 23",  { 55, 3, 190, 23 },  { 105, 3, 190, 23 } },
        { "2, parent.height - 22, left +parent.width - 4, top + 20",    { 2, 178, 296, 20 }, { 2, 238, 396, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expression);
        juce::Component parent, child;
        parent.setSize (300, 200);
        parent.addAndMakeVisible (child);

        // The bounds are given as text; resizing the parent below must move the child again.
        child.setBounds (juce::String (c.expression));
        EXPECT_EQ (child.getBounds(), c.at300x200);

        parent.setSize (400, 260);
        EXPECT_EQ (child.getBounds(), c.at400x260);
        EXPECT_EQ (child.getLastLayoutExpression(), c.expression);
    }
}

TEST (LayoutExpression, StoresTheFilledTextAndNumericBoundsLeaveItAlone)
{
    juce::Component parent, child;
    parent.setSize (300, 200);
    parent.addAndMakeVisible (child);
    EXPECT_TRUE (child.getLastLayoutExpression().isEmpty());

    // The stored expression is the formatted text, with the numbers already filled in.
    child.setBounds (juce::String::formatted ("0, %d, left + parent.width, top + %d", 12, 23));
    EXPECT_EQ (child.getLastLayoutExpression(), "0, 12, left + parent.width, top + 23");
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 12, 300, 23));

    // None of these numeric setters replaces the stored expression.
    child.setBounds (1, 2, 3, 4);
    child.setBounds (juce::Rectangle<int> (5, 6, 7, 8));
    child.setSize (9, 10);
    child.setTopLeftPosition (11, 12);
    EXPECT_EQ (child.getLastLayoutExpression(), "0, 12, left + parent.width, top + 23");
}

TEST (LayoutExpression, SiblingsByComponentIdLatestFirst)
{
    juce::Component parent, effect, preset, earlierAnchor, laterAnchor, placed;
    parent.setSize (2000, 1000);
    effect.setComponentID ("effectControlComponent");
    preset.setComponentID ("presetControlComponent");
    earlierAnchor.setComponentID ("anchor");
    laterAnchor.setComponentID ("anchor");
    effect.setBounds (1000, 0, 100, 100);
    preset.setBounds (0, 400, 100, 100);
    earlierAnchor.setBounds (10, 0, 10, 10);
    laterAnchor.setBounds (50, 0, 10, 10);

    for (auto* c : { &effect, &preset, &earlierAnchor, &laterAnchor, &placed })
        parent.addAndMakeVisible (c);

    // x = 1000 / 2 - 200 = 300 and y = 400 / 2 - 98 = 102; after the siblings move, 1200 / 2 - 200
    // = 400 and 600 / 2 - 98 = 202.
    placed.setBounds (juce::String ("((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, left + 400, top + 197"));
    EXPECT_EQ (placed.getBounds(), juce::Rectangle<int> (300, 102, 400, 197));

    effect.setTopLeftPosition (1200, 0);
    preset.setTopLeftPosition (0, 600);
    EXPECT_EQ (placed.getBounds(), juce::Rectangle<int> (400, 202, 400, 197));

    // Two siblings share the ID "anchor"; the one added later wins, so x is its right edge, 50 +
    // 10 = 60.
    placed.setBounds (juce::String ("anchor.right, 0, left + 10, top + 10"));
    EXPECT_EQ (placed.getX(), 60);
}

TEST (LayoutExpression, ConstantsRemoveThePositionerAndTheSameTextReapplies)
{
    juce::Component parent, child;
    parent.setSize (300, 200);
    parent.addAndMakeVisible (child);

    // An expression that refers to the parent installs a positioner, which is what recomputes the
    // bounds when the parent changes.
    child.setBounds (juce::String ("0, 0, parent.width, 10"));
    EXPECT_NE (child.getPositioner(), nullptr);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 300, 10));

    // The expression does not watch the component itself, so these bounds stick...
    child.setBounds (5, 5, 5, 5);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (5, 5, 5, 5));

    // ...until the same text is given again.
    child.setBounds (juce::String ("0, 0, parent.width, 10"));
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 300, 10));

    // An expression made only of constants leaves no positioner behind.
    child.setBounds (juce::String ("1, 2, left + 3, top + 4"));
    EXPECT_EQ (child.getPositioner(), nullptr);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));

    // The stored text is the given text, even when it is empty, incomplete or names a sibling that
    // does not exist.
    for (auto* text : { "", "nonsense", "1, 2", "missingSibling.left, 0, 10, 10" })
    {
        child.setBounds (juce::String (text));   // tolerated, whatever it resolves to
        EXPECT_EQ (child.getLastLayoutExpression(), text);
    }
}

//==============================================================================
namespace
{
    struct Updating  : juce::Component, SxUpdateComponent
    {
        Updating (juce::StringArray& log, const char* name) : updates (log)   { setName (name); }
        // The tests allocate the children with new, so each Updating deletes its own.
        ~Updating() override    { deleteAllChildren(); }
        // Logs the name first, then runs the hook, so the log shows the order of updates even when
        // a hook changes the tree.
        void update() override  { updates.add (getName()); if (onUpdate) onUpdate(); }

        juce::StringArray& updates;
        std::function<void()> onUpdate;
    };

    struct DeletionFlag  : juce::Component
    {
        explicit DeletionFlag (int& counter) : deletions (counter) {}
        // Counts destructions through a shared counter, so the test can tell which children were
        // deleted.
        ~DeletionFlag() override  { ++deletions; }
        int& deletions;
    };
}

TEST (SxComponentTree, DescendantsAndDeepUpdateInOrder)
{
    juce::StringArray updates;
    SxUIComponent root ("root");

    auto* a = new Updating (updates, "a");
    auto* b = new juce::Component ("b");              // not updatable: skipped
    auto* c = new Updating (updates, "c");
    auto* a1 = new Updating (updates, "a1");
    auto* a2 = new Updating (updates, "a2");
    auto* c1 = new Updating (updates, "c1");
    auto* c1x = new Updating (updates, "c1x");

    for (auto* child : { (juce::Component*) a, b, (juce::Component*) c })
        root.addAndMakeVisible (child);

    a->addAndMakeVisible (a1);
    a->addAndMakeVisible (a2);
    c->addAndMakeVisible (c1);
    c1->addAndMakeVisible (c1x);

    juce::Array<juce::Component*> all;
    getAllDescendants (&root, all);
    juce::StringArray names;

    for (auto* d : all)
        names.add (d->getName());

    // Root's children come last-added first, followed by c's subtree (c1, then c1x) and then a's
    // children, also last-added first.
    EXPECT_EQ (names, juce::StringArray ({ "c", "b", "a", "c1", "c1x", "a2", "a1" }));

    root.update();
    // Update visits the same order but skips b, because b is not an SxUpdateComponent.
    EXPECT_EQ (updates, juce::StringArray ({ "c", "a", "c1", "c1x", "a2", "a1" }));

    // An update that deletes a later descendant: that one is skipped, not touched.
    updates.clear();
    // c is updated before a's children, so after this hook deletes them they are skipped rather
    // than updated.
    c->onUpdate = [a] { a->deleteAllChildren(); };
    root.update();
    EXPECT_EQ (updates, juce::StringArray ({ "c", "a", "c1", "c1x" }));

    all.clear();
    // A null root gives an empty list.
    getAllDescendants (nullptr, all);
    EXPECT_TRUE (all.isEmpty());
}

TEST (SxComponentTree, DeletesEveryChildStillAttached)
{
    int deletions = 0;
    auto survivor = std::make_unique<DeletionFlag> (deletions);

    {
        SxComponent owner ("owner");
        owner.addAndMakeVisible (new DeletionFlag (deletions));

        juce::Component& someoneElse = owner;
        auto* added = new DeletionFlag (deletions);
        // A child added through the base-class reference is still deleted with its owner.
        someoneElse.addChildComponent (added);

        owner.addAndMakeVisible (survivor.get());
        // Only children still attached when the owner is destroyed are deleted, so the count is 2
        // and the survivor is left with no parent.
        owner.removeChildComponent (survivor.get());               // taken out before: survives

        EXPECT_EQ (owner.getName(), "owner");
    }

    EXPECT_EQ (deletions, 2);
    EXPECT_EQ (survivor->getParentComponent(), nullptr);
}
