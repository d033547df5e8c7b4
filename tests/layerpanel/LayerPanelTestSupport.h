/*
 * Test fixtures for the layer panel: fake host and delegate objects that count or record what a
 * LayerController asks of them, a stack editor that logs each edit before letting LayerStackEditor
 * make it, and PanelScene, which wires them all together. FakePanelHost and RecordingStackEditor
 * install themselves as the process-wide instance in their constructors and clear it in their
 * destructors, so a test should keep at most one of each alive. PanelScene builds a base layer
 * plus named layers in a LayerManager, gives every layer the fake host as its callback, puts a
 * 256-wide LayerController into a desktop window and waits for every animation to end. Tests then
 * send mouse events through the window and compare stack names, row names, counters and the
 * editor's log.
 */
#pragma once

#include <gtest/gtest.h>

#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerStackEditor.h"
#include "layers/SubLayer.h"
#include "toolkit/OverlayTestSupport.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxUiImages.h"
#include "core/images/SxImage.h"

/** A layer with a name; pinned above the base when asked. */
class NamedLayer  : public Layer
{
public:
    // The name is assigned in the body because it is a member of Layer; pin only decides what
    // isPinnedAboveBase reports.
    explicit NamedLayer (juce::String layerName, bool pin = false) : pinnedAbove (pin)  { name = layerName; }

    // Makes a fresh layer with an empty name and no pin; neither this layer's name nor its
    // pinnedAbove is carried into the new instance.
    Layer* createInstance() const override              { return new NamedLayer ({}, false); }
    bool isPinnedAboveBase() const override             { return pinnedAbove; }
    // Every NamedLayer reports the same effect name, which is also the first item
    // RecordingDelegate puts into the style combo box.
    juce::String getEffectName() const override         { return "Test Style"; }

    // Public, so a test can pin or unpin a layer after it is built.
    bool pinnedAbove;
};

/** A sub-layer that counts its change reports. */
class CountingSubLayer  : public SubLayer
{
public:
    Layer* createInstance() const override              { return new CountingSubLayer(); }
    // Counts first and then forwards, so the base class still handles each change report.
    void subLayerChanged() override                     { ++changes; SubLayer::subLayerChanged(); }
    int changes = 0;
};

/** The main component's side: a photograph or none, undo snapshots, render requests. */
struct FakePanelHost  : LayerPanelHost, LayerCallback, LayerManagerCallback
{
    // Registered for the host's whole lifetime; the destructor sets the instance back to null so
    // nothing reaches a destroyed host through it.
    FakePanelHost()                                     { LayerPanelHost::setInstance (this); }
    ~FakePanelHost() override                           { LayerPanelHost::setInstance (nullptr); }

    // The same object answers as the layers' LayerCallback, so undo snapshots and render requests
    // from layers land in the counters below.
    LayerCallback* getLayerCallback() override          { return this; }
    void resetLayers() override                         { ++resets; }
    void saveLayersAsDefaults() override                { ++defaultsSaved; }
    bool usesStartupLayerSettings() const override      { return startupSettings; }
    void suppressNextRenderOverlay() override           { ++overlaySuppressions; }

    // With hasPhoto false the panel sees no source image; otherwise it gets the 8 by 8 member
    // photo.
    SxImageRgbaBytes* getSourceImage() override         { return hasPhoto ? &photo : nullptr; }
    void saveUndoState() override                       { ++undoSnapshots; }
    // Both arguments are ignored; only the number of requests is kept.
    void requestRender (bool, const SxRect*) override   { ++renderRequests; }

    SxImageRgbaBytes photo { 8, 8 };
    bool hasPhoto = true, startupSettings = false;
    // Counters start at zero and only grow, so tests compare values taken before and after an
    // action.
    int resets = 0, defaultsSaved = 0, overlaySuppressions = 0, undoSnapshots = 0, renderRequests = 0;
};

/** The panel's delegate: records what the panel asks. */
struct RecordingDelegate  : LayerControllerDelegate, LayerChangedDelegate
{
    void buildLayerPanel (Layer* layer) override                  { panels.push_back (layer); }
    // Two fixed items; the first matches NamedLayer's effect name.
    void addLayerItems (SxPopoverComboBox* box) override          { box->addItem ("Test Style"); box->addItem ("Other"); }
    // Records the chosen index, then, once a controller is wired in, adds a new layer named
    // "Added" through it, so picking a style really grows the stack.
    void addLayerFromGroup (SxPopoverComboBox*, int index) override
    {
        chosenStyles.push_back (index);

        // Null until PanelScene sets it; until then only the index is recorded.
        if (controller != nullptr)
            controller->addLayer (new NamedLayer ("Added"), -1);
    }
    void showSaveLayerPresetDialog() override                     { ++presetDialogs; }
    void selectedLayerChanged (Layer* layer) override             { told.push_back (layer); }

