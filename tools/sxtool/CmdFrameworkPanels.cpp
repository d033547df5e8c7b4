/*
 * Builds a copy of the main window's layout out of plain components and drives framework panels
 * through it with no user. The aspect-crop command opens the crop panel on a W by H picture,
 * prints its crop rectangle and the size the owner receives on apply, and checks whether the panel
 * is gone afterwards. Four snapshot handlers each open a panel in a chosen state and save a
 * picture of it. Each handler settles timers and animations by calling them directly before
 * saving.
 */
#include "SxToolSnapshot.h"

#include "panels/CropWithAspectController.h"
#include "panels/SxGenericSlideLayoutComponent.h"
#include "SxToolPanelHost.h"
#include "panels/SxPreferenceController.h"
#include "panels/SxTabController.h"
#include "toolkit/base/SxCallOutBox.h"
#include "toolkit/base/SxLayoutComponent.h"
#include "toolkit/controls/SxLabelSlider.h"
#include "toolkit/controls/SxThreeImageButton.h"

/*
    The framework's panels of the main window: the slide-out layout panel, the tab
    controller, the settings panel and the aspect-locked crop panel.
*/
namespace sxtool
{
    namespace
    {
        /** A main component with the effect column and the preset strip the panels
            place themselves against. */
        struct MainScene
        {
            // With the 1200 by 800 window that CropScene uses, the effect column lands at (944,
            // 34) and is 256 by 616, and the preset strip spans the bottom 150 pixels.
            MainScene (int w, int h)
            {
                host.main.setSize (w, h);
                effects.setComponentID ("effectControlComponent");
                presets.setComponentID ("presetControlComponent");
                host.main.addAndMakeVisible (effects);
                host.main.addAndMakeVisible (presets);
                effects.setBounds (w - 256, 34, 256, h - 34 - 150);
                presets.setBounds (0, h - 150, w, 150);
            }

            SnapshotHost host;
            ToolPanelHost panelHost;
            juce::Component effects, presets;
        };

        /** Paints the document area, the effect column and the preset strip darkly, so
            the panel stands out as it would over the window. */
        struct SceneBackdrop  : juce::Component
        {
            void paint (juce::Graphics& g) override    { g.fillAll (juce::Colour (24, 24, 24)); }
        };

        struct CropOwner  : CropWithAspectCallback
        {
            // Keeps the dimensions of the image the panel hands over on apply; the aspect-crop
            // command prints them.
            bool cropApplied (CropWithAspectController*, SxImageRgbaBytes* image) override
            {
                size = { image->width, image->height };
                return false;
            }

            juce::Point<int> size;
        };

        /** The main window with the button the crop bubble points at, the owner and
            the reference picture of one crop panel. */
        struct CropScene
        {
            // The reference picture is made at the aspect size AW by AH, and the anchor button
            // sits near the top left of the main window.
            CropScene (int aw, int ah) : reference (aw, ah)
            {
                scene.host.main.addAndMakeVisible (anchor);
                anchor.setBounds (20, 5, 40, 24);
            }

            /** Opens a new panel on the picture (which it takes); null when it did not open. */
            CropWithAspectController* open (SxImageRgbaBytes* picture)
            {
                auto* panel = new CropWithAspectController (&owner);
                return panel->openCropPanel (picture, nullptr, &reference, &anchor) ? panel : nullptr;
            }

            MainScene scene { 1200, 800 };
            juce::Component anchor;
            CropOwner owner;
            SxImageRgbaBytes reference;
        };

        /** A test card: a gradient with a grid, so crops and previews are easy to judge. */
        SxImageRgbaBytes* makeTestCard (int w, int h)
        {
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (180, 120, 70), 0, 0, juce::Colour (40, 90, 150),
                                                     (float) w, (float) h, false));
            g.fillAll();
            g.setColour (juce::Colours::white.withAlpha (0.5f));

            // Grid lines are a tenth of each side apart and at least 1 pixel apart. A 1000 pixel
            // side gets lines at 0, 100, ... 900, and a 5 pixel side gets a line on every pixel.
            for (int x = 0; x < w; x += juce::jmax (1, w / 10))
                g.drawVerticalLine (x, 0.0f, (float) h);

            for (int y = 0; y < h; y += juce::jmax (1, h / 10))
                g.drawHorizontalLine (y, 0.0f, (float) w);

