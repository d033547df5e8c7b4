/*
 * Tests shadow, perspective and relief effects driven by a height field and a shading's lights:
 * marched, contact and paper shadows, cast shadows with their bounds, height-based perspective
 * warps, and texture bump and emboss. Each check starts from a plain or seeded image, runs one
 * effect and compares single pixels or whole byte blocks with the input, so an untouched result
 * must match exactly. Several effects run at more than one thread count and must give identical
 * bytes each time. ThreadCount sets the count for one scope and writes 0 back when it ends.
 */
#include <gtest/gtest.h>

#include "algorithms/lighting/SxBumpEmboss.h"
#include "algorithms/lighting/SxCastShadows.h"
#include "algorithms/lighting/SxPerspective.h"
#include "algorithms/lighting/SxShadowPaper.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace
{
    struct ThreadCount
    {
        explicit ThreadCount (int n)   { setFilterThreadCount (n); }
        ~ThreadCount()                 { setFilterThreadCount (0); }
    };

    // A single memcmp over the whole pixel block at 4 bytes per pixel, which relies on rows lying
    // back to back.
    bool sameBytes (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp (a.getLinePointer (0), b.getLinePointer (0), (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    // Sets heights in the rectangle from x0, y0 up to but not including x1, y1 to h, indexing
    // row-major by field width.
    void raiseBlock (SxHeightField& field, int x0, int y0, int x1, int y1, float h)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                field.data[y * field.width + x] = h;
    }

    // Opaque white makes any darkening show in the red channel, and an untouched pixel compares
    // equal to the fill word.
    SxImageRgbaBytes whiteImage (int w, int h)
    {
        SxImageRgbaBytes image (w, h);
        image.fill (sxPackColour (255, 255, 255, 255));
        return image;
    }
}

TEST (ShadowPaper, StepsTowardTheLight)
{
    SxShading shading;
    shading.lights[0]->azimuth = 0.0f;
    shading.lights[0]->elevation = 0.5f;
    float v[2] = { 0.0f, 0.0f };
    // Worked: elevation 0.5 gives 1 - (0.65 × 0.5 + 0.35) = 0.325, times π/2 ≈ 0.511 rad, tan ≈
    // 0.560 (capped at 10), so a step of 2 moves about 1.12 along +x for azimuth 0 and nothing in
    // y.
    shading.shadowStep (v, 2.0f, 0);
    const float t = std::min (std::tan ((1.0f - (0.65f * 0.5f + 0.35f)) * 3.141592f / 2.0f), 10.0f);
    EXPECT_NEAR (v[0], 2.0f * t, 1e-5f);
    EXPECT_NEAR (v[1], 0.0f, 1e-5f);

    float back[2] = { 0.0f, 0.0f };
    // shadowStepBack moves the same distance the opposite way and returns 0 for this light.
    EXPECT_NEAR (shading.shadowStepBack (back, 2.0f, 0), 0.0f, 1e-5f);
    EXPECT_NEAR (back[0], -2.0f * t, 1e-5f);

    // Straight above: no step.
    shading.lights[0]->elevation = 1.0f;
    float up[2] = { 0.0f, 0.0f };
    // At elevation 1 the angle term is 1 - (0.65 + 0.35) = 0, and tan 0 gives a step of zero.
    shading.shadowStep (up, 2.0f, 0);
    EXPECT_NEAR (up[0], 0.0f, 1e-6f);
}

TEST (ShadowPaper, MarchedContactAndPaperPasses)
{
    SxShading shading;     // the light comes from the upper left
    SxHeightField field (256, 256), paper (256, 256), flat (256, 256);
    // A 64 × 64 block of height 20 sits in the middle of the 256 × 256 field; the paper field and
    // the flat field stay at 0.
    raiseBlock (field, 96, 96, 160, 160, 20.0f);
    const auto white = whiteImage (256, 256);

    // A flat field casts nothing (it has no height range), nor does a shading without lights.
    for (auto pass : { 0, 1, 2 })
    {
        // Each pass starts from a fresh white copy, so one effect's output cannot mask another's.
        SxImageRgbaBytes image (white);

        if (pass == 0) rayMarchShadows (shading, image, nullptr, flat, 1.0f);
        if (pass == 1) contactShadows (shading, image, nullptr, flat, 1.0f);
        if (pass == 2) renderShadowPaper (shading, image, nullptr, flat, paper, 1.0f);

        EXPECT_TRUE (sameBytes (image, white)) << pass;
    }

    SxShading dark;
    dark.clearLights();
    SxImageRgbaBytes unlit (white);
    // With no lights, neither marching nor paper shadows change a pixel, even over the raised
    // block.
    rayMarchShadows (dark, unlit, nullptr, field, 1.0f);
    renderShadowPaper (dark, unlit, nullptr, field, paper, 1.0f);
    EXPECT_TRUE (sameBytes (unlit, white));

    // The marched shadow falls down-right of the block, away from the light.
    SxImageRgbaBytes marched (white);
    rayMarchShadows (shading, marched, nullptr, field, 1.0f);
    // (165, 165) lies just past the block's lower-right corner at 160; (90, 90) is just before its
    // upper-left corner at 96, on the lit side.
    EXPECT_LT (marched.getPixel (165, 165).r, 255);
    EXPECT_EQ (marched.getPixel (90, 90).r, 255);
    EXPECT_EQ (marched.getPixel (20, 20).r, 255);

    // A light straight above shades nothing.
    SxShading above;
    above.lights[0]->elevation = 1.0f;
    SxImageRgbaBytes noon (white);
    rayMarchShadows (above, noon, nullptr, field, 1.0f);
    EXPECT_TRUE (sameBytes (noon, white));

    // A zero mask protects every pixel.
    SxImageAlphaByte none (256, 256);
    SxImageRgbaBytes guarded (white);
    // All three effects run one after another on the same image under a zero mask, and none may
    // change it.
    rayMarchShadows (shading, guarded, &none, field, 1.0f);
    contactShadows (shading, guarded, &none, field, 1.0f);
    renderShadowPaper (shading, guarded, &none, field, paper, 1.0f);
    EXPECT_TRUE (sameBytes (guarded, white));

    // Contact and paper shadows mark something, but not on the far side from the block.
    SxImageRgbaBytes contact (white), sheet (white);
    contactShadows (shading, contact, nullptr, field, 1.0f);
    renderShadowPaper (shading, sheet, nullptr, field, paper, 1.0f);
    EXPECT_FALSE (sameBytes (contact, white));
    EXPECT_FALSE (sameBytes (sheet, white));
    // (20, 20) is far up and left of the block, toward the light, and must stay white for both
    // effects.
    EXPECT_EQ (contact.getPixel (20, 20).toWord(), white.getPixel (20, 20).toWord());
    EXPECT_EQ (sheet.getPixel (20, 20).toWord(), white.getPixel (20, 20).toWord());
}

TEST (ShadowPaper, SameBytesAtAnyThreadCount)
{
    SxHeightField field (96, 77), paper (96, 77);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> h (0.0f, 1.0f);

    for (int i = 0; i < 96 * 77; ++i)
    {
        // About 3% of cells become peaks of height 1 on flat ground; two numbers are drawn per
        // cell in a fixed order, so the scene is the same on every run, and paper holds noise
        // below 0.1.
        field.data[i] = h (random) > 0.97f ? 1.0f : 0.0f;
        paper.data[i] = h (random) * 0.1f;
    }

    SxShading shading;
    std::unique_ptr<SxImageRgbaBytes> reference;

    // 77 rows split unevenly across 2 and 8 threads; each result must match the single-thread
    // reference byte for byte.
    for (int threads : { 1, 2, 8 })
    {
        ThreadCount count (threads);
        auto image = whiteImage (96, 77);
        renderShadowPaper (shading, image, nullptr, field, paper, 1.0f);

        if (reference == nullptr)
            reference.reset (new SxImageRgbaBytes (image));
        else
            EXPECT_TRUE (sameBytes (image, *reference)) << threads;
    }
}

TEST (Perspective, MovesByHeightAboutTheViewpoint)
{
    SxImageRgbaBytes image (64, 48);

    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            image.getLinePointer (y)[x] = { 255, (uint8_t) (x * 4), (uint8_t) (y * 5), 7 };

    SxHeightField flat (64, 48), raised (64, 48);
    raiseBlock (raised, 0, 0, 64, 48, 1.0f);
    SxMaterial material;
    material.textureWarp = 0.5f;
    material.prepare (&flat, false);

    SxImageRgbaBytes same (image);
    // A flat field gives no displacement: renderPerspective and displaceByHeight both leave the
    // bytes unchanged, even with textureWarp 0.5.
    renderPerspective (same, flat, material, SxPoint (32.0f, 24.0f));
    displaceByHeight (same, flat, material);
    EXPECT_TRUE (sameBytes (same, image));

    SxMaterial noWarp;
    SxImageRgbaBytes unwarped (image);
    // A default material leaves the image unchanged even over the raised field.
    renderPerspective (unwarped, raised, noWarp, SxPoint (32.0f, 24.0f));
    EXPECT_TRUE (sameBytes (unwarped, image));

    // A raised field pulls pixels toward the viewpoint; the viewpoint itself stays.
    std::unique_ptr<SxImageRgbaBytes> reference;

    for (int threads : { 1, 2, 3, 8 })
    {
        ThreadCount count (threads);
        SxImageRgbaBytes moved (image);
        // The viewpoint's own pixel at (20, 10) keeps its word, while (60, 40), far from it, takes
        // a different one; the result must also be identical at each thread count.
        renderPerspective (moved, raised, material, SxPoint (20.0f, 10.0f));
        EXPECT_EQ (moved.getPixel (20, 10).toWord(), image.getPixel (20, 10).toWord());
        EXPECT_NE (moved.getPixel (60, 40).toWord(), image.getPixel (60, 40).toWord());

        if (reference == nullptr)
            reference.reset (new SxImageRgbaBytes (moved));
        else
            EXPECT_TRUE (sameBytes (moved, *reference)) << threads;
    }

    float x = 20.0f, y = 10.0f;
    // Warping a point that sits exactly on the centre leaves both coordinates in place.
    warpAboutCentre (x, y, SxPoint (20.0f, 10.0f), raised, 1.0f);
    EXPECT_EQ (x, 20.0f);
    EXPECT_EQ (y, 10.0f);
}

TEST (CastShadows, FullMaskNoLightsAndBounds)
{
    SxImageRgbaBytes image (80, 60);
    image.fill (sxPackColour (255, 200, 180, 160));
    SxHeightField field (80, 60);
    raiseBlock (field, 30, 20, 50, 40, 1.0f);
    SxShading shading;

    SxImageAlphaByte full (80, 60);
    std::memset (full.data, 255, 80 * 60);
    SxImageRgbaBytes unchanged (image);
    // A mask of 255 everywhere protects every pixel from the cast shadow; the random-scene test
    // also requires each changed pixel to have a mask below 255.
    castShadows (shading, unchanged, &full, field, nullptr, 1.0f, 1.0f, true);
    EXPECT_TRUE (sameBytes (unchanged, image));

    SxShading dark;
    dark.clearLights();
    SxImageAlphaByte object (80, 60);

    // The object mask covers the raised block, 20 × 20 pixels starting at (30, 20).
    for (int y = 20; y < 40; ++y)
        std::memset (object.getLinePointer (y) + 30, 255, 20);

    SxImageRgbaBytes unlit (image);
    castShadows (dark, unlit, &object, field, nullptr, 1.0f, 1.0f, true);
    EXPECT_TRUE (sameBytes (unlit, image));

    SxRect in (30.0f, 20.0f, 49.0f, 39.0f), out;
    // With no lights, the computed bounds equal the input rectangle.
    castShadowBounds (dark, out, in, field, 1.0f, 1.0f);
    EXPECT_TRUE (out == in);

    // An object on a transparent layer casts a shadow down-right, away from the light.
    SxImageRgbaBytes layer (80, 60);

    for (int y = 20; y < 40; ++y)
        for (int x = 30; x < 50; ++x)
            layer.getLinePointer (y)[x] = { 255, 250, 250, 250 };

    SxImageRgbaBytes shadowed (layer);
    // The layer's own alpha serves as the object: a transparent pixel down and right gains alpha,
    // the far upper-left stays clear, and a pixel of the object keeps its word.
    castShadowsOfImage (shading, shadowed, field, nullptr, 1.0f, 1.0f);
    EXPECT_GT (shadowed.getPixel (55, 45).a, 0);
    EXPECT_EQ (shadowed.getPixel (10, 5).a, 0);
    EXPECT_EQ (shadowed.getPixel (40, 30).toWord(), layer.getPixel (40, 30).toWord());
}

TEST (CastShadows, ChangesStayInsideTheBounds)
{
    std::mt19937 random (77);

    for (int scene = 0; scene < 12; ++scene)
    {
        // Widths 50..89 and heights 40..79; the object is a third of each size and starts in the
        // upper-left half, so it always fits inside the image.
        const int w = 50 + (int) (random() % 40), h = 40 + (int) (random() % 40);
        SxImageRgbaBytes image (w, h);
        SxHeightField field (w, h);
        SxImageAlphaByte mask (w, h);
        const int x0 = (int) (random() % (unsigned) (w / 2)), y0 = (int) (random() % (unsigned) (h / 2));

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                image.getLinePointer (y)[x] = SxPixel::fromWord (random());
                const bool in = x >= x0 && x < x0 + w / 3 && y >= y0 && y < y0 + h / 3;
                // Inside the object the mask is 128..255 and the height 0..0.99; outside both are
                // 0.
                mask.getLinePointer (y)[x] = in ? (uint8_t) (128 + random() % 128) : 0;
                field.data[y * w + x] = in ? (float) (random() % 100) / 100.0f : 0.0f;
            }

        SxShading shading;
        shading.lights[0]->azimuth = (float) (random() % 1000) / 1000.0f;
        // A random azimuth in [0, 1) and a shadow radius of 0..11 vary direction and spread; odd
        // scenes add a second light at a random azimuth and 30 degrees.
        shading.lights[0]->shadowRadius = (float) (random() % 12);

        if (scene % 2 == 1)
            shading.lights.push_back (new SxLight ((float) (random() % 360), 30.0f, 0xffffffffu));

        // The area pads the object by 3 pixels before it and 2 after; castShadowBounds derives
        // from it the rectangle passed as the drawing limit and used as the test's bound.
        SxRect area ((float) (x0 - 3), (float) (y0 - 3), (float) (x0 + w / 3 + 2), (float) (y0 + h / 3 + 2));
        SxRect bounds, in = area;
        castShadowBounds (shading, bounds, in, field, 1.0f, 1.0f);

        SxRect drawn = bounds;
        SxImageRgbaBytes lit (image);
        // The last argument alternates with scene % 3; each changed pixel must lie in the bounds
        // with a mask below 255, and each scene must change at least one pixel.
        castShadows (shading, lit, &mask, field, &drawn, 1.0f, 1.0f, scene % 3 != 0);

        int changed = 0;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (lit.getPixel (x, y).toWord() != image.getPixel (x, y).toWord())
                {
                    ++changed;
                    ASSERT_TRUE (bounds.contains (SxPoint ((float) x, (float) y))) << scene << " at " << x << "," << y;
                    ASSERT_LT (mask.getValue (x, y), 255);
                }

        EXPECT_GT (changed, 0) << scene;
    }
}

TEST (BumpAndEmboss, FlatTexturesAndWeights)
{
    SxImageRgbaBytes image (40, 30);
    std::mt19937 random (3);

    for (int i = 0; i < 40 * 30; ++i)
        image.getLinePointer (0)[i] = SxPixel::fromWord (random());

    SxImageAlphaByte flat (16, 16);
    std::memset (flat.data, 90, 256);

    SxImageRgbaBytes embossed (image);
    // A texture of one constant value has no slope anywhere, so embossing leaves every byte as it
    // was.
    embossWithTexture (embossed, flat, 1.0f, 30.0f, 90.0f, 1.0f, 0.5f);
    EXPECT_TRUE (sameBytes (embossed, image));

    // Elevation 0 counts as 1 degree: finite and repeatable.
    SxImageRgbaBytes low (image);
    embossWithTexture (low, flat, 1.0f, 30.0f, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ (low.getPixel (0, 0).toWord(), image.getPixel (0, 0).toWord());

    // Bump: brightness 0, flat texture, the light straight above (d = h): unchanged.
    SxImageRgbaBytes bumped (image);
    bumpLightTexture (bumped, flat, nullptr, 1.0f, 10.0f, 90.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_TRUE (sameBytes (bumped, image));

    // A ridged texture changes pixels; a weight of 255 leaves only the brightness term.
    SxImageAlphaByte ridges (40, 30), heavy (40, 30);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ridges.getLinePointer (y)[x] = (uint8_t) ((x % 6) * 40);

    std::memset (heavy.data, 255, 40 * 30);
    SxImageRgbaBytes ridged (image), weighted (image);
    bumpLightTexture (ridged, ridges, nullptr, 1.0f, 10.0f, 40.0f, 1.0f, 0.0f, 0.5f);
    EXPECT_FALSE (sameBytes (ridged, image));
    bumpLightTexture (weighted, ridges, &heavy, 1.0f, 10.0f, 40.0f, 1.0f, 0.1f, 0.5f);
    const SxPixel before = image.getPixel (7, 9), after = weighted.getPixel (7, 9);
    // With weight 255 everywhere, red is only the source plus brightness 0.1 × 255 = 25.5, clamped
    // to a byte, and alpha is kept.
    EXPECT_EQ (after.r, SxPixel::clampToByte ((float) before.r + 0.1f * 255.0f));
    EXPECT_EQ (after.a, before.a);

    SxImageRgbaBytes embossRidges (image);
    embossWithTexture (embossRidges, ridges, 1.0f, 30.0f, 45.0f, 1.0f, 0.5f);
    EXPECT_FALSE (sameBytes (embossRidges, image));
    // A pixel in the top row and one in the last column keep their words.
    EXPECT_EQ (embossRidges.getPixel (5, 0).toWord(), image.getPixel (5, 0).toWord());
    EXPECT_EQ (embossRidges.getPixel (39, 10).toWord(), image.getPixel (39, 10).toWord());

    // Tiling: scaled copies repeat; negative offsets wrap.
    SxImageAlphaByte tiled (20, 10), small (4, 4);

    for (int i = 0; i < 16; ++i)
        small.data[i] = (uint8_t) (i * 10);

    tileTextureMask (tiled, small, 1.0f, SxPoint (0.0f, 0.0f));
    // At scale 1 the 4 × 4 texture repeats every 4 columns, so column 5 reads texture column 1.
    EXPECT_EQ (tiled.getValue (5, 1), small.getValue (1, 1));
    tileTextureMask (tiled, small, 1.0f, SxPoint (-1.0f, 0.0f));
    // Offset -1 shifts the tiling so column 0 reads texture column 3, where -1 wraps to.
    EXPECT_EQ (tiled.getValue (0, 1), small.getValue (3, 1));
    tileTextureMask (tiled, small, 0.25f, SxPoint (0.0f, 0.0f));
    EXPECT_EQ (tiled.getValue (3, 3), tiled.getValue (0, 0));
}

TEST (BumpAndEmboss, SlopesFacingTheLightBrightenAndTheEmbossFollowsItsFormula)
{
    // A ridge along x, the same on every row: it rises over columns 0..7 (its slope
    // faces -x) and falls over 7..14 (its slope faces +x).
    const int w = 16, h = 6;
    SxImageAlphaByte ridge (w, h);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ridge.getLinePointer (y)[x] = (uint8_t) std::max (0, 20 * std::min (x, 14 - x));

    const int rising = 2, falling = 9;      // columns whose 3-wide slope lies on one side

    // Bump: the light at azimuth 90 comes from +x, at 270 from -x. The slope facing it
    // brightens a mid-grey image, the other darkens it.
    const struct { float azimuth; int lit, shaded; } lights[] = { { 90.0f, falling, rising }, { 270.0f, rising, falling } };

    for (const auto& l : lights)
    {
        SCOPED_TRACE (l.azimuth);
        SxImageRgbaBytes image (w, h);
        image.fill (sxPackColour (255, 128, 128, 128));
        // Brightness 0 leaves only the slope term: the lit column must exceed 140 and the shaded
        // one stay below 116, 12 either side of 128, on the first, middle and last rows, with
        // alpha kept at 255.
        bumpLightTexture (image, ridge, nullptr, 1.0f, l.azimuth, 90.0f, 20.0f, 0.0f, 0.0f);

        for (int y : { 0, 3, h - 1 })
        {
            EXPECT_GT (image.getPixel (l.lit, y).r, 140);
            EXPECT_LT (image.getPixel (l.shaded, y).r, 116);
            EXPECT_EQ (image.getPixel (l.lit, y).a, 255);
        }
    }

    // Emboss with the light from +x (azimuth 0) at 45 degrees on a 16-wide image at depth
    // 64 (image scale 16 / 1024 x 64 = 1, so nz = 1785). Worked through the formula:
    //   Lx = int (cos 0 x cos 45 x 255.9) = 180, Ly = 0, Lz = int (sin 45 x 255.9) = 180
    //   falling slope at x = 9: block columns 9..11 hold 100, 80, 60 on every row, so
    //   nx = 3 x 100 - 3 x 60 = 120, ny = 0; p = 120 x 180 + 1785 x 180 = 342900;
    //   shade = int (342900 / sqrt (120^2 + 1785^2)) = int (191.67) = 191
    //   a channel of 100 becomes int (100 x 191 / (sin 45 x 255)) = int (105.93) = 105.
    SxImageRgbaBytes image (w, h);
    image.fill (sxPackColour (255, 100, 160, 40));
    embossWithTexture (image, ridge, 1.0f, 0.0f, 45.0f, 64.0f, 0.5f);

    const double el = 45.0 * 3.14159265358979323846 / 180.0;
    const auto lx = (int64_t) (std::cos (el) * 255.9), lz = (int64_t) (std::sin (el) * 255.9);
    const int64_t nx = 3 * 100 - 3 * 60, nz = 1785;
    const int64_t p = nx * lx + nz * lz;
    const auto shade = (int) ((double) p / std::sqrt ((double) (nx * nx + nz * nz)));
    ASSERT_EQ (lx, 180);
    ASSERT_EQ (p, 342900);
    ASSERT_EQ (shade, 191);

    // flat is the shade of an untilted surface, sin 45° × 255 ≈ 180.3; each channel is scaled by
    // shade / flat and capped at 255.
    const float flat = std::sin ((float) el) * 255.0f;
    auto scaled = [&] (int c) { return (uint8_t) std::min (255, (int) ((float) c * (float) shade / flat)); };
    const auto lit = image.getPixel (falling, 2);
    EXPECT_EQ (lit.r, 105);
    EXPECT_EQ (lit.r, scaled (100));
    EXPECT_EQ (lit.g, scaled (160));
    EXPECT_EQ (lit.b, scaled (40));
    EXPECT_EQ (lit.a, 255);

    // The slope facing away from the light comes out darker than the colour it had.
    const auto shaded = image.getPixel (rising, 2);
    // Worked: block columns 2..4 hold 40, 60, 80, so nx = 3 × 40 - 3 × 80 = -120 and p = -120 ×
    // 180 + 1785 × 180 = 299700; shade = int (299700 / 1789.03) = 167, below the flat 180.3, so
    // red becomes int (100 × 167 / 180.3) = 92.
    EXPECT_LT (shaded.r, 100);
    EXPECT_LT (shaded.g, 160);
}
