#pragma once

#include "algorithms/crease/SxCreaseData.h"
#include "SxShapeToolSupport.h"
#include "toolkit/base/SxControlCallbacks.h"

#include <vector>

//==============================================================================
/**
    The owner of a crease tool: it keeps the creases (a segment and its crease data,
    two parallel lists) and is told of finished edits and of selections.

    Never deleted through this interface.
*/
class SxCreaseToolCallback
{
public:
    /** The owner's segments (image coordinates); the tool edits them in place. */
    virtual std::vector<SxSegment>& getCreaseSegments() = 0;

    /** The owner's crease data, parallel to the segments. */
    virtual std::vector<SxCreaseData>& getCreaseDataList() = 0;

    /** The data a new crease starts with. */
    virtual SxCreaseData newCreaseData()                { return {}; }

    /** An edit finished; the index of the selected crease, -1 for none. */
    virtual void creaseChanged (int selectedIndex)      { juce::ignoreUnused (selectedIndex); }

    /** The selection changed by a click or by selecting the tool (-1 for none). */
    virtual void creaseSelected (int index)             { juce::ignoreUnused (index); }

protected:
    ~SxCreaseToolCallback() = default;
};

//==============================================================================
/**
    Draws straight creases and folds across the photograph and edits each one's look.

    Every crease is a segment of the owner's list paired with the crease data at the
    same index. A drag on empty paper draws a new crease; the selected crease can be
    moved or reshaped by its end points and middle, and carries three buttons above
    its middle: delete, duplicate (the copy lands 50 image pixels right and down) and
    edit, which opens a call-out ("SegmentEditCalloutBox") with the crease's controls.
    A click on empty paper hides or shows all creases.

    The controls are bound to the crease's fields directly; every change reaches the
    owner as creaseChanged. Whenever the lists change under them they are built again
    for the selected crease, so no control is left pointing at a removed crease.
*/
class SxCreaseTool  : public SxTool,
                      public SxControlChangedCallback,
                      public juce::Slider::Listener
{
public:
    /** The owner's lists are fetched here, once. Without an owner the tool has no
        creases and edits nothing. */
    SxCreaseTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                  const juce::Image& downImage, SxCreaseToolCallback* owner);
    ~SxCreaseTool() override;

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;
    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;

    //==============================================================================
    /** Selects the crease (-1 for none) and tells the owner. */
    virtual void selectCrease (int index);

    /** Tells the owner that an edit finished. */
    virtual void creaseEdited();

    /** Appends the segment (start, end) with its cache brought up to date and the
        owner's new crease data, then selects it. */
    virtual void addCrease (const SxPoint& start, const SxPoint& end);

    /** Removes the segment and the crease data at the index and repaints; the
        selection and the owner are left alone. */
    virtual void removeCrease (int index);

    /** Opens the call-out with the controls of the crease at the index. */
    virtual void showCreaseEditor (int index);

    /** Reloads every control from the crease it is bound to. */
    virtual void refreshCreaseControls();

    /** Builds the controls of the crease at the index into the controls panel. */
    virtual void buildCreaseControls (int index);

    /** The panel buildCreaseControls fills (not owned; null for none). */
    virtual void setCreaseControlsPanel (SxLayoutComponent* panel);

    //==============================================================================
    /** The call-out closing ("SegmentEditCalloutBox") frees it and its controls; any
        other control reports an edit. */
    void controlChanged (juce::Component* sender) override;
    void sliderValueChanged (juce::Slider*) override;

    //==============================================================================
    int getSelectedIndex() const noexcept                   { return selectedIndex; }
    bool areCreasesHidden() const noexcept                  { return creasesHidden; }

    /** What the last press grabbed: end points 0 and 1, whole segment 2, the delete,
        duplicate and edit buttons 3, 4 and 5, nothing 10, another crease selected 12;
        -1 after a release. */
    int getDragMode() const noexcept                        { return gesture.dragMode; }

    SxCallOutBox* getEditorCallOut() const noexcept         { return editor.box; }
    SxLayoutComponent* getControlsPanel() const noexcept    { return controlsPanel; }
    const juce::Array<juce::Component*>& getCreaseControls() const noexcept    { return creaseControls; }

    /** The centre of button 3 (delete), 4 (duplicate) or 5 (edit) beside the selected
        crease, in view coordinates; false without a valid selection or a view. */
    bool getButtonCentre (int button, SxPoint& centre);

private:
    bool isValidIndex (int index) const;
    void eraseCreaseAt (int index);
    void appendCrease (const SxSegment& segment, const SxCreaseData& data);
    void listsChanged();
    void closeEditor();
    void pressButton (int button);

    std::vector<SxSegment>* segments = nullptr;
    std::vector<SxCreaseData>* creaseDataList = nullptr;
    SxCreaseToolCallback* callback;
    bool creasesHidden = false;
    int selectedIndex = -1;
    SxShapeTools::SegmentGesture gesture;
    SxShapeTools::EditorCallOut editor;
    SxLayoutComponent* controlsPanel = nullptr;
    SxLayoutComponent* externalPanel = nullptr;
    int controlsIndex = -1;
    juce::Array<juce::Component*> creaseControls;
    juce::Image deletePicture, duplicatePicture, editPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxCreaseTool)
};
