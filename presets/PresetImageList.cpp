/*
 * Shows the presets of one style folder (plus the layer presets in layer mode) as a horizontal
 * strip or a vertical grid of thumbnail buttons. Favourites come first, then the rest, both in
 * natural name order. Each thumbnail takes a rendered preview if one was set, else a matching .jpg
 * preview, else the picture embedded in the preset. A long press enters edit mode, which shows
 * delete marks and favourite stars and holds the overlay; favourites are stored in the settings
 * and reorder the list after edit mode ends. Hovering a thumbnail opens one shared call-out
 * preview, closed on exit, click, timeout or the button's deletion.
 */
#include "PresetImageList.h"

#include "core/storage/SxFileRead.h"
#include "PresetBrowserHost.h"
#include "core/images/SxImage.h"
#include "core/util/SxAppHost.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"
#include "core/util/SxPresetFolders.h"

namespace
{
    // Settings key of the favourites, stored as names each followed by ';' (see parseFavourites
    // and saveFavourites).
    constexpr const char* favouritesKey = "presetFavString";

    /** The one open hover call-out of all thumbnails, and the thumbnail that opened it.
        The call-out sits on the main component, which may delete it first while the window
        closes; the safe pointer then reads null instead of dangling. */
    juce::Component::SafePointer<SxCallOutBox> openHoverCallOut;
    PresetImageListButton* openHoverOwner = nullptr;

    // The same image serves the normal, over and down states with no tint, rescaled to the button
    // and keeping its proportions.
    void setStateImages (juce::ImageButton& b, const juce::Image& image)
    {
        b.setImages (false, true, true,
                     image, 1.0f, juce::Colours::transparentBlack,
                     image, 1.0f, juce::Colours::transparentBlack,
                     image, 1.0f, juce::Colours::transparentBlack);
    }

    // The folder's full path ending in a separator, the form the folder getters return.
    juce::String folderPath (const juce::File& folder)
    {
        return folder.getFullPathName() + juce::File::getSeparatorString();
    }

    juce::Array<juce::File> plainFilesIn (const juce::String& folderPathText, const juce::String& pattern)
    {
        const juce::File folder (folderPathText);

        // A missing folder or a plain file at that path gives an empty list.
        if (! folder.isDirectory())
            return {};

        // A FIFO or device named like a preset would block the reading of its preview.
        return SxFileRead::listRegularFiles (folder, pattern);
    }
}

//==============================================================================
PresetRenderedCacheImage::PresetRenderedCacheImage (const juce::Image& i, const juce::File& f)
    : image (i), presetFile (f)
{
}

//==============================================================================
PresetImageButtonHoverOverComponent::PresetImageButtonHoverOverComponent (const juce::String& name,
                                                                          PresetImageListButton* b)
    : button (b)
{
    // The preview is a square of previewSize, with a dark background, the thumbnail's picture
    // stretched below a 22 px strip, and the thumbnail's name centred over the top.
    setName (name);
    setSize (previewSize, previewSize);

    auto* background = new ColorComponent();
    background->colour = juce::Colour (52, 52, 52);
    background->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);
    background->setBounds ("0, 0, left + parent.width, top + parent.height");

    auto* picture = new SxImageComponent ({});
    picture->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    // Without a button, the preview shows an empty image and an empty name.
    picture->setImage (b != nullptr ? b->getNormalImage() : juce::Image());
    picture->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);
    picture->setBounds ("0, 22, parent.width, parent.height");

    auto* label = new juce::Label ("presetHoverOverLabel",
                                   b != nullptr && b->nameLabel != nullptr ? b->nameLabel->getText() : juce::String());
    label->setFont (juce::Font (17.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setMinimumHorizontalScale (1.0f);
    label->setJustificationType (juce::Justification::centredTop);
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
    label->setBounds ("(parent.width / 2) - (250 / 2), 3, left + 250, top + 45");
}

//==============================================================================
PresetImageListButton::PresetImageListButton (const juce::String& name)
    : SxScaleToFillImageButton (name, nullptr, false)
{
}

PresetImageListButton::~PresetImageListButton()
{
    // Stopped first, so no hover timeout reaches a button that is being destroyed.
    stopTimer (hoverTimerId);

    auto* host = SxToolkitHost::getInstance();
    const bool quitting = host != nullptr && host->isQuitPending();

    // While a quit is pending the call-out is left alone, since the main component may already be
    // deleting it; the owner pointer is still cleared below, so nothing refers to this button
    // afterwards.
    if (openHoverOwner == this && ! quitting)
        closeHoverPreview();

    if (openHoverOwner == this)
        openHoverOwner = nullptr;

    hoverComponent.reset();
}

SxCallOutBox* PresetImageListButton::getOpenHoverCallOut() noexcept     { return openHoverCallOut.getComponent(); }

void PresetImageListButton::closeHoverPreview()
{
    // The shared pointers are cleared before anything is torn down, so a nested call during
    // mouseUpWhenModal or the deletion finds nothing open and returns at once.
    auto* box = openHoverCallOut.getComponent();
    auto* opener = openHoverOwner;
    openHoverCallOut = nullptr;
    openHoverOwner = nullptr;

    // A null box means the call-out is already gone (deleted by the main component), and there is
    // nothing left to close.
    if (box == nullptr)
        return;

    if (opener != nullptr)
        opener->stopTimer (hoverTimerId);

    box->mouseUpWhenModal();

    // The preview content is deleted before the box that shows it.
    if (opener != nullptr)
        opener->hoverComponent.reset();

    delete box;
}

void PresetImageListButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::ignoreUnused (e);

    // Previews appear only when the owning list enables them; a button detached by reload has no
    // owner and shows none.
    if (owner == nullptr || ! owner->hoverPreviewsEnabled)
        return;

    // Any open preview, this button's or another's, closes first, so at most one call-out exists.
    closeHoverPreview();
    hoverComponent.reset();

    auto* main = SxToolkitHost::mainComponent();

    // The target area is the button's bounds converted from its parent to the main component, so
    // both are needed.
    if (main == nullptr || getParentComponent() == nullptr)
        return;

    hoverComponent = std::make_unique<PresetImageButtonHoverOverComponent> ("hoverOverComponent", this);

    const auto target = main->getLocalArea (getParentComponent(), getBounds());
    openHoverCallOut = new SxCallOutBox (hoverComponent.get(), target, main, false);
    openHoverOwner = this;
    // The timer limits how long the preview stays open: when it fires, timerCallback closes the
    // preview if this button still owns it.
    startTimer (hoverTimerId, hoverTimeoutMs);
}

