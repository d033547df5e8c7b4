/*
 * Tests how LayerManager writes its layer stack into an SxPropertySet and rebuilds it. The tests
 * cover the saved key names, reloading with sub-layers, unknown classes and hostile counts, the
 * quick in-place load chosen by ActiveUndoLayer, presets built from selected layers under the
 * host's layer limit, and single-effect mode. Every stack starts with a StaticImageLayer base at
 * index 0. In full saves that base is not written, so effect keys start at 1, while presets number
 * from 0. Each test holds a ScopedPrototypes; its antique, faded and patinelle members are the
 * objects that single-effect mode is expected to reuse.
 */
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "layers/StaticImageLayer.h"

namespace
{
    // Returns class names in stack order, base first, for comparison with the expected vectors.
    std::vector<juce::String> classesOf (const LayerManager& m)
    {
        std::vector<juce::String> names;

        for (auto* l : m.getLayers())
            names.push_back (getLayerClassName (*l));

        return names;
    }

    /** A manager holding [base, layers...]. */
    struct StateStack
    {
        // The host counts render requests and records the last spinner flag, both of which the
        // tests read.
        StateStack()
        {
            manager.callback = &host;
            manager.addLayer (new StaticImageLayer());
        }

        template <typename T>
        T* add (int value)
        {
            // The value is set before addLayer, so the saved state carries it; the returned
            // pointer lets tests select or edit the layer later.
            auto* l = new T();
            l->value = value;
            manager.addLayer (l);
            return l;
        }

        // The host is declared before the manager, so members are destroyed in reverse order and
        // the host outlives the manager that points at it.
        FakeManagerCallback host;
        LayerManager manager;
    };
}

TEST (LayerManagerState, SaveStateKeys)
{
    ScopedPrototypes kept;
    StateStack s;
    s.add<FakeAntique> (12);

    SxPropertySet set;
    s.manager.saveState (set, false);
    // LayerCount counts the effect layers only, and SelectedLayer 0 is expected here.
    EXPECT_EQ (set.getIntValue ("LayerCount", -1), 1);
    EXPECT_EQ (set.getIntValue ("SelectedLayer", -1), 0);
    EXPECT_EQ (set.getValue ("ClassName1"), "Antique");
    EXPECT_EQ (set.getIntValue ("SubLayerCount1", -1), 0);

    SxPropertySet settings;
    // The text form stores each layer's settings as an XML string that must be parsed back.
    ASSERT_TRUE (settings.restoreFromXmlValue (set, "EffectDictionary1"));
    EXPECT_EQ (settings.getIntValue ("fakeValue", 0), 12);

    // No key ends in 0, because the base layer at index 0 writes nothing.
    for (auto& key : set.getAllProperties().getAllKeys())
        EXPECT_FALSE (key.endsWith ("0")) << key;

    // The child-set form stores the settings as a child, not as text.
    SxPropertySet childForm;
    s.manager.saveState (childForm, true);
    EXPECT_FALSE (childForm.containsKey ("EffectDictionary1"));
    EXPECT_EQ (childForm.getChildSet ("EffectDictionary1").getIntValue ("fakeValue", 0), 12);
}

TEST (LayerManagerState, LoadStateRebuildsTheStack)
{
    ScopedPrototypes kept;
    SxPropertySet set;

    {
        // The source stack lives in its own block and is destroyed before loading, so everything
        // loaded must come from the saved set.
        StateStack source;
        auto* a = source.add<FakeAntique> (12);
        a->name = "Mine";
        auto* sub = new FakeFaded();
        sub->value = 4;
        a->addSubLayer (sub);
        source.manager.saveState (set, false);
    }

    StateStack s;
    auto* faded = s.add<FakeFaded> (1);
    juce::ignoreUnused (faded);   // deleted by loadState
    LayerCallback host;
    // The FakeFaded already in the stack is replaced. With the last argument true the test expects
    // one render request; the next test passes false and expects none.
    s.manager.loadState (set, &host, false, true);

    EXPECT_EQ (classesOf (s.manager), (std::vector<juce::String> { "StaticImageLayer", "Antique" }));
    auto* loaded = dynamic_cast<FakeAntique*> (s.manager.getEffectLayer());
    ASSERT_NE (loaded, nullptr);
    // The loaded layer is a new object, not the prototype, and it is wired to the given callback
    // and manager.
    EXPECT_NE (loaded, &kept.antique);
    EXPECT_EQ (loaded->value, 12);
    EXPECT_EQ (loaded->name, "Mine");
    EXPECT_EQ (loaded->layerCallback, &host);
    EXPECT_EQ (loaded->layerManager, &s.manager);
    EXPECT_TRUE (loaded->isSelected());
    ASSERT_EQ (loaded->subLayers.size(), 1u);
    EXPECT_EQ (static_cast<FakeLayer*> (loaded->subLayers[0])->value, 4);
    EXPECT_EQ (loaded->subLayers[0]->parentLayer, loaded);
    EXPECT_EQ (s.host.renderRequests, 1);
}

