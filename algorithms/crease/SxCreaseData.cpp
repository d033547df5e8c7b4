/*
 * Saves and restores a crease's eight settings as one XML value, built in an SxPropertySet, under
 * a key of a juce::PropertySet; both directions use the same names. The noise generator and the
 * derived values are not stored, so updateCreaseDerived must run again after a restore.
 */
#include "SxCreaseData.h"

#include "core/storage/SxPropertySet.h"

SxCreaseData::SxCreaseData() = default;

void SxCreaseData::saveToPropertySet (juce::PropertySet& target, const juce::String& key) const
{
    SxPropertySet set;
    set.setIntValue ("mCreaseType", mCreaseType);
    set.setFloatValue ("mDepth", mDepth);
    set.setFloatValue ("mWidth", mWidth);
    set.setIntValue ("mWayup", mWayup);
    set.setFloatValue ("mFrequency", mFrequency);
    set.setIntValue ("mSeed", mSeed);
    set.setFloatValue ("mUneven", mUneven);
    set.setFloatValue ("mBumps", mBumps);
    set.saveAsXmlValue (target, key);
}

void SxCreaseData::restoreFromPropertySet (const juce::PropertySet& source, const juce::String& key)
{
    SxPropertySet set;

    if (! set.restoreFromXmlValue (source, key))
        return;

    // A name missing from the restored set reads as 0, not as the constructor default.
    mCreaseType = set.getIntValue ("mCreaseType", 0);
    mDepth = (float) set.getDoubleValue ("mDepth", 0.0);
    mWidth = (float) set.getDoubleValue ("mWidth", 0.0);
    mWayup = set.getIntValue ("mWayup", 0);
    mFrequency = (float) set.getDoubleValue ("mFrequency", 0.0);
    mSeed = set.getIntValue ("mSeed", 0);
    mUneven = (float) set.getDoubleValue ("mUneven", 0.0);
    mBumps = (float) set.getDoubleValue ("mBumps", 0.0);
}
