/*
 * Checks the lighting code's shading model: pixel blending and height-field helpers, how SxShading
 * and SxLight save, restore and copy themselves, the factors prepare derives, and how illuminate3D
 * lights an image from a height field and a material. Most tests build a shading, call prepare on
 * the target image and prepare a material on the field, and only then light. Several tests render
 * one scene at different band-thread counts and compare raw bytes, so any change in the result
 * caused by how rows are split shows up as a differing byte. ThreadCount sets the count for one
 * scope and writes 0 back when that scope ends.
 */
#include <gtest/gtest.h>

#include "algorithms/lighting/SxHeightFieldUtils.h"
#include "algorithms/lighting/SxIlluminate3D.h"
#include "algorithms/lighting/SxShading.h"
#include "core/storage/SxPropertySet.h"
#include "core/util/SxRowBands.h"
#include "filters/SxPixelBlends.h"

#include <random>

namespace
{
    /** Restores the band threads' processor count when a test ends. */
    struct ThreadCount
    {
        // Declared inside a loop body, the object applies only to that pass; its destructor writes
        // 0 back before the next pass sets its own count.
        explicit ThreadCount (int n)   { setFilterThreadCount (n); }
        ~ThreadCount()                 { setFilterThreadCount (0); }
    };

    // Each pixel gets one 32-bit word from a Mersenne Twister seeded here, so a given seed always
    // produces the same image and the byte comparisons stay repeatable.
    void fillRandom (SxImageRgbaBytes& image, unsigned seed)
    {
        std::mt19937 random (seed);

        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.getLinePointer (y)[x] = SxPixel::fromWord (random());
    }

    // Heights are uniform in [0, scale); data is filled as one block of width × height floats, row
    // after row.
    void fillRandom (SxHeightField& field, unsigned seed, float scale)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> h (0.0f, scale);

        for (int i = 0; i < field.width * field.height; ++i)
            field.data[i] = h (random);
    }

    // A single memcmp from the first row's pointer covers the whole image at 4 bytes per pixel,
    // which relies on rows lying back to back; images of different size never compare equal.
    bool sameBytes (const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height
            && std::memcmp (a.getLinePointer (0), b.getLinePointer (0), (size_t) a.width * (size_t) a.height * 4) == 0;
    }
}

TEST (Shading, BlendWithCoverage)
{
    SxPixel white { 255, 255, 255, 255 };
    // Opaque red at coverage 0.5 over opaque white: alpha and red stay 255, while green and blue
    // move halfway toward 0, 255 → 128.
    pixelBlendOverWithCoverage (white, sxPackColour (255, 255, 0, 0), 0.5f);
    EXPECT_EQ (white.a, 255);
    EXPECT_EQ (white.r, 255);
    EXPECT_EQ (white.g, 128);
    EXPECT_EQ (white.b, 128);

    SxPixel clear { 0, 10, 20, 30 };
    // Over a fully transparent pixel the resulting alpha is the colour's 200 scaled by coverage
    // 0.5, giving 100.
    pixelBlendOverWithCoverage (clear, sxPackColour (200, 255, 0, 0), 0.5f);
    EXPECT_EQ (clear.a, 100);

    SxImageRgbaBytes image (3, 2);
    image.getLinePointer (1)[2] = { 77, 1, 2, 3 };
    SxImageAlphaByte mask;
    // The mask takes the image's size and copies each pixel's alpha, so the 77 set at (2, 1) reads
    // back at that position.
    setMaskFromRgbaAlpha (mask, image);
    ASSERT_EQ (mask.width, 3);
    EXPECT_EQ (mask.getValue (2, 1), 77);

    SxHeightField field (4, 3), empty;
    field.data[5] = -2.0f;
    field.data[7] = 3.5f;
    // The minimum comes back in x and the maximum in y; every other cell is 0, so -2 and 3.5 are
    // the extremes.
    const auto range = heightFieldRange (field);
    EXPECT_EQ (range.x, -2.0f);
    EXPECT_EQ (range.y, 3.5f);
    // An empty field has no values to compare, and its reported minimum is 65535.
    EXPECT_EQ (heightFieldRange (empty).x, 65535.0f);
}

