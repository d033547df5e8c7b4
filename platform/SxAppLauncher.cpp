#include "SxAppLauncher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace SxAppLauncher
{
    bool launch (const juce::File& program, const juce::StringArray& arguments)
    {
        const auto path = program.getFullPathName();

        if (! path.startsWithChar ('/'))
            return false;

        std::vector<std::string> strings;
        strings.push_back (path.toStdString());

        for (auto& a : arguments)
            strings.push_back (a.toStdString());

        std::vector<char*> argv;

        for (auto& s : strings)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        pid_t pid = 0;

        if (::posix_spawn (&pid, strings.front().c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;

        // The caller never waits for the program; this thread collects its exit status.
        std::thread ([pid] { int status = 0; ::waitpid (pid, &status, 0); }).detach();
        return true;
    }
}
