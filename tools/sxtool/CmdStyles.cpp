/*
 * Registers two commands that build a photo effect style from command-line options: render applies
 * it to one or more input/output photograph pairs and saves each result, and style-settings prints
 * the style's settings as key/value lines. Both go through parseOptions, which fills a
 * StyleOptions and groups positional words into RenderJob pairs, then makeStyle, which sets
 * archive, thread count and seed before the style object is created. Settings XML and legacy
 * preset text are then loaded into the style in that order. In render all pairs share one style
 * object, so a pair without its own files uses the style as earlier steps left it.
 */
#include "SxToolCommon.h"
#include "core/storage/SxFileRead.h"

#include "core/resources/SxContentArchive.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "filters/SxRowBands.h"
#include "layers/FactoryPresets.h"
#include "layers/styles/EffectStyle.h"
#include "document/BatchRender.h"

namespace sxtool
{
    namespace
    {
        // Options may appear anywhere; each --settings or --legacy belongs to the next IN OUT pair
        // after it, and --randomize is accepted only here.
        const char* renderUsage =
            "render --style Antique|Faded|Patinelle [--archive A.bin] [--seed N] [--randomize] [--scale S] [--threads N]"
            " [--settings F.xml] [--legacy F.pre] IN OUT [[--settings F2.xml] [--legacy F2.pre] IN2 OUT2 ...]";

        // No positional words are allowed; any --settings or --legacy given are loaded into the
        // single style whose settings are printed.
        const char* settingsUsage =
            "style-settings --style Antique|Faded|Patinelle [--archive A.bin] [--seed N] [--settings F.xml] [--legacy F.pre]";

        /** Settings files are small; anything larger is not one. */
        constexpr int64_t maxSettingsFileBytes = 4 * 1024 * 1024;

        // Options shared by both commands; seeded tells an explicit --seed 0 apart from no seed,
        // which seed alone cannot.
        struct StyleOptions
        {
            juce::String style, archive;
            bool seeded = false;
            bool randomize = false;     // draw the settings anew for each photograph, as the batch does
            juce::int64 seed = 0;
            float scale = 0.0f;      // 0: max (w, h) / 1024 of each photo
            // 0 leaves the filter thread count untouched; parseOptions only stores values of at
            // least 1.
            int threads = 0;
        };

        // One IN OUT pair with the files named before it; an empty file name means nothing is
        // loaded for that pair.
        struct RenderJob
        {
            juce::String settingsFile, legacyFile, input, output;
        };

        /** Reads the property set's XML form from a file; false with a message on failure. */
        bool readSettingsFile (const juce::String& path, SxPropertySet& set, juce::String& error)
        {
            // Relative paths resolve against the current working directory; absolute paths are
            // used as given.
            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));

            // Files over 4 MiB are rejected before any reading, so a large file named by mistake
            // is not read.
            if (! file.existsAsFile() || file.getSize() > maxSettingsFileBytes)
            {
                error = "cannot read settings '" + path + "'";
                return false;
            }

            // A null result means the text did not parse as a stored property set.
            auto xml = SxPropertySet::parseStoredXml (SxFileRead::readText (file, 64 * 1024 * 1024));

            if (xml == nullptr)
            {
                error = "settings '" + path + "' are not a property set";
                return false;
            }