TEST (Shading, DefaultsPersistInTheirOrder)
{
    SxShading shading;
    ASSERT_EQ (shading.lights.size(), 1u);
    EXPECT_TRUE (shading.lights[0]->selected);

    SxPropertySet parent;
    shading.saveToPropertySet (parent, "shading");
    const auto first = parent.getValue ("shading");

    const char* order[] = { "ambientLight.red", "ambientLight.green", "ambientLight.blue", "ambientLight.alpha",
                            "caustic", "highlightWidth", "edgeIlliminate", "illuminateAsTranslucent",
                            "lightCount", "light0" };
    // Starting at -1 lets the first key sit anywhere, offset 0 included; each later key tag must
    // be found strictly after the one before, so the text has to list the keys in exactly this
    // order, with light0 last.
    int position = -1;

    for (auto* key : order)
    {
        const int at = first.indexOf ("<key>" + juce::String (key) + "</key>");
        ASSERT_GT (at, position) << key;
        position = at;
    }

    SxShading restored;
    // caustic and the extra light are set only so the restore can be seen to overwrite them:
    // afterwards there is one light again and caustic is back to the saved 0.
    restored.caustic = 0.7f;
    restored.lights.push_back (new SxLight (10.0f, 20.0f, 0xffffffffu));
    restored.restoreFromPropertySet (parent, "shading");
    ASSERT_EQ (restored.lights.size(), 1u);
    EXPECT_EQ (restored.caustic, 0.0f);
    // These are the defaults a fresh shading saved: highlightWidth 0.25, ambient alpha 127 with
    // white colour, and the light's azimuth stored as -0.375.
    EXPECT_EQ (restored.highlightWidth, 0.25f);
    EXPECT_EQ (restored.ambientLight.toWord(), sxPackColour (127, 255, 255, 255));
    EXPECT_EQ (restored.lights[0]->azimuth, -0.375f);

    SxPropertySet again;
    restored.saveToPropertySet (again, "shading");
    // Saving the restored shading reproduces the first text exactly, so a save and restore of
    // default values loses nothing.
    EXPECT_EQ (again.getValue ("shading"), first);

    // A shading stored without lights restores with none; an absent key changes nothing.
    SxPropertySet noLights;
    SxShading dark;
    dark.clearLights();
    dark.saveToPropertySet (noLights, "s");
    restored.restoreFromPropertySet (noLights, "s");
    EXPECT_TRUE (restored.lights.empty());
    restored.restoreFromPropertySet (noLights, "absent");
    EXPECT_TRUE (restored.lights.empty());

    // Damaged text is refused without change.
    SxPropertySet damaged;
    damaged.setValue ("s", "<plist><dict><key>lightCount");
    SxShading kept;
    kept.restoreFromPropertySet (damaged, "s");
    EXPECT_EQ (kept.lights.size(), 1u);
}

TEST (Shading, CopiesOwnTheirLights)
{
    SxShading a;
    a.lights[0]->shadowRadius = 4.0f;
    a.lights.push_back (new SxLight (45.0f, 90.0f, sxPackColour (255, 10, 20, 30)));
    a.caustic = 0.5f;

    // Copy construction gives the copy its own SxLight objects, not the same pointers, and carries
    // light settings such as shadowRadius and plain fields such as caustic, but the copy's first
    // light is not selected.
    SxShading b (a);
    ASSERT_EQ (b.lights.size(), 2u);
    EXPECT_NE (b.lights[0], a.lights[0]);
    EXPECT_FALSE (b.lights[0]->selected);
    EXPECT_EQ (b.lights[0]->shadowRadius, 4.0f);
    EXPECT_EQ (b.caustic, 0.5f);

    SxShading c;
    c = a;
    // Self-assignment is exercised on purpose; afterwards both lights must still be present with
    // their values.
    c = c;
    ASSERT_EQ (c.lights.size(), 2u);
    EXPECT_EQ (c.lights[1]->lightColour.toWord(), sxPackColour (255, 10, 20, 30));
    // The constructor takes degrees: azimuth 45 is stored as -45 / 360 = -0.125 and elevation 90
    // as 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ (c.lights[1]->azimuth, -45.0f / 360.0f);
    EXPECT_FLOAT_EQ (c.lights[1]->elevation, 0.25f);
}

