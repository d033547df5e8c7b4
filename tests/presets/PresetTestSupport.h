#pragma once

#include <gtest/gtest.h>

#include "presets/PresetBrowserHost.h"
#include "presets/PresetManager.h"
#include "presets/PresetImageList.h"
#include "toolkit/base/SxScroller.h"
#include "layers/Layer.h"
#include "toolkit/OverlayTestSupport.h"
#include "common/ScopedHome.h"

/** A style that only answers its names. */
class NamedStyle  : public Layer
{
public:
    NamedStyle (juce::String effect, juce::String folder) : effectName (effect), folderName (folder) {}

    juce::String getEffectName() const override         { return effectName; }
    juce::String getPresetFolderName() const override    { return folderName; }

    juce::String effectName, folderName;
};

/** The main component's side of the browser: a settings file in the test's home, a
    photograph that is or is not loaded, one group of styles. */
struct FakePresetHost  : PresetBrowserHost
{
    explicit FakePresetHost (const juce::File& settingsFile)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Ostrelle";
        options.filenameSuffix = "plist";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 3000;
        settings = std::make_unique<juce::PropertiesFile> (settingsFile, options);
        PresetBrowserHost::setInstance (this);
    }

    ~FakePresetHost() override      { PresetBrowserHost::setInstance (nullptr); }

    juce::PropertiesFile* getPresetSettings() override      { return settings.get(); }
    bool hasSourceImage() override                          { return sourceImage; }
    bool hasDocumentImage() override                        { return sourceImage; }
    std::vector<Layer*> getCurrentGroupEffects() override
    {
        std::vector<Layer*> result;
        for (auto& s : styles) result.push_back (s.get());
        return result;
    }
    Layer* getEffectLayer() override                        { return effectLayer; }
    void showSavePresetDialog() override                    { ++saveDialogs; }

    /** The value on disk, read afresh from the file. */
    juce::String storedValue (const juce::String& key)
    {
        auto xml = juce::parseXML (settings->getFile());
        if (xml == nullptr) return "<no file>";
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
        return "<missing>";
    }

    std::unique_ptr<juce::PropertiesFile> settings;
    bool sourceImage = true;
    std::vector<std::unique_ptr<NamedStyle>> styles;
    Layer* effectLayer = nullptr;
    int saveDialogs = 0;
};

/** Records what the browser and the list report. */
struct RecordingBrowserHost  : PresetManagerCallback, PresetImageListCallback
{
    void presetChosen (const juce::File& f) override            { chosen.add (f); }
    void presetsChanged (const juce::File& f) override          { changed.add (f); }
    void effectChosen (int index) override                      { effects.add (index); }
    void randomizeEffect() override                             { ++randomised; }
    std::vector<juce::String> getEffectGroupNames() override    { return groups; }
    void selectEffectGroup (int g, int e, bool flag) override   { groupChoices.add (g); juce::ignoreUnused (e, flag); }

    void presetImageClicked (const juce::File& f) override      { clicked.add (f); }
    void presetImageListChanged (const juce::File& f) override  { deleted.add (f); }

    juce::Array<juce::File> chosen, changed, clicked, deleted;
    juce::Array<int> effects, groupChoices;
    std::vector<juce::String> groups;
    int randomised = 0;
};

/** Waits until the browser has nothing left to do: no slide, no scroll of its rows, no
    timer of its own (slide ends, pending tab or group report). A report that has not
    come by then never comes. */
inline bool waitUntilIdle (PresetManager& browser)
{
    const bool idle = pumpMessagesUntil ([&browser]
    {
        for (int id : { (int) PresetManager::closedTimerId, (int) PresetManager::openedTimerId,
                        (int) PresetManager::tabTimerId, (int) PresetManager::groupTimerId })
            if (browser.isTimerRunning (id))
                return false;

        for (auto* scroller : { browser.getTabScroller(), browser.getGroupScroller() })
            if (scroller != nullptr && scroller->isTimerRunning (SxScroller::easedScrollTimerId))
                return false;

        return ! browser.isSliding();
    });

    return pumpPostedMessages() && idle;
}

/** Waits until a preset strip's fades and its pending rebuild are over. */
inline bool waitUntilIdle (PresetImageList& list)
{
    const bool idle = pumpMessagesUntil ([&list]
    {
        return ! list.isFading() && ! list.isTimerRunning (PresetImageList::favouritesTimerId);
    });

    return pumpPostedMessages() && idle;
}

/** A small JPEG of one colour. */
inline juce::MemoryBlock makeJpeg (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A "VER3" container: tag, offset, length, a few settings bytes, then the JPEG. */
inline juce::MemoryBlock makeVer3 (const juce::MemoryBlock& jpeg, juce::int64 offsetOverride = -1)
{
    const juce::String body ("settings");
    const juce::uint32 offset = offsetOverride >= 0 ? (juce::uint32) offsetOverride
                                                    : (juce::uint32) (12 + body.getNumBytesAsUTF8());
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0x33524556);
    out.writeInt ((int) offset);
    out.writeInt ((int) jpeg.getSize());
    out.write (body.toRawUTF8(), body.getNumBytesAsUTF8());
    out.write (jpeg.getData(), jpeg.getSize());
    return out.getMemoryBlock();
}

/** Registers plain pictures for every interface image the browser uses, at their
    artwork sizes. */
inline void registerBrowserImages()
{
    for (auto name : { "butn-style-bar-l_mac", "butn-style-bar-l-active_mac", "butn-style-bar_mac",
                       "butn-style-bar-active_mac", "butn-style-bar-l_mac_multi", "butn-style-bar-l-active_mac_multi",
                       "butn-style-bar_mac_multi", "butn-style-bar-active_mac_multi" })
        registerTestImage (name, 214, 56);

    for (auto name : { "tab-app-name-l", "tab-app-name-r", "tab-app-name-l-active", "tab-app-name-r-active" })
        registerTestImage (name, 178, 60);

    for (auto name : { "butn_close", "butn_favorite", "butn_favorite_active" })
        registerTestImage (name, 46, 46, juce::Colours::white);

    registerTestImage ("butn-style-bar-stretch_mac", 4, 56);
    registerTestImage ("shadow-preset", 110, 110, juce::Colours::black.withAlpha (0.3f));
}
