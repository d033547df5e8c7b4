#pragma once

#include "core/images/SxRetained.h"
#include "toolkit/base/SxActivityWindow.h"
#include "toolkit/base/SxComponent.h"

#include <memory>
#include <vector>

class SxImageRgbaBytes;
class SxProShareSendToAppController;

//==============================================================================
/**
    What sending the image to another application needs of the main component. The
    main component implements it; tests use a fake.
*/
class SxSendToAppHost
{
public:
    virtual ~SxSendToAppHost() = default;

    /** The open photograph's file; its name without extension names the saved file. */
    virtual juce::File getCurrentPhotographFile() = 0;

    /** Renders the document at full size (message thread, behind its own busy box).
        The caller owns the result (release()); null when nothing could be rendered. */
    virtual SxImageRgbaBytes* renderFullSizeForSend() = 0;

    /** Writes the rendered image, which it takes over and releases, to the file as PNG
        with the document's resolution. Any thread. Empty on success, else the reason. */
    virtual juce::String writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) = 0;

    /** The main component's busy overlay with its spinner, and its removal. */
    virtual void showSendOverlay (const juce::String& text) = 0;
    virtual void hideSendOverlay() = 0;

    /** The main component's modal overlay (controls disabled meanwhile). */
    virtual void enterSendOverlay (juce::Component* component) = 0;
    virtual void exitSendOverlay (juce::Component* component) = 0;

    /** Tells the user why a send failed. */
    virtual void reportSendError (const juce::String& title, const juce::String& message) = 0;
};

//==============================================================================
/** An application's icon as the system hands it over: a colour picture (opaque) and
    a mask whose white pixels are transparent and black ones opaque. */
struct SxAppIcon
{
    juce::Image colour, mask;
};

/** The maker's other applications: icons, saved file names and the launch. */
namespace SxSendToApps
{
    /** The colour picture with the mask applied: where the mask's brightness b is
        above 0 the pixel's alpha is multiplied by 1 - b. Pixels outside the mask stay
        as they are. A null image when either picture is missing. */
    juce::Image iconToImage (const SxAppIcon& icon);

    /** An opaque ARGB copy of the picture (its alpha dropped); null for a null one. */
    juce::Image bitmapToImage (const juce::Image& picture);

    /** The icon of a picture with transparency: the opaque colours and a mask from its
        alpha (white where transparent), which iconToImage turns back into the picture. */
    SxAppIcon iconFromPicture (const juce::Image& picture);

    /** The icon of an application: "<name>.png" beside it (name: the file name without
        extension), when it is a PNG of at most 2 MB and 1024 pixels a side. Empty
        pictures when there is none. */
    SxAppIcon getAssociatedIcon (const juce::File& application);

    /** The first free file in the folder: name + ".png", else name + "(n).png" for
        n = 1, 2, 3 ... An empty name counts as "image". */
    juce::File chooseFreeFile (const juce::File& folder, const juce::String& name);

    /** Where sent images are saved: "Quorvant" in the user's pictures folder. */
    juce::File outputFolder();

    /** Starts the application with the image path as its one argument (no shell, not
        waited for). Writes "Yohoo!" or "The process could not be started..." to the
        log. False when it could not be started. */
    bool launchApplication (const juce::String& imagePath, const juce::File& application);
}

//==============================================================================
/** The search for the maker's other applications, on its own thread. */
class FindQuorvantAppsThread  : public juce::Thread
{
public:
    explicit FindQuorvantAppsThread (SxProShareSendToAppController& controller);
    ~FindQuorvantAppsThread() override;
    void run() override;

private:
    SxProShareSendToAppController& controller;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FindQuorvantAppsThread)
};

//==============================================================================
/** Writes the image for another application on a worker while the interface waits
    behind "Saving...". */
class SaveFileActivityWindow  : public ThreadedActivityWindow
{
public:
    /** Takes over the rendered image; it is released once written (or with the window). */
    SaveFileActivityWindow (SxProShareSendToAppController& controller, const juce::String& name,
                            const juce::File& application, SxImageRgbaBytes* rendered);
    ~SaveFileActivityWindow() override;

    /** SxProShareSendToAppController::saveAndOpen. */
    void run() override;

    /** The file written, and why it was not (empty after a good write). */
    juce::File getWrittenFile() const                   { return written; }
    const juce::String& getError() const noexcept       { return error; }

    static constexpr int stopTimeoutMs = 10000;

private:
    SxProShareSendToAppController& controller;
    juce::String name;
    juce::File application, written;
    SxRetained<SxImageRgbaBytes> rendered;
    juce::String error { "the image was not written" };

    friend class SxProShareSendToAppController;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaveFileActivityWindow)
};

//==============================================================================
/**
    Lists the maker's other applications found in the search folder and sends the
    rendered image to one of them: renders at full size, writes a PNG into the
    output folder under the first free name, and starts the application with that
    file as its only argument.

    The search runs once on its own thread, started by the constructor; its lists are
    published together when it has ended, so the share list never reads them half
    made. The component shows nothing; it is what the modal overlay holds during a
    send.
*/
class SxProShareSendToAppController  : public SxComponent
{
public:
    /** Starts the search of the folder at once; the own executable is never offered. */
    SxProShareSendToAppController (SxSendToAppHost* owner, const juce::File& searchFolder,
                                   const juce::File& ownExecutable);
    ~SxProShareSendToAppController() override;

    /** The search (on the search thread): fills the lists once. */
    void findApplications();

    /** Starts a new search thread (after the running one ended). */
    void restartSearch();

    /** Waits for the search to end; true when it has. */
    bool waitForSearch (int timeoutMs);

    /** The applications found, in listing order (entry n is share item 100 + n). */
    std::vector<juce::File> getFound() const;

    /** The icon of the application with exactly this path, or a null image. */
    juce::Image getAppIcon (const juce::File& application) const;

    /** Sends the image to application number id - 100; other ids do nothing. */
    void sendToApp (int id);

    /** Renders, saves and launches (message thread). True when the application started. */
    bool saveForApplication (const juce::String& name, const juce::File& application);

    /** The save thread's part: writes the image under a free name in the output folder. */
    juce::String saveAndOpen (SaveFileActivityWindow& window);

    /** Appended to the support mail's subject: nothing. */
    juce::String getSupportMailInfo() const                 { return {}; }

    /** Where sent images go (the pictures folder's "Quorvant" unless set for tests). */
    juce::File getOutputFolder() const;
    void setOutputFolder (const juce::File& folder)          { outputFolderOverride = folder; }

    const juce::File& getSearchFolder() const noexcept      { return searchFolder; }

    /** The file written by the last send (empty when it failed). */
    const juce::File& getLastSentFile() const noexcept      { return lastSent; }

private:
    SxSendToAppHost* owner;
    juce::File searchFolder, ownExecutable, outputFolderOverride, lastSent;
    std::unique_ptr<FindQuorvantAppsThread> searchThread;

    mutable juce::CriticalSection listLock;
    std::vector<juce::File> found;
    std::vector<juce::String> iconOwners;
    std::vector<juce::Image> icons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxProShareSendToAppController)
};
