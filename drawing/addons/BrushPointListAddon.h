#pragma once

#include "drawing/strokes/SxStroke.h"
#include "drawing/tools/SxBrushLineTool.h"
#include "layers/LayerCallbacks.h"
#include "toolkit/controls/SxImageComponent.h"

#include <vector>

class SxSlider;
class SxLayoutComponent;
class SxProBrushSizeSlider;
class SxLabelSliderPro;

//==============================================================================
/** The picture strip that shows an addon's tool buttons in a panel. The tools stay
    their layer's: the strip lets go of them instead of deleting them with itself. */
class SxAddonToolHolder  : public SxImageComponent
{
public:
    explicit SxAddonToolHolder (const juce::String& name);
    ~SxAddonToolHolder() override;
};

//==============================================================================
/** The strokes the point-list addons draw for a render mode: 0 the finished ones; 1
    while drawing, the current stroke over the pending points only; 2 while drawing,
    the current stroke; 3 the finished ones, then the current stroke while drawing;
    any other mode none. Modes 1 and 2 empty the pending points in every case. */
template <typename Stroke>
std::vector<Stroke> strokesForRenderMode (int mode, const std::vector<Stroke>& strokes, const Stroke& current,
                                          std::vector<SxPoint>& pendingPoints, bool drawing)
{
    std::vector<Stroke> list;

    if (mode == 0 || mode == 3)
        list = strokes;

    if (drawing && mode >= 1 && mode <= 3)
    {
        list.push_back (current);

        if (mode == 1)
            list.back().mLine = pendingPoints;
    }

    if (mode == 1 || mode == 2)
        pendingPoints.clear();

    return list;
}

//==============================================================================
/** Asks the host to render the square of half side r around p, clipped to the layer's
    output image (the area a new segment of a point-list line touches). */
void requestRenderAround (Layer& layer, const SxPoint& p, float r);

//==============================================================================
/** Each tool that exists takes the size (and the opacity, when one is given) and
    rebuilds its cursor. */
void giveBrushToTools (std::initializer_list<SxBrushTool*> tools, float size, const float* opacity);

/** The first selected tool of the list that exists rebuilds its cursor. */
void refreshSelectedCursor (std::initializer_list<SxBrushTool*> tools);

//==============================================================================
/** The character of a key for the addons' shortcuts: the typed character, or without
    one (a key press made from its description) the key code's; letters as capitals. */
juce::juce_wchar addonKeyCharacter (const juce::KeyPress& key);

//==============================================================================
/** Takes a tool out of its layer, tells the layer's host that no tool is selected,
    makes every holder of it as current tool forget it, deletes it and nulls the
    pointer. Nothing for a null tool. */
void deleteAddonTool (Layer& layer, SxTool*& tool);

