/*
 * Edits a list of crease segments that belongs to the owner, kept in step with a parallel list of
 * per-crease settings. Both lists are reached through pointers taken once in the constructor.
 * Presses and drags go through a shared segment gesture helper that grabs, moves or creates
 * segments. Three buttons drawn around the selected crease's midpoint delete it, duplicate it or
 * open an editor. The settings controls are bound by pointer to the selected crease's data. They
 * live either in an external panel or in a callout editor, and are rebuilt whenever the lists
 * change. The owner is told of each selection change and each edit.
 */
#include "SxCreaseTool.h"
#include "SxShapeToolSupport.h"

#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxLabelSegmentController.h"
#include "toolkit/controls/SxLabelSlider.h"

using namespace SxShapeTools;

namespace
{
    enum CreaseButtons
    {
        creaseDeleteButton = 3,
        creaseDuplicateButton = 4,
        creaseEditButton = 5
    };

    const char* const creaseCallOutName = "SegmentEditCalloutBox";
}

SxCreaseTool::SxCreaseTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                            const juce::Image& downImage, SxCreaseToolCallback* owner)
    : SxTool (name, normalImage, overImage, downImage),
      callback (owner)
{
    // With no owner, segments stays null, and every method that checks it does nothing. So
    // wherever segments is set, callback is set too.
    if (callback != nullptr)
    {
        segments = &callback->getCreaseSegments();
        creaseDataList = &callback->getCreaseDataList();
    }
}

SxCreaseTool::~SxCreaseTool()
{
    // The editor is closed before the children are deleted, so its panel and controls are released
    // through closeEditor's path.
    closeEditor();
    deleteAllChildren();
    creaseControls.clear();
}

bool SxCreaseTool::isValidIndex (int index) const
{
    // Checks the segment list only; the data list may be shorter.
    return segments != nullptr && index >= 0 && index < (int) segments->size();
}

void SxCreaseTool::eraseCreaseAt (int index)
{
    // The index must be valid. The data entry is removed only if the data list reaches that far.
    segments->erase (segments->begin() + index);

    if (index < (int) creaseDataList->size())
        creaseDataList->erase (creaseDataList->begin() + index);
}

void SxCreaseTool::appendCrease (const SxSegment& segment, const SxCreaseData& data)
{
    // An owner whose data list fell behind its segments gets it filled up first, so
    // the new crease's data sits at the new segment's index.
    while (creaseDataList->size() < segments->size())
        creaseDataList->push_back (callback->newCreaseData());

    segments->push_back (segment);
    creaseDataList->push_back (data);
}

void SxCreaseTool::listsChanged()
{
    // The controls hold pointers into the data list, which has just moved or shrunk.
    if (controlsPanel != nullptr && ! creaseControls.isEmpty())
        buildCreaseControls (selectedIndex);
}

//==============================================================================
void SxCreaseTool::selectCrease (int index)
{
    // -1 means no crease is selected.
    selectedIndex = index;

    if (callback != nullptr)
        callback->creaseSelected (index);
}

void SxCreaseTool::creaseEdited()
{
    if (callback != nullptr)
        callback->creaseChanged (selectedIndex);
}

void SxCreaseTool::addCrease (const SxPoint& start, const SxPoint& end)
{
    if (segments == nullptr)
        return;

    // The cache is filled at once: the next press measures against it.
    SxSegment segment (start, end);
    // Computed now so the new segment can be hit-tested and painted straight away.
    segment.updateGeometry();
    appendCrease (segment, callback->newCreaseData());
    // The new crease is always appended, so it is the last one.
    selectCrease ((int) segments->size() - 1);
    listsChanged();
}

void SxCreaseTool::removeCrease (int index)
{
    if (! isValidIndex (index))
        return;

    eraseCreaseAt (index);
    listsChanged();
    repaintDocument();
}

