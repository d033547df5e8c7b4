/*
 * Tests the modal wizard overlays: the paged info wizard, the sequence of tip bubbles, and the
 * single-picture and full-window picture wizards. An info wizard runs its modal loop inside its
 * constructor, so a test queues its checks with whileShown before constructing it. The queued
 * steps run once the window has painted, then close the wizard by a click or a key, which lets the
 * constructor return. Whether a wizard may show again is stored in the host settings under a key
 * built from the wizard's name, and the tests read that key back. WizardScene supplies the window
 * and the effect and preset components that the wizards position themselves against.
 */
#include <gtest/gtest.h>

#include "PanelsTestSupport.h"
#include "panels/SxInfoWizardController.h"
#include "panels/SxTipWizards.h"
#include "services/LoopbackHttpServer.h"
#include "toolkit/controls/SxImageButton.h"
#include "toolkit/controls/SxThreeImageButton.h"

namespace
{
    // Counts requests for the info page instead of opening one, so the link test can tell that
    // route apart from opening a URL.
    struct InfoPageHost  : FakePanelHost
    {
        void openInfoPage() override    { ++infoPages; }
        int infoPages = 0;
    };

    /** A main window with the effect column and the preset strip the wizards place
        themselves against, the overlay host and the settings. */
    struct WizardScene
    {
        WizardScene()
        {
            // These IDs are what the wizards look for. The info wizard centres itself on the area
            // left of the effect column and above the preset strip, which is 944 by 650.
            effects.setComponentID ("effectControlComponent");
            presets.setComponentID ("presetControlComponent");
            window.addAndMakeVisible (effects);
            window.addAndMakeVisible (presets);
            effects.setBounds (944, 34, 256, 616);
            presets.setBounds (0, 650, 1200, 150);
        }

        ~WizardScene()
        {
            // Delivers queued messages first, so a wizard that posted its own deletion goes away
            // before the loop below deletes the leftover children.
            pumpPostedMessages();

            // Passing messages a test did not wait for.
            for (int i = window.getNumChildComponents(); --i >= 0;)
                if (auto* c = window.getChildComponent (i); c != &effects && c != &presets)
                    delete c;
        }

        /** The first child of the window of that type, or null. */
        template <typename T>
        T* find()
        {
            for (auto* c : window.getChildren())
                if (auto* t = dynamic_cast<T*> (c))
                    return t;

            return nullptr;
        }

        /** Runs the steps inside the modal loop the next construction starts. */
        void whileShown (std::function<void()> steps)
        {
            // The lambda copies steps, because the argument dies when whileShown returns. It also
            // captures this, so the scene must outlive the queued call.
            juce::MessageManager::callAsync ([this, steps]
            {
                // Waits for a paint so that the wizard has its bounds and clicks land on it.
                pumpUntilPainted (window);
                steps();
            });
        }

        void clickAt (juce::Point<int> p)       { MouseDriver (window).click (p); }

        void click (juce::Component* c)
        {
            // MouseDriver clicks at window coordinates, so the component's bounds are converted
            // into the window's space and clicked at their centre.
            clickAt (window.getLocalArea (c, c->getLocalBounds()).getCentre());
        }

        // Its settings hold the show-once flags the tests check after each wizard closes.
        InfoPageHost panelHost;
        DesktopWindow window { 1200, 800 };
        FakeToolkitHost host { &window };
        juce::Component effects, presets;
    };

    // Builds n solid 680 by 425 pages whose hues step by a quarter turn, so neighbouring pages
    // look different.
    std::vector<juce::Image> pages (int n)
    {
        std::vector<juce::Image> result;

        for (int i = 0; i < n; ++i)
        {
            juce::Image page (juce::Image::RGB, 680, 425, true);
            page.clear (page.getBounds(), juce::Colour::fromHSV ((float) i / 4.0f, 0.6f, 0.8f, 1.0f));
            result.push_back (page);
        }

        return result;
    }
}

