/*
 * Loads recommended-application entries from property sets, finds each entry's icon in a private
 * PNG cache or over the network, and runs the downloader that fetches the list and its entries on
 * a worker thread. The downloader reads the list descriptor, then each entry by index. Each entry
 * loads its fields and then its icon, cache first and download second; a freshly downloaded icon
 * is written back to the cache, and the entry is kept unless blacklisted. The kept entries go to
 * the receiver in one call at the end. Each fetch gets stopRequested so that abort() ends a
 * request in flight.
 */
#include "SxRecommendedApps.h"
#include "SxOnlineAddresses.h"

#include "core/images/formats/SxImageFormats.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "platform/SxSpecialFolders.h"

//==============================================================================
void SxQuorProRecommendedApp::loadFromPropertySet (const SxPropertySet& set)
{
    // Each key falls back to an empty string when absent, so a partial descriptor still loads.
    bundleID = set.getValue ("bundleID", {});
    productName = set.getValue ("productName", {});
    iconURL = set.getValue ("IconURL", {});
    itunesURL = set.getValue ("itunesURL", {});
    droidURL = set.getValue ("DROIDURL", {});
    blacklistString = set.getValue ("blacklistString", {});

    // The tokens are appended to whatever the list already holds, each trimmed, so "a, b" gives
    // "a" and "b".
    if (blacklistString.isNotEmpty())
        for (auto& token : juce::StringArray::fromTokens (blacklistString, ",", {}))
            blacklist.push_back (token.trim());
}

bool SxQuorProRecommendedApp::isBlacklisted (const juce::String& applicationIdentifier) const
{
    // An entry names the identifiers (or any part of one) it must not be shown to; an
    // empty identifier is part of every entry.
    const auto identifier = applicationIdentifier.trim();

    // This is a substring match: the token "abc.def" also blacklists the identifier "def".
    for (auto& token : blacklist)
        if (token.contains (identifier))
            return true;

    return false;
}

juce::File SxQuorProRecommendedApp::cacheFolder()
{
    // The application's name is made legal as a file name before it becomes a folder.
    return SxSpecialFolders::userApplicationData().getChildFile ("Application Support")
                                                  .getChildFile (juce::File::createLegalFileName (SxAppHost::applicationName()))
                                                  .getChildFile ("RecommendedApps");
}

juce::File SxQuorProRecommendedApp::getCacheFile() const
{
    // An unusable bundle identifier gives a null file, and both loadIcon and saveIconToCache take
    // that to mean there is no cache, so list text never reaches the path.
    if (! SxOnlineAddresses::isSafeIdentifier (bundleID))
        return {};

    // A set cacheDirectory, as the downloader sets it, wins over the running application's folder.
    return (cacheDirectory != juce::File() ? cacheDirectory : cacheFolder()).getChildFile (bundleID + ".png");
}

void SxQuorProRecommendedApp::loadIcon (const juce::String& applicationIdentifier, const juce::String& listAddress,
                                        const std::atomic<bool>* abort)
{
    // A blacklisted entry keeps a null icon and iconFromCache false.
    if (isBlacklisted (applicationIdentifier))
        return;

    const auto cache = getCacheFile();

    // The cache is read only while no icon is held and an icon address is given; at most
    // maxPictureBytes are read, and a link is refused.
    if (icon.isNull() && iconURL.isNotEmpty() && cache != juce::File())
    {
        juce::MemoryBlock bytes;

        if (SxFileRead::readWhole (cache, (juce::int64) SxOnlineAddresses::maxPictureBytes, bytes,
                                   SxFileRead::Links::refuse).ok())
        {
            auto cached = SxOnlineAddresses::decodePicture (bytes);

            // A cache file that does not decode to a picture of positive size falls through to the
            // download, so a damaged cache file gets replaced.
            if (cached.getWidth() > 0 && cached.getHeight() > 0)
            {
                icon = cached;
                // The downloader checks this to skip writing the icon back.
                iconFromCache = true;
                return;
            }
        }
    }

    // Only an address allowed relative to the list's own address is fetched; otherwise the icon
    // stays null.
    if (icon.isNull() && iconURL.isNotEmpty() && SxOnlineAddresses::isAllowedRemoteAddress (iconURL, listAddress))
    {
        icon = SxOnlineAddresses::fetchPicture (iconURL, abort);
    }
}