//==============================================================================
/**
    Records what the user paints as a list of strokes instead of painting pixels: its
    two brush line tools hand it every segment and every finished line, and the layer
    asks it to draw the strokes into a mask whenever it needs one (at preview size, or
    scaled to the full image during a full-size render). Fill, Clear and Invert act
    on the whole list; baseFilled says whether the mask under the strokes counts as
    filled, for the owner to use.

    Size, opacity, softness and colour of the brush are shared by every point-list
    addon of the process.
*/
class BrushPointListAddon  : public SxBrushLineToolCallback,
                             public AddonCallback
{
public:
    BrushPointListAddon (Layer& layer, bool baseFilled);
    ~BrushPointListAddon() override;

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
    /** baseFilled flips; every stroke's style becomes 1 unless it was 1, else 0. */
    virtual void invertStrokes();
    /** Draws strokes into the mask: 0 the finished ones; 1 the pending points of the
        line being drawn (emptied in every case); 2 the line being drawn (the pending
        points emptied); 3 the finished ones, then the line being drawn. */
    virtual void renderStrokes (SxImageAlphaByte* mask, int mode);
    /** "[" and "]" step the shared size; not handled while a line is being drawn. */
    virtual bool handleKey (const juce::KeyPress& key);

    //==============================================================================
    // AddonCallback
    void controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadSettings (const SxPropertySet&, const bool&) override     {}
    void saveSettings (SxPropertySet&, const bool&) override           {}
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void deleteControls() override;
    void beginFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;
    void endFullSizeRender (SxImageRgbaBytes* previewImage, SxImageRgbaBytes* fullSizeImage) override;

    //==============================================================================
    /** Process-wide brush settings of the point-list addons. */
    static float& sharedSize() noexcept;
    static float& sharedOpacity() noexcept;
    static float& sharedSoftness() noexcept;
    static uint32_t& sharedColour() noexcept;

    bool notifyLayerOnStroke = false;
    SxBrushLineToolCallback* forwardCallback = nullptr;     ///< not owned
    bool baseFilled = false;
    bool isDrawing = false;

    SxBrushLineTool* getPaintTool() const noexcept           { return paintTool; }
    SxBrushLineTool* getEraseTool() const noexcept           { return eraseTool; }
    SxSlider* getPaintSizeSlider() const noexcept            { return paintSizeSlider; }
    SxSlider* getEraseSizeSlider() const noexcept            { return eraseSizeSlider; }
    std::vector<SxStroke>& getStrokes() noexcept             { return strokes; }
    const SxStroke& getCurrentStroke() const noexcept        { return currentStroke; }

protected:
    SxBrushLineTool* paintTool = nullptr;
    SxBrushLineTool* eraseTool = nullptr;
    SxSlider* paintSizeSlider = nullptr;
    SxSlider* eraseSizeSlider = nullptr;
    std::vector<SxStroke> strokes;
    SxStroke currentStroke;
    std::vector<SxStroke> savedStrokes;
    std::vector<SxPoint> pendingPoints;

    /** Both tools take the size (and opacity) and rebuild their cursors. */
    void applySharedBrush (bool withOpacity);
    /** Deletes the tools (paint tool first) through the layer and the host. */
    void removeTools();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushPointListAddon)
};

//==============================================================================
/**
    The point-list addon with its controls in an effect panel: the two tool buttons
    and a reset button over a divider, a brush size slider and an opacity slider. Its
    size, opacity and selected tool are stored as "HandTintBrushBrushSize",
    "HandTintBrushBrushOpacity" and "HandTintBrushSelectedTool".
*/
class BrushPointListAddonEffectUI  : public BrushPointListAddon,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener,
                                     public SxToolCallback
{
public:
    BrushPointListAddonEffectUI (Layer& layer, bool baseFilled);
    ~BrushPointListAddonEffectUI() override;

    /** Builds the controls into the panel (the tools too, when missing). */
    virtual void buildIntoPanel (SxLayoutComponent* panel);

    bool handleKey (const juce::KeyPress& key) override;
    void controlChanged (juce::Component* control) override;
    void createTools() override;
    void createControls (Layer* layer) override;
    void loadSettings (const SxPropertySet& set, const bool& asChildSets) override;
    void saveSettings (SxPropertySet& set, const bool& asChildSets) override;

    void sliderValueChanged (juce::Slider* slider) override         { controlChanged (slider); }
    void buttonClicked (juce::Button* button) override              { controlChanged (button); }
    void toolSelectionChanged (SxTool* tool, bool selected) override;

    int selectedTool = 0;
    bool isPanelBuilt() const noexcept                              { return panelBuilt; }
    SxProBrushSizeSlider* getSizeSlider() const noexcept            { return sizeSlider; }
    SxLabelSliderPro* getOpacitySlider() const noexcept             { return opacitySlider; }

private:
    SxProBrushSizeSlider* sizeSlider = nullptr;
    SxLabelSliderPro* opacitySlider = nullptr;
    bool panelBuilt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushPointListAddonEffectUI)
};

