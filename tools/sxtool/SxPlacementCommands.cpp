/*
 * Provides four sxtool commands over placed items. placement-replay feeds scripted mouse and key
 * events to one of four placement tools on a blank test view, then prints every change report, the
 * final items and the counts of renders and undo snapshots. bubble-render draws a speech bubble's
 * text into a PNG. placed-save and placed-load write items into the stored property-set XML and
 * read them back. replay and placed-save both build items from JSON through makeItem. ToolHost
 * registers as both host instances while it lives and merely counts render and undo calls, so the
 * printed lines reflect the tool alone.
 */
#include "SxToolCommon.h"
#include "core/storage/SxFileRead.h"
#include "core/storage/SxJson.h"

#include "core/images/SxImage.h"
#include "core/storage/SxPropertySet.h"
#include "core/storage/SxSafeFile.h"
#include "drawing/placement/SxBubbleItem.h"
#include "drawing/placement/SxCenterResizePlacementTool.h"
#include "drawing/placement/SxFunStuffPlacementTool.h"
#include "drawing/placement/SxLayerFunStuffPlacementTool.h"
#include "drawing/placement/SxPlacementHost.h"
#include "drawing/tools/SxToolTestView.h"
#include "layerpanel/LayerController.h"
#include "layerpanel/LayerPanelHost.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <memory>

