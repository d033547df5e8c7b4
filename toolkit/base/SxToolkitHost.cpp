/*
 * Keeps one registered host in a file-level pointer. The static helpers forward to it and do
 * nothing while no host is registered.
 */
#include "SxToolkitHost.h"

namespace
{
    SxToolkitHost* registeredHost = nullptr;
}

void SxToolkitHost::setInstance (SxToolkitHost* host) noexcept     { registeredHost = host; }
SxToolkitHost* SxToolkitHost::getInstance() noexcept               { return registeredHost; }

juce::Component* SxToolkitHost::mainComponent() noexcept
{
    return registeredHost != nullptr ? registeredHost->getMainComponent() : nullptr;
}

void SxToolkitHost::enterOverlay (juce::Component* component, bool alertSound)
{
    if (registeredHost != nullptr)
        registeredHost->enterModalOverlay (component, alertSound);
}

void SxToolkitHost::exitOverlay (juce::Component* component)
{
    if (registeredHost != nullptr)
        registeredHost->exitModalOverlay (component);
}

void SxToolkitHost::deleteLater (juce::Component* component)
{
    // The safe pointer turns null if the component is deleted before the queued call runs, and
    // deleting null does nothing.
    juce::Component::SafePointer<juce::Component> safe (component);
    juce::MessageManager::callAsync ([safe] { delete safe.getComponent(); });
}
