#pragma once

#include "GenericImageList.h"

#include <functional>

class SxColorPickerImageList;
class SxLabel;

//==============================================================================
/** Where a labelled row's list reads its thumbnails: a content-archive group, or an
    embedded table of count images (data, names and byte sizes; not owned). */
struct SxImageListSource
{
    juce::String contentGroup;
    int count = 0;
    const char* const* imageData = nullptr;
    const char* const* imageNames = nullptr;
    const int* imageSizes = nullptr;

    /** Gives the list this source (setImageSource or setEmbeddedSource). */
    void applyTo (GenericImageList& list) const;

    static SxImageListSource fromGroup (const juce::String& group);
    static SxImageListSource fromTable (int count, const char* const* data, const char* const* names, const int* sizes);
};

/** The settings every labelled row gives its list: the source, three columns of 65,
    a face, the panel title; then the 50 x 50 face is built and placed by bounds. */
void setUpLabelledImageList (GenericImageList& list, const SxImageListSource& source, const juce::String& panelTitle,
                             const juce::String& bounds);

//==============================================================================
/**
    One 60-pixel panel row: a caption and, 5 pixels from the right edge, a 50 x 50
    image list face that opens the sliding panel of thumbnails.

    The list reads its thumbnails from a content-archive group or from an embedded
    image table (data, names and sizes not owned; they must outlive the row). The
    owner talks to the inner list directly for the rest: its callback, the face's
    tooltip, the no-selection form. update re-selects nothing; owners re-select by
    name themselves.
*/
class SxLabelImageList  : public SxComponent
{
public:
    /** Content-group form. */
    SxLabelImageList (const juce::String& name, const juce::String& caption, const juce::String& contentGroup,
                      const juce::String& panelTitle, bool fullWidth, bool callOutMode, const juce::String& panelBounds,
                      bool numberedThumbnails, bool selectionFrame);

    /** Embedded-data form: count images, their data, names and byte sizes. */
    SxLabelImageList (const juce::String& name, const juce::String& caption, int count,
                      const char* const* imageData, const char* const* imageNames, const int* imageSizes,
                      const juce::String& panelTitle, bool fullWidth, bool callOutMode, const juce::String& panelBounds,
                      bool numberedThumbnails, bool selectionFrame);

    /** selectItem on the inner list. */
    virtual void setSelectedIndex (int index);

    /** selectItemByName on the inner list (its rule for names it does not hold). */
    virtual void setSelectedItemName (const juce::String& name);

    /** Does nothing. */
    void update() override;

    GenericImageList* getImageList() const noexcept     { return imageList; }
    juce::Label* getCaption() const noexcept            { return caption; }

private:
    SxLabelImageList (const juce::String& name, const juce::String& caption, const SxImageListSource& source,
                      const juce::String& panelTitle, bool fullWidth, bool callOutMode, const juce::String& panelBounds,
                      bool numberedThumbnails, bool selectionFrame, int);

    juce::Label* caption = nullptr;
    GenericImageList* imageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageList)
};

//==============================================================================
/**
    A labelled image list whose panel also holds a colour row bound to a packed
    colour of the owner (the border choice with its background colour). The colour
    must outlive the row.
*/
class SxLabelImageListWithColorPickerInImageList  : public SxComponent
{
public:
    /** Content-group form; the name is not used. */
    SxLabelImageListWithColorPickerInImageList (const juce::String& name, const juce::String& caption,
                                                const juce::String& pickerCaption, uint32_t* colour,
                                                const juce::String& contentGroup, const juce::String& panelTitle,
                                                bool fullWidth, bool callOutMode, const juce::String& panelBounds);

    /** Embedded-data form. */
    SxLabelImageListWithColorPickerInImageList (const juce::String& name, const juce::String& caption,
                                                const juce::String& pickerCaption, uint32_t* colour, int count,
                                                const char* const* imageData, const char* const* imageNames,
                                                const int* imageSizes, const juce::String& panelTitle,
                                                bool fullWidth, bool callOutMode, const juce::String& panelBounds);

