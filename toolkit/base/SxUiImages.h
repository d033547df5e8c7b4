#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

struct SxResourceTableData;

/**
    Interface images by name.

    Widgets ask for the embedded artwork by its resource name and draw it at half its
    pixel size. The bytes come from a provider (the application points it at the
    resource store at start-up) or from images registered by name (tests, the developer
    tool); they are decoded through the framework's image cache, so each is decoded once.
    A name nobody knows gives a null image, which widgets simply do not draw.

    Message thread only.
*/
namespace SxUiImages
{
    /** Finds the encoded bytes of an image by name; false when it has none. The bytes
        must stay valid for the rest of the process (the image cache keys on them). */
    using Provider = std::function<bool (const juce::String& name, const void*& data, size_t& size)>;

    /** Sets the provider asked before the registered images (empty: none). */
    void setProvider (Provider provider);

    /** Points the provider at the embedded resource store: the application's own art. */
    void useResourceStore();

    /** Registers (or replaces) the encoded bytes of an image; registered bytes win over
        the provider's, so tests and the developer tool can swap single pictures. */
    void registerImage (const juce::String& name, juce::MemoryBlock encodedData);

    /** Registers an image by encoding it as PNG. */
    void registerImage (const juce::String& name, const juce::Image& image);

    /** Forgets every registered image (the provider stays). */
    void clearRegisteredImages();

    /** The decoded image (an interface picture, else a named resource such as the
        application icon "icon_png"), or a null image when the name is unknown or
        undecodable. */
    juce::Image get (const juce::String& name);

    /** The picture of that name as get() finds it, else the entry of that name in an
        embedded table of pictures of their own (a library's own pictures); null when
        neither has it. */
    juce::Image getWithTable (const juce::String& name, const SxResourceTableData& table);

    /** Half the image's pixel size (0 x 0 for a missing image): the size widgets show
        it at. */
    juce::Rectangle<int> getHalfSize (const juce::String& name);
}
