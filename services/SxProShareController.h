#pragma once

#include "toolkit/base/SxComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "SxRecommendedApps.h"

#include <memory>
#include <vector>

class SxScroller;

//==============================================================================
/** One entry of the share list: its text, its icon and the number reported when it
    is clicked. */
struct ProShareObject
{
    ProShareObject();
    ProShareObject (juce::String name, juce::Image icon, int id);

    juce::String name { "Blank" };
    juce::Image icon;       ///< the blank application icon unless one is given
    int id = 0;
};

//==============================================================================
/** The owner of a share list: hears which entry was chosen, or that the list should
    close. */
class SxProShareDialogCallback
{
public:
    virtual ~SxProShareDialogCallback() = default;

    /** Reserved; does nothing. */
    virtual void shareDialogNotification() {}

    /** An entry was clicked: its number. */
    virtual void shareItemChosen (int id) = 0;

    /** Escape was pressed, or the close button clicked. */
    virtual void closeShareDialog() = 0;
};

//==============================================================================
/**
    The save-and-share list the save button opens: a vertical, scrollable list of
    entries under section titles, shown in a call-out box. Each entry is a
    highlight-image button (component ID: its number) with the entry's icon and text
    on it; neither icon nor text takes clicks, so a click anywhere on the row reports
    the row's number.

    The owner fills it only while it is empty (beginItems, then addSection and
    addItem calls), sizes it to 280 by min (450, getContentBottom()), shows it, and
    empties it again with clear() when it closes, so reopening builds the list afresh.
    Message thread only.
*/
class SxProShareController  : public SxComponent,
                              public juce::Button::Listener,
                              public juce::AsyncUpdater,
                              public SxRecommendedAppsReceiver
{
public:
    explicit SxProShareController (SxProShareDialogCallback* owner);
    ~SxProShareController() override;

    /** Embedded pictures: the row highlight (516 x 72), the separator line (294 x 2)
        and the blank application icon (57 x 57). */
    static constexpr const char* highlightImageName = "share_button_background";
    static constexpr const char* separatorImageName = "breaker-bar_share";
    static constexpr const char* blankIconName = "share_unknown_app_icon";

    /** Numbers of recommended applications start here. */
    static constexpr int firstRecommendedId = 15050;

    /** A section title with a separator line below it. */
    virtual void addSection (const juce::String& title);

    /** An entry row with its icon and text. */
    virtual void addItem (const juce::String& name, const juce::Image& icon, int id);

    /** Reserved; does nothing. */
    virtual void reservedHook() {}

    /** Empties the list (nothing happens while it holds none). Records of recommended
        applications are kept: they belong to the candidate list. */
    virtual void clear();

    /** Makes the scrolling area the entries go in and takes the keyboard focus. */
    virtual void beginItems (juce::Component* anchor = nullptr);

    /** Reserved; does nothing. */
    virtual void reservedTextHook() {}

    /** The "Recommended Apps" section: all candidates when there are fewer than four,
        otherwise three drawn at random without repetition. */
    virtual void addRecommendedApps();

    //==============================================================================
    /** Whether the list is filled (between beginItems and clear). */
    bool isBuilt() const noexcept                               { return built; }

    /** The next free position inside the list: its content height once filled. */
    int getContentBottom() const noexcept                       { return y; }

    /** The entries in the order added (not owned by the caller). */
    const std::vector<ProShareObject*>& getItems() const noexcept    { return items; }

    /** The entry row of that number, or null. */
    juce::Button* findItemButton (int id) const;

    SxScroller* getScroller() const noexcept                    { return scroller; }
    juce::Component* getInside() const noexcept                 { return inside; }

    /** Recommended applications offered by a download (owned here); chosen ones are
        shown by addRecommendedApps. */
    std::vector<std::unique_ptr<ProShareObject>> recommendedCandidates;
    const std::vector<ProShareObject*>& getChosenRecommendedApps() const noexcept { return chosenRecommended; }

    /** A download of recommended applications, deleted by the asynchronous update once
        it has ended (owned). */
    std::unique_ptr<juce::Thread> recommendedAppsThread;

    //==============================================================================
    void visibilityChanged() override;
    void paint (juce::Graphics&) override                       {}
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

    /** Takes a downloaded list (downloader thread): kept aside under a lock and made
        candidates by the asynchronous update on the message thread. */
    void recommendedAppsDownloaded (std::vector<SxQuorProRecommendedApp*> apps) override;

private:
    juce::CriticalSection downloadedLock;
    std::vector<std::unique_ptr<SxQuorProRecommendedApp>> downloadedApps;  ///< guarded by downloadedLock
    std::vector<std::unique_ptr<SxQuorProRecommendedApp>> recommendedApps;  ///< message thread
    SxProShareDialogCallback* owner;
    std::vector<ProShareObject*> items;
    SxScroller* scroller = nullptr;
    SxColorComponent* inside = nullptr;
    int itemHeight = 32, gap = 8, inset = 20, y = 8;
    int selection = -1;
    bool built = false;
    std::vector<ProShareObject*> chosenRecommended;

    void addRow (const ProShareObject& item);
    void addSeparator (int x, int top, int width);
    void resizeInside();
    void resetMeasures();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxProShareController)
};
