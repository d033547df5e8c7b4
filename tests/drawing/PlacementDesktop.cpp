#include "PlacementTestSupport.h"

#include <X11/Xlib.h>

namespace
{
    int ignorePlacementXError (Display*, XErrorEvent*)   { return 0; }
}

void placementtest::tolerateXErrors()
{
    // The framework installs a forgiving handler only inside an application object; a
    // bare virtual display (no window manager, so some atoms do not exist yet) would
    // otherwise have Xlib's default handler end the test process.
    static const bool installed = [] { XSetErrorHandler (ignorePlacementXError); return true; }();
    juce::ignoreUnused (installed);
}
