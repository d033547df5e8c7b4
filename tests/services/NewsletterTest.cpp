#include <gtest/gtest.h>

#include "OnlineTestSupport.h"
#include "core/util/SxAppHost.h"
#include "services/SxNewsletterSignup.h"
#include "toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/SxRoundRectangleButton.h"

namespace
{
    /** The dialog over a main window, its OK and Cancel buttons clicked through the
        window once the slide-in has ended. */
    struct SignupScene
    {
        SxEmailSignupDialog* open()
        {
            auto* dialog = new SxEmailSignupDialog (&window, juce::String (server.url ("/style/js/newsletterparams.php")));
            safe = dialog;
            pumpMessagesUntil ([dialog] { return ! dialog->getAnimator().isAnimating (dialog); }, 5000);
            pumpUntilPainted (window);
            return dialog;
        }

        void click (juce::Component* c)
        {
            MouseDriver mouse (window);
            mouse.click (window.getLocalArea (c, c->getLocalBounds()).getCentre());
        }

        bool closed()       { return pumpMessagesUntil ([this] { return safe == nullptr; }, 20000); }

        ~SignupScene()
        {
            // The passing message over the window outlives a test that does not wait for it.
            while (window.getNumChildComponents() > 0)
                delete window.getChildComponent (0);
        }

        DesktopWindow window { 900, 600 };
        FakeToolkitHost host { &window };
        LoopbackHttpServer server;
        juce::Component::SafePointer<SxEmailSignupDialog> safe;
    };
}

TEST (Newsletter, TheAddressTravelsUrlEncodedInAPostBodyAndAServerErrorIsAFailure)
{
    for (int status : { 200, 500 })
    {
        LoopbackHttpServer server (status, "done");
        const auto reply = submitNewsletterSignup (nullptr, "a+b@x.example", juce::String (server.url ("/style/js/newsletterparams.php")));
        EXPECT_EQ (SxNewsletter::succeeded (reply), status == 200);

        const auto requests = server.requests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].requestLine, "POST /style/js/newsletterparams.php HTTP/1.1");
        const auto expected = "email=a%2Bb%40x.example&message=InApp%20Email%20Signup%3A"
                            + juce::URL::addEscapeChars (SxAppHost::applicationName(), true).toStdString();
        EXPECT_EQ (requests[0].body, expected);
    }

    // Nothing listening: a failure, too.
    EXPECT_FALSE (SxNewsletter::succeeded (submitNewsletterSignup (nullptr, "a@b.example", "http://127.0.0.1:1/x")));
    EXPECT_EQ (SxNewsletter::signupMessage ("Ostrelle"), "InApp Email Signup:Ostrelle");
}

TEST (Newsletter, TheDialogSaysRegisteredOnlyWhenTheServiceAccepted)
{
    for (int status : { 500, 200 })
    {
        SignupScene scene;
        scene.server.setHandler ([status] (const LoopbackHttpServer::Request&) { return OnlineTest::text ("", status); });
        auto* dialog = scene.open();
        EXPECT_TRUE (dialog->isCurrentlyModal (false));
        EXPECT_EQ (dialog->getY(), -25);
        dialog->getEmailField()->setText ("someone@example.org");
        scene.click (dialog->getOkButton());
        ASSERT_TRUE (scene.closed());
        EXPECT_EQ (SxEmailSignupDialog::getLastOutcome(),
                   status == 200 ? SxNewsletter::successText : SxNewsletter::failureText);
        ASSERT_EQ (scene.server.requests().size(), 1u);
        EXPECT_EQ (scene.server.requests()[0].body.rfind ("email=someone%40example.org&", 0), 0u);
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    }
}

TEST (Newsletter, AMalformedAddressIsNotSentAndEscapeClosesWithoutSending)
{
    SignupScene scene;

    {
        // A click while the dialog still slides in is ignored.
        auto* sliding = new SxEmailSignupDialog (&scene.window, juce::String (scene.server.url ("/x")));
        sliding->getEmailField()->setText ("someone@example.org");
        sliding->buttonClicked (sliding->getOkButton());
        EXPECT_TRUE (sliding->isCurrentlyModal (false));
        EXPECT_TRUE (sliding->getAnimator().isAnimating (sliding));
        delete sliding;
    }

    auto* dialog = scene.open();
    dialog->getEmailField()->setText ("not an address");
    scene.click (dialog->getOkButton());
    pumpPostedMessages();
    ASSERT_NE (scene.safe, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal (false));

    // The field takes an ordinary address's length, no more.
    dialog->getEmailField()->setText ({});
    dialog->getEmailField()->insertTextAtCaret (juce::String::repeatedString ("a", 300));
    EXPECT_EQ (dialog->getEmailField()->getText().length(), SxNewsletter::maxEmailLength);

    EXPECT_TRUE (dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (scene.closed());
    EXPECT_TRUE (scene.server.requests().empty());
}

TEST (Newsletter, AddressFormCheck)
{
    for (auto good : { "a@b.example", "first.last+tag@sub.example.org", "x_y-z@a-b.co" })
        EXPECT_TRUE (SxNewsletter::isPlausibleEmail (good)) << good;

    for (auto bad : { "", "plain", "@b.example", "a@", "a@b", "a@@b.example", "a@b..example", "a b@c.example",
                      "a@b.example.", "<a@b.example>", "a@b.example\r\nBcc: x@y.example" })
        EXPECT_FALSE (SxNewsletter::isPlausibleEmail (bad)) << bad;

    EXPECT_FALSE (SxNewsletter::isPlausibleEmail (juce::String::repeatedString ("a", 250) + "@b.example"));
}
