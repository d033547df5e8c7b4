#pragma once

#include "layers/styles/EffectStyleParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class EffectStyle;
class SxMainTabComponent;

//==============================================================================
/**
    The "Adjust" page of the effect styles: the rows each style shows, bound to its
    settings, in the order the panel stacks them.

    The page belongs to the style (its first tab page, made and built through
    LayerPanelControls); the rows become the page's children and report to the
    style's editor (EffectStyleEditor), which keeps non-owning pointers to the segment
    row and the two image lists, which build sets.
*/
namespace EffectStyleAdjustPage
{
    /** What one row of the page is made of (see StyleRowKind). */
    using RowKind = StyleRowKind;

    /** One row as the style's table gives it. */
    struct Row
    {
        RowKind kind;
        const char* name;
        const char* caption;
        const char* tooltip;
        const char* chipTooltip;    ///< colour sliders only
    };

    /** The rows of the style's page, in order, from the style's table of settings. */
    std::vector<Row> getRows (const EffectStyle& style);

    /** Names the page "Adjust", gives it the adjust tab button and stacks the style's
        rows on it, bound to the style and reporting to its editor; then lays the page out.
        The page is the style's first tab page, freshly made (no rows yet). */
    void build (EffectStyle& style, SxMainTabComponent& page);

    /** The overlay and border lists of the style's page select the style's current
        overlay and border by name; a name the thumbnails lack (an empty one too)
        selects nothing. Nothing without a page. */
    void selectContentNames (EffectStyle& style);

    /** The stacked rows of a built page, in order, as (component name, caption) pairs.
        An image-list row carries its name on its inner list, so that is the name read. */
    std::vector<std::pair<juce::String, juce::String>> describe (SxMainTabComponent& page);

    /** The row of the built page with that name (see describe), or null. */
    juce::Component* findRow (SxMainTabComponent& page, const juce::String& name);
}
