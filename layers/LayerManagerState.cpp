/*
 * Turns the layer stack into a flat SxPropertySet and back, with keys suffixed by the layer index
 * and sub-layer keys suffixed by that index, "Sub" and the sub-layer number. Layer settings go
 * into child sets or into XML text under a key, while sub-layers and layer presets always use XML
 * text. Every stored count goes through readBoundedCount before a loop uses it, and layers are
 * rebuilt through createLayerByClassName, skipping names it does not know. loadState chooses
 * between an in-place undo update, loading into the kept prototypes in single-effect mode, and
 * rebuilding the stack above the base.
 */
#include "LayerManager.h"

#include "LayerHost.h"
#include "LayerRegistry.h"
#include "LayerStateKeys.h"
#include "styles/EffectStyleParameters.h"

#include "core/storage/SxPropertySet.h"

namespace
{
    /** The XML form of a layer's settings, saved without child sets. */
    void writeSettingsXml (SxPropertySet& target, const juce::String& key, Layer& layer)
    {
        // Always saved without child sets and tagged through markStyleSettingsVersion before it
        // becomes XML text under the key.
        SxPropertySet settings;
        layer.saveSettings (settings, false);
        markStyleSettingsVersion (layer, settings);
        settings.saveAsXmlValue (target, key);
    }
}

void writeChildPropertySet (SxPropertySet& target, const juce::String& key, const SxPropertySet& child)
{
    child.saveAsXmlValue (target, key);
}

std::unique_ptr<SxPropertySet> readChildPropertySet (const SxPropertySet& source, const juce::String& key)
{
    // Never null: a missing or unreadable value gives an empty set.
    auto set = std::make_unique<SxPropertySet>();
    set->restoreFromXmlValue (source, key);
    return set;
}

SxPropertySet LayerManager::readLayerSettings (const SxPropertySet& set, const juce::String& key, bool asChildSets)
{
    // The child-set form is returned as stored; the XML branch below builds a fresh set.
    if (asChildSets)
        return set.getChildSet (key);

    // Broken or missing XML reads as an empty set: the layer keeps its defaults.
    SxPropertySet settings;
    settings.restoreFromXmlValue (set, key);
    return settings;
}

int readBoundedCount (const SxPropertySet& set, const juce::String& key)
{
    // Reading the pair count changes nothing; the framework only offers it non-const.
    const int pairs = const_cast<SxPropertySet&> (set).getAllProperties().size();
    // Clamped between 0 and the set's pair count, so a stored count never drives more loop passes
    // than the set has entries; LayerCount 1000 in a set of 12 pairs reads as 12, and -5 reads as
    // 0.
    return juce::jlimit (0, pairs, set.getIntValue (key, 0));
}

void writeSubLayerEntries (SxPropertySet& set, const juce::String& index, const Layer& layer)
{
    // The first sub-layer of layer 2 is stored under SubLayerClassName2Sub0 and
    // SubLayerEffectDictionary2Sub0, always as XML text.
    set.setIntValue ("SubLayerCount" + index, (int) layer.subLayers.size());

    for (size_t j = 0; j < layer.subLayers.size(); ++j)
    {
        auto* sub = layer.subLayers[j];
        const auto suffix = index + "Sub" + juce::String ((int) j);
        set.setStringValue ("SubLayerClassName" + suffix, getLayerClassName (*sub));
        writeSettingsXml (set, "SubLayerEffectDictionary" + suffix, *sub);
    }
}

