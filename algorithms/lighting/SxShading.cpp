/*
 * Holds the scene and surface data of the lighting code: an optionally owned float height field,
 * lights whose fractional azimuth and elevation become a unit direction, the shading that owns its
 * lights, and the material. Settings persist as SxPropertySet XML with one key per colour channel,
 * and restoring clamps damaged values. SxShading::prepare must run before a render, to derive each
 * light's direction and colour factors, the ambient factors, the exposure and the scale; shadeFlat
 * reads only those derived values. SxMaterial::prepare derives its specular terms in the same way.
 */
#include "SxShading.h"

#include "core/storage/SxPropertySet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float pi = 3.141592f;

    /** A stored colour channel: the number truncated into 0..255 (a damaged file may hold
        anything). */
    uint8_t storedByte (double v) noexcept
    {
        // The test is written as !(v > 0) so that NaN, like any value at or below 0, becomes 0.
        // Examples: 300 gives 255, and 12.7 gives 12.
        return ! (v > 0.0) ? (uint8_t) 0 : (v >= 255.0 ? (uint8_t) 255 : (uint8_t) v);
    }

    void saveColour (SxPropertySet& set, const juce::String& key, SxPixel c, bool asFloats)
    {
        const uint8_t channels[4] = { c.r, c.g, c.b, c.a };
        const char* suffixes[4] = { ".red", ".green", ".blue", ".alpha" };

        for (int i = 0; i < 4; ++i)
        {
            // The ambient light is stored as floats and the lights' colours as ints; restoreColour
            // reads both forms through getDoubleValue.
            if (asFloats)
                set.setFloatValue (key + suffixes[i], (float) channels[i]);
            else
                set.setIntValue (key + suffixes[i], channels[i]);
        }
    }

    SxPixel restoreColour (const SxPropertySet& set, const juce::String& key)
    {
        SxPixel c;
        c.r = storedByte (set.getDoubleValue (key + ".red", 0.0));
        c.g = storedByte (set.getDoubleValue (key + ".green", 0.0));
        c.b = storedByte (set.getDoubleValue (key + ".blue", 0.0));
        c.a = storedByte (set.getDoubleValue (key + ".alpha", 0.0));
        return c;
    }

    /** More lights than any scene needs; a larger stored count is damage, not a scene. */
    constexpr int maxStoredLights = 1024;
}

//==============================================================================
SxHeightField::SxHeightField (int w, int h)
{
    if (w > 0 && h > 0 && sxIsValidImageSize (w, h))
    {
        // The trailing () zero-fills the array. When the size is refused, data stays null and
        // width and height stay 0, so isNull reports the field as empty.
        data = new float[(size_t) w * (size_t) h]();
        width = w;
        height = h;
        ownsData = true;
    }
}

SxHeightField::SxHeightField (float* values, int w, int h) noexcept
    : data (values), width (w), height (h), ownsData (false)
{
}

SxHeightField::~SxHeightField()
{
    // Only a field built by the sizing constructor deletes its array; a wrapped array stays the
    // caller's.
    if (ownsData)
        delete[] data;
}

float SxHeightField::getClamped (int x, int y) const noexcept
{
    if (data == nullptr)
        return 0.0f;

    x = std::clamp (x, 0, width - 1);
    y = std::clamp (y, 0, height - 1);
    return data[(size_t) y * (size_t) width + (size_t) x];
}

void SxHeightField::clear() noexcept
{
    if (data != nullptr)
        std::fill (data, data + (size_t) width * (size_t) height, 0.0f);
}

//==============================================================================
SxLight::SxLight()
{
    getDirectionVector (directionVector);
}

SxLight::SxLight (float azimuthDegrees, float elevationDegrees, uint32_t colour)
    : azimuth ((azimuthDegrees - 90.0f) / 360.0f),
      elevation (elevationDegrees / 360.0f),
      lightColour (SxPixel::fromWord (colour))
{
    getDirectionVector (directionVector);
}

void SxLight::getDirectionVector (float out[3]) const noexcept
{
    // Example with the defaults (azimuth -0.375, elevation 0.5, modifiers 0 and 1): a = -135
    // degrees and e = 45 degrees, giving (-0.5, -0.5, 0.707). A light built from 90 and 45 degrees
    // has azimuth 0 and elevation 0.125, so e = 22.5 degrees.
    const float a = azimuth * 2.0f * pi;
    const float e = (lowerElevationModifier + (upperElevationModifier - lowerElevationModifier) * elevation) * pi / 2.0f;
    out[0] = std::cos (a) * std::cos (e);
    out[1] = std::sin (a) * std::cos (e);
    out[2] = std::sin (e);
}

