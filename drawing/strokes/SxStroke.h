#pragma once

#include <juce_core/juce_core.h>
#include <vector>

#include "core/geometry/SxGeometry.h"
#include "core/images/SxImage.h"
#include "SxBrush.h"

/**
    The pen state a drawing tool records with each point travels in the point's
    spare fields: aux1 is the pen pressure (1.0 by default), which the dab stampers
    multiply into every dab placed at the point; aux2 the pen orientation; aux3 holds
    tilt x in its low 32 bits and tilt y in its high 32 bits, each the bit pattern of
    a float (both 0 by default).
*/
inline float getPointWeight (const SxPoint& p) noexcept        { return p.aux1; }
inline void setPointWeight (SxPoint& p, float weight) noexcept  { p.aux1 = weight; }

/** A diameter read from a file limited to 0..sxMaxBrushDiameter; NaN gives the fallback. */
float clampStrokeDiameter (float diameter, float fallback) noexcept;

//==============================================================================
/**
    One brush stroke: the points a brush passed through in drawing order, and the
    colour, opacity, diameter and softness it was drawn with. strokeStyle 0 paints
    (raises a mask), 1 erases (lowers it).

    Strokes are copied by value into lists by the brush addons and renderers, persist
    themselves into a property set under a key, and follow a change of document size.
*/
class SxStroke
{
public:
    /** No points, opaque white, opacity 1, diameter 10, softness 1, style 0. */
    SxStroke() = default;

    /** A copy of the points with the colour and opacity; diameter and softness keep
        the default constructor's values and the style is 0. */
    SxStroke (const std::vector<SxPoint>& points, SxPixel colour, float opacity);

    SxStroke (const SxStroke&) = default;
    SxStroke& operator= (const SxStroke&) = default;
    virtual ~SxStroke() = default;

    /** Stretches the points from oldSize to newSize and scales the diameter by the
        ratio of the widths. */
    virtual void rescale (SxPoint newSize, SxPoint oldSize);

    /** Stores the stroke's keys in a fresh set whose XML text goes under the key. */
    virtual void saveToPropertySet (juce::PropertySet& set, const juce::String& key) const;

    /** Reads the stroke back from the XML text under the key. Without XML text under
        the key nothing changes; otherwise every member is set from its key or its
        reading default (a missing "mDiameter" gives 50). The text is untrusted: it is
        read into a temporary stroke that replaces this one only when whole. */
    virtual void restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key);

    void setDiameter (float d) noexcept          { mDiameter = d; }
    float getDiameter() const noexcept           { return mDiameter; }
    void setSoftness (float s) noexcept          { mSoftness = s; }
    float getSoftness() const noexcept           { return mSoftness; }
    void setOpacity (float o) noexcept           { mOpacity = o; }
    float getOpacity() const noexcept            { return mOpacity; }
    void setColor (SxPixel c) noexcept           { mColor = c; }
    SxPixel getColor() const noexcept            { return mColor; }

    std::vector<SxPoint> mLine;                        ///< positions in the mask or image the stroke belongs to
    SxPixel mColor { 255, 255, 255, 255 };             ///< straight alpha
    float mOpacity = 1.0f;                             ///< 0..1
    float mDiameter = 10.0f;                           ///< dab diameter in pixels
    float mSoftness = 1.0f;                            ///< share of the radius that fades out
    int32_t strokeStyle = 0;                           ///< 0 paints, 1 erases

protected:
    /** Writes this class's keys into the inner set. */
    void writeKeys (juce::PropertySet& inner) const;

    /** Reads this class's keys from the inner set (the point list emptied first). */
    void readKeys (const juce::PropertySet& inner);
};

//==============================================================================
/**
    The hand-tint brush's stroke: beside the stroke itself the colour-mask colours it
    was drawn with, a hue variance and one brush diameter per point.
*/
class SxHandTintStroke : public SxStroke
{
public:
    SxHandTintStroke() = default;
    SxHandTintStroke (const SxHandTintStroke&) = default;
    SxHandTintStroke& operator= (const SxHandTintStroke&) = default;
    ~SxHandTintStroke() override = default;

    /** The stroke's rescale, and every per-point diameter scaled by the ratio of the widths. */
    void rescale (SxPoint newSize, SxPoint oldSize) override;

    void saveToPropertySet (juce::PropertySet& set, const juce::String& key) const override;

    /** As the stroke's; "count" colours are read only as far as the set holds keys for
        them, and a missing "brushDiameterList" gives one diameter per point equal to
        mDiameter. */
    void restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key) override;

    std::vector<SxPixel> colorMaskColors;
    float hueVariance = 0.0f;
    std::vector<float> brushDiameterList;
};

//==============================================================================
/** SxPoint::rescale with the two sizes and the mode applied to every point, in place. */
void scaleStrokePoints (std::vector<SxPoint>& points, SxPoint newSize, SxPoint oldSize, int mode);

/** Stores the point list under the key as the framework's base-64 text of the tagged
    block: int32 258, int32 count, then six little-endian 32-bit words per point
    (x, y, aux1, aux2 and the two halves of aux3, low first), every bit kept. */
void writePointList (const std::vector<SxPoint>& points, juce::PropertySet& set, const juce::String& key);

/** Reads the list stored under the key, which it always empties first. Three forms are
    accepted: the legacy XML form ("Count" and "Item=%dValueX" / "Item=%dValueY"), tried
    first; the tagged block; and the untagged block (int32 count, then x, y float pairs).
    Counts are untrusted: never more points are read than the stored data holds, and no
    memory is reserved for points that are not there. */
void readPointList (std::vector<SxPoint>& points, const juce::PropertySet& set, const juce::String& key);

/** The tagged and untagged block forms alone, from decoded bytes (see readPointList). */
void readPointBlock (std::vector<SxPoint>& points, const void* data, size_t size);

/** The diameter block of a hand-tint stroke: int32 count, then that many float32
    values, as base-64 text. Reading appends at most as many values as the block holds,
    each limited to the brush diameter range; false when the text is missing or not a
    block. */
juce::String writeDiameterBlock (const std::vector<float>& diameters);
bool readDiameterBlock (std::vector<float>& diameters, const juce::String& text);
