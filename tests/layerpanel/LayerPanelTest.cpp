/*
 * Tests for the layer panel, each built on a PanelScene whose names list the stack bottom first.
 * The top layer's row sits at y 0 and the bottom layer's row is rows[0]. A test acts through real
 * pointer events on the scene's window or by calling panel members directly, then pumps pending
 * messages so queued callbacks run. It then checks stack order, selection and the counters kept by
 * the scene's host, delegate or a RecordingStackEditor. The sub-layer tests clear the global layer
 * type registry before and after, so the prototypes they register reach no other test.
 */
#include "LayerPanelTestSupport.h"

#include "layers/LayerRegistry.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxSlider.h"

namespace
{
    // Row-local points that scene.pointIn turns into window points; rowBackground keeps clear of
    // the name label, so a click there selects without starting a rename.
    const juce::Point<int> rowBackground (236, 35);   // right of the name, below the grip
    const juce::Point<int> rowName (130, 22);
    const juce::Point<int> rowEye (16, 21);

    // ASSERT_NE in a void helper only leaves this helper on a null button, so the calling test
    // goes on. The pump lets the asynchronous triggerClick reach the panel before the caller
    // checks anything.
    void clickButton (juce::Button* b)
    {
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        pumpPendingMessages();
    }
}

//==============================================================================
TEST (LayerPanelRows, HeightsAndSubRowPlaces)
{
    PanelScene scene ({ "Bottom", "Middle", "Top" });
    auto* middle = scene.layerNamed ("Middle");

    for (int i = 0; i < 3; ++i)
    {
        auto* sub = new CountingSubLayer();
        sub->name = "Sub" + juce::String (i);
        middle->addSubLayer (sub);
    }

    // The sub-layers were added behind the panel's back, so update rebuilds the rows and settle
    // lets their positions arrive before they are measured.
    scene.panel->update();
    scene.settle();
    auto& rows = scene.panel->rows;
    ASSERT_EQ (rows.size(), 3u);

    // Rows step by their height plus one: 41 + 1 gives 42. The middle row is 41 + 3 × 26 = 119
    // with its three sub-rows, so the bottom row lands at 42 + 120 = 162.
    EXPECT_EQ (rows[0]->getItemHeight(), 41);
    EXPECT_EQ (rows[1]->getItemHeight(), 119);
    EXPECT_EQ (rows[1]->getHeight(), 119);
    EXPECT_EQ (rows[2]->getY(), 0);       // the top layer's row first
    EXPECT_EQ (rows[1]->getY(), 42);
    EXPECT_EQ (rows[0]->getY(), 42 + 120);

    ASSERT_EQ (rows[1]->subRows.size(), 3u);
    // Sub-rows run in reverse, like the rows, 26 apart from y 1, inside a container placed at y
    // 40.
    EXPECT_EQ (rows[1]->subRows[2]->getY(), 1);     // the last sub-layer at the top
    EXPECT_EQ (rows[1]->subRows[1]->getY(), 27);
    EXPECT_EQ (rows[1]->subRows[0]->getY(), 53);
    EXPECT_EQ (rows[1]->subLayerContainer->getY(), 40);

    // Collapsed sub-layers take no room.
    middle->subLayersExpanded = false;
    // Collapsing is read straight from the flag with no update, so getItemHeight works it out on
    // each call.
    EXPECT_EQ (rows[1]->getItemHeight(), 41);

    // Sub-row slots for a dragged component of height 41: centres 21, 47 and 73.
    juce::Component probe;
    // A probe of height 41 has its centre near y + 20. At y 0 that is nearest 21, giving slot 2,
    // the top; at y 20 it is 40, nearer 47, giving slot 1. At y 45 it is 65, nearer 73, giving
    // slot 0, and y 200, below every slot, still gives 0.
    const struct { int y; int slot; } slots[] = { { 0, 2 }, { 20, 1 }, { 45, 0 }, { 200, 0 } };

    for (auto& s : slots)
    {
        probe.setBounds (0, s.y, 10, 41);
        EXPECT_EQ (rows[1]->getSubDropIndex (&probe), s.slot) << "y " << s.y;
    }
}

