#pragma once

#include "core/images/SxImage.h"

#include <vector>

/**
    Mask geometry: filling a closed polygon into a mask with a scan-line edge list, and
    finding the connected bright regions of a mask (labels, bounding boxes, seed points).

    Positions connect to their left, right, upper and lower neighbours. Boxes are
    inclusive (left, top, right, bottom); seeds are the first position of each region in
    row order.
*/

//==============================================================================
/**
    One 16-bit region label per position of a mask, row by row; 0 means unlabelled.
    A size that cannot be held leaves the buffer empty (no labels, width and height 0).
*/
class LabelBuffer
{
public:
    /** All labels 0. */
    LabelBuffer (int width, int height);

    bool isNull() const noexcept                      { return labels.empty(); }
    int16_t* getLinePointer (int y) noexcept          { return labels.data() + (size_t) y * (size_t) width; }
    int16_t getLabel (int x, int y) const noexcept    { return labels[(size_t) y * (size_t) width + (size_t) x]; }

    /** Every label back to 0. */
    void clear() noexcept;

    std::vector<int16_t> labels;
    int width = 0;
    int height = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelBuffer)
};

//==============================================================================
/** Fills the polygon's interior into the mask: on each scan line the columns strictly
    between a pair of edge crossings, on the rows from the smallest y up to but not
    including the largest. An open polygon is first closed in place (its first point
    appended). The byte is trunc (value x 255) for values up to 1, else trunc (value),
    limited to 0..255. A coordinate beyond +-100000 fills nothing. */
void fillPolygonAlpha (SxImageAlphaByte& mask, std::vector<SxPoint>& points, float value);

/** Scan-line fill of the region around (x, y) of positions whose mask value is at least
    the threshold and whose label is 0, giving them the label. bounds becomes the box of
    the filled positions and the start position. Labels of another size change nothing. */
void labelRegion (const SxImageAlphaByte& mask, LabelBuffer& labels, int threshold,
                  SxRect& bounds, int x, int y, int16_t label);

/** As labelRegion, marking a second mask instead: a position qualifies while its mark is
    0, and is marked w + 1 (255 when w is 255) with
    w = trunc ((value - threshold) / (255 - threshold) x 255), so every mark is at least 1.
    Marks of another size change nothing. */
void fillRegionGraded (const SxImageAlphaByte& mask, SxImageAlphaByte& marks, int threshold,
                       SxRect& bounds, int x, int y);

/** Appends a box and a seed per bright region (separate) or one box around every bright
    position (not separate; no seed) found in the area (the whole mask when null, clipped
    to it). Regions are labelled 1, 2, ... in row order, at most 1000 boxes in rects.
    labels may be null; labels of another size than the mask change nothing. */
void findRegions (const SxImageAlphaByte& mask, LabelBuffer* labels, std::vector<SxRect>& rects,
                  std::vector<SxPoint>& seeds, uint8_t threshold, bool separate, const SxRect* area);

/** Makes the mask a clean two-level mask of at most maxRegions regions (median-smoothing
    it once when it has more). False, with the mask unchanged, when it still has more or
    has none. */
bool simplifyMaskRegions (SxImageAlphaByte& mask, int maxRegions);
