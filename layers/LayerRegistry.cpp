/*
 * Keeps two process-wide lists of prototype layers, one for layer classes and one for sub-layer
 * classes, and turns a class name back into a new object by asking the first prototype whose
 * stored class name matches for a new instance. Lookups walk the lists in registration order, so
 * with duplicate names the earliest prototype wins, and creation by name falls back from the layer
 * list to the sub-layer list.
 */
#include "LayerRegistry.h"

#include "Layer.h"

#include <vector>

namespace
{
    std::vector<Layer*>& layerTypes()
    {
        // Created on first use, so registration from anywhere finds the list constructed.
        static std::vector<Layer*> list;
        return list;
    }

    std::vector<Layer*>& subLayerTypes()
    {
        static std::vector<Layer*> list;
        return list;
    }

    Layer* findIn (const std::vector<Layer*>& list, const juce::String& className)
    {
        // An empty name matches nothing.
        if (className.isEmpty())
            return nullptr;

        for (auto* prototype : list)
            if (getLayerClassName (*prototype) == className)
                return prototype;

        return nullptr;
    }
}

juce::String getLayerClassName (const Layer& layer)
{
    return stripClassPrefix (layer.getClassName());
}

std::vector<Layer*> getSubLayerPrototypes()
{
    // Returns a copy of the pointers; the prototypes themselves stay shared.
    return subLayerTypes();
}

void registerLayerType (Layer* prototype)
{
    if (prototype != nullptr)
        layerTypes().push_back (prototype);
}

void registerSubLayerType (Layer* prototype)
{
    if (prototype != nullptr)
        subLayerTypes().push_back (prototype);
}

Layer* findLayerPrototype (const juce::String& className)
{
    return findIn (layerTypes(), className);
}

Layer* createLayerByClassName (const juce::String& className)
{
    if (auto* prototype = findIn (layerTypes(), className))
        return prototype->createInstance();

    return createSubLayerByClassName (className);
}

Layer* createSubLayerByClassName (const juce::String& className)
{
    if (auto* prototype = findIn (subLayerTypes(), className))
        return prototype->createInstance();

    return nullptr;
}

bool isRegisteredLayerPrototype (const Layer* layer)
{
    if (layer == nullptr)
        return false;

    // Matches by object identity, not by class name.
    for (auto* list : { &layerTypes(), &subLayerTypes() })
        for (auto* prototype : *list)
            if (prototype == layer)
                return true;

    return false;
}

void clearLayerTypeRegistry()
{
    // Only the pointers go; the prototypes are not deleted here.
    layerTypes().clear();
    subLayerTypes().clear();
}
