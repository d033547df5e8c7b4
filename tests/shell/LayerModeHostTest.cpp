/*
 * Tests the real OstrelleAppComponent in layer mode inside a desktop window, with three registered
 * plain styles. They check the layer panel, the delegate calls that add layers, undo and redo of
 * layer edits, reset, and layer presets. LayerModeWindow builds the component under a temporary
 * home. openPhoto writes a 64 x 48 JPEG, opens it and waits for rendering to stop. Every edit
 * after that starts a render, so each test waits again before reading the layer manager or the
 * panel's rows. The panel shows one row per layer after the manager's first entry.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "layerpanel/LayerController.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

namespace
{
    /** A style that only answers its name (rendering passes its input through). */
    struct PlainStyle  : Layer
    {
        // createInstance returns a new object with the same effect name. createLayer depends on
        // this, and the test at 528 checks it gets a distinct object.
        explicit PlainStyle (juce::String effect) : effectName (std::move (effect))  {}
        Layer* createInstance() const override          { return new PlainStyle (effectName); }
        juce::String getEffectName() const override     { return effectName; }
        juce::String effectName;
    };

    /** The product component answering yes to layer mode, over three plain styles. */
    struct LayerModeComponent  : OstrelleAppComponent
    {
        // Clears the registry before the styles member frees the prototypes that registerEffects
        // handed to registerLayerType.
        ~LayerModeComponent() override                  { clearLayerTypeRegistry(); }

        // Answering true makes buildUI create the layer panel and splitter. The plain product,
        // which does not override this, gets no panel (test at 487).
        bool isLayerMode() const override               { return true; }

        // The registry is emptied first so a repeated call does not register the styles twice.
        // Registration order A, B, C becomes the add-layer combo box order, so item 2 is StyleC.
        // It also makes StyleA the style of the starting layer.
        void registerEffects() override
        {
            clearLayerTypeRegistry();

            for (auto& s : styles)
            {
                registerLayerType (s.get());
                addEffect (s.get());
            }
        }

        // Filled by an immediately invoked lambda because a std::initializer_list holds const
        // elements, and unique_ptr cannot be copied out of it.
        std::vector<std::unique_ptr<PlainStyle>> styles = [] {
            std::vector<std::unique_ptr<PlainStyle>> s;
            for (auto n : { "StyleA", "StyleB", "StyleC" })
                s.push_back (std::make_unique<PlainStyle> (n));
            return s;
        }();
    };

    // Starts at index 1, skipping the manager's first layer, so the result lists only the layers
    // that have panel rows.
    juce::StringArray effectNamesAboveBase (LayerManager& manager)
    {
        juce::StringArray names;
        const auto layers = manager.getLayers();

        for (size_t i = 1; i < layers.size(); ++i)
            names.add (layers[i]->getDisplayName());

        return names;
    }

    struct LayerModeWindow
    {
        // initialise must run before buildUI. Bounds are set after the component is added, so the
        // effect panel's quarter split (test at 468) is laid out against the real 1024 x 700
        // window.
        LayerModeWindow()
        {
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());
        }

        // Returns false if the open fails or if pumpMessagesUntil gives up before the render
        // finishes.
        bool openPhoto()
        {
            return component.getDocuments().open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("p.jpg"), 64, 48), false)
                && pumpMessagesUntil ([this] { return ! component.isRenderRunning(); });
        }

        // Declaration order makes the temporary home exist before the component reads settings,
        // and outlive it.
        TemporaryHome home;
        DesktopWindow window { 1024, 700 };
        LayerModeComponent component;
    };
}

