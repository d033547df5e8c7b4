/*
 * Builds the share list shown in a call-out box: beginItems makes a scroller with a transparent
 * inside component, and addSection, addItem and addRecommendedApps stack rows down it by advancing
 * the running position y, growing the inside to fit. Each row is a button whose component ID is
 * its number, so a click reaches buttonClicked and goes to the owner as that number. A downloader
 * thread hands recommended applications to recommendedAppsDownloaded, which keeps them under
 * downloadedLock and triggers handleAsyncUpdate to turn them into candidates on the message
 * thread. clear() tears everything down and restores the starting measures, so the next open
 * rebuilds from scratch.
 */
#include "SxProShareController.h"

#include "core/util/SxRandom.h"
#include "toolkit/base/SxScroller.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxImageComponent.h"

namespace
{
    const juce::Colour shareTextColour (250, 250, 250);

    // Labels take no clicks, so a click on a row's text falls through to the row's button
    // underneath.
    juce::Label* makeShareLabel (const juce::String& text, float height)
    {
        auto* label = new juce::Label ("SxShareDialogButtonLabel", text);
        label->setFont (juce::Font (height, juce::Font::plain));
        label->setColour (juce::Label::textColourId, shareTextColour);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }
}

//==============================================================================
ProShareObject::ProShareObject()
    : icon (SxUiImages::get (SxProShareController::blankIconName))
{
}

// The default constructor gives the blank application icon; this one takes the icon as given, even
// a null one.
ProShareObject::ProShareObject (juce::String n, juce::Image i, int number)
    : name (std::move (n)), icon (std::move (i)), id (number)
{
}

//==============================================================================
SxProShareController::SxProShareController (SxProShareDialogCallback* o)
    : SxComponent ("SxProShareController"), owner (o)
{
    // The list is opaque only while empty; beginItems makes it non-opaque and clear makes it
    // opaque again.
    setOpaque (true);
}

SxProShareController::~SxProShareController()
{
    // Stops a queued handleAsyncUpdate from running against a half-destroyed list.
    cancelPendingUpdate();

    // Waits up to one second for a running download to stop before the list it reports to goes
    // away.
    if (recommendedAppsThread != nullptr)
        recommendedAppsThread->stopThread (1000);

    clear();
    owner = nullptr;
}

void SxProShareController::resetMeasures()
{
    // These values must match the member initialisers: addSection tells the first title by y still
    // equalling gap (8).
    itemHeight = 32;
    gap = 8;
    inset = 20;
    y = 8;
}

void SxProShareController::resizeInside()
{
    // The inside is kept 5 pixels taller than the next free position, so the last separator stays
    // inside the scrolled area.
    if (inside != nullptr && scroller != nullptr)
        inside->setSize (scroller->getWidth(), y + 5);
}

void SxProShareController::beginItems (juce::Component*)
{
    // built is what handleAsyncUpdate checks to decide whether rows of old candidates must be torn
    // down first.
    built = true;
    setOpaque (false);

    scroller = new SxScroller ("SxProShareControllerScroller");
    scroller->setComponentID ("scrollerComponent");
    addAndMakeVisible (scroller);
    scroller->addMouseListener (this, true);
    // A relative-bounds expression, so the scroller keeps filling this component whenever it is
    // resized.
    scroller->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->horizontal = false;

    auto* colour = new SxColorComponent();
    colour->setColor (0x00000000u);
    colour->setOpaque (false);
    inside = colour;
    // Sized now to the scroller's width, because every row and separator later reads
    // inside->getWidth() for its own width.
    inside->setSize (scroller->getWidth(), y + 5);
    scroller->setViewedComponent (inside, true);
    inside->addMouseListener (scroller, true);

    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
}

void SxProShareController::addSeparator (int x, int top, int width)
{
    const auto separator = SxUiImages::get (separatorImageName);
    auto* line = new SxImageComponent ({});
    line->setImage (separator, juce::RectanglePlacement::stretchToFit);
    line->setInterceptsMouseClicks (false, false);
    inside->addAndMakeVisible (line);
    line->setBounds (x, top, width, separator.getHeight() / 2);
}

void SxProShareController::addSection (const juce::String& title)
{
    if (inside == nullptr)
        return;

    // The 15-pixel gap only goes above titles that follow other content: with y at 8, a first
    // title gets none, lands its label at y - 10 = -2, and leaves y at 18 for its separator, then
    // 23.
    if (y != gap)
        y += 15;

    auto* label = makeShareLabel (title, 18.0f);
    inside->addAndMakeVisible (label);
    label->setBounds (inset - 15, y - 10, 260, 20);
    y += 10;

    addSeparator (10, y, inside->getWidth() - 20);
    y += 5;
    resizeInside();
}

void SxProShareController::addItem (const juce::String& name, const juce::Image& icon, int id)
{
    if (inside == nullptr)
        return;

    // The list holds the pointer; clear deletes it, because its number is below
    // firstRecommendedId.
    auto* item = new ProShareObject (name, icon, id);
    items.push_back (item);
    addRow (*item);
}

