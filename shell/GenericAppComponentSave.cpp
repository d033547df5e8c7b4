#include "GenericAppComponent.h"
#include "SxDocumentFiles.h"

#include "core/images/SxImage.h"
#include "core/storage/SxSafeFile.h"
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

    // The batch claims its output name only when the file is complete: other batches
    // and programs may have taken the name guessed before the render.
    SxDocumentFiles::BatchOutput batch { batchOutput, batchInput, {} };
    const auto error = SxDocumentFiles::writeImage (std::move (image), file, documentResolutionX, documentResolutionY,
                                                    imageProperties, batchMode ? &batch : nullptr);

    if (error.isNotEmpty())
    {
        reportDocumentError ("Cannot Save Image", "Could not save " + file.getFileName().quoted() + ": " + error + ".");
        return false;
    }

    markDocumentSaved();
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

    // A folder the result could never go into is found before the render, not after.
    const auto folderProblem = SxSafeFile::checkFolderWritable (output.getParentDirectory());

    if (folderProblem.isNotEmpty())
    {
        reportDocumentError ("Cannot Save Image", "Could not save: " + folderProblem + ".");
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