TEST (Shading, PrepareDerivesFactors)
{
    SxShading shading;
    SxImageRgbaBytes image (2048, 512);
    // For a 2048 × 512 image prepare sets renderScale to 2 and normalZ to 0.1; the second argument
    // is false here and true for the exposure check further down.
    shading.prepare (image, false);
    EXPECT_EQ (shading.renderScale, 2.0f);
    EXPECT_FLOAT_EQ (shading.normalZ, 0.1f);
    EXPECT_FLOAT_EQ (shading.ambientFactors[0], 127.0f / 255.0f);
    const auto* light = shading.lights[0];
    const float s = 0.5f / 0.75f;
    EXPECT_FLOAT_EQ (light->colourFactors[0], 127.0f / 255.0f * 0.5f * s);
    EXPECT_FLOAT_EQ (light->colourFactors[1], s);
    // directionVector[2] equal to sin(π/4) shows the default light stands at 45 degrees of
    // elevation; the colour factors are checked against the products spelled out above.
    EXPECT_NEAR (light->directionVector[2], std::sin (3.141592f / 4.0f), 1e-6f);

    shading.prepare (image, true);
    SxPixel grey { 255, 64, 64, 64 };
    const float up[3] = { 0, 0, 1 };
    shading.shadeFlat (grey, up);
    // With prepare's second argument true, exposure scales the result so that exposure times the
    // shaded red of a flat, upward-facing grey pixel gets back to its input 64, within 1.
    EXPECT_NEAR (shading.exposure * (float) grey.r, 64.0f, 1.0f);

    // A black scene keeps a finite exposure.
    SxShading black;
    black.ambientLight = { 0, 0, 0, 0 };
    black.lights[0]->lightColour = { 0, 0, 0, 0 };
    black.prepare (image, true);
    EXPECT_EQ (black.exposure, 1.0f);

    SxMaterial material;
    // Prepared without a height field, the material still derives its specular exponent 6.25 and
    // factor 1.5, and keeps renderScale 1.
    material.prepare (nullptr, true);
    EXPECT_FLOAT_EQ (material.specularExponent, 6.25f);
    EXPECT_FLOAT_EQ (material.specularFactor, 1.5f);
    EXPECT_EQ (material.renderScale, 1.0f);
}

