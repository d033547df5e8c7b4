#pragma once

#include <vector>

class SxTool;

//==============================================================================
/**
    What the tab host and the tool tab need of a layer: the page it shows and its
    tools. The layers implement it; tests use fakes.
*/
class SxTabLayer
{
public:
    virtual ~SxTabLayer() = default;

    /** The index of the page to show. */
    virtual int getSelectedTabIndex() const = 0;

    /** Remembers the page the user picked. */
    virtual void setSelectedTabIndex (int index) = 0;

    /** The layer's tools, in order (owned by the layer). */
    virtual std::vector<SxTool*> getToolList() const = 0;

    /** The layer's current tool, or null. */
    virtual SxTool* getCurrentTool() const = 0;
};

//==============================================================================
/**
    What the tool tab needs of the layer stack: which layers are selected.
*/
class SxLayerSelection
{
public:
    virtual ~SxLayerSelection() = default;

    /** How many top-level layers are selected. */
    virtual int getNumSelectedLayers() const = 0;

    /** The first selected layer, or null. */
    virtual SxTabLayer* getSelectedTabLayer() const = 0;
};