// Before a photo is opened, the panel exists with no rows and its add button opens no popover.
// After opening, one selected StyleA layer shows its pages, and the effect tab controller sits
// below the panel.
TEST (LayerModeHost, PanelSharesTheEffectPanelAndStartsWithTheFirstStyle)
{
    LayerModeWindow w;
    auto* panel = w.component.getLayerPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getComponentID(), "layerContainer");
    auto* effectPanel = panel->getParentComponent();
    ASSERT_NE (effectPanel, nullptr);
    // The splitter starts the layer panel at a quarter of the effect panel's height, within one
    // pixel of rounding.
    EXPECT_NEAR (panel->getHeight(), effectPanel->getHeight() / 4.0, 1.0);    // the splitter's default share
    EXPECT_EQ (panel->delegate, static_cast<LayerControllerDelegate*> (&w.component));
    EXPECT_TRUE (panel->rows.empty());

    // Without a photograph the panel's buttons do nothing.
    panel->addLayerButton->triggerClick();
    pumpPendingMessages();
    EXPECT_EQ (panel->getAddLayerPopover(), nullptr);

    ASSERT_TRUE (w.openPhoto());
    auto& manager = *w.component.getLayerManager();
    EXPECT_EQ (effectNamesAboveBase (manager), juce::StringArray ({ "StyleA" }));
    ASSERT_EQ (panel->rows.size(), 1u);
    EXPECT_TRUE (panel->rows[0]->layer->isSelected());
    EXPECT_FALSE (panel->rows[0]->layer->getTabComponents().empty());    // its pages are shown
    ASSERT_NE (w.component.getEffectTabController(), nullptr);
    EXPECT_GT (w.component.getEffectTabController()->getY(), panel->getBottom());
}

// Without the layer-mode override there is no panel, but the component still registers itself as
// the LayerPanelHost instance.
TEST (LayerModeHost, TheProductItselfBuildsNoPanel)
{
    TemporaryHome home;
    OstrelleAppComponent plain;
    plain.initialise();
    plain.buildUI();
    EXPECT_EQ (plain.getLayerPanel(), nullptr);
    EXPECT_EQ (LayerPanelHost::getInstance(), static_cast<LayerPanelHost*> (&plain));
}

// addLayerFromGroup with index 2 adds StyleC. It selects the new layer, sets the component as its
// callback, shows only its pages, and records exactly one undo snapshot.
TEST (LayerModeHost, DelegateAddsLayersOfTheGroupAndShowsTheirPanels)
{
    LayerModeWindow w;
    ASSERT_TRUE (w.openPhoto());
    auto* panel = w.component.getLayerPanel();
    auto& manager = *w.component.getLayerManager();
    const int snapshots = w.component.getUndoHistory().getLast();

    SxPopoverComboBox box ("addLayerButtonComboBox", 125, 500, 1);
    w.component.addLayerItems (&box);
    ASSERT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (2), "StyleC");

    // The new layer's render runs asynchronously, so the rows and manager are read only after it
    // ends.
    w.component.addLayerFromGroup (&box, 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    EXPECT_EQ (effectNamesAboveBase (manager), juce::StringArray ({ "StyleA", "StyleC" }));
    ASSERT_EQ (panel->rows.size(), 2u);
    EXPECT_TRUE (panel->rows[1]->layer->isSelected());
    EXPECT_EQ (panel->rows[1]->layer->layerCallback, static_cast<LayerCallback*> (&w.component));
    EXPECT_FALSE (panel->rows[1]->layer->getTabComponents().empty());
    EXPECT_TRUE (panel->rows[0]->layer->getTabComponents().empty());
    EXPECT_EQ (w.component.getUndoHistory().getLast(), snapshots + 1);

    // Selecting the other row shows its pages; nothing selected shows none.
    panel->selectItem (panel->rows[0], false, false);
    EXPECT_FALSE (panel->rows[0]->layer->getTabComponents().empty());
    EXPECT_TRUE (panel->rows[1]->layer->getTabComponents().empty());
    panel->selectItem (nullptr, false, false);
    EXPECT_TRUE (panel->rows[0]->layer->getTabComponents().empty());

    // createLayer makes a new, ready layer and never hands out the prototype.
    std::unique_ptr<Layer> made (w.component.createLayer (w.component.styles[1].get()));
    ASSERT_NE (made, nullptr);
    EXPECT_NE (made.get(), w.component.styles[1].get());
    EXPECT_EQ (made->getEffectName(), "StyleB");
    EXPECT_EQ (made->layerManager, &manager);
    EXPECT_TRUE (made->needsRender());
    EXPECT_EQ (w.component.getLayerPanelFlags(), 0);
}