void PresetImageListButton::mouseExit (const juce::MouseEvent&)
{
    if (openHoverCallOut != nullptr)
        closeHoverPreview();

    hoverComponent.reset();
}

void PresetImageListButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
}

void PresetImageListButton::mouseDrag (const juce::MouseEvent&)
{
    // Neither drags nor lets the framework button follow the drag: the strip scrolls.
}

void PresetImageListButton::mouseUp (const juce::MouseEvent& e)
{
    // While the list suppresses clicks (after a drag or a long press), the release stops here, so
    // Button never sees it and no click fires.
    if (owner != nullptr && owner->isSuppressingClicks())
        return;

    if (openHoverCallOut != nullptr)
        closeHoverPreview();

    hoverComponent.reset();
    juce::Button::mouseUp (e);
}

void PresetImageListButton::timerCallback (int timerID)
{
    // Every timer is one-shot; only the hover timer of the button that still owns the open
    // call-out closes it.
    stopTimer (timerID);

    if (timerID == hoverTimerId && openHoverOwner == this)
        closeHoverPreview();
}

//==============================================================================
PresetImageList::PresetImageList (const juce::String& initialFolderName, bool grid)
    : folderName (initialFolderName), gridMode (grid)
{
    // Favourites are read once, at construction; without a settings file the list starts empty.
    if (auto* s = PresetBrowserHost::settings())
        favourites = parseFavourites (s->getValue (favouritesKey, {}));
}

PresetImageList::~PresetImageList()
{
    // Timers and fades are stopped before the children they refer to are deleted.
    stopTimer (longPressTimerId);
    stopTimer (favouritesTimerId);
    animator.cancelAllAnimations (false);

    // Edit mode holds the toolkit overlay, so a list destroyed in edit mode releases it here.
    if (editMode)
        SxToolkitHost::exitOverlay (this);

    deleteAllChildren();
}

//==============================================================================
std::vector<juce::String> PresetImageList::parseFavourites (const juce::String& stored)
{
    // Only pieces terminated by ';' count, and empty pieces are skipped. For example, "a;;b;"
    // gives a and b, while "a;b" gives only a, because the trailing b has no terminator.
    std::vector<juce::String> names;
    const auto text = stored.trim();
    int start = 0;

    for (;;)
    {
        const int end = text.indexOfChar (start, ';');

        if (end < 0)
            break;

        const auto piece = text.substring (start, end);

        if (piece.isNotEmpty())
            names.push_back (piece);

        start = end + 1;
    }

    return names;
}

