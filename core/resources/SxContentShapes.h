#pragma once

#include <juce_core/juce_core.h>

/**
    Content pictures drawn in more than one shape. A picture that is stretched whole
    over a render (an old border) shows the stretch in its edges and corners unless it
    was drawn in about the render's shape, so besides the picture in its own group the
    archive may hold the same picture, under the same name, drawn in other shapes: each
    shape in a group of its own, named after the first group with the shape appended
    ("Patinelle_OldBorders_16x9").

    The first group keeps exactly its names and order, so whatever counts, lists or
    chooses by position (randomisation, image lists, thumbnails) is unchanged; only
    the picture decoded for a render is chosen by the render's shape.
*/
struct SxContentShape
{
    int across, down;           ///< the shape's aspect, across : down
    const char* suffix;         ///< appended to the first group's name
};

/** The shapes drawn besides the first group's own square pictures, narrowest first:
    the shapes most photographs come in. Every shape costs the archive a picture per
    name, so narrower shapes (9:16) take the nearest of these (2:3, stretched 1.19
    times), which still reads as drawn for it. */
constexpr SxContentShape sxContentShapes[] =
{
    { 2, 3, "_2x3" }, { 3, 2, "_3x2" }, { 16, 9, "_16x9" }
};

/** The group to decode name from for a render of width x height: the shape group
    nearest the render's aspect (by the ratio of the two aspects, the first group
    counting as square), when that group holds the name; otherwise group itself. A
    render without a size (0 x 0) takes the first group. */
juce::String contentGroupForShape (const juce::String& group, const juce::String& name, int width, int height);
