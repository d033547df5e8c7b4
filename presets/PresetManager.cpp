/*
 * Builds and runs the sliding style browser panel. It holds a row of effect tabs in a horizontal
 * scroller, a PresetImageList strip of thumbnails below the tabs, an optional effect-group strip,
 * and save, delete, randomise and slide-arrow buttons. buildUI creates all of this once; later
 * calls only point the thumbnail list at the selected tab's preset folder and reload it, while
 * updateLayout rebuilds just the tab strip. Tile and button clicks are passed on to the host. When
 * a tile click first needs an animated scroll, the choice waits in file-level state until a timer
 * fires after scrollWaitMs. openBrowser and closeBrowser slide the panel by its own height plus
 * one pixel, and a timer after slideMs sets its final parent-relative bounds and stores the open
 * state in settings.
 */
#include "PresetManager.h"

#include "PresetBrowserHost.h"
#include "layers/Layer.h"
#include "core/util/SxAppHost.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/base/SxUiImages.h"
#include "core/util/SxPresetFolders.h"

namespace
{
    /** Shared by every browser: the tab and the group a finished scroll reports. */
    int pendingEffectTab = 0;
    int pendingEffectGroup = 0;

    // Settings key that timerCallback writes when a slide finishes: true after opening, an empty
    // string after closing.
    constexpr const char* openedKey = "PresetManagerOpened";

    // The row height as whole-number text, for joining into relative bounds expressions such as
    // "top + " + rh; the cast drops any fraction.
    juce::String rowHeightText()     { return juce::String ((int) PresetManager::rowHeight); }

    // Gives every state full opacity and no overlay colour, and asks setImages to rescale the
    // images when the button is resized. The final 0.0f is the hit-test alpha threshold, so every
    // point inside the bounds responds, transparent pixels included.
    void giveImages (juce::ImageButton& b, bool resizeToImage, bool keepProportions, const juce::Image& normal,
                     const juce::Image& over, const juce::Image& down)
    {
        b.setImages (resizeToImage, true, keepProportions,
                     normal, 1.0f, juce::Colours::transparentBlack,
                     over, 1.0f, juce::Colours::transparentBlack,
                     down, 1.0f, juce::Colours::transparentBlack, 0.0f);
    }
}

PresetManager::PresetManager() = default;

// Stops all four timers and cancels animations without moving components to their targets, so no
// timer step or animation finish runs on a half-destroyed browser.
PresetManager::~PresetManager()
{
    stopTimer (closedTimerId);
    stopTimer (openedTimerId);
    stopTimer (tabTimerId);
    stopTimer (groupTimerId);
    animator.cancelAllAnimations (false);

    // The up arrow lives in the main component; it goes with the browser that made it.
    if (auto* up = upArrowButton.getComponent())
        delete up;

    // Deletes the components that buildUI created with new and added as children of this
    // component.
    deleteAllChildren();
}

//==============================================================================
std::vector<Layer*> PresetManager::currentEffects() const
{
    return PresetBrowserHost::currentGroupEffects();
}

// Null effects are skipped, so the list can be shorter than currentEffects().
std::vector<juce::String> PresetManager::getTabNames()
{
    std::vector<juce::String> names;

    for (auto* effect : currentEffects())
        if (effect != nullptr)
            names.push_back (effect->getEffectName());

    return names;
}

// Ends in a separator so a style folder name can be appended directly.
juce::String PresetManager::getPresetsRoot()
{
    return SxPresetFolders::folder (SxPresetFolders::Kind::effect).getFullPathName()
             + juce::File::getSeparatorString();
}

// Layer mode uses the root itself. Otherwise the result is the root plus the effect's folder name
// and a separator, for example ".../Effects/" and "Sketch" give ".../Effects/Sketch/".
juce::String PresetManager::getPresetFolder()
{
    if (PresetBrowserHost::layerMode())
        return getPresetsRoot();

    auto* effect = PresetBrowserHost::effectLayer();

    // Without an effect layer there is no style folder; the root would mix all styles.
    if (effect == nullptr || effect->getPresetFolderName().isEmpty())
        return {};

    return getPresetsRoot() + effect->getPresetFolderName() + juce::File::getSeparatorString();
}

// Empty outside layer mode, so callers can check for an empty string to mean there are no layer
// presets.
juce::String PresetManager::getLayerPresetsFolder()
{
    if (! PresetBrowserHost::layerMode())
        return {};

    return SxPresetFolders::folder (SxPresetFolders::Kind::layer).getFullPathName()
             + juce::File::getSeparatorString();
}

