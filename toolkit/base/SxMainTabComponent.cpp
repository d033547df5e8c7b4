/*
 * Builds tabbed pages. Each SxMainTabComponent is a layout page that owns a tab button.
 * SxTabSegmentController arranges those buttons in a strip and shows the selection by swapping
 * button images. SxMainTabController holds the pages and shows the chosen one by setting its
 * alpha, then tells the strip, the layer and the page's callback. A click runs buttonClicked, then
 * the strip's selectTab, then the owner's selectTab. Once addTabButton sets heldByStrip, the
 * strip's clearTabs deletes the button, and the page deletes only buttons that never reached a
 * strip.
 */
#include "SxMainTabComponent.h"
#include "SxTabLayer.h"
#include "SxTabTextAnimationComponent.h"
#include "SxUiImages.h"

namespace
{
    // A transparent overlay draws each image untinted.
    const auto noOverlay = juce::Colours::transparentBlack;

    /** Gives a tab button its three state images at full opacity, as the framework's
        image button takes them. */
    void showImages (SxTabSegmentButton& button, const juce::Image& normal, float normalOpacity,
                     const juce::Image& over, const juce::Image& down)
    {
        // The button keeps its size while the images rescale to it with their proportions kept. A
        // hit-test threshold of 0 makes the whole button clickable.
        button.setImages (false, true, true, normal, normalOpacity, noOverlay, over, 1.0f, noOverlay,
                          down, 1.0f, noOverlay, 0.0f);
    }
}

//==============================================================================
SxMainTabComponent::SxMainTabComponent (bool fullWidth, bool isScrollablePage)
    : SxLayoutComponent (false, isScrollablePage), scrollable (isScrollablePage)
{
    // A page always lays out its rows at the panel's own width.
    juce::ignoreUnused (fullWidth);
    // Ensures getTabButton has a button to return from the start.
    makeDefaultTabButton();
}

SxMainTabComponent::~SxMainTabComponent()
{
    // Deletes the button unless a strip holds it.
    replaceTabButton (nullptr);
}

void SxMainTabComponent::replaceTabButton (SxTabSegmentButton* newButton)
{
    // A button that never reached a strip is the page's to delete.
    if (auto* old = tabButton.getComponent(); old != nullptr && ! old->heldByStrip)
        delete old;

    tabButton = newButton;
}

void SxMainTabComponent::makeDefaultTabButton()
{
    const auto home = SxUiImages::get ("icon_tab_home");
    const auto homeDown = SxUiImages::get ("icon_tab_home_down");

    auto* button = new SxTabSegmentButton ("SxHomeTabButton");
    // The button is half the image's size in each direction, so a 120 × 80 image gives a 60 × 40
    // button. The over image equals the normal one, so hovering changes nothing.
    button->setSize (home.getWidth() / 2, home.getHeight() / 2);
    showImages (*button, home, 1.0f, home, homeDown);
    // These stored images are what the strip swaps in when the tab is selected or deselected.
    button->normalImage = home;
    button->overImage = homeDown;
    button->selectedImage = homeDown;
    button->title = title;
    replaceTabButton (button);
}

SxTabSegmentButton* SxMainTabComponent::getTabButton()
{
    // Covers a button that the strip has deleted. The replacement is in no strip until
    // addTabButton is called with it.
    if (tabButton == nullptr)
        makeDefaultTabButton();

    return tabButton.getComponent();
}

void SxMainTabComponent::setName (const juce::String& newName)
{
    // Keeps the page's title and its button's title in step, because the click bubble shows the
    // button's title.
    title = newName;

    if (tabButton != nullptr)
        tabButton->title = newName;

    SxLayoutComponent::setName (newName);
}

void SxMainTabComponent::setTabButtonImages (juce::Image normal, juce::Image over, juce::Image selected)
{
    auto* button = new SxTabSegmentButton ("SxHomeTabButton");
    button->setSize (normal.getWidth() / 2, normal.getHeight() / 2);
    // The normal image at 85% opacity brightens to full on hover and shows the over image when
    // pressed. The old button is deleted only if no strip holds it.
    showImages (*button, normal, 0.85f, normal, over);
    button->normalImage = normal;
    button->overImage = over;
    button->selectedImage = selected;
    // The new button keeps the page's title, so the bubble names the page.
    button->title = title;
    replaceTabButton (button);
}

void SxMainTabComponent::remember (juce::Component* item)
{
    // Only SxUpdateComponent items are kept for update().
    if (dynamic_cast<SxUpdateComponent*> (item) != nullptr)
        updateItems.add (item);
}

