#include "GenericApplication.h"
#include "document/BatchRender.h"
#include "document/SxStyleRegistry.h"
#include "OstrelleAppComponent.h"
#include "SxDataHousekeeping.h"
#include "SxWindowSizeRule.h"

#include "core/resources/ImageCacheFile.h"
#include "core/resources/SxContentPictureCache.h"
#include "core/storage/SxWriteErrors.h"
#include "platform/SxCrashDump.h"
#include "platform/SxDisplayCheck.h"
#include "platform/SxQuitSignals.h"
#include "platform/SxSingleInstance.h"
#include "platform/SxSpecialFolders.h"
#include "services/SxCrashReports.h"
#include "toolkit/base/SxDefaultTypeface.h"
#include "toolkit/base/SxLookAndFeels.h"
#include "toolkit/base/SxUiImages.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>

namespace
{
    GenericApplication* application = nullptr;
    bool startupComplete = false;

    SxCommandLine::BatchRequest& batchRequest()
    {
        static SxCommandLine::BatchRequest request;
        return request;
    }

    /** The one-instance rule of this process; null in batch mode or when the rule
        could not be set up. */
    std::unique_ptr<SxSingleInstance>& singleInstance()
    {
        static std::unique_ptr<SxSingleInstance> instance;
        return instance;
    }

    /** Second starts' command lines that arrived before the window could take them:
        the instance listens (and answers) from its first moment, so a second start
        never waits for the window to be built. */
    struct HandOverQueue
    {
        std::mutex lock;
        juce::StringArray waiting;
        bool ready = false;
    };

    HandOverQueue& handOvers()
    {
        static HandOverQueue queue;
        return queue;
    }

    void deliverHandOver (const juce::String& text)
    {
        {
            auto& queue = handOvers();
            const std::lock_guard<std::mutex> l (queue.lock);

            if (! queue.ready)
            {
                queue.waiting.add (text);
                return;
            }
        }

        if (auto* app = GenericApplication::getApp())
            app->anotherInstanceStarted (text);
    }

    /** The window exists: what waited is opened, in order, and later ones go directly. */
    void openWaitingHandOvers()
    {
        juce::StringArray waiting;
        {
            auto& queue = handOvers();
            const std::lock_guard<std::mutex> l (queue.lock);
            queue.ready = true;
            waiting.swapWith (queue.waiting);
        }

        for (auto& text : waiting)
            if (auto* app = GenericApplication::getApp())
                app->anotherInstanceStarted (text);
    }

    /** Opens what a command-line path asks for. */
    void openFromCommandLine (GenericAppComponent& component, const juce::String& path)
    {
        switch (SxCommandLine::classifyPath (path, component.getProjectExtension()))
        {
            case SxCommandLine::PathKind::project:  component.openProject (juce::File (path)); break;
            case SxCommandLine::PathKind::image:    component.openImage (juce::File (path), true); break;
            case SxCommandLine::PathKind::nothing:  break;
        }
    }
}

//==============================================================================
GenericApplication::GenericApplication()
{
    // A dump of a crash is left here, to be offered at the next start (install makes
    // the folder, private).
    SxCrashDump::install (SxSpecialFolders::crashDumps(), SxWriteErrors::describe);
    SxCrashDump::crashIfAsked();
    application = this;
}

GenericApplication::~GenericApplication()
{
    mainWindow.reset();

    if (application == this)
        application = nullptr;
}

GenericApplication* GenericApplication::getApp() noexcept
{
    return application;
}

const SxCommandLine::BatchRequest& GenericApplication::getBatchRequest() noexcept
{
    return batchRequest();
}

