#pragma once

#include "core/images/SxImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

/**
    Regions of a label image (an image in which every region of a segmentation is painted
    in a colour of its own): one region per colour with its pixels and a colour, the list
    of region ids and the adjacency between regions, and the operations that merge,
    order, colour and paint them.

    A region's id is its key: k = R x 65536 + G x 256 + B, 0xFFFFFF taken as 0xFEFEFE, plus
    one; keys lie in 1 .. 0xFFFFFF.
*/

/** One pixel position of a region. */
struct SxRegionPoint
{
    int x, y;
};

struct ColourRegion
{
    ColourRegion() = default;
    explicit ColourRegion (int regionId) : id (regionId) {}

    void addPixel (int x, int y)                         { pixels.push_back ({ x, y }); }

    /** The bounding box of the pixels; a region without pixels gives 0, 0, 0, 0. */
    void getBounds (int* x, int* y, int* width, int* height) const;

    float red = 0.0f, green = 0.0f, blue = 0.0f;   ///< mean or palette colour, once set
    int id = 0;
    std::vector<SxRegionPoint> pixels;
    /** Carried along: a merge appends the absorbed region's entries to the keeper's. */
    std::vector<uint32_t> firstValues, secondValues;
    /** Null in every region made here; released with the region when present. */
    std::unique_ptr<std::map<int, std::vector<uint32_t>>> subTable;

    JUCE_DECLARE_NON_COPYABLE (ColourRegion)
};

class RegionMap
{
public:
    RegionMap() = default;

    /** Builds the map as buildRegionMap does (and paints dst when asked). */
    RegionMap (SxImageRgbaBytes* dst, SxImageRgbaBytes* src, SxImageRgbaBytes* labels,
               const std::vector<SxPixel>& palette, bool paint, bool group, int seed);

    RegionMap (RegionMap&&) = default;
    RegionMap& operator= (RegionMap&&) = default;

    ColourRegion* findRegion (int id) const;

    /** Merges two adjacent regions given as makeOrderedPair gives them: the larger region
        (on equal sizes the smaller id) keeps its id and takes the other's pixels. */
    void mergeRegions (std::pair<int, int> ids);

    /** Merges every uniformly coloured region (in the image) with its neighbours of the
        same uniform colour. */
    void mergeUniformRegions (const SxImageRgbaBytes& image);

    bool isRegionUniform (const SxImageRgbaBytes& image, int id) const;
    bool hasSameUniformColour (const SxImageRgbaBytes& image, const ColourRegion* a, int idB) const;

    /** Largest first; equal sizes by ascending id. */
    void sortIdsBySize();

    /** Each region's colour becomes the mean R, G, B of the image at its pixels. */
    void computeMeanColours (const SxImageRgbaBytes& image);

    /** Each region's colour becomes its nearest palette colour (the first of equally near
        ones); black with an empty palette. */
    void snapToPalette (const std::vector<SxPixel>& palette);

    /** group: fuses the regions of each palette colour into one (the neighbour table is
        left describing the regions before fusing); paint: paints every region's colour at
        alpha 255 into dst. */
    void applyPalette (SxImageRgbaBytes* dst, const std::vector<SxPixel>& palette, bool paint, bool group);

    /** A copy of the id's neighbour list (empty when the id has no entry). */
    std::vector<int> getNeighbours (int id) const;
    /** The id's stored neighbour list, or null. */
    std::vector<int>* findNeighbours (int id);
    /** Stores the list, sorted ascending, under the id. */
    void setNeighbours (int id, std::vector<int> list);
    void removeNeighbours (int id);

    /** The regions by key; the map owns them. Iterated in ascending key order. */
    std::map<int, std::unique_ptr<ColourRegion>> regions;
    /** The live region keys in processing order. */
    std::vector<int> ids;
    /** For every key, the distinct keys of the regions adjacent to it, sorted ascending. */
    std::map<int, std::vector<int>> neighbours;

private:
    JUCE_DECLARE_NON_COPYABLE (RegionMap)
};

/** The region key of a label-image pixel. */
int regionKeyOf (const SxPixel& p) noexcept;

/** Builds the regions of the label image (whose pixels are rewritten to hold their keys
    as colours), clears dst to transparent black and seeds `srand` with seed; with a
    non-empty palette, computes the mean colours from src, snaps them to the palette and
    applies it. The three images must have the same size; dst and src may be null when the
    palette is empty. */
RegionMap buildRegionMap (SxImageRgbaBytes* src, SxImageRgbaBytes* labels, SxImageRgbaBytes* dst,
                          const std::vector<SxPixel>& palette, bool paint, bool group, int seed);

/** Fills the map's regions and ids from the label image, then its adjacency. Always true. */
bool buildRegionsFromLabelImage (SxImageRgbaBytes& labels, RegionMap& map);

/** The eight-neighbour adjacency of the keys the label image holds. Always true. */
bool buildAdjacency (const SxImageRgbaBytes& labels, RegionMap& map);

/** True when every listed point's R x 65536 + G x 256 + B in the image equals key. */
bool allPixelsHaveColour (const SxImageRgbaBytes& image, int key, const std::vector<SxRegionPoint>& points);

std::pair<int, int> makeOrderedPair (int a, int b) noexcept;

/** Larger region first; equal sizes by ascending id. */
bool compareRegionSize (const ColourRegion* a, const ColourRegion* b) noexcept;

/** True when a is brighter than b: sqrt (0.241 r^2 + 0.691 g^2 + 0.068 b^2) of the
    colour scaled to 0..1. */
bool compareBrightness (const ColourRegion* a, const ColourRegion* b) noexcept;
