/*
 * Implements three commands that drive the application's document code without a window.
 * preset-save finds a style and opens the given photograph or a generated picture. It applies any
 * setting overrides, renders a preview and writes a preset file, then prints where the preview
 * sits in it. project-save opens a photograph, applies a style, and can randomize it from a seed
 * before writing a project. project-open reads a project and rebuilds the document session from
 * it. It then reports the form, style, setting count, size and resolution, and detaches the effect
 * layer it used.
 */
#include "SxToolCommon.h"

#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "layers/PresetFileWriter.h"
#include "document/BatchRender.h"
#include "shell/OstrelleAppComponent.h"
#include "document/SxProjectFiles.h"

namespace sxtool
{
    namespace
    {
        const char* presetSaveUsage = "preset-save STYLE NAME DIR [--settings k=v ...] [--kind pre|prel] [--photo IN]";
        const char* projectSaveUsage = "project-save IN.jpg OUT.vzp [--style S --seed N]";
        const char* projectOpenUsage = "project-open FILE";

        // A relative path resolves against the working directory.
        juce::File fileFromArgument (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** The application's style of that name ("Antique", "Faded", "Patinelle", or its
            display name), or null. */
        Layer* findStyle (const juce::String& name)
        {
            // Matches the effect name, the class name or the preset folder name, ignoring case;
            // the first style that matches is returned. The pointer is to the application's own
            // style, so later settings change that object.
            for (auto* style : OstrelleAppComponent::getEffectStyles())
                if (name.equalsIgnoreCase (style->getEffectName()) || name.equalsIgnoreCase (getLayerClassName (*style))
                     || name.equalsIgnoreCase (style->getPresetFolderName()))
                    return style;

            return nullptr;
        }

        /** A photograph stand-in when none is given: smooth colour fields with some
            structure, so the preview shows the style. */
        SxImageRgbaBytes* makeStandInPhotograph()
        {
            // The caller owns the result. Each pixel holds a constant first field, a horizontal
            // ramp from 60, a vertical ramp from 80, and an 80-pixel checker of 110 and 170.
            auto* image = new SxImageRgbaBytes (1600, 1200);

            for (int y = 0; y < image->height; ++y)
            {
                auto* row = image->getLinePointer (y);

                for (int x = 0; x < image->width; ++x)
                    row[x] = { 255, (uint8_t) (60 + x * 160 / image->width), (uint8_t) (80 + y * 120 / image->height),
                               (uint8_t) (((x / 80 + y / 80) & 1) != 0 ? 170 : 110) };
            }

            return image;
        }

        void printLayout (const juce::File& file, const PresetFileWriter::Layout& layout)
        {
            print ("path", file.getFullPathName());
            // Printed as a fixed literal, not read back from the file.
            print ("tag", "VER3");
            print ("offset", juce::String (layout.previewOffset));
            print ("length", juce::String (layout.previewLength));
            print ("pairs", juce::String (layout.pairCount));
            print ("size", juce::String (layout.fileSize));
        }

        //==============================================================================
        int presetSaveCommand (const Args& a)
        {
            std::vector<juce::String> positional;
            juce::StringPairArray overrides;
            juce::String photoPath;
            // 0 writes a pre preset, 1 writes a prel preset.
            int kind = 0;

            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--settings")
                {
                    // Every following k=v word, up to the next option.
                    bool any = false;

                    // Stops at the next option or at a word without '='. The value keeps every '='
                    // after the first, and a repeated key keeps its last value.
                    while (i + 1 < a.size() && ! a[i + 1].startsWith ("--") && a[i + 1].contains ("="))
                    {
                        const auto& pair = a[++i];
                        const auto key = pair.upToFirstOccurrenceOf ("=", false, false);

                        if (key.isEmpty())
                            return fail ("--settings needs k=v pairs with a key");

                        overrides.set (key, pair.fromFirstOccurrenceOf ("=", false, false));
                        any = true;
                    }

                    if (! any)
                        return fail ("--settings needs at least one k=v pair");
                }
                else if (a[i] == "--kind" && i + 1 < a.size())
                {
                    const auto& k = a[++i];

                    if (k == "pre")         kind = 0;
                    else if (k == "prel")   kind = 1;
                    else return fail ("--kind is pre or prel");
                }
                else if (a[i] == "--photo" && i + 1 < a.size())
                    photoPath = a[++i];
                else if (a[i].startsWith ("--"))
                    return fail (juce::String ("usage: ") + presetSaveUsage);
                else
                    positional.push_back (a[i]);
            }

