/*
 * Builds panel rows that pair captions with image list faces: a single labelled list, a single
 * list whose panel also carries a colour row, and a dual row of two lists, whose variant gives its
 * second list a colour row. SxImageListSource carries either a content-archive group or an
 * embedded image table; each public constructor wraps its arguments with fromGroup or fromTable
 * and delegates to its class's shared constructor. That constructor makes the list, sets its flags
 * and passes it to setUpLabelledImageList, which applies the source, grid and title, rebuilds,
 * then places the face. The dual row takes a factory for its second list, which is how the colour
 * variant substitutes SxColorPickerImageList. Only that variant's update does any work, refreshing
 * its colour row.
 */
#include "SxLabelImageList.h"

#include "SxColorPickerImageList.h"
#include "SxLabelColorPicker.h"
#include "toolkit/base/SxSimpleComponents.h"

namespace
{
    const juce::Colour captionColour (250, 250, 250);

    /** The caption of the single rows: 12 px, right-justified, ending 15 px left of the face. */
    juce::Label* addRowCaption (juce::Component& row, const juce::String& text)
    {
        auto* label = new juce::Label ("SxLabelSliderLabel", text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, captionColour);
        row.addAndMakeVisible (label);
        // The right edge is at parent.width - 70 against the face at parent.width - 55; in the 60
        // px row the caption covers y 25 to 48 while the face covers 10 to 60.
        label->setBounds (juce::String ("parent.width - 50 - 20 - 150, (parent.height / 2) - 5, left + 150, top + 23"));
        label->setJustificationType (juce::Justification::right);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    SxLabel* addDualCaption (juce::Component& row, const juce::String& text, const char* bounds,
                             juce::Justification justification)
    {
        // This is an SxLabel rather than a plain juce::Label, since the dual row reads caption1's
        // text width.
        auto* label = new SxLabel ("SxLabelSliderLabel", text);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, captionColour);
        row.addAndMakeVisible (label);
        label->setBounds (juce::String (bounds));
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    // Placed 5 px in from the right and 10 px down, so the 50 x 50 face ends at the bottom of a 60
    // px row.
    const char* const singleListBounds = "parent.width - 50 - 5, 10, left + 50, top + 50";
}

//==============================================================================
SxImageListSource SxImageListSource::fromGroup (const juce::String& group)
{
    // imageData stays null, which is what sends applyTo down the group path.
    SxImageListSource s;
    s.contentGroup = group;
    return s;
}

SxImageListSource SxImageListSource::fromTable (int count, const char* const* data, const char* const* names,
                                                const int* sizes)
{
    SxImageListSource s;
    s.count = count;
    s.imageData = data;
    s.imageNames = names;
    s.imageSizes = sizes;
    return s;
}

void SxImageListSource::applyTo (GenericImageList& list) const
{
    // A null data table picks the group path even when count is set; the group goes in with an
    // empty second argument.
    if (imageData == nullptr)
    {
        list.setImageSource (contentGroup, {});
        return;
    }

    juce::StringArray names;

    // There is one entry per image, empty where the name array or its entry is null, so names
    // stays index-aligned with the data: count 3 with entry 1 null yields the first name, an empty
    // string, then the third.
    for (int i = 0; i < count; ++i)
        names.add (imageNames != nullptr && imageNames[i] != nullptr ? juce::String (imageNames[i]) : juce::String());

    // The data and sizes tables go to the list as the caller's pointers; neither the source nor
    // the row copies them.
    list.setEmbeddedSource (imageData, imageSizes, count, names);
}

void setUpLabelledImageList (GenericImageList& list, const SxImageListSource& source, const juce::String& panelTitle,
                             const juce::String& bounds)
{
    // The source goes in first and rebuild follows every grid, face and title setting; bounds are
    // applied last, once the list is built.
    source.applyTo (list);
    list.columns = 3;
    list.itemSize = 65;
    list.hasFace = true;
    list.title = panelTitle;
    // The face size is fixed before rebuild; the bounds strings used in this file keep it 50 x 50.
    list.setSize (50, 50);
    list.rebuild();
    list.setBounds (bounds);
}

//==============================================================================
SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& text, const SxImageListSource& source,
                                    const juce::String& panelTitle, bool fullWidth, bool callOutMode,
                                    const juce::String& panelBounds, bool numbered, bool frame, int)
    : SxComponent ({})
{
    // Full parent width by 60 px: the face's 10 px offset plus its 50 px height.
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
    caption = addRowCaption (*this, text);

    imageList = new GenericImageList (fullWidth, callOutMode, panelBounds, false);
    // The row itself stays unnamed; the given name goes to the inner list.
    imageList->setName (name);
    addAndMakeVisible (imageList);
    // The badge and frame flags are set before setUpLabelledImageList, whose rebuild comes last.
    imageList->showNumberBadges = numbered;
    imageList->showSelectionFrame = frame;
    setUpLabelledImageList (*imageList, source, panelTitle, singleListBounds);
}

