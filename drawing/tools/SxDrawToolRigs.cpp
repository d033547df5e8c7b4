// Rigs of the eye-dropper, click, brush, colour brush, brush line and point-list line
// tools for tool-replay: each owner keeps the defaults an owner inherits and reports
// every call the tool makes of it.

#include "SxBrushLineTool.h"
#include "SxBrushTool.h"
#include "SxColorBrushTool.h"
#include "SxEyeDropperTool.h"
#include "SxPointListLineTool.h"
#include "SxToolRegistry.h"
#include "SxToolTestView.h"
#include "toolkit/base/SxUiImages.h"

namespace
{
    // Spells a flag as "true" or "false" for the reported lines.
    juce::String yesNo (bool b)     { return b ? "true" : "false"; }

    //==============================================================================
    /** A brush tool that also reports each dab it places. */
    struct ReportingBrushTool  : SxBrushTool
    {
        // The erase flag picks the tool name and the three icons and is also passed on to
        // SxBrushTool; dabSink receives one line for each dab placed.
        ReportingBrushTool (bool erase, std::function<void (const juce::String&)> dabSink)
            : SxBrushTool (erase ? "brushOffTool" : "brushOnTool",
                           SxUiImages::get (erase ? "icon_Mtab_eraser" : "icon_Mtab_brush-on"),
                           SxUiImages::get (erase ? "icon_Mtab_eraser" : "icon_Mtab_brush-on"),
                           SxUiImages::get (erase ? "icon_Mtab_eraser_active" : "icon_Mtab_brush-on_active"), erase),
              sink (std::move (dabSink))
        {
        }

        // The base places the dab first and its area is returned unchanged, so the only thing this
        // override adds is the reported line.
        SxRect placeDab (const SxPoint& p, float pressure) override
        {
            const auto area = SxBrushTool::placeDab (p, pressure);
            sink ("dab: " + SxToolTestRig::describePoint (p) + " pressure " + SxToolTestRig::describeNumber (pressure));
            return area;
        }

        std::function<void (const juce::String&)> sink;
    };

    // The rig is its own brush callback, and it owns the mask that the tool paints into or erases.
    struct BrushRig  : SxToolTestRig, SxBrushToolCallback
    {
        // The lambda only stores this, so it is safe to build it while the rig is still being
        // constructed. Dab lines go through reportLine, while callback events go through report.
        explicit BrushRig (bool erase)
            : tool (erase, [this] (const juce::String& line) { reportLine (line); })
        {
            // Without this link the tool would have no mask to paint into and nothing to notify
            // when a stroke ends.
            tool.callback = this;
        }

        SxTool& getTool() override                      { return tool; }
        // This is null until attach has run.
        SxImageAlphaByte* getResultMask() override      { return mask.get(); }

        // Builds a mask the size of the view's image, so the view and the mask use the same pixel
        // coordinates.
        void attach (SxToolTestView& view) override
        {
            const auto size = view.getImageSize();
            // The float size components are cast to int, so any fraction is truncated.
            mask = std::make_unique<SxImageAlphaByte> ((int) size.x, (int) size.y);

            // An eraser needs something to take away.
            if (tool.isErasing())
                std::fill (mask->data, mask->data + (size_t) mask->width * (size_t) mask->height, (uint8_t) 255);
        }

        // The tool paints into the same buffer that getResultMask hands back, so the result is
        // exactly what the strokes left.
        SxImageAlphaByte* getBrushMask() override       { return mask.get(); }
        // Each finished stroke adds one line, after that stroke's dab lines.
        void brushStrokeFinished (SxBrushTool*) override    { report ("brushStrokeFinished"); }

        ReportingBrushTool tool;
        std::unique_ptr<SxImageAlphaByte> mask;
    };

