/*
 * Keeps the registered PresetBrowserHost in one file-scope pointer and answers the static helpers
 * from it. Each helper falls back to null, false or an empty list while nothing is registered.
 * writeSetting writes through the host's settings file and then asks that same host to save it.
 */
#include "PresetBrowserHost.h"

namespace
{
    // Not owned; setInstance overwrites it, and null unregisters.
    PresetBrowserHost* registeredHost = nullptr;
}

void PresetBrowserHost::setInstance (PresetBrowserHost* host) noexcept   { registeredHost = host; }
PresetBrowserHost* PresetBrowserHost::getInstance() noexcept             { return registeredHost; }

juce::PropertiesFile* PresetBrowserHost::settings()         { return registeredHost != nullptr ? registeredHost->getPresetSettings() : nullptr; }
bool PresetBrowserHost::sourceImage()                       { return registeredHost != nullptr && registeredHost->hasSourceImage(); }
bool PresetBrowserHost::documentImage()                     { return registeredHost != nullptr && registeredHost->hasDocumentImage(); }
Layer* PresetBrowserHost::effectLayer()                     { return registeredHost != nullptr ? registeredHost->getEffectLayer() : nullptr; }
bool PresetBrowserHost::layerMode()                         { return registeredHost != nullptr && registeredHost->isLayerMode(); }
bool PresetBrowserHost::hostKind (int kind)                 { return registeredHost != nullptr && registeredHost->isHost (kind); }

std::vector<Layer*> PresetBrowserHost::currentGroupEffects()
{
    if (registeredHost == nullptr)
        return {};

    return registeredHost->getCurrentGroupEffects();
}

void PresetBrowserHost::writeSetting (const juce::String& key, const juce::var& value)
{
    // With no host or no settings file the value is dropped silently.
    if (auto* s = settings())
    {
        s->setValue (key, value);
        // A host is registered here, because settings() returns non-null only through a registered
        // host.
        registeredHost->savePresetSettings();
    }
}
