#include "SxContentShapes.h"

#include "SxContentArchive.h"

#include <algorithm>
#include <cmath>

juce::String contentGroupForShape (const juce::String& group, const juce::String& name, int width, int height)
{
    if (width <= 0 || height <= 0 || name.isEmpty())
        return group;

    // Stretching a picture of aspect a over a render of aspect r distorts it by r / a
    // (or a / r): the nearest shape is the one of the smallest log distance.
    const double wanted = std::log ((double) width / (double) height);
    const SxContentShape* nearest = nullptr;
    double best = std::abs (wanted);        // the first group's square pictures

    for (const auto& shape : sxContentShapes)
    {
        const double distance = std::abs (wanted - std::log ((double) shape.across / (double) shape.down));

        if (distance < best)
        {
            best = distance;
            nearest = &shape;
        }
    }

    if (nearest == nullptr)
        return group;

    const auto shaped = group + nearest->suffix;
    const auto names = getContentImageNames (shaped, false);
    const auto wantedName = stripContentNameExtension (name);

    return std::find (names.begin(), names.end(), wantedName) != names.end() ? shaped : group;
}
