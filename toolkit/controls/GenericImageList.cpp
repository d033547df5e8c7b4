/*
 * Shows a set of images as clickable thumbnails and keeps one of them selected, reporting each
 * choice to a callback. Images come from a content group, a key-value store or arrays held in
 * memory, and are cached by a key built from group and name. When the list has a face button, the
 * face shows the chosen image and opens the thumbnails either in a panel that slides in from the
 * right or in a call-out box. buildPanel lays out the scroller and its chrome and calls
 * buildThumbnails for the buttons, and deletePanelComponents tears all of it down again. Clicks
 * reach buttonClicked, which picks between opening, closing, cancelling and choosing by the
 * button's name, and timers finish each slide and send the delayed report. ImageListButton adds a
 * hover preview, kept to one at a time through a pointer at file scope.
 */
#include "GenericImageList.h"
#include "SxRoundRectangleButton.h"
#include "core/resources/SxContentArchive.h"
#include "core/resources/SxContentImageCache.h"
#include "core/resources/SxNamedImageCache.h"
#include "core/storage/SxKeyValueStore.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

#include <atomic>

namespace
{
    // Counts the images loaded from their source after a cache miss in getItemImage. It is atomic,
    // so getSourceLoadCount reads a whole value from any thread.
    std::atomic<int> sourceLoads { 0 };

    /** The open hover preview of all ImageListButtons (one at a time). */
    SxCallOutBox* openHoverCallOut = nullptr;

    // Replaces each "%d" in turn with the next value, from left to right. For example, fill ("0,
    // 29, left+parent.width + %d, top", { 12 }) gives "0, 29, left+parent.width + 12, top". The
    // assertion checks that the pattern holds a placeholder for every value.
    juce::String fill (const char* pattern, std::initializer_list<int> values)
    {
        juce::String text (pattern);

        for (auto v : values)
        {
            // The first placeholder still left is always the one taken, and inserted digits never
            // contain "%d", so the values land in order.
            const auto at = text.indexOf ("%d");
            jassert (at >= 0);
            text = text.substring (0, at) + juce::String (v) + text.substring (at + 2);
        }

        return text;
    }

    /** The name without a trailing ".jpg" or ".png" (any letter case): how content names are held. */
    juce::String withoutImageExtension (const juce::String& name)
    {
        // Both extensions are four characters long with the dot, so "Photo.PNG" becomes "Photo",
        // while "a.jpeg" stays as it is.
        if (name.endsWithIgnoreCase (".jpg") || name.endsWithIgnoreCase (".png"))
            return name.dropLastCharacters (4);

        return name;
    }

    // The component comes back without an owner, so the caller must add it to a parent that
    // deletes its children. It passes clicks through, so the button or panel beneath still gets
    // them.
    juce::ImageComponent* makeImageComponent (const juce::String& name, const juce::Image& image,
                                              juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit)
    {
        auto* c = new juce::ImageComponent (name);
        c->setImage (image, placement);
        c->setInterceptsMouseClicks (false, false);
        return c;
    }

    // Makes one opaque bar of a single grey level for the panel chrome. Every bar gets the same
    // id.
    SxColorComponent* makeColourBar (const juce::String& id, juce::uint8 grey)
    {
        auto* c = new SxColorComponent();
        c->setComponentID (id);
        c->setColor (SxRoundRectangleButton::packColour (grey, grey, grey));
        c->setOpaque (true);
        return c;
    }

    // Deletes from the last child backwards. A deleted Component leaves its parent, so the count
    // falls with each pass, and the loop ends at once when there are no children.
    void deleteAllChildrenOf (juce::Component& c)
    {
        while (c.getNumChildComponents() > 0)
            delete c.getChildComponent (c.getNumChildComponents() - 1);
    }

    /** A framework image button that owns what is put on it (badge, number, caption). */
    struct OwningImageButton  : juce::ImageButton
    {
        explicit OwningImageButton (const juce::String& name) : juce::ImageButton (name) {}
        // Frees the badge and number label that buildThumbnails puts on thumbnails, and the
        // caption on the Close button.
        ~OwningImageButton() override      { deleteAllChildrenOf (*this); }
    };
}

//==============================================================================
ImageListModalContainer::ImageListModalContainer (GenericImageList* o)
    : juce::Component ("slideComponent"), owner (o)
{
}

// Deletes the chrome and the scroller that buildPanel put into the container.
ImageListModalContainer::~ImageListModalContainer()
{
    deleteAllChildrenOf (*this);
}

// Handles a click outside while the container is modal: the owning list closes its panel. With no
// owner, nothing happens.
void ImageListModalContainer::mouseUpWhenModal()
{
    if (owner != nullptr)
        owner->hidePanel();
}

//==============================================================================
SxDeleteChildrenComponent::SxDeleteChildrenComponent (const juce::String& name) : juce::Component (name) {}

// Frees every child, for example the thumbnails inside the scroller or the chrome of a full-width
// slide panel.
SxDeleteChildrenComponent::~SxDeleteChildrenComponent()
{
    deleteAllChildrenOf (*this);
}

//==============================================================================
ImageListButtonHoverOverComponent::ImageListButtonHoverOverComponent (const juce::String& name, ImageListButton* button)
{
    // The preview has a fixed size of 300 by 300 pixels.
    setName (name);
    setSize (300, 300);

    auto* ground = new ColorComponent();
    ground->colour = juce::Colour (52, 52, 52);
    ground->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (ground);
    // The bounds expression makes the dark ground cover the whole preview.
    ground->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    auto* picture = new juce::ImageComponent (juce::String());
    // Shows the hovered button's normal image stretched over the preview. With no button, only the
    // dark ground shows.
    picture->setImage (button != nullptr ? button->getNormalImage() : juce::Image(),
                       juce::RectanglePlacement::stretchToFit);
    picture->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);
    picture->setBounds (juce::String ("0, 0, parent.width, parent.height"));
}

//==============================================================================
ImageListButton::ImageListButton (const juce::String& name) : juce::ImageButton (name)
{
    // A new panel of buttons starts without a preview of the previous one.
    openHoverCallOut = nullptr;
}

// Stops the auto-close timer first, so it cannot fire while the button is being torn down.
ImageListButton::~ImageListButton()
{
    stopTimer (1);
    auto* host = SxToolkitHost::getInstance();

    // Closes the shared box only when this button opened a preview and the host is not quitting.
    // During a quit, only the shared pointer is cleared.
    if (hoverComponent != nullptr && openHoverCallOut != nullptr
         && (host == nullptr || ! host->isQuitPending()))
        closeHoverCallOut();
    else if (hoverComponent != nullptr && openHoverCallOut != nullptr)
        openHoverCallOut = nullptr;   // quitting: the main component takes the box down

    // The preview is freed only after the box that showed it is gone.
    hoverComponent.reset();
    deleteAllChildrenOf (*this);
}

