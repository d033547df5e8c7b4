#include "SxMainTabComponent.h"

SxMainTabComponent::SxMainTabComponent (bool fullWidth, bool isScrollablePage)
    : SxComponent ({}), scrollable (isScrollablePage)
{
    // A page always lays out its rows at the panel's own width.
    juce::ignoreUnused (fullWidth);
}

SxMainTabComponent::~SxMainTabComponent() = default;

void SxMainTabComponent::setName (const juce::String& newName)
{
    title = newName;
    SxComponent::setName (newName);
}

void SxMainTabComponent::addItem (juce::Component* item)
{
    if (item == nullptr)
        return;

    if (dynamic_cast<SxUpdateComponent*> (item) != nullptr)
        updateItems.add (item);

    addAndMakeVisible (item);
}

void SxMainTabComponent::update()
{
    for (auto& item : updateItems)
        if (auto* u = dynamic_cast<SxUpdateComponent*> (item.getComponent()))
            u->update();
}