bool SxCreaseTool::getButtonCentre (int button, SxPoint& centre)
{
    if (document == nullptr || ! isValidIndex (selectedIndex))
        return false;

    // Offsets in view pixels: for a midpoint at (100, 100), delete sits at (100, 72), duplicate at
    // (125, 88) and edit at (75, 88).
    const auto m = segmentViewMidpoint (*document, (*segments)[(size_t) selectedIndex]);

    switch (button)
    {
        case creaseDeleteButton:    centre = SxPoint (m.x, m.y - 28.0f); return true;
        case creaseDuplicateButton: centre = SxPoint (m.x + 25.0f, m.y - 12.0f); return true;
        case creaseEditButton:      centre = SxPoint (m.x - 25.0f, m.y - 12.0f); return true;
        default:                    return false;
    }
}

//==============================================================================
void SxCreaseTool::setSelected (bool shouldBeSelected)
{
    // Selecting the tool shows hidden creases again and selects the first crease, or -1 when there
    // are none.
    if (shouldBeSelected)
        creasesHidden = false;

    SxTool::setSelected (shouldBeSelected);

    if (shouldBeSelected)
        selectCrease (segments != nullptr && ! segments->empty() ? 0 : -1);
}

void SxCreaseTool::paintOverImage (juce::Graphics& g, const SxRect&)
{
    if (creasesHidden || document == nullptr || segments == nullptr)
        return;

    juce::Graphics::ScopedSaveState state (g);
    paintSegments (g, *document, *segments, selectedIndex);

    // The buttons are hidden while a segment is being dragged, or when nothing is selected.
    if (gesture.isDragging || ! isValidIndex (selectedIndex))
        return;

    // The pictures are loaded once, on the first paint that shows buttons.
    if (! deletePicture.isValid())
    {
        deletePicture = loadPicture ("butn_close");
        duplicatePicture = loadPicture ("butn_clone");
        editPicture = loadPicture ("butn_edit");
    }

    SxPoint centre;

    if (getButtonCentre (creaseDeleteButton, centre))    drawButtonPicture (g, deletePicture, centre);
    if (getButtonCentre (creaseDuplicateButton, centre)) drawButtonPicture (g, duplicatePicture, centre);
    if (getButtonCentre (creaseEditButton, centre))      drawButtonPicture (g, editPicture, centre);
}

void SxCreaseTool::mouseMove (const juce::MouseEvent&, SxToolDocument&)  {}
void SxCreaseTool::mouseEnter (const juce::MouseEvent&, SxToolDocument&) {}
void SxCreaseTool::mouseExit (const juce::MouseEvent&, SxToolDocument&)  {}

void SxCreaseTool::mouseDown (const juce::MouseEvent& e, SxToolDocument& view)
{
    // Only a single-touch press goes on; the gesture helper decides.
    if (! gesture.isSinglePress (*this, e, view))
        return;

    const auto viewPoint = gesture.startPress (e, view);

    if (creasesHidden || segments == nullptr)
        return;

    // Duplicate first, then edit, then delete; a button press ends here.
    for (int button : { (int) creaseDuplicateButton, (int) creaseEditButton, (int) creaseDeleteButton })
    {
        SxPoint centre;

        if (getButtonCentre (button, centre) && hitsButton (viewPoint, centre, 3.0f))
        {
            // The pressed button is stored as the drag mode, so the release can act on it.
            gesture.dragMode = button;
            return;
        }
    }

    // A press on a crease selects it. A press elsewhere leaves the selection unchanged.
    if (const int found = gesture.grabOrSelect (*segments, selectedIndex, view); found >= 0)
        selectCrease (found);

    view.getViewComponent().repaint();
}

void SxCreaseTool::mouseDrag (const juce::MouseEvent& e, SxToolDocument& view)
{
    if (! gesture.isSingleDrag (*this, e, view) || segments == nullptr)
        return;

    // The helper calls this lambda when the drag creates a segment, which gets fresh data and
    // rebuilt controls.
    gesture.dragTo (e, view, *segments, selectedIndex, creasesHidden, [this] (const SxSegment& segment)
    {
        appendCrease (segment, callback->newCreaseData());
        listsChanged();
    });
}

