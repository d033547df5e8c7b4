#include <gtest/gtest.h>

#include "OnlineTestSupport.h"
#include "common/ScopedHome.h"
#include "common/SpecialFiles.h"
#include "core/util/SxAppHost.h"
#include "services/SxNotifications.h"
#include "services/SxOnlineAddresses.h"
#include "toolkit/ToolkitTestSupport.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/controls/SxImageButton.h"

#include <algorithm>

namespace
{
    struct LinkRecorder  : SxAdvertisementCallback
    {
        void openURL (const juce::String& url) override    { opened.add (url); }
        juce::StringArray opened;
    };

    /** A main window with the products button, the overlay host, a fresh home folder,
        the loopback service and a presenter pointed at it. */
    struct NotificationScene
    {
        NotificationScene()
        {
            window.addAndMakeVisible (products);
            products.setBounds (900, 5, 60, 24);
        }

        std::unique_ptr<SxAdvertisementClass> makePresenter()
        {
            auto p = std::make_unique<SxAdvertisementClass>();
            p->setFeedAddress (juce::String (server.url ("/notify/WinOS.quorNotification")));
            p->setApplicationIdentifier ("com.quorvant.ostrelle");
            p->setAnchor (&products);
            p->setLinkCallback (&links);
            window.addAndMakeVisible (p.get());
            return p;
        }

        void serveFeed (const juce::StringPairArray& feed, std::string picture)
        {
            const auto text = OnlineTest::descriptor (feed);
            server.setHandler ([text, picture] (const LoopbackHttpServer::Request& r)
            {
                if (r.path() == "/notify/WinOS.quorNotification")
                    return OnlineTest::text (text);

                if (r.path() == "/picture.png")
                    return OnlineTest::png (picture);

                return OnlineTest::notFound();
            });
        }

        juce::StringPairArray feed (const juce::String& id, const juce::String& link = "https://www.example.com/offer")
        {
            juce::StringPairArray f;
            f.set ("notificationID", id);
            f.set ("imageURL", juce::String (server.url ("/picture.png")));
            f.set ("navigateToURL", link);
            return f;
        }

        /** Waits until the presenter has finished its download (and shown or not). */
        static bool settle (SxAdvertisementClass& p)
        {
            return pumpMessagesUntil ([&p] { return ! p.isDownloading(); }, 20000) && pumpPostedMessages();
        }

        ScopedHome home;
        DesktopWindow window { 1200, 800 };
        FakeToolkitHost host { &window };
        juce::TextButton products;
        LinkRecorder links;
        LoopbackHttpServer server;
    };
}

TEST (Notifications, OnlyASaveCountAboveFiveAsksForOneAndNeverInBatchMode)
{
    UniqueTempFolder folder;
    juce::PropertiesFile settings (folder.getFolder().getChildFile ("s.plist"), juce::PropertiesFile::Options());

    EXPECT_FALSE (SxAdvertisementClass::isWantedForNewDocument (&settings, false));
    settings.setValue ("currentSaveCount_v2", 5);
    EXPECT_FALSE (SxAdvertisementClass::isWantedForNewDocument (&settings, false));
    settings.setValue ("currentSaveCount_v2", 6);
    EXPECT_TRUE (SxAdvertisementClass::isWantedForNewDocument (&settings, false));
    EXPECT_FALSE (SxAdvertisementClass::isWantedForNewDocument (&settings, true));
    EXPECT_FALSE (SxAdvertisementClass::isWantedForNewDocument (nullptr, false));
}

