#pragma once

#include "toolkit/base/EaseComponentAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <vector>

class GenericAppComponent;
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
    explicit GenericAppWindowLayout (GenericAppComponent& owner);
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
    GenericAppComponent& owner;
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