// Both public forms wrap their arguments and delegate; the trailing 0 only fills the private
// constructor's unnamed int.
SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& text, const juce::String& group,
                                    const juce::String& panelTitle, bool fullWidth, bool callOutMode,
                                    const juce::String& panelBounds, bool numbered, bool frame)
    : SxLabelImageList (name, text, SxImageListSource::fromGroup (group), panelTitle, fullWidth, callOutMode, panelBounds,
                        numbered, frame, 0)
{
}

SxLabelImageList::SxLabelImageList (const juce::String& name, const juce::String& text, int count,
                                    const char* const* data, const char* const* names, const int* sizes,
                                    const juce::String& panelTitle, bool fullWidth, bool callOutMode,
                                    const juce::String& panelBounds, bool numbered, bool frame)
    : SxLabelImageList (name, text, SxImageListSource::fromTable (count, data, names, sizes), panelTitle, fullWidth, callOutMode,
                        panelBounds, numbered, frame, 0)
{
}

// Both selectors forward as is; the inner list's rules decide out-of-range indices and unknown
// names.
void SxLabelImageList::setSelectedIndex (int index)                    { imageList->selectItem (index); }
void SxLabelImageList::setSelectedItemName (const juce::String& name)  { imageList->selectItemByName (name); }
void SxLabelImageList::update()                                        {}

//==============================================================================
SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList (
        const juce::String& text, const juce::String& pickerCaption, uint32_t* colour,
        const SxImageListSource& source, const juce::String& panelTitle, bool fullWidth, bool callOutMode,
        const juce::String& panelBounds)
    : SxComponent ({})
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));
    caption = addRowCaption (*this, text);

    // The colour pointer passes straight to SxColorPickerImageList; this row keeps no copy.
    imageList = new SxColorPickerImageList (panelTitle, pickerCaption, colour, fullWidth, callOutMode, panelBounds);
    addAndMakeVisible (imageList);
    // The list gets an empty embedded table (no data, no sizes, zero count) before
    // setUpLabelledImageList applies the requested source.
    imageList->setEmbeddedSource (nullptr, nullptr, 0, {});
    setUpLabelledImageList (*imageList, source, panelTitle, singleListBounds);
}

// The leading name is unnamed and dropped, so, unlike in SxLabelImageList, this inner list is
// never named.
SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList (
        const juce::String&, const juce::String& text, const juce::String& pickerCaption, uint32_t* colour,
        const juce::String& group, const juce::String& panelTitle, bool fullWidth, bool callOutMode,
        const juce::String& panelBounds)
    : SxLabelImageListWithColorPickerInImageList (text, pickerCaption, colour, SxImageListSource::fromGroup (group), panelTitle,
                                                  fullWidth, callOutMode, panelBounds)
{
}

