/*
 * Holds the registered host in an atomic pointer and sends the static queries to it, or to a
 * fallback when none is set; the fallback overrides only the name, so its content name and data
 * folder follow from that name.
 */
#include "SxAppHost.h"

#include <juce_events/juce_events.h>
#include <atomic>

namespace
{
    std::atomic<SxAppHost*> registeredHost { nullptr };

    /** The answers when no main component is registered. */
    struct FallbackHost : SxAppHost
    {
        juce::String getApplicationName() const override
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                return app->getApplicationName();

            return "Ostrelle";
        }
    };

    // Reads the pointer on each call, so unregistering switches to the fallback at once.
    const SxAppHost& current()
    {
        static FallbackHost fallback;

        if (auto* h = registeredHost.load())
            return *h;

        return fallback;
    }
}

void SxAppHost::setInstance (SxAppHost* host) noexcept      { registeredHost = host; }
SxAppHost* SxAppHost::getInstance() noexcept                { return registeredHost.load(); }
juce::String SxAppHost::applicationName()                   { return current().getApplicationName(); }
juce::String SxAppHost::contentName()                       { return current().getContentName(); }
juce::File SxAppHost::applicationDataFolder()               { return current().getApplicationDataFolder(); }
