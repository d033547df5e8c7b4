/*
 * Builds six slider rows that each join an SxSlider with one or two image-list thumbnails and,
 * depending on the class, a caption, colour chip, colour-picker list or second slider, all placed
 * with relative bound expressions. Constructors taking image tables or a content group wrap them
 * in an SxImageListSource and forward to one private constructor per class, which holds the
 * layout. Every list goes through addRowImageList, which parents it to the row and runs the shared
 * labelled-list setup. Destructors free the children with deleteAllChildren, and update pulls
 * bound values back into the slider and whichever other parts the row built.
 */
#include "SxImageListSliderRows.h"

#include "SxColorChipSliderRows.h"
#include "SxColorPickerImageList.h"
#include "SxSliderRowParts.h"

namespace
{
    // Panel bounds for lists that should cover their parent: left and top 0, with right and bottom
    // at the parent's full width and height.
    const char* const wholeRowPanel = "0, 0, left + parent.width, top + parent.height";

    /** Adds the list to the row and configures it as the labelled rows do. A list
        reading a content group forgets any embedded table first. */
    template <typename ListType>
    ListType* addRowImageList (juce::Component& row, ListType* list, const SxImageListSource& source,
                               const juce::String& panelTitle, const juce::String& bounds)
    {
        // The list is made with new and kept only as a raw member, so this parenting is what lets
        // the row's deleteAllChildren free it.
        row.addAndMakeVisible (list);

        // The test looks at imageData alone, so a table source whose data pointer is null gets the
        // same null pointers and zero count as a group source.
        if (source.imageData == nullptr)
            list->setEmbeddedSource (nullptr, nullptr, 0, {});

        // Runs after addAndMakeVisible, so the setup works on a list that already sits inside the
        // row.
        setUpLabelledImageList (*list, source, panelTitle, bounds);
        // The list is returned so a caller can store it in its typed member in the same
        // expression.
        return list;
    }
}

//==============================================================================
SxColorChipImageListSlider::SxColorChipImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, uint32_t* colorValuePointer,
                                                        const SxImageListSource& source, juce::String panelTitle,
                                                        bool dialogForm, int)
    : SxSlider (name, popupParent),
      mColorValuePointer (colorValuePointer)
{
    // This check runs in debug builds only; in release a null pointer is stored as given, and
    // update then skips the chip colour until setColorValuePointer supplies a non-null one.
    jassert (colorValuePointer != nullptr);
    // The row spans the parent's full width and is 60 high; the third and fourth terms are the
    // right and bottom edges, relative to left and top.
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);
    mLabel->setTopLeftPosition (0, 10);
    // The slider runs from 5 to W - 117, where W is the parent width. For W = 400 that is 5..283,
    // which leaves room for the chip starting at 295.
    mSlider->setBounds (juce::String ("5, 20, left + parent.width - 10 - 50 - 60 - 2, top + 34"));

    // The chip is named after the row with a Color suffix, and the row itself, an
    // SxColorPickerCallback, is passed in too.
    mColorPicker = addSliderRowColorChip (*this, name + "Color", this, dialogForm);
    // The chip starts at W - 105 and sits 25 down, 44 wide and 23 high, so for W = 400 it covers
    // 295..339.
    mColorPicker->setBounds (juce::String ("parent.width - 50 - 55, 25, left + 44, top + 23"));

    // The thumbnail is 50 x 50 at W - 55..W - 5 and 10..60 down, or 345..395 for W = 400. Here
    // dialogForm takes the place of the first flag that the label rows fill with fullWidth.
    mImageList = addRowImageList (*this, new GenericImageList (dialogForm, false, wholeRowPanel, false), source,
                                  panelTitle, "parent.width - 50 - 5, 10, left + 50, top + 50");
}

// Table form: the count and the three arrays go unchanged to fromTable, and the trailing 0 picks
// the private layout constructor.
SxColorChipImageListSlider::SxColorChipImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, uint32_t* colorValuePointer, int count,
                                                        const char* const* data, const char* const* names,
                                                        const int* sizes, juce::String panelTitle, bool dialogForm)
    : SxColorChipImageListSlider (name, popupParent, caption, colorValuePointer,
                                  SxImageListSource::fromTable (count, data, names, sizes), panelTitle, dialogForm, 0)
{
}