SxLabelImageListWithColorPickerInImageList::SxLabelImageListWithColorPickerInImageList (
        const juce::String&, const juce::String& text, const juce::String& pickerCaption, uint32_t* colour,
        int count, const char* const* data, const char* const* names, const int* sizes,
        const juce::String& panelTitle, bool fullWidth, bool callOutMode, const juce::String& panelBounds)
    : SxLabelImageListWithColorPickerInImageList (text, pickerCaption, colour,
                                                  SxImageListSource::fromTable (count, data, names, sizes), panelTitle, fullWidth,
                                                  callOutMode, panelBounds)
{
}

void SxLabelImageListWithColorPickerInImageList::setAlphaEnabled (bool enabled)
{
    // Without a colour row nothing changes; otherwise the setting reaches that row's chip, not the
    // row.
    if (auto* row = imageList->getPicker())
        row->getPicker()->setAlphaEnabled (enabled);
}

void SxLabelImageListWithColorPickerInImageList::setSelectedIndex (int index)     { imageList->selectItem (index); }

void SxLabelImageListWithColorPickerInImageList::setSelectedItemName (const juce::String& name)
{
    imageList->selectItemByName (name);
}

void SxLabelImageListWithColorPickerInImageList::update() {}

//==============================================================================
SxLabelDualImageList::SxLabelDualImageList (const juce::String& name, const juce::String& text1,
                                            const SxImageListSource& source1, const juce::String& title1,
                                            const juce::String& text2, const SxImageListSource& source2,
                                            const juce::String& title2, bool fullWidth, bool callOutMode,
                                            const juce::String& panelBounds,
                                            const std::function<GenericImageList*()>& makeSecond,
                                            const char* secondBounds)
    : SxComponent ({})
{
    setBounds (juce::String ("0, 0, left + parent.width, top + 60"));

    // Caption 1 starts 2 px in, left-justified and 190 px wide, at the same y as the single-row
    // caption.
    caption1 = addDualCaption (*this, text1, "2, (parent.height / 2) - 5, left + 190, top + 23",
                               juce::Justification::left);
    // Read right after the caption is made, this places the first list: a text width of 80 puts
    // that face at x 100.
    const int textWidth = caption1->getTextWidth();

    list1 = new GenericImageList (fullWidth, callOutMode, panelBounds, false);
    list1->setName (name);
    addAndMakeVisible (list1);
    setUpLabelledImageList (*list1, source1, title1, juce::String (textWidth) + " + 20, 10, left + 50, top + 50");

    // Caption 2 spans parent.width - 130 to parent.width - 62, right-justified, ending 11 px
    // before a face at parent.width - 51 and 7 px before one at parent.width - 55.
    caption2 = addDualCaption (*this, text2, "parent.width - 50 - 80, (parent.height / 2) - 5, left + 68, top + 23",
                               juce::Justification::right);

    // The factory runs once here; only list1 receives the row's name.
    list2 = makeSecond();
    addAndMakeVisible (list2);
    setUpLabelledImageList (*list2, source2, title2, secondBounds);
}

// [=] copies fullWidth, callOutMode and panelBounds into the factory, which the delegated
// constructor calls before this one finishes.
SxLabelDualImageList::SxLabelDualImageList (const juce::String& name, const juce::String& text1,
                                            const juce::String& group1, const juce::String& title1,
                                            const juce::String& text2, const juce::String& group2,
                                            const juce::String& title2, bool fullWidth, bool callOutMode,
                                            const juce::String& panelBounds)
    : SxLabelDualImageList (name, text1, SxImageListSource::fromGroup (group1), title1, text2, SxImageListSource::fromGroup (group2), title2, fullWidth, callOutMode, panelBounds,
                            [=] { return new GenericImageList (fullWidth, callOutMode, panelBounds, false); },
                            "parent.width - 50 - 1, 10, left + 50, top + 50")
{
}