TEST (LayerManagerState, UnknownClassesAndHostileCountsAreSkipped)
{
    ScopedPrototypes kept;

    SxPropertySet set;
    // Entry 1 names an unknown class and is skipped, entry 2 carries broken XML, and SelectedLayer
    // 2 points past the single layer that loads.
    set.setIntValue ("LayerCount", 2);
    set.setStringValue ("ClassName1", "Vanished");
    set.setStringValue ("ClassName2", "Faded");
    set.setStringValue ("EffectDictionary2", "<not xml");
    set.setIntValue ("SelectedLayer", 2);

    StateStack s;
    s.manager.loadState (set, nullptr, false, false);
    EXPECT_EQ (classesOf (s.manager), (std::vector<juce::String> { "StaticImageLayer", "Faded" }));
    EXPECT_EQ (static_cast<FakeLayer*> (s.manager.getEffectLayer())->value, 0);   // broken XML: defaults
    EXPECT_TRUE (s.manager.getEffectLayer()->isSelected());                       // index beyond: the top
    EXPECT_EQ (s.host.renderRequests, 0);

    // Counts the file cannot back are bounded; negative ones read as nothing.
    for (int count : { 2000000000, -5 })
    {
        SxPropertySet hostile;
        hostile.setIntValue ("LayerCount", count);
        hostile.setStringValue ("ClassName1", "Antique");
        hostile.setIntValue ("SubLayerCount1", count);

        StateStack h;
        h.manager.loadState (hostile, nullptr, false, false);
        // A count of 2000000000 still yields only the one Antique that ClassName1 backs (2 with
        // the base); -5 loads nothing.
        EXPECT_EQ (h.manager.getLayers().size(), count > 0 ? 2u : 1u);

        StateStack p;
        EXPECT_TRUE (p.manager.addLayersFromState (hostile, nullptr));
        EXPECT_EQ (p.manager.getLayers().size(), count > 0 ? 2u : 1u);
    }
}

TEST (LayerManagerState, QuickPathLoadsInPlaceOrFallsBack)
{
    ScopedPrototypes kept;
    FakeLayerHost layerHost;
    StateStack s;
    auto* a = s.add<FakeAntique> (1);
    s.manager.selectLayer (a, true);

    // The snapshot holds 77 while the live layer is set back to 2; with ActiveUndoLayer 1 and the
    // quick flag true, the load must restore 77 into the same object.
    SxPropertySet snapshot;
    a->value = 77;
    s.manager.saveState (snapshot, true);
    snapshot.setIntValue ("ActiveUndoLayer", 1);
    a->value = 2;
    const int before = s.host.renderRequests;

    s.manager.loadState (snapshot, nullptr, true, false);
    EXPECT_EQ (s.manager.getEffectLayer(), a);     // same object, loaded in place
    EXPECT_EQ (a->value, 77);
    EXPECT_EQ (s.host.renderRequests, before + 1);
    // The quick path asks the host for one render, with the spinner flag on.
    EXPECT_TRUE (s.host.lastSpinner);

    // The stack changed class: the snapshot rebuilds it.
    s.manager.setEffectLayer (new FakeFaded(), true);
    s.manager.selectLayer (s.manager.getEffectLayer(), true);
    // The layer at index 1 is now a FakeFaded, so the Antique snapshot cannot load in place and
    // the stack is rebuilt.
    s.manager.loadState (snapshot, nullptr, true, false);
    auto* rebuilt = dynamic_cast<FakeAntique*> (s.manager.getEffectLayer());
    ASSERT_NE (rebuilt, nullptr);
    EXPECT_EQ (rebuilt->value, 77);
}