// Returns the one shared preview box, or null when none is open.
SxCallOutBox* ImageListButton::getOpenHoverCallOut() noexcept     { return openHoverCallOut; }

// Closes whichever preview box is open, even one opened by another button, because the pointer is
// shared.
void ImageListButton::closeHoverCallOut()
{
    stopTimer (1);

    if (auto* box = openHoverCallOut)
    {
        // The shared pointer is cleared before the box is told and deleted, so a call that reaches
        // here again meanwhile finds no box and deletes nothing twice.
        openHoverCallOut = nullptr;
        box->mouseUpWhenModal();
        delete box;
    }

    // The preview content is released only after the box that shows it has been deleted.
    hoverComponent.reset();
}

void ImageListButton::mouseEnter (const juce::MouseEvent& e)
{
    // Any preview still open is closed first, so at most one shows at a time.
    closeHoverCallOut();
    juce::ImageButton::mouseEnter (e);

    auto* main = SxToolkitHost::mainComponent();

    // Without a main component or a parent there is no area to place the box against, so no
    // preview is shown.
    if (main == nullptr || getParentComponent() == nullptr)
        return;

    hoverComponent = std::make_unique<ImageListButtonHoverOverComponent> ("hoverOverComponent", this);
    // Converts the button's bounds from its parent's coordinates into the main component's, so the
    // box points at this button.
    const auto area = main->getLocalArea (getParentComponent(), getBounds());
    openHoverCallOut = new SxCallOutBox (hoverComponent.get(), area, main, false);
    stopTimer (1);
    // Restarts the 10-second timer, so a preview closes itself even if no mouse exit ever arrives.
    startTimer (1, 10000);
}

void ImageListButton::mouseExit (const juce::MouseEvent& e)
{
    closeHoverCallOut();
    juce::ImageButton::mouseExit (e);
}

// Pressing and dragging leave the preview open; only release, exit and the timer close it.
void ImageListButton::mouseDown (const juce::MouseEvent& e)    { juce::Button::mouseDown (e); }
void ImageListButton::mouseDrag (const juce::MouseEvent& e)    { juce::Button::mouseDrag (e); }

void ImageListButton::mouseUp (const juce::MouseEvent& e)
{
    // The preview is closed before the button's own click handling, so it is gone before any
    // listener reacts, for example by closing the panel.
    closeHoverCallOut();
    juce::ImageButton::mouseUp (e);
}

void ImageListButton::timerCallback (int timerId)
{
    // Timer 1 is the only timer this button uses.
    if (timerId == 1)
        closeHoverCallOut();
}

//==============================================================================
GenericImageList::GenericImageList (bool fw, bool co, const juce::String& bounds, bool ep)
    : SxComponent ("ImageListMainComponent"),
      fullWidth (fw), callOutMode (co), embeddedPanel (ep), panelBounds (bounds)
{
    // Gives the list its component name.
    setName ("ImageListMainComponent");

    // In call-out mode with no bounds given, the call-out content fills its parent.
    if (callOutMode && panelBounds.isEmpty())
        panelBounds = "0, 0, left + parent.width, top + parent.height";
}

// Tears the list down in an order that stops any callback from reaching a half-destroyed object.
GenericImageList::~GenericImageList()
{
    // Nothing may reach the owner once the list is gone.
    cancelPendingUpdate();

    // A focused item button told of its focus loss while the base class deletes the
    // children would call back into this list after its own part is gone: the focus
    // goes now, while the list is whole.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();

    // Stops all four timers, so none of them can fire into a list that is being destroyed.
    for (int id : { (int) openedTimerId, (int) closedTimerId, (int) reportTimerId, (int) exitOverlayTimerId })
        stopTimer (id);

    // Cancels the animations without moving them to their end, so no late tick moves the panel.
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);

    // A slide panel that is still modal is released from the overlay before it is deleted.
    if (slidePanel != nullptr && slidePanel->isCurrentlyModal())
        SxToolkitHost::exitOverlay (slidePanel);

    deletePanelComponents();
}

//==============================================================================
juce::String GenericImageList::cacheKey (const juce::String& group, const juce::String& itemName)
{
    // The group's length leads, so no pair of texts shares a key whatever they hold.
    return contentCacheKey (group, itemName);
}

int GenericImageList::getSourceLoadCount() noexcept     { return sourceLoads.load(); }

