/*
 * Drives the real main window through every way of leaving a photograph with unsaved edits, and
 * checks the question, its three answers and what follows; it also covers refused drops, the
 * restored window size and the file choosers' filter tables. RecordingApp counts quit requests
 * instead of ending the process. LeavingComponent sends saves to a per-case file instead of a
 * chooser, so each case can be checked afterwards. Started builds the window, waits for start-up
 * to settle, and offers helpers to open a photograph with an edit, press keys and wait for
 * renders. Scripted chooser answers are installed with setAnswerForTesting before a test and
 * cleared at its end.
 */
#include "ShellTestSupport.h"
#include "document/DocumentTestSupport.h"

#include "shell/WindowCommands.h"
#include "shell/ProjectFlows.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"
#include "shell/GenericApplication.h"
#include "shell/OstrelleAppComponent.h"
#include "shell/SxFileChoosers.h"
#include "document/SxSettingsStore.h"
#include "shell/SxWindowSizeRule.h"
#include "shell/DocumentView.h"
#include "platform/SxSpecialFolders.h"
#include "toolkit/base/SxUiImages.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace
{
    // The main component with saves redirected: a test sets saveTarget to decide where Save
    // writes, and Started reaches this object through a cast.
    struct LeavingComponent  : OstrelleAppComponent
    {
        /** The target when one is set, else the window's own chooser. */
        juce::File chooseSaveFile (const juce::File& start) override
        {
            return saveTarget != juce::File() ? saveTarget : OstrelleAppComponent::chooseSaveFile (start);
        }

        // Set per case in the first test, so each Save answer writes a distinct file whose
        // existence the test then checks.
        juce::File saveTarget;
    };

    /** The application with its quit recorded instead of ending the test's loop. */
    struct RecordingApp  : OstrelleApp
    {
        GenericAppComponent* createMainComponent() override     { return new LeavingComponent(); }
        // Counting instead of quitting keeps the test's message loop alive, so several quits can
        // be observed in one process.
        void quitNow() override                                 { ++quits; }
        int quits = 0;
    };

    // The seven routes out of a document: the first four end the application, and the last three
    // replace the photograph with another file.
    enum class Way { closeButton, ctrlQ, fileQuit, systemQuit, ctrlO, drop, handOver };

    // Chooses the expected outcome: a quit route must raise app.quits, and any other route must
    // load the second file.
    bool isQuit (Way w)     { return w == Way::closeButton || w == Way::ctrlQ || w == Way::fileQuit || w == Way::systemQuit; }

    const char* nameOf (Way w)
    {
        switch (w)
        {
            case Way::closeButton:  return "close button";
            case Way::ctrlQ:        return "Ctrl+Q";
            case Way::fileQuit:     return "File > Quit";
            case Way::systemQuit:   return "systemRequestedQuit";
            case Way::ctrlO:        return "Ctrl+O and choose";
            case Way::drop:         return "drop";
            case Way::handOver:     return "second start";
        }

        // Reached only for a value outside the enumerators, since the switch covers all seven.
        return "";
    }

    /** Started the way the application starts it: the real main window. */
    struct Started
    {
        Started()
        {
            tolerateXErrors();
            SxUiImages::useResourceStore();
            window = std::make_unique<QuorMainWindow>();
            // The cast yields null unless the instance is a LeavingComponent; every test here
            // constructs a RecordingApp, whose createMainComponent makes one, before Started.
            component = dynamic_cast<LeavingComponent*> (GenericAppComponent::getInstance());
            component->initialiseComplete();
            // Waits up to 5000 ms until both start-up timers have stopped and the effect panel no
            // longer slides, so the key presses and drops that follow meet a finished layout.
            pumpMessagesUntil ([this]
            {
                return ! component->isTimerRunning (GenericAppComponent::initialiseCompleteTimer)
                         && ! component->isTimerRunning (GenericAppComponent::showEffectPanelTimer)
                         && ! component->getWindowLayout().isEffectPanelSliding();
            }, 5000);
        }

        ~Started()
        {
            // The window is destroyed first and its pending messages are then handled, so messages
            // posted while it closes are dealt with here rather than during the next case.
            window.reset();
            pumpPendingMessages();
        }

        bool settled()
        {
            // Returns false if a render is still running or the controls are still disabled after
            // 60 seconds; callers that ignore the result simply wait that long.
            return pumpMessagesUntil ([this] { return ! component->isRenderRunning() && component->areControlsEnabled(); }, 60000);
        }

        /** Opens the photograph and changes its style: true once that is an unsaved edit. */
        bool openWithAnEdit (const juce::File& photo)
        {
            // Each step can fail: a failed open, a render that does not settle, or a style change
            // that leaves nothing unsaved all give false, and the callers assert on the result.
            if (! component->getDocuments().open (photo, false) || ! settled())
                return false;

            component->selectEffect (1, true);
            return settled() && component->getDocuments().hasUnsavedChanges();
        }

        void press (int keyCode, int modifiers)
        {
            // The peer delivers the key to the focused component, so the component takes focus
            // first in order to receive the shortcut.
            component->grabKeyboardFocus();
            window->getPeer()->handleKeyPress (juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), 0));
        }

        std::unique_ptr<QuorMainWindow> window;
        LeavingComponent* component = nullptr;
    };

    void drop (juce::ComponentPeer& peer, juce::Component& over, const juce::File& file)
    {
        juce::ComponentPeer::DragInfo info;
        info.files.add (file.getFullPathName());
        // The drop point is the centre of the target component, converted into the coordinates of
        // the peer's top-level component, which is what DragInfo positions use.
        info.position = peer.getComponent().getLocalPoint (&over, over.getLocalBounds().getCentre());
        // A move before the drop mirrors the sequence the desktop delivers.
        peer.handleDragMove (info);
        peer.handleDragDrop (info);
    }
}

