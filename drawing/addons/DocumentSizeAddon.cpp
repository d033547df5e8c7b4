/*
 * Shows the document size as a label inside a small container at the right end of a parent
 * component. A mouse-up on that label opens a call-out with width and height editors and an Apply
 * button. Apply checks the two numbers, closes the call-out and passes the size to the owner;
 * docSize itself changes only through setDocumentSize. The container and its children belong to
 * the parent, and containerGuard tells whether they still exist. The popover belongs to this
 * object and is reused, with its children rebuilt on each opening. Nothing shows until
 * buildSizeDisplay has been given a parent, because setDocumentSize rebuilds only in that last
 * parent.
 */
#include "DocumentSizeAddon.h"

#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // The bounds string puts the right edge at left + 2 and the bottom at top + 23, so each
    // divider is 2 pixels wide and 23 tall. It dies with the container's other children on the
    // next rebuild.
    void addSizeDivider (juce::Component& container, const juce::String& layout)
    {
        auto* divider = new SxImageComponent ({});
        divider->setImage (SxUiImages::get ("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
        container.addAndMakeVisible (divider);
        divider->setBounds (layout);
    }

    SxLabel* addEditorCaption (juce::Component& popover, const juce::String& text, const juce::String& layout)
    {
        auto* label = new SxLabel ({}, text);
        popover.addAndMakeVisible (label);
        label->setBounds (layout);
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setFont (juce::Font (12.0f));
        label->setJustificationType (juce::Justification::centredLeft);
        return label;
    }

    juce::TextEditor* addSizeEditor (juce::Component& popover, const juce::String& name, const juce::String& layout,
                                     float value)
    {
        // The filter allows at most 4 characters, each a digit, '+' or '-', so the largest size
        // that can be typed is 9999.
        auto* editor = new juce::TextEditor (name);
        popover.addAndMakeVisible (editor);
        editor->setBounds (layout);
        editor->setMultiLine (false);
        editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        editor->setText (DocumentSizeAddon::formatSize (value), false);
        editor->setSelectAllWhenFocused (true);
        editor->applyFontToAllText (juce::Font (12.0f));
        // Each editor owns a filter of its own: one shared filter would be deleted by
        // the first editor and then used by the second.
        editor->setInputFilter (new juce::TextEditor::LengthAndCharacterRestriction (4, "0123456789+-"), true);
        return editor;
    }
}

//==============================================================================
DocumentSizeAddon::DocumentSizeAddon (DocumentSizeAddonCallback* ownerToUse)  : owner (ownerToUse)
{
}

// The call-out holds the popover as its content, so it is destroyed before the popover.
DocumentSizeAddon::~DocumentSizeAddon()
{
    // The display belongs to the parent; only the call-out and its content are ours.
    callOut.reset();
    popover.reset();

    // The label is a child of the container. If the parent has already deleted the container, the
    // label is gone too, so it is touched only while the guard still sees the container.
    if (auto* label = sizeLabel; label != nullptr && containerGuard != nullptr)
        label->removeMouseListener (this);
}

juce::String DocumentSizeAddon::formatSize (float value)
{
    return juce::String (value);
}

// Before any buildSizeDisplay, parentComponent is null, so the size is only stored and the rebuild
// does nothing.
void DocumentSizeAddon::setDocumentSize (SxPoint size)
{
    docSize = size;
    buildSizeDisplay (parentComponent);
}

void DocumentSizeAddon::buildSizeDisplay (juce::Component* parent)
{
    if (parent == nullptr)
        return;

    // A container deleted with an earlier parent is not reused.
    if (containerGuard == nullptr)
        container = nullptr;

    parentComponent = parent;

    // A rebuild deletes the old label and dividers. sizeLabel is replaced below, so the old
    // pointer is never used again.
    if (container != nullptr)
    {
        container->deleteAllChildren();
    }
    else
    {
        container = new SxComponent ("DocumentSizeAddonContainer");
        containerGuard = container;
        parent->addAndMakeVisible (container);
        // The 200-pixel width is provisional; the bounds are set again at the end from the
        // measured label width.
        container->setBounds (juce::String ("parent.width - 200, 0, left + 200, top + parent.height"));
    }

    addSizeDivider (*container, "0, 4, left + 2, top + 23");

    sizeLabel = new SxLabel ({}, "Doc Size: " + formatSize (docSize.x) + " x " + formatSize (docSize.y));
    container->addAndMakeVisible (sizeLabel);
    sizeLabel->setBounds (juce::String ("5, 3, left + 150, top + 22"));
    sizeLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    sizeLabel->setFont (juce::Font (15.0f));
    sizeLabel->setJustificationType (juce::Justification::centredLeft);
    // Passing true also reports events from the label's children, and every mouse-up opens the
    // editor through mouseUp.
    sizeLabel->addMouseListener (this, true);

    // With a text width of 100, the second divider sits at x 112 and the container is 119 wide. It
    // is placed at parent.width - 119 - 20, so its right edge stays 20 pixels from the parent's
    // right edge.
    const int t = sizeLabel->getTextWidth();
    addSizeDivider (*container, juce::String (t + 12) + ", 4, left + 2, top + 23");

    const int w = t + 5 + 14;
    container->setBounds ("parent.width - " + juce::String (w) + " - 20, 0, left + " + juce::String (w)
                          + ", top + parent.height");
}

void DocumentSizeAddon::mouseUp (const juce::MouseEvent&)
{
    showSizeEditor();
}

// Returns without opening anything when the owner declines.
void DocumentSizeAddon::showSizeEditor()
{
    if (owner != nullptr && ! owner->shouldShowSizeEditor (this))
        return;

    // Any open call-out is closed first, because it shows the popover whose children are about to
    // be deleted.
    callOut.reset();

    if (popover != nullptr)
    {
        popover->deleteAllChildren();
    }
    else
    {
        popover = std::make_unique<SxComponent> ("DocumentSizeAddonPopOverComp");
        popover->setBounds (juce::String ("0, 0, left + 230, top + 80"));
    }

    addEditorCaption (*popover, "Width : ", "5, 5, left + 150, top + 22");
    // The editors are recreated on every opening, so the width and height pointers always refer to
    // the current pair, filled with the current docSize.
    widthEditor = addSizeEditor (*popover, "DocumentSizeAddonWidthTextEditor", "55, 5, left + 50, top + 23", docSize.x);
    addEditorCaption (*popover, "Height : ", "115, 5, left + 150, top + 22");
    heightEditor = addSizeEditor (*popover, "DocumentSizeAddonHeightTextEditor", "168, 5, left + 50, top + 23", docSize.y);

    auto* apply = new SxThreeImageButton ("applyButton", "Apply", false);
    popover->addAndMakeVisible (apply);
    // The button's right edge is at parent.width - 10 and its bottom at parent.height - 10.
    apply->setBounds (juce::String ("parent.width - 102, parent.height - 23 - 10, left + 92, top + 23"));
    apply->addListener (this);

    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;
    juce::Rectangle<int> target;

    // When the container is gone, target stays an empty rectangle. Otherwise it is the container's
    // area in the main window's coordinates, or on screen when there is no window.
    if (container != nullptr && containerGuard != nullptr)
        target = window != nullptr ? window->getLocalArea (container->getParentComponent(), container->getBounds())
                                   : container->getScreenBounds();

    callOut = std::make_unique<SxCallOutBox> (popover.get(), target, window, false);
    SxToolkitHost::enterOverlay (callOut.get(), false);

    // Keyboard focus can only go to a component that is on screen.
    if (widthEditor->isShowing())
        widthEditor->grabKeyboardFocus();

   #if JUCE_MODAL_LOOPS_PERMITTED
    // This blocks until the call-out closes; with runsModalLoop false, it returns straight away.
    if (runsModalLoop)
        callOut->runModalLoop();
   #endif
}

// Does nothing when no call-out exists or it is already closed.
void DocumentSizeAddon::closeCallOut()
{
    if (callOut != nullptr && ! callOut->isClosed())
        callOut->mouseUpWhenModal();
}

void DocumentSizeAddon::buttonClicked (juce::Button*)
{
    // Before the first showSizeEditor there are no editors to read.
    if (widthEditor == nullptr || heightEditor == nullptr)
        return;

    const int w = widthEditor->getText().getIntValue();
    const int h = heightEditor->getText().getIntValue();

    // "-5", "+" or an empty field is no size: the call-out stays open with the
    // current size back in the fields instead of handing the owner a size of 0 or less.
    if (w <= 0 || h <= 0)
    {
        widthEditor->setText (formatSize (docSize.x), false);
        heightEditor->setText (formatSize (docSize.y), false);
        return;
    }

    // Entering "1920" and "1080" closes the call-out and hands the owner (1920, 1080). docSize
    // stays as it was until the owner calls setDocumentSize.
    closeCallOut();

    if (owner != nullptr)
        owner->documentSizeChanged (this, { (float) w, (float) h });
}
