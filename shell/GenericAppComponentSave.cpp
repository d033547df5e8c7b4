/*
 * Saves the rendered full-resolution image to a file the user chooses, and runs the command-line
 * batch render. saveImage renders first and only then asks where to save. writeSavedImage
 * completes the extension, records the path, encodes behind a busy box and marks the document
 * saved.
 */
#include "GenericAppComponent.h"
#include "BatchRender.h"
#include "DocumentFileActivity.h"
#include "SxDocumentFiles.h"

#include "core/images/SxImage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/StaticImageLayer.h"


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

    auto* result = renderFullResolution (false);

    if (result == nullptr)
    {
        // A render that fails stops the save before any chooser is shown.
        reportDocumentError ("Cannot Save Image", "Could not save: the image could not be rendered.");
        return;
    }

    const auto imagePath = getUserSettings() != nullptr ? getUserSettings()->getValue ("ImagePath", {}) : juce::String();
    const auto output = chooseSaveFile (SxDocumentFiles::saveChooserStartFile (imagePath, currentFile));

    // On cancel the render's reference is released, so the picture is not held.
    if (output.getFullPathName().isEmpty())
    {
        result->release();
        return;
    }

    writeSavedImage (result, output);
}

bool GenericAppComponent::writeSavedImage (SxImageRgbaBytes* result, juce::File file)
{
    // A name without an extension takes the extension of "ImagePath": "out" with ImagePath
    // "/pics/a.png" becomes "out.png". A relative or empty ImagePath adds nothing.
    if (file.getFileExtension().isEmpty())
    {
        const auto imagePath = getUserSettings() != nullptr ? getUserSettings()->getValue ("ImagePath", {}) : juce::String();
        const auto extension = juce::File::isAbsolutePath (imagePath) ? juce::File (imagePath).getFileExtension() : juce::String();
        file = juce::File (file.getFullPathName() + extension);
    }

    // "ImagePath" is updated before the write, so it changes even when the write then fails.
    if (! useImageLocation)
        if (auto* user = getUserSettings())
            user->setValue ("ImagePath", file.getFullPathName());

    // Encoding 18 megapixels takes seconds (PNG many): the window shows that it is busy.
    const auto error = session.save (result, file, DocumentFileActivity::behindBusyBox (documentView, "Saving..."));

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
    // Set before the layer-mode check, so preview renders stay off in both cases.
    suppressPreview = true;

    if (isLayerMode())
        return;     // the layer mode's batch belongs to its own component

    // The batch runs on a session of its own: nothing of this component's window is
    // needed to open, render and save.
    std::vector<Layer*> styles;

    // The batch gets the current group's effects, or no effects when there is no group.
    if (const auto* group = getCurrentEffectGroup())
        styles = group->effects;

    BatchRender batch (getProductAnswers(), styles, settings.get());

    // A nonzero batch result makes the application exit with code 1.
    if (batch.run (batchInput, batchOutput) != 0)
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->setApplicationReturnValue (1);
}
