/*
 * Provides a freehand drawing surface that stamps brush dabs into an 8-bit mask the owner
 * supplies, records each stroke as points, and copies changed mask regions into a display image.
 * It also provides a modal dialog that hosts the surface, snapshots the owner's mask when it
 * opens, and restores that snapshot on Cancel or on a click outside. Mouse positions go through
 * penPosition, which holds them to a reach around the component. stampAt then maps each point to
 * the mask, and updateImageRegion shows the result through copyMaskRegionToImage. The dialog
 * detaches the canvas from the mask before it closes, so the canvas never writes into the mask
 * afterwards.
 */
#include "SxDrawOnCanvas.h"

#include "core/geometry/SxPointList.h"
#include "drawing/strokes/SxBrush.h"
#include "drawing/strokes/SxDabStamping.h"
#include "drawing/strokes/SxStroke.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxThreeImageButton.h"

#include <cmath>

namespace
{
    // Creates the dab at once, so the 15 px brush the constructor makes already has a dab for
    // dabWidth to measure.
    std::unique_ptr<SxBrush> makeCanvasBrush (float size)
    {
        auto brush = std::make_unique<SxBrush> (size, 1.0f, 1.0f);
        brush->createDab();
        return brush;
    }

    // An empty area is replaced rather than merged. For example, (10,10,20,20) merged with
    // (15,5,30,18) gives (10,5,30,20).
    void unionRect (SxRect& area, const SxRect& other)
    {
        if (area.isEmpty())
        {
            area = other;
            return;
        }

        area.left = juce::jmin (area.left, other.left);
        area.top = juce::jmin (area.top, other.top);
        area.right = juce::jmax (area.right, other.right);
        area.bottom = juce::jmax (area.bottom, other.bottom);
    }

    // A square of side 2 * half centred on p. For example, p (100,40) with half 8 gives
    // (92,32,108,48).
    SxRect around (const SxPoint& p, float half)
    {
        return { p.x - half, p.y - half, p.x + half, p.y + half };
    }
}

//==============================================================================
void copyMaskRegionToImage (const SxImageAlphaByte& mask, juce::Image& image, SxRect area)
{
    // The image must be a valid ARGB image of exactly the mask's size, because the same pixel
    // coordinates index both.
    if (mask.isNull() || ! image.isValid() || image.getFormat() != juce::Image::ARGB
         || image.getWidth() != mask.width || image.getHeight() != mask.height)
        return;

    // Edges are truncated toward zero, then clipped and limited to the last valid index. On a 100
    // x 80 mask, (-3.7, 2.9, 12.2, 500) ends as left 0, top 2, right 12, bottom 79.
    SxRect r ((float) (int) area.left, (float) (int) area.top, (float) (int) area.right, (float) (int) area.bottom);
    r.clipTo (SxRect (0.0f, 0.0f, (float) (mask.width - 1), (float) (mask.height - 1)));

    const int left = juce::jlimit (0, mask.width - 1, (int) r.left);
    const int right = juce::jlimit (0, mask.width - 1, (int) r.right);
    const int top = juce::jlimit (0, mask.height - 1, (int) r.top);
    const int bottom = juce::jlimit (0, mask.height - 1, (int) r.bottom);

    // A rectangle that is still inverted after clipping writes nothing.
    if (right < left || bottom < top)
        return;

    // The bitmap data covers only the inclusive region, so writes below are offset by left and
    // top.
    juce::Image::BitmapData pixels (image, left, top, right - left + 1, bottom - top + 1,
                                    juce::Image::BitmapData::writeOnly);

    for (int y = top; y <= bottom; ++y)
    {
        const auto* src = mask.getLinePointer (y);

        for (int x = left; x <= right; ++x)
        {
            const auto v = src[x];
            // Equal red, green and blue make the mask byte an opaque grey.
            pixels.setPixelColour (x - left, y - top, juce::Colour (v, v, v));
        }
    }
}

