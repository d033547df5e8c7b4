/*
 * Implements the crop panel (a dark square with a title bar, the crop editor, the shape segments
 * and an Apply button) and its Escape handling. CropInsideComponent keeps the frame in component
 * coordinates (cropRect) inside the photograph's placement (imageArea). It converts the frame to
 * and from a relative 0..1 rectangle through the placement's whole-pixel extents. Any shape but 0
 * fixes the frame's width / height ratio from a table, and choosing one puts a centred frame of
 * that ratio. CropController builds its children once in buildUI; before that, setCropRect does
 * nothing and getCropRect reports the whole photograph.
 */
#include "CropController.h"

#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"

namespace
{
    // The table is indexed by shape: entry 0 belongs to "Custom" and is never read, and entry 1
    // (ratio 1.0) is "Square".
    constexpr float shapeRatios[CropInsideComponent::numShapes] = { 0.0f, 1.0f, 2.0f / 3.0f, 1.5f, 0.75f, 1.25f, 16.0f / 9.0f };

    // The label is centred, 190 by 23 and lets clicks through, so the caller only has to position
    // it.
    juce::Label* addLabel (juce::Component& parent, const juce::String& name, const juce::String& text, float height)
    {
        auto* label = new juce::Label (name, text);
        label->setComponentID (name);
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setFont (juce::Font (height));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        label->setSize (190, 23);
        parent.addAndMakeVisible (label);
        return label;
    }
}

//==============================================================================
CropInsideComponent::CropInsideComponent (CropController* o)  : owner (o) {}

bool CropInsideComponent::hasPicture() const
{
    return owner != nullptr && owner->getSourceImage() != nullptr;
}

float CropInsideComponent::extentX() const noexcept    { return (float) ((int) (imageArea.right - imageArea.left + 1.0f) - 1); }
float CropInsideComponent::extentY() const noexcept    { return (float) ((int) (imageArea.bottom - imageArea.top + 1.0f) - 1); }

juce::Point<float> CropInsideComponent::cornerPoint (int index) const
{
    // The right and bottom corners sit on the last whole pixel of the frame.
    const float right = cropRect.left + (float) (int) (cropRect.right - cropRect.left + 1.0f) - 1.0f;
    const float bottom = cropRect.top + (float) (int) (cropRect.bottom - cropRect.top + 1.0f) - 1.0f;
    // Bit 0 of index picks the right side and bit 1 the bottom: 0 is top-left, 1 top-right, 2
    // bottom-left, 3 bottom-right.
    return { (index & 1) != 0 ? right : cropRect.left, (index & 2) != 0 ? bottom : cropRect.top };
}

void CropInsideComponent::layoutImage()
{
    // The preview is rebuilt only when placeOnce returns true.
    if (! hasPicture() || ! placeOnce (owner->getSourceImage()))
        return;

    // The editor draws a picture of 1.5 times the placement, never the full-size photograph.
    previewImage = makePreview (*owner->getSourceImage(), (int) (1.5f * (imageArea.right - imageArea.left + 1.0f)),
                                (int) (1.5f * (imageArea.bottom - imageArea.top + 1.0f)));
}

void CropInsideComponent::setCropRect (SxRect r)
{
    // Laying out first makes imageArea and the extents exist before the conversion.
    layoutImage();
    const float e = extentX(), f = extentY();
    // A relative value maps to placement start + value * extent: with the placement at 10 and an
    // extent of 99, a left of 0.1 gives 19.9.
    cropRect = SxRect (imageArea.left + r.left * e, imageArea.top + r.top * f, imageArea.left + r.right * e, imageArea.top + r.bottom * f);
    repaint();
}