    LayerController* controller = nullptr;
    // panels holds each layer the panel asked to build a page for, told each layer reported as
    // newly selected, both in call order.
    std::vector<Layer*> panels, told;
    std::vector<int> chosenStyles;
    int presetDialogs = 0;
};

/** A document's stack editor, registered while it lives: logs every edit the panel
    asks for (then makes it as the stack's own operations do) and every closed step. */
struct RecordingStackEditor  : LayerStackEditor
{
    RecordingStackEditor()                              { LayerStackEditor::setInstance (this); }
    ~RecordingStackEditor() override                    { LayerStackEditor::setInstance (nullptr); }

    // Each override below logs first and then calls the base operation, so the stack changes
    // exactly as it would without the recorder while the log keeps the requested order.
    void removeLayer (LayerManager& stack, Layer* layer) override
    {
        log.add ("remove " + layer->getDisplayName());
        LayerStackEditor::removeLayer (stack, layer);
    }

    void insertLayer (LayerManager& stack, Layer* layer, bool aboveSelected) override
    {
        log.add ((aboveSelected ? "insert above " : "insert on top ") + layer->getDisplayName());
        LayerStackEditor::insertLayer (stack, layer, aboveSelected);
    }

    Layer* duplicateLayer (LayerManager& stack, const Layer& original, int stackIndex) override
    {
        log.add ("duplicate " + original.getDisplayName() + " to " + juce::String (stackIndex));
        return LayerStackEditor::duplicateLayer (stack, original, stackIndex);
    }

    void moveLayers (LayerManager& stack, const std::vector<Layer*>& order) override
    {
        log.add ("move");
        LayerStackEditor::moveLayers (stack, order);
    }

    // Logged after the base call and only when it returned a layer, so a "pinned" entry appears
    // only when a pinned layer was actually moved.
    Layer* keepPinnedLayerLowest (LayerManager& stack) override
    {
        auto* moved = LayerStackEditor::keepPinnedLayerLowest (stack);

        if (moved != nullptr)
            log.add ("pinned " + moved->getDisplayName());

        return moved;
    }

    void insertSubLayer (Layer& owner, Layer* subLayer, int index) override
    {
        log.add ("insert sub-layer into " + owner.getDisplayName() + " at " + juce::String (index));
        LayerStackEditor::insertSubLayer (owner, subLayer, index);
    }

    void removeSubLayer (Layer& owner, Layer* subLayer) override
    {
        log.add ("remove sub-layer of " + owner.getDisplayName());
        LayerStackEditor::removeSubLayer (owner, subLayer);
    }

    void moveSubLayer (Layer& owner, Layer* subLayer, Layer* before) override
    {
        // A null before is logged as " last"; otherwise the layer's name field is used, not its
        // display name.
        log.add ("move sub-layer of " + owner.getDisplayName() + (before != nullptr ? " before " + before->name : juce::String (" last")));
        LayerStackEditor::moveSubLayer (owner, subLayer, before);
    }

    // Only logs "step"; the base recordStep is not called.
    void recordStep (LayerManager&) override            { log.add ("step"); }

    juce::StringArray log;
};

