/*
 * Splits the layer mode's effect panel into three stacked items of a StretchableLayoutManager: the
 * layer panel, an 8-px resizer bar and the adjustment area. build sets each part's limits from the
 * stored proportions and adds the bar. layout removes the items' expression positioners, places
 * the items and, when given settings, writes the two heights back as negative proportions.
 * Dragging the bar calls the owner's resized, which lays the items out again.
 */
#include "LayerSplitterLayout.h"

#include "toolkit/base/SxUiImages.h"

#include <cmath>

namespace
{
    /** The bar's pictures, loaded once per process. */
    const juce::Image& barPicture (bool dot)
    {
        // The images are function statics loaded on first use; an image that failed to load stays
        // invalid, so it is tried again on the next call.
        static juce::Image gradient, grip;
        auto& image = dot ? grip : gradient;

        if (! image.isValid())
            image = SxUiImages::get (dot ? GenericAppComponentStretchableLayoutResizerBar::dotName
                                         : GenericAppComponentStretchableLayoutResizerBar::gradientName);

        return image;
    }
}

GenericAppComponentStretchableLayoutResizerBar::GenericAppComponentStretchableLayoutResizerBar (juce::StretchableLayoutManager* layout,
                                                                                              juce::Component& o)
    : juce::StretchableLayoutResizerBar (layout, 1, false), owner (o)
{
}

void GenericAppComponentStretchableLayoutResizerBar::paint (juce::Graphics& g)
{
    if (barPicture (false).isValid())
        g.drawImage (barPicture (false), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);

    // The 6×6 grip sits 1 px from the top, centred: on a 100-px bar its x is 47.
    if (barPicture (true).isValid())
        g.drawImage (barPicture (true), juce::Rectangle<float> ((float) (getWidth() / 2 - 3), 1.0f, 6.0f, 6.0f));
}

void GenericAppComponentStretchableLayoutResizerBar::hasBeenMoved()
{
    owner.resized();
}

//==============================================================================
void GenericAppLayerSplitter::build (juce::Component& owner, juce::Component& effectPanel, juce::Component& layerPanel,
                                     juce::Component& effectArea, juce::PropertiesFile* settings)
{
    if (bar != nullptr)
        return;

    // Negative values are proportions of the panel's height. A stored -0.9 or a NaN falls outside
    // -0.8 to -0.25 and gives way to the default.
    auto preferred = [settings] (const char* key, double fallback)
    {
        const double v = settings != nullptr ? settings->getDoubleValue (key, fallback) : fallback;

        // A stored size outside the parts' range (or not a number) would squeeze one part away.
        return std::isfinite (v) && v <= -0.25 && v >= -0.8 ? v : fallback;
    };

    manager.setItemLayout (0, -0.25, -0.8, preferred ("layerSplitterBarSize", defaultLayerSize));
    // Item 1 is the bar, fixed at 8 px.
    manager.setItemLayout (1, 8, 8, 8);
    manager.setItemLayout (2, -0.25, -0.8, preferred ("controlSplitterBarSize", defaultControlSize));

    auto* b = new GenericAppComponentStretchableLayoutResizerBar (&manager, owner);
    b->setComponentID ("layerSplitterBar");
    effectPanel.addAndMakeVisible (b);
    b->setBounds (juce::String ("0, parent.height / 2 -4, parent.width, top + 8"));
    bar = b;
    panel = &effectPanel;
    layers = &layerPanel;
    area = &effectArea;
}

void GenericAppLayerSplitter::layout (juce::PropertiesFile* settings)
{
    if (bar == nullptr || panel == nullptr || layers == nullptr || area == nullptr)
        return;

    // An expression positioner would place its component again when the parent changes, overriding
    // the manager's placement.
    for (auto* c : { (juce::Component*) bar.getComponent(), area.getComponent(), layers.getComponent() })
        c->setPositioner (nullptr);

    juce::Component* items[] = { layers.getComponent(), bar.getComponent(), area.getComponent() };
    // The items are laid out vertically over the whole panel, and the manager resizes the
    // components itself.
    manager.layOutComponents (items, 3, 0, 0, panel->getWidth(), panel->getHeight(), true, true);

    // The sizes are kept as proportions of the panel's height (as the defaults are), so
    // they come back alike after a restart in a window of any size.
    const int height = panel->getHeight();

    // A zero height would divide by zero. With a height of 400 and a layer part of 100 px, the
    // stored value is -0.25.
    if (settings != nullptr && height > 0)
    {
        settings->setValue ("layerSplitterBarSize", -(double) manager.getItemCurrentAbsoluteSize (0) / height);
        settings->setValue ("controlSplitterBarSize", -(double) manager.getItemCurrentAbsoluteSize (2) / height);
    }
}
