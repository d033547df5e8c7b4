#pragma once

#include "SxImage.h"

#include <vector>

/**
    Draws a frame of nine stretched pieces around the area of the destination.

    The pieces are, in order: top-left corner, top edge, top-right corner, left edge,
    centre, right edge, bottom-left corner, bottom edge, bottom-right corner. The
    centre may be null; a list without nine entries, or with any other piece null,
    draws nothing. Corners keep their own size times the scale; the edges stretch
    between the corners and the centre fills what is left. Every piece is resampled
    bilinearly (type 1) over its whole extent into its rectangle, whose coordinates
    are truncated to integers.
*/
void drawNinePatchFrame (SxImageRgbaBytes& destination, const std::vector<const SxImageRgbaBytes*>& pieces,
                         float scale, const SxRect& area);
