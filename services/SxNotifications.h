#pragma once

#include "core/storage/SxPropertySet.h"
#include "toolkit/base/SxControlCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <memory>
#include <vector>

class SxAdvertisementClass;
class SxCallOutBox;
class SxImageButton;

//==============================================================================
/**
    What the notification presenter needs of its owner to open a link.
*/
class SxAdvertisementCallback
{
public:
    virtual ~SxAdvertisementCallback() = default;

    /** Whether notifications may be shown at all; true. */
    virtual bool allowsAdvertisements()                     { return true; }

    /** Opens the address in the default web browser. */
    virtual void openURL (const juce::String& url) = 0;
};

//==============================================================================
/**
    One downloaded notification: a picture with an identifier and a link, described
    by the maker's feed (an SxPropertySet in XML form with "notificationID",
    "imageURL", "navigateToURL" and "blacklist") or by a queued reminder record.

    The feed is untrusted: the picture and the link are used only when they are https
    or plain http toward the feed's own host, the picture is read up to a size cap and
    decoded by the bounded decoders, and a notification whose identifier is not a
    plain file-name word ([A-Za-z0-9._-], 1 to 64 characters) is never shown, so
    nothing derived from it reaches the file system.
*/
class SxQuorNotification  : public juce::Button::Listener
{
public:
    /** Every text empty but the feed address; no picture, no button. */
    explicit SxQuorNotification (const juce::String& notificationURL);
    ~SxQuorNotification() override;

    /** Fetches and reads the feed (worker thread). False when there is no feed
        address, no reply or no XML. abort, when given, stops the request. */
    bool downloadDescriptor (const std::atomic<bool>* abort = nullptr);

    /** Gets the notification ready to show (worker thread, or the message thread
        when the picture is already there): false when its identifier is unusable, it
        is blacklisted, it was shown before, or there is no picture. Fetches the
        picture when it has none and its address is allowed. */
    bool prepare (const std::atomic<bool>* abort = nullptr);

    /** Whether the running application is named by the blacklist: its identifier,
        trimmed and in lower case, contains a token (also trimmed, lower case). An
        empty token (two commas in a row, a comma at the end) names every application. */
    bool isBlacklisted() const;

    /** Reads a reminder record's keys (and its picture, when "image" is there). */
    void restoreFromPropertySet (const SxPropertySet& set);

    /** Writes the reminder record's keys. */
    void saveToPropertySet (SxPropertySet& set) const;

    /** The picture was clicked: opens the link (when allowed) and closes the popup. */
    void buttonClicked (juce::Button*) override;

    /** Makes the clickable picture (message thread), once; null without a picture. */
    SxImageButton* makeButton();

    /** Whether prepare succeeded. */
    bool isPrepared() const noexcept                        { return prepared; }

    SxAdvertisementCallback* callback = nullptr;    ///< opens the link (not owned)
    SxAdvertisementClass* owner = nullptr;          ///< the presenter (not owned)
    juce::String notificationURL;
    juce::String notificationID;
    juce::Image image;
    juce::String imageURL;
    juce::String navigateToURL;
    juce::String productID;
    std::vector<juce::String> blacklistTokens;
    std::unique_ptr<SxImageButton> button;          ///< the clickable picture
    juce::String blacklist;
    juce::File recordFile;                          ///< the reminder record it was read from

private:
    bool prepared = false;

    /** The address links and pictures are judged against: the feed's, else the owner's. */
    juce::String configuredAddress() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxQuorNotification)
};

//==============================================================================
/**
    The worker that fetches one notification's feed and picture, then tells the
    presenter through its asynchronous update.
*/
class SxSetupQuorNotifications  : public juce::Thread
{
public:
    SxSetupQuorNotifications (SxQuorNotification* notification, SxAdvertisementClass* presenter);

    void run() override;

    /** Ends a running request within a fraction of a second. */
    void abort() noexcept                                   { stopRequested = true; signalThreadShouldExit(); }

private:
    SxQuorNotification* notification;
    SxAdvertisementClass* presenter;
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSetupQuorNotifications)
};

