#pragma once

#include "document/SxCommandLine.h"
#include "document/SxProductAnswers.h"
#include "document/SxSettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class GenericAppComponent;
class Layer;
class QuorMainWindow;
class SxSingleInstance;

//==============================================================================
/**
    The application object the framework drives: start-up, the hand-over of a second
    start, and the quit path.

    The one-instance rule is kept by the platform layer before the framework starts
    (see run); the framework itself is told that more instances are allowed, because
    its own lock is shared by every user of the machine and its hand-over does not
    work here.
*/
class GenericApplication  : public juce::JUCEApplication
{
public:
    GenericApplication();
    ~GenericApplication() override;

    const juce::String getApplicationName() override        { return "GenericApp"; }
    const juce::String getApplicationVersion() override     { return "2.79"; }
    bool moreThanOneInstanceAllowed() override              { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    virtual void openFiles (std::vector<juce::String> paths);
    void systemRequestedQuit() override;
    void suspended() override                               { juce::JUCEApplication::suspended(); }
    void resumed() override;
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override;

    /** The existing main component, or a new one. */
    virtual GenericAppComponent* createMainComponent();

    /** The product's fixed answers, read where no main component exists (batch mode). */
    virtual const SxProductAnswers& getProductAnswers() const   { return getFrameworkProductAnswers(); }

    /** The product's effect styles (owned by the application), for the batch mode. */
    virtual std::vector<Layer*> getEffectStyles() const         { return {}; }

    //==============================================================================
    /** The running application object, or null. */
    static GenericApplication* getApp() noexcept;

    QuorMainWindow* getMainWindow() const noexcept          { return mainWindow.get(); }
    GenericAppComponent* getMainComponent() const noexcept  { return mainComponent; }
    void setMainComponent (GenericAppComponent* c) noexcept { mainComponent = c; }
    const juce::String& getCommandLine() const noexcept     { return commandLine; }

    //==============================================================================
    /** The process entry: checks a batch request and the one-instance rule before any
        window or display is touched, then runs the framework's main routine with the
        application the factory makes. Returns the process exit code. */
    static int run (int argc, char* argv[], juce::JUCEApplicationBase* (*factory)());

    /** The batch request found by run (status notBatch otherwise). */
    static const SxCommandLine::BatchRequest& getBatchRequest() noexcept;

    /** SIGTERM and SIGINT ask the running application to quit, as the close button does;
        a second one while that quit still runs (its question open) ends the process. */
    static void installQuitSignals();

protected:
    /** Ends the message loop, once nothing unsaved is left (tests record it instead). */
    virtual void quitNow();

    juce::String commandLine;
    std::unique_ptr<QuorMainWindow> mainWindow;
    GenericAppComponent* mainComponent = nullptr;

    /** The settings of a batch run, which makes no main component. */
    std::unique_ptr<SxSettingsStore> batchSettings;

    /** Runs the batch request (BatchRender) and ends the process with its exit code,
        without the framework's shutdown. */
    void runBatch();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericApplication)
};

//==============================================================================
/** The Ostrelle application. */
class OstrelleApp  : public GenericApplication
{
public:
    OstrelleApp() = default;

    const juce::String getApplicationName() override        { return "Ostrelle"; }
    GenericAppComponent* createMainComponent() override;
    const SxProductAnswers& getProductAnswers() const override  { return getOstrelleProductAnswers(); }
    std::vector<Layer*> getEffectStyles() const override;
};

//==============================================================================
/**
    The main window: carries the main component, sized by the window size rule, and
    remembers its place in "windowSavedState" once start-up is complete.
*/
class QuorMainWindow  : public juce::DocumentWindow
{
public:
    QuorMainWindow();
    ~QuorMainWindow() override;

    void resized() override;
    void moved() override;
    void closeButtonPressed() override;

    GenericAppComponent* getMainComponent() const noexcept  { return mainComponent; }

    /** Set once the saved state was restored; gates writing it back. */
    static bool isStartupComplete() noexcept;

private:
    GenericAppComponent* mainComponent = nullptr;
    std::unique_ptr<juce::LookAndFeel> windowLook;

    void saveWindowState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorMainWindow)
};

//==============================================================================
/** Posted at the end of initialise: the first message of the loop finishes start-up. */
class InitializeCompleteMessage  : public juce::CallbackMessage
{
public:
    void messageCallback() override;
};

//==============================================================================
/** The first start's command line (a batch request never gets here: the batch makes
    no window): a project or an existing file is opened (fit later). */
void handleCommandLine (QuorMainWindow* window, const juce::String& commandLine);

/** A second start's command line: a project opens as a project, an existing regular
    file as a photograph (fit later); anything else is ignored. */
void handleAnotherInstance (QuorMainWindow* window, const juce::String& commandLine);

/** Whether a saved window state is usable: it parses and its bounds meet a display. */
bool isUsableWindowState (const juce::String& state);