// Two adds give three rows. Undo drops the last layer, leaving three manager entries (the first
// plus two) but two rows. Redo brings it back, and reset leaves a single StyleA layer.
TEST (LayerModeHost, UndoRestoresTheStackAndResetStartsAgain)
{
    LayerModeWindow w;
    ASSERT_TRUE (w.openPhoto());
    auto* panel = w.component.getLayerPanel();
    auto& manager = *w.component.getLayerManager();

    SxPopoverComboBox box ("addLayerButtonComboBox", 125, 500, 1);
    w.component.addLayerFromGroup (&box, 1);
    w.component.addLayerFromGroup (&box, 2);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    ASSERT_EQ (panel->rows.size(), 3u);

    w.component.undo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    EXPECT_EQ (manager.getLayers().size(), 3u);
    EXPECT_EQ (panel->rows.size(), 2u);

    w.component.redo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    EXPECT_EQ (panel->rows.size(), 3u);

    // "Reset Layers" starts the document again with one layer of the first style.
    w.component.resetLayers();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    EXPECT_EQ (effectNamesAboveBase (manager), juce::StringArray ({ "StyleA" }));
    EXPECT_EQ (panel->rows.size(), 1u);

    // A layer preset of the selected layers lands in the layer-preset folder.
    EXPECT_TRUE (w.component.savePreset ("Mine", 1));
    const auto preset = w.component.getPresets().getSaveFolder().getChildFile ("Mine.prel");
    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_FALSE (w.component.savePreset ("  ", 1));
}

// The panel's edits are steps of the window's session: undoing a deletion brings the
// layer back with its own settings (its name and visibility here), not a fresh one.
TEST (LayerModeHost, UndoingAPanelEditKeepsTheLayersSettings)
{
    LayerModeWindow w;
    ASSERT_TRUE (w.openPhoto());
    auto* panel = w.component.getLayerPanel();
    auto& manager = *w.component.getLayerManager();

    SxPopoverComboBox box ("addLayerButtonComboBox", 125, 500, 1);
    w.component.addLayerFromGroup (&box, 1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    // Index 2 is the layer just added: the manager's first entry, then StyleA, then this one.
    auto* sky = manager.getLayers()[2];
    sky->name = "Sky";
    sky->setVisible (false);
    // Records the rename and hiding as their own step. The deletion then becomes steps + 1, and
    // undoing it returns to the named, hidden layer rather than a fresh one.
    w.component.saveUndoState();
    const int steps = w.component.getUndoHistory().getLast();

    panel->selectLayer (sky, false);
    // The panel's button handles removal, and it is done once pending messages are pumped, without
    // waiting for a render.
    panel->removeLayerButton->triggerClick();
    pumpPendingMessages();
    EXPECT_EQ (effectNamesAboveBase (manager), juce::StringArray ({ "StyleA" }));
    EXPECT_EQ (w.component.getUndoHistory().getLast(), steps + 1);

    w.component.undo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    ASSERT_EQ (manager.getLayers().size(), 3u);
    EXPECT_EQ (manager.getLayers()[2]->getDisplayName(), "Sky");
    EXPECT_FALSE (manager.getLayers()[2]->isVisible());
    EXPECT_EQ (panel->rows.size(), 2u);

    w.component.redo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! w.component.isRenderRunning(); }));
    EXPECT_EQ (effectNamesAboveBase (manager), juce::StringArray ({ "StyleA" }));
    EXPECT_EQ (panel->rows.size(), 1u);
}
