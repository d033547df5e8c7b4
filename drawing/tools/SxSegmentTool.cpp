/*
 * Edits the segment list owned by the callback in place, with selectedIndex naming the selected
 * entry (-1 for none). The press, drag and release are delegated to a SegmentGesture, which
 * decides what a press grabs and whether a drag draws a new segment. The release returns an
 * outcome that mouseUp acts on: toggling the hidden state, reporting an edit, or deleting the
 * selection. Without an owner, segmentList is null and nothing is edited.
 */
#include "SxSegmentTool.h"
#include "SxShapeToolSupport.h"

using namespace SxShapeTools;

namespace
{
    constexpr int segmentDeleteButton = 3;
}

SxSegmentTool::SxSegmentTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                              const juce::Image& downImage, SxSegmentToolCallback* owner)
    : SxTool (name, normalImage, overImage, downImage),
      callback (owner)
{
}

SxSegmentTool::~SxSegmentTool()
{
    // Child components are deleted with the tool.
    deleteAllChildren();
}

std::vector<SxSegment>* SxSegmentTool::segmentList() const
{
    return callback != nullptr ? &callback->getSegments() : nullptr;
}

bool SxSegmentTool::isValidIndex (int index) const
{
    auto* segments = segmentList();
    return segments != nullptr && index >= 0 && index < (int) segments->size();
}

// The caller must have checked isValidIndex first, since there is no owner or range check here.
void SxSegmentTool::removeSegmentAt (int index)
{
    auto& segments = *segmentList();
    segments.erase (segments.begin() + index);
}

//==============================================================================
void SxSegmentTool::selectSegment (int index)
{
    // The index is stored as given, without a range check.
    selectedIndex = index;

    if (callback != nullptr)
        callback->segmentSelected (index);
}

void SxSegmentTool::segmentEdited()
{
    if (callback != nullptr)
        callback->segmentChanged (selectedIndex);
}

void SxSegmentTool::addSegment (const SxPoint& start, const SxPoint& end)
{
    auto* segments = segmentList();

    if (segments == nullptr)
        return;

    // The cache is brought up to date at once, so the owner and the next press read
    // a segment whose derived values match its end points.
    SxSegment segment (start, end);
    segment.updateGeometry();
    segments->push_back (segment);
    // The new segment becomes the selection; the owner hears only segmentChanged, not
    // segmentSelected.
    selectedIndex = (int) segments->size() - 1;
    segmentEdited();
    repaintDocument();
}

void SxSegmentTool::removeSelectedSegment()
{
    auto* segments = segmentList();

    if (segments == nullptr)
        return;

    // An invalid selection removes nothing, but the last segment is still selected and the edit is
    // still reported.
    if (isValidIndex (selectedIndex))
        removeSegmentAt (selectedIndex);

    selectedIndex = (int) segments->size() - 1;
    segmentEdited();
    repaintDocument();
}

bool SxSegmentTool::getDeleteButtonCentre (SxPoint& centre)
{
    if (document == nullptr || ! isValidIndex (selectedIndex))
        return false;

    const auto m = segmentViewMidpoint (*document, (*segmentList())[(size_t) selectedIndex]);
    // The button sits 28 view pixels above the midpoint. For example, a midpoint at (200,150) puts
    // it at (200,122).
    centre = SxPoint (m.x, m.y - 28.0f);
    return true;
}

//==============================================================================
void SxSegmentTool::setSelected (bool shouldBeSelected)
{
    SxTool::setSelected (shouldBeSelected);

    if (! shouldBeSelected)
        return;

    // A reactivated tool replaces an out-of-range selection with the last segment, or -1 when the
    // list is empty. It also leaves the hidden state, so presses grab again.
    if (auto* segments = segmentList(); segments != nullptr && ! isValidIndex (selectedIndex))
        selectedIndex = (int) segments->size() - 1;

    segmentsHidden = false;
}

void SxSegmentTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    auto* segments = segmentList();

    if (document == nullptr || segments == nullptr)
        return;

    // The graphics state is restored after the segments are painted.
    juce::Graphics::ScopedSaveState state (g);
    paintSegments (g, *document, *segments, selectedIndex);

    SxPoint centre;

    if (! gesture.isDragging && getDeleteButtonCentre (centre))
    {
        // The picture is loaded on first use and then kept.
        if (! deletePicture.isValid())
            deletePicture = loadPicture ("butn_close");

        drawButtonPicture (g, deletePicture, centre);
    }
}

bool SxSegmentTool::keyPressed (const juce::KeyPress& key, SxToolDocument& view)
{
    const int code = key.getKeyCode();

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isValidIndex (selectedIndex))
    {
        // Unlike removeSelectedSegment, this goes through selectSegment, so the owner also hears
        // segmentSelected.
        removeSegmentAt (selectedIndex);
        selectSegment ((int) segmentList()->size() - 1);
        segmentEdited();
        view.getViewComponent().repaint();
    }

    return false;
}

bool SxSegmentTool::keyStateChanged (bool, SxToolDocument&)
{
    return false;
}

void SxSegmentTool::mouseMove (const juce::MouseEvent&, SxToolDocument&)  {}
void SxSegmentTool::mouseEnter (const juce::MouseEvent&, SxToolDocument&) {}
void SxSegmentTool::mouseExit (const juce::MouseEvent&, SxToolDocument&)  {}

void SxSegmentTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (! gesture.isSinglePress (*this, e, view))
        return;

    // The press is recorded before the hidden and owner checks, so the release that follows is
    // still matched to it.
    const auto viewPoint = gesture.startPress (e, view);
    auto* segments = segmentList();

    if (segmentsHidden || segments == nullptr)
        return;

    SxPoint buttonCentre;

    // The delete button is tested before any segment, so a press on it never grabs the segment
    // underneath.
    if (getDeleteButtonCentre (buttonCentre) && hitsButton (viewPoint, buttonCentre, 3.0f))
        gesture.dragMode = segmentDeleteButton;
    else if (const int found = gesture.grabOrSelect (*segments, selectedIndex, view); found >= 0)
        selectSegment (found);

    view.getViewComponent().repaint();
}

void SxSegmentTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (auto* segments = segmentList(); gesture.isSingleDrag (*this, e, view) && segments != nullptr)
        gesture.dragTo (e, view, *segments, selectedIndex, segmentsHidden,
                        [segments] (const SxSegment& s) { segments->push_back (s); });
}

void SxSegmentTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    const int touches = touchCount (view);

    // Outcomes are acted on only when every touch has lifted and no multi-touch gesture is
    // running.
    if (touches == 0 && ! gesture.inGesture)
    {
        switch (gesture.release (e, view))
        {
            case SegmentGesture::clickedEmptyPaper:
                segmentsHidden = ! segmentsHidden;
                break;

            case SegmentGesture::segmentEdited:
                segmentEdited();
                break;

            case SegmentGesture::buttonReleased:
                // Releasing on the delete button deletes the selected segment, the same way the
                // Delete key does.
                if (isValidIndex (selectedIndex))
                {
                    removeSegmentAt (selectedIndex);
                    selectSegment ((int) segmentList()->size() - 1);
                    segmentEdited();
                }
                break;

            case SegmentGesture::nothingDone:
                break;
        }
    }
    else if (touches == 1)
    {
        SxTool::mouseUp (e, view);
    }

    // The gesture is given the remaining touch count on every release, so its state resets even
    // when nothing was done.
    gesture.finishRelease (touches);
    view.getViewComponent().repaint();
}
