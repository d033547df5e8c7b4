/*
 * Builds the main window's fixed layout: the top bar and its shadow, the effect panel with its two
 * arrow buttons, the sub tool bar with an optional tool strip, the document view's bounds and the
 * pan tool. Each part is placed with a relative-bounds expression that names other parts by
 * component ID, so build runs buildTopBar before buildPanels, whose expressions refer to topBar
 * and effectControlComponent. Button clicks come back through dispatch, which maps a component ID
 * to an Actions call or to the layout's own panel slides. The effect panel slides on
 * linkedAnimator together with the preset manager, each slide starting a timed step on the host,
 * and finishEffectPanelSlide puts its expression back; the preferences sheet and about box are
 * made on demand and kept as raw pointers.
 */
#include "WindowLayout.h"
#include "WindowTimers.h"
#include "document/SxSettingsStore.h"
#include "DocumentView.h"
#include "EffectTabLayer.h"
#include "SxPanTool.h"
#include "SxPreferenceComponent.h"

#include "core/images/SxImage.h"
#include "layers/LayerManager.h"

#include "presets/PresetManager.h"
#include "presets/PresetSegmentController.h"
#include "toolkit/base/SxPanelComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxToolTabController.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageComponent.h"

// The window's named buttons, which the layout fills in and switches.
using Slot = GenericAppWindowLayout::Host::TopBarButton;

namespace
{
    /** A top-bar button's x: centred between the left edge and the effect panel. */
    juce::String centredX (const char* offset)
    {
        // Example: at a width of 1024 the base is (1024 - 256 - 130) / 2 = 319, and the pan tool's
        // offset "- 62 + 165 + 60" puts it at x 482.
        return juce::String ("(parent.width - 256 - 130)/2 ") + offset;
    }

    // Appended after an x: y 1, and right and bottom edges 50 and 30 past the left and top, giving
    // a 50 by 30 button.
    const char* const buttonSize = ", 1, left + 50, top + 30";
    // The hide arrow sits just left of the 256-wide effect panel below the top bar; the show arrow
    // sits at the window's right edge, where the closed panel leaves room.
    const char* const hideArrowPlace = "parent.width - 256 - 33, 33, left + 41, top + 30";
    const char* const showArrowPlace = "parent.width - 35, 33, left + 41, top + 30";

    // A grey of equal red, green and blue at that level, packed by colourToPacked for
    // SxColorComponent::setColor.
    juce::uint32 packedGrey (int level)
    {
        return colourToPacked (juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level));
    }
}

GenericAppWindowLayout::GenericAppWindowLayout (Host& o, Product& p, Actions& a)  : owner (o), product (p), actions (a) {}

GenericAppWindowLayout::~GenericAppWindowLayout()
{
    // Passing false leaves each component where it is instead of jumping it to its animation's
    // end.
    panelAnimator.cancelAllAnimations (false);
    linkedAnimator.cancelAllAnimations (false);

    // The about box is a child of the main component, which deletes it with the rest.
}

void GenericAppWindowLayout::deleteToolStrip()
{
    if (toolTabController == nullptr)
        return;

    // Only tools without a parent are deleted here, such as the pan tool, which is never added to
    // the window when a tool strip is used.
    delete toolTabController;
    toolTabController = nullptr;

    for (auto* tool : tools)
        if (tool->getParentComponent() == nullptr)
            delete tool;

    tools.clear();
    panTool = nullptr;
}

void GenericAppWindowLayout::forgetParts() noexcept
{
    // Only the pointers are dropped; nothing is deleted, and aboutBox, the arrow buttons and the
    // shadow keep theirs.
    topBar = effectPanel = toolTabController = preferencesDialog = nullptr;
    panTool = nullptr;
    tools.clear();
}

juce::String GenericAppWindowLayout::effectPanelExpression (bool open, bool fullHeight)
{
    // Example: open and not full height gives "parent.width - 256, topBar.height, left + 256,
    // presetControlComponent.top", a 256-wide panel down to the preset controls; closed moves its
    // left edge to parent.width, just outside the window.
    return juce::String (open ? "parent.width - 256" : "parent.width")
             + ", topBar.height, left + 256, " + (fullHeight ? "parent.height" : "presetControlComponent.top");
}

//==============================================================================
/** The layer stack as the tool strip sees it: the selected layers of the document's
    layer manager, the first one shown through its tab view. */
