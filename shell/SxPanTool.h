#pragma once

#include "toolkit/base/SxTool.h"

//==============================================================================
/**
    The tool that moves the photograph in the document view: a one-finger drag pans
    once it has gone more than 8 pixels from its press, a two-finger pinch zooms
    (0.125 .. 3) and pans with the fingers' midpoint, and a double click toggles
    between the fitted view and twice the fit about the clicked point.

    The anchor of a gesture is kept with an explicit "none" state, so a press on the
    view's first row or column pans like any other.
*/
class SxPanTool  : public SxTool
{
public:
    SxPanTool (const juce::String& name, const juce::Image& normalImage,
               const juce::Image& overImage, const juce::Image& downImage);

    /** How far (view pixels) a one-finger drag goes before it pans. */
    static constexpr int panThreshold = 8;

    /** The share of the view the double click's "fit" measures with. */
    static constexpr float doubleClickFitShare = 0.85f;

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

    void setPanEnabled (bool shouldPan) noexcept        { panEnabled = shouldPan; }
    bool isPanning() const noexcept                     { return panning; }

    /** min (view width × 0.85 / image width, view height × 0.85 / image height); 0
        without an image. */
    static float doubleClickFit (SxToolDocument& view);

private:
    bool panEnabled = true;
    bool hasAnchor = false;
    juce::Point<int> anchor;
    bool panning = false;
    float pinchDistance = 0.0f;

    void setAnchor (juce::Point<int> p) noexcept        { anchor = p; hasAnchor = true; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxPanTool)
};
