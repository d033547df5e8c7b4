/*
 * Registers snapshot subcommands that each build one toolkit widget or look-and-feel drawing
 * offscreen from command-line values, print positions or sizes of its parts as key/value lines,
 * and save an image. Each handler validates its numbers first, sides through parseSide or
 * parseSize and counts through parseCount, then assembles the widget alone, in a plain parent or
 * in a SnapshotHost, lays it out, and returns the code from saveSnapshot or saveSnapshotImage. The
 * tool-tab scene uses small tool, layer, selection and host subclasses to feed the tab controller.
 * Registrations at the end tie each subcommand name to its value options, its flags and its
 * handler.
 */
#include "SxToolSnapshot.h"

#include "toolkit/base/SegmentController.h"
#include "toolkit/base/SxAlerts.h"
#include "toolkit/base/SxLookAndFeels.h"
#include "toolkit/base/SxMainTabComponent.h"
#include "toolkit/base/SxTabLayer.h"
#include "toolkit/base/SxTabTextAnimationComponent.h"
#include "toolkit/base/SxToolTabController.h"
#include "toolkit/base/SxSimpleComponents.h"
#include "toolkit/controls/SxImageComponent.h"

namespace sxtool
{
    namespace
    {
        // Upper limit for every count read by parseCount, e.g. --tabs 1001 fails; --selected also
        // uses its negative as the lower limit.
        constexpr int maxCount = 1000;

        // An absent key sets fallback and succeeds; a present key must parse and lie in
        // low..maxCount, so --selected -5 with low -1000 passes while --segments -1 with low 0
        // fails.
        bool parseCount (const SnapshotOptions& o, const char* key, int fallback, int low, int& out)
        {
            if (o.values.count (key) == 0)
                return (out = fallback), true;

            return parseInt (o.get (key), out) && out >= low && out <= maxCount;
        }

        // Needs four values X,Y,W,H from parseIntList, width and height not negative and every
        // absolute value within maxSnapshotSide; the default 100,100,44,30 passes, 0,0,-1,5 fails.
        bool parseRect (const juce::String& text, juce::Rectangle<int>& out)
        {
            std::vector<int> v;

            if (! parseIntList (text, 4, v) || v[2] < 0 || v[3] < 0)
                return false;

            for (int n : v)
                if (std::abs (n) > maxSnapshotSide)
                    return false;

            out = { v[0], v[1], v[2], v[3] };
            return true;
        }

