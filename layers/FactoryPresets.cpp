#include "FactoryPresets.h"

#include "styles/EffectStyle.h"

#include "resources/AntiquePresets.h"
#include "resources/FadedPresets.h"
#include "resources/PatinellePresets.h"

SX_RESOURCE_TABLE_LOOKUPS (AntiquePresetResources, antiquePresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (FadedPresetResources, fadedPresetResourcesData)
SX_RESOURCE_TABLE_LOOKUPS (PatinellePresetResources, patinellePresetResourcesData)

const SxResourceTableData* getFactoryPresetTable (const Layer& style)
{
    if (auto* effect = dynamic_cast<const EffectStyle*> (&style))
    {
        switch (effect->getStyleKind())
        {
            case EffectStyleKind::antique:    return &AntiquePresetResources::getTable();
            case EffectStyleKind::faded:      return &FadedPresetResources::getTable();
            case EffectStyleKind::patinelle:  return &PatinellePresetResources::getTable();
        }
    }

    return nullptr;
}

FactoryPresetInstall installFactoryPresets (Layer& style)
{
    FactoryPresetInstall result;
    const auto* table = getFactoryPresetTable (style);

    if (table == nullptr)
        return result;

    for (int i = 0; i < table->numEntries; ++i)
    {
        const juce::String name (table->names[i]);
        const int size = table->sizes[i];
        const auto existing = style.getPresetFolder().getChildFile (name);

        // A file already there under a factory name is the factory file (then there is
        // nothing to write) or the user's own: a user's preset is never replaced.
        if (size >= 0 && existing.existsAsFile())
        {
            juce::MemoryBlock bytes;
            const bool same = existing.getSize() == (juce::int64) size
                               && existing.loadFileAsData (bytes) && bytes.matches (table->data[i], (size_t) size);

            if (! same)
                ++result.userFilesKept;

            continue;
        }

        if (size >= 0 && style.installPresetFile (name, table->data[i], (size_t) size))
        {
            ++result.filesWritten;
        }
        else if (! result.failed)
        {
            result.failed = true;
            result.error = "cannot write \"" + name + "\" into " + style.getPresetFolder().getFullPathName();
        }
    }

    return result;
}

FactoryPresetInstall installFactoryPresetsAtStartUp (Layer& style, int lastRunVersion, int runningVersion)
{
    const bool reinstall = lastRunVersion < factoryPresetsVersion && lastRunVersion < runningVersion;

    if (! style.hasUserPresets() || reinstall)
        return installFactoryPresets (style);

    return {};
}

juce::StringArray splitLegacyPresetText (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    return lines;
}

//==============================================================================
void EffectStyle::installFactoryPresets()
{
    factoryPresetError = ::installFactoryPresets (*this).error;
}
