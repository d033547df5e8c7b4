/*
 * Keeps one registered host in a file-local pointer and routes the panels' settings reads, writes,
 * saves and link opening through it. Each static helper checks the pointer, and then the host's
 * settings file. When either is null, it falls back to the caller's default, to doing nothing, or
 * to the platform launcher.
 */
#include "SxPanelHost.h"

#include "platform/SxUrlLauncher.h"

namespace
{
    // Not owned; only setInstance changes it, and every static helper below reads it.
    SxPanelHost* panelHostInstance = nullptr;
}

void SxPanelHost::saveUserSettings()
{
    if (auto* settings = getUserSettings())
        settings->save();
}

void SxPanelHost::openURL (const juce::String& url)
{
    SxUrlLauncher::openURL (url);
}

void SxPanelHost::setInstance (SxPanelHost* host) noexcept    { panelHostInstance = host; }
SxPanelHost* SxPanelHost::getInstance() noexcept              { return panelHostInstance; }

int SxPanelHost::getIntSetting (const juce::String& key, int defaultValue)
{
    // Two checks in order: with no registered host, or with a host whose getUserSettings returns
    // null, the caller's default comes back unchanged.
    auto* settings = panelHostInstance != nullptr ? panelHostInstance->getUserSettings() : nullptr;
    return settings != nullptr ? settings->getIntValue (key, defaultValue) : defaultValue;
}

bool SxPanelHost::getBoolSetting (const juce::String& key, bool defaultValue)
{
    auto* settings = panelHostInstance != nullptr ? panelHostInstance->getUserSettings() : nullptr;
    return settings != nullptr ? settings->getBoolValue (key, defaultValue) : defaultValue;
}

juce::String SxPanelHost::getStringSetting (const juce::String& key, const juce::String& defaultValue)
{
    auto* settings = panelHostInstance != nullptr ? panelHostInstance->getUserSettings() : nullptr;
    return settings != nullptr ? settings->getValue (key, defaultValue) : defaultValue;
}

void SxPanelHost::setSetting (const juce::String& key, const juce::var& value)
{
    if (auto* settings = panelHostInstance != nullptr ? panelHostInstance->getUserSettings() : nullptr)
        settings->setValue (key, value);
}

void SxPanelHost::saveSettings()
{
    if (panelHostInstance != nullptr)
        panelHostInstance->saveUserSettings();
}

void SxPanelHost::openLink (const juce::String& url)
{
    if (panelHostInstance != nullptr)
        panelHostInstance->openURL (url);
    else
        SxUrlLauncher::openURL (url);
}