TEST (Illuminate3D, SameBytesAtAnyThreadCount)
{
    // 509 rows split evenly among none of 2, 3 or 8 threads, so unequal bands are exercised; the
    // field and mask have the image's size, which illuminate3D checks.
    SxImageRgbaBytes source (512, 509);
    fillRandom (source, 11);
    SxHeightField field (512, 509);
    fillRandom (field, 12, 3.0f);
    SxImageAlphaByte mask (512, 509);

    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getLinePointer (y)[x] = (uint8_t) ((x * 7 + y * 3) & 255);

    SxShading shading;
    shading.caustic = 0.4f;
    // A second directional light and a spot light (lightType 1) join the default one before
    // prepare, so prepare covers all three lights.
    shading.lights.push_back (new SxLight (120.0f, 40.0f, sxPackColour (200, 255, 200, 100)));
    auto* spot = new SxLight();
    spot->lightType = 1;
    shading.lights.push_back (spot);
    shading.prepare (source, true);

    SxImageRgbaBytes environment (64, 64);
    fillRandom (environment, 13);
    SxImageAlphaByte texture (37, 41);

    for (int i = 0; i < 37 * 41; ++i)
        texture.data[i] = (uint8_t) (i * 13);

    SxMaterial material;
    // One environment image serves as both the reflection and the gloss source; together with
    // refraction and a tiled 37 × 41 texture this switches those steps on before the material is
    // prepared on the field.
    material.reflectionImage = &environment;
    material.glossImage = &environment;
    material.gloss = 0.3f;
    material.refraction = 2.0f;
    material.texture = &texture;
    material.textureTiled = true;
    material.prepare (&field, false);

    std::unique_ptr<SxImageRgbaBytes> reference;

    // The first pass, at 1 thread, becomes the reference and must have changed the image; every
    // later thread count must reproduce it byte for byte.
    for (int threads : { 1, 2, 3, 8 })
    {
        ThreadCount count (threads);
        SxImageRgbaBytes target (source);
        shading.illuminate3D (&target, &target, &mask, &field, &material, 0.8f);

        if (reference == nullptr)
        {
            reference.reset (new SxImageRgbaBytes (target));
            EXPECT_FALSE (sameBytes (target, source));
        }
        else
        {
            EXPECT_TRUE (sameBytes (target, *reference)) << threads << " threads";
        }
    }

    // A rectangle lights only itself, on the caller, with the same bytes there.
    SxImageRgbaBytes part (source);
    SxRect r (100.0f, 200.0f, 2000.0f, 300.0f);
    // The rectangle's right edge of 2000 is clipped to the last column, 511; inside it the result
    // matches the full render, and row 100, above its top edge of 200, keeps the source bytes.
    shading.illuminate3D (&part, &part, &mask, &field, &material, 0.8f, &r);
    EXPECT_EQ (r.right, 511.0f);
    EXPECT_EQ (part.getPixel (300, 250).toWord(), reference->getPixel (300, 250).toWord());
    EXPECT_EQ (part.getPixel (300, 100).toWord(), source.getPixel (300, 100).toWord());

    // A mask of zeros leaves the target as it was.
    SxImageAlphaByte none (512, 509);
    SxImageRgbaBytes untouched (source);
    shading.illuminate3D (&untouched, &untouched, &none, &field, &material, 1.0f);
    EXPECT_TRUE (sameBytes (untouched, source));
}

TEST (Illuminate3D, PixelRules)
{
    SxImageRgbaBytes image (3, 3);
    image.fill (sxPackColour (255, 90, 140, 200));
    SxHeightField field (3, 3);
    SxMaterial material;
    material.reflection = 0.0f;
    material.prepare (&field, false);

    // No lights, full white ambient, exposure 1: an opaque pixel keeps its colour.
    SxShading plain;
    plain.clearLights();
    plain.ambientLight = { 255, 255, 255, 255 };
    plain.prepare (image, false);
    SxImageRgbaBytes lit (image);
    // A null mask lets every pixel be lit, as the changed pixels in the checks below show.
    plain.illuminate3D (&lit, &lit, nullptr, &field, &material, 1.0f);
    EXPECT_TRUE (sameBytes (lit, image));

    // A spot without a radius lights nothing, its centre included.
    auto* spot = new SxLight();
    spot->lightType = 1;
    // featherDistance 0 gives the spot no radius; even at elevation 1 the whole image, its centre
    // included, keeps its bytes.
    spot->featherDistance = 0.0f;
    spot->elevation = 1.0f;
    plain.lights.push_back (spot);
    plain.prepare (image, false);
    SxImageRgbaBytes spotLit (image);
    plain.illuminate3D (&spotLit, &spotLit, nullptr, &field, &material, 1.0f);
    EXPECT_TRUE (sameBytes (spotLit, image));

    // Not translucent: lit pixels keep the source alpha; a fixed colour keeps its alpha x coverage.
    SxShading shading;
    SxImageRgbaBytes half (3, 3);
    half.fill (sxPackColour (100, 90, 140, 200));
    // Source alpha is 100, not opaque, and prepare's second argument is true; the lit centre keeps
    // alpha 100 while its red changes.
    shading.prepare (half, true);
    SxImageRgbaBytes out (half);
    shading.illuminate3D (&out, &out, nullptr, &field, &material, 1.0f);
    EXPECT_EQ (out.getPixel (1, 1).a, 100);
    EXPECT_NE (out.getPixel (1, 1).r, 90);

    shading.useFixedColour = true;
    shading.fixedColour = { 200, 255, 0, 0 };
    SxImageAlphaByte mask (3, 3);
    mask.data[4] = 128;
    SxImageRgbaBytes fixed (half);
    shading.illuminate3D (&fixed, &fixed, &mask, &field, &material, 1.0f);
    // Worked: mask 128 gives coverage 128/255 ≈ 0.502, so alpha is int (200 × 0.502) = int
    // (100.39) = 100; corner (0, 0) has mask 0 and keeps the source pixel.
    EXPECT_EQ (fixed.getPixel (1, 1).a, (int) (200.0f * (128.0f / 255.0f)));
    EXPECT_EQ (fixed.getPixel (0, 0).toWord(), half.getPixel (0, 0).toWord());

    // An image of fewer than four rows is still lit completely with several threads.
    ThreadCount count (8);
    SxImageRgbaBytes flat (40, 3);
    flat.fill (sxPackColour (255, 90, 140, 200));
    SxHeightField flatField (40, 3);
    SxShading bright;
    bright.prepare (flat, false);
    SxImageRgbaBytes litFlat (flat);
    bright.illuminate3D (&litFlat, &litFlat, nullptr, &flatField, &material, 1.0f);

    for (int y = 0; y < 3; ++y)
        EXPECT_EQ (litFlat.getPixel (20, y).toWord(), litFlat.getPixel (20, 0).toWord());

    EXPECT_NE (litFlat.getPixel (20, 2).toWord(), flat.getPixel (20, 2).toWord());

    // Mismatched sizes are refused.
    SxHeightField wrong (5, 5);
    SxImageRgbaBytes refused (flat);
    bright.illuminate3D (&refused, &refused, nullptr, &wrong, &material, 1.0f);
    EXPECT_TRUE (sameBytes (refused, flat));
}

