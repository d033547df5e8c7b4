// Empty preset tables for the preset generator, which links the layers (whose table
// lookups name these objects) before the real tables exist; it never installs a preset.
#include "resources/AntiquePresets.h"
#include "resources/FadedPresets.h"
#include "resources/PatinellePresets.h"

const SxResourceTableData antiquePresetResourcesData { 0, nullptr, nullptr, nullptr };
const SxResourceTableData fadedPresetResourcesData { 0, nullptr, nullptr, nullptr };
const SxResourceTableData patinellePresetResourcesData { 0, nullptr, nullptr, nullptr };
