/*
 * Maps each preset kind to its folder name and resolves it inside the host's data folder.
 */
#include "SxPresetFolders.h"
#include "SxAppHost.h"

namespace SxPresetFolders
{
    juce::String name (Kind kind)
    {
        return kind == Kind::layer ? "Layer_Presets" : "EffectPresets";
    }

    juce::File folder (Kind kind)
    {
        return SxAppHost::applicationDataFolder().getChildFile (name (kind));
    }
}
