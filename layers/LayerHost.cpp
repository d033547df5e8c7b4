/*
 * Static helpers that forward to whichever LayerHost sits in one process-wide atomic pointer. With
 * none registered they give the defaults: null tools, no render, no tool bar, ten layers and the
 * spinner shown. Each helper loads the pointer once and then calls the host it read.
 */
#include "LayerHost.h"

#include <atomic>

namespace
{
    std::atomic<LayerHost*> registeredHost { nullptr };
}

void LayerHost::setInstance (LayerHost* host) noexcept    { registeredHost = host; }
LayerHost* LayerHost::getInstance() noexcept              { return registeredHost.load(); }

SxTool* LayerHost::panTool()
{
    auto* h = getInstance();
    return h != nullptr ? h->getPanTool() : nullptr;
}

SxTool* LayerHost::currentTool()
{
    auto* h = getInstance();
    return h != nullptr ? h->getCurrentTool() : nullptr;
}

void LayerHost::forgetCurrentTool (SxTool* tool)
{
    if (auto* h = getInstance())
        h->clearCurrentTool (tool);
}

void LayerHost::requestRegionRender (const SxRect& area, bool flag)
{
    if (auto* h = getInstance())
        h->renderRegion (area, flag);
}

bool LayerHost::toolBarPanel()
{
    auto* h = getInstance();
    return h != nullptr && h->hasToolBarPanel();
}

int LayerHost::maximumLayerCount()
{
    auto* h = getInstance();
    return h != nullptr ? h->getMaximumLayerCount() : defaultMaximumLayerCount;
}

bool LayerHost::spinnerAfterUndo()
{
    auto* h = getInstance();
    // A missing host counts as showing the spinner, so the answer is true then as well as when the
    // host says so.
    return h == nullptr || h->showsSpinnerAfterUndo();
}
