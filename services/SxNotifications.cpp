/*
 * Fetches a remote notification (a picture with a link) and shows it once in a call-out box over
 * the main component, or replays a reminder queued on disk.
 * SxAdvertisementClass::showNotifications is the entry point: it either takes the last queued
 * reminder or starts an SxSetupQuorNotifications worker. The worker downloads the descriptor,
 * prepares the picture and posts handleAsyncUpdate, which joins the worker and calls showPopup. A
 * click on the picture, or the box closing, comes back through the presenter's buttonClicked,
 * which records the identifier in the shown-record and takes the popup down. The worker holds raw
 * pointers to the presenter and its current notification, so current must stay in place while a
 * download runs.
 */
#include "SxNotifications.h"
#include "SxOnlineAddresses.h"

#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "platform/SxSpecialFolders.h"
#include "platform/SxUrlLauncher.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxToolkitHost.h"
#include "toolkit/controls/SxImageButton.h"

namespace
{
    // Both suffixes are appended to a checked identifier, so every reminder file name ends in one
    // of them.
    const char* const recordSuffix = ".quorNotification";
    const char* const pictureSuffix = ".quorPicture";

    /** Reminder records and the shown-record are small; anything larger is not read. */
    constexpr juce::int64 maxRecordFileBytes = 16 * 1024 * 1024;

    // Returns null when the text comes back empty: the file is missing or empty, is over the size
    // cap, or is refused by the Links::refuse read.
    std::unique_ptr<juce::XmlElement> parseSmallXmlFile (const juce::File& file)
    {
        const auto text = SxFileRead::readText (file, maxRecordFileBytes, nullptr, SxFileRead::Links::refuse);
        return text.isEmpty() ? nullptr : SxPropertySet::parseStoredXml (text);
    }

    /** A file of the reminder folder named after a notification, or a null file when
        the identifier is unusable. */
    juce::File reminderFileFor (const juce::String& id, const char* suffix)
    {
        // The identifier check admits only ASCII letters, digits and '.', '_' and '-', so the name
        // can hold no path separator and stays directly inside the reminder folder.
        if (! SxOnlineAddresses::isSafeIdentifier (id))
            return {};

        return SxAdvertisementClass::reminderFolder().getChildFile (id + suffix);
    }

    // Deletes only regular files or links that sit inside the reminder folder. A null file from
    // reminderFileFor is skipped, and the shown-record in the notifications folder can never be
    // removed here.
    void deleteIfPlainFile (const juce::File& file)
    {
        if (file != juce::File() && (file.existsAsFile() || file.isSymbolicLink())
              && file.isAChildOf (SxAdvertisementClass::reminderFolder()))
            file.deleteFile();
    }
}

//==============================================================================
SxQuorNotification::SxQuorNotification (const juce::String& url)
    : notificationURL (url)
{
}

// The button is a member and is destroyed after this body, so the listener is detached first.
SxQuorNotification::~SxQuorNotification()
{
    if (button != nullptr)
        button->removeListener (this);
}

// Reminders are rebuilt with whatever address their record held. When that address is empty, the
// owner's current feed address is used for the origin check.
juce::String SxQuorNotification::configuredAddress() const
{
    if (notificationURL.isNotEmpty())
        return notificationURL;

    return owner != nullptr ? owner->getNotificationURL() : juce::String();
}

// Each field is overwritten, and a missing key leaves it empty. The blacklist is split on commas
// and each piece trimmed, so "a, b" gives the tokens "a" and "b".
bool SxQuorNotification::downloadDescriptor (const std::atomic<bool>* abort)
{
    if (notificationURL.isEmpty())
        return false;

    auto xml = SxOnlineAddresses::fetchDescriptor (notificationURL, abort);

    if (xml == nullptr)
        return false;

    SxPropertySet set;
    set.restoreFromXml (*xml);
    notificationID = set.getValue ("notificationID", {});
    imageURL = set.getValue ("imageURL", {});
    navigateToURL = set.getValue ("navigateToURL", {});
    blacklist = set.getValue ("blacklist", {});

    if (blacklist.isNotEmpty())
        for (auto& piece : juce::StringArray::fromTokens (blacklist, ",", {}))
            blacklistTokens.push_back (piece.trim());

    return true;
}

