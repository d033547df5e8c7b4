#pragma once

#include <juce_graphics/juce_graphics.h>

//==============================================================================
/**
    The fixed answers a product gives the framework: names, versions, addresses and
    the document limits. The main component's answering operations read them, and so
    do the headless paths (the document session, the batch render), which have no
    component to ask.

    Version numbers hold major, minor and patch in three bytes (0x024F00 is 2.79.0)
    and compare as integers; -1 means none.
*/
struct SxProductAnswers
{
    const char* applicationName;
    const char* contentName;            ///< the content archive is this name with ".bin"
    const char* hashtag;
    const char* bundleIdentifier;
    const char* infoPageURL;
    const char* notificationURL;
    const char* companyName;
    const char* projectExtension;
    int defaultPresetsVersion;
    int clearDataVersion;
    int runningVersion;
    int maximumLayerCount;
    int maximumImageSize;
    juce::Rectangle<int> previewBounds;             ///< inclusive edges: the working image fits 1301 x 1301
    juce::Rectangle<float> maximumDocumentBounds;
    bool usesBoxResample;
    bool sharpensWorkingImage;
    bool rerendersPreviewAfterFullSizeRender;
};

/** The framework's own answers, for a component that overrides none. */
inline const SxProductAnswers& getFrameworkProductAnswers() noexcept
{
    static const SxProductAnswers answers {
        "Lumivane", "Lumivane", "", "com.quorvant.lumivane", "", "", "Quorvant", "vzp",
        -1, -1, 0x024F00, 10, 4096,
        { 0, 0, 1300, 1300 }, { 0.0f, 0.0f, 3199.0f, 3199.0f },
        false, false, true };
    return answers;
}

/** Ostrelle's answers. */
inline const SxProductAnswers& getOstrelleProductAnswers() noexcept
{
    static const SxProductAnswers answers {
        "Ostrelle", "Ostrelle", "#OSTRELLE", "com.quorvant.ostrelle", "https://www.quorvant.com/ostrelle.html",
        "https://www.quorvant.com/notify/WinOS.quorNotification", "Quorvant", "vzp",
        0x040B00, -1, 0x024F00, 10, 4096,
        { 0, 0, 1300, 1300 }, { 0.0f, 0.0f, 3199.0f, 3199.0f },
        false, false, true };
    return answers;
}