//==============================================================================
TEST (LeavingTheDocument, EveryWayOutAsksAndCancelKeepsDiscardGoesOnSaveSavesThenGoesOn)
{
    TemporaryHome home;
    RecordingApp app;
    const auto folder = home.temp.getFolder();
    const auto first = document_test::writePhotograph (folder.getChildFile ("first.jpg"), 200, 150);
    const auto second = document_test::writePhotograph (folder.getChildFile ("second.jpg"), 120, 90);
    // Every chooser request answers with the second photograph, so Ctrl+O picks it; saves bypass
    // the chooser through saveTarget.
    SxFileChoosers::setAnswerForTesting ([second] (const SxFileChoosers::Request&) { return second; });

    // Seven ways times three answers gives 21 cases, each with a fresh Started window.
    const Way ways[] = { Way::closeButton, Way::ctrlQ, Way::fileQuit, Way::systemQuit, Way::ctrlO, Way::drop, Way::handOver };
    int row = 0;

    for (auto way : ways)
    {
        for (auto answer : { "Cancel", "Discard", "Save" })
        {
            SCOPED_TRACE (juce::String (nameOf (way)) + " / " + answer);
            Started s;
            auto& c = *s.component;
            ASSERT_TRUE (s.openWithAnEdit (first));

            // row counts across all cases: closeButton takes 0 to 2, so Ctrl+Q / Save is row 5 and
            // writes saved5.png. A distinct name per case means the existence check below cannot
            // see an earlier case's file.
            c.saveTarget = folder.getChildFile ("saved" + juce::String (row++) + ".png");
            // Quits accumulate across cases on the one RecordingApp, so each case compares against
            // its own starting count.
            const int quitsBefore = app.quits;

            switch (way)
            {
                case Way::closeButton:  s.window->closeButtonPressed(); break;
                case Way::ctrlQ:        s.press ('q', juce::ModifierKeys::commandModifier); break;
                case Way::fileQuit:
                {
                    bool found = false;
                    // Index 0 is taken as the File menu. Every item titled Quit is invoked through
                    // the command manager, and found records whether the last such call succeeded.
                    const auto fileMenu = c.getMenuForIndex (0, {});

                    for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
                        if (it.getItem().text == "Quit")
                            found = c.getCommandManager().invokeDirectly (it.getItem().itemID, false);

                    ASSERT_TRUE (found) << "the File menu has a Quit item";
                    break;
                }
                case Way::systemQuit:   app.systemRequestedQuit(); break;
                case Way::ctrlO:        s.press ('o', juce::ModifierKeys::commandModifier); break;
                case Way::drop:         drop (*s.window->getPeer(), c, second); break;
                // quoted() wraps the path in double quotes, the form in which a command line
                // passes it on.
                case Way::handOver:     app.anotherInstanceStarted (second.getFullPathName().quoted()); break;
            }

            // The question must appear as a modal AlertWindow within 5 seconds; a route that acts
            // without asking fails here.
            ASSERT_TRUE (pumpMessagesUntil ([] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; }, 5000))
                << "asked";
            EXPECT_EQ (app.quits, quitsBefore) << "nothing goes before the answer";
            EXPECT_EQ (c.getCurrentFile(), first);
            ASSERT_TRUE (answerAlert (answer));
            // Discard and Save both let the leaving continue; only Cancel stops it.
            const bool goesOn = juce::String (answer) != "Cancel";

            // The answer arrives through the message loop; Cancel is waited for by the
            // quiet that follows it.
            pumpMessagesUntil ([&]
            {
                // For Cancel the condition starts with a false goesOn and never holds, so the full
                // 500 ms always passes. For the other answers the wait ends once the question is
                // gone and the quit or the second file has arrived, within 30 s.
                return goesOn && juce::Component::getCurrentlyModalComponent() == nullptr
                         && (isQuit (way) ? app.quits > quitsBefore : c.getCurrentFile() == second);
            }, goesOn ? 30000 : 500);
            // Lets any render started by loading the second file finish before the checks and the
            // window's teardown.
            s.settled();

            // For File > Quit / Save this expects one more quit, the first photograph still
            // current, and that row's PNG on disk. For drop / Discard it expects no quit, the
            // second photograph current, and no saved file.
            EXPECT_EQ (app.quits, quitsBefore + (goesOn && isQuit (way) ? 1 : 0));
            EXPECT_EQ (c.getCurrentFile(), goesOn && ! isQuit (way) ? second : first);
            EXPECT_EQ (c.saveTarget.existsAsFile(), juce::String (answer) == "Save");

            if (! goesOn)
            {
                EXPECT_TRUE (c.getDocuments().hasUnsavedChanges()) << "Cancel keeps the edits";
            }
        }
    }

    // Restores the normal choosers so later tests do not get the scripted answer.
    SxFileChoosers::setAnswerForTesting ({});
}

