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

    /** The product's answers, which the overrides below read. */
    static const SxProductAnswers& product() noexcept   { return getOstrelleProductAnswers(); }
    const SxProductAnswers& getProductAnswers() const override  { return product(); }

    juce::String getApplicationName() const override    { return product().applicationName; }
    juce::String getContentName() const override        { return product().contentName; }
    juce::String getHashtag() const override            { return product().hashtag; }
    int getDefaultPresetsVersion() const override       { return product().defaultPresetsVersion; }
    juce::String getBundleIdentifier() const override   { return product().bundleIdentifier; }
    juce::String getInfoPageURL() const override        { return product().infoPageURL; }
    void registerEffects() override;
    void openInfoPage() override;
    void buildUI() override                             { GenericAppComponentLayers::buildUI(); }

    /** The notification feed. */
    virtual juce::String getNotificationURL() const     { return product().notificationURL; }

    /** The effect styles, made and registered once per process (getOstrelleEffectStyles). */
    static const std::vector<Layer*>& getEffectStyles();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelleAppComponent)
};