void GenericApplication::initialise (const juce::String& line)
{
    commandLine = line;

    // Every widget draws the embedded art, before the first component exists.
    SxUiImages::useResourceStore();

    const bool batch = getBatchRequest().status == SxCommandLine::BatchRequest::Status::ready;
    SxDataHousekeeping::prepare (SxSpecialFolders::applicationData (getApplicationName()), ! batch);

    // The batch mode runs on machines without a display: no window, peer, desktop or
    // main component is made; the batch render opens, renders and saves once the
    // message loop runs.
    if (batch)
    {
        // Nobody can be asked: a stop request ends the run at once, removing the
        // half-written output; the file that was there stays as it was.
        SxQuitSignals::installStopNow (SxDataHousekeeping::removeLiveTemporaries);

        batchSettings = std::make_unique<SxSettingsStore> (SxSpecialFolders::settingsFile (getProductAnswers().applicationName));
        juce::MessageManager::callAsync ([this] { runBatch(); });
        return;
    }

    // Before the window and the first photographs: a stop request that comes while
    // they open (a session ending, a kill from a script) quits cleanly instead of
    // ending the process with the signal's default action.
    installQuitSignals();

    juce::Desktop::getInstance().setOrientationsEnabled (juce::Desktop::upright);

    // Text is measured in the one typeface the scripts install.
    SxDefaultTypeface::install();

    mainWindow.reset();
    mainWindow = std::make_unique<QuorMainWindow>();

    if (mainComponent != nullptr)
        mainWindow->setName (mainComponent->getApplicationName());

    handleCommandLine (mainWindow.get(), commandLine);
    openWaitingHandOvers();

    SxDisplayCheck::onDisplayLost ([]
    {
        if (auto* component = GenericAppComponent::getInstance())
        {
            component->confirmQuit();

            if (auto* store = component->getSettingsStore())
                store->save();
        }

        SxDataHousekeeping::removeLiveTemporaries();
    });

    (new InitializeCompleteMessage())->post();

    // Dumps a crash left behind are offered once the window is up.
    juce::MessageManager::callAsync ([]
    {
        if (auto* component = GenericAppComponent::getInstance(); component != nullptr && component->getSettingsStore() != nullptr)
            SxCrashReports::checkAtStart (SxSpecialFolders::crashDumps(), component->getSettingsStore()->getUserSettings(), component->getApplicationName());
    });
}

void GenericApplication::shutdown()
{
    SxQuitSignals::uninstall();

    if (auto& instance = singleInstance())
        instance->stopReceiving();

    if (mainComponent != nullptr)
    {
        mainComponent->shutdown();

        // Changes younger than the store's save delay would be lost otherwise.
        if (auto* store = mainComponent->getSettingsStore())
            store->save();
    }

    if (batchSettings != nullptr)
    {
        // The batch saved its settings when it finished; the store saves again only
        // what changed since (each save waits for the disk twice).
        batchSettings.reset();
    }
}

void GenericApplication::installQuitSignals()
{
    SxQuitSignals::setEmergencyCleanup (SxDataHousekeeping::removeLiveTemporaries);
    SxQuitSignals::install ([]
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        else
            SxQuitSignals::quitRefused();
    });
}

void GenericApplication::runBatch()
{
    const auto& request = getBatchRequest();
    BatchRender batch (getProductAnswers(), getEffectStyles(), batchSettings.get());
    const int status = batch.run (request.input, request.output);

   #if defined (__SANITIZE_ADDRESS__)
    // Sanitizer builds take the long way, so the leak check at exit sees the teardown.
    setApplicationReturnValue (status);
    quit();
   #else
    // The output is complete and closed. What remains is tearing down: freeing the
    // full-size pictures and caches, stopping the framework and running every static
    // destructor, which touches code pages the run never used. The system reclaims all
    // of it at once, so the process ends here once the settings, the image cache's files
    // and the standard streams are done with.
    batchSettings.reset();
    juce::ImageCacheFile::deleteInstance();
    SxContentPictureCache::waitForWrites();
    std::cout.flush();
    std::cerr.flush();
    std::fflush (nullptr);
    std::_Exit (status);
   #endif
}

void GenericApplication::anotherInstanceStarted (const juce::String& line)
{
    handleAnotherInstance (mainWindow.get(), line);
}

void GenericApplication::openFiles (std::vector<juce::String> paths)
{
    if (mainComponent != nullptr)
        mainComponent->openFiles (paths);
}