TEST (LeavingTheDocument, AFileThatCannotBeOpenedIsSaidSoWithoutAskingAboutTheEdits)
{
    TemporaryHome home;
    RecordingApp app;
    const auto folder = home.temp.getFolder();
    const auto first = document_test::writePhotograph (folder.getChildFile ("first.jpg"), 200, 150);
    const auto broken = folder.getChildFile ("broken.jpg");
    // Plain text under a .jpg name, so the file exists but cannot be decoded.
    ASSERT_TRUE (broken.replaceWithText ("not a photograph, only words"));
    SxFileChoosers::setAnswerForTesting ([broken] (const SxFileChoosers::Request&) { return broken; });

    // Only the three routes that load a file are tried; the quit routes have nothing to fail on.
    for (auto way : { Way::ctrlO, Way::drop, Way::handOver })
    {
        SCOPED_TRACE (nameOf (way));
        Started s;
        auto& c = *s.component;
        ASSERT_TRUE (s.openWithAnEdit (first));

        switch (way)
        {
            case Way::ctrlO:        s.press ('o', juce::ModifierKeys::commandModifier); break;
            case Way::drop:         drop (*s.window->getPeer(), c, broken); break;
            // The remaining way in this loop is handOver.
            default:                app.anotherInstanceStarted (broken.getFullPathName().quoted()); break;
        }

        // The first thing the user sees is why the file cannot be opened.
        juce::AlertWindow* shown = nullptr;
        // shown is assigned on each poll and holds the modal window once one appears. The name
        // check then shows that the error came before any unsaved-edits question.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (shown = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }, 10000));
        EXPECT_EQ (shown->getName(), "Cannot Open Photograph");
        // The error text must name the file; it is printed on failure.
        EXPECT_TRUE (c.getDocuments().getLastError().contains ("broken.jpg")) << c.getDocuments().getLastError();
        ASSERT_TRUE (answerAlert ("OK"));
        pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 5000);
        // A predicate that never holds simply waits 200 ms, giving a late second question time to
        // appear before the check below.
        pumpMessagesUntil ([] { return false; }, 200);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing more is asked";

        EXPECT_EQ (c.getCurrentFile(), first);
        EXPECT_TRUE (c.getDocuments().hasUnsavedChanges()) << "the edits stay";
        // This test's RecordingApp is new and no route here quits, so the count stays at 0.
        EXPECT_EQ (app.quits, 0);
    }

    SxFileChoosers::setAnswerForTesting ({});
}