SxRect CropInsideComponent::getCropRect()
{
    const float e = extentX(), f = extentY();

    // Without a placement, the whole photograph is reported instead of dividing by zero.
    if (e <= 0.0f || f <= 0.0f)
        return { 0, 0, 1, 1 };

    // Right and bottom are measured back from the placement's far edges, so a frame edge on the
    // placement's edge reads 1.0.
    return { (cropRect.left - imageArea.left) / e, (cropRect.top - imageArea.top) / f,
             1.0f - (imageArea.right - cropRect.right) / e, 1.0f - (imageArea.bottom - cropRect.bottom) / f };
}

float CropInsideComponent::getShapeRatio()
{
    // Shapes 1 to 6 take the table's ratio; shape 0 and any value out of range use the placement's
    // own ratio, or 1 when there is no placement.
    if (shape > 0 && shape < numShapes)
        return shapeRatios[shape];

    const float f = extentY();
    return f > 0.0f ? extentX() / f : 1.0f;
}

juce::Point<float> CropInsideComponent::constrainSize (juce::Point<float> size)
{
    if (shape == 0)
        return size;

    // Width / height stays the shape's ratio, the shorter dragged side leading.
    const float ratio = getShapeRatio();

    // The smaller component stays and the other follows: (100, 200) at ratio 1.5 gives a height of
    // about 66.7, and (300, 120) gives a width of 180.
    if (size.x < size.y)
        size.y = size.x / ratio;
    else
        size.x = size.y * ratio;

    return size;
}

float CropInsideComponent::heightForWidth (float relativeWidth)
{
    const float f = extentY();

    if (shape == 0 || f <= 0.0f || extentX() <= 0.0f)
        return relativeWidth;

    // Relative units stretch with the photograph, so the shape ratio is divided by the picture
    // ratio: Square on a 3:2 photograph gives 0.667, and a width of 0.4 needs a height of 0.6.
    return relativeWidth / (getShapeRatio() / pictureRatio());
}

float CropInsideComponent::pictureRatio() const noexcept
{
    // The photograph's own proportions: the placement's whole pixels only come near
    // them, and a "Square" made from those would be a few pixels off square.
    if (hasPicture() && owner->getSourceImage()->height > 0)
        return (float) owner->getSourceImage()->width / (float) owner->getSourceImage()->height;

    return extentY() > 0.0f ? extentX() / extentY() : 1.0f;
}

void CropInsideComponent::setShape (int newShape)
{
    // An out-of-range shape is clamped to 0..6, not rejected.
    shape = juce::jlimit (0, numShapes - 1, newShape);

    if (shape == 0 || extentY() <= 0.0f || extentX() <= 0.0f)
        return;

    // q >= 1 means the shape is relatively wider than the photograph, so width limits at 0.8.
    // Square on a 3:2 photograph gives q = 0.667, so x runs 0.5 ± 0.267 and y from 0.1 to 0.9.
    const float q = getShapeRatio() / pictureRatio();

    if (q >= 1.0f)
        setCropRect (SxRect (0.1f, 0.5f - 0.4f / q, 0.9f, 0.5f + 0.4f / q));
    else
        setCropRect (SxRect (0.5f - 0.4f * q, 0.1f, 0.5f + 0.4f * q, 0.9f));
}

//==============================================================================
CropController::CropController (SxImageRgbaBytes* s, SxControlChangedCallback* o)
    : SxComponent ({}), owner (o), source (s)
{
    // Keyboard focus lets Escape reach keyPressed.
    setWantsKeyboardFocus (true);
}

CropController::~CropController()
{
    // This also deletes the editor, segments and apply button, which are held only as raw
    // pointers.
    deleteAllChildren();
}

int CropController::sideFor (int windowWidth, int windowHeight) noexcept
{
    // Each side is divided by 1.5 and truncated: 1200 by 800 gives min (800, 533) = 533.
    return juce::jmin ((int) ((float) windowWidth / 1.5f), (int) ((float) windowHeight / 1.5f));
}

