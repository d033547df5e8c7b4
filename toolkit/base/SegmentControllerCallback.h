#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Owner interface of a segment control: told when the user picks another segment.

    Never deleted through this interface, hence the protected destructor.
*/
class SegmentControllerCallback
{
public:
    /** The segment at index of controller became the selected one. Does nothing by default. */
    virtual void segmentChanged (int index, juce::Component* controller)   { juce::ignoreUnused (index, controller); }

protected:
    ~SegmentControllerCallback() = default;
};