TEST (LeavingTheDocument, WithoutEditsNothingIsAskedAndASecondRequestWhileAskingIsDropped)
{
    TemporaryHome home;
    RecordingApp app;
    const auto first = document_test::writePhotograph (home.temp.getFolder().getChildFile ("first.jpg"), 200, 150);
    Started s;
    auto& c = *s.component;
    // Opened without any edit, so the document has nothing unsaved.
    ASSERT_TRUE (c.getDocuments().open (first, false));
    ASSERT_TRUE (s.settled());

    // Without edits the quit happens at once, inside this call: quits is 1 with no messages
    // pumped, and no window is modal.
    app.systemRequestedQuit();
    EXPECT_EQ (app.quits, 1);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // An effect change creates unsaved edits, so the next requests must ask.
    c.selectEffect (2, true);
    ASSERT_TRUE (s.settled());
    // Two requests in a row: the second arrives while the first one's question is pending and must
    // add neither a question nor a quit.
    app.systemRequestedQuit();
    app.systemRequestedQuit();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 5000));
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1) << "one question";

    // Handed a frame too small for it (seen once in about seven questions: 379 x 106
    // instead of 379 x 166), the question takes its laid-out size back, buttons in.
    auto* question = juce::Component::getCurrentlyModalComponent();
    const auto laidOut = question->getBounds();
    EXPECT_GE (laidOut.getHeight(), 150);

    // Three wrong frames: the short one that was seen, the laid-out width with a height of 60, and
    // a height of 166 at a width of 200. Each must grow back to at least the laid-out size.
    for (auto size : { juce::Point<int> (379, 106), juce::Point<int> (laidOut.getWidth(), 60), juce::Point<int> (200, 166) })
    {
        question->setSize (size.x, size.y);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return question->getWidth() >= laidOut.getWidth() && question->getHeight() >= laidOut.getHeight(); }, 5000))
            << size.toString();

        // Every button must lie wholly inside the restored bounds, which checks more than the
        // frame size alone.
        for (auto* child : question->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                EXPECT_TRUE (question->getLocalBounds().contains (button->getBounds())) << button->getButtonText();
            }
    }

    ASSERT_TRUE (answerAlert ("Discard"));
    // quits was already 1 from the first request, so 2 means exactly one quit followed Discard.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return app.quits == 2; }, 5000));
    pumpMessagesUntil ([] { return false; }, 200);
    EXPECT_EQ (app.quits, 2) << "the second request asked nothing and quits nothing";
}

