#pragma once

#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

//==============================================================================
/**
    A caption over (or, with the label on the left, beside) a row of segment buttons
    bound to an int of the owner: a click on another segment writes its index into
    the bound int and then tells the owner. update() and setSelectedSegment only move
    the selection and tell nobody.
*/
class SxLabelSegmentController  : public SxComponent,
                                  public SegmentControllerCallback
{
public:
    /** The row sits under the caption, 27 px high (22 when compact); with the label
        on the left it starts 5 px after the caption's text on the same line. */
    SxLabelSegmentController (const juce::String& name, const juce::String& labelText, int* boundIndex,
                              bool labelOnLeft, bool compact);

    /** As the framework's; the row is not rebuilt (owners build after sizing). */
    void setSize (int width, int height) override;

    /** count segments with that text (an empty text numbers them by position). */
    void addSegments (const juce::String& text, int count);
    void addSegmentTooltip (const juce::String& tooltip);
    void setDefaultSegmentTooltip (const juce::String& tooltip);
    void setSegmentFontHeight (int height);
    void clearSegments();
    void buildSegments();

    /** Selects (clamped to the last segment) without writing or telling anybody. */
    void setSelectedSegment (int index);

    void setIndexPointer (int* newBoundIndex) noexcept      { boundIndex = newBoundIndex; }

    /** Replaces the segments by the comma-separated tokens of the text (at least two
        segments; see splitSegmentText) and builds the row. */
    void setSegmentsFromText (const juce::String& text);

    /** The texts of the built segments joined with ",". */
    juce::String getSegmentsAsText() const;

    /** Selects the bound index (clamped) without telling the owner; without a bound
        int the current index becomes 0 and the selection stays. */
    void update() override;

    void segmentChanged (int index, juce::Component* controller) override;

    int getCurrentIndex() const noexcept                    { return currentIndex; }
    SegmentController* getSegments() const noexcept         { return segments; }
    SxLabel* getCaption() const noexcept                    { return caption; }

    /** Told after a click wrote the bound int (not owned). */
    SxControlChangedCallback* owner = nullptr;

private:
    SegmentController* segments = nullptr;
    SxLabel* caption = nullptr;
    int* boundIndex;
    int currentIndex = 0;
    bool labelOnLeft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelSegmentController)
};
