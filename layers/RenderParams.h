#pragma once

#include "core/geometry/SxGeometry.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

//==============================================================================
/**
    What one render hands up the layer stack. A plain value: it owns none of the
    images it points to.

    The manager passes one record by reference from the bottom layer to the top, so
    what a layer changes in it (the base layer sets the mask and clips the dirty area)
    is what the layers above it see.
*/
struct RenderParams
{
    /** 1.0 at rest; the host's preview scale for a preview render. */
    float scale = 1.0f;

    /** The result of the layer below: the image a layer works on and whose size its output takes. */
    SxImageRgbaBytes* inputImage = nullptr;

    /** The result of the base layer (index 0). */
    SxImageRgbaBytes* baseImage = nullptr;

    /** The mask that the base image layer puts in. */
    SxImageAlphaByte* mask = nullptr;

    /** True while the stack renders at full size for saving. */
    bool fullSize = false;

    /** The flag the host passed for a region request. */
    bool regionFlag = false;

    /** True only for preset-thumbnail renders. */
    bool thumbnail = false;

    /** The area to render, inclusive edges; the empty sentinel means "not set yet". */
    SxRect dirtyArea;
};
