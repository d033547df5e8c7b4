#pragma once

#include "ShellTestSupport.h"

#include "shell/GenericAppComponent.h"
#include "toolkit/base/SxUiImages.h"

#include <memory>

/** A main component of type C in a window on the virtual desktop, built and started as
    the application starts it, with the effect panel slid in. stop() then start() in the
    same home is a restart. */
template <typename C>
struct StartedWindow
{
    explicit StartedWindow (DesktopWindow& w) : window (w)      { start(); }
    ~StartedWindow()                                            { stop(); }

    void start()
    {
        SxUiImages::useResourceStore();
        component = std::make_unique<C>();
        component->initialise();
        component->buildUI();
        window.addAndMakeVisible (*component);
        component->setBounds (window.getLocalBounds());
        component->initialiseComplete();

        pumpMessagesUntil ([this]
        {
            auto* panel = component->findChildWithID ("effectControlComponent");
            return panel != nullptr && panel->getX() == component->getWidth() - 256
                     && ! component->getWindowLayout().isEffectPanelSliding()
                     && ! component->isTimerRunning (GenericAppComponent::initialiseCompleteTimer)
                     && ! component->isTimerRunning (GenericAppComponent::showEffectPanelTimer);
        }, 5000);
    }

    void stop()
    {
        if (component != nullptr)
            window.removeChildComponent (component.get());

        component.reset();
        pumpPendingMessages();
    }

    C* operator->() const noexcept      { return component.get(); }
    C& operator*() const noexcept       { return *component; }

    DesktopWindow& window;
    std::unique_ptr<C> component;
};
