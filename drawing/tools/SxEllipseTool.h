#pragma once

#include "core/geometry/SxEllipse.h"
#include "toolkit/base/SxTool.h"

#include <vector>

//==============================================================================
/**
    The owner of an ellipse tool: it keeps the list of ellipses and is told whenever
    the tool changed it.

    Never deleted through this interface.
*/
class SxEllipseToolCallback
{
public:
    /** The list changed (an ellipse added, removed, or moved, resized or turned by a
        finished drag). Does nothing by default. */
    virtual void ellipsesChanged()                      {}

    /** The owner's list (image coordinates); the tool edits it in place. */
    virtual std::vector<SxEllipse>& getEllipses() = 0;

protected:
    ~SxEllipseToolCallback() = default;
};

//==============================================================================
/**
    Places, moves, resizes and turns a few ellipses over the image, for example to
    mark where an effect applies.

    Every ellipse of the owner's list is outlined; the selected one (the last whose
    `marked` flag is set) carries five handles: the middles of the four sides of its
    turned radius box and its centre. A side handle turns the ellipse toward the
    pointer and sets that radius (not below 20 image pixels; with shift the other
    radius keeps its ratio); the centre, or a press inside the ellipse, moves it.
    Handles are grabbed within 30 view pixels. The owner hears of a drag only at the
    release, and only when the ellipse really changed. A click on empty image area
    hides or shows every outline.
*/
class SxEllipseTool  : public SxTool
{
public:
    SxEllipseTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                   const juce::Image& downImage);
    ~SxEllipseTool() override;

    /** Deselects every ellipse and appends this one selected, then tells the owner;
        nothing when the list is full (maxEllipses) or there is no owner. */
    void addEllipse (SxEllipse ellipse);

    /** Removes every selected ellipse and selects the first remaining one, then tells
        the owner. Nothing on an empty list, nor on a list of one unless allowLast. */
    void removeSelectedEllipse (bool allowLast);

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;

    //==============================================================================
    /** One drag step of a side handle (0 top, 1 right, 2 bottom, 3 left) on the
        ellipse: pointer at (x, y) and centre at (cx, cy) in view coordinates, q the
        pointer in image coordinates. A radius only takes distances above 20; the ratio
        step of shift only follows a radius that changed. */
    static void dragSideHandle (SxEllipse& ellipse, int side, float x, float y, float cx, float cy,
                                const SxPoint& q, bool keepRatio);

    /** The selected ellipse of the list: the last one marked; null when none is. */
    static SxEllipse* findSelected (std::vector<SxEllipse>& ellipses);

    bool areOutlinesHidden() const noexcept     { return outlinesHidden; }

    /** What the last press grabbed: side handles 0 to 3, move 5, nothing 10, another
        ellipse selected 12. */
    int getDragMode() const noexcept            { return dragMode; }

    /** The owner (not owned); the owner stores itself here after construction. */
    SxEllipseToolCallback* callback = nullptr;

    /** How many ellipses addEllipse allows in the list. */
    int maxEllipses = 4;

private:
    std::vector<SxEllipse>* ellipseList() const;

    bool outlinesHidden = false;
    int dragMode = 10;
    bool inGesture = false;
    bool mousePressed = false;
    SxEllipse ellipseAtPress;
    float grabOffset[2] = { 0.0f, 0.0f };
    SxPoint pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEllipseTool)
};
