#pragma once

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerCallbacks.h"
#include "layers/LayerControls.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxUiImages.h"

#include <memory>
#include <vector>

/** A layer host for addon tests: a working image of a chosen size, and a record of
    the tool selections, undo snapshots and repaints the addons asked for. */
struct AddonTestHost  : public LayerCallback
{
    AddonTestHost (int width, int height)  : source (std::make_unique<SxImageRgbaBytes> (width, height)) {}

    SxImageRgbaBytes* getSourceImage() override     { return source.get(); }
    void repaintDocument() override                 { ++repaints; }
    void saveUndoState() override                   { ++undoSnapshots; }
    void toolSelected (SxTool* tool) override       { selections.push_back (tool); }

    std::unique_ptr<SxImageRgbaBytes> source;
    std::vector<SxTool*> selections;
    int repaints = 0;
    int undoSnapshots = 0;
};

/** Points the interface pictures at the embedded art (once per process). */
inline void useEmbeddedPictures()
{
    static const bool done = [] { SxUiImages::useResourceStore(); return true; }();
    juce::ignoreUnused (done);
}

/** Deletes the tools a layer lets go of, as the window's layer controls do. */
struct AddonTestControls  : public LayerControls
{
    AddonTestControls()            { LayerControls::setInstance (this); }
    ~AddonTestControls() override  { LayerControls::setInstance (nullptr); }

    void createTabComponents (Layer&) override {}
    void buildAdjustPage (EffectStyle&) override {}
    void updateControls (Layer&) override {}
    void selectContentNames (EffectStyle&) override {}
    void deleteTabComponents (Layer&) override {}
    bool isToolSelected (const SxTool& tool) override   { return tool.isSelected(); }
    void deleteTool (SxTool* tool) override             { delete tool; }
};

/** A plain layer wired to a test host. */
struct AddonTestLayer
{
    explicit AddonTestLayer (int width = 500, int height = 400)  : host (width, height)
    {
        useEmbeddedPictures();
        layer = std::make_unique<Layer>();
        layer->layerCallback = &host;
    }

    AddonTestControls controls;
    AddonTestHost host;
    std::unique_ptr<Layer> layer;
};
