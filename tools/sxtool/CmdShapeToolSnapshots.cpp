// sxtool snapshot shape-tool --tool crease|light|segment|ellipse [--editor] [--panel low|high]
//                             [--size WxH] OUT.png
//
// The shape tools over a test view: their shapes, handles and buttons, and their
// controls, either in the edit call-out (--editor, crease and light) or in an owner's
// panel under the view (--panel: a low panel gets the compact arrangement, a high one
// the tall arrangement).

#include "SxToolSnapshot.h"

#include "drawing/tools/SxCreaseTool.h"
#include "drawing/tools/SxEllipseTool.h"
#include "drawing/tools/SxLightTool.h"
#include "drawing/tools/SxSegmentTool.h"
#include "drawing/tools/SxToolRegistry.h"
#include "drawing/tools/SxToolTestView.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxUiImages.h"

#include <cmath>

namespace sxtool
{
    namespace
    {
        /** A soft diagonal gradient with a faint grid, so shapes read against it. */
        SxImageRgbaBytes makeBackdropImage (int w, int h)
        {
            SxImageRgbaBytes image (w, h);

            for (int y = 0; y < h; ++y)
            {
                auto* row = image.getLinePointer (y);

                for (int x = 0; x < w; ++x)
                {
                    // t rises from 0 at the top-left corner toward 1 at the bottom-right. jmax
                    // keeps the divisor at least 1.
                    const float t = (float) (x + y) / (float) juce::jmax (1, w + h);
                    // Grid lines fall on every multiple of 40, including row 0 and column 0, so
                    // pixel (0,0) is on the grid.
                    const bool grid = x % 40 == 0 || y % 40 == 0;
                    // v stays between 68 (t near 1, on a grid line) and 150 (t at 0, off the
                    // grid), so v+20 and v-10 below cannot wrap a byte. At (0,0) v is 150-12=138.
                    const auto v = (uint8_t) juce::jlimit (0, 255, (int) (150.0f - 70.0f * t) - (grid ? 12 : 0));
                    row[x] = SxPixel { 255, (uint8_t) (v + 20), v, (uint8_t) (v - 10) };
                }
            }

            return image;
        }

        // Joins the controls' component names with commas for one printed line.
        juce::String controlNames (const juce::Array<juce::Component*>& controls)
        {
            juce::StringArray names;

            for (auto* c : controls)
                names.add (c->getName());

            return names.joinIntoString (",");
        }

