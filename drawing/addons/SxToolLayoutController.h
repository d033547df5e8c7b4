#pragma once

#include "toolkit/base/SxComponent.h"

#include <memory>
#include <vector>

class SxTool;
class SxImageButton;
class LayerCallback;

//==============================================================================
/** One tool of a tool strip: the tool, its options component and the three pictures
    of its button. */
class SxToolLayoutComponent
{
public:
    SxToolLayoutComponent (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                           const juce::Image& downImage, juce::Component* optionsComponent, SxTool* tool);

    /** Deletes the options component. */
    virtual ~SxToolLayoutComponent();

    SxTool* tool = nullptr;                                 ///< not owned
    juce::Component* optionsComponent = nullptr;            ///< owned
    juce::String name;
    bool isCurrent = false;
    juce::Image normalImage, overImage, downImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolLayoutComponent)
};

//==============================================================================
/**
    A horizontal tool strip: one image button per tool, a thin divider and beside it
    the options of the current tool, the whole group centred in the controller.

    A click on a tool's button makes that tool current, or on the current tool
    switches it off and on again; the host hears of it through toolSelected. The
    owner adds its tools, then calls buildLayout; a second buildLayout replaces the
    whole strip.
*/
class SxToolLayoutController  : public SxComponent,
                                public juce::Button::Listener
{
public:
    SxToolLayoutController();
    ~SxToolLayoutController() override;

    /** Takes ownership of the entry. */
    virtual void addEntry (SxToolLayoutComponent* entry);
    /** A new entry with the tool's current pictures (register tools while they are not
        selected: a selected tool shows its pressed picture in every state). */
    virtual void addTool (const juce::String& name, juce::Component* optionsComponent, SxTool* tool);
    virtual void toggleCurrentTool();
    /** Makes the entry current; does nothing before buildLayout. */
    virtual void selectEntry (SxToolLayoutComponent* entry);
    virtual void buildLayout();

    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override       {}

    /** Told of every tool selection (not owned). */
    LayerCallback* host = nullptr;

    const std::vector<SxToolLayoutComponent*>& getEntries() const noexcept   { return entries; }
    const std::vector<SxImageButton*>& getToolButtons() const noexcept       { return toolButtons; }
    SxToolLayoutComponent* getCurrentEntry() const noexcept                  { return currentEntry; }
    SxComponent* getInsideComponent() const noexcept                         { return insideComponent; }
    SxComponent* getCurrentToolComponent() const noexcept                    { return currentToolComponent; }

private:
    std::vector<SxToolLayoutComponent*> entries;
    std::vector<SxImageButton*> toolButtons;
    SxToolLayoutComponent* currentEntry = nullptr;
    SxComponent* insideComponent = nullptr;
    SxComponent* currentToolComponent = nullptr;

    int indexOf (const SxToolLayoutComponent* entry) const;
    SxImageButton* buttonOf (const SxToolLayoutComponent* entry) const;
    void tellHost (SxTool* tool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolLayoutController)
};
