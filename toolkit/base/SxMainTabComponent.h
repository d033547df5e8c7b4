#pragma once

#include "SxComponent.h"
#include "SxTool.h"

class SxMainTabComponent;

//==============================================================================
/**
    Owner interface of a tab page: told when the tab host makes the page the selected one.
*/
class SxMainTabComponentCallback
{
public:
    virtual ~SxMainTabComponentCallback() = default;

    /** The page became the selected one. Does nothing by default. */
    virtual void tabSelected (SxMainTabComponent* page)   { juce::ignoreUnused (page); }
};

//==============================================================================
/**
    One page of a layer's adjustment panel. A layer makes its pages, the tab host
    shows one at a time.

    The page owns its children (they are deleted with it) and remembers the rows
    added through addItem that show bound values, so that update() reloads them.
    Its name is also its title.
*/
class SxMainTabComponent  : public SxComponent,
                            public SxToolCallback,
                            public SxControlChangedCallback
{
public:
    /** Pages are never laid out at full width, whatever fullWidth says; scrollable
        pages scroll their rows vertically. */
    SxMainTabComponent (bool fullWidth, bool scrollable);
    ~SxMainTabComponent() override;

    /** The component name and the page title both become newName. */
    void setName (const juce::String& newName) override;

    const juce::String& getTitle() const noexcept     { return title; }
    bool isScrollable() const noexcept                { return scrollable; }

    /** Adds a row as a visible child (owned); a row showing bound values is reloaded by update(). */
    virtual void addItem (juce::Component* item);

    /** Reloads every remembered row, in the order they were added. */
    void update() override;

    /** Told when the tab host selects this page (not owned; null for nobody). */
    SxMainTabComponentCallback* callback = nullptr;

    /** The main component, which the layer that makes the page sets; not owned. */
    juce::Component* owner = nullptr;

private:
    juce::String title;
    bool scrollable = false;
    juce::Array<juce::Component::SafePointer<juce::Component>> updateItems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMainTabComponent)
};
