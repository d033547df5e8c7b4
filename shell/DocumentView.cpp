/*
 * Shows the document's photograph in a zoomable, pannable view, with the latest render, an overlay
 * and a red mask tint drawn over it, a soft shadow frame around it, and a drop placeholder before
 * any document arrives. Each image setter copies an engine image into a framework image, updating
 * in place when the size matches, under a message-manager lock taken for the calling thread.
 * Geometry maps image and view points through the shared `zoom` and `viewOffsetX`/`viewOffsetY`,
 * which the zoom steps, fitting, panning limits, resizing and the timer-driven eased zoom
 * animation all change. Mouse events go to an installed interceptor if there is one, otherwise to
 * the active tool.
 */
#include "DocumentView.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "toolkit/base/SxEasing.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxUiImages.h"

#include <cmath>

// Indexed in the order `paint` places them: 0 to 3 are the corners (upper left, upper right, lower
// left, lower right), 4 to 7 are the edges (top, bottom, left, right).
const char* const GenericAppDocument::shadowPieceNames[8] = {
    "doc_shadow-up-L", "doc_shadow-up-R", "doc_shadow-low-L", "doc_shadow-low-R",
    "doc_shadow-cntr-T", "doc_shadow-cntr-B", "doc_shadow-cntr-L", "doc_shadow-cntr-R"
};

namespace
{
    /** The shadow pieces, decoded on first use and kept for the rest of the process. */
    const juce::Image& shadowPiece (int index)
    {
        // The cache is process-wide and shared by every document view; `index` must be 0 to 7,
        // because nothing checks the bound.
        static juce::Image pieces[8];

        // A piece that comes back invalid is asked for again on the next call, not cached as
        // missing.
        if (! pieces[index].isValid())
            pieces[index] = SxUiImages::get (GenericAppDocument::shadowPieceNames[index]);

        return pieces[index];
    }

    /** A framework copy of the image (premultiplied), independent of the image's life. */
    juce::Image makeJuceCopy (const SxImageRgbaBytes& image)
    {
        if (image.isNull())
            return {};

        // The copy is not cleared first; its pixels come from the `writeToJuceImage` call.
        juce::Image copy (juce::Image::ARGB, image.width, image.height, false, juce::SoftwareImageType());
        image.writeToJuceImage (copy, emptyRect, false);
        return copy;
    }

    // Decides whether a framework image can be rewritten in place. An invalid framework image
    // never matches, so the first call for any image always makes a fresh copy.
    bool sameSize (const juce::Image& framework, const SxImageRgbaBytes& image)
    {
        return framework.isValid() && framework.getWidth() == image.width && framework.getHeight() == image.height;
    }

    /** The area clipped to the image's pixels (an empty area gives the whole image). */
    SxRect clippedToImage (SxRect area, int width, int height)
    {
        // Right and bottom are inclusive pixel coordinates, so a 100 by 50 image clips to 0..99 by
        // 0..49.
        area.clipTo ({ 0.0f, 0.0f, (float) (width - 1), (float) (height - 1) });
        return area;
    }

    void tellListeners (juce::Image& image)
    {
        // Pixels written in place change no image object, so listeners of the pixel data are told
        // explicitly. A null image has no pixel data and is skipped.
        if (image.isValid())
            image.getPixelData()->sendDataChangeMessage();
    }

    // The image setters take the message-manager lock watching the calling thread (none
    // on the message thread): a render thread being stopped gives up its hand-over
    // instead of waiting for a message thread that waits for it.

    constexpr uint32_t maskTintColour = sxPackColour (89, 255, 0, 0);
}

//==============================================================================
GenericAppDocument::GenericAppDocument (Host* owner)
    : host (owner)
{
    // Without a host, or for host kind 0, the view shows a drop placeholder until the first
    // `setDocumentImage` removes it for good.
    setName ("GenericAppDocument");

    if (host == nullptr || host->isHost (0))
    {
        dropPlaceholder = std::make_unique<juce::ImageComponent> ("dropPlaceholder");
        dropPlaceholder->setImage (SxUiImages::get ("drag-image-here"), juce::RectanglePlacement::stretchToFit);
        // The placeholder lets clicks through, so the document's own mouse handlers still receive
        // them.
        dropPlaceholder->setInterceptsMouseClicks (false, false);
        dropPlaceholder->setSize (placeholderSide, placeholderSide);
        addAndMakeVisible (dropPlaceholder.get());
    }

    // Registers this view as the colour picker's document; the destructor unregisters it only if
    // it is still the registered one.
    SxColorPickerDocument::setInstance (this);
}

