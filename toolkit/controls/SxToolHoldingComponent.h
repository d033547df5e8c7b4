#pragma once

#include "toolkit/base/SxComponent.h"

class SxImageComponent;

//==============================================================================
/**
    A captioned strip holding one or two small tool components on a divider image:
    one tool near the left, two at about 38 % and 61 % of the divider.

    The tools become children of the divider and are deleted with it. Built with no
    first tool the component stays empty (no bounds, no children), even when a
    second tool is given.
*/
class SxToolHoldingComponent  : public SxComponent
{
public:
    SxToolHoldingComponent (juce::String name, juce::String labelText, juce::Component* firstTool,
                            juce::Component* secondTool);

    /** A hook for holders that must react when their tools change; empty here. */
    virtual void toolsChanged();

    const std::vector<juce::Component*>& getTools() const noexcept   { return tools; }
    SxImageComponent* getDivider() const noexcept                    { return divider; }

private:
    std::vector<juce::Component*> tools;
    SxImageComponent* divider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolHoldingComponent)
};
