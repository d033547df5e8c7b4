/*
 * Holds one open photograph (the full-size image, the preview-sized working image, resolution and
 * properties), the layer stack built over it and the latest render results. Opening reads into a
 * ReadPhotograph, on the caller's runner if one is given, and take then installs it and tells
 * listeners. makeWorkingImage then picks the source the base layer shows. createLayerManager must
 * come before startDocument, chooseStyle and any render, which all do nothing or fail without a
 * stack. Full-size renders run as begin, run, end, so the stack can be switched to the full-size
 * source and back. The file also holds the settings keys, undo snapshots, unsaved-change tracking
 * and the factory-preset decision.
 */
#include "document/DocumentSession.h"
#include "document/SxDocumentFiles.h"
#include "document/SxProjectFiles.h"

#include "core/images/SxImage.h"
#include "core/storage/SxXmlText.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/PresetFile.h"
#include "layers/StaticImageLayer.h"

#include <algorithm>
#include <utility>

namespace
{
    /** The preview bounds (inclusive edges) as the resampler's rectangle. */
    SxRect toPreviewRect (juce::Rectangle<int> bounds)
    {
        // SxRect takes two corners, not a size: bounds at (10, 20) sized 100 by 50 become (10, 20,
        // 110, 70).
        return SxRect ((float) bounds.getX(), (float) bounds.getY(), (float) bounds.getRight(), (float) bounds.getBottom());
    }
}

//==============================================================================
DocumentSession::DocumentSession() = default;

DocumentSession::~DocumentSession()
{
    // A full-size result that endFullSizeRender never handed out is released here.
    if (fullSizeResult != nullptr)
        std::exchange (fullSizeResult, nullptr)->release();

    // The styles belong to the application: the stack only detaches them.
    layerManager.reset();
}

LayerManager& DocumentSession::createLayerManager (LayerManagerCallback* host, bool singleEffectMode)
{
    // Replaces any earlier stack; with no host given, the session itself answers the stack's
    // callbacks.
    layerManager = std::make_unique<LayerManager>();
    layerManager->callback = host != nullptr ? host : this;
    layerManager->setSingleEffectMode (singleEffectMode);
    return *layerManager;
}

//==============================================================================
bool DocumentSession::open (const juce::File& file, juce::String& reason, const WorkRunner& runRead,
                            const OpenExtras* extras)
{
    ReadPhotograph photograph;

    // open is read followed by take; when read fails nothing of the current document is touched.
    if (! read (file, photograph, reason, runRead, extras))
        return false;

    take (std::move (photograph));
    return true;
}

bool DocumentSession::read (const juce::File& file, ReadPhotograph& out, juce::String& reason, const WorkRunner& runRead,
                            const OpenExtras* extras)
{
    // Read into temporaries: a photograph that cannot be read leaves the document as it was.
    ReadPhotograph result;
    result.file = file;
    bool wasRead = false;
    // The lambda captures these locals by reference and wasRead is checked right after, so runRead
    // must finish the work before it returns.
    const std::function<void()> work = [&]
    {
        wasRead = SxDocumentFiles::readPhotograph (file, result.photograph, reason);

        // Without extras only the photograph is read; no working image is made ahead.
        if (! wasRead || extras == nullptr)
            return;

        // Seconds for a large photograph: done where the reading ran, not on the caller's thread.
        if (! extras->previewBounds.isEmpty())
        {
            result.workingImage.reset (SxDocumentFiles::createWorkingImage (*result.photograph.image,
                                                                            toPreviewRect (extras->previewBounds),
                                                                            extras->boxResample));
            // Bounds and resample mode are kept so makeWorkingImage can tell whether this image
            // still fits its request.
            result.workingBounds = extras->previewBounds;
            result.boxResample = extras->boxResample;
        }

        // The hook sees the decoded photograph on the reading thread, before the session owns it.
        if (extras->withPhotograph)
            extras->withPhotograph (*result.photograph.image);
    };

    if (runRead)
        runRead (work);
    else
        work();

    if (! wasRead)
        return false;

    // out is written only on success, so a failed read leaves the caller's ReadPhotograph as it
    // was.
    out = std::move (result);
    return true;
}

