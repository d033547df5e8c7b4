/*
 * Tests the draggable bar between the layer panel and the effect pages in the layer-mode main
 * component. The bar starts at a quarter, follows mouse drags and clamps them. It stores the split
 * in user settings as negative fractions, restores it after a restart and keeps the proportion
 * when the window grows. The tests also check that stored sizes outside the range fall back to the
 * defaults, and that the bar paints its pictures. The fixture runs the component in a 1024 x 700
 * window through StartedWindow, which can stop and restart it in the same temporary home.
 */
#include "StartedWindow.h"

#include "layerpanel/LayerController.h"
#include "shell/LayerSplitterLayout.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Overrides only layer mode, which is enough for buildUI to create the panel, the splitter bar
    // and the tab controller.
    struct LayerModeProduct  : OstrelleAppComponent
    {
        bool isLayerMode() const override               { return true; }
    };

    /** A layer-mode main component in a 1024 x 700 window; it can be closed and started
        again in the same home. */
    struct LayerSplitterTest  : ::testing::Test
    {
        // These helpers dereference without checks, so they are valid only while the component is
        // started in layer mode.
        juce::Component& effectPanel()      { return *component->getLayerPanel()->getParentComponent(); }
        juce::Component& bar()              { return *component->getLayerSplitter().getBar(); }
        juce::Component& pages()            { return *component->getEffectTabController(); }

        /** The three items stacked over the whole panel: layers, 8-px bar, pages. */
        void expectStacked()
        {
            ASSERT_NE (component->getLayerSplitter().getBar(), nullptr);
            auto* layers = component->getLayerPanel();
            EXPECT_EQ (layers->getY(), 0);
            EXPECT_EQ (bar().getY(), layers->getBottom());
            EXPECT_EQ (bar().getHeight(), 8);
            EXPECT_EQ (pages().getY(), bar().getBottom());
            EXPECT_EQ (pages().getBottom(), effectPanel().getHeight());
            EXPECT_EQ (bar().getWidth(), effectPanel().getWidth());
        }

        // Declaration order creates the home before the window and started component. The mouse
        // driver sends events through that window's peer.
        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        StartedWindow<LayerModeProduct> component { window };
        MouseDriver mouse { window };
    };
}

TEST_F (LayerSplitterTest, StartsAtAQuarterFollowsTheBarAndRemembersIt)
{
    ASSERT_NE (component->getLayerSplitter().getBar(), nullptr);
    ASSERT_NE (component->getEffectTabController(), nullptr);
    EXPECT_EQ (&bar(), effectPanel().findChildWithID ("layerSplitterBar"));
    const int h = effectPanel().getHeight();
    EXPECT_NEAR (component->getLayerPanel()->getHeight(), h / 4.0, 1.0);
    expectStacked();

    // Dragging the bar 100 px down through the peer.
    const auto grip = window.getLocalArea (&bar(), bar().getLocalBounds()).getCentre();
    const int before = component->getLayerPanel()->getHeight();
    mouse.move (grip, 1000);
    mouse.down (grip);
    mouse.drag (grip.translated (0, 50));
    mouse.drag (grip.translated (0, 100));
    mouse.up (grip.translated (0, 100));
    pumpPendingMessages();
    EXPECT_EQ (component->getLayerPanel()->getHeight(), before + 100);
    expectStacked();

    auto* user = component->getUserSettings();
    ASSERT_NE (user, nullptr);
    // Stored sizes are negative because StretchableLayoutManager reads negative values as
    // proportions of the total. For example, with h at 600 and a starting height of 150, the drag
    // stores -(250 / 600), about -0.417. The pages' value is allowed one pixel of rounding.
    EXPECT_NEAR (user->getDoubleValue ("layerSplitterBarSize"), -(before + 100.0) / h, 1.0e-6);
    EXPECT_NEAR (user->getDoubleValue ("controlSplitterBarSize"), -(double) pages().getHeight() / h, 1.0 / h);

    // The bar cannot squeeze the pages below a quarter.
    mouse.move (grip.translated (0, 100), 1000);
    mouse.down (grip.translated (0, 100));
    mouse.drag (grip.translated (0, 900));
    mouse.up (grip.translated (0, 900));
    pumpPendingMessages();
    EXPECT_GE (pages().getHeight(), (int) (h * 0.25));
    EXPECT_LE (component->getLayerPanel()->getHeight(), (int) std::ceil (h * 0.8));
    expectStacked();
    const int squeezed = component->getLayerPanel()->getHeight();

    // After a restart the split is where it was.
    component->getSettingsStore()->save();
    component.stop();
    component.start();
    EXPECT_NEAR (component->getLayerPanel()->getHeight(), squeezed, 1.0);
    expectStacked();

    // A taller window keeps the proportions.
    window.setSize (1024, 900);
    component->setBounds (window.getLocalBounds());
    pumpPendingMessages();
    EXPECT_NEAR ((double) component->getLayerPanel()->getHeight() / effectPanel().getHeight(), (double) squeezed / h, 0.01);
    expectStacked();
}

// A proportion of 5.0 and a non-numeric value both fall back to the default quarter split.
TEST_F (LayerSplitterTest, StoredSizesOutsideTheRangeFallBackToTheDefaults)
{
    component->getUserSettings()->setValue ("layerSplitterBarSize", 5.0);
    component->getUserSettings()->setValue ("controlSplitterBarSize", "nonsense");
    component->getSettingsStore()->save();
    component.stop();
    component.start();
    EXPECT_NEAR (component->getLayerPanel()->getHeight(), effectPanel().getHeight() / 4.0, 1.0);
    expectStacked();
}

// useResourceStore lets the bar load its pictures. The bar is then painted alone, and both a point
// near its left end and its centre must be non-transparent.
TEST (LayerSplitter, BarPaintsItsPictures)
{
    SxUiImages::useResourceStore();
    juce::StretchableLayoutManager layout;
    juce::Component owner;
    GenericAppComponentStretchableLayoutResizerBar bar (&layout, owner);
    bar.setSize (256, 8);
    const auto shot = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    EXPECT_GT (shot.getPixelAt (10, 4).getAlpha(), 0);
    EXPECT_GT (shot.getPixelAt (128, 4).getAlpha(), 0);
}