void GenericApplication::systemRequestedQuit()
{
    // Every way out (the close button, Ctrl+Q, File > Quit, the desktop or a stop
    // signal) asks about unsaved edits first, as the close button always did.
    auto* component = GenericAppComponent::getInstance();

    if (component == nullptr)
    {
        quitNow();
        return;
    }

    // Until the quit is turned down (Cancel, a save that did not happen), a second stop
    // signal ends the process instead of asking again.
    component->getDocuments().leaveDocument ("quitting", [this]
    {
        auto* c = GenericAppComponent::getInstance();

        if (c == nullptr || c->confirmQuit())
            quitNow();
        else
            SxQuitSignals::quitRefused();
    },
    [] { SxQuitSignals::quitRefused(); });
}

void GenericApplication::quitNow()
{
    quit();
}

void GenericApplication::resumed()
{
    if (mainComponent != nullptr)
        mainComponent->applicationResumed();

    juce::JUCEApplication::resumed();
}

void GenericApplication::memoryWarningReceived()
{
    if (mainComponent != nullptr)
        mainComponent->applicationNotified();
}

GenericAppComponent* GenericApplication::createMainComponent()
{
    if (mainComponent != nullptr)
        return mainComponent;

    return new GenericAppComponent();
}

int GenericApplication::run (int argc, char* argv[], juce::JUCEApplicationBase* (*factory)())
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    auto& request = batchRequest();
    request = SxCommandLine::parseBatch (arguments, workingFolder);

    if (request.exitCode() != 0)
    {
        std::cerr << request.message << std::endl;
        return request.exitCode();
    }

    if (request.status == SxCommandLine::BatchRequest::Status::notBatch)
    {
        // The name the rule is kept under is the product's, which the factory decides;
        // Ostrelle is the only product built here.
        auto instance = std::make_unique<SxSingleInstance> (SxSpecialFolders::runtimeFolder ("Ostrelle"));

        switch (instance->getRole())
        {
            case SxSingleInstance::Role::secondary:
                if (instance->sendToPrimary (SxCommandLine::handOverText (arguments, workingFolder)))
                    return 0;

                std::cerr << "Ostrelle: the running instance did not answer" << std::endl;
                return 1;

            case SxSingleInstance::Role::unavailable:
                std::cerr << "Ostrelle: single-instance check unavailable: " << instance->getError() << std::endl;
                break;

            case SxSingleInstance::Role::primary:
                singleInstance() = std::move (instance);
                break;
        }
    }

    // The window cannot live without its display (the framework would end in a crash):
    // say so first, before anything is written. A second start only hands over and
    // needs none.
    if (request.status == SxCommandLine::BatchRequest::Status::notBatch)
    {
        const auto displayProblem = SxDisplayCheck::checkDisplay();

        if (displayProblem.isNotEmpty())
        {
            std::cerr << "Ostrelle: " << displayProblem << std::endl;
            singleInstance().reset();
            return 1;
        }
    }

    // Hand-overs are answered from now on, long before the window exists; the message
    // thread's queue is made first so none is lost.
    if (auto& instance = singleInstance())
    {
        juce::MessageManager::getInstance();
        instance->startReceiving (deliverHandOver);
    }

    juce::JUCEApplicationBase::createInstance = factory;
    std::vector<const char*> args (argv, argv + argc);
    const int result = juce::JUCEApplicationBase::main (argc, args.data());
    singleInstance().reset();
    return result;
}

//==============================================================================
GenericAppComponent* OstrelleApp::createMainComponent()
{
    return new OstrelleAppComponent();
}

std::vector<Layer*> OstrelleApp::getEffectStyles() const
{
    return getOstrelleEffectStyles();
}

