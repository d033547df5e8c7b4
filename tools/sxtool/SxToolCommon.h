#pragma once

#include "core/images/SxImage.h"

#include <functional>
#include <iostream>
#include <memory>

/**
    Shared plumbing of the developer tool: a registry of subcommands (each source
    file registers its own with a static SxToolCommand), plain key: value output and
    image file helpers.
*/
namespace sxtool
{
    using Args = std::vector<juce::String>;

    /** A subcommand returns the process exit code. */
    using CommandFunction = std::function<int (const Args&)>;

    struct SxToolCommand
    {
        SxToolCommand (const char* name, const char* usage, CommandFunction fn);

        /** For a command whose usage names things other source files register: the
            text is made when it is printed, after every static registration has run. */
        SxToolCommand (const char* name, std::function<juce::String()> usage, CommandFunction fn);
    };

    /** A `sxtool filter NAME ...` operation registered by a family's own source file
        (a static SxToolFilter); the function gets the whole argument list, NAME first. */
    struct SxToolFilter
    {
        SxToolFilter (const char* name, const char* usage, CommandFunction fn);
    };

    /** The registered filter of that name, or null. */
    const CommandFunction* findFilter (const juce::String& name);

    /** The usages of every registered filter, separated by " | ". */
    juce::String registeredFilterUsages();

    /** Prints "message" on stderr and returns 1, for `return fail (...)`. */
    int fail (const juce::String& message);

    /** Prints "key: value". */
    void print (const juce::String& key, const juce::String& value);

    /** Parses an int or float argument strictly; false when it is not a number. */
    bool parseInt (const juce::String& text, int& out);

    /** A whole number of up to 64 bits (the random seeds are that wide). */
    bool parseInt64 (const juce::String& text, juce::int64& out);
    bool parseFloat (const juce::String& text, float& out);

    /** Parses "X,Y" into a point's x and y. */
    bool parsePoint (const juce::String& text, SxPoint& out);

    /** Parses "a,b,c" into exactly count integers. */
    bool parseIntList (const juce::String& text, int count, std::vector<int>& out);

    /** Parses "R,G,B" (parts 3, alpha 255) or "R,G,B,A" (parts 4), every part 0..255,
        into a packed colour. */
    bool parsePackedColour (const juce::String& text, int parts, uint32_t& colour);

    /** Points the content archive at the file (relative to the working folder) and
        reads its index; an error text when it is missing or damaged, else empty. */
    juce::String openContentArchive (const juce::String& path);

    /** For a command whose first argument names the archive: the usage when the number
        of arguments is not count, else what openContentArchive says of the first. */
    juce::String openContentArchiveArgs (const Args& a, size_t count, const juce::String& usage);

    /** Decodes an image file with the framework's decoders into a new image (null on failure). */
    std::unique_ptr<SxImageRgbaBytes, void (*) (SxImageRgbaBytes*)> loadImage (const juce::String& path);

    /** Decodes an image file and takes its grey as a single-channel image. */
    std::unique_ptr<SxImageAlphaByte, void (*) (SxImageAlphaByte*)> loadGreyImage (const juce::String& path);

    /** Writes PNG (or JPEG by extension) through the framework's encoders. */
    bool saveImage (const SxImageRgbaBytes& image, const juce::String& path);
    bool saveGreyImage (const SxImageAlphaByte& image, const juce::String& path);

    /** Measures the wall time of one operation and prints "ms: N". */
    template <typename Fn>
    void timed (Fn&& fn)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        fn();
        const auto ticks = juce::Time::getHighResolutionTicks() - start;
        print ("ms", juce::String (juce::Time::highResolutionTicksToSeconds (ticks) * 1000.0, 3));
    }
}
