#pragma once

#include <cstddef>

//==============================================================================
/**
    File-name operations beside the JPEG section editing: renaming the files that
    belong with a photograph, making the folders of a path, joining paths.

    Paths are bounded: one longer than maxJpegToolPathLength characters is refused,
    never cut short or written past its buffer.
*/

/** The longest path these operations accept. */
constexpr size_t maxJpegToolPathLength = 519;

/** Renames every file in the path's folder whose name is the path's file name up to and
    including its last full stop followed by anything, to newBaseName followed by that
    file's own extension (from its last full stop). The folder is listed and the names
    compared as text (no shell, no pattern). A file is never renamed over an existing
    one: it is skipped with a warning. Prints "old --> new" per rename unless the quiet
    switch is set. Returns the number of files renamed. */
int renameAssociatedFiles (const char* path, const char* newBaseName);

/** Makes the missing folders of the path (everything before its last "/"). 1 when they
    exist or were made; 0 when a file is in the way, a folder cannot be made or the path
    is too long. */
int ensurePathExists (const char* path);

/** Appends filePath to basePath with a "/" between them, or replaces basePath by
    filePath when filePath begins with "/" or "." or basePath is empty. basePath must
    have room for maxJpegToolPathLength + 1 bytes; a result longer than that is refused
    (0) and basePath is left as it was. 1 on success. */
int joinPath (char* basePath, const char* filePath);
