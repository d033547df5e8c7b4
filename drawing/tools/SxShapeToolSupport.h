#pragma once

#include "core/geometry/SxSegment.h"
#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/base/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

class SxCallOutBox;
class SxLayoutComponent;

//==============================================================================
/**
    What the shape tools (segments, creases, ellipses, lights) share: the mapping
    between image and view through the tool's document, the small round buttons drawn
    beside a selected shape, and the press, drag and paint rules of segment lists,
    which the segment tool and the crease tool apply alike.

    Message thread only.
*/
namespace SxShapeTools
{
    /** The side of a button square beside a selected shape, in view pixels. */
    constexpr int buttonSide = 21;

    /** Image point to view point (the remaining fields of the point are kept). */
    SxPoint toView (SxToolDocument& view, const SxPoint& imagePoint);

    /** View point to image point (the remaining fields of the point are kept). */
    SxPoint toImage (SxToolDocument& view, const SxPoint& viewPoint);

    /** Where the image lies in the view; all zero without one. */
    SxRect imageViewBounds (SxToolDocument& view);

    /** The event's whole-pixel position in view coordinates, with the pen defaults. */
    SxPoint eventPoint (const juce::MouseEvent& e);

    /** How many pointers are down on the view. */
    int touchCount (SxToolDocument& view);

    /** The 21 x 21 square of a button centred on a view point: from centre - 11 to
        centre + 10, edges included. */
    juce::Rectangle<float> buttonSquare (const SxPoint& centre);

    /** Whether a view point lies inside the button square grown by `grow` on every
        side, edges included. */
    bool hitsButton (const SxPoint& viewPoint, const SxPoint& centre, float grow);

    /** Draws a button picture scaled into its square. */
    void drawButtonPicture (juce::Graphics& g, const juce::Image& picture, const SxPoint& centre);

    /** Repaints the part of the view (view coordinates), or nothing without a view. */
    void repaintArea (SxToolDocument* view, const juce::Rectangle<float>& area);

    /** Sorts a tool's press by its pointers: two start the host gesture (inGesture set,
        the tool base's press). True for a single pointer outside a gesture, the press
        the tool handles itself. */
    bool isSinglePointerPress (SxTool& tool, bool& inGesture, const juce::MouseEvent& e, SxToolDocument& view);

    //==============================================================================
    /** What a press grabs of a segment list. */
    enum SegmentGrab
    {
        grabFirstEnd = 0,
        grabSecondEnd = 1,
        grabWhole = 2,
        grabNothing = 10,
        grabOtherSelected = 12
    };

    /** The part of the segment a press at the image point grabs: an end point or the
        midpoint within tolerance (image pixels), or the line within 25 image pixels
        (whole segment); else grabNothing. */
    int grabOnSegment (const SxSegment& segment, const SxPoint& imagePoint, float tolerance);

    /** The first segment (each brought up to date first) whose line lies within the
        tolerance of the image point; -1 when none does. */
    int findSegmentNear (std::vector<SxSegment>& segments, const SxPoint& imagePoint, float tolerance);

    /** Applies one drag step to the grabbed segment: an end point follows q, or the
        whole segment moves by q - last; the cache is updated afterwards. */
    void dragSegment (SxSegment& segment, int grab, const SxPoint& q, const SxPoint& last);

    /** The view box of two image points grown by 22 and then by 5 on every side: the
        area a drag step of a segment repaints. */
    juce::Rectangle<float> segmentRepaintArea (SxToolDocument& view, const SxPoint& a, const SxPoint& b);

    /** The midpoint of a segment in view coordinates. */
    SxPoint segmentViewMidpoint (SxToolDocument& view, const SxSegment& segment);

    /** Draws every segment as a dark line under a light one and marks the selected
        segment with three dots (both ends and the middle). */
    void paintSegments (juce::Graphics& g, SxToolDocument& view, const std::vector<SxSegment>& segments,
                        int selectedIndex);

