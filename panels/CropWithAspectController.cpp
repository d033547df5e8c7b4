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

    juce::Rectangle<int> toArea (const SxRect& r, float pad)
    {
        return juce::Rectangle<float>::leftTopRightBottom (r.left - pad, r.top - pad, r.right + pad + 1.0f, r.bottom + pad + 1.0f)
                 .getSmallestIntegerContainer();
    }

    SxRect unionOf (const SxRect& a, const SxRect& b) noexcept
    {
        return { juce::jmin (a.left, b.left), juce::jmin (a.top, b.top), juce::jmax (a.right, b.right), juce::jmax (a.bottom, b.bottom) };
    }

    SxRect commonOf (const SxRect& a, const SxRect& b) noexcept
    {
        return { juce::jmax (a.left, b.left), juce::jmax (a.top, b.top), juce::jmin (a.right, b.right), juce::jmin (a.bottom, b.bottom) };
    }

    /** The handle pictures, decoded once for every editor. */
    const juce::Image& handleImage (int index)
    {
        static juce::Image images[4];

        if (! images[index].isValid())
            images[index] = SxUiImages::get (CropWithAspectController::handleNames[index]);

        return images[index];
    }
}

//==============================================================================
CropWithAspectInsideComponent::CropWithAspectInsideComponent()
    : SxComponent ({})
{
}

float CropWithAspectInsideComponent::getAspectRatio()
{
    if (owner == nullptr || owner->getAspectSize().x <= 0 || owner->getAspectSize().y <= 0)
        return 1.0f;

    return (float) owner->getAspectSize().x / (float) owner->getAspectSize().y;
}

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
    if (cropRect != imageArea || imageArea.isEmpty())
        return;

    auto size = constrainSizeToAspect ({ rectWidth (cropRect), rectHeight (cropRect) });

    // The largest rectangle of the ratio must fit the picture: a tall picture under a
    // wide reference takes its width from the height instead.
    if (size.x > rectWidth (imageArea) || size.y > rectHeight (imageArea))
    {
        const float ratio = getAspectRatio();
        size = size.x > rectWidth (imageArea) ? juce::Point<float> (rectWidth (imageArea), rectWidth (imageArea) / ratio)
                                              : juce::Point<float> (rectHeight (imageArea) * ratio, rectHeight (imageArea));
    }

    const float cx = (cropRect.left + cropRect.right) / 2.0f, cy = (cropRect.top + cropRect.bottom) / 2.0f;
    cropRect.left = cx - size.x / 2.0f;
    cropRect.right = cropRect.left + size.x;
    cropRect.top = cy - size.y / 2.0f;
    cropRect.bottom = cropRect.top + size.y;
    repaint();
}

void CropWithAspectInsideComponent::fitPicture()
{
    if (! imageArea.isEmpty() || owner == nullptr || owner->getSourceImage() == nullptr)
        return;

    const auto& source = *owner->getSourceImage();
    const float W = (float) source.width, H = (float) source.height;
    const int cw = getWidth(), ch = getHeight();

    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0)
        return;

    const float s = juce::jmin ((float) cw / W, (float) ch / H);
    const float mx = W / H < 1.0f ? 10.0f * W / H : 10.0f;
    const float my = W / H < 1.0f ? 10.0f : 10.0f * H / W;

    SxRect box (0, 0, W - 1.0f, H - 1.0f);
    box.fitInside (SxRect (0, 0, (float) (int) (W * s) - 1.0f, (float) (int) (H * s) - 1.0f));
    const float bw = box.right - box.left + 1.0f, bh = box.bottom - box.top + 1.0f;

    SxRect area;
    area.left = (float) ((int) ((float) cw - (bw - 2.0f * mx)) / 2) + mx;
    area.right = area.left + bw - 4.0f * mx - 1.0f;
    area.top = (float) ((int) ((float) ch - (bh - 2.0f * my)) / 2) + my;
    area.bottom = area.top + bh - 4.0f * my - 1.0f;

    if (area.left > area.right || area.top > area.bottom)
    {
        const float sw = (box.right - box.left) * 0.85f, sh = (box.bottom - box.top) * 0.85f;
        area.left = ((float) cw - sw) / 2.0f;
        area.right = area.left + sw;
        area.top = ((float) ch - sh) / 2.0f;
        area.bottom = area.top + sh;
    }

    area = SxRect ((float) (int) area.left, (float) (int) area.top, (float) (int) area.right, (float) (int) area.bottom);
    imageArea = area;
    cropRect = area;
    previewImage = owner->getPreviewImage();
}

