#pragma once

#include "core/images/SxImage.h"
#include "filters/SxLevels.h"

#include <vector>

/**
    Levels on colour images and automatic levels. The table itself (black point, white
    point, gamma control, amount) and its alpha-image form live with the filters
    (makeLevelsTable, levelsAlpha).
*/

/** Every pixel of the area (inclusive, truncated; the whole image when null; the part
    outside the image is skipped) whose alpha is not 0 has its red, green and blue put
    through the levels table; alpha and fully transparent pixels stay. */
void levelsRgba (SxImageRgbaBytes& image, int blackPoint, int whitePoint, float gamma,
                 float amount, const SxRect* area);

/** The grey-level counts ((R + G + B) / 3) of the image's non-transparent pixels on a
    100 x 100 nearest-neighbour thumbnail, 256 entries. The counts are scaled to a
    thumbnail of 10000 non-transparent pixels (count x 10000 / non-transparent, truncated),
    so a partly transparent image is judged like an opaque one; an image without
    non-transparent pixels gives all zeros. */
std::vector<int> thumbnailGreyHistogram (const SxImageRgbaBytes& image);

/** levelsRgba with the black and white points taken from thumbnailGreyHistogram (the
    lowest level counting at least 10, less one; the highest counting more than 10, plus
    one) and gamma (white - black) x 0.5 / 255. */
void autoLevelsRgba (SxImageRgbaBytes& image, float amount, const SxRect* area);