    //==============================================================================
    /**
        The press, drag and release rules of a segment list, which the segment tool and
        the crease tool share; the tools add their buttons and their owners' reports.

        A single-pointer press grabs an end point or the middle of the selected segment
        (within 25 view pixels), or the segment's line (within 25 image pixels), or
        selects another segment whose line is near; a drag on empty paper draws a new
        segment once it is longer than 10 image pixels. The release says what the
        gesture meant.
    */
    struct SegmentGesture
    {
        /** What a release means. */
        enum Outcome { nothingDone, clickedEmptyPaper, segmentEdited, buttonReleased };

        /** Sorts a press by its pointers: two start the host gesture (the tool base's
            press, then a repaint). True for a single pointer outside a gesture, the
            press the tool handles itself. */
        bool isSinglePress (SxTool& tool, const juce::MouseEvent& e, SxToolDocument& view);

        /** Sorts a drag likewise (two pointers: the tool base's drag); a drag that is not
            a button's hides the buttons. True for a single pointer outside a gesture,
            when no button is pressed. */
        bool isSingleDrag (SxTool& tool, const juce::MouseEvent& e, SxToolDocument& view);

        /** Step one of a single-pointer press: forgets the last drag and stores the
            press point. Returns the press in view coordinates. */
        SxPoint startPress (const juce::MouseEvent& e, SxToolDocument& view);

        /** What the press grabs of the selected segment (when the index is valid) and,
            failing that, the first other segment near it, which the press selects:
            its index is returned (-1 when no other segment was selected). */
        int grabOrSelect (std::vector<SxSegment>& segments, int selectedIndex, SxToolDocument& view);

        /** One drag step of a single pointer. A new segment is handed to
            appendSegment, which appends it (and whatever goes with it) to the list; it
            then becomes the selected one. */
        void dragTo (const juce::MouseEvent& e, SxToolDocument& view, std::vector<SxSegment>& segments,
                     int& selectedIndex, bool hidden, const std::function<void (const SxSegment&)>& appendSegment);

        /** What the release of the last pointer means (dragMode still tells which
            button was released). A move of the whole segment by less than 5 image
            pixels is a click on it and edits nothing. */
        Outcome release (const juce::MouseEvent& e, SxToolDocument& view) const;

        /** Ends the release: the drag mode becomes -1 (except after a click on empty
            paper), buttons show again, and the gesture ends when no pointer is left. */
        void finishRelease (int touchesLeft);

        bool isButton() const noexcept     { return dragMode >= firstButton && dragMode < grabNothing; }

        /** Drag modes from here to below grabNothing are the tools' buttons. */
        static constexpr int firstButton = 3;

        int dragMode = grabNothing;
        bool inGesture = false;
        bool isDragging = false;
        SxPoint lastPoint, pressPoint;
    };

    //==============================================================================
    /**
        The call-out in which a shape tool shows one shape's controls: a panel the tool
        fills, in a bubble over the main component that is the main component's modal
        overlay while it is open. Both are owned here.
    */
    struct EditorCallOut
    {
        EditorCallOut() = default;
        ~EditorCallOut()                    { close(); }

        /** Closes an open call-out and makes a new panel of that size, laid out with
            the spacing and top margin. */
        SxLayoutComponent* makePanel (int width, int height, int spacing, int topMargin);

        /** Shows the panel in a call-out over the main component pointing at the 5 x 5
            area at the point (the main component's coordinates), named, background
            alpha 0.75; its close is reported to the listener. */
        void open (juce::Component& main, juce::Point<int> target, const juce::String& name,
                   SxControlChangedCallback* closeListener);

        /** Leaves the overlay, deletes the call-out and the panel with its controls. */
        void close();

        SxCallOutBox* box = nullptr;
        SxLayoutComponent* panel = nullptr;

        JUCE_DECLARE_NON_COPYABLE (EditorCallOut)
    };

    /** An interface picture by name: from the toolkit's registry (the application's
        resource store), else from the shape tools' own table; null when neither has it. */
    juce::Image loadPicture (const juce::String& name);
}
