// The layer panel of the layer mode, from outside: its snapshot, the order a drag
// gives, and the stack after the panel's add / duplicate / delete / select / pin.

#include "SxToolSnapshot.h"

#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "layers/LayerManager.h"
#include "layers/SubLayer.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxUiImages.h"

namespace sxtool
{
    namespace
    {
        /** A row's layer: a name, an opacity slider, pinned above the base on request. */
        class PanelToolLayer  : public Layer
        {
        public:
            // Every row layer shows an opacity slider; createInstance makes a new, unnamed
            // PanelToolLayer.
            explicit PanelToolLayer (const juce::String& layerName)    { name = layerName; showsOpacitySlider = true; }

            Layer* createInstance() const override                  { return new PanelToolLayer ({}); }
            // Pinned state comes only from pinnedAbove, which layer-stack-ops sets with pin:I.
            bool isPinnedAboveBase() const override                 { return pinnedAbove; }
            juce::String getEffectName() const override             { return "Layer"; }

            bool pinnedAbove = false;
        };

        /** The main component's side: a photograph, counted snapshots and renders. */
        struct PanelToolHost  : LayerPanelHost, LayerCallback, LayerManagerCallback
        {
            // Installs itself as the LayerPanelHost instance for its lifetime; the destructor
            // clears it, so only one scene works at a time.
            PanelToolHost()                                         { LayerPanelHost::setInstance (this); }
            ~PanelToolHost() override                               { LayerPanelHost::setInstance (nullptr); }

            LayerCallback* getLayerCallback() override              { return this; }
            void resetLayers() override {}
            void saveLayersAsDefaults() override {}
            bool usesStartupLayerSettings() const override          { return false; }
            void suppressNextRenderOverlay() override {}
            SxImageRgbaBytes* getSourceImage() override             { return &photo; }
            // Undo saves and render requests are only counted; layer-stack-ops prints snapshots as
            // undo-snapshots.
            void saveUndoState() override                           { ++snapshots; }
            void requestRender (bool, const SxRect*) override       { ++renders; }

            // A 4 x 4 image serves as the source image for every layer.
            SxImageRgbaBytes photo { 4, 4 };
            int snapshots = 0, renders = 0;
        };

        /** A panel over a stack of named layers (bottom first), offscreen. */
        struct PanelToolScene
        {
            // Builds the stack bottom first: a plain Layer as the base at index 0, then one
            // PanelToolLayer per name, each calling back to toolHost. It then puts a 256-wide
            // LayerController over the manager and settles it, so rows sit at their final places.
            explicit PanelToolScene (const juce::StringArray& names, int height = 400)
            {
                SxUiImages::useResourceStore();
                manager.callback = &toolHost;
                manager.addLayer (new Layer());

                for (auto& n : names)
                    manager.addLayer (new PanelToolLayer (n));

                for (auto* l : manager.getLayers())
                    l->layerCallback = &toolHost;

                panel = std::make_unique<LayerController>();
                panel->layerManager = &manager;
                panel->setBounds (0, 0, 256, height);
                panel->update();
                settle();
            }

            ~PanelToolScene()
            {
                // The panel is destroyed first, so it is gone before the manager removes the
                // layers its rows point at.
                panel.reset();
                manager.removeLayers (true, true);
            }

            /** Puts every row where its animation would end, fully shown. */
            void settle()
            {
                // Animations are cancelled and fade timers stopped on the panel and on every row
                // and sub-row, so printed bounds and snapshots do not depend on timing.
                panel->animator.cancelAllAnimations (true);
                panel->stopTimer (LayerController::rowsFadeInTimer);

                for (auto* row : panel->rows)
                {
                    row->animator.cancelAllAnimations (true);
                    row->stopTimer (LayerItem::fadeInTimer);
                    // Alpha is forced to 1 because a stopped fade would otherwise leave rows
                    // part-transparent in a snapshot.
                    row->setAlpha (1.0f);

                    for (auto* sub : row->subRows)
                        sub->setAlpha (1.0f);
                }
            }

            // Returns row display names from the top row down, since rows are stored bottom first,
            // for example "A, B, C".
            juce::String topFirst() const
            {
                juce::StringArray names;

                for (auto it = panel->rows.rbegin(); it != panel->rows.rend(); ++it)
                    names.add ((*it)->layer->getDisplayName());

                return names.joinIntoString (", ");
            }

            // Returns layer names from the bottom up, skipping the base, with "*" marking selected
            // and "^" marking pinned, for example "Layer 1, Layer 2*^".
            juce::String stack() const
            {
                juce::StringArray names;
                const auto layers = manager.getLayers();

                for (size_t i = 1; i < layers.size(); ++i)
                    names.add (layers[i]->getDisplayName() + (layers[i]->isSelected() ? "*" : "")
                               + (layers[i]->isPinnedAboveBase() ? "^" : ""));

                return names.joinIntoString (", ");
            }

            // Member order sets construction: snapshotHost and toolHost exist before manager and
            // panel and are destroyed after them.
            SnapshotHost snapshotHost;
            PanelToolHost toolHost;
            LayerManager manager;
            std::unique_ptr<LayerController> panel;
        };