TEST (InfoWizard, ArrowsDotsAndPlacementThenOnlyOncePerName)
{
    WizardScene scene;
    int shown = 0;

    // Queued before the construction below, whose modal loop delivers it.
    scene.whileShown ([&]
    {
        auto* wizard = scene.find<SxInfoWizardController>();
        ASSERT_NE (wizard, nullptr);
        ++shown;
        // A 680 by 460 box centred on (472, 325), which is half of 944 by 650: x = 472 - 340 = 132
        // and y = 325 - 230 = 95.
        EXPECT_EQ (wizard->getBounds(), juce::Rectangle<int> (944 / 2 - 340, 650 / 2 - 230, 680, 460));
        EXPECT_TRUE (wizard->isCurrentlyModal (false));
        EXPECT_TRUE (wizard->getPageButtonHolder()->isVisible());
        // Three pages give 19 * 3 - 10 = 47 px of page dots.
        EXPECT_EQ (wizard->getPageButtonHolder()->getWidth(), 19 * 3 - 10);
        EXPECT_FALSE (wizard->getUrlButton()->isVisible());
        EXPECT_FALSE (wizard->getLeftButton()->isEnabled());

        // Two clicks move from page 0 to page 2, the last page, where the right arrow disables and
        // the left arrow enables.
        scene.click (wizard->getRightButton());
        scene.click (wizard->getRightButton());
        EXPECT_EQ (wizard->getCurrentPage(), 2);
        EXPECT_FALSE (wizard->getRightButton()->isEnabled());
        EXPECT_TRUE (wizard->getLeftButton()->isEnabled());
        // Calling the handler directly for the disabled right arrow still leaves the page at 2.
        wizard->buttonClicked (wizard->getRightButton());
        EXPECT_EQ (wizard->getCurrentPage(), 2);

        // A press in the bottom strip that misses the buttons does nothing.
        scene.clickAt (wizard->getBounds().getRelativePoint (0.3f, 0.99f));
        EXPECT_TRUE (wizard->isCurrentlyModal (false));

        // A press on the last page closes.
        scene.clickAt (wizard->getBounds().getCentre());
    });

    // This returns only after the queued steps close the wizard, so shown is already 1 on the next
    // line.
    new SxInfoWizardController (pages (3), "intro", false, {}, 0, { 680.0f, 425.0f });
    EXPECT_EQ (shown, 1);
    // The wizard deletes itself through a posted message; once that runs, its setting under
    // "intro" is false.
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (scene.find<SxInfoWizardController>(), nullptr);
    EXPECT_FALSE (scene.panelHost.settings.getBoolValue ("SxInfoWizardControllerShouldOpen_intro", true));

    // Again without forceOpen: nothing shows and the call does not block.
    new SxInfoWizardController (pages (3), "intro", false, {}, 0, { 680.0f, 425.0f });
    EXPECT_EQ (scene.find<SxInfoWizardController>(), nullptr);
    ASSERT_TRUE (pumpPostedMessages());
    // Confirms the unforced construction left no modal component behind.
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // Forced: shown again; a click outside closes it.
    scene.whileShown ([&]
    {
        ++shown;
        // A point near the top-right corner, well outside the wizard's bounds.
        scene.clickAt ({ 1100, 20 });
    });
    // The third argument forces the wizard to show despite the false setting.
    new SxInfoWizardController (pages (3), "intro", true, {}, 0, { 680.0f, 425.0f });
    EXPECT_EQ (shown, 2);
}

TEST (InfoWizard, OnePageHasNoArrowsAndTheLinkButtonOpensItsPage)
{
    WizardScene scene;

    // "infoPage" should reach the host's openInfoPage, and the full URL should reach openedUrls;
    // each route is counted once after the loop.
    for (const juce::String url : { "infoPage", "https://www.example.com/more" })
    {
        scene.whileShown ([&]
        {
            auto* wizard = scene.find<SxInfoWizardController>();
            ASSERT_NE (wizard, nullptr);
            // With a single page there are no arrows and no page dots, only the link button.
            EXPECT_FALSE (wizard->getRightButton()->isVisible());
            EXPECT_FALSE (wizard->getLeftButton()->isVisible());
            EXPECT_FALSE (wizard->getPageButtonHolder()->isVisible());
            EXPECT_TRUE (wizard->getUrlButton()->isVisible());
            scene.click (wizard->getUrlButton());
            // A click in the middle closes the wizard, as it does on a last page, so the
            // constructor returns.
            scene.clickAt (wizard->getBounds().getCentre());
        });

        new SxInfoWizardController (pages (1), "single", true, url, 0, { 680.0f, 425.0f });
    }

    EXPECT_EQ (scene.panelHost.infoPages, 1);
    EXPECT_EQ (scene.panelHost.openedUrls, juce::StringArray ("https://www.example.com/more"));
}