    //==============================================================================
    struct ReportingColorBrushTool  : SxColorBrushTool
    {
        // This follows the reporting brush pattern, but colour dabs take no pressure, so only the
        // point is reported.
        ReportingColorBrushTool (bool erase, std::function<void (const juce::String&)> dabSink)
            : SxColorBrushTool (erase ? "colorBrushOffTool" : "colorBrushOnTool",
                                SxUiImages::get (erase ? "icon_Mtab_smudge-erase" : "icon_Mtab_brush_paint"),
                                SxUiImages::get (erase ? "icon_Mtab_smudge-erase" : "icon_Mtab_brush_paint"),
                                SxUiImages::get (erase ? "icon_Mtab_eraser_active" : "icon_Mtab_brush-on_active"), erase),
              sink (std::move (dabSink))
        {
        }

        SxRect placeColorDab (const SxPoint& p) override
        {
            const auto area = SxColorBrushTool::placeColorDab (p);
            sink ("dab: " + SxToolTestRig::describePoint (p));
            return area;
        }

        std::function<void (const juce::String&)> sink;
    };

    // Paints into a private copy of the view's image, so the view's own picture is left untouched.
    struct ColorBrushRig  : SxToolTestRig, SxColorBrushToolCallback
    {
        explicit ColorBrushRig (bool erase)
            : tool (erase, [this] (const juce::String& line) { reportLine (line); })
        {
            tool.callback = this;
        }

        SxTool& getTool() override                      { return tool; }
        SxImageRgbaBytes* getResultImage() override     { return picture.get(); }

        void attach (SxToolTestView& view) override
        {
            // When the view has no image, picture stays null and both image getters return null.
            if (auto* shown = view.getImage())
                picture.reset (shown->createCopy());
        }

        // Like the brush rig, the tool's working image and the reported result are the same
        // buffer.
        SxImageRgbaBytes* getBrushColorImage() override     { return picture.get(); }

        ReportingColorBrushTool tool;
        std::unique_ptr<SxImageRgbaBytes> picture;
    };

    //==============================================================================
    struct BrushLineRig  : SxToolTestRig, SxBrushLineToolCallback
    {
        // The brush line tool is used without a reporting subclass; every event arrives through
        // lineCallback.
        explicit BrushLineRig (bool erase)
            : tool (erase ? "brushOffTool" : "brushOnTool",
                    SxUiImages::get (erase ? "icon_Mtab_brush_restore" : "icon_Mtab_brush_orig"),
                    SxUiImages::get (erase ? "icon_Mtab_brush_restore" : "icon_Mtab_brush_orig"),
                    SxUiImages::get (erase ? "icon_Mtab_brush_restore_active" : "icon_Mtab_brush_orig_active"), erase)
        {
            tool.lineCallback = this;
        }

        SxTool& getTool() override      { return tool; }

        // The tool passes end before start, and the report swaps them back so the line reads start
        // -> end.
        void paintLineSegment (SxBrushLineTool*, const SxPoint& end, const SxPoint& start, SxBrush&, bool erase) override
        {
            // Pen points use describePenPoint rather than describePoint, and erasing strokes get a
            // trailing " erase".
            report ("paintLineSegment " + describePenPoint (start) + " -> " + describePenPoint (end) + (erase ? " erase" : ""));
        }

        void brushLineFinished (SxBrushLineTool*, const std::vector<SxPoint>& points) override
        {
            juce::StringArray list;

            for (const auto& p : points)
                list.add (describePoint (p));

            // Reports the point count first, then each point in the order the tool delivered them,
            // separated by spaces.
            report ("brushLineFinished " + juce::String ((int) points.size()) + " points: " + list.joinIntoString (" "));
        }

        SxBrushLineTool tool;
    };

    //==============================================================================
    struct PointListRig  : SxToolTestRig, SxPointListLineToolCallback
    {
        PointListRig()
            : tool ("pointListLineTool", SxUiImages::get ("icon_Mtab_selection"), SxUiImages::get ("icon_Mtab_selection"),
                    SxUiImages::get ("icon_Mtab_selection_active"), true)
        {
            tool.callback = this;
        }

        SxTool& getTool() override      { return tool; }

