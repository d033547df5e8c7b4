#include "EffectPanelRows.h"

#include "layers/Layer.h"
#include "layers/LayerRegistry.h"
#include "presets/PresetSegmentController.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxSimpleComponents.h"

//==============================================================================
void EffectPanelRows::build (juce::Component& panel)
{
    auto* titleStrip = new SxColorComponent();
    titleStrip->setColor (colourToPacked (juce::Colour (77, 77, 77)));
    panel.addAndMakeVisible (titleStrip);
    titleStrip->setBounds (juce::String ("0,0,parent.width, 30"));

    auto* title = new SxLabel ({}, {});
    title->setFont (juce::Font (13.0f, juce::Font::plain));
    title->setJustificationType (juce::Justification::centred);
    title->setColour (juce::Label::textColourId, juce::Colours::white);
    titleStrip->addAndMakeVisible (title);
    title->setBounds (juce::String ("0,5, parent.width, top + 23"));
    titleLabel = title;

    auto* strip = new SxTabSegmentController();
    titleStrip->addAndMakeVisible (strip);
    strip->setBounds (juce::String ("40, 0, parent.width, parent.height"));
    tabStrip = strip;

    createTabController (&panel);
}

void EffectPanelRows::createTabController (juce::Component* panel)
{
    if (tabController != nullptr || panel == nullptr)
        return;

    auto* controller = new SxMainTabController();
    panel->addAndMakeVisible (controller);
    panel->setComponentID ("effectControlComponent");
    // Below the panel's 30-pixel title, down to the panel's own bottom: a host as tall
    // as the panel would reach 30 pixels past it, the page's scroller would believe its
    // last rows visible and neither show its bar nor take the wheel for them.
    controller->setBounds (juce::String ("0, 30, left + parent.width, parent.height"));
    controller->strip = tabStrip;

    if (tabStrip != nullptr)
        tabStrip->owner = controller;

    controller->layer = &tabLayer;
    tabController = controller;
}

void EffectPanelRows::show (Layer& layer, const juce::String& title, juce::Component* panel)
{
    createTabController (panel);
    tabLayer.layer = &layer;

    if (tabController != nullptr)
    {
        tabController->layer = &tabLayer;
        tabController->clearTabs();
    }

    if (titleLabel != nullptr)
        titleLabel->setText (title, juce::dontSendNotification);

    layer.createControls();

    if (tabController != nullptr)
    {
        for (auto* page : layer.getTabComponents())
            tabController->addTab (page);

        tabController->layoutTabStrip();
        tabController->selectTab (layer.getSelectedTabIndex(), false);
    }
}

void EffectPanelRows::showToolBar (juce::Component& mainComponent, Layer& layer, int topBarHeight)
{
    auto* bar = mainComponent.findChildWithID ("subToolBarComp");
    auto* inside = mainComponent.findChildWithID ("subToolInsideControlComponent");

    if (inside != nullptr)
        inside->deleteAllChildren();

    auto* toolBar = layer.createToolBar();

    if (bar == nullptr || inside == nullptr)
    {
        delete toolBar;
        return;
    }

    if (toolBar != nullptr)
    {
        bar->setBounds (juce::String ("0, ") + juce::String (topBarHeight) + ", effectControlComponent.left, top+30");
        inside->addAndMakeVisible (toolBar);
        const int w = toolBar->getWidth();
        toolBar->setBounds (juce::String ("((parent.width / 2) - ") + juce::String (w / 2) + "), 0, left + "
                             + juce::String (w) + ", top+parent.height");
        bar->setVisible (true);
        inside->setVisible (true);
    }
    else
    {
        bar->setBounds (juce::String ("0, topBar.bottom - 30, effectControlComponent.left, top+30"));
        bar->setVisible (false);
        inside->setVisible (false);
    }
}

void EffectPanelRows::release()
{
    if (tabController != nullptr)
        tabController->clearTabs();

    // The pages belong to the style. The application's registered styles outlive
    // every component, so their pages go with the panel; a style a product component
    // owned itself may already be gone and is left alone.
    if (auto* layer = tabLayer.layer; layer != nullptr && isRegisteredLayerPrototype (layer))
        layer->deleteControls();

    tabLayer.layer = nullptr;
}