GenericAppDocument::~GenericAppDocument()
{
    // The animation timer stops first, so no zoom tick can run while the members are being
    // destroyed.
    stopTimer (zoomAnimationTimer);

    // Another view may have registered since, and that registration is left alone.
    if (SxColorPickerDocument::getInstance() == this)
        SxColorPickerDocument::setInstance (nullptr);

    // The placeholder is released by its owner before `deleteAllChildren`, so it is not deleted
    // twice.
    dropPlaceholder.reset();
    deleteAllChildren();
}

//==============================================================================
// Images.

void GenericAppDocument::setImage (SxImageRgbaBytes* image)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    // With no lock, for example on a render thread being stopped, the frame is dropped and nothing
    // changes.
    if (! lock.lockWasGained())
        return;

    // A null image clears the render, so `paint` falls back to the document image; when nothing
    // was shown, there is no repaint.
    if (image == nullptr)
    {
        if (displayedImage == nullptr)
            return;

        displayedImage.reset();
        displayedJuceImage = {};
        repaint();
        return;
    }

    // Handing the same image again keeps the existing hold and only refreshes its pixels.
    if (displayedImage != image)
        displayedImage = SxRetained<SxImageRgbaBytes>::share (image);

    // Same size: the pixels are rewritten into the existing framework image. Any other size gets a
    // new copy.
    if (sameSize (displayedJuceImage, *image))
        image->writeToJuceImage (displayedJuceImage, emptyRect, false);
    else
        displayedJuceImage = makeJuceCopy (*image);

    tellListeners (displayedJuceImage);
    repaint();
}

void GenericAppDocument::setOverlayImage (SxImageRgbaBytes* image, const SxRect& dirtyArea)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // Four cases: null drops the overlay, a different image gets a full copy, the same image at
    // the same size copies only its dirty area (clipped), and the same image resized gets a full
    // copy.
    if (image == nullptr)
    {
        overlayImage.reset();
        overlayJuceImage = {};
    }
    else if (overlayImage != image)
    {
        overlayImage = SxRetained<SxImageRgbaBytes>::share (image);
        overlayJuceImage = makeJuceCopy (*image);
    }
    else if (sameSize (overlayJuceImage, *image))
    {
        image->writeToJuceImage (overlayJuceImage, clippedToImage (dirtyArea, image->width, image->height), false);
    }
    else
    {
        overlayJuceImage = makeJuceCopy (*image);
    }

    tellListeners (overlayJuceImage);
    repaint();
}

// Paints the fixed tint colour through the mask. With no area it rebuilds everything, including a
// fresh framework copy. With an area it clears, refills and copies only that rectangle, which
// needs `maskTintJuceImage` to already match the tint's size. Both `maskImage` and `maskTintImage`
// must be set.
void GenericAppDocument::rebuildMaskTint (const SxRect* area)
{
    auto& tint = *maskTintImage;

    if (area == nullptr)
    {
        tint.clear();
        tint.fillThroughMask (maskTintColour, *maskImage);
        maskTintJuceImage = makeJuceCopy (tint);
        return;
    }

    tint.clearRect (*area);
    tint.fillThroughMask (maskTintColour, *maskImage, area);
    tint.writeToJuceImage (maskTintJuceImage, *area, false);
}

void GenericAppDocument::setMaskImage (SxImageAlphaByte* mask, const SxRect& dirtyArea)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    if (mask == nullptr)
    {
        maskImage.reset();
        maskTintImage.reset();
        maskTintJuceImage = {};
    }
    else
    {
        const bool sameMask = maskImage == mask;

        if (! sameMask)
        {
            if (maskTintImage != nullptr && (maskTintImage->width != mask->width || maskTintImage->height != mask->height))
                maskTintImage.reset();

            maskImage = SxRetained<SxImageAlphaByte>::share (mask);
        }

        if (maskTintImage == nullptr)
            maskTintImage = std::make_unique<SxImageRgbaBytes> (mask->width, mask->height);

        // Only the same mask, with a framework copy of matching size, is updated incrementally. A
        // new mask always rebuilds fully, even at the same size, because every tint pixel depends
        // on it.
        if (sameMask && sameSize (maskTintJuceImage, *maskTintImage))
        {
            const auto area = clippedToImage (dirtyArea, maskTintImage->width, maskTintImage->height);
            rebuildMaskTint (&area);
        }
        else
        {
            rebuildMaskTint (nullptr);
        }
    }

    tellListeners (maskTintJuceImage);
    repaint();
}

