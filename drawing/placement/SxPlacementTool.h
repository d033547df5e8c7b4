#pragma once

#include "toolkit/base/SxTool.h"
#include "core/geometry/SxTransform.h"

#include <vector>

class SxPlacementTool;

//==============================================================================
/**
    The owner of the placements a placement tool edits: gives the list and hears of
    every change, selection and button press.

    Never deleted through this interface.
*/
class SxPlacementToolCallback
{
public:
    /** A change: the placement (or the selection frame), a copy of its state before,
        and whether the gesture is over. */
    virtual void placementChanged (SxPlacementTool* tool, SxPlacement* placement,
                                   const SxPlacement& before, bool isFinal) = 0;

    /** The placements, bottom-most first. */
    virtual std::vector<SxPlacement*> getPlacements (SxPlacementTool* tool) = 0;

    virtual void placementSelected (SxPlacementTool* tool, SxPlacement* placement)     { juce::ignoreUnused (tool, placement); }

    /** True: re-render the changed region at each drag step; false: only repaint. */
    virtual bool shouldRenderWhileDragging (SxPlacementTool* tool)                      { juce::ignoreUnused (tool); return false; }

    /** Drawn last over the tool's own painting. */
    virtual void paintPlacementOverlay (SxPlacementTool* tool, juce::Graphics& g, SxToolDocument* view)
    {
        juce::ignoreUnused (tool, g, view);
    }

    virtual void deleteKeyPressed (SxPlacementTool* tool)                               { juce::ignoreUnused (tool); }
    virtual void placementEditRequested (SxPlacementTool* tool, SxPlacement* p)         { juce::ignoreUnused (tool, p); }

    /** p is null when the selection frame's button was pressed. */
    virtual void placementCloseRequested (SxPlacementTool* tool, SxPlacement* p)        { juce::ignoreUnused (tool, p); }
    virtual void placementCloneRequested (SxPlacementTool* tool, SxPlacement* p)        { juce::ignoreUnused (tool, p); }

    /** The smallest width and height an edge handle may leave. */
    virtual SxPoint getMinimumPlacementSize()                                           { return { 50.0f, 50.0f }; }

protected:
    ~SxPlacementToolCallback() = default;
};

//==============================================================================
/**
    May correct a drag step of a placement tool; true stops the chain for that step.
    Not owned by the tool.
*/
class SxPlacementConstraint
{
public:
    virtual ~SxPlacementConstraint() = default;

    virtual bool constrainResize (SxPlacement& placement, const SxPlacement& before)    { juce::ignoreUnused (placement, before); return false; }
    virtual bool constrainMove (SxPlacement& placement, const SxPlacement& before)      { juce::ignoreUnused (placement, before); return false; }
    virtual bool constrainGroupResize (const std::vector<SxPlacement*>& placements, const std::vector<SxPlacement>& before,
                                       SxPlacement& frame, const SxPlacement& frameBefore)
    {
        juce::ignoreUnused (placements, before, frame, frameBefore);
        return false;
    }
    virtual bool constrainGroupMove (const std::vector<SxPlacement*>& placements, const std::vector<SxPlacement>& before,
                                     SxPlacement& frame, const SxPlacement& frameBefore)
    {
        juce::ignoreUnused (placements, before, frame, frameBefore);
        return false;
    }

    /** The tool it was added to. */
    SxPlacementTool* tool = nullptr;
};

//==============================================================================
/**
    Arranges rectangular placements over the photograph: selects them, moves them,
    scales and rotates them from their corners, stretches them from their edge
    midpoints and edits a group through a frame drawn around it. Arrow keys nudge the
    selection with accelerating steps and report once, a while after the key is let go.

    Placements live in image coordinates; hit distances, handles and buttons are view
    pixels. The tool never owns the placements: it reads them from its callback, and
    does nothing to them while no callback is set.
*/
class SxPlacementTool  : public SxTool
{
public:
    SxPlacementTool (const juce::String& name, const juce::Image& normalImage,
                     const juce::Image& overImage, const juce::Image& downImage);
    ~SxPlacementTool() override;

    /** The id of the timer that sends a nudge's final report. */
    static constexpr int nudgeTimerId = 10081;

    //==============================================================================
    /** Rebuilds the selection frame and has the whole working image rendered again. */
    virtual void refreshSelectionFrame();
    virtual void paintPlacementFrame (juce::Graphics& g, const SxRect& area, SxPlacement* p, bool withHandles, float opacity);
    virtual void paintEdgeHandles (juce::Graphics& g, const SxRect& area, SxPlacement* p);
    virtual void paintRotationHandle (juce::Graphics& g, const SxRect& area, SxPlacement* p);
    virtual void paintPlacementButtons (juce::Graphics& g, const SxRect& area, SxPlacement* p);