SxLabelDualImageList::SxLabelDualImageList (const juce::String& name, const juce::String& text1, int count1,
                                            const char* const* data1, const char* const* names1, const int* sizes1,
                                            const juce::String& title1, const juce::String& text2, int count2,
                                            const char* const* data2, const char* const* names2, const int* sizes2,
                                            const juce::String& title2, bool fullWidth, bool callOutMode,
                                            const juce::String& panelBounds)
    : SxLabelDualImageList (name, text1, SxImageListSource::fromTable (count1, data1, names1, sizes1), title1, text2,
                            SxImageListSource::fromTable (count2, data2, names2, sizes2), title2, fullWidth, callOutMode, panelBounds,
                            [=] { return new GenericImageList (fullWidth, callOutMode, panelBounds, false); },
                            "parent.width - 50 - 1, 10, left + 50, top + 50")
{
}

// The first setter reaches list1 only; list2 has its own.
void SxLabelDualImageList::setSelectedItemName (const juce::String& name)        { list1->selectItemByName (name); }
void SxLabelDualImageList::setSecondSelectedItemName (const juce::String& name)  { list2->selectItemByName (name); }
void SxLabelDualImageList::update() {}

//==============================================================================
namespace
{
    std::function<GenericImageList*()> pickerListMaker (const juce::String& title, const juce::String& pickerCaption,
                                                        uint32_t* colour, bool fullWidth, bool callOutMode,
                                                        const juce::String& panelBounds)
    {
        // The lambda holds copies of the strings and flags and of the colour pointer, so each list
        // it makes is bound to the same owner colour.
        return [=] { return new SxColorPickerImageList (title, pickerCaption, colour, fullWidth, callOutMode, panelBounds); };
    }

    // 5 px in from the right, which is 4 px further left than the plain dual row's second face at
    // 1 px.
    const char* const pickerListBounds = "parent.width - 50 - 5, 10, left + 50, top + 50";
}

// This differs from the plain dual row only in the factory and bounds given for the second list.
SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker (
        const juce::String& name, const juce::String& text1, const juce::String& group1, const juce::String& title1,
        const juce::String& text2, const juce::String& group2, const juce::String& title2,
        const juce::String& pickerCaption, uint32_t* colour, bool fullWidth, bool callOutMode,
        const juce::String& panelBounds)
    : SxLabelDualImageList (name, text1, SxImageListSource::fromGroup (group1), title1, text2, SxImageListSource::fromGroup (group2), title2, fullWidth, callOutMode, panelBounds,
                            pickerListMaker (title2, pickerCaption, colour, fullWidth, callOutMode, panelBounds),
                            pickerListBounds)
{
}

SxMobileLabelDualImageListColorPicker::SxMobileLabelDualImageListColorPicker (
        const juce::String& name, const juce::String& text1, int count1, const char* const* data1,
        const char* const* names1, const int* sizes1, const juce::String& title1, const juce::String& text2,
        int count2, const char* const* data2, const char* const* names2, const int* sizes2,
        const juce::String& title2, const juce::String& pickerCaption, uint32_t* colour, bool fullWidth,
        bool callOutMode, const juce::String& panelBounds)
    : SxLabelDualImageList (name, text1, SxImageListSource::fromTable (count1, data1, names1, sizes1), title1, text2,
                            SxImageListSource::fromTable (count2, data2, names2, sizes2), title2, fullWidth, callOutMode, panelBounds,
                            pickerListMaker (title2, pickerCaption, colour, fullWidth, callOutMode, panelBounds),
                            pickerListBounds)
{
}

void SxMobileLabelDualImageListColorPicker::update()
{
    // In both constructors here list2 comes from pickerListMaker, so the cast succeeds; a list
    // without a colour row leaves nothing to do.
    if (auto* list = dynamic_cast<SxColorPickerImageList*> (list2))
        if (auto* row = list->getPicker())
            row->update();
}
