#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <thread>

/**
    The one-instance-per-user rule and the hand-over of a second start's command line.

    A lock file and a Unix stream socket live in a private per-user folder (see
    SxSpecialFolders::runtimeFolder). The first process to take the lock is the primary:
    it replaces any stale socket, listens, and hands each message to a callback on the
    message thread. A later process finds the lock taken and becomes a secondary: it
    sends its text to the primary and waits for the acknowledgement.

    The receiver trusts nothing: a peer of another user is dropped, as is a message
    longer than maxMessageBytes or one that does not arrive within receiveTimeoutMs.
    Every descriptor is close-on-exec, so launched programs never inherit the lock.
*/
class SxSingleInstance
{
public:
    enum class Role
    {
        primary,        /**< holds the lock and listens */
        secondary,      /**< another process of this user holds the lock */
        unavailable     /**< the folder, the lock or the socket could not be used */
    };

    /** Takes the lock in the folder (made private first) or finds it taken. */
    explicit SxSingleInstance (const juce::File& runtimeFolder);

    /** Stops receiving, removes the socket (as primary) and releases the lock. */
    ~SxSingleInstance();

    Role getRole() const noexcept                   { return role; }

    /** Why the role is unavailable; empty otherwise. */
    const juce::String& getError() const noexcept   { return error; }

    /** As a secondary: sends the text and waits for the primary's acknowledgement.
        True when it was acknowledged within the time-out. */
    bool sendToPrimary (const juce::String& message, int timeoutMs = 2000);

    /** As a primary: starts the receiving thread. Each accepted message is passed to
        the callback on the message thread. */
    void startReceiving (std::function<void (const juce::String&)> onMessage);

    /** Stops the receiving thread (also done by the destructor). */
    void stopReceiving();

    juce::File getSocketFile() const                { return folder.getChildFile ("instance.sock"); }
    juce::File getLockFile() const                  { return folder.getChildFile ("instance.lock"); }

    /** Receiver limits. */
    static constexpr size_t maxMessageBytes = 64 * 1024;
    static constexpr int receiveTimeoutMs = 2000;

private:
    juce::File folder;
    Role role = Role::unavailable;
    juce::String error;
    int lockFd = -1, listenFd = -1;
    int wakePipe[2] = { -1, -1 };
    std::thread receiver;
    std::function<void (const juce::String&)> callback;

    void becomePrimary();
    void receiveLoop();
    void serveConnection (int fd);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxSingleInstance)
};