    /** View position of button 0 close, 1 edit, 2 clone (others: the top midpoint). */
    virtual SxPoint getButtonPosition (SxPlacement* p, int which);
    virtual void selectPlacement (SxPlacement* p, bool addToSelection);
    virtual std::vector<SxPlacement*> getSelectedPlacements();
    virtual SxRect getPlacementsBounds (const std::vector<SxPlacement*>& placements);
    virtual bool hitTestPlacements (const SxPoint& imagePoint);
    virtual SxPlacementConstraint* addConstraint (SxPlacementConstraint* constraint);

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    bool keyPressed (const juce::KeyPress& key, SxToolDocument& view) override;
    bool keyStateChanged (bool isKeyDown, SxToolDocument& view) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent&, SxToolDocument&) override     {}
    void mouseExit (const juce::MouseEvent&, SxToolDocument&) override      {}
    void timerCallback (int timerId) override;

    using SxTool::keyPressed;
    using SxTool::keyStateChanged;
    using SxTool::mouseUp;
    using SxTool::mouseMove;
    using SxTool::mouseDown;
    using SxTool::mouseDrag;
    using SxTool::mouseEnter;
    using SxTool::mouseExit;

    //==============================================================================
    bool enableEditButton = false, enableCloseButton = false, enableCloneButton = false;
    bool allowMarqueeSelection = false;
    SxPoint marqueeCorner;
    bool allowGroupEditing = true;
    bool frameEdgeHandles = false;
    SxPlacement selectionFrame { SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f) };
    SxPlacement frameAtLastStep { SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f) };
    SxPlacement frameAtMouseDown { SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f) };
    bool showEdgeHandles = true;
    bool showHoverOutline = false;
    SxPlacement* hoveredPlacement = nullptr;
    bool outlineSelected = true;
    int activeIndex = 0;
    SxPoint imageMousePoint;
    SxPoint viewMouseDownPoint;
    SxPoint marqueeAnchor;
    SxPoint grabOffset;
    float grabDistance = 0.0f;
    float angleAtMouseDown = 0.0f;
    float mouseAngleAtMouseDown = 0.0f;
    int dragMode = 10;
    bool emptyClickDeselects = false;
    bool inGesture = false;
    SxPlacement activeAtMouseDown;
    SxPlacement activeAtLastStep;
    std::vector<SxTransform> selectionAtMouseDown;
    SxPlacementToolCallback* callback = nullptr;
    bool nudging = false;
    int nudgeRepeats = 0;
    std::vector<SxPlacement> nudgeSnapshots;
    std::vector<SxPlacement*> nudgedPlacements;
    std::vector<SxPlacementConstraint*> constraints;

protected:
    //==============================================================================
    // Helpers shared by the placement tools.

    /** The view of the current event (or the last one the tool worked on). */
    SxToolDocument* getView() const noexcept               { return document; }

    SxPoint toView (const SxPoint& imagePoint) const;
    SxPoint toImage (const SxPoint& viewPoint) const;
    float getZoom() const;

    /** The placements from the callback; empty without one. */
    std::vector<SxPlacement*> getPlacementList();

    /** Rebuilds selectionFrame around the placements (Ctrl+A moves the centre half a
        pixel up and left). */
    void buildFrameAround (const std::vector<SxPlacement*>& placements, bool selectAllRule);

    /** Repaints the image area (image coordinates) on the view; empty: nothing. */
    void repaintImageArea (const SxRect& imageArea);
    void repaintView();

    /** The rectangle grown by amount on every side, unless empty. */
    static SxRect grown (SxRect r, float amount);
    static SxRect unionOf (const SxRect& a, const SxRect& b);
    static float distance (const SxPoint& a, const SxPoint& b);

    /** Centre, size and angle all equal. */
    static bool sameState (const SxTransform& a, const SxTransform& b);

    /** The index of p in the list, -1 when absent. */
    static int indexIn (const std::vector<SxPlacement*>& list, const SxPlacement* p);

    /** The angle of p around c as the transforms measure it: atan2 (dx, dy). */
    static float angleAround (const SxPoint& p, const SxPoint& c);

    /** The rectangle with the two points as opposite corners. */
    static SxRect rectSpanning (const SxPoint& a, const SxPoint& b);

    /** Rotation and scaling about a centre from a corner drag: the new angle and the
        ratio of the size, which is 1 when a shrinking step would leave the larger side
        below three handle radii. */
    float cornerDragRatio (float d, float largerSide);

    /** One corner-drag step of a single placement about its centre: the turn follows
        the mouse's angle since the press, the size the change of its distance. */
    void turnAndScale (SxPlacement& p, const SxPoint& mouse, bool turn, bool scale);

    /** The same step for the selection frame, carrying the placements with it. */
    void turnAndScaleFrame (const SxPoint& mouse, bool turn, bool scale, const std::vector<SxPlacement*>& carried);

    /** One rubber-band step: the corner follows the mouse, the band's area repaints. */
    void dragMarquee (const SxPoint& mouse);

    /** Whether a centre lies in (0, width] x (0, height] of the image. */
    static bool centreInsideImage (const SxPoint& centre, const SxPoint& imageSize);

    /** The direction of an arrow key (-1, 0, 1 on each axis): the first of right,
        left, up, down that is held, else the key's own. */
    static SxPoint arrowDirection (const juce::KeyPress& key);
    static bool isArrowKey (const juce::KeyPress& key);
    static bool isDeleteKey (const juce::KeyPress& key);

    /** A key went up: while nudging, the step count starts again and the final report
        waits delayMs. True when the key state was used. */
    bool delayNudgeReport (bool isKeyDown, int delayMs);

    /** Strokes the outline corner 0 -> 2 -> 3 -> 1 -> 0 in view coordinates. */
    void strokeOutline (juce::Graphics& g, SxTransform& t, juce::Colour colour, float width);

    /** Grey and white discs centred on a view point. */
    static void paintHandleDisc (juce::Graphics& g, const SxPoint& p, float outer, float inner, juce::Colour innerColour);

    void paintMarquee (juce::Graphics& g);

    /** The placement's handle (0..7, else centre) in view coordinates. */
    SxPoint handleInView (const SxTransform& t, int handle) const;

private:
    juce::Image closeImage, editImage, cloneImage;

    void runConstraintsResize (SxPlacement& p, const SxPlacement& before);
    void runConstraintsMove (SxPlacement& p, const SxPlacement& before);
    void runConstraintsGroup (bool resize, const std::vector<SxPlacement*>& selected, const std::vector<SxPlacement>& before,
                              const SxPlacement& frameBefore);

    void singlePathPress (const juce::MouseEvent& e, std::vector<SxPlacement*>& list);
    bool groupPathPress (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPlacementTool)
};
