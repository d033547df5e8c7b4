#pragma once

#include "Layer.h"
#include "core/resources/SxResourceTables.h"

//==============================================================================
/**
    The factory presets of the effect styles: each style carries a table of embedded
    files, a preview ("NAME.jpg") and a one-value-per-line preset text ("NAME.pre")
    per preset, that start-up writes into the style's preset folder.

    The files go through one staging folder beside the preset folders: written there,
    made durable by a single sync of the file system, then renamed into place (the whole
    folder when the preset folder does not exist yet, else each missing file, never over
    a file that is there). Where the staging folder cannot be used, the files go one by
    one through Layer::installPresetFile (a temporary file renamed over the target). An
    install that fails part-way leaves every file it did not reach, and every user file,
    as it was. A file already present under a
    factory name is never replaced: it either holds the factory bytes already or is
    the user's own (a damaged settings file once made every start look like a first
    run, and the reinstall replaced users' presets saved under factory names).

    Version numbers hold major, minor and patch in three bytes and compare as integers.
*/

/* The embedded tables. The preset tables library (assets/presets) holds their data and
   reaches every executable that links the layers; the preset generator, which must run
   before the tables exist, links an empty stand-in instead. */

/** Factory presets of the Antique style: "NAME.jpg" (preview) then "NAME.pre" (text) per preset. */
class AntiquePresetResources
{
public:
    static void getResource (const juce::String& name, const char*& data, int& size);
    static SxImageRgbaBytes* loadImage (const juce::String& name);
    static SxImageAlphaByte* loadAlphaImage (const juce::String& name);
    static const SxResourceTableData& getTable() noexcept;
};

/** Factory presets of the Faded style, paired as in AntiquePresetResources. */
class FadedPresetResources
{
public:
    static void getResource (const juce::String& name, const char*& data, int& size);
    static SxImageRgbaBytes* loadImage (const juce::String& name);
    static SxImageAlphaByte* loadAlphaImage (const juce::String& name);
    static const SxResourceTableData& getTable() noexcept;
};

/** Factory presets of the Patinelle style, paired as in AntiquePresetResources. */
class PatinellePresetResources
{
public:
    static void getResource (const juce::String& name, const char*& data, int& size);
    static SxImageRgbaBytes* loadImage (const juce::String& name);
    static SxImageAlphaByte* loadAlphaImage (const juce::String& name);
    static const SxResourceTableData& getTable() noexcept;
};

/** The version of the factory presets: a last run below it installs them again. */
constexpr int factoryPresetsVersion = 0x040B00;

/** The running application's version (2.79.0), written as the last-run version. */
constexpr int runningApplicationVersion = 0x024F00;

/** What one install did. */
struct FactoryPresetInstall
{
    int filesWritten = 0;           ///< files this call wrote
    int userFilesKept = 0;          ///< files under a factory name with other bytes, left as they are
    bool failed = false;            ///< a file could not be written
    juce::String error;             ///< the first failure, for the user
};

/** The embedded preset table of a style ("NAME.jpg" then "NAME.pre" per preset), or
    null for a layer that has none. */
const SxResourceTableData* getFactoryPresetTable (const Layer& style);

/** Writes every entry of the style's table, in table order, into its preset folder.
    Goes on past a failed file so that as many presets as possible arrive. */
FactoryPresetInstall installFactoryPresets (Layer& style);

/** The start-up rule for one style: installs when the style has no user presets
    (its folder is missing or holds at most one file); otherwise installs again only
    when lastRunVersion is below both factoryPresetsVersion and runningVersion.
    Nothing to do gives an empty result. */
FactoryPresetInstall installFactoryPresetsAtStartUp (Layer& style, int lastRunVersion,
                                                     int runningVersion = runningApplicationVersion);

/** The lines of a preset text as the styles' loadLegacySettings receives them: split
    at line feeds (a carriage return before one, or alone, also ends a line), with a
    final, empty entry when the text ends with a line break. */
juce::StringArray splitLegacyPresetText (const juce::String& text);
