#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "toolkit/base/SxComponent.h"

//==============================================================================
/**
    The editor part every crop panel shares: a picture drawn into an area of the
    component with a crop frame over it. A press within 20 px of a corner grabs that
    corner (the opposite one stays put), a press inside the frame moves it; the frame
    never gets smaller than 20 px a side nor leaves the picture while it moves. Outside
    the frame the picture is darkened; white edges and four round handles mark it.

    Subclasses say how a dragged size is shaped (free, square, locked to a reference)
    and what a drag repaints. Positions are in component pixels.
*/
class SxCropFrameComponent  : public SxComponent
{
public:
    SxCropFrameComponent();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override {}

    /** What a press and a drag at a point do (component pixels). */
    void pressAt (juce::Point<float> p);
    void dragTo (juce::Point<float> p);

    /** Where the picture is drawn and the frame, both inclusive, component pixels. */
    SxRect getPictureArea() const noexcept      { return imageArea; }
    SxRect getFrame() const noexcept            { return cropRect; }
    int getDragMode() const noexcept            { return dragMode; }

    /** How close to a corner a press grabs it, and the smallest frame side. */
    static constexpr float cornerGrab = 20.0f, minimumSide = 20.0f;

    /** The area a picture of w x h takes in an editor of cw x ch: the picture fitted
        and centred, inset by margins that keep its shape (10 px on the longer side);
        when the margins leave nothing, 0.85 of the fitted size without margins.
        Truncated to whole pixels; empty for an empty picture or editor. */
    static SxRect placePicture (float w, float h, int cw, int ch);

    /** The whole picture resampled to w x h (box when shrinking) for drawing: editors
        never draw from a full-size picture. */
    static juce::Image makePreview (const SxImageRgbaBytes& picture, int w, int h);

    /** The handle pictures (40 x 40, drawn at 20 x 20), top-left, top-right,
        bottom-left, bottom-right. */
    static constexpr const char* handleNames[4] = { "crop-circle-u.l", "crop-circle-u.r", "crop-circle-l.l",
                                                    "crop-circle-l.r" };

protected:
    /** A dragged frame size with the editor's shape rule applied. */
    virtual juce::Point<float> constrainDraggedSize (juce::Point<float> size) = 0;

    /** Corner 0..3 (top-left, top-right, bottom-left, bottom-right) as a press finds it. */
    virtual juce::Point<float> cornerPoint (int index) const;

    /** Repaints what a drag changed: by default the band between the two frames, 45 px
        wider on each side for the handles. */
    virtual void repaintChange (const SxRect& before, const SxRect& after, bool cornerDrag);

    /** Whether there is a picture to draw. */
    virtual bool hasPicture() const             { return previewImage.isValid(); }

    /** While nothing is placed yet: places the picture in the editor and makes the frame
        the whole picture. False when nothing was placed. */
    bool placeOnce (const SxImageRgbaBytes* picture);

    /** The band between two frames, padded by 45 px. */
    void repaintBand (const SxRect& before, const SxRect& after);

    /** One strip per moved edge, the full length of that edge, padded by 45 px. */
    void repaintEdgeStrips (const SxRect& before, const SxRect& after);

    juce::Image previewImage;
    juce::Point<float> dragAnchor;
    SxRect imageArea { 0, 0, 0, 0 };
    SxRect cropRect { 0, 0, 0, 0 };
    int dragMode = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCropFrameComponent)
};