void readSubLayerEntries (const SxPropertySet& set, const juce::String& index, Layer& parent,
                          LayerManager* manager, LayerCallback* host)
{
    const int count = readBoundedCount (set, "SubLayerCount" + index);

    for (int j = 0; j < count; ++j)
    {
        const auto suffix = index + "Sub" + juce::String (j);
        // Unknown class names give null and are skipped; the unique_ptr deletes any sub-layer that
        // is skipped further down.
        std::unique_ptr<Layer> sub (createLayerByClassName (set.getValue ("SubLayerClassName" + suffix, {})));

        if (sub == nullptr)
            continue;

        // The links are set before loadSettings runs.
        sub->layerManager = manager;
        sub->layerCallback = host;
        sub->parentLayer = &parent;

        SxPropertySet settings;

        // Without its settings text the sub-layer is discarded.
        if (! settings.restoreFromXmlValue (set, "SubLayerEffectDictionary" + suffix)
             && ! set.containsKey ("SubLayerEffectDictionary" + suffix))
            continue;

        // A key that is present but holds broken XML still loads, with an empty set, so the
        // sub-layer keeps its defaults.
        sub->loadSettings (settings, false);
        // Reassigned after loadSettings, with the selection cleared, whatever loadSettings left.
        sub->layerManager = manager;
        sub->selected = false;
        sub->setNeedsRender (true);
        // Ownership passes to the parent's subLayers only here.
        parent.subLayers.push_back (sub.release());
    }
}

//==============================================================================
void LayerManager::saveState (SxPropertySet& set, const bool& asChildSets)
{
    // The count leaves out the base, whose entries are never written; SelectedLayer is a stack
    // index, 0 when nothing is selected.
    set.setIntValue ("LayerCount", (int) layers.size() - 1);
    set.setIntValue ("SelectedLayer", getSelectedLayerIndex());

    for (size_t i = 1; i < layers.size(); ++i)
    {
        auto* layer = layers[i];
        const auto index = juce::String ((int) i);
        set.setStringValue ("ClassName" + index, getLayerClassName (*layer));

        SxPropertySet settings;
        layer->saveSettings (settings, asChildSets);
        markStyleSettingsVersion (*layer, settings);

        // Child-set form stores a child set and XML form stores text under the same key;
        // sub-layers are XML in both forms.
        if (asChildSets)
            set.addChildSet (settings, "EffectDictionary" + index);
        else
            settings.saveAsXmlValue (set, "EffectDictionary" + index);

        writeSubLayerEntries (set, index, *layer);
    }
}

void LayerManager::loadState (const SxPropertySet& set, LayerCallback* host, const bool& asChildSets, bool shouldRequestRender)
{
    const int sel = set.getIntValue ("SelectedLayer", -1);
    const int count = readBoundedCount (set, "LayerCount");

    // Quick path: an undo snapshot of an unchanged stack changes one layer in place.
    if (asChildSets && (int) layers.size() == count + 1 && sel == getSelectedLayerIndex())
    {
        // The quick path needs child-set form, a matching layer count and selected index, an
        // ActiveUndoLayer within 0..size-1 and every class name equal at its position. Then only
        // that layer reloads, nothing is rebuilt, and a render is requested with the host's
        // spinner choice whatever shouldRequestRender says.
        const int a = set.getIntValue ("ActiveUndoLayer", -1);
        bool same = a >= 0 && a < (int) layers.size();

        for (int i = 1; same && i <= count; ++i)
            same = set.getValue ("ClassName" + juce::String (i), {}) == getLayerClassName (*layers[(size_t) i]);

        if (same)
        {
            // Read as a child set, since this path runs only with asChildSets.
            layers[(size_t) a]->loadSettings (set.getChildSet ("EffectDictionary" + juce::String (a)), asChildSets);

            if (callback != nullptr)
                callback->requestRender (LayerHost::spinnerAfterUndo(), nullptr);

            return;
        }
    }

    if (singleEffectMode)
    {
        loadIntoKeptEffect (set, count, host, asChildSets);
    }
    else
    {
        // Everything above the base is disposed first; the base is never read from the set.
        while (layers.size() > 1)
        {
            auto* top = layers.back();
            layers.pop_back();
            disposeLayer (top);
        }

        for (int i = 1; i <= count; ++i)
        {
            const auto index = juce::String (i);
            std::unique_ptr<Layer> layer (createLayerByClassName (set.getValue ("ClassName" + index, {})));

            // Skipped entries move later layers down, so stored indices, SelectedLayer included,
            // may no longer match their layers.
            if (layer == nullptr)
                continue;

            layer->layerManager = this;
            layer->layerCallback = host;
            layer->loadSettings (readLayerSettings (set, "EffectDictionary" + index, asChildSets), asChildSets);
            // Set again after loadSettings, before the sub-layers are read with this manager.
            layer->layerManager = this;
            readSubLayerEntries (set, index, *layer, this, host);
            layers.push_back (layer.release());
        }
    }

    // Only when nothing is selected after loading and a layer stands above the base. Example: sel
    // 3 with two layers loaded (size 3) falls back to the top layer.
    if (getSelectedLayer() == nullptr && layers.size() >= 2)
    {
        // An index the loaded stack does not reach (entries skipped, a hostile file)
        // selects the top layer, as an index below 1 does.
        auto* target = (sel >= 1 && sel < (int) layers.size()) ? layers[(size_t) sel] : layers.back();
        selectLayer (target, true);
    }

    if (shouldRequestRender)
        requestRender (nullptr);
}

