#pragma once

#include "toolkit/base/EaseComponentAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class GenericAppDocument;
class LayerManager;
class PresetManager;
class SxImageRgbaBytes;
class SxSettingsStore;
class SxTool;
#include "SxPreferenceComponent.h"
class SxTool;
class SxImageButton;

//==============================================================================
/**
    The main window's arrangement: the top bar with its buttons and the pan tool, the
    effect panel at the right with its arrow buttons, the style browser's slot at the
    bottom and the document view between them, all placed by layout expressions so
    they follow the window. It also slides the effect panel, dispatches the controls
    by component ID and shows the about box.

    The main component owns it and keeps its named button pointers, which this
    fills in when it builds the interface.
*/
class GenericAppWindowLayout
{
public:
    /** The product's answers that shape the window. */
    class Product
    {
    public:
        virtual ~Product() = default;

        virtual juce::String getApplicationName() const = 0;
        virtual bool isHost (int kind) const = 0;
        virtual bool isLayerMode() const = 0;
        virtual bool usesToolStrip() const = 0;
        virtual bool supportsManualRender() const = 0;
        virtual bool hasCropButton() const = 0;
        virtual bool hasOriginalButton() const = 0;
        virtual bool hasLayerRandomizeButton() const = 0;
        virtual bool usesFullHeightEffectPanel() const = 0;
        virtual bool hasProductTips() const = 0;
    };

    /** What the top bar's buttons run: the window's operations of the same names. */
    class Actions
    {
    public:
        virtual ~Actions() = default;

        virtual void openImageWithChooser() = 0;
        virtual void saveImage() = 0;
        virtual void applyRenderResult() = 0;
        virtual void randomizeStyle() = 0;
        virtual void undo() = 0;
        virtual void redo() = 0;
        virtual void openProductsPage() = 0;
        virtual void showProductTips() = 0;
        virtual void openInfoPage() = 0;
        virtual void showOriginal (bool show) = 0;
    };

    /** The window the layout builds in, and what it reads and switches there. */
    class Host
    {
    public:
        virtual ~Host() = default;

        /** The window: every part built here is its child, and it hears the buttons. */
        virtual juce::Component& getLayoutWindow() = 0;
        virtual juce::Button::Listener& getButtonListener() = 0;

        /** The window's named button pointers, which the layout fills in. */
        enum class TopBarButton { open, save, zoomIn, undo, crop, zoomOut, redo, original, info, products,
                                  randomize, randomizeEffect };
        virtual juce::Button*& topBarButton (TopBarButton which) = 0;

        virtual juce::PropertiesFile* getUserSettings() const noexcept = 0;
        virtual SxSettingsStore* getSettingsStore() const noexcept = 0;
        virtual bool getSettingBool (const juce::String& key, bool fallback) = 0;
        virtual void setSettingBool (const juce::String& key, bool value) = 0;

        virtual void createTooltipWindow() = 0;
        virtual void deleteTooltipWindow() = 0;
        virtual void disableControls() = 0;
        virtual void enterModalOverlay (juce::Component* c, bool updates) = 0;
        virtual void exitModalOverlay (juce::Component* c) = 0;
        virtual void repaintDocument() = 0;
        virtual void startTimedStep (int timerId, int delayMs) = 0;

        /** The style browser and the effect panel's rows are the effects' own. */
        virtual void buildStyleBrowser() = 0;
        virtual void buildPanelRows() = 0;
        virtual PresetManager* getPresetManager() const noexcept = 0;
        virtual GenericAppDocument* getDocument() const noexcept = 0;
        virtual juce::Component* getDocumentView() = 0;
        virtual SxImageRgbaBytes* getFullSizeImage() const noexcept = 0;
        virtual LayerManager* getLayerManager() const noexcept = 0;
        virtual void toolSelected (SxTool* tool) = 0;

        /** What the preferences sheet changes. */
        virtual SxPreferenceComponent::Host& getPreferencesHost() = 0;
    };

    GenericAppWindowLayout (Host& owner, Product& product, Actions& actions);
    ~GenericAppWindowLayout();

    /** Width of the effect panel and height of the top bar. */
    static constexpr int effectPanelWidth = 256, topBarHeight = 33;