// Group form: same layout, and the list reads the named content group instead of embedded tables.
SxColorChipImageListSlider::SxColorChipImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, uint32_t* colorValuePointer,
                                                        juce::String group, juce::String panelTitle, bool dialogForm)
    : SxColorChipImageListSlider (name, popupParent, caption, colorValuePointer, SxImageListSource::fromGroup (group),
                                  panelTitle, dialogForm, 0)
{
}

SxColorChipImageListSlider::~SxColorChipImageListSlider()
{
    // This frees every child, including the label, chip and list made in the constructor, so those
    // raw pointers must not be used after it.
    deleteAllChildren();
}

void SxColorChipImageListSlider::setSelectedItemName (juce::String name)
{
    // There is no null check because this constructor has no early return and always builds the
    // list.
    mImageList->selectItemByName (name);
}

void SxColorChipImageListSlider::colorPickerChanged (juce::Component* sender, uint32_t packedColor)
{
    // The shared chip-row helper receives the bound pointer, the owner's callback, the chip as
    // sender and the row, in that order.
    applySliderRowChipChange (mColorValuePointer, packedColor, mControlChangedCallback, sender, *this);
}

void SxColorChipImageListSlider::update()
{
    // The slider is refreshed first, then the chip colour is copied from the bound packed value,
    // so outside changes to that value show at the next update.
    mSlider->refreshFromValuePointer();

    if (mColorValuePointer != nullptr)
        mColorPicker->setColor (*mColorValuePointer);

    // The chip repaints even when no pointer is bound.
    mColorPicker->repaint();
}

void SxColorChipImageListSlider::setColorValuePointer (uint32_t* colorValuePointer)
{
    // A null argument is ignored, so a binding can be replaced but never removed.
    if (colorValuePointer != nullptr)
        mColorValuePointer = colorValuePointer;
}

void SxColorChipImageListSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // Registers only on the inherited slider; this row has no second slider.
    SxSlider::addListener (listener);
}

//==============================================================================
SxLabelImageListSlider::SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                                const SxImageListSource& source, juce::String panelTitle,
                                                bool fullWidth, bool callOutMode, juce::String panelBounds,
                                                bool numbered, bool frame, bool small, int)
    : SxSlider (name, popupParent)
{
    // An empty caption leaves a bare slider with no bounds, label or list, and mImageList stays
    // null; the methods below check for that.
    if (caption.isEmpty())
        return;

    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelImageListSliderLabel", caption);
    mLabel->setTopLeftPosition (0, 5);

    // The panel flags and bounds come straight from the caller, unlike the rows that use
    // wholeRowPanel.
    auto* list = new GenericImageList (fullWidth, callOutMode, panelBounds, false);
    list->setName (name);
    list->showNumberBadges = numbered;
    list->showSelectionFrame = frame;

    // Small form: 50 high at y 3. The caption is fixed at 0..95, the thumbnail sits at W - 51..W -
    // 1 from y 0, and the slider runs from x 100, just past the caption, to an absolute right edge
    // of W - 60.
    if (small)
    {
        setBounds (juce::String ("0, 3, left + parent.width, top + 50"));
        mLabel->setBounds (0, 10, 95, 23);
        mImageList = addRowImageList (*this, list, source, panelTitle, "parent.width - 50 - 1, 0, left + 50, top + 50");
        mSlider->setBounds (juce::String ("100, 8, parent.width - 50 - 10, top + 34"));
    }
    else
    {
        // Normal form: 60 high, with the thumbnail at W - 51..W - 1 and 10..60 down and the slider
        // at 5..W - 55. For W = 400 that leaves 4 pixels between 345 and 349.
        setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
        mImageList = addRowImageList (*this, list, source, panelTitle, "parent.width - 50 - 1, 10, left + 50, top + 50");
        mSlider->setBounds (juce::String ("5, 18, left + parent.width - 50 - 10, top + 34"));
    }
}

// The table form always passes small = false, so it only gets the 60-high layout.
SxLabelImageListSlider::SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                                int count, const char* const* data, const char* const* names,
                                                const int* sizes, juce::String panelTitle, bool fullWidth,
                                                bool callOutMode, juce::String panelBounds, bool numbered, bool frame)
    : SxLabelImageListSlider (name, popupParent, caption, SxImageListSource::fromTable (count, data, names, sizes), panelTitle,
                              fullWidth, callOutMode, panelBounds, numbered, frame, false, 0)
{
}