TEST (LayerPanelRows, ClicksSelectAndEditNames)
{
    PanelScene scene ({ "A", "B", "C" });
    MouseDriver mouse (*scene.window);
    auto* rowA = scene.panel->rows[0];
    auto* rowB = scene.panel->rows[1];

    // A plain click on the bottom row selects only A; the delegate is handed A's adjustment panel
    // and told of A.
    mouse.click (scene.pointIn (rowA, rowBackground));
    pumpPendingMessages();
    EXPECT_TRUE (rowA->layer->isSelected());
    EXPECT_FALSE (rowB->layer->isSelected());
    ASSERT_FALSE (scene.delegate.panels.empty());
    EXPECT_EQ (scene.delegate.panels.back(), rowA->layer);
    EXPECT_EQ (scene.delegate.told.back(), rowA->layer);
    // Only the widths are compared, so this shows the selected background is in place without
    // comparing pixels.
    EXPECT_EQ (rowA->background->getImage().getWidth(), SxUiImages::get ("layer_layer_selected").getWidth());

    // Control-click adds, and removes again.
    scene.ctrlClick (scene.pointIn (rowB, rowBackground));
    EXPECT_TRUE (rowA->layer->isSelected());
    EXPECT_TRUE (rowB->layer->isSelected());
    EXPECT_EQ (scene.delegate.panels.back(), nullptr);     // two selected: no adjustment panel
    // Control-clicking B again leaves A alone, so the adjustment panel returns to A while the
    // change reported is B's.
    scene.ctrlClick (scene.pointIn (rowB, rowBackground));
    EXPECT_FALSE (rowB->layer->isSelected());
    EXPECT_EQ (scene.delegate.panels.back(), rowA->layer);
    EXPECT_EQ (scene.delegate.told.back(), rowB->layer);

    // A plain click on the only selected row changes nothing and tells nobody.
    const auto toldBefore = scene.delegate.told.size();
    // A repeat plain click on the row already solely selected reaches no delegate call, so the
    // told count stays put.
    mouse.click (scene.pointIn (rowA, rowBackground));
    pumpPendingMessages();
    EXPECT_EQ (scene.delegate.told.size(), toldBefore);

    // A click on the selected row's name edits it; the edit renames the layer.
    mouse.click (scene.pointIn (rowA, rowName));
    pumpPendingMessages();
    auto* label = rowA->centerItem->nameLabel;
    ASSERT_TRUE (label->isBeingEdited());
    EXPECT_TRUE (rowA->layer->isSelected());
    // The text is set with no notification; hideEditor with false commits it, and the commit is
    // what renames the layer.
    label->getCurrentTextEditor()->setText ("Sky", false);
    label->hideEditor (false);
    EXPECT_EQ (rowA->layer->getDisplayName(), "Sky");
    // Setting empty text through the label with a synchronous notification clears the name, so the
    // display name falls back to the style's name.
    label->setText ({}, juce::sendNotificationSync);
    EXPECT_EQ (rowA->layer->getDisplayName(), "Test Style");   // an empty name shows the style's

    // A control-click on the only selected row deselects it.
    scene.ctrlClick (scene.pointIn (rowA, rowBackground));
    EXPECT_FALSE (rowA->layer->isSelected());
    EXPECT_EQ (scene.delegate.panels.back(), nullptr);
    EXPECT_EQ (scene.delegate.told.back(), rowA->layer);
    // Selection and renaming made no undo snapshots, in contrast to the eye click in the next
    // test.
    EXPECT_EQ (scene.host.undoSnapshots, 0);                    // selecting and renaming take none
}

