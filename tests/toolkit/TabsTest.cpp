/*
 * Tests the tab strip, the main tab host, the tab pages and the title bubble working together. A
 * Scene wires a SxMainTabController host above a SxTabSegmentController strip, with FakeLayer
 * acting as both tab layer and page callback. It adds n pages, lays out the strip and selects the
 * first page; its destructor makes the host let go of the pages before they are destroyed. The
 * tests check strip geometry and the selection mark pixel by pixel, and send clicks through a real
 * desktop peer. They also cover the bubble's lifetime and placement, and how pages, buttons and
 * host separate without any page being deleted.
 */
#include <gtest/gtest.h>

#include "OverlayTestSupport.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxTabLayer.h"
#include "toolkit/base/SxTabTextAnimationComponent.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    // Serves as both the layer the host reports selection to and the callback each page calls, so
    // a test can read the stored index and every page whose tabSelected fired, in order.
    struct FakeLayer  : SxTabLayer, SxMainTabComponentCallback
    {
        int getSelectedTabIndex() const override            { return index; }
        void setSelectedTabIndex (int i) override           { index = i; }
        std::vector<SxTool*> getToolList() const override    { return {}; }
        SxTool* getCurrentTool() const override              { return nullptr; }
        void tabSelected (SxMainTabComponent* page) override { selectedPages.add (page); }

        // Stays -1 until the host first calls setSelectedTabIndex.
        int index = -1;
        juce::Array<SxMainTabComponent*> selectedPages;
    };

    void registerTabImages()
    {
        registerTestImage ("icon_tab_home", 88, 60, juce::Colour (100, 100, 100));
        registerTestImage ("icon_tab_home_down", 88, 60, juce::Colour (200, 200, 200));
        registerTestImage ("activity-window_small", 300, 40, juce::Colour (30, 30, 30));
    }

    /** A host and a strip wired as the main component wires them, with n pages. */
    struct Scene
    {
        // Both links, host to strip and strip to host, are set before any tab is added, so addTab
        // can place each page's button on the strip. The host fills the top 300x200 of the parent
        // and the strip sits just below it, from y 200.
        explicit Scene (juce::Component& parent, int n)
        {
            parent.addAndMakeVisible (strip);
            strip.setBounds (0, 200, 300, 40);
            strip.centred = false;
            parent.addAndMakeVisible (host);
            host.setBounds (0, 0, 300, 200);
            host.strip = &strip;
            strip.owner = &host;
            host.layer = &layer;

            for (int i = 0; i < n; ++i)
            {
                // Each page gets a one-based title, "Page 1", "Page 2" and so on, which later
                // shows up on its button and in the bubble.
                pages.push_back (std::make_unique<SxMainTabComponent> (true, false));
                pages.back()->setName ("Page " + juce::String (i + 1));
                pages.back()->callback = &layer;
                host.addTab (pages.back().get());
            }

            // The strip is laid out only once every tab is in, and then the first page is
            // selected; the click test relies on page 0 already being reported to the layer.
            host.layoutTabStrip();
            host.selectTab (0, false);
        }

        ~Scene()
        {
            // Runs before the members are destroyed. Since pages is declared last it goes first,
            // so the host has to release the pages while they still exist.
            host.clearTabs();
        }

        FakeLayer layer;
        SxTabSegmentController strip;
        SxMainTabController host;
        std::vector<std::unique_ptr<SxMainTabComponent>> pages;
    };
}

