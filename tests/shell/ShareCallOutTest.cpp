/*
 * Drives the product window's share list end to end. A fixture redirects HOME, fills a private
 * application folder with shell-script loggers, builds and shows the component, and waits for the
 * send-to search before any test runs. Tests open a generated photograph, click the save button to
 * show the list, click rows by item id, then pump messages until a logger's file or a recorded
 * error appears. ShareComponent overrides the save, error, question and chooser hooks, so tests
 * count calls and pick answers instead of showing dialogs. Each logger writes the argument count
 * and then each argument on its own line, so tests can check that paths and links arrive as one
 * argument and that none of their shell text runs.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "core/images/SxImage.h"
#include "core/images/formats/SxImageFormats.h"
#include "services/SxProShareController.h"
#include "shell/GenericAppComponentLayers.h"
#include "shell/OstrelleAppComponent.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxUiImages.h"

#include <sys/stat.h>

namespace
{
    /** The product component with the save counted and errors recorded instead of shown. */
    struct ShareComponent  : OstrelleAppComponent
    {
        // A small working image: the real styles are slow under the sanitizers.
        juce::Rectangle<int> getPreviewBounds() const override   { return { 0, 0, 240, 240 }; }

        // Records, at the moment of saving, whether the list was already closed and nothing was
        // modal, so a test can check that the close happens before the save.
        void saveImage() override
        {
            ++saves;
            callOutGoneBeforeSave = getShareCallOut() == nullptr && juce::Component::getNumCurrentlyModalComponents() == 0;
        }

        // Errors are collected rather than shown, so a test can poll for a failure without an
        // alert blocking the message loop.
        void reportDocumentError (const juce::String& title, const juce::String& message) override
        {
            errors.add (title + ": " + message);
        }

        juce::String getSocialPageURL() const override           { return socialPage; }

        bool asksAboutUnsavedChanges() const override            { return asks; }
        // Counts each question and returns the answer the test chose; the tests treat 0 as cancel,
        // 1 as yes and 2 as no.
        int askToSaveChanges() override                         { ++questions; return answer; }
        // Until a test sets projectTarget this returns a default File, and the edited-document
        // test relies on that to get a project save that does not happen.
        juce::File chooseProjectSaveFile (const juce::File&) override  { return projectTarget; }
        bool hasProjects() const override                       { return projects; }
        // Counted instead of opening a file chooser, so the popover test can see that its first
        // row reached this hook.
        void openImageWithChooser() override                    { ++imageChoosers; }

        // Both are off by default: the window never asks about unsaved changes and offers no
        // project items until a test turns them on.
        bool asks = false, projects = false;
        int answer = 2, questions = 0, imageChoosers = 0;
        juce::File projectTarget;

        int saves = 0;
        bool callOutGoneBeforeSave = false;
        juce::StringArray errors;
        // Read by getSocialPageURL, so a test can swap in a link with shell syntax before clicking
        // item 8.
        juce::String socialPage { "https://www.quorvant.com/follow-us.html" };
    };

    /** A script that writes how many arguments it got and each one on a line. */
    juce::File writeLogger (const juce::File& program, const juce::File& log)
    {
        // The parent is created first because the nested logger lives in a subfolder that does not
        // exist yet.
        program.getParentDirectory().createDirectory();
        // The script writes to a .tmp file and renames it over the log, so the log appears only
        // once it is complete and a poll on its existence never reads half of it.
        program.replaceWithText ("#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                                 + log.getFullPathName() + ".tmp\"\nmv \"" + log.getFullPathName() + ".tmp\" \""
                                 + log.getFullPathName() + "\"\n", false, false, "\n");
        ::chmod (program.getFullPathName().toRawUTF8(), 0755);
        return program;
    }

    juce::StringArray readLog (const juce::File& log)
    {
        // One line per value: the last newline ends the last value.
        auto text = log.loadFileAsString();

        // Trimming the final newline leaves just the count line plus one line per argument, e.g.
        // "1\n/path\n" reads as two lines.
        if (text.endsWithChar ('\n'))
            text = text.dropLastCharacters (1);

        juce::StringArray lines;
        lines.addLines (text);
        return lines;
    }

    // Builds the whole window once per test; the bool chooses whether the send-to folder holds the
    // logging Viewer or points at an empty folder.
    struct ShareFixture  : ::testing::Test
    {
        explicit ShareFixture (bool withApplications)
        {
            SxUiImages::useResourceStore();
            component.initialise();

            // The test's own application folder: a logging "Viewer", a plain file and an
            // application one folder down, which the search must not reach.
            writeLogger (apps.getChildFile ("Viewer"), viewerLog);
            apps.getChildFile ("notes.txt").replaceWithText ("not a program");
            writeLogger (apps.getChildFile ("Sub").getChildFile ("Nested"), home.temp.getFolder().getChildFile ("nested.log"));
            // The send-to folder is written before buildUI and initialiseComplete, ahead of the
            // search the constructor waits on below.
            component.getUserSettings()->setValue ("sendToApplicationsFolder",
                                                   withApplications ? apps.getFullPathName()
                                                                    : home.temp.getFolder().getChildFile ("Empty").getFullPathName());

            component.buildUI();
            window.addAndMakeVisible (component);
            component.setBounds (window.getLocalBounds());
            component.initialiseComplete();
            // Waits up to 5 s for the send-to controller to exist and the initialise-complete
            // timer to stop, then up to 10 s for its search, so every test starts with the found
            // list settled.
            pumpMessagesUntil ([this] { return component.getSendToAppController() != nullptr
                                                && ! component.isTimerRunning (GenericAppComponent::initialiseCompleteTimer); }, 5000);
            EXPECT_TRUE (component.getSendToAppController()->waitForSearch (10000));
        }

        ~ShareFixture() override
        {
            // The component is detached from the window explicitly, and PATH is restored because
            // fakeXdgOpen puts a folder in front of it.
            window.removeChildComponent (&component);
            ::setenv ("PATH", savedPath.toRawUTF8(), 1);
        }

        // Writes a 400 by 300 photograph under the temp home, passing dpi to the writer, then
        // opens it and waits until rendering stops and the controls are enabled again.
        void openPhotograph (const juce::String& name, int dpi = 0)
        {
            photograph = document_test::writePhotograph (home.temp.getFolder().getChildFile (name), 400, 300, 1, dpi);
            ASSERT_TRUE (component.getDocuments().open (photograph, false));
            ASSERT_TRUE (pumpMessagesUntil ([this] { return ! component.isRenderRunning() && component.areControlsEnabled(); }));
        }

        // The mouse driver clicks in window coordinates, so the component's own bounds are mapped
        // into the window before the centre is taken.
        juce::Point<int> centreIn (juce::Component* c)
        {
            return window.getLocalArea (c, c->getLocalBounds()).getCentre();
        }

        void clickSave()
        {
            mouse.click (centreIn (component.findChildWithID ("savePhotoButton")));
            // Pumped so the list built by the click is showing when the helper returns.
            pumpPendingMessages();
        }

        // Gives the ids of the list's items in display order, so whole lists can be compared.
        std::vector<int> shownIds()
        {
            std::vector<int> ids;

            for (auto* item : component.getShareController()->getItems())
                ids.push_back (item->id);

            return ids;
        }

        // Section titles are the Labels directly inside the list's inner component, in child
        // order; a list with no inner component gives an empty array.
        juce::StringArray sectionTitles()
        {
            juce::StringArray titles;

            if (auto* inside = component.getShareController()->getInside())
                for (auto* child : inside->getChildren())
                    if (auto* label = dynamic_cast<juce::Label*> (child))
                        titles.add (label->getText());

            return titles;
        }

        void clickItem (int id)
        {
            auto* button = component.getShareController()->findItemButton (id);
            // The id is streamed into the failure message, so a missing row is named.
            ASSERT_NE (button, nullptr) << id;
            mouse.click (centreIn (button));
        }

        // Puts a logging xdg-open in a bin folder placed first on PATH, so a launcher found by
        // PATH lookup runs the logger; returns the log it writes.
        juce::File fakeXdgOpen()
        {
            const auto bin = home.temp.getFolder().getChildFile ("bin");
            const auto log = home.temp.getFolder().getChildFile ("xdg-open.log");
            writeLogger (bin.getChildFile ("xdg-open"), log);
            ::setenv ("PATH", (bin.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
            return log;
        }

        // Declared first, so HOME already points at the temp folder when the component below is
        // constructed.
        TemporaryHome home;
        juce::File apps { home.temp.getFolder().getChildFile ("Applications") };
        juce::File viewerLog { home.temp.getFolder().getChildFile ("viewer.log") };
        // Saved and sent images are expected in this folder under the temp home.
        juce::File pictures { home.temp.getFolder().getChildFile ("Pictures").getChildFile ("Quorvant") };
        // Captured at construction, before any test changes PATH, so the destructor can restore
        // it.
        juce::String savedPath { ::getenv ("PATH") };
        juce::File photograph;
        DesktopWindow window { 1024, 700 };
        ShareComponent component;
        MouseDriver mouse { window };
    };

    struct ShareCallOutTest  : ShareFixture
    {
        ShareCallOutTest() : ShareFixture (true) {}
    };

    /** The same window with no application of the maker's installed. */
    struct ShareCallOutWithoutAppsTest  : ShareFixture
    {
        ShareCallOutWithoutAppsTest() : ShareFixture (false) {}
    };
}

//==============================================================================
TEST_F (ShareCallOutTest, TooltipsOfTheTopBar)
{
    // Each id is looked up from the component root and must be a SettableTooltipClient with
    // exactly this text.
    component.setTooltips();

    const struct { const char* id; const char* tooltip; } cases[] = {
        { "getPhotoButton", "Load a photo or project" },
        { "savePhotoButton", "Save your image or project" },
        { "zoomInButton", "Zoom in to examine small details : keyboard (+)" },
        { "panTool", "Move your image within the app (spacebar)" },
        { "infoButton", "Opens up the Product Tips dialog" },
        { "leftArrowButton", "Click to hide/show layers and settings" },
    };

    for (auto& c : cases)
    {
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (component.findChildWithID (c.id));
        ASSERT_NE (client, nullptr) << c.id;
        EXPECT_EQ (client->getTooltip(), c.tooltip) << c.id;
    }
}

TEST_F (ShareCallOutTest, TheSaveButtonOpensTheListWithTheApplicationsFound)
{
    openPhotograph ("Portrait.jpg");
    clickSave();

    ASSERT_NE (component.getShareCallOut(), nullptr);
    // Ids 0, 2, 8, 9 and 10 are the fixed rows and 100 is the one application found, since
    // notes.txt is not a program and Nested lies one folder down.
    EXPECT_EQ (shownIds(), (std::vector<int> { 0, 2, 8, 9, 10, 100 }));
    EXPECT_EQ (sectionTitles(), juce::StringArray ({ "Save", "Social", "Send To..." }));
    EXPECT_EQ (component.getShareController()->getItems().back()->name, "Viewer");

    // One more section (15 + 10 + 5) and one more row (45).
    EXPECT_EQ (component.getShareController()->getWidth(), 280);
    // Worked: the 278 of the list without applications plus 30 for the section and 45 for the row
    // gives 353, at the same 280 width.
    EXPECT_EQ (component.getShareController()->getHeight(), 353);
    // The controls stay disabled while the list is up.
    EXPECT_FALSE (component.areControlsEnabled());

    // A second open while it shows adds nothing.
    component.showShareCallOut (component.findChildWithID ("savePhotoButton"));
    EXPECT_EQ (shownIds().size(), 6u);

    // "Save" closes the list first, then saves.
    clickItem (0);
    // The save runs on a later message, so messages are pumped before counting.
    pumpPendingMessages();
    EXPECT_EQ (component.saves, 1);
    EXPECT_TRUE (component.callOutGoneBeforeSave);
    EXPECT_EQ (component.getShareCallOut(), nullptr);
    // Closing also discards the built list, so the next open starts from nothing.
    EXPECT_FALSE (component.getShareController()->isBuilt());
}

TEST_F (ShareCallOutTest, SendingWritesTheNextFreeNameAtFullSizeAndStartsTheApplicationWithItAlone)
{
    // A 300 dpi photograph shows that the resolution survives into the sent file.
    openPhotograph ("Portrait.jpg", 300);
    ASSERT_FLOAT_EQ (component.getDocumentResolutionX(), 300.0f);
    // With Portrait.png and Portrait(1).png taken, the send must pick Portrait(2).png and leave
    // both existing files unchanged.
    pictures.createDirectory();
    pictures.getChildFile ("Portrait.png").replaceWithText ("taken");
    pictures.getChildFile ("Portrait(1).png").replaceWithText ("taken too");

    clickSave();
    clickItem (100);
    // The logger renames its log into place, so existence means the whole argument list is
    // written; the 60 s bound leaves room for the full-size encode.
    ASSERT_TRUE (pumpMessagesUntil ([this] { return viewerLog.existsAsFile(); }, 60000));

    const auto sent = pictures.getChildFile ("Portrait(2).png");
    const auto lines = readLog (viewerLog);
    // Two lines: the argument count "1" and the single path.
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], sent.getFullPathName());
    EXPECT_EQ (pictures.getChildFile ("Portrait.png").loadFileAsString(), "taken");
    EXPECT_EQ (pictures.getChildFile ("Portrait(1).png").loadFileAsString(), "taken too");

    juce::FileInputStream in (sent);
    SxPngImageFormat png;
    auto image = png.decodeImage (in);
    ASSERT_TRUE (image.isValid());
    // 400 by 300 is the photograph's own size, not the 240 square preview the component reports.
    EXPECT_EQ (image.getWidth(), 400);
    EXPECT_EQ (image.getHeight(), 300);
    // The resolution is read back from the PNG's properties with half a dot of slack.
    EXPECT_NEAR ((double) image.getProperties()->getWithDefault ("resX", 0.0), 300.0, 0.5);
    EXPECT_NEAR ((double) image.getProperties()->getWithDefault ("resY", 0.0), 300.0, 0.5);

    // Nothing of the send holds the interface: no overlay, no modal state, no error.
    EXPECT_TRUE (component.errors.isEmpty()) << component.errors.joinIntoString ("\n");
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE (component.areControlsEnabled());
    EXPECT_EQ (component.getActivityOverlay(), nullptr);
    // The absence of nested.log shows that the application one folder down was never started.
    EXPECT_FALSE (home.temp.getFolder().getChildFile ("nested.log").exists());
}

