#pragma once

#include "document/DocumentSession.h"
#include "document/SxProductAnswers.h"

#include <vector>

class Layer;
class SxSettingsStore;

//==============================================================================
/**
    Open, style, render, save without a window: the batch mode (`-r in,out`) and
    sxtool's render run this over one DocumentSession. No component, effect panel or
    thumbnail is made.

    The batch steps keep what the window's batch did with the user's settings (the
    opened photograph's path, the fresh-project notes and the last-run version). The
    factory presets are not installed by the batch, which reads none: the last-run
    version is left as it was while a style is owed them, so the window's next start
    installs them.
*/
class BatchRender
{
public:
    /** styles: the product's effect styles (owned by the application), in order;
        settings: the user's store, or null to touch no settings. */
    BatchRender (const SxProductAnswers& product, std::vector<Layer*> styles, SxSettingsStore* settings);
    ~BatchRender();

    /** The whole batch request: the output name checked before anything is read, the
        photograph opened, a random style with random settings, the full-size render and
        the save to the next free output name. 0 on success; otherwise one line on
        stderr and 1.

        The draws come from a seed: the style is the one at (seed mod number of
        styles), its settings are drawn from randomFloat's generator seeded with it,
        which is seeded again before the render, as sxtool's render --seed N --randomize
        does. With OSTRELLE_BATCH_SEED set to a whole number (for tests and timings) that
        is the seed and the draws are repeatable; otherwise the seed is taken from the
        clock. The overlay and border the draw will choose are decoded on worker threads
        while the photograph is read; copies of them for the user's cache folder that
        are not written when the run ends are left to a child process (the caller may
        end the process at once). */
    int run (const juce::File& input, const juce::File& output);

    /** The seed OSTRELLE_BATCH_SEED names, if it holds a whole number. */
    static bool getSeedFromEnvironment (juce::int64& seed);

    //==============================================================================
    // The steps, for callers that choose the style themselves.

    /** Opens the photograph and builds its working image; false with the message.
        Without withWorkingImage (a run that only renders at full size) none is built:
        the render needs only the photograph, and a small photograph is not enlarged
        to the preview's size for nothing. */
    bool open (const juce::File& input, juce::String& error, bool withWorkingImage = true);

    /** Makes the style the document's style. It stays the caller's: it must outlive
        this object, which only detaches it. */
    void useStyle (Layer& style);

    /** The style at that index of the styles (0 when outside), with the settings
        drawn anew when randomize is set. */
    Layer* chooseStyle (int index, bool randomize);

    /** Draws the document style's settings anew (from randomFloat's generator) and
        keeps them as an undo step, as the batch does for the style it chose. */
    void drawSettings();

    /** Renders at full size (the preview is not rendered again); the caller releases
        the result. Null when nothing could be rendered. */
    SxImageRgbaBytes* render();

    /** Writes the result (taken over); an empty text on success, else the reason. With
        a batch request the result is claimed under the first free output name. */
    juce::String save (SxImageRgbaBytes* result, const juce::File& file, SxDocumentFiles::BatchOutput* batch = nullptr);

    DocumentSession& getSession() noexcept                 { return session; }

    /** Where an unreadable settings file was put aside, as one sentence for the user
        (the batch's line and the window's notice both end with it). */
    static juce::String describeKeptAsideSettings (const SxSettingsStore& settings);

private:
    const SxProductAnswers& product;
    std::vector<Layer*> styles;
    SxSettingsStore* settings;
    DocumentSession session;

    juce::PropertiesFile* getUserSettings() const;
    void noteSnapshot();
    void noteSaveLocation (const juce::File& file);
    void noteLastRunVersion();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatchRender)
};
