#pragma once

#include <X11/Xlib.h>

//==============================================================================
/**
    The few Xlib calls the platform layer makes, from the X library loaded when first
    needed.

    Linking Xlib would load it and its dependencies into every process at start,
    including the batch mode and the developer tool, which never talk to a display. The
    framework loads the same library by name when it opens its window, so both share
    one library and one set of handlers.
*/
struct SxX11Library
{
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*bell) (Display*, int) = nullptr;
    int (*flush) (Display*) = nullptr;
    XIOErrorHandler (*setIOErrorHandler) (XIOErrorHandler) = nullptr;

    /** The library, loaded and resolved once (from any thread); null when it cannot be
        loaded or lacks one of the calls, which callers treat as "no display". */
    static const SxX11Library* get();
};