TEST_F (ShareCallOutTest, AHostilePhotographNameReachesTheApplicationAsOneArgumentAndRunsNothing)
{
    const auto savedCwd = juce::File::getCurrentWorkingDirectory();
    // The working folder moves into the temp home, so any "touch pwn" run relative to it would
    // leave a file where the check below looks.
    home.temp.getFolder().setAsCurrentWorkingDirectory();

    openPhotograph ("a b\" ; touch pwn ; \".jpg");
    clickSave();
    clickItem (100);
    const bool logged = pumpMessagesUntil ([this] { return viewerLog.existsAsFile(); }, 60000);
    // Restored before the assertion, so a failed wait cannot leave the process in the temp folder.
    savedCwd.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (logged);

    const auto lines = readLog (viewerLog);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    // The quotes, semicolons and spaces of the name stay in the sent path, with only the extension
    // changed to .png, and reach the logger as one argument.
    EXPECT_EQ (lines[1], pictures.getChildFile ("a b\" ; touch pwn ; \".png").getFullPathName());
    EXPECT_TRUE (juce::File (lines[1]).existsAsFile());

    // A short wait lets any stray command finish before the recursive search for a file named pwn.
    juce::Thread::sleep (200);
    EXPECT_TRUE (home.temp.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true, "pwn").isEmpty());
}