namespace
{
    /** Runs in a process of its own: a window with unsaved edits and the stop signals
        handled as the application handles them. A signal asks; Cancel keeps the window
        and the next signal asks again; a signal while that question is open must end
        the process (with 128 + the signal). Any other ending is a failed step's number. */
    [[noreturn]] void stopSignalsWhileAsking (int signalNumber)
    {
        TemporaryHome home;
        RecordingApp app;
        const auto photo = document_test::writePhotograph (home.temp.getFolder().getChildFile ("photo.jpg"), 200, 150);
        Started s;
        const auto asking = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr; };

        // std::_Exit skips destructors and atexit handlers, so only the exit code reports the
        // step.
        if (! s.openWithAnEdit (photo))
            std::_Exit (2);

        // The handlers are installed only after the edit exists, so the first signal meets unsaved
        // changes and must ask rather than quit.
        GenericApplication::installQuitSignals();
        ::kill (::getpid(), signalNumber);

        if (! pumpMessagesUntil (asking, 10000))
            std::_Exit (3);

        answerAlert ("Cancel");

        // After Cancel the question must close and no quit may have been recorded.
        if (! pumpMessagesUntil ([&] { return ! asking(); }, 10000) || app.quits != 0)
            std::_Exit (4);

        ::kill (::getpid(), signalNumber);

        if (! pumpMessagesUntil (asking, 10000))
            std::_Exit (5);

        ::kill (::getpid(), signalNumber);
        // If the third signal did not end the process within 3 seconds, the exit code tells
        // whether the question was still open (6) or not (7); both differ from the expected 128 +
        // signal.
        pumpMessagesUntil ([] { return false; }, 3000);
        std::_Exit (asking() ? 6 : 7);
    }
}

TEST (LeavingTheDocument, ASecondStopSignalWhileTheQuestionIsOpenEndsTheProcess)
{
    // The process re-runs this test up to the statement (its window and threads are its own).
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // ExitedWithCode requires 128 + the signal number, for example 143 where SIGTERM is 15, and
    // stderr must match the regex, whose parentheses are escaped.
    EXPECT_EXIT (stopSignalsWhileAsking (SIGTERM), ::testing::ExitedWithCode (128 + SIGTERM), "Ostrelle: stopped \\(terminated\\)");
    EXPECT_EXIT (stopSignalsWhileAsking (SIGINT), ::testing::ExitedWithCode (128 + SIGINT), "Ostrelle: stopped \\(interrupted\\)");
}

TEST (Drops, AnUnsupportedDropIsRefusedAndLaterDropsStillOpen)
{
    TemporaryHome home;
    RecordingApp app;
    const auto folder = home.temp.getFolder();
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("not a photograph");
    const auto a = document_test::writePhotograph (folder.getChildFile ("a.jpg"), 160, 120);
    const auto b = document_test::writePhotograph (folder.getChildFile ("b.jpg"), 120, 160);
    Started s;
    auto& c = *s.component;

    // Through the window's peer, the way the desktop's drag-and-drop delivers them.
    drop (*s.window->getPeer(), c, text);
    // The refusal shows as a last error naming the file and as a modal window.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getDocuments().getLastError().contains ("notes.txt"); }, 5000));
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 5000));
    // The modal window is closed directly with result 0 instead of through a button; pending
    // messages are then handled so it is gone before the next drop.
    juce::Component::getCurrentlyModalComponent()->exitModalState (0);
    pumpPendingMessages();

    drop (*s.window->getPeer(), c, a);
    // A photograph dropped after the refusal must still open, and the next drop must replace it,
    // showing that the refusal left drops working.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getCurrentFile() == a; }, 10000));
    ASSERT_TRUE (s.settled());

    drop (*s.window->getPeer(), c, b);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getCurrentFile() == b; }, 10000));
    s.settled();
}

