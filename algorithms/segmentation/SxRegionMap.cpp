/*
 * Turns a label image into a RegionMap and then edits it. buildRegionMap calls
 * buildRegionsFromLabelImage, which rewrites every label pixel to its region key, groups pixel
 * positions by key and passes the rewritten image to buildAdjacency, so the adjacency lists hold
 * the same keys as the regions map. With a palette and a source image, mean colours are taken from
 * the source, snapped to the nearest palette colour, optionally fused per colour and painted into
 * dst. The regions map owns the ColourRegion objects, while ids and neighbours refer to them by
 * key and are kept in step by mergeRegions.
 */
#include "SxRegionMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    // Packs R, G, B into one int, e.g. (1, 2, 3) gives 65536 + 512 + 3 = 66051; the result stays
    // within 0 .. 0xFFFFFF.
    int colourKey (const SxPixel& p) noexcept
    {
        return (int) p.r * 65536 + (int) p.g * 256 + (int) p.b;
    }

    bool inside (const SxImageRgbaBytes& image, const SxRegionPoint& p) noexcept
    {
        return p.x >= 0 && p.y >= 0 && p.x < image.width && p.y < image.height;
    }

    // Erase-remove: drops every copy of value and keeps the rest in order.
    void eraseAll (std::vector<int>& list, int value)
    {
        list.erase (std::remove (list.begin(), list.end(), value), list.end());
    }
}

// Keys are the packed colour plus one, so black maps to 1 and no key is 0.
int regionKeyOf (const SxPixel& p) noexcept
{
    int k = colourKey (p);

    // White is folded onto 0xFEFEFE before the plus one, so the largest key is 0xFFFFFF and still
    // fits in three bytes; white and (254, 254, 254) therefore share the key 0xFEFEFF.
    if (k == 0xFFFFFF)
        k = 0xFEFEFE;

    return k + 1;
}

// The smaller value comes first, e.g. (7, 3) gives (3, 7), so a pair names the same two regions
// whichever way round it was formed.
std::pair<int, int> makeOrderedPair (int a, int b) noexcept
{
    return { std::min (a, b), std::max (a, b) };
}

// The id tie-break keeps equal-sized regions in a fixed order, making this a strict ordering over
// distinct ids.
bool compareRegionSize (const ColourRegion* a, const ColourRegion* b) noexcept
{
    if (a->pixels.size() != b->pixels.size())
        return a->pixels.size() > b->pixels.size();

    return a->id < b->id;
}

bool compareBrightness (const ColourRegion* a, const ColourRegion* b) noexcept
{
    auto brightness = [] (const ColourRegion* r)
    {
        const double red = r->red / 255.0, green = r->green / 255.0, blue = r->blue / 255.0;
        // Weighted root of the squared channels: pure green gives sqrt (0.691), about 0.83, and
        // pure red gives sqrt (0.241), about 0.49, so green ranks brighter.
        return std::sqrt ((float) (0.241 * red * red + 0.691 * green * green + 0.068 * blue * blue));
    };

    return brightness (a) > brightness (b);
}

//==============================================================================
void ColourRegion::getBounds (int* x, int* y, int* width, int* height) const
{
    // Starting the maxima one below the minima makes an empty region give width and height 0;
    // pixels (3, 5) and (7, 2) give x 3, y 2, width 5, height 4.
    int minX = 0, minY = 0, maxX = -1, maxY = -1;

    if (! pixels.empty())
    {
        minX = maxX = pixels.front().x;
        minY = maxY = pixels.front().y;

        for (const auto& p : pixels)
        {
            minX = std::min (minX, p.x);
            maxX = std::max (maxX, p.x);
            minY = std::min (minY, p.y);
            maxY = std::max (maxY, p.y);
        }
    }

    // Any output pointer may be null to skip that value.
    if (x != nullptr)       *x = minX;
    if (y != nullptr)       *y = minY;
    if (width != nullptr)   *width = maxX - minX + 1;
    if (height != nullptr)  *height = maxY - minY + 1;
}

//==============================================================================
RegionMap::RegionMap (SxImageRgbaBytes* dst, SxImageRgbaBytes* src, SxImageRgbaBytes* labels,
                      const std::vector<SxPixel>& palette, bool paint, bool group, int seed)
{
    *this = buildRegionMap (src, labels, dst, palette, paint, group, seed);
}

ColourRegion* RegionMap::findRegion (int id) const
{
    const auto it = regions.find (id);
    return it == regions.end() ? nullptr : it->second.get();
}

std::vector<int> RegionMap::getNeighbours (int id) const
{
    const auto it = neighbours.find (id);
    return it == neighbours.end() ? std::vector<int>() : it->second;
}