TEST_F (ShareCallOutTest, MailAndWebLinksGoToTheLauncherAsOneLiteralArgument)
{
    const auto log = fakeXdgOpen();
    openPhotograph ("Portrait.jpg");

    clickSave();
    // Item 10 is the support row; its mailto link has the operating system name's spaces encoded
    // as %20 and must equal getSupportMailLink.
    clickItem (10);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.existsAsFile(); }, 10000));

    auto lines = readLog (log);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], "mailto:support@quorvant.com?Subject=Request%20For%20Service%20:%20Ostrelle%20%20Platform%20:%20"
                         + juce::SystemStats::getOperatingSystemName().replace (" ", "%20") + "%20&Body=%20");
    EXPECT_EQ (lines[1], component.getSupportMailLink());

    // A link with shell syntax in it is handed over as it is, and nothing runs it.
    log.deleteFile();
    // The log was deleted just above, so the wait below sees only the second launch; the working
    // folder moves into the temp home so any stray command would leave pwn where the search looks.
    const auto savedCwd = juce::File::getCurrentWorkingDirectory();
    home.temp.getFolder().setAsCurrentWorkingDirectory();
    // Picked up by getSocialPageURL, so clicking item 8 launches a link that holds command
    // substitution and backticks.
    component.socialPage = "https://www.quorvant.com/follow?$(touch pwn)&`touch pwn`";
    clickSave();
    clickItem (8);
    const bool logged = pumpMessagesUntil ([&] { return log.existsAsFile(); }, 10000);
    savedCwd.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (logged);

    lines = readLog (log);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    // The link arrives unchanged as one argument.
    EXPECT_EQ (lines[1], component.socialPage);
    juce::Thread::sleep (200);
    EXPECT_TRUE (home.temp.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true, "pwn").isEmpty());
}

