#pragma once

#include "core/images/SxImage.h"

#include <vector>

class SxPropertySet;
struct SxHeightField;
struct SxMaterial;

//==============================================================================
/**
    A plain height field: width x height floats, row-major. Heights are in
    pixel-relative units, 0 is the ground. The relief input of the lighting family and
    the output of the paper crease.
*/
struct SxHeightField
{
    /** No data. */
    SxHeightField() noexcept = default;

    /** An owned, zero-filled field; empty (null data, size 0) when the size cannot be held. */
    SxHeightField (int width, int height);

    /** Wraps the caller's values without owning them. */
    SxHeightField (float* values, int width, int height) noexcept;

    ~SxHeightField();

    bool isNull() const noexcept                         { return data == nullptr; }
    float* getLinePointer (int y) const noexcept         { return data + (size_t) y * (size_t) width; }

    /** The height at (x, y) with both clamped into the field; 0 for an empty field. */
    float getClamped (int x, int y) const noexcept;

    /** Sets every height to 0. */
    void clear() noexcept;

    float* data = nullptr;
    int width = 0;
    int height = 0;
    bool ownsData = false;

    JUCE_DECLARE_NON_COPYABLE (SxHeightField)
};

//==============================================================================
/**
    One light of the lighting family (and of the light tool of the drawing tools).

    The azimuth and elevation are fractions: the direction turns azimuth x 2 pi around the
    picture and rises (lower + (upper - lower) x elevation) x pi / 2 above it. The colour's
    alpha is the light's strength. directionVector and colourFactors are filled before
    every render (SxShading::prepare); the shadow passes read only the plain fields.
*/
class SxLight
{
public:
    /** Type 0, azimuth -0.375, elevation 0.5, colour alpha 127 / white, strength 0.5,
        opaque black shadows of strength 0.6, height 10, radius 10, feather 0.375,
        modifiers 0 and 1, not selected; direction computed. */
    SxLight();

    /** A directional light from degrees: azimuth (azimuthDegrees - 90) / 360, elevation
        elevationDegrees / 360, the given colour; the rest as the default form. */
    SxLight (float azimuthDegrees, float elevationDegrees, uint32_t colour);

    virtual ~SxLight() = default;

    /** The unit vector (cos a cos e, sin a cos e, sin e). */
    void getDirectionVector (float out[3]) const noexcept;

    /** Stores the light's keys as XML under the key of the parent. */
    void saveToPropertySet (juce::PropertySet& parent, const juce::String& key) const;

    /** Reads them back (upper modifier default 1, the others 0) and recomputes the
        direction; nothing changes when the key is absent or not XML. */
    void restoreFromPropertySet (const juce::PropertySet& parent, const juce::String& key);

    int lightType = 0;                  ///< 0 directional, 1 a circular spot on the picture
    float azimuth = -0.375f;
    float elevation = 0.5f;
    SxPixel lightColour { 127, 255, 255, 255 };
    float lightStrength = 0.5f;
    SxPixel shadowColour { 255, 0, 0, 0 };
    float shadowStrength = 0.6f;
    float shadowHeight = 10.0f;
    float shadowRadius = 10.0f;
    float featherDistance = 0.375f;
    bool selected = false;
    float lowerElevationModifier = 0.0f;
    float upperElevationModifier = 1.0f;

    float directionVector[3] = {};      ///< derived per render
    float colourFactors[4] = {};        ///< intensity, red, green, blue; derived per render

    JUCE_LEAK_DETECTOR (SxLight)
};

//==============================================================================
/**
    The scene of the lighting family: ambient light, the lights and a few switches, plus
    the values derived from them by prepare() before every render.

    The shading owns its lights: the destructor, assignment, restoring and clearLights
    delete the lights they remove.
*/
class SxShading
{
public:
    /** Defaults and one light (azimuth -0.375, elevation 0.5, alpha 127 / white, selected). */
    SxShading();

    /** Copies the settings and new copies of the lights (none selected); the derived
        ambientFactors and exposure come from the next prepare(). */
    SxShading (const SxShading& other);
    SxShading& operator= (const SxShading& other);

    virtual ~SxShading();

    /** The settings and lights as XML under the key: "ambientLight.red", ".green", ".blue",
        ".alpha", "caustic", "highlightWidth", "edgeIlliminate", "illuminateAsTranslucent",
        "lightCount", then "light0", "light1" ... */
    virtual void saveToPropertySet (juce::PropertySet& parent, const juce::String& key) const;

    /** Reads what saveToPropertySet wrote (missing values read as 0, so a stored shading
        without lights has none). Nothing changes when the key is absent or not XML. */
    virtual void restoreFromPropertySet (const juce::PropertySet& parent, const juce::String& key);