TEST (Illuminate3D, SplitFormsAndGreyRelief)
{
    SxHeightField field (16, 16);

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            field.data[y * 16 + x] = (float) x * 0.5f;

    SxImageRgbaBytes image (16, 16);
    image.fill (sxPackColour (255, 128, 128, 128));
    SxShading shading;
    shading.prepare (image, false);
    SxMaterial material;
    material.prepare (&field, false);

    SxHeightField diffuse (16, 16), specular (16, 16);
    // computeLightMaps writes light 0's diffuse and specular terms into two float maps, and
    // applyLightMaps then combines them with the image, so this two-step form is checked apart
    // from illuminate3D.
    computeLightMaps (shading, diffuse, specular, field, material, 0);
    const float* d = shading.lights[0]->directionVector;
    const float nx = -1.0f, nz = shading.normalZ * 0.5f;   // slope of the ramp inside
    const float l = std::sqrt (nx * nx + nz * nz);
    // The expected diffuse term is the dot product of the light direction with the normal (-1, 0,
    // normalZ × 0.5), divided by that normal's length.
    EXPECT_NEAR (diffuse.data[5 * 16 + 5], (nx * d[0] + nz * d[2]) / l, 1e-5f);

    applyLightMaps (shading, image, diffuse, specular, 0, 1.0f);
    EXPECT_NE (image.getPixel (5, 5).r, 128);

    SxImageAlphaByte grey (16, 16);
    shadeReliefGrey (shading, grey, nullptr, material);
    const float up = d[2];
    // Worked with up = d[2] = sin 45° ≈ 0.707: 0.354 + 0.125 + 0.707^6.25 (≈ 0.115) × 0.225 ≈
    // 0.504, which times 255 truncates to 128.
    const float expected = up * 0.5f + 0.125f + std::pow (up, 6.25f) * 1.5f * 2.0f * 0.15f * 0.5f;
    EXPECT_EQ (grey.getValue (3, 3), (int) (expected * 255.0f));
}