/** A panel on the virtual desktop over a stack of named layers (names bottom first). */
struct PanelScene
{
    // Steps run in dependency order: the manager gets its callback and layers first, then the
    // window and toolkit host, then the panel with its delegate and stack.
    explicit PanelScene (const juce::StringArray& names, int panelHeight = 400)
        : toolkit (nullptr)
    {
        SxUiImages::useResourceStore();
        manager.callback = &host;
        // The base layer sits at index 0; stackNames skips it.
        manager.addLayer (new Layer());    // the base

        for (auto& n : names)
            manager.addLayer (new NamedLayer (n, n.startsWith ("Pinned")));

        // Every layer, the base included, reports to the fake host.
        for (auto* l : manager.getLayers())
            l->layerCallback = &host;

        window = std::make_unique<DesktopWindow> (300, panelHeight);
        toolkit.mainComponent = window.get();
        toolkit.mainWindow = window.get();
        panel = std::make_unique<LayerController>();
        panel->delegate = &delegate;
        panel->layerManager = &manager;
        // Each reset question is counted and answered at once with resetAnswer.
        panel->confirmReset = [this] (std::function<void (bool)> answer) { ++resetQuestions; answer (resetAnswer); };
        // Lets addLayerFromGroup add layers through this panel.
        delegate.controller = panel.get();
        panel->addLayerChangedListener (&delegate);
        window->addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 256, panelHeight);
        // update builds the rows; settle then waits so every test starts with no animation
        // running.
        panel->update();
        settle();
    }

    ~PanelScene()
    {
        // Panel first, then window, then layers, so the panel is gone before the layers it shows
        // are removed.
        panel.reset();
        window.reset();
        manager.removeLayers (true, true);
    }

    /** Lets every row animation end. */
    void settle()
    {
        // Waits first for the panel's own animation and its rows fade-in timer, then for every
        // row's animation and fade-in timer while re-checking the panel's animator; each wait
        // gives up after 5000.
        pumpMessagesUntil ([this] { return ! panel->animator.isAnimating() && ! panel->isTimerRunning (LayerController::rowsFadeInTimer); }, 5000);
        pumpMessagesUntil ([this]
        {
            for (auto* row : panel->rows)
                if (row->animator.isAnimating() || row->isTimerRunning (LayerItem::fadeInTimer))
                    return false;

            return ! panel->animator.isAnimating();
        }, 5000);
    }

    /** The stack's layer names above the base, bottom first. */
    juce::StringArray stackNames() const
    {
        juce::StringArray result;
        const auto layers = manager.getLayers();

        // Starts at 1 to skip the base: base, "A", "B" gives {"A", "B"}.
        for (size_t i = 1; i < layers.size(); ++i)
            result.add (layers[i]->getDisplayName());

        return result;
    }

    /** The row names shown, top first. */
    juce::StringArray rowNamesTopFirst() const
    {
        juce::StringArray result;

        // Rows are kept bottom first, so walking them in reverse lists the top row first.
        for (auto it = panel->rows.rbegin(); it != panel->rows.rend(); ++it)
            result.add ((*it)->layer->getDisplayName());

        return result;
    }

    Layer* layerNamed (const juce::String& n) const
    {
        // Returns the first layer whose name field equals n, or null; it compares name, not
        // getDisplayName.
        for (auto* l : manager.getLayers())
            if (l->name == n)
                return l;

        return nullptr;
    }

    /** A point of a row (in the window), relative to the row's top-left corner. */
    juce::Point<int> pointIn (LayerItem* row, juce::Point<int> offset) const
    {
        return window->getLocalPoint (row, offset);
    }

    void sendWithMods (juce::Point<int> p, juce::ModifierKeys mods, int afterMs = 10)
    {
        // Advances the shared event clock before each event so timestamps keep increasing; afterMs
        // is the gap from the previous event.
        MouseDriver::nextTime() += afterMs;
        window->peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), mods,
                                         juce::MouseInputSource::defaultPressure,
                                         juce::MouseInputSource::defaultOrientation, MouseDriver::nextTime());
    }

    /** A control-click (command on this platform) at a point. */
    void ctrlClick (juce::Point<int> p)
    {
        // Events take the keys from the framework's current modifiers, which the
        // window system would set.
        const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
        // Sends a move 1000 after the previous event, a press with the left button and a release,
        // all with control held; currentModifiers is cleared afterwards so later events carry no
        // stray keys, and pending messages are dispatched so the panel's reaction has run before
        // the caller checks.
        juce::ModifierKeys::currentModifiers = ctrl;
        sendWithMods (p, ctrl, 1000);
        sendWithMods (p, ctrl.withFlags (juce::ModifierKeys::leftButtonModifier));
        sendWithMods (p, ctrl);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        pumpPendingMessages();
    }

    // Declared in construction order, so the toolkit host and fake host exist before the manager
    // and panel that use them and are destroyed after them.
    FakeToolkitHost toolkit;
    FakePanelHost host;
    RecordingDelegate delegate;
    LayerManager manager;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<LayerController> panel;
    // Counts confirmReset calls; resetAnswer is what each one answers.
    int resetQuestions = 0;
    bool resetAnswer = false;
};