void LayerManager::loadIntoKeptEffect (const SxPropertySet& set, int count, LayerCallback* host, const bool& asChildSets)
{
    // The application keeps one object per style for the whole run; loading a new
    // object here would leave it orphaned at the next style switch, so the stored
    // settings go into the kept object of that class instead.
    for (int i = 1; i <= count; ++i)
    {
        const auto index = juce::String (i);
        // Names that have no kept object are passed over.
        auto* kept = findLayerPrototype (set.getValue ("ClassName" + index, {}));

        if (kept == nullptr)
            continue;

        kept->layerManager = this;
        kept->layerCallback = host;
        kept->loadSettings (readLayerSettings (set, "EffectDictionary" + index, asChildSets), asChildSets);

        // If the kept layer is not already at index 1 it replaces the current effect layer, which
        // is then disposed: deleted, or only unlinked when it is a prototype. With only the base,
        // old is null and kept is appended.
        if (auto* old = getEffectLayer(); old != kept)
        {
            setEffectLayer (kept, false);
            disposeLayer (old);
        }

        kept->setNeedsRender (true);
        // Only the first entry that has a kept object loads; later entries are ignored, and a set
        // with none leaves the stack as it was.
        return;
    }
}

void LayerManager::saveSelectedLayers (SxPropertySet& set)
{
    // Written first so the key leads the set; the final value follows the loop.
    set.setIntValue ("LayerCount", 0);
    int k = 0;

    // Only selected top-level layers marked includeInLayerPreset are written, renumbered from 0
    // with no gaps, their settings always as XML text.
    for (size_t i = 1; i < layers.size(); ++i)
    {
        auto* layer = layers[i];

        if (! layer->isSelected() || ! layer->includeInLayerPreset)
            continue;

        const auto index = juce::String (k);
        set.setStringValue ("ClassName" + index, getLayerClassName (*layer));
        writeSettingsXml (set, "EffectDictionary" + index, *layer);
        writeSubLayerEntries (set, index, *layer);
        ++k;
    }

    // The count of what was written, so a reader never looks for a missing entry.
    set.setIntValue ("LayerCount", k);
}

bool LayerManager::addLayersFromState (const SxPropertySet& set, LayerCallback* host)
{
    const int count = readBoundedCount (set, "LayerCount");
    const int m = LayerHost::maximumLayerCount();

    // A negative maximum means no limit, and count is the clamped count taken before unknown names
    // are skipped. Example: maximum 10, eight layers above the base and a preset of three gives 10
    // < 11, so nothing is added.
    if (m != -1 && m >= 0 && m < (int) layers.size() - 1 + count)
        return false;

    for (int k = 0; k < count; ++k)
    {
        const auto index = juce::String (k);
        std::unique_ptr<Layer> layer (createLayerByClassName (set.getValue ("ClassName" + index, {})));

        if (layer == nullptr)
            continue;

        layer->layerManager = this;
        layer->layerCallback = host;

        // Without its settings key the layer is still added, with its defaults and no sub-layers.
        if (set.containsKey ("EffectDictionary" + index))
        {
            layer->loadSettings (readLayerSettings (set, "EffectDictionary" + index, false), false);
            layer->layerManager = this;
            readSubLayerEntries (set, index, *layer, this, host);
        }

        layers.push_back (layer.release());
    }

    // The last layer appended, or the current top when every entry was skipped, becomes the only
    // selected layer; a render is requested every time.
    if (layers.size() >= 2)
        selectLayer (layers.back(), true);

    requestRender (nullptr);
    return true;
}