void SxCreaseTool::mouseUp (const juce::MouseEvent& e, SxToolDocument& view)
{
    // The touch count after the release: zero ends a single-touch action, one passes the release
    // to SxTool.
    const int touches = touchCount (view);

    if (touches == 0 && ! gesture.inGesture)
    {
        switch (gesture.release (e, view))
        {
            case SegmentGesture::clickedEmptyPaper:
                // A click on empty paper hides or shows every crease.
                creasesHidden = ! creasesHidden;
                break;

            case SegmentGesture::segmentEdited:
                creaseEdited();
                break;

            case SegmentGesture::buttonReleased:
                pressButton (gesture.dragMode);
                break;

            case SegmentGesture::nothingDone:
                break;
        }
    }
    else if (touches == 1)
    {
        SxTool::mouseUp (e, view);
    }

    // Gesture state is cleared after the outcome is handled above, since pressButton still reads
    // dragMode.
    gesture.finishRelease (touches);
    view.getViewComponent().repaint();
}

void SxCreaseTool::pressButton (int button)
{
    if (! isValidIndex (selectedIndex))
        return;

    if (button == creaseDeleteButton)
    {
        eraseCreaseAt (selectedIndex);
        // The last crease is selected afterwards, or -1 if the list is now empty.
        selectCrease ((int) segments->size() - 1);
        listsChanged();
        creaseEdited();
    }
    else if (button == creaseDuplicateButton)
    {
        auto copy = (*segments)[(size_t) selectedIndex];
        // The copy is shifted 50 image units right and down so it does not hide the original.
        copy.mPt1.x += 50.0f;
        copy.mPt1.y += 50.0f;
        copy.mPt2.x += 50.0f;
        copy.mPt2.y += 50.0f;
        copy.updateGeometry();
        // The selected crease's settings are copied when they exist; otherwise the owner gives
        // fresh data.
        const auto data = selectedIndex < (int) creaseDataList->size() ? (*creaseDataList)[(size_t) selectedIndex]
                                                                       : callback->newCreaseData();
        appendCrease (copy, data);
        selectCrease ((int) segments->size() - 1);
        listsChanged();
        creaseEdited();
    }
    else if (button == creaseEditButton)
    {
        showCreaseEditor (selectedIndex);
    }
}

//==============================================================================
void SxCreaseTool::setCreaseControlsPanel (SxLayoutComponent* panel)
{
    externalPanel = panel;

    // While a callout editor is open, the panel is only remembered, and closeEditor switches to
    // it.
    if (editor.panel == nullptr)
        controlsPanel = panel;
}

void SxCreaseTool::refreshCreaseControls()
{
    for (auto* control : creaseControls)
        if (auto* updatable = dynamic_cast<SxUpdateComponent*> (control))
            updatable->update();
}

