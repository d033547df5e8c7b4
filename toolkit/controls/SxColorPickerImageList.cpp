/*
 * Three image lists built on GenericImageList. SxColorPickerImageList builds its panel once, keeps
 * it, and adds a captioned colour row (an SxLabelColorPicker) bound to a packed colour; the row
 * reports to the colour listener, and the list schedules an async update when it is cancelled or
 * its call-out closes. SxHorizontalMobileImageList lays its items out as a horizontally scrolling
 * strip of pre-rendered thumbnails. The strip's slide panel is detached once built, attached at
 * the bottom of the main component by openStrip, and detached again by closePanel.
 * MultiSelectionImageList removes the auto-close checkbox and turns item clicks into toggles of
 * names in a selection list.
 */
#include "SxColorPickerImageList.h"

#include "SxLabelColorPicker.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Makes a heap image component that the caller must parent or delete. It ignores clicks, so a
    // badge, shadow or frame laid over a button never takes that button's clicks.
    juce::ImageComponent* makePicture (const juce::String& name, const juce::Image& image,
                                       juce::RectanglePlacement placement = juce::RectanglePlacement::stretchToFit)
    {
        auto* c = new juce::ImageComponent (name);
        c->setImage (image, placement);
        c->setInterceptsMouseClicks (false, false);
        return c;
    }

    // Deletes children from the last one back. A framework component removes itself from its
    // parent when destroyed, so the child count drops by one on each pass and the loop ends.
    // Grandchildren are not deleted by this.
    void deleteChildrenOf (juce::Component& c)
    {
        while (c.getNumChildComponents() > 0)
            delete c.getChildComponent (c.getNumChildComponents() - 1);
    }

    // Gives all three button states the same image, varied only by opacity, with no overlay
    // colour. The second flag rescales the images whenever the button is resized.
    void setButtonImage (juce::ImageButton& b, const juce::Image& image, bool resize, bool keepProportions,
                         float normal, float over, float down)
    {
        b.setImages (resize, true, keepProportions,
                     image, normal, juce::Colours::transparentBlack,
                     image, over, juce::Colours::transparentBlack,
                     image, down, juce::Colours::transparentBlack);
    }
}

//==============================================================================
SxColorPickerImageList::SxColorPickerImageList (const juce::String&, const juce::String& captionText,
                                                uint32_t* colour, bool fw, bool co, const juce::String& bounds)
    : GenericImageList (fw, co, bounds, false),
      caption (captionText),
      boundColour (colour)
{
}

// After the base hides the panel, a report timer is started so the colour is reported after the
// list closes.
void SxColorPickerImageList::hidePanel()
{
    GenericImageList::hidePanel();
    startReportTimer();
}

// The flag argument is ignored: the base always builds the whole panel, not just its chrome.
void SxColorPickerImageList::buildPanel (bool)
{
    // The colour row lives in the panel, so the panel is built whole and kept.
    buildPanelOnOpen = false;
    GenericImageList::buildPanel (false);

    // The row is made once. A second build, or one that produced no scroller, leaves the panel as
    // the base laid it out.
    if (picker != nullptr || scroller == nullptr)
        return;

    juce::Component* holder = nullptr;
    juce::String pickerBounds;
    // The scroller's positioner is cleared first; otherwise the base's positioner would undo the
    // new bounds strings below.
    scroller->setPositioner (nullptr);

    if (callOutMode)
    {
        // In call-out form the scroller starts at 62 px and its height is cut by 76 px, which
        // frees the band at y 35 where the colour row goes.
        scroller->setBounds (juce::String ("0, 62, left + parent.width, top + parent.height - 76"));
        holder = callOutContent;
        pickerBounds = "10, 35, left + parent.width-25, top + 35";
    }
    else
    {
        // Without full width, the scroller and the row both stop 50 px short on the right.
        scroller->setBounds (juce::String (fullWidth ? "2, 70, left + parent.width - 0, parent.height - 71"
                                                     : "2, 70, left + parent.width - 52, parent.height - 71"));
        holder = slidePanel;
        pickerBounds = fullWidth ? "10, 35, left + parent.width-25, top + 35"
                                 : "10, 35, left + parent.width-25 - 50, top + 35";
    }

    // A faceless list has no panel to put the row in.
    if (holder == nullptr)
        return;

    // The row shares the list's bound colour pointer, so a colour picked in the row writes the
    // same packed value the list's owner reads.
    auto* row = new SxLabelColorPicker ("colorPicker", caption, boundColour, false, false);
    row->owner = colourListener;
    holder->addAndMakeVisible (row);
    row->setBounds (pickerBounds);
    picker = row;

    // Lets this list hear the call-out's close through controlChanged, which then schedules the
    // async update.
    if (callOut != nullptr)
        callOut->closeCallback = this;

    // Loads the row from the bound colour so it shows the current value on first display.
    row->update();
}

