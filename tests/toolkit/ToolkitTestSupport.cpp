#include "ToolkitTestSupport.h"

#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)   { return 0; }
}

void tolerateXErrors()
{
    // The framework installs a forgiving handler only inside an application object.
    // Without it, a bare virtual display (no window manager, so some window-manager
    // atoms do not exist yet) makes Xlib's default handler end the test process.
    static const bool installed = [] { XSetErrorHandler (ignoreXError); return true; }();
    juce::ignoreUnused (installed);
}
