#pragma once

#include "LayerSplitterLayout.h"

#include "core/storage/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DocumentSession;
class GenericAppEffects;
class Layer;
class LayerCallback;
class LayerController;
class LayerControllerDelegate;
class SxImageRgbaBytes;
class SxPopoverComboBox;
class SxTool;

//==============================================================================
/**
    The layer mode of the main component (a product answering isLayerMode yes): the
    layer panel in the top half of the effect panel with the adjustment pages below,
    the splitter between them, layers made from the current group's styles, a new
    document that starts from one layer of the first style, choosing a style that adds
    a layer, and undo and redo over the whole stack.

    The main component owns one and stays the panel's delegate and host, forwarding
    here; outside layer mode nothing of this is built. Message thread only.
*/
class GenericAppLayerMode
{
public:
    /** What the layer mode needs of the window it works in. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window: the splitter's owner. */
        virtual juce::Component& getLayerModeWindow() = 0;

        /** Whom the layer panel, the new layers and the effect panel's size report to. */
        virtual LayerControllerDelegate& getLayerPanelDelegate() = 0;
        virtual LayerCallback* getLayerCallback() = 0;
        virtual juce::ComponentListener& getEffectPanelListener() = 0;

        virtual bool isLayerMode() const = 0;
        virtual bool isHost (int kind) const = 0;
        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual juce::Component* getEffectPanel() const noexcept = 0;
        virtual juce::Component* getDocumentView() = 0;

        /** The window's own new document, after the layers above the base have gone. */
        virtual void startNewDocument (bool fresh) = 0;
        virtual void finishRunningRender() = 0;
        virtual void showRenderedImage (SxImageRgbaBytes* image) = 0;
        virtual void toolSelected (SxTool* tool) = 0;
        virtual void requestRender() = 0;
    };

    GenericAppLayerMode (DocumentSession& session, GenericAppEffects& effects, Host& owner);

    /** Deletes the panel: its rows point at the stack's layers, so it goes before the
        stack does. */
    ~GenericAppLayerMode();

    /** After the interface build: the panel, the adjustment pages and the splitter. */
    void build();

    /** The window or the effect panel changed size. */
    void windowResized();
    void effectPanelResized (juce::Component& c, bool wasResized);

    /** A new document: the layers above the base go and the first style makes one. */
    void newProject (bool fresh);

    /** Adds a layer of the current group's style and shows its pages. */
    void selectEffect (int index, bool render);

    /** Applies an undo or redo snapshot of the whole stack. */
    void applySnapshot (SxPropertySet snapshot);

    /** A new layer of the prototype over the working image, randomised, to render. */
    Layer* createLayer (Layer* prototype);

    /** Lets go of every layer's pages and shows the given layer's (null: none). */
    void buildLayerPanel (Layer* layer);

    /** The add-layer popover's items and choice. */
    void addLayerItems (SxPopoverComboBox* box);
    void addLayerFromGroup (int index);

    /** ctrl+A selects every layer; false when there is no panel to ask. */
    bool selectAll();

    LayerController* getLayerPanel() const noexcept             { return layerPanel; }

    /** The view stops showing a layer's output (it shows the working image until the
        next render), before layers go or release their images. */
    void letGoOfShownResult();
    GenericAppLayerSplitter& getSplitter() noexcept             { return splitter; }

private:
    DocumentSession& session;
    GenericAppEffects& effects;
    Host& owner;
    LayerController* layerPanel = nullptr;      ///< a child of the effect panel
    GenericAppLayerSplitter splitter;

    /** The adjustment pages take the effect panel's bottom half. */
    void placeAdjustmentPages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppLayerMode)
};
