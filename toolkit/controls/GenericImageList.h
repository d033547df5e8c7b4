#pragma once

#include "toolkit/base/SxControlCallbacks.h"
#include "toolkit/base/EaseComponentAnimator.h"
#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

#include <vector>

class GenericImageList;
class SxCallOutBox;
class SxCheckbox;
class SxPanelComponent;
class SxScroller;

//==============================================================================
/**
    The sliding container of an image list's panel. While the panel is open it is the
    main component's modal component, so a mouse release anywhere outside it arrives
    here and closes the panel.
*/
class ImageListModalContainer  : public juce::Component
{
public:
    /** The owner is not owned; it owns this container. */
    explicit ImageListModalContainer (GenericImageList* owner);

    /** Deletes every child still attached. */
    ~ImageListModalContainer() override;

    /** Closes the owner's panel (GenericImageList::hidePanel). */
    void mouseUpWhenModal() override;

    GenericImageList* const owner;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListModalContainer)
};

//==============================================================================
/** A plain container that owns its children: its destructor deletes them. */
class SxDeleteChildrenComponent  : public juce::Component
{
public:
    explicit SxDeleteChildrenComponent (const juce::String& name = {});
    ~SxDeleteChildrenComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxDeleteChildrenComponent)
};

//==============================================================================
class ImageListButton;

/** The 300 x 300 preview an ImageListButton shows in a call-out while the mouse is over
    it: the button's normal image stretched over a dark ground. */
class ImageListButtonHoverOverComponent  : public SxColorComponent
{
public:
    ImageListButtonHoverOverComponent (const juce::String& name, ImageListButton* button);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListButtonHoverOverComponent)
};

/**
    A thumbnail button with a hover preview: entering it opens a call-out with its
    image at 300 x 300 beside it for at most ten seconds; leaving it, pressing it or the
    timer closes the call-out. One preview is open at a time across all these buttons.
*/
class ImageListButton  : public juce::ImageButton,
                         public juce::MultiTimer
{
public:
    explicit ImageListButton (const juce::String& name);

    /** Closes its open preview (unless the application is quitting) and deletes it. */
    ~ImageListButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Timer 1 closes the preview. */
    void timerCallback (int timerId) override;

    /** The preview shown by this button, or null. */
    ImageListButtonHoverOverComponent* getHoverComponent() const noexcept    { return hoverComponent.get(); }

    /** The hover call-out open now (any button's), or null. */
    static SxCallOutBox* getOpenHoverCallOut() noexcept;

private:
    void closeHoverCallOut();

    std::unique_ptr<ImageListButtonHoverOverComponent> hoverComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListButton)
};