TEST (LayerPanelRows, EyeHidesWithoutOverlayAndOneSnapshot)
{
    PanelScene scene ({ "A", "B" });
    auto* top = scene.panel->rows[1];
    ASSERT_NE (top->visibilityButton, nullptr);
    MouseDriver mouse (*scene.window);

    const int rendersBefore = scene.host.renderRequests;
    // Clicking the top row's eye hides that layer: one render request, one snapshot, and one
    // overlay suppression, since no layer lies above it.
    mouse.click (scene.pointIn (top, rowEye));
    pumpPendingMessages();

    EXPECT_FALSE (top->layer->isVisible());
    EXPECT_EQ (top->visibilityButton->getNormalImage().getWidth(), SxUiImages::get ("layer_hide").getWidth());
    EXPECT_TRUE (top->visibilityButton->getNormalImage().isValid());
    EXPECT_EQ (scene.host.overlaySuppressions, 1);     // nothing above the top layer
    EXPECT_EQ (scene.host.renderRequests, rendersBefore + 1);
    EXPECT_EQ (scene.host.undoSnapshots, 1);

    // Hiding the lower layer leaves the layer above to render: the overlay shows.
    auto* bottom = scene.panel->rows[0];
    // The top layer is shown again straight on the layer, bypassing the panel, so only the later
    // eye click counts. Hiding the bottom layer adds a snapshot but no suppression.
    top->layer->setVisible (true);
    mouse.click (scene.pointIn (bottom, rowEye));
    pumpPendingMessages();
    EXPECT_EQ (scene.host.overlaySuppressions, 1);
    EXPECT_EQ (scene.host.undoSnapshots, 2);
}

TEST (LayerPanelRows, SubRowsShowTheirParentsVisibility)
{
    PanelScene scene ({ "A" });
    auto* a = scene.layerNamed ("A");
    // The parent is set before adding, so the sub-row can take the parent's hidden state and show
    // the dimmed eye image.
    auto* sub = new CountingSubLayer();
    sub->parentLayer = a;
    a->addSubLayer (sub);
    a->setVisible (false);
    scene.panel->update();

    auto* subRow = scene.panel->rows[0]->subRows[0];
    const auto dim = SxUiImages::get ("layer_dim");
    ASSERT_TRUE (dim.isValid());
    EXPECT_TRUE (subRow->visibilityButton->getNormalImage() == dim);

    // The sub-row's eye tells the sub-layer and takes no snapshot.
    subRow->controlChanged (subRow->visibilityButton);
    EXPECT_FALSE (sub->isVisible());
    EXPECT_EQ (sub->changes, 1);
    EXPECT_EQ (scene.host.undoSnapshots, 0);
}

TEST (LayerPanelRows, OpacitySliderWritesOnRelease)
{
    PanelScene scene ({});
    // The layer goes into the manager directly, so update is needed to build its row and slider.
    auto* layer = new NamedLayer ("Faded");
    layer->showsOpacitySlider = true;
    layer->opacity = 0.5f;
    scene.manager.addLayer (layer);
    scene.panel->update();

    auto* slider = scene.panel->rows[0]->opacitySlider;
    ASSERT_NE (slider, nullptr);
    // The slider shows the opacity as a percentage, so 0.5 reads as 50%.
    EXPECT_EQ (slider->getTextFromValue (slider->getValue()), "50%");

    // A synchronous change plus a pump carries the slider's value through to the layer's opacity.
    slider->setValue (0.8, juce::sendNotificationSync);
    pumpPendingMessages();
    EXPECT_FLOAT_EQ (layer->opacity, 0.8f);
}

//==============================================================================
TEST (LayerPanelButtons, MaximumLayersDisableAddAndDuplicate)
{
    juce::StringArray names;
    for (int i = 0; i < 10; ++i)
        names.add ("L" + juce::String (i));

    PanelScene scene (names);
    // With ten layers at a maximum of ten, updateAddButton is called after the selection to
    // recompute the add button's enabled state.
    ASSERT_EQ (scene.panel->maxLayerCount, 10);
    scene.panel->selectItem (scene.panel->rows[3], false, false);
    scene.panel->updateAddButton();
    EXPECT_FALSE (scene.panel->addLayerButton->isEnabled());

    clickButton (scene.panel->duplicateLayerButton);
    auto* box = scene.panel->getLayerActionsPopover();
    ASSERT_NE (box, nullptr);
    // At the maximum the duplicate item is disabled while the other actions stay enabled.
    ASSERT_EQ (box->getNumItems(), 3);   // no "Save Layers as Defaults" here
    EXPECT_FALSE (box->getItemButton (0)->isEnabled());
    EXPECT_TRUE (box->getItemButton (2)->isEnabled());

    // A single duplication at the maximum is refused without effect.
    box->getItemButton (0)->triggerClick();
    // Both the disabled button's click and a direct itemChosen for item 0 must leave the count at
    // ten.
    scene.panel->itemChosen (box, 0);
    pumpPendingMessages();
    EXPECT_EQ (scene.stackNames().size(), 10);

    // Removing one layer drops below the maximum and enables adding again.
    clickButton (scene.panel->removeLayerButton);
    EXPECT_EQ (scene.stackNames().size(), 9);
    EXPECT_TRUE (scene.panel->addLayerButton->isEnabled());
}

