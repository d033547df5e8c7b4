/*
 * Shows a row in which the user picks their own image: the thumbnail button opens a file chooser,
 * dropped files load directly, and the close button clears the choice. loadFile decodes the file
 * once for each callback that wants images, shrinks it into the 300 box and passes it to setImage.
 * setImage cuts a centred 200 square thumbnail through thumbnailSource. showThumbnail and
 * showPlaceholder keep hasImage and the close button's visibility in step. Decoded images are
 * reference-counted and held in HeldImage, so each is released at scope end, after the callbacks
 * have seen it.
 */
#include "SxCustomImageComponent.h"

#include "SxImageButton.h"
#include "core/images/SxImageLoader.h"
#include "toolkit/base/SxImageChooser.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"

#include <memory>

namespace
{
    /** Releases a reference-counted image when it goes out of scope. */
    struct ReleasedImage
    {
        // Used as the unique_ptr deleter, so a held image gets release() instead of delete, in
        // keeping with its reference count.
        void operator() (SxSmartPtr* image) const noexcept    { if (image != nullptr) image->release(); }
    };

    // Holds one reference to an image from create or a loader; leaving the scope releases that
    // reference.
    template <typename ImageType>
    using HeldImage = std::unique_ptr<ImageType, ReleasedImage>;

    /** The part of an image's rectangle that covers a thumbnail with the aspect kept. */
    SxRect thumbnailSource (int width, int height)
    {
        // Rectangles here are inclusive, so right is width - 1; the + 1 terms below turn extents
        // back into pixel counts.
        SxRect cover (0.0f, 0.0f, (float) width - 1.0f, (float) height - 1.0f);
        const int side = SxCustomImageComponent::thumbnailSide;
        const SxRect thumb (0.0f, 0.0f, (float) side - 1.0f, (float) side - 1.0f);
        cover.fitAround (thumb);

        // fitAround grew the image's rectangle around the thumbnail; scaled back into
        // the image it names the centred part that the thumbnail shows.
        const float scale = (float) width / (cover.right - cover.left + 1.0f);
        // If fitAround leaves cover at 400 x 200 for an 800 x 400 image, scale is 2 and the
        // visible part is 400 x 400, with left 200 and top 0, giving the source 200,0 to 599,399.
        const float visibleW = (float) side * scale;
        const float visibleH = (float) side * ((float) height / (cover.bottom - cover.top + 1.0f));
        const float left = ((float) width - visibleW) * 0.5f, top = ((float) height - visibleH) * 0.5f;
        return { left, top, left + visibleW - 1.0f, top + visibleH - 1.0f };
    }
}

//==============================================================================
bool SxCustomImageComponentCallback::shouldLoadImage()                           { return true; }
void SxCustomImageComponentCallback::imageSelected (SxImageRgbaBytes*, juce::File) {}
void SxCustomImageComponentCallback::imageSelectionCancelled()                   {}
void SxCustomImageComponentCallback::imageRemoved()                              {}

//==============================================================================
SxCustomImageComponent::SxCustomImageComponent (juce::String, juce::String labelText)
    : SxComponent ({})
{
    // Bounds are relative expressions (left, top, right, bottom): the row spans the parent's width
    // and is 60 high.
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));

    caption = new juce::Label ("SxLabelColorPickerLabel", labelText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (caption);
    caption->setInterceptsMouseClicks (false, false);
    caption->setJustificationType (juce::Justification::right);
    // Right-aligned and ending 70 px from the right edge, which leaves 15 px before the thumbnail
    // button that starts 55 px from it.
    caption->setBounds (juce::String ("parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23"));

    imageButton = new SxImageButton ("SxCustomImageComponentButton");
    addAndMakeVisible (imageButton);
    // Runs before closeButton exists, hence the null check in showPlaceholder; it sets hasImage to
    // false, so the close button created below starts hidden.
    showPlaceholder();
    imageButton->setBounds (juce::String ("parent.width - 50 - 5, 10, left + 50, top + 50"));
    imageButton->addListener (this);

    closeButton = new SxImageButton ("SxCustomImageComponentCloseButton");
    addChildComponent (closeButton);
    const auto close = SxUiImages::get ("butn_close");
    closeButton->setImages (false, true, true, close, 1.0f, {}, close, 1.0f, {}, close, 1.0f, {}, 0.0f);
    closeButton->setBounds (juce::String ("0, 0, left + 23, top + 23"));
    closeButton->addListener (this);
    closeButton->setVisible (hasImage);

    // Added last so its border draws over the buttons; it ignores clicks so they still reach the
    // buttons beneath.
    frame = new SxBorderComponent (juce::Colour (150, 150, 150));
    addAndMakeVisible (frame);
    frame->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    frame->setInterceptsMouseClicks (false, false);
}

SxCustomImageComponent::~SxCustomImageComponent()
{
    // Caption, buttons and frame are held only as raw pointers, so deleting the children frees
    // them.
    deleteAllChildren();
}

void SxCustomImageComponent::showThumbnail (const juce::Image& thumbnail)
{
    // The normal opacity is 0.9 against 1.0 for over and down, so the thumbnail brightens slightly
    // under the mouse.
    imageButton->setImages (false, true, true, thumbnail, 0.9f, {}, thumbnail, 1.0f, {}, thumbnail, 1.0f, {}, 0.0f);
    hasImage = true;
    closeButton->setVisible (true);
}

