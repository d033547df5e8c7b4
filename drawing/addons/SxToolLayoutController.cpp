/*
 * Builds and drives a horizontal tool strip. The controller keeps each entry in `entries` and,
 * after `buildLayout`, one button per entry in `toolButtons` at the same index; each button is
 * named by that index so a click can find its entry. `buildLayout` makes the inside component with
 * the button row, a divider and `currentToolComponent`, which holds the current entry's options.
 * `selectEntry` and `toggleCurrentTool` restyle buttons through `showStripLook`, swap the options
 * shown and tell the host, so entries must be added and the layout built before selection does
 * anything.
 */
#include "SxToolLayoutController.h"

#include "layers/LayerCallbacks.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    void showStripLook (SxImageButton& button, const SxToolLayoutComponent& entry, bool selected)
    {
        const auto none = juce::Colours::transparentBlack;
        // Selected: the pressed picture is shown at rest.
        const auto& normal = selected ? entry.downImage : entry.normalImage;
        const auto& down = selected ? entry.normalImage : entry.downImage;
        // The normal and pressed pictures swap when selected, so a selected tool looks pressed at
        // rest and shows its normal picture while held down.
        button.setImages (false, true, true, normal, 0.9f, none, entry.overImage, 1.0f, none, down, 1.0f, none, 0.0f);
    }
}

//==============================================================================
SxToolLayoutComponent::SxToolLayoutComponent (const juce::String& entryName, const juce::Image& normal,
                                              const juce::Image& over, const juce::Image& down,
                                              juce::Component* options, SxTool* entryTool)
    : tool (entryTool), optionsComponent (options), name (entryName),
      normalImage (normal), overImage (over), downImage (down)
{
}

// The options component is owned here, so the controller takes it out of its parent before entries
// are deleted.
SxToolLayoutComponent::~SxToolLayoutComponent()
{
    delete optionsComponent;
}

//==============================================================================
SxToolLayoutController::SxToolLayoutController()  : SxComponent ({})
{
}

// Options components are detached first so that `deleteAllChildren` does not also delete what the
// entries own; the entries are deleted last, each deleting its own options.
SxToolLayoutController::~SxToolLayoutController()
{
    // The options components belong to the entries: take them out of the strip before
    // the children go.
    for (auto* entry : entries)
        if (entry->optionsComponent != nullptr)
            if (auto* parent = entry->optionsComponent->getParentComponent())
                parent->removeChildComponent (entry->optionsComponent);

    deleteAllChildren();
    insideComponent = nullptr;

    for (auto* entry : entries)
        delete entry;
}

int SxToolLayoutController::indexOf (const SxToolLayoutComponent* entry) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry)
            return (int) i;

    // -1 when the entry is not in the list.
    return -1;
}

SxImageButton* SxToolLayoutController::buttonOf (const SxToolLayoutComponent* entry) const
{
    const int i = indexOf (entry);
    // Null before `buildLayout`, or for an entry added after it, since only built entries have
    // buttons.
    return i >= 0 && i < (int) toolButtons.size() ? toolButtons[(size_t) i] : nullptr;
}

void SxToolLayoutController::tellHost (SxTool* tool)
{
    if (host != nullptr)
        host->toolSelected (tool);
}

void SxToolLayoutController::addEntry (SxToolLayoutComponent* entry)
{
    // A null entry is ignored; a new entry gets no button until the next `buildLayout`.
    if (entry != nullptr)
        entries.push_back (entry);
}

void SxToolLayoutController::addTool (const juce::String& name, juce::Component* optionsComponent, SxTool* tool)
{
    if (tool == nullptr)
        return;

    addEntry (new SxToolLayoutComponent (name, tool->getNormalImage(), tool->getOverImage(), tool->getDownImage(),
                                         optionsComponent, tool));
}

void SxToolLayoutController::selectEntry (SxToolLayoutComponent* entry)
{
    // Before the strip is built there are no buttons to restyle and nowhere to show
    // the options: nothing happens (buildLayout starts with the first entry).
    if (entry == nullptr || entry == currentEntry || currentToolComponent == nullptr)
        return;

    if (currentEntry != nullptr)
    {
        if (auto* button = buttonOf (currentEntry))
            showStripLook (*button, *currentEntry, false);

        currentEntry->isCurrent = false;
    }

    currentEntry = entry;
    entry->isCurrent = true;

    // This only detaches the previous options component; it stays owned by its entry.
    currentToolComponent->removeAllChildren();

    if (entry->optionsComponent != nullptr)
    {
        currentToolComponent->addAndMakeVisible (entry->optionsComponent);
        entry->optionsComponent->setTopLeftPosition (0, 0);
    }

    tellHost (entry->tool);

    if (auto* button = buttonOf (entry))
        showStripLook (*button, *entry, true);

    currentToolComponent->setVisible (true);
}