            // Exactly three positionals are needed: STYLE, NAME and DIR.
            if (positional.size() != 3)
                return fail (juce::String ("usage: ") + presetSaveUsage);

            auto* style = findStyle (positional[0]);

            if (style == nullptr)
                return fail ("unknown style '" + positional[0] + "' (Antique, Faded or Patinelle)");

            // A name that cannot be a file is refused before anything is rendered.
            if (auto refused = PresetFileWriter::checkName (positional[1]); refused.isNotEmpty())
                return fail ("preset '" + positional[1] + "' not saved: " + refused);

            // The document the preview is rendered from: the photograph given, or a stand-in.
            BatchRender batch (getOstrelleProductAnswers(), OstrelleAppComponent::getEffectStyles(), nullptr);
            juce::String error;

            if (photoPath.isNotEmpty())
            {
                if (! batch.open (fileFromArgument (photoPath), error))
                    return fail (error);
            }
            else
            {
                // The same sequence that opening a file would run: full image, working image, then
                // start of the document.
                auto& session = batch.getSession();
                session.fullSizeImage.reset (makeStandInPhotograph());
                session.makeWorkingImage (getOstrelleProductAnswers().previewBounds, false);
                session.startDocument (OstrelleAppComponent::getEffectStyles(), nullptr, false);
            }

            // The style is made current before the overrides, so the overrides land on the
            // settings it renders with.
            batch.useStyle (*style);

            // Round-trips the style's full settings, so an override replaces one key and leaves
            // the others as they were.
            if (overrides.size() > 0)
            {
                SxPropertySet settings;
                style->saveSettings (settings, false);
                settings.getAllProperties().addArray (overrides);
                style->loadSettings (settings, false);
            }

            // The preset's set, as the main component fills it for that kind.
            auto& manager = *batch.getSession().layerManager;
            SxPropertySet set;

            // prel stores the layer manager's selected layers; pre stores only the style's
            // settings.
            if (kind == 1)
                manager.saveSelectedLayers (set);
            else
                style->saveSettings (set, false);

            // Rendered after the overrides, so the preview matches the saved settings.
            const auto* render = batch.getSession().renderPreview();
            juce::File written;
            PresetFileWriter::Layout layout;
            bool saved = false;

            // Only the write itself is timed.
            timed ([&]
            {
                saved = PresetFileWriter::savePreset (fileFromArgument (positional[2]), positional[1], kind, set, render,
                                                      written, error, &layout);
            });

            if (! saved)
                return fail ("preset '" + positional[1] + "' not saved: " + error);

            printLayout (written, layout);
            return 0;
        }