void CropWithAspectInsideComponent::setNormalisedCropRect (SxRect n)
{
    fitPicture();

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

    if (iw <= 0.0f || ih <= 0.0f)
        return { 0, 0, 1, 1 };

    return { (cropRect.left - imageArea.left) / iw, (cropRect.top - imageArea.top) / ih,
             1.0f - (imageArea.right - cropRect.right) / iw, 1.0f - (imageArea.bottom - cropRect.bottom) / ih };
}

void CropWithAspectInsideComponent::mouseDown (const juce::MouseEvent& e)    { pressAt (e.position); }
void CropWithAspectInsideComponent::mouseDrag (const juce::MouseEvent& e)    { dragTo (e.position); }

void CropWithAspectInsideComponent::pressAt (juce::Point<float> p)
{
    dragAnchor = p;
    const juce::Point<float> corners[4] = { { cropRect.left, cropRect.top }, { cropRect.right, cropRect.top },
                                            { cropRect.left, cropRect.bottom }, { cropRect.right, cropRect.bottom } };
    dragMode = 0;

    for (int i = 0; i < 4; ++i)
        if (p.getDistanceFrom (corners[i]) <= cornerGrab)
        {
            dragMode = i + 1;
            break;
        }

    if (dragMode == 0 && cropRect.contains (SxPoint (p.x, p.y)))
        dragMode = 5;

    repaint();
}

void CropWithAspectInsideComponent::dragTo (juce::Point<float> p)
{
    if (dragMode == 0)
        return;

    p.x = juce::jlimit (imageArea.left, juce::jmax (imageArea.left, imageArea.right), p.x);
    p.y = juce::jlimit (imageArea.top, juce::jmax (imageArea.top, imageArea.bottom), p.y);
    const auto before = cropRect;

    auto intoImage = [this] (float& x, float& y)
    {
        x = juce::jlimit (imageArea.left, juce::jmax (imageArea.left, imageArea.right), x);
        y = juce::jlimit (imageArea.top, juce::jmax (imageArea.top, imageArea.bottom), y);
    };

    if (dragMode >= 1 && dragMode <= 4)
    {
        const bool leftEdge = dragMode == 1 || dragMode == 3, topEdge = dragMode == 1 || dragMode == 2;
        const float fixedX = leftEdge ? cropRect.right : cropRect.left;
        const float fixedY = topEdge ? cropRect.bottom : cropRect.top;
        float x = p.x, y = p.y;

        intoImage (x, y);
        x = leftEdge ? juce::jmin (x, fixedX - minimumSide) : juce::jmax (x, fixedX + minimumSide);
        y = topEdge ? juce::jmin (y, fixedY - minimumSide) : juce::jmax (y, fixedY + minimumSide);
        intoImage (x, y);

        const auto size = constrainSizeToAspect ({ std::abs (fixedX - x), std::abs (fixedY - y) });

        if (leftEdge) cropRect.left = fixedX - size.x;  else cropRect.right = fixedX + size.x;
        if (topEdge)  cropRect.top = fixedY - size.y;   else cropRect.bottom = fixedY + size.y;

        repaintCorner (before, cropRect);
    }
    else if (dragMode == 5)
    {
        float dx = dragAnchor.x - p.x, dy = dragAnchor.y - p.y;

        // The rectangle moves by minus the offset and stays on the picture.
        if (cropRect.left - dx < imageArea.left)      dx = cropRect.left - imageArea.left;
        if (cropRect.right - dx > imageArea.right)    dx = cropRect.right - imageArea.right;
        if (cropRect.top - dy < imageArea.top)        dy = cropRect.top - imageArea.top;
        if (cropRect.bottom - dy > imageArea.bottom)  dy = cropRect.bottom - imageArea.bottom;

        cropRect.left -= dx;
        cropRect.right -= dx;
        cropRect.top -= dy;
        cropRect.bottom -= dy;
        repaintMove (before, cropRect);
    }

    dragAnchor = p;
}

void CropWithAspectInsideComponent::repaintMove (const SxRect& before, const SxRect& after)
{
    constexpr float pad = 45.0f;
    juce::RectangleList<int> region (toArea (unionOf (before, after), pad));
    const auto inner = commonOf (before, after);

    if (inner.right - inner.left > 2 * pad && inner.bottom - inner.top > 2 * pad)
        region.subtract (toArea (SxRect (inner.left + pad, inner.top + pad, inner.right - pad, inner.bottom - pad), 0.0f));

    for (auto& r : region)
        repaint (r);
}