void SxCustomImageComponent::showPlaceholder()
{
    const auto placeholder = SxUiImages::get ("box_big_drag_here");
    imageButton->setImages (false, true, true, placeholder, 0.9f, {}, placeholder, 1.0f, {}, placeholder, 1.0f, {},
                            0.0f);
    hasImage = false;

    if (closeButton != nullptr)
        closeButton->setVisible (false);
}

void SxCustomImageComponent::setImage (const SxImageRgbaBytes* image)
{
    // A null or empty image falls back to the placeholder without notifying anyone.
    if (image == nullptr || image->width <= 0 || image->height <= 0)
    {
        showPlaceholder();
        return;
    }

    const int side = thumbnailSide;
    HeldImage<SxImageRgbaBytes> thumbnail (SxImageRgbaBytes::create (side, side));

    // If the thumbnail cannot be allocated, the row keeps whatever it showed before.
    if (thumbnail == nullptr)
        return;

    thumbnail->copyResampled (*image, thumbnailSource (image->width, image->height),
                              SxRect (0.0f, 0.0f, (float) side - 1.0f, (float) side - 1.0f), 3);
    // The held thumbnail is released when this function returns.
    showThumbnail (thumbnail->toJuceImage());
}

void SxCustomImageComponent::setAlphaImage (const SxImageAlphaByte* image)
{
    if (image == nullptr || image->width <= 0 || image->height <= 0)
    {
        showPlaceholder();
        return;
    }

    const int side = thumbnailSide;
    HeldImage<SxImageAlphaByte> grey (SxImageAlphaByte::create (side, side));
    HeldImage<SxImageRgbaBytes> thumbnail (SxImageRgbaBytes::create (side, side));

    if (grey == nullptr || thumbnail == nullptr)
        return;

    // Resampled in one channel first, then expanded to RGBA so the button can show it.
    grey->copyResampled (*image, thumbnailSource (image->width, image->height),
                         SxRect (0.0f, 0.0f, (float) side - 1.0f, (float) side - 1.0f), 3);
    thumbnail->setFromAlphaImage (*grey);
    showThumbnail (thumbnail->toJuceImage());
}

void SxCustomImageComponent::clearImage()
{
    showPlaceholder();

    // Sent to every callback, including those whose shouldLoadImage is false, whatever notify flag
    // led here.
    for (auto* callback : callbacks)
        callback->imageSelected (nullptr, {});
}

void SxCustomImageComponent::setImageFile (juce::String path, bool notify)
{
    const juce::File file (path);

    // Relative, empty or missing paths clear the row, and clearImage notifies even when notify is
    // false.
    if (juce::File::isAbsolutePath (path) && file.existsAsFile())
        loadFile (file, notify);
    else
        clearImage();
}

void SxCustomImageComponent::loadFile (juce::File file, bool notify)
{
    // With no callbacks, nothing is decoded or shown. With several loading callbacks, the file is
    // decoded and the thumbnail rebuilt once for each.
    for (auto* callback : callbacks)
    {
        if (! callback->shouldLoadImage())
        {
            // Owners that decline loading still hear of the file, with no image.
            if (notify)
                callback->imageSelected (nullptr, file);

            continue;
        }

        // A file that does not decode (or is too large for the loaders) leaves the
        // row as it was: no close button over the placeholder, no report.
        HeldImage<SxImageRgbaBytes> loaded (loadImageFileWithOrientation (file));

        if (loaded == nullptr)
            continue;

        SxRect fitted (0.0f, 0.0f, (float) loaded->width - 1.0f, (float) loaded->height - 1.0f);
        // Shrinks the decoded image into the 300 box before thumbnailing; jmax keeps each side at
        // least one pixel for a very thin image.
        fitted.fitInside (SxRect (0.0f, 0.0f, (float) loadedImageBox, (float) loadedImageBox));
        const int w = juce::jmax (1, (int) (fitted.right - fitted.left) + 1);
        const int h = juce::jmax (1, (int) (fitted.bottom - fitted.top) + 1);
        HeldImage<SxImageRgbaBytes> scaled (SxImageRgbaBytes::create (w, h));

        // If the scaled copy cannot be allocated, the display is left alone, but the owner still
        // gets the full decoded image.
        if (scaled != nullptr)
        {
            scaled->copyResampled (*loaded, SxRect (0.0f, 0.0f, (float) loaded->width - 1.0f,
                                                    (float) loaded->height - 1.0f),
                                   SxRect (0.0f, 0.0f, (float) w - 1.0f, (float) h - 1.0f), 1);
            setImage (scaled.get());
        }

        if (notify)
            callback->imageSelected (loaded.get(), file.existsAsFile() ? file : juce::File());
    }
}

void SxCustomImageComponent::controlChanged (juce::Component*) {}

void SxCustomImageComponent::buttonClicked (juce::Button* button)
{
    // Owners hear imageRemoved first, then imageSelected with no image from clearImage.
    if (button == closeButton)
    {
        for (auto* callback : callbacks)
            callback->imageRemoved();

        clearImage();
        return;
    }

    if (button == imageButton)
    {
        const auto chosen = chooseImageFile();

        // An empty File from the chooser counts as a cancellation.
        if (chosen != juce::File())
            loadFile (chosen, true);
        else
            for (auto* callback : callbacks)
                callback->imageSelectionCancelled();
    }
}

bool SxCustomImageComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Each suffix is matched against the whole path without a dot, and one matching file is enough
    // to accept the drag.
    for (auto& f : files)
        for (auto* ending : { "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (f.endsWithIgnoreCase (ending))
                return true;

    return false;
}

void SxCustomImageComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop position is ignored, and a dropped file always notifies.
    if (! files.isEmpty())
        loadFile (juce::File (files[0]), true);
}
