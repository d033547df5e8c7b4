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
        permissions (0666 less the umask), application data stays private (0600). A
        document rewritten keeps its mode; application data rewritten keeps no wider
        mode than 0600 (a narrower one stays). */
    enum class NewFileMode { document, privateFile };

    //==============================================================================
    /** One temporary file beside a target; removed on destruction unless it was moved
        into place. */
    class Writer
    {
    public:
        /** A target that is a symbolic link (or a chain of them, or one naming a file not
            there yet) is written where the link points, so the link stays a link: the
            temporary is made beside the file it names, and where that folder cannot
            take one, or the links go round in a loop, the writer refuses, naming the
            link. With followLinks false (new names claimed one after another) the
            target is taken as it stands. */
        explicit Writer (const juce::File& target, NewFileMode mode = NewFileMode::document,
                         bool followLinks = true);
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

    //==============================================================================
    /** A stream into a file that writes every byte or keeps the system's reason why not.

        A short write is carried on until the system refuses with an error, so a full disk
        is reported as such and not as whatever the encoder above makes of a stream that
        stopped. The first failure is kept: later writes fail at once, and finish() and
        getError() report it through SxWriteErrors. The file is opened for writing and
        truncated (made 0600 when it is new).
    */
    class FileStream : public juce::OutputStream
    {
    public:
        explicit FileStream (const juce::File& file, size_t bufferSize = 65536);
        ~FileStream() override;

        bool openedOk() const noexcept                  { return fd >= 0; }
        bool failed() const noexcept                    { return errorNumber != 0; }
        int getErrorNumber() const noexcept             { return errorNumber; }

        /** The reason the file could not be opened or written, empty when all went well. */
        juce::String getError() const;

        /** Writes what is buffered. Empty when every byte reached the file, otherwise
            the reason. */
        juce::String finish();

        /** Reads back bytes already written (libraries that patch their headers do). */
        juce::int64 readAt (void* dest, size_t numBytes, juce::int64 position);

        void flush() override;
        juce::int64 getPosition() override              { return position; }

        /** How long the file is (the furthest byte written). */
        juce::int64 getSize() const noexcept            { return juce::jmax (end, position); }
        bool setPosition (juce::int64 newPosition) override;
        bool write (const void* data, size_t numBytes) override;

        /** Makes every FileStream of the process behave as if the disk filled up after
            this many more bytes (the write that crosses it is short, the next one fails
            with ENOSPC); negative turns it off. For tests of full-disk handling; a whole
            process is tested with the variable OSTRELLE_TEST_FULL_DISK naming a folder
            every write into which finds the disk full. */
        static void setDiskFullAfterForTests (juce::int64 numBytes) noexcept;

    private:
        bool writeAll (const char* data, size_t numBytes);
        void fail (int errnoValue) noexcept             { if (errorNumber == 0) errorNumber = errnoValue; }

        juce::File file;
        int fd = -1, errorNumber = 0;
        bool diskFull = false;
        juce::HeapBlock<char> buffer;
        size_t bufferSize = 0, buffered = 0;
        juce::int64 position = 0, end = 0;

        JUCE_DECLARE_NON_COPYABLE (FileStream)
    };

    /** Writes the bytes to the file through a Writer (replacing what is there); empty
        on success, otherwise the reason. */
    juce::String writeBytes (const juce::File& file, const void* data, size_t size,
                             NewFileMode mode = NewFileMode::privateFile);

    //==============================================================================
    /** The file a path names once its symbolic links are followed (the path itself when
        it is none); a dangling link gives the file it names. Links that go round in a
        loop give the path itself, with ELOOP in errorNumber (0 otherwise). */
    juce::File resolveLinks (const juce::File& path, int* errorNumber = nullptr);

    /** Why a file could not be written to this target, before any work is done: a
        missing or unwritable folder, a folder or anything else that is not a file in
        the way, links that go round in a loop, a read-only file. Empty when it can be
        written. */
    juce::String checkWritable (const juce::File& target);

    /** Why no new file can be made in the folder (missing, not a folder, not writable);
        empty when one can. */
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
