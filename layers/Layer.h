#pragma once

#include "LayerCallbacks.h"
#include "LayerEditor.h"
#include "RenderParams.h"

#include "core/images/SxImage.h"
#include "core/images/SxRetained.h"
#include "core/util/SxUtilities.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace juce { class Component; class KeyPress; }

class LayerManager;
class LayerItem;
class SxPropertySet;

// The widgets a layer holds pointers to: its tools, its tab pages and the rows those
// reload. The layer only keeps them; LayerControls (registered by the panel code above
// the layers) makes, refreshes and deletes them.
class SxTool;
class SxMainTabComponent;
class SxUpdateComponent;
class GenericImageList;

//==============================================================================
/**
    Base of every image layer: the photograph's base layer and the effect styles.

    A layer lives in the stack of a LayerManager, which renders the stack bottom up:
    each layer takes the image of the layer below (RenderParams::inputImage) and leaves
    its result in its cached output image, which it hands back unchanged until it is
    invalidated or its input changes size.

    Beside rendering the base class carries what every layer shares: name, opacity and
    visibility with their settings keys; the pages of its adjustment panel; its tools
    and addons; sub-layers; selection and render flags; copying another layer's settings;
    and installing factory preset files.

    Layers are saved by class name (SX_DECLARE_CLASS_NAME): every class that can be
    stored declares its name and overrides createInstance.

    The layer knows no widget. The controls of its panel, its tools and the document
    view reach it through its editor (LayerEditor, made through LayerControls), which
    listens to them, runs its timers and passes each change on to the operations
    below (controlChanged, buttonClicked, imageListSelectionChanged, ...); the
    painting and key operations here ask the editor.

    Ownership: the layer owns its cached images, its addons, its tools, its tab pages
    (until deleteControls) and its sub-layers (deleted with it; removeSubLayer hands
    one back). Everything runs on the message thread except render and what it calls,
    which the host runs while its interface is blocked.
*/
class Layer
{
public:
    Layer();

    /** Drops the cached images, deletes the addons (each takes itself out of the list),
        the tools and the sub-layers. Tab pages are deleteControls' business. */
    virtual ~Layer();

    SX_DECLARE_CLASS_NAME ("Layer")

    //==============================================================================
    // Virtual operations, in the order the subclasses know them.

    /** A list of the panel reported a chosen position; nothing in the base. */
    virtual void imageListSelectionChanged (GenericImageList* list, int index);

    /** Deletes every tool, first clearing it where the main component holds it as current. */
    virtual void deleteTools();

    /** A new, default-constructed object of the layer's own class (the caller owns it). */
    virtual Layer* createInstance() const;

    /** Makes this layer a copy of the other's settings and appends copies of its sub-layers. */
    virtual void copySettingsFrom (const Layer& other);

    /** The layer-panel row for this layer (the caller owns it); none while no layer
        panel registered its row maker (LayerControls::setLayerItemMaker). */
    virtual LayerItem* createLayerItem();

    /** Deletes the tab pages (and their children) and forgets the registered controls. */
    virtual void deleteControls();

    /** Called by the host before it builds the layer's panel. */
    virtual void willShowControls() {}

    /** Whether the layer row shows an opacity slider. */
    virtual bool hasOpacitySlider() const                { return showsOpacitySlider; }

    virtual void resetSettings() {}
    virtual void randomize() {}
    virtual void randomizeLoadedPreset()                 { randomize(); }

    /** "Layer"; the effect styles answer their style names. */
    virtual juce::String getEffectName() const           { return "Layer"; }

    /** Names the layer's preset folder: the effect name unless a style says otherwise. */
    virtual juce::String getPresetFolderName() const     { return getEffectName(); }

    /** The layer's name, or its effect name while it has none. */
    virtual juce::String getDisplayName() const;

    virtual void addTool (SxTool* tool);
    virtual void removeTool (SxTool* tool);
    virtual SxTool* getCurrentTool() const               { return currentTool; }
    virtual bool hasTools() const                        { return ! tools.empty(); }

    /** Lets every addon build its controls; the base makes no tool bar (null). */
    virtual juce::Component* createToolBar();

    /** Asked by the host before another tool becomes current. */
    virtual bool allowToolChange (SxTool* newTool)       { juce::ignoreUnused (newTool); return true; }

    virtual void setCurrentTool (SxTool* tool);

    virtual void addAddon (AddonCallback* addon);
    virtual void removeAddon (AddonCallback* addon);

    /** Forgets the tools (without deleting them), then makes the tab pages. */
    virtual void createControls();