TEST (Notifications, FeedThenPictureThenAFittedPopupAndAClickRecordsTheIdentifier)
{
    NotificationScene scene;
    scene.serveFeed (scene.feed ("spring-2026"), OnlineTest::pngBytes (1024, 768));

    {
        auto presenter = scene.makePresenter();
        presenter->showNotifications();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() != nullptr; }, 20000));

        const auto log = OnlineTest::paths (scene.server);
        ASSERT_EQ (log.size(), 2u);
        EXPECT_EQ (log[0], "/notify/WinOS.quorNotification");
        EXPECT_EQ (log[1], "/picture.png");

        auto* content = presenter->getPopupContent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getWidth(), 513);
        EXPECT_EQ (content->getHeight(), 385);
        EXPECT_TRUE (presenter->getCallOut()->isCurrentlyModal (false));

        // A click on the picture through the window opens the link and closes the popup.
        auto* button = presenter->getCurrentNotification()->button.get();
        ASSERT_NE (button, nullptr);
        ASSERT_TRUE (pumpUntilPainted (scene.window));
        MouseDriver mouse (scene.window);
        mouse.click (scene.window.getLocalArea (button, button->getLocalBounds()).getCentre());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() == nullptr; }, 5000));
        EXPECT_EQ (scene.links.opened, juce::StringArray ("https://www.example.com/offer"));
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }

    const auto record = SxAdvertisementClass::shownRecordFile();
    ASSERT_TRUE (record.existsAsFile());
    auto xml = SxPropertySet::parseStoredXml (record.loadFileAsString());
    ASSERT_NE (xml, nullptr);
    SxPropertySet shown;
    shown.restoreFromXml (*xml);
    EXPECT_TRUE (shown.getBoolValue ("spring-2026", false));

    // The next run reads the feed again but fetches no picture and shows nothing.
    auto again = scene.makePresenter();
    again->showNotifications();
    ASSERT_TRUE (NotificationScene::settle (*again));
    EXPECT_EQ (again->getCallOut(), nullptr);
    const auto log = OnlineTest::paths (scene.server);
    ASSERT_EQ (log.size(), 3u);
    EXPECT_EQ (log[2], "/notify/WinOS.quorNotification");
}

TEST (Notifications, APictureOfOtherProportionsIsFittedTo512)
{
    NotificationScene scene;
    scene.serveFeed (scene.feed ("tall"), OnlineTest::pngBytes (100, 400));
    auto presenter = scene.makePresenter();
    presenter->showNotifications();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() != nullptr; }, 20000));
    EXPECT_EQ (presenter->getPopupContent()->getWidth(), 129);
    EXPECT_EQ (presenter->getPopupContent()->getHeight(), 513);

    // A click outside the box closes it and counts as seen, too.
    ASSERT_TRUE (pumpUntilPainted (scene.window));
    MouseDriver mouse (scene.window);
    mouse.click ({ 5, 780 });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() == nullptr; }, 5000));
    EXPECT_TRUE (presenter->wasShown (presenter->getCurrentNotification()));
}