void SxLight::saveToPropertySet (juce::PropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    set.setIntValue ("lightType", lightType);
    set.setFloatValue ("lightDirection.azimuth", azimuth);
    set.setFloatValue ("lightDirection.elevation", elevation);
    saveColour (set, "lightColor", lightColour, false);
    set.setFloatValue ("lightStrength", lightStrength);
    saveColour (set, "shadowColor", shadowColour, false);
    set.setFloatValue ("shadowStrength", shadowStrength);
    set.setFloatValue ("shadowHeight", shadowHeight);
    set.setFloatValue ("shadowRadius", shadowRadius);
    set.setFloatValue ("featherDistance", featherDistance);
    set.setBoolValue ("selected", selected);
    set.setFloatValue ("lightElevationLowerModifier", lowerElevationModifier);
    set.setFloatValue ("lightElevationUpperModifier", upperElevationModifier);
    set.saveAsXmlValue (parent, key);
}

void SxLight::restoreFromPropertySet (const juce::PropertySet& parent, const juce::String& key)
{
    SxPropertySet set;

    if (! set.restoreFromXmlValue (parent, key))
        return;

    lightType = set.getIntValue ("lightType", 0);
    azimuth = (float) set.getDoubleValue ("lightDirection.azimuth", 0.0);
    elevation = (float) set.getDoubleValue ("lightDirection.elevation", 0.0);
    lightColour = restoreColour (set, "lightColor");
    lightStrength = (float) set.getDoubleValue ("lightStrength", 0.0);
    shadowColour = restoreColour (set, "shadowColor");
    shadowStrength = (float) set.getDoubleValue ("shadowStrength", 0.0);
    shadowHeight = (float) set.getDoubleValue ("shadowHeight", 0.0);
    shadowRadius = (float) set.getDoubleValue ("shadowRadius", 0.0);
    featherDistance = (float) set.getDoubleValue ("featherDistance", 0.0);
    // This value is saved by setBoolValue and read back as an int; any non-zero value means
    // selected.
    selected = set.getIntValue ("selected", 0) != 0;
    lowerElevationModifier = (float) set.getDoubleValue ("lightElevationLowerModifier", 0.0);
    upperElevationModifier = (float) set.getDoubleValue ("lightElevationUpperModifier", 1.0);
    // The direction is derived, not saved, so it is rebuilt from the restored angles.
    getDirectionVector (directionVector);
}

//==============================================================================
SxShading::SxShading()
{
    auto* light = new SxLight();
    light->selected = true;
    lights.push_back (light);
}

SxShading::SxShading (const SxShading& other)
{
    // lights starts empty here, so copySettingsFrom only appends.
    copySettingsFrom (other);
}

SxShading& SxShading::operator= (const SxShading& other)
{
    // Without this check, clearLights would delete the other shading's lights before
    // copySettingsFrom copies them.
    if (this != &other)
    {
        clearLights();
        copySettingsFrom (other);
    }

    return *this;
}

SxShading::~SxShading()
{
    clearLights();
}

void SxShading::copySettingsFrom (const SxShading& other)
{
    ambientLight = other.ambientLight;
    caustic = other.caustic;
    highlightWidth = other.highlightWidth;
    edgeIlliminate = other.edgeIlliminate;
    reliefDepth = other.reliefDepth;
    renderScale = other.renderScale;
    imageSize = other.imageSize;
    illuminateAsTranslucent = other.illuminateAsTranslucent;
    fixedColour = other.fixedColour;
    useFixedColour = other.useFixedColour;
    normalZ = other.normalZ;

    for (const auto* light : other.lights)
    {
        // Each light is a fresh heap copy owned by this shading, so the two shadings never share a
        // light pointer.
        auto* copy = new SxLight (*light);
        copy->selected = false;
        lights.push_back (copy);
    }
}

void SxShading::clearLights()
{
    for (auto* light : lights)
        delete light;

    lights.clear();
}

void SxShading::saveToPropertySet (juce::PropertySet& parent, const juce::String& key) const
{
    SxPropertySet set;
    saveColour (set, "ambientLight", ambientLight, true);
    set.setFloatValue ("caustic", caustic);
    set.setFloatValue ("highlightWidth", highlightWidth);
    set.setBoolValue ("edgeIlliminate", edgeIlliminate);
    set.setBoolValue ("illuminateAsTranslucent", illuminateAsTranslucent);
    set.setIntValue ("lightCount", (int) lights.size());

    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->saveToPropertySet (set, "light" + juce::String ((int) i));

    set.saveAsXmlValue (parent, key);
}

void SxShading::restoreFromPropertySet (const juce::PropertySet& parent, const juce::String& key)
{
    SxPropertySet set;

    if (! set.restoreFromXmlValue (parent, key))
        return;

    ambientLight = restoreColour (set, "ambientLight");
    caustic = (float) set.getDoubleValue ("caustic", 0.0);
    highlightWidth = (float) set.getDoubleValue ("highlightWidth", 0.0);
    edgeIlliminate = set.getIntValue ("edgeIlliminate", 0) != 0;
    illuminateAsTranslucent = set.getIntValue ("illuminateAsTranslucent", 0) != 0;
    // A negative or damaged count is clamped into 0..1024 before any light is allocated.
    const int count = std::clamp (set.getIntValue ("lightCount", 0), 0, maxStoredLights);

    // The old lights are removed only after valid XML was found. A light whose key is missing
    // keeps its constructor defaults.
    clearLights();

    for (int i = 0; i < count; ++i)
    {
        auto* light = new SxLight();
        light->restoreFromPropertySet (set, "light" + juce::String (i));
        lights.push_back (light);
    }
}

