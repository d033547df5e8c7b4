/*
 * Saves strokes as key/value sets wrapped in an XML value, and restores them from that form. Point
 * lists and diameter lists are packed as little-endian 32-bit words and stored as base64 text.
 * SxStroke's writeKeys and readKeys hold the shared keys, which SxHandTintStroke reuses before
 * adding its colours, hue variance and diameters. Each restore fills a fresh object and assigns it
 * only after the outer value parses. Point lists are read as legacy XML first, then as a tagged
 * block (24 bytes a point) or an untagged block (8 bytes a point), with counts bounded by the data
 * present.
 */
#include "SxStroke.h"

#include "core/storage/SxBase64.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"

#include <cmath>
#include <cstring>

namespace
{
    // First word of a block in the 24-byte-per-point layout; any other first word makes the reader
    // treat that word as the count of an untagged 8-byte layout.
    constexpr int32_t taggedBlockFormat = 258;

    // Copies the bytes instead of converting the value, so a float's exact bit pattern survives
    // the stored block and bitsToFloat gives it back unchanged.
    uint32_t floatBits (float v) noexcept
    {
        uint32_t bits;
        std::memcpy (&bits, &v, 4);
        return bits;
    }

    float bitsToFloat (uint32_t bits) noexcept
    {
        float v;
        std::memcpy (&v, &bits, 4);
        return v;
    }

    // Builds the word from bytes in little-endian order whatever the host order, to match
    // appendWord; bytes 02 01 00 00 give 258.
    uint32_t readWord (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    void appendWord (juce::MemoryOutputStream& out, uint32_t w)
    {
        out.writeInt ((int) w);   // the framework writes little-endian
    }

    // Keeps only the low 8 bits, so a stored 300 reads back as 44 rather than being clamped to
    // 255.
    uint8_t lowByte (int v) noexcept    { return (uint8_t) (v & 0xff); }

    // Each channel falls back on its own, so a set with only the red key still gets the fallback
    // in green, blue and alpha.
    SxPixel readColour (const juce::PropertySet& set, const juce::String& prefix, int fallback)
    {
        SxPixel c;
        c.r = lowByte (set.getIntValue (prefix + ".red", fallback));
        c.g = lowByte (set.getIntValue (prefix + ".green", fallback));
        c.b = lowByte (set.getIntValue (prefix + ".blue", fallback));
        c.a = lowByte (set.getIntValue (prefix + ".alpha", fallback));
        return c;
    }

    void writeColour (juce::PropertySet& set, const juce::String& prefix, SxPixel c)
    {
        set.setValue (prefix + ".red", (int) c.r);
        set.setValue (prefix + ".green", (int) c.g);
        set.setValue (prefix + ".blue", (int) c.b);
        set.setValue (prefix + ".alpha", (int) c.a);
    }

    /** A float key; text that is not a finite number reads as the fallback. */
    float readFloat (const juce::PropertySet& set, const char* key, float fallback)
    {
        const auto v = (float) set.getDoubleValue (key, (double) fallback);
        return std::isfinite (v) ? v : fallback;
    }

    /** The legacy XML form; false when the text is not XML. */
    bool readLegacyPointList (std::vector<SxPoint>& points, const juce::String& text)
    {
        auto xml = SxXmlText::parse (text);

        if (xml == nullptr)
            return false;

        SxPropertySet inner;
        inner.restoreFromXml (*xml);

        // Every point costs at least one stored pair, so a count beyond the pairs present
        // is a damaged file, not points at the origin.
        const int stored = inner.getAllProperties().size();
        const int count = juce::jmin (inner.getIntValue ("Count", 0), stored);

        for (int i = 0; i < count; ++i)
        {
            SxPoint p;
            p.x = (float) inner.getDoubleValue (juce::String::formatted ("Item=%dValueX", i), 0.0);
            p.y = (float) inner.getDoubleValue (juce::String::formatted ("Item=%dValueY", i), 0.0);
            points.push_back (p);
        }

        return true;
    }
}

// Only NaN takes the fallback; infinities are clamped like any other value, so -inf gives 0 and
// +inf gives sxMaxBrushDiameter.
float clampStrokeDiameter (float diameter, float fallback) noexcept
{
    if (std::isnan (diameter))
        return fallback;

    return juce::jlimit (0.0f, sxMaxBrushDiameter, diameter);
}

//==============================================================================
SxStroke::SxStroke (const std::vector<SxPoint>& points, SxPixel colour, float opacity)
    : mLine (points), mColor (colour), mOpacity (opacity)
{
}

// Points rescale with mode 1, but the diameter follows the width ratio alone; going from width
// 1000 to 500 turns a diameter of 40 into 20.
void SxStroke::rescale (SxPoint newSize, SxPoint oldSize)
{
    scaleStrokePoints (mLine, newSize, oldSize, 1);
    mDiameter = newSize.x / oldSize.x * mDiameter;
}

void SxStroke::writeKeys (juce::PropertySet& inner) const
{
    writePointList (mLine, inner, "mLine");
    writeColour (inner, "mColor", mColor);
    inner.setValue ("mOpacity", (double) mOpacity);
    inner.setValue ("mDiameter", (double) mDiameter);
    inner.setValue ("mSoftness", (double) mSoftness);
    inner.setValue ("strokeStyle", (int) strokeStyle);
}

// Missing keys give opaque white (every channel 255), opacity 1, diameter 50, softness 1 and style
// 0.
void SxStroke::readKeys (const juce::PropertySet& inner)
{
    mLine.clear();
    readPointList (mLine, inner, "mLine");
    mColor = readColour (inner, "mColor", 255);
    mOpacity = readFloat (inner, "mOpacity", 1.0f);
    mDiameter = clampStrokeDiameter (readFloat (inner, "mDiameter", 50.0f), 50.0f);
    mSoftness = readFloat (inner, "mSoftness", 1.0f);
    strokeStyle = inner.getIntValue ("strokeStyle", 0);
}

void SxStroke::saveToPropertySet (juce::PropertySet& set, const juce::String& key) const
{
    SxPropertySet inner;
    writeKeys (inner);
    inner.saveAsXmlValue (set, key);
}

void SxStroke::restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key)
{
    SxPropertySet inner;

    // A missing or unreadable key returns before anything is assigned, so the stroke keeps its
    // current values.
    if (! inner.restoreFromXmlValue (set, key))
        return;

    SxStroke restored;
    restored.readKeys (inner);
    // Calls the base assignment explicitly, so when this is a derived stroke only the SxStroke
    // members are replaced.
    SxStroke::operator= (restored);
}

