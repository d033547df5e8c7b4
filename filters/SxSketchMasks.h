#pragma once

#include "core/images/SxImage.h"

/**
    Masks drawn from an image's local contrast: the pencil sketch (the source divided by
    its blur, then levels).
*/

/** Each byte is trunc (255 x min (1, source / blur)) with the blur from fastBlurAlpha at
    the radius (0 where both are 0, 255 where only the blur is), then levelsAlpha with
    black 120, white 255, gamma contrast x 0.5 - 0.1 and amount 1. Source and destination
    may be the same image; a destination of another size is left alone. */
void pencilSketchAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float contrast);
