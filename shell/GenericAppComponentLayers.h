#pragma once

#include "GenericAppComponent.h"
#include "GenericAppLayerSplitter.h"

#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "services/SxProShareController.h"
#include "services/SxProShareSendToAppController.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/controls/SxPopoverComboBox.h"

class SxCallOutBox;

/**
    The product's extension of the main component: finishes start-up through timer
    1000, handles the save choices of its popover, and hosts the layer panel of the
    layer mode.

    In layer mode (a product answering isLayerMode yes) the interface build puts a
    LayerController in the top half of the effect panel and the adjustment pages in
    the bottom half; this component is the panel's delegate (makes layers of the
    current group's styles, shows the selected layer's pages, asks for a layer
    preset's name) and its LayerPanelHost. A new document starts with one layer of
    the first style; choosing a style adds a layer of it; undo and redo restore the
    whole stack. Outside layer mode nothing of this is built.

    It also owns the save-and-share call-out of the save button (save, save preset,
    the maker's pages and support mail, and "Send To..." the maker's other installed
    applications), the top bar's tooltips, the open and save popovers of a product
    with projects, and dropped project files (GenericAppComponentShare.cpp).
*/
class GenericAppComponentLayers  : public GenericAppComponent,
                                   public LayerControllerDelegate,
                                   public LayerPanelHost,
                                   public SxPopoverComboBoxCallback,
                                   public SxProShareDialogCallback,
                                   public SxSendToAppHost
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    /** The one main component (the panel host's accessor of the same name is the same
        object in a window). */
    using GenericAppComponent::getInstance;

    void initialiseComplete() override;
    void timerCallback (int timerId) override;

    //==============================================================================
    // Layer mode.
    void buildUI() override;
    void newProject (bool fresh) override;
    void selectEffect (int index, bool render) override;
    void undo() override;
    void redo() override;

    /** The layer panel (layer mode only), else null. */
    LayerController* getLayerPanel() const noexcept             { return layerPanel; }

    /** The split of the effect panel between the layer panel and the adjustment pages,
        which follows the panel and remembers its sizes (layer mode only). */
    GenericAppLayerSplitter& getLayerSplitter() noexcept        { return splitter; }
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    // LayerControllerDelegate
    Layer* createLayer (Layer* prototype) override;
    void buildLayerPanel (Layer* layer) override;
    void addLayerItems (SxPopoverComboBox* box) override;
    void addLayerFromGroup (SxPopoverComboBox* box, int index) override;
    void showSaveLayerPresetDialog() override           { GenericAppComponent::showSaveLayerPresetDialog(); }

    // LayerPanelHost
    LayerCallback* getLayerCallback() override                  { return this; }
    void resetLayers() override                                 { newProject (true); }
    void saveLayersAsDefaults() override                        { saveStartupLayerSettings(); }
    bool usesStartupLayerSettings() const override              { return usesStartupSettings(); }
    void suppressNextRenderOverlay() override                   { suppressRenderOverlayOnce(); }

    //==============================================================================
    // The save-and-share call-out, popovers, tooltips and drops (GenericAppComponentShare.cpp).
    void setTooltips() override;
    void controlChanged (juce::Component* sender) override;

    /** Asks about unsaved changes first when the product wants that (not this one). */
    void openImage (const juce::File& file, bool fitLater) override;

    /** Whether opening a photograph over an edited document asks to save it first. */
    virtual bool asksAboutUnsavedChanges() const                            { return false; }
    void openProjectWithChooser() override;
    void selectAllInTool() override;

    /** Makes the share list (280 x 1640 at the origin); once. */
    virtual void createShareController();

    /** Fills the share list when it is empty and shows it in a call-out at the button. */
    void showShareCallOut (juce::Component* button);

    /** The link the share list's "Email Support" entry opens: a mail to the support
        address whose subject names the application and the system. */
    juce::String getSupportMailLink() const;

    /** The share list's entries: "Save" (with "Save Project" when the product has
        projects) and "Social", then "Send To..." with every application found. */
    static void fillShareList (SxProShareController& list, juce::Component* anchor, bool withProjectItem,
                               const SxProShareSendToAppController* applications);

    /** The maker's newsletter page, opened by "Newsletter Signup". */
    virtual juce::String getNewsletterPageURL() const                       { return "https://www.quorvant.com/newsletter-signup.html"; }

    /** The maker's social page, opened by the share list's "Follow Us". */
    virtual juce::String getSocialPageURL() const                           { return "https://www.quorvant.com/follow-us.html"; }

    /** The maker's support address, which "Email Support" writes to. */
    virtual juce::String getSupportEmail() const                            { return "support@quorvant.com"; }

    /** The folder searched for the maker's other applications: the setting
        "sendToApplicationsFolder" when it names an absolute path, else "Applications"
        in the application's data folder. */
    juce::File getSendToSearchFolder();

    SxProShareController* getShareController() const noexcept              { return shareController.get(); }
    SxCallOutBox* getShareCallOut() const noexcept                          { return shareCallOut; }
    SxProShareSendToAppController* getSendToAppController() const noexcept  { return sendToAppController.get(); }

    // SxPopoverComboBoxCallback
    void itemChosen (SxPopoverComboBox* box, int index) override;
    void popoverClosed (SxPopoverComboBox*) override                       {}

    // SxProShareDialogCallback
    void shareItemChosen (int id) override;
    void closeShareDialog() override;

    // SxSendToAppHost
    juce::File getCurrentPhotographFile() override                          { return getCurrentFile(); }
    SxImageRgbaBytes* renderFullSizeForSend() override                      { return renderFullResolution (false); }
    juce::String writeImageForSend (SxImageRgbaBytes* result, const juce::File& file) override;
    void showSendOverlay (const juce::String& text) override                { showActivityOverlay (text, true, true); }
    void hideSendOverlay() override                                         { hideActivityOverlay(); }
    void enterSendOverlay (juce::Component* c) override                     { enterModalOverlay (c, true); }
    void exitSendOverlay (juce::Component* c) override                      { exitModalOverlay (c); }
    void reportSendError (const juce::String& title, const juce::String& message) override  { reportDocumentError (title, message); }

private:
    bool startUpFinished = false;
    std::unique_ptr<SxProShareController> shareController;
    SxCallOutBox* shareCallOut = nullptr;
    std::unique_ptr<SxProShareSendToAppController> sendToAppController;
    std::unique_ptr<SxPopoverComboBox> openPopover;     ///< the last open/save popover (deleted with the next)

    /** Closes and deletes a shown share call-out and lets go of the share list. */
    void releaseShareCallOut();

    LayerController* layerPanel = nullptr;      ///< a child of the effect panel (layer mode)
    GenericAppLayerSplitter splitter;

    /** The adjustment pages take the effect panel's bottom half in layer mode. */
    void placeAdjustmentPages();

    /** The view stops showing a layer's output (it shows the working image until the
        next render), before layers go or release their images. */
    void letGoOfShownResult();

    /** Applies an undo or redo snapshot of the whole stack. */
    void applyLayerSnapshot (SxPropertySet snapshot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppComponentLayers)
};
