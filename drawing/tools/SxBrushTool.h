#pragma once

#include "core/images/SxImage.h"
#include "SxToolBrush.h"
#include "toolkit/base/SxTool.h"

#include <memory>

class SxBrushTool;

//==============================================================================
/**
    The owner of a brush tool: it decides which mask is painted, how image positions
    map into it, how far apart the dabs lie and what happens when a stroke ends. Every
    operation has a default, so an owner overrides only what it needs.

    Not deleted through this interface.
*/
class SxBrushToolCallback
{
public:
    /** Nothing calls it; kept for owners that listen to brush events. */
    virtual void brushToolEvent() {}

    /** The mask to paint into (not owned); null: none, and nothing is painted. */
    virtual SxImageAlphaByte* getBrushMask()                          { return nullptr; }

    /** Maps an image point into the mask; all fields are copied by default. */
    virtual SxPoint mapBrushPoint (const SxPoint& imagePoint)         { return imagePoint; }

    /** The distance between two dabs for a dab of this width. */
    virtual float getDabSpacing (float dabWidth)                      { return dabWidth * 0.125f; }

    /** A stroke ended (after its last dab). */
    virtual void brushStrokeFinished (SxBrushTool* tool)              { juce::ignoreUnused (tool); }

protected:
    ~SxBrushToolCallback() = default;
};

//==============================================================================
/**
    Paints into (or erases from) its owner's 8-bit mask with a soft round brush while
    the user drags over the document view: dabs evenly spaced along the pointer's path,
    two dabs for a click, each dab's strength scaled by the pen pressure (a mouse counts
    as full pressure). It draws its own cursor, a ring the size of the brush that
    follows the zoom, and while the button is held can show the mask as a red overlay.

    Each changed area is handed to the view's render request, so only the touched part
    of the picture is rendered again.
*/
class SxBrushTool  : public SxTool
{
public:
    SxBrushTool (const juce::String& name, const juce::Image& normalImage,
                 const juce::Image& overImage, const juce::Image& downImage, bool erase);
    ~SxBrushTool() override;

    /** The owner (not owned); null: no mask, so nothing is painted. */
    SxBrushToolCallback* callback = nullptr;

    void setOpacity (float newOpacity);
    void setBrushSize (float newSize);
    void setSoftness (float newSoftness);

    float getOpacity() const noexcept                   { return brush.getOpacity(); }
    float getBrushSize() const noexcept                 { return brush.getSize(); }
    float getSoftness() const noexcept                  { return brush.getSoftness(); }
    bool isErasing() const noexcept                     { return erase; }
    SxBrush& getBrush() noexcept                        { return brush.get(); }

    /** Owners that show the mask themselves switch the red overlay off. */
    bool hideMaskOverlay = false;

    /** The cursor ring as last built (null before the tool was first selected on a view). */
    const juce::Image& getCursorImage() const noexcept  { return cursorJuceImage; }

    /** The last mouse position over the view; x = -1000 when the mouse is not over it. */
    SxPoint getCursorPosition() const noexcept          { return cursorPosition; }

    /** The point of the last dab of the current stroke, in mask coordinates. */
    SxPoint getLastDabPoint() const noexcept            { return lastDabPoint; }

    //==============================================================================
    void updateCursor() override;
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;

    using SxTool::mouseUp;
    using SxTool::mouseMove;
    using SxTool::mouseDown;
    using SxTool::mouseDrag;
    using SxTool::mouseEnter;
    using SxTool::mouseExit;

    /** The value "no cursor shown" keeps in the cursor position. */
    static constexpr float noCursor = -1000.0f;

protected:
    /** Places one dab at a mask point with the pressure; returns the dab's rectangle
        (empty when there is no mask). */
    virtual SxRect placeDab (const SxPoint& maskPoint, float pressure);

    /** The event's position as a mask point. */
    SxPoint mapEvent (const juce::MouseEvent& e, SxToolDocument& view) const;

    /** Moves the cursor ring to a view position, repainting its old and new areas. */
    void moveCursorTo (SxPoint viewPosition, SxToolDocument& view);

    /** Repaints the cursor ring's area around the stored position (when known). */
    void repaintCursorArea (SxToolDocument& view);

    /** The spacing of dabs for this brush (the owner's, or a fifth of the dab). */
    float dabSpacing() const;

    /** Draws the ring at the stored position (when both exist). */
    void paintCursorRing (juce::Graphics& g) const;


    SxToolBrush brush;
    SxPoint lastDabPoint;
    std::unique_ptr<SxImageRgbaBytes> cursorImage;
    juce::Image cursorJuceImage;
    SxPoint cursorPosition { noCursor, noCursor };
    bool inGesture = false;
    bool erase = false;
    bool mouseIsDown = false;
    bool strokeWasDragged = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushTool)
};
