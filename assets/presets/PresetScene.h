#pragma once

#include <juce_graphics/juce_graphics.h>

namespace presets
{
    /** The generated photographs: each is drawn pixel by pixel from fixed numbers with
        what makes a picture read as a photograph (light falling off across the frame,
        haze with distance, textures at several scales, soft focus behind a subject,
        lens vignetting and a fine sensor noise). */
    enum class SceneKind
    {
        meadow,     ///< landscape: sky with clouds, hills in haze, a field, a figure on a path, a tree
        beach,      ///< bright sand and sea under a pale sky, two figures
        dusk,       ///< low sun over water, silhouettes, deep shadows
        portrait,   ///< head and shoulders against soft foliage (upright frames)
        interior,   ///< a room lit by one window: dark corners, wood, a vase of flowers
        painting    ///< a framed oil painting on a wall
    };

    /** Every kind, in order, with a file-name word for each. */
    constexpr SceneKind allSceneKinds[] = { SceneKind::meadow, SceneKind::beach, SceneKind::dusk,
                                            SceneKind::portrait, SceneKind::interior, SceneKind::painting };
    const char* sceneName (SceneKind kind);

    /** An opaque picture of the kind at the size; the same pixels on every run. */
    juce::Image drawScene (SceneKind kind, int width, int height);

    /** The picture under every preview: the meadow, size x size. */
    juce::Image drawPresetScene (int size);
}
