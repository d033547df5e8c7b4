/*
 * Registers the presets-install command. It reads --force and --last-version, then runs the
 * factory-preset install for each effect style that createEffectStyles returns. Each style gets
 * either the full install or the start-up rule, which is given the chosen version. The command
 * prints each style's preset-folder file count and the total number of files written.
 */
#include "SxToolCommon.h"

#include "layers/EffectStyles.h"
#include "layers/FactoryPresets.h"

namespace sxtool
{
    namespace
    {
        const char* installUsage = "presets-install [--force] [--last-version V]";

        /** A version as decimal text or as 0x hexadecimal; false when it is neither. */
        bool parseVersion (const juce::String& text, int& out)
        {
            if (text.startsWithIgnoreCase ("0x"))
            {
                const auto digits = text.substring (2);

                // At most seven hex digits keep the value below 2^28, so the 32-bit result stays a
                // non-negative int. For example, "0x1A" gives 26, while "0x" alone is refused.
                if (digits.isEmpty() || digits.length() > 7 || ! digits.containsOnly ("0123456789abcdefABCDEF"))
                    return false;

                out = digits.getHexValue32();
                return true;
            }

            // A decimal that parses but is negative, such as "-3", is refused.
            return parseInt (text, out) && out >= 0;
        }

        /** The files a preset folder holds, as the style browser lists them. */
        int countFiles (const juce::File& folder)
        {
            // Counts only the folder's own visible files, without recursing into subfolders. A
            // missing folder counts 0.
            return folder.isDirectory()
                 ? folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*") : 0;
        }

        /** The start-up rule (or, forced, a full install) for every style, in registration
            order, into the application-data folder under HOME. */
        int presetsInstallCommand (const Args& a)
        {
            bool force = false;
            // Without --last-version, the start-up rule is given the running version itself.
            int lastVersion = runningApplicationVersion;

            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--force")
                    force = true;
                else if (a[i] == "--last-version" && i + 1 < a.size())
                {
                    if (! parseVersion (a[++i], lastVersion))
                        return fail ("--last-version needs a whole number (decimal or 0x hexadecimal)");
                }
                else
                    return fail (juce::String ("usage: ") + installUsage);
            }

            int written = 0;
            juce::String firstError;

            for (auto& style : createEffectStyles())
            {
                const auto result = force ? installFactoryPresets (*style)
                                          : installFactoryPresetsAtStartUp (*style, lastVersion);
                written += result.filesWritten;

                // Only the first failure is kept. Later styles are still installed and their files
                // counted.
                if (result.failed && firstError.isEmpty())
                    firstError = result.error;

                // This is the number of files now in the folder, not the number this run wrote.
                print (style->getPresetFolderName(), juce::String (countFiles (style->getPresetFolder())));
            }

            print ("written", juce::String (written));

            // Returns failure even though the counts above have already been printed.
            if (firstError.isNotEmpty())
                return fail ("factory presets not installed: " + firstError);

            return 0;
        }

        SxToolCommand presetsInstallCmd ("presets-install", installUsage, presetsInstallCommand);
    }
}