void CropController::buildUI()
{
    // A second call keeps the existing children.
    if (editor != nullptr)
        return;

    auto* ground = new ColorComponent();
    ground->colour = juce::Colour (32, 32, 32);
    ground->setOpaque (true);
    addAndMakeVisible (ground);
    ground->setBounds ("0, 0, left + parent.width, top+parent.height");

    auto* titleBar = new SxColorComponent();
    titleBar->setColor (sxPackColour (255, 72, 72, 72));
    addAndMakeVisible (titleBar);
    titleBar->setBounds ("0, 0, left + parent.width, top + 26");

    auto* title = addLabel (*this, "presetEffectTitleLabel", "Crop", 14.0f);
    title->setBounds ("(parent.width / 2) - (width / 2), 3, left + 190, top + 23");

    const auto normal = SxUiImages::get ("butn_iphone-dialog"), down = SxUiImages::get ("butn_iphone-dialog-down");
    const auto none = juce::Colours::transparentBlack;
    applyButton = new SxImageButton ("applyButton");
    applyButton->setComponentID ("applyButton");
    applyButton->setImages (false, true, true, normal, 1.0f, none, normal, 1.0f, none, down, 1.0f, none);
    applyButton->setSize (92, 31);
    addAndMakeVisible (applyButton);
    applyButton->setBounds ("(parent.width / 2) - (width / 2), parent.height - 31 - 10 + 1, left + 92, top + 31");
    applyButton->addListener (this);
    // The Apply text is a label on the button itself, centred in its 92 by 31 area; it ignores
    // clicks so the button receives them.
    addLabel (*applyButton, "cancelImageListLabel", "Apply", 12.0f)->setCentrePosition (46, 15);

    // The two segments, Custom (0) and Square (1), match the first two shapes.
    segments = new SxScrollingSegmentController (true);
    segments->addSegment ("Custom");
    segments->addSegment ("Square");
    segments->callback = this;
    addAndMakeVisible (segments);
    segments->setBounds ("0, parent.height - 76, left + parent.width, top + 27");
    segments->buildSegments();
    segments->setEnabled (true);

    editor = new CropInsideComponent (this);
    editor->setOpaque (false);
    addAndMakeVisible (editor);
    editor->setBounds ("4, 27, left+parent.width - 8, top + parent.height - (79 + 27)");
    editor->layoutImage();
}

void CropController::setCropRect (SxRect relative, int shape)
{
    if (editor == nullptr)
        return;

    // The rectangle comes after setShape because setShape replaces the frame with a centred
    // default.
    if (segments != nullptr)
        segments->setSelectedSegment (shape);

    editor->setShape (shape);
    editor->setCropRect (relative);
}

SxRect CropController::getCropRect (int& shape)
{
    shape = editor != nullptr ? editor->getShape() : 0;
    return editor != nullptr ? editor->getCropRect() : SxRect (0, 0, 1, 1);
}

void CropController::segmentChanged (int index, juce::Component*)
{
    // A segment change resets the frame to the new shape's centred default.
    if (editor != nullptr)
        editor->setShape (index);
}

void CropController::buttonClicked (juce::Button* button)
{
    // In buildUI only the apply button gets this listener.
    if (owner != nullptr)
        owner->controlChanged (button);
}

bool CropController::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        (new CancelCropDialogMessage (this))->post();
        return true;
    }

    return SxComponent::keyPressed (key);
}

//==============================================================================
CancelCropDialogMessage::CancelCropDialogMessage (CropController* p)  : panel (p) {}

void CancelCropDialogMessage::messageCallback()
{
    // The safe pointer turns null when the panel is deleted before the message arrives.
    if (panel == nullptr)
        return;

    // Escape is a cancel: the call-out closes as for a click outside it, and the owner
    // hears of the box, never of the apply button.
    if (auto* box = panel->findParentComponentOfClass<SxCallOutBox>())
    {
        // An already closed box is left alone, so a second Escape does nothing.
        if (! box->isClosed())
            box->mouseUpWhenModal();
    }
    else if (auto* parent = panel->getParentComponent())
    {
        // Outside a call-out, the panel is only detached from its parent, not deleted.
        parent->removeChildComponent (panel);
    }
}