// Case-insensitive order in which digit runs compare by value, e.g. "img2" before "img10": the
// letters i, m and g match, then the runs "2" and "10" have lengths 1 and 2, so the result is -1.
// The result is negative, zero or positive, as with strcmp.
int PresetImageList::compareNatural (const juce::String& first, const juce::String& second)
{
    const auto a = first.toLowerCase();
    const auto b = second.toLowerCase();
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();

    for (;;)
    {
        if (pa.isEmpty() || pb.isEmpty())
            return pa.isEmpty() ? (pb.isEmpty() ? 0 : -1) : 1;

        const auto ca = *pa, cb = *pb;
        const bool da = juce::CharacterFunctions::isDigit (ca), db = juce::CharacterFunctions::isDigit (cb);

        if (da && db)
        {
            // Compare the runs by value without converting them: skip leading zeros,
            // then the longer run is larger, else the first differing digit decides.
            while (*pa == '0') ++pa;
            while (*pb == '0') ++pb;

            auto ea = pa, eb = pb;
            int la = 0, lb = 0;
            // The terminating null is not a digit, so each scan stops at the end of the string.
            while (juce::CharacterFunctions::isDigit (*ea)) { ++ea; ++la; }
            while (juce::CharacterFunctions::isDigit (*eb)) { ++eb; ++lb; }

            if (la != lb)
                return la < lb ? -1 : 1;

            for (auto qa = pa, qb = pb; qa != ea; ++qa, ++qb)
                if (*qa != *qb)
                    return *qa < *qb ? -1 : 1;

            pa = ea;
            pb = eb;
            continue;
        }

        // At the same position a digit sorts before any other character.
        if (da != db)
            return da ? -1 : 1;

        // Other characters compare by code point after lowercasing, so "A.pre" and "a.pre" compare
        // equal.
        if (ca != cb)
            return ca < cb ? -1 : 1;

        ++pa;
        ++pb;
    }
}

void PresetImageList::sortNatural (juce::Array<juce::File>& files)
{
    // The sort is stable, so names that compare equal (differing only in case or in leading zeros,
    // such as "a7" and "a007") keep their listed order.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& x, const juce::File& y)
    {
        return compareNatural (x.getFileName(), y.getFileName()) < 0;
    });
}

// Returns indices into files: favourites first, then the rest, each group in file order; the order
// of the favourite names does not matter. Example: files [a, b, c] with favourites [c] give [2, 0,
// 1].
std::vector<int> PresetImageList::placementOrder (const juce::Array<juce::File>& files,
                                                  const std::vector<juce::String>& favouriteNames)
{
    std::vector<int> order, rest;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto name = files.getReference (i).getFileNameWithoutExtension();
        const bool favourite = std::find (favouriteNames.begin(), favouriteNames.end(), name) != favouriteNames.end();
        (favourite ? order : rest).push_back (i);
    }

    order.insert (order.end(), rest.begin(), rest.end());
    return order;
}

//==============================================================================
juce::String PresetImageList::getPresetFolder (const juce::String& subFolder)
{
    // Outside layer mode, each style has its own subfolder under the effect preset root; in layer
    // mode the root itself is listed.
    auto folder = SxPresetFolders::folder (SxPresetFolders::Kind::effect);

    if (! PresetBrowserHost::layerMode())
        folder = folder.getChildFile (folderName);

    if (subFolder.isNotEmpty())
        folder = folder.getChildFile (subFolder);

    return folderPath (folder);
}

juce::String PresetImageList::getLayerPresetFolder (const juce::String& subFolder)
{
    auto folder = SxPresetFolders::folder (SxPresetFolders::Kind::layer);

    if (subFolder.isNotEmpty())
        folder = folder.getChildFile (subFolder);

    return folderPath (folder);
}

juce::Array<juce::File> PresetImageList::listPresetFiles (const juce::String& subFolder)
{
    // An empty folder name would list the folder of every style.
    if (folderName.isEmpty() && ! PresetBrowserHost::layerMode())
        return {};

    // "*.pre*" matches both the .pre and the .prel extensions.
    return plainFilesIn (getPresetFolder (subFolder), "*.pre*");
}

juce::Array<juce::File> PresetImageList::listPresetPreviews (const juce::String& subFolder)
{
    if (folderName.isEmpty() && ! PresetBrowserHost::layerMode())
        return {};

    return plainFilesIn (getPresetFolder (subFolder), "*.jpg");
}

juce::Array<juce::File> PresetImageList::listLayerPresetFiles (const juce::String& subFolder)
{
    // Layer-folder presets use ".pre", so isLayerPresetFile also checks the list kept from the
    // last reload.
    return plainFilesIn (getLayerPresetFolder (subFolder), "*.pre");
}

juce::Array<juce::File> PresetImageList::listLayerPresetPreviews (const juce::String& subFolder)
{
    return plainFilesIn (getLayerPresetFolder (subFolder), "*.jpg");
}

// Builds the same files, in the same order, that reload lists, without touching the thumbnails.
juce::Array<juce::File> PresetImageList::listAllPresetFiles()
{
    auto files = listPresetFiles ({});

    if (PresetBrowserHost::layerMode())
        files.addArray (listLayerPresetFiles ({}));

    sortPresetFiles (files);
    return files;
}

void PresetImageList::sortPresetFiles (juce::Array<juce::File>& files)
{
    sortNatural (files);
}

