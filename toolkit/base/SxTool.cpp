#include "SxTool.h"

SxTool::SxTool (const juce::String& name)  : juce::Component (name) {}

SxTool::~SxTool() = default;

void SxTool::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;

    // A copy, so a callback may remove itself while being told.
    const auto callbacks = toolCallbacks;

    for (auto* c : callbacks)
        c->toolSelectionChanged (this, shouldBeSelected);
}

void SxTool::addToolCallback (SxToolCallback* callback)
{
    if (callback != nullptr)
        toolCallbacks.addIfNotAlreadyThere (callback);
}

void SxTool::removeToolCallback (SxToolCallback* callback)
{
    toolCallbacks.removeAllInstancesOf (callback);
}
