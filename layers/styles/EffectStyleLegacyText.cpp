#include "EffectStyle.h"

#include <cmath>
#include <limits>

/*
    The older preset form, one value per line, in which every factory preset is
    written. Positions count from 0; n is the number of lines.

      0..5    strength, paperStrength, textureStrength, imageFadeOut, outlineStrength, imageFade
      6       overlay name (".jpg"/".png" dropped)
      7..10   ageColor red, green, blue, alpha
      11..14  read and discarded
      15..18  paperColor, only when n > 15; b = 19 then, else b = 15

    Antique:   b mergeStyle, b+1..b+4 paperAgeColor, b+5 paperAge, b+6 border, b+7 contrast
    Faded:     b..b+3 paperAgeColor, b+4 paperAge, b+5 border, b+6 contrast
    Patinelle: 19 mergeStyle only when n >= 20 (else 0); then the border and contrast

    Antique and Faded keep their border and contrast when the text has no such line, so
    users' old 25-line texts keep the border set before; Patinelle always clears the
    border first.
*/
namespace
{
    struct LegacyLines
    {
        const juce::StringArray& lines;

        int count() const noexcept                      { return lines.size(); }

        /** The framework's string array answers an empty text beyond its end. */
        const juce::String& text (int i) const          { return lines.getReference (i); }

        /** A value that is not finite reads as 0, and every value is limited to 0..1,
            the range of the sliders, as when settings are loaded. */
        float unitFloat (int i) const
        {
            const double v = i < count() ? text (i).getDoubleValue() : 0.0;
            return std::isfinite (v) ? (float) juce::jlimit (0.0, 1.0, v) : 0.0f;
        }

        /** A whole number as old files wrote it: an optional sign ('+' too, which the
            framework's conversion reads as 0) and digits, saturating at the 32-bit
            limits rather than wrapping. */
        int integer (int i) const
        {
            if (i >= count())
                return 0;

            auto t = text (i).trimStart();
            const bool negative = t.startsWithChar ('-');

            if (negative || t.startsWithChar ('+'))
                t = t.substring (1);

            juce::int64 v = 0;

            for (auto p = t.getCharPointer(); p.isDigit(); ++p)
                v = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, v * 10 + (int) (*p - '0'));

            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                       (juce::int64) std::numeric_limits<int>::max(), negative ? -v : v);
        }

        /** Four lines from i on: red, green, blue, alpha, each keeping its low eight bits. */
        uint32_t colour (int i) const
        {
            return sxPackColour ((uint8_t) (integer (i + 3) & 0xff), (uint8_t) (integer (i) & 0xff),
                                 (uint8_t) (integer (i + 1) & 0xff), (uint8_t) (integer (i + 2) & 0xff));
        }

        juce::String name (int i) const
        {
            return i < count() ? EffectStyle::dropImageExtension (text (i)) : juce::String();
        }
    };
}

void EffectStyle::loadLegacySettings (const juce::StringArray& lineList)
{
    const LegacyLines lines { lineList };
    const int n = lines.count();

    dropContentImages();

    strength = lines.unitFloat (0);
    paperStrength = lines.unitFloat (1);
    textureStrength = lines.unitFloat (2);
    imageFadeOut = lines.unitFloat (3);
    outlineStrength = lines.unitFloat (4);
    imageFade = lines.unitFloat (5);
    backGroundFileName = lines.name (6);
    ageColor = lines.colour (7);

    int borderLine = 0;

    if (kind == EffectStyleKind::patinelle)
    {
        int b = 15;
        mergeStyle = 0;

        if (n >= 16)
        {
            paperColor = lines.colour (15);
            b = 19;

            if (n >= 20)
            {
                mergeStyle = lines.integer (19);
                b = 20;
            }
        }

        borderFileName = {};
        borderLine = b;
    }
    else
    {
        int b = 15;

        if (n >= 16)
        {
            paperColor = lines.colour (15);
            b = 19;
        }

        if (kind == EffectStyleKind::antique)
            mergeStyle = lines.integer (b++);

        paperAgeColor = lines.colour (b);
        paperAge = lines.unitFloat (b + 4);
        borderLine = b + 5;
    }

    if (borderLine < n)
    {
        borderFileName = lines.name (borderLine);

        if (borderLine + 1 < n)
            contrast = lines.unitFloat (borderLine + 1);
    }

    if (kind != EffectStyleKind::patinelle || ! tabComponents.empty())
        updateControls();

    Layer::loadLegacySettings (lineList);
}
