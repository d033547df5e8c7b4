/*
 * Runs the aspect-locked crop panel. The controller takes a counted picture, builds a downscaled
 * preview and its child components, seeds the editor with an initial crop and shows itself in a
 * modal call-out bubble. The editor keeps its crop in component pixels over the placed picture
 * area and converts it to and from fractions of the picture. On Apply the controller turns those
 * fractions into picture pixels and cuts the crop out. Apply and a dismissed bubble both end in
 * finishAndDelete, so the panel deletes itself, while dropSource releases the one picture
 * reference the panel holds.
 */
#include "CropWithAspectController.h"

#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxThreeImageButton.h"
#include "SxNewProjectControls.h"

namespace
{
    float rectWidth (const SxRect& r) noexcept    { return r.right - r.left; }
    float rectHeight (const SxRect& r) noexcept   { return r.bottom - r.top; }
}

//==============================================================================
CropWithAspectInsideComponent::CropWithAspectInsideComponent() = default;

// Without an owner or a source, the frame's paint draws nothing.
bool CropWithAspectInsideComponent::hasPicture() const
{
    return owner != nullptr && owner->getSourceImage() != nullptr;
}

void CropWithAspectInsideComponent::repaintChange (const SxRect& before, const SxRect& after, bool cornerDrag)
{
    if (cornerDrag)
        repaintEdgeStrips (before, after);
    else
        repaintBand (before, after);
}

// A 3000 x 2000 reference gives 1.5; no owner, or a zero or negative side, falls back to a square
// ratio.
float CropWithAspectInsideComponent::getAspectRatio()
{
    if (owner == nullptr || owner->getAspectSize().x <= 0 || owner->getAspectSize().y <= 0)
        return 1.0f;

    return (float) owner->getAspectSize().x / (float) owner->getAspectSize().y;
}

// Only a reference strictly wider than tall keeps the width, so a square or absent reference keeps
// the height: with a 3:2 reference (300, 300) becomes (300, 200), with 2:3 it becomes (200, 300).
juce::Point<float> CropWithAspectInsideComponent::constrainSizeToAspect (juce::Point<float> size)
{
    const float ratio = getAspectRatio();
    const bool wide = owner != nullptr && owner->getAspectSize().x > owner->getAspectSize().y;

    if (wide)
        size.y = size.x / ratio;
    else
        size.x = ratio * size.y;

    return size;
}

void CropWithAspectInsideComponent::fitCropToAspect()
{
    // Acts only on the untouched whole-area crop, so an initial crop given by the caller keeps its
    // own shape; an unplaced picture leaves nothing to fit.
    if (cropRect != imageArea || imageArea.isEmpty())
        return;

    auto size = constrainSizeToAspect ({ rectWidth (cropRect), rectHeight (cropRect) });

    // The largest rectangle of the ratio must fit the picture: a tall picture under a
    // wide reference takes its width from the height instead.
    if (size.x > rectWidth (imageArea) || size.y > rectHeight (imageArea))
    {
        // Example: a 3:2 reference over a 500 x 300 area first asks for 500 x 333, which is too
        // tall, so the height wins and the crop becomes 450 x 300; a result that is too wide takes
        // the area's width instead.
        const float ratio = getAspectRatio();
        size = size.x > rectWidth (imageArea) ? juce::Point<float> (rectWidth (imageArea), rectWidth (imageArea) / ratio)
                                              : juce::Point<float> (rectHeight (imageArea) * ratio, rectHeight (imageArea));
    }

    // The new size is laid around the old centre, which for the whole-area crop is the picture's
    // centre, so a size no larger than the area stays inside it.
    const float cx = (cropRect.left + cropRect.right) / 2.0f, cy = (cropRect.top + cropRect.bottom) / 2.0f;
    cropRect.left = cx - size.x / 2.0f;
    cropRect.right = cropRect.left + size.x;
    cropRect.top = cy - size.y / 2.0f;
    cropRect.bottom = cropRect.top + size.y;
    repaint();
}

void CropWithAspectInsideComponent::fitPicture()
{
    // placeOnce succeeds only the first time there is a picture and room for it, so the preview is
    // copied once; later calls leave the area, crop and preview alone.
    if (owner != nullptr && placeOnce (owner->getSourceImage()))
        previewImage = owner->getPreviewImage();
}

