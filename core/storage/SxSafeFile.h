#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Writing files the user cares about without ever losing the old one.

    Every write goes to a temporary file in the target's folder, created private
    (0600, exclusively) under one recognisable name (temporaryPrefix, the process id and
    a random part, short enough for any target name), and is synced to disk before it is
    renamed into place; the folder is synced after the rename. Replacing keeps the
    target's mode and owner; claiming a new name never replaces a file that appeared
    meanwhile (the rename refuses, and the caller takes the next name).

    Temporaries still open are removed when the process is stopped by a signal
    (removeLiveTemporaries), and leftovers of processes that died are removed by the
    next start (removeStaleTemporaries). A temporary outside the journal folder leaves
    a small note there naming it, so a start also finds those beside a saved image.
*/
namespace SxSafeFile
{
    /** The name every temporary file of the application starts with. */
    extern const char* const temporaryPrefix;

    /** How a file that did not exist before ends up: a user's document gets the usual
        permissions (0666 less the umask), application data stays private (0600). */
    enum class NewFileMode { document, privateFile };

    //==============================================================================
    /** One temporary file beside a target; removed on destruction unless it was moved
        into place. */
    class Writer
    {
    public:
        explicit Writer (const juce::File& target, NewFileMode mode = NewFileMode::document);
        ~Writer();

        /** False when the temporary could not be made (see getError). */
        bool isOpen() const noexcept                    { return temporary != juce::File(); }

        /** The temporary file to write into (empty when not open). */
        const juce::File& getFile() const noexcept      { return temporary; }

        /** Moves the finished temporary over the target, keeping the target's mode and
            owner. False with getError on failure; the target is then untouched. */
        bool replaceTarget();

        /** Moves the finished temporary to the name only when nothing is there yet.
            False when the name is taken (wasTaken) or on failure (getError); another
            name may then be tried. (A test may hold the first claim with the variable
            OSTRELLE_HOLD_BEFORE_COMMIT naming a file: see the source.) */
        bool claim (const juce::File& name);

        bool wasTaken() const noexcept                  { return taken; }
        const juce::String& getError() const noexcept   { return error; }

    private:
        bool prepareCommit (bool replacing);
        void finish();

        juce::File target, temporary, note;
        NewFileMode mode;
        juce::String error;
        bool taken = false, prepared = false;
        int slot = -1;

        JUCE_DECLARE_NON_COPYABLE (Writer)
    };

    /** Writes the bytes to the file through a Writer (replacing what is there); empty
        on success, otherwise the reason. */
    juce::String writeBytes (const juce::File& file, const void* data, size_t size,
                             NewFileMode mode = NewFileMode::privateFile);

    //==============================================================================
    /** Why a file could not be written to this target, before any work is done: a
        missing or unwritable folder, a folder in the way, a read-only file. Empty when
        it can be written. */
    juce::String checkWritable (const juce::File& target);

    /** Why no new file can be made in the folder (missing, not writable); empty when
        one can. */
    juce::String checkFolderWritable (const juce::File& folder);

    /** A short reason for an errno value as a user reads it ("the disk is full"). */
    juce::String describeError (int errnoValue);

    /** The reason a stream reported (the system's error text) as a user reads it:
        a full disk says so; anything else is passed on. */
    juce::String describeStreamFailure (const juce::Result& status);

    //==============================================================================
    /** Creates the folder (and its parents) and makes it 0700. Empty on success. */
    juce::String makePrivateFolder (const juce::File& folder);

    /** The folder where notes on temporaries in other folders are kept (the
        application's data folder); none by default. */
    void setJournalFolder (const juce::File& folder);

    /** Removes this user's temporaries in the folder whose process is gone, and the
        temporaries named by such notes. Returns how many files were removed. */
    int removeStaleTemporaries (const juce::File& folder);

    /** Removes every temporary this process has open. Safe inside a signal handler. */
    void removeLiveTemporaries() noexcept;
}