void SxMainTabComponent::addItem (juce::Component* item)
{
    if (item == nullptr)
        return;

    // A null item is skipped before it is recorded or added.
    remember (item);
    SxLayoutComponent::addItem (item, false);

    // The page owns its rows from the moment it is given them: a page deleted before
    // its first layout must not leave them behind.
    if (auto* controller = getController(); controller != nullptr && item->getParentComponent() == nullptr)
        controller->addChildComponent (item);
}

void SxMainTabComponent::addThreeColumns (juce::Component* a, juce::Component* b, juce::Component* c, bool keepOwnLayout)
{
    // Nulls are skipped only for recording and are passed to the controller as given. Unlike
    // addItem, the items are not made children here.
    for (auto* item : { a, b, c })
        if (item != nullptr)
            remember (item);

    if (auto* controller = getController())
        controller->addThreeColumns (a, b, c, keepOwnLayout);
}

SxSlider* SxMainTabComponent::findSliderByName (juce::String name)
{
    auto* controller = getController();
    return controller != nullptr ? controller->findSliderByName (name) : nullptr;
}

void SxMainTabComponent::update()
{
    // Items run in the order they were added; ones that have been deleted read as null and are
    // skipped.
    for (auto& item : updateItems)
        if (auto* u = dynamic_cast<SxUpdateComponent*> (item.getComponent()))
            u->update();
}

void SxMainTabComponent::mouseUpWhenModal() {}

//==============================================================================
SxTabSegmentController::SxTabSegmentController()  : SxComponent ({}) {}

SxTabSegmentController::~SxTabSegmentController()
{
    // Deletes every held button and the strip.
    clearTabs();
}

void SxTabSegmentController::addTabButton (juce::Button* button)
{
    // Ignores buttons that are not SxTabSegmentButton, and ignores any button already added.
    auto* tab = dynamic_cast<SxTabSegmentButton*> (button);

    if (tab == nullptr || std::find (tabs.begin(), tabs.end(), tab) != tabs.end())
        return;

    tab->addListener (this);
    // The name is the tab's index as text, which buttonClicked reads back with getIntValue.
    tab->setName (juce::String ((int) tabs.size()));
    tab->heldByStrip = true;
    tabs.push_back (tab);
}

void SxTabSegmentController::layoutTabs()
{
    // Builds the strip only once: later calls do nothing until clearTabs deletes it.
    if (tabs.empty() || strip != nullptr)
        return;

    const int n = (int) tabs.size();
    const int w = tabs.front()->selectedImage.getWidth();
    // The width comes from the first tab's selected image, halved as the buttons are, plus one
    // spacing per tab. Three tabs with 120 px images and spacing 10 give 3 × 60 + 30 = 210.
    const int total = n * (w / 2) + n * spacing;

    strip = new SxComponent ({});
    addAndMakeVisible (strip, -1);

    if (centred)
        strip->setBounds (juce::String::formatted ("(parent.width / 2) - (%d), 0, left + %d, top + parent.height", total / 2, total));
    else
        strip->setBounds (juce::String::formatted ("0, 0, left + %d, top + parent.height", total));

    // Tabs start spacing / 2 in and step by their actual width plus spacing; with the numbers
    // above they land at x = 5, 75 and 145.
    int x = spacing / 2;

    for (auto* tab : tabs)
    {
        strip->addAndMakeVisible (tab, -1);
        // Centred vertically using the strip's height at this moment.
        tab->setTopLeftPosition (x, (int) ((float) (strip->getHeight() - tab->getHeight()) * 0.5f));

        if (selected == nullptr)
            selected = tab;

        x += tab->getWidth() + spacing;
    }

    // The strip shows only with a choice to make, unless the owner asked for it always.
    strip->setVisible (! severalTabsOnly || n >= 2);
    // Notifies the owner with its own notify flag off, so the layer is not told about this first
    // selection.
    selectTab (0, true, false);
}

void SxTabSegmentController::selectTab (int index, bool notifyOwner, bool ownerNotifies)
{
    if (index < 0 || index >= (int) tabs.size())
        return;

    // The previous tab gets its normal images back and becomes clickable again. The new one shows
    // its selected image in every state and ignores clicks, so it cannot be clicked again.
    if (selected != nullptr)
    {
        showImages (*selected, selected->normalImage, 1.0f, selected->normalImage, selected->overImage);
        selected->setInterceptsMouseClicks (true, true);
    }

    selected = tabs[(size_t) index];
    showImages (*selected, selected->selectedImage, 1.0f, selected->selectedImage, selected->selectedImage);
    selected->setInterceptsMouseClicks (false, false);

    // The owner's selectTab calls back here with notifyOwner false, which ends the exchange.
    if (notifyOwner && owner != nullptr)
        owner->selectTab (index, ownerNotifies);

    repaint();
}

