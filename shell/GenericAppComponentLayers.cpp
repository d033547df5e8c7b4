#include "GenericAppComponentLayers.h"

GenericAppComponentLayers::GenericAppComponentLayers()
{
    registerAsInstance();
    LayerPanelHost::setInstance (this);

    stackEditor.onStepRecorded = [this]
    {
        if (auto* user = getUserSettings())
            SxUndo::noteSnapshotTaken (*user);
    };
    // The render workers read the stack, and the view may show the output of a layer
    // about to go.
    stackEditor.beforeEdit = [this] (bool removing)
    {
        finishRunningRender();

        if (removing)
            layerMode.letGoOfShownResult();
    };
    LayerStackEditor::setInstance (&stackEditor);
}

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    if (LayerPanelHost::getInstance() == this)
        LayerPanelHost::setInstance (nullptr);

    if (auto* panel = getEffectPanel())
        panel->removeComponentListener (this);

    // The call-out is a child of the window, which may outlive this component; the
    // layer panel goes with its owner, before the stack does.
    share.release();
}

void GenericAppComponentLayers::initialiseComplete()
{
    // The message loop runs now; the framework's part follows 100 ms later.
    startTimer (initialiseCompleteTimer, initialiseCompleteDelayMs);
    share.startSearch();
}

void GenericAppComponentLayers::timerCallback (int timerId)
{
    switch (timerId)
    {
        case initialiseCompleteTimer:   stopTimer (timerId); GenericAppComponent::initialiseComplete(); break;
        case saveImageTimer:            stopTimer (timerId); saveImage(); break;
        case saveProjectTimer:          stopTimer (timerId); saveProjectWithChooser(); break;
        case layerProjectSaveTimer:     stopTimer (timerId); break;
        default:                        GenericAppComponent::timerCallback (timerId); break;
    }
}

void GenericAppComponentLayers::newProject (bool fresh)
{
    if (isLayerMode()) layerMode.newProject (fresh); else GenericAppComponent::newProject (fresh);
}

void GenericAppComponentLayers::selectEffect (int index, bool render)
{
    if (isLayerMode()) layerMode.selectEffect (index, render); else GenericAppComponent::selectEffect (index, render);
}

void GenericAppComponentLayers::undo()
{
    if (! isLayerMode()) GenericAppComponent::undo(); else if (session.workingImage != nullptr) layerMode.applySnapshot (session.undoHistory.undo());
}

void GenericAppComponentLayers::redo()
{
    if (! isLayerMode()) GenericAppComponent::redo(); else if (session.workingImage != nullptr) layerMode.applySnapshot (session.undoHistory.redo());
}

void GenericAppComponentLayers::controlChanged (juce::Component* sender)
{
    if (! share.dispatch (sender)) GenericAppComponent::controlChanged (sender);
}

void GenericAppComponentLayers::selectAllInTool()
{
    if (! layerMode.selectAll()) GenericAppComponent::selectAllInTool();
}

//==============================================================================
void GenericAppComponentLayers::openImage (const juce::File& file, bool fitLater)
{
    const bool mayAsk = asksAboutUnsavedChanges() || documents.hasUnsavedChanges();

    if (! mayAsk)
    {
        GenericAppComponent::openImage (file, fitLater);
        return;
    }

    // A file that cannot be read is said so at once: asking first whether to save the
    // edits it would replace only to fail afterwards helps nobody.
    auto photograph = documents.readAhead (file);

    if (photograph == nullptr)
        return;

    if (asksAboutUnsavedChanges())
    {
        if (projects.askBeforeOpeningImage (file))
            documents.open (std::move (photograph), fitLater);

        return;
    }

    // Another photograph replaces the document: its unsaved edits are not thrown away
    // without the same question the close button asks.
    juce::Component::SafePointer<GenericAppComponentLayers> self (this);

    documents.leaveDocument ("opening " + file.getFileName().quoted(), [self, photograph, fitLater]
    {
        if (self != nullptr)
            self->documents.open (photograph, fitLater);
    });
}
