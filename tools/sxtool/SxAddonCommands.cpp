// The layer addons from outside: mask union, the ellipse addon's stored form, replays
// of pointer events through an addon's tools, and snapshots of the tool strip and the
// document-size display.
//
//   sxtool mask-union A.pgm B.pgm OUT.pgm
//   sxtool ellipse-save --size WxH --ellipse CX,CY,RX,RY[,ANGLE] ... OUT.xml
//   sxtool ellipse-load IN.xml --size WxH [--mask OUT.pgm]
//   sxtool addon-replay --addon NAME --events EVENTS.json --image IN.png --out OUT.png [--mask OUT.pgm]
//       NAME: brush, brush-erase, ellipse, point-list, point-list-erase, hand-tint, hand-tint-erase,
//       hand-tint-colorize, hand-tint-dropper
//   sxtool snapshot tool-strip [--current N] OUT.png
//   sxtool snapshot doc-size [--doc WxH] [--editor] OUT.png
//   sxtool snapshot point-list-panel [--tool 0|1] OUT.png

#include "SxToolCommon.h"
#include "core/storage/SxXmlText.h"
#include "core/storage/SxFileRead.h"
#include "SxToolPgm.h"
#include "SxToolSnapshot.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "drawing/addons/BrushAddon.h"
#include "drawing/addons/BrushPointListAddon.h"
#include "drawing/addons/DocumentSizeAddon.h"
#include "drawing/addons/EllipseAddon.h"
#include "drawing/addons/HandTintBrushPointListAddon.h"
#include "drawing/addons/SxMaskUnion.h"
#include "drawing/addons/SxToolLayoutController.h"
#include "drawing/tools/SxToolRegistry.h"
#include "drawing/tools/SxToolReplay.h"
#include "drawing/tools/SxToolTestView.h"
#include "layers/Layer.h"
#include "drawing/addons/SxAddonToolControls.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/base/SxUiImages.h"
#include "toolkit/controls/SxImageButton.h"

namespace sxtool
{
    namespace
    {
        /** A layer's host over a working image of a given size; logs what the addon asks. */
        struct AddonLayerHost  : public LayerCallback
        {
            // Hands the addon whatever image attach or the command set. It is null until then.
            SxImageRgbaBytes* getSourceImage() override     { return image; }
            void saveUndoState() override                   { log ("callback: saveUndoState"); }
            void toolSelected (SxTool* tool) override
            {
                log ("callback: toolSelected " + (tool != nullptr ? tool->getName() : juce::String ("none")));
            }

            // Without a sink the callback lines are dropped. This lets ellipse-save and
            // ellipse-load use the host silently.
            void log (const juce::String& line) const       { if (sink) sink (line); }

            SxImageRgbaBytes* image = nullptr;
            std::function<void (const juce::String&)> sink;
        };

        /** A layer with its host and tool controls, in the order they must go. */
        struct AddonLayer
        {
            // The layer is pointed at the host before any addon is made on it. Addons built
            // afterwards can then reach getSourceImage through the layer.
            AddonLayer()
            {
                layer = std::make_unique<Layer>();
                layer->layerCallback = &host;
            }

            // Members are built in declaration order and destroyed in reverse. The layer therefore
            // goes first, before the host it points at and the controls.
            SxAddonToolControls controls;
            AddonLayerHost host;
            std::unique_ptr<Layer> layer;
        };

        bool parseEllipse (const juce::String& text, SxEllipse& e)
        {
            auto parts = juce::StringArray::fromTokens (text, ",", {});
            float v[5] = { 0, 0, 0, 0, 0 };

            // Four parts leave the angle at the 0 already in v[4]. For example, "100,80,40,20"
            // gives centre (100,80), radii (40,20) and orientation 0.
            if (parts.size() != 4 && parts.size() != 5)
                return false;

            // A value such as "nan" or "inf" that parses but is not finite rejects the ellipse as
            // a whole.
            for (int i = 0; i < parts.size(); ++i)
                if (! parseFloat (parts[i], v[i]) || ! std::isfinite (v[i]))
                    return false;

            e.centre = { v[0], v[1] };
            e.radius = { v[2], v[3] };
            e.orientation = v[4];
            // The inner ratio is fixed at 0.4, and prepare runs after all fields are set.
            e.innerRatio = 0.4;
            e.prepare();
            return true;
        }

