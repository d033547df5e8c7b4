/*
 * Drives the recommended-apps downloader against a loopback HTTP server inside a scoped home
 * folder, then checks what reaches the receiver and what lands on disk. serveList installs a
 * handler that answers the list URL with a count descriptor, each numbered query with one entry
 * descriptor, and the icon path with a small PNG. download runs the downloader's thread to the
 * end, with a 20 second limit. The tests cover which entries are dropped or cached, cache files
 * that are pipes or devices, how a blacklist string matches an identifier, and a missing count or
 * list.
 */
#include <gtest/gtest.h>

#include "OnlineTestSupport.h"
#include "common/ScopedHome.h"
#include "common/SpecialFiles.h"
#include "services/SxRecommendedApps.h"

#include <mutex>

namespace
{
    // Collects what the downloader delivers; the mutex guards the handoff from the download
    // thread, and calls lets a test tell an empty delivery apart from none at all.
    struct Receiver  : SxRecommendedAppsReceiver
    {
        ~Receiver() override
        {
            // The receiver owns the delivered app objects and deletes them here, so apps must not
            // be used after the Receiver goes out of scope.
            for (auto* app : apps)
                delete app;
        }

        void recommendedAppsDownloaded (std::vector<SxQuorProRecommendedApp*> list) override
        {
            std::lock_guard<std::mutex> l (lock);
            apps = std::move (list);
            ++calls;
        }

        std::mutex lock;
        std::vector<SxQuorProRecommendedApp*> apps;
        int calls = 0;
    };

    // Builds one entry descriptor whose product name and store links are derived from the bundle
    // ID; the empty blacklist default hides the entry from no identifier, as the blacklist test
    // shows for an empty string.
    juce::StringPairArray entry (const juce::String& bundle, const juce::String& icon, const juce::String& blacklist = {})
    {
        juce::StringPairArray e;
        e.set ("bundleID", bundle);
        e.set ("productName", "Product " + bundle);
        e.set ("IconURL", icon);
        e.set ("itunesURL", "https://store.example/" + bundle);
        e.set ("DROIDURL", "https://play.example/" + bundle);
        e.set ("blacklistString", blacklist);
        return e;
    }

    /** Serves a list of the given entries, each icon as a small PNG. */
    void serveList (LoopbackHttpServer& server, std::vector<juce::StringPairArray> entries, const juce::String& amountKey = "amountOfRecommendedApps")
    {
        juce::StringPairArray list;

        // An empty amountKey leaves the count out entirely, which is how the missing-count test
        // gets a list descriptor with no amount.
        if (amountKey.isNotEmpty())
            list.set (amountKey, juce::String ((int) entries.size()));

        const auto listText = OnlineTest::descriptor (list);
        std::vector<std::string> texts;

        for (auto& e : entries)
            texts.push_back (OnlineTest::descriptor (e));

        const auto icon = OnlineTest::pngBytes (32, 32, juce::Colours::blue);
        // The handler captures the prepared texts and icon by value, so it stays usable after
        // serveList returns.
        server.setHandler ([=] (const LoopbackHttpServer::Request& r)
        {
            const auto target = r.target();

            if (target == "/recommended/list")
                return OnlineTest::text (listText);

            // Entries are addressed by zero-based position: with three entries the server answers
            // ?app=0, ?app=1 and ?app=2, and any other target falls through to 404.
            for (size_t i = 0; i < texts.size(); ++i)
                if (target == "/recommended/list?app=" + std::to_string (i))
                    return OnlineTest::text (texts[i]);

            // Matched on path rather than on the full target, so only the path has to equal
            // /icon.png.
            if (r.path() == "/icon.png")
                return OnlineTest::png (icon);

            return OnlineTest::notFound();
        });
    }

    // Counts recorded requests with exactly this path, which tells icons fetched over the network
    // apart from ones read from the cache.
    int countRequests (const LoopbackHttpServer& server, const std::string& path)
    {
        int n = 0;

        for (auto& r : server.requests())
            n += r.path() == path ? 1 : 0;

        return n;
    }

    void download (LoopbackHttpServer& server, Receiver& receiver, const juce::String& identifier)
    {
        SxRecommendedAppsDownloader downloader (juce::String (server.url ("/recommended/list")), identifier, &receiver);
        downloader.startThread();
        // A failure here returns from this helper only; the caller carries on and fails on its own
        // receiver checks.
        ASSERT_TRUE (downloader.waitForThreadToExit (20000));
    }
}

