// Empty preset tables for the build tools that run before the real tables exist (the
// preset generator itself among them): they link the libraries whose table lookups
// name these objects, but never install a preset.
#include "resources/AntiquePresets.h"
#include "resources/FadedPresets.h"
#include "resources/PatinellePresets.h"

const SxResourceTableData antiquePresetResourcesData { 0, nullptr, nullptr, nullptr };
const SxResourceTableData fadedPresetResourcesData { 0, nullptr, nullptr, nullptr };
const SxResourceTableData patinellePresetResourcesData { 0, nullptr, nullptr, nullptr };