void DocumentSession::take (ReadPhotograph&& read)
{
    // The old working image and any prepared one are dropped: both were made from the previous
    // photograph.
    fullSizeImage.reset (read.photograph.image.release());
    workingImage.reset();
    prepared = {};

    // The prepared image records the full-size image it came from, so makeWorkingImage can match
    // it by identity.
    if (read.workingImage != nullptr)
        prepared = { std::move (read.workingImage), fullSizeImage.get(), read.workingBounds, read.boxResample };

    currentFile = read.file;
    imageProperties = read.photograph.properties;
    resolutionX = read.photograph.resolutionX;
    resolutionY = read.photograph.resolutionY;
    photographDamaged = read.photograph.damaged;

    // Listeners are told only once every field describes the new photograph.
    listeners.call ([this] (Listener& l) { l.documentOpened (*this); });
}

SxImageRgbaBytes* DocumentSession::makeWorkingImage (juce::Rectangle<int> bounds, bool boxResample,
                                                     const std::function<void (SxImageRgbaBytes*)>& showFirst)
{
    // One made while the photograph was read serves only that photograph and these bounds.
    auto ahead = std::exchange (prepared, {});

    if (fullSizeImage == nullptr)
        return nullptr;

    // The prepared image is used only when all four match; otherwise one is resampled now and the
    // unused prepared image is freed with ahead.
    auto* working = ahead.image != nullptr && ahead.from == fullSizeImage.get() && ahead.bounds == bounds
                      && ahead.boxResample == boxResample
                        ? ahead.image.release()
                        : SxDocumentFiles::createWorkingImage (*fullSizeImage, toPreviewRect (bounds), boxResample);

    if (working == nullptr)
        return nullptr;

    // The effect's output goes with the source it was made from.
    previewResult = nullptr;

    // showFirst runs while the previous working image is still alive, so anything that still
    // points at it can move to the new one first.
    if (showFirst)
        showFirst (working);

    // Resetting frees the previous working image; the returned pointer stays owned by the session.
    workingImage.reset (working);
    return working;
}

StaticImageLayer* DocumentSession::getBaseLayer() const
{
    if (layerManager == nullptr)
        return nullptr;

    const auto layers = layerManager->getLayers();
    // The base is the stack's first layer, and only when it is a StaticImageLayer; any other first
    // layer gives null.
    return layers.empty() ? nullptr : dynamic_cast<StaticImageLayer*> (layers.front());
}

StaticImageLayer* DocumentSession::attachBaseLayer()
{
    if (layerManager == nullptr)
        return nullptr;

    auto* base = getBaseLayer();

    // The base layer is created once per stack and reused on later opens.
    if (base == nullptr)
    {
        base = new StaticImageLayer();
        layerManager->addLayer (base);
    }

    // The base layer only points at the working image; the session keeps owning it.
    base->sourceImage = workingImage.get();
    return base;
}

void DocumentSession::startDocument (const std::vector<Layer*>& styles, LayerCallback* host, bool fresh)
{
    // Without a stack there is nothing to attach, and the styles are not told either.
    if (attachBaseLayer() == nullptr)
        return;

    for (auto* style : styles)
    {
        if (host != nullptr)
            style->layerCallback = host;

        // Each style gets the new source; fresh is passed through unchanged.
        style->sourceImageChanged (workingImage.get(), fresh);
    }

    // A style of the caller's own is told of the new photograph too.
    if (auto* current = layerManager->getEffectLayer())
        if (std::find (styles.begin(), styles.end(), current) == styles.end())
            current->sourceImageChanged (workingImage.get(), fresh);

    // Undo is cleared so no step can bring back settings made for the previous photograph.
    undoHistory.reset();
}

void DocumentSession::noteOpened (juce::PropertiesFile& userSettings, const juce::File& file)
{
    userSettings.setValue ("ImagePath", file.getFullPathName());
    // ImagePath is written first, then the undo note, then the pending-load path is cleared.
    SxUndo::noteDocumentOpened (userSettings);
    userSettings.setValue ("NeedsToLoadImagePath", juce::String());
}

namespace
{
    /** Where the last save went: every open writes "ImagePath", so with the save
        chooser set to start at the last saved location it has a key of its own. */
    constexpr const char* lastSavedPathKey = "lastSavedImagePath";
}

void DocumentSession::noteSaved (juce::PropertiesFile& userSettings, const juce::File& file, bool useImageLocation)
{
    // With useImageLocation the remembered folder stays the opened photograph's; the last saved
    // path is recorded either way.
    if (! useImageLocation)
        userSettings.setValue ("ImagePath", file.getFullPathName());

    userSettings.setValue (lastSavedPathKey, file.getFullPathName());
}