        int snapshotShapeTool (const SnapshotOptions& o, const juce::String& out)
        {
            const auto name = o.get ("--tool");

            // An unknown tool name fails before any component is created.
            if (! juce::StringArray { "crease", "light", "segment", "ellipse" }.contains (name))
                return fail ("shape-tool needs --tool crease|light|segment|ellipse");

            int w = 640, h = 480;

            // --size is optional; without it the view is 640x480.
            if (o.get ("--size").isNotEmpty() && ! parseSize (o.get ("--size"), w, h))
                return fail ("--size is WxH");

            const auto panelForm = o.get ("--panel");

            if (panelForm.isNotEmpty() && panelForm != "low" && panelForm != "high")
                return fail ("--panel is low or high");

            // The --editor and --panel options are refused for segment and ellipse.
            if ((o.has ("--editor") || panelForm.isNotEmpty()) && name != "crease" && name != "light")
                return fail ("only the crease and light tools have controls");

            SxUiImages::useResourceStore();
            SnapshotHost host;
            // A low panel adds 110 pixels and a high one 420, and the host grows by that much, so
            // a 640x480 view with --panel high gives a 640x900 snapshot with the panel at y=480.
            const int panelHeight = panelForm == "low" ? 110 : panelForm == "high" ? 420 : 0;
            host.main.setSize (w, h + panelHeight);

            SxToolTestView view;
            host.main.addAndMakeVisible (view);
            view.setBounds (0, 0, w, h);
            view.setImage (makeBackdropImage (w, h));
            view.setZoomAndOffset (1.0f, { 0.0f, 0.0f });

            auto rig = SxToolRegistry::create (name);

            // The registry returns null for a name it does not know, and that is reported instead
            // of dereferenced.
            if (rig == nullptr)
                return fail ("no tool registered as '" + name + "'");

            rig->attach (view);
            auto& tool = rig->getTool();
            // The tool is selected on the view before any shapes are added to it.
            view.selectTool (&tool);

            // The panel always exists on the stack, but it is added and sized only when a panel
            // form was asked for.
            SxLayoutComponent panel (false, false);

            if (panelHeight > 0)
            {
                host.main.addAndMakeVisible (panel);
                panel.setBounds (0, h, w, panelHeight);
            }

            const float fw = (float) w, fh = (float) h;

            // Sample shapes are placed at fractions of the view size. At 640x480 the first crease
            // runs from (96,336) to (288,120).
            if (auto* crease = dynamic_cast<SxCreaseTool*> (&tool))
            {
                crease->addCrease ({ fw * 0.15f, fh * 0.7f }, { fw * 0.45f, fh * 0.25f });
                crease->addCrease ({ fw * 0.35f, fh * 0.55f }, { fw * 0.85f, fh * 0.62f });

                if (panelHeight > 0)
                {
                    crease->setCreaseControlsPanel (&panel);
                    // The panel is handed over before the controls are built, so they are built
                    // for the selected crease.
                    crease->buildCreaseControls (crease->getSelectedIndex());
                }

                if (o.has ("--editor"))
                    crease->showCreaseEditor (crease->getSelectedIndex());

                print ("controls", controlNames (crease->getCreaseControls()));
            }
            else if (auto* light = dynamic_cast<SxLightTool*> (&tool))
            {
                // Duplicating gives a second light. The last light in the shading is then turned
                // to a different direction so that the two can be told apart.
                light->duplicateSelectedLight();

                if (auto* second = light->getShading()->lights.back())
                {
                    second->azimuth = 0.1f;
                    second->elevation = 0.6f;
                }

                if (panelHeight > 0)
                {
                    light->setLightControlsPanel (&panel);
                    // As with the crease tool, the panel is attached before the controls for the
                    // selected light are built.
                    light->buildLightControls (light->getSelectedLight());
                }

                if (o.has ("--editor"))
                    light->showLightEditor (light->getSelectedLight());

                print ("controls", controlNames (light->getLightControls()));
            }
            else if (auto* segments = dynamic_cast<SxSegmentTool*> (&tool))
            {
                segments->addSegment ({ fw * 0.2f, fh * 0.2f }, { fw * 0.6f, fh * 0.35f });
                segments->addSegment ({ fw * 0.3f, fh * 0.8f }, { fw * 0.75f, fh * 0.55f });
            }
            else if (auto* ellipses = dynamic_cast<SxEllipseTool*> (&tool))
            {
                SxEllipse e;
                e.centre = SxPoint (fw * 0.25f, fh * 0.3f);
                e.radius = SxPoint (fw * 0.12f, fh * 0.1f);
                e.orientation = 0.4;
                ellipses->addEllipse (e);
            }

            print ("tool", name);
            // The image is saved before teardown, and its result is returned after teardown.
            const int result = saveSnapshot (host.main, out);

            // The tool lets go of the panel before the panel goes.
            if (auto* crease = dynamic_cast<SxCreaseTool*> (&tool))
                crease->setCreaseControlsPanel (nullptr);
            else if (auto* light = dynamic_cast<SxLightTool*> (&tool))
                light->setLightControlsPanel (nullptr);

            // Deselecting the tool and removing the children detaches view and panel from
            // host.main before these locals are destroyed.
            view.selectTool (nullptr);
            host.main.removeAllChildren();
            return result;
        }

        // Registers the "shape-tool" kind with three valued options and the --editor flag.
        SxToolSnapshot shapeToolSnapshot ("shape-tool", { "--tool", "--size", "--panel" }, { "--editor" }, snapshotShapeTool);
    }
}