// Only the group form exposes the small layout.
SxLabelImageListSlider::SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                                juce::String group, juce::String panelTitle, bool fullWidth,
                                                bool callOutMode, juce::String panelBounds, bool numbered, bool frame,
                                                bool small)
    : SxLabelImageListSlider (name, popupParent, caption, SxImageListSource::fromGroup (group), panelTitle, fullWidth,
                              callOutMode, panelBounds, numbered, frame, small, 0)
{
}

SxLabelImageListSlider::~SxLabelImageListSlider()
{
    deleteAllChildren();
}

void SxLabelImageListSlider::setSelectedItemName (juce::String name)
{
    // The list is null when the caption was empty.
    if (mImageList != nullptr)
        mImageList->selectItemByName (name);
}

// The list refreshes first and the slider second; reselection comes last, so it acts on the list
// as it stands after its own update.
void SxLabelImageListSlider::update()
{
    if (mImageList != nullptr)
        mImageList->update();

    mSlider->refreshFromValuePointer();

    // mSelectedItemName is not owned. While it is null, no reselection happens.
    if (mSelectedItemName != nullptr)
        setSelectedItemName (*mSelectedItemName);
}

void SxLabelImageListSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    SxSlider::addListener (listener);
}

//==============================================================================
SxLabelDualImageListSlider::SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, const SxImageListSource& source1,
                                                        juce::String panelTitle1, const SxImageListSource& source2,
                                                        juce::String panelTitle2, bool fullWidth, int)
    : SxSlider (name, popupParent)
{
    // The slider right edge is W - 127, so for W = 400 the slider spans 5..273, ahead of the first
    // thumbnail at 285.
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelSliderLabel", caption);
    mLabel->setTopLeftPosition (0, 10);
    mSlider->setBounds (juce::String ("5, 20, left + parent.width - 10 - 60 - 60 - 2, top + 34"));

    // The two thumbnails are 50 wide with a 10-pixel gap: W - 115..W - 65 and W - 55..W - 5, or
    // 285..335 and 345..395 for W = 400.
    mImageList = addRowImageList (*this, new GenericImageList (fullWidth, false, wholeRowPanel, false), source1,
                                  panelTitle1, "parent.width - 50 - 65, 10, left + 50, top + 50");
    mSecondImageList = addRowImageList (*this, new GenericImageList (fullWidth, false, wholeRowPanel, false), source2,
                                        panelTitle2, "parent.width - 50 - 5, 10, left + 50, top + 50");
}

// Each list gets its own table source; the two sets of arrays are independent.
SxLabelDualImageListSlider::SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, int count1, const char* const* data1,
                                                        const char* const* names1, const int* sizes1,
                                                        juce::String panelTitle1, int count2, const char* const* data2,
                                                        const char* const* names2, const int* sizes2,
                                                        juce::String panelTitle2, bool fullWidth)
    : SxLabelDualImageListSlider (name, popupParent, caption, SxImageListSource::fromTable (count1, data1, names1, sizes1),
                                  panelTitle1, SxImageListSource::fromTable (count2, data2, names2, sizes2), panelTitle2,
                                  fullWidth, 0)
{
}

// Each list reads its own content group.
SxLabelDualImageListSlider::SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, juce::String group1,
                                                        juce::String panelTitle1, juce::String group2,
                                                        juce::String panelTitle2, bool fullWidth)
    : SxLabelDualImageListSlider (name, popupParent, caption, SxImageListSource::fromGroup (group1), panelTitle1,
                                  SxImageListSource::fromGroup (group2), panelTitle2, fullWidth, 0)
{
}

SxLabelDualImageListSlider::~SxLabelDualImageListSlider()
{
    deleteAllChildren();
}

// This row has no early return, so both lists always exist and these setters call them directly.
void SxLabelDualImageListSlider::setSelectedItemName (juce::String name)        { mImageList->selectItemByName (name); }
void SxLabelDualImageListSlider::setSecondSelectedItemName (juce::String name)  { mSecondImageList->selectItemByName (name); }
void SxLabelDualImageListSlider::colorPickerChanged (juce::Component*, uint32_t) {}

void SxLabelDualImageListSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    SxSlider::addListener (listener);
}

//==============================================================================
SxLabelMultiSelectionImageListSlider::SxLabelMultiSelectionImageListSlider (
        juce::String name, juce::Component* popupParent, juce::String caption, int count, const char* const* data,
        const char* const* names, const int* sizes, juce::String panelTitle, bool fullWidth, bool callOutMode,
        juce::String panelBounds, bool numbered, bool frame)
    : SxSlider (name, popupParent)
{
    // An empty caption leaves a bare slider, with mImageList null.
    if (caption.isEmpty())
        return;

    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelImageListSliderLabel", caption);
    mLabel->setTopLeftPosition (0, 5);

    // The list takes the row name through its constructor rather than through setName.
    auto* list = new MultiSelectionImageList (name, fullWidth, callOutMode, panelBounds);
    list->showNumberBadges = numbered;
    list->showSelectionFrame = frame;
    // Only a table source is offered here; a null data pointer still gets the empty-source reset
    // in addRowImageList.
    mImageList = addRowImageList (*this, list, SxImageListSource::fromTable (count, data, names, sizes), panelTitle,
                                  "parent.width - 50 - 1, 10, left + 50, top + 50");
    // The geometry matches SxLabelImageListSlider's normal form: slider 5..W - 55, thumbnail from
    // W - 51.
    mSlider->setBounds (juce::String ("5, 18, left + parent.width - 50 - 10, top + 34"));
}

SxLabelMultiSelectionImageListSlider::~SxLabelMultiSelectionImageListSlider()
{
    deleteAllChildren();
}

void SxLabelMultiSelectionImageListSlider::setSelectedItemName (juce::String name)
{
    if (mImageList != nullptr)
        mImageList->selectItemByName (name);
}

// Unlike SxLabelImageListSlider, this update has no reselection step.
void SxLabelMultiSelectionImageListSlider::update()
{
    if (mImageList != nullptr)
        mImageList->update();

    mSlider->refreshFromValuePointer();
}

void SxLabelMultiSelectionImageListSlider::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    SxSlider::addListener (listener);
}

//==============================================================================
SxLabelImageListSliderWithColorPickerInImageList::SxLabelImageListSliderWithColorPickerInImageList (
        juce::String name, juce::Component* popupParent, juce::String caption, juce::String pickerCaption,
        uint32_t* colorValuePointer, int count, const char* const* data, const char* const* names, const int* sizes,
        juce::String panelTitle, bool fullWidth, bool callOutMode, juce::String panelBounds)
    : SxSlider (name, popupParent)
{
    // An empty caption leaves a bare slider, with mImageList null.
    if (caption.isEmpty())
        return;

    // The right edge is W - 5, five pixels short of the parent, unlike the full-width rows.
    setBounds (juce::String ("0, 0, left + parent.width-5, top + 60"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelImageListSliderWithColorPickerInImageListLabel",
                                                        caption);
    mLabel->setTopLeftPosition (0, 5);

    // The colour binding goes to the list's constructor and the row keeps no copy. panelTitle goes
    // both to that constructor and to the shared setup.
    mImageList = addRowImageList (*this, new SxColorPickerImageList (panelTitle, pickerCaption, colorValuePointer,
                                                                     fullWidth, callOutMode, panelBounds),
                                  SxImageListSource::fromTable (count, data, names, sizes), panelTitle,
                                  "parent.width - 50 - 5, 10, left + 50, top + 50");
    // The slider runs to W - 60, that is 5 + W - 65, ending before the thumbnail at W - 55.
    mSlider->setBounds (juce::String ("5, 18, left + parent.width - 50 - 15, top + 34"));
}

SxLabelImageListSliderWithColorPickerInImageList::~SxLabelImageListSliderWithColorPickerInImageList()
{
    deleteAllChildren();
}

void SxLabelImageListSliderWithColorPickerInImageList::setAlphaEnabled (bool) {}

void SxLabelImageListSliderWithColorPickerInImageList::setSelectedItemName (juce::String name)
{
    if (mImageList != nullptr)
        mImageList->selectItemByName (name);
}

void SxLabelImageListSliderWithColorPickerInImageList::update()
{
    if (mImageList != nullptr)
        mImageList->update();

    mSlider->refreshFromValuePointer();
}

void SxLabelImageListSliderWithColorPickerInImageList::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    SxSlider::addListener (listener);
}

