#pragma once

#include "core/images/SxImage.h"
#include "SxCropFrame.h"
#include "toolkit/base/SegmentController.h"

class CropWithAspectController;
class SxCallOutBox;
class SxThreeImageButton;

//==============================================================================
/** The owner of an aspect-locked crop panel. */
class CropWithAspectCallback
{
public:
    virtual ~CropWithAspectCallback() = default;

    /** The cropped picture: true when the owner takes it (then releases it itself),
        false to let the panel release it. */
    virtual bool cropApplied (CropWithAspectController* panel, SxImageRgbaBytes* croppedImage) = 0;
};

//==============================================================================
/**
    The crop editor of the aspect-locked crop panel: the picture with a crop rectangle
    whose width-to-height ratio follows the reference image. The corners (within 20 px)
    resize the rectangle with the opposite corner fixed; inside it the rectangle moves.
    Positions are in component pixels; the normalised form runs 0..1 over the picture.
*/
class CropWithAspectInsideComponent  : public SxCropFrameComponent
{
public:
    CropWithAspectInsideComponent();

    /** When the crop is the whole picture area, it becomes the largest rectangle of
        the ratio around the same centre. */
    virtual void fitCropToAspect();

    /** The crop from fractions of the picture (fitting the picture first when needed). */
    virtual void setNormalisedCropRect (SxRect normalised);

    /** The crop as fractions of the picture. */
    virtual SxRect getNormalisedCropRect();

    /** Reference width / height, or 1 without a reference. */
    virtual float getAspectRatio();

    /** The size with its ratio set: the height follows a wide reference's width, the
        width follows the height otherwise. */
    virtual juce::Point<float> constrainSizeToAspect (juce::Point<float> size);

    /** Places the picture in the editor once (while no area is set and there is a
        picture): the crop becomes the whole area. */
    void fitPicture();

    SxRect getImageArea() const noexcept        { return imageArea; }
    SxRect getCropRect() const noexcept         { return cropRect; }

    CropWithAspectController* owner = nullptr;

protected:
    juce::Point<float> constrainDraggedSize (juce::Point<float> size) override    { return constrainSizeToAspect (size); }
    void repaintChange (const SxRect& before, const SxRect& after, bool cornerDrag) override;
    bool hasPicture() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropWithAspectInsideComponent)
};

//==============================================================================
/**
    A modal crop panel in a call-out bubble beside a button: the picture with a crop
    rectangle locked to the aspect ratio of a reference image, and "Apply".

    The panel owns the picture from showCropPanel on and deletes itself when it is
    done: after Apply (the crop goes to the owner), or after the bubble was dismissed
    (a click outside or Escape), which drops the picture and tells the owner nothing.
    Callers keep no pointer to it.
*/
class CropWithAspectController  : public SxComponent,
                                  public juce::Button::Listener,
                                  public SxControlChangedCallback,
                                  public SegmentControllerCallback
{
public:
    explicit CropWithAspectController (CropWithAspectCallback* callback);
    ~CropWithAspectController() override;

    /** Opens the panel and returns when the bubble has closed. The panel may be gone
        by then. */
    void showCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop, SxImageRgbaBytes* aspectImage,
                        juce::Component* anchor);

    /** Everything showCropPanel does before its modal loop: the panel is open and modal
        when it returns true; false when there was no picture (the panel is deleted). */
    bool openCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop, SxImageRgbaBytes* aspectImage,
                        juce::Component* anchor);

    /** The crop in picture pixels (fractions times the picture size, truncated). */
    virtual void getCropRectInImagePixels (SxRect& out);

    /** Escape dismisses the panel. */
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override    { controlChanged (button); }
    void controlChanged (juce::Component* sender) override;
    void segmentChanged (int, juce::Component*) override {}

    SxImageRgbaBytes* getSourceImage() const noexcept       { return sourceImage; }
    SxImageRgbaBytes* getAspectImage() const noexcept       { return aspectImage; }

    /** The reference size taken when the panel opened (0 x 0 without a reference). */
    juce::Point<int> getAspectSize() const noexcept         { return aspectSize; }
    const juce::Image& getPreviewImage() const noexcept     { return previewImage; }
    CropWithAspectInsideComponent* getCropEditor() const noexcept   { return cropEditor; }
    SxThreeImageButton* getApplyButton() const noexcept     { return applyButton; }
    SxCallOutBox* getCallOut() const noexcept               { return callOut; }

    /** The panel side for a main window: min (width, height) / 1.5, truncated. */
    static int panelSideFor (int windowWidth, int windowHeight) noexcept;


private:
    void buildCropPanel();
    void dropSource();
    void finishAndDelete();

    CropWithAspectCallback* callback;
    CropWithAspectInsideComponent* cropEditor = nullptr;
    SxThreeImageButton* applyButton = nullptr;
    SxCallOutBox* callOut = nullptr;
    SxImageRgbaBytes* sourceImage = nullptr;
    SxImageRgbaBytes* aspectImage = nullptr;
    juce::Point<int> aspectSize;
    juce::Image previewImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropWithAspectController)
};
