#pragma once

#include "core/images/SxImage.h"
#include "toolkit/base/SxControlCallbacks.h"
#include "panels/SxCropFrame.h"

class CropController;
class SxImageButton;
class SxScrollingSegmentController;

//==============================================================================
/**
    The crop panel's editor: the unedited photograph with the crop frame, free
    ("Custom", shape 0) or held to a shape's width / height ratio. Its rectangle's
    relative form runs 0..1 over the photograph's placement.
*/
class CropInsideComponent  : public SxCropFrameComponent
{
public:
    explicit CropInsideComponent (CropController* owner);

    /** The frame from a relative rectangle (laying the photograph out first). */
    virtual void setCropRect (SxRect relative);

    /** The frame as a relative rectangle of the photograph. */
    virtual SxRect getCropRect();

    /** Stores the shape; any shape but 0 puts a centred frame of 80 % of the limiting
        side of that shape on the photograph. */
    virtual void setShape (int shape);
    virtual int getShape()                      { return shape; }

    /** Width / height of a shape (shape 0: the placement's own). */
    virtual float getShapeRatio();

    /** A dragged size held to the shape (shape 0: unchanged). */
    virtual juce::Point<float> constrainSize (juce::Point<float> size);

    /** The relative height a relative width takes in the shape (shape 0: unchanged). */
    virtual float heightForWidth (float relativeWidth);

    /** Places the photograph while no placement is set: the frame becomes the whole
        photograph, the display picture 1.5 times the placement's size. */
    void layoutImage();

    SxRect getPlacement() const noexcept        { return imageArea; }

    /** The shapes the ratio table knows. */
    static constexpr int numShapes = 7;

protected:
    juce::Point<float> constrainDraggedSize (juce::Point<float> size) override   { return constrainSize (size); }
    juce::Point<float> cornerPoint (int index) const override;
    bool hasPicture() const override;

private:
    float extentX() const noexcept;
    float extentY() const noexcept;
    float pictureRatio() const noexcept;

    CropController* owner;
    int shape = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropInsideComponent)
};

//==============================================================================
/**
    The square crop panel of the top bar's crop button: the title, the editor over the
    unedited photograph, the "Custom" / "Square" segments and "Apply". Every button
    click goes to the owner; Escape cancels (the call-out holding the panel closes as
    for a click outside it, nothing is cut).

    The owner keeps the panel and the photograph; the panel owns its children.
*/
class CropController  : public SxComponent,
                        public juce::Button::Listener,
                        public SxControlChangedCallback,
                        public SegmentControllerCallback
{
public:
    /** source: the unedited photograph (not owned); owner: told of the button clicks. */
    CropController (SxImageRgbaBytes* source, SxControlChangedCallback* owner);
    ~CropController() override;

    /** Builds the children; the panel must have its size. */
    void buildUI();

    /** Selects the shape's segment and the shape, then the relative rectangle. */
    virtual void setCropRect (SxRect relative, int shape);

    /** The relative rectangle, and the shape through the out-parameter. */
    virtual SxRect getCropRect (int& shape);

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override {}
    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component*) override {}
    void segmentChanged (int index, juce::Component* controller) override;

    SxImageRgbaBytes* getSourceImage() const noexcept       { return source; }
    CropInsideComponent* getEditor() const noexcept         { return editor; }
    SxImageButton* getApplyButton() const noexcept          { return applyButton; }
    SxScrollingSegmentController* getShapeSegments() const noexcept { return segments; }

    /** The side of the square panel for a main window: min (w / 1.5, h / 1.5), truncated. */
    static int sideFor (int windowWidth, int windowHeight) noexcept;

private:
    SxControlChangedCallback* owner;
    CropInsideComponent* editor = nullptr;
    SxImageButton* applyButton = nullptr;
    SxImageRgbaBytes* source;
    SxScrollingSegmentController* segments = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropController)
};

//==============================================================================
/** Posted by Escape in the crop panel: on the message thread it closes the panel's
    call-out without cropping (when the panel is still there). */
class CancelCropDialogMessage  : public juce::CallbackMessage
{
public:
    explicit CancelCropDialogMessage (CropController* panel);
    void messageCallback() override;

private:
    juce::Component::SafePointer<CropController> panel;
};