//==============================================================================
SxDrawOnCanvasComponent::SxDrawOnCanvasComponent (const juce::String& name, SxDrawOnCanvasComponentCallback* owner)
    : SxComponent ({}), callback (owner), lastDirtyRect (emptyRect), brush (makeCanvasBrush (15.0f))
{
    setName (name);
}

SxDrawOnCanvasComponent::~SxDrawOnCanvasComponent() = default;

// The fill spans width * height bytes from the first row pointer, so it resets the whole mask to
// 255 in one pass.
void SxDrawOnCanvasComponent::clearCanvas()
{
    if (mask != nullptr)
        std::fill (mask->getLinePointer (0), mask->getLinePointer (0) + (size_t) mask->width * (size_t) mask->height,
                   (uint8_t) 255);

    strokes.clear();

    if (mask != nullptr)
        refreshImage();
}

// Only the display is refreshed. The strokes are not stamped into the mask; redrawStrokes does
// that.
void SxDrawOnCanvasComponent::setStrokes (SxCanvasStrokes newStrokes)
{
    strokes = std::move (newStrokes);

    if (mask != nullptr)
        refreshImage();
}

// A mask whose image is null counts as no mask. Detaching keeps the old display image, but paint
// skips it while the mask is null.
void SxDrawOnCanvasComponent::setMask (SxImageAlphaByte* newMask)
{
    mask = (newMask != nullptr && ! newMask->isNull()) ? newMask : nullptr;

    if (mask != nullptr)
        displayImage = mask->toJuceImage();
}

// Truncated, then clamped to at least 1. For example, 0.6 becomes 1 and 12.9 becomes 12. Strokes
// already in the mask keep their old size.
void SxDrawOnCanvasComponent::setBrushSize (float size)
{
    const float diameter = juce::jlimit (1.0f, sxMaxBrushDiameter, (float) (int) size);
    brush = std::make_unique<SxBrush> (diameter, 1.0f, 1.0f);
}

void SxDrawOnCanvasComponent::refreshImage()
{
    if (mask == nullptr)
        return;

    displayImage = mask->toJuceImage();
    repaint();
}

// Each stroke is scaled on a copy from the reference size to the mask size, then smoothed. The
// recorded strokes therefore stay in reference coordinates.
void SxDrawOnCanvasComponent::redrawStrokes()
{
    if (mask == nullptr)
        return;

    std::fill (mask->getLinePointer (0), mask->getLinePointer (0) + (size_t) mask->width * (size_t) mask->height,
               (uint8_t) 255);

    for (const auto& stroke : strokes)
    {
        auto points = stroke;
        scaleStrokePoints (points, SxPoint ((float) mask->width, (float) mask->height),
                           SxPoint ((float) referenceWidth, (float) referenceHeight), 1);
        smoothPoints (points, 1.0f);

        for (const auto& p : points)
            stampBrushDab (*mask, nullptr, p, *brush, 1.0f);
    }

    refreshImage();
}

