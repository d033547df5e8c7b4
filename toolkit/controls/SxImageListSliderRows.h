/*
 * Declares six slider rows, each built on SxSlider and pairing a slider with one or two image-list
 * thumbnails, plus in some a colour chip, a colour-picker list or a second slider. A class that
 * offers both table and content-group constructors forwards both to a private constructor taking
 * an SxImageListSource and an unused int, which holds the layout. Child parts are raw pointers
 * owned as children and freed by deleteAllChildren in each destructor. The public
 * mControlChangedCallback fields start null, and update pulls bound values into the controls.
 */
#pragma once

#include "SxColorPicker.h"
#include "SxLabelImageList.h"
#include "SxSlider.h"

// Only pointers to these two types appear in this header.
class MultiSelectionImageList;
class SxColorPickerImageList;

//==============================================================================
/**
    Slider rows with an image-list thumbnail (a 50 x 50 face at the right that opens
    the sliding panel of images), in the manner of the labelled image lists.

    The rows whose caption decides whether they are built stay bare sliders with an
    empty caption; every operation of such a row leaves the missing parts alone.
*/

/** A captioned slider, a colour chip and a thumbnail list; 60 high. A chip change
    writes the bound packed colour, tells mControlChangedCallback with the chip as
    sender, then updates the row. */
class SxColorChipImageListSlider  : public SxSlider,
                                   public SxColorPickerCallback
{
public:
    // The count and the three arrays go unchanged to SxImageListSource::fromTable.
    SxColorChipImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                uint32_t* colorValuePointer, int count, const char* const* imageData,
                                const char* const* imageNames, const int* imageSizes, juce::String panelTitle,
                                bool dialogForm);
    // Same layout as the table form; the list reads the named content group.
    SxColorChipImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                uint32_t* colorValuePointer, juce::String contentGroup, juce::String panelTitle,
                                bool dialogForm);
    // Deletes every child, including the label, chip and list this row created.
    ~SxColorChipImageListSlider() override;

    // Calls the list with no null check, because this row always builds one.
    virtual void setSelectedItemName (juce::String name);
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    void update() override;
    // Null is ignored, so a binding can be replaced but not removed.
    void setColorValuePointer (uint32_t* colorValuePointer);
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    GenericImageList* getImageList() const noexcept        { return mImageList; }

    // Created in the constructor and owned as a child of the row.
    SxColorPicker* mColorPicker = nullptr;
    // Not default-initialised; the constructor always sets it from its argument, which may be null
    // in release builds.
    uint32_t* mColorValuePointer;
    // Left null by the constructor and handed to the chip-change helper.
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    // The unnamed int only separates this overload from the public ones; callers pass 0.
    SxColorChipImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                uint32_t* colorValuePointer, const SxImageListSource& source,
                                juce::String panelTitle, bool dialogForm, int);

    juce::Label* mLabel = nullptr;
    // Owned as a child and freed by deleteAllChildren.
    GenericImageList* mImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxColorChipImageListSlider)
};

//==============================================================================
/** A captioned slider and a thumbnail list named after the row; 60 high, or in the
    small form 50 high, 3 down, with a 95-pixel caption. When mSelectedItemName is
    set, every update selects that image again. */
class SxLabelImageListSlider  : public SxSlider
{
public:
    // The table form always uses the 60-high layout.
    SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption, int count,
                            const char* const* imageData, const char* const* imageNames, const int* imageSizes,
                            juce::String panelTitle, bool fullWidth, bool callOutMode, juce::String panelBounds,
                            bool numberedThumbnails, bool selectionFrame);
    // Only this form can choose the small layout.
    SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                            juce::String contentGroup, juce::String panelTitle, bool fullWidth, bool callOutMode,
                            juce::String panelBounds, bool numberedThumbnails, bool selectionFrame, bool small);
    ~SxLabelImageListSlider() override;

    // Does nothing on a caption-less row, where the list is null.
    virtual void setSelectedItemName (juce::String name);
    // Runs the list update, then the slider refresh, then the reselection.
    void update() override;
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    // Null when the caption was empty.
    GenericImageList* getImageList() const noexcept        { return mImageList; }
    // Null when the caption was empty.
    juce::Label* getLabel() const noexcept                  { return mLabel; }

    /** Selected again at every update when set (not owned). */
    juce::String* mSelectedItemName = nullptr;
    // Left null by every constructor.
    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    // The unnamed int only separates this overload from the public ones; callers pass 0.
    SxLabelImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                            const SxImageListSource& source, juce::String panelTitle, bool fullWidth,
                            bool callOutMode, juce::String panelBounds, bool numberedThumbnails,
                            bool selectionFrame, bool small, int);

    juce::Label* mLabel = nullptr;
    GenericImageList* mImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListSlider)
};

