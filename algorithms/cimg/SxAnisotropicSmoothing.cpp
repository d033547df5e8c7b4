/*
 * Smooths masks and colour images with the library's anisotropic blur, guided by diffusion
 * tensors, and also returns those tensors as fields. Each entry point first checks both the image
 * and its working size with usable. It then converts the image to a planar copy and builds
 * tensors, usually on a copy shrunk by anisotropicWorkingSize and enlarged back in reducedTensors.
 * Next it blurs and writes the result back through the bridge's from-conversions. Tensors taken on
 * the shrunk copy are multiplied by scaleOf so their size fits the full image, and library
 * exceptions become false or an empty field.
 */
#include "SxAnisotropicSmoothing.h"

#include "SxCImgLibrary.h"

#include "filters/SxMedianFilter.h"
#include "filters/SxPhotocopy.h"

#include <algorithm>

namespace
{
    /** The render scale of the image: its longer side / 1024. */
    float scaleOf (int width, int height) noexcept
    {
        // 0.0009765625 is 1 / 1024, so a 4000 x 3000 image gives 3.90625.
        return (float) std::max (width, height) * 0.0009765625f;
    }

    // Interpolation 1 is nearest neighbour, and -100 keeps depth and channels at 100 percent, so
    // only width and height change.
    void resizeNearest (CImg<unsigned char>& image, int w, int h)  { image.resize (w, h, -100, -100, 1); }
    void resizeNearest (CImg<float>& image, int w, int h)          { image.resize (w, h, -100, -100, 1); }

    CImg<float> tensorsOf (const CImg<unsigned char>& image, float alpha, float sigma)
    {
        // The arguments are sharpness 0, anisotropy 1, then alpha and sigma + 1, so a sigma of 0
        // still smooths the structure tensor with 1.
        return image.get_diffusion_tensors (0.0f, 1.0f, alpha, sigma + 1.0f, false);
    }

    /** The working copies, the tensors and the anisotropic passes need about this many
        floats per pixel; sizes beyond the cap are refused before any copy. */
    constexpr int workingChannels = 12;

    bool usable (int width, int height) noexcept
    {
        int ww, wh;
        anisotropicWorkingSize (width, height, ww, wh);
        // Both the full image and its working copy are checked, because the callers allocate both.
        return cimgSizeIsUsable (width, height, workingChannels) && cimgSizeIsUsable (ww, wh, workingChannels);
    }

    /** The tensors of U on the working copy, times f, enlarged back to the image size. */
    CImg<float> reducedTensors (CImg<unsigned char> u, int width, int height, float alpha, float sigma)
    {
        int ww, wh;
        anisotropicWorkingSize (width, height, ww, wh);
        // u is taken by value, so the caller's copy stays at full size.
        resizeNearest (u, ww, wh);
        auto t = tensorsOf (u, alpha, sigma);
        // The factor makes up for the shrink: a 4000-wide image has a working copy 1001 wide and f
        // = 3.9.
        t *= scaleOf (width, height);
        resizeNearest (t, width, height);
        return t;
    }
}

void anisotropicWorkingSize (int width, int height, int& workWidth, int& workHeight) noexcept
{
    // Empty or negative sizes give 0 x 0 instead of reaching the divisions below.
    if (width <= 0 || height <= 0)
    {
        workWidth = workHeight = 0;
        return;
    }

    if (width >= height)
    {
        workWidth = 1001;
        // 4000 x 3000 gives 1001 x 751; the +1 keeps a very flat image at least 1 pixel high.
        workHeight = (int) ((int64_t) 1000 * height / width) + 1;
    }
    else
    {
        // 500 x 2000 gives 251 x 1001.
        workWidth = (int) ((int64_t) 1000 * width / height) + 1;
        workHeight = 1001;
    }
}

