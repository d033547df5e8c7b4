/*
 * Tests one layer on its own: reuse of its cached output, settings keys and defaults, behaviour
 * with no panel controls registered, copySettingsFrom, addon lifetime, and the preset folder
 * helpers. FakeLayer counts its renders, so the counts show when a cached output was reused.
 * ScopedHome supplies a config folder for the preset files.
 */
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "layers/LayerControls.h"

TEST (Layer, CachedOutputFollowsTheInputSize)
{
    FakeLayer layer;
    auto small = SxRetained<SxImageRgbaBytes>::adopt (makeImage (4, 4));
    auto large = SxRetained<SxImageRgbaBytes>::adopt (makeImage (6, 5));

    RenderParams p;
    p.inputImage = small.get();
    auto* first = layer.getRenderedImage (p);
    // Same input size: the cached output comes back and render does not run again.
    EXPECT_EQ (layer.getRenderedImage (p), first);
    EXPECT_EQ (layer.renders, 1);
    EXPECT_FALSE (layer.needsRender());

    p.inputImage = large.get();
    // A 6 x 5 input no longer matches the 4 x 4 output, so the layer renders again at the new
    // size.
    auto* second = layer.getRenderedImage (p);
    EXPECT_EQ (layer.renders, 2);
    EXPECT_EQ (second->width, 6);
    EXPECT_EQ (second->height, 5);

    // Dropping the images makes the next call render again.
    layer.sourceImageChanged (nullptr, true);
    EXPECT_EQ (layer.outputImage.get(), nullptr);
    layer.getRenderedImage (p);
    EXPECT_EQ (layer.renders, 3);
}

TEST (Layer, SettingsKeysAndDefaults)
{
    FakeLayer layer;
    layer.name = "Warm";
    layer.opacity = 0.5f;
    layer.visible = false;

    SxPropertySet saved;
    // Settings are stored under layerName, layerOpacity and visible, next to FakeLayer's own
    // fakeValue.
    layer.saveSettings (saved, false);
    EXPECT_EQ (saved.getValue ("layerName"), "Warm");
    EXPECT_DOUBLE_EQ (saved.getDoubleValue ("layerOpacity", 0), 0.5);
    EXPECT_FALSE (saved.getBoolValue ("visible", true));

    // An empty set gives an unnamed, opaque, visible layer that needs a render.
    layer.renderNeeded = false;
    layer.loadSettings (SxPropertySet(), false);
    EXPECT_EQ (layer.name, "");
    EXPECT_FLOAT_EQ (layer.opacity, 1.0f);
    EXPECT_TRUE (layer.visible);
    EXPECT_TRUE (layer.needsRender());
    // With no name the display name falls back to "Layer".
    EXPECT_EQ (layer.getDisplayName(), "Layer");

    SxPropertySet hidden;
    // A stored "0" reads back as not visible.
    hidden.setStringValue ("visible", "0");
    hidden.setStringValue ("layerName", "Named");
    layer.loadSettings (hidden, false);
    EXPECT_FALSE (layer.isVisible());
    EXPECT_EQ (layer.getDisplayName(), "Named");
}

TEST (Layer, WithoutPanelControlsALayerMakesNoPages)
{
    // The render paths (batch, tools, thumbnails) register no panel controls.
    ASSERT_EQ (LayerControls::getInstance(), nullptr);
    FakeLayer layer;
    // With no LayerControls instance, createControls builds no tab components, and update and
    // delete stay callable with none.
    layer.createControls();
    EXPECT_TRUE (layer.tabComponents.empty());
    layer.updateControls();
    layer.deleteControls();
    EXPECT_EQ (layer.getSelectedTabIndex(), 0);
}

TEST (Layer, CopySettingsFromTakesSubLayersAndHost)
{
    ScopedPrototypes kept;
    LayerManager manager;
    LayerCallback host;

    FakeLayer source;
    source.value = 5;
    source.name = "Source";
    source.includeInLayerPreset = false;
    source.layerManager = &manager;
    source.layerCallback = &host;
    auto* sub = new FakeAntique();
    sub->value = 9;
    source.addSubLayer (sub);
    source.addSubLayer (new FakeLayer());     // not registered: skipped

    FakeLayer copy;
    copy.selected = true;
    copy.addSubLayer (new FakeLayer());
    // copySettingsFrom takes over value, name, includeInLayerPreset and both host pointers, and
    // clears selected on the copy. Sub-layers are rebuilt through the registry that
    // ScopedPrototypes fills. The Antique one therefore arrives as a new object with its value and
    // the copy as parent, second of two.
    copy.copySettingsFrom (source);

    EXPECT_EQ (copy.value, 5);
    EXPECT_EQ (copy.name, "Source");
    EXPECT_FALSE (copy.selected);
    EXPECT_FALSE (copy.includeInLayerPreset);
    EXPECT_EQ (copy.layerManager, &manager);
    EXPECT_EQ (copy.layerCallback, &host);
    ASSERT_EQ (copy.subLayers.size(), 2u);
    auto* copiedSub = dynamic_cast<FakeAntique*> (copy.subLayers[1]);
    ASSERT_NE (copiedSub, nullptr);
    EXPECT_NE (copiedSub, sub);
    EXPECT_EQ (copiedSub->value, 9);
    EXPECT_EQ (copiedSub->parentLayer, &copy);
}

