#pragma once

#include "drawing/tools/SxBrushTool.h"
#include "layers/LayerCallbacks.h"

#include <memory>

class SxSlider;
struct RenderParams;

//==============================================================================
/**
    Gives a layer a painted mask: a brush-on tool paints into it, a brush-off tool
    erases from it. The mask marks where the layer's effect is removed; applyMask
    blends an image through it into the layer's output.

    The mask has the size of the layer's source image and is made afresh (empty, or
    full with startFilled) whenever the source image changes. The brush size is shared
    by every brush addon of the process.
*/
class BrushAddon  : public SxBrushToolCallback,
                    public AddonCallback
{
public:
    BrushAddon (Layer& layer, bool startFilled);
    ~BrushAddon() override;

    //==============================================================================
    // SxBrushToolCallback
    SxImageAlphaByte* getBrushMask() override               { return mask.get(); }

    //==============================================================================
    // AddonCallback
    void controlChanged (juce::Component* control) override;
    void createControls (Layer* layer) override;
    void loadSettings (const SxPropertySet&, const bool&) override     {}
    void saveSettings (SxPropertySet&, const bool&) override           {}
    void sourceImageChanged (SxImageRgbaBytes* image, bool flag) override;
    void deleteControls() override;
    void beginFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override  {}
    void endFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override    {}

    //==============================================================================
    /** Within the parameters' dirty area (clipped to the output): copies the input
        image into the output when an effect image is given, then composites the effect
        image over the output through the mask. */
    void applyMask (const RenderParams& params, SxImageRgbaBytes& output, const SxImageRgbaBytes* effectImage);

    /** "[" and "]" step the shared size by a tenth of the slider's maximum within its
        range; false for any other key, or when the size is already at that end. */
    bool handleBrushSizeKey (const juce::KeyPress& key);

    SxBrushTool* getPaintTool() const noexcept              { return paintTool; }
    SxBrushTool* getEraseTool() const noexcept              { return eraseTool; }
    SxSlider* getPaintSizeSlider() const noexcept           { return paintSizeSlider; }
    SxSlider* getEraseSizeSlider() const noexcept           { return eraseSizeSlider; }
    SxImageAlphaByte* getMask() const noexcept              { return mask.get(); }

    /** The brush size every brush addon's tools share (120 at start). */
    static float& sharedBrushSize() noexcept;

    static constexpr float minimumSize = 5.0f, maximumSize = 250.0f;

private:
    const bool startFilled;
    SxBrushTool* paintTool = nullptr;
    SxBrushTool* eraseTool = nullptr;
    SxSlider* paintSizeSlider = nullptr;
    SxSlider* eraseSizeSlider = nullptr;
    std::unique_ptr<SxImageAlphaByte> mask;

    void applySizeToTools();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrushAddon)
};

//==============================================================================
/** Gives an addon's brush tool its softness, layout expression and tooltip, and hides
    its mask overlay (the addons show their masks through the render). */
void setUpAddonBrushTool (SxBrushTool& tool, float softness, const char* layout, const char* tooltip);

//==============================================================================
/** The size slider, "Mask:" label and the Fill, Clear and Invert buttons that the brush
    addons put into a brush tool's options panel (number 1 for the paint tool, 2 for
    the erase tool). Answers the size slider; every control reports to the layer. */
SxSlider* addBrushMaskOptions (juce::Component& panel, Layer& layer, int number, float size,
                               const juce::String& sliderTooltip);
