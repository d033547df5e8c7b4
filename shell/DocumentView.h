#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxTouchList.h"
#include "toolkit/controls/SxColorPickerDocument.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <list>
#include <memory>
#include <vector>

class GenericAppDocument;
class LayerManager;
class SxImageRgbaBytes;

//==============================================================================
/**
    The component in the middle of the main window that shows the photograph being
    edited: the document image at a zoom factor and a view offset, inside a soft
    drop-shadow frame over a chequered background, with zoom steps, fit, actual size,
    an animated zoom and limited panning. It maps points between image and view, keeps
    the list of pointers that are down, and hands its mouse events to the mouse
    interceptor when one is installed, otherwise to the current tool.

    The main component owns it, answers what the view asks of the window (its Host),
    gives it every rendered result through
    setDocumentImage (or a temporary picture through setImage) and refreshes rendered
    regions through updateImageRegion. Those image setters, and setOverlayImage and
    setMaskImage, may run on a worker thread: each holds the message-manager lock for
    its whole run. A juce::Thread that is told to exit while it waits for the lock
    gives up the call (so stopping a render thread never deadlocks on it). Everything else runs on the message thread.

    The view is not a file-drop target itself: files dropped over it (or over its
    placeholder) go to its nearest parent that is a juce::FileDragAndDropTarget, the
    main component, which opens them.

    The view registers itself as the colour picker's document (SxColorPickerDocument)
    while it exists, unless another view has been registered since.
*/
class GenericAppDocument  : public juce::Component,
                            public juce::Button::Listener,
                            public juce::MultiTimer,
                            public SxColorPickerDocument,
                            public SxToolDocument
{
public:
    /** What the view asks of the window it shows the document of. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** 0 for the standalone application: only then the drop placeholder shows. */
        virtual bool isHost (int kind) const = 0;
        virtual bool drawsDocumentBackground() const = 0;

        /** A tool changed the area: it is rendered again. */
        virtual void renderRegion (const SxRect& area, bool flag) = 0;
        virtual SxImageRgbaBytes* getSourceImage() = 0;

        /** Where the background colour is kept and whose layers the view shows, unless
            the view has been given its own. */
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual LayerManager* getLayerManager() const noexcept = 0;
    };

    /** Without a host (a view on its own, as in tools) the view shows the drop
        placeholder and asks for no renders. */
    explicit GenericAppDocument (Host* host = nullptr);
    ~GenericAppDocument() override;

    /** The id of the zoom animation's timer. */
    static constexpr int zoomAnimationTimer = 100;

    /** Animation step interval and length, in milliseconds. */
    static constexpr int zoomAnimationIntervalMs = 30, zoomAnimationDurationMs = 400;

    /** How many view pixels of the image panBy and setZoom keep inside the view. */
    static constexpr float minimumVisiblePixels = 45.0f;

    /** The share of the view a fitted image fills along its larger relative side. */
    static constexpr float fitMargin = 0.95f;

    //==============================================================================
    // Images. Each setter holds the message-manager lock and repaints the view.

    /** Shows this image in place of the document image while set (null clears it).
        The view holds one reference of its own. */
    virtual void setImage (SxImageRgbaBytes* image);

    /** Draws this image over the document image (null clears it). The same image again
        refreshes only the dirty area (empty: all of it). */
    virtual void setOverlayImage (SxImageRgbaBytes* image, const SxRect& dirtyArea = emptyRect);

    /** Shows the mask as a red tint over the image (null clears it). The same mask again
        refreshes only the dirty area (empty: all of it). */
    virtual void setMaskImage (SxImageAlphaByte* mask, const SxRect& dirtyArea = emptyRect);

    /** (0, 0, width - 1, height - 1) of the document image; all zero without one. */
    virtual SxRect getImageBounds() const;

    /** Where the document image lies in the view (exact offset); all zero without one. */
    virtual SxRect getImageViewBounds() const;

    /** max (width, height) / 1024 of the document image; 0 without one. */
    virtual float getImageScale() const;

    /** (width, height) of the document image; (0, 0) without one. */
    SxPoint getImageSize() const override;

    /** Makes the image the one shown (null clears it). Not owned, no reference taken:
        the caller keeps it alive while it is set. Removes the drop placeholder. */
    virtual void setDocumentImage (SxImageRgbaBytes* image);

    /** The document image changed inside the area (image coordinates): refreshes that
        part of the view's copy and repaints it on the screen at once. */
    virtual void updateImageRegion (const SxRect& area);

    //==============================================================================
    // Zoom and pan.

    /** The next zoom step down / up (0.125, 0.25, 0.5, 0.75, 1, 2, 4, 8), keeping the
        view centre fixed; the offset is not limited. */
    virtual void zoomOut();
    virtual void zoomIn();

    /** Sets the zoom keeping the view centre fixed and the image in sight; with
        animate, animates toward the zoom with the image centred. */
    void setZoom (float newZoom, bool animate) override;

    /** The offset that keeps the view centre fixed at that zoom. */
    virtual SxPoint getOffsetForZoom (float newZoom) const;

    /** Zooms toward a view point: with animate the point moves half-way toward the view
        centre; without, the same as setZoom (newZoom, false). */
    void animateZoomTo (float newZoom, SxPoint viewPoint, bool animate) override;

    /** Fits the image into 95 % of the view, centred. Nothing without an image. */
    void zoomToFit (bool animate) override;

    /** Zoom 1, centred. Nothing without an image. */
    virtual void zoomToActualSize();

    /** Moves the image by delta view pixels, keeping at least 45 pixels of it inside
        the view on each axis; a blocked component of delta is set to 0. */
    void panBy (SxPoint& delta) override;

    float getZoom() const override                          { return zoom; }
    SxPoint getViewOffset() const noexcept                  { return { viewOffsetX, viewOffsetY }; }

    /** Sets zoom and offset as they are, without limits, animation or repaint (for
        restoring a view and for tests). */
    void setZoomAndOffset (float newZoom, SxPoint offset) noexcept;

    /** Whether the zoom animation is still running. */
    bool isAnimatingZoom() const                            { return isTimerRunning (zoomAnimationTimer); }

    //==============================================================================
    // Coordinates.

    SxPoint imageToView (const SxPoint& imagePoint) const noexcept;
    SxPoint viewToImage (const SxPoint& viewPoint) const noexcept;
    SxRect imageRectToView (const SxRect& imageRect) const noexcept;
    SxRect viewRectToImage (const SxRect& viewRect) const noexcept;

    /** The document image's pixel under the view point, transparent black outside the
        image or without one. */
    SxPixel getPixelAtViewPoint (const SxPoint& viewPoint) const noexcept;

    /** The pointers that are down, in the order they went down. */
    std::vector<juce::MouseEvent> getTouches() const override;

    //==============================================================================
    // Tool, interceptor and owner's state.

    /** The tool that receives mouse events and paints hooks while it is selected (null
        for none). Not owned. */
    void setCurrentTool (SxTool* tool) override             { currentTool = tool; }
    SxTool* getCurrentTool() const override                 { return currentTool; }
    juce::Component& getViewComponent() override            { return *this; }

    /** A tool's render request goes to the main component's region render. */
    void requestRender (const SxRect& imageArea) override;

    /** The main component's working image. */
    SxImageRgbaBytes* getToolSourceImage() override;

    /** While set, the current tool's paint hooks are not called (the full-size render
        for saving sets it). */
    void setSuspendToolPaint (bool shouldSuspend) noexcept  { suspendToolPaint = shouldSuspend; }
    bool isToolPaintSuspended() const noexcept              { return suspendToolPaint; }

    GenericAppDocumentMouseInterceptCallback* getMouseInterceptor() const noexcept  { return mouseInterceptor; }

    /** Where the background colour ("backgroundColor.red" ... ".alpha") is read; null
        (the default) reads the main component's settings. Not owned. */
    void setUserSettings (juce::PropertiesFile* settings) noexcept     { userSettings = settings; }

    /** The stack whose single selected layer paints its overlay; null (the default)
        uses the main component's. Not owned. */
    void setLayerManager (LayerManager* manager) noexcept              { layerManager = manager; }

    //==============================================================================
    // What the view shows (read by the owner and tests).

    SxImageRgbaBytes* getDocumentImage() const noexcept     { return documentImage; }
    const juce::Image& getDocumentJuceImage() const noexcept    { return documentJuceImage; }
    SxImageRgbaBytes* getDisplayedImage() const noexcept    { return displayedImage.get(); }
    const juce::Image& getDisplayedJuceImage() const noexcept   { return displayedJuceImage; }
    SxImageRgbaBytes* getOverlayImage() const noexcept      { return overlayImage.get(); }
    const juce::Image& getOverlayJuceImage() const noexcept     { return overlayJuceImage; }
    SxImageAlphaByte* getMaskImage() const noexcept         { return maskImage.get(); }
    const juce::Image& getMaskTintJuceImage() const noexcept    { return maskTintJuceImage; }

    /** The "drag-image-here" picture shown until the first document image; null after. */
    juce::ImageComponent* getDropPlaceholder() const noexcept   { return dropPlaceholder.get(); }

    //==============================================================================
    // SxColorPickerDocument.
    void setMouseInterceptor (GenericAppDocumentMouseInterceptCallback* interceptor) override;
    juce::Point<float> viewToImage (juce::Point<float> viewPoint) const override;
    uint32_t getPixelAtViewPoint (juce::Point<float> viewPoint) const override;
    bool getRenderedImageSize (int& width, int& height) const override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** "zoomOutButton" zooms out, "zoomInButton" in; other buttons are ignored. */
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;

    /** The eight pieces of the drop-shadow frame, in the order the frame lists them. */
    static const char* const shadowPieceNames[8];

    /** The placeholder's side in view pixels. */
    static constexpr int placeholderSide = 273;