class GenericAppWindowLayout::LayerSelection  : public SxLayerSelection
{
public:
    explicit LayerSelection (Host& c) : component (c) {}

    int getNumSelectedLayers() const override
    {
        auto* manager = component.getLayerManager();
        return manager != nullptr ? (int) manager->getSelectedLayers().size() : 0;
    }

    SxTabLayer* getSelectedTabLayer() const override
    {
        auto* manager = component.getLayerManager();
        // The one mutable tab layer is repointed on each call and its address returned, so every
        // caller shares the same object and sees the latest selected layer.
        tabLayer.layer = manager != nullptr ? manager->getSelectedLayer() : nullptr;
        return tabLayer.layer != nullptr ? &tabLayer : nullptr;
    }

private:
    Host& component;
    mutable EffectTabLayer tabLayer;
};

juce::String GenericAppWindowLayout::topBarPlace (const char* centredOffset, const char* stripOffset) const
{
    // Without a tool strip the button is centred with centredX and the fixed buttonSize.
    if (! product.usesToolStrip())
        return centredX (centredOffset) + buttonSize;

    // Beside a tool strip the buttons gather around the window's middle, leaving room
    // for the manual-render button where there is one.
    const int shift = product.supportsManualRender() ? 200 : 140;
    // Example: undo passes "- 200 + ", so with a manual-render button x is parent.width / 2 - 25 -
    // 200 + 200, which is 487 at a width of 1024, and without one it is 487 - 200 + 140 = 427.
    return juce::String ("(parent.width / 2 - 25) ") + stripOffset + juce::String (shift) + buttonSize;
}

void GenericAppWindowLayout::build()
{
    auto& c = owner;
    // The starting size, whatever size was used before.
    c.getLayoutWindow().setSize (1024, 768);

    if (auto* user = c.getUserSettings())
    {
        // Every build marks the project as fresh and saves the settings straight away.
        user->setValue ("freshProject", true);
        c.getSettingsStore()->save();
    }

    if (c.getSettingBool ("showToolTips", true))
        c.createTooltipWindow();
    else
        c.deleteTooltipWindow();

    // The top bar is built first because buildPanels places its parts behind it and refers to it
    // by ID.
    buildTopBar();
    c.buildStyleBrowser();
    buildPanels();
    buildPanTool();

    // toolTabController is held as a plain component and is set only when the product uses a tool
    // strip, so the cast fails and the buttons are skipped otherwise.
    if (auto* strip = dynamic_cast<SxToolTabController*> (toolTabController))
        strip->buildToolButtons (true, true);

    // The controls start off once everything is in place.
    c.disableControls();
    c.getLayoutWindow().repaint();
    c.repaintDocument();
    c.startTimedStep (GenericAppTimers::repaintDocumentTimer, GenericAppTimers::repaintDocumentDelayMs);
}

juce::Button* GenericAppWindowLayout::addMenuButton (const juce::String& id, const juce::String& icon,
                                                     const juce::String& expression, const juce::String& tooltip)
{
    auto* button = new SxMainMenuButton (id, SxUiImages::get (icon), tooltip);
    button->setComponentID (id);
    owner.getLayoutWindow().addAndMakeVisible (button);
    button->setBounds (expression);
    button->addListener (&owner.getButtonListener());
    return button;
}

juce::Button* GenericAppWindowLayout::createApplyToHostButton()
{
    // It takes the save slot and the "savePhotoButton" ID, so dispatch sends its clicks to
    // saveImage just like the menu button's.
    auto* button = new juce::TextButton ("Apply to Photo", "Apply your image back to Photos.");
    button->setComponentID ("savePhotoButton");
    owner.getLayoutWindow().addAndMakeVisible (button);
    button->setBounds ("15, 5, left + 130, top + 24");
    button->addListener (&owner.getButtonListener());
    owner.topBarButton (Slot::save) = button;
    return button;
}