void CropWithAspectInsideComponent::setNormalisedCropRect (SxRect n)
{
    // Placing first gives imageArea its value; if placing fails, both spans below are zero and the
    // crop collapses onto the area's top left corner.
    fitPicture();

    // The span is the area's width truncated to whole pixels, and each edge is truncated too: with
    // the area's left at 20 and right at 419, iw is 399, and a fraction of 0.5 puts the edge at
    // 219.
    const float iw = (float) ((int) (imageArea.right - imageArea.left + 1.0f) - 1);
    const float ih = (float) ((int) (imageArea.bottom - imageArea.top + 1.0f) - 1);
    cropRect = SxRect ((float) (int) (iw * n.left + imageArea.left), (float) (int) (ih * n.top + imageArea.top),
                       (float) (int) (iw * n.right + imageArea.left), (float) (int) (ih * n.bottom + imageArea.top));
    repaint();
}

SxRect CropWithAspectInsideComponent::getNormalisedCropRect()
{
    const float iw = (float) ((int) (imageArea.right - imageArea.left + 1.0f) - 1);
    const float ih = (float) ((int) (imageArea.bottom - imageArea.top + 1.0f) - 1);

    // A picture not yet placed reads as the whole picture.
    if (iw <= 0.0f || ih <= 0.0f)
        return { 0, 0, 1, 1 };

    // The inverse of setNormalisedCropRect, up to its truncation; right and bottom are written as
    // one minus the remaining gap, so a crop touching the area's far edge reads exactly 1.
    return { (cropRect.left - imageArea.left) / iw, (cropRect.top - imageArea.top) / ih,
             1.0f - (imageArea.right - cropRect.right) / iw, 1.0f - (imageArea.bottom - cropRect.bottom) / ih };
}

//==============================================================================
CropWithAspectController::CropWithAspectController (CropWithAspectCallback* cb)
    : SxComponent ({}), callback (cb)
{
}

CropWithAspectController::~CropWithAspectController()
{
    // The bubble is told to stop calling back before the panel goes, and then any picture
    // reference still held is released.
    if (callOut != nullptr)
    {
        callOut->closeCallback = nullptr;
        callOut = nullptr;
    }

    dropSource();
}

int CropWithAspectController::panelSideFor (int windowWidth, int windowHeight) noexcept
{
    // A 1200 x 900 window gives 600.
    return (int) juce::jmin ((float) windowWidth / 1.5f, (float) windowHeight / 1.5f);
}

void CropWithAspectController::dropSource()
{
    // Releases the one reference the panel holds; clearing the pointer makes a second call do
    // nothing.
    if (sourceImage != nullptr)
        sourceImage->release();

    sourceImage = nullptr;
}

bool CropWithAspectController::openCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop,
                                              SxImageRgbaBytes* reference, juce::Component* anchor)
{
    // The square panel is sized from the main window, else from the main component, else it is 400
    // pixels.
    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;

    if (window == nullptr)
        window = SxToolkitHost::mainComponent();

    const int side = window != nullptr ? panelSideFor (window->getWidth(), window->getHeight()) : 400;
    setSize (side, side);

    // The panel takes over the caller's reference without retaining it, so even the failure path
    // below releases it.
    sourceImage = source;

    if (sourceImage == nullptr || sourceImage->isNull())
    {
        dropSource();
        // The panel deletes itself here; a caller seeing false must not touch it again.
        delete this;
        return false;
    }

    // The picture is drawn from a preview at most 1.5 times the panel, never from the
    // full-size source.
    SxRect fitted (0, 0, (float) sourceImage->width - 1.0f, (float) sourceImage->height - 1.0f);
    // The fit keeps the picture's ratio within a square of 1.5 times the side, and each preview
    // side is at least one pixel.
    fitted.fitInside (SxRect (0, 0, 1.5f * (float) side - 1.0f, 1.5f * (float) side - 1.0f));
    const int pw = juce::jmax (1, (int) (fitted.right - fitted.left) + 1), ph = juce::jmax (1, (int) (fitted.bottom - fitted.top) + 1);
    previewImage = CropWithAspectInsideComponent::makePreview (*sourceImage, pw, ph);

    // The reference is stored without retaining it; only its size, captured now, drives the ratio.
    aspectImage = reference;
    aspectSize = reference != nullptr ? juce::Point<int> (reference->width, reference->height) : juce::Point<int>();
    buildCropPanel();

    const SxRect whole (0, 0, (float) sourceImage->width, (float) sourceImage->height);
    // An initial crop is in picture pixels and is turned into fractions of the picture; without
    // one, the crop is the whole picture, which fitCropToAspect then shrinks to the ratio.
    const SxRect crop = initialCrop != nullptr ? *initialCrop : whole;
    cropEditor->setNormalisedCropRect (SxRect (crop.left / whole.right, crop.top / whole.bottom,
                                               crop.right / whole.right, crop.bottom / whole.bottom));
    cropEditor->fitCropToAspect();

    auto* main = SxToolkitHost::mainComponent();
    auto* parent = main != nullptr && main->getParentComponent() != nullptr ? main->getParentComponent() : main;
    juce::Rectangle<int> target;

    // The anchor's bounds are converted from its parent's coordinates into the bubble's parent;
    // without an anchor or parent, the target stays an empty rectangle.
    if (anchor != nullptr && parent != nullptr)
        target = anchor->getParentComponent() != nullptr
                   ? parent->getLocalArea (anchor->getParentComponent(), anchor->getBounds())
                   : anchor->getBounds();

    // The bubble reports its closing through controlChanged, which is how a dismissal reaches the
    // panel.
    callOut = new SxCallOutBox (this, target, parent, false);
    callOut->closeCallback = this;
    SxToolkitHost::enterOverlay (callOut, false);
    return true;
}