            // Restored into a local set, so the caller's set is assigned only after the XML
            // parsed.
            SxPropertySet parsed;
            parsed.restoreFromXml (*xml);
            set = parsed;
            return true;
        }

        /** Loads a settings file into the style; false with a message on failure. */
        bool applySettingsFile (EffectStyle& style, const juce::String& path, juce::String& error)
        {
            SxPropertySet set;

            if (! readSettingsFile (path, set, error))
                return false;

            style.loadSettings (set, false);
            return true;
        }

        /** Reads a one-value-per-line preset text into the style, after any settings file. */
        bool applyLegacyFile (EffectStyle& style, const juce::String& path, juce::String& error)
        {
            const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));

            if (! file.existsAsFile() || file.getSize() > maxSettingsFileBytes)
            {
                error = "cannot read preset text '" + path + "'";
                return false;
            }

            // No content check happens here: any existing file within the size limit is handed to
            // the style and the function returns true.
            style.loadLegacySettings (splitLegacyPresetText (SxFileRead::readText (file, 64 * 1024 * 1024)));
            return true;
        }

        /** Parses the shared options; positional words and per-pair options go to the caller. */
        int parseOptions (const Args& a, bool allowPairs, StyleOptions& options, std::vector<RenderJob>& jobs,
                          juce::String& settingsFile, juce::String& legacyFile, const char* usage)
        {
            // Files named by --settings or --legacy wait here for the next completed pair; a
            // second --settings before that pair replaces the first.
            juce::String pendingSettings, pendingLegacy;
            std::vector<juce::String> positional;

            for (size_t i = 0; i < a.size(); ++i)
            {
                const auto& word = a[i];
                const bool hasValue = i + 1 < a.size();

                // --randomize takes no value, so it is handled before the value check; in
                // style-settings it falls through and is rejected, as a usage error when last or
                // an unknown option otherwise.
                if (word == "--randomize" && allowPairs)
                {
                    options.randomize = true;
                    continue;
                }

                // Every other option consumes the next word as its value, so an option in last
                // place is a usage error; the value is not checked for a leading --, e.g. --style
                // --seed sets the style name to --seed.
                if (word.startsWith ("--") && ! hasValue)
                    return fail (juce::String ("usage: ") + usage);

                // A repeated option overwrites its earlier value.
                if (word == "--style")          options.style = a[++i];
                else if (word == "--archive")   options.archive = a[++i];
                else if (word == "--seed")
                {
                    if (! parseInt64 (a[++i], options.seed))
                        return fail ("--seed needs a whole number");
                    options.seeded = true;
                }
                else if (word == "--scale")
                {
                    // The negated test also rejects NaN, so values must lie in (0, 1000].
                    if (! parseFloat (a[++i], options.scale) || ! (options.scale > 0.0f) || options.scale > 1000.0f)
                        return fail ("--scale needs a number above 0");
                }
                else if (word == "--threads")
                {
                    if (! parseInt (a[++i], options.threads) || options.threads < 1)
                        return fail ("--threads needs a whole number of at least 1");
                }
                else if (word == "--settings")  pendingSettings = a[++i];
                else if (word == "--legacy")    pendingLegacy = a[++i];
                else if (word.startsWith ("--"))
                    return fail ("unknown option " + word);
                else
                {
                    positional.push_back (word);

                    // Every second positional word closes a pair: a b --settings s.xml c d gives
                    // job (a, b) with no files and job (c, d) with s.xml.
                    if (positional.size() == 2)
                    {
                        jobs.push_back ({ pendingSettings, pendingLegacy, positional[0], positional[1] });
                        pendingSettings = {};
                        pendingLegacy = {};
                        positional.clear();
                    }
                }
            }

            // render needs at least one complete pair and no odd word left over; style-settings
            // accepts no positional words at all, e.g. render IN alone leaves one word and fails
            // with the usage text.
            if (allowPairs ? (jobs.empty() || ! positional.empty()) : (! jobs.empty() || ! positional.empty()))
                return fail (juce::String ("usage: ") + usage);

            // Whatever --settings or --legacy followed the last pair; style-settings loads these.
            settingsFile = pendingSettings;
            legacyFile = pendingLegacy;
            return 0;
        }

        /** Archive, threads and seed, then the style object. */
        std::unique_ptr<EffectStyle> makeStyle (const StyleOptions& options, juce::String& error)
        {
            if (options.archive.isNotEmpty())
            {
                const juce::File archive (juce::File::getCurrentWorkingDirectory().getChildFile (options.archive));

                if (! archive.existsAsFile())
                {
                    error = "cannot find archive '" + options.archive + "'";
                    return nullptr;
                }

                // Archive, thread count and seed are all set before createEffectStyle, so the
                // style is created with them in place.
                setContentArchiveFile (archive);
            }

            if (options.threads > 0)
                setFilterThreadCount (options.threads);

            if (options.seeded)
                seedRandomFloat (options.seed);

            // A null result means the factory does not know the name.
            std::unique_ptr<EffectStyle> style (createEffectStyle (options.style));

            if (style == nullptr)
                error = "unknown style '" + options.style + "' (Antique, Faded or Patinelle)";

            return style;
        }

        // Processes pairs in argument order and stops at the first failure, so outputs of earlier
        // pairs are already written when a later pair fails.
        int renderCommand (const Args& a)
        {
            StyleOptions options;
            std::vector<RenderJob> jobs;
            // Files named after the last pair are not used by render.
            juce::String unused, unusedLegacy;

            if (const int rc = parseOptions (a, true, options, jobs, unused, unusedLegacy, renderUsage); rc != 0)
                return rc;

            juce::String error;
            auto style = makeStyle (options, error);

            if (style == nullptr)
                return fail (error);

            // The batch mode's own steps: open, style, full-size render, save.
            BatchRender batch (getOstrelleProductAnswers(), {}, nullptr);

            for (const auto& job : jobs)
            {
                // Settings file first, then legacy text, both onto the one style shared by all
                // pairs.
                if (job.settingsFile.isNotEmpty() && ! applySettingsFile (*style, job.settingsFile, error))
                    return fail (error);

                if (job.legacyFile.isNotEmpty() && ! applyLegacyFile (*style, job.legacyFile, error))
                    return fail (error);

                const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (job.input));
                const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (job.output));

                if (! batch.open (input, error))
                    return fail (error);

                batch.useStyle (*style);
                // options.scale is 0 unless --scale was given.
                batch.getSession().setRenderScaleOverride (options.scale);

                // The batch's own draw: the settings from the seed, then the render from it again.
                if (options.randomize)
                {
                    // Reseeding before drawSettings and again before render gives every seeded
                    // pair the same draws whatever its place in the list: with --seed 7
                    // --randomize, each pair draws settings from seed 7, then renders from seed 7.
                    if (options.seeded)
                        seedRandomFloat (options.seed);

                    batch.drawSettings();
                }

                if (options.seeded)
                    seedRandomFloat (options.seed);

                SxImageRgbaBytes* result = nullptr;
                // result stays null if render produced nothing.
                timed ([&] { result = batch.render(); });

                if (result == nullptr)
                    return fail ("nothing rendered for '" + job.input + "'");

                // Width and height are taken before result is handed to save.
                const int width = result->width, height = result->height;
                // save returns an empty string on success and a message otherwise.
                error = batch.save (result, output);

                if (error.isNotEmpty())
                    return fail ("cannot write '" + job.output + "': " + error);

                print ("width", juce::String (width));
                print ("height", juce::String (height));
            }

            return 0;
        }

        // Builds the style as render would for one pair, with no photograph, and prints every
        // saved property; with no files the values are those the style holds after creation.
        int styleSettingsCommand (const Args& a)
        {
            StyleOptions options;
            std::vector<RenderJob> jobs;
            juce::String settingsFile, legacyFile;

            if (const int rc = parseOptions (a, false, options, jobs, settingsFile, legacyFile, settingsUsage); rc != 0)
                return rc;

            juce::String error;
            auto style = makeStyle (options, error);

            if (style == nullptr)
                return fail (error);

            if (settingsFile.isNotEmpty() && ! applySettingsFile (*style, settingsFile, error))
                return fail (error);

            if (legacyFile.isNotEmpty() && ! applyLegacyFile (*style, legacyFile, error))
                return fail (error);

            // Read back through saveSettings, so the output shows what the style holds after
            // loading rather than the file text.
            SxPropertySet saved;
            style->saveSettings (saved, false);

            const auto& pairs = saved.getAllProperties();

            // Keys and values are read by the same index from two parallel arrays.
            for (int i = 0; i < pairs.size(); ++i)
                print (pairs.getAllKeys()[i], pairs.getAllValues()[i]);

            return 0;
        }

        // Constructed at static initialisation with name, usage text and handler.
        SxToolCommand renderCmd ("render", renderUsage, renderCommand);
        SxToolCommand styleSettingsCmd ("style-settings", settingsUsage, styleSettingsCommand);
    }
}
