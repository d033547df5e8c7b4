#include "SxMaskUnion.h"

#include "core/images/SxImage.h"

#include <algorithm>

void unionAlphaMasks (SxImageAlphaByte& a, const SxImageAlphaByte& b, const SxRect* area)
{
    if (a.isNull() || b.isNull())
        return;

    int x0 = 0, y0 = 0, x1 = a.width - 1, y1 = a.height - 1;

    if (area != nullptr)
    {
        x0 = (int) area->left;
        y0 = (int) area->top;
        x1 = (int) area->right;
        y1 = (int) area->bottom;
    }

    // b is addressed with its own row width; an area it does not cover is cut to what
    // both images hold instead of reading past the end of either buffer.
    x0 = std::max (x0, 0);
    y0 = std::max (y0, 0);
    x1 = std::min ({ x1, a.width - 1, b.width - 1 });
    y1 = std::min ({ y1, a.height - 1, b.height - 1 });

    for (int y = y0; y <= y1; ++y)
    {
        auto* dst = a.getLinePointer (y);
        const auto* src = b.getLinePointer (y);

        for (int x = x0; x <= x1; ++x)
            dst[x] = (uint8_t) (dst[x] + ((255 - dst[x]) * src[x]) / 255);
    }
}
