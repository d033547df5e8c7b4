#include "SxToolFilterArgs.h"

#include "algorithms/cimg/SxAnisotropicSmoothing.h"
#include "algorithms/cimg/SxCImgBridge.h"
#include "algorithms/cimg/SxCImgEdges.h"
#include "algorithms/cimg/SxTensorDiffusion.h"

/*  Filters built on the template image library: blur, quantise, bilateral, Lanczos
    resize, anisotropic smoothing, tensor diffusion, streamlines, gradient edges and the
    watershed. Every one prints "ms" and the output size, or fails when the operation does. */
namespace sxtool
{
    namespace
    {
        /** Times a colour operation that reports failure, then writes OUT. */
        template <typename Operation>
        int colourOperation (const Args& a, Operation&& operation)
        {
            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            bool ok = false;
            timed ([&] { ok = operation (*image); });
            return ok ? finishColour (*image, a[2]) : fail ("the operation failed");
        }

        template <typename Operation>
        int greyOperation (const Args& a, Operation&& operation)
        {
            auto grey = loadGreyImage (a[1]);

            if (grey == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            bool ok = false;
            timed ([&] { ok = operation (*grey); });
            return ok ? finishGrey (*grey, a[2]) : fail ("the operation failed");
        }

        /** Registers a filter whose arguments after IN OUT are `count` numbers; a grey
            operation (taking a mask) reads and writes grey images. */
        struct FloatFilter
        {
            template <typename Operation>
            FloatFilter (const char* name, const char* usage, size_t count, Operation operation)
                : filter (name, usage, [=] (const Args& a)
                  {
                      std::vector<float> v (count);

                      if (a.size() != count + 3)
                          return fail (juce::String ("usage: ") + usage);

                      for (size_t i = 0; i < count; ++i)
                          if (! parseFloat (a[i + 3], v[i]))
                              return fail (juce::String ("usage: ") + usage);

                      if constexpr (std::is_invocable_v<Operation, SxImageAlphaByte&, const std::vector<float>&>)
                          return greyOperation (a, [&] (SxImageAlphaByte& image) { return operation (image, v); });
                      else
                          return colourOperation (a, [&] (SxImageRgbaBytes& image) { return operation (image, v); });
                  })
            {
            }

            SxToolFilter filter;
        };

        using V = const std::vector<float>&;

        const FloatFilter blur ("cimg-blur", "filter cimg-blur IN OUT SIGMA (negative: percent of the longer side)", 1,
                                [] (SxImageRgbaBytes& i, V v) { return cimgBlurRgba (i, v[0]); });
        const FloatFilter quantize ("cimg-quantize", "filter cimg-quantize IN OUT LEVELS", 1,
                                    [] (SxImageRgbaBytes& i, V v) { return cimgQuantizeRgba (i, (int) v[0]); });
        const FloatFilter bilateral ("cimg-bilateral", "filter cimg-bilateral IN OUT SIGMASPATIAL SIGMARANGE GRID PASSES", 4,
                                     [] (SxImageRgbaBytes& i, V v) { return cimgBilateralRgba (i, v[0], v[1], v[2], (int) v[3]); });
        const FloatFilter lanczos ("lanczos-resize", "filter lanczos-resize IN OUT WIDTH HEIGHT (negative: percent)", 2,
                                   [] (SxImageRgbaBytes& i, V v) { return resizeRgbaLanczos (i, v[0], v[1]); });

        const FloatFilter anisoAlpha ("aniso-alpha", "filter aniso-alpha IN OUT SIGMA PHOTOCOPYRADIUS PREFILTER(0|1) PRESET PASSES", 5,
                                      [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlpha (i, v[0], v[1], v[2] != 0.0f, (int) v[3], (int) v[4]); });
        const FloatFilter anisoSharp ("aniso-alpha-sharpened", "filter aniso-alpha-sharpened IN OUT SIGMA EQUALISE(0|1)", 2,
                                      [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlphaSharpened (i, v[0], 0.0f, v[1] != 0.0f); });
        const FloatFilter anisoRgba ("aniso-rgba", "filter aniso-rgba IN OUT SIGMA ALPHA PASSES", 3,
                                     [] (SxImageRgbaBytes& i, V v) { return anisotropicSmoothRgba (i, v[0], v[1], (int) v[2]); });
        const FloatFilter anisoPasses ("aniso-alpha-passes", "filter aniso-alpha-passes IN OUT SIGMA ALPHA PASSES", 3,
                                       [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlphaPasses (i, v[0], v[1], (int) v[2]); });

        const FloatFilter diffuseAlpha ("tensor-diffuse-alpha", "filter tensor-diffuse-alpha IN OUT STRENGTH", 1,
                                        [] (SxImageAlphaByte& i, V v) { return tensorDiffuseAlpha (i, v[0], false, nullptr); });
        const FloatFilter diffuseRgba ("tensor-diffuse", "filter tensor-diffuse IN OUT STRENGTH", 1,
                                       [] (SxImageRgbaBytes& i, V v) { return tensorDiffuseRgba (i, v[0], false); });
        const FloatFilter streamline ("streamline", "filter streamline IN OUT LENGTH STEP ANGLESTEP LENGTHFACTOR", 4,
                                      [] (SxImageRgbaBytes& i, V v) { return streamlineSmoothRgba (i, v[0], v[1], v[2], v[3], nullptr, nullptr); });

        const FloatFilter edges ("gradient-edges", "filter gradient-edges IN OUT SIGMA EXPONENT NORMALISE(0|1)", 3,
                                 [] (SxImageRgbaBytes& i, V v) { return gradientEdgesRgba (i, v[0], v[1], v[2] != 0.0f); });
        const FloatFilter edgesAlpha ("gradient-edges-alpha", "filter gradient-edges-alpha IN OUT SIGMA EXPONENT NORMALISE(0|1)", 3,
                                      [] (SxImageAlphaByte& i, V v) { return gradientEdgesAlpha (i, v[0], v[1], v[2] != 0.0f); });
        const FloatFilter watershed ("watershed", "filter watershed IN OUT THRESHOLD SIGMA", 2,
                                     [] (SxImageRgbaBytes& i, V v) { return watershedRgba (i, v[0], v[1], false); });
        const FloatFilter watershedMask ("watershed-alpha", "filter watershed-alpha IN OUT THRESHOLD(0..255) SIGMA", 2,
                                         [] (SxImageAlphaByte& i, V v) { return watershedAlpha (i, v[0], v[1]); });
    }
}