// The first run with identifier com.x.app drops the third entry because its blacklist names that
// identifier, and keeps the path-like bundle ID in the list with a valid icon. The second run with
// com.y keeps all three entries.
TEST (RecommendedApps, HostileBundleIdWritesNothingAndTheCacheServesTheSecondRun)
{
    ScopedHome home;
    LoopbackHttpServer server;
    const juce::String icon (server.url ("/icon.png"));
    serveList (server, { entry ("../../evil", icon),
                         entry ("com.quorvant.good", icon),
                         entry ("com.quorvant.hidden", icon, "a.b, com.x.app") });

    Receiver first;
    download (server, first, "com.x.app");
    ASSERT_EQ (first.calls, 1);
    ASSERT_EQ (first.apps.size(), 2u);
    EXPECT_EQ (first.apps[0]->bundleID, "../../evil");
    EXPECT_TRUE (first.apps[0]->icon.isValid());
    EXPECT_EQ (first.apps[1]->bundleID, "com.quorvant.good");
    EXPECT_FALSE (first.apps[1]->iconFromCache);

    // Only the valid entry's icon was cached, as PNG, inside the cache folder.
    const auto cache = SxQuorProRecommendedApp::cacheFolder().getChildFile ("com.quorvant.good.png");
    ASSERT_TRUE (cache.existsAsFile());
    juce::FileInputStream in (cache);
    EXPECT_TRUE (juce::PNGImageFormat().canUnderstand (in));
    // Every file under the scoped home must sit inside the cache folder, so the path-like ID
    // cannot have placed an icon anywhere else.
    const auto prefix = cache.getParentDirectory().getRelativePathFrom (home.folder.getFolder()) + "/";

    for (auto& name : OnlineTest::filesBelow (home.folder.getFolder()))
        EXPECT_TRUE (name.startsWith (prefix)) << name;

    // The cache folder holds the good entry's icon and nothing more.
    EXPECT_EQ (OnlineTest::filesBelow (cache.getParentDirectory()), juce::StringArray ("com.quorvant.good.png"));

    const auto modified = cache.getLastModificationTime();
    const int iconRequests = countRequests (server, "/icon.png");
    // The pause makes any rewrite of the cache file show up as a changed modification time.
    juce::Thread::sleep (20);

    Receiver second;
    download (server, second, "com.y");
    ASSERT_EQ (second.apps.size(), 3u);   // no entry names "com.y"
    // Index 1 is the good entry, whose cached icon is reused; index 0 is the path-like entry,
    // which has no cache file to read.
    EXPECT_TRUE (second.apps[1]->iconFromCache);
    EXPECT_FALSE (second.apps[0]->iconFromCache);
    EXPECT_EQ (cache.getLastModificationTime(), modified);
    // The good entry's icon came from the cache; the others were fetched again.
    EXPECT_EQ (countRequests (server, "/icon.png"), iconRequests + 2);
}

TEST (RecommendedApps, AnIconCacheThatIsAPipeOrADeviceIsPassedOverAndTheIconFetched)
{
    // A FIFO in the cache once held the download thread for good (and the exit with
    // it); a link to /dev/zero read until memory ran out.
    ScopedHome home;
    LoopbackHttpServer server;
    const juce::String icon (server.url ("/icon.png"));
    serveList (server, { entry ("com.quorvant.pipe", icon), entry ("com.quorvant.zero", icon) });

    const auto folder = SxQuorProRecommendedApp::cacheFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Cache files are named after the bundle ID plus .png, so these special files sit exactly
    // where the downloader looks.
    ASSERT_TRUE (specialfiles::makeFifo (folder.getChildFile ("com.quorvant.pipe.png")));
    ASSERT_TRUE (specialfiles::makeZeroLink (folder.getChildFile ("com.quorvant.zero.png")));

    Receiver receiver;
    download (server, receiver, "com.x.app");
    ASSERT_EQ (receiver.apps.size(), 2u);

    for (auto* app : receiver.apps)
    {
        SCOPED_TRACE (app->bundleID);
        EXPECT_TRUE (app->icon.isValid());
        EXPECT_FALSE (app->iconFromCache);
    }

    // One network fetch per entry shows that neither special file counted as a cache hit.
    EXPECT_EQ (countRequests (server, "/icon.png"), 2);
}

// An identifier is hidden when, once trimmed, it occurs inside one of the blacklist items; the
// comparison keeps case.
TEST (RecommendedApps, AnEntryContainingTheTrimmedIdentifierHidesIt)
{
    SxPropertySet set;
    set.setValue ("blacklistString", "a.b, com.x.app");
    SxQuorProRecommendedApp app;
    app.loadFromPropertySet (set);
    ASSERT_EQ (app.blacklist.size(), 2u);
    EXPECT_EQ (app.blacklist[1], "com.x.app");

    struct Case { const char* identifier; bool hidden; };
    // With items a.b and com.x.app: com.x and app are pieces of the second item and the empty
    // identifier occurs inside any item, while COM.X.APP differs in case and com.x.app.pro is
    // longer than every item.
    for (auto c : { Case { "com.x.app", true }, Case { " com.x.app ", true }, Case { "a.b", true },
                    Case { "com.x", true }, Case { "app", true }, Case { "", true },
                    Case { "COM.X.APP", false }, Case { "com.x.app.pro", false }, Case { "b.c", false } })
        EXPECT_EQ (app.isBlacklisted (c.identifier), c.hidden) << c.identifier;

    SxQuorProRecommendedApp open;
    SxPropertySet emptyList;
    emptyList.setValue ("blacklistString", "");
    // An empty blacklist string hides nothing, not even the empty identifier.
    open.loadFromPropertySet (emptyList);
    EXPECT_FALSE (open.isBlacklisted ("com.x.app"));
    EXPECT_FALSE (open.isBlacklisted (""));

    SxQuorProRecommendedApp commas;
    SxPropertySet commaList;
    commaList.setValue ("blacklistString", "a,, ,");
    commas.loadFromPropertySet (commaList);
    // com.x.app occurs inside none of the pieces of "a,, ,".
    EXPECT_FALSE (commas.isBlacklisted ("com.x.app"));
}

TEST (RecommendedApps, AMissingCountGivesAnEmptyListAndAMissingListTellsNobody)
{
    ScopedHome home;
    LoopbackHttpServer server;
    serveList (server, {}, {});
    Receiver receiver;
    download (server, receiver, "com.x.app");
    // With no count key the receiver is still called once, with an empty list; once every request
    // returns 404, it is never called.
    EXPECT_EQ (receiver.calls, 1);
    EXPECT_TRUE (receiver.apps.empty());

    server.setHandler ([] (const LoopbackHttpServer::Request&) { return OnlineTest::notFound(); });
    Receiver nobody;
    download (server, nobody, "com.x.app");
    EXPECT_EQ (nobody.calls, 0);
}