void PresetManager::cacheRenderedPreview (const juce::String& presetPath, SxImageRgbaBytes* image)
{
    // Relative paths are dropped, because juce::File expects an absolute path.
    if (presetList != nullptr && juce::File::isAbsolutePath (presetPath))
        presetList->setRenderedPreview (juce::File (presetPath), image);
}

void PresetManager::clearPresets()
{
    if (presetList != nullptr)
        presetList->clear();
}

void PresetManager::setTitle (const juce::String& text)
{
    // Does nothing unless background is an SxPanelComponent.
    if (auto* panel = dynamic_cast<SxPanelComponent*> (background))
        panel->setTitle (text);
}

// True only when the host kind is not 7, 2, 9 or 10, a host exists and it reports at least two
// effect group names.
bool PresetManager::hasEffectGroupStrip()
{
    if (PresetBrowserHost::hostKind (7))
        return false;

    return host != nullptr && host->getEffectGroupNames().size() >= 2
        && ! PresetBrowserHost::hostKind (2) && ! PresetBrowserHost::hostKind (9) && ! PresetBrowserHost::hostKind (10);
}

//==============================================================================
juce::ImageButton* PresetManager::makeButton (const juce::String& name, const juce::String& normalAndOver,
                                              const juce::String& down, bool resizeToImage, bool keepProportions)
{
    // Uses the same image for the normal and hover states.
    return makeButton (name, normalAndOver, normalAndOver, down, resizeToImage, keepProportions);
}

// The caller owns the returned button. Because this browser is its listener, clicks reach
// buttonClicked, which dispatches on the button's name, so the name given here must match one
// tested there. When over equals normal, the image already loaded is reused.
juce::ImageButton* PresetManager::makeButton (const juce::String& name, const juce::String& normal, const juce::String& over,
                                              const juce::String& down, bool resizeToImage, bool keepProportions)
{
    auto* b = new juce::ImageButton (name);
    const auto normalImage = SxUiImages::get (normal);
    giveImages (*b, resizeToImage, keepProportions, normalImage, over == normal ? normalImage : SxUiImages::get (over),
                SxUiImages::get (down));
    b->addListener (this);
    return b;
}

