#pragma once

#include "core/storage/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <vector>

//==============================================================================
/**
    One of the maker's other applications, as the recommended-applications list
    describes it (an SxPropertySet in XML form with "bundleID", "productName",
    "IconURL", "itunesURL", "DROIDURL" and "blacklistString"), with its icon, which is
    downloaded once and kept as PNG in the icon cache
    (<user application data>/Application Support/<application>/RecommendedApps/).

    The list is untrusted: the icon comes only from https (or plain http toward the
    list's own host), up to a size cap, through the bounded decoders, and is cached
    only under a bundle identifier that is a plain file-name word
    ([A-Za-z0-9._-], 1 to 64 characters).
*/
class SxQuorProRecommendedApp  : public juce::Button::Listener
{
public:
    SxQuorProRecommendedApp() = default;

    /** Reads the six texts; a non-empty "blacklistString" is split at commas into
        trimmed tokens. */
    void loadFromPropertySet (const SxPropertySet& set);

    /** Whether the running application is one the entry must not be shown in: a
        token contains its identifier (trimmed; letter case counts). An empty
        identifier is contained in every token. */
    bool isBlacklisted (const juce::String& applicationIdentifier) const;

    /** Takes the icon from the cache, else downloads it (worker thread). Nothing
        for a blacklisted entry. listAddress is what the icon address is judged
        against; abort, when given, stops the request. */
    void loadIcon (const juce::String& applicationIdentifier, const juce::String& listAddress,
                   const std::atomic<bool>* abort = nullptr);

    /** Writes the icon as PNG into the cache (through a temporary file). False
        without an icon or a usable bundle identifier, or when it cannot be written. */
    bool saveIconToCache() const;

    /** The entry's cache file (in cacheDirectory, else cacheFolder()), or a null file
        when its bundle identifier is unusable. */
    juce::File getCacheFile() const;

    /** The icon cache folder of the running application. */
    static juce::File cacheFolder();

    void buttonClicked (juce::Button*) override             {}
    void buttonStateChanged (juce::Button*) override        {}

    juce::String bundleID;
    juce::String productName;
    juce::Image icon;
    juce::String iconURL;
    juce::String itunesURL;
    juce::String droidURL;
    juce::String blacklistString;
    std::vector<juce::String> blacklist;
    bool iconFromCache = false;
    juce::File cacheDirectory;      ///< where the icon is cached; the running application's cache when null

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxQuorProRecommendedApp)
};

//==============================================================================
/**
    Who receives the downloaded list: the share dialog, which shows the entries in its
    recommended section.
*/
class SxRecommendedAppsReceiver
{
public:
    virtual ~SxRecommendedAppsReceiver() = default;

    /** Called once, from the downloader's thread at its end: the receiver takes the
        entries (it deletes them) in place of its list and schedules its update on the
        message thread, which joins and deletes the downloader. */
    virtual void recommendedAppsDownloaded (std::vector<SxQuorProRecommendedApp*> apps) = 0;
};

//==============================================================================
/**
    Fetches the recommended-applications list and its entries on its own thread.

    The list descriptor holds "amountOfRecommendedApps" (at most maxEntries are
    read); entry i is fetched from the list's address with the query parameter
    "app=" i. An entry that does not arrive or parse is skipped; entries whose
    blacklist names the running application are left out (and deleted).
*/
class SxRecommendedAppsDownloader  : public juce::Thread
{
public:
    static constexpr int maxEntries = 64;

    /** cache: the icon cache folder (null: the running application's). */
    SxRecommendedAppsDownloader (const juce::String& listURL, const juce::String& applicationIdentifier,
                                 SxRecommendedAppsReceiver* receiver, const juce::File& cache = {});
    ~SxRecommendedAppsDownloader() override;

    /** The address of entry i of a list. */
    static juce::String entryAddress (const juce::String& listURL, int index);

    void run() override                                     { downloadRecommendedApps(); }

    /** The whole download; the receiver is told only when the list itself arrived. */
    void downloadRecommendedApps();

    /** Ends a running request within a fraction of a second. */
    void abort() noexcept                                   { stopRequested = true; signalThreadShouldExit(); }

    juce::String listURL;
    std::vector<SxQuorProRecommendedApp*> apps;
    SxRecommendedAppsReceiver* shareController;

private:
    juce::String applicationIdentifier;
    juce::File cacheDirectory;
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxRecommendedAppsDownloader)
};