//==============================================================================
void SxHandTintStroke::rescale (SxPoint newSize, SxPoint oldSize)
{
    SxStroke::rescale (newSize, oldSize);

    for (auto& d : brushDiameterList)
        d *= newSize.x / oldSize.x;
}

void SxHandTintStroke::saveToPropertySet (juce::PropertySet& set, const juce::String& key) const
{
    SxPropertySet inner;
    writeKeys (inner);
    // The count is written before the colours so that the reader knows how many numbered colour
    // prefixes to look up.
    inner.setValue ("count", (int) colorMaskColors.size());

    for (size_t i = 0; i < colorMaskColors.size(); ++i)
        writeColour (inner, "colorMaskColor" + juce::String ((int) i), colorMaskColors[i]);

    inner.setValue ("hueVariance", (double) hueVariance);
    inner.setValue ("brushDiameterList", writeDiameterBlock (brushDiameterList));
    inner.saveAsXmlValue (set, key);
}

void SxHandTintStroke::restoreFromPropertySet (const juce::PropertySet& set, const juce::String& key)
{
    SxPropertySet inner;

    if (! inner.restoreFromXmlValue (set, key))
        return;

    SxHandTintStroke restored;
    restored.readKeys (inner);

    // Four keys per colour: a count beyond the pairs the set holds is damage.
    const int stored = inner.getAllProperties().size();
    // With 10 stored keys, a claimed count of 50 is cut to 10 / 4 = 2 colours.
    const int count = juce::jmin (inner.getIntValue ("count", 0), stored / 4);

    for (int i = 0; i < count; ++i)
        restored.colorMaskColors.push_back (readColour (inner, "colorMaskColor" + juce::String (i), 0));

    restored.hueVariance = readFloat (inner, "hueVariance", 0.0f);

    const auto diameters = inner.getValue ("brushDiameterList");

    // A missing or undecodable list falls back to one diameter per line point, each equal to the
    // stroke's own diameter.
    if (diameters.isEmpty() || ! readDiameterBlock (restored.brushDiameterList, diameters))
        restored.brushDiameterList.assign (restored.mLine.size(), restored.mDiameter);

    *this = restored;
}

//==============================================================================
void scaleStrokePoints (std::vector<SxPoint>& points, SxPoint newSize, SxPoint oldSize, int mode)
{
    for (auto& p : points)
        p.rescale (newSize, oldSize, mode);
}

