/*
 * Base of every layer in the document. It holds the layer's output, secondary and scratch images,
 * its addons, its tools and its owned sub-layers, and an editor that is made on demand through
 * LayerControls. Most hooks (settings, render, full-size render, controls) first pass the call to
 * a copy of the addon list, so an addon that removes itself during the call does not break the
 * loop, and then do the layer's own part. Rendering is cached: getRenderedImage calls render only
 * when renderNeeded is set or the input size has changed, and render sizes the output image to the
 * input. Settings go out and back in through an SxPropertySet under fixed keys.
 */
#include "Layer.h"
#include "core/storage/SxSafeFile.h"

#include "LayerControls.h"
#include "LayerHost.h"
#include "LayerManager.h"
#include "LayerRegistry.h"
#include "LayerStateKeys.h"

#include "core/storage/SxPropertySet.h"
#include "core/util/SxAppHost.h"
#include "core/util/SxPresetFolders.h"

#include <algorithm>

//==============================================================================
AddonCallback::AddonCallback (Layer& owningLayer)  : layer (owningLayer)
{
    // Joining the layer's list here and leaving it in the destructor keeps list membership tied to
    // the addon's lifetime, so the layer must still exist when an addon is deleted.
    layer.addAddon (this);
}

AddonCallback::~AddonCallback()
{
    layer.removeAddon (this);
}

//==============================================================================
Layer::Layer() = default;

// Pages are deleted while the editor still exists, so it gets pagesDeleted; the editor goes last
// of all.
Layer::~Layer()
{
    // Pages still shown when the layer goes are its own to delete.
    deletePages();

    outputImage.reset();
    secondaryImage.reset();
    scratchImage.reset();

    // Each addon takes itself out of the list as it goes.
    while (! addons.empty())
    {
        auto* addon = addons.front();
        delete addon;

        // The erase runs only if the deleted addon is still at the front, so an addon that did not
        // take itself out cannot keep the loop running forever.
        if (! addons.empty() && addons.front() == addon)
            addons.erase (addons.begin());
    }

    deleteTools();

    // Sub-layers belong to this layer and are deleted with it, after its tools.
    for (auto* sub : subLayers)
        delete sub;

    subLayers.clear();

    // Its pages and tools are gone: nothing reports to the editor any more.
    editor.reset();
}

void Layer::imageListSelectionChanged (GenericImageList*, int) {}

LayerEditor* Layer::getEditor()
{
    // With no LayerControls instance this gives null and tries again on the next call.
    if (editor == nullptr)
        if (auto* controls = LayerControls::getInstance())
            editor.reset (controls->createEditor (*this));

    return editor.get();
}

void Layer::deleteTools()
{
    for (auto* tool : tools)
    {
        if (tool == nullptr)
            continue;

        // The host stops pointing at the tool before the controls delete it.
        if (LayerHost::currentTool() == tool)
            LayerHost::forgetCurrentTool (tool);

        // Only code that can make a tool can give the layer one, and that code
        // registers the controls that delete it.
        auto* controls = LayerControls::getInstance();
        jassert (controls != nullptr);

        if (controls != nullptr)
            controls->deleteTool (tool);
    }

    tools.clear();
    currentTool = nullptr;
}

Layer* Layer::createInstance() const
{
    return new Layer();
}

void Layer::copySettingsFrom (const Layer& other)
{
    // Saving changes nothing of the other layer; the operation is non-const only
    // because addons and styles save through their own non-const members.
    SxPropertySet t;
    // Flat settings (asChildSets false). Sub-layers are written by writeSubLayerEntries next.
    const_cast<Layer&> (other).saveSettings (t, false);

    writeSubLayerEntries (t, {}, other);

    selected = false;
    setNeedsRender (true);
    includeInLayerPreset = other.includeInLayerPreset;
    // Manager and callback are copied before readSubLayerEntries, which hands them to the new
    // sub-layers.
    layerManager = other.layerManager;
    layerCallback = other.layerCallback;

    loadSettings (t, false);

    // The copied sub-layers come after the ones this layer already holds.
    readSubLayerEntries (t, {}, *this, layerManager, layerCallback);
}