TEST_F (ShareCallOutTest, ASendThatCannotStartTheApplicationSaysSo)
{
    openPhotograph ("Portrait.jpg");
    // The Viewer is removed after the search listed it, so row 100 is still offered but its launch
    // fails.
    apps.getChildFile ("Viewer").deleteFile();

    clickSave();
    clickItem (100);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return ! component.errors.isEmpty(); }, 60000));
    // The failure comes back through reportDocumentError, and the image was still written under
    // its first free name.
    EXPECT_TRUE (component.errors[0].contains ("could not be started")) << component.errors[0];
    EXPECT_TRUE (pictures.getChildFile ("Portrait.png").existsAsFile());
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_TRUE (component.areControlsEnabled());
}

TEST_F (ShareCallOutWithoutAppsTest, FiveItemsIn280By278AndEscapeThenReopenRebuildsWithoutDuplicates)
{
    // The fixture pointed the send-to folder at an empty folder, so nothing is found and no Send
    // To section appears.
    EXPECT_TRUE (component.getSendToAppController()->getFound().empty());
    openPhotograph ("Portrait.jpg");

    // Two rounds show that closing with Escape and reopening rebuilds the same five rows once, not
    // twice.
    for (int round = 0; round < 2; ++round)
    {
        clickSave();
        ASSERT_NE (component.getShareCallOut(), nullptr) << round;
        EXPECT_EQ (shownIds(), (std::vector<int> { 0, 2, 8, 9, 10 })) << round;
        EXPECT_EQ (sectionTitles(), juce::StringArray ({ "Save", "Social" })) << round;
        EXPECT_EQ (component.getShareController()->getWidth(), 280);
        EXPECT_EQ (component.getShareController()->getHeight(), 278);
        // The content bottom equals the height, so the five rows fill the list with no spare
        // space.
        EXPECT_EQ (component.getShareController()->getContentBottom(), 278);

        const juce::StringArray names ({ "Save", "Save Preset", "Follow Us", "Newsletter Signup", "Email Support" });

        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ (component.getShareController()->getItems()[i]->name, names[(int) i]);

        // Escape reaches the list, which has the keyboard focus.
        component.getShareController()->grabKeyboardFocus();
        // The key goes through the window's peer, so it reaches the component that holds focus,
        // here the list.
        window.peer().handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        pumpPendingMessages();

        EXPECT_EQ (component.getShareCallOut(), nullptr) << round;
        EXPECT_FALSE (component.getShareController()->isBuilt());
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_TRUE (component.areControlsEnabled());
    }

    // A click outside closes it as well, and the next open builds the list once more.
    clickSave();
    // A window point away from the list closes it like Escape does.
    mouse.click ({ 500, 400 });
    pumpPendingMessages();
    EXPECT_EQ (component.getShareCallOut(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    clickSave();
    EXPECT_EQ (shownIds(), (std::vector<int> { 0, 2, 8, 9, 10 }));

    // A click on a row's icon is the row's click: icon and text take no clicks.
    auto* save = component.getShareController()->findItemButton (0);
    ASSERT_NE (save, nullptr);
    // The rectangle at 5,2 sized 28 by 28 in the button's coordinates is the icon area; its
    // centre, 19,16, is mapped into the window and clicked.
    mouse.click (window.getLocalArea (save, juce::Rectangle<int> (5, 2, 28, 28)).getCentre());
    pumpPendingMessages();
    EXPECT_EQ (component.saves, 1);
    EXPECT_EQ (component.getShareCallOut(), nullptr);
}

TEST_F (ShareCallOutWithoutAppsTest, OpeningOverAnEditedDocumentAsksOnlyWhenTheProductWantsIt)
{
    openPhotograph ("Portrait.jpg");
    const auto second = document_test::writePhotograph (home.temp.getFolder().getChildFile ("Second.jpg"), 300, 200);
    // Each open below that should meet the question first sets freshProject false again.
    component.getUserSettings()->setValue ("freshProject", false);

    // This product never asks.
    component.openImage (second, false);
    // The product does not ask, so the open goes ahead and questions stays 0.
    pumpMessagesUntil ([this] { return ! component.isRenderRunning(); });
    EXPECT_EQ (component.questions, 0);
    EXPECT_EQ (component.getCurrentFile(), second);

    // One that asks: cancel keeps the document; yes with a cancelled project save keeps it too.
    component.asks = true;
    component.getUserSettings()->setValue ("freshProject", false);
    component.answer = 0;
    // Answer 0 cancels, so no open starts and the check needs no pumping.
    component.openImage (photograph, false);
    EXPECT_EQ (component.getCurrentFile(), second);

    component.answer = 1;
    // Answer 1 asks for a project file, but projectTarget is still a default File, so no project
    // is written and the second photograph stays open.
    component.openImage (photograph, false);
    // Two questions so far, one for each asking open above.
    EXPECT_EQ (component.questions, 2);
    EXPECT_EQ (component.getCurrentFile(), second);

    // Yes with the project written opens the photograph afterwards.
    component.projectTarget = home.temp.getFolder().getChildFile ("edits.vzp");
    // With a target set, the project is written there and the photograph opens afterwards.
    component.openImage (photograph, false);
    pumpMessagesUntil ([this] { return ! component.isRenderRunning(); });
    EXPECT_TRUE (component.projectTarget.existsAsFile());
    EXPECT_EQ (component.getCurrentFile(), photograph);

    // No: opens at once.
    component.getUserSettings()->setValue ("freshProject", false);
    // Answer 2 skips the save and opens straight away.
    component.answer = 2;
    component.openImage (second, false);
    pumpMessagesUntil ([this] { return ! component.isRenderRunning(); });
    EXPECT_EQ (component.getCurrentFile(), second);
}

TEST_F (ShareCallOutWithoutAppsTest, AProductWithProjectsOffersTheOpenPopoverAndTheProjectSaveItem)
{
    component.projects = true;
    openPhotograph ("Portrait.jpg");

    // With projects on, the open button shows a modal popover instead of calling the chooser hook.
    mouse.click (centreIn (component.findChildWithID ("getPhotoButton")));
    pumpPendingMessages();
    EXPECT_EQ (component.imageChoosers, 0);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);

    // The popover's first row is "Open Image".
    auto* box = dynamic_cast<SxCallOutBox*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    juce::Button* first = nullptr;

    // A std::function lets the lambda call itself, walking every descendant depth first and
    // keeping the first Button named "0".
    std::function<void (juce::Component*)> find = [&] (juce::Component* c)
    {
        for (auto* child : c->getChildren())
        {
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && first == nullptr && b->getName() == "0")
                first = b;

            find (child);
        }
    };
    find (box);
    ASSERT_NE (first, nullptr);
    mouse.click (centreIn (first));
    pumpPendingMessages();
    // The row click reaches openImageWithChooser and the popover closes.
    EXPECT_EQ (component.imageChoosers, 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    clickSave();
    // Products with projects add item 1, Save Project, between Save and Save Preset.
    EXPECT_EQ (shownIds(), (std::vector<int> { 0, 1, 2, 8, 9, 10 }));
    EXPECT_EQ (component.getShareController()->getItems()[1]->name, "Save Project");
    // Closed and pumped so no list is left over when the fixture is torn down.
    component.closeShareDialog();
    pumpPendingMessages();
}
