#include "GenericAppComponent.h"
#include "SxDocumentFiles.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"

#include <iostream>

//==============================================================================
juce::File GenericAppComponent::chooseSaveFile (const juce::File& startFile)
{
    juce::FileChooser chooser ("Save Image Location", startFile, "*.jpg;*.jpeg;*.png;*.tif", true);

    if (chooser.browseForFileToSave (true))
        return chooser.getResult();

    return {};
}

void GenericAppComponent::saveImage()
{
    if (fullSizeImage == nullptr)
        return;

    juce::File output;

    if (batchMode)
    {
        juce::String error;

        if (! SxDocumentFiles::freeBatchOutputFile (batchOutput, batchInput, output, error))
        {
            reportDocumentError ("Cannot Save Image", "Could not save: " + error + ".");
            return;
        }
    }

    auto* result = renderFullResolution (false);

    if (result == nullptr)
    {
        reportDocumentError ("Cannot Save Image", "Could not save: the image could not be rendered.");
        return;
    }

    if (! batchMode)
    {
        const auto imagePath = getUserSettings() != nullptr ? getUserSettings()->getValue ("ImagePath", {}) : juce::String();
        output = chooseSaveFile (SxDocumentFiles::saveChooserStartFile (imagePath, currentFile));
    }

    if (output.getFullPathName().isEmpty())
    {
        result->release();
        return;
    }

    writeSavedImage (result, output);
}

bool GenericAppComponent::writeSavedImage (SxImageRgbaBytes* result, juce::File file)
{
    auto image = SxRetained<SxImageRgbaBytes>::adopt (result);

    if (file.getFileExtension().isEmpty())
    {
        const auto imagePath = getUserSettings() != nullptr ? getUserSettings()->getValue ("ImagePath", {}) : juce::String();
        const auto extension = juce::File::isAbsolutePath (imagePath) ? juce::File (imagePath).getFileExtension() : juce::String();
        file = juce::File (file.getFullPathName() + extension);
    }

    if (! useImageLocation)
        if (auto* user = getUserSettings())
            user->setValue ("ImagePath", file.getFullPathName());

    const auto error = SxDocumentFiles::writeImage (std::move (image), file, documentResolutionX, documentResolutionY,
                                                    imageProperties);

    if (error.isNotEmpty())
    {
        reportDocumentError ("Cannot Save Image", "Could not save " + file.getFileName().quoted() + ": " + error + ".");
        return false;
    }

    return true;
}

//==============================================================================
void GenericAppComponent::runCommandLineRender()
{
    suppressPreview = true;

    // A name the save could not write is refused before anything is read or rendered.
    juce::File output;
    juce::String error;

    if (! SxDocumentFiles::freeBatchOutputFile (batchOutput, batchInput, output, error))
    {
        reportDocumentError ("Cannot Save Image", "Could not save: " + error + ".");
        return;
    }

    if (! batchOutput.getParentDirectory().isDirectory())
    {
        reportDocumentError ("Cannot Save Image", "Could not save: the folder "
                             + batchOutput.getParentDirectory().getFullPathName().quoted() + " does not exist.");
        return;
    }

    if (! openImageFile (batchInput, false))
        return;

    if (isLayerMode())
        return;     // the layer mode's batch belongs to its own component

    newProject (false);
    refreshUI();
    randomizeStyle();

    auto* base = getBaseLayer();

    if (base == nullptr || layerManager == nullptr)
        return;

    layerManager->fullSize = true;
    base->sourceImage = fullSizeImage.get();

    if (auto* effect = layerManager->getEffectLayer())
        effect->beginFullSizeRender (workingImage.get(), fullSizeImage.get());

    saveImage();
}
