/*
 * Implements preset-apply. It creates the named effect style and loads one preset file into it the
 * same way a chosen preset is applied. It prints the preset's form, then every setting the style
 * saves afterwards.
 */
#include "SxToolCommon.h"

#include "core/storage/SxPropertySet.h"
#include "layers/PresetFile.h"
#include "layers/styles/EffectStyle.h"

namespace sxtool
{
    namespace
    {
        const char* presetApplyUsage = "preset-apply --style Antique|Faded|Patinelle FILE";

        /** A fresh style reads the preset the way the main component applies a chosen
            one; prints the form, then the style's settings as style-settings does. */
        int presetApplyCommand (const Args& a)
        {
            juce::String styleName, path;

            // --style may repeat, and the last one wins. A second path, or any other "--"
            // argument, fails with usage. A trailing --style with no value also fails, because it
            // falls through to the "--" test.
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--style" && i + 1 < a.size())
                    styleName = a[++i];
                else if (a[i].startsWith ("--") || path.isNotEmpty())
                    return fail (juce::String ("usage: ") + presetApplyUsage);
                else
                    path = a[i];
            }

            if (styleName.isEmpty() || path.isEmpty())
                return fail (juce::String ("usage: ") + presetApplyUsage);

            // An unknown name yields null from createEffectStyle.
            std::unique_ptr<EffectStyle> style (createEffectStyle (styleName));

            if (style == nullptr)
                return fail ("unknown style '" + styleName + "' (Antique, Faded or Patinelle)");

            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));

            if (! file.existsAsFile())
                return fail ("cannot find preset '" + path + "'");

            // The size limit is checked before the file is read.
            if (PresetFile::isTooLarge (file))
                return fail ("preset '" + path + "' is larger than 64 MB");

            const auto contents = PresetFile::readFile (file);

            // Fails when the preset gave the style nothing to apply.
            if (! PresetFile::applyTo (*style, contents))
                return fail ("nothing to apply in preset '" + path + "'");

            print ("form", PresetFile::getFormName (contents.form));

            SxPropertySet saved;
            style->saveSettings (saved, false);
            const auto& pairs = saved.getAllProperties();

            // Keys and values are indexed in parallel, so each printed line pairs a saved setting
            // with its value, in the property set's order.
            for (int i = 0; i < pairs.size(); ++i)
                print (pairs.getAllKeys()[i], pairs.getAllValues()[i]);

            return 0;
        }

        SxToolCommand presetApplyCmd ("preset-apply", presetApplyUsage, presetApplyCommand);
    }
}
