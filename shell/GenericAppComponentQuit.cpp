/*
 * Tracks unsaved changes by comparing a single-line XML snapshot of the document's settings with
 * the one recorded at the last save. The snapshot covers the whole layer stack in layer mode and
 * only the effect layer otherwise. askAboutUnsavedChanges asks before closing and tells its
 * callback whether the window may close.
 */
#include "GenericAppComponent.h"

#include "core/storage/SxPropertySet.h"
#include "layers/LayerManager.h"

namespace
{
    /** The document's settings as text, the same snapshot undo keeps. */
    juce::String documentState (LayerManager* manager, bool layerMode)
    {
        if (manager == nullptr)
            return {};

        // Uses the same snapshot functions as undo, so the comparison sees exactly what an undo
        // step would record.
        const auto snapshot = layerMode ? SxUndo::makeLayerSnapshot (*manager)
                                        : SxUndo::makeEffectSnapshot (manager->getEffectLayer());
        const auto xml = snapshot.createXml();
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
    }
}

bool GenericAppComponent::hasUnsavedChanges() const
{
    // With no image or manager, or in batch mode, nothing ever counts as unsaved.
    if (workingImage == nullptr || layerManager == nullptr || batchMode)
        return false;

    return documentState (layerManager.get(), isLayerMode()) != savedDocumentState;
}

void GenericAppComponent::markDocumentSaved()
{
    savedDocumentState = documentState (layerManager.get(), isLayerMode());
}

void GenericAppComponent::askAboutUnsavedChanges (std::function<void (bool mayClose)> onDone)
{
    juce::Component::SafePointer<GenericAppComponent> self (this);

    juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, "Unsaved Changes",
                                           "The photograph has changes that are not saved. Save them before closing?",
                                           "Save", "Discard", "Cancel", this,
                                           juce::ModalCallbackFunction::create ([self, onDone] (int choice)
    {
        // The box answers asynchronously, and the component may have been deleted by then; onDone
        // is then never called.
        if (self == nullptr)
            return;

        switch (choice)
        {
            // 1 is Save, 2 is Discard, and 0 (Cancel or Escape) keeps the window open.
            case 1:
                // The save may be cancelled or fail: the window then stays with its edits.
                self->saveImage();

                // Closing is allowed only when nothing is left unsaved after the save, checked by
                // a fresh snapshot comparison.
                if (self != nullptr)
                    onDone (! self->hasUnsavedChanges());

                break;

            case 2:     onDone (true); break;
            default:    onDone (false); break;
        }
    }));
}
