// Test rigs of the shape tools (segments, creases, ellipses, lights): each owner keeps
// the shapes its tool edits and reports every call as one line, so `sxtool
// tool-replay` and the tests can drive the tools by name.

#include "SxCreaseTool.h"
#include "SxEllipseTool.h"
#include "SxLightTool.h"
#include "SxSegmentTool.h"
#include "SxShapeToolSupport.h"
#include "SxToolRegistry.h"
#include "SxToolTestView.h"

namespace
{
    // Builds the count, then, for a non-empty list, a colon and each segment as its two described
    // end points joined by a dash, separated by spaces; an empty list yields just "0".
    juce::String describeSegments (const std::vector<SxSegment>& segments)
    {
        juce::StringArray list;

        for (const auto& s : segments)
            list.add (SxToolTestRig::describePoint (s.mPt1) + "-" + SxToolTestRig::describePoint (s.mPt2));

        return juce::String ((int) segments.size()) + (segments.empty() ? "" : ": " + list.joinIntoString (" "));
    }

    //==============================================================================
    struct SegmentRig  : SxToolTestRig, SxSegmentToolCallback
    {
        // The rig hands itself to the tool as its callback; the first two pictures are the same
        // one.
        SegmentRig()
            : tool ("segmentTool", SxShapeTools::loadPicture ("tool_diagnol"), SxShapeTools::loadPicture ("tool_diagnol"),
                    SxShapeTools::loadPicture ("tool_diagnol-active"), this)
        {
        }

        SxTool& getTool() override                          { return tool; }
        // The tool edits this vector in place, so every report reads the list as the tool left it.
        std::vector<SxSegment>& getSegments() override      { return segments; }

        // Reports the changed index with the whole list after the change, so a replay shows the
        // full effect of each call.
        void segmentChanged (int index) override
        {
            report ("segmentChanged " + juce::String (index) + " segments " + describeSegments (segments));
        }

        void segmentSelected (int index) override           { report ("segmentSelected " + juce::String (index)); }

        // Declared before the tool: members are built in declaration order, so the list exists
        // while the tool is constructed and outlives it on destruction.
        std::vector<SxSegment> segments;
        SxSegmentTool tool;
    };

    //==============================================================================
    struct CreaseRig  : SxToolTestRig, SxCreaseToolCallback
    {
        CreaseRig()
            : tool ("creaseTool", SxShapeTools::loadPicture ("tool_crease"), SxShapeTools::loadPicture ("tool_crease-hover"),
                    SxShapeTools::loadPicture ("tool_crease-active"), this)
        {
        }

        SxTool& getTool() override                              { return tool; }
        std::vector<SxSegment>& getCreaseSegments() override    { return segments; }
        std::vector<SxCreaseData>& getCreaseDataList() override { return creases; }

        // Only the crease segments are listed; the crease data is not part of this report.
        void creaseChanged (int index) override
        {
            report ("creaseChanged " + juce::String (index) + " creases " + describeSegments (segments));
        }

        void creaseSelected (int index) override                { report ("creaseSelected " + juce::String (index)); }

        // Declared before the tool, which fetches them in its constructor.
        std::vector<SxSegment> segments;
        std::vector<SxCreaseData> creases;
        SxCreaseTool tool;
    };

    //==============================================================================
    struct EllipseRig  : SxToolTestRig, SxEllipseToolCallback
    {
        // The ellipse tool's constructor takes no callback, so the rig attaches itself through the
        // public field once the tool is built.
        EllipseRig()
            : tool ("ellipseTool", SxShapeTools::loadPicture ("Ellipse_New_Toolbar"),
                    SxShapeTools::loadPicture ("Ellipse_New_Toolbar"), SxShapeTools::loadPicture ("Ellipse_New_Toolbar_Active"))
        {
            tool.callback = this;
        }

        SxTool& getTool() override                      { return tool; }
        std::vector<SxEllipse>& getEllipses() override  { return ellipses; }

        /** One ellipse in the middle of the image, half its size, selected. */
        void attach (SxToolTestView& view) override
        {
            // Example: an 800 x 600 image gives centre (400, 300) and radii (200, 150), an ellipse
            // half the image wide and high.
            const auto size = view.getImageSize();
            // Clearing first means each attach leaves exactly one ellipse, whatever an earlier run
            // left behind.
            ellipses.clear();
            SxEllipse e;
            e.centre = SxPoint (size.x / 2.0f, size.y / 2.0f);
            e.radius = SxPoint (size.x / 4.0f, size.y / 4.0f);
            e.marked = true;
            // prepare runs on the local ellipse before it is copied into the list.
            e.prepare();
            ellipses.push_back (e);
        }

        void ellipsesChanged() override
        {
            juce::StringArray list;

            // Each ellipse lists centre, radii and its orientation to four decimals, with "
            // selected" added only for a marked one.
            for (const auto& e : ellipses)
                list.add ("centre " + describePoint (e.centre) + " radii " + describePoint (e.radius) + " angle "
                          + juce::String (e.orientation, 4) + (e.marked ? " selected" : ""));

            // Produces a line such as "ellipsesChanged 1: centre ... selected", with entries
            // separated by semicolons.
            report ("ellipsesChanged " + juce::String ((int) ellipses.size()) + ": " + list.joinIntoString ("; "));
        }

        std::vector<SxEllipse> ellipses;
        SxEllipseTool tool;
    };

    //==============================================================================
    struct LightRig  : SxToolTestRig, SxLightToolCallback
    {
        // The tool gets the address of the rig's shading, which is declared before the tool and so
        // is already built.
        LightRig()
            : tool ("lightTool", SxShapeTools::loadPicture ("tool_light"), SxShapeTools::loadPicture ("tool_light"),
                    SxShapeTools::loadPicture ("tool_light-active"), this, &shading)
        {
        }

        SxTool& getTool() override      { return tool; }

        // Finds the light's position by comparing the pointer with the entries of shading.lights;
        // a pointer not in the list would give an index equal to the count.
        juce::String describe (const SxLight* light) const
        {
            if (light == nullptr)
                return "none";

            const auto& lights = shading.lights;
            const auto index = std::find (lights.begin(), lights.end(), light) - lights.begin();
            return juce::String ((int) index) + " of " + juce::String ((int) lights.size()) + " azimuth "
                 + juce::String (light->azimuth, 4) + " elevation " + juce::String (light->elevation, 4);
        }

        // A null light is reported as "none".
        void lightChanged (SxLight* light) override     { report ("lightChanged " + describe (light)); }
        void lightSelected (SxLight* light) override    { report ("lightSelected " + describe (light)); }

        SxShading shading;
        SxLightTool tool;
    };

    // Namespace-scope constants, so each tool is registered during static initialisation; each
    // factory call builds a fresh rig with its own empty lists.
    const SxToolRegistration segmentRegistration ("segment", "draws, moves and deletes straight segments",
                                                  [] { return std::make_unique<SegmentRig>(); });
    const SxToolRegistration creaseRegistration ("crease", "draws creases and edits their look",
                                                 [] { return std::make_unique<CreaseRig>(); });
    const SxToolRegistration ellipseRegistration ("ellipse", "moves, resizes and turns one ellipse",
                                                  [] { return std::make_unique<EllipseRig>(); });
    const SxToolRegistration lightRegistration ("light", "turns the lights of a shading by their bulbs",
                                                [] { return std::make_unique<LightRig>(); });
}
