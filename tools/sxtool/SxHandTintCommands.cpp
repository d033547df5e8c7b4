// The hand-tint addons' effect panel, drawn offscreen.
//
//   sxtool snapshot hand-tint-panel [--tool 0|1|2] [--colorize] [--tool-strip] OUT.png
//
// --tool picks the page shown (0 paint, 1 erase, 2 colour selection); --colorize draws the
// addon that paints with the photograph's own colour (no colour picker); --tool-strip
// draws the panel as a window with a tool strip would have it (the picker alone).

#include "SxToolSnapshot.h"

#include "drawing/addons/HandTintBrushPointListAddon.h"
#include "drawing/addons/SxAddonToolControls.h"
#include "layers/Layer.h"
#include "panels/SxTabController.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxUiImages.h"
#include "core/util/ColorHistory.h"

namespace sxtool
{
    namespace
    {
        /** The offscreen scene's main component with a colour history of its own and the
            tool-strip answer asked for. */
        struct HandTintSnapshotHost  : SnapshotHost
        {
            ColorHistoryAddon* getColorHistory() override       { return &history; }
            bool usesToolStrip() const override                 { return toolStrip; }

            ColorHistoryAddon history;
            bool toolStrip = false;
        };

        /** The layer's host: selects the tools the addon asks for, as the window does. */
        struct SelectingLayerHost  : LayerCallback
        {
            void toolSelected (SxTool* tool) override      { selectToolAsWindowDoes (current, tool); }

            SxTool* current = nullptr;
        };

        /** The layer the addon plugs into, with tool controls that delete its tools. */
        struct SnapshotLayer
        {
            SnapshotLayer()
            {
                layer = std::make_unique<Layer>();
                layer->layerCallback = &host;
            }

            SxAddonToolControls controls;
            SelectingLayerHost host;
            std::unique_ptr<Layer> layer;
        };
    }

    static SxToolSnapshot handTintPanelSnapshot ("hand-tint-panel", { "--tool" }, { "--colorize", "--tool-strip" },
        [] (const SnapshotOptions& o, const juce::String& out)
    {
        int selected = 0;

        if (o.get ("--tool").isNotEmpty() && (! parseInt (o.get ("--tool"), selected) || selected < 0 || selected > 2))
            return fail ("--tool is 0, 1 or 2");

        SxUiImages::useResourceStore();
        HandTintSnapshotHost host;
        host.toolStrip = o.has ("--tool-strip");
        const int width = 260, height = 380;
        host.main.setSize (width, height);

        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff2b2b2b)); }
        } backdrop;
        backdrop.setBounds (0, 0, width, height);
        host.main.addAndMakeVisible (backdrop);

        const int previousTool = HandTintBrushPointListAddon::sharedSelectedTool();
        int result = 0;
        {
            SnapshotLayer rig;
            auto* addon = o.has ("--colorize") ? new HandTintColorizeBrushPointListAddon (*rig.layer, false)
                                               : new HandTintBrushPointListAddon (*rig.layer, false);
            HandTintBrushPointListAddon::sharedSelectedTool() = selected;

            SxLayoutComponent panel (true, false);
            panel.setBounds (0, 0, width, height);
            host.main.addAndMakeVisible (panel);
            addon->buildIntoPanel (&panel);

            // The selected page fades in after the tab controller's delay.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (SxTabController::fadeInDelayMs
                                                                       + SxTabController::fadeMs + 150);

            auto* tabs = addon->getTabController();
            print ("selected-tool", juce::String (HandTintBrushPointListAddon::sharedSelectedTool()));
            print ("current-tool", rig.layer->getCurrentTool() != nullptr ? rig.layer->getCurrentTool()->getName()
                                                                        : juce::String ("none"));
            print ("shown-page", juce::String (tabs->getShownIndex()));
            print ("tabs", rectText (tabs->getBounds()));
            print ("color-picker", addon->getColorPicker() != nullptr ? "yes" : "no");
            print ("paint-tool-tooltip", addon->getPaintTool()->getTooltip());

            result = saveSnapshotImage (host.main.createComponentSnapshot (host.main.getLocalBounds(), true, 2.0f), out);
            host.main.removeChildComponent (&panel);
            rig.layer->deleteControls();
        }

        HandTintBrushPointListAddon::sharedSelectedTool() = previousTool;
        host.main.removeChildComponent (&backdrop);
        return result;
    });
}