//==============================================================================
SxLabelImageListTwoSliders::SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, juce::String secondCaption,
                                                        const SxImageListSource& source, juce::String panelTitle,
                                                        bool fullWidth, int)
    : SxSlider (name, popupParent)
{
    // An empty caption skips everything, so mSecondSlider stays null as well; each method below
    // checks it.
    if (caption.isEmpty())
        return;

    setBounds (juce::String ("0, 0, left + parent.width - 5, top + 60"));
    mLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelImageListTwoSlidersLabel", caption);
    mLabel->setTopLeftPosition (0, 5);
    mSecondLabel = SxSliderRowParts::addCaption<juce::Label> (*this, "SxLabelImageListTwoSlidersLabelSecondary",
                                                              secondCaption);
    // The second caption starts at W/2 - 35, 5 down, and is 190 wide and 23 high. For W = 400 that
    // is 165..355, above the second slider.
    mSecondLabel->setBounds (juce::String ("(parent.width / 2) - 30 - 5, 5, left + 190, top + 23"));

    // The extra slider gets the row's name and popup parent.
    mSecondSlider = SxSliderRowParts::addExtraSlider (*this, name, popupParent);
    // The thumbnail sits at W - 51..W - 1, from 7 to 57 down.
    mImageList = addRowImageList (*this, new GenericImageList (fullWidth, false, wholeRowPanel, false), source,
                                  panelTitle, "parent.width - 50 - 1, 7, left + 50, top + 50");
    // The row is split in halves: the first slider runs 5..W/2 - 26 and the second W/2 - 26..W -
    // 52. For W = 400 they meet at 174 and end at 348, next to the thumbnail at 349.
    mSlider->setBounds (juce::String ("5, 22, left + (parent.width / 2) - 26 - 5, top + 30"));
    mSecondSlider->setBounds (juce::String ("(parent.width / 2) - 26, 22, left + (parent.width/2) - 26, top + 30"));
}

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, juce::String secondCaption, int count,
                                                        const char* const* data, const char* const* names,
                                                        const int* sizes, juce::String panelTitle, bool fullWidth)
    : SxLabelImageListTwoSliders (name, popupParent, caption, secondCaption,
                                  SxImageListSource::fromTable (count, data, names, sizes), panelTitle, fullWidth, 0)
{
}

SxLabelImageListTwoSliders::SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent,
                                                        juce::String caption, juce::String secondCaption,
                                                        juce::String group, juce::String panelTitle, bool fullWidth)
    : SxLabelImageListTwoSliders (name, popupParent, caption, secondCaption, SxImageListSource::fromGroup (group), panelTitle,
                                  fullWidth, 0)
{
}

SxLabelImageListTwoSliders::~SxLabelImageListTwoSliders()
{
    deleteAllChildren();
}

void SxLabelImageListTwoSliders::setControlEnabled (bool enabled)
{
    mSlider->setControlEnabled (enabled);

    // The second slider follows the first, but only when it was built.
    if (mSecondSlider != nullptr)
        mSecondSlider->setControlEnabled (enabled);
}

// Only the sliders refresh here; this row's list is not updated.
void SxLabelImageListTwoSliders::update()
{
    mSlider->refreshFromValuePointer();

    if (mSecondSlider != nullptr)
        mSecondSlider->refreshFromValuePointer();
}

void SxLabelImageListTwoSliders::setSelectedItemName (juce::String name)
{
    if (mImageList != nullptr)
        mImageList->selectItemByName (name);
}

void SxLabelImageListTwoSliders::setSecondValuePointer (float* value)
{
    // Ignored when the caption was empty and no second slider exists.
    if (mSecondSlider != nullptr)
        mSecondSlider->setValuePointer (value);
}

void SxLabelImageListTwoSliders::addListenerToAllSliders (juce::Slider::Listener* listener)
{
    // A null listener is dropped before either slider sees it.
    if (listener == nullptr)
        return;

    // Registers directly on each slider object, not through SxSlider::addListener as the other
    // rows do.
    mSlider->addListener (listener);

    if (mSecondSlider != nullptr)
        mSecondSlider->addListener (listener);
}
