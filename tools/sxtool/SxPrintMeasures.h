#pragma once

#include "assets/presets/StructureSimilarity.h"
#include "core/images/SxImage.h"

#include <vector>

/**
    Measures of an aged print that print-check reports besides its tones: where the
    frame lies, how large and how round the grain is, how much a border's sides change
    with the photograph's shape, and how much of the photograph's structure survives.
*/
namespace sxtool::printmeasures
{
    /** One byte per pixel of a W x H print, 1 where the photograph shows inside the
        frame: the border picture (when given) opaque there as the render lays it, and
        not within 3 % of the edge. */
    std::vector<uint8_t> insideFrame (const SxImageRgbaBytes* border, int width, int height);

    /** The grain's structure in pixels across and down, from the half-height width of
        the autocorrelation of the lightness's fine detail (what a 7 x 7 mean leaves) in
        a window at the middle: about 1 for grain of independent pixels. */
    struct GrainShape
    {
        double across = 0, down = 0;

        double size() const noexcept    { return std::max (across, down); }
        double aspect() const noexcept  { return std::min (across, down) > 0 ? std::max (across, down) / std::min (across, down) : 0.0; }
    };

    GrainShape grainShape (const SxImageRgbaBytes& image);

    /** Thickness of the border's frame on the left divided by that on top, for the
        border laid on a W x H print: its transparent run inwards from the edge along
        the middle rows and columns (medians). 0 when the border has no frame there. */
    double borderSideRatio (const SxImageRgbaBytes& border, int width, int height);
}
