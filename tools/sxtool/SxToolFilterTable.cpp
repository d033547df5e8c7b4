/*
 * A name-ordered table of `sxtool filter` operations, filled by static SxToolFilter objects in
 * other source files before main runs; findFilter looks one up by name and registeredFilterUsages
 * joins their usage texts for the help listing. The table is a function-local static, so it exists
 * on first use whatever order the registering files are initialised in. The same static
 * initialisation reads SX_THREADS once.
 */
#include "SxToolCommon.h"
#include "filters/SxRowBands.h"

#include <cstdlib>
#include <map>

namespace sxtool
{
    namespace
    {
        struct FilterEntry
        {
            juce::String usage;
            CommandFunction fn;
        };

        std::map<juce::String, FilterEntry>& filters()
        {
            static std::map<juce::String, FilterEntry> table;
            return table;
        }

        /** SX_THREADS=N sets the number of threads the filters may use (1 keeps every
            operation on one thread), so runs can be compared. */
        struct ThreadCountFromEnvironment
        {
            ThreadCountFromEnvironment()
            {
                if (const char* text = std::getenv ("SX_THREADS"))
                {
                    int n = 0;

                    // Zero, negative or non-numeric values are ignored, leaving the filters' own
                    // thread count.
                    if (parseInt (text, n) && n > 0)
                        setFilterThreadCount (n);
                }
            }
        };

        const ThreadCountFromEnvironment threadCountFromEnvironment;
    }

    SxToolFilter::SxToolFilter (const char* name, const char* usage, CommandFunction fn)
    {
        // A second registration under the same name replaces the first.
        filters()[name] = { usage, std::move (fn) };
    }

    const CommandFunction* findFilter (const juce::String& name)
    {
        auto it = filters().find (name);
        // Map nodes never move, so the returned pointer stays valid for the rest of the run.
        return it != filters().end() ? &it->second.fn : nullptr;
    }

    juce::String registeredFilterUsages()
    {
        juce::StringArray usages;

        for (const auto& entry : filters())
            usages.add (entry.second.usage);

        return usages.joinIntoString (" | ");
    }
}