void CropWithAspectInsideComponent::repaintCorner (const SxRect& before, const SxRect& after)
{
    constexpr float pad = 45.0f;

    // A vertical strip for the moved left or right edge, a horizontal one for the moved
    // top or bottom edge, each the full length of that edge.
    const bool leftMoved = before.left != after.left;
    const float x0 = leftMoved ? before.left : before.right, x1 = leftMoved ? after.left : after.right;
    repaint (toArea (SxRect (juce::jmin (x0, x1), after.top, juce::jmax (x0, x1), after.bottom), pad));

    const bool topMoved = before.top != after.top;
    const float y0 = topMoved ? before.top : before.bottom, y1 = topMoved ? after.top : after.bottom;
    repaint (toArea (SxRect (after.left, juce::jmin (y0, y1), after.right, juce::jmax (y0, y1)), pad));
}

void CropWithAspectInsideComponent::paint (juce::Graphics& g)
{
    if (owner == nullptr || owner->getSourceImage() == nullptr || ! previewImage.isValid())
        return;

    const auto area = juce::Rectangle<float>::leftTopRightBottom (imageArea.left, imageArea.top, imageArea.right + 1.0f,
                                                                  imageArea.bottom + 1.0f);
    const auto crop = juce::Rectangle<float>::leftTopRightBottom (cropRect.left, cropRect.top, cropRect.right, cropRect.bottom);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.excludeClipRegion (crop.getSmallestIntegerContainer());
        g.drawImage (previewImage, area, juce::RectanglePlacement::stretchToFit);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.6f);
        g.setColour (juce::Colour ((juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 160));
        g.fillRect (area);
        g.reduceClipRegion (crop.getSmallestIntegerContainer());
        g.setOpacity (1.0f);
        g.drawImage (previewImage, area, juce::RectanglePlacement::stretchToFit);
    }

    g.setOpacity (1.0f);
    g.setColour (juce::Colours::white);
    g.drawLine (crop.getX(), crop.getY(), crop.getRight(), crop.getY(), 3.0f);
    g.drawLine (crop.getRight(), crop.getY(), crop.getRight(), crop.getBottom(), 3.0f);
    g.drawLine (crop.getRight(), crop.getBottom(), crop.getX(), crop.getBottom(), 3.0f);
    g.drawLine (crop.getX(), crop.getBottom(), crop.getX(), crop.getY(), 3.0f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const juce::Point<float> corners[4] = { crop.getTopLeft(), crop.getTopRight(), crop.getBottomLeft(), crop.getBottomRight() };

    for (int i = 0; i < 4; ++i)
        if (handleImage (i).isValid())
            g.drawImage (handleImage (i), juce::Rectangle<float> (20.0f, 20.0f).withCentre (corners[i]));
}

//==============================================================================
CropWithAspectController::CropWithAspectController (CropWithAspectCallback* cb)
    : SxComponent ({}), callback (cb)
{
}

CropWithAspectController::~CropWithAspectController()
{
    if (callOut != nullptr)
    {
        callOut->closeCallback = nullptr;
        callOut = nullptr;
    }

    dropSource();
}

int CropWithAspectController::panelSideFor (int windowWidth, int windowHeight) noexcept
{
    return (int) juce::jmin ((float) windowWidth / 1.5f, (float) windowHeight / 1.5f);
}

void CropWithAspectController::dropSource()
{
    if (sourceImage != nullptr)
        sourceImage->release();

    sourceImage = nullptr;
}