void SxTabSegmentController::clearTabs()
{
    // Deleting a tab also removes it from the strip. Pages that still point to it then read null.
    for (auto* tab : tabs)
        delete tab;

    tabs.clear();
    selected = nullptr;

    if (strip != nullptr)
    {
        removeChildComponent (strip);
        delete strip;
        strip = nullptr;
    }
}

void SxTabSegmentController::paint (juce::Graphics& g)
{
    // The selection band is the selected tab widened by spacing / 2 on each side and as tall as
    // the strip. It is shifted by the strip's x because the tab's position is relative to the
    // strip.
    g.fillAll (juce::Colour (fillColour));

    if (selected == nullptr || strip == nullptr || (severalTabsOnly && tabs.size() < 2))
        return;

    g.setColour (juce::Colour (selectionColour));
    g.fillRect (strip->getX() + selected->getX() - spacing / 2, 0, selected->getWidth() + spacing, strip->getHeight());
}

void SxTabSegmentController::buttonClicked (juce::Button* button)
{
    // The tab's index is read back from the name that addTabButton gave the button.
    if (owner == nullptr || button == nullptr || button == selected)
        return;

    const int index = button->getName().getIntValue();

    if (index < 0 || index >= (int) tabs.size())
        return;

    // A bubble with the tab's title appears 5 px into the space above the button for 300 ms.
    auto* bubble = new SxTabTextAnimationComponent();
    bubble->setText (tabs[(size_t) index]->title);
    bubble->positionAbove (button, -5);
    bubble->show (300);

    // With both flags on, the owner also tells the layer.
    selectTab (index, true, true);
}

//==============================================================================
SxMainTabController::SxMainTabController()  : SxComponent ({}) {}

SxMainTabController::~SxMainTabController()
{
    // The pages belong to their layer (and are the host's only children).
    removeAllChildren();
    pages.clear();
}

void SxMainTabController::clearTabs()
{
    // Pages are removed but not deleted. The strip's clearTabs deletes their buttons, so each page
    // makes a fresh one on the next addTab.
    removeAllChildren();
    pages.clear();

    if (strip != nullptr)
        strip->clearTabs();

    // Resetting to -1 keeps the next selectTab(0) from being skipped as a repeat.
    selectedIndex = -1;
}

void SxMainTabController::addTab (SxMainTabComponent* page)
{
    if (page == nullptr)
        return;

    pages.push_back (page);
    addAndMakeVisible (page, -1);
    // Setting the name copies the page's title onto its button. Every page starts transparent, and
    // only the selected page gets alpha 1.
    page->setName (page->getTitle());
    page->setBounds (juce::String ("0, 0, parent.width, parent.height"));
    page->setAlpha (0.0f);

    // A page added while there is no strip never gets its button into one.
    if (strip != nullptr)
        strip->addTabButton (page->getTabButton());
}

void SxMainTabController::layoutTabStrip()
{
    if (strip != nullptr)
        strip->layoutTabs();
}

void SxMainTabController::selectTab (int index, bool notify)
{
    // Ignores a repeat or an out-of-range index.
    if (index == selectedIndex || index < 0 || index >= (int) pages.size())
        return;

    // The strip is told with notifyOwner false, so it does not call back here.
    if (strip != nullptr)
        strip->selectTab (index, false, true);

    if (selectedIndex >= 0 && selectedIndex < (int) pages.size())
        pages[(size_t) selectedIndex]->setAlpha (0.0f);

    auto* page = pages[(size_t) index];
    page->setAlpha (1.0f);
    selectedIndex = index;

    // The layer is told only when notify is set. The page's callback runs on every change.
    if (notify && layer != nullptr)
        layer->setSelectedTabIndex (index);

    if (page->callback != nullptr)
        page->callback->tabSelected (page);
}

void SxMainTabController::selectTabByPage (juce::Component* page)
{
    // The current page and pages not in the list are ignored. A match is selected with notify on.
    if (selectedIndex >= 0 && selectedIndex < (int) pages.size() && pages[(size_t) selectedIndex] == page)
        return;

    for (size_t i = 0; i < pages.size(); ++i)
    {
        if (pages[i] == page)
        {
            selectTab ((int) i, true);
            return;
        }
    }
}

void SxMainTabController::timerCallback (int) {}
