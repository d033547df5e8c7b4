#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class SxTool;

//==============================================================================
/**
    Told by a tool whenever its selected state is set.

    Never deleted through this interface, hence the protected destructor.
*/
class SxToolCallback
{
public:
    /** Nothing calls it; kept for owners that listen to tool gestures. */
    virtual void toolEvent() {}

    /** The tool's selected state was set (also when it did not change). */
    virtual void toolSelectionChanged (SxTool* tool, bool selected)   { juce::ignoreUnused (tool, selected); }

protected:
    ~SxToolCallback() = default;
};

//==============================================================================
/**
    A document tool (pan, brush, ...): a button the user picks, of which one at a time
    is the selected one. Layers own the tools they add and ask them whether they are
    the selected tool before making one current.

    This holds only what layers need of a tool; the tool buttons of the application
    derive from it.
*/
class SxTool  : public juce::Component
{
public:
    explicit SxTool (const juce::String& name = {});
    ~SxTool() override;

    /** Whether this is the selected tool. */
    virtual bool isSelected() const                  { return selected; }

    /** Sets the selected state and tells every tool callback. */
    virtual void setSelected (bool shouldBeSelected);

    /** Sets the document view's cursor for this tool. Does nothing by default. */
    virtual void refreshCursor() {}

    /** The panel of this tool's options that the tool tab shows beside the tool
        buttons, or null. Not owned by the tool tab. */
    virtual juce::Component* getOptionPanel()        { return optionPanel; }

    /** Sets the option panel (not owned). */
    void setOptionPanel (juce::Component* panel)     { optionPanel = panel; }

    /** Adds a callback told on every setSelected (not owned; added once). */
    void addToolCallback (SxToolCallback* callback);
    void removeToolCallback (SxToolCallback* callback);

private:
    bool selected = false;
    juce::Component* optionPanel = nullptr;
    juce::Array<SxToolCallback*> toolCallbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTool)
};
