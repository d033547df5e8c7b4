#pragma once

#include "core/images/SxImage.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <memory>
#include <vector>

class SxBrush;
class SxInputCloseComponent;
class SxThreeImageButton;

/** Strokes as the canvas records them: one point list per stroke. */
using SxCanvasStrokes = std::vector<std::vector<SxPoint>>;

//==============================================================================
/** The owner of a draw-on-canvas component or dialog. */
class SxDrawOnCanvasComponentCallback
{
public:
    virtual ~SxDrawOnCanvasComponentCallback() = default;

    /** The strokes drawn so far (a copy). */
    virtual void canvasStrokesChanged (juce::Component* sender, SxCanvasStrokes strokes) = 0;
};

//==============================================================================
/**
    A freehand drawing surface: the user draws with the mouse, each touch of the brush
    is stamped (lowering the values) into an 8-bit mask the owner supplies, and every
    stroke is recorded as a list of points in component coordinates.

    The mask may be larger or smaller than the component: points map to it by the ratio
    of the two sizes on each axis. While no mask is set the surface shows red and
    records strokes without drawing.
*/
class SxDrawOnCanvasComponent  : public SxComponent
{
public:
    SxDrawOnCanvasComponent (const juce::String& name, SxDrawOnCanvasComponentCallback* callback);
    ~SxDrawOnCanvasComponent() override;

    /** The mask back to 255 (when set) and no strokes. */
    virtual void clearCanvas();

    /** Takes a copy of the strokes without drawing them into the mask. */
    virtual void setStrokes (SxCanvasStrokes newStrokes);

    /** The mask drawn into (not owned; null detaches the canvas from it). */
    virtual void setMask (SxImageAlphaByte* newMask);

    /** A new brush of that diameter (truncated to whole pixels). */
    virtual void setBrushSize (float size);

    /** Copies the area (component coordinates) of the mask into the display image. */
    virtual void updateImageRegion (SxRect area);

    /** Rebuilds the display image from the whole mask and repaints. */
    void refreshImage();

    /** Fills the mask with 255 and stamps every stroke again, the strokes taken as drawn
        on a canvas of referenceWidth x referenceHeight. */
    void redrawStrokes();

    const SxCanvasStrokes& getStrokes() const noexcept     { return strokes; }
    SxImageAlphaByte* getMask() const noexcept             { return mask; }
    const juce::Image& getDisplayImage() const noexcept    { return displayImage; }
    SxRect getLastDirtyRect() const noexcept               { return lastDirtyRect; }
    SxBrush* getBrush() const noexcept                     { return brush.get(); }

    /** The mask position of a component position. */
    SxPoint toMask (float x, float y) const noexcept;

    /** What a press, a drag to a point and a release do (component coordinates); the
        mouse handlers call these while drawing is enabled. Positions come from outside
        (replayed event files too): a point that is not finite is ignored, and one
        farther than the component's larger side beyond its edges is held at that
        distance, so a stroke never interpolates more points than its area holds. */
    void penDown (float x, float y);
    void penMoveTo (float x, float y);
    void penUp();

    /** How many dabs the pen has stamped since the canvas was made. */
    int getDabsStamped() const noexcept                    { return dabsStamped; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** When false the mouse does nothing. */
    bool drawingEnabled = true;

    /** The canvas size strokes are recorded at in the dialog. */
    static constexpr int referenceWidth = 700, referenceHeight = 250;

private:
    /** The position held to the reach around the component; false when not finite. */
    bool penPosition (float x, float y, SxPoint& out) const;

    /** Half the dab side plus one: how far around a point a dab changes the mask. */
    int dabHalfExtent() const;
    float dabWidth() const;
    void stampAt (const SxPoint& componentPoint);

    SxDrawOnCanvasComponentCallback* callback;
    SxImageAlphaByte* mask = nullptr;
    juce::Image displayImage;
    SxRect lastDirtyRect;
    std::unique_ptr<SxBrush> brush;
    SxCanvasStrokes strokes;
    int dabsStamped = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxDrawOnCanvasComponent)
};

/** Writes the mask's bytes inside the rectangle (edges truncated, clipped to the mask,
    inclusive) into an ARGB image of the mask's size as opaque grey. An image of
    another size or format is left unchanged. */
void copyMaskRegionToImage (const SxImageAlphaByte& mask, juce::Image& image, SxRect area);

//==============================================================================
/**
    A modal 800 x 396 box over the main component with a caption, a 700 x 250 canvas
    ("signatureDrawnComponent") and the buttons "Clear", "Cancel" and "Apply".

    The owner keeps the dialog object; buildDialog puts the box into the main
    component, and the box deletes itself (with the canvas and buttons) when it
    closes. The owner sees the drawing in its mask at once. Apply hands over the
    strokes; Cancel, or a click outside the box, puts the mask back as it was when the
    dialog opened.
*/
class SxDrawCanvasDialogComponent  : public SxComponent,
                                     public juce::Button::Listener,
                                     public SxControlChangedCallback,
                                     public SxDrawOnCanvasComponentCallback
{
public:
    SxDrawCanvasDialogComponent (const juce::String& name, SxDrawOnCanvasComponentCallback* owner);
    ~SxDrawCanvasDialogComponent() override;

    /** Passes the size to the canvas while the box is open. */
    virtual void setBrushSize (float size);

    /** Builds the box, then gives the canvas the strokes and the mask. */
    virtual void buildDialog (int unused, SxCanvasStrokes strokes, SxImageAlphaByte* mask, const juce::String& caption);

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void controlChanged (juce::Component* sender) override;

    /** The canvas's own reports are ignored while the box is open. */
    void canvasStrokesChanged (juce::Component*, SxCanvasStrokes) override {}

    /** The box closed on a click outside it: the mask goes back as for Cancel. */
    void modelInputClosed (SxComponent* component) override;

    /** Whether the box is open. */
    bool isOpen() const noexcept                                { return container != nullptr; }

    SxDrawOnCanvasComponent* getCanvas() const noexcept         { return canvas.getComponent(); }
    juce::Component* getContainer() const noexcept              { return container.getComponent(); }
    SxThreeImageButton* getApplyButton() const noexcept;
    SxThreeImageButton* getCancelButton() const noexcept;
    SxThreeImageButton* getClearButton() const noexcept;

private:
    void restoreMask();
    void closeBox();

    SxDrawOnCanvasComponentCallback* owner;
    juce::Component::SafePointer<SxDrawOnCanvasComponent> canvas;
    juce::Component::SafePointer<juce::Component> applyButton, cancelButton, clearButton;
    juce::Component::SafePointer<SxInputCloseComponent> container;

    /** The owner's mask and its bytes when the box opened. */
    SxImageAlphaByte* ownerMask = nullptr;
    std::unique_ptr<SxImageAlphaByte> maskAtOpen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxDrawCanvasDialogComponent)
};