// The pointer refers into the neighbours map and stays valid until that id's entry is erased or
// the map is replaced.
std::vector<int>* RegionMap::findNeighbours (int id)
{
    const auto it = neighbours.find (id);
    return it == neighbours.end() ? nullptr : &it->second;
}

// Sorting on every store keeps each list ascending, however callers appended to it.
void RegionMap::setNeighbours (int id, std::vector<int> list)
{
    std::sort (list.begin(), list.end());
    neighbours[id] = std::move (list);
}

void RegionMap::removeNeighbours (int id)
{
    neighbours.erase (id);
}

//==============================================================================
bool buildAdjacency (const SxImageRgbaBytes& labels, RegionMap& map)
{
    // Offsets of the eight neighbours: the row above, then left and right, then the row below.
    static constexpr int dx[8] = { -1, 0, 1, -1, 1, -1, 0, 1 };
    static constexpr int dy[8] = { -1, -1, -1, 0, 0, 1, 1, 1 };
    // std::map nodes never move, so a pointer to one key's list stays valid while other keys are
    // added.
    std::map<int, std::vector<int>> working;
    const int w = labels.width, h = labels.height;

    // -1 is never a colour key, so the first pixel always looks up its list; after that a lookup
    // happens only when the key changes along the scan.
    int lastKey = -1;
    std::vector<int>* list = nullptr;

    for (int y = 0; y < h; ++y)
    {
        const auto* row = labels.getLinePointer (y);

        for (int x = 0; x < w; ++x)
        {
            const int c = colourKey (row[x]);

            if (c != lastKey)
            {
                list = &working[c];
                lastKey = c;
            }

            for (int k = 0; k < 8; ++k)
            {
                const int nx = x + dx[k], ny = y + dy[k];

                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue;

                const int n = colourKey (labels.getLinePointer (ny)[nx]);

                // Each neighbouring key is stored once, whichever of the eight directions finds
                // it.
                if (n != c && std::find (list->begin(), list->end(), n) == list->end())
                    list->push_back (n);
            }
        }
    }

    // Only keys listed in ids get an entry. When called from buildRegionsFromLabelImage, every key
    // seen in the image is in ids, and a region touching no other gets an empty list.
    for (const int id : map.ids)
    {
        const auto it = working.find (id);
        map.setNeighbours (id, it == working.end() ? std::vector<int>() : it->second);
    }

    return true;
}

// Must run before anything reads the label image as keys: each pixel's R, G, B is overwritten with
// its key's three bytes, so black (0, 0, 0) becomes key 1, stored as (0, 0, 1).
bool buildRegionsFromLabelImage (SxImageRgbaBytes& labels, RegionMap& map)
{
    // As in buildAdjacency, the region is looked up only when the key changes; map nodes and the
    // owned regions do not move, so the cached pointer stays valid.
    int lastKey = -1;
    ColourRegion* region = nullptr;

    for (int y = 0; y < labels.height; ++y)
    {
        auto* row = labels.getLinePointer (y);

        for (int x = 0; x < labels.width; ++x)
        {
            const int k = regionKeyOf (row[x]);
            row[x].r = (uint8_t) (k >> 16);
            row[x].g = (uint8_t) (k >> 8);
            row[x].b = (uint8_t) k;

            if (k != lastKey)
            {
                // operator[] creates an empty slot for a new key, which is then filled; an
                // existing slot is reused, so a region collects its pixels from every run in
                // row-major order.
                auto& slot = map.regions[k];

                if (slot == nullptr)
                    slot = std::make_unique<ColourRegion> (k);

                region = slot.get();
                lastKey = k;
            }

            region->addPixel (x, y);
        }
    }

    // Rebuilt from the map, ids lists every key once in ascending order.
    map.ids.clear();

    for (const auto& entry : map.regions)
        map.ids.push_back (entry.first);

    // Adjacency needs the rewritten image, so it runs last.
    return buildAdjacency (labels, map);
}

RegionMap buildRegionMap (SxImageRgbaBytes* src, SxImageRgbaBytes* labels, SxImageRgbaBytes* dst,
                          const std::vector<SxPixel>& palette, bool paint, bool group, int seed)
{
    RegionMap map;

    // With a null label image the map stays empty and every later step finds no ids.
    if (labels != nullptr)
        buildRegionsFromLabelImage (*labels, map);

    if (dst != nullptr)
        dst->clear();

    std::srand ((unsigned) seed);

    // Both a palette and a source are needed; otherwise dst is only cleared and every region keeps
    // colour 0, 0, 0.
    if (! palette.empty() && src != nullptr)
    {
        map.computeMeanColours (*src);
        map.snapToPalette (palette);
        map.applyPalette (dst, palette, paint, group);
    }

    return map;
}