TEST (LayerPanelButtons, DuplicateSkyAddsSkyCopyAboveSelected)
{
    PanelScene scene ({ "Ground", "Sky", "Clouds" });
    scene.panel->selectLayer (scene.layerNamed ("Sky"), false);
    const int snapshots = scene.host.undoSnapshots;

    clickButton (scene.panel->duplicateLayerButton);
    auto* box = scene.panel->getLayerActionsPopover();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->getItemButton (0)->isEnabled());
    box->getItemButton (0)->triggerClick();
    pumpPendingMessages();

    // The copy lands just above the selected layer in the stack, takes the selection from it and
    // costs one snapshot.
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Ground", "Sky", "Sky copy", "Clouds" }));
    EXPECT_EQ (scene.rowNamesTopFirst(), juce::StringArray ({ "Clouds", "Sky copy", "Sky", "Ground" }));
    auto* copy = scene.layerNamed ("Sky copy");
    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (copy->isSelected());
    EXPECT_FALSE (scene.layerNamed ("Sky")->isSelected());
    EXPECT_EQ (scene.host.undoSnapshots, snapshots + 1);
    // A further pump lets the popover's deferred removal run.
    pumpPendingMessages();
    EXPECT_EQ (scene.panel->getLayerActionsPopover(), nullptr);    // the closed popover went
}

TEST (LayerPanelButtons, DuplicatingSeveralStopsAtTheMaximum)
{
    juce::StringArray names;
    for (int i = 0; i < 8; ++i)
        names.add ("L" + juce::String (i));

    PanelScene scene (names);
    // The second argument adds to the selection after the first row, leaving four layers selected.
    for (int i = 0; i < 4; ++i)
        scene.panel->selectItem (scene.panel->rows[(size_t) i], i > 0, false);

    ASSERT_EQ (scene.manager.getSelectedLayers().size(), 4u);
    // A choice with no popover has no effect.
    scene.panel->itemChosen (nullptr, 0);     // ignored
    clickButton (scene.panel->duplicateLayerButton);
    scene.panel->getLayerActionsPopover()->getItemButton (0)->triggerClick();
    pumpPendingMessages();

    // Eight layers and four copies would make twelve; duplication stops once the stack holds ten.
    EXPECT_EQ (scene.stackNames().size(), 10);
    EXPECT_EQ (scene.panel->rows.size(), 10u);
    EXPECT_FALSE (scene.panel->addLayerButton->isEnabled());
}

TEST (LayerPanelButtons, DeleteLeavesPinnedLayers)
{
    PanelScene scene ({ "Pinned", "A", "B", "C" });
    // With only the pinned layer selected the remove button is disabled.
    scene.panel->selectLayer (scene.layerNamed ("Pinned"), false);
    EXPECT_FALSE (scene.panel->removeLayerButton->isEnabled());
    scene.panel->selectLayer (scene.layerNamed ("A"), true);
    scene.panel->selectLayer (scene.layerNamed ("C"), true);

    // A and C are removed but the pinned layer stays; with nothing left selected the delegate is
    // told of null.
    clickButton (scene.panel->removeLayerButton);
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Pinned", "B" }));
    EXPECT_EQ (scene.delegate.told.back(), nullptr);

    // Deleting the bottom unpinned row selects the row below it; the only row, nothing.
    PanelScene single ({ "Only" });
    // Removing the only row leaves an empty stack and no adjustment panel.
    single.panel->selectItem (single.panel->rows[0], false, false);
    clickButton (single.panel->removeLayerButton);
    EXPECT_TRUE (single.stackNames().isEmpty());
    EXPECT_EQ (single.delegate.panels.back(), nullptr);
}