LayerItem* Layer::createLayerItem()
{
    return LayerControls::makeLayerItem (*this);
}

void Layer::deleteControls()
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->deleteControls();

    // Only with a tool bar panel: if one of this layer's tools is the host's current tool, the
    // callback is told that no tool is selected.
    if (LayerHost::toolBarPanel() && layerCallback != nullptr)
        for (auto* tool : tools)
            if (tool != nullptr && LayerHost::currentTool() == tool)
                layerCallback->toolSelected (nullptr);

    deletePages();
}

void Layer::deletePages()
{
    if (auto* controls = LayerControls::getInstance())
        controls->deleteTabComponents (*this);

    // Pages exist only where controls made them.
    jassert (tabComponents.empty());
    // Cleared in release builds as well, even if the controls left entries behind.
    tabComponents.clear();
    registeredControls.clear();

    if (editor != nullptr)
        editor->pagesDeleted();
}

juce::String Layer::getDisplayName() const
{
    return name.isNotEmpty() ? name : getEffectName();
}

void Layer::addTool (SxTool* tool)
{
    if (tool == nullptr)
        return;

    tools.push_back (tool);
    // The first tool stays current, not the one just added: adding A and then B leaves A current.
    currentTool = tools.front();
}

void Layer::removeTool (SxTool* tool)
{
    // Removes every occurrence of the tool. The first tool that remains becomes current, or null
    // when none remains.
    tools.erase (std::remove (tools.begin(), tools.end(), tool), tools.end());
    currentTool = tools.empty() ? nullptr : tools.front();
}

juce::Component* Layer::createToolBar()
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->createControls (this);

    return nullptr;
}

void Layer::setCurrentTool (SxTool* tool)
{
    auto* controls = LayerControls::getInstance();

    // A tool the controls already show as selected only updates the field; the callback is not
    // told again.
    if (tool != nullptr && controls != nullptr && controls->isToolSelected (*tool))
    {
        currentTool = tool;
        return;
    }

    if (layerCallback != nullptr)
        layerCallback->toolSelected (tool);

    currentTool = tool;
}

void Layer::addAddon (AddonCallback* addon)
{
    if (addon != nullptr)
        addons.push_back (addon);
}

void Layer::removeAddon (AddonCallback* addon)
{
    auto it = std::find (addons.begin(), addons.end(), addon);

    if (it != addons.end())
        addons.erase (it);
}

void Layer::createControls()
{
    tools.clear();
    createTabComponents();
}

void Layer::createTabComponents()
{
    // Without registered controls nothing shows a panel: no pages.
    if (auto* controls = LayerControls::getInstance())
        controls->createTabComponents (*this);
}

void Layer::updateControls()
{
    // Controls are updated only when pages or registered controls exist.
    if (! tabComponents.empty() || ! registeredControls.empty())
        if (auto* controls = LayerControls::getInstance())
            controls->updateControls (*this);

    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->updateControls();
}

void Layer::notifySettingsChanged()
{
    if (layerCallback != nullptr)
        layerCallback->saveUndoState();
}

SxTool* Layer::getDefaultTool()
{
    return LayerHost::panTool();
}

juce::File Layer::getPresetCategoryFolder (const juce::String& category)
{
    return SxPresetFolders::folder (SxPresetFolders::Kind::effect).getChildFile (category);
}

juce::File Layer::getPresetFolder() const
{
    return getPresetCategoryFolder (getPresetFolderName());
}

bool Layer::hasUserPresets() const
{
    const auto folder = getPresetFolder();

    if (! folder.isDirectory())
        return false;

    // Two files answer the question: every start asks it of each style, and a folder of
    // installed presets holds dozens of files, each one looked up when counted.
    int found = 0;

    // Hidden files are not counted. Zero or one file gives false, so a folder that holds a single
    // file still counts as having no user presets; the second file found gives true and ends the
    // scan.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
    {
        juce::ignoreUnused (entry);

        if (++found > 1)
            return true;
    }

    return false;
}

namespace
{
    /** A single path element: no separator, no parent reference, not empty. */
    bool isPlainFileName (const juce::String& text)
    {
        // Any ".." is refused, even inside a name: "my..preset.pre" fails as well as "../x".
        return text.isNotEmpty() && ! text.containsAnyOf ("/\\") && ! text.contains ("..");
    }
}