//==============================================================================
void RegionMap::mergeRegions (std::pair<int, int> pair)
{
    // Unknown ids, or a pair naming one region twice, leave the map untouched.
    ColourRegion* a = findRegion (pair.first);
    ColourRegion* b = findRegion (pair.second);

    if (a == nullptr || b == nullptr || a == b)
        return;

    // Only a strictly smaller a swaps, so on equal sizes pair.first, the smaller id, stays the
    // keeper.
    if (a->pixels.size() < b->pixels.size())
        std::swap (a, b);

    const int aId = a->id, bId = b->id;

    // The absorbed pixels follow the keeper's own, in b's order.
    a->pixels.insert (a->pixels.end(), b->pixels.begin(), b->pixels.end());
    b->pixels.clear();

    if (const auto it = std::find (ids.begin(), ids.end(), bId); it != ids.end())
        ids.erase (it);

    // Removes b from the keeper's list; b's own list is still read below before it is removed.
    auto aList = getNeighbours (aId);
    eraseAll (aList, bId);
    setNeighbours (aId, aList);

    // getNeighbours returns a copy, so the setNeighbours calls inside cannot disturb this loop.
    // Each neighbour d of b loses b and, when it did not yet list the keeper, the two are linked
    // both ways: b touching 9, which never touched a, makes 9 list a and a list 9.
    for (const int d : getNeighbours (bId))
    {
        if (d == aId)
            continue;

        auto dList = getNeighbours (d);
        eraseAll (dList, bId);

        if (std::find (dList.begin(), dList.end(), aId) == dList.end())
        {
            dList.push_back (aId);
            auto keeperList = getNeighbours (aId);
            keeperList.push_back (d);
            setNeighbours (aId, std::move (keeperList));
        }

        setNeighbours (d, std::move (dList));
    }

    // b's list is dropped only after all its neighbours have been moved over to the keeper.
    removeNeighbours (bId);

    if (! b->firstValues.empty())
        a->firstValues.insert (a->firstValues.end(), b->firstValues.begin(), b->firstValues.end());

    if (! b->secondValues.empty())
        a->secondValues.insert (a->secondValues.end(), b->secondValues.begin(), b->secondValues.end());

    // Erasing the slot destroys b, so any pointer to it obtained from findRegion is no longer
    // valid.
    regions.erase (bId);
}

// Uniform means every pixel has the colour of the region's first pixel in image; a region without
// pixels, or with its first pixel outside the image, never counts.
bool RegionMap::isRegionUniform (const SxImageRgbaBytes& image, int id) const
{
    const auto* region = findRegion (id);

    if (region == nullptr || region->pixels.empty() || ! inside (image, region->pixels.front()))
        return false;

    const auto first = region->pixels.front();
    return allPixelsHaveColour (image, colourKey (image.getPixel (first.x, first.y)), region->pixels);
}

// Tests b's pixels against a's first-pixel colour without checking a itself, which
// mergeUniformRegions covers by passing only uniform regions as a.
bool RegionMap::hasSameUniformColour (const SxImageRgbaBytes& image, const ColourRegion* a, int idB) const
{
    const auto* b = findRegion (idB);

    if (b == nullptr || a == nullptr || a->pixels.empty() || ! inside (image, a->pixels.front()))
        return false;

    const auto first = a->pixels.front();
    return allPixelsHaveColour (image, colourKey (image.getPixel (first.x, first.y)), b->pixels);
}

// A point outside the image makes the result false; an empty list gives true.
bool allPixelsHaveColour (const SxImageRgbaBytes& image, int key, const std::vector<SxRegionPoint>& points)
{
    for (const auto& p : points)
        if (! inside (image, p) || colourKey (image.getPixel (p.x, p.y)) != key)
            return false;

    return true;
}

void RegionMap::mergeUniformRegions (const SxImageRgbaBytes& image)
{
    // Candidates are gathered first because merging erases from ids while the loop runs.
    std::vector<int> candidates;

    for (const int id : ids)
        if (isRegionUniform (image, id))
            candidates.push_back (id);

    for (const int a : candidates)
    {
        // A candidate absorbed by an earlier, larger neighbour is gone and is skipped.
        if (findRegion (a) == nullptr)
            continue;

        // The copy taken here does not see neighbours that a gains from a merge, so those are not
        // tested in this pass; a neighbour already merged away fails findRegion and is refused by
        // hasSameUniformColour.
        for (const int b : getNeighbours (a))
        {
            if (hasSameUniformColour (image, findRegion (a), b))
                mergeRegions (makeOrderedPair (a, b));

            // a is absorbed when b was larger, and its remaining neighbours then belong to b's
            // region.
            if (findRegion (a) == nullptr)
                break;
        }
    }
}