void GenericAppWindowLayout::buildTopBar()
{
    auto& c = owner;

    auto* bar = new SxColorComponent();
    bar->setComponentID ("topBar");
    bar->setName ("topBar");
    bar->setColor (packedGrey (65));
    c.getLayoutWindow().addAndMakeVisible (bar);
    // Full width and 33 pixels high, at the window's top.
    bar->setBounds (juce::String ("0, 0, left+parent.width, top+33"));
    topBar = bar;

    auto* shadow = new juce::ImageComponent ("topBarShadow");
    shadow->setComponentID ("topBarShadow");
    shadow->setImage (SxUiImages::get ("bar_top-shadow"), juce::RectanglePlacement::stretchToFit);
    c.getLayoutWindow().addAndMakeVisible (shadow);
    shadow->toBehind (bar);
    shadow->setEnabled (false);
    shadow->setInterceptsMouseClicks (false, false);
    // The bar's height is read now and written into the expression as a number, so the shadow does
    // not follow a later change to the bar's height.
    shadow->setBounds ("0, " + juce::String (bar->getHeight()) + ", topBar.width, top+8");
    topBarShadow = shadow;

    // Host kinds 0, 5 and 6 are treated alike here: only they get the open button and, where the
    // product has one, the crop button.
    const bool standalone = product.isHost (0) || product.isHost (5) || product.isHost (6);

    if (standalone)
        c.topBarButton (Slot::open) = addMenuButton ("getPhotoButton", "tool_get-photo", "16, 1, left + 50, top + 30",
                                      "Load a photo from your hard drive. ");

    c.topBarButton (Slot::save) = addMenuButton ("savePhotoButton", "tool_save", "82, 1, left + 50, top + 30",
                                  "Save your image to your hard drive.");

    if (standalone && product.hasCropButton())
    {
        c.topBarButton (Slot::crop) = addMenuButton ("cropButton", "tool_crop", topBarPlace ("- 188 + 165", "- 320 + "),
                                      "Cut off unwanted areas around the image.");
        // The crop button starts disabled; setTopBarEnabled later switches it with the other
        // buttons.
        c.topBarButton (Slot::crop)->setEnabled (false);
    }

    c.topBarButton (Slot::undo) = addMenuButton ("undoButton", "tool_undo", topBarPlace ("- 146 + 165 + 20", "- 200 + "), "Undo the last edit");
    c.topBarButton (Slot::zoomIn) = addMenuButton ("zoomInButton", "tool_zoom-in", topBarPlace ("- 104 + 165 + 40", "- 260 + "),
                                    "Zoom in to examine small details.");
    c.topBarButton (Slot::zoomOut) = addMenuButton ("zoomOutButton", "tool_zoom-out", topBarPlace ("- 20 + 165 + 80", "- 80 + "),
                                     "Zoom Out to view a larger proportion of your image.");
    c.topBarButton (Slot::redo) = addMenuButton ("redoButton", "tool_redo", topBarPlace ("+ 22 + 165 + 100", "- 140 + "),
                                  "Redo the last edit that was undone.");

    // The zoom buttons act on the view, not through the dispatch.
    for (auto* zoom : { c.topBarButton (Slot::zoomIn), c.topBarButton (Slot::zoomOut) })
    {
        // Without a document the zoom buttons are left with no listener at all.
        zoom->removeListener (&owner.getButtonListener());

        if (auto* view = c.getDocument())
            zoom->addListener (view);
    }

    if (product.hasOriginalButton())
    {
        auto* original = addMenuButton ("originalButton", "tool_original", topBarPlace ("+ 64 + 165 + 120", "- 20 + "),
                                        "Hold down to view the original image for a quick comparison.");
        // Reporting both press and release lets dispatch read isDown and show the original only
        // while the button is held.
        static_cast<SxMainMenuButton*> (original)->setReportsPressAndRelease (true);
        c.topBarButton (Slot::original) = original;
    }

    c.topBarButton (Slot::info) = addMenuButton ("infoButton", "tool_info", "parent.width - 180, 1, left + 50, top + 30",
                                  "Opens the Info Page for this product. Internet connection required to view Info Page using web browser.");
    c.topBarButton (Slot::products) = addMenuButton ("productsButton", "tool_products", "parent.width - 126, 1, left + 50, top + 30",
                                      "Takes you to our website.");
    c.topBarButton (Slot::randomize) = addMenuButton ("randomizeButton", "tool_randomize", "parent.width - 68, 1, left + 50, top + 30",
                                       "Randomizes the Styles. This feature creates thousands of variations by switching 'Styles' and adjusting their settings.");

    // Hidden rather than removed, so setTopBarEnabled still enables it while it stays out of
    // sight.
    if (product.isLayerMode() && ! product.hasLayerRandomizeButton())
        c.topBarButton (Slot::randomize)->setVisible (false);
}

