#pragma once

#include "toolkit/base/SxActivityWindow.h"

//==============================================================================
/**
    Writes the document as a project on a worker thread while the interface waits
    behind the busy box "Saving Project...".

    The creator calls runThread and reads getError once it returned; the window is
    then deleted. The worker touches no component.
*/
class SaveProjectActivityWindow  : public ThreadedActivityWindow
{
public:
    /** What writes the project: the main component. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** Any thread; empty on success, otherwise the reason. */
        virtual juce::String writeProject (const juce::File& target) = 0;
    };

    SaveProjectActivityWindow (Host* owner, const juce::File& target);
    ~SaveProjectActivityWindow() override;

    /** The owner's writeProject with the target, when the owner is set. */
    void run() override;

    /** Why the project was not written; empty after a good write. */
    const juce::String& getError() const noexcept     { return error; }

    static constexpr int stopTimeoutMs = 10000;

private:
    Host* appComponent;
    juce::File target;
    juce::String error { "the project was not written" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveProjectActivityWindow)
};