// The first window of its process: the window keeps its place only once start-up is
// complete, so an earlier window in the same process would write over the seeded state.
TEST (WindowGeometry, ASizeSavedBelowTheMinimumComesBackAtItAndAFittedPhotographStaysFitted)
{
    TemporaryHome home;
    RecordingApp app;
    {
        // The settings are written and saved in an inner scope, so the store is released before
        // the window starts and reads them.
        SxSettingsStore store (SxSpecialFolders::settingsFile ("Ostrelle"));
        store.getUserSettings().setValue ("windowSavedState", "40 40 1022 576");
        ASSERT_TRUE (store.save());
    }

    Started s;
    // The window must come up at least at the minimum size, whatever the saved state held.
    EXPECT_GE (s.window->getWidth(), SxWindowSizeRule::minimumWidth);
    EXPECT_GE (s.window->getHeight(), SxWindowSizeRule::minimumHeight);

    auto& c = *s.component;
    ASSERT_TRUE (c.getDocuments().open (document_test::writePhotograph (home.temp.getFolder().getChildFile ("a.jpg"), 300, 200), false));
    ASSERT_TRUE (s.settled());
    auto* view = c.getDocument();
    ASSERT_NE (view, nullptr);

    const auto isFitted = [view]
    {
        const auto size = view->getImageSize();
        // Fitted means 95% of the smaller axis ratio: a 600 x 400 view over this 300 x 200 image
        // gives min(2, 2) x 0.95 = 1.9, and the zoom must match within 0.001.
        const float fit = juce::jmin ((float) view->getWidth() / size.x, (float) view->getHeight() / size.y) * 0.95f;
        return std::abs (view->getZoom() - fit) < 1.0e-3f;
    };

    EXPECT_TRUE (isFitted()) << "the first frame of a newly opened photograph is fitted";

    // Maximised (the window grows to the display), restored, the panels hidden with Tab.
    const auto before = view->getBounds();
    // Setting the bounds to the primary display's user area grows the window as maximising does.
    // The view's bounds must change so that the fitted check means something.
    s.window->setBounds (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea);
    pumpPendingMessages();
    EXPECT_NE (view->getBounds(), before);
    EXPECT_TRUE (isFitted()) << "maximised";

    s.window->setSize (SxWindowSizeRule::minimumWidth, SxWindowSizeRule::minimumHeight);
    pumpPendingMessages();
    EXPECT_TRUE (isFitted()) << "restored";

    // Tab hides the panels; the wait covers their slide so the view has its final size.
    s.press (juce::KeyPress::tabKey, 0);
    pumpMessagesUntil ([&] { return ! c.getWindowLayout().isEffectPanelSliding(); }, 5000);
    EXPECT_TRUE (isFitted()) << "panels hidden";

    // A photograph zoomed by the user keeps its zoom.
    view->zoomToActualSize();
    // After zoomToActualSize the zoom is 1, and a resize must leave it there rather than refit.
    s.window->setSize (SxWindowSizeRule::minimumWidth + 100, SxWindowSizeRule::minimumHeight + 50);
    pumpPendingMessages();
    EXPECT_FLOAT_EQ (view->getZoom(), 1.0f);
}

