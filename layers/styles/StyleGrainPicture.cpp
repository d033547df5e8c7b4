#include "StyleGrainPicture.h"

#include <algorithm>
#include <cstring>

SxRetained<SxImageAlphaByte> grainPictureForOutput (const SxImageAlphaByte& tile, int width, int height)
{
    if (tile.isNull() || width <= 0 || height <= 0)
        return {};

    const int w = width, h = height;
    auto picture = SxRetained<SxImageAlphaByte>::adopt (new SxImageAlphaByte (w, h));

    if (picture->isNull())
        return {};

    for (int y = 0; y < h; ++y)
    {
        const auto* from = tile.getLinePointer (y % tile.height);
        auto* to = picture->getLinePointer (y);

        for (int x = 0; x < w; x += tile.width)
            std::memcpy (to + x, from, (size_t) std::min (tile.width, w - x));
    }

    return picture;
}