bool SxQuorNotification::isBlacklisted() const
{
    const auto identifier = (owner != nullptr ? owner->getApplicationIdentifier() : juce::String()).toLowerCase().trim();

    for (auto& token : blacklistTokens)
    {
        // An empty piece ("a,,b", a comma at the end) matches every identifier on
        // purpose: such a feed is meant for nobody, so it is never shown.
        if (identifier.contains (token.toLowerCase().trim()))
            return true;
    }

    return false;
}

// The checks run in order: identifier, blacklist, shown-record. The picture is fetched only when
// none is held yet, so a reminder that already has its picture never touches the network here.
bool SxQuorNotification::prepare (const std::atomic<bool>* abort)
{
    prepared = false;

    if (! SxOnlineAddresses::isSafeIdentifier (notificationID) || isBlacklisted()
          || (owner != nullptr && owner->wasShown (this)))
        return false;

    if (image.isNull() && imageURL.isNotEmpty()
          && SxOnlineAddresses::isAllowedRemoteAddress (imageURL, configuredAddress()))
    {
        image = SxOnlineAddresses::fetchPicture (imageURL, abort);
    }

    // Both sides must be positive, because popupContentSize and showPopup would otherwise divide
    // by or lay out a zero side.
    prepared = image.isValid() && image.getWidth() > 0 && image.getHeight() > 0;
    return prepared;
}

// Created once and kept: later calls return the same button. The popup content only parents it,
// and the notification owns it.
SxImageButton* SxQuorNotification::makeButton()
{
    if (button == nullptr && image.isValid())
    {
        button = std::make_unique<SxImageButton> ("mainImageButton");
        // The same picture serves the normal, over and down states, at full opacity and with no
        // overlay colour.
        button->setImages (false, true, true,
                           image, 1.0f, juce::Colours::transparentBlack,
                           image, 1.0f, juce::Colours::transparentBlack,
                           image, 1.0f, juce::Colours::transparentBlack, 0.0f);
        button->addListener (this);
    }

    return button.get();
}

void SxQuorNotification::restoreFromPropertySet (const SxPropertySet& set)
{
    notificationID = set.getValue ("notificationID", {});

    // The picture is taken only with a non-empty identifier, and it goes through decodePicture, so
    // the same size limits as for a download apply. Bad base64 leaves the image as it was.
    if (set.containsKey ("image") && notificationID.isNotEmpty())
    {
        juce::MemoryBlock bytes;

        if (bytes.fromBase64Encoding (set.getValue ("image", {})))
            image = SxOnlineAddresses::decodePicture (bytes);
    }

    blacklist = set.getValue ("blacklist", {});
    notificationURL = set.getValue ("notificationURL", {});
    notificationID = set.getValue ("notificationID", {});
    imageURL = set.getValue ("imageURL", {});
    navigateToURL = set.getValue ("navigateToURL", {});
    productID = set.getValue ("productID", {});
}

void SxQuorNotification::saveToPropertySet (SxPropertySet& set) const
{
    set.setValue ("notificationID", notificationID);

    if (image.getWidth() > 0 && image.getHeight() > 0)
    {
        // The stream starts at a quarter byte per pixel and grows as needed; a 512 x 256 picture
        // reserves 32768 bytes.
        juce::MemoryOutputStream stream ((size_t) (image.getWidth() * image.getHeight() * 0.25));
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.8f);

        // The "image" key is written only when JPEG encoding at quality 0.8 succeeds.
        if (jpeg.writeImageToStream (image, stream))
            set.setValue ("image", stream.getMemoryBlock().toBase64Encoding());
    }

    set.setValue ("blacklist", blacklist);
    set.setValue ("notificationURL", notificationURL);
    set.setValue ("notificationID", notificationID);
    set.setValue ("imageURL", imageURL);
    set.setValue ("navigateToURL", navigateToURL);
    set.setValue ("productID", productID);
}