        /** "I,J,..." row indices (0 = the bottom row) below count. */
        bool parseRowList (const juce::String& text, int count, std::vector<int>& out)
        {
            // Blank parts are skipped, so empty text or "1,,2" is accepted and duplicates are
            // kept; on failure, out keeps the parts parsed so far.
            out.clear();

            for (auto& part : juce::StringArray::fromTokens (text, ",", {}))
            {
                int i = 0;

                if (part.trim().isEmpty())
                    continue;

                if (! parseInt (part.trim(), i) || i < 0 || i >= count)
                    return false;

                out.push_back (i);
            }

            return true;
        }

        juce::String letterName (int fromTop)
        {
            // Letters cycle from A to Z, with a suffix of fromTop / 26 from 26 on; 0 gives "A" and
            // 27 gives "B1".
            return juce::String::charToString ((juce::juce_wchar) ('A' + fromTop % 26))
                 + (fromTop >= 26 ? juce::String (fromTop / 26) : juce::String());
        }

        //==============================================================================
        int snapshotLayerPanel (const SnapshotOptions& o, const juce::String& out)
        {
            // The defaults are three layers, no sub-layers and no selection.
            int count = 3, subs = 0;
            std::vector<int> selected;

            // Evaluated left to right, so count is final when --selected is checked against it.
            if ((o.get ("--layers").isNotEmpty() && (! parseInt (o.get ("--layers"), count) || count < 0 || count > 10))
                || (o.get ("--sublayers").isNotEmpty() && (! parseInt (o.get ("--sublayers"), subs) || subs < 0 || subs > 10))
                || ! parseRowList (o.get ("--selected"), count, selected))
                return fail ("layer-panel takes --layers N (0..10) --selected I,J (rows, 0 = bottom) --sublayers K (0..10)");

            juce::StringArray names;

            for (int i = 0; i < count; ++i)
                names.add ("Layer " + juce::String (i + 1));

            // The sub-layers go to the top layer.
            std::vector<Layer*> made;
            // Height estimate: 32 for the header, 42 per layer row and 26 per sub-row, at least
            // 160; 3 layers and 2 sub-rows give 32 + 126 + 52 = 210.
            int height = 30 + 2;

            for (int i = 0; i < count; ++i)
                height += 42;

            height += 26 * subs;
            PanelToolScene scene (names, juce::jmax (160, height));
            const auto layers = scene.manager.getLayers();

            // With no named layers, back() would be the base, so sub-layers are added only when
            // count > 0.
            if (count > 0)
            {
                auto* top = layers.back();

                for (int k = 0; k < subs; ++k)
                {
                    auto* sub = new SubLayer();
                    sub->name = "Sub Layer " + juce::String (k + 1);
                    sub->parentLayer = top;
                    top->addSubLayer (sub);
                }
            }

            for (size_t k = 0; k < selected.size(); ++k)
                layers[(size_t) selected[k] + 1]->setSelected (true);

            // Sub-layers and selections changed after the scene built its rows, so the panel is
            // updated and settled again.
            scene.panel->update();
            scene.settle();

            print ("rows", juce::String ((int) scene.panel->rows.size()));

            // Rows print top first, each labelled with its bottom-based index and "selected" when
            // its layer is.
            for (int i = (int) scene.panel->rows.size() - 1; i >= 0; --i)
            {
                auto* row = scene.panel->rows[(size_t) i];
                print ("row" + juce::String (i), rectText (row->getBounds()) + (row->layer->isSelected() ? " selected" : ""));

                for (size_t s = 0; s < row->subRows.size(); ++s)
                    print ("row" + juce::String (i) + ".sub" + juce::String ((int) s), rectText (row->subRows[s]->getBounds()));
            }

            // Button states are printed so the effect of layer count and selection on add and
            // delete can be checked.
            print ("delete-enabled", scene.panel->removeLayerButton->isEnabled() ? "true" : "false");
            print ("add-enabled", scene.panel->addLayerButton->isEnabled() ? "true" : "false");
            return saveSnapshot (*scene.panel, out);
        }

        SxToolSnapshot layerPanelSnapshot ("layer-panel", { "--layers", "--selected", "--sublayers" }, {},
                                           snapshotLayerPanel);

