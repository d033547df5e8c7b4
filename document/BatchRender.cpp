#include "document/BatchRender.h"
#include "core/storage/SxWriteErrors.h"
#include "document/SxDocumentFiles.h"
#include "document/SxSettingsStore.h"

#include "core/images/SxImage.h"
#include "core/images/SxPixelMemory.h"
#include "core/images/exif/SxExifReader.h"
#include "core/resources/SxContentPictureCache.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxSafeFile.h"
#include "core/util/SxAppHost.h"
#include "core/util/SxRandom.h"
#include "core/util/SxRowBands.h"
#include "core/util/SxUtilities.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/styles/EffectStyle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <iostream>


namespace
{
    /** The product's names for the lower libraries while no main component answers. */
    class ProductHost  : public SxAppHost
    {
    public:
        explicit ProductHost (const SxProductAnswers& p) : product (p)
        {
            if (SxAppHost::getInstance() == nullptr)
            {
                SxAppHost::setInstance (this);
                registered = true;
            }
        }

        ~ProductHost() override
        {
            if (registered && SxAppHost::getInstance() == this)
                SxAppHost::setInstance (nullptr);
        }

        juce::String getApplicationName() const override     { return product.applicationName; }
        juce::String getContentName() const override         { return product.contentName; }

    private:
        const SxProductAnswers& product;
        bool registered = false;
    };
}

