/*
 * Builds the application's per-user paths from JUCE's user application-data folder, passing each
 * application name through createLegalFileName before it becomes a path component. Only
 * prepareRuntimeFolder touches the file system; every other function here just composes a path and
 * creates nothing.
 */
#include "SxSpecialFolders.h"
#include "core/util/SxPresetFolders.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace SxSpecialFolders
{
    juce::File userApplicationData()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    juce::File applicationData (const juce::String& applicationName)
    {
        // createLegalFileName drops characters a file name may not hold, so a name containing a
        // slash still yields a single folder below the application-data folder.
        return userApplicationData().getChildFile (juce::File::createLegalFileName (applicationName));
    }

    juce::File settingsFile (const juce::String& applicationName)
    {
        return applicationData (applicationName).getChildFile (juce::File::createLegalFileName (applicationName) + ".plist");
    }

    juce::File effectPresets (const juce::String& applicationName)
    {
        return applicationData (applicationName).getChildFile (SxPresetFolders::name (SxPresetFolders::Kind::effect));
    }

    juce::File swapFile (const juce::String& applicationName)
    {
        return applicationData (applicationName).getChildFile ("origBeforeEdit.tmp");
    }

    juce::File crashDumps()
    {
        // A fixed folder beside the application folders rather than inside one, so it does not
        // depend on the application name.
        return userApplicationData().getChildFile ("QuorvantCommon").getChildFile ("CrashDumps");
    }

    juce::File runtimeFolder (const juce::String& applicationName)
    {
        const auto name = juce::File::createLegalFileName (applicationName);
        const juce::String runtime (juce::SystemStats::getEnvironmentVariable ("XDG_RUNTIME_DIR", {}));

        // An empty or relative XDG_RUNTIME_DIR falls back to /tmp, where the user id in the name
        // keeps users apart: uid 1000 and the name App give /tmp/App-1000.
        if (juce::File::isAbsolutePath (runtime))
            return juce::File (runtime).getChildFile (name);

        return juce::File ("/tmp").getChildFile (name + "-" + juce::String ((juce::int64) ::getuid()));
    }

    juce::String prepareRuntimeFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        // mkdir with 0700 never widens an existing folder; a folder someone else made
        // first is caught by the checks below.
        if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return "cannot create " + path + ": " + juce::String (std::strerror (errno));

        struct stat info {};

        // lstat does not follow a symbolic link, so a link placed at the path is reported as a
        // link and refused by the folder check below rather than resolving to its target.
        if (::lstat (path.toRawUTF8(), &info) != 0)
            return "cannot read " + path + ": " + juce::String (std::strerror (errno));

        if (! S_ISDIR (info.st_mode))
            return path + " is not a folder";

        if (info.st_uid != ::getuid())
            return path + " belongs to another user";

        // 077 masks every group and other permission bit: mode 0700 passes, while 0750 or 0701 is
        // refused.
        if ((info.st_mode & 077) != 0)
            return path + " is open to other users";

        // An empty text is the only success value callers get.
        return {};
    }
}
