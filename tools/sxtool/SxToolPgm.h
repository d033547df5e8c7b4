/*
 * Reads and writes 8-bit PGM grey images. readPgm refuses oversized files before loading the whole
 * file, checks the P5 or P2 magic, reads width, height and maximum value while skipping blanks and
 * # comments, then takes either text numbers or raw bytes as pixels, scaling each from 0..maximum
 * to 0..255. writePgm always writes binary P5 with maximum 255 and rows back to back.
 */
#pragma once

#include "SxToolCommon.h"

#include "core/images/SxImage.h"

#include <cctype>
#include <memory>

namespace sxtool
{
    //==============================================================================
    // PGM files (binary P5 and plain P2, 8-bit), the grey format of the tracing tools.

    inline bool readPgm (const juce::String& path, std::unique_ptr<SxImageAlphaByte>& out, juce::String& error)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));

        if (! file.existsAsFile())
            return (error = "no such file '" + path + "'"), false;

        // Far above any mask the library accepts; refused before reading.
        if (file.getSize() > sxMaxImagePixels * 4 + 4096)
            return (error = "'" + path + "' is too large"), false;

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        const auto* data = static_cast<const uint8_t*> (bytes.getData());
        const size_t size = bytes.getSize();
        // Parsing starts just past the two magic bytes.
        size_t pos = 2;

        if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '2'))
            return (error = "'" + path + "' is not a PGM file"), false;

        const bool plain = data[1] == '2';

        auto skipSpace = [&]
        {
            while (pos < size && (std::isspace (data[pos]) || data[pos] == '#'))
            {
                // A comment runs to the end of its line.
                if (data[pos] == '#')
                    while (pos < size && data[pos] != '\n')
                        ++pos;
                else
                    ++pos;
            }
        };

        auto readNumber = [&] (int64_t& value)
        {
            skipSpace();
            value = 0;
            const size_t start = pos;

            // At most ten digits per number keeps the value within int64; a sign is not accepted,
            // so "-5" reads as no number.
            while (pos < size && std::isdigit (data[pos]) && pos - start < 10)
                value = value * 10 + (data[pos++] - '0');

            return pos > start;
        };

        int64_t w = 0, h = 0, maxValue = 0;

        // A maximum above 255 means 16-bit samples, which are refused.
        if (! readNumber (w) || ! readNumber (h) || ! readNumber (maxValue) || maxValue < 1 || maxValue > 255)
            return (error = "'" + path + "' has a damaged or 16-bit PGM header"), false;

        if (! sxIsValidImageSize (w, h))
            return (error = "'" + path + "' has an unusable size"), false;

        auto image = std::make_unique<SxImageAlphaByte> ((int) w, (int) h);
        const int64_t count = w * h;

        if (plain)
        {
            for (int64_t i = 0; i < count; ++i)
            {
                int64_t v = 0;

                if (! readNumber (v))
                    return (error = "'" + path + "' ends early"), false;

                // Example: maximum 15, value 7 gives 7*255/15 = 119; values above the maximum
                // clamp to 255.
                image->data[i] = (uint8_t) juce::jmin ((int64_t) 255, v * 255 / maxValue);
            }
        }
        else
        {
            // Exactly one byte after the maximum value separates the header from the pixels.
            ++pos;   // the single blank after the header

            // The remaining bytes must cover width times height; any bytes past that are ignored.
            if (pos > size || (int64_t) (size - pos) < count)
                return (error = "'" + path + "' ends early"), false;

            for (int64_t i = 0; i < count; ++i)
                image->data[i] = (uint8_t) juce::jmin ((int64_t) 255, (int64_t) data[pos + (size_t) i] * 255 / maxValue);
        }

        out = std::move (image);
        return true;
    }

    inline bool writePgm (const SxImageAlphaByte& image, const juce::String& path)
    {
        juce::MemoryOutputStream out;
        out << "P5\n" << image.width << " " << image.height << "\n255\n";
        out.write (image.data, (size_t) image.width * (size_t) image.height);
        // The whole file is replaced in one write with the assembled header and pixels.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path).replaceWithData (out.getData(), out.getDataSize());
    }
}