TEST (Notifications, AHostileFeedOpensNothingFetchesNothingAndWritesNothing)
{
    NotificationScene scene;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    cwd.getChildFile ("pwn").deleteFile();

    struct Case { const char* what; juce::String id, image, link; long long streamBytes; bool announce; bool shows; };
    const juce::String picture (scene.server.url ("/picture.png"));
    const juce::String huge (scene.server.url ("/huge.png"));
    const Case cases[] = {
        { "shell text as link",         "n1",      picture, "$(touch pwn)",                0, true,  true  },
        { "file link",                  "n2",      picture, "file:///etc/passwd",          0, true,  true  },
        { "http link to another host",  "n3",      picture, "http://198.51.100.7/x",       0, true,  true  },
        { "file picture",               "n4",      "file:///dev/zero", "https://a.example/", 0, true, false },
        { "identifier with a path",     "../../x", picture, "https://a.example/",          0, true,  false },
        { "2 GB picture announced",     "n5",      huge,    "https://a.example/", 2147483648LL, true,  false },
        { "endless picture unannounced","n6",      huge,    "https://a.example/", 2147483648LL, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringPairArray f;
        f.set ("notificationID", c.id);
        f.set ("imageURL", c.image);
        f.set ("navigateToURL", c.link);
        const auto text = OnlineTest::descriptor (f);
        const auto png = OnlineTest::pngBytes (64, 48);
        const auto streamBytes = c.streamBytes;
        const auto announce = c.announce;

        scene.server.setHandler ([=] (const LoopbackHttpServer::Request& r)
        {
            if (r.path() == "/notify/WinOS.quorNotification")
                return OnlineTest::text (text);

            if (r.path() == "/picture.png")
                return OnlineTest::png (png);

            LoopbackHttpServer::Reply endless;
            endless.streamBytes = streamBytes;
            endless.announceLength = announce;
            return endless;
        });

        const auto start = juce::Time::getMillisecondCounter();
        scene.links.opened.clear();
        auto presenter = scene.makePresenter();
        presenter->showNotifications();
        ASSERT_TRUE (NotificationScene::settle (*presenter));
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
        EXPECT_EQ (presenter->getCallOut() != nullptr, c.shows);

        if (auto* n = presenter->getCurrentNotification(); n != nullptr && n->button != nullptr)
            n->buttonClicked (n->button.get());

        pumpPostedMessages();
        EXPECT_TRUE (scene.links.opened.isEmpty());
        EXPECT_EQ (presenter->getCallOut(), nullptr);
    }

    EXPECT_FALSE (cwd.getChildFile ("pwn").exists());

    // Nothing was written but the shown-record.
    for (auto& name : OnlineTest::filesBelow (scene.home.folder.getFolder()))
        EXPECT_EQ (name, ".config/Application Support/" + SxAppHost::applicationName() + "/Notifications/notification.plist");

    // No request ever left for anything but the loopback service's own paths.
    for (auto& path : OnlineTest::paths (scene.server))
        EXPECT_TRUE (path == "/notify/WinOS.quorNotification" || path == "/picture.png" || path == "/huge.png") << path;
}

TEST (Notifications, AddressesNamedByTheServiceMustBeHttpsOrItsOwnHost)
{
    const juce::String feed ("http://127.0.0.1:8080/notify/feed");
    struct Case { const char* address; bool allowed; };
    const Case cases[] = {
        { "https://www.example.com/x",           true  },
        { "http://127.0.0.1:8080/picture.png",   true  },
        { "HTTP://127.0.0.1:8080/p",             true  },
        { "http://127.0.0.1:8081/picture.png",   false },
        { "http://127.0.0.1/picture.png",        false },
        { "http://127.0.0.1:8080@evil.example/", false },
        { "file:///etc/passwd",                  false },
        { "$(touch pwn)",                        false },
        { "javascript:alert(1)",                 false },
        { "https://a.example/x y",               false },
        { "",                                    false },
    };

    for (auto& c : cases)
        EXPECT_EQ (SxOnlineAddresses::isAllowedRemoteAddress (c.address, feed), c.allowed) << c.address;

    for (auto id : { "spring-2026", "A.b_c-9", "x" })
        EXPECT_TRUE (SxOnlineAddresses::isSafeIdentifier (id)) << id;

    for (auto id : { "", "../../x", "a/b", "a b", "a\\b", "\xc3\xa9t\xc3\xa9" })
        EXPECT_FALSE (SxOnlineAddresses::isSafeIdentifier (juce::String::fromUTF8 (id))) << id;

    EXPECT_FALSE (SxOnlineAddresses::isSafeIdentifier (juce::String::repeatedString ("a", 65)));
}

TEST (Notifications, BlacklistTokensAreTrimmedAndAnEmptyOneHidesItForEveryIdentifier)
{
    // Through the feed: the service's "blacklist" text is split, trimmed and matched
    // against the running application's identifier as a substring, case aside. An
    // empty or blank piece matches any identifier, so such a feed never shows.
    NotificationScene scene;
    const auto countPictureRequests = [] (NotificationScene& sc)
    {
        const auto paths = OnlineTest::paths (sc.server);
        return (int) std::count (paths.begin(), paths.end(), "/picture.png");
    };

    struct Case { const char* blacklist; const char* identifier; bool shows; };
    const Case cases[] = {
        { "",                          "com.quorvant.ostrelle", true  },
        { "com.other.app",             "com.quorvant.ostrelle", true  },
        { "com.other.app, OSTRELLE ",  "com.quorvant.ostrelle", false },
        { " Quorvant",                 "COM.QUORVANT.APP",      false },
        { "zz,,yy",                    "com.quorvant.ostrelle", false },
        { "zz,,yy",                    "org.elsewhere.viewer",  false },
        { "x, ",                       "com.quorvant.ostrelle", false },
        { "com.other.app,",            "net.any",               false },
        { " , ",                       "",                      false },
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.blacklist + "\" for " + c.identifier);
        auto f = scene.feed ("bl-" + juce::String (++n));
        f.set ("blacklist", c.blacklist);
        scene.serveFeed (f, OnlineTest::pngBytes (64, 64));

        const auto picturesBefore = countPictureRequests (scene);
        auto presenter = scene.makePresenter();
        presenter->setApplicationIdentifier (c.identifier);
        presenter->showNotifications();
        ASSERT_TRUE (NotificationScene::settle (*presenter));
        EXPECT_EQ (presenter->getCallOut() != nullptr, c.shows);

        // A hidden notification does not even fetch its picture.
        EXPECT_EQ (countPictureRequests (scene) - picturesBefore, c.shows ? 1 : 0);

        if (presenter->getCallOut() != nullptr)
        {
            presenter->closeFromNotification();
            ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() == nullptr; }, 5000));
        }
    }
}

