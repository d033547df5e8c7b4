/*
 * Registers three named rigs for the tool harness. Each rig builds a placement tool over two fixed
 * items and reports every callback the tool makes. PlacementRig serves any tool that reports
 * through SxPlacementToolCallback, while FunStuffRig serves the fun-stuff tool's own item
 * callback. Each rig owns its items, sets itself as the tool's callback so the tool can reach
 * them, and deletes them when it is destroyed.
 */
#include "SxCenterResizePlacementTool.h"
#include "SxFunItem.h"
#include "SxFunStuffPlacementTool.h"

#include "drawing/tools/SxToolRegistry.h"

#include <memory>

/*
    The placement tools as the tool harness drives them by name: each over a fixed pair
    of items in the test view's image (one selected), with an owner that reports every
    call it receives.
*/
namespace
{
    // Builds the text of a report line; the orientation is narrowed to float for describeNumber.
    juce::String describeTransform (const SxTransform& t)
    {
        return "centre=" + SxToolTestRig::describePoint (t.centre) + " size=" + SxToolTestRig::describePoint (t.size)
             + " angle=" + SxToolTestRig::describeNumber ((float) t.orientation);
    }

    /** Two items: a selected 120 x 80 one at (150, 120) and a 90 x 90 one at (290, 200). */
    void addStandardItems (std::vector<SxFunItem*>& items)
    {
        const struct { SxPoint centre, size; bool selected; } standard[] = {
            { { 150.0f, 120.0f }, { 120.0f, 80.0f }, true },
            { { 290.0f, 200.0f }, { 90.0f, 90.0f }, false },
        };

        for (const auto& s : standard)
        {
            // Items are allocated on the heap, and the rig that passed in the vector deletes them.
            auto* item = new SxFunItem();
            item->centre = s.centre;
            item->size = s.size;
            item->isSelected = s.selected;
            item->showCloneButton = true;
            // update() runs after centre, size, selection and the clone flag are all set, so it
            // works on the final values.
            item->update();
            items.push_back (item);
        }
    }

    //==============================================================================
    /** A placement tool of the given kind with an owner reporting each call. */
    template <typename ToolType>
    class PlacementRig  : public SxToolTestRig,
                          private SxPlacementToolCallback
    {
    public:
        // The images are left empty. Pointing the tool at this rig works even though the callback
        // base is private, because the conversion happens inside the class.
        PlacementRig() : tool ("placementTool", {}, {}, {})
        {
            addStandardItems (items);
            tool.callback = this;
        }

        ~PlacementRig() override
        {
            // The items are deleted in the destructor body, before the tool and the vector members
            // are destroyed.
            for (auto* item : items)
                delete item;
        }

        SxTool& getTool() override      { return tool; }

    private:
        int indexOf (const SxPlacement* p) const
        {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == p)
                    return (int) i;
            return -1;
        }

        // Labels a placement for reports: its index among the items, "none" for null, and "frame"
        // for any other pointer, which is how the selection frame appears.
        juce::String name (const SxPlacement* p) const
        {
            const int i = indexOf (p);
            return i >= 0 ? "item " + juce::String (i) : juce::String (p == nullptr ? "none" : "frame");
        }

        void placementChanged (SxPlacementTool*, SxPlacement* p, const SxPlacement&, bool isFinal) override
        {
            report ("placementChanged " + name (p) + " isFinal=" + (isFinal ? "true " : "false ") + describeTransform (*p));
        }

        std::vector<SxPlacement*> getPlacements (SxPlacementTool*) override
        {
            // Copies the item pointers into a new vector, converting each SxFunItem* to
            // SxPlacement*. Order is kept, so item 0 is the bottom-most.
            return { items.begin(), items.end() };
        }

        void placementSelected (SxPlacementTool*, SxPlacement* p) override        { report ("placementSelected " + name (p)); }
        void deleteKeyPressed (SxPlacementTool*) override                         { report ("deleteKeyPressed"); }
        void placementEditRequested (SxPlacementTool*, SxPlacement* p) override   { report ("placementEditRequested " + name (p)); }
        void placementCloseRequested (SxPlacementTool*, SxPlacement* p) override  { report ("placementCloseRequested " + name (p)); }
        void placementCloneRequested (SxPlacementTool*, SxPlacement* p) override  { report ("placementCloneRequested " + name (p)); }

        ToolType tool;
        std::vector<SxFunItem*> items;
    };

    //==============================================================================
    class FunStuffRig  : public SxToolTestRig,
                         private SxFunStuffPlacementToolCallback
    {
    public:
        FunStuffRig() : tool ("funStuffTool", {}, {}, {})
        {
            addStandardItems (items);
            tool.itemCallback = this;
        }

        ~FunStuffRig() override
        {
            for (auto* item : items)
                delete item;
        }

        SxTool& getTool() override      { return tool; }

    private:
        // Unlike the placement rig, anything not in the list, including null, is reported as
        // "none".
        juce::String name (const SxFunItem* item) const
        {
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i] == item)
                    return "item " + juce::String ((int) i);
            return "none";
        }

        void itemChanged (SxFunStuffPlacementTool*, SxFunItem* item, const SxPlacement&, const SxRect& area, bool isFinal) override
        {
            report ("itemChanged " + name (item) + " isFinal=" + (isFinal ? "true " : "false ") + describeTransform (*item)
                    + " area=" + describeRect (area));
        }

        // Returns the rig's own vector by reference, so the tool works on the same list the rig
        // later deletes.
        std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool*) override     { return items; }
        // Only reports: the item stays in the list and is not freed here.
        void deleteItem (SxFunItem* item) override                                 { report ("deleteItem " + name (item)); }
        void itemSelected (SxFunStuffPlacementTool*, SxFunItem* item) override     { report ("itemSelected " + name (item)); }
        void resetItem (SxFunItem* item) override                                  { report ("resetItem " + name (item)); }

        SxFunStuffPlacementTool tool;
        std::vector<SxFunItem*> items;     // clones the tool appends are owned here too
    };

    // Each registration is built during static initialisation. Its factory creates a fresh rig,
    // with fresh items, each time the harness asks for that name.
    const SxToolRegistration placementRegistration ("placement",
        "placement tool over two items (the first selected): moves, corner turns and scales, edges, nudges",
        [] { return std::make_unique<PlacementRig<SxPlacementTool>>(); });

    const SxToolRegistration centreResizeRegistration ("centre-resize-placement",
        "centre-resize placement tool over two items (the first selected): scales and turns about the centre",
        [] { return std::make_unique<PlacementRig<SxCenterResizePlacementTool>>(); });

    const SxToolRegistration funStuffRegistration ("fun-stuff-placement",
        "fun-stuff placement tool over two items (the first selected) with delete and clone buttons",
        [] { return std::make_unique<FunStuffRig>(); });
}
