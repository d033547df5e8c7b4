#pragma once

#include "SxPlacementTool.h"

//==============================================================================
/**
    The placement tool for one placement at a time with a single kind of handle: a
    press near a corner scales the placement about its centre and turns it (Shift:
    scales without turning), a press inside moves it, and its centre cannot leave the
    image. A change is reported once at the release (also when nothing moved), or after
    every step when asked, and the whole image is rendered again at the release.

    With two or more placements selected and group editing allowed every mouse gesture
    is the placement tool's own.
*/
class SxCenterResizePlacementTool  : public SxPlacementTool
{
public:
    SxCenterResizePlacementTool (const juce::String& name, const juce::Image& normalImage,
                                 const juce::Image& overImage, const juce::Image& downImage);
    ~SxCenterResizePlacementTool() override;

    /** How long after the last arrow key is let go the final report comes. */
    static constexpr int nudgeReportDelayMs = 1500;

    void setSelected (bool shouldBeSelected) override;
    bool keyPressed (const juce::KeyPress& key, SxToolDocument& view) override;
    bool keyStateChanged (bool isKeyDown, SxToolDocument& view) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void paintRotationHandle (juce::Graphics&, const SxRect&, SxPlacement*) override   {}
    void timerCallback (int timerId) override;

    using SxPlacementTool::keyPressed;
    using SxPlacementTool::keyStateChanged;
    using SxPlacementTool::mouseUp;
    using SxPlacementTool::mouseDown;
    using SxPlacementTool::mouseDrag;

    //==============================================================================
    bool reportEveryStep = false;
    SxPlacement* editedPlacement = nullptr;     ///< not owned
    SxPlacement lastReported { SxPoint (0.0f, 0.0f), 0.0, SxPoint (1.0f, 1.0f) };
    bool keepCentreInImage = true;
    int editMode = 0;                           ///< 0 none, 1 move, 2 scale and rotate
    SxPoint pressPoint;                         ///< the press (image); in move mode the grab offset

private:
    bool isGroupCase();

    /** The edited placement while it is still in the owner's list, else null. */
    SxPlacement* currentPlacement();

    /** Renders the area while dragging when the owner asks for it, else repaints it. */
    void renderOrRepaint (const SxRect& area);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCenterResizePlacementTool)
};