        // Reports each click with its line flag, before the list is finished.
        void pointListClicked (const SxPoint& p, bool lineFlag) override
        {
            report ("pointListClicked " + describePoint (p) + " " + yesNo (lineFlag));
        }

        // The points arrive by value, so the list reported is the tool's final one at the moment
        // it finishes.
        void pointListFinished (std::vector<SxPoint> points, bool lineFlag) override
        {
            juce::StringArray list;

            for (const auto& p : points)
                list.add (describePoint (p));

            report ("pointListFinished " + juce::String ((int) points.size()) + " points " + yesNo (lineFlag) + ": "
                    + list.joinIntoString (" "));
        }

        SxPointListLineTool tool;
    };

    //==============================================================================
    struct EyeDropperRig  : SxToolTestRig, SxEyeDropperToolCallback
    {
        // Bases are constructed before members, so the callback part of this rig already exists
        // when the tool receives this.
        EyeDropperRig()
            : tool ("eyeDropperTool", SxUiImages::get ("icon_Mtab_eye-dropper"), SxUiImages::get ("icon_Mtab_eye-dropper"),
                    SxUiImages::get ("icon_Mtab_eye-dropper_active"), this)
        {
        }

        SxTool& getTool() override      { return tool; }

        void eyeDropperPicked (SxEyeDropperTool* picker, const SxPoint& p, bool shiftDown) override
        {
            // The colour is read at the picked point and reported as four components in r, g, b, a
            // order.
            const auto pixel = getEyeDropperPixel (picker, p);
            report ("eyeDropperPicked " + describePoint (p) + " shift " + yesNo (shiftDown) + " colour "
                    + juce::String (pixel.r) + "," + juce::String (pixel.g) + "," + juce::String (pixel.b) + "," + juce::String (pixel.a));
        }

        SxEyeDropperTool tool;
    };

    struct ClickRig  : SxToolTestRig, SxClickToolCallback
    {
        ClickRig()
            : tool ("clickTool", SxUiImages::get ("icon_Mtab_selection"), SxUiImages::get ("icon_Mtab_selection"),
                    SxUiImages::get ("icon_Mtab_selection_active"), this)
        {
        }

        SxTool& getTool() override      { return tool; }

        // The click position and the shift state are the only things reported.
        void clickToolClicked (SxClickTool*, const SxPoint& p, bool shiftDown) override
        {
            report ("clickToolClicked " + describePoint (p) + " shift " + yesNo (shiftDown));
        }

        SxClickTool tool;
    };

    //==============================================================================
    const SxToolRegistration brushRegistration ("brush", "paints a mask with soft dabs",
                                                [] { return std::make_unique<BrushRig> (false); });
    // Each registration is a namespace-scope constant that pairs a name and a description with a
    // factory making a fresh rig on every call. The erase variants differ from their partners only
    // in the flag they pass to the rig.
    const SxToolRegistration brushEraseRegistration ("brush-erase", "erases a full mask with soft dabs",
                                                     [] { return std::make_unique<BrushRig> (true); });
    const SxToolRegistration colorBrushRegistration ("color-brush", "paints red into a copy of the image",
                                                     [] { return std::make_unique<ColorBrushRig> (false); });
    const SxToolRegistration colorBrushEraseRegistration ("color-brush-erase", "erases alpha from a copy of the image",
                                                          [] { return std::make_unique<ColorBrushRig> (true); });
    const SxToolRegistration brushLineRegistration ("brush-line", "records a brush line as spaced points",
                                                    [] { return std::make_unique<BrushLineRig> (false); });
    const SxToolRegistration pointListRegistration ("point-list-line", "records a freehand line, resampled at 10 px",
                                                    [] { return std::make_unique<PointListRig>(); });
    const SxToolRegistration eyeDropperRegistration ("eye-dropper", "picks the colour under a release",
                                                     [] { return std::make_unique<EyeDropperRig>(); });
    const SxToolRegistration clickRegistration ("click", "reports plain clicks",
                                                [] { return std::make_unique<ClickRig>(); });
}