TEST (LayerManagerState, LayerPresets)
{
    ScopedPrototypes kept;
    FakeLayerHost layerHost;
    StateStack s;
    s.add<FakeAntique> (1);
    auto* second = s.add<FakeFaded> (2);
    auto* third = s.add<FakeAntique> (3);
    auto* excluded = s.add<FakePatinelle> (4);
    excluded->includeInLayerPreset = false;
    s.manager.selectLayer (second, true);
    s.manager.selectLayer (third, false);
    s.manager.selectLayer (excluded, false);

    SxPropertySet preset;
    // Only selected layers with includeInLayerPreset are written, numbered from 0: the unselected
    // first Antique and the excluded Patinelle are absent, and settings go in as child sets.
    s.manager.saveSelectedLayers (preset);
    EXPECT_EQ (preset.getIntValue ("LayerCount", 0), 2);
    EXPECT_EQ (preset.getValue ("ClassName0"), "Faded");
    EXPECT_EQ (preset.getValue ("ClassName1"), "Antique");
    EXPECT_FALSE (preset.containsKey ("ClassName2"));
    EXPECT_EQ (readChildPropertySet (preset, "EffectDictionary1")->getIntValue ("fakeValue", 0), 3);

    StateStack target;
    ASSERT_TRUE (target.manager.addLayersFromState (preset, nullptr));
    EXPECT_EQ (classesOf (target.manager), (std::vector<juce::String> { "StaticImageLayer", "Faded", "Antique" }));
    // The last layer added from a preset ends up selected.
    EXPECT_TRUE (target.manager.getLayers().back()->isSelected());

    // Ten layers: refused over [base, one], accepted over [base].
    SxPropertySet ten;
    ten.setIntValue ("LayerCount", 10);

    for (int k = 0; k < 10; ++k)
        ten.setStringValue ("ClassName" + juce::String (k), "Faded");

    StateStack one;
    one.add<FakeAntique> (0);
    // Under the host's default limit, ten more layers on [base, one] are refused and the stack
    // stays at 2, while the same ten on [base] are accepted, giving 11.
    EXPECT_FALSE (one.manager.addLayersFromState (ten, nullptr));
    EXPECT_EQ (one.manager.getLayers().size(), 2u);

    StateStack empty;
    EXPECT_TRUE (empty.manager.addLayersFromState (ten, nullptr));
    EXPECT_EQ (empty.manager.getLayers().size(), 11u);

    // A maxLayers of -1 lifts the limit, so the earlier refused load now succeeds.
    layerHost.maxLayers = -1;
    EXPECT_TRUE (one.manager.addLayersFromState (ten, nullptr));
}

TEST (LayerManagerState, SingleEffectModeLoadsIntoTheKeptStyle)
{
    ScopedPrototypes kept;
    SxPropertySet project;

    {
        StateStack source;
        source.add<FakeLayer> (5);          // not registered: ignored
        source.add<FakeAntique> (33);
        source.add<FakeFaded> (44);         // further layers are ignored
        // The project holds [base, FakeLayer 5, Antique 33, Faded 44].
        source.manager.saveState (project, false);
    }

    kept.antique.value = 1;
    kept.faded.value = 2;
    LayerCallback host;

    {
        StateStack s;
        s.manager.setSingleEffectMode (true);
        s.manager.setEffectLayer (&kept.patinelle, false);
        // In single-effect mode the first loadable layer, the Antique, is loaded into the kept
        // prototype object itself; the Faded is not loaded and keeps 2, and the replaced patinelle
        // loses its manager.
        s.manager.loadState (project, &host, false, true);

        EXPECT_EQ (s.manager.getLayers().size(), 2u);
        EXPECT_EQ (s.manager.getEffectLayer(), &kept.antique);
        EXPECT_EQ (kept.antique.value, 33);
        EXPECT_EQ (kept.antique.layerCallback, &host);
        EXPECT_EQ (kept.faded.value, 2);
        EXPECT_EQ (kept.patinelle.layerManager, nullptr);

        // Nothing loadable: the current effect stays.
        SxPropertySet nothing;
        nothing.setIntValue ("LayerCount", 1);
        nothing.setStringValue ("ClassName1", "Vanished");
        // An unknown class loads nothing, so the current effect is kept.
        s.manager.loadState (nothing, &host, false, false);
        EXPECT_EQ (s.manager.getEffectLayer(), &kept.antique);
    }

    // The manager went; the kept style is still whole.
    EXPECT_EQ (kept.antique.layerManager, nullptr);
    EXPECT_EQ (kept.antique.value, 33);
}
