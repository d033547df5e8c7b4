#pragma once

/**
    The readers of the application's own file formats above the core, by family, behind
    one entry point: the fuzz targets fuzz_FAMILY feed mutated bytes through it, and the
    addons' tests run the regression corpus (tests/data/corpus/FAMILY/) through it under
    the sanitizers.
    - json-events: the bounded JSON parser and the tool-replay script reader;
    - ellipse: a stored ellipse record (XML) loaded into the ellipse addon;
    - shading: a stored shading (XML under a settings key);
    - palette: a palette file, read from a scratch file;
    - crash-dump: the crash-dump reader and its frame listing;
    - preset: the preset forms with their embedded preview;
    - project: the project forms.
    A reader may refuse anything; it must never crash, hang, leak or read outside its
    buffers.
*/

#include "algorithms/lighting/SxShading.h"
#include "core/storage/SxJson.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxXmlText.h"
#include "drawing/addons/EllipseAddon.h"
#include "drawing/addons/SxAddonToolControls.h"
#include "drawing/tools/SxToolReplay.h"
#include "layers/Layer.h"
#include "layers/LayerCallbacks.h"
#include "layers/PresetFile.h"
#include "platform/SxCrashDumpFile.h"
#include "toolkit/controls/SxColorPalettes.h"

#include <unistd.h>

namespace sxfilereaders
{
    inline const std::vector<juce::String>& familyNames()
    {
        static const std::vector<juce::String> names { "json-events", "ellipse", "shading", "palette",
                                                       "crash-dump", "preset", "project" };
        return names;
    }

    inline juce::String textOf (const uint8_t* data, size_t size)
    {
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) juce::jmin (size, (size_t) 1 << 24));
    }

    /** A private folder for the readers that take files. */
    inline juce::File scratchFile (const juce::String& name, const uint8_t* data, size_t size)
    {
        static const juce::File folder = []
        {
            auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getChildFile ("sxfilereaders-" + juce::String ((int) getpid()));
            f.createDirectory();
            return f;
        }();

        auto file = folder.getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    inline void readEllipses (const uint8_t* data, size_t size)
    {
        struct Host  : LayerCallback
        {
            SxImageRgbaBytes* getSourceImage() override     { return nullptr; }
        };

        const auto xml = SxXmlText::parse (data, size);

        if (xml == nullptr)
            return;

        SxPropertySet set;
        set.restoreFromXml (*xml);

        SxAddonToolControls controls;
        Host host;
        Layer layer;
        layer.layerCallback = &host;
        auto* addon = new EllipseAddon (layer);     // owned by the layer
        addon->setWorkingSize ({ 64.0f, 48.0f });
        addon->loadSettings (set, false);
    }

    /** Runs the bytes through every reader of the family; false for an unknown family. */
    inline bool runFamily (const juce::String& family, const uint8_t* data, size_t size)
    {
        if (family == "json-events")
        {
            juce::var parsed;
            const auto text = textOf (data, size);
            SxJson::parse (text, parsed);
            SxToolReplayScript script;
            parseToolReplayScript (text, script);
        }
        else if (family == "ellipse")
        {
            readEllipses (data, size);
        }
        else if (family == "shading")
        {
            juce::PropertySet parent;
            parent.setValue ("shading", textOf (data, size));
            SxShading shading;
            shading.restoreFromPropertySet (parent, "shading");
        }
        else if (family == "palette")
        {
            SxColorPalettes::readPaletteFile (scratchFile ("p.zwl", data, size));
        }
        else if (family == "crash-dump")
        {
            SxCrashDumpFile::Dump dump;
            juce::String error, method;

            if (SxCrashDumpFile::read (juce::MemoryBlock (data, size), dump, error))
                SxCrashDumpFile::topFrames (dump, 16, method);
        }
        else if (family == "preset")
        {
            PresetFile::readFromMemory (data, size);
            juce::int64 start = 0, length = 0;

            if (PresetFile::findEmbeddedPreview (data, size, start, length))
            {
                juce::MemoryInputStream preview (data + start, (size_t) length, false);
                PresetFile::decodePreview (preview);
            }

            PresetFile::loadEmbeddedPreview (scratchFile ("p.pre", data, size));
        }
        else if (family == "project")
        {
            juce::MemoryInputStream in (data, size, false);
            PresetFile::Project project;
            juce::String reason;
            PresetFile::readProject (in, project, reason);
        }
        else
        {
            return false;
        }

        return true;
    }
}