bool PresetImageList::isLayerPresetFile (const juce::File& file) const
{
    // A file is a layer preset if it has the .prel extension or if it came from the layer folder
    // at the last reload.
    return file.hasFileExtension ("prel") || layerPresetFiles.contains (file);
}

bool PresetImageList::isFavourite (const juce::String& name) const
{
    return std::find (favourites.begin(), favourites.end(), name) != favourites.end();
}

void PresetImageList::saveFavourites()
{
    // Each name is followed by ';', the form parseFavourites reads back; writeSetting saves the
    // file at once and does nothing without settings.
    juce::String text;

    for (auto& name : favourites)
        text << name << ";";

    PresetBrowserHost::writeSetting (favouritesKey, text);
}

//==============================================================================
juce::Image PresetImageList::choosePicture (const juce::File& presetFile, const juce::Array<juce::File>& previews,
                                            PresetPictures::Cache* cache, PresetPictures::Source& source)
{
    // Only the first preview whose base name matches counts, in the given (natural) order. If that
    // preview does not decode, the embedded thumbnail is tried, not later previews. Without a
    // cache the files are read from disk. The source stays none when nothing valid is found.
    const auto name = presetFile.getFileNameWithoutExtension();
    source = PresetPictures::Source::none;

    for (auto& preview : previews)
    {
        if (preview.getFileNameWithoutExtension() != name)
            continue;

        auto image = cache != nullptr ? cache->getPreview (preview) : PresetPictures::readPreviewFile (preview);

        if (image.isValid())
        {
            source = PresetPictures::Source::preview;
            return image;
        }

        break;   // only the first preview of that name counts
    }

    auto image = cache != nullptr ? cache->getEmbedded (presetFile) : PresetPictures::readEmbeddedThumbnail (presetFile);

    if (image.isValid())
        source = PresetPictures::Source::embedded;

    return image;
}

PresetPictures::Source PresetImageList::getPictureSource (int index) const
{
    // The index is a file index into presetFiles, not a display position; out of range gives none.
    return juce::isPositiveAndBelow (index, (int) pictureSources.size()) ? pictureSources[(size_t) index]
                                                                          : PresetPictures::Source::none;
}

