/*
 * Pairs a caption with a SegmentController row and keeps an int the caller owns in step with the
 * row's selection. The constructor lays out both children with relative bound strings and
 * registers itself as the row's callback, so a segment click reaches segmentChanged, which writes
 * the bound int and then tells owner. update() pushes the bound int into the row without telling
 * anyone, and most other methods forward to the row.
 */
#include "SxLabelSegmentController.h"

#include "SxSegmentText.h"

SxLabelSegmentController::SxLabelSegmentController (const juce::String& name, const juce::String& labelText,
                                                    int* bound, bool onLeft, bool compact)
    : SxComponent ({}),
      boundIndex (bound),
      labelOnLeft (onLeft)
{
    setName (name);

    caption = new SxLabel ("SxLabelSegmentControllerLabel", labelText);
    caption->setFont (juce::Font (12.0f));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    addAndMakeVisible (caption);
    caption->setBounds (0, 0, 190, 20);
    caption->setJustificationType (juce::Justification::left);
    caption->setInterceptsMouseClicks (false, false);

    segments = new SegmentController (true);
    addAndMakeVisible (segments);
    segments->setName ("presetSegmentController");
    const juce::String height = compact ? "22" : "27";
    // The string reads left, top, right, bottom: with a parent 200 px wide, the row runs from x 8
    // to 200, with its top at y 20 and a height of 27 px (22 when compact).
    segments->setBounds ("8, 20, left + parent.width - 8, top + " + height);
    segments->callback = this;

    if (labelOnLeft)
    {
        caption->setTopLeftPosition (0, 3);
        const juce::String textWidth (caption->getTextWidth());
        // Replaces the bounds above. For a text width of 60, the row starts at x 65 and y 0,
        // beside the caption (moved down to y 3), and still ends at the parent's right edge.
        segments->setBounds (textWidth + " + 5, 0, left + parent.width - " + textWidth + " - 5, top + " + height);
    }
}

void SxLabelSegmentController::setSize (int width, int height)
{
    // Calls juce::Component's version directly, so nothing in the segment row is rebuilt here.
    juce::Component::setSize (width, height);
}

void SxLabelSegmentController::addSegments (const juce::String& text, int count)  { segments->addSegments (text, count); }
void SxLabelSegmentController::addSegmentTooltip (const juce::String& tooltip)    { segments->addSegmentTooltip (tooltip); }
void SxLabelSegmentController::setDefaultSegmentTooltip (const juce::String& t)   { segments->defaultTooltip = t; }
void SxLabelSegmentController::setSegmentFontHeight (int height)                  { segments->fontHeight = height; }
void SxLabelSegmentController::clearSegments()                                    { segments->clearSegments(); }
void SxLabelSegmentController::buildSegments()                                    { segments->buildSegments(); }
void SxLabelSegmentController::setSelectedSegment (int index)                     { segments->setSelectedSegment (index); }

void SxLabelSegmentController::setSegmentsFromText (const juce::String& text)
{
    const auto tokens = splitSegmentText (text);
    // Clearing first keeps old segments from staying ahead of the new tokens; each token then
    // becomes exactly one segment.
    segments->clearSegments();

    for (auto& token : tokens)
        segments->addSegments (token, 1);

    segments->buildSegments();
}

juce::String SxLabelSegmentController::getSegmentsAsText() const
{
    // The controller keeps its texts to itself; each built segment shows its text in
    // its label.
    juce::StringArray texts;

    // Only built buttons are read, in getButtons order, so before buildSegments this finds nothing
    // to join.
    for (auto* button : segments->getButtons())
        for (auto* child : button->getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == "SxSegmentButtonsLabel")
                texts.add (label->getText());

    return joinSegmentTexts (texts);
}

void SxLabelSegmentController::update()
{
    if (boundIndex == nullptr)
    {
        currentIndex = 0;
        return;
    }

    currentIndex = *boundIndex;
    segments->setSelectedSegment (currentIndex);
}

void SxLabelSegmentController::segmentChanged (int index, juce::Component*)
{
    currentIndex = index;

    // The bound int is written before owner is told, so controlChanged already sees the new index.
    if (boundIndex != nullptr)
        *boundIndex = index;

    if (owner != nullptr)
        owner->controlChanged (this);
}