TEST (FileChoosers, EveryChooserOfTheWindowGetsItsTableAndDefaultExtension)
{
    TemporaryHome home;
    RecordingApp app;
    const auto folder = home.temp.getFolder();
    const auto photo = document_test::writePhotograph (folder.getChildFile ("photo.jpg"), 120, 90);
    std::vector<SxFileChoosers::Request> asked;
    juce::File answer;
    LeavingComponent* shown = nullptr;
    // Both flags start at the value that fails their check, so the test passes only if the save
    // chooser's request actually sampled them.
    bool renderingWhileChoosing = false, busyBoxWhileChoosing = true;

    // Records every request; at the save chooser it also samples whether the full-size render is
    // on and whether anything is modal.
    SxFileChoosers::setAnswerForTesting ([&] (const SxFileChoosers::Request& r)
    {
        asked.push_back (r);

        if (r.title == "Save Image Location" && shown != nullptr)
        {
            renderingWhileChoosing = shown->getLayerManager()->fullSize;
            busyBoxWhileChoosing = juce::Component::getCurrentlyModalComponent() != nullptr;
        }

        // answer is read only when a chooser runs, so the test changes it between steps to script
        // each chooser.
        return answer;
    });

    Started s;
    auto& c = *s.component;
    shown = &c;
    const auto descriptions = [] (const SxFileChoosers::Request& r)
    {
        juce::StringArray d;

        for (auto& f : r.table.filters)
            d.add (f.description);

        return d.joinIntoString ("|");
    };

    // The open chooser (Ctrl+O): All, JPG, PNG, TIFF with All preselected.
    answer = photo;
    s.press ('o', juce::ModifierKeys::commandModifier);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return c.getCurrentFile() == photo; }, 10000));
    ASSERT_TRUE (s.settled());
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Image Selection");
    EXPECT_EQ (descriptions (asked[0]), "All|JPG|PNG|TIFF");
    EXPECT_EQ (asked[0].table.selected, 1);
    // The combined patterns must begin with the four JPG spellings followed by PNG.
    EXPECT_TRUE (SxFileDialogFilters::chooserPatterns (asked[0].table).startsWith ("*.jpg;*.JPG;*.JPEG;*.jpeg;*.png"));

    // The save chooser: JPG, PNG, TIFF with the photograph's entry preselected, and a
    // bare name saved as PNG.
    answer = folder.getChildFile ("bare");
    // The answer has no extension; the save appends the default png, so bare.png exists and no
    // extensionless file is left behind.
    c.saveImage();
    ASSERT_EQ (asked.size(), 2u);
    EXPECT_EQ (asked[1].title, "Save Image Location");
    EXPECT_EQ (descriptions (asked[1]), "JPG|PNG|TIFF");
    EXPECT_EQ (asked[1].table.getSelectedDescription(), "JPG");
    EXPECT_EQ (asked[1].table.defaultExtension, "png");
    EXPECT_TRUE (folder.getChildFile ("bare.png").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("bare").exists());
    EXPECT_TRUE (renderingWhileChoosing) << "the full-size render runs while the chooser is open";
    EXPECT_FALSE (busyBoxWhileChoosing) << "nothing says \"Saving...\" before a file is chosen";

    // Cancelled: nothing written, the preview back at its size.
    answer = juce::File();
    // An empty File cancels: the layer manager must leave full size, and the base layer must show
    // the working image again.
    c.saveImage();
    EXPECT_FALSE (c.getLayerManager()->fullSize);
    EXPECT_EQ (c.getBaseLayer()->sourceImage, c.getWorkingImage());
    // The cancelled request is popped, so the project requests land at indices 2 and 3.
    asked.pop_back();

    // The project choosers: the single "Project" entry; a project save defaults to the
    // project's extension.
    answer = folder.getChildFile ("work");
    const auto suffix = c.getProjectFileSuffix();
    // The answer "work" comes back with the project suffix appended; defaultExtension is that
    // suffix without its leading dot, so a suffix of .abc gives abc.
    EXPECT_EQ (GenericAppProjects::chooseSaveFile (folder.getChildFile ("start" + suffix), suffix), folder.getChildFile ("work" + suffix));
    ASSERT_EQ (asked.size(), 3u);
    EXPECT_EQ (descriptions (asked[2]), "Project");
    EXPECT_EQ (asked[2].table.defaultExtension, suffix.substring (1));

    answer = juce::File();
    // Cancelled by the empty answer, yet the request is still recorded and must be of the open
    // kind.
    c.openProjectWithChooser();
    ASSERT_EQ (asked.size(), 4u);
    EXPECT_EQ (descriptions (asked[3]), "Project");
    EXPECT_EQ (asked[3].kind, SxFileDialogFilters::DialogKind::open);

    SxFileChoosers::setAnswerForTesting ({});
}
