#include "SxImageComponent.h"

SxImageComponent::SxImageComponent (juce::String name)
{
    setName (name);
}

SxImageComponent::~SxImageComponent()
{
    deleteAllChildren();
}

void SxImageComponent::update() {}
