#pragma once

#include "core/images/SxImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    The chooser through which the user picks a photograph. It sits with the widgets;
    the loading itself is the core's (SxImageLoader.h).
*/

/** Shows the "Image Selection" chooser; an empty File when the user cancels. */
juce::File chooseImageFile();

/** The chooser, then loadImageFileWithOrientation of the chosen file. */
SxImageRgbaBytes* chooseAndLoadImageFile();
