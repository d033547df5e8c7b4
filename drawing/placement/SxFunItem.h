#pragma once

#include "core/geometry/SxTransform.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class SxComponent;
class SxPanelComponent;
class SxCallOutBox;
class SxImageRgbaBytes;
class SxPropertySet;
class SxToolDocument;

//==============================================================================
/**
    A decorative picture placed over the photograph: an oriented rectangle with its
    picture, the picture's file name, a lock, the small buttons the fun-stuff tool
    shows around it and an edit panel shown in a call-out.

    Items persist themselves with their own keys straight into a property set; sizes
    are stored in picture pixels of the working image and adapted (fit) when read into
    a working image of another size.

    Message thread only.
*/
class SxFunItem  : public SxPlacement
{
public:
    /** Centre (0, 0), size 1 x 1, angle 0, no picture, only the delete button. */
    SxFunItem();
    ~SxFunItem() override;

    //==============================================================================
    /** Takes the other item's state: transform, flags, name and picture (a copy of an
        owned picture, the same picture when the other does not own it); the copy gets
        an edit panel of its own and never shares the other's panel or call-out. */
    virtual void copyFrom (const SxFunItem& other);

    /** A new default item of the same kind (the caller owns it). */
    virtual SxFunItem* createInstance() const;

    /** Reads the item from a set written by saveItemToPropertySet. */
    virtual void restoreItem (const SxPropertySet& set);

    /** Builds the edit panel and its controls (replacing an earlier panel). */
    virtual void createEditPanel();

    /** Width and height of the edit panel. */
    virtual SxPoint getEditPanelSize() const            { return { 320.0f, 320.0f }; }

    /** Adds the item's own controls to the panel's content component. */
    virtual void buildEditControls (SxComponent* content);

    /** A size for a new item: 150 x the view's image scale high, the picture's aspect
        ratio wide. */
    virtual SxPoint getDefaultSize();

    /** A button of the edit panel was clicked. */
    virtual void itemButtonClicked (juce::Button* button);

    /** A click (no drag) on the selected item. */
    virtual void itemClicked();

    /** Shows the edit panel in a modal call-out pointing at the item; returns when it
        closes. Nothing without an edit panel. */
    virtual void showEditCallout();

    /** Flips the lock; returns the new state. */
    virtual bool toggleLocked();

    /** Whether the main component is tall enough for the edit panel and 150 pixels. */
    virtual bool hasRoomForEditPanel();

    /** The edit call-out closed. */
    virtual void editCalloutClosed() {}

    /** Reloads the registered controls; picks up the main component's document view. */
    virtual void updateControls();

    virtual void restoreItemFromPropertySet (const SxPropertySet& set);
    virtual void saveItemToPropertySet (SxPropertySet& set) const;

    virtual juce::String getTypeName() const            { return "FunItem"; }

    /** The picture the item shows. */
    virtual SxImageRgbaBytes* getImage() const          { return image; }

    //==============================================================================
    /** Replaces the picture (an owned old one is released); owns says whether the
        item releases the new one. */
    void setImage (SxImageRgbaBytes* newImage, bool owns);

    /** The edit panel (owned), or null before createEditPanel. */
    SxPanelComponent* getEditPanel() const noexcept     { return editPanel.get(); }

    //==============================================================================
    SxToolDocument* documentView = nullptr;     ///< not owned; taken from the host when null
    juce::String imageFileName;                 ///< "placementImageFileName"
    SxImageRgbaBytes* image = nullptr;          ///< released by the item when ownsImage
    bool ownsImage = true;
    bool hasEditPanel = false;
    bool showEditButton = false;
    bool showLockButton = false;
    bool showDeleteButton = true;
    bool showCloneButton = false;
    bool showResetButton = false;
    bool isCurrentlyLocked = false;
    bool panelHasTitleBar = true;
    bool isFreeFormAspect = false;
    SxCallOutBox* editCallout = nullptr;        ///< the call-out while one is shown
    std::vector<SxComponent*> registeredControls;   ///< not owned; reloaded by updateControls

protected:
    /** The item's bounds on the document view as a whole-pixel rectangle. */
    juce::Rectangle<int> getViewArea() const;

    /** Runs the call-out modally over the document view until it closes. */
    void runEditCallout();

    std::unique_ptr<SxPanelComponent> editPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxFunItem)
};