void PresetManager::buildUI()
{
    // After the first build, a call only retargets the list. The selected tile's name is read as
    // an integer index. With no selected tile the index is -1 and folderName stays unchanged, so
    // the list reloads its current folder.
    if (built && presetList != nullptr && tabStrip != nullptr)
    {
        const auto effects = currentEffects();
        const int index = tabStrip->getSelectedTile() != nullptr ? tabStrip->getSelectedTile()->getName().getIntValue() : -1;

        if (juce::isPositiveAndBelow (index, (int) effects.size()) && effects[(size_t) index] != nullptr)
            presetList->folderName = effects[(size_t) index]->getPresetFolderName();

        presetList->reload();
        return;
    }

    // Already built but the list or the tab strip is missing: nothing is rebuilt.
    if (built)
        return;

    // Set before anything is created, so any call that reaches buildUI during construction takes
    // one of the early returns.
    built = true;
    const bool strip = hasEffectGroupStrip();
    const auto variant = getPanelVariant();
    const bool kind7 = PresetBrowserHost::hostKind (7);
    const auto rh = rowHeightText();

    // 1. The ground, and with the group strip the band behind it.
    auto* ground = new SxColorComponent();
    ground->setColor (colourToPacked (kind7 ? juce::Colour (52, 52, 52) : juce::Colour (77, 77, 77)));
    addAndMakeVisible (ground);
    // Relative bounds: a right edge of "left + parent.width" makes the width follow the parent's
    // width.
    ground->setBounds ("0, 0, left + parent.width, top + parent.height");
    background = ground;

    if (strip)
    {
        auto* band = new SxColorComponent();
        band->setColor (colourToPacked (juce::Colour (65, 65, 65)));
        ground->addAndMakeVisible (band);
        band->setBounds ("0, 0, left + parent.width, top + 30");
    }

    // 2.-3. The inner panel and the frame of the tab row.
    mainInsideComponent = new SxComponent ({});
    mainInsideComponent->setComponentID ("mainInsideComponent");
    addAndMakeVisible (mainInsideComponent);
    // With the group strip, the inner panel starts 30 px down, below the band.
    mainInsideComponent->setBounds (strip ? "0, 30, left + parent.width, top + parent.height"
                                          : "0, 0, left + parent.width, top + parent.height");

    scrollerParent = new SxComponent ({});
    scrollerParent->setComponentID ("scrollerParent");
    mainInsideComponent->addAndMakeVisible (scrollerParent);
    // Without the strip, the tab row is inset 60 px on the left for the down arrow and by
    // tabRowRightMargin on the right. For example, a parent 800 wide with a margin of 150 gives a
    // row 590 wide.
    scrollerParent->setBounds (strip ? "0, 0, left + parent.width, top + " + rh
                                     : "60, 0, left + parent.width-60-" + juce::String (variant.tabRowRightMargin) + ", top + " + rh);

    // 4.-5. The tab row's scroller and what it shows.
    tabScroller = new SxScroller ("PresetScroller");
    scrollerParent->addAndMakeVisible (tabScroller);
    // The true flag means events from the scroller's children also reach this browser.
    tabScroller->addMouseListener (this, true);
    tabScroller->setComponentID ("PresetScrollerComponent");
    tabScroller->setInterceptsMouseClicks (true, true);
    tabScroller->setBounds ("0, 0, left + parent.width, top + " + rh);
    tabScroller->setScrollBarsShown (false, true);
    tabScroller->horizontal = true;
    tabScroller->callback = this;

    tabsContainer = new juce::Component();
    // A placeholder width; it is set to the real width once the tabs exist.
    tabsContainer->setBounds (0, 0, 32, rowHeight);
    tabsContainer->setVisible (true);

    // 6. The bar image behind the tabs.
    auto* rowImage = new juce::ImageComponent (juce::String());
    rowImage->setImage (SxUiImages::get (kind7 ? "butn-style-bar-stretch"
                                               : strip ? "butn-style-bar-stretch_mac_multiApps"
                                                       : "butn-style-bar-stretch_mac"),
                        juce::RectanglePlacement::stretchToFit);
    rowImage->setInterceptsMouseClicks (false, false);
    mainInsideComponent->addAndMakeVisible (rowImage);
    rowImage->setBounds ("0, 0, left + parent.width, top + " + rh);

    // 7. The arrows follow the scroll position but are never shown.
    leftArrowButton.reset (makeButton ("leftArrowButton", "tool_arrowL", variant.arrowHoverImages ? "tool_arrowL-hover" : "tool_arrowL",
                                       "tool_arrowL-down", false, true));
    rightArrowButton.reset (makeButton ("rightArrowButton", "tool_arrowR", variant.arrowHoverImages ? "tool_arrowR-hover" : "tool_arrowR",
                                        "tool_arrowR-down", false, true));
    leftArrowButton->setSize (30, rowHeight);
    rightArrowButton->setSize (30, rowHeight);
    leftArrowButton->setVisible (false);

    // 8. The thumbnails.
    presetList = createPresetList();
    presetList->callback = this;
    mainInsideComponent->addAndMakeVisible (presetList);
    presetList->setBounds ("0, " + rh + ", left + parent.width, top + 113");
    presetList->reload();

    // 9.-11. The tabs.
    tabStrip = new PresetSegmentController (true);
    tabStrip->setName ("presetSegmentController");
    tabsContainer->addAndMakeVisible (tabStrip);
    tabStrip->setBounds ("0, 0, left + parent.width, top + parent.height");
    tabStrip->callback = this;
    fillTabRow();

    // The container is one tile width per tab name. For example, four tabs with 100 px tiles make
    // it 400 px wide.
    tabsContainer->setBounds (0, 0, tabStrip->getTileWidth() * (int) getTabNames().size(), rowHeight);
    tabsContainer->setVisible (true);

    // Only a row narrower than its frame is centred. A wider row keeps the full-width scroller
    // bounds set earlier and relies on scrolling.
    if (tabsContainer->getWidth() < scrollerParent->getWidth())
    {
        placeCentred (tabScroller, tabsContainer, scrollerParent);
        leftArrowButton->setVisible (false);
        rightArrowButton->setVisible (false);
    }

    tabScroller->setViewedComponent (tabsContainer, true);
    tabScroller->setAlwaysOnTop (true);
    scrollerParent->setAlwaysOnTop (true);
    tabScroller->setScrollBarThickness (0);
    // Mouse events on the tabs are also sent to the scroller, so drags over the tabs reach it.
    tabsContainer->addMouseListener (tabScroller, true);

    // 12. Layer mode shows a caption in place of the tabs.
    if (PresetBrowserHost::layerMode() && variant.layerModeCaption)
    {
        scrollerParent->setVisible (false);
        auto* caption = new SxLabel ({}, "PRESETS");
        caption->setFont (juce::Font (15.0f, juce::Font::plain));
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, juce::Colour (67, 67, 67));
        mainInsideComponent->addAndMakeVisible (caption);
        caption->setBounds ("parent.width / 2 - 40, 0, left + 80, 30");
    }

    // 13. The slide-down arrow.
    {
        const auto arrow = strip ? "ui_arrow-down" : "ui_arrow_down_grey";
        presetArrowDownButton = makeButton ("presetArrowDownButton", arrow, arrow, true, true);
        addAndMakeVisible (presetArrowDownButton);
        // Without the strip, the arrow sits one pixel higher.
        presetArrowDownButton->setBounds (strip ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30");
        presetArrowDownButton->setTooltip ("Click to hide the Style Browser.");
    }

    // 14. The effect-group strip.
    if (strip && variant.effectGroupStrip)
    {
        auto* parentBand = new SxColorComponent();
        parentBand->setComponentID ("appSelectionScrollerParent");
        parentBand->setColor (colourToPacked (juce::Colour (77, 77, 77)));
        ground->addAndMakeVisible (parentBand);
        parentBand->setBounds ("60, 0, left + parent.width-60-110, top + 30");
        groupStripParent = parentBand;

        groupScroller = new SxScroller ("appSelectionScroller");
        groupStripParent->addAndMakeVisible (groupScroller);
        groupScroller->addMouseListener (this, true);
        groupScroller->setComponentID ("appSelectionScroller");
        groupScroller->setInterceptsMouseClicks (true, true);
        groupScroller->setBounds ("0, 0, left + parent.width, top + 30");
        groupScroller->setScrollBarsShown (false, true);
        groupScroller->horizontal = true;
        groupScroller->callback = this;

        const auto names = host != nullptr ? host->getEffectGroupNames() : std::vector<juce::String>();

        groupStrip = new PresetSegmentController (true);
        groupStrip->selectedTextColour = colourToPacked (juce::Colour (72, 72, 72));
        groupStrip->textColour = colourToPacked (juce::Colours::white);
        groupStrip->setName ("appSelectionSegmentController");
        groupStrip->setSize (89 * (int) names.size(), 30);
        groupStrip->callback = this;

        for (size_t i = 0; i < names.size(); ++i)
        {
            const bool last = i + 1 == names.size();
            const auto normal = SxUiImages::get (last ? "tab-app-name-r" : "tab-app-name-l");
            const auto down = SxUiImages::get (last ? "tab-app-name-r-active" : "tab-app-name-l-active");
            groupStrip->addButton (normal, normal, down, names[i]);
        }

        groupStrip->layoutButtons();
        groupStrip->setAlwaysOnTop (true);
        groupScroller->setViewedComponent (groupStrip, true);
        groupScroller->setAlwaysOnTop (true);
        groupStripParent->setAlwaysOnTop (true);
        groupScroller->setScrollBarThickness (0);
        groupStrip->addMouseListener (groupScroller, true);
    }

    // 15. The slide-up arrow, on the main component.
    {
        // The up arrow is a child of the main component rather than of this browser, so it stays
        // on screen while the browser is slid away. For the same reason the destructor deletes it
        // explicitly through the pointer held here.
        auto* up = makeButton ("upArrowButton", "ui_arrow-up", "ui_arrow-up", true, true);
        up->setAlpha (1.0f);
        up->setTooltip ("Click to show the Style Browser.");
        upArrowButton = up;

        if (auto* main = SxToolkitHost::mainComponent())
        {
            main->addAndMakeVisible (up);
            up->setBounds ("0, parent.height - 33, left + 41, top + 30");
        }
    }

    // 16.-18. Save, delete and randomise (the strip's look swaps the pressed images).
    {
        // Gives (a, b) in the normal look and (b, a) with the group strip. With the strip, for
        // example, the save button's normal image becomes "tool_save-preset-down" and its pressed
        // image becomes "tool_save-preset".
        auto swapIf = [strip] (const char* a, const char* b) { return std::make_pair (juce::String (strip ? b : a), juce::String (strip ? a : b)); };

        auto add = swapIf ("tool_save-preset", "tool_save-preset-down");
        addPresetButton = makeButton ("addPresetButton", add.first, add.second, false, false);
        addAndMakeVisible (addPresetButton);
        addPresetButton->setBounds ("parent.width - 103, -8, left + 44, top + 44");
        addPresetButton->setTooltip ("Save Preset. This saves the current settings to a file located in the 'Style Browser' and allows you to apply the settings to future projects.");

        auto remove = swapIf ("tool_delete-preset", "tool_delete-preset-down");
        removePresetButton = makeButton ("removePresetButton", remove.first, remove.second, false, true);
        addAndMakeVisible (removePresetButton);
        removePresetButton->setBounds ("parent.width - 55, -8, left + 44, top + 44");
        removePresetButton->setTooltip ("Blue delete icons will appear on the preset thumbnails in the 'Style Browser'- use them to delete. If you delete a default preset (one that came with the app), go to the File menu in Preferences and choose 'Rebuild Default Presets'.");

        auto random = swapIf ("tool_random-style", "tool_random-style-down");
        randomizeEffectButton = makeButton ("randomizeEffectButton", random.first, random.second, false, true);
        addAndMakeVisible (randomizeEffectButton);

        if (PresetBrowserHost::layerMode())
            randomizeEffectButton->setVisible (false);

        randomizeEffectButton->setBounds ("parent.width - 150, -8, left + 44, top + 44");
        randomizeEffectButton->setTooltip ("Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
        randomizeEffectButton->setAlwaysOnTop (true);
        // The randomise button ends up hidden whatever the mode.
        randomizeEffectButton->setVisible (false);
    }

    // Called after every component exists; it receives whether the group strip was built.
    panelBuilt (strip);
}

PresetImageList* PresetManager::createPresetList()
{
    // The browser's list is always in strip mode (gridMode false).
    return new PresetImageList ("presetImageList", false);
}

void PresetManager::fillTabRow()
{
    // The tile images default to the "_mac" set, switch to the plain set for host kind 7, and to
    // the "_multi" set with the group strip. The last tab takes the right-end pair, and every
    // other tab the left pair.
    const bool kind7 = PresetBrowserHost::hostKind (7);
    const bool strip = hasEffectGroupStrip();
    const auto names = getTabNames();

    const char* other[2] = { "butn-style-bar-l_mac", "butn-style-bar-l-active_mac" };
    const char* last[2]  = { "butn-style-bar_mac", "butn-style-bar-active_mac" };

    if (kind7)
    {
        other[0] = "butn-style-bar-l";  other[1] = "butn-style-bar-l-active";
        last[0] = "butn-style-bar";     last[1] = "butn-style-bar-active";
    }
    else if (strip)
    {
        other[0] = "butn-style-bar-l_mac_multi";  other[1] = "butn-style-bar-l-active_mac_multi";
        last[0] = "butn-style-bar_mac_multi";     last[1] = "butn-style-bar-active_mac_multi";
    }

    for (size_t i = 0; i < names.size(); ++i)
    {
        const auto** pair = i + 1 == names.size() ? last : other;
        const auto normal = SxUiImages::get (pair[0]);
        tabStrip->addButton (normal, normal, SxUiImages::get (pair[1]), names[i]);
    }

    tabStrip->layoutButtons();
    tabStrip->setAlwaysOnTop (true);
}

// A narrow content is centred. For example, a frame 600 wide and content 400 wide give x = 300 -
// 200 = 100 and a width of 400. Otherwise the scroller spans the frame. The height is kept in both
// cases. The null guard matters because the group pieces stay null without the strip.
void PresetManager::placeCentred (juce::Component* scroller, juce::Component* content, juce::Component* frame)
{
    if (scroller == nullptr || content == nullptr || frame == nullptr)
        return;

    if (content->getWidth() < frame->getWidth())
        scroller->setBounds ("(parent.width / 2) - (width / 2), 0, left + " + juce::String (content->getWidth())
                             + ", top + " + juce::String (scroller->getHeight()));
    else
        scroller->setBounds ("0, 0, left + parent.width, top + " + juce::String (scroller->getHeight()));
}

// Rebuilds the tab strip, because the tab set follows the current effect group. The final buildUI
// finds the new strip with no selected tile (index -1), so it keeps folderName and only reloads
// the list.
void PresetManager::updateLayout()
{
    if (! built || tabsContainer == nullptr)
        return;

    if (tabStrip != nullptr)
    {
        tabsContainer->removeChildComponent (tabStrip);
        delete tabStrip;
    }

    tabStrip = new PresetSegmentController (true);
    tabsContainer->addAndMakeVisible (tabStrip);
    tabStrip->setName ("presetSegmentController");
    tabStrip->setBounds ("0, 0, left + parent.width, top + parent.height");
    tabStrip->callback = this;
    fillTabRow();

    tabsContainer->setBounds (0, 0, tabStrip->getTileWidth() * (int) getTabNames().size(), rowHeight);
    placeCentred (tabScroller, tabsContainer, scrollerParent);
    buildUI();
}

void PresetManager::selectEffectTab (int index)
{
    // Builds the browser if needed. The index must then be valid both among the effects and among
    // the tiles, and its effect must not be null.
    if (presetList == nullptr || tabStrip == nullptr)
        buildUI();

    if (tabStrip == nullptr || presetList == nullptr)
        return;

    const auto effects = currentEffects();

    if (! juce::isPositiveAndBelow (index, (int) effects.size()) || index >= tabStrip->getNumTiles()
         || effects[(size_t) index] == nullptr)
        return;

    tabStrip->selectButton (index);
    presetList->folderName = effects[(size_t) index]->getPresetFolderName();
    presetList->reload();
}

void PresetManager::selectEffectByName (const juce::String& name)
{
    if (presetList == nullptr || tabStrip == nullptr)
        buildUI();

    const auto names = getTabNames();

    // The match ignores case, and every match is selected in turn, so with duplicate names the
    // last matching tab wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (name))
            selectEffectTab ((int) i);
}

void PresetManager::selectEffectGroupTab (int index)
{
    // Does nothing without a group strip or a host, or when the index lies outside the group names
    // or the tiles.
    if (groupStrip == nullptr || host == nullptr)
        return;

    const auto names = host->getEffectGroupNames();

    if (! juce::isPositiveAndBelow (index, (int) names.size()) || index >= groupStrip->getNumTiles())
        return;

    groupStrip->selectButton (index);
    setTitle (names[(size_t) index]);
    updateLayout();

    if (groupScroller != nullptr)
        if (auto* tile = groupStrip->getTile (index))
        {
            // Centres the tile in the view, clamped to the scrollable range. For example, a tile
            // at x 178 and 89 wide in a 200 px view gives 178 + 44.5 - 100 = 122; with a 267 px
            // strip the maximum is 67, so the view moves to 67.
            const int x = (int) ((float) tile->getX() + (float) tile->getWidth() * 0.5f
                                 - (float) groupScroller->getViewWidth() * 0.5f);
            groupScroller->setViewPosition (juce::jlimit (0, juce::jmax (0, groupStrip->getWidth() - groupScroller->getViewWidth()), x), 0);
        }
}

//==============================================================================
void PresetManager::openBrowser()
{
    // A click during a slide is ignored. The positioner is cleared so that relative bounds do not
    // override the animation. The panel moves up by its height plus one pixel, and the opened
    // timer fixes its final bounds after slideMs.
    if (animator.isAnimating (this))
        return;

    setPositioner (nullptr);
    const auto target = getBounds().translated (0, -getHeight() - 1);
    animator.animateComponent (this, target, 1.0f, slideMs, false, 0.5, 0.5, easeSineOut);
    startTimer (openedTimerId, slideMs);

    if (auto* up = upArrowButton.getComponent())
    {
        // The up arrow becomes transparent while the browser is open, and is added again so it
        // stays in front in the main component.
        up->setAlpha (0.0f);

        if (auto* main = SxToolkitHost::mainComponent())
        {
            main->addAndMakeVisible (up);
            up->setBounds ("0, parent.height - 33, left + 41, top + 30");
        }
    }

    // Only host kind 7 makes the open browser a modal overlay. closeBrowser leaves that overlay
    // under the same condition.
    if (PresetBrowserHost::hostKind (7))
        SxToolkitHost::enterOverlay (this, true);
}

void PresetManager::closeBrowser()
{
    if (animator.isAnimating (this))
        return;

    // Mirrors openBrowser: the panel slides down by its height plus one pixel, and the closed
    // timer places it just below the parent.
    setPositioner (nullptr);
    const auto target = getBounds().translated (0, getHeight() + 1);
    animator.animateComponent (this, target, 1.0f, slideMs, false, 0.5, 0.5, easeSineIn);
    startTimer (closedTimerId, slideMs);

    if (PresetBrowserHost::hostKind (7))
        SxToolkitHost::exitOverlay (this);
}

//==============================================================================
bool PresetManager::isEditModeOn() const            { return presetList != nullptr && presetList->isEditModeOn(); }
bool PresetManager::isSelectionFrameVisible() const { return presetList != nullptr && presetList->isSelectionFrameVisible(); }
void PresetManager::hideSelectionFrame()            { if (presetList != nullptr) presetList->hideSelectionFrame(); }
void PresetManager::toggleEditMode()                { if (presetList != nullptr) presetList->toggleEditMode(); }

void PresetManager::setEnabledWithList (bool on)
{
    // setEnabled leaves the thumbnail list alone; this call switches the list as well.
    setEnabled (on);

    if (presetList != nullptr)
        presetList->setEnabled (on);
}

void PresetManager::setEnabled (bool on)
{
    for (juce::Component* c : { (juce::Component*) tabStrip, (juce::Component*) addPresetButton,
                                (juce::Component*) removePresetButton, (juce::Component*) randomizeEffectButton,
                                (juce::Component*) changeAppButton, (juce::Component*) groupStrip })
        if (c != nullptr)
            c->setEnabled (on);

    // The stored flag gates segmentSelected, so tile clicks are ignored while the browser is
    // disabled.
    enabled = on;
}

void PresetManager::resized()
{
    // Recentres both rows. placeCentred returns at once for the group row when no group strip
    // exists.
    placeCentred (tabScroller, tabsContainer, scrollerParent);
    placeCentred (groupScroller, groupStrip, groupStripParent);
}

void PresetManager::mouseUpWhenModal()
{
    // A click outside the modal overlay closes the browser.
    closeBrowser();
}

//==============================================================================
void PresetManager::presetImageClicked (const juce::File& file)
{
    // Needs both a source image and a host; otherwise the click is dropped.
    if (! PresetBrowserHost::sourceImage() || host == nullptr)
        return;

    // Nothing reads a preset this large: refuse it before anyone tries.
    if (file.getSize() > PresetPictures::maximumPresetFileSize)
    {
        // The alert appears only when a main component exists. Either way the file is not passed
        // to the host.
        if (SxToolkitHost::mainComponent() != nullptr)
            new SxAlertComponent ("presetTooLargeAlert", "Preset Too Large",
                                  "This preset file is larger than 64 MB and cannot be applied.", nullptr);
        return;
    }

    host->presetChosen (file);
}

void PresetManager::presetImageListChanged (const juce::File& file)
{
    if (host != nullptr)
        host->presetsChanged (file);
}

void PresetManager::segmentSelected (int index, PresetSegmentController* strip, juce::Button* tile)
{
    if (! enabled || strip == nullptr || tile == nullptr)
        return;

    // Finds the scroller that belongs to the clicked strip and tries to centre the tile, using the
    // same calculation as selectEffectGroupTab.
    SxScroller* scroller = strip == tabStrip ? tabScroller : strip == groupStrip ? groupScroller : nullptr;
    bool moved = false;

    if (scroller != nullptr)
    {
        const int x = (int) ((float) tile->getX() + (float) tile->getWidth() * 0.5f
                             - (float) scroller->getViewWidth() * 0.5f);
        moved = scroller->scrollToAnimated ({ x, 0 }, false, true);
    }

    // Cancels an earlier tab choice that is still waiting, so only the latest one is delivered.
    stopTimer (tabTimerId);

    if (strip == tabStrip)
    {
        // With no scroll needed, the choice goes to the host at once. Otherwise it is stored and
        // delivered when the scroll wait timer fires.
        if (! moved)
        {
            if (host != nullptr)
                host->effectChosen (index);
        }
        else
        {
            pendingEffectTab = index;
            startTimer (tabTimerId, scrollWaitMs);
        }
    }
    else if (strip == groupStrip)
    {
        if (! moved)
        {
            if (host != nullptr)
                host->selectEffectGroup (index, 0, true);
        }
        else
        {
            pendingEffectGroup = index;
            startTimer (groupTimerId, scrollWaitMs);
        }
    }
}

void PresetManager::effectGroupMenuFinished (int result)
{
    // Menu ids start at 1, so a dismissed menu (0) is ignored, and id - 1 is the group index.
    if (result > 0 && host != nullptr)
        host->selectEffectGroup (result - 1, 0, true);
}

void PresetManager::buttonClicked (juce::Button* b)
{
    if (b == nullptr)
        return;

    const auto name = b->getName();

    if (name == "changeAppButton")
    {
        juce::PopupMenu menu;
        int id = 1;

        // One item per group name, with ids 1 to n in order.
        for (auto& group : host != nullptr ? host->getEffectGroupNames() : std::vector<juce::String>())
            menu.addItem (id++, group, true, false);

        if (auto* window = SxToolkitHost::getInstance() != nullptr ? SxToolkitHost::getInstance()->getMainWindow() : nullptr)
            menu.setLookAndFeel (&window->getLookAndFeel());

        // The menu is shown asynchronously. The SafePointer makes sure a browser deleted while the
        // menu is open receives no call.
        juce::Component::SafePointer<PresetManager> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (b), [safe] (int result)
        {
            if (auto* browser = safe.getComponent())
                browser->effectGroupMenuFinished (result);
        });
    }
    else if (name == "presetArrowDownButton")
    {
        closeBrowser();
    }
    else if (name == "upArrowButton")
    {
        openBrowser();
    }
    else if (name == "addPresetButton")
    {
        if (auto* h = PresetBrowserHost::getInstance())
            h->showSavePresetDialog();
    }
    else if (name == "removePresetButton")
    {
        if (presetList != nullptr)
        {
            // Only set to true here before edit mode is toggled.
            presetList->deleteOnlyMode = true;
            presetList->toggleEditMode();
        }
    }
    else if (name == "randomizeEffectButton")
    {
        if (host != nullptr)
            host->randomizeEffect();
    }
    else if (name == "leftArrowButton")
    {
        if (tabScroller != nullptr)
            tabScroller->scrollToAnimated ({ 0, 0 }, false, true);
    }
    else if (name == "rightArrowButton")
    {
        if (tabScroller != nullptr && tabScroller->getViewedComponent() != nullptr)
            tabScroller->scrollToAnimated ({ tabScroller->getViewedComponent()->getWidth(), 0 }, false, true);
    }
}