juce::String DocumentSession::saveStartPath (const juce::PropertiesFile& userSettings, bool useImageLocation)
{
    const auto lastSaved = userSettings.getValue (lastSavedPathKey, {});
    // With useImageLocation false and a last save recorded, that path is the start; otherwise, as
    // when nothing was saved yet, the opened photograph's path is.
    return ! useImageLocation && lastSaved.isNotEmpty() ? lastSaved : userSettings.getValue ("ImagePath", {});
}

std::unique_ptr<SxImageRgbaBytes> DocumentSession::keepUneditedPhotograph (const SxImageRgbaBytes& photograph, juce::String& error)
{
    error.clear();
    const auto file = SxImageRgbaBytes::getDataFile (uneditedSwapFileName);
    file.getParentDirectory().createDirectory();
    juce::String reason;

    // (The write removes an older copy first, so none survives to be cropped from.)
    if (photograph.saveToDataFile (uneditedSwapFileName, &reason))
        return nullptr;

    // An error is reported only when the write gave a reason; the in-memory copy is returned in
    // both cases.
    if (reason.isNotEmpty())
        error = "The unedited photograph could not be kept for the crop in " + file.getFullPathName().quoted() + ": "
                  + reason + ". It is kept in memory instead, so the crop still works.";

    return std::unique_ptr<SxImageRgbaBytes> (photograph.createCopy());
}

std::shared_ptr<SxImageRgbaBytes> DocumentSession::getUneditedPhotograph() const
{
    // An in-memory copy wins; otherwise the swap file is read anew on each call, null when it is
    // missing or empty.
    if (uneditedInMemory != nullptr && ! uneditedInMemory->isNull())
        return uneditedInMemory;

    auto readBack = std::make_shared<SxImageRgbaBytes>();

    if (! readBack->loadFromDataFile (uneditedSwapFileName, false) || readBack->isNull())
        return nullptr;

    return readBack;
}

void DocumentSession::chooseStyle (Layer& style, LayerCallback* host, bool requestRender)
{
    if (layerManager == nullptr)
        return;

    // The style is attached to this stack before it becomes the effect layer, then selected and
    // marked dirty so the next render recomputes from it.
    style.layerManager = layerManager.get();
    style.layerCallback = host;
    layerManager->setEffectLayer (&style, false);

    layerManager->selectLayer (&style, true);
    style.setNeedsRender (true);
    layerManager->invalidateFrom (&style, requestRender);
}

bool DocumentSession::applyPreset (const juce::File& file, juce::String& reason)
{
    auto* layer = layerManager != nullptr ? layerManager->getEffectLayer() : nullptr;

    if (layer == nullptr)
    {
        reason = "no style is chosen";
        return false;
    }

    // Checks run in order: no style, oversized file, then a preset whose settings do not apply.
    if (PresetFile::isTooLarge (file))
    {
        reason = "the preset is larger than 64 MB";
        return false;
    }

    if (! PresetFile::applyTo (*layer, PresetFile::readFile (file)))
    {
        reason = "the preset holds no settings";
        return false;
    }

    // The style is only marked for rendering; nothing is rendered here.
    layer->setNeedsRender (true);
    return true;
}

juce::String DocumentSession::saveProject (const juce::File& target, const ColorHistoryAddon* colours)
{
    if (layerManager == nullptr || fullSizeImage == nullptr)
        return "no photograph is open";

    // The preview shows the document as it is (an unchanged stack answers its cached
    // outputs).
    const SxImageRgbaBytes* render = nullptr;

    // A preview is rendered only when a working image and base layer exist; otherwise the project
    // is written with no preview.
    if (workingImage != nullptr && getBaseLayer() != nullptr)
    {
        layerManager->fullSize = false;
        render = layerManager->render (nullptr, false, false);
    }

    return SxProjectFiles::writeProject (target, *layerManager, colours, *fullSizeImage,
                                         resolutionX, resolutionY, render);
}

bool DocumentSession::loadEffectSnapshot (SxPropertySet snapshot)
{
    auto* effect = layerManager != nullptr ? layerManager->getEffectLayer() : nullptr;

    // An empty snapshot is refused so the effect is not loaded with nothing.
    if (effect == nullptr || snapshot.getAllProperties().size() == 0)
        return false;

    effect->loadSettings (snapshot, false);
    effect->setNeedsRender (true);
    return true;
}

