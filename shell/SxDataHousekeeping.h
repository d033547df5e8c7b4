#pragma once

#include <juce_core/juce_core.h>

/**
    What every start does to the application's data folder before anything is read or
    written there: makes it private to the user, notes it as the place where
    temporaries in other folders are recorded, and removes what processes that died
    left behind (temporaries of dead processes, and for a window start the swap file of
    a killed session).
*/
namespace SxDataHousekeeping
{
    /** windowStart: the single window instance is starting (the swap file belongs to it
        alone; a batch never writes one). */
    void prepare (const juce::File& applicationData, bool windowStart);

    /** Everything the process has open as temporaries, removed; safe in a signal
        handler. */
    void removeLiveTemporaries() noexcept;
}