// A listener set before the panel is built reaches the row when buildPanel creates it; one set
// afterwards is passed to the existing row here.
void SxColorPickerImageList::setColourListener (SxColorPickerCallback* listener)
{
    colourListener = listener;

    if (auto* row = getPicker())
        row->owner = listener;
}

// The base deletes the panel and the row with it. Clearing the pointer first keeps it from
// dangling and makes the next buildPanel create a fresh row.
void SxColorPickerImageList::deletePanelComponents()
{
    picker = nullptr;
    GenericImageList::deletePanelComponents();
}

void SxColorPickerImageList::buttonClicked (juce::Button* button)
{
    // The name is copied before the base call, because that call may delete the list or the
    // button.
    const auto name = button->getName();

    // The owner may have changed the colour since the panel was last shown.
    if (name == "ImageButtonClosed" && picker != nullptr)
        picker->update();

    // The safe pointer shows whether the base's handling deleted this list; if it did, nothing
    // more may touch it.
    juce::Component::SafePointer<juce::Component> self (this);
    GenericImageList::buttonClicked (button);

    if (self != nullptr && name == "ImageListCancel")
        triggerAsyncUpdate();
}

void SxColorPickerImageList::controlChanged (juce::Component* sender)
{
    // Decided before the base call, which may close or clear the call-out so the comparison would
    // no longer match.
    const bool callOutClosed = sender != nullptr && sender == callOut;
    GenericImageList::controlChanged (sender);

    if (callOutClosed)
        triggerAsyncUpdate();
}

//==============================================================================
SxHorizontalMobileImageList::SxHorizontalMobileImageList (const juce::String&)
    : GenericImageList (false, false, "0, 0, left + parent.width, top + parent.height", false)
{
}

