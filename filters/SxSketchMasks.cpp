/*
 * Builds the pencil-sketch mask by dividing each source byte by its own blur and then stretching
 * the quotient with levels.
 */
#include "SxSketchMasks.h"

#include "SxBlur.h"
#include "SxLevels.h"

void pencilSketchAlpha (const SxImageAlphaByte& source, SxImageAlphaByte& destination, float radius, float contrast)
{
    if (source.isNull() || destination.width != source.width || destination.height != source.height)
        return;

    // Both the division and the blur read these copies, so the destination may be the source image
    // itself.
    const SxImageAlphaByte original (source);
    SxImageAlphaByte blur (original);
    fastBlurAlpha (original, blur, radius);

    const size_t count = (size_t) source.width * (size_t) source.height;

    for (size_t i = 0; i < count; ++i)
    {
        const int s = original.data[i], b = blur.data[i];

        if (b == 0)
            destination.data[i] = s == 0 ? 0 : 255;
        else
            destination.data[i] = (uint8_t) (255.0f * std::min (1.0f, (float) s / (float) b));
    }

    levelsAlpha (destination, 120, 255, contrast * 0.5f - 0.1f, 1.0f, nullptr);
}
