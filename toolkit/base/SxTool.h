#pragma once

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

class SxComponent;
class SxTool;

//==============================================================================
/**
    Told by a tool whenever its selected state is set.

    Never deleted through this interface, hence the protected destructor.
*/
class SxToolCallback
{
public:
    /** Nothing calls it; kept for owners that listen to tool gestures. */
    virtual void toolEvent() {}

    /** The tool's selected state was set (also when it did not change). */
    virtual void toolSelectionChanged (SxTool* tool, bool selected)   { juce::ignoreUnused (tool, selected); }

protected:
    ~SxToolCallback() = default;
};

//==============================================================================
/**
    What a tool sees of the document view it works on: the view component itself, its
    zoom and pan, its list of pointers that are down and its current tool. The view of
    the application implements it; tools never reach the application's classes.

    Never deleted through this interface.
*/
class SxToolDocument
{
public:
    /** The view as a component (repaints, cursor, size). */
    virtual juce::Component& getViewComponent() = 0;

    /** The tool the view hands its events to (null: none). */
    virtual SxTool* getCurrentTool() const = 0;
    virtual void setCurrentTool (SxTool* tool) = 0;

    /** The pointers that are down, one per input source, in the order they went down. */
    virtual std::vector<juce::MouseEvent> getTouches() const = 0;

    virtual float getZoom() const = 0;
    virtual void setZoom (float newZoom, bool animate) = 0;

    /** Moves the image by delta view pixels; a blocked component of delta is set to 0. */
    virtual void panBy (SxPoint& delta) = 0;

    /** Fits the image into 95 % of the view. */
    virtual void zoomToFit (bool animate) = 0;

    /** Zooms toward a view point. */
    virtual void animateZoomTo (float newZoom, SxPoint viewPoint, bool animate) = 0;

    /** (width, height) of the shown image; (0, 0) without one. */
    virtual SxPoint getImageSize() const = 0;

    /** Point and rectangle mapping between view and image coordinates; a point's
        other fields are copied. */
    virtual SxPoint imageToView (const SxPoint& imagePoint) const = 0;
    virtual SxPoint viewToImage (const SxPoint& viewPoint) const = 0;
    virtual SxRect imageRectToView (const SxRect& imageRect) const = 0;
    virtual SxRect viewRectToImage (const SxRect& viewRect) const = 0;

    /** (0, 0, width - 1, height - 1) of the shown image; all zero without one. */
    virtual SxRect getImageBounds() const = 0;

    /** Where the shown image lies in the view; all zero without one. */
    virtual SxRect getImageViewBounds() const = 0;

    /** The shown image's pixel under a view point; transparent black outside it. */
    virtual SxPixel getPixelAtViewPoint (const SxPoint& viewPoint) const = 0;

    /** Where the mouse is now, in view coordinates. */
    virtual juce::Point<int> getMousePositionInView()      { return getViewComponent().getMouseXYRelative(); }

    /** Asks the application to render this area of the image again (image
        coordinates), after a tool changed what its owner feeds into the render. */
    virtual void requestRender (const SxRect& imageArea)   { juce::ignoreUnused (imageArea); }

    /** The application's working image, which tools pick colours from; null when there
        is none. Not owned by the caller. */
    virtual SxImageRgbaBytes* getToolSourceImage()        { return nullptr; }

protected:
    ~SxToolDocument() = default;
};

