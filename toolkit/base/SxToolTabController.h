#pragma once

#include "SxMainTabComponent.h"

class SxLayerSelection;
class SxImageComponent;

//==============================================================================
/**
    A tool strip: a row of 24 x 24 tool buttons (the main component's tools, optionally
    followed by the selected layer's), a divider, and beside them the option panel of
    the current tool. While disabled a blocking component covers it.

    The tools and their option panels belong to the main component and the layers: the
    strip only shows them, and lets go of them (without deleting them) when it is
    rebuilt or destroyed.
*/
class SxToolTabController  : public SxComponent,
                             public SxToolCallback,
                             public SxControlChangedCallback,
                             public SxMainTabControllerCallback
{
public:
    /** manager: the layer selection asked for the selected layer (not owned, may be null). */
    explicit SxToolTabController (SxLayerSelection* manager);
    ~SxToolTabController() override;

    /** Does nothing. */
    virtual void refreshToolTab() {}

    /** Lays out the tool buttons, the divider and a new options container (shown only
        with showOptions), picks the current tool and shows its options. */
    virtual void buildToolButtons (bool includeLayerTools, bool showOptions);

    /** Disabling covers the strip with one blocking component; enabling removes it. */
    void setEnabled (bool shouldBeEnabled) override;

    /** Shows the selected tool's options; a main-component tool becomes current. */
    void toolSelectionChanged (SxTool* tool, bool selected) override;

    SxTool* getCurrentTool() const noexcept                 { return currentTool.getComponent(); }
    SxComponent* getOptionsContainer() const noexcept       { return optionsContainer; }
    SxComponent* getBlockingComponent() const noexcept      { return blockingComponent; }
    juce::Component* getDivider() const noexcept            { return divider; }

private:
    void detachTools();
    std::vector<SxTool*> selectedLayerTools() const;

    SxComponent* blockingComponent = nullptr;
    SxComponent* optionsContainer = nullptr;
    juce::Component* divider = nullptr;
    SxLayerSelection* layerManager = nullptr;
    juce::Component::SafePointer<SxTool> currentTool;
    juce::Array<juce::Component::SafePointer<SxTool>> shownTools;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SxToolTabController)
};
