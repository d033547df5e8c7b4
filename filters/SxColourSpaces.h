#pragma once

/**
    Conversions between companded sRGB and the CIE spaces, per colour, in single-precision
    floats. Outputs come first as pointers, in the order of the target space's letters;
    inputs follow in the order of the source space's letters. Linear formulas are evaluated
    in double precision with double constants and rounded to single precision when stored.
    Reference white D65: Xn = 0.950456, Yn = 1, Zn = 1.088754.
*/

/** R, G, B in 0..1 (companded) -> X, Y, Z. Each channel is linearised
    (t <= 0.0404482362771076 ? t / 12.92 : ((t + 0.055) / 1.055)^2.4, in double) and
    rounded to single before the matrix. */
void rgbToXyz (float* x, float* y, float* z, float r, float g, float b) noexcept;

/** X, Y, Z -> L* (0..100), a*, b*; the cube root is a single-precision power with
    exponent 0.33333334, the linear toe below 0.008856451679035631. */
void xyzToLab (float* l, float* a, float* b, float x, float y, float z) noexcept;