bool SxQuorProRecommendedApp::saveIconToCache() const
{
    const auto cache = getCacheFile();

    if (icon.getWidth() <= 0 || icon.getHeight() <= 0 || cache == juce::File())
        return false;

    // A link at the cache path, or a non-empty result from making the private folder, stops the
    // write.
    if (cache.isSymbolicLink() || SxSafeFile::makePrivateFolder (cache.getParentDirectory()).isNotEmpty())
        return false;

    juce::MemoryOutputStream png;
    SxPngImageFormat format;

    if (! format.writeImageToStream (icon, png))
        return false;

    // The write succeeds only when writeBytes returns an empty string.
    return SxSafeFile::writeBytes (cache, png.getData(), png.getDataSize()).isEmpty();
}

//==============================================================================
SxRecommendedAppsDownloader::SxRecommendedAppsDownloader (const juce::String& list, const juce::String& identifier,
                                                          SxRecommendedAppsReceiver* receiver, const juce::File& cache)
    : juce::Thread ("SxRecommendedAppsDownloader"), listURL (list), shareController (receiver),
      applicationIdentifier (identifier), cacheDirectory (cache)
{
}

SxRecommendedAppsDownloader::~SxRecommendedAppsDownloader()
{
    // abort() sets stopRequested first, so a request in flight ends before stopThread waits up to
    // 10 seconds.
    abort();
    stopThread (10000);

    // After a delivered list, apps is empty because the receiver owns those entries; only entries
    // still held are deleted here.
    for (auto* app : apps)
        delete app;
}

juce::String SxRecommendedAppsDownloader::entryAddress (const juce::String& list, int index)
{
    // The query joins with "&" when the address already has one, else with "?": "list?x=1" and 3
    // give "list?x=1&app=3".
    return list + (list.containsChar ('?') ? "&" : "?") + "app=" + juce::String (index);
}

void SxRecommendedAppsDownloader::downloadRecommendedApps()
{
    auto xml = SxOnlineAddresses::fetchDescriptor (listURL, &stopRequested);

    // Without a list the receiver is never called.
    if (xml == nullptr)
        return;

    SxPropertySet list;
    list.restoreFromXml (*xml);
    // The count is clamped to 0..maxEntries, so a missing or negative count reads nothing and 500
    // reads 64.
    const int n = juce::jlimit (0, maxEntries, list.getIntValue ("amountOfRecommendedApps", 0));

    for (int i = 0; i < n && ! threadShouldExit(); ++i)
    {
        auto entry = SxOnlineAddresses::fetchDescriptor (entryAddress (listURL, i), &stopRequested);

        if (entry == nullptr)
            continue;

        SxPropertySet set;
        set.restoreFromXml (*entry);
        auto app = std::make_unique<SxQuorProRecommendedApp>();
        app->loadFromPropertySet (set);
        app->cacheDirectory = cacheDirectory;
        app->loadIcon (applicationIdentifier, listURL, &stopRequested);

        // Only a downloaded icon is written back.
        if (! app->iconFromCache)
            app->saveIconToCache();

        // A blacklisted entry is freed when the unique_ptr leaves scope.
        if (! app->isBlacklisted (applicationIdentifier))
            apps.push_back (app.release());
    }

    // A stopped download never reaches the receiver; the entries kept so far stay in apps for the
    // destructor.
    if (threadShouldExit())
        return;

    if (shareController != nullptr)
    {
        // Moving out and clearing apps keeps the destructor from deleting entries the receiver now
        // owns.
        auto result = std::move (apps);
        apps.clear();
        shareController->recommendedAppsDownloaded (std::move (result));
    }
}
