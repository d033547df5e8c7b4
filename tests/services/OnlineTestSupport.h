#pragma once

#include "LoopbackHttpServer.h"
#include "core/storage/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Test fixtures of the online services: pictures as PNG bytes, descriptors in the
    property-set XML form the maker's service sends, and a look at every file under a
    folder. */
namespace OnlineTest
{
    inline std::string pngBytes (int w, int h, juce::Colour colour = juce::Colours::orange)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
    }

    inline std::string descriptor (const juce::StringPairArray& values)
    {
        SxPropertySet set;

        for (auto& key : values.getAllKeys())
            set.setValue (key, values[key]);

        return set.createXml()->toString().toStdString();
    }

    inline LoopbackHttpServer::Reply png (const std::string& bytes)
    {
        LoopbackHttpServer::Reply r;
        r.body = bytes;
        r.contentType = "image/png";
        return r;
    }

    inline LoopbackHttpServer::Reply text (const std::string& body, int status = 200)
    {
        LoopbackHttpServer::Reply r;
        r.status = status;
        r.body = body;
        return r;
    }

    inline LoopbackHttpServer::Reply notFound()       { return text ("missing", 404); }

    /** Every file below the folder, as paths relative to it. */
    inline juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray names;

        for (auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            names.add (entry.getFile().getRelativePathFrom (folder));

        names.sort (false);
        return names;
    }

    inline std::vector<std::string> paths (const LoopbackHttpServer& server)
    {
        std::vector<std::string> result;

        for (auto& r : server.requests())
            result.push_back (r.target());

        return result;
    }
}
