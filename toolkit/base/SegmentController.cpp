/*
 * Builds and runs two rows of segment buttons: a fixed row that shares its width among the
 * segments, and a scrolling strip with arrow buttons at its ends. Each segment is a button named
 * with its index in decimal; a click comes back through buttonClicked, which reads that name,
 * moves the selected mark with moveSelection and then tells the callback. Buttons paint themselves
 * from three image pieces chosen by variant, state and row height. buildSegments reads the
 * controller's current size, so it must run after the controller is sized, and added segments
 * appear only once the row is built again.
 */
#include "SegmentController.h"
#include "SxUiImages.h"

namespace
{
    /** Rows lower than this use the small pieces. */
    constexpr int phonePieceMinHeight = 27;

    const juce::Colour labelTextColour (250, 250, 250);

    /** Piece names of one variant and state: left cap, middle, right cap (without the
        "seg_small_" / "seg_phone_" prefix). */
    struct PieceNames { const char* left; const char* middle; const char* right; };

    // The left variant wins over the right one, and all variants share the middle piece. Example:
    // a centre segment that is active gives "C_left_active", "center_active", "C_right_active",
    // which paintPieces then prefixes.
    PieceNames pieceNames (bool leftVariant, bool rightVariant, bool active)
    {
        if (leftVariant)
            return active ? PieceNames { "L_left-active", "center_active", "L_right-active" }
                          : PieceNames { "L_left", "center", "L_right" };
        if (rightVariant)
            return active ? PieceNames { "R_left_active", "center_active", "R_right_active" }
                          : PieceNames { "R_left", "center", "R_right" };

        return active ? PieceNames { "C_left_active", "center_active", "C_right_active" }
                      : PieceNames { "C_left", "center", "C_right" };
    }

    /** Gives a button its caption: the segment text, centred, not catching clicks. */
    void addSegmentLabel (SxSegmentButton& button, const juce::String& text, int fontHeight,
                          int segmentWidth, int height)
    {
        // The label becomes a child of the button and is deleted by the button's destructor.
        auto* label = new juce::Label ("SxSegmentButtonsLabel", text);
        label->setFont (juce::Font ((float) fontHeight, juce::Font::plain));
        label->setColour (juce::Label::textColourId, labelTextColour);
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        // The label is 5 px narrower than the segment (never negative) and 23 px high, centred in
        // the button's own coordinates. Example: width 80, height 30 gives a 75x23 label centred
        // at (40, 15).
        label->setSize (juce::jmax (0, segmentWidth - 5), 23);
        label->setCentrePosition (segmentWidth / 2, height / 2);
        button.addAndMakeVisible (label);
    }

    /** The left variant first, the right one last (in a row of more than one), centre
        ones between. */
    SxSegmentButton* makeSegmentButton (int index, int count)
    {
        // buttonClicked reads this name back to learn the segment's index.
        const auto name = juce::String (index);

        // Index 0 is tested first, so a row of one segment gets the left variant.
        if (index == 0)
            return new SxSegmentLeftButton (name);
        if (index == count - 1)
            return new SxSegmentRightButton (name);
        return new SxSegmentCenterButton (name);
    }

    /** Moves the selected mark from the current button to the new one; the same button
        again changes nothing. */
    void moveSelection (SxSegmentButton*& current, SxSegmentButton* next)
    {
        if (next == nullptr || next == current)
            return;

        // The old button loses its mark only when the new one does not already carry it.
        if (current != nullptr && ! next->selected)
        {
            current->selected = false;
            current->repaint();
        }

        next->selected = true;
        next->repaint();
        current = next;
    }

    /** The segment index a button stands for: its name in decimal. */
    int segmentIndexOf (const juce::Button& button)
    {
        return button.getName().getIntValue();
    }
}

//==============================================================================
SxSegmentButton::SxSegmentButton (const juce::String& name)
    : juce::Button (name)
{
}

SxSegmentButton::~SxSegmentButton()
{
    // Deletes the caption label that addSegmentLabel added.
    deleteAllChildren();
}