        juce::String describeEllipse (const SxEllipse& e)
        {
            return SxToolTestRig::describePoint (e.centre) + " " + SxToolTestRig::describePoint (e.radius) + " "
                   + juce::String (e.orientation, 4);
        }

        void printMaskStats (const SxImageAlphaByte& mask)
        {
            // A 64-bit sum is used because 255 × width × height passes the 32-bit range above
            // about 8.4 million pixels; a 4096×4096 all-255 mask sums to about 4.28 billion.
            // touched counts every non-zero pixel, whatever its value.
            juce::int64 sum = 0;
            int touched = 0;

            for (size_t i = 0; i < (size_t) mask.width * (size_t) mask.height; ++i)
            {
                sum += mask.data[i];
                touched += mask.data[i] != 0 ? 1 : 0;
            }

            print ("mask-width", juce::String (mask.width));
            print ("mask-height", juce::String (mask.height));
            print ("mask-sum", juce::String (sum));
            print ("mask-pixels", juce::String (touched));
        }

        /** The rendered result of a replay: the photograph, with the grey of itself
            composited through the mask (where the mask is 255 the picture is grey). */
        SxImageRgbaBytes renderThroughMask (const SxImageRgbaBytes& photo, const SxImageAlphaByte& mask)
        {
            SxImageRgbaBytes grey (photo);

            for (int y = 0; y < grey.height; ++y)
            {
                auto* row = grey.getLinePointer (y);

                for (int x = 0; x < grey.width; ++x)
                {
                    // This is a plain integer average of the three channels in int arithmetic, so
                    // r=200, g=100, b=30 gives 330/3 = 110. The largest sum, 765, cannot overflow
                    // before the cast.
                    const auto v = (uint8_t) ((row[x].r + row[x].g + row[x].b) / 3);
                    // Each pixel is rebuilt from its own alpha and the average in the other three
                    // fields, so transparency is not changed.
                    row[x] = SxPixel { row[x].a, v, v, v };
                }
            }

            // The result starts as the colour photograph, and the grey copy is blended over it
            // wherever the mask allows.
            SxImageRgbaBytes result (photo);
            result.blendOverThroughMask (grey, mask, nullptr);
            return result;
        }

        //==============================================================================
        /** Replays events through one addon's tool on a plain layer. */
        class AddonReplayRig  : public SxToolTestRig
        {
        public:
            explicit AddonReplayRig (const juce::String& addonName)  : name (addonName)
            {
                // Every line the host logs goes through the rig's own reportLine, so layer
                // callbacks join the replay log.
                rig.host.sink = [this] (const juce::String& line) { reportLine (line); };
            }

