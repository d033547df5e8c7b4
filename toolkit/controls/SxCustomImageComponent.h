#pragma once

#include "core/images/SxImage.h"
#include "toolkit/base/SxComponent.h"

#include <vector>

class SxBorderComponent;
class SxImageButton;

//==============================================================================
/** Told about the user's own image of an SxCustomImageComponent. Not deleted through
    this interface. */
class SxCustomImageComponentCallback
{
public:
    /** Whether the component loads a chosen file and passes the image (default yes). */
    virtual bool shouldLoadImage();

    /** An image was chosen: the image (null when not loaded for this owner, or when the
        choice was cleared) is deleted after the call returns. Does nothing by default. */
    virtual void imageSelected (SxImageRgbaBytes* image, juce::File file);

    /** The file chooser was cancelled. Does nothing by default. */
    virtual void imageSelectionCancelled();

    /** The close button was clicked. Does nothing by default. */
    virtual void imageRemoved();

protected:
    ~SxCustomImageComponentCallback() = default;
};

//==============================================================================
/**
    A row in which the user picks an image of their own: a square thumbnail button
    opens the image chooser, JPEG, PNG and TIFF files can be dropped on the row, and a
    small close button removes the choice.

    Each owner (in callbacks, told in the order of appending) gets its own decoded
    copy of a chosen file. A file that does not decode leaves the row as it was and
    tells the loading owners nothing.
*/
class SxCustomImageComponent  : public SxComponent,
                                public SxControlChangedCallback,
                                public juce::Button::Listener,
                                public juce::FileDragAndDropTarget
{
public:
    /** The name is not used. */
    SxCustomImageComponent (juce::String name, juce::String labelText);
    ~SxCustomImageComponent() override;

    /** Shows a 200 x 200 thumbnail cut from the image's centre (aspect kept); null
        shows the placeholder. The image is not kept. */
    void setImage (const SxImageRgbaBytes* image);

    /** As setImage for a single-channel image, shown as opaque grey. */
    void setAlphaImage (const SxImageAlphaByte* image);

    /** Back to the placeholder; every owner hears imageSelected with no image. */
    void clearImage();

    /** loadFile for an existing file, else clearImage. */
    void setImageFile (juce::String path, bool notify);

    /** Loads the file once per owner that wants images (see the class notes). */
    void loadFile (juce::File file, bool notify);

    /** Does nothing. */
    void controlChanged (juce::Component*) override;
    void buttonClicked (juce::Button*) override;

    /** Any dragged file ending in JPG, PNG, JPEG, TIF or TIFF (any case). */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Tries the first file only. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool getHasImage() const noexcept                       { return hasImage; }
    SxImageButton* getImageButton() const noexcept          { return imageButton; }
    SxImageButton* getCloseButton() const noexcept          { return closeButton; }
    juce::Label* getCaption() const noexcept                { return caption; }

    /** The side of the thumbnail and of the box a loaded image is first fitted into. */
    static constexpr int thumbnailSide = 200;
    static constexpr int loadedImageBox = 300;

    std::vector<SxCustomImageComponentCallback*> callbacks;

private:
    void showThumbnail (const juce::Image& thumbnail);
    void showPlaceholder();

    bool hasImage = false;
    juce::Label* caption = nullptr;
    SxImageButton* imageButton = nullptr;
    SxImageButton* closeButton = nullptr;
    SxBorderComponent* frame = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCustomImageComponent)
};
