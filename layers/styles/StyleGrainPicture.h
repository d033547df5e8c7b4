#pragma once

#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"

/**
    The grain picture a W x H render is grained with. The archive's grain is a tile of
    film grain that repeats without a seam; stretched whole onto the photograph (as the
    styles resize their grain) its grains would grow with the photograph's size and
    follow its shape, blocky and drawn out on a large wide photograph. Instead the tile
    is repeated into a picture of the output's own size, so the resize leaves every
    grain as the tile holds it, about one pixel, whatever the size and shape. It costs a
    byte a pixel of the output, and the resize becomes a copy.
*/
SxRetained<SxImageAlphaByte> grainPictureForOutput (const SxImageAlphaByte& tile, int width, int height);

/** Rows [firstRow, firstRow + rows.height) of that picture (the tile repeated across the
    rows' width), made into rows. */
void repeatGrainTileRows (const SxImageAlphaByte& tile, int firstRow, SxImageAlphaByte& rows);
