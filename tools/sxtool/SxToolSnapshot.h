#pragma once

#include "SxToolCommon.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>

/**
    Snapshot kinds registered by the source files of their widgets, beside the ones
    `sxtool snapshot` knows itself: each file declares a static SxToolSnapshot with
    the kind's name, its valued options, its flags and its render function.
*/
namespace sxtool
{
    /** The options of one snapshot: flags and valued options, some repeatable. */
    struct SnapshotOptions
    {
        std::map<juce::String, juce::StringArray> values;
        juce::StringArray flags;

        bool has (const juce::String& flag) const        { return flags.contains (flag); }
        juce::String get (const juce::String& key, const juce::String& fallback = {}) const
        {
            const auto found = values.find (key);
            return found != values.end() ? found->second[found->second.size() - 1] : fallback;
        }
    };

    using SnapshotRender = std::function<int (const SnapshotOptions&, const juce::String& outPath)>;

    struct SnapshotKind
    {
        juce::String name;
        juce::StringArray valued, flags;
        SnapshotRender render;
    };

    struct SxToolSnapshot
    {
        SxToolSnapshot (const char* name, juce::StringArray valued, juce::StringArray flags, SnapshotRender render);
    };

    /** Every kind registered through SxToolSnapshot. */
    const std::vector<SnapshotKind>& registeredSnapshots();

    /** Writes the component's snapshot as PNG and prints "width" and "height"; the
        exit code. */
    int saveSnapshot (juce::Component& component, const juce::String& path);
}