void CropWithAspectController::showCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop,
                                              SxImageRgbaBytes* reference, juce::Component* anchor)
{
    // The panel can delete itself while the modal loop runs, so both it and the bubble are watched
    // through safe pointers.
    juce::Component::SafePointer<CropWithAspectController> self (this);

    if (! openCropPanel (source, initialCrop, reference, anchor))
        return;

    juce::Component::SafePointer<juce::Component> box (callOut);

   #if JUCE_MODAL_LOOPS_PERMITTED
    // Without modal loops this returns at once and the panel stays open, finishing later through
    // its callbacks.
    if (box != nullptr && ! callOut->isClosed())
        box->runModalLoop();
   #endif

    // Only a surviving panel forgets the bubble, which has closed by now.
    if (self != nullptr)
        self->callOut = nullptr;
}

void CropWithAspectController::buildCropPanel()
{
    // Children are created with new and held as raw pointers; finishAndDelete deletes them all
    // together.
    auto* ground = new ColorComponent();
    ground->colour = juce::Colour (32, 32, 32);
    ground->setOpaque (true);
    addAndMakeVisible (ground);
    ground->setBounds ("0, 0, left + parent.width, top+parent.height");

    auto* topBar = new SxColorComponent();
    topBar->setColor (sxPackColour (72, 72, 72));
    addAndMakeVisible (topBar);
    topBar->setBounds ("0, 0, left + parent.width, top + 26");

    auto* bottomBar = new SxColorComponent();
    bottomBar->setColor (sxPackColour (72, 72, 72));
    addAndMakeVisible (bottomBar);
    bottomBar->setBounds ("0, parent.height - 59, parent.width, parent.height");

    auto* title = new juce::Label ("presetEffectTitleLabel", "Crop");
    title->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    title->setFont (juce::Font (14.0f));
    title->setJustificationType (juce::Justification::centred);
    title->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);
    title->setSize (190, 23);
    title->setBounds ("(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    applyButton = new SxThreeImageButton ("applyButton", "Apply", false);
    addAndMakeVisible (applyButton);
    applyButton->setSize (92, 23);
    applyButton->setBounds ("(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 23");
    // The panel listens to Apply itself; buttonClicked forwards the click to controlChanged, which
    // recognises the button by its name.
    applyButton->addListener (this);

    cropEditor = new CropWithAspectInsideComponent();
    cropEditor->owner = this;
    cropEditor->setOpaque (false);
    addAndMakeVisible (cropEditor);
    // Bounds are expressions relative to the panel: a 26-pixel top bar, a 59-pixel bottom strip
    // holding Apply, and the editor between them, inset by 4 pixels at the sides.
    cropEditor->setBounds ("4, 27, left+parent.width - 8, parent.height - 59");

    // Focus lets keyPressed see Escape.
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    // Runs after the editor has its bounds, since placing the picture uses the editor's size.
    cropEditor->fitPicture();
}