/*
    Placed items from outside: replaying mouse and key events on a placement tool,
    drawing a speech bubble's text, and writing and reading items as stored.

    ITEMS.json: { "image": [W, H], "zoom": Z, "offset": [X, Y],
                  "items": [ { "type": "FunItem" | "BubbleItem", "x", "y", "w", "h", "angle",
                               "selected", "locked", "freeForm", "name", "text",
                               "buttons": ["delete", "edit", "lock", "clone", "reset"] } ] }
    EVENTS.json: [ { "type": "down" | "drag" | "up" | "move", "x", "y", "mods": ["shift", "ctrl"] },
                   { "type": "key", "key": "right" | "left" | "up" | "down" | "delete" | "ctrl+a" },
                   { "type": "keyup" }, { "type": "wait", "ms": N } ]
*/
namespace sxtool
{
    namespace
    {
        // Three decimals with trailing zeros and any bare point removed: 12.500 becomes 12.5, and
        // 3.000 becomes 3.
        juce::String number (double v)          { return juce::String (v, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

        juce::String transformText (const SxTransform& t)
        {
            return "centre=" + number (t.centre.x) + "," + number (t.centre.y)
                 + " size=" + number (t.size.x) + "," + number (t.size.y)
                 + " angle=" + number (t.orientation);
        }

        bool readJson (const juce::String& path, juce::var& out, juce::String& error)
        {
            // Relative paths resolve from the working directory. The parse is capped at 16 MiB,
            // and an error message is prefixed with the path.
            const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            // Item files are a few kilobytes.
            const auto result = SxJson::parseFile (file, out, 16 * 1024 * 1024);
            if (result.failed())
            {
                error = path + ": " + result.getErrorMessage();
                return false;
            }

            return true;
        }

        /** A position, size or angle of an item: finite and within +-1e6, else the
            fallback. */
        float numberOf (const juce::var& object, const char* key, float fallback)
        {
            double d = 0;
            // The fallback goes through the same range check, so an absent key, a non-number and
            // an out-of-range value all produce the fallback.
            return SxJson::toNumber (object.getProperty (key, fallback), -1.0e6, 1.0e6, d) ? (float) d : fallback;
        }

        bool flagOf (const juce::var& object, const char* key)
        {
            // An absent key reads as false; any other value goes through var's bool conversion.
            return (bool) object.getProperty (key, false);
        }

        /** An item of the description; the caller owns it. */
        SxFunItem* makeItem (const juce::var& d)
        {
            // A missing type, or any type other than BubbleItem, makes a plain item.
            const bool bubble = d.getProperty ("type", "FunItem").toString() == "BubbleItem";
            SxFunItem* item = bubble ? new SxBubbleItem() : new SxFunItem();
            // Defaults: centre 0,0, size 100x100, angle 0.
            item->centre = { numberOf (d, "x", 0.0f), numberOf (d, "y", 0.0f) };
            item->size = { numberOf (d, "w", 100.0f), numberOf (d, "h", 100.0f) };
            item->orientation = numberOf (d, "angle", 0.0f);
            item->isSelected = flagOf (d, "selected");
            item->isCurrentlyLocked = flagOf (d, "locked");
            item->isFreeFormAspect = flagOf (d, "freeForm");
            item->imageFileName = d.getProperty ("name", {}).toString();

            // When a buttons list is present, delete is switched off first and then only the
            // listed names turn buttons on. The other buttons can only be added to here, so they
            // keep the item's defaults unless they are listed. For example, ["lock"] gives lock
            // and no delete.
            if (auto* buttons = d.getProperty ("buttons", {}).getArray())
            {
                item->showDeleteButton = false;
                for (const auto& b : *buttons)
                {
                    const auto n = b.toString();
                    item->showDeleteButton = item->showDeleteButton || n == "delete";
                    item->showEditButton = item->showEditButton || n == "edit";
                    item->showLockButton = item->showLockButton || n == "lock";
                    item->showCloneButton = item->showCloneButton || n == "clone";
                    item->showResetButton = item->showResetButton || n == "reset";
                }
            }

            // Text applies only to bubble items, and only when the key is present.
            if (auto* b = dynamic_cast<SxBubbleItem*> (item))
                if (d.hasProperty ("text"))
                    b->text = d.getProperty ("text", {}).toString();

            item->update();
            return item;
        }

        //==============================================================================
        /** The working image and the renders and undo snapshots asked for. */
        struct ToolHost  : SxPlacementHost, LayerPanelHost, LayerCallback, LayerManagerCallback
        {
            ToolHost()
            {
                // Installs itself as the instance that both host classes hand out for as long as
                // it lives, and clears both in the destructor.
                SxPlacementHost::setInstance (this);
                LayerPanelHost::setInstance (this);
            }

            ~ToolHost() override
            {
                SxPlacementHost::setInstance (nullptr);
                LayerPanelHost::setInstance (nullptr);
            }

            SxPoint getSourceImageSize() override               { return sourceSize; }
            // Only counts calls; the counts are printed at the end of replay.
            void renderRegion (const SxRect&, bool) override    { ++renders; }
            void saveUndoState() override                       { ++undoSnapshots; }

            LayerCallback* getLayerCallback() override          { return this; }
            void resetLayers() override {}
            void saveLayersAsDefaults() override {}
            bool usesStartupLayerSettings() const override      { return false; }
            void suppressNextRenderOverlay() override {}
            SxImageRgbaBytes* getSourceImage() override         { return photo.get(); }

            SxPoint sourceSize;
            std::unique_ptr<SxImageRgbaBytes> photo;
            int renders = 0, undoSnapshots = 0;
        };

        /** A layer of the layer mode holding one item. */
        struct ItemLayer  : Layer, SxFunStuffPlacementToolCallback
        {
            // Owns its single item and deletes it with the layer. createInstance makes a fresh
            // layer with a new default item.
            explicit ItemLayer (SxFunItem* item)        { items.push_back (item); }
            ~ItemLayer() override                       { for (auto* i : items) delete i; }

            Layer* createInstance() const override      { return new ItemLayer (new SxFunItem()); }
            juce::String getEffectName() const override { return "Item"; }

            void itemChanged (SxFunStuffPlacementTool*, SxFunItem* item, const SxPlacement&, const SxRect&, bool isFinal) override
            {
                // Forwards changes to report; replay sets this to the owner's printReport so that
                // layer items are numbered like the others.
                if (report) report (item, isFinal);
            }

            std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool*) override   { return items; }
            // Does nothing, so the item stays in its layer.
            void deleteItem (SxFunItem*) override {}

            std::vector<SxFunItem*> items;
            std::function<void (SxFunItem*, bool)> report;
        };

        /** The owner of the replayed items; prints every report. */
        struct ReplayOwner  : SxPlacementToolCallback, SxFunStuffPlacementToolCallback
        {
            ~ReplayOwner()
            {
                // Deletes the items only while ownsItems is set. Items a tool appended to the list
                // are deleted here too.
                if (ownsItems)
                    for (auto* item : items)
                        delete item;
            }

            // Returns the position in items, or -1. It compares as void* so that placements and
            // items can both be looked up.
            int indexOf (const void* p) const
            {
                for (size_t i = 0; i < items.size(); ++i)
                    if (items[i] == p)
                        return (int) i;
                return -1;
            }

            void printReport (const void* p, const SxTransform& t, bool isFinal)
            {
                const int i = indexOf (p);
                // Any pointer not found in the list prints as item=frame.
                print ("report", (i >= 0 ? "item=" + juce::String (i) : juce::String ("item=frame"))
                                    + " isFinal=" + (isFinal ? "true" : "false") + " " + transformText (t));
            }

            void placementChanged (SxPlacementTool*, SxPlacement* p, const SxPlacement&, bool isFinal) override
            {
                printReport (p, *p, isFinal);
            }

            std::vector<SxPlacement*> getPlacements (SxPlacementTool*) override
            {
                // Hands the items to the plain placement tool as placements, in list order.
                return std::vector<SxPlacement*> (items.begin(), items.end());
            }

            void itemChanged (SxFunStuffPlacementTool*, SxFunItem* item, const SxPlacement&, const SxRect&, bool isFinal) override
            {
                printReport (item, *item, isFinal);
            }

            std::vector<SxFunItem*>& getItems (SxFunStuffPlacementTool*) override   { return items; }
            void deleteItem (SxFunItem* item) override      { print ("deleteItem", juce::String (indexOf (item))); }
            void resetItem (SxFunItem* item) override       { print ("resetItem", juce::String (indexOf (item))); }
            void deleteKeyPressed (SxPlacementTool*) override { print ("deleteKey", "pressed"); }
            void placementCloseRequested (SxPlacementTool*, SxPlacement* p) override
            {
                print ("closeRequested", p == nullptr ? juce::String ("frame") : juce::String (indexOf (p)));
            }
            void placementEditRequested (SxPlacementTool*, SxPlacement* p) override   { print ("editRequested", juce::String (indexOf (p))); }
            void placementCloneRequested (SxPlacementTool*, SxPlacement* p) override  { print ("cloneRequested", juce::String (indexOf (p))); }

            std::vector<SxFunItem*> items;
            bool ownsItems = true;
        };

        // Recognises only shift and ctrl; any other names in mods are ignored.
        juce::ModifierKeys modsOf (const juce::var& event)
        {
            int flags = 0;
            if (auto* list = event.getProperty ("mods", {}).getArray())
                for (const auto& m : *list)
                {
                    if (m.toString() == "shift") flags |= juce::ModifierKeys::shiftModifier;
                    if (m.toString() == "ctrl")  flags |= juce::ModifierKeys::ctrlModifier;
                }
            return juce::ModifierKeys (flags);
        }

        // An unknown name gives an invalid KeyPress, which replay then skips without printing
        // anything.
        juce::KeyPress keyOf (const juce::String& name)
        {
            if (name == "right")  return juce::KeyPress (juce::KeyPress::rightKey);
            if (name == "left")   return juce::KeyPress (juce::KeyPress::leftKey);
            if (name == "up")     return juce::KeyPress (juce::KeyPress::upKey);
            if (name == "down")   return juce::KeyPress (juce::KeyPress::downKey);
            if (name == "delete") return juce::KeyPress (juce::KeyPress::deleteKey);
            if (name == "ctrl+a") return juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a');
            return {};
        }

        //==============================================================================
        int replay (const Args& a)
        {
            juce::String toolName, itemsPath, eventsPath;

            // Options come in pairs. A trailing argument without a value is ignored, because the
            // loop needs i+1 < size.
            for (size_t i = 0; i + 1 < a.size(); i += 2)
            {
                if (a[i] == "--tool")        toolName = a[i + 1];
                else if (a[i] == "--items")  itemsPath = a[i + 1];
                else if (a[i] == "--events") eventsPath = a[i + 1];
                else return fail ("unknown option " + a[i]);
            }

            if (toolName.isEmpty() || itemsPath.isEmpty() || eventsPath.isEmpty())
                return fail ("usage: placement-replay --tool placement|centre-resize|fun-stuff|layer-fun-stuff --items ITEMS.json --events EVENTS.json");

            juce::var itemsJson, eventsJson;
            juce::String error;
            // Both files must read and parse; the first failure's message is the one returned.
            if (! readJson (itemsPath, itemsJson, error) || ! readJson (eventsPath, eventsJson, error))
                return fail (error);

            auto* events = eventsJson.getArray();
            if (events == nullptr)
                return fail ("the events must be a list");

            ToolHost host;
            SxToolTestView view;
            const auto imageSize = itemsJson.getProperty ("image", {});
            // Each dimension is clamped to 1..8192, with 1000 used when "image" is not a
            // two-element list. For example, [0, 20000] gives 1x8192.
            const int imageWidth = imageSize.size() == 2 ? juce::jlimit (1, 8192, (int) imageSize[0]) : 1000;
            const int imageHeight = imageSize.size() == 2 ? juce::jlimit (1, 8192, (int) imageSize[1]) : 1000;
            view.setBlankImage (imageWidth, imageHeight, SxPixel { 255, 128, 128, 128 });
            const auto offset = itemsJson.getProperty ("offset", {});
            // The offset defaults to 0,0 unless it is a two-element list.
            const SxPoint viewOffset (offset.size() == 2 ? (float) (double) offset[0] : 0.0f,
                                      offset.size() == 2 ? (float) (double) offset[1] : 0.0f);
            // The zoom is clamped to 0.01..100 after numberOf's own range check.
            const float zoom = juce::jlimit (0.01f, 100.0f, numberOf (itemsJson, "zoom", 1.0f));
            view.setZoomAndOffset (zoom, viewOffset);
            // The view covers the zoomed image plus the offset, at least 1 pixel: a width of 1000
            // at zoom 0.5 with offset 20 gives 520.
            view.setSize (juce::jmax (1, (int) ((float) imageWidth * zoom + viewOffset.x)),
                          juce::jmax (1, (int) ((float) imageHeight * zoom + viewOffset.y)));
            host.sourceSize = view.getImageSize();
            host.photo = std::make_unique<SxImageRgbaBytes> (imageWidth, imageHeight);

            ReplayOwner owner;
            LayerManager manager;
            std::unique_ptr<LayerController> panel;
            std::unique_ptr<SxPlacementTool> tool;

            // Both spellings, centre-resize and center-resize, select the same tool. An unknown
            // name fails before any item is made.
            if (toolName == "placement")              tool = std::make_unique<SxPlacementTool> ("placementTool", juce::Image(), juce::Image(), juce::Image());
            else if (toolName == "centre-resize"
                     || toolName == "center-resize")  tool = std::make_unique<SxCenterResizePlacementTool> ("placementTool", juce::Image(), juce::Image(), juce::Image());
            else if (toolName == "fun-stuff")         tool = std::make_unique<SxFunStuffPlacementTool> ("funStuffTool", juce::Image(), juce::Image(), juce::Image());
            else if (toolName == "layer-fun-stuff")   tool = std::make_unique<SxLayerFunStuffPlacementTool> ("funStuffTool", juce::Image(), juce::Image(), juce::Image());
            else return fail ("unknown tool " + toolName);

            std::vector<SxFunItem*> shown;     // every item in list order, for the final lines

            // Items are built in JSON order. Their index in shown is the number that the reports
            // and the final lines use.
            if (auto* list = itemsJson.getProperty ("items", {}).getArray())
                for (const auto& d : *list)
                    shown.push_back (makeItem (d));

            if (auto* layerTool = dynamic_cast<SxLayerFunStuffPlacementTool*> (tool.get()))
            {
                // Layer mode: a plain layer comes first, then one ItemLayer per item. The items
                // then belong to their layers.
                manager.callback = &host;
                manager.addLayer (new Layer());
                for (auto* item : shown)
                {
                    auto* layer = new ItemLayer (item);
                    layer->layerCallback = &host;
                    layer->report = [&owner] (SxFunItem* changed, bool isFinal) { owner.printReport (changed, *changed, isFinal); };
                    manager.addLayer (layer);
                }

                panel = std::make_unique<LayerController>();
                panel->layerManager = &manager;
                panel->setBounds (0, 0, 256, 400);
                panel->update();
                layerTool->layerManager = &manager;
                layerTool->layerController = panel.get();
                panel->addLayerChangedListener (layerTool);
                owner.items = shown;        // for the report numbers; the layers own the items
                owner.ownsItems = false;

                // Selection goes through the tool, so each selected item's layer is selected the
                // same way a click would select it.
                for (size_t i = 0; i < shown.size(); ++i)
                    if (shown[i]->isSelected)
                        layerTool->selectItems (shown[i], true);
            }
            else
            {
                owner.items = shown;
                // The fun-stuff tool reports through itemCallback; the plain and centre-resize
                // tools report through callback.
                if (auto* fun = dynamic_cast<SxFunStuffPlacementTool*> (tool.get()))
                    fun->itemCallback = &owner;
                else
                    tool->callback = &owner;
            }

            // The tool is selected first, as the application selects a tool before use.
            view.selectTool (tool.get());
            // Events run on a simulated clock that starts now and advances 20 ms per event,
            // including keys and waits.
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            auto time = juce::Time::getCurrentTime();
            juce::Point<float> downAt;
            juce::Time downTime = time;

            timed ([&]
            {
                for (const auto& event : *events)
                {
                    const auto type = event.getProperty ("type", {}).toString();
                    const juce::Point<float> p (numberOf (event, "x", 0.0f), numberOf (event, "y", 0.0f));
                    const auto mods = modsOf (event);
                    time = time + juce::RelativeTime::milliseconds (20);

                    if (type == "down" || type == "drag" || type == "up" || type == "move")
                    {
                        // downAt and downTime hold the latest down. Each later event passes them
                        // as its mouse-down position and time.
                        if (type == "down") { downAt = p; downTime = time; }
                        // Only down and drag carry the left button flag; up and move are sent
                        // without it.
                        const bool button = type == "down" || type == "drag";
                        const auto m = button ? mods.withFlags (juce::ModifierKeys::leftButtonModifier) : mods;
                        // An event counts as moved once it is more than 2 pixels from the down
                        // point. A drag from (10,10) to (12,11) is about 2.24 pixels away, so it
                        // counts as moved.
                        const bool moved = p.getDistanceFrom (downAt) > 2.0f;
                        // Pressure is 1, the other axes are 0 and the click count is 1. The view
                        // serves as both the event's component and its originator.
                        const juce::MouseEvent e (source, p, m, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view, &view, time,
                                                  downAt, downTime, 1, moved);

                        if (type == "down")      view.mouseDown (e);
                        else if (type == "drag") view.mouseDrag (e);
                        else if (type == "up")   view.mouseUp (e);
                        else                     view.mouseMove (e);
                    }
                    else if (type == "key")
                    {
                        const auto key = keyOf (event.getProperty ("key", {}).toString());
                        if (! key.isValid())
                            continue;
                        const bool used = view.keyPressed (key);
                        print ("key", event.getProperty ("key", {}).toString() + (used ? " used" : " not used"));
                    }
                    else if (type == "keyup")
                    {
                        // Releases the key state. If the nudge timer is still running afterwards,
                        // its interval is printed.
                        view.keyStateChanged (false);
                        if (tool->isTimerRunning (SxPlacementTool::nudgeTimerId))
                            print ("nudgeTimerMs", juce::String (tool->getTimerInterval (SxPlacementTool::nudgeTimerId)));
                    }
                    else if (type == "wait")
                    {
                        // The timer fires once the wait reaches its interval; no wall time passes.
                        const int ms = (int) numberOf (event, "ms", 0.0f);
                        // Fires at most once per wait event, however many intervals fit. With an
                        // interval of 50, a wait of 200 makes one call.
                        if (tool->isTimerRunning (SxPlacementTool::nudgeTimerId)
                             && tool->getTimerInterval (SxPlacementTool::nudgeTimerId) <= ms)
                            tool->timerCallback (SxPlacementTool::nudgeTimerId);
                    }
                }
            });

            // Stops the nudge timer and deselects the tool before reading the results, so no
            // further changes arrive during the printing.
            tool->stopTimer (SxPlacementTool::nudgeTimerId);
            view.selectTool (nullptr);

            // Items the tool appended (clones) belong to the owner's list too; in the layer
            // mode the items are those of the layers still there.
            const auto finalList = panel != nullptr ? dynamic_cast<SxLayerFunStuffPlacementTool&> (*tool).getAllItems()
                                                    : owner.items;
            print ("items", juce::String ((int) finalList.size()));

            for (size_t i = 0; i < finalList.size(); ++i)
            {
                auto* item = finalList[i];
                // In layer mode, selection is read from the tool's layer selection; otherwise it
                // is the item's own flag.
                const bool selected = panel != nullptr ? dynamic_cast<SxLayerFunStuffPlacementTool&> (*tool).isItemLayerSelected (item)
                                                       : item->isSelected;
                print ("item." + juce::String ((int) i), transformText (*item) + " selected=" + (selected ? "true" : "false")
                                                             + " locked=" + (item->isCurrentlyLocked ? "true" : "false"));
            }

            print ("renders", juce::String (host.renders));
            print ("undoSnapshots", juce::String (host.undoSnapshots));

            // The teardown follows an order: the listener is removed, then the tool and the panel
            // are destroyed before the layers they point at. Only after that are the layers
            // removed, taking their items with them.
            if (panel != nullptr)
            {
                panel->removeLayerChangedListener (dynamic_cast<SxLayerFunStuffPlacementTool*> (tool.get()));
                tool.reset();
                owner.items.clear();
                panel.reset();
                manager.removeLayers (true, true);     // the layers delete their items
            }

            return 0;
        }

        //==============================================================================
        /** A speech-bubble picture: a rounded body with a tail, white with a dark rim. */
        SxImageRgbaBytes* makeBubblePicture (int w, int h)
        {
            // The body takes the top 78% of the height. For a 600x400 picture that is a
            // 312-pixel-high body with an 80-pixel corner radius, and a tail spanning 25% to 42%
            // of the width that reaches down to 4 pixels above the bottom. The rim is stroked
            // before the fill, so the fill covers the inner half of the stroke. The caller owns
            // the returned image.
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            const float bodyH = (float) h * 0.78f;
            juce::Path body;
            body.addRoundedRectangle (4.0f, 4.0f, (float) w - 8.0f, bodyH - 8.0f, (float) h * 0.2f);
            juce::Path tail;
            tail.addTriangle ((float) w * 0.25f, bodyH - 12.0f, (float) w * 0.42f, bodyH - 12.0f, (float) w * 0.18f, (float) h - 4.0f);

            g.setColour (juce::Colour (40, 40, 40));
            g.strokePath (body, juce::PathStrokeType (4.0f));
            g.strokePath (tail, juce::PathStrokeType (4.0f));
            g.setColour (juce::Colours::white);
            g.fillPath (body);
            g.fillPath (tail);     // over the rim where the tail joins the body
            return new SxImageRgbaBytes (image);
        }

        int bubbleRender (const Args& a)
        {
            // Takes the text, an exact typeface name and the output path.
            if (a.size() != 3)
                return fail ("usage: bubble-render TEXT FONT OUT.png");

            ToolHost host;
            SxBubbleItem bubble;
            int found = -1;

            // Picks the first font whose typeface name matches exactly; there is no partial or
            // case-insensitive match.
            for (int i = 0; i < bubble.allFonts.size() && found < 0; ++i)
                if (bubble.allFonts.getReference (i).getTypefaceName() == a[1])
                    found = i;

            if (found < 0)
                return fail ("no installed typeface is named " + a[1]);

            const int w = 600, h = 400;
            bubble.setImage (makeBubblePicture (w, h), true);
            // For 600x400, the area runs from 30,30 with values 569 and 281, keeping inside the
            // bubble's body.
            bubble.textArea = { 30.0f, 30.0f, (float) w - 31.0f, (float) h * 0.78f - 31.0f };
            // Carriage returns and line feeds are removed, so the text arrives as one line.
            bubble.text = a[0].removeCharacters ("\r\n");
            bubble.fontIndex = found;
            bubble.alignmentMode = 1;

            timed ([&bubble] { bubble.renderText(); });

            // A missing rendered image gives the same failure as a failed write.
            if (bubble.renderedTextImage == nullptr || ! saveImage (*bubble.renderedTextImage, a[2]))
                return fail ("cannot write " + a[2]);

            print ("width", juce::String (bubble.renderedTextImage->width));
            print ("height", juce::String (bubble.renderedTextImage->height));
            print ("font", bubble.allFonts.getReference (found).getTypefaceName());
            print ("text", bubble.text);
            return 0;
        }

        //==============================================================================
        /** The largest number of items a stored list may announce. */
        constexpr int maxStoredItems = 10000;

        int placedSave (const Args& a)
        {
            // Each item is stored under Item0, Item1 and so on, with its ClassName, followed by
            // ItemCount. The XML goes to the writer's file and then replaceTarget runs; any failed
            // step gives one message that includes the writer's error when there is one.
            if (a.size() != 2)
                return fail ("usage: placed-save ITEMS.json OUT.xml");

            juce::var itemsJson;
            juce::String error;
            if (! readJson (a[0], itemsJson, error))
                return fail (error);

            ToolHost host;
            const auto imageSize = itemsJson.getProperty ("image", {});
            // Unlike replay, there is no clamp and no default of 1000 here: a missing size stays
            // 0,0. This size is also what the imageSize line prints.
            host.sourceSize = { imageSize.size() == 2 ? (float) (double) imageSize[0] : 0.0f,
                                imageSize.size() == 2 ? (float) (double) imageSize[1] : 0.0f };

            SxPropertySet all;
            int count = 0;

            if (auto* list = itemsJson.getProperty ("items", {}).getArray())
            {
                for (const auto& d : *list)
                {
                    std::unique_ptr<SxFunItem> item (makeItem (d));
                    SxPropertySet one;
                    one.setStringValue ("ClassName", item->getTypeName());
                    item->saveItemToPropertySet (one);
                    all.setPropertySetValue ("Item" + juce::String (count), one);
                    ++count;
                }
            }

            all.setIntValue ("ItemCount", count);

            const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (a[1]);
            SxSafeFile::Writer writer (target);
            const auto xml = all.createXml();

            if (! writer.isOpen() || xml == nullptr || ! xml->writeTo (writer.getFile()) || ! writer.replaceTarget())
                return fail ("cannot write " + a[1] + (writer.getError().isNotEmpty() ? ": " + writer.getError() : juce::String()));

            print ("items", juce::String (count));
            print ("imageSize", number (host.sourceSize.x) + "," + number (host.sourceSize.y));
            return 0;
        }

        int placedLoad (const Args& a)
        {
            float w = 0.0f, h = 0.0f;
            // W and H must parse and must not be negative; they become the host's image size while
            // the items are restored.
            if (a.size() != 3 || ! parseFloat (a[1], w) || ! parseFloat (a[2], h) || w < 0.0f || h < 0.0f)
                return fail ("usage: placed-load IN.xml W H");

            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (a[0]);
            // Files over 64 MiB are refused both here and in the read itself.
            if (! file.existsAsFile() || file.getSize() > 64 * 1024 * 1024)
                return fail ("cannot read " + a[0]);

            const auto xml = SxPropertySet::parseStoredXml (SxFileRead::readText (file, 64 * 1024 * 1024));
            if (xml == nullptr)
                return fail (a[0] + " is not a stored item list");

            SxPropertySet all;
            all.restoreFromXml (*xml);

            const int announced = all.getIntValue ("ItemCount", 0);
            // The announced count is checked against 0..maxStoredItems before the loop, so a
            // negative or huge count fails without reading any item.
            if (announced < 0 || announced > maxStoredItems)
                return fail (a[0] + " announces " + juce::String (announced) + " items");

            ToolHost host;
            host.sourceSize = { w, h };
            print ("items", juce::String (announced));

            for (int i = 0; i < announced; ++i)
            {
                const auto key = "Item" + juce::String (i);
                // A missing key fails the whole command, even though the lines for the earlier
                // items have already been printed.
                if (! all.containsKey (key))
                    return fail (a[0] + " lacks " + key);

                const auto one = all.getPropertySetValue (key);
                // A ClassName other than BubbleItem, or none at all, restores as a plain item.
                std::unique_ptr<SxFunItem> item (one.getValue ("ClassName") == "BubbleItem" ? (SxFunItem*) new SxBubbleItem()
                                                                                            : new SxFunItem());
                item->restoreItem (one);
                item->update();

                auto line = item->getTypeName() + " " + transformText (*item)
                          + " locked=" + (item->isCurrentlyLocked ? "true" : "false")
                          + " freeForm=" + (item->isFreeFormAspect ? "true" : "false");

                // Bubble lines add the font index and the text in quotes.
                if (auto* b = dynamic_cast<SxBubbleItem*> (item.get()))
                    line << " font=" << b->fontIndex << " text=" << b->text.quoted();

                print ("item." + juce::String (i), line);
            }

            return 0;
        }
    }

    // Each command registers with its name, its usage text and the function that runs it.
    static SxToolCommand placementReplay ("placement-replay",
        "placement-replay --tool placement|centre-resize|fun-stuff|layer-fun-stuff --items ITEMS.json --events EVENTS.json",
        replay);
    static SxToolCommand bubbleRenderCommand ("bubble-render", "bubble-render TEXT FONT OUT.png", bubbleRender);
    static SxToolCommand placedSaveCommand ("placed-save", "placed-save ITEMS.json OUT.xml", placedSave);
    static SxToolCommand placedLoadCommand ("placed-load", "placed-load IN.xml W H", placedLoad);
}
