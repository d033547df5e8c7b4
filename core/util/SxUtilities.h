#pragma once

#include <juce_core/juce_core.h>

/**
    Small shared helpers: render timing written to the framework's logger, an
    optional debug log file, the cached processor count, class names for saved
    documents and a few fixed platform answers.
*/

void startTimingA();
void startTimingB();

/** Writes message + "Total : " + the seconds since the matching start. */
void logTimingA (const juce::String& message);
void logTimingB (const juce::String& message);

/** Reads the clock for the message and writes nothing. */
void logTimingNowhere (const juce::String& message);

/** Starts a debug log file at path (at most 128 KiB to begin with) and its clock. */
void startTimingLog (const juce::String& path);

/** Writes message + ":" + the seconds since startTimingLog, when a debug log exists. */
void logTimingToFile (const juce::String& message);

/** Writes a last line, then closes the debug log and clears the current logger. */
void stopTimingLog (const juce::String& message);

/** The number of processors this process may run on (no more than its affinity allows),
    asked once and then cached. */
int getCachedNumCpus();

/** Removes every "Class " (any letter case) from a type name. */
juce::String stripClassPrefix (const juce::String& name);

/** The physical memory size in megabytes. */
int getSystemMemoryMegabytes();

/** Whether the application allows every display orientation: never. */
bool allowsAllOrientations();

/**
    The bare class name under which a class is saved in documents ("Antique", never a
    compiler's mangled name). Classes that are saved by name declare it with
    SX_DECLARE_CLASS_NAME; readers still pass stored names through stripClassPrefix so
    documents that carry the word "class" before the name keep loading.
*/
#define SX_DECLARE_CLASS_NAME(name) \
    static juce::String getStaticClassName()  { return name; } \
    virtual juce::String getClassName() const { return name; }