void CropWithAspectController::getCropRectInImagePixels (SxRect& out)
{
    // Without an editor the crop is the whole picture; without a picture every edge is 0.
    const auto n = cropEditor != nullptr ? cropEditor->getNormalisedCropRect() : SxRect (0, 0, 1, 1);
    const float w = sourceImage != nullptr ? (float) sourceImage->width : 0.0f;
    const float h = sourceImage != nullptr ? (float) sourceImage->height : 0.0f;
    out = SxRect ((float) (int) (n.left * w), (float) (int) (n.top * h), (float) (int) (n.right * w), (float) (int) (n.bottom * h));
}

bool CropWithAspectController::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape is a dismissal, as a click outside: the bubble closes and the panel
        // goes with it, the owner hears nothing.
        if (callOut != nullptr)
            callOut->mouseUpWhenModal();
        else if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);

        // Escape is consumed either way; without a bubble the panel is only removed from its
        // parent and is not deleted here.
        return true;
    }

    return SxComponent::keyPressed (key);
}

void CropWithAspectController::finishAndDelete()
{
    // Leaves the overlay only if the panel itself is modal, deletes every child and defers its own
    // deletion; the destructor then releases any picture still held.
    if (isCurrentlyModal())
        SxToolkitHost::exitOverlay (this);

    deleteAllChildren();
    cropEditor = nullptr;
    applyButton = nullptr;
    SxToolkitHost::deleteLater (this);
}

void CropWithAspectController::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    if (callOut != nullptr && sender == callOut)
    {
        // Dismissed without Apply: the picture goes, the owner hears nothing, and the
        // panel is done with.
        auto* box = callOut;
        // The member is cleared first so that finishAndDelete and the destructor leave the closing
        // bubble alone.
        callOut = nullptr;
        box->deleteLater();
        dropSource();
        finishAndDelete();
        return;
    }

    // Anything but the Apply button is ignored.
    if (sender->getName() != "applyButton")
        return;

    if (callOut != nullptr)
    {
        auto* box = callOut;
        callOut = nullptr;
        // The close callback is cut before closing, so shutting the bubble does not come back as a
        // dismissal that would drop the picture.
        box->closeCallback = nullptr;
        box->mouseUpWhenModal();
        box->deleteLater();
    }

    // Without an owner the picture is not cropped, and the destructor releases it.
    if (callback != nullptr && sourceImage != nullptr)
    {
        // The fractions' right and bottom edges lie after the last pixel (1.0 is the
        // picture's width): the crop spans right - left pixels, so a 3:2 crop of a
        // 1000-pixel-wide picture is 1000 x 667, not a pixel taller than its ratio.
        SxRect r;
        getCropRectInImagePixels (r);
        // Each edge is clamped so the crop keeps at least one pixel each way: a left edge at 1000
        // on a 1000-wide picture becomes 999, with its right edge at 1000.
        r.left = juce::jlimit (0.0f, (float) sourceImage->width - 1.0f, r.left);
        r.top = juce::jlimit (0.0f, (float) sourceImage->height - 1.0f, r.top);
        r.right = juce::jlimit (r.left + 1.0f, (float) sourceImage->width, r.right);
        r.bottom = juce::jlimit (r.top + 1.0f, (float) sourceImage->height, r.bottom);

        const int cw = (int) (r.right - r.left), ch = (int) (r.bottom - r.top);
        auto* crop = new SxImageRgbaBytes (cw, ch);
        // The source rectangle's right and bottom are the last pixel, one before the clamped
        // edges, mapped onto the whole new image.
        crop->copyResampled (*sourceImage, SxRect (r.left, r.top, r.right - 1.0f, r.bottom - 1.0f),
                             SxRect (0, 0, (float) cw - 1.0f, (float) ch - 1.0f), 1);
        // The original picture's reference goes first, and the crop then takes its place as the
        // panel's picture.
        dropSource();
        sourceImage = crop;
        crop->retain();    // one for the owner, one the panel drops with its picture

        // A refusing owner gives back its reference here and the dropSource below releases the
        // panel's, so the crop is freed; an accepting owner keeps the only reference left.
        if (! callback->cropApplied (this, crop))
            crop->release();

        dropSource();
    }

    finishAndDelete();
}