void GenericAppDocument::setDocumentImage (SxImageRgbaBytes* image)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // Any earlier render is dropped, so `paint` shows the new document image until a render for it
    // arrives.
    setImage (nullptr);

    // The placeholder goes on the first call, even when that call clears the document.
    if (dropPlaceholder != nullptr)
    {
        removeChildComponent (dropPlaceholder.get());
        dropPlaceholder.reset();
    }

    // A null or empty image leaves no document, so `paint` draws only the background and the
    // geometry getters return zeros.
    if (image == nullptr || image->isNull())
    {
        documentImage = nullptr;
        documentJuceImage = {};
    }
    else
    {
        documentImage = image;

        if (sameSize (documentJuceImage, *image))
            image->writeToJuceImage (documentJuceImage, emptyRect, false);
        else
            documentJuceImage = makeJuceCopy (*image);
    }

    tellListeners (documentJuceImage);
    repaint();
}

void GenericAppDocument::updateImageRegion (const SxRect& area)
{
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (! lock.lockWasGained())
        return;

    // Without a document there is nothing to update and no repaint.
    if (documentImage == nullptr)
        return;

    // The render is dropped so that the just-updated document pixels are what shows.
    setImage (nullptr);

    const auto clipped = clippedToImage (area, documentImage->width, documentImage->height);

    if (sameSize (documentJuceImage, *documentImage))
        documentImage->writeToJuceImage (documentJuceImage, clipped, false);
    else
        documentJuceImage = makeJuceCopy (*documentImage);

    tellListeners (documentJuceImage);

    // Image pixels map to view pixels with floor on the start and ceil on the inclusive end plus
    // one. Example: left 10, right 19, zoom 2, offset 5 gives x0 = 25 and x1 = 45, 20 view pixels
    // for 10 image pixels.
    const auto x0 = std::floor (std::floor (area.left) * zoom + viewOffsetX);
    const auto y0 = std::floor (std::floor (area.top) * zoom + viewOffsetY);
    const auto x1 = std::ceil (std::ceil (area.right + 1.0f) * zoom + viewOffsetX);
    const auto y1 = std::ceil (std::ceil (area.bottom + 1.0f) * zoom + viewOffsetY);

    // Screen-sized limits keep a huge area or zoom from overflowing the int rectangle.
    const auto limit = [] (float v) { return (int) juce::jlimit (-1.0e6f, 1.0e6f, v); };
    repaint (juce::Rectangle<int>::leftTopRightBottom (limit (x0), limit (y0), limit (x1), limit (y1)));

    // Pending repaints of the window are painted at once instead of waiting for the next paint
    // cycle.
    if (auto* peer = getPeer())
        peer->performAnyPendingRepaintsNow();
}

//==============================================================================
// Geometry.

SxRect GenericAppDocument::computeImageViewBounds (float offsetX, float offsetY) const
{
    // `documentImage` must be set; the public callers check this. Example: a 1000 by 500 image at
    // zoom 0.5 is fitted into 0..499 by 0..249, then shifted by the offsets.
    const int w = documentImage->width, h = documentImage->height;
    const int scaledW = (int) ((float) w * zoom), scaledH = (int) ((float) h * zoom);

    SxRect r (0.0f, 0.0f, (float) (w - 1), (float) (h - 1));
    r.fitInside ({ 0.0f, 0.0f, (float) (scaledW - 1), (float) (scaledH - 1) });

    r.left += offsetX;
    r.right += offsetX;
    r.top += offsetY;
    r.bottom += offsetY;
    return r;
}

SxRect GenericAppDocument::getImageBounds() const
{
    if (documentImage == nullptr)
        return { 0.0f, 0.0f, 0.0f, 0.0f };

    return { 0.0f, 0.0f, (float) (documentImage->width - 1), (float) (documentImage->height - 1) };
}

SxRect GenericAppDocument::getImageViewBounds() const
{
    if (documentImage == nullptr)
        return { 0.0f, 0.0f, 0.0f, 0.0f };

    return computeImageViewBounds (viewOffsetX, viewOffsetY);
}

float GenericAppDocument::getImageScale() const
{
    if (documentImage == nullptr)
        return 0.0f;

    // The largest side measured against 1024: a 4096 by 3072 image gives 4.
    return (float) juce::jmax (documentImage->width, documentImage->height) / 1024.0f;
}

SxPoint GenericAppDocument::getImageSize() const
{
    if (documentImage == nullptr)
        return { 0.0f, 0.0f };

    return { (float) documentImage->width, (float) documentImage->height };
}

SxPoint GenericAppDocument::imageToView (const SxPoint& imagePoint) const noexcept
{
    auto p = imagePoint;
    // view = image × zoom + offset. Example: zoom 2, offset 10 maps image x 5 to view x 20.
    p.x = imagePoint.x * zoom + viewOffsetX;
    p.y = imagePoint.y * zoom + viewOffsetY;
    return p;
}

SxPoint GenericAppDocument::viewToImage (const SxPoint& viewPoint) const noexcept
{
    auto p = viewPoint;
    // The inverse of `imageToView`; view x 20 at zoom 2 and offset 10 gives 20/2 − 10/2 = 5.
    // `zoom` must not be zero.
    p.x = viewPoint.x / zoom - viewOffsetX / zoom;
    p.y = viewPoint.y / zoom - viewOffsetY / zoom;
    return p;
}

