/*
 * Implements the tool document interface over its own copy of one image, a zoom and an offset,
 * with view = image x zoom + offset. Every paint, mouse and key path asks toolForEvents for the
 * tool. That returns the tool only while it is selected and an image is shown, and re-binds the
 * tool's document to this view each time. Render requests are recorded, forwarded to
 * onRenderRequest and followed by a repaint. Mouse downs, drags and ups update the touch list
 * before the tool sees them.
 */
#include "SxToolTestView.h"

SxToolTestView::SxToolTestView()
{
    setName ("SxToolTestView");
    setWantsKeyboardFocus (true);
}

SxToolTestView::~SxToolTestView()
{
    // The tool's document is cleared only while it still points at this view. A tool already
    // deleted gives a null here.
    if (auto* tool = currentTool.getComponent(); tool != nullptr && tool->getDocument() == this)
        tool->setDocument (nullptr);
}

//==============================================================================
void SxToolTestView::setImage (const SxImageRgbaBytes& source)
{
    // The view keeps its own copy, plus a juce::Image made from it for painting.
    image = SxRetained<SxImageRgbaBytes>::adopt (source.createCopy());
    juceImage = image->toJuceImage();
    repaint();
}

void SxToolTestView::setBlankImage (int width, int height, SxPixel colour)
{
    SxImageRgbaBytes blank (width, height);
    blank.fill (colour.toWord());
    setImage (blank);
}

void SxToolTestView::setZoomAndOffset (float newZoom, SxPoint offset)
{
    // A zero, negative or NaN zoom falls back to 1, so viewToImage never divides by zero.
    zoom = newZoom > 0.0f ? newZoom : 1.0f;
    offsetX = offset.x;
    offsetY = offset.y;

    if (currentTool != nullptr)
        currentTool->updateCursor();

    repaint();
}

void SxToolTestView::selectTool (SxTool* tool)
{
    // Selecting the tool that is already current does nothing, so it is not deselected and then
    // reselected.
    if (tool == currentTool)
        return;

    if (auto* previous = currentTool.getComponent())
        previous->setSelected (false);

    currentTool = tool;

    if (tool != nullptr)
    {
        tool->setDocument (this);
        tool->setSelected (true);
    }
    else
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }

    repaint();
}

//==============================================================================
void SxToolTestView::setZoom (float newZoom, bool)
{
    if (! (newZoom > 0.0f))
        return;

    // Keeps the view centre where it is, as the application's view does.
    const float cx = (float) getWidth() * 0.5f, cy = (float) getHeight() * 0.5f;
    // Keeps the image point under the view centre fixed. Example: width 200 gives cx = 100; going
    // from zoom 1 to 2 at offset 0 gives offset -100, and the image point at 100 still maps to
    // view 100.
    offsetX = (offsetX - cx) / zoom * newZoom + cx;
    offsetY = (offsetY - cy) / zoom * newZoom + cy;
    zoom = newZoom;

    if (currentTool != nullptr)
        currentTool->updateCursor();

    repaint();
}

void SxToolTestView::panBy (SxPoint& delta)
{
    offsetX += delta.x;
    offsetY += delta.y;
    repaint();
}

void SxToolTestView::zoomToFit (bool)
{
    if (image == nullptr || image->width <= 0 || image->height <= 0)
        return;

    // Fits 95% of the view. Example: view 400 x 300 and image 800 x 400 give min(0.475, 0.7125) =
    // 0.475, which centres at offset (10, 55).
    const float fit = juce::jmin ((float) getWidth() * 0.95f / (float) image->width,
                                  (float) getHeight() * 0.95f / (float) image->height);

    // A view with no size gives a fit of 0 and changes nothing.
    if (! (fit > 0.0f))
        return;

    setZoomAndOffset (fit, { ((float) getWidth() - (float) image->width * fit) * 0.5f,
                             ((float) getHeight() - (float) image->height * fit) * 0.5f });
}

void SxToolTestView::animateZoomTo (float newZoom, SxPoint, bool)
{
    // No animation. The view point is ignored and the zoom pivots on the view centre.
    setZoom (newZoom, false);
}

SxPoint SxToolTestView::getImageSize() const
{
    if (image == nullptr)
        return { 0.0f, 0.0f };

    return { (float) image->width, (float) image->height };
}

SxPoint SxToolTestView::imageToView (const SxPoint& imagePoint) const
{
    auto p = imagePoint;
    p.x = imagePoint.x * zoom + offsetX;
    p.y = imagePoint.y * zoom + offsetY;
    return p;
}

SxPoint SxToolTestView::viewToImage (const SxPoint& viewPoint) const
{
    // Starts from a copy so the point's other fields, such as the pen pressure in aux1, carry
    // through unchanged.
    auto p = viewPoint;
    p.x = viewPoint.x / zoom - offsetX / zoom;
    p.y = viewPoint.y / zoom - offsetY / zoom;
    return p;
}

