#pragma once

#include "document/DocumentSession.h"

//==============================================================================
/**
    Opening or saving a large photograph takes seconds: while the window shows, the
    reading or writing runs on a worker behind the busy box (spinner and status text),
    so the user sees that something happens instead of a frozen window.

    The work handed over touches only temporaries or the result being written, never a
    component, so it may run on the worker while the message thread waits in the busy
    box's modal loop. Without a showing view (tests, the batch) it runs at once on the
    calling thread.
*/
namespace DocumentFileActivity
{
    /** A runner for DocumentSession::open and DocumentSession::save: behind the busy box
        with the message when view is showing, else on the calling thread. */
    DocumentSession::WorkRunner behindBusyBox (juce::Component* view, const juce::String& message);
}