void SxQuorNotification::buttonClicked (juce::Button*)
{
    // Only a web address the feed may name is opened, and only through the safe
    // launcher behind the callback.
    if (callback != nullptr && navigateToURL.isNotEmpty()
          && SxOnlineAddresses::isAllowedRemoteAddress (navigateToURL, configuredAddress()))
        callback->openURL (navigateToURL);

    // Closing is posted to the message queue by the owner, so it is safe while this click is still
    // running.
    if (owner != nullptr)
        owner->closeFromNotification();
}

//==============================================================================
SxSetupQuorNotifications::SxSetupQuorNotifications (SxQuorNotification* n, SxAdvertisementClass* p)
    : juce::Thread ({}), notification (n), presenter (p)
{
}

// The abort flag stops a request partway. The exit checks between the steps skip work once the
// presenter is going. The async update is posted even when prepare fails; handleAsyncUpdate then
// joins the thread and finds nothing to show.
void SxSetupQuorNotifications::run()
{
    notification->downloadDescriptor (&stopRequested);

    if (! threadShouldExit())
        notification->prepare (&stopRequested);

    if (! threadShouldExit())
        presenter->triggerAsyncUpdate();
}

//==============================================================================
void SxAdvertisementClass::Launcher::openURL (const juce::String& url)
{
    SxUrlLauncher::openURL (url);
}

SxAdvertisementClass::SxAdvertisementClass()
    : feedAddress (SxOnlineAddresses::defaultNotificationFeed)
{
    // The presenter itself takes no space; it only hosts the timing and the popup.
    setBounds (juce::String ("0, 0, 0, 0"));
}

SxAdvertisementClass::~SxAdvertisementClass()
{
    // The download ends with the presenter: the request is aborted and the worker
    // joined before anything it uses goes.
    if (downloadThread != nullptr)
    {
        // The worker is joined before the pending update is cancelled, so an update it posted just
        // before stopping is also removed.
        downloadThread->abort();
        downloadThread->stopThread (10000);
        downloadThread.reset();
    }

    cancelPendingUpdate();

    if (callOut != nullptr)
    {
        // Clearing the callback keeps the box from reporting its close to a presenter that is
        // being destroyed.
        callOut->closeCallback = nullptr;
        SxToolkitHost::exitOverlay (callOut.get());
    }

    closePopup();
    callOut.reset();
}

juce::Point<int> SxAdvertisementClass::popupContentSize (int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};

    // Fits the picture into 512 x 512. For w = 1024 and h = 512, H = 256 and W = 512, giving 513 x
    // 257. For w = 200 and h = 800, H would be 2048, so H = 512 and W = 128, giving 129 x 513. The
    // 64-bit product keeps large sides from overflowing.
    int W = 512, H = (int) (512LL * h / w);

    if (H > 512)
    {
        H = 512;
        W = (int) (512LL * w / h);
    }

    return { W + 1, H + 1 };
}

bool SxAdvertisementClass::isWantedForNewDocument (const juce::PropertySet* settings, bool batchMode)
{
    // A save count of 6 asks for a notification; 5 does not.
    return ! batchMode && settings != nullptr && settings->getIntValue ("currentSaveCount_v2", 0) > 5;
}

juce::File SxAdvertisementClass::supportFolder()
{
    return SxSpecialFolders::userApplicationData().getChildFile ("Application Support")
                                                  .getChildFile (juce::File::createLegalFileName (SxAppHost::applicationName()));
}

juce::File SxAdvertisementClass::notificationsFolder()  { return supportFolder().getChildFile ("Notifications"); }
juce::File SxAdvertisementClass::reminderFolder()       { return supportFolder().getChildFile ("RemindNotifications"); }
juce::File SxAdvertisementClass::shownRecordFile()      { return notificationsFolder().getChildFile ("notification.plist"); }

juce::Array<juce::File> SxAdvertisementClass::getReminderFiles()
{
    juce::Array<juce::File> files;
    const auto folder = reminderFolder();

    // A linked reminder folder is not searched at all.
    if (! folder.isDirectory() || folder.isSymbolicLink())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, juce::String ("*") + recordSuffix,
                                                           juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        if (! file.isSymbolicLink() && file.isAChildOf (folder))
            files.add (file);

        // The count is checked after each accepted file, so the list never exceeds 256 entries.
        if (files.size() >= 256)
            break;
    }

    // Sorting gives a stable order; showNotifications takes the queue from the back, so the last
    // file in this order is shown first.
    files.sort();
    return files;
}

