#include <gtest/gtest.h>

#include "BlurTestImages.h"
#include "core/util/SxProcessor.h"
#include "filters/SxBlendModes.h"
#include "filters/SxBlur.h"
#include "filters/SxUnsharpMask.h"

#include <cmath>
#include <limits>

using namespace blurtest;

// The loops compiled for AVX2 beside their baseline forms give the baseline's bytes:
// each operation with the wide loops and with them switched off, on sizes whose rows
// end in a partial group of eight, with windows in and past the exact float sums, and
// sharpening amounts past both limits or not numbers at all. (On a processor without
// AVX2 both runs take the baseline loops.)
TEST (WideLoops, GiveTheBaselineBytes)
{
    struct Operation
    {
        const char* name;
        std::function<void (const SxImageRgbaBytes&, SxImageRgbaBytes&)> run;
    };

    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    auto layer = randomImage (701, 301, 99);

    const Operation operations[] = {
        { "box blur, exact row sums", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { boxBlur (in, out, 6.0f); } },
        { "box blur, inexact row sums", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { boxBlur (in, out, 140.0f); } },
        { "smooth blur, two blurs", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { fastBlurSmooth (in, out, 20.3f); } },
        { "unsharp", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { fastUnsharpMask (out, in, 40.0, 0.85); } },
        { "unsharp, large amount", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { fastUnsharpMask (out, in, 3.0, 1.0e300); } },
        { "unsharp, negative amount", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { fastUnsharpMask (out, in, 3.0, -7.25); } },
        { "unsharp, not a number", [=] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { fastUnsharpMask (out, in, 3.0, notANumber); } },
        { "bilinear enlargement", [] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out)
          {
              SxImageRgbaBytes small (97, 53);
              small.copyResampled (in, SxRect (0.0f, 0.0f, 97.0f, 53.0f), SxRect (0.0f, 0.0f, 97.0f, 53.0f), 0);
              out.copyResampled (small, SxRect (0.0f, 0.0f, 97.0f, 53.0f), SxRect (0.0f, 0.0f, (float) out.width, (float) out.height), 1);
          } },
        { "soft light", [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { out.copyFrom (in); softLightBlend (out, in, *layer); } },
        { "lerp towards", [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { out.copyFrom (in); out.lerpTowards (*layer, 0.37f); } },
        { "multiply", [&] (const SxImageRgbaBytes& in, SxImageRgbaBytes& out) { out.copyFrom (in); multiplyBlend (out, in, *layer); } },
    };

    auto source = randomImage (701, 301, 7);

    for (const auto& operation : operations)
    {
        SxImageRgbaBytes wide (701, 301), narrow (701, 301);

        sxAllowAvx2 (true);
        operation.run (*source, wide);
        sxAllowAvx2 (false);
        operation.run (*source, narrow);
        sxAllowAvx2 (true);

        EXPECT_TRUE (wide.equals (narrow)) << operation.name;
    }
}