    /** How long the effect panel slides. */
    static constexpr int slideMs = 150;

    /** Builds every component of the window once; both panels closed, the controls
        disabled, the pan tool current. */
    void build();

    /** The buttons the enabling rules switch (not open, info, products or arrows). */
    void setTopBarEnabled (bool enabled);

    //==============================================================================
    /** What a click on a control does, by its component ID. */
    void dispatch (juce::Component* sender);

    /** Slides the effect panel out / in (ignored while it slides). */
    void closeEffectPanel();
    void openEffectPanel();

    /** The end of a slide (timers 100 and 101): the panel takes its closed or open
        expression. */
    void finishEffectPanelSlide (bool open);

    bool isEffectPanelOpen() const;
    bool isStyleBrowserOpen() const;
    bool isEffectPanelSliding() const;

    /** Opens both side panels when both are hidden, else closes each open one. */
    void toggleSidePanels();

    /** Slides the preferences sheet down from the top edge (one at a time); "Done"
        slides it back up and deletes it. */
    void showPreferences();

    /** Deletes the preferences sheet once it has slid away (timer 601). */
    void closePreferences();

    /** The photo-library host's "Apply to Photo" button in the top bar (it takes the
        save button's ID and place in the enabling rules and the dispatch). */
    juce::Button* createApplyToHostButton();
    bool isAnimating (juce::Component* c) const             { return panelAnimator.isAnimating (c); }

    /** The about box, until the next mouse release. */
    void showAboutBox();
    juce::Component* getAboutBox() const noexcept                { return aboutBox.getComponent(); }

    SxImageButton* getShowPanelButton() const noexcept           { return showPanelButton; }
    SxImageButton* getHidePanelButton() const noexcept           { return hidePanelButton; }

    /** The parts built here: the top bar, the effect panel at the right, the tool strip
        (null without one), the pan tool and every tool of the top bar, and the
        preferences sheet while it is open. */
    juce::Component* getTopBar() const noexcept                  { return topBar; }
    juce::Component* getEffectPanel() const noexcept             { return effectPanel; }
    juce::Component* getToolTabController() const noexcept       { return toolTabController; }
    SxTool* getPanTool() const noexcept                          { return panTool; }
    const std::vector<SxTool*>& getTools() const noexcept        { return tools; }
    juce::Component* getPreferencesDialog() const noexcept       { return preferencesDialog; }

    /** The tool strip goes first and lets go of the tools; the tools outside it are
        deleted here. */
    void deleteToolStrip();

    /** The component has deleted its children: forgets the parts built here. */
    void forgetParts() noexcept;

    /** The expressions of the effect panel, closed and open. */
    static juce::String effectPanelExpression (bool open, bool fullHeight);

private:
    Host& owner;
    Product& product;
    Actions& actions;
    juce::Component* topBar = nullptr;
    juce::Component* effectPanel = nullptr;
    juce::Component* toolTabController = nullptr;
    SxTool* panTool = nullptr;
    std::vector<SxTool*> tools;                                 ///< children of the component or the strip
    juce::Component* preferencesDialog = nullptr;
    SxImageButton* showPanelButton = nullptr;
    SxImageButton* hidePanelButton = nullptr;
    juce::Component* topBarShadow = nullptr;
    juce::Component::SafePointer<juce::Component> aboutBox;
    EaseComponentAnimator panelAnimator;
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;

    /** What the tool strip asks of the layer stack (made only with a tool strip). */
    class LayerSelection;
    std::unique_ptr<LayerSelection> toolStripSelection;

    /** Where a centred top-bar button goes: centredOffset without a tool strip,
        stripOffset around the window's middle with one. */
    juce::String topBarPlace (const char* centredOffset, const char* stripOffset) const;

    void buildTopBar();
    void buildPanels();
    void buildPanTool();
    juce::Button* addMenuButton (const juce::String& id, const juce::String& icon,
                                 const juce::String& expression, const juce::String& tooltip);
    SxImageButton* addArrowButton (const juce::String& id, const juce::String& picture,
                                   const juce::String& expression, const juce::String& tooltip);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericAppWindowLayout)
};