SxRect GenericAppDocument::imageRectToView (const SxRect& r) const noexcept
{
    const auto a = imageToView ({ r.left, r.top });
    const auto b = imageToView ({ r.right, r.bottom });
    return { a.x, a.y, b.x, b.y };
}

SxRect GenericAppDocument::viewRectToImage (const SxRect& r) const noexcept
{
    const auto a = viewToImage (SxPoint (r.left, r.top));
    const auto b = viewToImage (SxPoint (r.right, r.bottom));
    return { a.x, a.y, b.x, b.y };
}

SxPixel GenericAppDocument::getPixelAtViewPoint (const SxPoint& viewPoint) const noexcept
{
    if (documentImage == nullptr)
        return { 0, 0, 0, 0 };

    const auto p = viewToImage (viewPoint);

    // Compared as floats first, so a point far outside never meets an int conversion.
    if (! (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) documentImage->width && p.y < (float) documentImage->height))
        return { 0, 0, 0, 0 };

    // Both coordinates are known to be non-negative here, so the int cast truncates down to the
    // pixel containing the point.
    return documentImage->getPixel ((int) p.x, (int) p.y);
}

juce::Point<float> GenericAppDocument::viewToImage (juce::Point<float> viewPoint) const
{
    const auto p = viewToImage (SxPoint (viewPoint.x, viewPoint.y));
    return { p.x, p.y };
}

uint32_t GenericAppDocument::getPixelAtViewPoint (juce::Point<float> viewPoint) const
{
    return getPixelAtViewPoint (SxPoint (viewPoint.x, viewPoint.y)).toWord();
}

void GenericAppDocument::requestRender (const SxRect& imageArea)
{
    if (host != nullptr)
        host->renderRegion (imageArea, false);
}

SxImageRgbaBytes* GenericAppDocument::getToolSourceImage()
{
    return host != nullptr ? host->getSourceImage() : nullptr;
}

bool GenericAppDocument::getRenderedImageSize (int& width, int& height) const
{
    // On false, `width` and `height` are left untouched.
    if (documentImage == nullptr)
        return false;

    width = documentImage->width;
    height = documentImage->height;
    return true;
}

void GenericAppDocument::setMouseInterceptor (GenericAppDocumentMouseInterceptCallback* interceptor)
{
    mouseInterceptor = interceptor;
}

//==============================================================================
// Zoom and pan.

void GenericAppDocument::setZoomAndOffset (float newZoom, SxPoint offset) noexcept
{
    zoom = newZoom;
    viewOffsetX = offset.x;
    viewOffsetY = offset.y;
}

SxPoint GenericAppDocument::getOffsetForZoom (float newZoom) const
{
    // Keeps the image point under the view's centre in place. Example: width 800, offset 100, zoom
    // 1 to 2: the centre at 400 shows image x 300, and the new offset (100 − 400) / 1 × 2 + 400 =
    // −200 puts 300 × 2 − 200 = 400 back at the centre.
    const float w = (float) getWidth(), h = (float) getHeight();
    return { (viewOffsetX - w * 0.5f) / zoom * newZoom + w * 0.5f,
             (viewOffsetY - h * 0.5f) / zoom * newZoom + h * 0.5f };
}

void GenericAppDocument::keepCentreForZoom (float newZoom)
{
    // The offset is computed while `zoom` still holds the old value, so `zoom` changes last.
    const auto offset = getOffsetForZoom (newZoom);
    viewOffsetX = offset.x;
    viewOffsetY = offset.y;
    zoom = newZoom;
}

void GenericAppDocument::toolUpdateCursor()
{
    if (currentTool != nullptr)
        currentTool->updateCursor();
}

void GenericAppDocument::zoomIn()
{
    const float z = zoom;
    float next = 0.125f;

    // Steps are 0.125, 0.25, 0.5, 0.75, 1, 2, 4 and 8. Anything below 0.125 goes to 0.125, and 4
    // or more goes to 8, so 8 stays 8. Example: 0.6 becomes 0.75, 1.5 becomes 2.
    if (z >= 4.0f)          next = 8.0f;
    else if (z >= 2.0f)     next = 4.0f;
    else if (z >= 1.0f)     next = 2.0f;
    else if (z >= 0.75f)    next = 1.0f;
    else if (z >= 0.5f)     next = 0.75f;
    else if (z >= 0.25f)    next = 0.5f;
    else if (z >= 0.125f)   next = 0.25f;

    keepCentreForZoom (next);
    repaint();
    toolUpdateCursor();
}