//==============================================================================
/** A captioned slider and two thumbnail lists side by side at the right; 60 high. */
class SxLabelDualImageListSlider  : public SxSlider,
                                   public SxColorPickerCallback
{
public:
    // Each list takes its own count and arrays through fromTable.
    SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                int count1, const char* const* imageData1, const char* const* imageNames1,
                                const int* imageSizes1, juce::String panelTitle1,
                                int count2, const char* const* imageData2, const char* const* imageNames2,
                                const int* imageSizes2, juce::String panelTitle2, bool fullWidth);
    // Each list reads its own content group.
    SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                juce::String contentGroup1, juce::String panelTitle1,
                                juce::String contentGroup2, juce::String panelTitle2, bool fullWidth);
    ~SxLabelDualImageListSlider() override;

    // Both lists are always built, so this and the next setter call them directly.
    virtual void setSelectedItemName (juce::String name);
    virtual void setSecondSelectedItemName (juce::String name);

    /** Does nothing: the row has no chip. */
    void colorPickerChanged (juce::Component* sender, uint32_t packedColor) override;
    // Registers on the inherited slider only.
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    // Never null after construction, since this row has no early return.
    GenericImageList* getFirstList() const noexcept         { return mImageList; }
    GenericImageList* getSecondList() const noexcept        { return mSecondImageList; }

    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    // The unnamed int only separates this overload from the public ones; callers pass 0.
    SxLabelDualImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                const SxImageListSource& source1, juce::String panelTitle1,
                                const SxImageListSource& source2, juce::String panelTitle2, bool fullWidth, int);

    juce::Label* mLabel = nullptr;
    GenericImageList* mImageList = nullptr;
    GenericImageList* mSecondImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelDualImageListSlider)
};

//==============================================================================
/** As SxLabelImageListSlider's normal form, with a list whose thumbnails toggle. */
class SxLabelMultiSelectionImageListSlider  : public SxSlider
{
public:
    // Table form only: there is no content-group constructor and no small layout.
    SxLabelMultiSelectionImageListSlider (juce::String name, juce::Component* popupParent, juce::String caption,
                                          int count, const char* const* imageData, const char* const* imageNames,
                                          const int* imageSizes, juce::String panelTitle, bool fullWidth,
                                          bool callOutMode, juce::String panelBounds, bool numberedThumbnails,
                                          bool selectionFrame);
    ~SxLabelMultiSelectionImageListSlider() override;

    // Forwards to the list's selectItemByName, and does nothing when the caption was empty.
    virtual void setSelectedItemName (juce::String name);
    // Refreshes the list and then the slider, with no reselection step.
    void update() override;
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    // Null when the caption was empty.
    MultiSelectionImageList* getImageList() const noexcept  { return mImageList; }

    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    MultiSelectionImageList* mImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelMultiSelectionImageListSlider)
};

//==============================================================================
/** A captioned slider and a thumbnail list whose panel also holds a colour row bound
    to a packed colour of the owner (which must outlive the row). */
class SxLabelImageListSliderWithColorPickerInImageList  : public SxSlider
{
public:
    // colorValuePointer goes to the list's constructor, and the row keeps no copy.
    SxLabelImageListSliderWithColorPickerInImageList (juce::String name, juce::Component* popupParent,
                                                      juce::String caption, juce::String pickerCaption,
                                                      uint32_t* colorValuePointer, int count,
                                                      const char* const* imageData, const char* const* imageNames,
                                                      const int* imageSizes, juce::String panelTitle, bool fullWidth,
                                                      bool callOutMode, juce::String panelBounds);
    ~SxLabelImageListSliderWithColorPickerInImageList() override;

    /** Does nothing. */
    virtual void setAlphaEnabled (bool enabled);
    // Does nothing when the caption was empty.
    virtual void setSelectedItemName (juce::String name);
    void update() override;
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    // Null when the caption was empty.
    SxColorPickerImageList* getImageList() const noexcept   { return mImageList; }

    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    juce::Label* mLabel = nullptr;
    SxColorPickerImageList* mImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListSliderWithColorPickerInImageList)
};

//==============================================================================
/** Two captioned sliders and a thumbnail list; 60 high. */
class SxLabelImageListTwoSliders  : public SxSlider
{
public:
    SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent, juce::String caption,
                                juce::String secondCaption, int count, const char* const* imageData,
                                const char* const* imageNames, const int* imageSizes, juce::String panelTitle,
                                bool fullWidth);
    // Content-group form with the same layout as the table form.
    SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent, juce::String caption,
                                juce::String secondCaption, juce::String contentGroup, juce::String panelTitle,
                                bool fullWidth);
    ~SxLabelImageListTwoSliders() override;

    /** Both sliders. */
    void setControlEnabled (bool enabled) override;
    // Refreshes both sliders, where built, but not the list.
    void update() override;
    virtual void setSelectedItemName (juce::String name);
    // No effect when the second slider was not built.
    void setSecondValuePointer (float* value);
    // Null listeners are ignored; otherwise both sliders receive the listener.
    void addListenerToAllSliders (juce::Slider::Listener* listener);

    GenericImageList* getImageList() const noexcept        { return mImageList; }
    // Null when the caption was empty.
    SxSliderBase* getSecondSlider() const noexcept          { return mSecondSlider; }

    SxControlChangedCallback* mControlChangedCallback = nullptr;

private:
    // The unnamed int only separates this overload from the public ones; callers pass 0.
    SxLabelImageListTwoSliders (juce::String name, juce::Component* popupParent, juce::String caption,
                                juce::String secondCaption, const SxImageListSource& source,
                                juce::String panelTitle, bool fullWidth, int);

    juce::Label* mLabel = nullptr;
    juce::Label* mSecondLabel = nullptr;
    // Created by SxSliderRowParts::addExtraSlider; null on the empty-caption path.
    SxSliderBase* mSecondSlider = nullptr;
    GenericImageList* mImageList = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxLabelImageListTwoSliders)
};