void SxToolLayoutController::toggleCurrentTool()
{
    if (currentEntry == nullptr)
        return;

    auto* button = buttonOf (currentEntry);
    // The tool's own state decides the toggle: a selected tool gets its normal look, the host is
    // told null and the options hide; otherwise it is selected again.
    const bool selected = currentEntry->tool != nullptr && currentEntry->tool->isSelected();

    if (button != nullptr)
        showStripLook (*button, *currentEntry, ! selected);

    tellHost (selected ? nullptr : currentEntry->tool);

    if (currentToolComponent != nullptr)
        currentToolComponent->setVisible (! selected);
}

void SxToolLayoutController::buildLayout()
{
    if (entries.empty())
        return;

    // Every options component leaves the old strip so it can be placed in the new one.
    for (auto* entry : entries)
        if (entry->optionsComponent != nullptr)
            if (auto* parent = entry->optionsComponent->getParentComponent())
                parent->removeChildComponent (entry->optionsComponent);

    delete insideComponent;
    insideComponent = nullptr;
    currentToolComponent = nullptr;
    toolButtons.clear();

    if (currentEntry == nullptr)
    {
        // On the first build with no current entry, the first entry becomes current.
        currentEntry = entries.front();
        currentEntry->isCurrent = true;
    }

    insideComponent = new SxComponent ({});
    insideComponent->setComponentID ("insideComponent");
    addAndMakeVisible (insideComponent);

    auto* mainTools = new SxComponent ({});
    mainTools->setComponentID ("mainToolsComponent");
    mainTools->setSize (1000, 50);
    insideComponent->addAndMakeVisible (mainTools);

    int x = 0, w = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto* entry = entries[i];
        // The name is the entry's index; `buttonClicked` reads it back with `getIntValue`.
        auto* button = new SxImageButton (juce::String ((int) i));
        mainTools->addAndMakeVisible (button);
        // The button is half the picture's size: an 80×60 picture gives a 40×30 button.
        button->setSize (entry->normalImage.getWidth() / 2, entry->normalImage.getHeight() / 2);
        button->setTopLeftPosition (x, 0);

        if (entry->tool != nullptr)
            button->setTooltip (entry->tool->getTooltip());

        showStripLook (*button, *entry, entry == currentEntry);
        button->addListener (this);
        toolButtons.push_back (button);
        // Each button adds its width plus a 5-pixel gap: two 40-pixel buttons sit at 0 and 45 and
        // leave x at 90.
        x += button->getWidth() + 5;

        if (entry->optionsComponent != nullptr)
            w = juce::jmax (w, entry->optionsComponent->getWidth());
    }

    mainTools->setBounds (0, 0, x, getHeight());

    auto* divider = new SxImageComponent ({});
    divider->setImage (SxUiImages::get ("tool_divider-line"), juce::RectanglePlacement::stretchToFit);
    insideComponent->addAndMakeVisible (divider);
    divider->setBounds (mainTools->getWidth() + 5, 4, 2, 19);

    currentToolComponent = new SxComponent ({});
    currentToolComponent->setComponentID ("currentToolComponent");
    insideComponent->addAndMakeVisible (currentToolComponent);
    // The options area starts 15 pixels past the button row, the divider lying in that gap, and is
    // as tall as its parent.
    currentToolComponent->setBounds (juce::String::formatted ("%d, 0, left + %d, top + parent.height",
                                                              mainTools->getWidth() + 15, w));

    if (currentEntry != nullptr && currentEntry->optionsComponent != nullptr)
    {
        currentToolComponent->addAndMakeVisible (currentEntry->optionsComponent);
        currentEntry->optionsComponent->setTopLeftPosition (0, 0);
    }

    const int toolsWidth = mainTools->getWidth();
    const int optionsWidth = currentToolComponent->getWidth();
    // Centres the group: with a tools width of 90 and options of 200, the left edge is half the
    // parent's width minus 145 and the width is 305.
    insideComponent->setBounds (juce::String::formatted ("(parent.width / 2) - %d, 0, left + %d, top + parent.height",
                                                         optionsWidth / 2 + toolsWidth / 2,
                                                         optionsWidth + toolsWidth + 15));
}

void SxToolLayoutController::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const int index = button->getName().getIntValue();

    // A name that falls outside the entries' indices is ignored.
    if (index < 0 || index >= (int) entries.size())
        return;

    auto* entry = entries[(size_t) index];

    // A click on the current entry's button switches its tool off or on; any other entry becomes
    // current.
    if (entry == currentEntry)
        toggleCurrentTool();
    else
        selectEntry (entry);
}
