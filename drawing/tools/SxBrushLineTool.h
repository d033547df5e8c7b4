#pragma once

#include "SxBrushTool.h"

#include <vector>

class SxBrushLineTool;

//==============================================================================
/**
    The owner of a brush line tool: it receives each new piece of the line as a
    segment, draws over the view, receives the whole point list when the line ends and
    decides whether the tool's changes are rendered.

    Not deleted through this interface.
*/
class SxBrushLineToolCallback  : public SxBrushToolCallback
{
public:
    /** A fifth of the dab's width. */
    float getDabSpacing (float dabWidth) override                     { return dabWidth / 5.0f; }

    /** A new piece of the line, from the previous point to the new one (the same point
        twice for a single dab). */
    virtual void paintLineSegment (SxBrushLineTool* tool, const SxPoint& end, const SxPoint& start,
                                   SxBrush& brush, bool erase)
    {
        juce::ignoreUnused (tool, end, start, brush, erase);
    }

    /** Drawn over the view before the cursor ring. */
    virtual void paintLineOverlay (SxBrushLineTool* tool, juce::Graphics& g, SxToolDocument& view,
                                   const SxRect& imageViewBounds)
    {
        juce::ignoreUnused (tool, g, view, imageViewBounds);
    }

    /** The line ended: every point of it, in image coordinates. */
    virtual void brushLineFinished (SxBrushLineTool* tool, const std::vector<SxPoint>& points)
    {
        juce::ignoreUnused (tool, points);
    }

    /** Whether the areas the tool touched are rendered. */
    virtual bool shouldRenderLineRegion()                             { return true; }

protected:
    ~SxBrushLineToolCallback() = default;
};

//==============================================================================
/**
    Records a brush stroke as a list of evenly spaced points, each with the pen's
    pressure, orientation and tilt, and leaves the painting to its owner: each new
    piece goes to the owner as a segment, and the whole list when the stroke ends.

    It has the brush tool's brush, settings and cursor ring; it paints nothing itself.
*/
class SxBrushLineTool  : public SxBrushTool
{
public:
    SxBrushLineTool (const juce::String& name, const juce::Image& normalImage,
                     const juce::Image& overImage, const juce::Image& downImage, bool erase);
    ~SxBrushLineTool() override;

    /** The owner (not owned); without one the points are recorded but nobody is told
        and nothing is rendered. */
    SxBrushLineToolCallback* lineCallback = nullptr;

    /** The points of the current (or last) line, in image coordinates. */
    const std::vector<SxPoint>& getLinePoints() const noexcept  { return linePoints; }
    void clearLinePoints()                                      { linePoints.clear(); }

    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseDownAt (int x, int y) override;
    void mouseDragAt (int x, int y) override;
    void mouseUpAt (int x, int y) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;

    using SxBrushTool::mouseUp;
    using SxBrushTool::mouseDown;
    using SxBrushTool::mouseDrag;

private:
    /** Half the dab's width plus a margin, for the areas rendered around points. */
    int renderMargin() const;
    float lineSpacing() const;

    /** Hands a segment to the owner and appends its end point. */
    void addSegment (const SxPoint& end, const SxPoint& start);

    /** Renders the area when the owner wants it rendered. */
    void renderArea (const SxRect& area, SxToolDocument& view);

    /** The interpolated points from lastDabPoint toward q at the spacing (step 3 of a
        drag); returns the area they cover, joined to area. */
    SxRect appendInterpolated (const SxPoint& q, SxRect area);

    std::vector<SxPoint> linePoints;
    bool lineMouseIsDown = false;
    bool lineStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxBrushLineTool)
};
