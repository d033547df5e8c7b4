#pragma once

#include "EffectStyle.h"
#include "layers/HalfImageRender.h"

//==============================================================================
/**
    An effect style rendered in two halves (renderLayerInTwoHalves): each half runs
    the style's pipeline over its own rows, with overlapRows rows of the other side as
    context for the blurs.

    The overlay, the border and the grain are loaded once for the whole image before
    the split; each half takes its own rows of the grain, so the grain lines up across
    the seam. The overlay, the border and the vignette are laid out per half, as they
    would be over two separate pictures.

    The pipeline draws its vignette dither from the process's one shared generator,
    which only one thread may use at a time, and it already spreads each step's rows
    over every core; the two halves therefore run their pipelines one after the other.
*/
class StyleHalfRenderLayer  : public HalfRenderLayer
{
public:
    /** Takes over the style. */
    StyleHalfRenderLayer (std::unique_ptr<EffectStyle> style, float overlapRows);
    ~StyleHalfRenderLayer() override;

    SX_DECLARE_CLASS_NAME ("StyleHalfRenderLayer")

    /** A new layer over a new style of the same class. */
    Layer* createInstance() const override;
    juce::String getEffectName() const override         { return style->getEffectName(); }

    /** Renders through renderLayerInTwoHalves. */
    void render (RenderParams& params) override;

    void renderTopHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView) override;
    void renderBottomHalf (RenderParams* params, SxImageRgbaBytes* halfCopy, SxImageRgbaBytes* halfView) override;
    float getHalfOverlap() override                      { return overlapRows; }
    SxImageRgbaBytes* getHalfRenderImage() override      { return outputImage.get(); }
    void prepareHalfRender (RenderParams& params) override;

    EffectStyle& getStyle() const noexcept               { return *style; }

    /** Rows of context at scale 1. */
    float overlapRows;

private:
    void renderHalf (const RenderParams& params, int firstRow, SxImageRgbaBytes& halfCopy, const SxImageRgbaBytes& halfView);

    std::unique_ptr<EffectStyle> style;
    EffectStyleSettings settings;                   ///< copied before the split
    SxRetained<SxImageAlphaByte> grain;             ///< the whole image's grain, read by both halves
    int fullHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StyleHalfRenderLayer)
};