TEST (Notifications, AQueuedReminderIsShownWithoutARequestAndItsFilesGoFirst)
{
    NotificationScene scene;
    scene.serveFeed (scene.feed ("from-feed"), OnlineTest::pngBytes (64, 64));

    SxQuorNotification reminder ({});
    reminder.notificationID = "remind-1";
    reminder.navigateToURL = "https://www.example.com/reminded";
    juce::Image picture (juce::Image::RGB, 200, 100, true);
    picture.clear (picture.getBounds(), juce::Colours::green);
    reminder.image = picture;
    SxPropertySet set;
    reminder.saveToPropertySet (set);

    const auto folder = SxAdvertisementClass::reminderFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("remind-1.quorNotification");
    ASSERT_TRUE (record.replaceWithText (set.createXml()->toString()));
    folder.getChildFile ("broken.quorNotification").replaceWithText ("<not xml");

    auto presenter = scene.makePresenter();
    presenter->showNotifications();
    EXPECT_FALSE (record.exists());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() != nullptr; }, 5000));
    EXPECT_TRUE (scene.server.requests().empty());
    EXPECT_EQ (presenter->getPopupContent()->getWidth(), 513);
    EXPECT_EQ (presenter->getPopupContent()->getHeight(), 257);
    presenter->closeFromNotification();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() == nullptr; }, 5000));
    EXPECT_TRUE (presenter->wasShown (presenter->getCurrentNotification()));
}

TEST (Notifications, PipesAndDevicesNamedLikeItsRecordsAreSkippedAndTheFeedStillShows)
{
    // These are read on the message thread: a FIFO once held the window for good.
    NotificationScene scene;
    scene.serveFeed (scene.feed ("after-pipes"), OnlineTest::pngBytes (64, 64));

    const auto folder = SxAdvertisementClass::reminderFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (specialfiles::makeFifo (folder.getChildFile ("pipe.quorNotification")));
    ASSERT_TRUE (specialfiles::makeFifo (folder.getChildFile ("pipe.quorPicture")));
    ASSERT_TRUE (SxAdvertisementClass::shownRecordFile().getParentDirectory().createDirectory());
    // Not a link to a device: marking the notification shown writes the record
    // through a link, which would replace the device itself when the tests run as root.
    ASSERT_TRUE (specialfiles::makeFifo (SxAdvertisementClass::shownRecordFile()));

    auto presenter = scene.makePresenter();
    presenter->showNotifications();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() != nullptr; }, 20000));
    EXPECT_EQ (presenter->getCurrentNotification()->notificationID, "after-pipes");
    EXPECT_FALSE (presenter->wasShown (presenter->getCurrentNotification()));
    presenter->closeFromNotification();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return presenter->getCallOut() == nullptr; }, 5000));
}

TEST (Notifications, OneDownloadAtATimeAndTheDownloadStopsWithThePresenter)
{
    NotificationScene scene;
    juce::StringPairArray f = scene.feed ("slow");
    f.set ("imageURL", juce::String (scene.server.url ("/slow.png")));
    const auto text = OnlineTest::descriptor (f);
    scene.server.setHandler ([text] (const LoopbackHttpServer::Request& r)
    {
        if (r.path() == "/notify/WinOS.quorNotification")
            return OnlineTest::text (text);

        // A picture that takes a minute to start, so only the presenter's end can stop it.
        LoopbackHttpServer::Reply slow = OnlineTest::png ("x");
        slow.pauseMs = 60000;
        return slow;
    });

    auto presenter = scene.makePresenter();
    presenter->showNotifications();
    presenter->showNotifications();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return scene.server.requests().size() >= 2; }, 10000));
    EXPECT_TRUE (presenter->isDownloading());

    const auto start = juce::Time::getMillisecondCounter();
    presenter.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_EQ (scene.server.requests().size(), 2u);
}