// For example, a 700 x 250 canvas over a 350 x 125 mask maps (100,50) to (50,25).
SxPoint SxDrawOnCanvasComponent::toMask (float x, float y) const noexcept
{
    // A float ratio: a mask smaller than the canvas (or not a whole multiple of it)
    // still gets every dab where it was drawn.
    if (mask == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return { x, y };

    return { x * (float) mask->width / (float) getWidth(), y * (float) mask->height / (float) getHeight() };
}

float SxDrawOnCanvasComponent::dabWidth() const
{
    auto* dab = brush->getDab (1.0f, 0.0f);
    return dab != nullptr ? (float) dab->width : 1.0f;
}

// For example, a 15 px dab gives 15 / 2 + 1 = 8.
int SxDrawOnCanvasComponent::dabHalfExtent() const
{
    return (int) dabWidth() / 2 + 1;
}

// The count rises even while no mask is attached.
void SxDrawOnCanvasComponent::stampAt (const SxPoint& p)
{
    ++dabsStamped;

    if (mask != nullptr)
        stampBrushDab (*mask, nullptr, toMask (p.x, p.y), *brush, 1.0f);
}

// The area arrives in component coordinates. A display image out of step with the mask's size is
// rebuilt whole instead of patched. Repaints already queued, such as an earlier move's, are then
// flushed at once while the drag runs.
void SxDrawOnCanvasComponent::updateImageRegion (SxRect area)
{
    if (mask == nullptr || area.isEmpty())
        return;

    const auto topLeft = toMask (area.left, area.top);
    const auto bottomRight = toMask (area.right, area.bottom);

    if (! displayImage.isValid() || displayImage.getWidth() != mask->width || displayImage.getHeight() != mask->height)
        displayImage = mask->toJuceImage();
    else
        copyMaskRegionToImage (*mask, displayImage, SxRect (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y));

    if (isShowing())
        if (auto* peer = getPeer())
            peer->performAnyPendingRepaintsNow();
}

// Red shows wherever there is no mask. Stretching the image over the whole bounds matches the
// per-axis ratio toMask uses.
void SxDrawOnCanvasComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.fillAll (juce::Colours::red);

    if (mask != nullptr && displayImage.isValid())
        g.drawImage (displayImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void SxDrawOnCanvasComponent::mouseDown (const juce::MouseEvent& e)
{
    if (drawingEnabled)
        penDown (e.position.x, e.position.y);
}

void SxDrawOnCanvasComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (drawingEnabled)
        penMoveTo (e.position.x, e.position.y);
}

void SxDrawOnCanvasComponent::mouseUp (const juce::MouseEvent&)
{
    if (drawingEnabled)
        penUp();
}

// The reach is the component's larger side, at least 1. On a 700 x 250 canvas, x 5000 becomes 1400
// and y -900 becomes -700. This keeps the number of points interpolated between two positions
// bounded.
bool SxDrawOnCanvasComponent::penPosition (float x, float y, SxPoint& out) const
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return false;

    const auto reach = (float) juce::jmax (1, getWidth(), getHeight());
    out = SxPoint (juce::jlimit (-reach, (float) getWidth() + reach, x),
                   juce::jlimit (-reach, (float) getHeight() + reach, y));
    return true;
}

// A press always starts a new stroke, so each press-drag-release becomes its own point list.
void SxDrawOnCanvasComponent::penDown (float x, float y)
{
    SxPoint point;

    if (! penPosition (x, y, point))
        return;

    strokes.emplace_back();
    strokes.back().push_back (point);
    stampAt (point);

    lastDirtyRect = around (point, (float) dabHalfExtent());
    updateImageRegion (lastDirtyRect);
    repaint();
}

// Without a started stroke, a drag does nothing.
void SxDrawOnCanvasComponent::penMoveTo (float x, float y)
{
    if (strokes.empty() || strokes.back().empty())
        return;

    SxPoint target;

    if (! penPosition (x, y, target))
        return;

    // Points are spaced a seventh of the dab width apart. For a 14 px dab the step is 2: a move
    // from (0,0) to (11,0) adds points at x 2, 4, 6, 8 and 10. The leftover 1 px carries into the
    // next move, which starts from the last recorded point. A move shorter than one step adds and
    // stamps nothing.
    const float step = dabWidth() / 7.0f;
    const float half = (float) dabHalfExtent();
    auto& stroke = strokes.back();
    const SxPoint start = stroke.back();
    auto area = around (target, half);
    const float distance = distanceBetween (start, target);

    if (step > 0.0f && distance >= step)
    {
        const int n = (int) (distance / step);
        const float dx = (target.x - start.x) / distance, dy = (target.y - start.y) / distance;

        if (n < 1)
        {
            stroke.push_back (target);
            unionRect (area, around (target, half));
            stampAt (target);
        }

        for (int i = 1; i <= n; ++i)
        {
            // Points between mouse positions carry the last point's other fields.
            SxPoint p = start;
            p.x = start.x + (float) i * step * dx;
            p.y = start.y + (float) i * step * dy;
            stroke.push_back (p);
            unionRect (area, around (p, half));
            stampAt (p);
        }

        // The last dirty rect changes only when points were added.
        lastDirtyRect = area;
    }

    updateImageRegion (area);
    repaint();
}

