#pragma once

#include "core/images/SxImage.h"
#include "toolkit/base/SxTool.h"

#include <optional>

class SxEyeDropperTool;
class SxClickTool;

//==============================================================================
/**
    The owner of an eye-dropper tool: told of each pick, may draw beneath the swatch,
    and may answer the colour shown under the pointer.

    Owners are deleted through their own type; the virtual destructor lets them be
    deleted through this one too.
*/
class SxEyeDropperToolCallback
{
public:
    virtual ~SxEyeDropperToolCallback() = default;

    /** The user released the mouse over the image: the point in image coordinates and
        whether shift was held. */
    virtual void eyeDropperPicked (SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftDown) = 0;

    /** Drawn over the view before the swatch. Nothing by default. */
    virtual void paintEyeDropperOverlay (SxEyeDropperTool* tool, juce::Graphics& g, SxToolDocument& view,
                                         const SxRect& imageViewBounds)
    {
        juce::ignoreUnused (tool, g, view, imageViewBounds);
    }

    /** The colour at an image point: by default the application's working image (as
        the tool's view gives it) at the point clamped into the image; transparent black
        without an image. */
    virtual SxPixel getEyeDropperPixel (SxEyeDropperTool* tool, const SxPoint& imagePoint);

    /** What getEyeDropperPixel answers by default. */
    static SxPixel getWorkingImagePixel (SxEyeDropperTool* tool, const SxPoint& imagePoint);
};

//==============================================================================
/**
    Picks a colour from the image: while the mouse moves over the view a round swatch
    of the colour under the pointer follows it, and each release reports the image
    position (and the shift key) to the owner.
*/
class SxEyeDropperTool  : public SxTool
{
public:
    SxEyeDropperTool (const juce::String& name, const juce::Image& normalImage,
                      const juce::Image& overImage, const juce::Image& downImage,
                      SxEyeDropperToolCallback* owner);

    /** Diameter of the swatch and how far it keeps from the view's right edge. */
    static constexpr int swatchDiameter = 30, swatchRightMargin = 36;

    /** The name of the 32 x 32 cursor picture in the interface images. */
    static constexpr const char* cursorPictureName = "eyedropper_tool_cursor";

    /** Where the swatch is drawn for the view's mouse position now (view coordinates,
        swatchDiameter square); none when the pointer is not inside the image away from
        its first row and column. */
    std::optional<juce::Rectangle<int>> getSwatchArea (SxToolDocument& view) const;

    SxEyeDropperToolCallback* getOwner() const noexcept     { return callback; }

    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent&, SxToolDocument&) override      {}
    void mouseDrag (const juce::MouseEvent&, SxToolDocument&) override      {}

    using SxTool::mouseUp;
    using SxTool::mouseMove;
    using SxTool::mouseDown;
    using SxTool::mouseDrag;

    /** The eye-dropper cursor: the picture at half size, tip at its lower left. */
    static juce::MouseCursor getEyeDropperCursor();

private:
    SxEyeDropperToolCallback* callback;
    juce::Point<int> lastMousePosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxEyeDropperTool)
};

//==============================================================================
/** The owner of a click tool: told of every plain click. */
class SxClickToolCallback
{
public:
    virtual ~SxClickToolCallback() = default;

    /** A click at an image point, with whether shift was held. */
    virtual void clickToolClicked (SxClickTool* tool, const SxPoint& imagePoint, bool shiftDown) = 0;
};

//==============================================================================
/**
    Reports a plain click at an image position to its owner; a press that turns into a
    two-finger gesture passes to the tool base and reports nothing.
*/
class SxClickTool  : public SxTool
{
public:
    SxClickTool (const juce::String& name, const juce::Image& normalImage,
                 const juce::Image& overImage, const juce::Image& downImage,
                 SxClickToolCallback* owner);

    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;

    using SxTool::mouseUp;
    using SxTool::mouseDown;

private:
    SxClickToolCallback* callback;
    bool clickWasGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxClickTool)
};
