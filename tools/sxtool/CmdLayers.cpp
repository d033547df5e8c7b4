/*
 * Registers three sxtool subcommands that exercise layer stacks and effect-style prototypes from
 * the command line. stack-save builds a stack: first a static image layer, then layers created by
 * class name. It can seed the random sources and select layers first, then writes the whole stack,
 * or only the selected layers, as property-set XML. stack-load reads such XML back through the
 * hardened reader into a manager whose effect layer is the Patinelle prototype, prints what was
 * restored, and can save it again. user-presets reports a style's preset folder. Each command
 * builds a RegisteredStyles before creating or finding layers, which keeps the registry filled
 * until the command returns.
 */
#include "SxToolCommon.h"
#include "core/storage/SxFileRead.h"

#include "core/storage/SxPropertySet.h"
#include "core/util/SxRandom.h"
#include "layers/EffectStyles.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "layers/StaticImageLayer.h"

namespace sxtool
{
    namespace
    {
        // Resolves a command-line path against the current working directory;
        // juce::File::getChildFile returns an absolute path as it stands.
        juce::File fileArgument (const juce::String& path)
        {
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        /** The effect styles, registered as the application registers them at start-up.
            Kept until the command ends: managers only ever detach them. */
        struct RegisteredStyles
        {
            // Clearing first means a registry left filled by an earlier command in the same
            // process cannot leak prototypes into this one.
            RegisteredStyles()
            {
                clearLayerTypeRegistry();
                styles = registerEffectStyles();
            }

            // Because the object lives on the stack, the registry is emptied again on every exit
            // path of a command, including early fail returns.
            ~RegisteredStyles()     { clearLayerTypeRegistry(); }

            // Owns the prototypes returned by registerEffectStyles. The commands declare it before
            // their LayerManager, so the manager is destroyed first.
            std::vector<std::unique_ptr<Layer>> styles;
        };

        /** Writes a set's XML form (via a temporary file renamed over the target). */
        bool writeSetXml (const SxPropertySet& set, const juce::File& file)
        {
            // createXml can give null, which is reported as a failed write rather than
            // dereferenced.
            auto xml = set.createXml();
            return xml != nullptr && xml->writeTo (file);
        }

        /** Reads a set's XML form through the hardened reader; false when it is not one. */
        bool readSetXml (const juce::File& file, SxPropertySet& set)
        {
            // Oversized files are rejected before reading, and the read itself is capped at 64 MiB
            // as a second bound.
            if (file.getSize() > SxPropertySet::maxInflatedFileBytes)
                return false;

            auto xml = SxPropertySet::parseStoredXml (SxFileRead::readText (file, 64 * 1024 * 1024));

            // Parsed XML without a "dict" child is treated as not a property set, so
            // restoreFromXml only ever sees that shape.
            if (xml == nullptr || xml->getChildByName ("dict") == nullptr)
                return false;

            set.restoreFromXml (*xml);
            return true;
        }

        // Comma-joined class names in stack order; the static image layer each command places
        // first appears as the first name.
        juce::String classList (const LayerManager& manager)
        {
            juce::StringArray names;

            for (auto* l : manager.getLayers())
                names.add (getLayerClassName (*l));

            return names.joinIntoString (",");
        }
    }

