/*
 * Shared fakes for the layer tests: FakeLayer and three subclasses declared under effect style
 * names, a manager callback and a LayerHost that record what they are asked, ScopedPrototypes to
 * fill and empty the type registry around a test, and makeImage for small single-colour images.
 * FakeLayer renders through Layer::render and then rewrites its output as its input plus add in
 * the red byte. Stacked results therefore show in red which layers took part.
 */
#pragma once

#include "layers/Layer.h"
#include "layers/LayerHost.h"
#include "layers/LayerManager.h"
#include "layers/LayerRegistry.h"
#include "core/storage/SxPropertySet.h"

#include "common/ScopedHome.h"
#include "common/UniqueTempFolder.h"

#include <stdlib.h>

/**
    A layer that records its renders and, to make results checkable, writes its input
    plus `add` into each colour byte of its output. Saves one key of its own.
*/
class FakeLayer  : public Layer
{
public:
    SX_DECLARE_CLASS_NAME ("FakeLayer")

    Layer* createInstance() const override      { return new FakeLayer(); }

    void render (RenderParams& params) override
    {
        ++renders;
        lastScale = params.scale;
        lastDirty = params.dirtyArea;
        lastMask = params.mask;
        Layer::render (params);

        if (outputImage != nullptr && params.inputImage != nullptr)
        {
            outputImage->copyFrom (*params.inputImage);
            auto* p = outputImage->getLinePointer (0);

            for (int i = 0; i < outputImage->width * outputImage->height; ++i)
                p[i].r = (uint8_t) (p[i].r + add);
        }
    }

    void saveSettings (SxPropertySet& set, const bool& asChildSets) override
    {
        Layer::saveSettings (set, asChildSets);
        set.setIntValue ("fakeValue", value);
    }

    void loadSettings (const SxPropertySet& set, const bool& asChildSets) override
    {
        Layer::loadSettings (set, asChildSets);
        /* A missing fakeValue loads as 0. */
        value = set.getIntValue ("fakeValue", 0);
    }

    bool hasSecondPass() const override        { return secondPass; }

    /* Prepares the secondaryImage for these parameters and returns it; the manager tests expect
       this pointer back from render. */
    SxImageRgbaBytes* renderSecondPass (RenderParams& params) override
    {
        prepareSecondaryImage (params);
        return secondaryImage.get();
    }

    int renders = 0;
    int add = 10;
    int value = 0;
    bool secondPass = false;
    float lastScale = 0.0f;
    SxRect lastDirty;
    SxImageAlphaByte* lastMask = nullptr;
};

/** Fakes saved under the effect styles' names, as the registry and files see them. */
class FakeAntique  : public FakeLayer
{
public:
    /* These declared names are the ones the registry matches, so createLayerByClassName
       ("Antique") builds a FakeAntique. */
    SX_DECLARE_CLASS_NAME ("Antique")
    Layer* createInstance() const override      { return new FakeAntique(); }
};

class FakeFaded  : public FakeLayer
{
public:
    SX_DECLARE_CLASS_NAME ("Faded")
    Layer* createInstance() const override      { return new FakeFaded(); }
};

class FakePatinelle  : public FakeLayer
{
public:
    SX_DECLARE_CLASS_NAME ("Patinelle")
    Layer* createInstance() const override      { return new FakePatinelle(); }
};

/** Counts what the manager asks of its host. */
struct FakeManagerCallback  : LayerManagerCallback
{
    void requestRender (bool showSpinner, const SxRect* area) override
    {
        ++renderRequests;
        lastSpinner = showSpinner;
        /* Records only whether an area was passed, not its bounds. */
        lastAreaGiven = area != nullptr;
    }

    float getRenderScale() override             { return scale; }
    void layerSelectionChanged() override       { ++selectionChanges; }

    int renderRequests = 0;
    int selectionChanges = 0;
    bool lastSpinner = false;
    bool lastAreaGiven = false;
    float scale = 1.0f;
};

/** The main component's side for layers, registered while it lives. */
struct FakeLayerHost  : LayerHost
{
    /* Installs itself as the LayerHost instance and clears it on destruction, so a second host
       destroyed first would leave none installed. */
    FakeLayerHost()                             { LayerHost::setInstance (this); }
    ~FakeLayerHost() override                   { LayerHost::setInstance (nullptr); }

    SxTool* getPanTool() override               { return panTool; }
    SxTool* getCurrentTool() override           { return current; }
    /* Counts every call, even when tool is not the current one. */
    void clearCurrentTool (SxTool* tool) override { if (current == tool) current = nullptr; ++cleared; }
    void renderRegion (const SxRect& area, bool) override { ++regionRenders; lastRegion = area; }
    bool hasToolBarPanel() const override       { return toolBar; }
    int getMaximumLayerCount() const override   { return maxLayers; }
    bool showsSpinnerAfterUndo() const override { return spinner; }

    SxTool* panTool = nullptr;
    SxTool* current = nullptr;
    int cleared = 0;
    int regionRenders = 0;
    SxRect lastRegion;
    bool toolBar = false;
    int maxLayers = 10;
    bool spinner = true;
};

/** Registers prototypes for one test and empties the registry afterwards. */
struct ScopedPrototypes
{
    ScopedPrototypes()
    {
        /* Clears first so prototypes left by an earlier test cannot match. The registry then
           points at the members below, and the destructor body clears it before those members are
           destroyed. */
        clearLayerTypeRegistry();
        registerLayerType (&patinelle);
        registerLayerType (&antique);
        registerLayerType (&faded);
    }

    ~ScopedPrototypes()                         { clearLayerTypeRegistry(); }

    FakePatinelle patinelle;
    FakeAntique antique;
    FakeFaded faded;
};

/** A small opaque test image whose red byte is `red`. */
inline SxImageRgbaBytes* makeImage (int w, int h, uint8_t red = 100)
{
    /* Returns a new image for the caller to adopt, filled with one colour whose red byte starts
       the sums in the manager tests. */
    auto* img = new SxImageRgbaBytes (w, h);
    img->fill (SxPixel { 255, red, 50, 20 }.toWord());
    return img;
}