void GenericAppDocument::zoomOut()
{
    const float z = zoom;
    float next = 16.0f;

    // The reverse walk: 0.25 or less goes to 0.125, which stays. Anything above 16 comes down to
    // 16, a level that `zoomIn` never reaches. Example: 3 becomes 2, 0.3 becomes 0.25.
    if (z <= 0.25f)         next = 0.125f;
    else if (z <= 0.5f)     next = 0.25f;
    else if (z <= 0.75f)    next = 0.5f;
    else if (z <= 1.0f)     next = 0.75f;
    else if (z <= 2.0f)     next = 1.0f;
    else if (z <= 4.0f)     next = 2.0f;
    else if (z <= 8.0f)     next = 4.0f;
    else if (z <= 16.0f)    next = 8.0f;

    keepCentreForZoom (next);
    repaint();
    toolUpdateCursor();
}

void GenericAppDocument::setZoom (float newZoom, bool animate)
{
    // Animated, the target offsets centre the whole image in the view. Without animation, the
    // view's centre stays put and the pan limits are enforced with a zero move.
    if (animate)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        const float imageW = documentImage != nullptr ? (float) documentImage->width : 0.0f;
        const float imageH = documentImage != nullptr ? (float) documentImage->height : 0.0f;
        startZoomAnimation (newZoom, (w - imageW * newZoom) * 0.5f, (h - imageH * newZoom) * 0.5f);
        return;
    }

    keepCentreForZoom (newZoom);
    SxPoint still (0.0f, 0.0f);
    limitPan (still);
    repaint();
    toolUpdateCursor();
}

void GenericAppDocument::animateZoomTo (float newZoom, SxPoint viewPoint, bool animate)
{
    // Without animation `viewPoint` is ignored and the view's centre is kept instead.
    if (! animate)
    {
        setZoom (newZoom, false);
        return;
    }

    const auto centred = getOffsetForZoom (newZoom);
    const float k = newZoom / zoom * 0.5f;
    const float halfW = (float) (getWidth() / 2), halfH = (float) (getHeight() / 2);
    // The target starts from the centre-keeping offset, then moves by `k` times the point's
    // distance from the half-size, so a point at the view's centre keeps exactly the
    // centre-keeping offset.
    startZoomAnimation (newZoom, centred.x + k * (halfW - viewPoint.x), centred.y + k * (halfH - viewPoint.y));
}

void GenericAppDocument::zoomToFit (bool animate)
{
    if (documentImage == nullptr)
        return;

    const float w = (float) getWidth(), h = (float) getHeight();
    const float imageW = (float) documentImage->width, imageH = (float) documentImage->height;
    // Fit is the smaller of the two scale factors, scaled by `fitMargin`. Example: a 1000 by 800
    // view and a 2000 by 1000 image give min(0.5, 0.8) × `fitMargin`, with the image centred.
    const float fit = juce::jmin (w * fitMargin / imageW, h * fitMargin / imageH);
    const float targetX = (w - imageW * fit) * 0.5f, targetY = (h - imageH * fit) * 0.5f;

    if (animate)
    {
        startZoomAnimation (fit, targetX, targetY);
        return;
    }

    zoom = fit;
    viewOffsetX = targetX;
    viewOffsetY = targetY;
    repaint();
    toolUpdateCursor();
}

void GenericAppDocument::zoomToActualSize()
{
    if (documentImage == nullptr)
        return;

    // One image pixel per view pixel, centred; the pan limits are not applied here.
    zoom = 1.0f;
    viewOffsetX = ((float) getWidth() - (float) documentImage->width) * 0.5f;
    viewOffsetY = ((float) getHeight() - (float) documentImage->height) * 0.5f;
    repaint();
    toolUpdateCursor();
}

void GenericAppDocument::limitPan (SxPoint& delta)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const float imageW = documentImage != nullptr ? (float) documentImage->width : 0.0f;
    const float imageH = documentImage != nullptr ? (float) documentImage->height : 0.0f;

    // Keeps at least `minimumVisiblePixels` of the image inside the view on each axis. A move that
    // would pass the limit is zeroed on that axis and the offset snapped onto the limit. Right and
    // bottom are checked first, then left and top, so the second check wins on a conflict.
    if (delta.x + viewOffsetX >= w - minimumVisiblePixels)
    {
        delta.x = 0.0f;
        viewOffsetX = w - minimumVisiblePixels;
    }

    if (imageW * zoom + (delta.x + viewOffsetX) <= minimumVisiblePixels)
    {
        delta.x = 0.0f;
        viewOffsetX = minimumVisiblePixels - imageW * zoom;
    }

    if (delta.y + viewOffsetY >= h - minimumVisiblePixels)
    {
        delta.y = 0.0f;
        viewOffsetY = h - minimumVisiblePixels;
    }

    if (imageH * zoom + (delta.y + viewOffsetY) <= minimumVisiblePixels)
    {
        delta.y = 0.0f;
        viewOffsetY = minimumVisiblePixels - imageH * zoom;
    }
}

