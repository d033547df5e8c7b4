#pragma once

#include "toolkit/base/SxControlCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxComponent;

//==============================================================================
/**
    Mix-in of every widget that shows values of a model it is bound to.

    Containers find these among their children by dynamic type and call update() to
    reload them, for example after an undo or a preset changed the model.
*/
class SxUpdateComponent
{
public:
    virtual ~SxUpdateComponent() = default;

    /** Reloads the widget from the values it is bound to, without sending change
        notifications. Does nothing by default. */
    virtual void update() {}
};

//==============================================================================
/**
    Told when an input overlay closes because the user clicked outside it.
*/
class SxModelInputCallback
{
public:
    virtual ~SxModelInputCallback() = default;

    /** The overlay that closed. Does nothing by default. */
    virtual void modelInputClosed (SxComponent* component);
};

//==============================================================================
/**
    Base of the toolkit's widgets: a framework component with the update and
    input-closed mix-ins.

    It owns its children: the destructor deletes every child still attached, also
    those added by other code. So a child that must outlive its parent, or that its
    owner deletes itself (a member object, a child held by a smart pointer), has to be
    taken out of the parent before the parent's destructor runs; a subclass that adds
    such children removes them at the start of its own destructor.

    As an overlay (made modal through SxToolkitHost::enterModalOverlay) it hears of a
    mouse release outside itself through mouseUpWhenModal(), which tells the close
    listener when one is set; leaving the modal state is the subclass's business.
*/
class SxComponent  : public juce::Component,
                     public SxUpdateComponent,
                     public SxModelInputCallback
{
public:
    /** The name is also what owners compare in their controlChanged handlers; a
        component that layout expressions refer to needs a component ID as well. */
    explicit SxComponent (const juce::String& name);

    /** Deletes all children, then the component. */
    ~SxComponent() override;

    /** Who is told when the user releases the mouse outside this modal component
        (not owned; null for nobody, the default). */
    void setCloseListener (SxModelInputCallback* listener) noexcept    { closeListener = listener; }
    SxModelInputCallback* getCloseListener() const noexcept            { return closeListener; }

    /** Tells the close listener, if any. The component stays modal. */
    void mouseUpWhenModal() override;

    /** Does nothing. */
    void update() override;

private:
    SxModelInputCallback* closeListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxComponent)
};

//==============================================================================
/**
    A component whose update() reaches every widget below it, at any depth.
*/
class SxUIComponent  : public SxComponent
{
public:
    explicit SxUIComponent (const juce::String& name);

    /** Calls update() on every SxUpdateComponent among the descendants, in the order
        of getAllDescendants(). A descendant deleted by an earlier update is skipped. */
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxUIComponent)
};

//==============================================================================
/** Appends every descendant of root to result: first root's direct children from the
    front-most to the back-most, then, in that same order, each child's descendants by
    the same rule. A null root appends nothing. */
void getAllDescendants (juce::Component* root, juce::Array<juce::Component*>& result);