void SxProShareController::addRow (const ProShareObject& item)
{
    const auto highlight = SxUiImages::get (highlightImageName);
    const auto none = juce::Colours::transparentBlack;

    auto* button = new SxImageButton (juce::String (item.id));
    button->setComponentID (juce::String (item.id));
    inside->addAndMakeVisible (button);
    // The highlight image only appears on hover (0.9) and press (1.0); at rest the row is fully
    // transparent.
    button->setImages (false, true, false, highlight, 0.0f, none, highlight, 0.9f, none, highlight, 1.0f, none, 0.0f);
    button->setBounds (inset, y, inside->getWidth() - 2 * inset, itemHeight);
    button->addListener (this);

    auto* icon = new SxImageComponent ({});
    icon->setImage (item.icon, juce::RectanglePlacement::stretchToFit);
    icon->setInterceptsMouseClicks (false, false);
    button->addAndMakeVisible (icon);
    icon->setBounds (5, 2, itemHeight - 4, itemHeight - 4);

    auto* label = makeShareLabel (item.name, 14.0f);
    button->addAndMakeVisible (label);
    label->setBounds (icon->getRight() + 3, 7, 190, 20);

    // Each row takes 45 pixels at the default measures: 32 for the button, 5 down to its
    // separator, then 8 to the next row.
    addSeparator (inset + 3, y + itemHeight + 5, inside->getWidth() - inset - 13);

    y = y + itemHeight + gap + 5;
    resizeInside();
}

void SxProShareController::clear()
{
    if (scroller == nullptr)
        return;

    setOpaque (true);
    removeChildComponent (scroller);

    // Recommended entries keep numbers from firstRecommendedId up and belong to
    // recommendedCandidates, so only the caller-added ones are deleted here.
    for (auto* item : items)
        if (item->id < firstRecommendedId)
            delete item;

    items.clear();
    chosenRecommended.clear();

    // The scroller deletes the rows with the inside component it owns.
    inside->deleteAllChildren();
    delete scroller;
    scroller = nullptr;
    inside = nullptr;

    resetMeasures();
    built = false;
}

void SxProShareController::addRecommendedApps()
{
    if (recommendedCandidates.empty() || inside == nullptr)
        return;

    std::vector<ProShareObject*> remaining;

    for (auto& c : recommendedCandidates)
        remaining.push_back (c.get());

    chosenRecommended.clear();

    // With four or more candidates three are drawn without repetition: for five, the first draw
    // picks among five and removes it, the next among four, the last among three.
    if (remaining.size() < 4)
    {
        chosenRecommended = remaining;
    }
    else
    {
        for (int draw = 0; draw < 3; ++draw)
        {
            // jlimit keeps the index in range even when the product reaches remaining.size().
            const auto index = juce::jlimit (0, (int) remaining.size() - 1, (int) (randomFloat() * (float) remaining.size()));
            chosenRecommended.push_back (remaining[(size_t) index]);
            remaining.erase (remaining.begin() + index);
        }
    }

    addSection ("Recommended Apps");

    for (size_t i = 0; i < chosenRecommended.size(); ++i)
    {
        auto* app = chosenRecommended[i];
        // Numbers are given afresh each time the section is built, so the rows show as 15050,
        // 15051 and 15052 whichever candidates were drawn.
        app->id = firstRecommendedId + (int) i;
        items.push_back (app);
        addRow (*app);
    }
}

juce::Button* SxProShareController::findItemButton (int id) const
{
    if (inside == nullptr)
        return nullptr;

    // Rows are direct children of the inside component, so looking up the child by its ID string
    // is enough.
    return dynamic_cast<juce::Button*> (inside->findChildWithID (juce::String (id)));
}

//==============================================================================
void SxProShareController::visibilityChanged()
{
    // A list faded to zero alpha does not take the focus even while it counts as visible.
    if (isVisible() && getAlpha() > 0.0f)
    {
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }
}

bool SxProShareController::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false and so pass on to the parents.
    if (key != juce::KeyPress::escapeKey)
        return false;

    if (owner != nullptr)
        owner->closeShareDialog();

    return true;
}

void SxProShareController::buttonClicked (juce::Button* button)
{
    if (owner == nullptr || button == nullptr)
        return;

    const auto id = button->getComponentID();

    // Any other ID is a row number; an ID that is no number reads as 0.
    if (id == "closeImage")
        owner->closeShareDialog();
    else
        owner->shareItemChosen (id.getIntValue());
}

void SxProShareController::handleAsyncUpdate()
{
    // The finished download thread is only deleted once it has really exited within the second;
    // otherwise it is kept.
    if (recommendedAppsThread != nullptr && recommendedAppsThread->waitForThreadToExit (1000))
        recommendedAppsThread.reset();

    std::vector<std::unique_ptr<SxQuorProRecommendedApp>> arrived;

    {
        const juce::ScopedLock sl (downloadedLock);
        // Swapping under the lock keeps it held only for the exchange, not for building
        // candidates.
        arrived.swap (downloadedApps);
    }

    if (arrived.empty())
        return;

    // A new list replaces the candidates; rows of the old ones may still be shown, so
    // the list is emptied first (it is rebuilt whenever it opens).
    if (built)
        clear();

    recommendedCandidates.clear();
    recommendedApps = std::move (arrived);

    for (auto& app : recommendedApps)
    {
        // Candidates keep number 0 until addRecommendedApps chooses them.
        auto candidate = std::make_unique<ProShareObject>();   // the blank icon unless the entry has one
        candidate->name = app->productName;

        if (app->icon.isValid())
            candidate->icon = app->icon;

        recommendedCandidates.push_back (std::move (candidate));
    }
}

void SxProShareController::recommendedAppsDownloaded (std::vector<SxQuorProRecommendedApp*> apps)
{
    {
        const juce::ScopedLock sl (downloadedLock);
        // A list not yet taken by the asynchronous update is replaced; its entries are deleted
        // here.
        downloadedApps.clear();

        for (auto* app : apps)
            if (app != nullptr)
                downloadedApps.emplace_back (app);
    }

    // Several downloads arriving before the message thread runs lead to one update, which sees
    // only the latest list.
    triggerAsyncUpdate();
}