SxImageButton* GenericAppWindowLayout::addArrowButton (const juce::String& id, const juce::String& picture,
                                                       const juce::String& expression, const juce::String& tooltip)
{
    auto* button = new SxImageButton (id);
    button->setComponentID (id);
    const auto image = SxUiImages::get (picture);
    const auto none = juce::Colours::transparentBlack;
    // The same image is used for the normal, over and down states with no overlay colour, so the
    // button looks the same in each.
    button->setImages (true, true, true, image, 1.0f, none, image, 1.0f, none, image, 1.0f, none);
    owner.getLayoutWindow().addAndMakeVisible (button);
    button->setBounds (expression);
    button->setTooltip (tooltip);
    button->addListener (&owner.getButtonListener());
    return button;
}

void GenericAppWindowLayout::buildPanels()
{
    auto& c = owner;

    auto* panel = new SxColorComponent();
    panel->setComponentID ("effectControlComponent");
    panel->setName ("effectControlComponent");
    panel->setColor (packedGrey (52));
    c.getLayoutWindow().addAndMakeVisible (panel);
    // The panel starts closed, its left edge at the window's right edge.
    panel->setBounds (effectPanelExpression (false, product.usesFullHeightEffectPanel()));
    effectPanel = panel;
    c.buildPanelRows();

    hidePanelButton = addArrowButton ("arrowRightButton", "ui_arrow-right", hideArrowPlace, "Click to hide the Adjust Tab.");
    // The hide arrow is made invisible and the show arrow fully visible and enabled, matching the
    // closed panel.
    hidePanelButton->setAlpha (0.0f);
    showPanelButton = addArrowButton ("leftArrowButton", "ui_arrow-left", showArrowPlace, "Click to show the Adjust Tab.");
    showPanelButton->setAlpha (1.0f);
    showPanelButton->setEnabled (true);

    // The preset manager is brought in front of the panel just created.
    if (c.getPresetManager() != nullptr)
        c.getPresetManager()->toFront (false);

    auto* subBar = new SxColorComponent();
    subBar->setComponentID ("subToolBarComp");
    subBar->setColor (packedGrey (77));
    c.getLayoutWindow().addAndMakeVisible (subBar);
    // Both the sub bar and its inner area go behind the top bar.
    subBar->toBehind (topBar);
    subBar->setBounds (juce::String ("0, 0, effectControlComponent.left, top+30"));

    auto* subArea = new SxComponent ("subToolInsideControlComponent");
    subArea->setComponentID ("subToolInsideControlComponent");
    c.getLayoutWindow().addAndMakeVisible (subArea);
    subArea->toBehind (topBar);
    subArea->setBounds ("0, 1+" + juce::String (topBarHeight) + ", left + effectControlComponent.left - left, top+29");

    if (product.usesToolStrip())
    {
        // The tool strip runs along under the top bar, its tools over the layer stack.
        subBar->setBounds ("0, " + juce::String (topBarHeight) + ", effectControlComponent.left, top+30");
        subArea->setBounds ("50, " + juce::String (topBarHeight) + ", left + effectControlComponent.left - left, top+30");

        // This layout owns the selection; the strip is given only a pointer to it.
        toolStripSelection = std::make_unique<LayerSelection> (c);
        auto* strip = new SxToolTabController (toolStripSelection.get());
        strip->setComponentID ("toolTabController");
        subArea->addAndMakeVisible (strip);
        // The strip fills the inner area except for 4 pixels on the left.
        strip->setBounds ("4, 0, left + parent.width, top + parent.height");
        toolTabController = strip;
    }

    if (auto* view = c.getDocumentView())
        view->setBounds (juce::String ("0, subToolBarComp.height + subToolBarComp.top, "
                                       "left + effectControlComponent.left - left + 1, top + presetControlComponent.top - top + 1"));

    // The shadow comes forward last so it lies over the sub bar and area that were just put behind
    // the top bar.
    topBarShadow->toFront (false);
}