void RegionMap::sortIdsBySize()
{
    std::sort (ids.begin(), ids.end(), [this] (int a, int b)
    {
        const auto* ra = findRegion (a);
        const auto* rb = findRegion (b);

        // Ids without a region sort after all live ones; two such ids compare equal.
        if (ra == nullptr || rb == nullptr)
            return ra != nullptr && rb == nullptr;

        return compareRegionSize (ra, rb);
    });
}

void RegionMap::computeMeanColours (const SxImageRgbaBytes& image)
{
    for (const int id : ids)
    {
        auto* region = findRegion (id);

        if (region == nullptr || region->pixels.empty())
            continue;

        // Sums in double and divides as float, so red values 10 and 11 give 10.5; a region without
        // pixels keeps its previous colour.
        double r = 0.0, g = 0.0, b = 0.0;

        for (const auto& p : region->pixels)
        {
            const auto pixel = image.getPixel (p.x, p.y);
            r += pixel.r;
            g += pixel.g;
            b += pixel.b;
        }

        const auto n = (float) region->pixels.size();
        region->red = (float) r / n;
        region->green = (float) g / n;
        region->blue = (float) b / n;
    }
}

void RegionMap::snapToPalette (const std::vector<SxPixel>& palette)
{
    for (const int id : ids)
    {
        auto* region = findRegion (id);

        if (region == nullptr)
            continue;

        // Larger than the largest possible distance, sqrt (3) x 255, about 441.7, so any palette
        // entry beats it; the strict < keeps the first of equally near entries.
        float best = 65535.0f;
        SxPixel chosen { 0, 0, 0, 0 };

        for (const auto& entry : palette)
        {
            const float dr = (float) entry.r - region->red;
            const float dg = (float) entry.g - region->green;
            const float db = (float) entry.b - region->blue;
            const float d = std::sqrt (dr * dr + dg * dg + db * db);

            if (d < best)
            {
                best = d;
                chosen = entry;
            }
        }

        region->red = chosen.r;
        region->green = chosen.g;
        region->blue = chosen.b;
    }
}

void RegionMap::applyPalette (SxImageRgbaBytes* dst, const std::vector<SxPixel>& palette, bool paint, bool group)
{
    if (group)
    {
        std::map<int, std::unique_ptr<ColourRegion>> fusedRegions;
        std::vector<int> fusedIds;

        for (const auto& entry : palette)
        {
            ColourRegion* fused = nullptr;

            // Regions are visited in ascending key order, so a fused region takes the smallest key
            // of its colour, and the others' pixels follow in key order.
            for (const auto& [key, region] : regions)
            {
                // After snapToPalette each region's colour equals some entry's bytes exactly; a
                // region matching no entry is not carried into the fused map.
                if (region->red != (float) entry.r || region->green != (float) entry.g || region->blue != (float) entry.b)
                    continue;

                // The pixels are copied, leaving the old region intact until regions is replaced.
                if (fused == nullptr)
                {
                    auto made = std::make_unique<ColourRegion> (region->id);
                    made->red = entry.r;
                    made->green = entry.g;
                    made->blue = entry.b;
                    made->pixels = region->pixels;
                    fused = made.get();

                    // A palette listing one colour twice fuses it once.
                    if (fusedRegions.count (made->id) != 0)
                        break;

                    fusedIds.push_back (made->id);
                    fusedRegions[made->id] = std::move (made);
                }
                else
                {
                    fused->pixels.insert (fused->pixels.end(), region->pixels.begin(), region->pixels.end());
                }
            }
        }

        // Replacing regions destroys the old ColourRegion objects, while neighbours still holds
        // the old keys.
        regions = std::move (fusedRegions);
        ids = std::move (fusedIds);
    }

    if (paint && dst != nullptr)
    {
        for (const int id : ids)
            if (const auto* region = findRegion (id))
            {
                // The float colour is truncated through int to a byte; after snapping it is
                // already a whole number.
                const SxPixel colour { 255, (uint8_t) (int) region->red, (uint8_t) (int) region->green, (uint8_t) (int) region->blue };

                for (const auto& p : region->pixels)
                    if (inside (*dst, p))
                        dst->getLinePointer (p.y)[p.x] = colour;
            }
    }
}