        //==============================================================================
        int projectSaveCommand (const Args& a)
        {
            std::vector<juce::String> positional;
            juce::String styleName ("Patinelle");
            juce::int64 seed = 0;
            bool seeded = false;

            for (size_t i = 0; i < a.size(); ++i)
            {
                if (a[i] == "--style" && i + 1 < a.size())
                    styleName = a[++i];
                else if (a[i] == "--seed" && i + 1 < a.size())
                {
                    // Any whole number is accepted as the seed, including a negative one.
                    if (! parseInt64 (a[++i], seed))
                        return fail ("--seed needs a whole number");

                    seeded = true;
                }
                else if (a[i].startsWith ("--"))
                    return fail (juce::String ("usage: ") + projectSaveUsage);
                else
                    positional.push_back (a[i]);
            }

            if (positional.size() != 2)
                return fail (juce::String ("usage: ") + projectSaveUsage);

            auto* style = findStyle (styleName);

            if (style == nullptr)
                return fail ("unknown style '" + styleName + "' (Antique, Faded or Patinelle)");

            BatchRender batch (getOstrelleProductAnswers(), OstrelleAppComponent::getEffectStyles(), nullptr);
            juce::String error;

            if (! batch.open (fileFromArgument (positional[0]), error))
                return fail (error);

            batch.useStyle (*style);

            // Without --seed the style keeps its current settings; with it, randomize runs right
            // after the seed is set.
            if (seeded)
            {
                seedRandomFloat (seed);
                style->randomize();
            }

            auto& session = batch.getSession();
            const auto* render = session.renderPreview();
            const auto output = fileFromArgument (positional[1]);
            PresetFileWriter::Layout layout;

            timed ([&]
            {
                // An empty error means the project was written.
                error = SxProjectFiles::writeProject (output, *session.layerManager, nullptr, *session.fullSizeImage,
                                                      session.resolutionX, session.resolutionY, render, &layout);
            });

            if (error.isNotEmpty())
                return fail ("project '" + positional[1] + "' not saved: " + error);

            printLayout (output, layout);
            print ("style", getLayerClassName (*style));
            print ("width", juce::String (session.fullSizeImage->width));
            print ("height", juce::String (session.fullSizeImage->height));
            return 0;
        }

        //==============================================================================
        int projectOpenCommand (const Args& a)
        {
            if (a.size() != 1)
                return fail (juce::String ("usage: ") + projectOpenUsage);

            const auto file = fileFromArgument (a[0]);
            SxProjectFiles::Project project;
            juce::String reason;
            bool read = false;

            // Only the read is timed.
            timed ([&] { read = SxProjectFiles::readProject (file, project, reason); });

            if (! read)
                return fail (SxProjectFiles::openErrorMessage (file, reason));

            // The document the window would rebuild: the photograph under the stack the
            // project stores, loaded into the application's own styles.
            const auto& styles = OstrelleAppComponent::getEffectStyles();
            DocumentSession session;
            session.createLayerManager (nullptr, true);
            // Taken before release, because ownership of the photograph moves to the session.
            const int width = project.photograph->width, height = project.photograph->height;
            session.fullSizeImage.reset (project.photograph.release());

            // The document starts only once a working image exists. A null result stops the
            // command before any layer is loaded.
            if (session.makeWorkingImage (getOstrelleProductAnswers().previewBounds, false) == nullptr)
                return fail ("the project's photograph cannot be shown");

            session.startDocument (styles, nullptr, false);

            // An empty stored set leaves the stack as startDocument built it.
            if (project.settings.getAllProperties().size() > 0)
                session.layerManager->loadState (project.settings, nullptr, false, false);

            auto* effect = session.layerManager->getEffectLayer();

            // With no effect layer in the stack, the first application style is chosen and
            // reported.
            if (effect == nullptr && ! styles.empty())
            {
                session.chooseStyle (*styles.front(), nullptr, false);
                effect = styles.front();
            }

            SxPropertySet settings;

            // The reported settings count comes from the effect's own saved set, or 0 when there
            // is no effect.
            if (effect != nullptr)
                effect->saveSettings (settings, false);

            print ("form", PresetFile::getFormName (project.form));
            print ("style", effect != nullptr ? getLayerClassName (*effect) : juce::String ("none"));
            print ("settings", juce::String (settings.getAllProperties().size()));
            print ("width", juce::String (width));
            print ("height", juce::String (height));
            print ("dpiX", juce::String (project.resolutionX));
            print ("dpiY", juce::String (project.resolutionY));

            // The stack keeps the application's styles: it only lets go of them.
            if (effect != nullptr)
                session.layerManager->detachLayer (effect);

            return 0;
        }

        SxToolCommand presetSaveCmd ("preset-save", presetSaveUsage, presetSaveCommand);
        SxToolCommand projectSaveCmd ("project-save", projectSaveUsage, projectSaveCommand);
        SxToolCommand projectOpenCmd ("project-open", projectOpenUsage, projectOpenCommand);
    }
}