void GenericAppDocument::panBy (SxPoint& delta)
{
    // `delta` is in and out: an axis stopped by the limits comes back as zero, and the snapped
    // offset is already in place.
    limitPan (delta);
    viewOffsetX += delta.x;
    viewOffsetY += delta.y;
    repaint();
}

//==============================================================================
// Animation.

void GenericAppDocument::startZoomAnimation (float targetZoom, float targetOffsetX, float targetOffsetY)
{
    zoomAnimation.startZoom = zoom;
    zoomAnimation.startOffsetX = viewOffsetX;
    zoomAnimation.startOffsetY = viewOffsetY;
    zoomAnimation.zoomChange = targetZoom - zoom;
    zoomAnimation.offsetChangeX = targetOffsetX - viewOffsetX;
    zoomAnimation.offsetChangeY = targetOffsetY - viewOffsetY;
    // The start time is taken on the first tick, so the duration counts from the first frame, not
    // from the request.
    zoomAnimation.startTime = 0;
    zoomAnimation.elapsed = 0;
    zoomAnimation.duration = zoomAnimationDurationMs;
    zoomAnimation.started = false;
    startTimer (zoomAnimationTimer, zoomAnimationIntervalMs);
}

void GenericAppDocument::timerCallback (int timerId)
{
    if (timerId != zoomAnimationTimer)
        return;

    // Each tick is one-shot; the timer restarts below only while time remains, so the tick that
    // reaches the duration ends the animation.
    stopTimer (zoomAnimationTimer);

    auto& a = zoomAnimation;
    const auto now = (int) juce::Time::getMillisecondCounter();

    if (! a.started)
    {
        a.started = true;
        a.startTime = now;
    }

    // Elapsed time is capped at the duration, so the last tick lands exactly on the target values.
    a.elapsed = juce::jmin (now - a.startTime, a.duration);

    const auto t = (float) a.elapsed, d = (float) a.duration;
    zoom = easeValue (easeSineOut, t, a.startZoom, a.zoomChange, d);
    // Offsets are truncated to whole pixels on every frame; zoom keeps its fraction.
    viewOffsetX = (float) (int) easeValue (easeSineOut, t, a.startOffsetX, a.offsetChangeX, d);
    viewOffsetY = (float) (int) easeValue (easeSineOut, t, a.startOffsetY, a.offsetChangeY, d);

    repaint();
    toolUpdateCursor();

    if (a.elapsed < a.duration)
        startTimer (zoomAnimationTimer, zoomAnimationIntervalMs);
}

//==============================================================================
// Component.

void GenericAppDocument::resized()
{
    const int w = getWidth(), h = getHeight();

    if (dropPlaceholder != nullptr)
        dropPlaceholder->setBounds (w / 2 - placeholderSide / 2, h / 2 - placeholderSide / 2, placeholderSide, placeholderSide);

    // The first layout only records the size; there is no earlier size to compare with.
    if (lastViewSize.isOrigin())
    {
        lastViewSize = { w, h };
        return;
    }

    // A fitted photograph stays fitted when the view changes size (the window maximised
    // or restored, the panels hidden, the first layout of a photograph opened at start).
    // Measured on the view's own copy: the picture it was handed may be gone already
    // while the window is taken down.
    if (documentJuceImage.isValid())
    {
        const float imageW = (float) documentJuceImage.getWidth(), imageH = (float) documentJuceImage.getHeight();
        const auto fitFor = [imageW, imageH] (float vw, float vh) { return juce::jmin (vw * fitMargin / imageW, vh * fitMargin / imageH); };
        const float oldW = (float) lastViewSize.x, oldH = (float) lastViewSize.y;
        const float oldFit = fitFor (oldW, oldH);
        // Counts as fitted when the zoom is within 0.01 % of the old fit and each offset is within
        // one pixel of the old centred position.
        const bool wasFitted = std::abs (zoom - oldFit) <= oldFit * 1.0e-4f
                                && std::abs (viewOffsetX - (oldW - imageW * oldFit) * 0.5f) <= 1.0f
                                && std::abs (viewOffsetY - (oldH - imageH * oldFit) * 0.5f) <= 1.0f;
        // The new size is recorded before either branch, so the next resize compares against this
        // one.
        lastViewSize = { w, h };

        if (wasFitted)
        {
            zoom = fitFor ((float) w, (float) h);
            viewOffsetX = ((float) w - imageW * zoom) * 0.5f;
            viewOffsetY = ((float) h - imageH * zoom) * 0.5f;
            repaint();
            return;
        }

        // Not fitted: the offsets shift by half the size change, so the centre stays still.
        // Example: widening from 800 to 1000 adds 100 to `viewOffsetX`.
        viewOffsetX += ((float) w - oldW) * 0.5f;
        viewOffsetY += ((float) h - oldH) * 0.5f;
        return;
    }

    viewOffsetX += (float) (w - lastViewSize.x) * 0.5f;
    viewOffsetY += (float) (h - lastViewSize.y) * 0.5f;
    lastViewSize = { w, h };
}

