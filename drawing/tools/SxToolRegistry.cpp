/*
 * Keeps one process-wide table of tool rigs keyed by name, each entry holding a description and a
 * factory, and formats numbers, points and rectangles for the rigs' log lines. Registrations write
 * into the table, which is built on first use. create, getNames and getDescription only read it.
 * The table is a std::map, so names come back in the map's sorted order and a second registration
 * under a taken name is refused.
 */
#include "SxToolRegistry.h"

#include <cmath>
#include <map>

namespace
{
    struct RegisteredTool
    {
        juce::String description;
        SxToolRegistry::Factory factory;
    };

    // Filled by static registrations before main: a function-local map is made on
    // first use, whatever order the registering files are initialised in.
    std::map<juce::String, RegisteredTool>& registeredTools()
    {
        static std::map<juce::String, RegisteredTool> tools;
        return tools;
    }

    // Rounds through double to two decimals: 72.504 becomes 7250.4, rounds to 7250, then 72.5.
    juce::String formatCoordinate (float v)
    {
        const auto rounded = std::round ((double) v * 100.0) / 100.0;

        // Beyond what an integer holds (or not a number at all): the float as it is.
        if (! std::isfinite (rounded) || std::abs (rounded) > 1.0e15)
            return juce::String (v);

        // Whole results print through int64 with no decimal point, so 3.001 rounds to 3.0 and
        // prints as "3".
        if (rounded == std::floor (rounded))
            return juce::String ((juce::int64) rounded);

        // Prints two decimals and trims the trailing zeros, so 72.5 goes "72.50" to "72.5". A bare
        // point cannot be left behind, because whole values already took the branch above.
        return juce::String (rounded, 2).trimCharactersAtEnd ("0");
    }
}

juce::String SxToolTestRig::describeNumber (float v)
{
    return formatCoordinate (v);
}

juce::String SxToolTestRig::describePoint (const SxPoint& p)
{
    return formatCoordinate (p.x) + "," + formatCoordinate (p.y);
}

juce::String SxToolTestRig::describePenPoint (const SxPoint& p)
{
    return describePoint (p) + " " + formatCoordinate (p.aux1);
}

juce::String SxToolTestRig::describeRect (const SxRect& r)
{
    return formatCoordinate (r.left) + "," + formatCoordinate (r.top) + ","
         + formatCoordinate (r.right) + "," + formatCoordinate (r.bottom);
}

bool SxToolRegistry::add (const juce::String& name, const juce::String& description, Factory factory)
{
    // An empty name or a null factory is refused before the table is touched.
    if (name.isEmpty() || factory == nullptr)
        return false;

    // emplace never overwrites. The first factory under a name stays, and .second reports whether
    // this one went in.
    return registeredTools().emplace (name, RegisteredTool { description, std::move (factory) }).second;
}

std::unique_ptr<SxToolTestRig> SxToolRegistry::create (const juce::String& name)
{
    const auto found = registeredTools().find (name);
    // Each call makes a new rig from the factory. An unknown name gives null.
    return found != registeredTools().end() ? found->second.factory() : nullptr;
}

juce::StringArray SxToolRegistry::getNames()
{
    juce::StringArray names;

    for (const auto& entry : registeredTools())
        names.add (entry.first);

    return names;
}

juce::String SxToolRegistry::getDescription (const juce::String& name)
{
    const auto found = registeredTools().find (name);
    return found != registeredTools().end() ? found->second.description : juce::String();
}