            // Only one of the four addon pointers is ever set, chosen by name. An unknown name,
            // including a "hand-tint" prefix with an unknown suffix, returns false with no tool.
            // Each branch creates the layer's tool bar before taking the tool from the addon, and
            // fails if that tool is null.
            bool build()
            {
                if (name == "brush" || name == "brush-erase")
                {
                    auto* addon = new BrushAddon (*rig.layer, false);
                    brush = addon;
                    rig.layer->createToolBar();
                    tool = name == "brush" ? (SxTool*) addon->getPaintTool() : (SxTool*) addon->getEraseTool();
                    return tool != nullptr;
                }

                if (name == "ellipse")
                {
                    // Wraps the ellipse addon so each change reports the current ellipse count
                    // before the base handler runs.
                    struct LoggingEllipseAddon  : EllipseAddon
                    {
                        LoggingEllipseAddon (Layer& l, AddonReplayRig& r) : EllipseAddon (l), owner (r) {}
                        void ellipsesChanged() override
                        {
                            owner.report ("ellipsesChanged " + juce::String ((int) getEllipses().size()));
                            EllipseAddon::ellipsesChanged();
                        }
                        AddonReplayRig& owner;
                    };

                    ellipse = new LoggingEllipseAddon (*rig.layer, *this);
                    rig.layer->createToolBar();
                    tool = ellipse->getEllipseTool();
                    return tool != nullptr;
                }

                if (name == "point-list" || name == "point-list-erase")
                {
                    pointList = new BrushPointListAddon (*rig.layer, false);
                    // The forward log is attached before the tool bar exists, so strokes finished
                    // during the replay are reported.
                    pointList->forwardCallback = &forward;
                    rig.layer->createToolBar();
                    tool = name == "point-list" ? (SxTool*) pointList->getPaintTool() : (SxTool*) pointList->getEraseTool();
                    return tool != nullptr;
                }

                if (name.startsWith ("hand-tint"))
                {
                    if (name == "hand-tint-colorize")
                        handTint = new HandTintColorizeBrushPointListAddon (*rig.layer, false);
                    else if (name == "hand-tint" || name == "hand-tint-erase" || name == "hand-tint-dropper")
                        handTint = new HandTintBrushPointListAddon (*rig.layer, false);
                    else
                        return false;

                    handTint->forwardCallback = &forward;
                    rig.layer->createToolBar();
                    // Plain hand-tint and hand-tint-colorize both use the paint tool; only the
                    // erase and dropper names pick other tools.
                    tool = name == "hand-tint-erase" ? (SxTool*) handTint->getEraseTool()
                         : name == "hand-tint-dropper" ? (SxTool*) handTint->getEyeDropperTool()
                                                       : (SxTool*) handTint->getPaintTool();
                    return tool != nullptr;
                }

                return false;
            }

            /** Keys go to the addon first, as its layer would pass them on. */
            bool handleKey (const juce::KeyPress& key)
            {
                // The hand-tint addon is asked before the point-list addon. With the brush or
                // ellipse addon neither is set, so every key is reported as not handled.
                const bool handled = handTint != nullptr ? handTint->handleKey (key)
                                   : pointList != nullptr ? pointList->handleKey (key) : false;
                report ("handleKey " + key.getTextDescription() + (handled ? " handled" : " not handled"));
                return handled;
            }

            SxTool& getTool() override                  { return *tool; }

            void attach (SxToolTestView& view) override
            {
                // The host's image is set before sourceImageChanged. Anything the layer asks of
                // getSourceImage during that call then returns the view's image.
                rig.host.image = view.getImage();
                rig.layer->sourceImageChanged (view.getImage(), true);

                // The ellipse addon starts with its default ellipse, as after its Add button.
                if (ellipse != nullptr)
                    if (auto* add = ellipse->getAddButton())
                        rig.layer->controlChanged (add);
            }

            // The returned pointer belongs to the addon or to this rig. For point-list addons a
            // new mask replaces strokeMask on every call, so an earlier result is destroyed.
            SxImageAlphaByte* getResultMask() override
            {
                if (brush != nullptr)
                    return brush->getMask();

                if (ellipse != nullptr && rig.host.image != nullptr)
                {
                    // The ellipse mask only exists after a render over the host's image. Without
                    // an attached image no mask is returned.
                    RenderParams params;
                    params.inputImage = rig.host.image;
                    ellipse->render (params);
                    return ellipse->getMask();
                }

                // The point-list addons keep strokes: their mask is drawn from them.
                if ((pointList != nullptr || handTint != nullptr) && rig.host.image != nullptr)
                {
                    // A fresh mask of the image's size is made each time, so strokes are drawn
                    // onto a mask that holds none from earlier calls.
                    strokeMask = std::make_unique<SxImageAlphaByte> (rig.host.image->width, rig.host.image->height);

                    if (pointList != nullptr)
                        pointList->renderStrokes (strokeMask.get(), 0);
                    else
                        handTint->renderStrokes (strokeMask.get(), 0);

                    return strokeMask.get();
                }

                return nullptr;
            }