TEST (InfoWizard, SignUpSaysRegisteredOnlyWhenTheServiceAccepted)
{
    // The failing status runs first. Each round gets a fresh scene and server, so settings and
    // requests from one round do not carry into the next.
    for (int status : { 500, 200 })
    {
        WizardScene scene;
        // A local server that answers with the given status and an empty body, and records each
        // request for the checks below.
        LoopbackHttpServer server (status, "");
        juce::String outcome;

        scene.whileShown ([&]
        {
            auto* wizard = scene.find<SxInfoWizardController>();
            ASSERT_NE (wizard, nullptr);
            auto* field = new juce::TextEditor ("email");
            auto* submit = new juce::TextButton ("Sign up");
            wizard->setSignUpControls (field, nullptr, nullptr, submit);
            wizard->setSignUpAddress (juce::String (server.url ("/style/js/newsletterparams.php")));
            field->setBounds (20, 300, 200, 24);
            submit->setBounds (240, 300, 80, 24);
            field->setText ("reader@example.org");
            scene.click (submit);
            // Sending runs outside the click. The test waits up to 20 s for it to end, then pumps
            // past 20 ms before reading the outcome.
            pumpMessagesUntil ([wizard] { return ! wizard->isSendingEmail(); }, 20000);
            pumpPastTimer (20);
            outcome = SxInfoWizardController::getLastSignUpOutcome();
            // Closes the wizard through its modal mouse-up handler, which lets the constructor
            // return.
            wizard->mouseUpWhenModal();
        });

        new SxInfoWizardController (pages (2), "signup", true, {}, 0, { 680.0f, 425.0f });
        // The success text appears only when the server answered 200, and the signed-up setting is
        // set only then.
        EXPECT_EQ (outcome, status == 200 ? SxNewsletter::successText : SxNewsletter::failureText);
        EXPECT_EQ (scene.panelHost.settings.getBoolValue ("SxInfoWizardPageSignedUp", false), status == 200);
        ASSERT_EQ (server.requests().size(), 1u);
        // rfind at position 0 is a prefix test: the body starts with the URL-encoded address ("@"
        // becomes "%40") followed by the InApp message field.
        EXPECT_EQ (server.requests()[0].body.rfind ("email=reader%40example.org&message=InApp", 0), 0u);
    }
}

TEST (TipWizards, ABubbleNearTheBottomOpensAboveItsTargetAndTheSequenceRunsOnce)
{
    WizardScene scene;
    juce::Component low, high;
    scene.window.addAndMakeVisible (low);
    scene.window.addAndMakeVisible (high);
    // Top 760, bottom 790 in the 800 px window.
    low.setBounds (500, 800 - 10 - 30, 120, 30);     // 10 px from the bottom
    high.setBounds (100, 100, 120, 30);

    std::vector<juce::Rectangle<int>> boxes;
    std::vector<juce::Point<float>> arrows;
    std::function<void()> nextStep;
    bool finished = false;
    // Polls every 5 ms. It records each bubble's bounds and arrow target, then presses Escape so
    // the sequence moves on to its next bubble.
    nextStep = [&]
    {
        // Set once the constructor returns, so any poll still queued after that stops.
        if (finished)
            return;

        auto* box = scene.find<SxWizardCallOutBox>();

        // Between two bubbles: look again a little later.
        if (box == nullptr || ! box->isCurrentlyModal (false) || ! box->isVisible())
        {
            juce::Timer::callAfterDelay (5, nextStep);
            return;
        }

        boxes.push_back (box->getBounds());
        arrows.push_back (box->getArrowTarget());
        EXPECT_TRUE (box->isCurrentlyModal (false));
        box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        juce::Timer::callAfterDelay (5, nextStep);
    };
    scene.whileShown (nextStep);

    // Both bubbles are shown and closed inside this call.
    new SxPopupWizardController ("layers", { { "Drag layers to reorder them.", &low, true },
                                             { "Tap here for more.", &high, true } }, false);
    finished = true;
    ASSERT_EQ (boxes.size(), 2u);
    // Near the bottom the bubble sits above its target, its arrow on the target's top
    // edge; with room below, it opens below.
    EXPECT_LT (boxes[0].getBottom(), low.getY() + 20);
    EXPECT_LT (boxes[0].getCentreY(), low.getY());
    // The arrow points at the target's horizontal centre, 500 + 60 = 560, on its top edge at y =
    // 760.
    EXPECT_EQ (arrows[0], juce::Point<float> (560.0f, (float) low.getY()));
    EXPECT_GT (boxes[1].getCentreY(), high.getBottom());
    // For the high target the arrow sits at x = 100 + 60 = 160 on its bottom edge at y = 130.
    EXPECT_EQ (arrows[1], juce::Point<float> (160.0f, (float) high.getBottom()));
    EXPECT_FALSE (scene.panelHost.settings.getBoolValue ("SxPopupWizardControllerlayers", true));

    // Not again under that name; an empty list still writes its setting.
    new SxPopupWizardController ("layers", { { "again", &low, true } }, false);
    // No bubble showed, so the poller recorded nothing more.
    EXPECT_EQ (boxes.size(), 2u);
    new SxPopupWizardController ("empty", {}, false);
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_TRUE (scene.panelHost.settings.containsKey ("SxPopupWizardControllerempty"));
    // The empty sequence leaves no controller behind.
    EXPECT_EQ (scene.find<SxPopupWizardController>(), nullptr);
}