TEST (Tabs, StripLaysTabsOutAndMarksTheSelectedOne)
{
    registerTabImages();

    struct Case { int tabs; bool visible; std::vector<int> xs; int width; };
    // Each case is a tab count, whether the strip shows, each tab's x and the strip width. Tabs
    // are 58 px apart starting at 7, so the width is 58 per tab: 3 tabs give 174. A single tab is
    // still laid out but the strip is hidden.
    const Case cases[] = { { 3, true, { 7, 65, 123 }, 174 }, { 2, true, { 7, 65 }, 116 }, { 1, false, { 7 }, 58 } };

    for (auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (400, 300);
        Scene scene (parent, c.tabs);

        auto* strip = scene.strip.getStrip();
        ASSERT_NE (strip, nullptr);
        EXPECT_EQ (strip->getWidth(), c.width);
        EXPECT_EQ (strip->isVisible(), c.visible);

        for (size_t i = 0; i < c.xs.size(); ++i)
        {
            EXPECT_EQ (scene.strip.getTabs()[i]->getX(), c.xs[i]) << c.tabs;
            EXPECT_EQ (scene.strip.getTabs()[i]->getY(), 5) << c.tabs;
        }

        // The strip is rendered to an image so the selection mark behind the first (selected) tab
        // can be checked by pixel colour.
        const auto image = scene.strip.createComponentSnapshot (scene.strip.getLocalBounds(), true, 1.0f);

        if (c.visible)
        {
            // The mark reaches spacing / 2 beyond the selected button on each side.
            EXPECT_EQ (image.getPixelAt (0, 2), juce::Colour (52, 52, 52));
            // With the first tab at x 7, the mark covers x 0 through 57, which is one full 58 px
            // slot; x 58 is already transparent.
            EXPECT_EQ (image.getPixelAt (57, 2), juce::Colour (52, 52, 52));
            EXPECT_EQ (image.getPixelAt (58, 2).getAlpha(), 0);
        }
        else
        {
            // A hidden single-tab strip draws nothing, not even the mark.
            EXPECT_EQ (image.getPixelAt (0, 2).getAlpha(), 0);
        }
    }
}