// The callback receives a copy of every stroke drawn so far.
void SxDrawOnCanvasComponent::penUp()
{
    repaint();

    if (callback != nullptr)
        callback->canvasStrokesChanged (this, strokes);
}

//==============================================================================
SxDrawCanvasDialogComponent::SxDrawCanvasDialogComponent (const juce::String& name, SxDrawOnCanvasComponentCallback* ownerToUse)
    : SxComponent ({}), owner (ownerToUse)
{
    setName (name);
}

SxDrawCanvasDialogComponent::~SxDrawCanvasDialogComponent()
{
    // The box belongs to the main component; it must not call back into a dialog that
    // is gone.
    if (auto* box = container.getComponent())
        box->setCloseListener (nullptr);

    // Detaches the canvas so it cannot write into the owner's mask once the dialog is gone.
    if (auto* c = canvas.getComponent())
        c->setMask (nullptr);
}

SxThreeImageButton* SxDrawCanvasDialogComponent::getApplyButton() const noexcept
{
    // Null once the button has been deleted, because the safe pointer then returns null.
    return dynamic_cast<SxThreeImageButton*> (applyButton.getComponent());
}

SxThreeImageButton* SxDrawCanvasDialogComponent::getCancelButton() const noexcept
{
    return dynamic_cast<SxThreeImageButton*> (cancelButton.getComponent());
}

SxThreeImageButton* SxDrawCanvasDialogComponent::getClearButton() const noexcept
{
    return dynamic_cast<SxThreeImageButton*> (clearButton.getComponent());
}

void SxDrawCanvasDialogComponent::setBrushSize (float size)
{
    if (auto* c = canvas.getComponent())
        c->setBrushSize (size);
}