TEST (LayerPanelButtons, NothingWithoutAPhotograph)
{
    PanelScene scene ({ "A", "B" });
    // Without a photograph none of the three buttons opens a popover or changes the stack.
    scene.host.hasPhoto = false;
    scene.panel->selectItem (scene.panel->rows[1], false, false);
    const auto before = scene.stackNames();

    for (auto* b : { scene.panel->addLayerButton, scene.panel->removeLayerButton, scene.panel->duplicateLayerButton })
        clickButton (b);

    EXPECT_EQ (scene.panel->getAddLayerPopover(), nullptr);
    EXPECT_EQ (scene.panel->getLayerActionsPopover(), nullptr);
    EXPECT_EQ (scene.stackNames(), before);

    // A press-and-drag without a photograph neither reorders nor selects and takes no snapshot.
    MouseDriver mouse (*scene.window);
    auto* row = scene.panel->rows[0];
    mouse.move (scene.pointIn (row, { 120, 5 }), 1000);
    mouse.down (scene.pointIn (row, { 120, 5 }));
    mouse.drag (scene.pointIn (row, { 120, 5 + 60 }));
    mouse.up (scene.pointIn (row, { 120, 5 + 60 }));
    pumpPendingMessages();
    EXPECT_EQ (scene.stackNames(), before);
    EXPECT_FALSE (row->layer->isSelected());
    EXPECT_EQ (scene.host.undoSnapshots, 0);
}

TEST (LayerPanelButtons, AddLayerPopoverAndLayerActions)
{
    PanelScene scene ({ "A", "B" });
    scene.panel->selectLayer (scene.layerNamed ("A"), false);

    // The add popover offers two styles. Item 1 reaches the delegate as style 1, and the
    // delegate's layer, named Added, goes in above the selected A.
    clickButton (scene.panel->addLayerButton);
    auto* add = scene.panel->getAddLayerPopover();
    ASSERT_NE (add, nullptr);
    ASSERT_EQ (add->getNumItems(), 2);
    add->getItemButton (1)->triggerClick();
    pumpPendingMessages();
    ASSERT_EQ (scene.delegate.chosenStyles, std::vector<int> ({ 1 }));
    // Added above the selected layer, selected, with one snapshot.
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "A", "Added", "B" }));
    EXPECT_TRUE (scene.layerNamed ("Added")->isSelected());
    EXPECT_EQ (scene.host.undoSnapshots, 1);

    // Reset asks first; Save Layer Preset asks the delegate; defaults only when offered.
    const struct { int index; bool answer; int resets; int dialogs; } cases[] = {
        { 1, false, 0, 0 }, { 1, true, 1, 0 }, { 2, false, 1, 1 } };

    // The counts carry over between cases. The declined reset leaves 0, the accepted one makes 1,
    // and choosing item 2 opens the preset dialog while resets stay at 1.
    for (auto& c : cases)
    {
        scene.resetAnswer = c.answer;
        clickButton (scene.panel->duplicateLayerButton);
        scene.panel->getLayerActionsPopover()->getItemButton (c.index)->triggerClick();
        pumpPendingMessages();
        EXPECT_EQ (scene.host.resets, c.resets);
        EXPECT_EQ (scene.delegate.presetDialogs, c.dialogs);
    }

    // The fourth item, Save Layers as Defaults, appears only once the host offers startup
    // settings.
    scene.host.startupSettings = true;
    clickButton (scene.panel->duplicateLayerButton);
    ASSERT_EQ (scene.panel->getLayerActionsPopover()->getNumItems(), 4);
    scene.panel->getLayerActionsPopover()->getItemButton (3)->triggerClick();
    pumpPendingMessages();
    EXPECT_EQ (scene.host.defaultsSaved, 1);
}