SxRect SxToolTestView::imageRectToView (const SxRect& r) const
{
    const auto a = imageToView ({ r.left, r.top });
    const auto b = imageToView ({ r.right, r.bottom });
    return { a.x, a.y, b.x, b.y };
}

SxRect SxToolTestView::viewRectToImage (const SxRect& r) const
{
    const auto a = viewToImage ({ r.left, r.top });
    const auto b = viewToImage ({ r.right, r.bottom });
    return { a.x, a.y, b.x, b.y };
}

SxRect SxToolTestView::getImageBounds() const
{
    if (image == nullptr)
        return { 0.0f, 0.0f, 0.0f, 0.0f };

    // Inclusive pixel edges: a 400-pixel-wide image ends at 399.
    return { 0.0f, 0.0f, (float) (image->width - 1), (float) (image->height - 1) };
}

SxRect SxToolTestView::getImageViewBounds() const
{
    if (image == nullptr)
        return { 0.0f, 0.0f, 0.0f, 0.0f };

    // The last pixel's far edge lies at width x zoom; inclusive edges end one before.
    return { offsetX, offsetY,
             offsetX + (float) (int) ((float) image->width * zoom) - 1.0f,
             offsetY + (float) (int) ((float) image->height * zoom) - 1.0f };
}

SxPixel SxToolTestView::getPixelAtViewPoint (const SxPoint& viewPoint) const
{
    if (image == nullptr)
        return { 0, 0, 0, 0 };

    const auto p = viewToImage (viewPoint);

    // Written in negated form so NaN coordinates fail too. Points outside the image give an
    // all-zero pixel, and inside ones truncate to the pixel that holds them.
    if (! (p.x >= 0.0f && p.y >= 0.0f && p.x < (float) image->width && p.y < (float) image->height))
        return { 0, 0, 0, 0 };

    return image->getPixel ((int) p.x, (int) p.y);
}

void SxToolTestView::requestRender (const SxRect& imageArea)
{
    // Recorded before the callback runs, so a listener already sees the request in
    // getRenderRequests.
    renderRequests.push_back (imageArea);

    if (onRenderRequest)
        onRenderRequest (imageArea);

    repaint();
}

//==============================================================================
SxTool* SxToolTestView::toolForEvents()
{
    auto* tool = currentTool.getComponent();

    if (tool == nullptr || ! tool->isSelected() || image == nullptr)
        return nullptr;

    // Re-binds the document on every use, so a tool whose document was changed elsewhere is
    // steered back to this view.
    tool->setDocument (this);
    return tool;
}

void SxToolTestView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (64, 64, 64));

    if (image == nullptr)
        return;

    // Painting order: the tool's under-layer, then the image, then the tool's overlay in the same
    // view bounds.
    if (auto* tool = toolForEvents())
        tool->paintBeforeImage (g);

    const auto bounds = getImageViewBounds();
    const int l = (int) bounds.left, t = (int) bounds.top, r = (int) bounds.right, b = (int) bounds.bottom;

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // The image is stretched to the inclusive bounds, so it covers int(width x zoom) pixels
    // across.
    g.drawImage (juceImage, l, t, r - l + 1, b - t + 1, 0, 0, juceImage.getWidth(), juceImage.getHeight());

    if (auto* tool = toolForEvents())
        tool->paintOverImage (g, { (float) l, (float) t, (float) r, (float) b });
}

void SxToolTestView::mouseMove (const juce::MouseEvent& e)
{
    // Stored before the tool runs, so getMousePositionInView already returns this event's position
    // during the call.
    lastMousePosition = e.getPosition();

    if (auto* tool = toolForEvents())
        tool->mouseMove (e, *this);
}

void SxToolTestView::mouseEnter (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    if (auto* tool = toolForEvents())
        tool->mouseEnter (e, *this);
}

void SxToolTestView::mouseExit (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    if (auto* tool = toolForEvents())
        tool->mouseExit (e, *this);
}

void SxToolTestView::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();
    // The touch list changes before the tool sees the event, so getTouches includes this press.
    touches.pressed (e);

    if (auto* tool = toolForEvents())
        tool->mouseDown (e, *this);
}

void SxToolTestView::mouseDrag (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    touches.moved (e);

    if (auto* tool = toolForEvents())
        tool->mouseDrag (e, *this);
}

void SxToolTestView::mouseUp (const juce::MouseEvent& e)
{
    lastMousePosition = e.getPosition();

    touches.released (e);

    if (auto* tool = toolForEvents())
        tool->mouseUp (e, *this);
}

bool SxToolTestView::keyPressed (const juce::KeyPress& key)
{
    if (auto* tool = toolForEvents())
        return tool->keyPressed (key, *this);

    // With no tool ready, the key is reported as not handled.
    return false;
}

bool SxToolTestView::keyStateChanged (bool isKeyDown)
{
    if (auto* tool = toolForEvents())
        return tool->keyStateChanged (isKeyDown, *this);

    return false;
}