        /** Lets the overlays' timers and animations run for ms. */
        void runFor (int ms)
        {
            // Blocks while the message loop delivers callbacks, including timers, for ms
            // milliseconds.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        }

        //==============================================================================
        int snapshotSegments (const SnapshotOptions& o, const juce::String& out)
        {
            // Without the options there are 3 segments; --selected is applied only when given, so
            // otherwise the printed selection is the controller's initial one.
            int w = 0, h = 0, n = 0, selected = 0;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("segment-controller needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            if (! parseCount (o, "--segments", 3, 0, n) || ! parseCount (o, "--selected", 0, -maxCount, selected))
                return fail ("--segments must be 0.." + juce::String (maxCount) + ", --selected a whole number");

            // A plain parent lets --disabled disable the controller through its parent, apart from
            // --flag-off, which disables the controller itself.
            juce::Component parent;
            parent.setSize (w, h);
            SegmentController controller (o.has ("--fill-width"));
            parent.addAndMakeVisible (controller);
            controller.setBounds (0, 0, w, h);
            controller.addSegments ({}, n);
            // buildSegments follows addSegments so the buttons exist before selection and before
            // getButtons is read.
            controller.buildSegments();

            if (o.values.count ("--selected") > 0)
                controller.setSelectedSegment (selected);

            if (o.has ("--disabled"))
                parent.setEnabled (false);

            if (o.has ("--flag-off"))
                controller.setEnabled (false);

            const auto& buttons = controller.getButtons();

            // Each line gives one button's x and width within the controller.
            for (size_t i = 0; i < buttons.size(); ++i)
                print ("segment" + juce::String ((int) i), juce::String (buttons[i]->getX()) + " " + juce::String (buttons[i]->getWidth()));

            print ("selected", juce::String (controller.getSelectedSegment()));
            // The parent is saved; it holds the controller at the full w by h size.
            return saveSnapshot (parent, out);
        }

        int snapshotScrollingSegments (const SnapshotOptions& o, const juce::String& out)
        {
            // segmentWidth stays 50 when --segment-width is absent.
            int w = 0, h = 0, segmentWidth = 50;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("scrolling-segments needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            if (o.values.count ("--segment-width") > 0 && ! parseSide (o.get ("--segment-width"), segmentWidth))
                return fail ("--segment-width must be 1.." + juce::String (maxSnapshotSide));

            // Names are comma-separated with no quote characters; the default gives two segments.
            const auto names = juce::StringArray::fromTokens (o.get ("--names", "Custom,Square"), ",", {});

            if (names.size() > maxCount)
                return fail ("at most " + juce::String (maxCount) + " names");

            // This controller is the top-level component here and is saved directly, without a
            // parent.
            SxScrollingSegmentController controller (o.has ("--centred"));
            controller.setSize (w, h);
            // segmentWidth is set before the segments are added and built.
            controller.segmentWidth = segmentWidth;

            for (auto& name : names)
                controller.addSegment (name);

            controller.buildSegments();
            controller.setEnabled (true);

            auto* left = controller.getLeftArrow();
            auto* right = controller.getRightArrow();
            // Two 0/1 flags, left then right; a missing arrow counts as hidden.
            print ("arrows", juce::String (left != nullptr && left->isVisible() ? 1 : 0) + " "
                                 + juce::String (right != nullptr && right->isVisible() ? 1 : 0));

            // strip is printed only when the controller has a scroller.
            if (auto* scroller = controller.getScroller())
                print ("strip", rectText (scroller->getBounds()));

            return saveSnapshot (controller, out);
        }

        int snapshotAlert (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;

            // --main defaults to 800x600.
            if (! parseSize (o.get ("--main", "800x600"), w, h))
                return fail ("--main must be WxH, each 1.." + juce::String (maxSnapshotSide));

            SnapshotHost host;
            host.main.setSize (w, h);
            // Allocated with new and deleted at the end through the safe pointer, which becomes
            // null if the component is deleted while the loop runs.
            auto* alert = new SxAlertComponent ("alert", o.get ("--title"), o.get ("--message"), nullptr);

            // Let it slide in and come to rest.
            juce::Component::SafePointer<juce::Component> safe (alert);
            runFor (450);

            // Bounds are printed only if the alert still exists after the loop.
            if (safe != nullptr)
                print ("alert", rectText (safe->getBounds()));

            const int rc = saveSnapshot (host.main, out);
            // Deleting a null pointer does nothing, so this also covers an alert that is already
            // gone.
            delete safe.getComponent();
            return rc;
        }

        int snapshotTabStrip (const SnapshotOptions& o, const juce::String& out)
        {
            // Defaults: 3 tabs, spacing 14, selection 0.
            int w = 0, h = 0, n = 0, spacing = 14, selected = 0;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("tab-strip needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            if (! parseCount (o, "--tabs", 3, 0, n) || ! parseCount (o, "--spacing", 14, 0, spacing)
                 || ! parseCount (o, "--selected", 0, -maxCount, selected))
                return fail ("--tabs and --spacing must be 0.." + juce::String (maxCount));

            SnapshotHost sceneHost;
            // The scene is 60 pixels taller than the strip, which sits at y = 60; --height 40
            // gives a 40-pixel strip in a 100-pixel scene.
            sceneHost.main.setSize (w, h + 60);

            SxTabSegmentController strip;
            strip.centred = o.has ("--centred");
            strip.spacing = spacing;
            sceneHost.main.addAndMakeVisible (strip);
            strip.setBounds (0, 60, w, h);

            // The tab controller stays outside the scene; it and the strip are linked both ways,
            // through host.strip and strip.owner, before any tab is added.
            SxMainTabController host;
            host.setSize (w, 100);
            host.strip = &strip;
            strip.owner = &host;

            // Pages are owned here and passed to the controller as raw pointers; they are
            // destroyed before host, so clearTabs on both is called first, while the pages still
            // exist.
            std::vector<std::unique_ptr<SxMainTabComponent>> pages;

            for (int i = 0; i < n; ++i)
            {
                pages.push_back (std::make_unique<SxMainTabComponent> (false, false));
                pages.back()->setName ("Page " + juce::String (i + 1));
                host.addTab (pages.back().get());
            }

            // Layout runs before selection, and the tab positions are read after both.
            host.layoutTabStrip();
            host.selectTab (selected, false);

            // Without an inner strip component only visible 0 is printed.
            if (auto* s = strip.getStrip())
            {
                print ("strip", juce::String (s->getX()) + " " + juce::String (s->getWidth()));
                print ("visible", s->isVisible() ? "1" : "0");
            }
            else
            {
                print ("visible", "0");
            }

            const auto& tabs = strip.getTabs();

            // Each line gives one tab's x and y within the strip.
            for (size_t i = 0; i < tabs.size(); ++i)
                print ("tab" + juce::String ((int) i), juce::String (tabs[i]->getX()) + " " + juce::String (tabs[i]->getY()));

            // Only the strip is saved, not the 60-pixel band above it.
            const int rc = saveSnapshot (strip, out);
            strip.clearTabs();
            host.clearTabs();
            return rc;
        }

        int snapshotTabBubble (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;
            juce::Rectangle<int> target;

            // Defaults: a 400x300 scene and a 44 by 30 target at 100,100.
            if (! parseSize (o.get ("--main", "400x300"), w, h))
                return fail ("--main must be WxH, each 1.." + juce::String (maxSnapshotSide));

            if (! parseRect (o.get ("--target", "100,100,44,30"), target))
                return fail ("--target must be X,Y,W,H");

            SnapshotHost host;
            host.main.setSize (w, h);
            // An empty component at --target gives the bubble something to position against.
            juce::Component button;
            host.main.addAndMakeVisible (button);
            button.setBounds (target);

            // Allocated with new and deleted right after the snapshot is saved.
            auto* bubble = new SxTabTextAnimationComponent();
            bubble->setText (o.get ("--title"));
            bubble->positionAbove (&button, -5);
            // Both lines are printed after positionAbove has placed the bubble.
            print ("textWidth", juce::String (bubble->getLabel()->getTextWidth()));
            print ("bubble", rectText (bubble->getBubble()->getBounds()));

            // The bubble at the end of its fade-in.
            bubble->getBubble()->setAlpha (1.0f);
            const int rc = saveSnapshot (host.main, out);
            delete bubble;
            return rc;
        }

        //==============================================================================
        /** A tool button of the offscreen scene: a rounded square with the tool's index. */
        struct FakeTool  : SxTool
        {
            // Tools are named tool0, tool1 and so on; each owns a 120 by 24 options panel
            // registered with setOptionPanel.
            explicit FakeTool (int i) : SxTool ("tool" + juce::String (i)), index (i)
            {
                options.setSize (120, 24);
                setOptionPanel (&options);
            }

            void paint (juce::Graphics& g) override
            {
                const auto area = getLocalBounds().toFloat().reduced (1.0f);
                // Selected tools are filled in the accent colour, others in grey; the label is
                // index + 1, so tool0 shows 1.
                g.setColour (isSelected() ? juce::Colour (79, 195, 212) : juce::Colour (90, 90, 90));
                g.fillRoundedRectangle (area, 4.0f);
                g.setColour (juce::Colour (245, 245, 245));
                g.setFont (12.0f);
                g.drawText (juce::String (index + 1), getLocalBounds(), juce::Justification::centred);
            }

            // The tool's options panel: a dark rounded box with the text Options, inset 3 pixels
            // top and bottom.
            struct Options  : juce::Component
            {
                void paint (juce::Graphics& g) override
                {
                    g.setColour (juce::Colour (58, 58, 58));
                    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.0f, 3.0f), 4.0f);
                    g.setColour (juce::Colour (230, 230, 230));
                    g.setFont (12.0f);
                    g.drawText ("Options", getLocalBounds(), juce::Justification::centred);
                }
            };

            // Position of the tool in creation order, used for its label.
            int index;
            Options options;
        };

        // A layer that always reports tab 0, ignores tab changes, has no current tool and lists
        // the tools put into tools.
        struct FakeLayer  : SxTabLayer
        {
            int getSelectedTabIndex() const override            { return 0; }
            void setSelectedTabIndex (int) override             {}
            std::vector<SxTool*> getToolList() const override    { return tools; }
            SxTool* getCurrentTool() const override              { return nullptr; }

            std::vector<SxTool*> tools;
        };

        // Reports one selected layer exactly when layer is set, and zero otherwise.
        struct FakeSelection  : SxLayerSelection
        {
            int getNumSelectedLayers() const override            { return layer != nullptr ? 1 : 0; }
            SxTabLayer* getSelectedTabLayer() const override     { return layer; }

            SxTabLayer* layer = nullptr;
        };

        // Supplies host-level tools; the first is returned as the pan tool, or null when there are
        // none.
        struct ToolHost  : SnapshotHost
        {
            std::vector<SxTool*> getTools() override              { return tools; }
            SxTool* getPanTool() override                         { return tools.empty() ? nullptr : tools.front(); }

            std::vector<SxTool*> tools;
        };

        int snapshotToolTab (const SnapshotOptions& o, const juce::String& out)
        {
            // Defaults: one host tool and no layer tools.
            int n = 0, m = 0;

            // parseCount allows up to maxCount; the extra tests cap both counts at 100.
            if (! parseCount (o, "--tools", 1, 0, n) || ! parseCount (o, "--layer-tools", 0, 0, m) || n > 100 || m > 100)
                return fail ("--tools and --layer-tools must be 0..100");

            ToolHost host;
            std::vector<std::unique_ptr<FakeTool>> owned;
            FakeLayer layer;
            FakeSelection selection;

            // Tools 0..n-1 go to the host and n..n+m-1 to the layer, all owned by owned; --tools 2
            // --layer-tools 1 gives host tools tool0 and tool1 and layer tool tool2.
            for (int i = 0; i < n + m; ++i)
            {
                owned.push_back (std::make_unique<FakeTool> (i));
                (i < n ? host.tools : layer.tools).push_back (owned.back().get());
            }

            // Without layer tools the selection stays empty, so getNumSelectedLayers returns 0.
            if (m > 0)
                selection.layer = &layer;

            SxToolTabController tab (&selection);
            // 39 pixels per tool plus 23 plus 140; 3 tools give 3 * 39 + 23 + 140 = 280 pixels, 30
            // high.
            tab.setSize ((n + m) * 39 + 23 + 140, 30);
            tab.buildToolButtons (true, true);

            // Only tools that buildToolButtons made children of the tab are printed, keyed by
            // their index in owned.
            for (size_t i = 0; i < owned.size(); ++i)
                if (owned[i]->getParentComponent() == &tab)
                    print ("tool" + juce::String ((int) i), juce::String (owned[i]->getX()));

            // Divider and options positions are printed only when the controller has them.
            if (auto* divider = tab.getDivider())
                print ("divider", juce::String (divider->getX()));

            if (auto* options = tab.getOptionsContainer())
                print ("options", juce::String (options->getX()));

            return saveSnapshot (tab, out);
        }

        //==============================================================================
        int snapshotMenuBackground (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("menu-background needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            // Both look-and-feels are built and one is used; --window picks the window one.
            SxMainLookAndFeel mainLook;
            SxMainWindowLookAndFeel windowLook;
            // A cleared ARGB image, so anything the drawing leaves unpainted stays transparent.
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);

            if (o.has ("--window"))
                windowLook.drawPopupMenuBackground (g, w, h);
            else
                mainLook.drawPopupMenuBackground (g, w, h);

            return saveSnapshotImage (image, out);
        }

        int snapshotMenuItem (const SnapshotOptions& o, const juce::String& out)
        {
            int w = 0, h = 0;

            if (! parseSide (o.get ("--width"), w) || ! parseSide (o.get ("--height"), h))
                return fail ("menu-item needs --width W --height H, each 1.." + juce::String (maxSnapshotSide));

            SxMainLookAndFeel mainLook;
            SxMainWindowLookAndFeel windowLook;
            // Both are bound through their common LookAndFeel_V2 type so one reference serves
            // either choice.
            juce::LookAndFeel_V2& look = o.has ("--window") ? static_cast<juce::LookAndFeel_V2&> (windowLook) : mainLook;

            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            look.drawPopupMenuBackground (g, w, h);
            // The item fills the whole image; --inactive clears isActive, the false is hasSubMenu,
            // and there is no shortcut text, icon or text colour.
            look.drawPopupMenuItem (g, { 0, 0, w, h }, o.has ("--separator"), ! o.has ("--inactive"), o.has ("--highlight"),
                                    o.has ("--ticked"), false, o.get ("--text"), {}, nullptr, nullptr);

            auto font = look.getPopupMenuFont();
            // Prints the font height capped at h / 1.3 to two decimals; h = 26 caps it at 20.00.
            print ("font", juce::String (juce::jmin (font.getHeight(), (float) h / 1.3f), 2));
            return saveSnapshotImage (image, out);
        }

        int snapshotTooltip (const SnapshotOptions& o, const juce::String& out)
        {
            SxMainLookAndFeel look;
            const auto text = o.get ("--text");
            // The image size comes from the look-and-feel's tooltip size for the text, so the
            // command takes no size options.
            const auto size = look.getTooltipSize (text);

            // Rejected when either side is below 1 or above maxSnapshotSide.
            if (size.getWidth() < 1 || size.getHeight() < 1 || size.getWidth() > maxSnapshotSide || size.getHeight() > maxSnapshotSide)
                return fail ("the tooltip's size is outside 1.." + juce::String (maxSnapshotSide));

            juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
            juce::Graphics g (image);
            look.drawTooltip (g, text, size.getWidth(), size.getHeight());
            return saveSnapshotImage (image, out);
        }
    }

