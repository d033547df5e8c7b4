/*
 * Builds category thumbnail buttons and the shared base of category image lists. A
 * CategoryImageListButton builds itself from its items in a fixed order: a fresh image button
 * inset by two pixels, the thumbnail set on it, then a shadow and a border laid over it that take
 * no mouse clicks. The thumbnail is the first image of the first item's content group. It is
 * looked up in the framework image cache under a hash of group and name, and decoded only on a
 * miss.
 */
#include "CategoryImageList.h"

#include "SxImageButton.h"
#include "core/resources/SxContentArchive.h"
#include "toolkit/base/SxUiImages.h"

//==============================================================================
CategoryImageList::CategoryImageList() : SxComponent ({}) {}

CategoryImageList::~CategoryImageList()
{
    // Frees every child component, whoever added it, so no child may be owned elsewhere.
    deleteAllChildren();
}

void CategoryImageList::controlChanged (juce::Component*) {}
void CategoryImageList::buttonStateChanged (juce::Button*) {}

//==============================================================================
CategoryImageListButton::CategoryImageListButton() : SxComponent ({}) {}

void CategoryImageListButton::setItems (CategoryImageListItems items)
{
    if (! items.empty())
        build (items);
}

void CategoryImageListButton::build (CategoryImageListItems items)
{
    if (items.empty())
        return;

    createButton();
    loadThumbnail (items);
    addShadow();
    addBorder();
}

void CategoryImageListButton::setThumbnail (juce::Image image)
{
    if (! image.isValid() || button == nullptr)
        return;

    button->setImages (false, true, false, image, 0.9f, {}, image, 0.9f, {}, image, 1.0f, {}, 0.0f);
}

void CategoryImageListButton::createButton()
{
    // Deleting the previous button first means a repeated build replaces it instead of stacking a
    // second button.
    delete button;
    button = new SxImageButton ("ImageButtonClosed");
    button->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
    button->addListener (this);
    addAndMakeVisible (button);
}

void CategoryImageListButton::addShadow()
{
    auto* shadow = new juce::ImageComponent (juce::String());
    shadow->setImage (SxUiImages::get ("shadow-image-list"), juce::RectanglePlacement::stretchToFit);
    shadow->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
    // Overlays ignore the mouse, so clicks fall through to the button beneath.
    shadow->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (shadow);
}

void CategoryImageListButton::addBorder()
{
    auto* border = new juce::ImageComponent ("TempImageComp");
    border->setImage (SxUiImages::get ("ImageListBorder"), juce::RectanglePlacement::stretchToFit);
    border->setBounds (0, 0, getWidth(), getHeight());
    border->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (border);
}

void CategoryImageListButton::loadThumbnail (CategoryImageListItems items)
{
    if (items.empty())
        return;

    const auto& group = items.front().second;
    const auto names = getContentImageNames (group, false);

    // A group without images gives no thumbnail: the button stays bare.
    if (names.empty())
        return;

    const auto& first = names.front();
    // The key joins group and image name, so same-named images in two groups get separate cache
    // entries. The hash is kept below 0x7fffffff.
    const auto cacheKey = (juce::int64) juce::DefaultHashFunctions::generateHash ("category:" + group + "/" + first,
                                                                                 0x7fffffff);
    auto image = juce::ImageCache::getFromHashCode (cacheKey);

    if (! image.isValid())
    {
        image = loadContentJuceImage (group, first);

        // Only a decoded image is cached, so a failed decode is tried again on the next build.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, cacheKey);
    }

    setThumbnail (image);
}

void CategoryImageListButton::buttonClicked (juce::Button*) {}