bool Layer::installPresetFile (const juce::String& fileName, const void* data, size_t size,
                               const juce::String& category, juce::String* reason)
{
    // The caller reports a failed install once for all its files, with the reason; a
    // line per file would bury it.
    const auto fail = [reason] (const juce::String& why)
    {
        if (reason != nullptr)
            *reason = why;

        return false;
    };

    // The style's folder name is checked too, since it becomes a path element of the target. An
    // empty category means the style's own folder.
    if (! isPlainFileName (fileName) || (category.isNotEmpty() && ! isPlainFileName (category))
         || ! isPlainFileName (getPresetFolderName()))
        return fail ("the name is not a plain file name");

    // Null data with size 0 is accepted and writes an empty file.
    if (data == nullptr && size > 0)
        return fail ("there is no data to write");

    const auto folder = category.isNotEmpty() ? getPresetCategoryFolder (category) : getPresetFolder();

    // An empty string means the folder is ready; any other text is the reason it is not, and it is
    // passed to the caller.
    if (auto problem = SxSafeFile::makePrivateFolder (folder); problem.isNotEmpty())
        return fail (problem);

    // Through a temporary renamed over the target; a stream that keeps the system's
    // reason (a full disk says so).
    if (auto problem = SxSafeFile::writeBytes (folder.getChildFile (fileName), data, size,
                                               SxSafeFile::NewFileMode::privateFile); problem.isNotEmpty())
        return fail (problem);

    return true;
}

// Addons save first. The three keys here must match the ones loadSettings reads.
void Layer::saveSettings (SxPropertySet& set, const bool& asChildSets)
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->saveSettings (set, asChildSets);

    set.setStringValue ("layerName", name);
    set.setFloatValue ("layerOpacity", opacity);
    set.setBoolValue ("visible", visible);
}

void Layer::loadSettings (const SxPropertySet& set, const bool& asChildSets)
{
    // The scratch image is dropped so that the next render prepares it again.
    scratchImage.reset();

    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->loadSettings (set, asChildSets);

    name = set.getValue ("layerName", {});
    // Missing keys give the defaults: opacity 1.0, and visible (stored as a bool, read as an int
    // where any non-zero value means true).
    opacity = (float) set.getDoubleValue ("layerOpacity", 1.0);
    visible = set.getIntValue ("visible", 1) != 0;
    setNeedsRender (true);
}

void Layer::loadLegacySettings (const juce::StringArray&)
{
    setNeedsRender (true);
}

// Dropping the output image makes the next getRenderedImage render again, since it reuses only an
// existing output image.
void Layer::sourceImageChanged (SxImageRgbaBytes* image, bool flag)
{
    scratchImage.reset();

    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->sourceImageChanged (image, flag);

    deleteOutputImage();
}

void Layer::releaseImages()
{
    scratchImage.reset();
    deleteOutputImage();
}

void Layer::beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->beginFullSizeRender (previewImage, fullSizeImage);
}

void Layer::endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->endFullSizeRender (previewImage, fullSizeImage);
}

void Layer::layerChanged (const SxRect* area)
{
    if (layerManager == nullptr)
    {
        // With no manager, only this layer and its sub-layers are marked for rendering.
        setNeedsRender (true);
        return;
    }

    if (area == nullptr)
    {
        // A null area invalidates from this layer with true. A given area invalidates with false
        // and then asks for a render of just that area.
        layerManager->invalidateFrom (this, true);
    }
    else
    {
        layerManager->invalidateFrom (this, false);
        layerManager->requestRender (area);
    }
}

int Layer::getSelectedTabIndex() const
{
    // -1 means no tab has been chosen yet, so the layer's default tab is used.
    return selectedTabIndex == -1 ? getDefaultTabIndex() : selectedTabIndex;
}

void Layer::setNeedsRender (bool shouldRender)
{
    renderNeeded = shouldRender;

    // Goes down the whole sub-layer tree.
    for (auto* sub : subLayers)
        sub->setNeedsRender (shouldRender);
}

