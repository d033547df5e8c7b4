/*
 * Implements the helpers the shape tools share: mapping points between image and view through the
 * tool document, the geometry of the small buttons, the segment press, drag and release rules, the
 * editor call-out and picture loading. SegmentGesture keeps the state of one gesture in dragMode,
 * pressPoint, lastPoint, inGesture and isDragging, which carry over from the press through each
 * drag step to the release. A press runs isSinglePress, then startPress and grabOrSelect; each
 * drag runs isSingleDrag and dragTo; the end runs release and then finishRelease. EditorCallOut
 * owns a panel and the box around it, and closes any open pair before building a new panel.
 */
#include "SxShapeToolSupport.h"

#include "resources/ShapeToolImages.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

namespace SxShapeTools
{
    SxPoint toView (SxToolDocument& view, const SxPoint& imagePoint)
    {
        return view.imageToView (imagePoint);
    }

    SxPoint toImage (SxToolDocument& view, const SxPoint& viewPoint)
    {
        return view.viewToImage (viewPoint);
    }

    SxRect imageViewBounds (SxToolDocument& view)
    {
        return view.getImageViewBounds();
    }

    SxPoint eventPoint (const juce::MouseEvent& e)
    {
        return { (float) e.x, (float) e.y };
    }

    int touchCount (SxToolDocument& view)
    {
        return (int) view.getTouches().size();
    }

    juce::Rectangle<float> buttonSquare (const SxPoint& centre)
    {
        // The square starts 11 left of and above the centre and spans buttonSide (21); for centre
        // (50, 50) it covers 39 to 60 on both axes.
        return { centre.x - 11.0f, centre.y - 11.0f, (float) buttonSide, (float) buttonSide };
    }

    // Example: centre (50, 50) with grow 4 accepts x and y from 35 to 64.
    bool hitsButton (const SxPoint& p, const SxPoint& centre, float grow)
    {
        // Edges included: from centre - 11 - grow to centre + 10 + grow.
        return p.x >= centre.x - 11.0f - grow && p.x <= centre.x + 10.0f + grow
            && p.y >= centre.y - 11.0f - grow && p.y <= centre.y + 10.0f + grow;
    }

    void drawButtonPicture (juce::Graphics& g, const juce::Image& picture, const SxPoint& centre)
    {
        // An invalid picture, such as a name loadPicture could not find, draws nothing.
        if (picture.isValid())
            g.drawImage (picture, buttonSquare (centre), juce::RectanglePlacement::stretchToFit);
    }

    void repaintArea (SxToolDocument* view, const juce::Rectangle<float>& area)
    {
        // The repaint takes whole pixels; the smallest containing rectangle rounds outward so
        // fractional edges stay inside the repainted area.
        if (view != nullptr)
            view->getViewComponent().repaint (area.getSmallestIntegerContainer());
    }

    //==============================================================================
    int grabOnSegment (const SxSegment& segment, const SxPoint& p, float tolerance)
    {
        // The checks run in order: first end, second end, midpoint, then the line, so on a segment
        // shorter than the tolerance the first end wins.
        if (distanceBetween (p, segment.mPt1) <= tolerance)
            return grabFirstEnd;

        if (distanceBetween (p, segment.mPt2) <= tolerance)
            return grabSecondEnd;

        if (distanceBetween (p, midPointBetween (segment.mPt1, segment.mPt2)) <= tolerance)
            return grabWhole;

        // The line test uses a fixed 25 image pixels, not the zoom-scaled tolerance: at zoom 2 the
        // ends need 12.5 but the line still 25.
        if (segment.getDistanceToPoint (p) <= 25.0f)
            return grabWhole;

        return grabNothing;
    }

