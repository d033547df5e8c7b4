#pragma once

#include "SxCreaseData.h"
#include "algorithms/lighting/SxShading.h"
#include "core/geometry/SxSegment.h"

#include <vector>

/**
    Paper creases as relief: every line segment with its SxCreaseData adds a profile to a
    float height field (a soft ridge for types 0 and 1, a one-sided step for type 2, a
    two-sided ramp for type 9), bent by value noise and an optional paper texture, which a
    lighting pass then shades into creased paper. Folds (type 3) are drawn by SxPaperFold.

    Segments and creases pair up by index; only the shorter list's length is drawn. The
    optional second field (same size as the main one, else ignored) receives a companion
    term. Lengths that scale with the picture use the render scale max (width, height) / 1024.
    A texture of any size is sampled bilinearly at (x x tw / fw, y x th / fh).

    The renderer splits the rows into bands over PaperCreaseThread workers (the lighting
    passes' split); each band writes only its own rows from copies of the lists, so the
    field is the same bytes for any thread count.
*/

/** Fills the crease's derived values from the segment's end points (length, its inverse,
    the normal, sign +1 when mWayup is not 0 else -1) and sets the noise up: seed
    mSeed x 33 + seed, frequency mFrequency / 25 x 0.5, seven octaves. */
void updateCreaseDerived (SxCreaseData& crease, const SxSegment& segment, int seed);

/** Renders every crease of type 0, 1, 2 or 9 into the field (and the second field),
    over all threads allowed. `extra` has no effect. */
void renderPaperCreases (SxHeightField& field, SxHeightField* second, std::vector<SxSegment> segments,
                         std::vector<SxCreaseData> creases, const SxImageAlphaByte* texture, int extra = 0);

/** The work of one band: the same as renderPaperCreases, writing only the rows and
    columns of the band (inclusive). */
void renderCreaseBand (SxHeightField& field, SxHeightField* second, std::vector<SxSegment> segments,
                       std::vector<SxCreaseData> creases, const SxImageAlphaByte* texture, int extra,
                       const SxRect& band);

/** Adds one ridge over the whole field with the crease's own depth (amplitude mDepth) and
    width (radius trunc (max (w, h) x mWidth)); the segment's geometry is updated first, the
    crease's derived values and noise are used as they stand. */
void applyCreaseToHeightField (SxSegment& segment, SxHeightField& field, SxCreaseData& crease,
                               const SxImageAlphaByte* texture);

/** One worker of renderPaperCreases: its own copies of the lists and its band. */
class PaperCreaseThread  : public juce::Thread
{
public:
    PaperCreaseThread (SxHeightField& field, SxHeightField* second, const std::vector<SxSegment>& segments,
                       const std::vector<SxCreaseData>& creases, const SxImageAlphaByte* texture, int extra,
                       const SxRect& band);
    ~PaperCreaseThread() override;

    void run() override;

private:
    SxHeightField& field;
    SxHeightField* second;
    std::vector<SxSegment> segments;
    std::vector<SxCreaseData> creases;
    const SxImageAlphaByte* texture;
    int extra;
    SxRect band;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaperCreaseThread)
};
