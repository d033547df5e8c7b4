#pragma once

#include "toolkit/base/SxActivityWindow.h"

class GenericAppComponent;
class LayerManager;

//==============================================================================
/**
    The full-size render for saving, on the activity window's worker: the stack over
    the full-size photograph into a result the main component owns, then the layers
    back at the preview size and, when asked, the preview rendered again.
*/
class RenderHiResActivityThread  : public ThreadedActivityWindow
{
public:
    RenderHiResActivityThread (LayerManager& manager, GenericAppComponent& owner,
                               bool rerenderPreview, const juce::String& message, int stopTimeoutMs);

    using ThreadedActivityWindow::startActivityThread;

    void run() override;

    /** The worker's body; also run directly where no window exists. */
    static void renderFullSize (LayerManager& manager, GenericAppComponent& owner, bool rerenderPreview);

    LayerManager& layerManager;
    GenericAppComponent& owner;
    bool rerenderPreview;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenderHiResActivityThread)
};