void SxDrawCanvasDialogComponent::buildDialog (int, SxCanvasStrokes strokes, SxImageAlphaByte* mask,
                                               const juce::String& caption)
{
    auto* main = SxToolkitHost::mainComponent();

    // No main component, or a box already open, leaves everything unchanged, so only one box
    // exists at a time.
    if (main == nullptr || container != nullptr)
        return;

    ownerMask = (mask != nullptr && ! mask->isNull()) ? mask : nullptr;
    // A copy of the mask's bytes as they are now, which Cancel and a click outside copy back.
    maskAtOpen.reset (ownerMask != nullptr ? new SxImageAlphaByte (*ownerMask) : nullptr);

    auto* box = new SxInputCloseComponent ("sxDrawCanvasDialogComponent");
    box->setCloseListener (this);
    container = box;
    main->addAndMakeVisible (box);

    // Centred over the document area between the effect column and the preset bar;
    // a main component without them centres the box over itself.
    const bool hasColumns = main->findChildWithID ("effectControlComponent") != nullptr
                         && main->findChildWithID ("presetControlComponent") != nullptr;
    // Relative-position expressions give an 800 x 396 box.
    box->setBounds (hasColumns
        ? "((effectControlComponent.left) / 2) - (800 / 2), ((presetControlComponent.top) / 2) - (396 / 2), left + 800, top + 396"
        : "((parent.width) / 2) - (800 / 2), ((parent.height) / 2) - (396 / 2), left + 800, top + 396");

    auto* rounded = new SxRoundedComponent ("sxDrawCanvasDialogComponentBoxRounded", 4.5f, true, false, true, false);
    box->addAndMakeVisible (rounded);
    rounded->setBounds ("0, 0, left + parent.width, top + parent.height");

    auto* label = new juce::Label ("editorLabel", caption);
    label->setFont (juce::Font (16.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    rounded->addAndMakeVisible (label);
    label->setBounds ("((parent.width) / 2) - (100 / 2), 30, left + 100, top + 25");

    auto* surface = new SxDrawOnCanvasComponent ("signatureDrawnComponent", this);
    rounded->addAndMakeVisible (surface);
    surface->setBounds ("50, 70, parent.width - 50, top + 250");
    canvas = surface;

    auto addButton = [this, rounded] (const juce::String& name, const juce::String& text, bool alternate, int x)
    {
        auto* button = new SxThreeImageButton (name, text, alternate);
        button->setTooltip ("Updates the text on-document.");
        rounded->addAndMakeVisible (button);
        // Every button sits on the row at y 330, sized 72 x 26, with the dialog as its listener.
        button->setBounds (x, 330, 72, 26);
        button->addListener (this);
        return button;
    };

    applyButton = addButton ("SxDrawCanvasDialogComponentApplyButton", "Apply", true, 550);
    cancelButton = addButton ("SxDrawCanvasDialogComponentCancelButton", "Cancel", false, 458);
    clearButton = addButton ("SxDrawCanvasDialogComponentClearButton", "Clear", false, 258);

    // The strokes are handed over before the mask is attached, so setStrokes stamps nothing and
    // the mask keeps the owner's drawing.
    surface->setStrokes (std::move (strokes));
    surface->setMask (ownerMask);
}

void SxDrawCanvasDialogComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.fillAll (juce::Colours::white);
}

void SxDrawCanvasDialogComponent::buttonClicked (juce::Button* button)
{
    // controlChanged tells the buttons apart by their component names.
    controlChanged (button);
}

void SxDrawCanvasDialogComponent::restoreMask()
{
    // Nothing is copied unless both a mask and its snapshot exist.
    if (ownerMask != nullptr && maskAtOpen != nullptr)
        ownerMask->copyFrom (*maskAtOpen);
}

// Dropping the snapshot first makes any later restoreMask a no-op.
void SxDrawCanvasDialogComponent::closeBox()
{
    ownerMask = nullptr;
    maskAtOpen.reset();

    if (auto* box = container.getComponent())
    {
        // Closed by a button, not by a click outside: nothing to put back.
        box->setCloseListener (nullptr);
        container = nullptr;
        box->mouseUpWhenModal();
    }
}

void SxDrawCanvasDialogComponent::controlChanged (juce::Component* sender)
{
    auto* surface = canvas.getComponent();

    if (sender == nullptr || surface == nullptr)
        return;

    const auto name = sender->getName();

    if (name == "SxDrawCanvasDialogComponentClearButton")
    {
        // Clear empties the strokes and resets the mask to 255; the box stays open.
        surface->clearCanvas();
    }
    else if (name == "SxDrawCanvasDialogComponentCancelButton")
    {
        // Detaching first means clearCanvas empties only the strokes. restoreMask then puts back
        // the snapshot.
        surface->setMask (nullptr);
        surface->clearCanvas();
        restoreMask();
        closeBox();
    }
    else if (name == "SxDrawCanvasDialogComponentApplyButton")
    {
        // The strokes are copied before closeBox, because the canvas goes away with the box.
        surface->setMask (nullptr);
        auto strokes = surface->getStrokes();
        closeBox();

        if (owner != nullptr)
            owner->canvasStrokesChanged (this, std::move (strokes));
    }
}

void SxDrawCanvasDialogComponent::modelInputClosed (SxComponent*)
{
    // The same as Cancel, except that the recorded strokes stay. The box is closing itself here,
    // so only the reference to it is dropped.
    if (auto* surface = canvas.getComponent())
        surface->setMask (nullptr);

    restoreMask();
    ownerMask = nullptr;
    maskAtOpen.reset();
    container = nullptr;
}
