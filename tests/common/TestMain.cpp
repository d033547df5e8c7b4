#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>

// Built twice: with the widget modules for the tests of the libraries that have widgets,
// and without them for the tests of the libraries that know none.
#if JUCE_MODULE_AVAILABLE_juce_gui_basics
 #include "toolkit/base/SxDefaultTypeface.h"
#endif

// One JUCE initialisation (message manager, and the desktop where the widget modules
// are linked) for the whole test run, so GUI classes can be made in tests; GUI
// behaviour runs under Xvfb.
int main (int argc, char** argv)
{
    // The tests' fixed font set also when a test program is started by hand (ctest sets
    // it too); the applications the tests start inherit it.
   #ifdef OSTRELLE_TEST_FONT_DIR
    ::setenv ("JUCE_FONT_PATH", OSTRELLE_TEST_FONT_DIR, 0);
   #endif

    // Decoded content pictures are not kept in the user's cache folder by tests (nor by
    // the applications they start) unless a test asks for it.
    ::setenv ("OSTRELLE_CONTENT_CACHE", "0", 0);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
   #if JUCE_MODULE_AVAILABLE_juce_gui_basics
    SxDefaultTypeface::install();    // the application's text widths
   #endif
    return RUN_ALL_TESTS();
}
