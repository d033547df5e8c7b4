/*
 * Moves each pixel of an RGBA image by the height under it. warpAboutCentre shifts one position
 * along the line from a viewpoint, by an amount that grows with the height and with the distance
 * from the viewpoint. perspectiveBand samples a source image at the shifted positions for one
 * clipped band of rows and columns. renderPerspective copies the image first, so that every band
 * reads unmoved pixels while writing into the image, then hands the bands to runLightingBands.
 * displaceByHeight moves positions through warpThroughHeight and samples a copy over the whole
 * image on the calling thread.
 */
#include "SxPerspective.h"
#include "SxIlluminate3D.h"
#include "SxLightingBands.h"

#include <algorithm>
#include <memory>

void warpAboutCentre (float& x, float& y, SxPoint viewpoint, const SxHeightField& field, float factor) noexcept
{
    if (field.isNull())
        return;

    const float w = (float) field.width, h = (float) field.height;
    // The height is read at the truncated position, clamped into the field. Example: w 1024,
    // viewpoint x 512, x 768, height 1, factor 1 give g 2.75 and nx = 768 - 256 / 512 x 2.75 =
    // 766.625, so with a positive height the sampled position moves toward the viewpoint.
    const float g = field.getClamped ((int) x, (int) y) * 2.75f * factor;
    float nx = x - (x - viewpoint.x) / (w * 0.5f) * g;
    float ny = y - (y - viewpoint.y) / (h * 0.5f) * g;

    // The clamp uses the field's size, not the image's; the callers clamp again to their own
    // image.
    if (nx < 0.0f) nx = 0.0f;
    if (nx >= w)   nx = w - 1.0f;
    if (ny < 0.0f) ny = 0.0f;
    if (ny >= h)   ny = h - 1.0f;

    x = nx;
    y = ny;
}

void displaceByHeight (SxImageRgbaBytes& image, const SxHeightField& field, const SxMaterial& material)
{
    if (image.isNull() || field.isNull())
        return;

    // Pixels are read from this copy, so moved pixels already written into the image never feed
    // later samples.
    const SxImageRgbaBytes copy (image);

    if (copy.isNull())
        return;
    const float factor = material.renderScale * material.textureWarp;
    const float maxX = (float) (image.width - 1), maxY = (float) (image.height - 1);

    for (int y = 0; y < image.height; ++y)
    {
        SxPixel* out = image.getLinePointer (y);

        for (int x = 0; x < image.width; ++x)
        {
            float px = (float) x, py = (float) y;
            warpThroughHeight (px, py, field, factor);
            out[x] = copy.getSample (std::clamp (px, 0.0f, maxX), std::clamp (py, 0.0f, maxY), 1);
        }
    }
}

void perspectiveBand (const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, const SxHeightField& field,
                      const SxMaterial& material, SxPoint viewpoint, const SxRect& band)
{
    if (destination.isNull() || field.isNull() || source.width != destination.width || source.height != destination.height)
        return;

    const float factor = material.textureWarp * (float) std::max (destination.width, destination.height) / 1024.0f;
    const int left = std::max (0, (int) band.left), right = std::min (destination.width - 1, (int) band.right);
    const int top = std::max (0, (int) band.top), bottom = std::min (destination.height - 1, (int) band.bottom);
    const float maxX = (float) (destination.width - 1), maxY = (float) (destination.height - 1);

    for (int y = top; y <= bottom; ++y)
    {
        SxPixel* out = destination.getLinePointer (y);

        for (int x = left; x <= right; ++x)
        {
            float px = (float) x, py = (float) y;
            warpAboutCentre (px, py, viewpoint, field, factor);
            out[x] = source.getSample (std::clamp (px, 0.0f, maxX), std::clamp (py, 0.0f, maxY), 1);
        }
    }
}

void renderPerspective (SxImageRgbaBytes& image, const SxHeightField& field, const SxMaterial& material, SxPoint viewpoint)
{
    if (image.isNull() || field.isNull())
        return;

    const SxImageRgbaBytes source (image);

    if (source.isNull())
        return;

    runLightingBands ("PerspectiveThread", image.width, image.height, 3, [&] (const SxRect& band)
    {
        perspectiveBand (source, image, field, material, viewpoint, band);
    });
}