namespace
{
    /** The size the full-size render of the photograph will have, from its header alone
        (a JPEG turned upright as the opening turns it, a PNG as stored); false when
        the header does not say. */
    bool readRenderSize (const juce::File& input, int& width, int& height)
    {
        // Before the opening itself: a pipe would hold the open for good, and the opening
        // names the reason for anything refused here.
        if (! SxFileRead::check (input, SxDocumentFiles::maximumPhotographFileBytes).ok())
            return false;

        juce::FileInputStream stream (input);
        uint8_t head[24] {};

        if (! stream.openedOk() || stream.read (head, (int) sizeof (head)) != (int) sizeof (head))
            return false;

        if (std::memcmp (head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp (head + 12, "IHDR", 4) == 0)
        {
            const auto be = [&head] (int at) { return (int64_t) head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
            width = (int) juce::jlimit<int64_t> (0, 1 << 30, be (16));
            height = (int) juce::jlimit<int64_t> (0, 1 << 30, be (20));
            return width > 0 && height > 0;
        }

        if (head[0] != 0xFF || head[1] != 0xD8)
            return false;

        const JpegExifReadLock lock;
        const auto info = readJpegImageInfo (input.getFullPathName().toRawUTF8());
        const bool turned = info.orientation == 6 || info.orientation == 8;
        width = (int) juce::jmin<uint32_t> (1u << 30, turned ? info.height : info.width);
        height = (int) juce::jmin<uint32_t> (1u << 30, turned ? info.width : info.height);
        return width > 0 && height > 0;
    }
}

//==============================================================================
BatchRender::BatchRender (const SxProductAnswers& p, std::vector<Layer*> s, SxSettingsStore* store)
    : product (p), styles (std::move (s)), settings (store)
{
    session.createLayerManager (nullptr, true);
}

BatchRender::~BatchRender()
{
    // The style belongs to the application or the caller: the stack lets go of it.
    if (auto* style = session.layerManager->getEffectLayer())
    {
        session.layerManager->detachLayer (style);
        style->layerManager = nullptr;
    }
}

juce::PropertiesFile* BatchRender::getUserSettings() const
{
    return settings != nullptr ? &settings->getUserSettings() : nullptr;
}

void BatchRender::noteSnapshot()
{
    session.pushUndoSnapshot (false);

    if (auto* user = getUserSettings())
        SxUndo::noteSnapshotTaken (*user);
}

void BatchRender::noteLastRunVersion()
{
    auto* user = getUserSettings();

    if (user == nullptr)
        return;

    // The batch reads no preset, so it does not install them: the window installs them
    // when it next starts. The last run's version moves on only when no style is owed
    // its factory presets, so the window's start still sees that they are due (a
    // missing folder is found again in any case; an update's new presets only so).
    const int lastRun = user->getIntValue ("lastVersionNumber", 0);

    for (auto* style : styles)
        if (style != nullptr && DocumentSession::shouldInstallFactoryPresets (style->hasUserPresets(), lastRun,
                                                                              product.defaultPresetsVersion,
                                                                              product.runningVersion))
            return;

    user->setValue ("lastVersionNumber", product.runningVersion);
}

//==============================================================================
bool BatchRender::open (const juce::File& input, juce::String& error, bool withWorkingImage)
{
    session.setFullSizeOnly (! withWorkingImage);

    juce::String reason;

    if (! session.open (input, reason))
    {
        error = SxDocumentFiles::openErrorMessage (input, reason);
        return false;
    }

    if (auto* user = getUserSettings())
        DocumentSession::noteOpened (*user, input);

    if (withWorkingImage && session.makeWorkingImage (product.previewBounds, product.usesBoxResample) == nullptr)
    {
        error = SxDocumentFiles::openErrorMessage (input, "the working image could not be made");
        return false;
    }

    session.startDocument (styles, nullptr, false);

    if (session.layerManager->getEffectLayer() == nullptr && ! styles.empty())
        useStyle (*styles.front());

    noteSnapshot();
    return true;
}

void BatchRender::useStyle (Layer& style)
{
    if (session.layerManager->getEffectLayer() == &style)
        return;

    // The outputs of the styles go with the style that leaves.
    for (auto* s : styles)
        s->releaseImages();

    if (std::find (styles.begin(), styles.end(), &style) == styles.end())
        style.sourceImageChanged (session.workingImage.get(), false);

    session.chooseStyle (style, nullptr, false);
}

Layer* BatchRender::chooseStyle (int index, bool randomize)
{
    if (styles.empty())
        return nullptr;

    auto* style = styles[(size_t) (index >= 0 && index < (int) styles.size() ? index : 0)];
    useStyle (*style);

    if (randomize)
        drawSettings();

    return style;
}

void BatchRender::drawSettings()
{
    session.layerManager->randomizeAllLayers();
    session.layerManager->setAllNeedRender();
    noteSnapshot();
}

bool BatchRender::getSeedFromEnvironment (juce::int64& seed)
{
    const auto* text = std::getenv ("OSTRELLE_BATCH_SEED");

    if (text == nullptr)
        return false;

    const auto trimmed = juce::String (text).trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;

    if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
        return false;

    seed = trimmed.getLargeIntValue();
    return true;
}

SxImageRgbaBytes* BatchRender::render()
{
    return session.renderFullSize (false);
}

void BatchRender::noteSaveLocation (const juce::File& file)
{
    if (auto* user = getUserSettings())
        DocumentSession::noteSaved (*user, file, user->getBoolValue ("useImageLocation", true));
}

juce::String BatchRender::save (SxImageRgbaBytes* result, const juce::File& file, SxDocumentFiles::BatchOutput* batch)
{
    noteSaveLocation (file);
    return session.save (result, file, nullptr, batch);
}

juce::String BatchRender::describeKeptAsideSettings (const SxSettingsStore& store)
{
    const auto kept = store.getKeptAsideFile();
    return kept != juce::File() ? "The old file was kept as \"" + kept.getFullPathName() + "\"."
                                : "The old file could not be moved and was left as it is; settings will not be saved over it.";
}

//==============================================================================
int BatchRender::run (const juce::File& input, const juce::File& output)
{
    const ProductHost host (product);

    // One picture is rendered and the process ends: memory freed on the way is kept for
    // the next chunk of rows rather than faulted in again.
    SxPixelMemory::keepHeapForOneRender();
    startRowBandThreads();

    if (settings != nullptr && settings->wasReset())
        std::cerr << "The settings file could not be read (" << settings->getUnreadableReason()
                  << "); the settings were reset. " << describeKeptAsideSettings (*settings) << std::endl;

    noteLastRunVersion();

    // A settings or swap-file write that fails says so in one line; it does not fail
    // the batch when the photograph itself was written.
    SxWriteErrors::setUnattendedFailureTeller ([name = product.applicationName] (const juce::String& message)
    {
        std::cerr << name << ": " << message << std::endl;
    });

    const auto fail = [this] (const juce::String& message)
    {
        std::cerr << product.applicationName << ": " << message << std::endl;

        if (settings != nullptr)
            settings->save();

        return 1;
    };

    // A name the save could not write is refused before anything is read or rendered.
    juce::File target;
    juce::String error;

    if (! SxDocumentFiles::freeBatchOutputFile (output, input, target, error))
        return fail ("Could not save: " + error + ".");

    // A folder the result could never go into is found before the render, not after.
    const auto folderProblem = SxSafeFile::checkFolderWritable (target.getParentDirectory());

    if (folderProblem.isNotEmpty())
        return fail ("Could not save: " + folderProblem + ".");

    // Without a seed from the environment the draws take one from the clock.
    const int styleCount = (int) juce::jmax ((size_t) 1, styles.size());
    juce::int64 seed = 0;

    if (! getSeedFromEnvironment (seed))
        seed = juce::Random().nextInt64();

    const int styleIndex = (int) (((seed % styleCount) + styleCount) % styleCount);

    // Copies of content pictures decoded by this run that are not on disk by its end
    // are written by a child process of low priority: the run, and whatever waits for
    // it, does not wait for them (declared first, so this is done last).
    const struct CacheWritesScope
    {
        ~CacheWritesScope()    { SxContentPictureCache::finishWritesApart(); }
    } cacheWritesScope;

    // The overlay and border the draw will choose are decoded while the photograph is,
    // at the size the render needs when the photograph's header gives it.
    const struct PrefetchScope
    {
        ~PrefetchScope()    { EffectStyle::dropPrefetchedContent(); }
    } prefetchScope;

    int renderWidth = 0, renderHeight = 0;

    if (styleIndex < (int) styles.size() && readRenderSize (input, renderWidth, renderHeight))
    {
        if (auto* style = dynamic_cast<EffectStyle*> (styles[(size_t) styleIndex]))
        {
            seedRandomFloat (seed);
            style->prefetchContentOfNextDraw (renderWidth, renderHeight);
        }
    }

    // The batch shows no preview: the full-size render is all it makes.
    if (! open (input, error, false))
        return fail (error);

    seedRandomFloat (seed);
    chooseStyle (styleIndex, true);
    seedRandomFloat (seed);

    startTimingB();

    // The next free name is taken when the render starts, as the window's save does.
    if (! SxDocumentFiles::freeBatchOutputFile (output, input, target, error))
        return fail ("Could not save: " + error + ".");

    auto* result = render();
    logTimingB ("Render Complete");

    if (result == nullptr)
        return fail ("Could not save: the image could not be rendered.");

    // The settings hold everything they will hold once the save location is noted:
    // they are written (each write waits for the disk) while the image is encoded.
    noteSaveLocation (target);
    std::future<void> settingsWritten;

    if (settings != nullptr)
        settingsWritten = std::async (std::launch::async, [this] { settings->save(); });

    // The output name is claimed only when the file is complete: other batches and
    // programs may have taken the name guessed before the render.
    SxDocumentFiles::BatchOutput batch { output, input, {} };
    error = session.save (result, target, nullptr, &batch);

    if (settingsWritten.valid())
        settingsWritten.get();

    if (error.isNotEmpty())
        return fail ("Could not save " + target.getFileName().quoted() + ": " + error + ".");

    // Only a file under the name asked for (the output with the input's extension when
    // it named none) sent the result elsewhere: that is the name said to be taken.
    const auto requested = SxDocumentFiles::requestedBatchOutputFile (output, input);

    if (batch.written != juce::File() && batch.written != requested)
        std::cerr << product.applicationName << ": " << requested.getFileName().quoted() << " exists; the result was written to "
                  << batch.written.getFullPathName().quoted() << std::endl;

    return 0;
}