void PresetManager::timerCallback (int timerID)
{
    // Every timer is one-shot: it is stopped before anything else runs.
    stopTimer (timerID);

    // The slide may still be finishing its last step (whose rounded edges can change the
    // height): end it where it was going before the height is read.
    if (timerID == closedTimerId || timerID == openedTimerId)
        animator.cancelAnimation (this, true);

    const auto h = juce::String (getHeight());

    switch (timerID)
    {
        case closedTimerId:
            // Puts the panel's top at the parent's bottom edge, keeping its height.
            setBounds ("0, parent.height, left + parent.width, top + " + h);

            if (auto* up = upArrowButton.getComponent())
            {
                // Fades the up arrow in over 300 ms and brings it to the front again at the bottom
                // left of the main component.
                animator.fadeIn (up, 300);

                if (auto* main = SxToolkitHost::mainComponent())
                {
                    main->addAndMakeVisible (up);
                    up->setBounds ("0, parent.height - 33, left + 41, top + 30");
                }
            }

            // Written empty, which reads back as false.
            PresetBrowserHost::writeSetting (openedKey, juce::String());
            break;

        case openedTimerId:
            // Puts the panel flush with the parent's bottom edge.
            setBounds ("0, parent.height - " + h + ", left + parent.width, top + " + h);
            PresetBrowserHost::writeSetting (openedKey, true);
            break;

        case tabTimerId:
            // Delivers the tab choice that was waiting for the scroll to finish.
            if (host != nullptr)
                host->effectChosen (pendingEffectTab);
            break;

        case groupTimerId:
            if (host != nullptr)
                host->selectEffectGroup (pendingEffectGroup, 0, true);
            break;

        default:
            break;
    }
}

void PresetManager::scrollerVisibleAreaChanged (SxScroller* scroller, const juce::Rectangle<int>& area)
{
    // Only the tab scroller drives the arrows.
    if (scroller == nullptr || scroller != tabScroller || tabsContainer == nullptr)
        return;

    // The right arrow is shown while the visible area ends before the container's right edge. For
    // example, x 0 and width 400 in a 600 px container show it. The left arrow is shown whenever
    // the view is scrolled away from 0.
    if (rightArrowButton != nullptr)
        rightArrowButton->setVisible (area.getX() + area.getWidth() < tabsContainer->getWidth());

    if (leftArrowButton != nullptr)
        leftArrowButton->setVisible (area.getX() != 0);
}
