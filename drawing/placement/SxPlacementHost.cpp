#include "SxPlacementHost.h"

#include "layers/LayerHost.h"
#include "toolkit/base/SxTool.h"

#include <atomic>

namespace
{
    std::atomic<SxPlacementHost*> registeredHost { nullptr };
}

void SxPlacementHost::setInstance (SxPlacementHost* host) noexcept    { registeredHost = host; }
SxPlacementHost* SxPlacementHost::getInstance() noexcept              { return registeredHost.load(); }

SxPoint SxPlacementHost::sourceImageSize()
{
    if (auto* h = getInstance())
        return h->getSourceImageSize();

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
}

bool SxPlacementHost::rendering()
{
    auto* h = getInstance();
    return h != nullptr && h->isRendering();
}

int SxPlacementHost::mainComponentHeight()
{
    auto* h = getInstance();
    return h != nullptr ? h->getMainComponentHeight() : 0;
}

SxToolDocument* SxPlacementHost::documentView()
{
    auto* h = getInstance();
    return h != nullptr ? h->getDocumentView() : nullptr;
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
        return view != nullptr && view->getZoom() > 0.0f ? view->imageToView (p) : p;
    }

    SxPoint viewToImage (const SxToolDocument* view, const SxPoint& p)
    {
        return view != nullptr && view->getZoom() > 0.0f ? view->viewToImage (p) : p;
    }

    SxRect imageRectToView (const SxToolDocument* view, const SxRect& r)
    {
        const auto a = imageToView (view, { r.left, r.top });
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

        return { 0.0f, 0.0f, s.x - 1.0f, s.y - 1.0f };
    }

    float getImageScale (const SxToolDocument* view)
    {
        if (view == nullptr)
            return 0.0f;

        const auto s = view->getImageSize();
        return juce::jmax (s.x, s.y) / 1024.0f;
    }
}
