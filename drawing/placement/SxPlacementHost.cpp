/*
 * Routes the placement tools' requests to the registered SxPlacementHost, or, with none
 * registered, to the application's existing hosts. Each static answer checks the registered host
 * first and uses its answer as it stands, even (0, 0) or null. The SxPlacementView functions
 * convert between image and view coordinates, guarding against a null view and a non-positive
 * zoom.
 */
#include "SxPlacementHost.h"

#include "layerpanel/LayerPanelHost.h"
#include "layers/LayerHost.h"
#include "toolkit/base/SxTool.h"
#include "toolkit/base/SxToolkitHost.h"

#include <atomic>

namespace
{
    // Holds the registered host without owning it. Null selects the fallbacks, so the host must
    // unregister before it is destroyed.
    std::atomic<SxPlacementHost*> registeredHost { nullptr };
}

void SxPlacementHost::setInstance (SxPlacementHost* host) noexcept    { registeredHost = host; }
SxPlacementHost* SxPlacementHost::getInstance() noexcept              { return registeredHost.load(); }

SxPoint SxPlacementHost::sourceImageSize()
{
    if (auto* h = getInstance())
        return h->getSourceImageSize();

    // Without a host of its own the application's view knows the working image.
    if (auto* view = documentView())
        if (auto* image = view->getToolSourceImage())
            return { (float) image->width, (float) image->height };

    // Reached when there is neither a host nor a view with a working image.
    return { 0.0f, 0.0f };
}

void SxPlacementHost::requestRender (const SxRect& area, bool interactive)
{
    if (auto* h = getInstance())
        h->renderRegion (area, interactive);
    else
        LayerHost::requestRegionRender (area, interactive);
}

void SxPlacementHost::takeUndoSnapshot()
{
    if (auto* h = getInstance())
        h->saveUndoState();
    else
        LayerPanelHost::takeUndoSnapshot();
}

bool SxPlacementHost::rendering()
{
    auto* h = getInstance();
    // Without a host this is never busy.
    return h != nullptr && h->isRendering();
}

int SxPlacementHost::mainComponentHeight()
{
    if (auto* h = getInstance())
        return h->getMainComponentHeight();

    auto* toolkit = SxToolkitHost::getInstance();
    auto* main = toolkit != nullptr ? toolkit->getMainComponent() : nullptr;
    return main != nullptr ? main->getHeight() : 0;
}

SxToolDocument* SxPlacementHost::documentView()
{
    if (auto* h = getInstance())
        return h->getDocumentView();

    auto* toolkit = SxToolkitHost::getInstance();
    // The cast yields null when the toolkit's view is not an SxToolDocument.
    return toolkit != nullptr ? dynamic_cast<SxToolDocument*> (toolkit->getDocumentView()) : nullptr;
}

juce::Time SxPlacementHost::now()
{
    auto* h = getInstance();
    return h != nullptr ? h->getCurrentTime() : juce::Time::getCurrentTime();
}

//==============================================================================
namespace SxPlacementView
{
    float getZoom (const SxToolDocument* view)
    {
        if (view == nullptr)
            return 1.0f;

        const float z = view->getZoom();
        // A zoom of 0 would turn every view distance into an infinite image distance.
        return z > 0.0f ? z : 1.0f;
    }

    SxPoint imageToView (const SxToolDocument* view, const SxPoint& p)
    {
        // A zoom of 0 or below leaves the point unchanged, matching getZoom's treatment of such a
        // zoom as 1.
        return view != nullptr && view->getZoom() > 0.0f ? view->imageToView (p) : p;
    }

    SxPoint viewToImage (const SxToolDocument* view, const SxPoint& p)
    {
        return view != nullptr && view->getZoom() > 0.0f ? view->viewToImage (p) : p;
    }

    SxRect imageRectToView (const SxToolDocument* view, const SxRect& r)
    {
        const auto a = imageToView (view, { r.left, r.top });
        // Only the two opposite corners are mapped, so the result stays axis-aligned.
        const auto b = imageToView (view, { r.right, r.bottom });
        return { a.x, a.y, b.x, b.y };
    }

    SxRect getImageBounds (const SxToolDocument* view)
    {
        if (view == nullptr)
            return {};

        const auto s = view->getImageSize();
        if (s.x <= 0.0f || s.y <= 0.0f)
            return {};

        // The bounds are inclusive pixel coordinates: an 800 × 600 image gives (0, 0, 799, 599).
        return { 0.0f, 0.0f, s.x - 1.0f, s.y - 1.0f };
    }

    float getImageScale (const SxToolDocument* view)
    {
        if (view == nullptr)
            return 0.0f;

        const auto s = view->getImageSize();
        // For example, a 2048 × 1536 image gives 2048 / 1024 = 2.0.
        return juce::jmax (s.x, s.y) / 1024.0f;
    }
}
