/*
 * Shows a file chooser limited to JPEG, PNG and TIFF files, and passes the chosen file to the core
 * image loader.
 */
#include "SxImageChooser.h"

#include "core/images/SxImageLoader.h"

juce::File chooseImageFile()
{
    juce::FileChooser chooser ("Image Selection", juce::File(), "*.jpg;*.jpeg;*.png;*.tiff;*.tif", true);

    if (chooser.browseForFileToOpen (nullptr))
        return chooser.getResult();

    return {};
}

SxImageRgbaBytes* chooseAndLoadImageFile()
{
    return loadImageFileWithOrientation (chooseImageFile());
}