void SxAdvertisementClass::loadReminders()
{
    for (auto& file : getReminderFiles())
    {
        auto xml = parseSmallXmlFile (file);

        if (xml == nullptr)
            continue;

        SxPropertySet set;
        set.restoreFromXml (*xml);
        // The callback and owner are set before restoring, so configuredAddress can fall back to
        // the owner. The record file is kept so it can be deleted once the reminder is taken.
        auto notification = std::make_unique<SxQuorNotification> (juce::String());
        notification->callback = linkCallback;
        notification->owner = this;
        notification->restoreFromPropertySet (set);
        notification->recordFile = file;
        queue.push_back (std::move (notification));
    }
}

void SxAdvertisementClass::showNotifications()
{
    // One download at a time, and nothing new while a popup is up.
    if (downloadThread != nullptr || callOut != nullptr)
        return;

    if (reloadReminders)
        loadReminders();

    const auto url = getNotificationURL();

    if (url.isEmpty())
        return;

    // A fresh notification for the feed is made first and is replaced whenever a reminder is
    // waiting.
    current = std::make_unique<SxQuorNotification> (url);
    current->callback = linkCallback;
    current->owner = this;

    if (! queue.empty())
    {
        current = std::move (queue.back());
        queue.pop_back();

        const auto picture = reminderFileFor (current->notificationID, pictureSuffix);

        if (current->image.isNull())
        {
            juce::MemoryBlock bytes;

            // The picture file is read up to the same byte cap as a download, with links refused,
            // and goes through the same decoder.
            if (SxFileRead::readWhole (picture, (juce::int64) SxOnlineAddresses::maxPictureBytes, bytes,
                                       SxFileRead::Links::refuse).ok())
                current->image = SxOnlineAddresses::decodePicture (bytes);
        }

        // The reminder's files are deleted as soon as it is taken off the queue, so it is not
        // replayed even if its popup never appears.
        deleteIfPlainFile (current->recordFile);
        deleteIfPlainFile (reminderFileFor (current->notificationID, recordSuffix));
        deleteIfPlainFile (picture);

        // A reminder without its picture fetches it on the worker, never here.
        if (current->image.isNull())
        {
            if (current->imageURL.isNotEmpty())
                startDownload();

            return;
        }

        // The picture is already present, so prepare runs here without a network fetch and only
        // checks the identifier, blacklist and shown-record.
        if (current->prepare())
            triggerAsyncUpdate();

        return;
    }

    if (! wasShown (current.get()))
        startDownload();
}

void SxAdvertisementClass::startDownload()
{
    // The worker gets a raw pointer to current. The guard at the top of showNotifications keeps
    // current from being replaced until handleAsyncUpdate resets the thread.
    downloadThread = std::make_unique<SxSetupQuorNotifications> (current.get(), this);
    downloadThread->startThread();
}

void SxAdvertisementClass::handleAsyncUpdate()
{
    if (downloadThread != nullptr)
    {
        // The worker posts this update as its last step, so the unbounded wait only covers its
        // return.
        downloadThread->waitForThreadToExit (-1);
        downloadThread.reset();
    }

    if (current == nullptr || ! current->isPrepared() || wasShown (current.get()))
        return;

    if (current->image.getWidth() == 0 && current->image.getHeight() == 0)
        return;

    if (current->notificationID.isNotEmpty())
        showPopup (current.get());
}

void SxAdvertisementClass::showPopup (SxQuorNotification* notification)
{
    auto* main = SxToolkitHost::mainComponent();

    if (notification == nullptr || main == nullptr || callOut != nullptr)
        return;

    auto* button = notification->makeButton();

    if (button == nullptr)
        return;

    const int w = notification->image.getWidth(), h = notification->image.getHeight();

    if (w <= 0 || h <= 0)
        return;

    const auto size = popupContentSize (w, h);
    popupContent = std::make_unique<juce::Component>();
    popupContent->setSize (size.x, size.y);
    popupContent->addAndMakeVisible (button);
    button->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    // With no anchor, the box points at a 1 x 1 spot at the top centre of the main component.
    // Otherwise the anchor's bounds are converted into the main component's coordinates.
    juce::Rectangle<int> target (main->getWidth() / 2, 0, 1, 1);

    if (auto* a = anchor.getComponent())
        target = main->getLocalArea (a->getParentComponent(), a->getBounds());

    callOut = std::make_unique<SxCallOutBox> (popupContent.get(), target, main, false);
    // The box's close reaches controlChanged through this callback.
    callOut->closeCallback = this;
    SxToolkitHost::enterOverlay (callOut.get(), false);
}