void writePointList (const std::vector<SxPoint>& points, juce::PropertySet& set, const juce::String& key)
{
    // Reserves the 8-byte header plus six 4-byte words per point, which is exactly what the loop
    // below writes.
    juce::MemoryOutputStream out (8 + points.size() * 24);
    appendWord (out, (uint32_t) taggedBlockFormat);
    appendWord (out, (uint32_t) points.size());

    for (auto& p : points)
    {
        appendWord (out, floatBits (p.x));
        appendWord (out, floatBits (p.y));
        appendWord (out, floatBits (p.aux1));
        appendWord (out, floatBits (p.aux2));
        // The 64-bit aux3 is split into its low word then its high word; readPointBlock joins them
        // in the same order.
        appendWord (out, (uint32_t) ((uint64_t) p.aux3 & 0xffffffffu));
        appendWord (out, (uint32_t) ((uint64_t) p.aux3 >> 32));
    }

    set.setValue (key, SxBase64::encode (out.getData(), out.getDataSize()));
}

void readPointBlock (std::vector<SxPoint>& points, const void* data, size_t size)
{
    points.clear();
    const auto* bytes = static_cast<const uint8_t*> (data);

    if (size < 4)
        return;

    // The tag counts only when both header words fit. A 6-byte block starting with 258 is read as
    // untagged with count 258, and the bound below then cuts it to zero points.
    const bool tagged = (int32_t) readWord (bytes) == taggedBlockFormat && size >= 8;
    const size_t header = tagged ? 8 : 4;
    const size_t pointBytes = tagged ? 24 : 8;
    // The count is the word just before the points: the first word when untagged, the second when
    // tagged. Going through int32_t makes large stored values negative, and those return an empty
    // list.
    const int64_t claimed = (int32_t) readWord (bytes + header - 4);

    if (claimed <= 0)
        return;

    // Bounded by the bytes present, in 64-bit arithmetic, before anything is reserved.
    const int64_t present = (int64_t) ((size - header) / pointBytes);
    // A tagged block of 60 bytes that claims 100 points yields (60 - 8) / 24 = 2 points, and its 4
    // trailing bytes are ignored.
    const int64_t count = juce::jmin (claimed, present);
    points.reserve ((size_t) count);

    for (int64_t i = 0; i < count; ++i)
    {
        const uint8_t* p = bytes + header + (size_t) i * pointBytes;
        SxPoint point;
        point.x = bitsToFloat (readWord (p));
        point.y = bitsToFloat (readWord (p + 4));

        // Untagged points keep whatever aux values a default SxPoint has.
        if (tagged)
        {
            point.aux1 = bitsToFloat (readWord (p + 8));
            point.aux2 = bitsToFloat (readWord (p + 12));
            point.aux3 = (int64_t) ((uint64_t) readWord (p + 16) | ((uint64_t) readWord (p + 20) << 32));
        }

        points.push_back (point);
    }
}

void readPointList (std::vector<SxPoint>& points, const juce::PropertySet& set, const juce::String& key)
{
    points.clear();
    const auto text = set.getValue (key);

    if (text.isEmpty())
        return;

    std::vector<SxPoint> read;

    // Legacy XML is tried first, and only text that does not parse as XML is decoded as base64. A
    // decode failure leaves the list empty, since it was cleared above.
    if (! readLegacyPointList (read, text))
    {
        juce::MemoryBlock block;

        if (! SxBase64::decode (text, block))
            return;

        readPointBlock (read, block.getData(), block.getSize());
    }

    // The result is built in a separate list and swapped in only once reading has finished.
    points.swap (read);
}

juce::String writeDiameterBlock (const std::vector<float>& diameters)
{
    juce::MemoryOutputStream out (4 + diameters.size() * 4);
    // Diameter blocks have no tag word; the first word is the count.
    appendWord (out, (uint32_t) diameters.size());

    for (auto d : diameters)
        appendWord (out, floatBits (d));

    return SxBase64::encode (out.getData(), out.getDataSize());
}

bool readDiameterBlock (std::vector<float>& diameters, const juce::String& text)
{
    juce::MemoryBlock block;

    if (text.isEmpty() || ! SxBase64::decode (text, block) || block.getSize() < 4)
        return false;

    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const int64_t claimed = (int32_t) readWord (bytes);
    // The count is held between 0 and the number of whole words after the header. A negative claim
    // reads no entries but still returns true, which keeps the caller's fallback from running.
    const int64_t count = juce::jlimit ((int64_t) 0, (int64_t) ((block.getSize() - 4) / 4), claimed);

    for (int64_t i = 0; i < count; ++i)
        diameters.push_back (clampStrokeDiameter (bitsToFloat (readWord (bytes + 4 + (size_t) i * 4)), 0.0f));

    return true;
}