SxTool* GenericAppDocument::getActiveTool() const
{
    // A tool that is set but not selected counts as no tool.
    return currentTool != nullptr && currentTool->isSelected() ? currentTool : nullptr;
}

juce::Colour GenericAppDocument::getUserBackgroundColour() const
{
    // The view's own settings come first, the host's second. With none, the colour is transparent.
    auto* settings = userSettings;

    if (settings == nullptr && host != nullptr)
        settings = host->getUserSettings();

    if (settings == nullptr)
        return juce::Colours::transparentWhite;

    const auto byte = [settings] (const char* key, int fallback)
    {
        return (juce::uint8) settings->getIntValue (key, fallback);
    };

    // The defaults are white with zero alpha, so the colour stays transparent until the user sets
    // an alpha.
    return juce::Colour (byte ("backgroundColor.red", 255), byte ("backgroundColor.green", 255),
                         byte ("backgroundColor.blue", 255), byte ("backgroundColor.alpha", 0));
}

bool GenericAppDocument::paintsNoBackground() const
{
    // Only hosts of the types 5 to 7 may ask for no background; this application runs
    // for none of them.
    return host != nullptr && (host->isHost (5) || host->isHost (6) || host->isHost (7))
             && ! host->drawsDocumentBackground();
}

LayerManager* GenericAppDocument::getEffectiveLayerManager() const
{
    // The view's own manager takes precedence over the host's.
    if (layerManager != nullptr)
        return layerManager;

    return host != nullptr ? host->getLayerManager() : nullptr;
}

void GenericAppDocument::paint (juce::Graphics& g)
{
    // A chosen background colour fills the whole view (the preference would show only
    // under transparent pixels otherwise, on most photographs nowhere).
    if (! paintsNoBackground())
        if (const auto chosen = getUserBackgroundColour(); ! chosen.isTransparent())
            g.fillAll (chosen);

    // With no document, only the background colour is painted.
    if (documentImage == nullptr)
        return;

    auto* hooks = getActiveTool();

    if (hooks != nullptr)
    {
        // The tool is pointed at this view before each painting hook; `suspendToolPaint` mutes the
        // hooks without unhooking the tool.
        hooks->setDocument (this);

        if (! suspendToolPaint)
            hooks->paintBeforeImage (g);
    }

    // Offsets are truncated to ints, so the frame, background and image all sit on the same whole
    // pixels.
    const auto bounds = computeImageViewBounds ((float) (int) viewOffsetX, (float) (int) viewOffsetY);
    const int l = (int) bounds.left, t = (int) bounds.top, r = (int) bounds.right, b = (int) bounds.bottom;

    // The soft frame: eight pieces at half their pixel size around the image.
    {
        g.setOpacity (0.7f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

        const int L = l + 5, T = t + 5, R = r - 3, B = b - 3;
        for (int i = 0; i < 8; ++i)
        {
            const auto& piece = shadowPiece (i);

            if (! piece.isValid())
                continue;

            // Corners are drawn at half their pixel size outside the inset rectangle, edges are
            // stretched along it, top and bottom across its width, left and right down its height.
            const int hw = piece.getWidth() / 2, hh = piece.getHeight() / 2;
            int x = 0, y = 0, w = hw, h = hh;

            switch (i)
            {
                case 0:  x = L - hw; y = T - hh; break;
                case 1:  x = R;      y = T - hh; break;
                case 2:  x = L - hw; y = B;      break;
                case 3:  x = R;      y = B;      break;
                case 4:  x = L;      y = T - hh; w = R - L; break;
                case 5:  x = L;      y = B;      w = R - L; break;
                case 6:  x = L - hw; y = T;      h = B - T; break;
                default: x = R;      y = T;      h = B - T; break;
            }

            // Pieces with no positive size are skipped, for example edges when the image is too
            // small for the inset rectangle.
            if (w > 0 && h > 0)
                g.drawImage (piece, x, y, w, h, 0, 0, piece.getWidth(), piece.getHeight());
        }

        g.setOpacity (1.0f);
    }

    // The bounds are inclusive, so width and height add one.
    const juce::Rectangle<int> imageArea (l, t, r - l + 1, b - t + 1);

    if (paintsNoBackground())
    {
        g.setColour (juce::Colours::white);
    }
    else
    {
        // The saved state restores the colour afterwards. Grey, then a translucent 8-pixel
        // checkerboard, then the user colour, which is transparent by default and so leaves the
        // checkerboard showing through transparent pixels.
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (juce::Colour (120, 120, 120));
        g.fillRect (imageArea);
        g.fillCheckerBoard (imageArea.toFloat(), 8.0f, 8.0f,
                            juce::Colour::fromFloatRGBA (0.9f, 0.9f, 0.9f, 0.4f),
                            juce::Colour::fromFloatRGBA (0.5f, 0.5f, 0.5f, 0.4f));
        g.setColour (getUserBackgroundColour());
        g.fillRect (imageArea);
    }

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);

    const auto drawStretched = [&g, &imageArea] (const juce::Image& image)
    {
        if (image.isValid())
            g.drawImage (image, imageArea.getX(), imageArea.getY(), imageArea.getWidth(), imageArea.getHeight(),
                         0, 0, image.getWidth(), image.getHeight());
    };

    // Draw order: the latest render (or the document when there is no render), then the overlay,
    // then the mask tint, all stretched over the same area with later images on top.
    drawStretched (displayedJuceImage.isValid() ? displayedJuceImage : documentJuceImage);
    drawStretched (overlayJuceImage);
    drawStretched (maskTintJuceImage);

    if (auto* manager = getEffectiveLayerManager())
    {
        const auto selected = manager->getSelectedLayers();

        // Only a single selected layer paints its overlay; with none or several, no layer overlay
        // is drawn.
        if (selected.size() == 1 && selected.front() != nullptr)
            selected.front()->paintOverlay (g, this, juce::Rectangle<float>::leftTopRightBottom ((float) l, (float) t, (float) r, (float) b),
                                            juce::Rectangle<int>::leftTopRightBottom (0, 0, getWidth() - 1, getHeight() - 1));
    }

    if (hooks != nullptr)
    {
        hooks->setDocument (this);

        if (! suspendToolPaint)
            hooks->paintOverImage (g, { (float) l, (float) t, (float) r, (float) b });
    }
}