void SxAdvertisementClass::closePopup()
{
    if (popupContent != nullptr)
    {
        // Children are removed first, so the button, which the notification owns, is not left
        // attached to deleted content.
        popupContent->removeAllChildren();
        popupContent.reset();
    }
}

void SxAdvertisementClass::closeFromNotification()
{
    // The popup goes from the message queue: the click that asked is still running
    // inside the button being taken down.
    juce::Component::SafePointer<SxAdvertisementClass> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        if (safe != nullptr)
            safe->buttonClicked (nullptr);
    });
}

void SxAdvertisementClass::buttonClicked (juce::Button*)
{
    // Marking shown comes before any teardown, so the identifier is recorded even if closing
    // fails.
    if (current != nullptr)
        markShown (current.get());

    closePopup();

    if (callOut != nullptr)
    {
        // The callback is cleared before the box is closed, so the close does not come back
        // through controlChanged into this method.
        callOut->closeCallback = nullptr;

        if (callOut->isCurrentlyModal (false))
            SxToolkitHost::exitOverlay (callOut.get());

        callOut.reset();
    }
}

void SxAdvertisementClass::controlChanged (juce::Component* sender)
{
    // Only the presenter's own box triggers a close; other senders are ignored.
    if (sender != nullptr && sender == callOut.get())
    {
        // The box tells its listener from inside its own close: it goes later.
        juce::Component::SafePointer<SxAdvertisementClass> safe (this);
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->buttonClicked (nullptr);
        });
    }
}

bool SxAdvertisementClass::wasShown (const SxQuorNotification* notification)
{
    if (notification == nullptr)
        return false;

    // The record is read again on each call. A missing or unreadable record means nothing was
    // shown yet.
    auto xml = parseSmallXmlFile (shownRecordFile());

    if (xml == nullptr)
        return false;

    SxPropertySet set;
    set.restoreFromXml (*xml);
    return set.getBoolValue (notification->notificationID, false);
}

void SxAdvertisementClass::markShown (const SxQuorNotification* notification)
{
    // Only checked identifiers become keys in the record, and only they name files to delete.
    if (notification == nullptr || ! SxOnlineAddresses::isSafeIdentifier (notification->notificationID))
        return;

    deleteIfPlainFile (reminderFileFor (notification->notificationID, pictureSuffix));
    deleteIfPlainFile (reminderFileFor (notification->notificationID, recordSuffix));

    SxPropertySet set;

    // The existing record is loaded first so earlier identifiers are kept alongside the new one.
    if (auto xml = parseSmallXmlFile (shownRecordFile()))
        set.restoreFromXml (*xml);

    set.setBoolValue (notification->notificationID, true);

    const auto record = shownRecordFile();

    // A non-empty result from makePrivateFolder means the folder could not be made, so nothing is
    // written.
    if (SxSafeFile::makePrivateFolder (record.getParentDirectory()).isNotEmpty())
        return;

    // Replaced through a temporary file, so a failed write keeps the old record.
    auto xml = set.createXml();
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 60;
    const auto text = xml->toString (format);
    // The header is written by hand after the XML is formatted without one, with a blank line
    // before the body and lines wrapped at 60 characters.
    const auto withHeader = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n") + text;
    SxSafeFile::writeBytes (record, withHeader.toRawUTF8(), withHeader.getNumBytesAsUTF8());
}

//==============================================================================
SxShareMenuAdvertisementClass::SxShareMenuAdvertisementClass()
    : shareFeedAddress (SxOnlineAddresses::defaultShareNotificationFeed)
{
}