void GenericAppWindowLayout::buildPanTool()
{
    auto& c = owner;
    // The move images go with the tool strip, the pan images with the plain top bar.
    auto* pan = product.usesToolStrip()
                    ? new SxPanTool ("panTool", SxUiImages::get ("tool_move"), SxUiImages::get ("tool_move_active"),
                                     SxUiImages::get ("tool_move_active"))
                    : new SxPanTool ("panTool", SxUiImages::get ("tool_pan-clear"), SxUiImages::get ("tool_pan-hover"),
                                     SxUiImages::get ("tool_pan-down"));
    pan->setComponentID ("panTool");

    // With a tool strip the pan tool stays unparented in tools, which is why deleteToolStrip
    // deletes it.
    if (! product.usesToolStrip())
        c.getLayoutWindow().addAndMakeVisible (pan);

    tools.push_back (pan);
    panTool = pan;
    pan->setBounds (centredX ("- 62 + 165 + 60") + buttonSize);
    pan->setTooltip ("Use this to move the image within the app.");
    // The pan tool is the current tool from the start.
    c.toolSelected (pan);
}

void GenericAppWindowLayout::setTopBarEnabled (bool enabled)
{
    auto& c = owner;

    // The open button is left out, so disabling leaves it usable; slots the host returns null for,
    // such as ones this build never fills, are skipped.
    for (auto slot : { Slot::save, Slot::zoomIn, Slot::undo, Slot::crop, Slot::zoomOut,
                       Slot::redo, Slot::original, Slot::randomize, Slot::randomizeEffect })
        if (auto* b = c.topBarButton (slot))
            b->setEnabled (enabled);

    if (enabled && c.topBarButton (Slot::open) != nullptr)
        c.topBarButton (Slot::open)->setEnabled (true);
}

//==============================================================================
void GenericAppWindowLayout::dispatch (juce::Component* sender)
{
    auto& c = owner;
    // The component ID is preferred, with the name as the fallback for components that have none.
    const auto id = sender->getComponentID().isNotEmpty() ? sender->getComponentID() : sender->getName();

    if (id == "randomizeEffectButton")
    {
        // Forwarded to the preset manager's own click handler instead of an Actions call.
        if (auto* browser = c.getPresetManager())
            if (auto* button = dynamic_cast<juce::Button*> (sender))
                browser->buttonClicked (button);
    }
    else if (id == "getPhotoButton")        actions.openImageWithChooser();
    else if (id == "arrowRightButton")      closeEffectPanel();
    else if (id == "leftArrowButton")       openEffectPanel();
    else if (id == "savePhotoButton")       actions.saveImage();
    else if (id == "renderButton")          actions.applyRenderResult();
    else if (id == "randomizeButton")       actions.randomizeStyle();
    else if (id == "undoButton")            actions.undo();
    else if (id == "redoButton")            actions.redo();
    else if (id == "productsButton")        actions.openProductsPage();
    else if (id == "infoButton")
    {
        // Product tips take the place of the info page where the product has them.
        if (product.hasProductTips())
            actions.showProductTips();
        else
            actions.openInfoPage();
    }
    else if (id == "originalButton")
    {
        auto* full = c.getFullSizeImage();

        // Needs a full-size image of at least 1 by 1; isDown is true on the press and false on the
        // release.
        if (full != nullptr && full->width >= 1 && full->height >= 1)
            if (auto* button = dynamic_cast<juce::Button*> (sender))
                actions.showOriginal (button->isDown());
    }
    else if (id == "cancelPreferenceButton" || id == "savePreferenceDoneButton")
    {
        auto* dialog = preferencesDialog;

        // Ignored while the sheet is still animating, so a second click starts no second slide.
        if (dialog != nullptr && ! panelAnimator.isAnimating (dialog))
        {
            dialog->setPositioner (nullptr);
            const auto b = dialog->getBounds();
            // Example: a sheet at y 0 and 300 high slides to y -347, its height plus 47 above
            // where it is, and a timed step closes it afterwards.
            panelAnimator.animateComponent (dialog, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 300, false, 0.5, 0.5, easeBackIn);
            c.startTimedStep (GenericAppTimers::closePreferencesTimer, GenericAppTimers::closePreferencesDelayMs);
        }
    }
    else if (id == "renderingModeCheckbox")
    {
        const bool was = c.getSettingBool ("manualRedraw", false);
        // Flips the setting: when manual redraw comes on the render button shows, and when it goes
        // off the pending result is applied.
        c.setSettingBool ("manualRedraw", ! was);

        if (auto* render = c.getLayoutWindow().findChildWithID ("renderButton"))
            render->setVisible (! was);

        if (was)
            actions.applyRenderResult();
    }
}