            // Writes the addon's final state into the log: brush size, then one line per stroke or
            // ellipse. Each line is "key: value" so the command can split it.
            void describeState()
            {
                if (pointList != nullptr)
                {
                    // sharedSize is read through the class, not this addon, so it reports the size
                    // the whole class shares.
                    reportLine ("brush-size: " + describeNumber (BrushPointListAddon::sharedSize()));
                    for (const auto& s : pointList->getStrokes())
                        reportLine ("stroke: style " + juce::String (s.strokeStyle) + " diameter " + describeNumber (s.mDiameter)
                                    + " points " + juce::String ((int) s.mLine.size()));
                }

                if (handTint != nullptr)
                {
                    reportLine ("brush-size: " + describeNumber (HandTintBrushPointListAddon::sharedSize()));
                    for (const auto& s : handTint->getStrokes())
                        reportLine ("stroke: style " + juce::String (s.strokeStyle) + " diameter " + describeNumber (s.mDiameter)
                                    + " points " + juce::String ((int) s.mLine.size()));
                }

                if (ellipse != nullptr)
                    for (const auto& e : ellipse->getEllipses())
                        reportLine ("ellipse: " + describeEllipse (e));

                if (brush != nullptr)
                    reportLine ("brush-size: " + describeNumber (BrushAddon::sharedBrushSize()));
            }

            using SxToolTestRig::report;

        private:
            /** Reports what the point-list addons pass on to their owner. */
            struct ForwardLog  : HandTintForwardCallback
            {
                explicit ForwardLog (AddonReplayRig& r) : owner (r) {}

                void brushLineFinished (SxBrushLineTool* t, const std::vector<SxPoint>& points) override
                {
                    owner.report ("brushLineFinished " + (t != nullptr ? t->getName() : juce::String ("none")) + " "
                                  + juce::String ((int) points.size()) + " points");
                }

                void colorSelectionPicked (SxEyeDropperTool*, const SxPoint& p, bool shift) override
                {
                    owner.report ("colorSelectionPicked " + describePoint (p) + (shift ? " shift" : ""));
                }

                AddonReplayRig& owner;
            };

            juce::String name;
            AddonLayer rig;
            SxTool* tool = nullptr;
            BrushAddon* brush = nullptr;
            EllipseAddon* ellipse = nullptr;
            BrushPointListAddon* pointList = nullptr;
            HandTintBrushPointListAddon* handTint = nullptr;
            // Declared after rig and the addon pointers; it takes only a reference to this rig at
            // construction.
            ForwardLog forward { *this };
            std::unique_ptr<SxImageAlphaByte> strokeMask;
        };

        /** The test view with the addon's keys in front of the tool's. */
        struct AddonReplayView  : SxToolTestView
        {
            explicit AddonReplayView (AddonReplayRig& r) : rig (r) {}

            bool keyPressed (const juce::KeyPress& key) override
            {
                // The addon sees each key first, and the tool view only gets keys the addon left
                // unhandled.
                return rig.handleKey (key) || SxToolTestView::keyPressed (key);
            }

            AddonReplayRig& rig;
        };

        constexpr const char* addonReplayUsage =
            "usage: addon-replay --addon NAME --events EVENTS.json --image IN.png --out OUT.png [--mask OUT.pgm] "
            "(NAME: brush, brush-erase, ellipse, point-list, point-list-erase, hand-tint, hand-tint-erase, "
            "hand-tint-colorize, hand-tint-dropper)";

        bool readSizeOption (const Args& a, size_t& i, int& w, int& h)
        {
            // Moves i onto the value it reads. A trailing flag with nothing after it fails without
            // reading past the end.
            return i + 1 < a.size() && parseSize (a[++i], w, h);
        }
    }

