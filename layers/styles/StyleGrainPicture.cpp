/*
 * Repeats the grain tile across and down into a picture of the output's size, and fills any band
 * of rows with exactly the bytes those rows of the whole picture hold.
 */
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

    repeatGrainTileRows (tile, 0, *picture);
    return picture;
}

void repeatGrainTileRows (const SxImageAlphaByte& tile, int firstRow, SxImageAlphaByte& rows)
{
    if (tile.isNull() || rows.isNull())
        return;

    for (int y = 0; y < rows.height; ++y)
    {
        // Picture row r takes tile row r mod tile height: a 64-row tile, firstRow 100 and y 0 read
        // tile row 36.
        const auto* from = tile.getLinePointer ((firstRow + y) % tile.height);
        auto* to = rows.getLinePointer (y);

        // A row's last copy is cut short: width 100 with a 64-wide tile copies 64 bytes at x 0,
        // then 36 at x 64.
        for (int x = 0; x < rows.width; x += tile.width)
            std::memcpy (to + x, from, (size_t) std::min (tile.width, rows.width - x));
    }
}