    // Each registration gives the subcommand name, the options read with a value, the flags
    // checked for presence, and the handler.
    static SxToolSnapshot segmentsSnapshot ("segment-controller", { "--width", "--height", "--segments", "--selected" },
                                            { "--fill-width", "--disabled", "--flag-off" }, snapshotSegments);
    static SxToolSnapshot scrollingSnapshot ("scrolling-segments", { "--width", "--height", "--names", "--segment-width" },
                                             { "--centred" }, snapshotScrollingSegments);
    static SxToolSnapshot alertSnapshot ("alert", { "--main", "--title", "--message" }, {}, snapshotAlert);
    static SxToolSnapshot tabStripSnapshot ("tab-strip", { "--width", "--height", "--tabs", "--spacing", "--selected" },
                                            { "--centred" }, snapshotTabStrip);
    static SxToolSnapshot tabBubbleSnapshot ("tab-bubble", { "--main", "--target", "--title" }, {}, snapshotTabBubble);
    static SxToolSnapshot toolTabSnapshot ("tool-tab", { "--tools", "--layer-tools" }, {}, snapshotToolTab);
    static SxToolSnapshot menuBackgroundSnapshot ("menu-background", { "--width", "--height" }, { "--window" }, snapshotMenuBackground);
    static SxToolSnapshot menuItemSnapshot ("menu-item", { "--width", "--height", "--text" },
                                            { "--highlight", "--inactive", "--ticked", "--separator", "--window" }, snapshotMenuItem);
    static SxToolSnapshot tooltipSnapshot ("tooltip", { "--text" }, {}, snapshotTooltip);
}