    int findSegmentNear (std::vector<SxSegment>& segments, const SxPoint& p, float tolerance)
    {
        // Each segment's geometry is refreshed before measuring; the first match in list order
        // wins, not the nearest.
        for (size_t i = 0; i < segments.size(); ++i)
        {
            segments[i].updateGeometry();

            if (segments[i].getDistanceToPoint (p) <= tolerance)
                return (int) i;
        }

        return -1;
    }

    // Grab values other than the two ends and grabWhole move nothing, but the geometry is still
    // refreshed.
    void dragSegment (SxSegment& segment, int grab, const SxPoint& q, const SxPoint& last)
    {
        if (grab == grabFirstEnd)
        {
            segment.mPt1 = q;
        }
        else if (grab == grabSecondEnd)
        {
            segment.mPt2 = q;
        }
        else if (grab == grabWhole)
        {
            // The whole segment moves by the step since the last point, not since the press, so
            // the caller must advance lastPoint after every step.
            const float dx = q.x - last.x, dy = q.y - last.y;
            segment.mPt1.x += dx;
            segment.mPt1.y += dy;
            segment.mPt2.x += dx;
            segment.mPt2.y += dy;
        }

        segment.updateGeometry();
    }

    juce::Rectangle<float> segmentRepaintArea (SxToolDocument& view, const SxPoint& a, const SxPoint& b)
    {
        // Example: image points mapping to view (10, 10) and (30, 20) give a box from (-17, -17)
        // to (57, 47).
        const auto va = toView (view, a), vb = toView (view, b);
        return juce::Rectangle<float> (juce::Point<float> (va.x, va.y), juce::Point<float> (vb.x, vb.y))
                   .expanded (22.0f + 5.0f);
    }

    SxPoint segmentViewMidpoint (SxToolDocument& view, const SxSegment& segment)
    {
        return midPointBetween (toView (view, segment.mPt1), toView (view, segment.mPt2));
    }

    void paintSegments (juce::Graphics& g, SxToolDocument& view, const std::vector<SxSegment>& segments,
                        int selectedIndex)
    {
        // Each segment is drawn twice, a 3-pixel dark line at alpha 100 under a 1-pixel white line
        // at alpha 155.
        const juce::Colour dark (40, 40, 40);

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto a = toView (view, segments[i].mPt1), b = toView (view, segments[i].mPt2);
            const juce::Line<float> line (a.x, a.y, b.x, b.y);

            g.setColour (dark.withAlpha ((juce::uint8) 100));
            g.drawLine (line, 3.0f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 155));
            g.drawLine (line, 1.0f);

            // An index of -1 or out of range marks no segment.
            if ((int) i != selectedIndex)
                continue;