TEST (Tabs, ClickingAnotherTabShowsTheBubbleAndThePage)
{
    registerTabImages();
    // A real desktop window gives the click the framework's full path, and the fake host names
    // this window as the main component, which is where the bubble gets added.
    DesktopWindow window (400, 300);
    FakeToolkitHost toolkitHost (&window);
    MouseDriver mouse (window);
    Scene scene (window, 3);

    auto& pages = scene.pages;
    // Only the selected page is opaque; the others are kept at alpha 0.
    EXPECT_EQ (pages[0]->getAlpha(), 1.0f);
    EXPECT_EQ (pages[1]->getAlpha(), 0.0f);
    EXPECT_EQ (scene.layer.selectedPages, juce::Array<SxMainTabComponent*> ({ pages[0].get() }));

    auto* second = scene.strip.getTabs()[1];
    const auto childrenBefore = window.getNumChildComponents();
    // The tab's centre is converted into window coordinates, because the driver sends events
    // through the window's peer.
    mouse.click (window.getLocalPoint (second, second->getLocalBounds().getCentre()));

    EXPECT_EQ (scene.host.getSelectedIndex(), 1);
    EXPECT_EQ (scene.layer.index, 1);
    EXPECT_EQ (pages[0]->getAlpha(), 0.0f);
    EXPECT_EQ (pages[1]->getAlpha(), 1.0f);
    EXPECT_EQ (second->getNormalImage(), second->selectedImage);
    EXPECT_EQ (scene.strip.getTabs()[0]->getNormalImage(), scene.strip.getTabs()[0]->normalImage);
    bool clicks = true, childClicks = true;
    // The selected tab stops taking clicks, so clicking it again cannot re-select it.
    second->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    // The bubble: a new child of the main component with the tab's title.
    ASSERT_EQ (window.getNumChildComponents(), childrenBefore + 1);
    // The bubble is the most recently added child of the window.
    auto* bubble = window.getChildComponent (window.getNumChildComponents() - 1);
    auto* label = dynamic_cast<juce::Label*> (bubble->getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Page 2");
    // The bubble's bottom edge sits 9 px above the tab's top, measured in window coordinates.
    EXPECT_EQ (bubble->getBottom(), window.getLocalPoint (second, juce::Point<int>()).y - 9);

    // It fades in, stays, fades out and goes with its label.
    juce::Component::SafePointer<juce::Component> safeBubble (bubble);
    // The bubble removes itself after fading out; the SafePointer turns null once that happens.
    EXPECT_TRUE (pumpMessagesUntil ([safeBubble] { return safeBubble == nullptr; }, 4000));
    EXPECT_EQ (window.getNumChildComponents(), childrenBefore);

    // The selected tab again: nothing.
    scene.layer.selectedPages.clear();
    // Selecting the index that is already selected fires no tabSelected callback, and an
    // out-of-range index such as 7 leaves the selection at 1.
    scene.host.selectTab (1, true);
    EXPECT_TRUE (scene.layer.selectedPages.isEmpty());
    scene.host.selectTab (7, true);
    EXPECT_EQ (scene.host.getSelectedIndex(), 1);
}

TEST (Tabs, HostLetsGoOfPagesWithoutDeletingThem)
{
    registerTabImages();
    juce::Component parent;
    parent.setSize (400, 300);

    std::vector<std::unique_ptr<SxMainTabComponent>> pages;
    {
        Scene scene (parent, 2);
        // A SafePointer shows whether clearTabs deleted the page's button.
        juce::Component::SafePointer<SxTabSegmentButton> button (scene.pages[0]->getTabButton());
        scene.host.clearTabs();
        // After clearTabs the host has no children and no selection (-1).
        EXPECT_EQ (scene.host.getNumChildComponents(), 0);
        EXPECT_EQ (scene.host.getSelectedIndex(), -1);
        EXPECT_EQ (button.getComponent(), nullptr);    // the strip deleted it
        EXPECT_TRUE (scene.strip.getTabs().empty());

        // The page hands on a new button, never the deleted one.
        auto* fresh = scene.pages[0]->getTabButton();
        ASSERT_NE (fresh, nullptr);
        EXPECT_EQ (fresh->title, "Page 1");

        // Refilled, then the host goes with the pages still attached: they live on.
        for (auto& p : scene.pages)
            scene.host.addTab (p.get());

        scene.host.layoutTabStrip();
        // Moving the pages out lets them outlive the Scene; its destructor's clearTabs detaches
        // them from the host first.
        pages = std::move (scene.pages);
    }

    for (auto& p : pages)
    {
        EXPECT_EQ (p->getParentComponent(), nullptr);
        p->setName ("still alive");
    }
}

TEST (Tabs, PageButtonsAndTitles)
{
    registerTabImages();
    // These arguments give a button named "SxHomeTabButton" that is 44 px wide, half of the 88 px
    // registered home image.
    SxMainTabComponent page (true, true);
    EXPECT_EQ (page.getTabButton()->getName(), "SxHomeTabButton");
    EXPECT_EQ (page.getTabButton()->getWidth(), 44);

    page.setName ("Light");
    EXPECT_EQ (page.getName(), "Light");
    EXPECT_EQ (page.getTitle(), "Light");
    EXPECT_EQ (page.getTabButton()->title, "Light");

    // A button replaced before it reached a strip is the page's to delete (leak check).
    juce::Image normal (juce::Image::ARGB, 60, 40, true), over (juce::Image::ARGB, 60, 40, true);
    // The button's width follows half the normal image's width: 60 becomes 30. The title carries
    // over to the replacement button.
    page.setTabButtonImages (normal, over, over);
    EXPECT_EQ (page.getTabButton()->getWidth(), 30);
    EXPECT_EQ (page.getTabButton()->getNormalImage(), normal);
    EXPECT_EQ (page.getTabButton()->title, "Light");
    page.setTabButtonImages (normal, over, over);
}

TEST (Tabs, BubbleStaysInsideTheMainComponent)
{
    DesktopWindow window (400, 300);
    FakeToolkitHost host (&window);

    enum Where { centredOverTarget, rightEdge, leftEdge };
    struct Case { juce::Rectangle<int> target; Where where; };
    const Case cases[] = { { { 100, 100, 44, 30 }, centredOverTarget }, { { 380, 100, 44, 30 }, rightEdge },
                           { { 0, 100, 20, 30 }, leftEdge } };

    for (auto& c : cases)
    {
        juce::Component button;
        window.addAndMakeVisible (button);
        button.setBounds (c.target);

        // Created with new and deleted by hand each round, so the window is left with no bubble
        // between cases.
        auto* bubble = new SxTabTextAnimationComponent();
        bubble->setText ("Tab name");
        const int textWidth = bubble->getLabel()->getTextWidth();
        // The bubble is 20 px high and its top is 29 px above the target's top, which puts its
        // bottom 9 px above the target, as in the click test.
        bubble->positionAbove (&button, -5);

        const auto b = bubble->getBubble()->getBounds();
        EXPECT_EQ (b.getWidth(), textWidth + 30);
        EXPECT_EQ (b.getHeight(), 20);
        EXPECT_EQ (b.getY(), c.target.getY() - 29);

        // Centred case: the target spans 100 to 144, so x = 122 - (textWidth + 30) / 2. A target
        // at 380 would push the bubble past 400, so it is clamped to 400 minus its width. A 20 px
        // target at 0 would give a negative x, which is clamped to 0.
        const int expectedX = c.where == leftEdge ? 0
                            : c.where == rightEdge ? 400 - (textWidth + 30)
                                                   : c.target.getX() + c.target.getWidth() / 2 - (textWidth + 30) / 2;
        EXPECT_EQ (b.getX(), expectedX) << (int) c.where;

        delete bubble;
        window.removeChildComponent (&button);
    }
}