//==============================================================================
void PresetImageList::reload()
{
    if (scroller != nullptr)
    {
        // Fades target children of the old strip, so they are cancelled before it goes.
        animator.cancelAllAnimations (false);
        deleteMarks.clear();
        favouriteStars.clear();
        layerBadges.clear();

        // A delete mark rebuilds the list from inside its own click: that button must
        // outlive the click, so the old strip goes from the message queue, deaf to us.
        std::unique_ptr<SxScroller> old (scroller);
        scroller = nullptr;
        insideComponent = nullptr;
        selectionFrame = nullptr;
        old->removeMouseListener (this);
        removeChildComponent (old.get());

        // Old buttons are detached: with no owner their hover and release handlers stop calling
        // into this list, and with the listener removed no click reaches buttonClicked.
        for (auto* b : buttons)
        {
            b->owner = nullptr;
            b->removeListener (this);
        }

        // Outside a click the unique_ptr deletes the old strip at the end of this block; the strip
        // took its inner component with deletion on (setViewedComponent below), so the old
        // thumbnails go with it.
        if (insideButtonClick)
        {
            old->setVisible (false);
            SxToolkitHost::deleteLater (old.release());
        }
    }

    buttons.clear();
    pictureSources.clear();

    // The file list is rebuilt from disk: the style folder, plus the layer folder in layer mode,
    // sorted naturally. The previews are sorted the same way, so choosePicture's first match
    // follows natural order.
    presetFiles = listPresetFiles ({});
    layerPresetFiles.clear();
    layerPreviewFiles.clear();

    if (PresetBrowserHost::layerMode())
    {
        layerPresetFiles = listLayerPresetFiles ({});
        presetFiles.addArray (layerPresetFiles);
    }

    sortPresetFiles (presetFiles);
    previewFiles = listPresetPreviews ({});

    if (PresetBrowserHost::layerMode())
    {
        layerPreviewFiles = listLayerPresetPreviews ({});
        previewFiles.addArray (layerPreviewFiles);
    }

    sortNatural (previewFiles);

    scroller = new SxScroller ("ImageListScroller");

    // A grid scrolls vertically, a strip horizontally.
    if (gridMode)
        scroller->horizontal = false;

    scroller->addMouseListener (this, true);
    scroller->setComponentID ("scrollerComponent");
    scroller->setInterceptsMouseClicks (true, true);
    addAndMakeVisible (scroller);
    scroller->setBounds ("0, 0, parent.width, parent.height");

    // With no presets only the empty scroller remains and insideComponent stays null, so the
    // thumbnail code below is skipped.
    if (presetFiles.isEmpty())
        return;

    labelHeight = 24;
    const int n = presetFiles.size();
    // Grid: a column share of the width minus margins, with integer division; e.g. width 400 with
    // 3 columns gives (388 / 3) - 5 = 124. Strip: the height minus the 24 px label row and a 13 px
    // margin; e.g. 137 gives 100. The size is clamped to at least 1.
    thumbnailSize = gridMode ? (float) ((getWidth() - 12) / numberOfColumns - 5)
                             : (float) (getHeight() - 24 - 13);
    thumbnailSize = juce::jmax (1.0f, thumbnailSize);

    insideComponent = new juce::Component ("insideComponent");

    // In grid mode the height is provisional and set from the layout below. A strip is n * (size +
    // 5) + 5 wide; e.g. 4 thumbnails of 100 give 425.
    if (gridMode)
        insideComponent->setSize (getWidth(), (int) ((float) n * thumbnailSize * 2.0f));
    else
        insideComponent->setSize ((int) ((float) n * thumbnailSize + (float) n * 5.0f + 5.0f), getHeight());

    insideComponent->setVisible (true);

    // Every thumbnail's picture is looked up between beginPass and endPass on the picture cache.
    pictureCache.beginPass();
    pictureSources.resize ((size_t) n, PresetPictures::Source::none);

    // Each thumbnail moves x by size + 5 and wraps when the next one would pass the inner width.
    // In the 425 px strip above, x runs 5, 110, 215, 320, and the wrap only happens after the
    // last, so a strip stays one row.
    int x = 5, y = 5;

    for (int index : placementOrder (presetFiles, favourites))
    {
        addPresetThumbnail (index, x, y);
        x = (int) ((float) x + thumbnailSize + 5.0f);

        if ((float) x + thumbnailSize > (float) insideComponent->getWidth())
        {
            x = 5;
            y = (int) ((float) y + thumbnailSize + 5.0f);
        }
    }

    pictureCache.endPass();

    if (gridMode)
    {
        scroller->setScrollBarsShown (true, false);
        // The grid's final height ends one thumbnail and a margin below the last row's y.
        insideComponent->setSize (scroller->getWidth(), (int) ((float) y + thumbnailSize + 5.0f));
    }
    else
    {
        scroller->setScrollBarsShown (false, true);

        // A strip more than 60 px narrower than the list is centred at its own width.
        if (insideComponent->getWidth() < getWidth() - 60)
            scroller->setBounds ("(parent.width / 2) - (width / 2), 0, left + " + juce::String (insideComponent->getWidth())
                                 + ", top + " + juce::String (scroller->getHeight()));
    }

    scroller->setScrollBarThickness (10);
    // true hands the inner component to the scroller, which deletes it.
    scroller->setViewedComponent (insideComponent, true);
    // The scroller also hears presses and drags made over the thumbnails.
    insideComponent->addMouseListener (scroller, true);

    // Edit mode survives a reload only when deletePreset asked for it, and the request is used
    // once.
    editMode = keepEditMode;
    keepEditMode = false;
}