bool anisotropicSmoothAlpha (SxImageAlphaByte& image, float sigma, float photocopyRadius, bool prefilter, int preset,
                             int passes)
{
    if (image.isNull() || ! usable (image.width, image.height))
        return false;

    const float f = scaleOf (image.width, image.height);

    if (prefilter)
    {
        // The median reads from a copy because it writes image in place. These prefilter writes
        // happen before the try, so they remain even when the blur later fails.
        const SxImageAlphaByte copy (image);
        // The radius is trunc (f): 3 for a 4000-pixel side, 0 for any side below 1024.
        medianFilterAlpha (copy, image, (int) f);
        photocopyAlpha (image, image, f * photocopyRadius, 1.0f, 0.2f);
    }

    // da is the library's angle step in degrees; a smaller step blurs along more directions per
    // pass.
    const float da = preset == 2 ? 70.0f : (preset == 1 ? 95.0f : 130.0f);
    const float precision = preset == 1 || preset == 2 ? 1.1f : 0.65f;

    try
    {
        auto u = toCImgGray (image);
        int ww, wh;
        anisotropicWorkingSize (image.width, image.height, ww, wh);

        // Images not wider than the working copy get their tensors at full size, unscaled.
        auto t = ww < image.width ? reducedTensors (u, image.width, image.height, 0.0f, sigma) : tensorsOf (u, 0.0f, sigma);
        // The arguments are amplitude 30, spatial step 2.0, then the preset's angle step and
        // precision, with the fast approximation on.
        u.blur_anisotropic (t, 30.0f, 2.0f, da, precision, 0, true);

        for (int pass = 1; pass < passes; ++pass)
        {
            // Later passes rebuild the tensors at full size and unscaled, from the already
            // smoothed u.
            t = tensorsOf (u, 0.0f, sigma);
            u.blur_anisotropic (t, 30.0f, 2.0f, da, precision, 0, true);
        }

        fromCImgGray (u, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool anisotropicSmoothAlphaSharpened (SxImageAlphaByte& image, float sigma, float ignored, bool equalise)
{
    juce::ignoreUnused (ignored);

    if (image.isNull() || ! usable (image.width, image.height))
        return false;

    const float c = scaleOf (image.width, image.height);

    {
        const SxImageAlphaByte copy (image);
        // This is half the usual radius: (3.9 + 1) / 2 truncates to 2 for a 4000-pixel side.
        medianFilterAlpha (copy, image, (int) ((c + 1.0f) * 0.5f));
    }

    try
    {
        auto blurAndSharpen = [c] (CImg<unsigned char>& u)
        {
            // A Gaussian of sigma 0.3 f with Neumann borders, then the library's inverse-diffusion
            // sharpen with amplitude 4000.
            u.blur (c * 0.3f, 1, true);
            u.sharpen (4000.0f, false, 1.0f, 0.0f, 0.0f);
        };

        // The tensors come from the blurred, sharpened copy at the working size, also when
        // that enlarges it.
        auto u = toCImgGray (image);
        blurAndSharpen (u);
        int ww, wh;
        anisotropicWorkingSize (image.width, image.height, ww, wh);
        resizeNearest (u, ww, wh);
        const CImg<float> asFloat (u);
        // alpha is fixed at 0 here; the other entry points pass theirs through.
        auto t = asFloat.get_diffusion_tensors (0.0f, 1.0f, 0.0f, sigma + 1.0f, false);
        t *= c;
        resizeNearest (t, image.width, image.height);

        // u was shrunk for the tensors, so a fresh full-size copy goes through the same blur and
        // sharpen before the anisotropic pass.
        u = toCImgGray (image);
        blurAndSharpen (u);
        u.blur_anisotropic (t, 30.0f, 0.8f, 30.0f, 1.1f, 0, true);

        if (equalise)
        {
            // Equalises over 256 levels, then stretches the result to 0..255.
            u.equalize (256);
            u.normalize (0, 255);
        }

        fromCImgGray (u, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool anisotropicSmoothRgba (SxImageRgbaBytes& image, float sigma, float alpha, int passes)
{
    if (image.isNull() || ! usable (image.width, image.height))
        return false;

    try
    {
        auto u = toCImgRgb (image);
        // reducedTensors always resizes, so images below the working size are enlarged for the
        // tensors: 200 x 100 uses 1001 x 501.
        const auto t = reducedTensors (u, image.width, image.height, alpha, sigma);

        // A passes value of 0 or below still runs once.
        for (int pass = 0; pass < std::max (1, passes); ++pass)
            u.blur_anisotropic (t, 60.0f, 0.8f, 30.0f, 1.1f, 0, true);

        fromCImgRgb (u, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool anisotropicSmoothAlphaPasses (SxImageAlphaByte& image, float sigma, float alpha, int passes)
{
    if (image.isNull() || ! usable (image.width, image.height))
        return false;

    try
    {
        auto u = toCImgGray (image);
        const auto t = reducedTensors (u, image.width, image.height, alpha, sigma);
        // The first pass uses spatial step 1.1 and angle step 75. The later passes reuse the same
        // tensors with step 2.0, angle 135 and precision 0.65.
        u.blur_anisotropic (t, 30.0f, 1.1f, 75.0f, 1.1f, 0, true);

        for (int pass = 1; pass < passes; ++pass)
            u.blur_anisotropic (t, 30.0f, 2.0f, 135.0f, 0.65f, 0, true);

        fromCImgGray (u, image);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

namespace
{
    SxTensorField tensorsOfThreeChannels (CImg<unsigned char> u, int width, int height, float sigma, float alpha,
                                          bool resizeBack, bool fullSize)
    {
        // fullSize skips the shrink, but the tensors are still multiplied by f below.
        if (! fullSize)
        {
            int ww, wh;
            anisotropicWorkingSize (width, height, ww, wh);
            resizeNearest (u, ww, wh);
        }

        auto t = tensorsOf (u, alpha, sigma);
        t *= scaleOf (width, height);

        // Without resizeBack the field stays at the working size, for example 1001 x 751 for a
        // 4000 x 3000 image.
        if (resizeBack && ! fullSize)
            resizeNearest (t, width, height);

        return toTensorField (t);
    }
}

SxTensorField diffusionTensorsRgba (const SxImageRgbaBytes& image, float sigma, float alpha, bool resizeBack, bool fullSize)
{
    if (image.isNull() || ! usable (image.width, image.height))
        return {};

    try
    {
        return tensorsOfThreeChannels (toCImgRgb (image), image.width, image.height, sigma, alpha, resizeBack, fullSize);
    }
    catch (...)
    {
        return {};
    }
}

SxTensorField diffusionTensorsAlpha (const SxImageAlphaByte& image, float sigma, float alpha, bool resizeBack, bool fullSize)
{
    if (image.isNull() || ! usable (image.width, image.height))
        return {};

    try
    {
        // The mask value goes into all three channels, so the tensors come out as for a grey
        // colour image.
        CImg<unsigned char> u ((unsigned) image.width, (unsigned) image.height, 1, 3);

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                u (x, y, 0, 0) = u (x, y, 0, 1) = u (x, y, 0, 2) = image.getLinePointer (y)[x];

        return tensorsOfThreeChannels (u, image.width, image.height, sigma, alpha, resizeBack, fullSize);
    }
    catch (...)
    {
        return {};
    }
}