    /** Called by the host after the panel is in place. */
    virtual void didShowControls() {}

    /** A pen gesture from the application's command; no layer here acts on it. */
    virtual void penGesture() {}

    virtual bool hasScrollableTabs() const               { return false; }

    /** Makes max (getNumTabs(), 1) pages named "0", "1", ...; only the first is visible. */
    virtual void createTabComponents();

    virtual int getNumTabs() const                       { return 0; }

    /** Reloads the pages, the registered controls and the addons without notifications. */
    virtual void updateControls();

    /** Asks the host for an undo snapshot. */
    virtual void notifySettingsChanged();

    virtual std::vector<SxMainTabComponent*> getTabComponents() const   { return tabComponents; }

    /** The main component's pan tool. */
    virtual SxTool* getDefaultTool();

    /** True when the preset folder holds more than one plain, non-hidden file. */
    virtual bool hasUserPresets() const;

    virtual void installFactoryPresets() {}

    /** Why the last installFactoryPresets could not write every file (one sentence);
        empty when it wrote them all. */
    virtual juce::String getFactoryPresetInstallError() const  { return {}; }

    /** Lets the addons save, then writes "layerName", "layerOpacity" and "visible". */
    virtual void saveSettings (SxPropertySet& set, const bool& asChildSets);

    /** Reads the keys back (missing ones give the defaults) and marks the layer for rendering. */
    virtual void loadSettings (const SxPropertySet& set, const bool& asChildSets);

    /** Reads a one-value-per-line preset text; the base only marks the layer. */
    virtual void loadLegacySettings (const juce::StringArray& lines);

    /** The source changed: drops the scratch and output images and tells the addons. */
    virtual void sourceImageChanged (SxImageRgbaBytes* image, bool flag);

    /** Drops the scratch and output images. */
    virtual void releaseImages();

    /** The image to render from at full size; the given one in the base. */
    virtual SxImageRgbaBytes* prepareFullSizeSource (SxImageRgbaBytes* image)   { return image; }