//==============================================================================
/**
    The toolkit's image chooser.

    With a face (hasFace) the list is a small thumbnail button showing the chosen image;
    a click on it slides a panel of thumbnails in over the effect panel (or opens it in
    a call-out, or over the whole main component). A click on a thumbnail puts it on the
    face, closes the panel unless the user switched auto-close off, and tells the
    callback the chosen index: 350 ms after the click when the panel closed, otherwise
    on the next pass of the message loop. Without a face the list shows its thumbnails
    itself.

    Thumbnails come from a content-archive group, from a table of the key/value image
    store (storeName not empty) or from embedded image tables. Item images are shared
    through the named image cache under one key per group and name, so reopening or
    rebuilding a panel decodes nothing again.

    Usage: construct, set the public flags, the title and the callback, call
    setImageSource, give the list its size and call rebuild.

    The main component is reached through SxToolkitHost; the sliding panel goes into its
    child with component ID "effectControlComponent" when there is one.
*/
class GenericImageList  : public SxComponent,
                          public juce::Button::Listener,
                          public juce::MultiTimer,
                          public juce::ChangeListener,
                          public juce::AsyncUpdater,
                          public SxControlChangedCallback,
                          public juce::KeyListener
{
public:
    /** panelBounds places the call-out content; empty in call-out mode means the whole
        parent. */
    GenericImageList (bool fullWidth, bool callOutMode, const juce::String& panelBounds, bool embeddedPanel);

    /** Deletes the panel and every child; no callback is called afterwards. */
    ~GenericImageList() override;

    //==============================================================================
    /** Whether the panel is open (or opening). */
    virtual bool isOpen();

    /** Acts as a click on the face (opens or closes); nothing without a face. */
    virtual void clickButton();

    /** Builds the panel (only the chrome with buildPanelOnOpen, which then deletes it). */
    virtual void rebuild();

    /** Forgets the cached images of the current items, reads the source again and rebuilds. */
    virtual void reloadImages();

    /** Deletes the panel's components. */
    virtual void deletePanel();

    /** Reads the names and count from a content group (empty storeName) or from the
        table groupName of the image store storeName. Does not rebuild. */
    virtual void setImageSource (const juce::String& groupName, const juce::String& storeName);

    /** Makes the list show embedded images: numItems entries of data and sizes (not
        owned, alive as long as the list), with names for selectItemByName. Clears the
        group and the store. Does not rebuild. */
    void setEmbeddedSource (const char* const* data, const int* sizes, int numItems,
                            const juce::StringArray& itemNames);

    /** Sets the columns and rebuilds. */
    virtual void setNumberOfColumns (int columns);

    /** Selects the last item whose name matches (see the class notes on the no-selection form). */
    virtual void selectItemByName (const juce::String& name);

    /** Selects an index: frame, face and the scroll position of the next opening. */
    virtual void selectItem (int index);

    /** The panel was dismissed from outside: closes it. */
    virtual void hidePanel();

    /** Slides the panel out. */
    virtual void closePanel();

    /** Builds the face and the panel; with chromeOnly no thumbnails, close button or check box. */
    virtual void buildPanel (bool chromeOnly);

    /** Deletes the panel (the face stays). */
    virtual void deletePanelComponents();

    //==============================================================================
    /** Every file whose name ends in ".jpg" (any letter case) found recursively in the
        folder folderName beside the executable. */
    juce::Array<juce::File> listJpegFilesBesideExecutable (const juce::String& folderName);

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerId) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void handleAsyncUpdate() override;
    void controlChanged (juce::Component* sender) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

    //==============================================================================
    /** Timer ids: opening finished, closing finished, delayed report, leave the overlay. */
    enum { openedTimerId = 100, closedTimerId = 101, reportTimerId = 102, exitOverlayTimerId = 103 };

    /** Delay between a choice that closed the panel and its report. */
    static constexpr int reportDelayMs = 350;

    /** Starts the delayed report. The framework's timer thread may fire a freshly started
        timer early by the time since its previous tick, so the due time is kept and an
        early tick waits for the rest. */
    void startReportTimer();
    juce::uint32 reportDueMs = 0;

    /** Slide width and duration of the panel over the effect panel. */
    static constexpr int panelWidth = 256, slideMs = 300, panelTop = 33, panelExtra = 50;

    /** The settings key of the auto-close check box. */
    static constexpr const char* autoCloseSettingKey = "shouldCloseImageList";

    /** The key under which an item's image is shared in the named image cache. */
    static juce::String cacheKey (const juce::String& groupName, const juce::String& itemName);

    /** How many item images all lists have read from their sources so far (cache hits
        do not count): what proves that reopening and reselecting decode nothing. */
    static int getSourceLoadCount() noexcept;

    //==============================================================================
    /** The chosen thumbnail is outlined. */
    bool showSelectionFrame = true;

    /** Each thumbnail carries its 1-based number in a badge. */
    bool showNumberBadges = true;

    /** The list shows a face button and builds its panel away from itself. */
    bool hasFace = false;

    /** No-selection form: a name without a match selects nothing (index -1, frame hidden
        at (-200, -200) through rebuilds and openings until the user chooses, face back to
        the placeholder). Off: the usual rule (item 0 for a group, -1 for a store). */
    bool noSelectionForm = false;

    /** The face while nothing is chosen, where a choice of nothing means "none" (a
        style without a border) rather than "drop a picture here". */
    juce::Image noSelectionFace;

    /** Text of the panel's title. */
    juce::String title { "null" };

    /** Embedded images (data pointers and byte counts, count entries), used when
        groupName is empty. Not owned. */
    const char* const* embeddedData = nullptr;
    const int* embeddedSizes = nullptr;

    /** Number of items. */
    int count = 0;

    /** Thumbnail edge in pixels, recomputed by every build. */
    int itemSize = 100;

    /** Thumbnails per row (0 counts as 1). */
    int columns = 0;

    /** The owner (not owned). */
    GenericImageListCallback* callback = nullptr;

    //==============================================================================
    // Read access for owners, derived classes and tests.
    int getSelectedIndex() const noexcept                          { return selectedIndex; }
    const std::vector<juce::String>& getNames() const noexcept     { return names; }
    const juce::String& getGroupName() const noexcept              { return groupName; }
    const juce::String& getStoreName() const noexcept              { return storeName; }
    juce::ImageButton* getFace() const noexcept                    { return face; }
    SxScroller* getScroller() const noexcept                       { return scroller; }
    juce::Component* getSlidePanel() const noexcept                { return slidePanel; }
    SxPanelComponent* getCallOutContent() const noexcept           { return callOutContent; }
    SxCallOutBox* getCallOut() const noexcept                      { return callOut; }
    const std::vector<juce::ImageButton*>& getItemButtons() const noexcept   { return itemButtons; }
    juce::Component* getSelectionFrame() const noexcept            { return selectionFrame; }
    juce::ImageButton* getCancelButton() const noexcept            { return cancelButton; }
    SxCheckbox* getAutoCloseCheckbox() const noexcept              { return autoCloseCheckbox; }
    juce::Point<int> getSavedScrollPosition() const noexcept       { return savedScrollPosition; }
    EaseComponentAnimator& getAnimator() noexcept                  { return animator; }
    int getRows() const noexcept                                   { return rows; }
    int getSpacing() const noexcept                                { return spacing; }
    bool isHorizontalStrip() const noexcept                        { return horizontalStrip; }

    /** Flags a derived class or owner may switch before the first build. */
    void setInsetItems (bool shouldInset) noexcept                 { insetItems = shouldInset; }
    void setDrawShadows (bool shouldDraw) noexcept                 { drawShadows = shouldDraw; }
    void setHoverPreviews (bool shouldPreview) noexcept            { hoverPreviews = shouldPreview; }
    void setBuildPanelOnOpen (bool lazily) noexcept                { buildPanelOnOpen = lazily; }

    /** Receives "ImageListCancel" in embedded-panel mode (not owned; null: nobody). */
    juce::Button::Listener* cancelListener = nullptr;

