/*
 * Checks that starting a new document asks the notification service only when the stored save
 * count is above five, and that it then fetches the feed's picture and shows it in a call-out that
 * points at the products button. HookScene builds the component the way the window builds it. It
 * serves a feed descriptor and a PNG from a loopback server and points the feed setting at that
 * server. HookComponent registers one plain style and, when destroyed, waits for rendering to stop
 * before it detaches the effect layer.
 */
#include "ShellTestSupport.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "services/LoopbackHttpServer.h"
#include "services/OnlineTestSupport.h"
#include "services/SxNotifications.h"
#include "services/SxOnlineAddresses.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxCallOutBox.h"

namespace
{
    struct PlainStyle  : Layer
    {
        juce::String getEffectName() const override   { return "Plain"; }
    };

    /** The product component with one plain style, built as the window builds it,
        pointed at a loopback notification service. */
    struct HookComponent  : OstrelleAppComponent
    {
        // The plain style is the only effect, so the effect layer that the destructor detaches is
        // this member.
        void registerEffects() override                { addEffect (&style); }

        void startDocument()
        {
            // Gives the session a 64 x 48 full-size image and then opens a new project; the
            // save-count check follows from this call.
            session.fullSizeImage = std::make_unique<SxImageRgbaBytes> (64, 48);
            newProject (false);
        }

        ~HookComponent() override
        {
            // Rendering must finish before teardown, and the effect layer is detached so the
            // manager no longer points at style, which is destroyed with this component.
            pumpMessagesUntil ([this] { return ! isRenderRunning(); });

            if (auto* manager = getLayerManager())
                if (auto* effect = manager->getEffectLayer())
                    manager->detachLayer (effect);
        }

        PlainStyle style;
    };

    struct HookScene
    {
        HookScene()
        {
            component.initialise();
            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());

            // The feed names the notification, a picture on the loopback server and a page to
            // navigate to.
            const auto feed = OnlineTest::descriptor ([this] {
                juce::StringPairArray f;
                f.set ("notificationID", "hooked");
                f.set ("imageURL", juce::String (server.url ("/picture.png")));
                f.set ("navigateToURL", "https://www.example.com/");
                return f;
            }());
            const auto picture = OnlineTest::pngBytes (1024, 768);
            // One handler serves both requests: "/picture.png" gets the 1024 x 768 PNG and every
            // other path gets the feed text.
            server.setHandler ([feed, picture] (const LoopbackHttpServer::Request& r)
            {
                return r.path() == "/picture.png" ? OnlineTest::png (picture) : OnlineTest::text (feed);
            });
            // Sends the component's feed request to the loopback server under the path the test
            // later expects first.
            component.getUserSettings()->setValue (SxOnlineAddresses::notificationFeedKey,
                                                   juce::String (server.url ("/notify/WinOS.quorNotification")));
        }

        ~HookScene()
        {
            // Takes the component out of the window before the members are destroyed.
            window.removeChildComponent (&component);
        }

        TemporaryHome home;
        LoopbackHttpServer server;
        DesktopWindow window { 1024, 700 };
        HookComponent component;
    };
}

TEST (NotificationHook, ANewDocumentAsksOnlyAboveASaveCountOfFive)
{
    {
        HookScene scene;
        // At exactly five, no request reaches the server even after the timer has had time to
        // fire.
        scene.component.getUserSettings()->setValue ("currentSaveCount_v2", 5);
        scene.component.startDocument();
        ASSERT_TRUE (pumpPastTimer (300));
        EXPECT_TRUE (scene.server.requests().empty());
    }

    HookScene scene;
    scene.component.getUserSettings()->setValue ("currentSaveCount_v2", 6);
    scene.component.startDocument();
    auto* presenter = scene.component.getNotificationPresenter();
    ASSERT_NE (presenter, nullptr);
    // At six, waits up to 30 s for the feed, the picture and the call-out.
    ASSERT_TRUE (pumpMessagesUntil ([presenter] { return presenter->getCallOut() != nullptr; }, 30000));

    const auto log = OnlineTest::paths (scene.server);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0], "/notify/WinOS.quorNotification");
    EXPECT_EQ (log[1], "/picture.png");
    // The popup holds the 1024 x 768 picture at 513 x 385, close to its 4:3 shape.
    EXPECT_EQ (presenter->getPopupContent()->getWidth(), 513);
    EXPECT_EQ (presenter->getPopupContent()->getHeight(), 385);

    // The bubble points at the products button.
    if (auto* products = scene.component.productsButton)
    {
        // The button's bounds are converted to the component's coordinates, and the one pixel of
        // slack allows a float arrow target that lies on the edge.
        const auto area = scene.component.getLocalArea (products->getParentComponent(), products->getBounds());
        EXPECT_TRUE (area.toFloat().expanded (1.0f).contains (presenter->getCallOut()->getArrowTarget()));
    }

    // Closing through the notification must remove the call-out within 5 s.
    presenter->closeFromNotification();
    ASSERT_TRUE (pumpMessagesUntil ([presenter] { return presenter->getCallOut() == nullptr; }, 5000));
}
