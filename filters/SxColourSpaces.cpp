/*
 * Turns companded sRGB into CIE XYZ and XYZ into L*a*b*. rgbToXyz linearises each channel, then
 * mixes the three with a 3x3 matrix in double. xyzToLab divides X and Z by the reference white,
 * passes each value through a cube-root curve with a linear toe, and takes scaled differences of
 * the results.
 */
#include "SxColourSpaces.h"

#include <cmath>

namespace
{
    float linearise (float t) noexcept
    {
        const double v = (double) t;
        return (float) (v <= 0.0404482362771076 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4));
    }

    float labCurve (float t) noexcept
    {
        if ((double) t >= 0.008856451679035631)
            return std::pow (t, 0.33333334f);

        return (float) (7.787037037037037 * (double) t + 0.13793103448275862);
    }
}

void rgbToXyz (float* x, float* y, float* z, float r, float g, float b) noexcept
{
    // linearise returns float, so each channel is rounded to single precision before the double
    // matrix sees it.
    const double lr = linearise (r), lg = linearise (g), lb = linearise (b);
    *x = (float) (0.41239558896741424 * lr + 0.3575834307637148 * lg + 0.18049264738170157 * lb);
    *y = (float) (0.21258623078559555 * lr + 0.7151703037034108 * lg + 0.07220049864333623 * lb);
    *z = (float) (0.019297215491746945 * lr + 0.11918386458084854 * lg + 0.9504971251315798 * lb);
}

void xyzToLab (float* l, float* a, float* b, float x, float y, float z) noexcept
{
    // Y needs no division because Yn is 1. X and Z are scaled in double and rounded to float
    // before labCurve.
    const double fx = labCurve ((float) ((double) x / 0.950456));
    const double fy = labCurve (y);
    const double fz = labCurve ((float) ((double) z / 1.088754));
    *l = (float) (116.0 * fy - 16.0);
    *a = (float) (500.0 * (fx - fy));
    *b = (float) (200.0 * (fy - fz));
}