//==============================================================================
// Mouse.

std::vector<juce::MouseEvent> GenericAppDocument::getTouches() const
{
    return touches.events();
}

bool GenericAppDocument::intercepted (InterceptOperation operation, const juce::MouseEvent& e)
{
    // With an interceptor installed it takes every event, and neither the touch tracking nor the
    // tools see it.
    if (mouseInterceptor == nullptr)
        return false;

    (mouseInterceptor->*operation) (e);
    return true;
}

SxTool* GenericAppDocument::getToolForMouse()
{
    auto* tool = getActiveTool();

    // Without a selected tool or a document, mouse events reach no tool.
    if (tool == nullptr || documentImage == nullptr)
        return nullptr;

    tool->setDocument (this);

    return tool;
}

void GenericAppDocument::mouseDown (const juce::MouseEvent& e)
{
    if (intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseDown, e))
        return;

    // The touch is recorded before the tool runs, so `getTouches` inside the tool's handler
    // already includes this press.
    touches.pressed (e);

    if (auto* tool = getToolForMouse())
        tool->mouseDown (e, *this);
}

void GenericAppDocument::mouseDrag (const juce::MouseEvent& e)
{
    if (intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseDrag, e))
        return;

    touches.moved (e);

    if (auto* tool = getToolForMouse())
        tool->mouseDrag (e, *this);
}

void GenericAppDocument::mouseUp (const juce::MouseEvent& e)
{
    if (intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseUp, e))
        return;

    touches.released (e);

    if (auto* tool = getToolForMouse())
        tool->mouseUp (e, *this);
}

void GenericAppDocument::mouseMove (const juce::MouseEvent& e)
{
    // Move, enter and exit leave the touch record unchanged.
    if (! intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseMove, e))
        if (auto* tool = getToolForMouse())
            tool->mouseMove (e, *this);
}

void GenericAppDocument::mouseEnter (const juce::MouseEvent& e)
{
    if (! intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseEnter, e))
        if (auto* tool = getToolForMouse())
            tool->mouseEnter (e, *this);
}

void GenericAppDocument::mouseExit (const juce::MouseEvent& e)
{
    if (! intercepted (&GenericAppDocumentMouseInterceptCallback::documentMouseExit, e))
        if (auto* tool = getToolForMouse())
            tool->mouseExit (e, *this);
}

void GenericAppDocument::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // Buttons are told apart by component ID; any other ID is ignored.
    const auto id = button->getComponentID();

    if (id == "zoomOutButton")
        zoomOut();
    else if (id == "zoomInButton")
        zoomIn();
}
