#include "SxUrlLauncher.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace SxUrlLauncher
{
    bool isAllowedAddress (const juce::String& address)
    {
        if (address.getNumBytesAsUTF8() > 8192)
            return false;

        for (auto c : address)
            if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
                return false;

        for (auto prefix : { "http://", "https://", "mailto:" })
            if (address.startsWithIgnoreCase (prefix))
                return address.length() > (int) std::strlen (prefix);

        return false;
    }

    namespace
    {
        /** xdg-open with one argument, reaped in the background. */
        bool launch (const std::string& target)
        {
            std::string program ("xdg-open"), argument (target);
            char* argv[] = { program.data(), argument.data(), nullptr };
            pid_t pid = 0;

            if (::posix_spawnp (&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
                return false;

            // The caller never waits for the browser.
            std::thread ([pid] { int status = 0; ::waitpid (pid, &status, 0); }).detach();
            return true;
        }
    }

    bool openURL (const juce::String& address)
    {
        if (! isAllowedAddress (address))
            return false;

        return launch (address.toStdString());
    }

    bool openFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        if (! folder.isDirectory() || ! juce::File::isAbsolutePath (path) || ! path.startsWithChar ('/'))
            return false;

        for (auto c : path)
            if (c < 0x20 || c == 0x7f)
                return false;

        return launch (path.toStdString());
    }
}