void SxSegmentButton::paintPieces (juce::Graphics& g, Variant variant, bool isButtonDown)
{
    // Example: a height of 24 is below 27 and uses "seg_small_" pieces; a height of 30 uses
    // "seg_phone_" pieces.
    const auto prefix = juce::String (getHeight() < phonePieceMinHeight ? "seg_small_" : "seg_phone_");
    // A pressed or selected button draws the active pieces.
    const auto names = pieceNames (variant == Variant::left, variant == Variant::right, isButtonDown || selected);

    float opacity = 1.0f;

    if (owningController != nullptr && ! owningController->isEnabled())
        opacity = 0.4f;

    // A selected right segment stays fully opaque even when the controller reports itself
    // disabled.
    if (variant == Variant::right && selected)
        opacity = 1.0f;

    g.setOpacity (opacity);

    // A missing image or an empty size skips that piece, so a button 12 px wide or narrower draws
    // no middle.
    const auto draw = [&g] (const juce::String& name, int x, int width, int height)
    {
        const auto image = SxUiImages::get (name);

        if (image.isValid() && width > 0 && height > 0)
            g.drawImage (image, x, 0, width, height, 0, 0, image.getWidth(), image.getHeight());
    };

    const int w = getWidth(), h = getHeight();
    // The caps are always 6 px wide and the middle stretches between them. Example: width 80 gives
    // the left cap at 0 to 6, the middle at 6 to 74 and the right cap at 74 to 80.
    draw (prefix + names.left, 0, 6, h);
    draw (prefix + names.middle, 6, w - 12, h);
    draw (prefix + names.right, w - 6, 6, h);
}

void SxSegmentLeftButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    paintPieces (g, Variant::left, isButtonDown);
}

void SxSegmentCenterButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    paintPieces (g, Variant::centre, isButtonDown);
}

void SxSegmentRightButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    paintPieces (g, Variant::right, isButtonDown);
}

//==============================================================================
SegmentController::SegmentController (bool shouldFillWidth)
    : fillWidth (shouldFillWidth)
{
}

SegmentController::~SegmentController()
{
    discardRow();
}

void SegmentController::discardRow()
{
    // The buttons are children of the row, so they are deleted before the row itself; the raw
    // pointers in buttons and selectedButton are then dropped so nothing points at them.
    if (row != nullptr)
        row->deleteAllChildren();

    row.reset();
    buttons.clear();
    selectedButton = nullptr;
}

void SegmentController::addSegments (juce::String text, int count)
{
    // An empty text numbers each segment by its place overall. Example: with 2 texts already
    // stored, addSegments ("", 3) adds "3", "4" and "5".
    for (int i = 0; i < count; ++i)
        texts.push_back (text.isEmpty() ? juce::String ((int) texts.size() + 1) : text);
}

void SegmentController::addSegmentTooltip (juce::String tooltip)
{
    // Tooltips are matched by position to the segments at build time.
    tooltips.push_back (tooltip);
}

void SegmentController::setSegmentText (int index, juce::String text)
{
    if (index < 0 || index >= (int) texts.size())
        return;

    texts[(size_t) index] = text;
    // Unlike addSegments, a text change rebuilds the row at once, which also selects segment 0
    // again.
    discardRow();
    buildSegments();
}

void SegmentController::clearSegments()
{
    // Keeps the empty row and the tooltips; only the texts and buttons go.
    texts.clear();

    if (row != nullptr)
        row->deleteAllChildren();

    buttons.clear();
    selectedButton = nullptr;
}

void SegmentController::buildSegments()
{
    discardRow();

    row = std::make_unique<juce::Component>();
    addAndMakeVisible (row.get());
    // The row follows the controller's size through this expression, but the buttons get fixed
    // bounds computed from the size at build time.
    row->setBounds (juce::String ("0, 0, parent.width, parent.height"));

    const int n = (int) texts.size();

    // An empty row selects nothing (and must not divide by the count).
    if (n == 0)
        return;

    const int width = getWidth(), height = getHeight();
    // Example: width 300 with 4 segments gives 75 px each when filling and (300 - 10) / 4 = 72 px
    // otherwise.
    const int segmentWidth = fillWidth ? width / n : (width - 10) / n;
    int x = 0;

    for (int i = 0; i < n; ++i)
    {
        auto* button = makeSegmentButton (i, n);
        button->owningController = this;

        int w = segmentWidth;

        // The last segment stretches to the right edge. Example: width 300 with 4 segments of 72
        // px starts the last one at 216 and makes it 84 wide.
        if (n > 1 && i == n - 1 && x + segmentWidth < width)
            w = width - x;

        row->addAndMakeVisible (button);

        // Segments past the end of the tooltip list get defaultTooltip.
        if (tooltips.empty() || i >= (int) tooltips.size())
            button->setTooltip (defaultTooltip);
        else
            button->setTooltip (tooltips[(size_t) i]);

        button->setBounds (x, 0, w, height);
        button->addListener (this);
        button->toFront (false);
        buttons.push_back (button);

        // The label gets the button's own width, so the last label centres on the widened segment.
        addSegmentLabel (*button, texts[(size_t) i], fontHeight, w, height);
        // Advances by the plain segment width, so only the last button's width differs.
        x += segmentWidth;
    }

    setSelectedSegment (0);
}