    /** Whether the colour row's chip reports alpha. */
    virtual void setAlphaEnabled (bool enabled);
    virtual void setSelectedIndex (int index);
    virtual void setSelectedItemName (const juce::String& name);

    /** Does nothing. */
    void update() override;

    SxColorPickerImageList* getImageList() const noexcept   { return imageList; }
    juce::Label* getCaption() const noexcept                { return caption; }

private:
    SxLabelImageListWithColorPickerInImageList (const juce::String& caption, const juce::String& pickerCaption,
                                                uint32_t* colour, const SxImageListSource& source,
                                                const juce::String& panelTitle, bool fullWidth, bool callOutMode,
                                                const juce::String& panelBounds);

    juce::Label* caption = nullptr;
    SxColorPickerImageList* imageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListWithColorPickerInImageList)
};

//==============================================================================
/** Two captioned image lists in one row: the first after its caption, the second at
    the right edge. */
class SxLabelDualImageList  : public SxComponent
{
public:
    SxLabelDualImageList (const juce::String& name, const juce::String& caption1, const juce::String& contentGroup1,
                          const juce::String& panelTitle1, const juce::String& caption2,
                          const juce::String& contentGroup2, const juce::String& panelTitle2, bool fullWidth,
                          bool callOutMode, const juce::String& panelBounds);

    SxLabelDualImageList (const juce::String& name, const juce::String& caption1, int count1,
                          const char* const* imageData1, const char* const* imageNames1, const int* imageSizes1,
                          const juce::String& panelTitle1, const juce::String& caption2, int count2,
                          const char* const* imageData2, const char* const* imageNames2, const int* imageSizes2,
                          const juce::String& panelTitle2, bool fullWidth, bool callOutMode,
                          const juce::String& panelBounds);

    virtual void setSelectedItemName (const juce::String& name);
    virtual void setSecondSelectedItemName (const juce::String& name);

    /** Does nothing. */
    void update() override;

    GenericImageList* getFirstList() const noexcept     { return list1; }
    GenericImageList* getSecondList() const noexcept    { return list2; }

protected:
    /** Builds the row; makeSecond makes the second list, placed at secondBounds. */
    SxLabelDualImageList (const juce::String& name, const juce::String& caption1, const SxImageListSource& source1,
                          const juce::String& panelTitle1, const juce::String& caption2,
                          const SxImageListSource& source2, const juce::String& panelTitle2,
                          bool fullWidth, bool callOutMode, const juce::String& panelBounds,
                          const std::function<GenericImageList*()>& makeSecond, const char* secondBounds);

    SxLabel* caption1 = nullptr;
    SxLabel* caption2 = nullptr;
    GenericImageList* list1 = nullptr;
    GenericImageList* list2 = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelDualImageList)
};

//==============================================================================
/** A dual row whose second list's panel also holds a colour row bound to a packed
    colour of the owner. */
class SxMobileLabelDualImageListColorPicker  : public SxLabelDualImageList
{
public:
    SxMobileLabelDualImageListColorPicker (const juce::String& name, const juce::String& caption1,
                                           const juce::String& contentGroup1, const juce::String& panelTitle1,
                                           const juce::String& caption2, const juce::String& contentGroup2,
                                           const juce::String& panelTitle2, const juce::String& pickerCaption,
                                           uint32_t* colour, bool fullWidth, bool callOutMode,
                                           const juce::String& panelBounds);

    SxMobileLabelDualImageListColorPicker (const juce::String& name, const juce::String& caption1, int count1,
                                           const char* const* imageData1, const char* const* imageNames1,
                                           const int* imageSizes1, const juce::String& panelTitle1,
                                           const juce::String& caption2, int count2,
                                           const char* const* imageData2, const char* const* imageNames2,
                                           const int* imageSizes2, const juce::String& panelTitle2,
                                           const juce::String& pickerCaption, uint32_t* colour, bool fullWidth,
                                           bool callOutMode, const juce::String& panelBounds);

    /** The colour row in the second list's panel re-reads its colour. */
    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxMobileLabelDualImageListColorPicker)
};
