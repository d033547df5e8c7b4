#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class Layer;

/**
    The layer-type registry: process-wide lists of prototype layers, one object of
    every class that can appear in a stored stack, so that a stored class name turns
    back into a new layer. A second list serves sub-layer classes.

    The lists do not own their prototypes: the application creates its effect styles
    once, registers them at start-up and keeps them for the whole run (see
    registerEffectStyles). A LayerManager never deletes a registered prototype.
    Registration happens on the message thread before any document is loaded; the lists
    are only read afterwards.
*/

/** Appends a prototype to the layer list (duplicates are not checked). */
void registerLayerType (Layer* prototype);

/** Appends a prototype to the sub-layer list. */
void registerSubLayerType (Layer* prototype);

/** The registered sub-layer prototypes, in order of registration (not owned). */
std::vector<Layer*> getSubLayerPrototypes();

/** A new object (the caller owns it) of the first registered layer class whose class
    name equals className exactly, else of the first such sub-layer class; null when
    neither list knows the name. Never the prototype itself. */
Layer* createLayerByClassName (const juce::String& className);

/** The same search over the sub-layer list only. */
Layer* createSubLayerByClassName (const juce::String& className);

/** The registered layer prototype of that class name, or null. */
Layer* findLayerPrototype (const juce::String& className);

/** Whether the object is a registered prototype of either list. */
bool isRegisteredLayerPrototype (const Layer* layer);

/** Empties both lists. Only for tests and tools that register prototypes of their own
    and delete them afterwards; the application never calls it. */
void clearLayerTypeRegistry();

/** The class name a layer is stored under: its declared class name, with any
    "Class " a compiler would put in front removed. */
juce::String getLayerClassName (const Layer& layer);
