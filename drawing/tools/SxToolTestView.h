#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxTouchList.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <list>
#include <memory>
#include <vector>

//==============================================================================
/**
    A plain document view for driving tools outside the application: it shows an image
    at a zoom and an offset, maps points between view and image, keeps the list of
    pointers that are down and hands its mouse, key and paint events to the current
    tool exactly as the application's view does (the tool must be selected and an
    image shown). Render requests are recorded instead of rendered.

    Put it in a window on the desktop and send events through the window's peer to
    exercise the framework's whole mouse path; or call its mouse operations with
    events made by hand (tool-replay does so without a display).
*/
class SxToolTestView  : public juce::Component,
                        public SxToolDocument
{
public:
    SxToolTestView();
    ~SxToolTestView() override;

    //==============================================================================
    /** Shows a copy of the image (the view keeps its own). */
    void setImage (const SxImageRgbaBytes& image);

    /** Shows a new image of that size filled with one colour. */
    void setBlankImage (int width, int height, SxPixel colour);

    /** The shown image (owned by the view); null before one is set. */
    SxImageRgbaBytes* getImage() const noexcept                 { return image.get(); }

    /** Sets zoom and offset (view position of the image's top-left corner) as given. */
    void setZoomAndOffset (float newZoom, SxPoint offset);
    SxPoint getViewOffset() const noexcept                      { return { offsetX, offsetY }; }

    /** Makes the tool current and selected with this view as its document, as the
        application's selection does; null deselects the current one. */
    void selectTool (SxTool* tool);

    /** Every area a tool asked to render, in order (image coordinates). */
    const std::vector<SxRect>& getRenderRequests() const noexcept   { return renderRequests; }
    void clearRenderRequests()                                      { renderRequests.clear(); }

    /** Told of each render request as it comes (for logs). */
    std::function<void (const SxRect&)> onRenderRequest;

    //==============================================================================
    // SxToolDocument.
    juce::Component& getViewComponent() override                { return *this; }
    SxTool* getCurrentTool() const override                     { return currentTool.getComponent(); }
    void setCurrentTool (SxTool* tool) override                 { currentTool = tool; }
    std::vector<juce::MouseEvent> getTouches() const override   { return touches.events(); }
    float getZoom() const override                              { return zoom; }
    void setZoom (float newZoom, bool animate) override;
    void panBy (SxPoint& delta) override;
    void zoomToFit (bool animate) override;
    void animateZoomTo (float newZoom, SxPoint viewPoint, bool animate) override;
    SxPoint getImageSize() const override;
    SxPoint imageToView (const SxPoint& imagePoint) const override;
    SxPoint viewToImage (const SxPoint& viewPoint) const override;
    SxRect imageRectToView (const SxRect& imageRect) const override;
    SxRect viewRectToImage (const SxRect& viewRect) const override;
    SxRect getImageBounds() const override;
    SxRect getImageViewBounds() const override;
    SxPixel getPixelAtViewPoint (const SxPoint& viewPoint) const override;

    /** The position of the last mouse event the view received (so replays without a
        real pointer see the same position the events carried). */
    juce::Point<int> getMousePositionInView() override          { return lastMousePosition; }

    void requestRender (const SxRect& imageArea) override;
    SxImageRgbaBytes* getToolSourceImage() override             { return image.get(); }

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

private:
    /** The tool that may receive events now (selected, with an image shown), with its
        document set to this view; null otherwise. */
    SxTool* toolForEvents();

    SxRetained<SxImageRgbaBytes> image;
    juce::Image juceImage;
    // A tool deleted while it is current is simply gone, never a dangling pointer.
    juce::Component::SafePointer<SxTool> currentTool;
    float zoom = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    SxTouchList touches;
    std::vector<SxRect> renderRequests;
    juce::Point<int> lastMousePosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolTestView)
};