    virtual void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);
    virtual void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);

    /** Reports a settings change: invalidates this layer and the dependent ones above
        it and asks for a render of the area (null: the whole image). */
    virtual void layerChanged (const SxRect* area);

    virtual bool isPinnedAboveBase() const               { return false; }

    virtual bool isSelected() const                      { return selected; }
    virtual void setSelected (bool shouldBeSelected)     { selected = shouldBeSelected; }

    /** The page last selected, or the default page while none was. */
    virtual int getSelectedTabIndex() const;
    virtual int getDefaultTabIndex() const               { return 0; }

    virtual bool isVisible() const                       { return visible; }
    virtual void setVisible (bool shouldBeVisible)       { visible = shouldBeVisible; }

    virtual bool needsRender() const                     { return renderNeeded; }

    /** Sets the flag on this layer and on every sub-layer. */
    virtual void setNeedsRender (bool shouldRender);

    /** Copies what the next render reads, on the message thread (LayerManager::captureRenderSettings);
        nothing in the base. */
    virtual void captureRenderSettings() {}

    /** Runs the addons' renders, then makes sure the output image fits the input. */
    virtual void render (RenderParams& params);

    /** The cached output when it is current and of the input's size, else renders first. */
    virtual SxImageRgbaBytes* getRenderedImage (RenderParams& params);

    /** Keeps the output image when it has the input's size, else makes a cleared one. */
    virtual void prepareOutputImage (const RenderParams& params);

    virtual void deleteOutputImage()                     { outputImage.reset(); }

    /** A layer answering true renders while hidden and its row has no visibility box. */
    virtual bool isAlwaysVisible() const                 { return false; }

    virtual bool hasSecondPass() const                   { return false; }

    /** A replacement image after all first passes, or null for none. */
    virtual SxImageRgbaBytes* renderSecondPass (RenderParams& params)   { juce::ignoreUnused (params); return nullptr; }

    virtual void deleteSecondaryImage()                  { secondaryImage.reset(); }

    /** Paints over the document view; the document view calls it on the selected layer.
        The layer's editor paints (nothing without one). */
    virtual void paintOverlay (juce::Graphics& g, juce::Component* documentView,
                               juce::Rectangle<float> imageArea, juce::Rectangle<int> viewArea);

    /** The main component offers keys to the current layer first; the editor answers
        (false without one). */
    virtual bool keyPressed (const juce::KeyPress& key);
    virtual bool keyStateChanged (bool isKeyDown);

    virtual RenderParams* getRenderParams()              { return &renderParams; }

    /** Asks the main component to render the area synchronously. */
    virtual void requestRegionRender (const SxRect& area, bool flag);

    /** Asks for a synchronous render of the whole output image; nothing without one. */
    virtual void requestFullRender (bool flag);

    /** The output-image rule applied to the scratch image. */
    virtual void prepareScratchImage (const RenderParams& params);

    /** Appends a sub-layer; the layer owns it from now on. */
    virtual void addSubLayer (Layer* layer);

    /** Inserts a sub-layer after position index (an index outside the list appends). */
    virtual void insertSubLayer (Layer* layer, int index);

    /** Takes a sub-layer out without deleting it: the caller owns it again. */
    virtual void removeSubLayer (Layer* layer);

    /** Inserts a sub-layer before another one, or at the end when that one is not a
        sub-layer of this layer; the sub-layer's parent and callback stay as they are. */
    virtual void insertSubLayerBefore (Layer* subLayer, Layer* before);

    virtual void subLayersBeginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);
    virtual void subLayersEndFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage);

    //==============================================================================
    /** The output-image rule applied to the secondary image. */
    void prepareSecondaryImage (const RenderParams& params);

    /** The layer's preset folder: <application data>/EffectPresets/<preset folder name>/. */
    juce::File getPresetFolder() const;

    /** The preset folder of a category: <application data>/EffectPresets/<category>/. */
    static juce::File getPresetCategoryFolder (const juce::String& category);

    /** Writes one preset file into the preset folder (or the category's folder when
        category is not empty), replacing a file of that name. The bytes go to a
        temporary file in the same folder that is then renamed over the target, so a
        failure leaves the old file as it was. Names holding a path separator or ".."
        are refused. False on failure, with the reason in reason when it is given. */
    bool installPresetFile (const juce::String& fileName, const void* data, size_t size,
                            const juce::String& category = {}, juce::String* reason = nullptr);

    //==============================================================================
    /** A control of the panel changed (the editor passes on every button, slider,
        combo box and control change as this): passes the sender to every addon. */
    virtual void controlChanged (juce::Component* sender);

    //==============================================================================
    /** The layer's editor, made through the registered LayerControls on first use;
        null while none is registered. */
    LayerEditor* getEditor();

    /** The editor when one was made, else null (makes none). */
    LayerEditor* findEditor() const noexcept             { return editor.get(); }

    //==============================================================================
    // The layer's state; the manager, the host and the subclasses read and set it.

    float opacity = 1.0f;                               ///< "layerOpacity"
    bool showsOpacitySlider = false;                    ///< answered by hasOpacitySlider()
    juce::String name;                                  ///< "layerName"
    SxTool* currentTool = nullptr;                      ///< not owned
    std::vector<SxTool*> tools;                         ///< owned (deleteTools)
    std::vector<AddonCallback*> addons;                 ///< owned
    std::vector<SxMainTabComponent*> tabComponents;     ///< owned until deleteControls
    std::vector<SxUpdateComponent*> registeredControls; ///< not owned; reloaded by updateControls
    int selectedTabIndex = -1;                          ///< written by the tab host
    SxRetained<SxImageRgbaBytes> outputImage;           ///< the cached result
    SxRetained<SxImageRgbaBytes> secondaryImage;        ///< the result of a second pass
    SxRetained<SxImageRgbaBytes> scratchImage;          ///< working image of a render
    RenderParams renderParams;                          ///< a copy of the parameters of the last render
    LayerManager* layerManager = nullptr;               ///< the stack holding this layer; not owned
    LayerCallback* layerCallback = nullptr;             ///< the host; not owned
    bool selected = false;
    bool visible = true;                                ///< "visible"
    bool renderNeeded = true;                           ///< the cached output is stale
    bool dependsOnLayersBelow = true;                   ///< invalidating a lower layer marks this one too
    bool includeInLayerPreset = true;                   ///< written by LayerManager::saveSelectedLayers
    bool subLayersExpanded = true;                      ///< the row shows its sub-layers
    std::vector<Layer*> subLayers;                      ///< owned, in order
    Layer* parentLayer = nullptr;                       ///< set on a sub-layer

private:
    std::unique_ptr<LayerEditor> editor;    ///< the widget side; made by getEditor

    /** Has the registered controls delete the tab pages and forgets the registered controls. */
    void deletePages();

    /** The output-image rule: keeps an image of the input's size, else makes a cleared one. */
    static void prepareImageLike (SxRetained<SxImageRgbaBytes>& image, const RenderParams& params);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layer)
};