TEST (LayerPanelButtons, SubLayerCallOutAddsToTheSelectedRow)
{
    // Registry entries are picked by index from the name of the component handed to
    // controlChanged. Index 0 is the CountingSubLayer prototype and index 1 is a layer that is no
    // sub-layer.
    clearLayerTypeRegistry();
    CountingSubLayer prototype;
    NamedLayer notASubLayer ("Plain");
    registerSubLayerType (&prototype);
    registerSubLayerType (&notASubLayer);

    {
        PanelScene scene ({ "A", "B" });
        scene.panel->selectLayer (scene.layerNamed ("B"), false);

        // Closed without a choice: nothing added, the call-out goes.
        scene.panel->controlChanged (scene.panel->addSubLayerButton);
        ASSERT_NE (scene.panel->subLayerCallOut, nullptr);
        // A modal mouse-up closes the call-out with no choice, and after the pump its pointer is
        // null.
        scene.panel->subLayerCallOut->mouseUpWhenModal();
        pumpPendingMessages();
        EXPECT_EQ (scene.panel->subLayerCallOut, nullptr);
        EXPECT_TRUE (scene.layerNamed ("B")->subLayers.empty());

        // A prototype that is no sub-layer adds nothing.
        scene.panel->controlChanged (scene.panel->addSubLayerButton);
        auto* plain = dynamic_cast<juce::Button*> (scene.panel->subLayerCallOut->findChildWithID ({}));
        juce::ignoreUnused (plain);
        juce::Component entry1;
        entry1.setName ("gSubLayerEffectRegistry1");
        // The component's name picks registry entry 1, whose prototype is not a sub-layer, so B
        // gains nothing.
        scene.panel->controlChanged (&entry1);
        pumpPendingMessages();
        EXPECT_TRUE (scene.layerNamed ("B")->subLayers.empty());

        scene.panel->controlChanged (scene.panel->addSubLayerButton);
        juce::Component entry0;
        entry0.setName ("gSubLayerEffectRegistry0");
        // Entry 0 adds a sub-layer to B and selects it, with its parent set and one change
        // counted. It also closes the call-out with no modal component left and costs one
        // snapshot.
        scene.panel->controlChanged (&entry0);
        pumpPendingMessages();
        auto* b = scene.layerNamed ("B");
        ASSERT_EQ (b->subLayers.size(), 1u);
        EXPECT_EQ (b->subLayers[0]->parentLayer, b);
        EXPECT_TRUE (b->subLayers[0]->isSelected());
        EXPECT_EQ (dynamic_cast<CountingSubLayer*> (b->subLayers[0])->changes, 1);
        EXPECT_EQ (scene.panel->subLayerCallOut, nullptr);
        EXPECT_EQ (scene.host.undoSnapshots, 1);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

        // The delete button removes the selected sub-layer first (and deletes it).
        clickButton (scene.panel->removeLayerButton);
        // With a sub-layer selected, the delete button removes that sub-layer instead of B, so the
        // stack keeps two layers.
        EXPECT_TRUE (b->subLayers.empty());
        EXPECT_EQ (scene.stackNames().size(), 2);
    }

    // The scene ended with the inner block and the stack prototypes are still alive, so the
    // registry is cleared before they go.
    clearLayerTypeRegistry();
}