        //==============================================================================
        SxToolCommand layerDrag ("layer-drag", "layer-drag ROWS FROM TO_Y [--selected I,J]  (rows of 41 px, FROM a row "
                                 "index with 0 at the bottom, TO_Y the dragged row's centre)", [] (const Args& a)
        {
            // --selected may appear anywhere among the words; a trailing --selected without a
            // value becomes positional and fails the count check.
            int count = 0, from = 0, toY = 0;
            juce::String selectedText;
            Args positional;

            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--selected" && i + 1 < a.size())
                    selectedText = a[++i];
                else
                    positional.push_back (a[i]);
            }

            std::vector<int> selected;

            if (positional.size() != 3 || ! parseInt (positional[0], count) || count < 1 || count > 26
                || ! parseInt (positional[1], from) || from < 0 || from >= count || ! parseInt (positional[2], toY)
                || std::abs (toY) > 100000 || ! parseRowList (selectedText, count, selected))
                return fail ("layer-drag ROWS (1..26) FROM (0..ROWS-1) TO_Y [--selected I,J]");

            juce::StringArray names;

            // With 3 rows, names are added C, B, A bottom first, so the top row reads A.
            for (int i = count - 1; i >= 0; --i)
                names.add (letterName (i));     // bottom first, so the top row is A

            PanelToolScene scene (names);
            auto& panel = *scene.panel;
            auto* row = panel.rows[(size_t) from];

            for (int s : selected)
                panel.rows[(size_t) s]->layer->setSelected (true);

            // Dragging a selected row while several rows are selected moves the whole selection as
            // a block; otherwise only this row moves.
            const bool block = row->layer->isSelected() && selected.size() > 1;
            print ("before", scene.topFirst());

            // Clearing the positioner and centring the row on TO_Y places it where a drag would
            // leave it; a row 41 high at TO_Y 100 gets top 80.
            row->setPositioner (nullptr);
            row->setTopLeftPosition (0, toY - row->getHeight() / 2);
            // Only the reorder is timed, from here to ms, and the time is printed with three
            // decimals.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            // For a block move, the drop index is computed with no dragged row and is then
            // replaced by the row's own index after reordering.
            int drop = panel.getDropIndex (block ? nullptr : row);

            if (block)
            {
                panel.reorderSelectedRows ({}, row);
                drop = (int) std::distance (panel.rows.begin(), std::find (panel.rows.begin(), panel.rows.end(), row));
            }
            else
            {
                panel.dragLayer (drop, { row }, row);
            }

            const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
            scene.settle();
            print ("drop", juce::String (drop));
            print ("order", scene.topFirst());
            print ("stack", scene.stack());
            print ("ms", juce::String (ms, 3));
            return 0;
        });

        //==============================================================================
        SxToolCommand layerStackOps ("layer-stack-ops", "layer-stack-ops OPS  (comma-separated: add, duplicate, delete, "
                                     "select:I, select+:I, pin:I; I a row index, 0 = bottom)", [] (const Args& a)
        {
            // Runs each comma-separated operation in turn on a panel that starts with only the
            // base layer, printing the stack and button states after each one.
            if (a.size() != 1)
                return fail ("layer-stack-ops takes one list of operations, e.g. add,add,select:0,duplicate,delete");

            const auto ops = juce::StringArray::fromTokens (a[0], ",", {});

            if (ops.size() > 200)
                return fail ("at most 200 operations");

            PanelToolScene scene ({});
            auto& panel = *scene.panel;
            // Numbers new layers and increases only when an add is carried out, so names stay
            // consecutive.
            int added = 0;

            for (auto& raw : ops)
            {
                const auto op = raw.trim();
                const auto verb = op.upToFirstOccurrenceOf (":", false, false);
                int index = -1;

                // Row indices are checked against the rows as they are now, so select:2 fails
                // while only two rows exist.
                if (op.contains (":") && (! parseInt (op.fromFirstOccurrenceOf (":", false, false), index)
                                          || index < 0 || index >= (int) panel.rows.size()))
                    return fail ("'" + op + "': no such row");

                if (verb == "add")
                {
                    // Add and delete act only when their buttons are enabled, as a click would; a
                    // disabled button is skipped without error.
                    if (panel.addLayerButton->isEnabled())
                        panel.addLayer (new PanelToolLayer ("Layer " + juce::String (++added)), -1);
                }
                else if (verb == "duplicate")
                {
                    SxPopoverComboBox box ("duplicateLayerPopoverBox", 150, 150, 0);
                    // Duplicate goes through itemChosen with a box named duplicateLayerPopoverBox
                    // and choice 0.
                    panel.itemChosen (&box, 0);
                }
                else if (verb == "delete")
                {
                    if (panel.removeLayerButton->isEnabled())
                        panel.controlChanged (panel.removeLayerButton);
                }
                else if ((verb == "select" || verb == "select+") && index >= 0)
                {
                    // select replaces the selection, while select+ passes true to add to it.
                    panel.selectItem (panel.rows[(size_t) index], verb == "select+", false);
                }
                else if (verb == "pin" && index >= 0)
                {
                    // Rows whose layer is not a PanelToolLayer are left unpinned.
                    if (auto* l = dynamic_cast<PanelToolLayer*> (panel.rows[(size_t) index]->layer))
                        l->pinnedAbove = true;

                    // The panel is updated even when nothing was pinned.
                    panel.update();
                }
                else
                {
                    return fail ("unknown operation '" + op + "'");
                }

                // Runs the message loop for 1 ms, so work posted by the operation can run before
                // the state is printed.
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                scene.settle();
                print ("op", op);
                print ("stack", scene.stack());
                print ("add-enabled", panel.addLayerButton->isEnabled() ? "true" : "false");
                print ("delete-enabled", panel.removeLayerButton->isEnabled() ? "true" : "false");
                // The count is cumulative across operations, since saveUndoState only increments
                // it.
                print ("undo-snapshots", juce::String (scene.toolHost.snapshots));
            }

            return 0;
        });
    }
}
