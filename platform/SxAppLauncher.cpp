#include "SxAppLauncher.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace SxAppLauncher
{
    namespace
    {
        /** argv from the strings, spawned (searching PATH or not), reaped in the background. */
        bool spawnDetached (const juce::String& program, const juce::StringArray& arguments, bool searchPath)
        {
            std::vector<std::string> strings;
            strings.push_back (program.toStdString());

            for (auto& a : arguments)
                strings.push_back (a.toStdString());

            std::vector<char*> argv;

            for (auto& s : strings)
                argv.push_back (s.data());

            argv.push_back (nullptr);

            pid_t pid = 0;
            const int result = searchPath ? ::posix_spawnp (&pid, strings.front().c_str(), nullptr, nullptr, argv.data(), environ)
                                          : ::posix_spawn (&pid, strings.front().c_str(), nullptr, nullptr, argv.data(), environ);

            if (result != 0)
                return false;

            // The caller never waits for the program; this thread collects its exit status.
            // A signal landing on this thread interrupts the wait; it is taken up again so
            // the child never stays behind unreaped.
            std::thread ([pid]
            {
                int status = 0;

                while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
                {
                }
            }).detach();
            return true;
        }
    }

    bool launch (const juce::File& program, const juce::StringArray& arguments)
    {
        const auto path = program.getFullPathName();
        return path.startsWithChar ('/') && spawnDetached (path, arguments, false);
    }

    bool launchSystemProgram (const juce::String& name, const juce::StringArray& arguments)
    {
        return name.isNotEmpty() && ! name.containsChar ('/') && spawnDetached (name, arguments, true);
    }
}