//==============================================================================
// With a document's editor registered, every stack edit of the panel goes through it
// and each user action closes with exactly one step there, none through the host.
TEST (LayerPanelButtons, StackEditsGoThroughTheRegisteredEditor)
{
    PanelScene scene ({ "Ground", "Sky", "Clouds" });
    // Once the editor is constructed, the stack edits below appear in its log, each action closing
    // with a step.
    RecordingStackEditor editor;

    scene.panel->selectLayer (scene.layerNamed ("Sky"), false);
    clickButton (scene.panel->duplicateLayerButton);
    scene.panel->getLayerActionsPopover()->getItemButton (0)->triggerClick();
    pumpPendingMessages();
    EXPECT_EQ (editor.log, juce::StringArray ({ "duplicate Sky to 3", "step" }));
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Ground", "Sky", "Sky copy", "Clouds" }));

    editor.log.clear();
    clickButton (scene.panel->removeLayerButton);
    EXPECT_EQ (editor.log, juce::StringArray ({ "remove Sky copy", "step" }));
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Ground", "Sky", "Clouds" }));

    editor.log.clear();
    // With -1 the editor logs an insert above the selection and Rain lands above the selected Sky;
    // with 0 it logs an insert on top and Sun lands last.
    scene.panel->addLayer (new NamedLayer ("Rain"), -1);
    scene.panel->addLayer (new NamedLayer ("Sun"), 0);
    EXPECT_EQ (editor.log, juce::StringArray ({ "insert above Rain", "step", "insert on top Sun", "step" }));
    EXPECT_EQ (scene.stackNames(), juce::StringArray ({ "Ground", "Sky", "Rain", "Clouds", "Sun" }));

    // Two selected rows deleted at once are one step.
    editor.log.clear();
    scene.panel->selectLayer (scene.layerNamed ("Ground"), false);
    scene.panel->selectLayer (scene.layerNamed ("Clouds"), true);
    clickButton (scene.panel->removeLayerButton);
    // Both removals come before one step, so deleting two rows is a single undo step.
    EXPECT_EQ (editor.log, juce::StringArray ({ "remove Ground", "remove Clouds", "step" }));

    // A hidden row is a step of its own, taken there too.
    editor.log.clear();
    MouseDriver mouse (*scene.window);
    // Hiding rows[0] is logged only as a step in the editor, and the host takes no snapshot.
    mouse.click (scene.pointIn (scene.panel->rows[0], rowEye));
    pumpPendingMessages();
    EXPECT_EQ (editor.log, juce::StringArray ({ "step" }));
    EXPECT_EQ (scene.host.undoSnapshots, 0);
}

// Sub-layers are added, reordered and deleted through the registered editor as well.
TEST (LayerPanelButtons, SubLayerEditsGoThroughTheRegisteredEditor)
{
    // The CountingSubLayer prototype is the only entry, so the name gSubLayerEffectRegistry0 below
    // selects it.
    clearLayerTypeRegistry();
    CountingSubLayer prototype;
    registerSubLayerType (&prototype);

    {
        PanelScene scene ({ "A", "B" });
        RecordingStackEditor editor;
        auto* b = scene.layerNamed ("B");
        scene.panel->selectLayer (b, false);

        juce::Component entry;
        entry.setName ("gSubLayerEffectRegistry0");

        // Each pass opens the call-out and picks the entry, adding one sub-layer to B at -1 with a
        // step of its own.
        for (int i = 0; i < 2; ++i)
        {
            scene.panel->controlChanged (scene.panel->addSubLayerButton);
            scene.panel->controlChanged (&entry);
            pumpPendingMessages();
        }

        EXPECT_EQ (editor.log, juce::StringArray ({ "insert sub-layer into B at -1", "step",
                                                    "insert sub-layer into B at -1", "step" }));
        ASSERT_EQ (b->subLayers.size(), 2u);
        auto* first = b->subLayers[0];
        auto* second = b->subLayers[1];
        // The name is set so the move's log entry reads "before First".
        first->name = "First";
        EXPECT_EQ (second->parentLayer, b);
        EXPECT_EQ (second->layerManager, b->layerManager);

        editor.log.clear();
        auto* row = scene.panel->getItemForLayer (b);
        ASSERT_NE (row, nullptr);
        // Moving the second sub-row to index 0 swaps the pair; a sub-layer move logs no step of
        // its own.
        row->moveSubItem (0, row->subRows[1]);
        EXPECT_EQ (editor.log, juce::StringArray ({ "move sub-layer of B before First" }));
        EXPECT_EQ (b->subLayers, (std::vector<Layer*> { second, first }));

        // The selected sub-layer (the second one added) goes first, is deleted, and
        // that is one step.
        editor.log.clear();
        // The sub-layer selected last, the second added, is removed as one step, and B keeps only
        // First.
        clickButton (scene.panel->removeLayerButton);
        EXPECT_EQ (editor.log, juce::StringArray ({ "remove sub-layer of B", "step" }));
        EXPECT_EQ (b->subLayers, (std::vector<Layer*> { first }));
        EXPECT_EQ (scene.host.undoSnapshots, 0);
    }

    clearLayerTypeRegistry();
}