void SegmentController::setSelectedSegment (int index)
{
    if (buttons.empty())
        return;

    // An out-of-range index selects the last segment. Example: -1 with 4 buttons selects index 3.
    if (index < 0 || index >= (int) buttons.size())
        index = (int) buttons.size() - 1;

    moveSelection (selectedButton, buttons[(size_t) index]);
}

int SegmentController::getSelectedSegment() const
{
    // Reads the buttons' own marks rather than selectedButton; -1 means none is marked.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->selected)
            return (int) i;

    return -1;
}

void SegmentController::setEnabled (bool shouldBeEnabled)
{
    // Only buttonClicked reads this flag; the pieces' dimming asks the controller's isEnabled
    // instead.
    enabled = shouldBeEnabled;
}

// Buttons keep their bounds from buildSegments; a new size needs another build.
void SegmentController::resized() {}

void SegmentController::buttonClicked (juce::Button* button)
{
    // A disabled row and a click on the segment already selected both end here without calling
    // back.
    if (! enabled || button == nullptr || button == selectedButton)
        return;

    const int index = segmentIndexOf (*button);
    setSelectedSegment (index);

    if (callback != nullptr)
        callback->segmentChanged (index, this);
}

//==============================================================================
SxScrollingSegmentController::SxScrollingSegmentController (bool shouldBeCentred)
    : centred (shouldBeCentred)
{
}

SxScrollingSegmentController::~SxScrollingSegmentController()
{
    // The container's children go first, then the controller's own children, among them the
    // container.
    if (container != nullptr)
        container->deleteAllChildren();

    deleteAllChildren();
}

void SxScrollingSegmentController::addSegment (juce::String name)
{
    names.add (name);
}

void SxScrollingSegmentController::buildSegments()
{
    const int h = getHeight();
    const auto hText = juce::String (h);

    // Deleting the old container takes the scroller, the content and the arrows with it.
    if (container != nullptr)
    {
        // The scroller deletes the content with its buttons.
        container->deleteAllChildren();
        delete container;
    }

    // These pointers all led into the deleted container, so they are reset before anything is
    // rebuilt.
    buttons.clear();
    selectedButton = nullptr;
    content = nullptr;
    scroller = nullptr;
    leftArrow = rightArrow = nullptr;

    container = new juce::Component();
    addAndMakeVisible (container);
    container->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    scroller = new SxScroller ("SxScrollingSegementControllerScroller");
    scroller->setComponentID ("PresetScrollerComponent");
    container->addAndMakeVisible (scroller);
    scroller->setAlwaysOnTop (true);
    scroller->setInterceptsMouseClicks (true, true);
    // These bounds stand only until resized() below places the scroller for the current width.
    scroller->setBounds (juce::String ("40, 0, left + parent.width-80, top + parent.height"));
    scroller->setScrollBarsShown (false, true);
    scroller->setScrollBarThickness (0);
    scroller->horizontal = true;
    scroller->callback = this;

    // Example: 6 segments of 100 px make content 600 px wide.
    const int contentWidth = names.size() * segmentWidth;
    content = new juce::Component();
    scroller->setViewedComponent (content, true);
    // Plain bounds: an expression naming the content's own left edge would pin it at
    // x 0 again on every move, and the scroller could never scroll it.
    content->setBounds (0, 0, contentWidth, scroller->getMaximumVisibleHeight());
    content->setVisible (true);
    // The scroller also hears mouse events from the content and every button in it.
    content->addMouseListener (scroller, true);

    const auto addBarImage = [this] (const char* imageName, const juce::String& bounds)
    {
        auto* image = new juce::ImageComponent();
        image->setImage (SxUiImages::get (imageName), juce::RectanglePlacement::stretchToFit);
        container->addAndMakeVisible (image, 0);
        image->setBounds (bounds);
    };

    // Added at the back one after another: the bar ends up behind the shadows.
    addBarImage ("ui_butn-bar_shadowtop", "1, 0, left + parent.width - 2, top + 2");
    // The bottom shadow starts at y equal to the row height.
    addBarImage ("ui_butn-bar_shadowbottom", "1, 0 + " + hText + ", left + parent.width - 2, top + 2");
    addBarImage ("ui_butn-bar_preset", "1, 0, left + parent.width - 2, top + " + hText);

    const auto makeArrow = [this] (const char* name, const char* normal, const char* over, const char* down,
                                   const juce::String& bounds)
    {
        auto* arrow = new SxImageButton (name);
        arrow->setImages (false, true, true,
                          SxUiImages::get (normal), 1.0f, {},
                          SxUiImages::get (over), 1.0f, {},
                          SxUiImages::get (down), 1.0f, {});
        // Arrows start hidden; resized() and updateArrows show them when the strip overflows.
        container->addChildComponent (arrow);
        arrow->addListener (this);
        arrow->setBounds (bounds);
        return arrow;
    };

    leftArrow = makeArrow ("leftArrowButton", "tool_arrowL", "tool_arrowL-hover", "tool_arrowL-down",
                           "0, 0, left + 30, top + " + hText);
    rightArrow = makeArrow ("rightArrowButton", "tool_arrowR", "tool_arrowR-hover", "tool_arrowR-down",
                            "parent.width-30, 0, left + 30, top + " + hText);

    for (int i = 0; i < names.size(); ++i)
    {
        auto* button = makeSegmentButton (i, names.size());
        button->owningController = this;
        content->addAndMakeVisible (button);
        button->setBounds (i * segmentWidth, 0, segmentWidth, h);
        button->addListener (this);
        button->toFront (false);
        buttons.add (button);
        addSegmentLabel (*button, names[i], 12, segmentWidth, h);
    }

    if (centred)
        scroller->setBounds (juce::String::formatted ("(parent.width / 2) - %f, 0, left + %f, top + parent.height",
                                                      contentWidth / 2.0, (double) contentWidth));

    setSelectedSegment (0);
    // Places the arrows and the scroller for the current width once the strip is built.
    resized();
}

