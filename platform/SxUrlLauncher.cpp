/*
 * Checks a web or mail address, or a folder path, and only then hands it to xdg-open as a single
 * argument through SxAppLauncher, so nothing is interpreted by a shell.
 */
#include "SxUrlLauncher.h"

#include "SxAppLauncher.h"

#include <cstring>

namespace SxUrlLauncher
{
    bool isAllowedAddress (const juce::String& address)
    {
        if (address.getNumBytesAsUTF8() > 8192)
            return false;

        // Compares code points, refusing C0 controls, DEL and the C1 range 0x80 to 0x9f.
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
        bool launch (const juce::String& target)
        {
            return SxAppLauncher::launchSystemProgram ("xdg-open", juce::StringArray (target));
        }
    }

    bool openURL (const juce::String& address)
    {
        if (! isAllowedAddress (address))
            return false;

        return launch (address);
    }

    bool openFolder (const juce::File& folder)
    {
        const auto path = folder.getFullPathName();

        // A leading slash means the argument can never begin with a dash.
        if (! folder.isDirectory() || ! juce::File::isAbsolutePath (path) || ! path.startsWithChar ('/'))
            return false;

        for (auto c : path)
            if (c < 0x20 || c == 0x7f)
                return false;

        return launch (path);
    }
}
