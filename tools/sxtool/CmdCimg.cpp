/*
 * Registers image-filter commands that read IN, run one numeric-argument operation on it and write
 * OUT, plus a tensor-field command that only reports statistics. Each FloatFilter pairs a name and
 * usage text with an operation lambda; its SxToolFilter callback checks the argument count, parses
 * the numbers and hands them to colourOperation or greyOperation. Those helpers load the image,
 * run the operation under timed and, on success, pass the changed image to finishColour or
 * finishGrey for writing. The operation's parameter type decides at compile time whether the image
 * is read as colour or grey.
 */
#include "SxToolFilterArgs.h"

#include "algorithms/cimg/SxAnisotropicSmoothing.h"
#include "algorithms/cimg/SxCImgBridge.h"
#include "algorithms/cimg/SxCImgEdges.h"
#include "algorithms/cimg/SxTensorDiffusion.h"

#include <algorithm>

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
            // a[1] is IN and a[2] is OUT; whatever sits in a[0] is not read here.
            auto image = loadImage (a[1]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[1] + "'");

            // Only the operation runs inside timed, so reading IN and writing OUT stay out of the
            // measured time; ok is set through the reference capture.
            bool ok = false;
            timed ([&] { ok = operation (*image); });
            // Nothing is written when the operation returns false.
            return ok ? finishColour (*image, a[2]) : fail ("the operation failed");
        }

        // The grey twin of colourOperation: the same flow, but the image is loaded with
        // loadGreyImage and written with finishGrey.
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
            // name, usage, count and operation are captured by value, so the callback holds its
            // own copies after construction; usage points at a string literal and stays valid.
            template <typename Operation>
            FloatFilter (const char* name, const char* usage, size_t count, Operation operation)
                : filter (name, usage, [=] (const Args& a)
                  {
                      // One slot per expected number, filled in argument order.
                      std::vector<float> v (count);

                      // The arguments must be exactly the slot before IN, then IN, OUT and count
                      // numbers: cimg-blur with count 1 needs four, so a missing or extra value
                      // prints the usage.
                      if (a.size() != count + 3)
                          return fail (juce::String ("usage: ") + usage);

                      // Numbers start at a[3]; the first one that does not parse stops the command
                      // with the usage text.
                      for (size_t i = 0; i < count; ++i)
                          if (! parseFloat (a[i + 3], v[i]))
                              return fail (juce::String ("usage: ") + usage);

                      // An operation whose first parameter is SxImageAlphaByte& goes down the grey
                      // path, any other down the colour path; v is captured by reference and
                      // outlives both calls.
                      if constexpr (std::is_invocable_v<Operation, SxImageAlphaByte&, const std::vector<float>&>)
                          return greyOperation (a, [&] (SxImageAlphaByte& image) { return operation (image, v); });
                      else
                          return colourOperation (a, [&] (SxImageRgbaBytes& image) { return operation (image, v); });
                  })
            {
            }

            // Built from the constructor's arguments; the filter is registered when this member is
            // constructed, at static initialisation of each constant below.
            SxToolFilter filter;
        };

        using V = const std::vector<float>&;

        // SIGMA goes through unchanged, negative values included; their meaning as a percentage is
        // left to cimgBlurRgba.
        const FloatFilter blur ("cimg-blur", "filter cimg-blur IN OUT SIGMA (negative: percent of the longer side)", 1,
                                [] (SxImageRgbaBytes& i, V v) { return cimgBlurRgba (i, v[0]); });
        // LEVELS is truncated to an int, so 3.9 becomes 3.
        const FloatFilter quantize ("cimg-quantize", "filter cimg-quantize IN OUT LEVELS", 1,
                                    [] (SxImageRgbaBytes& i, V v) { return cimgQuantizeRgba (i, (int) v[0]); });
        // Four numbers: both sigmas and GRID stay floats, PASSES is truncated to an int.
        const FloatFilter bilateral ("cimg-bilateral", "filter cimg-bilateral IN OUT SIGMASPATIAL SIGMARANGE GRID PASSES", 4,
                                     [] (SxImageRgbaBytes& i, V v) { return cimgBilateralRgba (i, v[0], v[1], v[2], (int) v[3]); });
        const FloatFilter lanczos ("lanczos-resize", "filter lanczos-resize IN OUT WIDTH HEIGHT (negative: percent)", 2,
                                   [] (SxImageRgbaBytes& i, V v) { return resizeRgbaLanczos (i, v[0], v[1]); });

        // Five numbers: PREFILTER is true for any non-zero value, PRESET and PASSES are truncated
        // to ints.
        const FloatFilter anisoAlpha ("aniso-alpha", "filter aniso-alpha IN OUT SIGMA PHOTOCOPYRADIUS PREFILTER(0|1) PRESET PASSES", 5,
                                      [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlpha (i, v[0], v[1], v[2] != 0.0f, (int) v[3], (int) v[4]); });
        // The second argument is fixed at 0.0f; only SIGMA and EQUALISE come from the command
        // line.
        const FloatFilter anisoSharp ("aniso-alpha-sharpened", "filter aniso-alpha-sharpened IN OUT SIGMA EQUALISE(0|1)", 2,
                                      [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlphaSharpened (i, v[0], 0.0f, v[1] != 0.0f); });
        const FloatFilter anisoRgba ("aniso-rgba", "filter aniso-rgba IN OUT SIGMA ALPHA PASSES", 3,
                                     [] (SxImageRgbaBytes& i, V v) { return anisotropicSmoothRgba (i, v[0], v[1], (int) v[2]); });
        const FloatFilter anisoPasses ("aniso-alpha-passes", "filter aniso-alpha-passes IN OUT SIGMA ALPHA PASSES", 3,
                                       [] (SxImageAlphaByte& i, V v) { return anisotropicSmoothAlphaPasses (i, v[0], v[1], (int) v[2]); });

        // The last two arguments are fixed at false and nullptr, so only STRENGTH can be set.
        const FloatFilter diffuseAlpha ("tensor-diffuse-alpha", "filter tensor-diffuse-alpha IN OUT STRENGTH", 1,
                                        [] (SxImageAlphaByte& i, V v) { return tensorDiffuseAlpha (i, v[0], false, nullptr); });
        const FloatFilter diffuseRgba ("tensor-diffuse", "filter tensor-diffuse IN OUT STRENGTH", 1,
                                       [] (SxImageRgbaBytes& i, V v) { return tensorDiffuseRgba (i, v[0], false); });
        // Four numbers pass straight through; the last two arguments are always nullptr.
        const FloatFilter streamline ("streamline", "filter streamline IN OUT LENGTH STEP ANGLESTEP LENGTHFACTOR", 4,
                                      [] (SxImageRgbaBytes& i, V v) { return streamlineSmoothRgba (i, v[0], v[1], v[2], v[3], nullptr, nullptr); });

        const FloatFilter edges ("gradient-edges", "filter gradient-edges IN OUT SIGMA EXPONENT NORMALISE(0|1)", 3,
                                 [] (SxImageRgbaBytes& i, V v) { return gradientEdgesRgba (i, v[0], v[1], v[2] != 0.0f); });
        const FloatFilter edgesAlpha ("gradient-edges-alpha", "filter gradient-edges-alpha IN OUT SIGMA EXPONENT NORMALISE(0|1)", 3,
                                      [] (SxImageAlphaByte& i, V v) { return gradientEdgesAlpha (i, v[0], v[1], v[2] != 0.0f); });
        // The colour watershed always receives false as its last argument.
        const FloatFilter watershed ("watershed", "filter watershed IN OUT THRESHOLD SIGMA", 2,
                                     [] (SxImageRgbaBytes& i, V v) { return watershedRgba (i, v[0], v[1], false); });
        // THRESHOLD is not range-checked here; the 0..255 in the usage text is left to
        // watershedAlpha.
        const FloatFilter watershedMask ("watershed-alpha", "filter watershed-alpha IN OUT THRESHOLD(0..255) SIGMA", 2,
                                         [] (SxImageAlphaByte& i, V v) { return watershedAlpha (i, v[0], v[1]); });
        //==============================================================================
        const char* tensorUsage = "tensor-field IN.png SIGMA ALPHA [--mask] [--full-size] [--no-resize-back]";

        /** The diffusion tensors of a picture: their size and the range of each channel. */
        const SxToolCommand tensorField ("tensor-field", tensorUsage, [] (const Args& a)
        {
            // Unlike the filters above, this command's arguments start with IN at a[0].
            float sigma, alpha;
            bool asMask = false, fullSize = false, resizeBack = true;

            // Three arguments at least: IN, SIGMA and ALPHA, in that order.
            if (a.size() < 3 || ! parseFloat (a[1], sigma) || ! parseFloat (a[2], alpha))
                return fail (juce::String ("usage: ") + tensorUsage);

            // The flags may follow in any order and may repeat; any other word prints the usage.
            for (size_t i = 3; i < a.size(); ++i)
            {
                if (a[i] == "--mask")                asMask = true;
                else if (a[i] == "--full-size")      fullSize = true;
                else if (a[i] == "--no-resize-back") resizeBack = false;
                else return fail (juce::String ("usage: ") + tensorUsage);
            }

            // The picture is read only after every argument has been checked.
            auto image = loadImage (a[0]);

            if (image == nullptr)
                return fail ("cannot read image '" + a[0] + "'");

            SxTensorField field;
            timed ([&]
            {
                // With --mask the colour image is converted to SxImageAlphaByte before the tensors
                // are computed.
                field = asMask ? diffusionTensorsAlpha (SxImageAlphaByte (*image), sigma, alpha, resizeBack, fullSize)
                               : diffusionTensorsRgba (*image, sigma, alpha, resizeBack, fullSize);
            });

            // An empty field is the only failure signal the two tensor functions give here.
            if (field.isEmpty())
                return fail ("the tensors could not be computed");

            print ("width", juce::String (field.width));
            print ("height", juce::String (field.height));
            // values holds three planes of width × height numbers, one after another; the product
            // is taken in size_t so a large field does not overflow int.
            const size_t plane = (size_t) field.width * (size_t) field.height;
            const char* names[3] = { "a", "b", "c" };

            // Plane c covers [c·plane, (c+1)·plane): for a 4 × 3 field, plane is 12 and channel b
            // spans values 12 to 23.
            for (size_t c = 0; c < 3; ++c)
            {
                // first points at the smallest value and second at the largest in that plane.
                const auto range = std::minmax_element (field.values.begin() + (long) (c * plane), field.values.begin() + (long) ((c + 1) * plane));
                // Printed as "min..max" with six decimal places.
                print (names[c], juce::String (*range.first, 6) + ".." + juce::String (*range.second, 6));
            }

            return 0;
        });
    }
}