// Out-of-range indices give an empty image. An embedded source is used only while no group is set.
// Otherwise the cache is tried first, and a miss loads from the content archive (no store name) or
// from the key-value store, then caches the result. For example, with index 3, group "Presets" and
// no store, the method looks up cacheKey ("Presets", names[3]) and calls loadContentJuceImage on a
// miss.
juce::Image GenericImageList::getItemImage (int index)
{
    if (index < 0 || index >= count)
        return {};

    if (embeddedData != nullptr && embeddedSizes != nullptr && groupName.isEmpty())
    {
        const auto* data = embeddedData[index];
        const int size = embeddedSizes[index];
        // The framework's ImageCache reuses an image already decoded from the same memory. A null
        // pointer or a size of zero or less gives an empty image.
        return data != nullptr && size > 0 ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    // Guards against a count larger than the list of names, and against a list with no group.
    if ((size_t) index >= names.size() || groupName.isEmpty())
        return {};

    const auto key = cacheKey (groupName, names[(size_t) index]);
    auto& cache = SxNamedImageCache::getInstance();
    auto image = cache.getFromName (key);

    if (image.isValid())
        return image;

    // Counted once for each cache miss, before the load is tried.
    ++sourceLoads;
    image = storeName.isEmpty() ? loadContentJuceImage (groupName, names[(size_t) index])
                                : SxKeyValueStore::loadJuceImage (names[(size_t) index], groupName, storeName);
    cache.add (image, key);
    return image;
}

juce::Image GenericImageList::getPlaceholderImage() const
{
    // Uses the custom no-selection image when one is set, and the built-in drag hint otherwise.
    return noSelectionFace.isValid() ? noSelectionFace : SxUiImages::get ("drag-image-here_smaller");
}

void GenericImageList::setFaceImage (const juce::Image& image)
{
    // The flags keep the face at its size and stretch the image to fit it. The image is drawn at
    // 0.8 opacity normally, 0.9 when hovered and fully opaque when pressed. Without a face,
    // nothing happens.
    if (face != nullptr)
        face->setImages (false, true, false,
                         image, 0.8f, juce::Colours::transparentBlack,
                         image, 0.9f, juce::Colours::transparentBlack,
                         image, 1.0f, juce::Colours::transparentBlack);
}

juce::Component* GenericImageList::getMainComponent()
{
    return SxToolkitHost::mainComponent();
}

juce::Component* GenericImageList::getEffectControlComponent()
{
    // findChildWithID searches only the direct children of the main component.
    if (auto* main = getMainComponent())
        return main->findChildWithID ("effectControlComponent");

    return nullptr;
}

// Defaults to auto-close when there is no host or the setting has never been stored.
bool GenericImageList::shouldAutoClose()
{
    auto* host = SxToolkitHost::getInstance();
    return host == nullptr || host->getSettingBool (autoCloseSettingKey, true);
}

//==============================================================================
bool GenericImageList::isOpen()      { return open; }

// Acts like a click on the face, so the face's current name decides whether the panel opens or
// closes.
void GenericImageList::clickButton()
{
    if (face != nullptr)
        buttonClicked (face);
}

void GenericImageList::rebuild()
{
    // When panels are built on open, this builds only the face and chrome and then deletes the
    // panel again. The face stays and shows the current selection until openPanel builds the full
    // panel. buildPanel does nothing new while a scroller or buttons exist, which is why callers
    // delete the panel first.
    buildPanel (buildPanelOnOpen);

    if (buildPanelOnOpen)
        deletePanelComponents();
}

void GenericImageList::reloadImages()
{
    // Releases the cached images under the current names, so the next getItemImage loads each one
    // from its source again.
    if (groupName.isNotEmpty())
        for (auto& n : names)
            SxNamedImageCache::getInstance().release (cacheKey (groupName, n));

    deletePanelComponents();
    setImageSource (groupName, storeName);
    rebuild();
}

void GenericImageList::deletePanel()
{
    deletePanelComponents();
}

void GenericImageList::setImageSource (const juce::String& group, const juce::String& store)
{
    // An empty store name selects the content archive, and any other name selects the key-value
    // store with that name.
    groupName = group;
    storeName = store;

    if (storeName.isEmpty())
    {
        names = getContentImageNames (groupName, false);
        count = getContentImageCount (groupName);
    }
    else
    {
        names = SxKeyValueStore::listKeys (groupName, storeName);
        count = (int) names.size();
    }

    // Both come from one index; never let a count outrun the names.
    count = juce::jmin (count, (int) names.size());
}

// Only the pointers are kept, so the caller must keep both arrays alive while the list uses them.
// The count is zero when either pointer is null and never below zero. Names are padded with empty
// strings, and extra names are ignored: with three items and the names { "a" }, the names become {
// "a", "", "" }.
void GenericImageList::setEmbeddedSource (const char* const* data, const int* sizes, int numItems,
                                          const juce::StringArray& itemNames)
{
    groupName = {};
    storeName = {};
    embeddedData = data;
    embeddedSizes = sizes;
    count = data != nullptr && sizes != nullptr ? juce::jmax (0, numItems) : 0;
    names.clear();

    for (int i = 0; i < count; ++i)
        names.push_back (i < itemNames.size() ? itemNames[i] : juce::String());
}

void GenericImageList::setNumberOfColumns (int newColumns)
{
    // Changing the number of columns needs a fresh layout, so the panel is deleted and built
    // again.
    columns = newColumns;
    deletePanelComponents();
    rebuild();
}

//==============================================================================
void GenericImageList::placeSelectionFrame (int index)
{
    if (selectionFrame == nullptr)
        return;

    // The frame is 6 pixels larger than a thumbnail and sits 3 pixels up and left of its slot.
    // Inset thumbnails sit 4 pixels into their slot, so that is taken off: a button at (24, 9)
    // with inset gives a frame at (17, 2). An index past the buttons leaves the frame where it
    // was.
    if (index >= 0 && (size_t) index < itemButtons.size())
    {
        auto* b = itemButtons[(size_t) index];
        const int inset = insetItems ? 4 : 0;
        selectionFrame->setTopLeftPosition (b->getX() - inset - 3, b->getY() - inset - 3);
        selectionFrame->toFront (false);
    }
    else if (index < 0)
    {
        // Nothing chosen: the frame waits out of sight.
        selectionFrame->setTopLeftPosition (-200, -200);
    }
}

void GenericImageList::selectItem (int index)
{
    // The index is stored even when it is out of range or there are no buttons yet, so a later
    // build applies it.
    selectedIndex = index;
    placeSelectionFrame (index);

    // An index in range puts its image on the face. A negative index shows the placeholder only
    // when the selection is hidden, and in every other case the face is left as it is.
    if (face != nullptr && index >= 0 && index < count)
        setFaceImage (getItemImage (index));
    else if (face != nullptr && index < 0 && selectionHidden)
        setFaceImage (getPlaceholderImage());

    if (index >= 0 && (size_t) index < itemButtons.size())
    {
        // Saves a scroll position that opens the panel with the chosen row showing, and about one
        // and a half rows above it. With an item size of 80 and a button at y 300, 300 is more
        // than 120, so the view starts at 180. A button at y 5 gives 5, which is below 10, so the
        // view starts at 0.
        const int y = itemButtons[(size_t) index]->getY() - (insetItems ? 4 : 0);
        int viewY = y > itemSize + itemSize / 2 ? y - itemSize - itemSize / 2 : y;

        if (viewY < 10)
            viewY = 0;

        savedScrollPosition = { 0, viewY };
    }
}

void GenericImageList::selectItemByName (const juce::String& name)
{
    // Content names are held without an extension, so the name looked for loses its extension too.
    // Store keys are compared as they are.
    const auto wanted = storeName.isEmpty() ? withoutImageExtension (name) : name;
    int index = -1;

    // The loop does not stop at a match, so the last matching name wins.
    for (size_t i = 0; i < names.size() && (int) i < count; ++i)
        if (names[i] == wanted)
            index = (int) i;

    if (index < 0)
        index = (storeName.isEmpty() && ! noSelectionForm) ? 0 : -1;

    // The selection is hidden only when nothing matched and the no-selection form is on.
    selectionHidden = index < 0 && noSelectionForm;

    if (index < 0 && ! selectionHidden)
    {
        // The store's rule: nothing selected, the face keeps its image.
        selectedIndex = index;
        // This case is reached only for a store source without the no-selection form.
        placeSelectionFrame (index);
        return;
    }

    selectItem (index);
}

//==============================================================================
void GenericImageList::hidePanel()
{
    // This is how the modal container closes the list when the user clicks outside it.
    closePanel();
}

// A full build runs only when there is neither a scroller nor any thumbnail buttons. The build
// takes one of four layouts: a face with a call-out, a face with a sliding panel, the list as an
// embedded panel, or a bare scroller. Step 7 and the final selectItem run on every call.
void GenericImageList::buildPanel (bool chromeOnly)
{
    if (scroller == nullptr && itemButtons.empty())
    {
        auto* main = getMainComponent();
        // Full-width panels get no extra width on their chrome.
        const int extra = fullWidth ? 0 : panelExtra;

        // 1. The scroller.
        setInterceptsMouseClicks (false, true);
        scroller = new SxScroller ("ImageListScroller");
        scroller->addMouseListener (this, true);
        scroller->setComponentID ("scrollerComponent");
        scroller->setInterceptsMouseClicks (true, true);

        juce::Component* container = nullptr;

        if (hasFace)
        {
            // 2.1 - 2.2 The face.
            auto faceImage = (embeddedData != nullptr && embeddedSizes != nullptr && count > 0)
                                 ? getItemImage (0) : getPlaceholderImage();

            // The face, its shadow and its border are made only once; later builds only change the
            // face's image.
            if (face == nullptr)
            {
                face = new juce::ImageButton ("ImageButtonClosed");
                setFaceImage (faceImage);
                face->setBounds (juce::String ("2, 2, left + parent.width - 4, top + parent.height - 4"));
                face->addListener (this);

                auto* shadow = makeImageComponent ({}, SxUiImages::get ("shadow-image-list"));
                addAndMakeVisible (shadow);
                shadow->setBounds (juce::String ("2, 2, left + parent.width - 2, top + parent.height - 2"));

                auto* border = new WhiteTurquoiseBorderComponent();
                border->setName ("TempImageComp");
                border->setInterceptsMouseClicks (false, false);
                addAndMakeVisible (border);
                border->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

                // The face is added last, so it lies above the shadow and the border, which let
                // clicks pass through to it.
                addAndMakeVisible (face);
            }
            else
            {
                setFaceImage (faceImage);
            }

            // 2.3
            if (slidePanel != nullptr)
                deleteAllChildrenOf (*slidePanel);

            if (callOutMode)
            {
                // 2.4
                embeddedPanel = false;
                // Setting embeddedPanel to false means the Close button later goes to closePanel
                // rather than to cancelListener.
                callOutContent = new SxPanelComponent (false, false);
                callOutContent->setBounds (panelBounds);
                callOutContent->setTitle (title);
                callOutContent->buildPanel();
                // Call-out mode has no slide panel, so any earlier one is deleted.
                delete slidePanel;
                slidePanel = nullptr;
                callOutContent->addAndMakeVisible (scroller);
                // The scroller starts 27 pixels down and is 41 pixels shorter than its parent, so
                // it ends 14 pixels above the bottom.
                scroller->setBounds (juce::String ("0, 27, left + parent.width, top + parent.height - 41"));
            }
            else
            {
                // 2.5 The sliding container and its chrome.
                if (slidePanel == nullptr)
                {
                    // A full-width panel uses a plain container that deletes its children. A side
                    // panel uses the modal container, which closes the list on a click outside.
                    if (fullWidth)
                        slidePanel = new SxDeleteChildrenComponent ("slideComponent");
                    else
                        slidePanel = new ImageListModalContainer (this);
                }

                // A side panel goes into the effect control component and falls back to the main
                // component.
                juce::Component* panelParent = fullWidth ? main : getEffectControlComponent();

                if (panelParent == nullptr)
                    panelParent = main;

                if (panelParent != nullptr)
                {
                    // The panel is given its parent here so the relative bounds below can be
                    // worked out against it. Step 7 detaches it again until openPanel adds it
                    // back.
                    panelParent->addAndMakeVisible (slidePanel);
                    slidePanel->toFront (false);
                }

                // The x of parent.width + 1 parks the panel just past its parent's right edge,
                // ready to slide in. With a parent 800 pixels wide and an extra of 12, it spans
                // from 801 to 1613.
                slidePanel->setBounds (fill ("parent.width + 1, 0, left + parent.width + %d, top+parent.height", { extra }));

                // The dark body starts at y 29. The lighter bottom bar (70 pixels high) and top
                // bar (30 pixels high) are added after it, so they draw over it.
                auto* body = makeColourBar ("titleBar", 34);
                slidePanel->addAndMakeVisible (body);
                body->setBounds (fill ("0, 29, left+parent.width + %d, top+parent.height", { extra }));

                auto* bottom = makeColourBar ("titleBar", 65);
                slidePanel->addAndMakeVisible (bottom);
                bottom->setBounds (fill ("0, parent.height - 70, left+parent.width + %d, top+parent.height", { extra }));

                auto* top = makeColourBar ("titleBar", 65);
                slidePanel->addAndMakeVisible (top);
                top->setBounds (fill ("0, 0, left+parent.width + %d, top+30", { extra }));

                auto* topShadow = makeImageComponent ({}, SxUiImages::get ("bar_top-shadow"));
                slidePanel->addAndMakeVisible (topShadow);
                topShadow->setBounds (juce::String ("0, 0, left + parent.width, top+8"));

                slidePanel->addAndMakeVisible (scroller);
                scroller->setBounds (fill ("0, 35, left + parent.width - %d, parent.height - 71", { extra }));

                auto* titleLabel = new juce::Label ("presetEffectTitleLabel", title);
                titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
                titleLabel->setFont (juce::Font (14.0f, juce::Font::plain));
                titleLabel->setJustificationType (juce::Justification::centred);
                titleLabel->setInterceptsMouseClicks (false, false);
                slidePanel->addAndMakeVisible (titleLabel);
                titleLabel->setBounds (fill ("0, 3, left + parent.width-%d-5, top + 23", { extra }));

                // This later setBounds is the one in force: the scroller sits 2 pixels in from the
                // left, 2 pixels plus the extra width in from the right, and spans from y 35 to 71
                // pixels above the bottom.
                scroller->setBounds (fill ("2, 35, left + parent.width - %d - 2, parent.height - 71", { extra }));
                // The slide panel becomes the container that buildThumbnails gives the Close
                // button and the auto-close check box.
                container = slidePanel;
            }
        }
        else if (embeddedPanel)
        {
            // 3. The list is the panel.
            container = this;
            // Each of the three rows takes a left, a middle and a right image. The top and bottom
            // rows are 27 pixels high, and the middle row fills the space between them.
            const char* rows3[3][3] = { { "ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right" },
                                        { "ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right" },
                                        { "ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right" } };
            // Each bounds string has one "%d", which fill replaces with the extra width.
            const char* rowBounds[3] = { "0, 0, left+parent.width + %d, top+27",
                                         "0, 27, left + parent.width + %d, top + parent.height - 27 - 27",
                                         "0, parent.height - 27, left + parent.width + %d, top+27" };

            for (int r = 0; r < 3; ++r)
            {
                auto* tile = new HorizontalTileComponent();
                tile->leftImage = SxUiImages::get (rows3[r][0]);
                tile->middleImage = SxUiImages::get (rows3[r][1]);
                tile->rightImage = SxUiImages::get (rows3[r][2]);
                tile->setInterceptsMouseClicks (false, false);
                addAndMakeVisible (tile);
                tile->setBounds (fill (rowBounds[r], { extra }));
            }

            // The top inset, the centre inset, the dark ground and the bottom inset are added in
            // this order, so each one draws over the ones before it.
            auto* insetTop = makeImageComponent ("topInsetImgComp", SxUiImages::get ("ui_inset-rpanel-top"));
            insetTop->setOpaque (true);
            addAndMakeVisible (insetTop);
            insetTop->setBounds (juce::String ("3, 30, left+parent.width - 6, top+27"));

            auto* insetCentre = makeImageComponent ("centerInsetImgComp", SxUiImages::get ("ui_inset-rpanel-center"));
            insetCentre->setOpaque (true);
            addAndMakeVisible (insetCentre);
            insetCentre->setBounds (juce::String ("3, 27, left+parent.width - 6, parent.height - 27 - 71"));

            auto* ground = new ColorComponent();
            ground->colour = juce::Colour (32, 32, 32);
            ground->setOpaque (true);
            ground->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (ground);
            ground->setBounds (juce::String ("4, 27, left+parent.width - 7, parent.height - 27 - 71"));

            auto* insetBottom = makeImageComponent ("bottomInsetImgComp", SxUiImages::get ("ui_inset-rpanel-bottom"));
            addAndMakeVisible (insetBottom);
            insetBottom->setBounds (juce::String ("3, parent.height - 27 - 71, left+parent.width - 6, top+27"));

            auto* titleLabel = new juce::Label ("presetEffectTitleLabel", title);
            titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            titleLabel->setFont (juce::Font (14.0f, juce::Font::plain));
            titleLabel->setJustificationType (juce::Justification::centred);
            titleLabel->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (titleLabel);
            titleLabel->setBounds (juce::String ("0, 3, left + parent.width, top + 23"));

            addAndMakeVisible (scroller);
            // The scroller runs from y 30 to 73 pixels above the bottom, inside the inset area.
            scroller->setBounds (juce::String ("0, 30, left + parent.width-2, parent.height - 73"));
        }
        else
        {
            // 4. The scroller fills the list.
            addAndMakeVisible (scroller);
            // With no face and no embedded chrome, the scroller fills the list.
            scroller->setBounds (juce::String ("0, 0, left + parent.width, top +parent.height"));
        }

        // The inside component holds the thumbnails. The scroller owns it once setViewedComponent
        // is called, and it deletes its own children.
        auto* inside = new SxDeleteChildrenComponent ("insideComponent");

        // A chrome-only build makes no thumbnails, no Close button and no check box.
        if (! chromeOnly)
            buildThumbnails (*inside, container);

        // 6. Scrolling.
        if (horizontalStrip)
        {
            // A strip scrolls sideways only. Its height fits the rows plus their spacing: with one
            // row, a spacing of 6 and an item size of 60, that is 3 * 6 + 60 = 78.
            scroller->setScrollBarsShown (false, true);
            scroller->setSize (scroller->getWidth(), (rows + 2) * stripSpacing + rows * itemSize);
            scroller->horizontal = true;
            scroller->setScrollBarThickness (5);
        }
        else
        {
            scroller->setScrollBarsShown (true, false);
            scroller->horizontal = false;
            scroller->setScrollBarThickness (10);
        }

        // Passing true makes the scroller delete the inside component when it is replaced or when
        // the scroller itself is destroyed.
        scroller->setViewedComponent (inside, true);
        // The saved scroll position is reset to the start of the new content.
        savedScrollPosition = scroller->getViewPosition();
        // The scroller also receives the mouse events of every thumbnail in the inside component.
        inside->addMouseListener (scroller, true);
    }

    // 7. In every case.
    if (slidePanel != nullptr)
        if (auto* parent = slidePanel->getParentComponent())
            parent->removeChildComponent (slidePanel);

    // Puts the current selection back on the face and the frame, and sets the saved scroll
    // position.
    selectItem (selectedIndex);
}

void GenericImageList::buildThumbnails (juce::Component& inside, juce::Component* container)
{
    // A strip is used when there is exactly one column and a nonzero row count. Column counts of
    // zero or less become 1.
    horizontalStrip = (columns == 1 && rows != 0);

    if (columns <= 0)
        columns = 1;

    const int scrollerWidth = scroller->getWidth();
    // For a grid 300 pixels wide with 3 columns: itemSize is (284 / 3) - 12 = 82, and spacing is
    // (300 - 246) / 4 = 13. Rows then start at x 13, or at x 9 with inset thumbnails.
    itemSize = horizontalStrip ? scroller->getHeight() - 12 : (scrollerWidth - 16) / columns - 12;
    itemSize = juce::jmax (1, itemSize);
    spacing = horizontalStrip ? stripSpacing : (scrollerWidth - columns * itemSize) / (columns + 1);
    const int rowStart = insetItems ? spacing - 4 : spacing;
    int x = rowStart, y = 5;
    // Guarantees at least one row, so the strip width below never divides by zero.
    const int safeRows = juce::jmax (1, rows);

    // This size is provisional and generous; step 5.8 sets the final size.
    if (horizontalStrip)
        inside.setSize (spacing + count / safeRows * (itemSize + spacing), count * itemSize * 2);
    else
        inside.setSize (scrollerWidth, count * itemSize * 2);

    inside.setVisible (true);
    const int inset = insetItems ? 4 : 0;

    for (int i = 0; i < count; ++i)
    {
        // A cache miss here loads the image from its source, so building the panel can be slow for
        // large sets.
        const auto image = getItemImage (i);

        if (drawShadows)
        {
            auto* shadow = makeImageComponent ({}, SxUiImages::get ("shadow-preset"),
                                               juce::RectanglePlacement::fillDestination);
            inside.addAndMakeVisible (shadow);
            shadow->setBounds (x, y, itemSize + 8, itemSize + 8);
        }

        // Each button is named with its index as text, which thumbnailChosen reads back. Every
        // other name buttonClicked knows is a word, not a number.
        juce::ImageButton* button = hoverPreviews ? static_cast<juce::ImageButton*> (new ImageListButton (juce::String (i)))
                                                  : static_cast<juce::ImageButton*> (new OwningImageButton (juce::String (i)));
        // The images keep their proportions and are drawn at 0.7 opacity when pressed. The
        // setBounds call below decides the button's final size.
        button->setImages (true, true, true,
                           image, 1.0f, juce::Colours::transparentBlack,
                           image, 1.0f, juce::Colours::transparentBlack,
                           image, 0.7f, juce::Colours::transparentBlack);
        button->setBufferedToImage (true);
        // Inset buttons sit 4 pixels into their slot, while the shadow starts at the slot's corner
        // and is 8 pixels larger than an item.
        button->setBounds (x + inset, y + inset, itemSize, itemSize);
        button->addListener (this);

        if (showNumberBadges)
        {
            // The badge is 30% of the item size and centred on the button. The number label is 4
            // pixels wider than the badge and may shrink its text to 65% of its width.
            const int badgeSide = (int) ((float) itemSize * 0.3f);
            auto* badge = makeImageComponent ({}, SxUiImages::get ("Thumbnail_Number-Circle"));
            badge->setSize (badgeSide, badgeSide);
            button->addAndMakeVisible (badge);
            badge->setCentrePosition (itemSize / 2, itemSize / 2);

            auto* number = new juce::Label ("numberLabel", juce::String (i + 1));
            number->setFont (juce::Font (9.0f));
            number->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            number->setSize ((int) ((float) itemSize * 0.3f + 4.0f), badgeSide);
            number->setMinimumHorizontalScale (0.65f);
            number->setJustificationType (juce::Justification::centred);
            number->setBorderSize ({});
            number->setInterceptsMouseClicks (false, false);
            button->addAndMakeVisible (number);
            number->setCentrePosition (itemSize / 2, itemSize / 2);
        }

        // The position in itemButtons equals the thumbnail index, which placeSelectionFrame and
        // selectItem depend on.
        itemButtons.push_back (button);
        inside.addAndMakeVisible (button);

        if (i == 0)
        {
            // The frame is made with the first button, 3 pixels up and left of its slot and 6
            // pixels larger.
            selectionFrame = makeImageComponent ({}, SxUiImages::get ("ImageListBorder"));
            selectionFrame->setBounds (x - 3, y - 3, itemSize + 6, itemSize + 6);

            if (showSelectionFrame)
                inside.addAndMakeVisible (selectionFrame);
        }

        // A row wraps when the next item would not fit in the inside width. In a strip, that width
        // holds count / rows items, so 10 items in 2 rows wrap after 5.
        x += spacing + itemSize;

        if (inside.getWidth() < x + itemSize)
        {
            x = rowStart;
            y += itemSize + spacing;
        }
    }

    // A frame the panel does not show still belongs to it.
    if (selectionFrame != nullptr && selectionFrame->getParentComponent() == nullptr)
    {
        selectionFrame->setVisible (false);
        inside.addChildComponent (selectionFrame);
    }

    // 5.6 The close button.
    cancelButton = new OwningImageButton ("ImageListCancel");
    const auto closeImage = SxUiImages::get ("butn_iphone-dialog");
    const auto closeDown = SxUiImages::get ("butn_iphone-dialog-down");
    cancelButton->setImages (true, true, true,
                             closeImage, 1.0f, juce::Colours::transparentBlack,
                             closeImage, 1.0f, juce::Colours::transparentBlack,
                             closeDown, 1.0f, juce::Colours::transparentBlack);
    cancelButton->addListener (this);

    auto* closeLabel = new juce::Label ("cancelImageListLabel", "Close");
    closeLabel->setFont (juce::Font (12.0f));
    closeLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    closeLabel->setJustificationType (juce::Justification::centred);
    closeLabel->setInterceptsMouseClicks (false, false);
    closeLabel->setSize (190, 23);
    cancelButton->addAndMakeVisible (closeLabel);

    // The Close button and the check box are placed only when there is a container, and only
    // outside call-out mode unless the list is embedded.
    const bool inContainer = container != nullptr && (! callOutMode || embeddedPanel);

    if (inContainer)
    {
        container->addAndMakeVisible (cancelButton);

        if (fullWidth)
            cancelButton->setBounds (fill ("(parent.width / 2) - (width / 2), parent.height - 31 - 17, left + %d, top + %d",
                                           { closeImage.getWidth() / 2, closeImage.getHeight() / 2 }));
        else
            cancelButton->setBounds (juce::String ("(parent.width / 2) - (width / 2) - 25, parent.height - 31 - 30 + 1, left + 92, top + 31"));
    }

    // The caption is centred only after the button has its size; a button that was never placed
    // keeps a size of zero.
    closeLabel->setCentrePosition (cancelButton->getWidth() / 2, cancelButton->getHeight() / 2);

    // 5.7 The auto-close check box.
    autoCloseCheckbox = new SxCheckbox ("shouldCloseImageListCheckbox", "Check to Auto-Close", this);

    for (auto* child : autoCloseCheckbox->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->setColour (juce::Label::textColourId, juce::Colour (154, 155, 157));

    autoCloseCheckbox->getButton()->setTooltip ("Checking this box turns auto-close off and keeps the content panel open. "
                                                "When you are done choosing content, use the 'Close' button or click outside the panel.");
    // The check box shows the stored auto-close setting.
    autoCloseCheckbox->setChecked (shouldAutoClose());

    if (! fullWidth && inContainer)
    {
        container->addAndMakeVisible (autoCloseCheckbox);
        autoCloseCheckbox->setBounds (juce::String ("(parent.width / 2) - (width / 2) + 4, parent.height - 31 + 7, left + 160, top + 14"));
    }

    // Parts left out of the panel still belong to the list.
    if (cancelButton->getParentComponent() == nullptr)
        orphans.push_back (cancelButton);

    if (autoCloseCheckbox->getParentComponent() == nullptr)
        orphans.push_back (autoCloseCheckbox);

    // 5.8 The inside's final size.
    if (horizontalStrip)
    {
        // After the loop, y is the top of the row after the last item placed, or the top of the
        // last row if that row did not wrap.
        inside.setSize (spacing + count / safeRows * (spacing + itemSize), y);
    }
    else
    {
        inside.setSize (scrollerWidth, y);

        // With 3 columns and 4 items, the fourth item sits at y 100 with no wrap, so y is 100 and
        // the height grows to 100 + 13 + 82 = 195. With 6 items, the last item wraps, so y is 195
        // already.
        if (! itemButtons.empty() && itemButtons.back()->getY() - inset >= inside.getHeight())
            inside.setSize (scrollerWidth, y + spacing + itemSize);
    }
}

// Removes everything the last build made. The call-out goes first, because it shows the content
// about to be deleted.
void GenericImageList::deletePanelComponents()
{
    // A call-out shows the content about to go: take it down first.
    if (callOut != nullptr)
    {
        if (callOut->isCurrentlyModal())
            SxToolkitHost::exitOverlay (callOut);

        delete callOut;
        callOut = nullptr;
    }

    if (hasFace)
    {
        if (slidePanel != nullptr)
        {
            // A running slide is dropped without reaching its end. The panel then leaves the
            // overlay and its parent before its children and the panel itself are deleted.
            animator.cancelAnimation (slidePanel, false);

            if (slidePanel->isCurrentlyModal())
                SxToolkitHost::exitOverlay (slidePanel);

            if (auto* parent = slidePanel->getParentComponent())
                parent->removeChildComponent (slidePanel);

            deleteAllChildrenOf (*slidePanel);
            delete slidePanel;
            slidePanel = nullptr;
        }

        if (callOutContent != nullptr)
        {
            deleteAllChildrenOf (*callOutContent);
            delete callOutContent;
            callOutContent = nullptr;
        }
    }
    else
    {
        // Without a face, the scroller sits directly in the list and is deleted on its own.
        delete scroller;

        if (embeddedPanel)
        {
            // The chrome of the embedded panel goes with it; the list stays.
            deleteAllChildrenOf (*this);
            // The face went with the list's other children, so only the pointer is cleared.
            face = nullptr;
        }
    }

    // Frees the Close button and check box that no panel held.
    for (auto& orphan : orphans)
        delete orphan.getComponent();

    orphans.clear();
    scroller = nullptr;
    itemButtons.clear();
    selectionFrame = nullptr;
    cancelButton = nullptr;
    autoCloseCheckbox = nullptr;
    // open stays true only while a slide panel or a call-out still exists.
    open = open && (slidePanel != nullptr || callOut != nullptr);
}

//==============================================================================
void GenericImageList::openPanel()
{
    // When panels are built on open, the full panel with its thumbnails is built here.
    if (buildPanelOnOpen)
        buildPanel (false);

    auto* main = getMainComponent();

    if (main == nullptr)
        return;

    if (callOutMode)
    {
        if (callOutContent == nullptr || face == nullptr)
            return;

        // Any earlier box is deleted before a new one is anchored at the face. controlChanged
        // clears open when the box is the sender.
        delete callOut;
        callOut = new SxCallOutBox (callOutContent, main->getLocalArea (face->getParentComponent(), face->getBounds()),
                                    main, true);
        callOut->closeCallback = this;
        SxToolkitHost::enterOverlay (callOut, false);
        open = true;
        return;
    }

    // A click during a slide is ignored, so repeated clicks do not restart the animation.
    if (slidePanel == nullptr || animator.isAnimating (slidePanel))
        return;

    const int W = main->getWidth();
    int w = panelWidth, y = panelTop, extra = panelExtra, ms = slideMs;
    auto* effectPanel = getEffectControlComponent();
    // The height follows the effect control component and falls back to 256. A full-width panel
    // instead covers the whole main component and appears at once.
    int h = effectPanel != nullptr ? effectPanel->getHeight() : 256;

    if (fullWidth)
    {
        w = W;
        h = main->getHeight();
        y = 0;
        extra = 0;
        ms = 0;
    }

    openHeight = h;
    main->addAndMakeVisible (slidePanel);
    // Places the panel just past the right edge of the main component. With a main width of 1000,
    // a panel width of 300, an extra of 20, a top of 40 and a height of 256, the panel spans x
    // 1001 to 1321 and y 40 to 296.
    slidePanel->setBounds (fill ("%d + 1, %d, left + %d + %d, top + %d", { W, y, w, extra, h }));
    slidePanel->addKeyListener (this);
    slidePanel->setWantsKeyboardFocus (true);
    slidePanel->grabKeyboardFocus();
    // Removing the positioner stops the bounds expression from being applied again, so the
    // animator's moves hold.
    slidePanel->setPositioner (nullptr);

    const auto b = slidePanel->getBounds();
    // The target x is 1001 + 20 - 320 - 1 = 700. The panel then shows 300 pixels up to the main
    // component's right edge, and the extra 20 lies past that edge.
    animator.animateComponent (slidePanel, { b.getX() + extra - b.getWidth() - 1, b.getY(), b.getWidth(), b.getHeight() },
                               1.0f, ms, false, 0.5, 0.5, easeBackOut);

    if (scroller != nullptr)
        scroller->setViewPosition (savedScrollPosition);

    // The opened timer fires once the slide should be over, and waits at least 1 ms even for the
    // instant full-width case. Stopping the closed timer keeps a pending close from detaching the
    // panel that was just opened.
    startTimer (openedTimerId, juce::jmax (1, ms));
    stopTimer (closedTimerId);

    // Renaming the face makes its next click close the panel.
    if (face != nullptr)
        face->setName ("ImageButtonOpened");

    if (! fullWidth)
        SxToolkitHost::enterOverlay (slidePanel, false);

    if (autoCloseCheckbox != nullptr)
        autoCloseCheckbox->setChecked (shouldAutoClose());

    open = true;
}

void GenericImageList::closePanel()
{
    // Ignored when there is no panel, when it is still sliding, or when it is already detached.
    if (slidePanel == nullptr || animator.isAnimating (slidePanel) || slidePanel->getParentComponent() == nullptr)
        return;

    slidePanel->setPositioner (nullptr);
    int w = panelWidth, ms = slideMs;

    if (fullWidth)
    {
        auto* main = getMainComponent();
        w = main != nullptr ? main->getWidth() : slidePanel->getWidth();
        ms = 0;
    }

    const auto b = slidePanel->getBounds();
    // Slides the panel right by its width plus one: from x 700 with a width of 300, it moves to x
    // 1001.
    animator.animateComponent (slidePanel, b.withX (b.getX() + w + 1), 1.0f, ms, false, 0.5, 0.5, easeBackIn);

    // The closed timer parks and detaches the panel. The exit timer releases the overlay and, when
    // panels are built on open, deletes the panel. The opened timer is stopped so it cannot pin
    // the panel back in place.
    startTimer (closedTimerId, juce::jmax (1, ms));
    startTimer (exitOverlayTimerId, juce::jmax (1, ms));
    stopTimer (openedTimerId);

    if (face != nullptr)
        face->setName ("ImageButtonClosed");

    open = false;
}

void GenericImageList::thumbnailChosen (juce::Button* button)
{
    // Thumbnail names are the indices written by buildThumbnails.
    const int index = button->getName().getIntValue();

    if (index < 0 || index >= count)
        return;

    // The scroll position is saved, so the panel opens again where the user left it.
    if (scroller != nullptr)
        savedScrollPosition = scroller->getViewPosition();

    selectedIndex = index;
    selectionHidden = false;
    placeSelectionFrame (index);

    // Without a face, the choice is reported on the next message-loop pass.
    if (face == nullptr)
    {
        triggerAsyncUpdate();
        return;
    }

    setFaceImage (getItemImage (index));

    // In call-out mode, the choice is reported and the box is closed. With auto-close, the panel
    // slides shut and the report waits for the report timer. Otherwise the report is sent straight
    // away and the panel stays open.
    if (callOutMode)
    {
        triggerAsyncUpdate();
        open = false;

        if (callOut != nullptr)
            callOut->mouseUpWhenModal();
    }
    else if (shouldAutoClose())
    {
        closePanel();
        startReportTimer();
        open = false;
    }
    else
    {
        triggerAsyncUpdate();
    }
}

//==============================================================================
void GenericImageList::mouseDown (const juce::MouseEvent&) {}
void GenericImageList::mouseDrag (const juce::MouseEvent&) {}
void GenericImageList::mouseUp (const juce::MouseEvent&) {}
void GenericImageList::paint (juce::Graphics&) {}

void GenericImageList::buttonClicked (juce::Button* button)
{
    // Once the animator's change listener is removed, only the async update and the report timer
    // report a selection.
    animator.removeChangeListener (this);
    const auto name = button->getName();

    if (name == "ImageButtonClosed")
    {
        openPanel();
    }
    else if (name == "ImageButtonOpened")
    {
        closePanel();
    }
    else if (name == "ImageListCancel")
    {
        // An embedded list passes Close to cancelListener; with no cancelListener, the click does
        // nothing.
        if (embeddedPanel)
        {
            if (cancelListener != nullptr)
                cancelListener->buttonClicked (button);
        }
        else
        {
            closePanel();
        }
    }
    else
    {
        thumbnailChosen (button);
    }
}

void GenericImageList::timerCallback (int timerId)
{
    // Each timer is stopped before it is handled, so every one fires once unless it is restarted.
    stopTimer (timerId);
    auto* main = getMainComponent();

    switch (timerId)
    {
        case openedTimerId:
            // Skipped when the panel was closed in the meantime. The animation jumps to its end,
            // and relative bounds then pin the panel to the right edge so it follows later
            // resizes. Its height tracks the effect control component, or stays at openHeight when
            // there is none.
            if (slidePanel != nullptr && slidePanel->getParentComponent() != nullptr)
            {
                // The slide has run its time: its last animator tick may still be due.
                animator.cancelAnimation (slidePanel, true);

                if (fullWidth)
                    slidePanel->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
                else if (main != nullptr && main->findChildWithID ("effectControlComponent") != nullptr)
                    slidePanel->setBounds (fill ("parent.width - %d, %d, left + %d + %d, top + effectControlComponent.height",
                                                 { panelWidth, panelTop, panelWidth, panelExtra }));
                else
                    slidePanel->setBounds (fill ("parent.width - %d, %d, left + %d + %d, top + %d",
                                                 { panelWidth, panelTop, panelWidth, panelExtra, openHeight }));
            }
            break;

        case closedTimerId:
            // The slide is jumped to its end, the panel is parked just past the right edge, and it
            // is then detached until it opens again.
            if (slidePanel != nullptr)
                animator.cancelAnimation (slidePanel, true);

            if (slidePanel != nullptr && main != nullptr)
            {
                const int W = main->getWidth();
                const int w = fullWidth ? W : panelWidth;
                slidePanel->setBounds (fill ("%d+1, %d, left + %d + %d, top + %d",
                                             { W, fullWidth ? 0 : panelTop, w, fullWidth ? 0 : panelExtra, openHeight }));
                slidePanel->setPositioner (nullptr);
            }

            if (slidePanel != nullptr)
                if (auto* parent = slidePanel->getParentComponent())
                    parent->removeChildComponent (slidePanel);
            break;

        case reportTimerId:
        {
            // The difference of two millisecond counters, cast to a signed value, stays correct
            // when the counter wraps. With a due time of 5000 and a counter of 4800, the timer is
            // armed again for the 200 ms left.
            const auto early = (juce::int32) (reportDueMs - juce::Time::getMillisecondCounter());

            if (early > 0)
                startTimer (reportTimerId, early);
            else
                triggerAsyncUpdate();
            break;
        }

        case exitOverlayTimerId:
            // Full-width panels never entered the overlay, so they are not released here.
            if (slidePanel != nullptr && ! fullWidth)
                SxToolkitHost::exitOverlay (slidePanel);

            if (buildPanelOnOpen)
                deletePanelComponents();
            break;

        default:
            break;
    }
}

void GenericImageList::startReportTimer()
{
    // The due time is stored, so timerCallback can check whether the report timer fired early.
    reportDueMs = juce::Time::getMillisecondCounter() + (juce::uint32) reportDelayMs;
    startTimer (reportTimerId, reportDelayMs);
}

void GenericImageList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The callback receives selectedIndex as it is when the callback runs.
    if (callback != nullptr)
        callback->imageListSelectionChanged (this, selectedIndex);
}

void GenericImageList::handleAsyncUpdate()
{
    // Several triggerAsyncUpdate calls before the message loop runs are merged into one call,
    // which reports the latest selection.
    if (callback != nullptr)
        callback->imageListSelectionChanged (this, selectedIndex);
}

void GenericImageList::controlChanged (juce::Component* sender)
{
    // A change to the check box stores its state under the auto-close setting key. A report from
    // the call-out box marks the list as closed.
    if (sender != nullptr && sender == autoCloseCheckbox)
    {
        if (auto* host = SxToolkitHost::getInstance())
            host->setSettingBool (autoCloseSettingKey, autoCloseCheckbox->isChecked());
    }
    else if (sender != nullptr && sender == callOut)
    {
        open = false;
    }
}

bool GenericImageList::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys return false, so they pass on to other listeners.
    if (key != juce::KeyPress::escapeKey)
        return false;

    // Escape goes through the Close button when there is one, so an embedded list still reaches
    // cancelListener.
    if (cancelButton != nullptr)
        buttonClicked (cancelButton);
    else
        closePanel();

    return true;
}

//==============================================================================
juce::Array<juce::File> GenericImageList::listJpegFilesBesideExecutable (const juce::String& folderName)
{
    juce::Array<juce::File> found;
    // Looks in a folder beside the running executable. A missing folder gives an empty array.
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory().getChildFile (folderName);

    if (! folder.isDirectory())
        return found;

    // Whatever the letter case of the extension: "*.JPG" must find "photo.jpg" too.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase (".jpg"))
            found.add (entry.getFile());

    return found;
}
