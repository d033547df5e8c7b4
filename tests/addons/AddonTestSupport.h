#pragma once

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerCallbacks.h"
#include "drawing/addons/SxAddonToolControls.h"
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

/** A plain layer wired to a test host. */
struct AddonTestLayer
{
    explicit AddonTestLayer (int width = 500, int height = 400)  : host (width, height)
    {
        useEmbeddedPictures();
        layer = std::make_unique<Layer>();
        layer->layerCallback = &host;
    }

    SxAddonToolControls controls;
    AddonTestHost host;
    std::unique_ptr<Layer> layer;
};
