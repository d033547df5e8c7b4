/*
 * Provides three shell-level subcommands: the window content size for a total display width, the
 * per-application folder paths, and opening an address in the system's launcher after it passes an
 * allow check. Each one checks its argument count, then prints key/value lines or returns fail.
 */
#include "SxToolCommon.h"

#include "platform/SxSpecialFolders.h"
#include "platform/SxUrlLauncher.h"
#include "shell/SxWindowSizeRule.h"

namespace sxtool
{
    namespace
    {
        // Passed to every folder query that takes an application name; crashDumps takes none.
        const juce::String applicationName ("Ostrelle");
    }

    static SxToolCommand windowSize ("window-size", "window-size TOTAL_DISPLAY_WIDTH", [] (const Args& a)
    {
        int total = 0;

        // A width of 0 is accepted; negative widths fail.
        if (a.size() != 1 || ! parseInt (a[0], total) || total < 0)
            return fail ("usage: window-size TOTAL_DISPLAY_WIDTH");

        const auto size = SxWindowSizeRule::contentSize (total);
        print ("width", juce::String (size.x));
        print ("height", juce::String (size.y));
        return 0;
    });

    static SxToolCommand appPaths ("app-paths", "app-paths", [] (const Args& a)
    {
        if (! a.empty())
            return fail ("usage: app-paths");

        print ("appData", SxSpecialFolders::applicationData (applicationName).getFullPathName());
        print ("settings", SxSpecialFolders::settingsFile (applicationName).getFullPathName());
        print ("presets", SxSpecialFolders::effectPresets (applicationName).getFullPathName());
        print ("swap", SxSpecialFolders::swapFile (applicationName).getFullPathName());
        print ("crashDumps", SxSpecialFolders::crashDumps().getFullPathName());
        print ("runtime", SxSpecialFolders::runtimeFolder (applicationName).getFullPathName());
        return 0;
    });

    static SxToolCommand openUrl ("open-url", "open-url URL", [] (const Args& a)
    {
        if (a.size() != 1)
            return fail ("usage: open-url URL");

        // An address that fails isAllowedAddress never reaches openURL.
        if (! SxUrlLauncher::isAllowedAddress (a[0]))
            return fail ("refused: only http, https and mailto addresses without control characters are opened");

        if (! SxUrlLauncher::openURL (a[0]))
            return fail ("xdg-open could not be started");

        print ("launched", "1");
        return 0;
    });
}
