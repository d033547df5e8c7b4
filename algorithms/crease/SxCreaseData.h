#pragma once

#include "core/util/SxRandom.h"

#include <juce_core/juce_core.h>

//==============================================================================
/**
    How the paper is creased along one line: the settings the user edits (type, depth,
    width, direction, unevenness) and the renderer's own (noise frequency and seed,
    bumps), followed by a noise generator and the working values that the crease
    renderer derives from the line before drawing it.

    Crease types: 0 a soft crease, 1 a sharper one, 2 a step on one side of the line,
    3 a fold (the paper turned over), 9 a ramp on both sides.

    The renderer works on copies, so copying copies everything, the noise included.
*/
class SxCreaseData
{
public:
    /** Type 1, depth 0.5, width 0.25, way up 0, frequency 50, seed 5, unevenness 0.25,
        bumps 0.65, noise seeded with 200; the working values stay 0 until derived. */
    SxCreaseData();
    SxCreaseData (const SxCreaseData&) = default;
    SxCreaseData& operator= (const SxCreaseData&) = default;
    virtual ~SxCreaseData() = default;

    /** The eight settings ("mCreaseType", "mDepth", "mWidth", "mWayup", "mFrequency",
        "mSeed", "mUneven", "mBumps") as XML under the key. */
    virtual void saveToPropertySet (juce::PropertySet& target, const juce::String& key) const;

    /** Reads them back, each 0 when missing; nothing changes when the key holds no XML. */
    virtual void restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key);

    int mCreaseType = 1;
    float mDepth = 0.5f;
    float mWidth = 0.25f;
    int mWayup = 0;             ///< 0 the crease goes down into the paper, otherwise up
    float mFrequency = 50.0f;
    int mSeed = 5;
    float mUneven = 0.25f;
    float mBumps = 0.65f;

    ValueNoise noise { 200 };

    // Derived from the line by updateCreaseDerived.
    float invLength = 0.0f;
    float length = 0.0f;
    float sign = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;

private:
    JUCE_LEAK_DETECTOR (SxCreaseData)
};
