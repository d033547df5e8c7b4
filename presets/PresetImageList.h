#pragma once

#include "PresetPictures.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <vector>

class PresetImageList;
class PresetImageListButton;
class SxCallOutBox;
class SxImageComponent;
class SxImageRgbaBytes;

//==============================================================================
/** Told of what happens in a PresetImageList. Both operations are empty by default. */
class PresetImageListCallback
{
public:
    /** A thumbnail was clicked. */
    virtual void presetImageClicked (const juce::File& presetFile)            { juce::ignoreUnused (presetFile); }

    /** A preset file was deleted from the list. */
    virtual void presetImageListChanged (const juce::File& deletedPresetFile) { juce::ignoreUnused (deletedPresetFile); }

protected:
    ~PresetImageListCallback() = default;
};

//==============================================================================
/** A rendered thumbnail of a preset file, kept across rebuilds of the list. */
class PresetRenderedCacheImage
{
public:
    PresetRenderedCacheImage (const juce::Image& image, const juce::File& presetFile);
    virtual ~PresetRenderedCacheImage() = default;

    juce::Image image;
    juce::File presetFile;
};

//==============================================================================
/** The larger picture of a preset shown in a call-out while the pointer rests on its
    thumbnail: the picture over a dark ground with the preset's name above. */
class PresetImageButtonHoverOverComponent  : public SxColorComponent
{
public:
    PresetImageButtonHoverOverComponent (const juce::String& name, PresetImageListButton* button);

    PresetImageListButton* getButton() const noexcept      { return button; }

    /** The side of the preview. */
    static constexpr int previewSize = 300;

private:
    PresetImageListButton* button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageButtonHoverOverComponent)
};

//==============================================================================
/**
    One preset thumbnail: its picture covers the button; a release after a long press
    or a drag produces no click; resting on it opens a hover preview (one at a time in
    the whole process, closed when the pointer leaves, after 10 s or when another
    thumbnail is entered). Dropped files are refused.
*/
class PresetImageListButton  : public SxScaleToFillImageButton,
                               public juce::MultiTimer
{
public:
    explicit PresetImageListButton (const juce::String& name);
    ~PresetImageListButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    /** Closes the open hover preview of whichever thumbnail opened it. */
    static void closeHoverPreview();

    /** The open hover call-out, or null. */
    static SxCallOutBox* getOpenHoverCallOut() noexcept;

    PresetImageList* owner = nullptr;
    juce::Label* nameLabel = nullptr;
    juce::File presetFile;

    /** Timer 1: closes the hover preview 10 s after it opened. */
    enum { hoverTimerId = 1, hoverTimeoutMs = 10000 };

private:
    std::unique_ptr<PresetImageButtonHoverOverComponent> hoverComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListButton)
};