    //==============================================================================
    static SxToolCommand stackSave ("stack-save", "stack-save [--seed N] [--select I,J,...] [--preset] OUT.xml CLASS...",
                                    [] (const Args& a)
    {
        const juce::String usage ("usage: stack-save [--seed N] [--select I,J,...] [--preset] OUT.xml CLASS...");
        std::vector<int> selection;
        bool preset = false;
        size_t i = 0;

        // Options must come before OUT.xml because the loop stops at the first argument not
        // starting with "--". A known option missing its value falls into the usage failure.
        for (; i < a.size() && a[i].startsWith ("--"); ++i)
        {
            if (a[i] == "--seed" && i + 1 < a.size())
            {
                int seed = 0;

                if (! parseInt (a[++i], seed))
                    return fail ("--seed needs a whole number");

                // Both random sources get the same seed, so layers that draw random parameters
                // when created give repeatable output for one seed.
                seedRandomFloat (seed);
                setSharedRandomSeed (seed);
            }
            else if (a[i] == "--select" && i + 1 < a.size())
            {
                juce::StringArray parts;
                parts.addTokens (a[++i], ",", {});

                for (auto& p : parts)
                {
                    int index = 0;

                    if (! parseInt (p, index))
                        return fail ("--select needs stack indices like 1,2");

                    // Indices are range-checked only after the stack is built, since the valid
                    // range depends on how many classes were given.
                    selection.push_back (index);
                }
            }
            else if (a[i] == "--preset")
            {
                preset = true;
            }
            else
            {
                return fail (usage);
            }
        }

        if (i >= a.size())
            return fail (usage);

        const auto out = fileArgument (a[i++]);
        RegisteredStyles registered;
        LayerManager manager;
        // The static image layer takes index 0, so CLASS layers start at index 1; with "--select
        // 1,2" the first two named classes are selected.
        manager.addLayer (new StaticImageLayer());

        for (; i < a.size(); ++i)
        {
            auto* layer = createLayerByClassName (a[i]);

            if (layer == nullptr)
                return fail ("unknown layer class '" + a[i] + "'");

            manager.addLayer (layer);
        }

        const auto layers = manager.getLayers();

        for (int index : selection)
        {
            // Example: with two classes the stack holds three layers, so indices 0 to 2 are valid
            // and 3 fails.
            if (index < 0 || index >= (int) layers.size())
                return fail ("no layer at index " + juce::String (index));

            manager.selectLayer (layers[(size_t) index], false);
        }

        SxPropertySet set;

        // --preset stores only the selected layers; otherwise the whole stack is saved.
        if (preset)
            manager.saveSelectedLayers (set);
        else
            manager.saveState (set, false);

        if (! writeSetXml (set, out))
            return fail ("cannot write '" + out.getFullPathName() + "'");

        // Prints the LayerCount stored in the set (0 when the key is absent) followed by every
        // stored key.
        print ("layerCount", juce::String (set.getIntValue ("LayerCount", 0)));
        print ("keys", set.getAllProperties().getAllKeys().joinIntoString (","));
        return 0;
    });

    static SxToolCommand stackLoad ("stack-load", "stack-load [--layer-mode] IN.xml [OUT.xml]", [] (const Args& a)
    {
        Args rest (a);
        bool layerMode = false;

        // --layer-mode is recognised only as the very first argument; placed after IN.xml it would
        // be taken as OUT.xml.
        if (! rest.empty() && rest.front() == "--layer-mode")
        {
            layerMode = true;
            rest.erase (rest.begin());
        }

        if (rest.empty() || rest.size() > 2 || rest.front().startsWith ("--"))
            return fail ("usage: stack-load [--layer-mode] IN.xml [OUT.xml]");

        const auto in = fileArgument (rest[0]);
        SxPropertySet set;

        if (! in.existsAsFile())
            return fail ("cannot open '" + rest[0] + "'");

        if (! readSetXml (in, set))
            return fail ("'" + rest[0] + "' is not a property set in XML form");

        RegisteredStyles registered;
        auto* patinelle = findLayerPrototype ("Patinelle");

        if (patinelle == nullptr)
            return fail ("the Patinelle style is not registered");

        LayerCallback host;
        LayerManager manager;
        // Single-effect mode is on unless --layer-mode was given.
        manager.setSingleEffectMode (! layerMode);
        manager.addLayer (new StaticImageLayer());
        // The prototype is given the local host callback before it becomes the effect layer, and
        // loadState receives the same host.
        patinelle->layerCallback = &host;
        manager.setEffectLayer (patinelle, false);

        manager.loadState (set, &host, false, false);

        auto* effect = manager.getEffectLayer();
        // Subtracts one for the static image layer added above, so the count covers restored
        // layers only.
        print ("layerCount", juce::String ((int) manager.getLayers().size() - 1));
        print ("classes", classList (manager));
        print ("selected", juce::String (manager.getSelectedLayerIndex()));
        // Reports whether the effect layer left after loading is still a registered prototype.
        print ("effectIsKept", isRegisteredLayerPrototype (effect) ? "true" : "false");

        // With OUT.xml given, the restored state is saved with the same call stack-save uses, so
        // the input and output files can be compared.
        if (rest.size() == 2)
        {
            SxPropertySet saved;
            manager.saveState (saved, false);
            const auto out = fileArgument (rest[1]);

            if (! writeSetXml (saved, out))
                return fail ("cannot write '" + out.getFullPathName() + "'");
        }

        return 0;
    });

    static SxToolCommand userPresets ("user-presets", "user-presets --style CLASS", [] (const Args& a)
    {
        // Only the exact form "--style CLASS" is accepted; anything else prints usage.
        if (a.size() != 2 || a[0] != "--style")
            return fail ("usage: user-presets --style CLASS");

        RegisteredStyles registered;
        auto* style = findLayerPrototype (a[1]);

        if (style == nullptr)
            return fail ("unknown style class '" + a[1] + "'");

        print ("effectName", style->getEffectName());
        print ("folder", style->getPresetFolder().getFullPathName());
        print ("hasUserPresets", style->hasUserPresets() ? "true" : "false");
        return 0;
    });
}
