#pragma once

#include <juce_core/juce_core.h>

/**
    The folders presets are kept in, inside the application's data folder. Every reader
    and writer of presets (the layers, the preset browser, the special-folder list and
    the tool) takes the names from here.
*/
namespace SxPresetFolders
{
    enum class Kind
    {
        effect,     ///< one folder per style (and per category), ".pre" files
        layer       ///< layer presets, ".prel" files
    };

    /** The folder's own name: "EffectPresets" or "Layer_Presets". */
    juce::String name (Kind kind);

    /** The folder in the running application's data folder (SxAppHost). */
    juce::File folder (Kind kind);
}
