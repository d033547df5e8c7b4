/*
 * Base widgets of the toolkit. SxComponent owns its children and passes a modal mouse release to
 * its close listener. SxUIComponent reloads every bound widget below it by walking the list from
 * getAllDescendants.
 */
#include "SxComponent.h"

void SxModelInputCallback::modelInputClosed (SxComponent*) {}

//==============================================================================
SxComponent::SxComponent (const juce::String& name)
{
    setName (name);
}

SxComponent::~SxComponent()
{
    // This deletes every attached child, including those added by other code.
    deleteAllChildren();
}

void SxComponent::mouseUpWhenModal()
{
    if (closeListener != nullptr)
        closeListener->modelInputClosed (this);
}

void SxComponent::update() {}

//==============================================================================
SxUIComponent::SxUIComponent (const juce::String& name)
    : SxComponent (name)
{
}

void SxUIComponent::update()
{
    juce::Array<juce::Component*> descendants;
    getAllDescendants (this, descendants);

    // An update may rebuild parts of the tree, so each entry is checked before use.
    juce::Array<juce::Component::SafePointer<juce::Component>> watched;
    watched.ensureStorageAllocated (descendants.size());

    for (auto* c : descendants)
        watched.add (c);

    // A descendant deleted by an earlier update leaves a null SafePointer, so the dynamic_cast
    // gives null and it is skipped.
    for (auto& c : watched)
        if (auto* updatable = dynamic_cast<SxUpdateComponent*> (c.getComponent()))
            updatable->update();
}

//==============================================================================
void getAllDescendants (juce::Component* root, juce::Array<juce::Component*>& result)
{
    if (root == nullptr)
        return;

    const int numChildren = root->getNumChildComponents();

    // The highest index is the front-most child, so counting down lists children from front to
    // back.
    for (int i = numChildren; --i >= 0;)
        result.add (root->getChildComponent (i));

    for (int i = numChildren; --i >= 0;)
        getAllDescendants (root->getChildComponent (i), result);
}