void SxCreaseTool::buildCreaseControls (int index)
{
    if (controlsPanel == nullptr)
        return;

    auto& panel = *controlsPanel;
    creaseControls.clear();
    // Stays -1 unless a crease with data is found below.
    controlsIndex = -1;

    // A panel 150 or more pixels high gets captioned rows and separate sliders. A lower one gets
    // two uncaptioned columns and one three-way slider.
    const bool tall = panel.getHeight() >= 150;
    const int width = panel.getWidth();

    // Recreating the layout deletes the controls of the previous crease.
    panel.createLayout (tall ? -5 : 0, tall ? 0 : 15);

    // An index past the data list leaves the panel empty but laid out.
    if (! isValidIndex (index) || index >= (int) creaseDataList->size())
    {
        panel.layoutItems();
        return;
    }

    auto& data = (*creaseDataList)[(size_t) index];
    controlsIndex = index;

    auto makeSegments = [this, tall] (const char* name, const char* caption, int* bound,
                                      const char* first, const char* second)
    {
        auto* row = new SxLabelSegmentController (name, tall ? caption : "", bound, ! tall, false);
        row->owner = this;
        row->setDefaultSegmentTooltip ({});
        row->addSegments (first, 1);
        row->addSegments (second, 1);
        creaseControls.add (row);
        return row;
    };

    // The segment rows write their choice as an index straight into the crease's data fields.
    auto* style = makeSegments ("bulbStyleSegment", "Crease Style", &data.mCreaseType, "Crease", "Fold");
    auto* direction = makeSegments ("foldDirection", "Direction", &data.mWayup, "Down", "Up");
    auto* popupParent = SxToolkitHost::mainComponent();

    if (tall)
    {
        for (auto* row : { style, direction })
        {
            // Its own width (the panel's less 10); the stack only sets its top.
            row->setBounds (juce::String::formatted ("0, 0, left + %d, top + 50", width - 10));
            row->buildSegments();
            panel.addItem (row, true);
        }

        const struct { const char* name; const char* caption; float* value; } sliders[] = {
            { "depthSlider", "Depth", &data.mDepth },
            { "crinkleSlider", "Crinkle", &data.mUneven },
            { "widthSlider", "Width", &data.mWidth },
        };

        for (const auto& s : sliders)
        {
            auto* slider = new SxLabelSlider (s.name, popupParent, s.caption, false);
            // Each slider writes straight into a float of the selected crease's data; edits come
            // back through sliderValueChanged.
            slider->setValuePointer (s.value);
            slider->addListener (this);
            creaseControls.add (slider);
            panel.addItemFullWidth (slider, false);
        }
    }
    else
    {
        if (auto* controller = panel.getController())
            controller->setBounds (juce::String ("10, 4, left + parent.width - 20, top + parent.height"));

        for (auto* row : { style, direction })
        {
            row->setSize ((width - 10) / 2, 33);
            row->buildSegments();
        }

        panel.addTwoColumns (style, direction, false);

        auto* three = new SxLabelThreeSliders ("outlineSmoothingStrengthAndWidthSlider", popupParent,
                                               "Depth", "Crinkle", "Width");
        three->setValuePointer (&data.mDepth);
        three->setSecondValuePointer (&data.mUneven);
        three->setThirdValuePointer (&data.mWidth);
        three->addListenerToAllSliders (this);
        creaseControls.add (three);
        panel.addItemFullWidth (three, false);
    }

    panel.layoutItems();
    // Sets the new controls to the crease's current values.
    refreshCreaseControls();
}

void SxCreaseTool::showCreaseEditor (int index)
{
    auto* main = SxToolkitHost::mainComponent();

    if (document == nullptr || main == nullptr || ! isValidIndex (index))
        return;

    // Any open editor is closed first, so its controls and panel are released before new ones are
    // made.
    closeEditor();

    const auto m = segmentViewMidpoint (*document, (*segments)[(size_t) index]);
    // The midpoint is converted from the view into the main component's coordinates, where the
    // callout is placed.
    const auto at = main->getLocalPoint (&document->getViewComponent(), juce::Point<float> (m.x, m.y)).toInt();

    controlsPanel = editor.makePanel (250, 220, -5, -10);
    buildCreaseControls (index);

    // Below the crease when the panel fits there, else above it.
    const int y = at.y + 20 + controlsPanel->getHeight() > main->getHeight() ? at.y - 20 : at.y + 20;
    editor.open (*main, { at.x - 1, y }, creaseCallOutName, this);
}

void SxCreaseTool::closeEditor()
{
    // The controls are cleared only if they live in the editor's panel. The panel then falls back
    // to the external one.
    if (editor.panel != nullptr && controlsPanel == editor.panel)
    {
        creaseControls.clear();
        controlsPanel = externalPanel;
    }

    editor.close();
}

void SxCreaseTool::controlChanged (juce::Component* sender)
{
    // A change named after the callout comes from the editor closing, and it counts as no edit.
    if (sender != nullptr && sender->getName() == creaseCallOutName)
    {
        closeEditor();
        return;
    }

    creaseEdited();
}

void SxCreaseTool::sliderValueChanged (juce::Slider*)
{
    creaseEdited();
}