//==============================================================================
bool GenericAppWindowLayout::isEffectPanelOpen() const
{
    // A closed panel sits at x equal to the window's width, so any smaller x counts as open,
    // including part way through a slide.
    return effectPanel != nullptr && effectPanel->getX() < owner.getLayoutWindow().getWidth();
}

bool GenericAppWindowLayout::isStyleBrowserOpen() const
{
    // The style browser counts as open whenever its top edge is above the window's bottom.
    return owner.getPresetManager() != nullptr && owner.getPresetManager()->getY() < owner.getLayoutWindow().getHeight();
}

bool GenericAppWindowLayout::isEffectPanelSliding() const
{
    return effectPanel != nullptr && linkedAnimator.isAnimating (effectPanel);
}

void GenericAppWindowLayout::closeEffectPanel()
{
    auto* panel = effectPanel;

    // A second click while it slides, or on a panel already out, starts nothing.
    if (panel == nullptr || isEffectPanelSliding() || ! isEffectPanelOpen())
        return;

    // The positioner is removed so the relative expression does not pull the panel back during the
    // animation; finishEffectPanelSlide sets the expression again.
    panel->setPositioner (nullptr);
    // Slides right by the panel's width, for example from x 768 to 1024 at a window width of 1024,
    // with the preset manager linked to the move.
    linkedAnimator.animateLinkedComponent (panel, panel->getBounds().translated (panel->getWidth(), 0), 1.0f, slideMs,
                                           false, 0.5, 0.5, easeSineIn, owner.getPresetManager());

    if (hidePanelButton != nullptr)
    {
        panelAnimator.fadeOut (hidePanelButton, slideMs);
        hidePanelButton->setBounds (juce::String (hideArrowPlace));
        // The hide arrow fades out and stops taking clicks while the panel is going.
        hidePanelButton->setEnabled (false);
    }

    owner.startTimedStep (GenericAppTimers::hideEffectPanelTimer, GenericAppTimers::panelSlideDelayMs);

    if (auto* user = owner.getUserSettings())
    {
        // Closing stores a null XML element under this key where opening stores true.
        user->setValue ("effectControlComponentOpened", (const juce::XmlElement*) nullptr);
        owner.getSettingsStore()->save();
    }
}

void GenericAppWindowLayout::openEffectPanel()
{
    auto* panel = effectPanel;

    if (panel == nullptr || isEffectPanelSliding() || isEffectPanelOpen())
        return;

    panel->setPositioner (nullptr);
    // The mirror of closing: left by the panel's width, easing out, with the preset manager
    // linked.
    linkedAnimator.animateLinkedComponent (panel, panel->getBounds().translated (-panel->getWidth(), 0), 1.0f, slideMs,
                                           false, 0.5, 0.5, easeSineOut, owner.getPresetManager());

    if (hidePanelButton != nullptr)
        panelAnimator.fadeIn (hidePanelButton, slideMs);

    if (auto* user = owner.getUserSettings())
    {
        user->setValue ("effectControlComponentOpened", true);
        owner.getSettingsStore()->save();
    }

    if (hidePanelButton != nullptr)
        hidePanelButton->setBounds (juce::String (hideArrowPlace));

    owner.startTimedStep (GenericAppTimers::showEffectPanelTimer, GenericAppTimers::panelSlideDelayMs);

    // Enabled only after the timed step is started, while the show arrow is hidden and disabled
    // below.
    if (hidePanelButton != nullptr)
        hidePanelButton->setEnabled (true);

    if (showPanelButton != nullptr)
    {
        showPanelButton->setAlpha (0.0f);
        showPanelButton->setEnabled (false);
        showPanelButton->setBounds (juce::String (showArrowPlace));
    }
}

void GenericAppWindowLayout::finishEffectPanelSlide (bool open)
{
    if (auto* panel = effectPanel)
        panel->setBounds (effectPanelExpression (open, product.usesFullHeightEffectPanel()));

    // When open only the hide arrow needs its full opacity, so the show arrow is left alone.
    if (open)
    {
        if (hidePanelButton != nullptr)
            hidePanelButton->setAlpha (1.0f);

        return;
    }

    if (showPanelButton != nullptr)
    {
        // When closed the show arrow fades in over 300 ms and takes clicks again.
        panelAnimator.fadeIn (showPanelButton, 300);
        showPanelButton->setEnabled (true);
        showPanelButton->setBounds (juce::String (showArrowPlace));
    }
}