bool CropWithAspectController::openCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop,
                                              SxImageRgbaBytes* reference, juce::Component* anchor)
{
    auto* host = SxToolkitHost::getInstance();
    auto* window = host != nullptr ? host->getMainWindow() : nullptr;

    if (window == nullptr)
        window = SxToolkitHost::mainComponent();

    const int side = window != nullptr ? panelSideFor (window->getWidth(), window->getHeight()) : 400;
    setSize (side, side);

    sourceImage = source;

    if (sourceImage == nullptr || sourceImage->isNull())
    {
        dropSource();
        delete this;
        return false;
    }

    // The picture is drawn from a preview at most 1.5 times the panel, never from the
    // full-size source.
    SxRect fitted (0, 0, (float) sourceImage->width - 1.0f, (float) sourceImage->height - 1.0f);
    fitted.fitInside (SxRect (0, 0, 1.5f * (float) side - 1.0f, 1.5f * (float) side - 1.0f));
    const int pw = juce::jmax (1, (int) (fitted.right - fitted.left) + 1), ph = juce::jmax (1, (int) (fitted.bottom - fitted.top) + 1);
    {
        // The framework image keeps a reference to the pixels it wraps: a counted image.
        auto* preview = new SxImageRgbaBytes (pw, ph);
        preview->copyResampled (*sourceImage, SxRect (0, 0, (float) sourceImage->width - 1.0f, (float) sourceImage->height - 1.0f),
                                SxRect (0, 0, (float) pw - 1.0f, (float) ph - 1.0f), 4);
        previewImage = preview->toJuceImage();
        preview->release();
    }

    aspectImage = reference;
    aspectSize = reference != nullptr ? juce::Point<int> (reference->width, reference->height) : juce::Point<int>();
    buildCropPanel();

    const SxRect whole (0, 0, (float) sourceImage->width, (float) sourceImage->height);
    const SxRect crop = initialCrop != nullptr ? *initialCrop : whole;
    cropEditor->setNormalisedCropRect (SxRect (crop.left / whole.right, crop.top / whole.bottom,
                                               crop.right / whole.right, crop.bottom / whole.bottom));
    cropEditor->fitCropToAspect();

    auto* main = SxToolkitHost::mainComponent();
    auto* parent = main != nullptr && main->getParentComponent() != nullptr ? main->getParentComponent() : main;
    juce::Rectangle<int> target;

    if (anchor != nullptr && parent != nullptr)
        target = anchor->getParentComponent() != nullptr
                   ? parent->getLocalArea (anchor->getParentComponent(), anchor->getBounds())
                   : anchor->getBounds();

    callOut = new SxCallOutBox (this, target, parent, false);
    callOut->closeCallback = this;
    SxToolkitHost::enterOverlay (callOut, false);
    return true;
}

void CropWithAspectController::showCropPanel (SxImageRgbaBytes* source, const SxRect* initialCrop,
                                              SxImageRgbaBytes* reference, juce::Component* anchor)
{
    juce::Component::SafePointer<CropWithAspectController> self (this);

    if (! openCropPanel (source, initialCrop, reference, anchor))
        return;

    juce::Component::SafePointer<juce::Component> box (callOut);

   #if JUCE_MODAL_LOOPS_PERMITTED
    if (box != nullptr && ! callOut->isClosed())
        box->runModalLoop();
   #endif

    if (self != nullptr)
        self->callOut = nullptr;
}

void CropWithAspectController::buildCropPanel()
{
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
    applyButton->addListener (this);

    cropEditor = new CropWithAspectInsideComponent();
    cropEditor->owner = this;
    cropEditor->setOpaque (false);
    addAndMakeVisible (cropEditor);
    cropEditor->setBounds ("4, 27, left+parent.width - 8, parent.height - 59");

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    cropEditor->fitPicture();
}

void CropWithAspectController::getCropRectInImagePixels (SxRect& out)
{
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

        return true;
    }

    return SxComponent::keyPressed (key);
}

void CropWithAspectController::finishAndDelete()
{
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
        callOut = nullptr;
        box->deleteLater();
        dropSource();
        finishAndDelete();
        return;
    }

    if (sender->getName() != "applyButton")
        return;

    if (callOut != nullptr)
    {
        auto* box = callOut;
        callOut = nullptr;
        box->closeCallback = nullptr;
        box->mouseUpWhenModal();
        box->deleteLater();
    }

    if (callback != nullptr && sourceImage != nullptr)
    {
        // The fractions' right and bottom edges lie after the last pixel (1.0 is the
        // picture's width): the crop spans right - left pixels, so a 3:2 crop of a
        // 1000-pixel-wide picture is 1000 x 667, not a pixel taller than its ratio.
        SxRect r;
        getCropRectInImagePixels (r);
        r.left = juce::jlimit (0.0f, (float) sourceImage->width - 1.0f, r.left);
        r.top = juce::jlimit (0.0f, (float) sourceImage->height - 1.0f, r.top);
        r.right = juce::jlimit (r.left + 1.0f, (float) sourceImage->width, r.right);
        r.bottom = juce::jlimit (r.top + 1.0f, (float) sourceImage->height, r.bottom);

        const int cw = (int) (r.right - r.left), ch = (int) (r.bottom - r.top);
        auto* crop = new SxImageRgbaBytes (cw, ch);
        crop->copyResampled (*sourceImage, SxRect (r.left, r.top, r.right - 1.0f, r.bottom - 1.0f),
                             SxRect (0, 0, (float) cw - 1.0f, (float) ch - 1.0f), 1);
        dropSource();
        sourceImage = crop;
        crop->retain();    // one for the owner, one the panel drops with its picture

        if (! callback->cropApplied (this, crop))
            crop->release();

        dropSource();
    }

    finishAndDelete();
}
