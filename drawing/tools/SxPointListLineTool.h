#pragma once

#include "toolkit/base/SxTool.h"

#include <vector>

//==============================================================================
/** The owner of a point-list line tool: told of a click or of a finished line. */
class SxPointListLineToolCallback
{
public:
    /** A click without movement at an image point. */
    virtual void pointListClicked (const SxPoint& imagePoint, bool lineFlag) = 0;

    /** A finished line, resampled to points 10 image pixels apart. */
    virtual void pointListFinished (std::vector<SxPoint> points, bool lineFlag) = 0;

protected:
    ~SxPointListLineToolCallback() = default;
};

//==============================================================================
/**
    Records a freehand line as points one image pixel apart, draws it over the view
    while it is drawn, and at the release hands its owner either the clicked point or
    the line resampled to points 10 pixels apart. It paints nothing into any image.

    The drawn line lives in two filled outline paths that grow by the new points only,
    so a long line is not stroked again on every repaint.
*/
class SxPointListLineTool  : public SxTool
{
public:
    SxPointListLineTool (const juce::String& name, const juce::Image& normalImage,
                         const juce::Image& overImage, const juce::Image& downImage, bool lineFlag);
    ~SxPointListLineTool() override;

    /** The owner (not owned); without one a release reports nothing. */
    SxPointListLineToolCallback* callback = nullptr;

    /** The spacing of the points handed over at the end of a line, in image pixels. */
    static constexpr float resampleSpacing = 10.0f;

    const std::vector<SxPoint>& getLinePoints() const noexcept     { return linePoints; }
    SxPoint getLastPoint() const noexcept                          { return lastPoint; }
    bool isDrawing() const noexcept                                { return drawing; }

    void updateCursor() override                                   {}
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent&, SxToolDocument&) override      {}
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent&, SxToolDocument&) override     {}
    void mouseExit (const juce::MouseEvent&, SxToolDocument&) override      {}

    using SxTool::mouseUp;
    using SxTool::mouseMove;
    using SxTool::mouseDown;
    using SxTool::mouseDrag;
    using SxTool::mouseEnter;
    using SxTool::mouseExit;

private:
    SxPoint lastPoint;
    std::vector<SxPoint> linePoints;
    juce::Path outlinePath, innerPath;
    int convertedCount = 0;
    bool lineFlag;
    bool inGesture = false;
    bool drawing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPointListLineTool)
};