//==============================================================================
void DocumentSession::pushUndoSnapshot (bool layerMode)
{
    if (layerManager == nullptr)
        return;

    // layerMode picks a snapshot of the whole stack; otherwise only the effect layer's settings
    // are kept.
    undoHistory.push (layerMode ? SxUndo::makeLayerSnapshot (*layerManager)
                                : SxUndo::makeEffectSnapshot (layerManager->getEffectLayer()));
}

namespace
{
    /** The document's settings as text, the same snapshot undo keeps. */
    juce::String documentState (LayerManager* manager, bool layerMode)
    {
        if (manager == nullptr)
            return {};

        // Built the same way as the undo snapshot, and flattened to one line so two states compare
        // as text.
        const auto snapshot = layerMode ? SxUndo::makeLayerSnapshot (*manager)
                                        : SxUndo::makeEffectSnapshot (manager->getEffectLayer());
        const auto xml = snapshot.createXml();
        return xml != nullptr ? SxXmlText::toSingleLine (*xml, true) : juce::String();
    }
}

void DocumentSession::markSaved (bool layerMode)
{
    // markSaved and hasUnsavedChanges must be given the same layerMode, or the texts differ even
    // with nothing changed.
    savedState = documentState (layerManager.get(), layerMode);
    pixelsChanged = false;
}

bool DocumentSession::hasUnsavedChanges (bool layerMode) const
{
    // With no working image or stack nothing counts as unsaved.
    if (workingImage == nullptr || layerManager == nullptr)
        return false;

    return pixelsChanged || documentState (layerManager.get(), layerMode) != savedState;
}

//==============================================================================
SxImageRgbaBytes* DocumentSession::renderPreview (const SxRect* area, bool regionFlag)
{
    if (layerManager == nullptr)
        return nullptr;

    // The preview render keeps its result in previewResult, and listeners get it flagged as not
    // full size.
    layerManager->fullSize = false;
    previewResult = layerManager->render (area, regionFlag, false);
    listeners.call ([this] (Listener& l) { l.renderFinished (*this, previewResult, false); });
    return previewResult;
}

bool DocumentSession::beginFullSizeRender()
{
    auto* base = getBaseLayer();

    // Without a working image the render goes ahead only in fullSizeOnly mode.
    if (layerManager == nullptr || base == nullptr || fullSizeImage == nullptr
         || (workingImage == nullptr && ! fullSizeOnly))
        return false;

    layerManager->fullSize = true;
    auto* effect = layerManager->getEffectLayer();
    // The effect may supply its own full-size source; when it differs from the photograph,
    // endFullSizeRender releases it.
    fullSizeSource = effect != nullptr ? effect->prepareFullSizeSource (fullSizeImage.get()) : fullSizeImage.get();

    if (fullSizeSource == nullptr)
        fullSizeSource = fullSizeImage.get();

    base->sourceImage = fullSizeSource;
    layerManager->beginFullSizeRender (workingImage.get(), fullSizeSource);

    // An earlier full-size result still held is released before the new render.
    if (fullSizeResult != nullptr)
        std::exchange (fullSizeResult, nullptr)->release();

    layerManager->captureRenderSettings();
    return true;
}

void DocumentSession::runFullSizeRender (bool rerenderPreview)
{
    // Assumes beginFullSizeRender succeeded: the stack is used without a null check.
    fullSizeResult = layerManager->render (nullptr, false, true);

    auto* base = getBaseLayer();
    layerManager->endFullSizeRender (workingImage.get(), base != nullptr ? base->sourceImage : nullptr);

    // Restores the base layer to the working image and renders the preview again in the same run.
    if (rerenderPreview)
    {
        layerManager->fullSize = false;

        if (base != nullptr)
            base->sourceImage = workingImage.get();

        previewResult = layerManager->render (nullptr, false, false);
    }
}