    /** Deletes every light and empties the list. */
    void clearLights();

    /** Fills the derived fields for a render into the image: each light's direction and
        colour factors, the ambient factors, the exposure (with normalise, scaled so that a
        grey 64 lit from straight above comes out 64), the render scale, normalZ and the
        image size. */
    void prepare (const SxImageRgbaBytes& image, bool normalise);

    /** Replaces the pixel by its colour under the ambient light and the directional lights
        for the normal. */
    void shadeFlat (SxPixel& pixel, const float normal[3]) const noexcept;

    //==============================================================================
    // Illuminate-3D renderer (SxIlluminate3D.cpp).

    /** Lights the target in place as a relief over the height field (target size). The
        background (target size; may be the target itself while the material has no
        refraction) is what refraction sees through; the optional mask (target size)
        scales the effect, 0 leaving a pixel untouched. With a rectangle only it is lit,
        on the calling thread, and the rectangle is clipped in place; otherwise the rows
        are split into bands over worker threads, with the same bytes for any count. */
    void illuminate3D (const SxImageRgbaBytes* background, SxImageRgbaBytes* target, const SxImageAlphaByte* mask,
                       const SxHeightField* heightField, const SxMaterial* material, float strength,
                       SxRect* rectangle = nullptr) const;

    /** The per-pixel shader: fixed colour, refraction, reflection, gloss, the light sum
        and the spots, then the pixel moves toward the result by the coverage. */
    void shadePixel (const SxImageRgbaBytes* background, SxPixel& pixel, const float normal[3],
                     const SxMaterial* material, float coverage, float height, float x, float y) const noexcept;

    //==============================================================================
    // Shadow marching (SxShadowPaper.cpp).

    /** Sets v to the march step toward light lightIndex in image coordinates:
        (cos a, sin a) x t x length with t = min (tan ((1 - elevation') x pi / 2), 10), the
        elevation' counted from max (lower modifier, 0.35). (v is negated first and the step
        subtracted; pass a zero vector.) */
    void shadowStep (float v[2], float length, int lightIndex) const noexcept;

    /** Subtracts the same step from v and returns the subtracted y component. */
    float shadowStepBack (float v[2], float length, int lightIndex) const noexcept;

    //==============================================================================
    SxPixel ambientLight { 127, 255, 255, 255 };
    float caustic = 0.0f;
    float highlightWidth = 0.25f;          ///< persisted only
    bool edgeIlliminate = false;           ///< persisted only
    float reliefDepth = 1.0f;
    float renderScale = 1.0f;
    SxPoint imageSize;
    bool illuminateAsTranslucent = false;
    SxPixel fixedColour { 255, 255, 255, 255 };
    bool useFixedColour = false;
    float normalZ = 0.02f;
    float ambientFactors[4] = {};          ///< alpha, red, green, blue; derived
    std::vector<SxLight*> lights;          ///< owned
    float exposure = 1.0f;                 ///< derived

private:
    void copySettingsFrom (const SxShading& other);

    JUCE_LEAK_DETECTOR (SxShading)
};

//==============================================================================
/**
    The surface of the lighting family: highlight, reflection, refraction and a relief
    texture. The images and the height field it points to belong to the caller.
*/
struct SxMaterial
{
    SxMaterial() = default;
    virtual ~SxMaterial() = default;

    /** Sets fineTexture, the specular exponent and factor from highlightSoftness, the
        height field and the render scale (its larger side / 1024, or 1). */
    void prepare (const SxHeightField* field, bool fine) noexcept;

    /** The relief of the texture at an image position of an image of w x h pixels
        (SxIlluminate3D.cpp); 0 without a texture. */
    float sampleTextureHeight (float x, float y, float w, float h) const noexcept;

    bool fineTexture = false;
    float highlightStrength = 0.15f;
    float highlightSoftness = 1.0f;
    float reflection = 0.2f;
    float refraction = 0.0f;
    float textureDepth = 0.3f;
    float textureScale = 0.5f;
    SxPoint textureOffset;
    bool textureTiled = false;
    float gloss = 0.0f;
    float textureWarp = 0.0f;
    const SxHeightField* heightField = nullptr;
    const SxImageRgbaBytes* reflectionImage = nullptr;
    const SxImageRgbaBytes* glossImage = nullptr;
    const SxImageAlphaByte* texture = nullptr;
    float renderScale = 1.0f;
    float specularFactor = 1.5f;           ///< derived
    float specularExponent = 6.25f;        ///< derived
};
