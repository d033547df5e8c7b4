#pragma once

#include "SxPlacementTool.h"

#include <map>

class SxFunItem;
class SxFunStuffPlacementTool;

//==============================================================================
/**
    The owner of the decorative items a fun-stuff tool edits. It hands out its own list,
    which the tool may reorder (bring to front, send to back) and append clones to; the
    owner owns every item in it, clones included.

    Never deleted through this interface.
*/
class SxFunStuffPlacementToolCallback
{
public:
    /** A change: the item, a copy of it before, the changed image area and whether the
        gesture is over. */
    virtual void itemChanged (SxFunStuffPlacementTool* tool, SxFunItem* item, const SxPlacement& before,
                              const SxRect& area, bool isFinal) = 0;

    /** The owner's list itself, bottom-most first. */
    virtual std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool* tool) = 0;

    /** The delete button of the item was clicked. */
    virtual void deleteItem (SxFunItem* item) = 0;

    virtual void itemSelected (SxFunStuffPlacementTool* tool, SxFunItem* item)     { juce::ignoreUnused (tool, item); }
    virtual void resetItem (SxFunItem* item)                                        { juce::ignoreUnused (item); }
    virtual bool shouldRenderWhileDragging()                                        { return false; }
    virtual void paintItemsOverlay (SxFunStuffPlacementTool* tool, juce::Graphics& g, SxToolDocument* view)
    {
        juce::ignoreUnused (tool, g, view);
    }

protected:
    ~SxFunStuffPlacementToolCallback() = default;
};

//==============================================================================
/**
    Places decorative pictures and speech bubbles over the photograph, one selected at
    a time: moves, scales and turns it, and shows small buttons on its top edge that
    delete, edit, lock or unlock, clone or reset it. Locked items can be selected and
    use their buttons but never move, and an unlocked item wins over a locked one under
    the mouse. Arrow keys nudge through the base tool's owner interface.
*/
class SxFunStuffPlacementTool  : public SxPlacementTool
{
public:
    SxFunStuffPlacementTool (const juce::String& name, const juce::Image& normalImage,
                             const juce::Image& overImage, const juce::Image& downImage);
    ~SxFunStuffPlacementTool() override;

    /** Distance of the top-edge buttons from each other, in view pixels. */
    static constexpr float buttonDistance = 34.0f;

    //==============================================================================
    /** Moves the item being edited to the top of the owner's list. */
    virtual void bringToFront();

    /** Moves the item being edited to the bottom of the owner's list. */
    virtual void sendToBack();

    /** Makes the item (or nothing) the selection and tells the owner. */
    virtual void selectItem (SxFunItem* item);

    /** View position of button 0 delete, 1 lock or edit, 2 clone, 4 reset, d apart. */
    SxPoint getItemButtonPosition (SxFunItem* item, SxToolDocument* view, float d, int which);

    /** Whether the item's top edge is at least 110 view pixels long. */
    bool isLargeEnoughForButtons (SxFunItem* item, SxToolDocument* view);

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent&, SxToolDocument&) override     {}
    void mouseExit (const juce::MouseEvent&, SxToolDocument&) override      {}

    using SxPlacementTool::mouseUp;
    using SxPlacementTool::mouseMove;
    using SxPlacementTool::mouseDown;
    using SxPlacementTool::mouseDrag;
    using SxPlacementTool::mouseEnter;
    using SxPlacementTool::mouseExit;

    //==============================================================================
    SxFunItem* currentItem = nullptr;           ///< not owned
    bool bringToFrontOnSelect = false;
    bool outlineHovered = true;
    bool outlineUnselected = true;
    SxFunItem* hoveredItem = nullptr;           ///< not owned
    bool paintWhileRendering = true;
    bool cornersRotateAndScale = true;
    bool reportEveryNudgeStep = false;
    SxFunStuffPlacementToolCallback* itemCallback = nullptr;
    int activeHandle = 0;                       ///< 0..3 corners, 4 the rotation handle
    SxPoint pressPoint;

protected:
    /** The owner's list, or an empty list without an owner. */
    std::vector<SxFunItem*>& getItemList();

    /** The selected items in list order. */
    std::vector<SxFunItem*> getSelectedItemList();

    /** Whether the item is still in the owner's list. */
    bool isListed (const SxFunItem* item);

    /** The rotation handle's view position. */
    SxPoint getRotationHandlePosition (SxPlacement* p);

    /** Draws a button picture (loaded once per name) 23 x 23 around a view point. */
    void drawButton (juce::Graphics& g, const juce::String& imageName, const SxPoint& position);

    /** The whole image of the view, rendered (interactive or not). */
    void renderWholeImage (bool interactive);

private:
    std::vector<SxFunItem*> noItems;
    std::map<juce::String, juce::Image> buttonImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxFunStuffPlacementTool)
};
