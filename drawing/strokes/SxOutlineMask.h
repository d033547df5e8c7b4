#pragma once

#include "core/images/SxImage.h"

/**
    The outline mask the hatching generator follows. It belongs with the further image
    algorithms' edge masks; the drawing library keeps this private copy of the one form
    it uses (no dark-area fill, polarity kept) so that it does not depend on that
    library.
*/
namespace sxdrawing
{
    /** dst = Sobel magnitude (|Gx| + |Gy|, clamped to 255) of src; the border pixels 0.
        Both masks have the same size. */
    void sobelEdgesAlpha (const SxImageAlphaByte& src, SxImageAlphaByte& dst);

    /** Median of radius int ((detail x 9 + 3) x scale) into dst, copied back into src;
        Sobel edges of src into dst with every non-zero value times 5 x strength (clamped);
        brightness 0 / contrast min (strength x 0.1 + 0.85, 1); then a smooth blur of
        radius scale x 1.75. src ends holding its median-filtered version. */
    void outlineEdgesAlpha (SxImageAlphaByte& src, SxImageAlphaByte& dst, float strength,
                            float detail, float scale);
}
