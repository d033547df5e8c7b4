#pragma once

#include "core/images/SxImage.h"
#include "filters/SxColourSpaces.h"

/**
    Per-colour conversions between RGB and the luma-chroma, hue-based and CIE colour
    spaces, and whole-image conversions to and from CIE L*a*b*.

    Every conversion takes its three outputs first as pointers, in the order of the target
    space's letters, then the three inputs in the order of the source space's letters.
    Values are single-precision floats; linear formulas are evaluated in double precision
    with double constants and rounded to single when stored.

    Ranges: R, G, B 0..1 (companded sRGB for the CIE forms); hue in degrees; saturation,
    value, lightness and intensity 0..1; studio Y, Cb, Cr in 8-bit units (Y 16..235,
    Cb and Cr 16..240); L* 0..100. Reference white D65 (0.950456, 1, 1.088754).

    rgbToXyz and xyzToLab live with the filters (colour selections use them) and are
    included here.
*/

//==============================================================================
// Luma-chroma spaces (linear).

void rgbToYuv (float* y, float* u, float* v, float r, float g, float b) noexcept;
void yuvToRgb (float* r, float* g, float* b, float y, float u, float v) noexcept;

/** Studio range: Y 16..235, Cb and Cr 16..240. */
void rgbToYcbcr (float* y, float* cb, float* cr, float r, float g, float b) noexcept;
void ycbcrToRgb (float* r, float* g, float* b, float y, float cb, float cr) noexcept;

/** Full range 0..1 with Cb and Cr centred on 0.5. */
void rgbToJpegYcbcr (float* y, float* cb, float* cr, float r, float g, float b) noexcept;
void jpegYcbcrToRgb (float* r, float* g, float* b, float y, float cb, float cr) noexcept;

/** As the JPEG form with Pb and Pr centred on 0. */
void rgbToYpbpr (float* y, float* pb, float* pr, float r, float g, float b) noexcept;
void ypbprToRgb (float* r, float* g, float* b, float y, float pb, float pr) noexcept;

void rgbToYdbdr (float* y, float* db, float* dr, float r, float g, float b) noexcept;
void ydbdrToRgb (float* r, float* g, float* b, float y, float db, float dr) noexcept;

void rgbToYiq (float* y, float* i, float* q, float r, float g, float b) noexcept;
void yiqToRgb (float* r, float* g, float* b, float y, float i, float q) noexcept;

//==============================================================================
// Hue-based spaces (single precision). A grey (or NaN) input gives hue 0 and
// saturation 0; any hue wraps into 0..360 before its sector is chosen.

void rgbToHsv (float* h, float* s, float* v, float r, float g, float b) noexcept;
void hsvToRgb (float* r, float* g, float* b, float h, float s, float v) noexcept;
void rgbToHsl (float* h, float* s, float* l, float r, float g, float b) noexcept;
void hslToRgb (float* r, float* g, float* b, float h, float s, float l) noexcept;
void rgbToHsi (float* h, float* s, float* i, float r, float g, float b) noexcept;
void hsiToRgb (float* r, float* g, float* b, float h, float s, float i) noexcept;

//==============================================================================
// CIE spaces.

/** Out-of-gamut colours with a negative linear channel are lifted by that channel so
    that none is negative, then companded. */
void xyzToRgb (float* r, float* g, float* b, float x, float y, float z) noexcept;
void labToXyz (float* x, float* y, float* z, float l, float a, float b) noexcept;

/** Black (X + 15Y + 3Z = 0) gives u' = v' = 0. */
void xyzToLuv (float* l, float* u, float* v, float x, float y, float z) noexcept;

/** With L = 0 the U and V inputs are used undivided. */
void luvToXyz (float* x, float* y, float* z, float l, float u, float v) noexcept;

/** Hue in degrees 0..360. */
void xyzToLch (float* l, float* c, float* h, float x, float y, float z) noexcept;
void lchToXyz (float* x, float* y, float* z, float l, float c, float h) noexcept;

void xyzToCat02lms (float* l, float* m, float* s, float x, float y, float z) noexcept;
void cat02lmsToXyz (float* x, float* y, float* z, float l, float m, float s) noexcept;

/** The two steps through X, Y, Z (rounded to single between them). */
void rgbToLab (float* l, float* a, float* b, float r, float g, float bl) noexcept;
void labToRgb (float* r, float* g, float* b, float l, float a, float bl) noexcept;
void rgbToLuv (float* l, float* u, float* v, float r, float g, float b) noexcept;
void luvToRgb (float* r, float* g, float* b, float l, float u, float v) noexcept;
void rgbToLch (float* l, float* c, float* h, float r, float g, float b) noexcept;
void lchToRgb (float* r, float* g, float* b, float l, float c, float h) noexcept;
void rgbToCat02lms (float* l, float* m, float* s, float r, float g, float b) noexcept;
void cat02lmsToRgb (float* r, float* g, float* b, float l, float m, float s) noexcept;

//==============================================================================
// Whole images. A float L*a*b* image holds in its four floats (in memory order) alpha
// as 0..255, L*, a*, b*; a byte L*a*b* image holds alpha, L* x 2.55, a* + 128,
// b* + 128 (clamped to 0..255, truncated). Both images must have the same size;
// otherwise nothing is written. Source and destination may be the same byte image.

void imageRgbToLabFloat (const SxImageRgbaBytes& source, SxImageRgbaFloat& destination);
void imageRgbToLabBytes (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination);

/** L*, a*, b* of the packed pixel into out[1..3]; out[0] is left as it is. */
void pixelRgbToLab (uint32_t pixel, float out[4]) noexcept;

/** R, G, B = trunc (value x 255) clamped; alpha = the first float truncated and clamped. */
void imageLabFloatToRgb (SxImageRgbaBytes& destination, const SxImageRgbaFloat& source);
void imageLabBytesToRgb (SxImageRgbaBytes& destination, const SxImageRgbaBytes& source);

/** byte = trunc (L / 100 x 255), clamped; the other channels are not read. */
void labFloatLightnessToAlpha (const SxImageRgbaFloat& source, SxImageAlphaByte& destination);

/** L = byte / 255 x 100; the other three floats are left as they are. */
void alphaToLabFloatLightness (SxImageRgbaFloat& destination, const SxImageAlphaByte& source);
