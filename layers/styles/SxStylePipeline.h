#pragma once

#include "core/images/SxImage.h"

#include <functional>

/**
    The render pipelines of the three effect styles, apart from the layer machinery:
    the settings they read, the paper, vignette and border steps, and one function
    that runs a whole pipeline over an input image into an output image.

    Every step that splits its rows across threads (runInRowBands, bounded by
    setFilterThreadCount) gives the same bytes as one thread; the vignette's dither
    jumps each band's generator ahead to its first pixel.
*/

/** Which of the three pipelines runs. */
enum class EffectStyleKind
{
    antique,
    faded,
    patinelle
};

//==============================================================================
/**
    The stored settings of an effect style. Colours are packed SxPixel words;
    every float is nominally 0..1. Patinelle neither reads nor stores the paper-age
    values.
*/
struct EffectStyleSettings
{
    uint32_t ageColor = 0;          ///< tint of the photograph
    uint32_t paperAgeColor = 0;     ///< tint of the paper (Antique, Faded)
    float paperAge = 0.0f;          ///< how far the paper is tinted (Antique, Faded)
    uint32_t paperColor = 0;        ///< shown where the old border is transparent
    float paperStrength = 0.0f;     ///< kept, saved and loaded; nothing renders it
    float textureStrength = 0.0f;   ///< strength of the overlay texture on the paper
    float strength = 0.0f;          ///< strength of the photograph's age tint
    float imageFadeOut = 0.0f;      ///< size of the vignette
    float outlineStrength = 0.0f;   ///< kept, saved and loaded; nothing renders it
    float imageFade = 0.0f;         ///< opacity of the photograph over the paper
    int32_t mergeStyle = 0;         ///< 0 Normal, otherwise Strong
    juce::String backGroundFileName;///< overlay texture in "Patinelle_Overlays", no extension
    juce::String borderFileName;    ///< old border in "Patinelle_OldBorders", no extension
    float contrast = 0.0f;          ///< unsharp-mask amount
};

/** The images a render reads besides its input; each may be null. The grain, when
    given, must have the output's size (anything else is ignored). Without it, a
    grain tile (the grain picture at its own size) stands for the grain that
    SxImageAlphaByte::resize (type 4) would make of it at the output's size: its rows are
    made a few at a time where they are applied, never as a whole image. */
struct EffectStyleSources
{
    const SxImageRgbaBytes* overlay = nullptr;
    const SxImageRgbaBytes* border = nullptr;
    const SxImageAlphaByte* grain = nullptr;
    const SxImageAlphaByte* grainTile = nullptr;

    /** A grain tile repeated across the output from its top left corner (the picture
        grainPictureForOutput makes of it, without making it): used when neither grain nor
        grainTile is given, its rows made a few at a time where they are applied. */
    const SxImageAlphaByte* grainRepeat = nullptr;
};

/** Told the name of each step as soon as it is done (benchmarks time the gaps). */
using EffectStyleStepCallback = std::function<void (const char* step)>;

//==============================================================================
/** Runs one pipeline: the output (which must have the input's size) receives the
    aged photograph. scale multiplies the unsharp and blur radii. Returns true when
    the grain was applied (Faded applies it only with an overlay or a border). An
    input without pixels, or an output of another size, renders nothing. */
bool renderEffectStyle (EffectStyleKind kind, const EffectStyleSettings& settings,
                        const EffectStyleSources& sources, const SxImageRgbaBytes& input,
                        SxImageRgbaBytes& output, float scale,
                        const EffectStyleStepCallback& stepDone = nullptr);

//==============================================================================
// Steps, also used on their own by the benchmarks and tests.

/** The vignette: the inverted, unclipped ellipse fall-off centred in the mask with radii
    (f W, f H), f = 0.95 imageFadeOut + 0.25, dithered with one randomFloat draw per
    pixel in raster order; the bytes equal SxEllipse::renderMask for any thread count,
    and randomFloat continues after the last pixel's draw. */
void renderStyleVignette (SxImageAlphaByte& mask, float imageFadeOut);

/** The paper colour through the border: every pixel whose mask value m is not 255
    becomes paperColor with the pixel, at alpha m, composited over it. */
void applyPaperColourThroughBorder (SxImageRgbaBytes& image, const SxImageAlphaByte& borderAlpha,
                                    uint32_t paperColor);

/** (127, 127, 127, 255) moved toward the paper-age colour by paperAge. */
uint32_t paperPullColour (uint32_t paperAgeColor, float paperAge) noexcept;
