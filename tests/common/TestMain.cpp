#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/base/SxDefaultTypeface.h"

// One JUCE initialisation (message manager, desktop) for the whole test run, so GUI
// classes can be made in tests; GUI behaviour runs under Xvfb.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInit;
    SxDefaultTypeface::install();    // the application's text widths
    return RUN_ALL_TESTS();
}
