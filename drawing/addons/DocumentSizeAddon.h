#pragma once

#include "core/geometry/SxGeometry.h"
#include "toolkit/base/SxComponent.h"

#include <memory>

class DocumentSizeAddon;
class SxLabel;
class SxCallOutBox;

//==============================================================================
/** The owner of a document-size display: told the size the user asked for. */
class DocumentSizeAddonCallback
{
public:
    virtual ~DocumentSizeAddonCallback() = default;

    /** Not called by the addon; kept for owners that track the display. */
    virtual void documentSizeAddonChanged (DocumentSizeAddon* addon)    { juce::ignoreUnused (addon); }

    /** The user applied a new size (x width, y height, both above 0). The addon changes
        nothing itself: the owner answers with setDocumentSize when it accepts. */
    virtual void documentSizeChanged (DocumentSizeAddon* addon, SxPoint newSize) = 0;

    /** Whether a click on the size opens the editor. */
    virtual bool shouldShowSizeEditor (DocumentSizeAddon* addon)        { juce::ignoreUnused (addon); return true; }
};

//==============================================================================
/**
    Shows the document size as "Doc Size: W x H" at the right end of a bar and, on a
    click, lets the user type a new width and height in a call-out. Not a layer
    addon: a free-standing object whose display lives in the parent component.
*/
class DocumentSizeAddon  : public juce::MouseListener,
                           public juce::Button::Listener
{
public:
    explicit DocumentSizeAddon (DocumentSizeAddonCallback* owner);
    ~DocumentSizeAddon() override;

    /** Shows the size (rebuilding the display in the last parent). */
    void setDocumentSize (SxPoint size);

    /** Builds the display in the parent, or rebuilds it in place. Null does nothing. */
    void buildSizeDisplay (juce::Component* parent);

    /** Opens the size editor (when the owner agrees) and, unless modal loops are
        switched off, waits in its modal loop until it closes. */
    void showSizeEditor();

    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button*) override        {}

    SxPoint getDocumentSize() const noexcept                { return docSize; }
    SxComponent* getContainer() const noexcept              { return container; }
    SxLabel* getSizeLabel() const noexcept                  { return sizeLabel; }
    SxComponent* getPopover() const noexcept                { return popover.get(); }
    juce::TextEditor* getWidthEditor() const noexcept       { return widthEditor; }
    juce::TextEditor* getHeightEditor() const noexcept      { return heightEditor; }
    SxCallOutBox* getCallOut() const noexcept               { return callOut.get(); }

    /** When false the editor opens without a nested modal loop (for hosts that drive
        the call-out from their own message loop, and for tests). */
    bool runsModalLoop = true;

    /** The size as the display writes it: the way the framework formats a float. */
    static juce::String formatSize (float value);

private:
    DocumentSizeAddonCallback* owner;
    SxPoint docSize { 0.0f, 0.0f };
    SxComponent* container = nullptr;
    SxLabel* sizeLabel = nullptr;
    juce::Component* parentComponent = nullptr;
    juce::Component::SafePointer<juce::Component> containerGuard;
    std::unique_ptr<SxCallOutBox> callOut;
    std::unique_ptr<SxComponent> popover;
    juce::TextEditor* widthEditor = nullptr;
    juce::TextEditor* heightEditor = nullptr;

    void closeCallOut();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DocumentSizeAddon)
};
