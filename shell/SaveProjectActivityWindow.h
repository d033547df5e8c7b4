#pragma once

#include "toolkit/base/SxActivityWindow.h"

class GenericAppComponent;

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
    SaveProjectActivityWindow (GenericAppComponent* owner, const juce::File& target);
    ~SaveProjectActivityWindow() override;

    /** GenericAppComponent::writeProject with the target, when the component is set. */
    void run() override;

    /** Why the project was not written; empty after a good write. */
    const juce::String& getError() const noexcept     { return error; }

    static constexpr int stopTimeoutMs = 10000;

private:
    GenericAppComponent* appComponent;
    juce::File target;
    juce::String error { "the project was not written" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveProjectActivityWindow)
};