            return new SxImageRgbaBytes (image);
        }
    }

    //==============================================================================
    static SxToolCommand aspectCrop ("aspect-crop", "aspect-crop W H AW AH", [] (const Args& a)
    {
        int w = 0, h = 0, aw = 0, ah = 0;

        if (a.size() != 4 || ! parseSide (a[0], w) || ! parseSide (a[1], h) || ! parseSide (a[2], aw) || ! parseSide (a[3], ah))
            return fail ("usage: aspect-crop W H AW AH (each 1.." + juce::String (maxSnapshotSide) + ")");

        CropScene crop (aw, ah);
        CropWithAspectController* panel = nullptr;
        // Only the opening of the panel is timed. The picture handed over is W by H, while the
        // reference is AW by AH.
        timed ([&] { panel = crop.open (new SxImageRgbaBytes (w, h)); });

        if (panel == nullptr)
            return fail ("the crop panel did not open");

        // The SafePointer becomes null if the panel is deleted, which is what panel-deleted
        // reports at the end.
        juce::Component::SafePointer<CropWithAspectController> safe (panel);

        SxRect r;
        // The crop rectangle, in image pixels, prints as left top right bottom, truncated to ints.
        panel->getCropRectInImagePixels (r);
        print ("crop", juce::String ((int) r.left) + " " + juce::String ((int) r.top) + " " + juce::String ((int) r.right) + " "
                           + juce::String ((int) r.bottom));

        // Apply: the crop clamped to the picture, as the owner receives it.
        panel->controlChanged (panel->getApplyButton());
        print ("width", juce::String (crop.owner.size.x));
        print ("height", juce::String (crop.owner.size.y));
        // Running the message loop for 20 ms lets anything posted during apply, such as a deferred
        // deletion, be handled before the pointer is checked.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        print ("panel-deleted", safe == nullptr ? "yes" : "no");
        return 0;
    });

    //==============================================================================
    namespace
    {
        int snapshotSlidePanel (const SnapshotOptions& o, const juce::String& out)
        {
            int items = 6;

            // --items is optional. When present it must parse and lie in 0..50; otherwise the
            // default of 6 stays.
            if (o.get ("--items").isNotEmpty() && (! parseInt (o.get ("--items"), items) || items < 0 || items > 50))
                return fail ("--items is 0..50");

            MainScene scene (1000, 700);
            SceneBackdrop backdrop;
            scene.host.main.addAndMakeVisible (backdrop);
            backdrop.setBounds (scene.host.main.getLocalBounds());
            // The backdrop covers the whole main component and is sent behind the effect column
            // and the preset strip, which were added earlier.
            backdrop.toBack();

            auto* slide = new SxGenericSlideLayoutComponent ("slideLayout", o.get ("--button", "Choose a Frame"));
            slide->title = o.get ("--title", "Frames");

            for (int i = 0; i < items; ++i)
            {
                auto* item = new SxThreeImageButton ("item" + juce::String (i), "Frame " + juce::String (i + 1), i == 1);
                item->setSize (200, 30);
                // Each item reports to the slide component and is added to its layout controller
                // before buildPanel runs.
                item->addListener (slide);
                slide->getLayoutController()->addItem (item);
            }

            scene.effects.addAndMakeVisible (slide);
            // The slide sits inside the effect column, 10 pixels in from its corner; 236 is the
            // column's 256 less 20.
            slide->setBounds (10, 10, 236, 31);
            slide->buildPanel();

            if (! o.has ("--closed"))
            {
                // Opening is pushed to its end state. The toggle click starts it, the animations
                // are cancelled with true, and the opened timer callback is called directly
                // instead of waiting for the timer.
                slide->clickToggleButton();
                slide->getAnimator().cancelAllAnimations (true);
                slide->timerCallback (SxGenericSlideLayoutComponent::openedTimerId);
            }

            // The snapshot is taken while the slide is still shown. The slide is then deleted by
            // hand, before the scene that holds it is destroyed.
            const auto result = saveSnapshot (scene.host.main, out);
            delete slide;
            return result;
        }

        int snapshotTabController (const SnapshotOptions& o, const juce::String& out)
        {
            int selected = 0;

            // -1 is allowed; with it, no page is matched in the alpha pass below.
            if (o.get ("--selected").isNotEmpty() && (! parseInt (o.get ("--selected"), selected) || selected < -1 || selected > 2))
                return fail ("--selected is -1..2");

            SnapshotHost host;
            juce::Component ground;
            ground.setSize (250, 260);
            // The controller is given the address of selected, which is declared earlier in the
            // function and so outlives tabs.
            SxTabController tabs (&selected, "toolEffectTabController");
            ground.addAndMakeVisible (tabs);
            tabs.setBounds ("0, 0, left + 230, top + 200");
            tabs.createPages (3, 5, 10);

            // The empty third name on the third page is skipped by the check below, so that page
            // gets two labels.
            const char* names[3][3] = { { "Size", "Softness", "Strength" }, { "Hue", "Saturation", "Lightness" },
                                        { "Amount", "Radius", "" } };

            for (int p = 0; p < 3; ++p)
            {
                auto* page = tabs.getPages()[(size_t) p];

                for (auto* name : names[p])
                {
                    if (*name == 0)
                        continue;

                    auto* label = new juce::Label (name, juce::String (name) + " (page " + juce::String (p + 1) + ")");
                    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
                    label->setColour (juce::Label::backgroundColourId, juce::Colour (64, 64, 64));
                    label->setSize (200, 30);
                    page->addItem (label, false);
                }

                page->layoutItems();
            }

            tabs.update();

            // Let the fades finish: the timer, then both animations.
            tabs.timerCallback (SxTabController::fadeInTimerId);
            tabs.getAnimator().cancelAllAnimations (true);

            // Only the page whose position in getPages equals selected is set fully opaque, and
            // only if it is visible; each page's index is found with std::find.
            for (auto* page : tabs.getPages())
                if (page->isVisible() && (int) (std::find (tabs.getPages().begin(), tabs.getPages().end(), page) - tabs.getPages().begin()) == selected)
                    page->setAlpha (1.0f);

            print ("bounds", rectText (tabs.getBounds()));
            print ("expression", tabs.getLastLayoutExpression());
            return saveSnapshot (ground, out);
        }

        int snapshotSettingsPanel (const SnapshotOptions& o, const juce::String& out)
        {
            SnapshotHost host;
            ToolPanelHost panelHost;

            // The quality preference is written before the panel is created and built. getIntValue
            // gives 0 for text that is not a number.
            if (o.get ("--quality").isNotEmpty())
                panelHost.settings.setValue (SxPreferenceController::imageQualityKey, o.get ("--quality").getIntValue());

            SxPreferenceController panel;
            host.main.addAndMakeVisible (panel);
            panel.setSize (280, 210);
            panel.buildUI();
            return saveSnapshot (panel, out);
        }

        int snapshotAspectCrop (const SnapshotOptions& o, const juce::String& out)
        {
            // The defaults are a 1000 by 1000 test card cropped at 3 by 2; either can be changed
            // with a WxH option.
            int w = 1000, h = 1000, aw = 3, ah = 2;

            if (o.get ("--size").isNotEmpty() && ! parseSize (o.get ("--size"), w, h))
                return fail ("--size is WxH");

            if (o.get ("--aspect").isNotEmpty() && ! parseSize (o.get ("--aspect"), aw, ah))
                return fail ("--aspect is WxH");

            CropScene crop (aw, ah);
            auto* panel = crop.open (makeTestCard (w, h));

            if (panel == nullptr)
                return fail ("the crop panel did not open");

            const auto result = saveSnapshot (*panel, out);
            // After saving, the call-out is sent mouseUpWhenModal, and the message loop runs for
            // 20 ms so that what this posts is handled while the scene still exists.
            panel->getCallOut()->mouseUpWhenModal();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            return result;
        }
    }

    // Each snapshot is registered with its name, the options that take a value, the bare flags and
    // its handler; only slide-panel has a flag, --closed.
    static SxToolSnapshot slidePanelSnapshot ("slide-panel", { "--items", "--title", "--button" }, { "--closed" }, snapshotSlidePanel);
    static SxToolSnapshot tabControllerSnapshot ("tab-controller", { "--selected" }, {}, snapshotTabController);
    static SxToolSnapshot settingsPanelSnapshot ("settings-panel", { "--quality" }, {}, snapshotSettingsPanel);
    static SxToolSnapshot aspectCropSnapshot ("aspect-crop", { "--size", "--aspect" }, {}, snapshotAspectCrop);
}