void GenericAppWindowLayout::toggleSidePanels()
{
    auto* browser = owner.getPresetManager();
    const bool browserShown = isStyleBrowserOpen(), panelShown = isEffectPanelOpen();

    // Only when both are hidden are both opened; otherwise each shown one closes, so with the
    // browser open and the panel closed only the browser closes.
    if (! browserShown && ! panelShown)
    {
        if (browser != nullptr)
            browser->openBrowser();

        openEffectPanel();
        return;
    }

    if (browserShown && browser != nullptr)
        browser->closeBrowser();

    if (panelShown)
        closeEffectPanel();
}

//==============================================================================
void GenericAppWindowLayout::closePreferences()
{
    auto& c = owner;

    if (preferencesDialog != nullptr)
    {
        // The modal overlay is left before the sheet and its children are deleted.
        c.exitModalOverlay (preferencesDialog);
        preferencesDialog->deleteAllChildren();
        delete preferencesDialog;
        preferencesDialog = nullptr;
    }
}

void GenericAppWindowLayout::showPreferences()
{
    auto& c = owner;

    // Only one sheet at a time: a call while one is up does nothing.
    if (preferencesDialog != nullptr)
        return;

    auto* sheet = new SxPreferenceComponent (c.getPreferencesHost());
    sheet->setName ("preferenceDialog");
    sheet->setComponentID ("preferenceDialog");
    preferencesDialog = sheet;
    c.getLayoutWindow().addAndMakeVisible (sheet);
    sheet->setBounds (juce::String (SxPreferenceComponent::startPlace));

    // The sheet drops until its lower part shows below the window's top edge.
    sheet->setPositioner (nullptr);
    const auto b = sheet->getBounds();
    // The sheet drops by its height less 25 pixels and the controls go off behind it without the
    // alert sound.
    panelAnimator.animateComponent (sheet, b.withY (b.getY() + b.getHeight() - 25), 1.0f, 300, false, 0.5, 0.5, easeBackOut);
    c.enterModalOverlay (sheet, false);
}

void GenericAppWindowLayout::showAboutBox()
{
    // A second call while the pointer is set does nothing.
    if (aboutBox != nullptr)
        return;

    auto* box = new SxInputCloseComponent ("aboutBox");
    box->setComponentID ("aboutBox");
    owner.getLayoutWindow().addAndMakeVisible (box);
    // The 400 by 197 box is centred in the area left of the effect panel and above the preset
    // controls.
    box->setBounds (juce::String ("((effectControlComponent.left) / 2) - 200, ((presetControlComponent.top) / 2) - 98, left + 400, top + 197"));
    aboutBox = box;

    auto* rounded = new SxRoundedComponent ("aboutBoxRounded", 4.5f, false, false, true, false);
    box->addAndMakeVisible (rounded);
    rounded->setBounds (juce::String ("0, 0, left + parent.width, top + parent.height"));

    auto* icon = new SxImageComponent ({});
    icon->setImage (SxUiImages::get ("icon_png"), juce::RectanglePlacement::stretchToFit);
    rounded->addAndMakeVisible (icon);
    icon->setBounds (juce::String ("34, 33, left + 130, top + 130"));

    // Three labels come from this table; the name label shows the application name with " - x64"
    // appended.
    const struct { const char* name; juce::String text; const char* place; } labels[] = {
        { "AboutBoxNameLabel", product.getApplicationName() + " - x64", "174, 53, left + 190, top + 20" },
        { "AboutBoxCompanyLabel", "Quorvant Software", "174, 71, left + 190, top + 20" },
        { "AboutBoxVersionLabel", "Version : 2.79", "174, 89, left + 190, top + 20" },
    };

    for (auto& l : labels)
    {
        auto* label = new SxLabel (l.name, l.text);
        label->setComponentID (l.name);
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (juce::Justification::centredLeft);
        // The labels pass clicks through to the box beneath them.
        label->setInterceptsMouseClicks (false, false);
        box->addAndMakeVisible (label);
        label->setBounds (juce::String (l.place));
    }
}
