#pragma once

#include "SxToolCommon.h"
#include "core/util/SxRowBands.h"

#include <algorithm>
#include <map>

/**
    Option parsing shared by the subcommands that take "--name value" options after their
    positional arguments.
*/
namespace sxtool
{
    /** Positional arguments, then "--name value" options (a few are bare flags). */
    struct Options
    {
        Args positional;
        std::map<juce::String, juce::String> named;
        juce::String error;

        Options (const Args& a, std::initializer_list<const char*> flags = {})
        {
            for (size_t i = 0; i < a.size(); ++i)
            {
                if (! a[i].startsWith ("--"))
                {
                    positional.push_back (a[i]);
                    continue;
                }

                if (std::find_if (flags.begin(), flags.end(), [&] (const char* f) { return a[i] == f; }) != flags.end())
                    named[a[i]] = "1";
                else if (i + 1 < a.size())
                {
                    const auto key = a[i];
                    named[key] = a[++i];
                }
                else
                    error = "option " + a[i] + " needs a value";
            }
        }

        bool has (const char* name) const           { return named.count (name) != 0; }

        /** The option as a float, or the fallback when absent; false when present but not a number. */
        bool number (const char* name, float& out, float fallback) const
        {
            out = fallback;
            return ! has (name) || parseFloat (named.at (name), out);
        }
    };

    /** Sets the filters' thread count from "--threads N" (1 to 64) when given. */
    inline bool applyThreads (const Options& o, juce::String& error)
    {
        if (! o.has ("--threads"))
            return true;

        int n = 0;

        if (! parseInt (o.named.at ("--threads"), n) || n < 1 || n > 64)
        {
            error = "--threads must be 1 to 64";
            return false;
        }

        setFilterThreadCount (n);
        return true;
    }
}