SxImageRgbaBytes* DocumentSession::endFullSizeRender (bool rerenderPreview)
{
    // Only a source the effect made is released; the photograph itself stays owned by the session.
    if (fullSizeSource != nullptr && fullSizeSource != fullSizeImage.get())
        fullSizeSource->release();

    fullSizeSource = nullptr;

    // Without the preview rerender, preview mode is restored here instead.
    if (! rerenderPreview && layerManager != nullptr)
    {
        layerManager->fullSize = false;

        if (auto* base = getBaseLayer())
            base->sourceImage = workingImage.get();
    }

    // The result passes to the caller, who must release it; listeners see it flagged as full size.
    auto* result = std::exchange (fullSizeResult, nullptr);
    listeners.call ([this, result] (Listener& l) { l.renderFinished (*this, result, true); });
    return result;
}

SxImageRgbaBytes* DocumentSession::renderFullSize (bool rerenderPreview)
{
    // A failed begin gives null and leaves the stack in preview mode.
    if (! beginFullSizeRender())
        return nullptr;

    runFullSizeRender (rerenderPreview);
    return endFullSizeRender (rerenderPreview);
}

juce::String DocumentSession::save (SxImageRgbaBytes* result, const juce::File& file, const WorkRunner& runWrite,
                                    SxDocumentFiles::BatchOutput* batch)
{
    // The result is adopted, so the caller must not release it after saving.
    auto image = SxRetained<SxImageRgbaBytes>::adopt (result);
    juce::String error;
    // As with read, runWrite must finish the work before returning, since error and image are
    // captured by reference.
    const std::function<void()> work = [&]
    {
        error = SxDocumentFiles::writeImage (std::move (image), file, resolutionX, resolutionY, imageProperties, batch);
    };

    if (runWrite)
        runWrite (work);
    else
        work();

    return error;
}

float DocumentSession::getRenderScale()
{
    // A positive override wins; zero or below falls back to the computed scale.
    if (scaleOverride > 0.0f)
        return scaleOverride;

    if (fullSizeImage == nullptr)
        return 1.0f;

    auto* base = getBaseLayer();

    if (base == nullptr || base->sourceImage == nullptr)
        return 1.0f;

    // The longer side of the base layer's current source over 1024: a 4096 by 3072 source gives
    // 4.0, a 1024 by 768 preview gives 1.0.
    return (float) juce::jmax (base->sourceImage->width, base->sourceImage->height) / 1024.0f;
}

//==============================================================================
bool DocumentSession::shouldInstallFactoryPresets (bool hasUserPresets, int lastRunVersion,
                                                   int defaultPresetsVersion, int runningVersion)
{
    // A style with no user presets is always given the factory presets.
    if (! hasUserPresets)
        return true;

    // With user presets: only when the defaults' version is known (not -1) and the last run is
    // older than both it and the running version; last run 3, defaults 5, running 6 installs, last
    // run 5 does not.
    return defaultPresetsVersion != -1
        && lastRunVersion < defaultPresetsVersion
        && lastRunVersion < runningVersion;
}

juce::String DocumentSession::installFactoryPresets (const std::vector<Layer*>& styles, int lastRunVersion,
                                                     int defaultPresetsVersion, int runningVersion)
{
    // Each style that fails adds its message; the text names the first and counts the rest, e.g.
    // three failures end with "(and 2 more styles)."
    juce::StringArray failures;

    for (auto* style : styles)
        if (style != nullptr && shouldInstallFactoryPresets (style->hasUserPresets(), lastRunVersion,
                                                             defaultPresetsVersion, runningVersion))
        {
            style->installFactoryPresets();

            if (style->getFactoryPresetInstallError().isNotEmpty())
                failures.add (style->getFactoryPresetInstallError());
        }

    if (failures.isEmpty())
        return {};

    return "The factory presets could not be installed: " + failures[0]
         + (failures.size() > 1 ? " (and " + juce::String (failures.size() - 1) + " more styles)" : juce::String())
         + ".";
}

//==============================================================================
void DocumentSession::writeDocumentProperties (SxPropertySet& set) const
{
    // Writes the full-size photograph and its resolution into the set.
    SxProjectFiles::writeDocumentProperties (set, fullSizeImage.get(), resolutionX, resolutionY);
}

void DocumentSession::readDocumentProperties (const SxPropertySet& set)
{
    auto properties = SxProjectFiles::readDocumentProperties (set);

    // The photograph is replaced only when the set holds one; the resolution is always
    // overwritten.
    if (properties.photograph != nullptr)
        fullSizeImage.reset (properties.photograph.release());

    resolutionX = properties.resolutionX;
    resolutionY = properties.resolutionY;
}
