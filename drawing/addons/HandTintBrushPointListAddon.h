#pragma once

#include "drawing/strokes/SxStroke.h"
#include "drawing/tools/SxBrushLineTool.h"
#include "drawing/tools/SxEyeDropperTool.h"
#include "layers/LayerCallbacks.h"
#include "toolkit/controls/SxColorPicker.h"

#include <vector>

class SxLabelColorPickerWithColorHistory;
class SxLayoutComponent;
class SxSlider;
class SxTabController;
class SxThreeImageButton;

//==============================================================================
/**
    The owner a hand-tint addon passes its tools' work on to: the segments and lines
    of the brush tools, and the picks of the colour-selection tool, from which the
    owner builds its colour mask.

    Not deleted through this interface.
*/
class HandTintForwardCallback  : public SxBrushLineToolCallback
{
public:
    /** A pick of the colour-selection tool: the image point and whether shift was held
        (shift adds the colour to the selection). Nothing by default. */
    virtual void colorSelectionPicked (SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftDown)
    {
        juce::ignoreUnused (tool, imagePoint, shiftDown);
    }

protected:
    ~HandTintForwardCallback() = default;
};

//==============================================================================
/**
    Lets the user tint parts of a photograph by hand. Its layer gets three tools: a
    paint tool that paints with a chosen colour, an erase tool that takes paint away,
    and a colour-selection tool whose picks go to the owner. What is painted is kept
    as a list of hand-tint strokes (colour, opacity, softness, hue variance and one
    diameter per point) that the layer has drawn into a mask when it needs one.

    Its controls live in an effect panel: the tool buttons and a reset button, then a
    tab controller whose three pages follow the selected tool (paint: size, opacity
    and colour; erase: size and opacity; colour selection: colour variance and Clear
    Selection).

    Size, opacity, softness, hue variance and the selected tool are shared by every
    hand-tint addon of the process (not with the other brush addons). The brush colour
    lives in the user's settings ("BrushAddonColor.red" ... ".alpha") and in the
    layer's settings.
*/
class HandTintBrushPointListAddon  : public SxBrushLineToolCallback,
                                     public AddonCallback,
                                     public SxColorPickerCallback,
                                     public SxToolCallback,
                                     public juce::Button::Listener,
                                     public juce::Slider::Listener,
                                     public SxControlChangedCallback,
                                     public SxEyeDropperToolCallback
{
public:
    /** Registers with the layer and reads the brush colour from the user's settings. */
    HandTintBrushPointListAddon (Layer& layer, bool baseFilled);
    ~HandTintBrushPointListAddon() override;

    //==============================================================================
    // SxBrushLineToolCallback
    SxImageAlphaByte* getBrushMask() override                { return nullptr; }
    void paintLineSegment (SxBrushLineTool* tool, const SxPoint& end, const SxPoint& start,
                           SxBrush& brush, bool erase) override;
    void brushLineFinished (SxBrushLineTool* tool, const std::vector<SxPoint>& points) override;
    bool shouldRenderLineRegion() override                   { return false; }

    //==============================================================================
    /** A copy of the points not yet handed out; the list is then emptied. */
    virtual std::vector<SxPoint> takePendingPoints();

    /** baseFilled flips; erasing strokes take paintStyle, every other stroke erases. */
    virtual void invertStrokes();

    bool isPaintToolActive() const;
    bool isEraseToolActive() const;

    /** Draws strokes into the mask: 0 the finished ones; 1 the pending points of the
        line being drawn (emptied in every case); 2 the line being drawn (the pending
        points emptied); 3 the finished ones, then the line being drawn. Each stroke is
        resampled at a fifth of its diameter and stamped with a brush of its whole-pixel
        diameter (softness 0.2, opacity 0.75): style 1 lowers the mask, others raise it. */
    virtual void renderStrokes (SxImageAlphaByte* mask, int mode);

    /** The style of the paint tool's strokes: 0, a custom colour. */
    virtual int paintStyle() const                           { return 0; }

    /** "B"/"O", "E" and "I" select the paint, erase and colour-selection tool (and
        answer false); "[" and "]" step the size (6 below 50, else 12, within 5..250)
        and answer true unless the size already is at that end. */
    virtual bool handleKey (const juce::KeyPress& key);

    /** Makes the tool of the selected-tool value the host's and the layer's current
        tool (-1: none); other values, or a tool not made yet, change nothing. */
    virtual void selectToolFromIndex();

    /** The selected brush tool rebuilds its cursor. */
    virtual void refreshCursor();

    /** Builds the tool row and the tab controller into an effect panel (the tools too,
        when missing), then selects the recorded tool. */
    virtual void buildIntoPanel (SxLayoutComponent* panel);

    /** What controlChanged does, answering true only for the colour picker (which
        skips the final refresh of the controls). */
    virtual bool handleControlChange (juce::Component* control);

    //==============================================================================
    // AddonCallback
    void updateControls() override;
    void controlChanged (juce::Component* control) override      { handleControlChange (control); }
    void createTools() override;
    void createControls (Layer* layer) override;
    void loadSettings (const SxPropertySet& set, const bool& asChildSets) override;
    void saveSettings (SxPropertySet& set, const bool& asChildSets) override;
    void sourceImageChanged (SxImageRgbaBytes*, bool) override   { refreshCursor(); }
    void deleteControls() override;
    void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;
    void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;

    //==============================================================================
    void colorPickerChanged (juce::Component* picker, uint32_t packedColor) override;
    void toolSelectionChanged (SxTool* tool, bool selected) override;
    void buttonClicked (juce::Button* button) override           { handleControlChange (button); }
    void sliderValueChanged (juce::Slider* slider) override      { handleControlChange (slider); }
    void eyeDropperPicked (SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftDown) override;

    //==============================================================================
    /** The brush values every hand-tint addon shares. The selected tool is 0 paint,
        1 erase, 2 colour selection, -1 none. */
    static float& sharedSize() noexcept;
    static float& sharedOpacity() noexcept;
    static float& sharedSoftness() noexcept;
    static float& sharedHueVariance() noexcept;
    static int& sharedSelectedTool() noexcept;

    static constexpr float minimumSize = 5.0f, maximumSize = 250.0f;

    /** The palette label's text before a palette is chosen. */
    static constexpr const char* defaultPaletteName = "Color Palette : ";

    bool baseFilled = false;
    bool isDrawing = false;
    SxPixel brushColor { 255, 255, 128, 128 };
    juce::String paletteName { defaultPaletteName };
    HandTintForwardCallback* forwardCallback = nullptr;        ///< not owned

    SxBrushLineTool* getPaintTool() const noexcept                   { return paintTool; }
    SxBrushLineTool* getEraseTool() const noexcept                   { return eraseTool; }
    SxEyeDropperTool* getEyeDropperTool() const noexcept             { return eyeDropperTool; }
    SxThreeImageButton* getClearSelectionButton() const noexcept     { return clearSelectionButton; }
    SxLabelColorPickerWithColorHistory* getColorPicker() const noexcept { return colorPicker; }
    SxTabController* getTabController() const noexcept               { return tabController; }
    SxSlider* getOptionSizeSlider (int index) const noexcept         { return optionSizeSliders[index & 1]; }
    SxSlider* getOptionOpacitySlider (int index) const noexcept      { return optionOpacitySliders[index & 1]; }
    std::vector<SxHandTintStroke>& getStrokes() noexcept             { return strokes; }
    const SxHandTintStroke& getCurrentStroke() const noexcept        { return currentStroke; }
    bool isPanelBuilt() const noexcept                               { return panelBuilt; }

protected:
    /** The start of the layer-settings keys of size, opacity and selected tool. */
    virtual juce::String settingsKeyPrefix() const                   { return "HandTintBrush"; }

    /** Makes the paint tool with its pictures and tooltip. */
    virtual SxBrushLineTool* makePaintTool() const;

    SxBrushLineTool* paintTool = nullptr;
    SxBrushLineTool* eraseTool = nullptr;
    SxEyeDropperTool* eyeDropperTool = nullptr;

private:
    int strokeStyleFor (const SxBrushLineTool* tool) const;
    void giveToolsTheBrush (bool withOpacity);
    void addToolStripOptions (SxBrushLineTool& tool, int index);
    void fillTabPages();
    void saveColorToUserSettings();
    void saveUndoState();

    SxThreeImageButton* clearSelectionButton = nullptr;
    SxLabelColorPickerWithColorHistory* colorPicker = nullptr;
    SxLayoutComponent* panel = nullptr;
    SxTabController* tabController = nullptr;
    SxSlider* optionSizeSliders[2] = { nullptr, nullptr };
    SxSlider* optionOpacitySliders[2] = { nullptr, nullptr };
    std::vector<SxHandTintStroke> strokes;
    SxHandTintStroke currentStroke;
    std::vector<SxHandTintStroke> savedStrokes;
    std::vector<SxPoint> pendingPoints;
    uint32_t pickerColour = 0;          ///< the colour picker's bound value (packed brushColor)
    bool panelBuilt = false;
    bool fullSizeRenderActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandTintBrushPointListAddon)
};

//==============================================================================
/**
    The hand-tint addon whose paint tool brings back the photograph's own colour: its
    painted strokes carry style 2, it has no colour picker, and it keeps its settings
    under keys of its own ("HandTintColorizeBrushBrushSize",
    "HandTintColorizeBrushBrushOpacity", "HandTintColorizeBrushSelectedTool") so it
    can share a layer's settings with the custom-colour addon.
*/
class HandTintColorizeBrushPointListAddon  : public HandTintBrushPointListAddon
{
public:
    using HandTintBrushPointListAddon::HandTintBrushPointListAddon;

    int paintStyle() const override                          { return 2; }

protected:
    juce::String settingsKeyPrefix() const override          { return "HandTintColorizeBrush"; }
    SxBrushLineTool* makePaintTool() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandTintColorizeBrushPointListAddon)
};
