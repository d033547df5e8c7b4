#pragma once

#include "GenericAppComponentLayers.h"

class Layer;

/**
    Ostrelle's main component: the product's identity answers and its three effect
    styles in one group.
*/
class OstrelleAppComponent  : public GenericAppComponentLayers
{
public:
    OstrelleAppComponent() = default;

    juce::String getApplicationName() const override    { return "Ostrelle"; }
    juce::String getContentName() const override        { return "Ostrelle"; }
    juce::String getHashtag() const override            { return "#OSTRELLE"; }
    int getDefaultPresetsVersion() const override       { return 0x040B00; }
    juce::String getBundleIdentifier() const override   { return "com.quorvant.ostrelle"; }
    juce::String getInfoPageURL() const override        { return "https://www.quorvant.com/ostrelle.html"; }
    void registerEffects() override;
    void openInfoPage() override;
    void buildUI() override                             { GenericAppComponentLayers::buildUI(); }

    /** The notification feed. */
    virtual juce::String getNotificationURL() const     { return "https://www.quorvant.com/notify/WinOS.quorNotification"; }

    /** The effect styles, made and registered once per process: the layer-type
        registry and every stack refer to them until the process ends. */
    static const std::vector<Layer*>& getEffectStyles();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelleAppComponent)
};
