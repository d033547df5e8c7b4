/*
 * Renames a photograph's companion files, makes the folders of a path, and joins two paths, using
 * POSIX calls. Every operation refuses paths longer than maxJpegToolPathLength. The two that touch
 * the file system take the reader's lock, report problems as sink messages, and list successful
 * renames unless the quiet switch is set.
 */
#include "SxFileNames.h"
#include "SxExifReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
    void message (const std::string& text)   { getJpegExifSink().writeMessage (text.c_str()); }
    void listing (const std::string& text)   { getJpegExifSink().writeListing (text.c_str()); }

    bool isFolder (const std::string& path)
    {
        struct stat st;
        return stat (path.c_str(), &st) == 0 && S_ISDIR (st.st_mode);
    }

    bool exists (const std::string& path)
    {
        struct stat st;
        // lstat is used, so a dangling symbolic link still counts as existing and is never renamed
        // over.
        return lstat (path.c_str(), &st) == 0;
    }
}

int renameAssociatedFiles (const char* path, const char* newBaseName)
{
    const JpegExifReadLock lock;
    const std::string full (path);
    const auto slash = full.find_last_of ('/');
    const std::string folder = slash == std::string::npos ? std::string() : full.substr (0, slash + 1);
    const std::string name = slash == std::string::npos ? full : full.substr (slash + 1);
    const auto dot = name.find_last_of ('.');

    // A name without a full stop has no prefix to match, so nothing is renamed and 0 is returned.
    if (dot == std::string::npos || full.size() > maxJpegToolPathLength || strlen (newBaseName) > maxJpegToolPathLength)
        return 0;

    // The prefix keeps the dot. For "dir/IMG_1.jpg" it is "IMG_1.", which matches "IMG_1.xmp" but
    // not "IMG_10.jpg".
    const std::string prefix = name.substr (0, dot + 1);
    DIR* dir = opendir (folder.empty() ? "." : folder.c_str());

    if (dir == nullptr)
        return 0;

    std::vector<std::string> matches;

    // All names are collected before any rename, so the folder is not changed while it is being
    // listed; sorting fixes the order of the renames.
    while (const dirent* entry = readdir (dir))
    {
        const std::string candidate (entry->d_name);

        if (candidate == "." || candidate == ".." || candidate.compare (0, prefix.size(), prefix) != 0)
            continue;

        if (! isFolder (folder + candidate))
            matches.push_back (candidate);
    }

    closedir (dir);
    std::sort (matches.begin(), matches.end());

    int renamed = 0;

    for (auto& candidate : matches)
    {
        const std::string oldName = folder + candidate;
        // Each match keeps its own extension from its last dot. newBaseName is used as given: it
        // is not prefixed with the photograph's folder.
        const std::string newName = std::string (newBaseName) + candidate.substr (candidate.find_last_of ('.'));

        // A file already named as its target is skipped silently instead of being reported as
        // existing.
        if (newName == oldName)
            continue;

        // Renaming over an existing file would lose it.
        if (exists (newName))
        {
            message ("Not renaming '" + oldName + "': '" + newName + "' already exists\n");
            continue;
        }

        if (std::rename (oldName.c_str(), newName.c_str()) == 0)
        {
            ++renamed;

            if (! getJpegExifSwitches().quiet)
                listing (oldName + " --> " + newName + "\n");
        }
        else
        {
            message ("Error: Couldn't rename '" + oldName + "' to '" + newName + "'\n");
        }
    }

    return renamed;
}

int ensurePathExists (const char* path)
{
    const JpegExifReadLock lock;
    const std::string full (path);

    if (full.size() > maxJpegToolPathLength)
    {
        message ("Path '" + full.substr (0, 40) + "...' is too long\n");
        return 0;
    }

    // Only prefixes that end before a slash are considered, so the last component is never
    // created.
    std::vector<size_t> slashes;

    for (size_t i = 0; i < full.size(); ++i)
        if (full[i] == '/')
            slashes.push_back (i);

    // The levels to make, from the deepest existing folder on.
    size_t firstMissing = 0;
    bool found = false;

    // Searches from the deepest slash upward for the first prefix that exists. For "a/b/c/f.jpg"
    // with only "a" present, the search stops at k 0, and "a/b" then "a/b/c" are made. If the
    // deepest prefix already exists, nothing is made and 1 is returned.
    for (size_t k = slashes.size(); k-- > 0;)
    {
        // A slash at index 0 stands for the root and is tested as "/".
        const std::string prefix = full.substr (0, slashes[k] == 0 ? 1 : slashes[k]);

        if (! exists (prefix))
            continue;

        if (! isFolder (prefix))
        {
            message ("Can't create path '" + prefix + "' due to file conflict\n");
            return 0;
        }

        if (k == slashes.size() - 1)
            return 1;

        firstMissing = k + 1;
        found = true;
        break;
    }

    // With no existing prefix, every level is made starting from the first.
    if (! found)
        firstMissing = 0;

    for (size_t k = firstMissing; k < slashes.size(); ++k)
    {
        if (slashes[k] == 0)
            continue;   // the root

        const std::string prefix = full.substr (0, slashes[k]);

        // EEXIST is accepted when the path is now a folder, which covers a folder made by another
        // process in between.
        if (mkdir (prefix.c_str(), 0777) != 0 && ! (errno == EEXIST && isFolder (prefix)))
        {
            message ("Could not create directory '" + prefix + "'\n");
            return 0;
        }
    }

    return 1;
}

int joinPath (char* basePath, const char* filePath)
{
    // strnlen stops one past the limit, so an over-long or unterminated base is refused without
    // reading further.
    const size_t baseLength = strnlen (basePath, maxJpegToolPathLength + 1);
    const size_t fileLength = strlen (filePath);

    if (baseLength > maxJpegToolPathLength)
        return 0;

    // An absolute path, a path starting with a dot, or an empty base replaces the base; memmove
    // also copes with filePath lying inside basePath's buffer.
    if (filePath[0] == '/' || filePath[0] == '.' || baseLength == 0)
    {
        if (fileLength > maxJpegToolPathLength)
            return 0;

        memmove (basePath, filePath, fileLength + 1);
        return 1;
    }

    // "photos" and "a.jpg" give "photos/a.jpg", while "photos/" gets no second slash. Every length
    // check runs before any byte is written, so a refused join leaves basePath as it was.
    const bool needSlash = basePath[baseLength - 1] != '/';

    if (baseLength + (needSlash ? 1 : 0) + fileLength > maxJpegToolPathLength)
        return 0;

    if (needSlash)
        basePath[baseLength] = '/';

    memcpy (basePath + baseLength + (needSlash ? 1 : 0), filePath, fileLength + 1);
    return 1;
}