TEST (TipWizards, PictureWizardsShowHalfSizeOnceAndCloseOnAClick)
{
    WizardScene scene;
    juce::Image picture (juce::Image::RGB, 400, 300, true);
    picture.clear (picture.getBounds(), juce::Colours::teal);

    // Unlike the info wizard, this constructor returns while the wizard is still shown and modal.
    new SxSingleWizardController (picture, "tip", false, false, 40, false);
    auto* single = scene.find<SxSingleWizardController>();
    ASSERT_NE (single, nullptr);
    // Half of 400 by 300 is 200 by 150. It is centred horizontally, x = 600 - 100 = 500, with its
    // bottom 40 px above the window's: y = 800 - 40 - 150 = 610.
    EXPECT_EQ (single->getBounds(), juce::Rectangle<int> (600 - 100, 800 - 40 - 150, 200, 150));
    EXPECT_TRUE (single->isCurrentlyModal (false));
    pumpUntilPainted (scene.window);
    scene.click (single);
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (scene.find<SxSingleWizardController>(), nullptr);

    new SxSingleWizardController (picture, "tip", false, false, 40, false);
    EXPECT_EQ (scene.find<SxSingleWizardController>(), nullptr);
    // Forced to show, and with 0 and true as the last arguments it sits in the window's centre:
    // (600 - 100, 400 - 75) = (500, 325).
    new SxSingleWizardController (picture, "tip", true, false, 0, true);
    single = scene.find<SxSingleWizardController>();
    ASSERT_NE (single, nullptr);
    EXPECT_EQ (single->getBounds(), juce::Rectangle<int> (500, 325, 200, 150));
    // A click outside the picture closes it as well.
    scene.clickAt ({ 5, 5 });
    ASSERT_TRUE (pumpPostedMessages());
    EXPECT_EQ (scene.find<SxSingleWizardController>(), nullptr);

    int shown = 0;
    scene.whileShown ([&]
    {
        // The backdrop covers the whole window and draws the picture in the middle.
        auto* backdrop = scene.find<SxWizardController>();
        ASSERT_NE (backdrop, nullptr);
        ++shown;
        EXPECT_EQ (backdrop->getBounds(), scene.window.getLocalBounds());
        const auto snapshot = backdrop->createComponentSnapshot (backdrop->getLocalBounds());
        EXPECT_EQ (snapshot.getPixelAt (600, 400).getRed(), juce::Colours::teal.getRed());
        // x = 490 lies left of the teal picture drawn around the centre, so it shows the backdrop
        // instead.
        EXPECT_NE (snapshot.getPixelAt (600 - 110, 400).getGreen(), juce::Colours::teal.getGreen());
        scene.clickAt ({ 20, 20 });
    });
    new SxWizardController (picture, "backdrop", false);
    // Same name a second time: it is not shown, so shown stays 1.
    new SxWizardController (picture, "backdrop", false);
    EXPECT_EQ (shown, 1);
}