//==============================================================================
QuorMainWindow::QuorMainWindow()
    : juce::DocumentWindow ("QuorMainWindow", juce::Colour (120, 120, 120), juce::DocumentWindow::allButtons, true)
{
    setResizable (true, false);
    setResizeLimits (SxWindowSizeRule::minimumWidth, SxWindowSizeRule::minimumHeight,
                     SxWindowSizeRule::maximumWindowSize, SxWindowSizeRule::maximumWindowSize);
    setTitleBarHeight (SxWindowSizeRule::titleBarHeight);

    auto* app = GenericApplication::getApp();
    mainComponent = app != nullptr ? app->createMainComponent() : new OstrelleAppComponent();

    if (app != nullptr)
        app->setMainComponent (mainComponent);

    mainComponent->initialise();
    mainComponent->buildUI();
    mainComponent->setTooltips();

    windowLook = std::make_unique<SxMainWindowLookAndFeel>();
    setLookAndFeel (windowLook.get());

    // The native title bar goes first: switching to it later would keep the window's
    // size and hand the frame's pixels to the content.
    setUsingNativeTitleBar (true);

    const auto size = SxWindowSizeRule::contentSize (SxWindowSizeRule::totalDisplayWidth());
    mainComponent->setSize (size.x, size.y);
    setContentOwned (mainComponent, true);
    centreWithSize (getWidth(), getHeight());
    setMenuBar (mainComponent, getLookAndFeel().getDefaultMenuBarHeight());

    if (auto* settings = mainComponent->getUserSettings())
    {
        const auto state = settings->getValue ("windowSavedState");

        if (state.isNotEmpty() && isUsableWindowState (state))
            restoreWindowStateFromString (state);

        // A size kept below the window's minimum (by an older release, or with the
        // frame taken off twice) comes back at the minimum: every row stays reachable.
        if (! isFullScreen() && (getWidth() < SxWindowSizeRule::minimumWidth || getHeight() < SxWindowSizeRule::minimumHeight))
            setSize (juce::jmax (getWidth(), (int) SxWindowSizeRule::minimumWidth),
                     juce::jmax (getHeight(), (int) SxWindowSizeRule::minimumHeight));

        settings->setValue ("freshProject", true);
        startupComplete = true;
    }

    setVisible (true);
}

QuorMainWindow::~QuorMainWindow()
{
    setMenuBar (nullptr);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

bool QuorMainWindow::isStartupComplete() noexcept
{
    return startupComplete;
}

void QuorMainWindow::saveWindowState()
{
    if (! startupComplete || GenericAppComponent::getInstance() == nullptr)
        return;

    if (auto* store = GenericAppComponent::getInstance()->getSettingsStore())
    {
        store->getUserSettings().setValue ("windowSavedState", getWindowStateAsString());
        store->save();
    }
}

void QuorMainWindow::resized()
{
    saveWindowState();
    juce::DocumentWindow::resized();
}

void QuorMainWindow::moved()
{
    saveWindowState();
    juce::DocumentWindow::moved();
}

void QuorMainWindow::closeButtonPressed()
{
    // The quit asks about unsaved edits.
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
void InitializeCompleteMessage::messageCallback()
{
    if (auto* component = GenericAppComponent::getInstance())
        component->initialiseComplete();
}

//==============================================================================
void handleCommandLine (QuorMainWindow*, const juce::String& commandLine)
{
    auto* component = GenericAppComponent::getInstance();

    if (component == nullptr)
        return;

    if (commandLine.isEmpty())
        return;

    const auto path = SxCommandLine::stripQuotes (commandLine);
    openFromCommandLine (*component, juce::File::isAbsolutePath (path)
                                       ? path
                                       : juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName());
}

void handleAnotherInstance (QuorMainWindow*, const juce::String& commandLine)
{
    auto* component = GenericAppComponent::getInstance();

    if (component == nullptr || commandLine.isEmpty())
        return;

    openFromCommandLine (*component, SxCommandLine::stripQuotes (commandLine));
}

bool isUsableWindowState (const juce::String& state)
{
    auto tokens = juce::StringArray::fromTokens (state, false);
    tokens.removeEmptyStrings();

    if (tokens[0] == "fs")
        tokens.remove (0);

    if (tokens.size() < 4)
        return false;

    for (int i = 0; i < 4; ++i)
        if (! tokens[i].containsOnly ("-0123456789") || tokens[i].length() > 7 || tokens[i].isEmpty())
            return false;

    const juce::Rectangle<int> bounds (tokens[0].getIntValue(), tokens[1].getIntValue(),
                                       tokens[2].getIntValue(), tokens[3].getIntValue());

    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return false;

    for (auto& display : juce::Desktop::getInstance().getDisplays().displays)
        if (display.totalArea.intersects (bounds))
            return true;

    return false;
}
