#pragma once

#include "SxShapeToolSupport.h"

#include <vector>

//==============================================================================
/**
    The owner of a segment tool: it keeps the list of segments the tool edits and is
    told of every finished edit and of every selection the user makes.

    Never deleted through this interface.
*/
class SxSegmentToolCallback
{
public:
    /** The owner's list of segments (image coordinates); the tool edits it in place. */
    virtual std::vector<SxSegment>& getSegments() = 0;

    /** An edit finished; the index of the selected segment, -1 for none. */
    virtual void segmentChanged (int selectedIndex)     { juce::ignoreUnused (selectedIndex); }

    /** The user selected another segment. */
    virtual void segmentSelected (int index)            { juce::ignoreUnused (index); }

protected:
    ~SxSegmentToolCallback() = default;
};

//==============================================================================
/**
    Draws, selects, moves, reshapes and deletes straight line segments over the image.

    A drag on empty paper draws a new segment (once it is longer than 10 image
    pixels); a press near an end point or the middle of the selected segment grabs it;
    a press near another segment selects it. The selected segment carries three dots
    and a delete button above its middle; Delete and Backspace delete it as well, and
    the key still goes on to the window. A click on empty paper toggles a "hidden"
    state in which presses grab nothing (the segments stay drawn).
*/
class SxSegmentTool  : public SxTool
{
public:
    /** The owner may be null: the tool then has no segments and edits nothing. */
    SxSegmentTool (const juce::String& name, const juce::Image& normalImage, const juce::Image& overImage,
                   const juce::Image& downImage, SxSegmentToolCallback* owner);
    ~SxSegmentTool() override;

    //==============================================================================
    void setSelected (bool shouldBeSelected) override;
    void paintOverImage (juce::Graphics& g, const SxRect& imageViewBounds) override;

    /** Delete or Backspace delete the selected segment; the answer is always false, so
        the key still reaches the window's own handlers. */
    bool keyPressed (const juce::KeyPress& key, SxToolDocument& view) override;
    bool keyStateChanged (bool isKeyDown, SxToolDocument& view) override;

    void mouseUp (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseMove (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDown (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseDrag (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseEnter (const juce::MouseEvent& e, SxToolDocument& view) override;
    void mouseExit (const juce::MouseEvent& e, SxToolDocument& view) override;

    //==============================================================================
    /** Selects the segment (-1 for none) and tells the owner. */
    virtual void selectSegment (int index);

    /** Tells the owner that an edit finished. */
    virtual void segmentEdited();

    /** Appends the segment (start, end), selects it without telling the owner's
        segmentSelected, reports the edit and repaints. Nothing without an owner. */
    virtual void addSegment (const SxPoint& start, const SxPoint& end);

    /** Removes the selected segment (when the selection is valid), selects the last
        remaining one (-1 when none is left), reports the edit and repaints. Nothing
        without an owner. */
    virtual void removeSelectedSegment();

    //==============================================================================
    int getSelectedIndex() const noexcept           { return selectedIndex; }
    bool areSegmentsHidden() const noexcept         { return segmentsHidden; }
    /** What the last press grabbed: end points 0 and 1, whole segment 2, delete
        button 3, nothing 10, another segment selected 12; -1 after a release. */
    int getDragMode() const noexcept                { return gesture.dragMode; }

    /** The delete button's centre beside the selected segment (view coordinates);
        false without a valid selection or a view. */
    bool getDeleteButtonCentre (SxPoint& centre);

private:
    std::vector<SxSegment>* segmentList() const;
    bool isValidIndex (int index) const;
    void removeSegmentAt (int index);

    SxSegmentToolCallback* callback;
    int selectedIndex = 0;
    bool segmentsHidden = false;
    SxShapeTools::SegmentGesture gesture;
    juce::Image deletePicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSegmentTool)
};