private:
    struct ZoomAnimation
    {
        float startZoom = 1.0f, startOffsetX = 0.0f, startOffsetY = 0.0f;
        float zoomChange = 0.0f, offsetChangeX = 0.0f, offsetChangeY = 0.0f;
        int startTime = 0, elapsed = 0, duration = zoomAnimationDurationMs;
        bool started = false;   // the clock is read at the first step
    };

    bool suspendToolPaint = false;
    SxTool* currentTool = nullptr;
    float zoom = 1.0f;
    float viewOffsetX = 0.0f, viewOffsetY = 0.0f;
    SxImageRgbaBytes* documentImage = nullptr;
    juce::Image documentJuceImage;
    std::unique_ptr<juce::ImageComponent> dropPlaceholder;
    SxRetained<SxImageRgbaBytes> displayedImage;
    juce::Image displayedJuceImage;
    SxRetained<SxImageRgbaBytes> overlayImage;
    juce::Image overlayJuceImage;
    SxRetained<SxImageAlphaByte> maskImage;
    std::unique_ptr<SxImageRgbaBytes> maskTintImage;
    juce::Image maskTintJuceImage;
    ZoomAnimation zoomAnimation;
    SxTouchList touches;
    GenericAppDocumentMouseInterceptCallback* mouseInterceptor = nullptr;
    juce::Point<int> lastViewSize;
    Host* host = nullptr;
    juce::PropertiesFile* userSettings = nullptr;
    LayerManager* layerManager = nullptr;

    SxRect computeImageViewBounds (float offsetX, float offsetY) const;
    void keepCentreForZoom (float newZoom);
    void limitPan (SxPoint& delta);
    void startZoomAnimation (float targetZoom, float targetOffsetX, float targetOffsetY);
    void toolUpdateCursor();
    SxTool* getActiveTool() const;

    using InterceptOperation = void (GenericAppDocumentMouseInterceptCallback::*) (const juce::MouseEvent&);

    /** Hands the event to the interceptor when one is installed. */
    bool intercepted (InterceptOperation operation, const juce::MouseEvent& e);

    /** The selected tool with the view as its document, while there is an image; else null. */
    SxTool* getToolForMouse();
    void rebuildMaskTint (const SxRect* area);
    juce::Colour getUserBackgroundColour() const;
    LayerManager* getEffectiveLayerManager() const;
    bool paintsNoBackground() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppDocument)
};