TEST (Layer, AddonsAreDeletedWithTheLayer)
{
    // Static so the local Addon type can count live instances, since a local class cannot capture
    // locals.
    static int alive = 0;

    struct Addon : AddonCallback
    {
        explicit Addon (Layer& l) : AddonCallback (l) { ++alive; }
        ~Addon() override { --alive; }
        void controlChanged (juce::Component*) override { ++changes; }
        void createControls (Layer*) override {}
        void loadSettings (const SxPropertySet&, const bool&) override {}
        void saveSettings (SxPropertySet& s, const bool&) override { s.setIntValue ("addonKey", 1); }
        void sourceImageChanged (SxImageRgbaBytes*, bool) override {}
        void deleteControls() override {}
        void beginFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
        void endFullSizeRender (SxImageRgbaBytes*, SxImageRgbaBytes*) override {}
        int changes = 0;
    };

    {
        auto* layer = new FakeLayer();
        // Each Addon joins the layer's addons list when constructed, as the size of 3 shows.
        auto* first = new Addon (*layer);
        new Addon (*layer);
        new Addon (*layer);
        EXPECT_EQ (layer->addons.size(), 3u);

        // The layer passes controlChanged and saveSettings on to its addons.
        layer->controlChanged (nullptr);
        EXPECT_EQ (first->changes, 1);
        SxPropertySet set;
        layer->saveSettings (set, false);
        EXPECT_EQ (set.getIntValue ("addonKey", 0), 1);

        // Deleting an addon removes it from the list. Deleting the layer then takes the other two,
        // bringing alive back to 0.
        delete first;
        EXPECT_EQ (layer->addons.size(), 2u);
        delete layer;
    }

    EXPECT_EQ (alive, 0);
}

TEST (Layer, PresetFolderFiles)
{
    ScopedHome home;
    FakeLayer layer;     // effect name "Layer": folder "Layer"
    // The folder sits under the config folder's effect preset directory and is named after the
    // effect.
    const auto folder = home.config().getChildFile ("Ostrelle/EffectPresets/Layer");
    EXPECT_EQ (layer.getPresetFolder().getFullPathName(), folder.getFullPathName());
    EXPECT_FALSE (layer.hasUserPresets());

    EXPECT_TRUE (layer.installPresetFile ("One.pre", "first", 5));
    EXPECT_TRUE (folder.getChildFile ("One.pre").existsAsFile());
    // One .pre file alone does not count; hasUserPresets turns true only once One.jpg is
    // installed.
    EXPECT_FALSE (layer.hasUserPresets());

    // Sub-folders and hidden files do not count.
    folder.getChildFile ("Sub").createDirectory();
    folder.getChildFile (".hidden").replaceWithText ("x");
    EXPECT_FALSE (layer.hasUserPresets());

    EXPECT_TRUE (layer.installPresetFile ("One.jpg", "jpeg", 4));
    EXPECT_TRUE (layer.hasUserPresets());

    // A reinstall leaves exactly the new bytes, and nothing temporary beside them.
    EXPECT_TRUE (layer.installPresetFile ("One.pre", "2", 1));
    EXPECT_EQ (folder.getChildFile ("One.pre").loadFileAsString(), "2");
    // Three files: One.pre, One.jpg and .hidden, since findFiles without ignoreHiddenFiles counts
    // hidden ones. A leftover temporary file would make four.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);

    EXPECT_TRUE (layer.installPresetFile ("Cat.pre", "c", 1, "Category"));
    // A category argument puts the file in a sibling folder of that name.
    EXPECT_TRUE (home.config().getChildFile ("Ostrelle/EffectPresets/Category/Cat.pre").existsAsFile());

    // Names with a separator, a parent reference or nothing at all are refused, and so is a
    // category that climbs out of the preset directory.
    for (auto* bad : { "../evil.pre", "a/b.pre", "..", "" })
        EXPECT_FALSE (layer.installPresetFile (bad, "x", 1)) << bad;

    EXPECT_FALSE (layer.installPresetFile ("ok.pre", "x", 1, "../up"));
    EXPECT_FALSE (home.config().getChildFile ("Ostrelle/EffectPresets/evil.pre").exists());
}