void Layer::render (RenderParams& params)
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->render (params);

    prepareOutputImage (params);
}

SxImageRgbaBytes* Layer::getRenderedImage (RenderParams& params)
{
    auto* input = params.inputImage;

    // The output is reused only when nothing asks for a render and it matches the input size. For
    // example, an 800x600 output is reused for an 800x600 input, a 1024x768 input renders again,
    // and a null input always renders.
    if (! renderNeeded && outputImage != nullptr && input != nullptr
         && outputImage->width == input->width && outputImage->height == input->height)
        return outputImage.get();

    render (params);
    renderNeeded = false;
    return outputImage.get();
}

void Layer::prepareImageLike (SxRetained<SxImageRgbaBytes>& image, const RenderParams& params)
{
    auto* input = params.inputImage;

    if (input == nullptr)
    {
        // Nothing to take the size from: no image rather than a stale one.
        image.reset();
        return;
    }

    if (image != nullptr && image->width == input->width && image->height == input->height)
        return;

    // The old image is released before the new one is allocated, so the two are never held at
    // once.
    image.reset();
    image.reset (SxImageRgbaBytes::create (input->width, input->height));
}

void Layer::prepareOutputImage (const RenderParams& params)     { prepareImageLike (outputImage, params); }
void Layer::prepareScratchImage (const RenderParams& params)    { prepareImageLike (scratchImage, params); }
void Layer::prepareSecondaryImage (const RenderParams& params)  { prepareImageLike (secondaryImage, params); }

void Layer::paintOverlay (juce::Graphics& g, juce::Component* documentView,
                          juce::Rectangle<float> imageArea, juce::Rectangle<int> viewArea)
{
    if (editor != nullptr)
        editor->paintOverlay (g, documentView, imageArea, viewArea);
}

bool Layer::keyPressed (const juce::KeyPress& key)
{
    return editor != nullptr && editor->keyPressed (key);
}

bool Layer::keyStateChanged (bool isKeyDown)
{
    return editor != nullptr && editor->keyStateChanged (isKeyDown);
}

void Layer::requestRegionRender (const SxRect& area, bool flag)
{
    LayerHost::requestRegionRender (area, flag);
}

void Layer::requestFullRender (bool flag)
{
    // Without an output image there is no area to ask for.
    if (outputImage == nullptr)
        return;

    // The rectangle runs to the last pixel, width - 1 and height - 1, as in the other SxRect areas
    // in this code.
    LayerHost::requestRegionRender (SxRect (0.0f, 0.0f, (float) (outputImage->width - 1),
                                            (float) (outputImage->height - 1)), flag);
}

void Layer::addSubLayer (Layer* layer)
{
    if (layer != nullptr)
        subLayers.push_back (layer);
}

void Layer::insertSubLayer (Layer* layer, int index)
{
    if (layer == nullptr)
        return;

    // The layer goes in after the given index: with [A, B], index -1 gives [X, A, B] and index 0
    // gives [A, X, B]. An index below -1 or at or past the end appends.
    if (index < -1 || index >= (int) subLayers.size())
        subLayers.push_back (layer);
    else
        subLayers.insert (subLayers.begin() + index + 1, layer);
}

void Layer::removeSubLayer (Layer* layer)
{
    auto it = std::find (subLayers.begin(), subLayers.end(), layer);

    if (it != subLayers.end())
        subLayers.erase (it);
}

void Layer::insertSubLayerBefore (Layer* subLayer, Layer* before)
{
    if (subLayer == nullptr)
        return;

    // If before is not among the sub-layers, find gives the end, so the sub-layer is appended.
    auto it = std::find (subLayers.begin(), subLayers.end(), before);
    subLayers.insert (it, subLayer);
}

void Layer::subLayersBeginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* sub : subLayers)
        sub->beginFullSizeRender (previewImage, fullSizeImage);
}

void Layer::subLayersEndFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage)
{
    for (auto* sub : subLayers)
        sub->endFullSizeRender (previewImage, fullSizeImage);
}

void Layer::controlChanged (juce::Component* sender)
{
    for (auto* addon : std::vector<AddonCallback*> (addons))
        addon->controlChanged (sender);
}