//==============================================================================
/**
    The notification presenter: a zero-size child of the main component that, when a
    new document starts, fetches the maker's current notification (or takes a queued
    reminder) and shows its picture in a call-out box pointing at the products button.
    Each identifier is shown at most once: "notification.plist" records it.

    Files live under <user application data>/Application Support/<application>/:
    "Notifications/notification.plist" and the reminder folder "RemindNotifications/".
    Nothing outside these two folders is written or deleted.

    One download runs at a time; the presenter's destructor stops it. Message thread
    only, apart from the worker.
*/
class SxAdvertisementClass  : public juce::Component,
                              public juce::Button::Listener,
                              public juce::AsyncUpdater,
                              public SxControlChangedCallback
{
public:
    SxAdvertisementClass();
    ~SxAdvertisementClass() override;

    /** The owner's settings: the feed address (default: the maker's), the running
        application's identifier, the button the popup points at, the link opener
        (default: the platform's safe launcher). */
    void setFeedAddress (const juce::String& address)       { feedAddress = address; }
    void setApplicationIdentifier (const juce::String& id)  { applicationIdentifier = id; }
    void setAnchor (juce::Component* button)                { anchor = button; }
    void setLinkCallback (SxAdvertisementCallback* c)       { linkCallback = c != nullptr ? c : &launcher; }

    const juce::String& getApplicationIdentifier() const noexcept   { return applicationIdentifier; }
    SxAdvertisementCallback* getLinkCallback() const noexcept       { return linkCallback; }

    //==============================================================================
    /** Every "*.quorNotification" file in the reminder folder and below (links not
        followed, at most 256). */
    virtual juce::Array<juce::File> getReminderFiles();

    /** Reads each reminder file into a notification and queues it; unreadable files
        are skipped. */
    virtual void loadReminders();

    /** Shows the prepared notification's picture in the call-out box. */
    virtual void showPopup (SxQuorNotification* notification);

    virtual juce::String reservedText()                     { return {}; }
    virtual void reservedTextSink (const juce::String&)     {}
    virtual void reservedTextSink2 (const juce::String&)    {}
    virtual bool reservedFlag()                             { return true; }

    /** The entry point, called when a new document starts: shows a queued reminder,
        or starts the download of the feed. Does nothing while a download or a popup
        is under way. */
    virtual void showNotifications();

    /** Takes the picture out of the popup's content and deletes the content. */
    virtual void closePopup();

    /** As a click on the presenter's own button. */
    virtual void closeFromNotification();

    /** Whether the identifier is recorded as shown. */
    virtual bool wasShown (const SxQuorNotification* notification);

    /** Records the identifier as shown and deletes its reminder files. */
    virtual void markShown (const SxQuorNotification* notification);

    /** The feed address. */
    virtual juce::String getNotificationURL()               { return feedAddress; }

    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;
    void controlChanged (juce::Component* sender) override;

    /** The popup content's size for a picture of w x h: the picture fitted into
        512 x 512 (enlarged as well), plus one pixel each way. */
    static juce::Point<int> popupContentSize (int w, int h);

    /** Whether a new document asks for a notification: "currentSaveCount_v2" (default
        0) above 5, and never in batch mode or without settings. */
    static bool isWantedForNewDocument (const juce::PropertySet* settings, bool batchMode);

    //==============================================================================
    /** The folders and the shown-record of the running application. */
    static juce::File supportFolder();
    static juce::File notificationsFolder();
    static juce::File reminderFolder();
    static juce::File shownRecordFile();

    /** For tests and tools. */
    SxQuorNotification* getCurrentNotification() const noexcept    { return current.get(); }
    juce::Component* getPopupContent() const noexcept              { return popupContent.get(); }
    SxCallOutBox* getCallOut() const noexcept                      { return callOut.get(); }
    bool isDownloading() const noexcept                            { return downloadThread != nullptr; }
    size_t getQueueSize() const noexcept                           { return queue.size(); }

private:
    struct Launcher  : SxAdvertisementCallback
    {
        void openURL (const juce::String& url) override;
    };

    Launcher launcher;
    SxAdvertisementCallback* linkCallback = &launcher;
    std::unique_ptr<juce::Component> popupContent;
    std::unique_ptr<SxCallOutBox> callOut;
    std::unique_ptr<SxSetupQuorNotifications> downloadThread;
    bool reloadReminders = true;
    std::unique_ptr<SxQuorNotification> current;
    std::vector<std::unique_ptr<SxQuorNotification>> queue;

    juce::String feedAddress;
    juce::String applicationIdentifier;
    juce::Component::SafePointer<juce::Component> anchor;

    void startDownload();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxAdvertisementClass)
};

//==============================================================================
/** The presenter of the share menu, whose feed is the second one. */
class SxShareMenuAdvertisementClass  : public SxAdvertisementClass
{
public:
    SxShareMenuAdvertisementClass();

    juce::String getNotificationURL() override              { return shareFeedAddress; }
    void setShareFeedAddress (const juce::String& address)  { shareFeedAddress = address; }

private:
    juce::String shareFeedAddress;
};