//==============================================================================
/**
    The strip of preset thumbnails in the style browser.

    It lists the preset files ("*.pre*") of the active style's preset folder in natural
    name order with the user's favourites first, shows each preset's preview picture
    (the ".jpg" of the same name, else the picture inside the preset container) with
    its name, and reports a click to its owner. A 1000 ms press, or the browser's remove
    button, switches into edit mode, where each thumbnail carries a delete mark and a
    favourite star; edit mode holds the main component's modal overlay.

    Strip mode (one scrolling row with names) is what the browser builds; grid mode
    lays thumbnails out in rows without names. Decoded pictures are kept between
    rebuilds by path, size and modification time; rendered previews handed in with
    setRenderedPreview replace them until clear().

    Message thread only.
*/
class PresetImageList  : public juce::Component,
                         public juce::Button::Listener,
                         public juce::MultiTimer
{
public:
    PresetImageList (const juce::String& initialFolderName, bool gridMode);
    ~PresetImageList() override;

    //==============================================================================
    virtual juce::Array<juce::File> listPresetFiles (const juce::String& subFolder);
    virtual juce::Array<juce::File> listPresetPreviews (const juce::String& subFolder);
    virtual juce::Array<juce::File> listLayerPresetFiles (const juce::String& subFolder);
    virtual juce::Array<juce::File> listLayerPresetPreviews (const juce::String& subFolder);

    /** The effect presets, followed in layer mode by the layer presets, in natural
        name order. */
    virtual juce::Array<juce::File> listAllPresetFiles();

    /** Keeps a rendered thumbnail (a premultiplied copy; the caller keeps the image)
        and shows it on the thumbnails of that file. */
    virtual void setRenderedPreview (const juce::File& presetFile, SxImageRgbaBytes* image);

    /** Switches edit mode on or off; nothing without thumbnails. */
    virtual void toggleEditMode();

    /** Rebuilds every thumbnail from the folders. */
    virtual void reload();

    /** Builds the thumbnail of presetFiles[index] at (x, y) in the inner component. */
    virtual void addPresetThumbnail (int index, int x, int y);

    /** <data>/<app>/EffectPresets/[folderName/][subFolder/], as a path ending in a
        separator (no folder name in layer mode). */
    virtual juce::String getPresetFolder (const juce::String& subFolder);

    /** <data>/<app>/Layer_Presets/[subFolder/]. */
    virtual juce::String getLayerPresetFolder (const juce::String& subFolder);

    /** The order reload and listAllPresetFiles give the preset files: natural name
        order (a variant may keep groups of files apart). */
    virtual void sortPresetFiles (juce::Array<juce::File>& files);

    //==============================================================================
    bool isEditModeOn() const;

    /** Leaves edit mode, drops every rendered preview and fades the selection frame out. */
    void clear();

    bool isSelectionFrameVisible() const;
    void hideSelectionFrame();

    /** Whether the file has the ".prel" extension or is one of the listed layer presets. */
    bool isLayerPresetFile (const juce::File& file) const;

    /** Writes the favourites to "presetFavString" and saves the settings at once. */
    void saveFavourites();

    //==============================================================================
    /** The favourite names a stored "presetFavString" holds: each non-empty piece that a
        ";" ends, in order, after trimming; text after the last ";" is ignored. */
    static std::vector<juce::String> parseFavourites (const juce::String& stored);

    /** Natural name order: case ignored, digit runs compared by value. Negative, 0 or
        positive like a comparator. */
    static int compareNatural (const juce::String& a, const juce::String& b);

    /** Sorts files by their file names in natural order (stable). */
    static void sortNatural (juce::Array<juce::File>& files);

    /** The order in which reload places presetFiles: favourites first (in presetFiles
        order), then the others. */
    static std::vector<int> placementOrder (const juce::Array<juce::File>& presetFiles,
                                            const std::vector<juce::String>& favourites);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseUpWhenModal() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    /** Public members the owner sets. */
    PresetImageListCallback* callback = nullptr;
    juce::String folderName;
    bool deleteOnlyMode = false;

    /** Read by the thumbnails before they open a hover preview. */
    bool hoverPreviewsEnabled = true;

    /** Timers: 100 the long press, 200 the rebuild after leaving edit mode. */
    enum { longPressTimerId = 100, longPressMs = 1000, favouritesTimerId = 200, favouritesDelayMs = 350,
           fadeMs = 300, dragThreshold = 8 };

    //==============================================================================
    // State read by the owner, the thumbnails and tests.
    bool isSuppressingClicks() const noexcept                       { return suppressNextClick; }
    bool isFading() const noexcept                                  { return animator.isAnimating(); }
    const juce::Array<juce::File>& getPresetFiles() const noexcept  { return presetFiles; }
    const juce::Array<juce::File>& getPreviewFiles() const noexcept { return previewFiles; }
    const std::vector<PresetImageListButton*>& getButtons() const noexcept { return buttons; }
    const std::vector<juce::String>& getFavourites() const noexcept { return favourites; }
    const juce::OwnedArray<PresetRenderedCacheImage>& getRenderedPreviews() const noexcept { return renderedPreviews; }
    const juce::Array<juce::Button*>& getDeleteMarks() const noexcept      { return deleteMarks; }
    const juce::Array<juce::Button*>& getFavouriteStars() const noexcept   { return favouriteStars; }
    const juce::Array<juce::Component*>& getLayerBadges() const noexcept   { return layerBadges; }
    SxScroller* getScroller() const noexcept                        { return scroller; }
    juce::Component* getInsideComponent() const noexcept            { return insideComponent; }
    juce::Component* getSelectionFrame() const noexcept             { return selectionFrame; }
    float getThumbnailSize() const noexcept                         { return thumbnailSize; }
    bool isGridMode() const noexcept                                { return gridMode; }

    /** Where a thumbnail's picture came from (none when it shows no picture). */
    PresetPictures::Source getPictureSource (int index) const;

    /** The picture the list would show for a preset among the given previews, and its
        source (preview file first, then the embedded one). */
    static juce::Image choosePicture (const juce::File& presetFile, const juce::Array<juce::File>& previews,
                                      PresetPictures::Cache* cache, PresetPictures::Source& source);

private:
    void setDecorationsVisible (bool editing);
    void fadeTo (juce::Component* c, float alpha);
    void deletePreset (int index);
    void toggleFavourite (int index, juce::Button* star);
    void showStar (juce::Button* star, bool favourite);
    bool isFavourite (const juce::String& name) const;
    int indexOf (const juce::Array<juce::Button*>& list, juce::Button* b) const;

    bool suppressNextClick = false;
    bool longPressArmed = false;
    bool editMode = false;              // the delete marks' target alpha is 1
    bool insideButtonClick = false;     // a rebuild now runs inside a button's click
    bool draggedSincePress = false;     // the strip was dragged since the last press
    SxScroller* scroller = nullptr;
    juce::ComponentAnimator animator;
    juce::Component* selectionFrame = nullptr;
    juce::Component* insideComponent = nullptr;
    bool keepEditMode = false;
    bool gridMode;
    bool showSelectionFrame = true;
    int numberOfColumns = 1;
    bool favouritesChanged = false;
    bool ignoreNextMouseUp = false;
    std::vector<PresetImageListButton*> buttons;
    std::vector<PresetPictures::Source> pictureSources;
    juce::OwnedArray<PresetRenderedCacheImage> renderedPreviews;
    juce::Array<juce::Button*> deleteMarks, favouriteStars;
    juce::Array<juce::Component*> layerBadges;
    std::vector<juce::String> favourites;
    juce::Array<juce::File> presetFiles, previewFiles, layerPresetFiles, layerPreviewFiles;
    float thumbnailSize = 100.0f;
    int labelHeight = 10;
    PresetPictures::Cache pictureCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageList)
};
