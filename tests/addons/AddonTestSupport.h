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

/** Points 4 apart along a row, starting at x0. */
inline std::vector<SxPoint> lineAcross (float y, int count, float x0 = 10.0f)
{
    std::vector<SxPoint> points;

    for (int i = 0; i < count; ++i)
        points.push_back ({ x0 + 4.0f * (float) i, y });

    return points;
}

/** Hands a point-list addon a line as its tool would: a segment per point, then the
    whole line. */
template <typename Addon, typename Tool>
void drawLine (Addon& addon, Tool* tool, const std::vector<SxPoint>& points)
{
    for (size_t i = 0; i < points.size(); ++i)
        addon.paintLineSegment (tool, points[i], points[i == 0 ? 0 : i - 1], tool->getBrush(), tool->isErasing());

    addon.brushLineFinished (tool, points);
}

inline juce::int64 maskSum (const SxImageAlphaByte& m)
{
    juce::int64 sum = 0;

    for (size_t i = 0; i < (size_t) m.width * (size_t) m.height; ++i)
        sum += m.data[i];

    return sum;
}
