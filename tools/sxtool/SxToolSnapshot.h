#pragma once

#include "SxToolCommon.h"
#include "toolkit/base/SxToolkitHost.h"

#include <map>

/**
    Shared plumbing of `sxtool snapshot NAME [options] OUT.png`: the parsed options,
    the offscreen scene's host, PNG output, and a registry through which each source
    file adds its own snapshot names.
*/
namespace sxtool
{
    constexpr int maxSnapshotSide = 8192;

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

    /** A snapshot name registered by a source file of its own (a static SxToolSnapshot). */
    struct RegisteredSnapshot
    {
        juce::String name;
        juce::StringArray valued, flags;
        SnapshotRender render;
    };

    inline std::vector<RegisteredSnapshot>& registeredSnapshots()
    {
        static std::vector<RegisteredSnapshot> list;
        return list;
    }

    struct SxToolSnapshot
    {
        SxToolSnapshot (const char* name, juce::StringArray valued, juce::StringArray flags, SnapshotRender render)
        {
            registeredSnapshots().push_back ({ name, std::move (valued), std::move (flags), std::move (render) });
        }
    };

    inline const RegisteredSnapshot* findSnapshot (const juce::String& name)
    {
        for (auto& s : registeredSnapshots())
            if (s.name == name)
                return &s;

        return nullptr;
    }

    /** A side length in 1..8192. */
    inline bool parseSide (const juce::String& text, int& out)
    {
        return parseInt (text, out) && out >= 1 && out <= maxSnapshotSide;
    }

    /** "WxH" with both sides in 1..8192. */
    inline bool parseSize (const juce::String& text, int& w, int& h)
    {
        const auto x = text.indexOfIgnoreCase ("x");
        return x > 0 && parseSide (text.substring (0, x), w) && parseSide (text.substring (x + 1), h);
    }

    /** The main component, document view and main window of the offscreen scene. */
    struct SnapshotHost  : SxToolkitHost
    {
        SnapshotHost()     { SxToolkitHost::setInstance (this); }
        ~SnapshotHost() override    { SxToolkitHost::setInstance (nullptr); }

        juce::Component* getMainComponent() override                { return &main; }
        juce::Component* getDocumentView() override                 { return &main; }
        juce::Component* getMainWindow() override                   { return &main; }
        // Offscreen there is nothing to block.
        void enterModalOverlay (juce::Component*, bool) override    {}
        void exitModalOverlay (juce::Component*) override           {}
        bool isAlertSoundEnabled() const override                   { return false; }

        juce::Component main;
    };

    /** Writes the image as PNG and prints its size. */
    inline int saveSnapshotImage (const juce::Image& source, const juce::String& path)
    {
        const auto image = source.convertedToFormat (juce::Image::ARGB);
        juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat png;

        // The framework's PNG writer stores straight (unpremultiplied) alpha.
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
            return fail ("cannot write '" + path + "'");

        print ("width", juce::String (image.getWidth()));
        print ("height", juce::String (image.getHeight()));
        return 0;
    }

    /** Writes the component's snapshot as PNG and prints its size. */
    inline int saveSnapshot (juce::Component& c, const juce::String& path)
    {
        return saveSnapshotImage (c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f), path);
    }

    inline juce::String rectText (juce::Rectangle<int> r)
    {
        return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth())
             + " " + juce::String (r.getHeight());
    }
}