protected:
    /** The image of item index by the source rules (embedded data, else the named
        cache, else the group or store, then cached); a null image when it has none. */
    juce::Image getItemImage (int index);

    /** Puts an image on the face with the face's opacities. */
    void setFaceImage (const juce::Image& image);

    /** The placeholder shown on the face before anything is chosen: noSelectionFace
        when one is given, else the "drag-image-here_smaller" card. */
    juce::Image getPlaceholderImage() const;

    /** The main component (through the toolkit host) and its effect panel. */
    static juce::Component* getMainComponent();
    static juce::Component* getEffectControlComponent();

    /** The choice of a thumbnail button (frame, face, closing or report). */
    void thumbnailChosen (juce::Button* button);

    /** Lays the thumbnails, the close button and the check box out (build step 5);
        container holds the close button and check box, null when there is none. */
    void buildThumbnails (juce::Component& inside, juce::Component* container);

    /** Spacing of the horizontal strip. */
    static constexpr int stripSpacing = 15;

    /** Opens the panel (face "ImageButtonClosed"). */
    void openPanel();

    /** Reads "shouldCloseImageList" (default true) from the host's settings. */
    static bool shouldAutoClose();

    /** Moves the selection frame onto a thumbnail (or out of sight) and keeps the
        no-selection state in step. */
    void placeSelectionFrame (int index);

    bool fullWidth, callOutMode, embeddedPanel;
    bool insetItems = false;
    bool drawShadows = true;
    bool hoverPreviews = false;
    bool buildPanelOnOpen = false;
    juce::String panelBounds;

    SxScroller* scroller = nullptr;
    std::vector<juce::ImageButton*> itemButtons;
    juce::Component* slidePanel = nullptr;
    std::vector<juce::String> names;
    juce::String groupName, storeName;
    int selectedIndex = 0;
    bool open = false;
    int rows = 0;
    bool horizontalStrip = false;
    juce::ImageButton* cancelButton = nullptr;
    juce::ImageComponent* selectionFrame = nullptr;
    juce::ImageButton* face = nullptr;
    SxCheckbox* autoCloseCheckbox = nullptr;
    SxCallOutBox* callOut = nullptr;
    SxPanelComponent* callOutContent = nullptr;
    juce::Point<int> savedScrollPosition;
    EaseComponentAnimator animator;

    /** Set while the no-selection form hides the frame; cleared by a user's choice. */
    bool selectionHidden = false;

    /** Gap between thumbnails, set by the last build. */
    int spacing = 0;

    /** The panel's height at the last opening. */
    int openHeight = 256;

    /** The close button and check box when the panel has no place for them: still the
        list's to delete (a derived class may delete them first). */
    std::vector<juce::Component::SafePointer<juce::Component>> orphans;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericImageList)
};
