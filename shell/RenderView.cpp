#include "GenericAppComponent.h"
#include "DocumentView.h"
#include "RenderHiResActivityThread.h"

#include "core/images/SxImage.h"
#include "layers/LayerManager.h"

// The window's side of the preview renders: the busy indication while a worker runs and
// the picture the document view shows. The renders themselves are PreviewRenderer's.

//==============================================================================
RenderHiResActivityThread::RenderHiResActivityThread (LayerManager& manager, GenericAppComponent& o,
                                                      bool rerender, const juce::String& message, int stopTimeoutMs)
    : ThreadedActivityWindow (message, stopTimeoutMs), layerManager (manager), owner (o), rerenderPreview (rerender)
{
}

void RenderHiResActivityThread::run()
{
    renderFullSize (layerManager, owner, rerenderPreview);
}

void RenderHiResActivityThread::renderFullSize (LayerManager&, GenericAppComponent& owner, bool rerenderPreview)
{
    owner.getSession().runFullSizeRender (rerenderPreview);
}

namespace
{
    /** The busy box while the message thread waits for a render already running. */
    class FullSizeRenderWait  : public ThreadedActivityWindow
    {
    public:
        FullSizeRenderWait (std::function<bool()> f, const juce::String& message)
            : ThreadedActivityWindow ("Rendering...", 10000), finished (std::move (f))
        {
            setStatusMessage (message);
        }

        void run() override
        {
            while (! finished() && ! threadShouldExit())
                juce::Thread::sleep (5);
        }

    private:
        std::function<bool()> finished;
    };
}

//==============================================================================
void GenericAppComponent::applyRenderResult()
{
    if (session.layerManager != nullptr)
        showRenderedImage (session.renderPreview());
}

void GenericAppComponent::showRenderedImage (SxImageRgbaBytes* image)
{
    if (auto* view = getDocument())
        view->setDocumentImage (image);

    viewCopyDuringRender.reset();
}

void GenericAppComponent::previewRenderRequested()
{
    presets.holdForRender();
}

void GenericAppComponent::previewRenderStarted (bool showIndicator)
{
    renderBusy = true;
    repaintDocument();

    const bool showIt = shouldShowRenderOverlay() && showIndicator;
    showActivityOverlay ("Rendering...", true, showIt);

    if (auto* overlay = controls.getActivityOverlay(); overlay != nullptr && ! overlay->isCurrentlyModal (false))
        enterModalOverlay (overlay, true);
}

void GenericAppComponent::previewRendered (SxImageRgbaBytes* image)
{
    if (session.layerManager != nullptr)
        showRenderedImage (image);

    exitModalOverlay (controls.getActivityOverlay());
    hideActivityOverlay();
    renderBusy = false;
    renderFinished();
}

void GenericAppComponent::previewRegionRendered (SxImageRgbaBytes* image, const SxRect& region, bool newImage)
{
    auto* view = getDocument();

    if (newImage || view == nullptr || view->getDocumentImage() != image)
        showRenderedImage (image);
    else
        view->updateImageRegion (region);
}

void GenericAppComponent::fullSizeRenderStarted()
{
    renderBusy = true;

    // The layers overwrite or replace their outputs during the render, and the view
    // paints (the chooser and the busy box run the message loop) from the picture it
    // was given last: it shows a copy held here until the next rendered picture
    // replaces it.
    if (auto* view = getDocument())
    {
        view->setSuspendToolPaint (true);

        if (auto* shown = view->getDocumentImage(); shown != nullptr && shown != viewCopyDuringRender.get())
        {
            auto copy = SxRetained<SxImageRgbaBytes>::adopt (shown->createCopy());

            if (copy != nullptr)
            {
                view->setDocumentImage (copy.get());
                viewCopyDuringRender = std::move (copy);
            }
        }
    }

    repaintDocument();
}

void GenericAppComponent::waitForFullSizeRender (const std::function<bool()>& finished, const juce::String& message)
{
    // Without a window to hold the busy box the caller simply waits.
    if (documentView != nullptr && documentView->isShowing())
    {
        FullSizeRenderWait wait (finished, message);
        wait.runThread (5);
    }
}

void GenericAppComponent::fullSizeRenderEnded (bool previewRendered, SxImageRgbaBytes* image)
{
    if (auto* view = getDocument())
        view->setSuspendToolPaint (false);

    if (previewRendered)
        showRenderedImage (image);

    renderBusy = false;
    renderFinished();
}