void PresetImageList::addPresetThumbnail (int index, int x, int y)
{
    if (insideComponent == nullptr || ! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    const auto& file = presetFiles.getReference (index);
    // The button's name carries the file index; buttonClicked, the marks, stars and badges all
    // parse it back to reach presetFiles.
    const int side = (int) thumbnailSize;

    auto* shadow = new juce::ImageComponent (juce::String());
    shadow->setImage (SxUiImages::get ("shadow-preset"), juce::RectanglePlacement::stretchToFit);
    shadow->setBounds (x, y, (int) (thumbnailSize + 6.0f), (int) (thumbnailSize + 6.0f));
    shadow->setInterceptsMouseClicks (false, false);
    insideComponent->addAndMakeVisible (shadow);

    auto* button = new PresetImageListButton (juce::String (index));
    button->setVisible (true);
    button->presetFile = file;
    button->owner = this;

    PresetPictures::Source source;
    auto picture = choosePicture (file, previewFiles, &pictureCache, source);

    // A rendered preview, if one was set for the file, overrides the picture found on disk.
    for (auto* rendered : renderedPreviews)
        if (rendered->presetFile == file)
        {
            picture = rendered->image;
            source = PresetPictures::Source::rendered;
        }

    pictureSources[(size_t) index] = source;
    // The picture shows at 0.9 opacity normally and at full opacity on hover and press.
    button->setImages (true, true, true,
                       picture, 0.9f, juce::Colours::transparentBlack,
                       picture, 1.0f, juce::Colours::transparentBlack,
                       picture, 1.0f, juce::Colours::transparentBlack, 0.0f);
    button->setBounds (x, y, side, side);
    button->addListener (this);
    button->setBufferedToImage (true);

    // Only the strip shows names under the thumbnails; the grid relies on the hover preview.
    if (! gridMode)
    {
        auto* label = new juce::Label ("presetLabel", file.getFileNameWithoutExtension());
        label->setFont (juce::Font (9.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setSize (75, labelHeight);
        label->setMinimumHorizontalScale (1.0f);
        label->setCentrePosition (button->getBounds().getCentreX(), (int) ((float) labelHeight * 0.5f + (float) button->getHeight() + (float) y));
        label->setJustificationType (juce::Justification::centred);
        label->setInterceptsMouseClicks (false, false);
        insideComponent->addAndMakeVisible (label);
        button->nameLabel = label;
    }

    insideComponent->addAndMakeVisible (button);
    buttons.push_back (button);

    // One selection frame is made with the first thumbnail, invisible (alpha 0) until a click
    // moves it over a button.
    if (selectionFrame == nullptr && showSelectionFrame)
    {
        auto* frame = new WhiteTurquoiseThickBorderComponent();
        frame->setName ("borderImageComp");
        frame->setBounds (x, y, side, side);
        frame->setInterceptsMouseClicks (false, false);
        frame->setAlpha (0.0f);
        insideComponent->addChildComponent (frame);
        selectionFrame = frame;
    }

    // keepEditMode is read because editMode is restored only after reload finishes building.
    const bool editing = keepEditMode;
    const bool favourite = isFavourite (file.getFileNameWithoutExtension());

    auto* mark = new juce::ImageButton (juce::String (index));
    setStateImages (*mark, SxUiImages::get ("butn_close"));
    mark->setSize (29, 29);
    mark->setTopLeftPosition ((int) ((float) button->getWidth() * 0.05f + (float) button->getX()), button->getY() + 2);
    mark->addListener (this);
    mark->setTooltip ("Permanently deletes this preset");
    mark->setAlpha (editing ? 1.0f : 0.0f);
    mark->setInterceptsMouseClicks (editing, editing);
    insideComponent->addAndMakeVisible (mark);
    deleteMarks.add (mark);

    auto* star = new juce::ImageButton (juce::String (index));
    showStar (star, favourite);
    star->setSize (23, 23);
    star->setTopLeftPosition ((int) ((float) button->getWidth() * 0.65f + (float) button->getX()), button->getY() + 5);
    star->addListener (this);
    star->setTooltip ("Moves this preset to the beginning");

    // A star shows when the preset is a favourite or edit mode is on, and not in delete-only mode;
    // it takes clicks only while editing.
    const bool starShown = ! deleteOnlyMode && (editing || favourite);
    const bool starClickable = editing && ! deleteOnlyMode;
    star->setAlpha (starShown ? 1.0f : 0.0f);
    star->setInterceptsMouseClicks (starClickable, starClickable);
    insideComponent->addAndMakeVisible (star);
    favouriteStars.add (star);

    if (isLayerPresetFile (file))
    {
        auto* badge = new SxImageComponent (juce::String (index));
        badge->setImage (SxUiImages::get ("icon_Mtab_append_preset_active"), juce::RectanglePlacement::stretchToFit);
        badge->setSize (23, 23);
        badge->setTopLeftPosition ((int) ((float) button->getWidth() * 0.05f + (float) button->getX() + 2.0f), button->getY() + 5);
        badge->setTooltip ("Moves this preset to the beginning");
        badge->setInterceptsMouseClicks (false, false);
        // The badge shares the corner with the delete mark, so it is hidden in edit mode.
        badge->setAlpha (editing ? 0.0f : 1.0f);
        insideComponent->addAndMakeVisible (badge);
        layerBadges.add (badge);
    }
}

void PresetImageList::showStar (juce::Button* star, bool favourite)
{
    if (auto* b = dynamic_cast<juce::ImageButton*> (star))
    {
        setStateImages (*b, SxUiImages::get (favourite ? "butn_favorite_active" : "butn_favorite"));
        // The flag is kept on the button so toggleEditMode knows which stars stay visible after
        // edit mode ends.
        b->getProperties().set ("favourite", favourite);
    }
}

//==============================================================================
bool PresetImageList::isEditModeOn() const
{
    // No thumbnails means no edit mode, whatever the flag says.
    return ! deleteMarks.isEmpty() && editMode;
}

void PresetImageList::fadeTo (juce::Component* c, float alpha)
{
    // Fades only the alpha; the bounds stay where they are.
    if (c != nullptr)
        animator.animateComponent (c, c->getBounds(), alpha, fadeMs, false, 1.0, 1.0);
}

void PresetImageList::toggleEditMode()
{
    if (deleteMarks.isEmpty())
        return;

    // The press that toggled edit mode must not also select a thumbnail when it is released.
    suppressNextClick = true;

    if (editMode)
    {
        editMode = false;
        SxToolkitHost::exitOverlay (this);

        for (auto* mark : deleteMarks)
        {
            fadeTo (mark, 0.0f);
            mark->setInterceptsMouseClicks (false, false);
        }

        for (auto* badge : layerBadges)
            fadeTo (badge, 1.0f);

        for (auto* star : favouriteStars)
        {
            star->setInterceptsMouseClicks (false, false);

            // Only non-favourite stars fade out; favourite stars stay visible but stop taking
            // clicks.
            if (! (bool) star->getProperties().getWithDefault ("favourite", false))
                fadeTo (star, 0.0f);
        }

        deleteOnlyMode = false;
        // A reorder from changed favourites waits until the fades have run (see timerCallback).
        startTimer (favouritesTimerId, favouritesDelayMs);
    }
    else
    {
        editMode = true;
        SxToolkitHost::enterOverlay (this, false);

        for (auto* mark : deleteMarks)
        {
            fadeTo (mark, 1.0f);
            mark->setInterceptsMouseClicks (true, true);
        }

        for (auto* badge : layerBadges)
            fadeTo (badge, 0.0f);

        // In delete-only mode the stars stay hidden and unclickable.
        if (! deleteOnlyMode)
            for (auto* star : favouriteStars)
            {
                fadeTo (star, 1.0f);
                star->setInterceptsMouseClicks (true, true);
            }
    }
}

void PresetImageList::clear()
{
    // Rendered previews are dropped, but the thumbnails are not rebuilt here, so buttons keep
    // their current pictures until the next reload.
    if (isEditModeOn())
        toggleEditMode();

    renderedPreviews.clear();
    hideSelectionFrame();
}

bool PresetImageList::isSelectionFrameVisible() const
{
    // The frame is hidden by fading, so alpha, not visibility, tells whether it shows.
    return selectionFrame != nullptr && selectionFrame->getAlpha() > 0.0f;
}

void PresetImageList::hideSelectionFrame()
{
    fadeTo (selectionFrame, 0.0f);
}

void PresetImageList::setRenderedPreview (const juce::File& presetFile, SxImageRgbaBytes* image)
{
    // A null or undecodable image leaves everything unchanged.
    if (image == nullptr)
        return;

    const auto picture = image->toJuceImage();

    if (! picture.isValid())
        return;

    // One entry per file: an existing one takes the new picture, otherwise one is added.
    PresetRenderedCacheImage* entry = nullptr;

    for (auto* r : renderedPreviews)
        if (r->presetFile == presetFile)
            entry = r;

    if (entry != nullptr)
        entry->image = picture;
    else
        renderedPreviews.add (new PresetRenderedCacheImage (picture, presetFile));

    // Every thumbnail of that file shows the picture at once, and its source becomes rendered.
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto* b = buttons[i];

        if (b->presetFile != presetFile)
            continue;

        b->setBufferedToImage (false);
        b->setImages (false, true, false,
                      picture, 0.9f, juce::Colours::transparentBlack,
                      picture, 1.0f, juce::Colours::transparentBlack,
                      picture, 1.0f, juce::Colours::transparentBlack, 0.0f);

        const int index = b->getName().getIntValue();

        if (juce::isPositiveAndBelow (index, (int) pictureSources.size()))
            pictureSources[(size_t) index] = PresetPictures::Source::rendered;
    }
}

//==============================================================================
void PresetImageList::buttonClicked (juce::Button* b)
{
    // A release after a drag, long press or edit-mode toggle produces no action.
    if (suppressNextClick || b == nullptr)
        return;

    const int index = b->getName().getIntValue();

    if (! juce::isPositiveAndBelow (index, presetFiles.size()))
        return;

    // Set for the whole click, so a reload started by deletePreset defers deleting the old strip
    // that holds this button.
    const juce::ScopedValueSetter<bool> inClick (insideButtonClick, true);

    // Delete marks and stars carry the same index names as the thumbnails, so they are told apart
    // by membership before the thumbnail case.
    if (deleteMarks.contains (b))
    {
        deletePreset (index);
        return;
    }

    if (favouriteStars.contains (b))
    {
        toggleFavourite (index, b);
        return;
    }

    // Choosing a thumbnail ends edit mode.
    if (isEditModeOn())
        toggleEditMode();

    if (selectionFrame != nullptr)
    {
        selectionFrame->setTopLeftPosition (b->getPosition());
        selectionFrame->toFront (false);
        selectionFrame->setVisible (true);
        fadeTo (selectionFrame, 1.0f);
    }

    if (callback != nullptr)
        callback->presetImageClicked (presetFiles[index]);
}

void PresetImageList::deletePreset (int index)
{
    // Deletion needs a loaded photograph, as do the other edit-mode actions.
    if (! PresetBrowserHost::sourceImage())
        return;

    const auto file = presetFiles[index];

    // A missing file, or one that cannot be deleted, changes nothing.
    if (! file.existsAsFile() || ! file.deleteFile())
        return;

    const auto name = file.getFileNameWithoutExtension();
    const auto before = favourites.size();
    favourites.erase (std::remove (favourites.begin(), favourites.end(), name), favourites.end());

    // A deleted favourite must not come back from the stored list at the next start.
    if (favourites.size() != before)
        saveFavourites();

    // The loop runs backwards, so removing an entry does not skip the next one.
    for (int i = renderedPreviews.size(); --i >= 0;)
        if (renderedPreviews.getUnchecked (i)->presetFile == file)
            renderedPreviews.remove (i);

    if (callback != nullptr)
        callback->presetImageListChanged (file);

    // Every preview with the preset's base name is removed, from the style folder and, in layer
    // mode, from the layer folder.
    for (auto& preview : previewFiles)
        if (preview.getFileNameWithoutExtension() == name)
            preview.deleteFile();

    // Edit mode is kept through the rebuild, and the long press is disarmed so a pending timer
    // does not toggle it again.
    keepEditMode = true;
    longPressArmed = false;
    reload();

    // After the last preset goes, edit mode and the overlay end.
    if (deleteMarks.isEmpty())
    {
        keepEditMode = false;
        editMode = false;
        SxToolkitHost::exitOverlay (this);
    }
}

void PresetImageList::toggleFavourite (int index, juce::Button* star)
{
    // Stars work only in edit mode with a photograph loaded.
    if (! PresetBrowserHost::sourceImage() || ! isEditModeOn())
        return;

    const auto name = presetFiles[index].getFileNameWithoutExtension();

    if (! isFavourite (name))
    {
        favourites.push_back (name);
        showStar (star, true);
    }
    else
    {
        favourites.erase (std::remove (favourites.begin(), favourites.end(), name), favourites.end());
        showStar (star, false);
    }

    // The new order takes effect when edit mode ends, through the favourites timer.
    favouritesChanged = true;
    // The release of this star click must not reach mouseUp, which would end edit mode.
    ignoreNextMouseUp = true;
    saveFavourites();

    if (deleteMarks.isEmpty())
        SxToolkitHost::exitOverlay (this);
}

//==============================================================================
void PresetImageList::mouseDown (const juce::MouseEvent& e)
{
    // Every press re-arms the list: clicks are allowed again and the long-press timer starts.
    // Presses on the scroller and its children arrive here as well, through the mouse listener
    // added in reload.
    suppressNextClick = false;
    longPressArmed = true;
    startTimer (longPressTimerId, longPressMs);
    juce::Component::mouseDown (e);
}

void PresetImageList::mouseDrag (const juce::MouseEvent& e)
{
    // Moving past the threshold makes the gesture a scroll: no click, no long press, and the
    // release does not end edit mode.
    if (e.getDistanceFromDragStart() > dragThreshold)
    {
        suppressNextClick = true;
        longPressArmed = false;
        draggedSincePress = true;
    }

    juce::Component::mouseDrag (e);
}

void PresetImageList::mouseUp (const juce::MouseEvent& e)
{
    // Only the long-press timer is stopped; the other flags keep their state.
    if (ignoreNextMouseUp)
    {
        stopTimer (longPressTimerId);
        ignoreNextMouseUp = false;
        return;
    }

    // The release that ends a drag or a long press only resets the gesture flags.
    if (suppressNextClick)
    {
        suppressNextClick = false;
        longPressArmed = false;
        draggedSincePress = false;
        return;
    }

    longPressArmed = false;

    if (PresetBrowserHost::documentImage())
    {
        // A plain tap while editing ends edit mode; other releases pass on to Component.
        if (isEditModeOn() && ! draggedSincePress)
            toggleEditMode();
        else
            juce::Component::mouseUp (e);
    }

    draggedSincePress = false;
}

void PresetImageList::mouseUpWhenModal()
{
    // Toggles edit mode on a release received while the list is modal.
    toggleEditMode();
}

void PresetImageList::paint (juce::Graphics&) {}

void PresetImageList::resized()
{
    // Only a strip is recentred; the grid fills the width.
    if (gridMode || insideComponent == nullptr || scroller == nullptr)
        return;

    // Unlike reload, which centres only when the strip is more than 60 px narrower, this centres
    // whenever the content is narrower than the list.
    if (insideComponent->getWidth() < getWidth())
        scroller->setBounds ("(parent.width / 2) - (width / 2), 0, left + " + juce::String (insideComponent->getWidth())
                             + ", top + " + juce::String (scroller->getHeight()));
    else
        scroller->setBounds ("0, 0, parent.width, parent.height");
}

void PresetImageList::timerCallback (int timerID)
{
    // Both timers are one-shot.
    stopTimer (timerID);

    if (timerID == longPressTimerId)
    {
        // The long press fires only with a photograph loaded and while no drag or release has
        // disarmed it; the release that follows is then swallowed.
        if (PresetBrowserHost::sourceImage() && longPressArmed)
        {
            suppressNextClick = true;
            longPressArmed = false;
            toggleEditMode();
        }
    }
    else if (timerID == favouritesTimerId)
    {
        // The list is rebuilt so the changed favourites move to the front.
        if (favouritesChanged)
            reload();
    }
}