    //==============================================================================
    static SxToolCommand maskUnion ("mask-union", "mask-union A.pgm B.pgm OUT.pgm", [] (const Args& a)
    {
        if (a.size() != 3)
            return fail ("usage: mask-union A.pgm B.pgm OUT.pgm");

        std::unique_ptr<SxImageAlphaByte> first, second;
        juce::String error;

        // readPgm fills error itself, so the message names whichever file failed. The second file
        // is not read if the first fails.
        if (! readPgm (a[0], first, error) || ! readPgm (a[1], second, error))
            return fail (error);

        if (first->width != second->width || first->height != second->height)
            return fail ("the masks differ in size");

        // The union is written into first; second is only read. Sizes are checked beforehand, so
        // both masks cover the same pixels.
        timed ([&] { unionAlphaMasks (*first, *second, nullptr); });

        if (! writePgm (*first, a[2]))
            return fail ("cannot write '" + a[2] + "'");

        // The statistics describe the union after it is written, so a 100×100 output printed as
        // mask-pixels 10000 means every pixel was touched.
        printMaskStats (*first);
        return 0;
    });

    static SxToolCommand ellipseSave ("ellipse-save", "ellipse-save --size WxH --ellipse CX,CY,RX,RY[,ANGLE] ... OUT.xml",
                                      [] (const Args& a)
    {
        const char* usage = "usage: ellipse-save --size WxH --ellipse CX,CY,RX,RY[,ANGLE] ... OUT.xml";
        int w = 0, h = 0;
        std::vector<SxEllipse> list;
        juce::String outPath;

        // Flags can come in any order. The one argument not starting with "--" is the output, and
        // a second such argument, or any unknown flag, fails with the usage line.
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i] == "--size")
            {
                if (! readSizeOption (a, i, w, h))
                    return fail ("--size is WxH");
            }
            else if (a[i] == "--ellipse")
            {
                SxEllipse e;

                if (i + 1 >= a.size() || ! parseEllipse (a[++i], e))
                    return fail ("--ellipse is CX,CY,RX,RY[,ANGLE]");

                list.push_back (e);
            }
            else if (outPath.isEmpty() && ! a[i].startsWith ("--"))
                outPath = a[i];
            else
                return fail (usage);
        }

        // Only the width is tested for a missing --size; h is whatever parseSize left alongside
        // it.
        if (w == 0 || outPath.isEmpty())
            return fail (usage);

        // The count is checked after all ellipses are parsed, so a fifth valid ellipse fails here
        // rather than at its flag.
        if (list.size() > 4)
            return fail ("at most 4 ellipses");

        AddonLayer rig;
        SxImageRgbaBytes working (w, h);
        // The working image exists only so the host has a source image of the requested size while
        // settings are saved.
        rig.host.image = &working;
        auto* addon = new EllipseAddon (*rig.layer);
        // The parsed list replaces the addon's ellipses directly, without the add-button path used
        // in a replay.
        addon->getEllipses() = list;

        SxPropertySet set;
        timed ([&] { addon->saveSettings (set, false); });

        const auto xml = set.createXml();

        if (xml == nullptr || ! xml->writeTo (juce::File::getCurrentWorkingDirectory().getChildFile (outPath)))
            return fail ("cannot write '" + outPath + "'");

        const auto& props = set.getAllProperties();

        // Keys and values are read by the same index from the saved set, printing one line per
        // stored setting.
        for (int i = 0; i < props.size(); ++i)
            print (props.getAllKeys()[i], props.getAllValues()[i]);

        return 0;
    });

    static SxToolCommand ellipseLoad ("ellipse-load", "ellipse-load IN.xml --size WxH [--mask OUT.pgm]", [] (const Args& a)
    {
        const char* usage = "usage: ellipse-load IN.xml --size WxH [--mask OUT.pgm]";
        int w = 0, h = 0;
        juce::String inPath, maskPath;

        for (size_t i = 0; i < a.size(); ++i)
        {
            if (a[i] == "--size")
            {
                if (! readSizeOption (a, i, w, h))
                    return fail ("--size is WxH");
            }
            else if (a[i] == "--mask" && i + 1 < a.size())
                maskPath = a[++i];
            else if (inPath.isEmpty() && ! a[i].startsWith ("--"))
                inPath = a[i];
            else
                return fail (usage);
        }

        if (w == 0 || inPath.isEmpty())
            return fail (usage);

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (inPath);

        // A settings record of a few ellipses is a few kilobytes.
        juce::MemoryBlock bytes;
        // Reading is capped at 16 MiB, so a larger file fails with the reason from readWhole
        // before any parsing.
        const auto read = SxFileRead::readWhole (file, 16 * 1024 * 1024, bytes);

        if (! read.ok())
            return fail ("'" + inPath + "': " + read.reason);

        // Through the hardened parser: the framework's loops on some processing
        // instructions and recurses once per nesting level.
        const auto xml = SxXmlText::parse (bytes.getData(), bytes.getSize());

        if (xml == nullptr)
            return fail ("'" + inPath + "' is not XML within the limits of a settings record");

        SxPropertySet set;
        // The file's properties fill a fresh set, and the addon reads only from that set.
        set.restoreFromXml (*xml);

        AddonLayer rig;
        SxImageRgbaBytes working (w, h);
        rig.host.image = &working;
        auto* addon = new EllipseAddon (*rig.layer);
        timed ([&] { addon->loadSettings (set, false); });

        print ("numberEllipses", juce::String ((int) addon->getEllipses().size()));

        // Ellipses dropped during loading are counted by the addon; the count is printed only when
        // at least one was refused.
        if (addon->getRefusedOnLoad() > 0)
            print ("refusedEllipses", juce::String (addon->getRefusedOnLoad()) + " (values not finite or out of range)");

        for (const auto& e : addon->getEllipses())
            print ("ellipse", describeEllipse (e));

        if (maskPath.isNotEmpty())
        {
            RenderParams params;
            params.inputImage = &working;
            // The mask is rendered only when one is asked for, over the working image of the
            // --size given.
            addon->render (params);

            if (auto* mask = addon->getMask(); mask == nullptr || ! writePgm (*mask, maskPath))
                return fail ("cannot write '" + maskPath + "'");

            // The statistics are printed only after the mask is written.
            printMaskStats (*addon->getMask());
        }

        return 0;
    });

    static SxToolCommand addonReplay ("addon-replay",
        "addon-replay --addon brush|brush-erase|ellipse|point-list[-erase]|hand-tint[-erase|-colorize|-dropper] "
        "--events EVENTS.json --image IN.png --out OUT.png [--mask OUT.pgm]",
        [] (const Args& a)
    {
        juce::String addonName, eventsPath, imagePath, outPath, maskPath;

        // Arguments are taken as flag and value pairs, and a repeated flag keeps its last value.
        // An odd count leaves the last argument unread by this loop, so the count is tested
        // afterwards.
        for (size_t i = 0; i + 1 < a.size(); i += 2)
        {
            const auto& key = a[i];
            const auto& value = a[i + 1];

            if (key == "--addon")         addonName = value;
            else if (key == "--events")   eventsPath = value;
            else if (key == "--image")    imagePath = value;
            else if (key == "--out")      outPath = value;
            else if (key == "--mask")     maskPath = value;
            else                          return fail (addonReplayUsage);
        }

        if (a.size() % 2 != 0 || addonName.isEmpty() || eventsPath.isEmpty() || imagePath.isEmpty() || outPath.isEmpty())
            return fail (addonReplayUsage);

        // The UI image store is selected before build, which creates the tool bar.
        SxUiImages::useResourceStore();
        AddonReplayRig rig (addonName);

        if (! rig.build())
            return fail ("unknown addon '" + addonName + "' (known: brush, brush-erase, ellipse, point-list, "
                         "point-list-erase, hand-tint, hand-tint-erase, hand-tint-colorize, hand-tint-dropper)");

        const auto eventsFile = juce::File::getCurrentWorkingDirectory().getChildFile (eventsPath);

        SxToolReplayScript script;
        const auto error = readToolReplayScript (eventsFile, script);

        if (error.isNotEmpty())
            return fail ("'" + eventsPath + "': " + error);

        auto input = loadImage (imagePath);

        if (input == nullptr)
            return fail ("cannot read '" + imagePath + "'");

        AddonReplayView view (rig);
        // The view gets its own image from the input. The replay changes that copy, and the output
        // is rendered from it afterwards.
        view.setImage (*input);

        juce::StringArray lines;
        const auto collect = [&lines] (const juce::String& line) { lines.add (line); };
        // Only the replay is timed. Lines logged during it are collected in order into lines.
        timed ([&] { runToolReplay (rig, view, script, collect); });
        // The rig's log is pointed at the same collector after the replay, so describeState's
        // lines follow the event lines in one list.
        rig.setLog (collect);
        rig.describeState();

        for (const auto& line : lines)
        {
            // Each line is split at its first ": ", so a value that itself contains ": " keeps it.
            const int colon = line.indexOf (": ");
            print (line.substring (0, colon), line.substring (colon + 2));
        }

        print ("addon", addonName);
        print ("events", juce::String ((int) script.events.size()));

        auto* mask = rig.getResultMask();

        if (mask == nullptr)
            return fail ("the addon made no mask");

        printMaskStats (*mask);

        if (maskPath.isNotEmpty() && ! writePgm (*mask, maskPath))
            return fail ("cannot write '" + maskPath + "'");

        // The output is the view's image after the replay, greyed wherever the mask is set.
        if (! saveImage (renderThroughMask (*view.getImage(), *mask), outPath))
            return fail ("cannot write '" + outPath + "'");

        return 0;
    });

    //==============================================================================
    static SxToolSnapshot toolStripSnapshot ("tool-strip", { "--current" }, {},
        [] (const SnapshotOptions& o, const juce::String& out)
    {
        int current = 0;

        // Index 0 needs no click; any index above 3 or any non-integer fails before a component is
        // made.
        if (o.get ("--current").isNotEmpty() && (! parseInt (o.get ("--current"), current) || current < 0 || current > 3))
            return fail ("--current is 0..3");

        SxUiImages::useResourceStore();
        SnapshotHost host;
        // The snapshot is 640 by 27 points, captured below at scale 2.0, so the PNG is 1280 by 54
        // pixels.
        host.main.setSize (640, 27);
        host.main.setOpaque (true);

        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff2b2b2b)); }
        } backdrop;
        backdrop.setBounds (0, 0, 640, 27);
        host.main.addAndMakeVisible (backdrop);

        // tools is declared before strip, so each SxTool outlives the strip that refers to it.
        std::vector<std::unique_ptr<SxTool>> tools;
        SxToolLayoutController strip;
        const char* pictures[] = { "icon_Mtab_brush_paint", "icon_Mtab_brush_restore", "icon_Mtab_eye-dropper", "icon_Mtab_reset" };
        const char* captions[] = { "Brush Size: 120", "Eraser Size: 80", "Pick a colour", "Reset all strokes" };

        // Each of the four tools gets the same picture for its first two images and the "_active"
        // variant for the third. A 160-point label holds its caption.
        for (int i = 0; i < 4; ++i)
        {
            auto tool = std::make_unique<SxTool> (pictures[i], SxUiImages::get (pictures[i]), SxUiImages::get (pictures[i]),
                                                  SxUiImages::get (juce::String (pictures[i]) + "_active"));
            tool->setTooltip (captions[i]);
            auto* options = new juce::Label ({}, captions[i]);
            options->setFont (juce::Font (12.0f));
            options->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
            options->setSize (160, 27);
            strip.addTool (pictures[i], options, tool.get());
            tools.push_back (std::move (tool));
        }

        host.main.addAndMakeVisible (strip);
        strip.setBounds (0, 0, 640, 27);
        strip.buildLayout();

        // Clicking the button at the chosen index makes that tool current before the strip is
        // measured and drawn.
        if (current > 0)
            strip.buttonClicked (strip.getToolButtons()[(size_t) current]);

        print ("current", juce::String (current));
        print ("buttons", juce::String ((int) strip.getToolButtons().size()));
        // Adds the current tool's x inside the inner component to that component's own x.
        print ("options-x", juce::String (strip.getCurrentToolComponent()->getX() + strip.getInsideComponent()->getX()));
        const int result = saveSnapshotImage (host.main.createComponentSnapshot (host.main.getLocalBounds(), true, 2.0f), out);
        // The strip is detached from the host before the locals go out of scope.
        host.main.removeChildComponent (&strip);
        return result;
    });

    static SxToolSnapshot docSizeSnapshot ("doc-size", { "--doc" }, { "--editor" },
        [] (const SnapshotOptions& o, const juce::String& out)
    {
        // Without --doc the display shows a 1024 by 768 document.
        int w = 1024, h = 768;

        if (o.get ("--doc").isNotEmpty() && ! parseSize (o.get ("--doc"), w, h))
            return fail ("--doc is WxH");

        SxUiImages::useResourceStore();
        SnapshotHost host;
        const bool editor = o.has ("--editor");
        // The host is 30 points tall for the bar alone, or 140 with --editor to leave room for the
        // editor below it.
        host.main.setSize (600, editor ? 140 : 30);

        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff2b2b2b)); }
        };
        Backdrop room;
        room.setBounds (0, 0, 600, editor ? 140 : 30);
        host.main.addAndMakeVisible (room);
        // The bar is built on the heap because the addon builds its size display into it as
        // children. Those children are deleted with deleteAllChildren before the bar itself is
        // deleted.
        auto* bar = new Backdrop();
        bar->setBounds (0, 0, 600, 30);
        host.main.addAndMakeVisible (bar);

        DocumentSizeAddon addon (nullptr);
        addon.runsModalLoop = false;
        addon.buildSizeDisplay (bar);
        // The size is set after the display is built, so the printed label and container position
        // reflect that size.
        addon.setDocumentSize ({ (float) w, (float) h });
        print ("label", addon.getSizeLabel()->getText());
        print ("container", juce::String (addon.getContainer()->getX()) + "," + juce::String (addon.getContainer()->getWidth()));

        if (editor)
            addon.showSizeEditor();

        const int result = saveSnapshotImage (host.main.createComponentSnapshot (host.main.getLocalBounds(), true, 2.0f), out);
        // Both backdrops are detached from the host before the bar and its children are deleted.
        host.main.removeChildComponent (bar);
        host.main.removeChildComponent (&room);
        bar->deleteAllChildren();
        delete bar;
        return result;
    });

    static SxToolSnapshot pointListPanelSnapshot ("point-list-panel", { "--tool" }, {},
        [] (const SnapshotOptions& o, const juce::String& out)
    {
        int selected = 0;

        // Only 0 or 1 is accepted, matching the two tools of the point-list panel.
        if (o.get ("--tool").isNotEmpty() && (! parseInt (o.get ("--tool"), selected) || selected < 0 || selected > 1))
            return fail ("--tool is 0 or 1");

        SxUiImages::useResourceStore();
        SnapshotHost host;
        host.main.setSize (260, 190);

        struct Backdrop : juce::Component
        {
            void paint (juce::Graphics& g) override   { g.fillAll (juce::Colour (0xff2b2b2b)); }
        } backdrop;
        backdrop.setBounds (0, 0, 260, 190);
        host.main.addAndMakeVisible (backdrop);

        int result = 0;
        {
            // The inner block ends the layer before the backdrop is removed, after its controls
            // are deleted.
            AddonLayer rig;
            auto* addon = new BrushPointListAddonEffectUI (*rig.layer, false);
            // selectedTool is set before buildIntoPanel, so the panel is built with that tool
            // chosen, and the printed values reflect it.
            addon->selectedTool = selected;

            SxLayoutComponent panel (true, false);
            panel.setBounds (0, 0, 260, 190);
            host.main.addAndMakeVisible (panel);
            addon->buildIntoPanel (&panel);

            print ("selected-tool", juce::String (addon->selectedTool));
            print ("current-tool", rig.layer->getCurrentTool() != nullptr ? rig.layer->getCurrentTool()->getName() : juce::String ("none"));
            result = saveSnapshotImage (host.main.createComponentSnapshot (host.main.getLocalBounds(), true, 2.0f), out);
            // The panel is detached before the layer's controls are deleted, while both still
            // exist.
            host.main.removeChildComponent (&panel);
            rig.layer->deleteControls();
        }

        host.main.removeChildComponent (&backdrop);
        return result;
    });
}