//==============================================================================
/**
    A document tool (pan, brush, ...): an image button with three state pictures that,
    while it is the selected tool, receives the document view's mouse, key and paint
    events and acts on the document with them. One tool at a time is selected.

    Clicking the button asks the application host to make this the current tool (or,
    when it already is selected, to have none). The document-side operations take the
    view as an extra argument, which keeps them apart from the button's own mouse and
    key handling.
*/
class SxTool  : public juce::ImageButton,
                public juce::Button::Listener,
                public juce::MultiTimer
{
public:
    /** A tool with its normal, over and down pictures (empty pictures draw nothing). */
    SxTool (const juce::String& name, const juce::Image& normalImage,
            const juce::Image& overImage, const juce::Image& downImage);

    explicit SxTool (const juce::String& name = {});
    ~SxTool() override;

    //==============================================================================
    /** Sets the view's cursor for this tool (after zoom changes). Nothing by default. */
    virtual void updateCursor() {}

    /** Sets the selected state, tells the callbacks, shows the down picture while
        selected, and lets go of the view when deselected. */
    virtual void setSelected (bool shouldBeSelected);

    /** Reloads every updatable control of the options panel from its bound value. */
    virtual void refreshOptions();

    /** Repaints the view the tool works on, when it has one. */
    virtual void repaintDocument();

    /** Drawn before the drop shadow and the image. */
    virtual void paintBeforeImage (juce::Graphics& g)                      { juce::ignoreUnused (g); }

    /** Drawn over the image; imageViewBounds is where the image lies in the view. */
    virtual void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds)  { juce::ignoreUnused (g, imageViewBounds); }

    /** A key the active layer declined; true when the tool takes it. */
    virtual bool keyPressed (const juce::KeyPress& key, SxToolDocument& view)   { juce::ignoreUnused (key, view); return false; }
    virtual bool keyStateChanged (bool isKeyDown, SxToolDocument& view)         { juce::ignoreUnused (isKeyDown, view); return false; }

    /** Positions in view coordinates without a mouse event. */
    virtual void mouseDownAt (int x, int y)                                { juce::ignoreUnused (x, y); }
    virtual void mouseDragAt (int x, int y)                                { juce::ignoreUnused (x, y); }
    virtual void mouseUpAt (int x, int y)                                  { juce::ignoreUnused (x, y); }

    /** The view's mouse events (view coordinates), while this tool is selected and the
        view shows an image. The base runs the two-finger gesture of image hosts only. */
    virtual void mouseUp (const juce::MouseEvent& e, SxToolDocument& view);
    virtual void mouseMove (const juce::MouseEvent& e, SxToolDocument& view)    { juce::ignoreUnused (e, view); }
    virtual void mouseDown (const juce::MouseEvent& e, SxToolDocument& view);
    virtual void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view);
    virtual void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view)   { juce::ignoreUnused (e, view); }
    virtual void mouseExit (const juce::MouseEvent& e, SxToolDocument& view)    { juce::ignoreUnused (e, view); }

    // The button's own mouse handling stays reachable beside the document operations.
    using juce::ImageButton::mouseUp;
    using juce::ImageButton::mouseMove;
    using juce::ImageButton::mouseDown;
    using juce::ImageButton::mouseDrag;
    using juce::ImageButton::mouseEnter;
    using juce::ImageButton::mouseExit;
    using juce::ImageButton::keyPressed;
    using juce::ImageButton::keyStateChanged;

    //==============================================================================
    /** Whether this is the selected tool. */
    bool isSelected() const noexcept                    { return selected; }

    /** The view the tool works on (set when it becomes current and before every event
        the view forwards); null before. */
    SxToolDocument* getDocument() const noexcept        { return document; }
    void setDocument (SxToolDocument* view) noexcept    { document = view; }

    /** The panel of this tool's options that a tool strip shows beside the tool
        buttons: the one set with setOptionPanel, else the tool's own. */
    virtual juce::Component* getOptionPanel();

    /** Shows another panel in place of the tool's own (not owned). */
    void setOptionPanel (juce::Component* panel)        { optionPanel = panel; }

    /** Callbacks told on every setSelected: the tool strip and an owning addon (not
        owned; each added once). */
    void addToolCallback (SxToolCallback* callback);
    void removeToolCallback (SxToolCallback* callback);

    /** Clicks on the tool's own button: select it, or deselect it when selected. */
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override    {}
    void timerCallback (int) override                   {}

    /** The centre of the two-finger gesture; (0, 0) when there is none. */
    SxPoint getGestureCentre() const noexcept           { return gestureCentre; }

protected:
    /** Whether the two-finger gesture of image hosts runs (the application answers). */
    virtual bool runsHostGesture() const;

    SxToolDocument* document = nullptr;
    SxPoint gestureCentre;
    float fingerDistance = 0.0f;

private:
    void showPictures (bool asSelected);

    juce::Image normalPicture, overPicture, downPicture;
    juce::Component::SafePointer<juce::Component> ownOptionsPanel;
    juce::Component* optionPanel = nullptr;
    juce::Array<SxToolCallback*> toolCallbacks;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxTool)
};