void SxScrollingSegmentController::setSelectedSegment (int index)
{
    // Unlike the fixed row, an out-of-range index leaves the selection as it is.
    if (index < 0 || index >= buttons.size())
        return;

    moveSelection (selectedButton, buttons[index]);
}

int SxScrollingSegmentController::getSelectedSegment() const
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->selected)
            return i;

    return -1;
}

void SxScrollingSegmentController::clearSegments()
{
    // The buttons stay in the content until the next build deletes the container; only the
    // pointers and names go.
    buttons.clear();
    names.clear();
    selectedButton = nullptr;
}

void SxScrollingSegmentController::setEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
}

void SxScrollingSegmentController::paint (juce::Graphics&) {}

void SxScrollingSegmentController::resized()
{
    juce::Component::resized();

    if (content == nullptr || scroller == nullptr)
        return;

    const int contentWidth = content->getWidth();

    // Example: at width 400, content 300 wide is below 340, so the arrows hide and the scroller
    // shrinks to the content and centres; content 600 wide shows arrows by the visible area and
    // leaves 30 px for each arrow.
    if (contentWidth < getWidth() - 60)
    {
        leftArrow->setVisible (false);
        rightArrow->setVisible (false);
        scroller->setBounds ("(parent.width / 2) - (width / 2), 0, left + " + juce::String (contentWidth)
                               + ", top + " + juce::String (scroller->getHeight()));
    }
    else
    {
        updateArrows (scroller->getViewArea());
        scroller->setBounds ("30, 0, left + parent.width-60, top + " + juce::String (scroller->getHeight()));
    }
}

void SxScrollingSegmentController::updateArrows (juce::Rectangle<int> visibleArea)
{
    if (leftArrow == nullptr || rightArrow == nullptr || content == nullptr)
        return;

    // The right arrow shows while content lies past the visible right edge, and the left arrow
    // while the view is scrolled away from x 0.
    rightArrow->setVisible (visibleArea.getRight() < content->getWidth());
    leftArrow->setVisible (visibleArea.getX() != 0);
}

void SxScrollingSegmentController::scrollerVisibleAreaChanged (SxScroller*, const juce::Rectangle<int>& newVisibleArea)
{
    // Called back by the scroller, so the arrows track every scroll.
    updateArrows (newVisibleArea);
}

void SxScrollingSegmentController::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // The arrows move the strip by one segment; they are not segments themselves.
    if (button == leftArrow || button == rightArrow)
    {
        if (scroller != nullptr)
        {
            const auto view = scroller->getViewPosition();
            // Example: a view at x 200 with 100 px segments moves to 100 for the left arrow or to
            // 300 for the right.
            const int step = button == leftArrow ? -segmentWidth : segmentWidth;
            scroller->scrollToAnimated ({ view.x + step, view.y }, false, false);
        }
        return;
    }

    // The arrows still scroll while disabled; segment clicks do not. Clicking the selected segment
    // again still calls back here.
    if (! enabled)
        return;

    const int index = segmentIndexOf (*button);
    setSelectedSegment (index);

    if (callback != nullptr)
        callback->segmentChanged (index, this);
}

//==============================================================================
SxTabSegmentButton::SxTabSegmentButton (juce::String name)
    : SxImageButton (name)
{
}
