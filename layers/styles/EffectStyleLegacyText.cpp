#include "EffectStyle.h"
#include "EffectStyleParameters.h"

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
    border first. The places are the legacy entries of the style tables
    (EffectStyleParameters.cpp).
*/
void EffectStyle::loadLegacySettings (const juce::StringArray& lineList)
{
    dropContentImages();
    loadStyleLegacyLines (kind, *this, lineList);

    if (kind != EffectStyleKind::patinelle || ! tabComponents.empty())
        updateControls();

    Layer::loadLegacySettings (lineList);
}