void SxShading::prepare (const SxImageRgbaBytes& image, bool normalise)
{
    for (auto* light : lights)
    {
        light->getDirectionVector (light->directionVector);
        const SxPixel c = light->lightColour;
        float* f = light->colourFactors;
        // Example for the default light (alpha 127, white, strength 0.5, type 0): f0 = 0.498 x 0.5
        // = 0.249. Then f0 and the colour factors are all scaled by 0.5 / 0.75, giving 0.166 for
        // f0 and 0.667 for each colour.
        f[0] = (float) c.a / 255.0f * light->lightStrength;
        f[1] = (float) c.r / 255.0f;
        f[2] = (float) c.g / 255.0f;
        f[3] = (float) c.b / 255.0f;

        if (light->lightType == 0)
        {
            const float s = light->lightStrength / 0.75f;

            for (int i = 0; i < 4; ++i)
                f[i] *= s;
        }
        else
        {
            // Other light types keep their colour factors unscaled and only lose 30% of their
            // intensity; shadeFlat skips them.
            f[0] *= 0.7f;
        }
    }

    const float ambient = (float) ambientLight.a / 255.0f;
    ambientFactors[0] = ambient;
    ambientFactors[1] = ambient * ((float) ambientLight.r / 255.0f);
    ambientFactors[2] = ambient * ((float) ambientLight.g / 255.0f);
    ambientFactors[3] = ambient * ((float) ambientLight.b / 255.0f);

    exposure = 1.0f;

    // Example with the default scene: grey 64 gets 0.125 from the white ambient of alpha 127 and
    // 0.118 from the default light (d = 0.707), about 62 in all, so exposure comes out near 1.03.
    if (normalise)
    {
        SxPixel test { 255, 64, 64, 64 };
        const float up[3] = { 0.0f, 0.0f, 1.0f };
        shadeFlat (test, up);
        const int m = ((int) test.r + (int) test.g + (int) test.b) / 3;

        // A black scene cannot be brought to grey 64: it keeps exposure 1.
        if (m > 0)
            exposure = 64.0f / (float) m;
    }

    renderScale = (float) std::max (image.width, image.height) / 1024.0f;
    // Example: a 2048 x 1536 image gives renderScale 2 and, at relief depth 1, normalZ 0.1.
    normalZ = 0.2f / renderScale / reliefDepth;
    imageSize = SxPoint ((float) image.width, (float) image.height);
}

void SxShading::shadeFlat (SxPixel& pixel, const float n[3]) const noexcept
{
    const float a = (float) pixel.a / 255.0f, r = (float) pixel.r / 255.0f;
    const float g = (float) pixel.g / 255.0f, b = (float) pixel.b / 255.0f;
    float accA = a * ambientFactors[0], accR = r * ambientFactors[1];
    float accG = g * ambientFactors[2], accB = b * ambientFactors[3];

    for (const auto* light : lights)
    {
        // Only directional lights (type 0) are summed, and a light facing away (d <= 0) adds
        // nothing.
        if (light->lightType != 0)
            continue;

        const float* dv = light->directionVector;
        const float d = n[0] * dv[0] + n[1] * dv[1] + n[2] * dv[2];

        if (d > 0.0f)
        {
            const float* f = light->colourFactors;
            accR += r * f[1] * d;
            accG += g * f[2] * d;
            accB += b * f[3] * d;
            accA += a * f[0] * d;
        }
    }

    // Alpha is the pixel's own alpha plus the ambient and lit terms, while the colours take only
    // the sums; negative sums become 0 before the byte conversion.
    pixel.a = SxPixel::clampToByte (std::max (0.0f, accA + a) * 255.0f);
    pixel.r = SxPixel::clampToByte (std::max (0.0f, accR) * 255.0f);
    pixel.g = SxPixel::clampToByte (std::max (0.0f, accG) * 255.0f);
    pixel.b = SxPixel::clampToByte (std::max (0.0f, accB) * 255.0f);
}

//==============================================================================
void SxMaterial::prepare (const SxHeightField* field, bool fine) noexcept
{
    fineTexture = fine;
    // With the default softness 1: e = 2.5, exponent 6.25 and factor 1.5, the same as the member
    // defaults. Softness 0 gives exponent 81 and factor 3.
    const float e = 10.0f * (1.0f - (highlightSoftness * 0.65f + 0.2f) + 0.1f);
    specularExponent = e * e;
    specularFactor = (1.0f - highlightSoftness * 0.75f) * 2.0f + 1.0f;
    heightField = field;
    renderScale = field != nullptr ? (float) std::max (field->width, field->height) / 1024.0f : 1.0f;
}