            // Each dot is a 10-pixel circle filled near-white and outlined dark, at the midpoint
            // and both ends.
            const SxPoint dots[] = { midPointBetween (a, b), a, b };

            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 230));
            for (const auto& d : dots)
                g.fillEllipse (d.x - 5.0f, d.y - 5.0f, 10.0f, 10.0f);

            g.setColour (dark.withAlpha ((juce::uint8) 75));
            for (const auto& d : dots)
                g.drawEllipse (d.x - 5.0f, d.y - 5.0f, 10.0f, 10.0f, 2.0f);
        }
    }

    //==============================================================================
    bool isSinglePointerPress (SxTool& tool, bool& inGesture, const juce::MouseEvent& e, SxToolDocument& view)
    {
        // Two pointers start the host gesture; three or more pointers do neither and return false.
        const int touches = touchCount (view);

        if (touches == 2)
        {
            inGesture = true;
            // The qualified call runs SxTool's own press rather than the tool's override.
            tool.SxTool::mouseDown (e, view);
        }

        // Once set, inGesture blocks single-pointer handling until finishRelease sees no pointer
        // left, so lifting one finger of two does not start a segment edit.
        return touches == 1 && ! inGesture;
    }

    bool SegmentGesture::isSinglePress (SxTool& tool, const juce::MouseEvent& e, SxToolDocument& view)
    {
        if (isSinglePointerPress (tool, inGesture, e, view))
            return true;

        if (touchCount (view) == 2)
            view.getViewComponent().repaint();

        return false;
    }

    bool SegmentGesture::isSingleDrag (SxTool& tool, const juce::MouseEvent& e, SxToolDocument& view)
    {
        // A button drag returns before isDragging is set, so the buttons stay shown while one is
        // dragged.
        if (isButton())
            return false;

        isDragging = true;
        const int touches = touchCount (view);

        if (touches == 2)
            tool.SxTool::mouseDrag (e, view);

        return touches == 1 && ! inGesture;
    }

    SxPoint SegmentGesture::startPress (const juce::MouseEvent& e, SxToolDocument& view)
    {
        // Resetting to grabNothing makes a press that grabs nothing count as empty paper in dragTo
        // and release.
        dragMode = grabNothing;
        isDragging = false;
        const auto viewPoint = eventPoint (e);
        // Both points start at the press in image coordinates, so the first whole-segment step
        // moves by the distance from the press.
        lastPoint = pressPoint = toImage (view, viewPoint);
        return viewPoint;
    }

    int SegmentGesture::grabOrSelect (std::vector<SxSegment>& segments, int selectedIndex, SxToolDocument& view)
    {
        // 25 view pixels in image pixels: at zoom 2 this is 12.5, at zoom 0.5 it is 50.
        const float tolerance = 25.0f / view.getZoom();

        // An out-of-range selection is skipped, leaving dragMode at grabNothing.
        if (selectedIndex >= 0 && selectedIndex < (int) segments.size())
            dragMode = grabOnSegment (segments[(size_t) selectedIndex], pressPoint, tolerance);

        // The selected segment was grabbed, so the selection stays as it is.
        if (dragMode != grabNothing)
            return -1;

        const int found = findSegmentNear (segments, pressPoint, tolerance);

        // grabOtherSelected is neither an end, grabWhole nor a button (12 is not below
        // grabNothing), so later drag steps move nothing and release gives nothingDone.
        if (found >= 0)
            dragMode = grabOtherSelected;

        return found;
    }

    void SegmentGesture::dragTo (const juce::MouseEvent& e, SxToolDocument& view, std::vector<SxSegment>& segments,
                                 int& selectedIndex, bool hidden, const std::function<void (const SxSegment&)>& appendSegment)
    {
        // The area is taken before the move and later joined with the new position, so both old
        // and new lines are repainted.
        auto isValid = [&segments] (int index) { return index >= 0 && index < (int) segments.size(); };

        const auto q = toImage (view, eventPoint (e));
        auto area = isValid (selectedIndex) ? segmentRepaintArea (view, segments[(size_t) selectedIndex].mPt1,
                                                                  segments[(size_t) selectedIndex].mPt2)
                                            : segmentRepaintArea (view, pressPoint, q);

        // A grab whose selection has become invalid, or a hidden state, ends the step without
        // moving or repainting.
        if ((dragMode != grabNothing && ! isValid (selectedIndex)) || hidden)
            return;

        // Example: a press at (0, 0) dragged to (6, 8) is exactly 10 away and draws nothing; (6,
        // 9) starts a segment.
        if (dragMode == grabNothing && distanceBetween (q, pressPoint) > 10.0f)
        {
            // Selected without telling the owner: the release reports the new segment.
            SxSegment segment (pressPoint, q);
            segment.updateGeometry();
            appendSegment (segment);
            // Relies on appendSegment having pushed onto this same list, so the new segment is the
            // last one.
            selectedIndex = (int) segments.size() - 1;
            // Grabbing the second end lets this and the following steps move the new segment's
            // free end to the pointer.
            dragMode = grabSecondEnd;
        }

        if (! isValid (selectedIndex))
            return;

        auto& segment = segments[(size_t) selectedIndex];

        // grabOtherSelected and button modes leave the segment untouched but still repaint its
        // area.
        if (dragMode == grabFirstEnd || dragMode == grabSecondEnd || dragMode == grabWhole)
            dragSegment (segment, dragMode, q, lastPoint);

        area = area.getUnion (segmentRepaintArea (view, segment.mPt1, segment.mPt2));
        // Advancing lastPoint keeps the next grabWhole step incremental.
        lastPoint = q;
        repaintArea (&view, area);
    }

    SegmentGesture::Outcome SegmentGesture::release (const juce::MouseEvent& e, SxToolDocument& view) const
    {
        switch (dragMode)
        {
            case grabNothing:   return clickedEmptyPaper;
            case grabFirstEnd:
            case grabSecondEnd: return segmentEdited;
            // Example: press at (10, 10), release at (13, 13) is about 4.24 away, under 5, so
            // nothing is reported as edited.
            case grabWhole:     return distanceBetween (toImage (view, eventPoint (e)), pressPoint) >= 5.0f ? segmentEdited
                                                                                                           : nothingDone;
            // Covers the button modes, grabOtherSelected and -1; only modes from firstButton to
            // below grabNothing count as buttons.
            default:            return isButton() ? buttonReleased : nothingDone;
        }
    }

    void SegmentGesture::finishRelease (int touchesLeft)
    {
        // A click on empty paper keeps grabNothing; any other release leaves -1, which is no grab
        // and no button until startPress resets it.
        if (touchesLeft == 0 && ! inGesture && dragMode != grabNothing)
            dragMode = -1;

        // The buttons come back with the release whatever the press grabbed.
        isDragging = false;

        // The two-pointer gesture ends only when every pointer has lifted.
        if (touchesLeft == 0)
            inGesture = false;
    }

    //==============================================================================
    SxLayoutComponent* EditorCallOut::makePanel (int width, int height, int spacing, int topMargin)
    {
        // Closing first deletes any earlier box and panel instead of overwriting their pointers.
        close();
        panel = new SxLayoutComponent (false, false);
        panel->createLayout (spacing, topMargin);
        panel->setSize (width, height);
        return panel;
    }

    void EditorCallOut::open (juce::Component& main, juce::Point<int> target, const juce::String& name,
                              SxControlChangedCallback* closeListener)
    {
        // Without a panel nothing opens, so makePanel must come first.
        if (panel == nullptr)
            return;

        box = new SxCallOutBox (panel, { target.x, target.y, 5, 5 }, &main, false);
        box->setName (name);
        box->backgroundAlpha = 0.75f;
        box->closeCallback = closeListener;
        SxToolkitHost::enterOverlay (box, false);
    }

    void EditorCallOut::close()
    {
        if (box != nullptr)
        {
            // Clearing box before leaving the overlay and deleting means a nested close during
            // those steps finds no box to delete again.
            auto* closing = box;
            box = nullptr;

            // The overlay is left only while the box is still modal.
            if (closing->isCurrentlyModal())
                SxToolkitHost::exitOverlay (closing);

            delete closing;
        }

        // The panel deletes its controls with itself.
        delete panel;
        panel = nullptr;
    }

    juce::Image loadPicture (const juce::String& name)
    {
        // The registry is tried first, so a picture registered by an earlier call is served from
        // there.
        auto image = SxUiImages::get (name);

        if (image.isValid())
            return image;

        // The shape tools' own pictures sit in a table of their own; once registered they
        // decode through the registry's cache like every other picture.
        const auto& table = shapeToolImageResourcesData;

        // A linear scan by name; the first matching entry is copied into the registry and then
        // read back through it.
        for (int i = 0; i < table.numEntries; ++i)
        {
            if (name == table.names[i])
            {
                SxUiImages::registerImage (name, juce::MemoryBlock (table.data[i], (size_t) table.sizes[i]));
                return SxUiImages::get (name);
            }
        }

        // Neither source has the name: a null image, which drawButtonPicture skips.
        return {};
    }
}