// Renders one item, with its shadow and optional number badge, into a single image for a strip
// button. Example: itemSize 60 gives a 68 x 68 container, an 18 px badge, a 22 px label and, at
// scale 2, a 136 x 136 image.
juce::Image SxHorizontalMobileImageList::flattenedThumbnail (int index)
{
    const int side = itemSize + 8;
    // The container lives on the stack, but its children are heap objects that are deleted by hand
    // below.
    juce::Component container ("ThumbContainer");
    container.setSize (side, side);

    auto* shadow = makePicture ({}, SxUiImages::get ("shadow-preset"), juce::RectanglePlacement::fillDestination);
    container.addAndMakeVisible (shadow);
    shadow->setBounds (0, 0, side, side);

    auto* button = new juce::ImageButton (juce::String (index));
    setButtonImage (*button, getItemImage (index), true, true, 1.0f, 0.7f, 0.7f);
    container.addAndMakeVisible (button);
    // With insetItems the item sits 4 px inside the 8 px margin, so the shadow shows around it.
    button->setBounds (insetItems ? 4 : 0, insetItems ? 4 : 0, itemSize, itemSize);

    if (showNumberBadges)
    {
        const int badgeSide = (int) ((float) itemSize * 0.3f);
        auto* badge = makePicture ({}, SxUiImages::get ("Thumbnail_Number-Circle"));
        badge->setSize (badgeSide, badgeSide);
        button->addAndMakeVisible (badge);
        badge->setCentrePosition (itemSize / 2, itemSize / 2);

        auto* number = new juce::Label ("numberLabel", juce::String (index + 1));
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

    // Snapshots at twice the size so the thumbnail stays sharp when its button scales it.
    auto image = container.createComponentSnapshot (container.getLocalBounds(), true, 2.0f);
    // The button's badge and label are deleted first. Deleting the container's children destroys
    // the button, and that would leave its own children undeleted.
    deleteChildrenOf (*button);
    deleteChildrenOf (container);
    return image;
}

// Builds scroller, face and panel only on the first call, that is, while there is no scroller and
// there are no item buttons. On every call it detaches the slide panel, so the panel is shown only
// by openStrip.
void SxHorizontalMobileImageList::buildPanel (bool chromeOnly)
{
    // A strip has at least one row: the layout divides by it.
    rows = juce::jmax (1, rows);

    if (scroller == nullptr && itemButtons.empty())
    {
        auto* main = getMainComponent();
        setInterceptsMouseClicks (false, true);
        scroller = new SxScroller ("ImageListScroller");
        scroller->addMouseListener (this, true);
        scroller->setComponentID ("scrollerComponent");
        scroller->setInterceptsMouseClicks (true, true);

        if (hasFace)
        {
            // With no items the face shows the placeholder, because item 0 does not exist.
            const auto faceImage = count > 0 ? getItemImage (0) : getPlaceholderImage();

            if (face == nullptr)
            {
                face = new juce::ImageButton ("ImageButtonClosed");
                setFaceImage (faceImage);
                addAndMakeVisible (face);
                // The face, its shadow and its border are made only once; later builds just swap
                // the face image.
                face->setBounds (2, 2, getWidth() - 4, getHeight() - 4);
                face->addListener (this);

                auto* shadow = makePicture ({}, SxUiImages::get ("shadow-image-list"));
                addAndMakeVisible (shadow);
                shadow->setBounds (2, 2, getWidth() - 4, getHeight() - 4);

                auto* border = makePicture ("TempImageComp", SxUiImages::get ("ImageListBorder"));
                addAndMakeVisible (border);
                border->setBounds (0, 0, getWidth(), getHeight());
            }
            else
            {
                setFaceImage (faceImage);
            }

            if (slidePanel != nullptr)
                deleteChildrenOf (*slidePanel);

            if (callOutMode)
            {
                callOutContent = new SxPanelComponent (false, false);
                callOutContent->setBounds (panelBounds);
                callOutContent->setTitle ({});
                callOutContent->buildPanel();
                callOutContent->addAndMakeVisible (scroller);
                scroller->setBounds (juce::String ("0, 27, left + parent.width, top + parent.height"));
            }
            else
            {
                if (slidePanel == nullptr)
                    slidePanel = new ImageListModalContainer (this);

                // Without full width the panel goes in the effect control component; when that is
                // absent it falls back to the main component.
                juce::Component* panelParent = fullWidth ? main : getEffectControlComponent();

                if (panelParent == nullptr)
                    panelParent = main;

                if (panelParent != nullptr)
                {
                    panelParent->addAndMakeVisible (slidePanel);
                    slidePanel->toFront (false);
                }

                // Starts one pixel past the parent's right edge, out of view, 120 px tall.
                slidePanel->setBounds (juce::String ("parent.width + 1, 0, left + parent.width, top+120"));

                // Three tile rows, each a left, middle and right image: a 27 px top bar, a
                // stretching middle and a 27 px bottom bar.
                const char* tiles[3][3] = { { "ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right" },
                                            { "ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right" },
                                            { "ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right" } };
                const char* tileBounds[3] = { "0, 0, left+parent.width, top+27",
                                              "0, 27, left + parent.width, top + parent.height - 27 - 27",
                                              "0, parent.height - 27, left + parent.width, top+27" };

                for (int r = 0; r < 3; ++r)
                {
                    auto* tile = new HorizontalTileComponent();
                    tile->leftImage = SxUiImages::get (tiles[r][0]);
                    tile->middleImage = SxUiImages::get (tiles[r][1]);
                    tile->rightImage = SxUiImages::get (tiles[r][2]);
                    tile->setInterceptsMouseClicks (false, false);
                    slidePanel->addAndMakeVisible (tile);
                    tile->setBounds (juce::String (tileBounds[r]));
                }

                auto* insetTop = makePicture ("topInsetImgComp", SxUiImages::get ("ui_inset-rpanel-top"));
                insetTop->setOpaque (true);
                slidePanel->addAndMakeVisible (insetTop);
                insetTop->setBounds (juce::String ("3, 30, left+parent.width - 6, top+27"));

                auto* ground = new ColorComponent();
                ground->colour = juce::Colour (32, 32, 32);
                ground->setOpaque (true);
                ground->setInterceptsMouseClicks (false, false);
                slidePanel->addAndMakeVisible (ground);
                ground->setBounds (juce::String ("3, 27, left+parent.width - 6, top + parent.height - 5"));

                slidePanel->addAndMakeVisible (scroller);
                scroller->setBounds (juce::String ("0, 35, left + parent.width, parent.height - 71"));

                auto* titleLabel = new juce::Label ("presetEffectTitleLabel", title);
                titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
                titleLabel->setFont (juce::Font (14.0f));
                titleLabel->setJustificationType (juce::Justification::centred);
                titleLabel->setInterceptsMouseClicks (false, false);
                slidePanel->addAndMakeVisible (titleLabel);
                titleLabel->setBounds (juce::String ("0, 3, left + parent.width-5, top + 23"));

                scroller->setBounds (juce::String ("3, 27, left+parent.width - 6, top + parent.height - 27 - 5"));
            }
        }
        else
        {
            addAndMakeVisible (scroller);
            scroller->setBounds (juce::String ("0,0, parent.width, parent.height"));
        }

        auto* inside = new SxDeleteChildrenComponent ("insideComponent");

        if (! chromeOnly)
        {
            // A column count of at least 1 is kept for the base layout.
            if (columns <= 0)
                columns = 1;

            // The item size comes from the scroller's height less 20, and is at least 1. Example:
            // height 100 with stripSpacing 6 gives itemSize 80 and step 86.
            const int step = juce::jmax (1, itemSize = juce::jmax (1, scroller->getHeight() - 20)) + stripSpacing;
            int x = stripSpacing, y = 5;
            // The width holds count / rows columns, using integer division. Example: 11 items in 2
            // rows at step 86 gives 5 * 86 + 6 = 436.
            inside->setSize (count / rows * step + stripSpacing, count * itemSize * 2);
            inside->setVisible (true);

            for (int i = 0; i < count; ++i)
            {
                auto* button = new juce::ImageButton (juce::String (i));
                setButtonImage (*button, flattenedThumbnail (i), true, true, 1.0f, 0.7f, 0.7f);
                inside->addAndMakeVisible (button);
                button->setBounds (x, y, itemSize + 8, itemSize + 8);
                button->addListener (this);
                itemButtons.push_back (button);

                // The selection frame is placed on the first item, 3 px outside it, and is kept
                // hidden when showSelectionFrame is off.
                if (i == 0)
                {
                    selectionFrame = makePicture ({}, SxUiImages::get ("ImageListBorder"));
                    selectionFrame->setBounds (x - 3, y - 3, itemSize + 6, itemSize + 6);

                    if (showSelectionFrame)
                        inside->addAndMakeVisible (selectionFrame);
                    else
                        inside->addChildComponent (selectionFrame);
                }

                x += step;

                // Wraps once the next item would cross the width. With 436 px, the sixth item
                // moves to y 91 and the eleventh to y 177.
                if (inside->getWidth() < x + itemSize)
                {
                    x = stripSpacing;
                    y += step;
                }
            }

            // Tall enough for the row the last thumbnail starts, then as wide as the strip.
            int height = y;

            // Example: the eleventh item starts at y 177 and y is still 177, so the height grows
            // by one step to 263. Without this, that row would be cut off.
            if (! itemButtons.empty() && itemButtons.back()->getY() >= height)
                height = y + step;

            inside->setSize (count / rows * step + stripSpacing, height);
        }

        scroller->setScrollBarsShown (false, true);
        // Sized for the rows plus 30 px for the horizontal scroll bar.
        scroller->setSize (scroller->getWidth(), (itemSize + stripSpacing) * rows + 30);
        scroller->horizontal = true;
        scroller->setScrollBarThickness (10);
        // The scroller takes ownership of the inner component.
        scroller->setViewedComponent (inside, true);
        savedScrollPosition = scroller->getViewPosition();
        // Forwards drags on the thumbnails to the scroller so the strip can be swiped.
        inside->addMouseListener (scroller, true);
    }

    // Detaches the built panel; only openStrip attaches it to the main component.
    if (slidePanel != nullptr)
    {
        slidePanel->setPositioner (nullptr);
        slidePanel->toFront (false);

        if (auto* parent = slidePanel->getParentComponent())
            parent->removeChildComponent (slidePanel);
    }
}

void SxHorizontalMobileImageList::openStrip()
{
    auto* main = getMainComponent();

    // The call-out form opens through the base's face handling. The slide form needs both its
    // panel and the main component.
    if (callOutMode || slidePanel == nullptr || main == nullptr)
    {
        // The call-out form opens as every list does.
        if (callOutMode)
            GenericImageList::buttonClicked (face);

        return;
    }

    // Ignores the click while the panel is still animating or already modal, so a second open is
    // not stacked.
    if (animator.isAnimating (slidePanel) || slidePanel->isCurrentlyModal())
        return;

    if (scroller != nullptr)
        scroller->setViewPosition (savedScrollPosition);

    const int h = slidePanel->getHeight();
    main->addAndMakeVisible (slidePanel);
    // Places the panel 10 px above the bottom of the main component, at full width. Example: main
    // height 800 and panel height 120 give y 670.
    slidePanel->setBounds (juce::String ("0, ") + juce::String (main->getHeight() - h - 10) + ", left + "
                           + juce::String (main->getWidth()) + ", top + " + juce::String (h));
    SxToolkitHost::enterOverlay (slidePanel, false);
    open = true;
}

void SxHorizontalMobileImageList::closePanel()
{
    if (slidePanel == nullptr)
        return;

    // The overlay is exited only when the panel is modal, so closing an already hidden strip is
    // harmless.
    if (slidePanel->isCurrentlyModal())
        SxToolkitHost::exitOverlay (slidePanel);

    if (auto* parent = slidePanel->getParentComponent())
        parent->removeChildComponent (slidePanel);

    open = false;
}

void SxHorizontalMobileImageList::buttonClicked (juce::Button* button)
{
    // Only the face opens the strip. Every other button, item buttons included, goes to the base
    // list.
    if (button != nullptr && button == face && button->getName() == "ImageButtonClosed")
    {
        // Stops listening to the animator before the strip opens.
        animator.removeChangeListener (this);
        openStrip();
        return;
    }

    GenericImageList::buttonClicked (button);
}

//==============================================================================
MultiSelectionImageList::MultiSelectionImageList (const juce::String&, bool fw, bool co, const juce::String& bounds)
    : GenericImageList (fw, co, bounds, false)
{
}

void MultiSelectionImageList::hidePanel()
{
    // Hiding closes the panel through the base's closePanel, not the base's hidePanel.
    GenericImageList::closePanel();
}

void MultiSelectionImageList::buildPanel (bool)
{
    GenericImageList::buildPanel (false);

    // No auto-close here: the box goes, and so does the list's pointer to it, which
    // every later opening would otherwise tick.
    if (autoCloseCheckbox != nullptr)
    {
        if (auto* parent = autoCloseCheckbox->getParentComponent())
            parent->removeChildComponent (autoCloseCheckbox);

        delete autoCloseCheckbox;
        autoCloseCheckbox = nullptr;
    }
}

// Item clicks toggle the item's name in selectedNames and are not passed to the base. Any other
// button goes to the base.
void MultiSelectionImageList::buttonClicked (juce::Button* button)
{
    const auto found = std::find (itemButtons.begin(), itemButtons.end(), button);

    if (found == itemButtons.end())
    {
        GenericImageList::buttonClicked (button);
        return;
    }

    const auto i = (size_t) std::distance (itemButtons.begin(), found);

    // Buttons beyond the end of the names list are ignored.
    if (i >= names.size())
        return;

    const auto& name = names[i];
    const auto selected = std::find (selectedNames.begin(), selectedNames.end(), name);

    // Adds the name when it is absent and removes it when present, so a second click on the same
    // item deselects it.
    if (selected == selectedNames.end())
        selectedNames.push_back (name);
    else
        selectedNames.erase (selected);
}

void MultiSelectionImageList::controlChanged (juce::Component* sender)
{
    GenericImageList::controlChanged (sender);
}
