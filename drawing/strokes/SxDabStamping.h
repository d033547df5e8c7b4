#pragma once

#include "core/images/SxImage.h"
#include "SxBrush.h"

#include <array>
#include <memory>

/**
    Applying one brush dab at one point: to a mask (painting raises it, stamping
    lowers it), to a grid of floats, or to a colour image (painting, erasing,
    cloning, smudging with a wet brush).

    Placement, shared by every operation: with the dab of width dw and height dh, its
    top-left pixel lies at column int (x - dw x 0.5) and row int (y - dh x 0.5)
    (truncated toward zero); only dab pixels that land inside the destination are
    touched. A pixel is skipped where the dab value k or the coverage c is 0; the
    coverage mask is optional (null means 255 everywhere) and reads 0 outside itself.

    The point's weight (its pen pressure, aux1) scales every dab placed at it; weights
    are limited to 0..1 before they enter an 8-bit product, so a heavy pen never wraps
    a value round.
*/

/** The rounded 8-bit product a x b / 255: t = a x b + 128, (t + (t >> 8)) >> 8. */
inline int intMult (int a, int b) noexcept
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

/** The point's weight limited to 0..1 (NaN gives 0). */
float getClampedPointWeight (const SxPoint& point) noexcept;

/** A plain grid of floats, row by row, written by paintFloatDab. */
struct FloatGrid
{
    float* values = nullptr;
    int width = 0;
    int height = 0;
};

//==============================================================================
/** Raises the mask toward 255: w = intMult (k, c); a = int (w / 255 x value) and then
    int (a x weight), each masked to 8 bits; d += a x (255 - d) / 255 (integers).
    Repeated dabs approach 255 without passing it. The value is limited to 0..255. */
void paintBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* coverage, const SxPoint& point,
                    int value, SxBrush& brush);

/** Lowers the mask: d = clamp (int (d - intMult (k, c) x opacity x weight), 0, 255). */
void stampBrushDab (SxImageAlphaByte& mask, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, float opacity);

/** d += (1 - d) x intMult (k, c) / 255 x opacity; only x and y of the point are used. */
void paintFloatDab (FloatGrid& grid, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, float opacity);

/** The colour over each pixel (SxPixel::blendOverWithOpacity) with opacity
    int (intMult (k, c) x weight), the dab taken at the scale. A coverage mask of
    another width than the image is sampled bilinearly at (x, y) x its width / the image's. */
void paintColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, uint32_t colour, float scale);

/** Lowers each pixel's alpha by intMult (k, c) (not below 0); colour bytes stay. */
void eraseColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush);

/** The source pixel at the same position over each pixel, as paintColorDab does,
    inside the clip (clipped to the image; null means the whole image). A source of
    another size than the image is refused: nothing is drawn. */
void cloneColorDab (SxImageRgbaBytes& image, const SxImageAlphaByte* coverage, const SxPoint& point,
                    SxBrush& brush, const SxImageRgbaBytes& source, const SxRect* clip, float scale);

//==============================================================================
/**
    The dabs of a brush at 360 angles, so a wet brush looks its dab up instead of
    rebuilding one per point. Entry k holds what SxBrush::getDab (1, k / 360 x 2 pi)
    gives, in a T x T square (T = ceil (diameter)), 0 where that dab has no pixel.
    Brushes that ignore the angle give one dab: it is built once and shared by all
    entries.
*/
class SxDabTable
{
public:
    explicit SxDabTable (SxBrush& brush);

    const SxImageAlphaByte& getEntry (int index) const noexcept    { return *entries[(size_t) index]; }
    int getSide() const noexcept                                  { return side; }

    /** The entry of an angle in radians: int (angle / 2 pi x 360), wrapped once into
        0..359 and then clamped there. */
    static int indexForAngle (float angle) noexcept;

private:
    std::array<std::shared_ptr<SxImageAlphaByte>, 360> entries;
    int side = 1;
};

//==============================================================================
/** One pencil dab (SxBrush::getDab (1, angle)): pixelBlendOverWithCoverage of the colour
    with coverage k x 255 x opacity / 65025. */
void stampPencilDab (SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour,
                     SxBrush& brush, float opacity, float angle);

/** One dab from the table entry of the angle (or, without a table, from
    SxBrush::getDab (1, angle) through getDabValue): coverage k x opacity / 255. */
void stampRotatedDab (SxImageRgbaBytes& canvas, const SxPoint& point, uint32_t colour,
                      SxBrush& brush, float angle, float opacity, const SxDabTable* table);

/** One wet dab: under each dab pixel the canvas colour is first laid into the reservoir
    (coverage int (pickup x 255)), then the reservoir colour onto the canvas with the
    16-bit coverage int (deposit x 255) x k. The reservoir is in dab coordinates and at
    least as large as the table's entries. */
void smudgeDab (SxImageRgbaBytes& canvas, SxImageRgbaBytes& reservoir, const SxPoint& point,
                SxBrush& brush, float deposit, float angle, float pickup, const SxDabTable& table);

//==============================================================================
/** The three 256 x 256 byte tables of the table compositing, built once per process on
    first use (thread-safe): mul[i][j] = round (j / 255 x i), div[i][j] = round (i / j x 255)
    (0 for j = 0), both clamped to 0..255, and onion[i][a] = int (a x (255 - i) / 255 + i),
    the alpha of coverage a laid over alpha i. */
struct SxBlendTables
{
    uint8_t mul[256][256];
    uint8_t div[256][256];
    uint8_t onion[256][256];
};

const SxBlendTables& buildStrokeBlendTables();

/** Straight-alpha source over destination through the tables at an 8-bit coverage.
    Nothing changes when the source alpha or c is 0 or c x alpha <= 255; the effective
    alpha is the rounded c x alpha / 255, so full coverage of an opaque source copies it.
    Colour sums are clamped to 255. */
void blendPixelOverByTable (SxPixel& dst, const SxPixel& src, int coverage) noexcept;

/** The 16-bit twin: coverage up to 65025 (255 x 255), effective alpha the rounded
    c x alpha / 65025; nothing changes when c x alpha <= 65535. */
void blendPixelOverByTable16 (SxPixel& dst, const SxPixel& src, int coverage) noexcept;

//==============================================================================
/** Lowers the image's alpha by a tiled paper texture, the texture first resized
    bilinearly by the scale: with c = int (255 - strength x 255), b = 0 where t < c, else
    clamp (int ((t - c) / (255 - c) x 255)); alpha = int (b / 255 x alpha). */
void applyPaperTextureToAlpha (SxImageRgbaBytes& image, const SxImageAlphaByte& texture,
                               float scale, float strength);

/** Lowers the mask by the tiled, scaled texture: g = clamp (int ((gain + 0.25) x t)) with
    useGain, else the texture through two brightness/contrast steps;
    m = int (g / 255 x m x amount + (1 - amount) x m). */
void applyPaperTextureToMask (SxImageAlphaByte& mask, const SxImageAlphaByte& texture,
                              float scale, float gain, bool useGain, float amount);