TEST (Shading, LightsRoundTrip)
{
    // Azimuth 200 and elevation 30 are given in degrees; each field set below is written out and
    // must read back the same.
    SxLight light (200.0f, 30.0f, sxPackColour (90, 10, 20, 30));
    light.lightType = 1;
    light.lightStrength = 0.8f;
    light.shadowColour = { 200, 40, 50, 60 };
    light.shadowStrength = 0.3f;
    light.shadowHeight = 4.0f;
    light.shadowRadius = 2.5f;
    light.featherDistance = 0.2f;
    light.selected = true;
    light.lowerElevationModifier = 0.1f;
    light.upperElevationModifier = 0.9f;

    SxPropertySet parent;
    light.saveToPropertySet (parent, "l");
    SxLight back;
    back.restoreFromPropertySet (parent, "l");
    EXPECT_EQ (back.lightType, 1);
    EXPECT_FLOAT_EQ (back.azimuth, light.azimuth);
    EXPECT_FLOAT_EQ (back.elevation, light.elevation);
    EXPECT_EQ (back.lightColour.toWord(), light.lightColour.toWord());
    EXPECT_EQ (back.shadowColour.toWord(), light.shadowColour.toWord());
    EXPECT_FLOAT_EQ (back.shadowRadius, 2.5f);
    EXPECT_TRUE (back.selected);
    EXPECT_FLOAT_EQ (back.upperElevationModifier, 0.9f);

    float expected[3];
    light.getDirectionVector (expected);
    // After restore, directionVector equals what getDirectionVector computes for the light that
    // was saved.
    EXPECT_FLOAT_EQ (back.directionVector[2], expected[2]);

    // A stored light without its modifiers reads the upper one as 1.
    SxPropertySet sparse, holder;
    // The set holding only lightType is nested under "l" as XML, so every other light field is
    // absent when it is restored.
    sparse.setIntValue ("lightType", 0);
    sparse.saveAsXmlValue (holder, "l");
    SxLight fromSparse;
    fromSparse.restoreFromPropertySet (holder, "l");
    EXPECT_EQ (fromSparse.upperElevationModifier, 1.0f);
    // The absent lower modifier and light strength read back as 0.
    EXPECT_EQ (fromSparse.lowerElevationModifier, 0.0f);
    EXPECT_EQ (fromSparse.lightStrength, 0.0f);
}

TEST (Illuminate3D, RefractionReadsTheTargetAsItWas)
{
    SxImageRgbaBytes source (64, 61);
    fillRandom (source, 21);
    SxHeightField field (64, 61);
    fillRandom (field, 22, 8.0f);
    SxShading shading;
    shading.prepare (source, true);
    SxMaterial material;
    material.refraction = 3.0f;
    material.reflection = 0.0f;
    material.prepare (&field, false);

    const SxImageRgbaBytes separate (source);
    SxImageRgbaBytes expected (source);
    // Rendering from a separate, unchanged copy gives the bytes an in-place render must match:
    // refraction has to sample the target as it was before any pixel was rewritten, at every band
    // split.
    shading.illuminate3D (&separate, &expected, nullptr, &field, &material, 1.0f);

    for (int threads : { 1, 3 })
    {
        ThreadCount count (threads);
        SxImageRgbaBytes self (source);
        shading.illuminate3D (&self, &self, nullptr, &field, &material, 1.0f);
        EXPECT_TRUE (sameBytes (self, expected)) << threads;
    }

    // Reflection has no place without a background: the step is skipped.
    SxImageRgbaBytes environment (16, 16);
    fillRandom (environment, 23);
    SxMaterial reflective;
    reflective.reflection = 0.5f;
    reflective.reflectionImage = &environment;
    reflective.prepare (&field, false);
    SxMaterial plain;
    plain.reflection = 0.0f;
    plain.prepare (&field, false);
    SxImageRgbaBytes withEnvironment (source), without (source);
    // With a null source, the reflective material and the plain one give identical bytes, so the
    // environment image goes unused.
    shading.illuminate3D (nullptr, &withEnvironment, nullptr, &field, &reflective, 1.0f);
    shading.illuminate3D (nullptr, &without, nullptr, &field, &plain, 1.0f);
    EXPECT_TRUE (sameBytes (withEnvironment, without));
}
